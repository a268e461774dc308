// VTXYSliderControl: two parameters edited at once on a pad, X across and Y down, with one or
// more knobs; with several, a V-variable picks the point the blocks address. Its record is
// "XYSL".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

class VTXYSliderControl : public VTControl {
public:
    explicit VTXYSliderControl(VTCallback& callback);
    ~VTXYSliderControl() override;

    bool Create(CWnd*) override { return true; }
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void LButtonUp(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 2; }
    VTCommon* GetCommon(int n) override { return n == 1 ? m_pY : m_pX; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void OnActivate() override;
    bool canNumberEdit() override { return false; }
    int SetText(const char* text) override;
    int ShowPopup() override { return m_points == 1 ? 1 : 0; }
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
    void LButtonDownCustom(int flags, CPoint& point) override;
    unsigned GetMemSize() override { return sizeof(VTXYSliderControl); }
    // Multi-byte fields are kept in native order; records are converted on the way.
    void FlipThis() {}

    // Points the blocks at point n (only with several points).
    void SelectPoint(int n);
    int GetLeftPos(int point);
    int GetTopPos(int point);
    int GetEditWidth();
    int GetEditHeight();
    void CreateFont();
    // The knob's size: its picture's with Knob Style 1 and a picture, else Knob Width by Height.
    SIZE KnobSize();
    // Frees picture n (0 background, 1 knob) and loads it again from its name when its style
    // asks for it.
    void ReloadBitmap(int n);

    VTCommon* m_pX = nullptr;
    VTCommon* m_pY = nullptr;
    BYTE m_rounding = 0;
    BYTE m_backgroundStyle = 0;
    BYTE m_knobStyle = 0;
    BYTE m_connectPoints = 0;
    DWORD m_transparentColor = 0xC0C0C0;
    BYTE m_transparentBkgnd = 0;
    BYTE m_transparentKnob = 0;
    BYTE m_popupStyle = 0;
    BYTE m_tiling = 0;
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
    char m_backgroundName[256] = {};
    char m_knobName[256] = {};
    BYTE m_elementVar = 0;
    BYTE m_points = 1;
    BYTE m_knobWidth = 16;
    BYTE m_knobHeight = 16;
    BYTE m_displayNumbers = 0;
    BYTE m_hideGrid = 0;
    KLFileBitmap* m_pBackground = nullptr;
    KLFileBitmap* m_pKnob = nullptr;
    int m_dragged = -1;
    CPoint m_grab;
    CFont m_font;

private:
    // Axis value of the block at a position along an edit length of size (GetLeftPos's rule).
    int AxisPos(VTCommon* block, int edit);
    void SetAxis(VTCommon* block, int p, int edit);
};

VTControl* CreateXYSliderControl(VTCallback& callback);
