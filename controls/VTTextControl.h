// VTTextControl: a static label in a skin font and colour, or in a bitmap font of the editor's
// bitmap list. No binding. Its record is "TEXT".
#pragma once

#include "controls/VTControl.h"

class VTTextControl : public VTControl {
public:
    explicit VTTextControl(VTCallback& callback);

    bool Create(CWnd*) override { return true; }
    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int, CPoint&) override {}
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void RButtonDblClk(int, CPoint&) override {}
    void RButtonUp(int, CPoint&) override {}
    void MouseMove(int, CPoint&) override {}
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 0; }
    VTCommon* GetCommon(int) override { return nullptr; }
    void Copy(VTControl& source, bool newId, bool unused) override;
    void CopyCommon(VTCommon&, int) override {}
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    void SetSelected(int selected) override;
    void GetString(char* out, int size) override;
    bool canNumberEdit() override { return false; }
    int SetText(const char* text) override;
    void OnScale(float, float) override {}
    void Capitalize() override;
    void SetHAlign(int align) override;
    void MainThreadDiskLoadInit() override {}
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    unsigned GetMemSize() override { return sizeof(VTTextControl); }
    void CopyProperties() override;
    void PasteProperties() override;
    virtual int SetVal(int) { return 0; }
    virtual int DeltaVal(int) { return 0; }
    using VTControl::DeltaVal;
    using VTControl::SetVal;

    // Swaps the transparent colour when the bitmap font is transparent.
    void FlipThis();
    // The skin colour index the text is drawn in under a skin style.
    static int StyledTextColour(int colour, int skinStyle);

    char m_text[256];  // "Text" from the constructor, not zero-filled (ClearTextField)
    BYTE m_textColor = 1;
    BYTE m_backColor = 0;
    BYTE m_fontSelect = 1;
    BYTE m_hAlign = 0;  // 0 Left, 1 Right, 2 Center
    BYTE m_vAlign = 0;  // 0 Top, 1 Bottom, 2 Center
    BYTE m_opaque = 0;
    BYTE m_rounding = 0;
    BYTE m_multiLine = 0;
    BYTE m_bitmapFont = 0;  // 0 Off, 1 On, 2 On/Transparent
    BYTE m_bitmapNumber = 0;
    DWORD m_transparentColor = 0x808080;
};

VTControl* CreateTextControl(VTCallback& callback);
