// VTArrayControl: a row of values, one per element, that one parameter block reaches through a
// V-variable set to the element's index before each read or write; drawn as lines, bars,
// bitmaps or a waveform, edited by drawing with the mouse and by shapes. Its record is "ARRY".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

constexpr int kArrayStyleCount = 14;
extern const char* const kArrayStyleNames[kArrayStyleCount];

class VTArrayControl : public VTControl {
public:
    explicit VTArrayControl(VTCallback& callback);
    ~VTArrayControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void RButtonDblClk(int flags, CPoint& point) override;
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
    void OnActivate() override;
    bool DeltaVal(int step, VTCommon* block) override;
    bool isEdited() override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    bool CanMouseWheel() override { return true; }
    unsigned GetMemSize() override { return sizeof(VTArrayControl); }
    void CopyProperties() override;
    void PasteProperties() override;

    // The shape commands 0..6 of the right-button menu.
    void InitShape(int shape);
    bool usesBitmaps() const;
    // The scale height and base of the value rows (off-grid values left out of the area).
    int GetHeight(int frameWidth, int range);
    int GetBase(int frameWidth, int range);
    // Element i's value, the element variable set to i first.
    int ElementValue(int i);
    void SetElement(int i, int value);
    // Elements drawn: at most as many as fit the width.
    int DrawnCount();
    void ReloadBackground();
    void ReloadElements();

    VTCommon* m_pCommon = nullptr;
    DWORD m_elementCount = 1;
    BYTE m_pixelsPerElement = 1;
    BYTE m_backgroundType = 0;
    BYTE m_displayStyle = 0;
    BYTE m_transparent = 0;
    BYTE m_rounding = 0;
    BYTE m_usePopup = 0;
    BYTE m_elementWidth = 1;
    BYTE m_elementVariable = 0;
    DWORD m_transparentColor = 0xC0C0C0;
    int m_centerValue = 0;
    char m_backgroundName[256] = {};
    char m_elementName[256] = {};
    char m_editedName[256] = {};
    BYTE m_offGridMin = 0;
    BYTE m_offGridMax = 0;
    char m_outOfRange[256] = {};
    KLFileBitmap* m_pBackground = nullptr;
    KLFileBitmap* m_pElement = nullptr;
    KLFileBitmap* m_pEdited = nullptr;
    int m_lastIndex = -1;
    WORD m_selectedPosId = 0;
    int m_offsetCorrection = 0;
    CPoint m_lastPoint;
    BYTE m_buttonDown = 0;

private:
    void DrawOutOfRange(CDC& dc, CRect* rect);
};

VTControl* CreateArrayControl(VTCallback& callback);
