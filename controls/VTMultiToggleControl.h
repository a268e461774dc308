// VTMultiToggleControl: a two-state picture button switching its binding between Min Value (up)
// and Max Value (down), with a picture for each look — plain, hover and pressed, up and down —
// and an alternate set of six chosen by a V-variable. Hovering follows the editor's control
// timer. Its record is "MTOG".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

// Display states, also the picture indexes; the alternate set adds kAltStates.
enum MultiToggleState {
    kUpHover = 0, kDownHover = 1, kUp = 2, kDown = 3, kUpPressed = 4, kDownPressed = 5,
    kAltStates = 6, kMultiToggleStates = 12,
};

class VTMultiToggleControl : public VTControl {
public:
    explicit VTMultiToggleControl(VTCallback& callback);
    ~VTMultiToggleControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override { LButtonDown(flags, point); }
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void GetString(char* out, int size) override;
    int ShowPopup() override { return 2; }
    void GetStringForValue(char* out, int size, int value) override;
    void OnTimer(unsigned long now) override;
    void MainThreadDiskLoadInit() override { LoadAllBitmaps(); }
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTMultiToggleControl); }
    using VTControl::SetText;
    // A state text sets its value; other texts change nothing.
    virtual int SetText(char* text);

    void Toggle();
    void LoadAllBitmaps();
    int GetDisplayState();
    void FlipThis();
    // Whether the editor's control timer has work here: the hover look lags the pointer (the
    // editor looks again whenever the pointer moves or leaves), the value's picture is not the
    // one drawn, or a V-variable may choose the alternate pictures at any time.
    bool WantsTicks();

    VTCommon* m_pCommon = nullptr;
    BYTE m_clickOnDown = 0;
    KLFileBitmap* m_pPictures[kMultiToggleStates] = {};
    BYTE m_pressed = 0;
    BYTE m_hovering = 0;
    int m_displayedState = -1;
    char m_names[kMultiToggleStates][256] = {};
    WORD m_vvar = 0;  // 0 never picks the alternate set
    char m_upText[256] = {};
    char m_downText[256] = {};
    BYTE m_noMouseOver = 0;

private:
    bool PointerOver();
};

VTControl* CreateMultiToggleControl(VTCallback& callback);
