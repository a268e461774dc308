// VTTabControl: a row or column of up to ten titled slots, one of them selected: the selected
// slot is the value of one binding, so the template decides through the binding what a change
// of tab does. Its record is "TAB ".
#pragma once

#include <vector>

#include "controls/VTControl.h"

class KLFileBitmap;

class VTTabControl : public VTControl {
public:
    static constexpr int kTitles = 10;

    explicit VTTabControl(VTCallback& callback);
    ~VTTabControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override { VTControl::RButtonDown(flags, point); }
    void RButtonDblClk(int flags, CPoint& point) override { VTControl::RButtonDblClk(flags, point); }
    void RButtonUp(int flags, CPoint& point) override { VTControl::RButtonUp(flags, point); }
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
    void GetString(char* out, int size) override;
    int ShowPopup() override { return 2; }
    void GetStringForValue(char* out, int size, int value) override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    bool CanMouseWheel() override;
    unsigned GetMemSize() override { return sizeof(VTTabControl); }
    // Enables or disables a slot (0-based, at most 200).
    virtual void EnableTab(int index, int enable);

    // Selects the slot under a point in control coordinates.
    void Click(CPoint& point);
    void FlipThis();
    // The rectangle of slot i.
    CRect SlotRect(int i, int w, int h);
    bool SlotEnabled(int i) const
    {
        return i < 0 || static_cast<size_t>(i) >= m_enabled.size() || m_enabled[static_cast<size_t>(i)];
    }

    VTCommon* m_pCommon = nullptr;
    BYTE m_direction = 0;      // 0 Vertical, 1 Horizontal
    BYTE m_displayStyle = 0;   // 0 Bitmap Stretch, 1 Solid Color, 2 Background, 3 Bitmap Blit
    BYTE m_selectStyle = 0;    // 0 None, 1 Alt Bmp Stretch, 2 Invert, 3 Alt Bmp Blit
    BYTE m_alignStyle = 1;     // 0 Left, 1 Center, 2 Right
    BYTE m_makeTransparent = 0;
    BYTE m_fontSelect = 0;
    BYTE m_hideText = 0;
    BYTE m_dragEditing = 0;
    DWORD m_transparentColor = 0xC0C0C0;
    char m_displayName[256] = {};
    char m_highlightName[256] = {};
    char m_titles[kTitles][256] = {};
    BYTE m_rounding = 1;
    BYTE m_bitmapFont = 0;     // 0 Off, 1 On, 2 On/Transparent
    BYTE m_bitmapNumber = 0;
    WORD m_iniList = 0;
    KLFileBitmap* m_pDisplay = nullptr;
    KLFileBitmap* m_pHighlight = nullptr;
    std::vector<BYTE> m_enabled;

private:
    bool UsesDisplay() const { return m_displayStyle == 0 || m_displayStyle == 3; }
    bool UsesHighlight() const { return m_selectStyle == 1 || m_selectStyle == 3; }
    // The title of slot i: the INI string list's entry, else its own title (none past ten).
    void Title(int i, char* out);
    void DrawPicture(CDC& dc, CDC& source, KLFileBitmap* picture, bool stretch, int w, int h);
    void ReloadDisplay();
    void ReloadHighlight();
};

VTControl* CreateTabControl(VTCallback& callback);
