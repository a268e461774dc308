// VTLevelControl: one parameter as a bar filling from the bottom or the left, set by clicking or
// dragging to a place. Drawn as a pattern, a revealed picture, an LED picture or a frame of a
// strip, over a skin, picture or solid background. Its record is "LEVL".
#pragma once

#include "controls/VTControl.h"

class KLFileBitmap;

class VTLevelControl : public VTControl {
public:
    explicit VTLevelControl(VTCallback& callback);
    ~VTLevelControl() override;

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
    unsigned GetMemSize() override { return sizeof(VTLevelControl); }
    void CopyProperties() override;
    void PasteProperties() override;

    // Sets the value from a point; nothing for a control of no width or height.
    void NewLevel(int x, int y);
    bool UseBkBitmap() const { return m_background == 1; }
    bool UseFgBitmap() const { return m_foreground == 1 || m_foreground == 3 || m_foreground == 4; }
    void FlipThis();

    VTCommon* m_pCommon = nullptr;
    BYTE m_displayPattern = 0;
    BYTE m_direction = 0;  // 0 Up/Down, 1 Left/Right
    BYTE m_background = 0;
    BYTE m_bkTransparent = 0;
    BYTE m_foreground = 0;
    BYTE m_fgTransparent = 0;
    BYTE m_rounding = 0;
    BYTE m_tiling = 0;
    char m_bkName[256] = {};
    char m_fgName[256] = {};
    DWORD m_transparentColor = 0xC0C0C0;
    BYTE m_popupStyle = 0;
    DWORD m_popupId = 0;
    int m_popupOffset = 0;
    short m_multiWidth = 80;
    KLFileBitmap* m_pBk = nullptr;
    KLFileBitmap* m_pFg = nullptr;

private:
    void Reload();
    void DrawBar(CDC& dc, KLFileBitmap* picture, int fw, int iw, int ih, int top, int right,
                 int v, int n);
};

VTControl* CreateLevelControl(VTCallback& callback);
