// VTToggleControl: one parameter switched between its block's Min Value (off) and Max Value
// (on) by a click, shown in one of 13 styles. Its record is "TOGL".
#pragma once

#include "controls/VTControl.h"

constexpr int kToggleStyleCount = 13;
extern const char* const kToggleStyleNames[kToggleStyleCount];

class VTToggleControl : public VTControl {
public:
    explicit VTToggleControl(VTCallback& callback);
    ~VTToggleControl() override;

    bool Create(CWnd*) override { return true; }
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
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
    void CCVal(unsigned packed) override;
    void GetString(char* out, int size) override;
    void Random(int withinPercent) override;
    int SetText(const char* text) override;
    int ShowPopup() override;
    void GetStringForValue(char* out, int size, int value) override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTToggleControl); }
    void CopyProperties() override;
    void PasteProperties() override;
    virtual bool SetVal(int value, bool asState);  // 115
    virtual bool DeltaVal(int step);                // 116
    using VTControl::DeltaVal;
    using VTControl::SetVal;

    // A click: Max Value from Min Value, Min Value from anything else.
    void Toggle();
    // Whether the display shows the on state (invert applied).
    bool IsOn();

    VTCommon* m_pCommon = nullptr;
    BYTE m_toggleStyle = 1;
    BYTE m_transparent = 0;
    short m_offBitmap = 0;
    short m_onBitmap = 0;
    BYTE m_rounding = 0;
    BYTE m_invert = 0;
    DWORD m_transparentColor = 0xC0C0C0;
    BYTE m_fontSelect = 0;
    BYTE m_invertCC = 0;
    BYTE m_reserved = 1;
    char m_text1[256] = {};
    char m_text2[256] = {};

private:
    void PaintBlock(CDC& dc, int x, int y, int w, int h, int fillPen, int framePen);
    void PaintCross(CDC& dc, CDC& source, int x, int y, int w, int h, int statePen,
                    int framePen);
    void PaintText(CDC& dc, int w, int h, int fw, bool on);
    void PaintBitmap(CDC& dc, CDC& source, int w, int h, int fw, int v);
};

VTControl* CreateToggleControl(VTCallback& callback);
// Line-drawn icons beside a text: 0 cross, 1 check, 2 star; other kinds draw nothing.
void DrawMiniIcon(CDC& dc, int kind, int right, int bottom, DWORD colour);
