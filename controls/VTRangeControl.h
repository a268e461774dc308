// VTRangeControl: a two-ended range slider. Its low and high ends edit two parameters (a key or
// velocity zone, say), lying left to right or bottom to top; either end or the whole range is
// moved with the mouse in one of three styles, snapping to a grid. Its record is "RANG".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

class VTRangeControl : public VTControl {
public:
    explicit VTRangeControl(VTCallback& callback);
    ~VTRangeControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override { LButtonDown(flags, point); }
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void RButtonDblClk(int flags, CPoint& point) override { RButtonDown(flags, point); }
    void RButtonUp(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 2; }
    VTCommon* GetCommon(int n) override { return n == 1 ? m_pHigh : m_pLow; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    bool canNumberEdit() override { return false; }
    int SetText(const char* text) override;
    int ShowPopup() override { return 1; }
    int VstParameterName(unsigned long id, char* out) override;
    int GetPopupStyle() override { return m_popupStyle; }
    void SetPopupStyle(int style) override { m_popupStyle = static_cast<BYTE>(style); }
    unsigned GetPopupID() override { return m_popupId; }
    void SetPopupID(unsigned id) override { m_popupId = id; }
    int GetPopupOffset() override { return m_popupOffset; }
    void SetPopupOffset(int offset) override { m_popupOffset = offset; }
    bool isEdited() override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTRangeControl); }
    void CopyProperties() override;
    void PasteProperties() override;

    // Pixel position of the low and the high end along the control.
    int GetLeftPos(int size);
    int GetRightPos(int size);
    // The value of a binding at a point, snapped to the grid for the end edited.
    int CalcValue(VTCommon* block, const CPoint& point, bool highEnd);
    void MouseEdit(int flags, const CPoint& point);
    void FlipThis();
    bool Vertical() const { return m_direction == 1; }

    VTCommon* m_pLow = nullptr;
    VTCommon* m_pHigh = nullptr;
    BYTE m_editStyle = 0;  // 0 Edge Click, 1 Click and Drag (RMB), 2 Smart Select (LMB)
    BYTE m_rounding = 0;
    BYTE m_bkStyle = 0;    // 0 Solid Color, 1 Bitmap, 2 Background
    BYTE m_fgStyle = 0;    // 0 Solid Color, 1 Moving, 2 Stretch, 3 Invert, 4 LED
    DWORD m_transparentColor = 0xC0C0C0;
    DWORD m_grid = 1;
    BYTE m_popupStyle = 0;
    BYTE m_transparent = 0;
    BYTE m_tiling = 0;
    BYTE m_grabSize = 8;
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
    char m_bkName[256] = {};
    char m_fgName[256] = {};
    char m_leftName[256] = {};
    char m_rightName[256] = {};
    BYTE m_direction = 0;  // 0 Left/Right, 1 Up/Down
    KLFileBitmap* m_pBk = nullptr;
    KLFileBitmap* m_pFg = nullptr;
    KLFileBitmap* m_pLeft = nullptr;
    KLFileBitmap* m_pRight = nullptr;
    bool m_leftDown = false;
    bool m_rightDown = false;
    int m_grab = 0;  // 0 nothing, 1 low end, 2 whole range, 3 high end
    int m_grabOffset = 0;
    long long m_rangeWidth = 0;

private:
    bool UsesBk() const { return m_bkStyle == 1; }
    bool UsesFg() const { return m_fgStyle == 1 || m_fgStyle == 2 || m_fgStyle == 4; }
    void Store(VTCommon* block, long long value);
    void ApplyLow(const CPoint& point);
    void ApplyHigh(const CPoint& point);
    void MoveRange(const CPoint& point);
    void ReloadAll();
};

VTControl* CreateRangeControl(VTCallback& callback);
