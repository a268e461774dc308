// VTMultiBitmapControl: one parameter shown as one picture of the template's bitmap list, the
// value (shifted by an offset, optionally mapped through a table) choosing the picture. A display
// control: the mouse only selects it. Its record is "MBMP".
#pragma once

#include "controls/VTControl.h"

class VTMultiBitmapControl : public VTControl {
public:
    explicit VTMultiBitmapControl(VTCallback& callback);
    ~VTMultiBitmapControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override { LButtonDown(flags, point); }
    void LButtonUp(int, CPoint&) override {}
    void RButtonDown(int, CPoint&) override {}
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void SetSelected(int selected) override;
    int GetSelected() override;
    int GetData() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTMultiBitmapControl); }
    using VTControl::SetVal;
    // Stores an absolute, transmitted value; the flag has no effect.
    virtual void SetVal(int value, bool flag);

    // The bitmap list entry the current value shows.
    int PictureNumber();
    void FlipThis();

    VTCommon* m_pCommon = nullptr;
    int m_offset = 0;
    DWORD m_transparentColor = 0;
    BYTE m_position = 0;  // 0 Stretch, 1 Center, 2-5 Upper Left, Upper Right, Lower Left, Lower Right
    BYTE m_showSelected = 0;
    BYTE m_makeTransparent = 0;
    BYTE m_tableMap = 0;
};

VTControl* CreateMultiBitmapControl(VTCallback& callback);
