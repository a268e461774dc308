// The windows of the property rows: each widget keeps a pointer back to its row (the bit grid
// and the "Map" button to the row's parameter block) and acts on the notifications the
// inspector passes it.
#pragma once

#include "hostshim/Controls.h"
#include "hostshim/Wnd.h"

#include <string>
#include <vector>

class BitMaskEdit;
class CharStrFnsEdit;
class ColorEdit;
class FnEdit;
class ListEdit;
class MacroEdit;
class ParmEdit;
class TextEdit;
class ValEdit;
class VTCallback;
class VTCommon;

// The style bit the inspector's Tab walk looks for.
constexpr DWORD kRowTabStop = 0x200;

// What a row's widget does with a notification (202's code) the inspector hands it.
class RowWidget {
public:
    virtual ~RowWidget() = default;
    virtual void OnRowNotify(UINT code) = 0;
};

// The part of a path relative to the instrument's folder or the program folder, or the path
// itself; a pointer into path, never a copy.
const char* GetLocalFileRef(VTCallback& callback, char* path);

// Runs a dialog with the program's resources current.
class RowResources {
public:
    RowResources();
    ~RowResources();

private:
    HMODULE m_previous;
};

class VTEditNumber : public CEdit, public RowWidget {
public:
    explicit VTEditNumber(ValEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    // The stored value as shown.
    void Show();

    ValEdit* m_pRow;
    bool m_focus = false;
};

class VTEditCombi : public CComboBox, public RowWidget {
public:
    explicit VTEditCombi(ListEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    ListEdit* m_pRow;
};

class VTEditCheckBox : public CButton, public RowWidget {
public:
    explicit VTEditCheckBox(ParmEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    ParmEdit* m_pRow;
};

class VTEditText : public CEdit, public RowWidget {
public:
    explicit VTEditText(TextEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Each path in turn as its local reference: shown, stored, and the callback run.
    void DropPath(const char* path);

    TextEdit* m_pRow;
    bool m_focus = false;
    unsigned char m_maxLength = 0;
};

class VTEditTextBtn : public CButton, public RowWidget {
public:
    explicit VTEditTextBtn(TextEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    TextEdit* m_pRow;
};

// A macro row's field: its text is compiled into the macro when it loses the focus.
class VTEditMacro : public CEdit {
public:
    explicit VTEditMacro(MacroEdit* row) : m_pRow(row) {}
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Reads the field into the row and compiles it.
    void StoreText();

    MacroEdit* m_pRow;
};

class VTEditMacroBtn : public CButton, public RowWidget {
public:
    explicit VTEditMacroBtn(MacroEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    MacroEdit* m_pRow;
};

// A property-row heading: centred static text.
class VTEditHeader : public CStatic {};

// The 2 x 8 grid of a block's bit mask: bits 15..8 on top, 7..0 below.
class VTEditBitMask : public CWnd {
public:
    explicit VTEditBitMask(VTCommon* common) : m_pCommon(common) {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A press at (x, y) of a w by h grid: toggles that bit, the shift follows the lowest set
    // bit.
    void Press(int x, int y);

    VTCommon* m_pCommon;
};

class VTEditNumberMap : public CButton, public RowWidget {
public:
    explicit VTEditNumberMap(VTCommon* common) : m_pCommon(common) {}
    void OnRowNotify(UINT code) override;
    // The map as the editor's text, one entry and CR LF each.
    std::string Text() const;
    // Reads the edited text into the map; asks first when an empty text would delete it.
    void Apply(const char* text);

    VTCommon* m_pCommon;
};

class VTEditCharStrFns : public CButton, public RowWidget {
public:
    explicit VTEditCharStrFns(CharStrFnsEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    CharStrFnsEdit* m_pRow;
};

class VTEditColorBtn : public CButton, public RowWidget {
public:
    explicit VTEditColorBtn(ColorEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    ColorEdit* m_pRow;
};

class VTEditFnBtn : public CButton, public RowWidget {
public:
    explicit VTEditFnBtn(FnEdit& row) : m_pRow(&row) {}
    void OnRowNotify(UINT code) override;
    FnEdit* m_pRow;
};

// Reads number-map text: CR ends an entry, LF is skipped, the last character ends one when
// something was collected; entries through atol, an empty line 0.
std::vector<int> ReadNumberMapText(const char* text);
