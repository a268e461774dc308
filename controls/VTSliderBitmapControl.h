// VTSliderBitmapControl: a slider drawn from one film strip of equal frames, one per position,
// the frame of the current value stretched over the control. Set by clicking or dragging to a
// place, by a typed number or the value menu. Its record is "SLDB".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

class VTSliderBitmapControl : public VTControl {
public:
    explicit VTSliderBitmapControl(VTCallback& callback);
    ~VTSliderBitmapControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    bool canNumberEdit() override { return true; }
    int SetText(const char* text) override;
    int ShowPopup() override { return 1; }
    int GetPopupStyle() override { return m_popupStyle; }
    void SetPopupStyle(int style) override { m_popupStyle = static_cast<BYTE>(style); }
    unsigned GetPopupID() override { return m_popupId; }
    void SetPopupID(unsigned id) override { m_popupId = id; }
    int GetPopupOffset() override { return m_popupOffset; }
    void SetPopupOffset(int offset) override { m_popupOffset = offset; }
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTSliderBitmapControl); }

    // Sets the value from a point; true when it changed.
    bool SetSliderPosition(int x, int y);
    void FlipThis();
    // The frame of the strip drawn for the current value: its source rectangle and whether the
    // strip has more than one frame. False without a picture or frame size.
    bool SourceFrame(CRect& source, bool& strip);
    void Reload();

    VTCommon* m_pCommon = nullptr;
    BYTE m_displayStyle = 0;  // 0 Vertical (frames side by side), 1 Horizontal (stacked)
    BYTE m_makeTransparent = 0;
    BYTE m_popupStyle = 0;
    BYTE m_swapInput = 0;
    DWORD m_bitmapWidth = 32;
    DWORD m_transparentColor = 0xC0C0C0;
    char m_bitmapName[256] = {};
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
    KLFileBitmap* m_pPicture = nullptr;
};

VTControl* CreateSliderBitmapControl(VTCallback& callback);
