// VTCharStrControl: a parameter shown as a name from a list of strings: its own table of
// fixed-width entries, the table of another String List control, or a string list of the
// editor's INI. Entries may carry a long form after "\t" and level dividers. Its record is
// "CSTR".
#pragma once

#include <string>
#include <vector>

#include "controls/VTControl.h"

class KLFileBitmap;

constexpr int kCharStrMaxChars = 80;
extern const char* const CharStrDividers[2];

// One item of a value menu: a command (16000 + the value's index) or a sub-menu of items.
struct CharStrMenuItem {
    std::string label;
    UINT command = 0;
    UINT flags = 0;
    std::vector<CharStrMenuItem> children;
};

class VTCharStrControl : public VTControl {
public:
    explicit VTCharStrControl(VTCallback& callback);
    ~VTCharStrControl() override;

    void LButtonDown(int flags, CPoint& point) override;
    void LButtonDblClk(int flags, CPoint& point) override;
    void LButtonUp(int flags, CPoint& point) override;
    void RButtonDown(int flags, CPoint& point) override;
    void MouseMove(int flags, CPoint& point) override;
    void Paint(CDC& dc) override;
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return m_pCommon; }
    void Copy(VTControl& source, bool newId, bool link) override;
    void CopyCommon(VTCommon& block, int n) override;
    unsigned SaveSize() override;
    void Save(unsigned char* buffer, unsigned size) override;
    void Load(unsigned char* buffer, unsigned size) override;
    void BuildParmEditList(CPtrArray& rows, bool all) override;
    bool DeltaVal(int step, VTCommon* block) override;
    int GetData() override;
    void GetString(char* out, int size) override;
    bool canNumberEdit() override { return m_disableTable == 0; }
    int SetText(const char* text) override;
    int ShowPopup() override { return 2; }
    void GetStringForValue(char* out, int size, int value) override;
    void SetDropIcon(int on) override;
    void SetHAlign(int align) override;
    void MainThreadDiskLoadInit() override;
    void PaintControl(CDC& dc, CDC& source, int w, int h) override;
    bool CanMouseWheel() override { return m_disableTable == 0; }
    unsigned GetMemSize() override
    {
        return static_cast<unsigned>(sizeof(VTCharStrControl) + m_table.size());
    }
    void CopyProperties() override;
    void PasteProperties() override;
    // The text of entry index (256 bytes), Out of Range outside the list.
    virtual void CharStrGetString(char* text, int index, bool fixup);  // 115
    virtual void SetStringList(CStringArray& list);                    // 116
    virtual void OpenPopupDlg();                                       // 117

    // The entry before its "\t" marker, with fixup.
    std::string CharStrGetStringStripTab(int index);
    // The entry after its "\t" marker (the whole entry without one), on one line.
    std::string CharStrGetStringAfterTabOneLine(int index);
    int GetNumChars();
    // The table resized to Number of Chars x Number of Strings, entries kept as they fit (the
    // old width is the old size / Number of Strings).
    void OnNumChars();
    void OnNumStrings();
    // The value menu: flat, or nested by levels when Display Levels is not 0.
    std::vector<CharStrMenuItem> MenuItems();
    // Whether the picker dialog, not the menu, lists the values.
    bool UsesDialog(int screenHeight);
    void ClickStep();
    int ValueCount();

    VTCommon* m_pCommon = nullptr;
    BYTE m_displayPosition = 1;
    BYTE m_numChars = 0;
    short m_numStrings = 0;
    short m_stringOffset = 0;
    BYTE m_fontSelect = 0;
    BYTE m_tiling = 0;
    std::vector<char> m_table;
    BYTE m_background = 0;
    BYTE m_makeTransparent = 0;
    BYTE m_rounding = 0;
    BYTE m_dropIcon = 1;
    DWORD m_transparentColor = 0xC0C0C0;
    KLFileBitmap* m_pBitmap = nullptr;
    char m_backgroundBitmap[256] = {};
    BYTE m_vDisplayPosition = 0;
    BYTE m_multiLine = 0;
    BYTE m_readFromIni = 0;
    BYTE m_bitmapFont = 0;
    BYTE m_bitmapNumber = 0;
    BYTE m_clickStep = 0;
    WORD m_disableTable = 0;
    BYTE m_forcePopupDlg = 0;
    BYTE m_displayBar = 0;
    BYTE m_drawBarPen = 2;
    BYTE m_displayLevels = 0;
    int m_drawBarCenter = 0;
    BYTE m_levelDivider = 0;
    BYTE m_barDrag = 0;
    char m_outOfRange[256] = {};

private:
    // The control whose table supplies the entries: this one, a linked one, or null.
    VTCharStrControl* TableOwner();
    void OnBitmapEdit();
};

VTControl* CreateCharStrControl(VTCallback& callback);
