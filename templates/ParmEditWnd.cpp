// The property rows' windows: where each row puts its widgets, and what the widgets do when
// the user types, chooses, clicks or drops files on them.
#include "templates/ParmEditWnd.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/Dialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "templates/ParmEdit.h"
#include "templates/VTCharStrFnsDlg.h"
#include "templates/VTEditorDialogs.h"

namespace {

// Child ids of the row widgets; each number field gets one of its own.
int g_nextRowId = 2000;

// Ids run from 2001 to 60000 and then start again at 2001, so an id is unique only until the
// counter wraps.
UINT NextRowId()
{
    if (++g_nextRowId > 60000)
        g_nextRowId = 2001;
    return static_cast<UINT>(g_nextRowId);
}

constexpr DWORD kChild = WS_VISIBLE;
constexpr int kLabelId = 65535;
constexpr int kHeaderId = 1;

// The inspector window: the row list's parent, the owner of the rows' dialogs.
CWnd* Inspector(CWnd* widget)
{
    // Falls back to the row list when that has no parent, and to null when the widget is null or
    // has no parent.
    CWnd* list = widget != nullptr ? widget->GetParent() : nullptr;
    CWnd* inspector = list != nullptr ? list->GetParent() : nullptr;
    return inspector != nullptr ? inspector : list;
}

int Mid(const CRect& rect) { return rect.left + rect.Width() / 2; }

void RowFont(CWnd& widget) { widget.SetFont(VTEditControlArial(), FALSE); }

// A row's push button: no tab stop, the row font.
BOOL ButtonRow(CButton& button, const char* caption, const CRect& area, CWnd* parent)
{
    // The result is TRUE whatever Create returns, so a row can end its CreateControl with this
    // call.
    button.Create(caption, kChild, area, parent, NextRowId());
    RowFont(button);
    return TRUE;
}

// The large text editor on `text` from a row's widget; true on OK with the edited text.
bool EditLargeText(CWnd* widget, ParmEdit* row, const char* heading, bool limited, CString& text)
{
    // Declared before the dialog, so the resource handle is switched before the dialog is
    // constructed and put back only after it is destroyed, on OK and on cancel alike.
    RowResources resources;
    VTEditMacroDlg dialog(Inspector(widget));
    dialog.m_limit = limited ? 1 : 0;
    dialog.m_text = text;
    dialog.m_heading = heading;
    // The row may be null: the number map passes none and applies the text itself.
    dialog.m_pRow = row;
    if (dialog.DoModal() != IDOK)
        return false;
    // Written only on OK; after a cancel the caller's text is as it was.
    text = dialog.m_text;
    return true;
}

}  // namespace

// The current handle is saved in the initializer, before the body replaces it. Nested objects
// therefore unwind in order, each restoring what it found.
RowResources::RowResources() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(VTEditControlInstance()); }

RowResources::~RowResources() { AfxSetResourceHandle(m_previous); }

// ---- Local file references ----------------------------------------------------------------------

namespace {

// The length of the folder's part at the start of path (the folder and one separator), letter
// case ignored and either separator taken for the other (a chooser gives a slash, older
// templates a backslash); 0 when path does not lie in the folder.
size_t FolderPrefix(const char* path, const std::string& folder)
{
    // With an empty folder the loop would compare nothing, and a path that starts with a separator
    // would wrongly match and lose it.
    if (folder.empty())
        return 0;
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    size_t i = 0;
    for (; i < folder.size(); ++i) {
        const char a = path[i];
        const char b = folder[i];
        // The path ended before the folder did; stopping here keeps the index inside the path.
        if (a == 0)
            return 0;
        if (separator(a) && separator(b))
            continue;
        // The casts are needed because tolower is undefined for negative values, which a plain
        // char above 127 can have.
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return 0;
    }
    // A separator must follow the folder's last character, so a longer name with the same start
    // does not match. For folder "C:/Inst", the path "c:\inst\a.bmp" gives 8 and leaves "a.bmp",
    // while "C:/Instr/a.bmp" gives 0.
    return separator(path[i]) ? i + 1 : 0;
}

}  // namespace

// The result points into path and is no copy, so it lasts only as long as the caller's buffer. The
// instrument folder joined with the callback's directory is tried first, then the program folder;
// a path in neither comes back whole.
const char* GetLocalFileRef(VTCallback& callback, char* path)
{
    if (path == nullptr)
        return path;
    VTBasics* basics = callback.GetVTBasics();
    if (basics != nullptr) {
        char instruments[256] = {};
        basics->MainGetInstrPath(instruments, sizeof instruments);
        const char* dir = callback.GetDir();
        if (const size_t length = FolderPrefix(path, std::string(instruments) + "/" + (dir != nullptr ? dir : "")))
            return path + length;
        char program[256] = {};
        basics->MainGetProgramPath(program, sizeof program);
        if (const size_t length = FolderPrefix(path, program))
            return path + length;
    }
    return path;
}

// ---- Where the rows put their widgets -----------------------------------------------------------

BOOL ParmEdit::CreateControl(CWnd* parent, CRect& rect)
{
    const CRect area(rect.left + 8, rect.top + 3, Mid(rect), rect.bottom - 3);
    m_labelWnd.Create(m_label != nullptr ? m_label : "", kChild, area, parent, kLabelId);
    RowFont(m_labelWnd);
    return TRUE;
}

BOOL ValEdit::CreateControl(CWnd* parent, CRect& rect)
{
    // Tested before the label is made, so an unbound row leaves no window behind.
    if (!Bound())
        return FALSE;
    ParmEdit::CreateControl(parent, rect);
    if (m_pNumber == nullptr) {
        auto* number = new VTEditNumber(*this);
        if (!number->Create(kChild | kRowTabStop | ES_BORDER, CRect(Mid(rect), rect.top, rect.right, rect.bottom),
                            parent, NextRowId())) {
            // m_pNumber is set only after a successful Create, so after a failure it stays null
            // and Refresh skips the row. The result is still TRUE: the row is bound and keeps its
            // label.
            delete number;
            VTCallback* callback = m_pControl->GetCallback();
            CWnd owner(callback != nullptr ? callback->GetMainWndHandle() : nullptr);
            ::MessageBox(&owner, "Number create failed", "Tonevault", MB_OK);
            // owner only borrowed the main window's handle; it must give it up before it goes out
            // of scope.
            owner.Detach();
            return TRUE;
        }
        m_pNumber = number;
        RowFont(*number);
        number->Show();
    }
    return TRUE;
}

// Does nothing before CreateControl has made the number field, or when making it failed.
void SWordEdit::Refresh()
{
    if (m_pNumber != nullptr)
        m_pNumber->Show();
}

BOOL ListEdit::CreateControl(int selection, CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    m_combi.Create(kChild | kRowTabStop | CBS_DROPDOWNLIST, CRect(Mid(rect), rect.top, rect.right, rect.bottom),
                   parent, NextRowId());
    RowFont(m_combi);
    for (int i = 0; i < m_names.GetSize(); ++i)
        m_combi.AddString(m_names[i]);
    // Chosen after the names are added, since the index must refer to an existing entry. That
    // index is also what a later choice sends to SetVal, so the order of the names is the coding
    // of the field.
    m_combi.SetCurSel(selection);
    return TRUE;
}

BOOL UByteListEdit::CreateControl(CWnd* parent, CRect& rect)
{
    if (m_pField == nullptr)
        return FALSE;
    return ListEdit::CreateControl(*m_pField, parent, rect);
}

BOOL CheckEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    m_box.Create("", kChild | kRowTabStop | BS_CHECKBOX, CRect(Mid(rect), rect.top, rect.right - 4, rect.bottom),
                 parent, NextRowId());
    // Any nonzero byte shows as checked; a missing field shows as unchecked.
    m_box.SetCheck(m_pField != nullptr && *m_pField != 0 ? 1 : 0);
    return TRUE;
}

BOOL TextEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    m_field.m_maxLength = m_maxLength;
    m_field.Create(kChild | kRowTabStop | ES_BORDER, CRect(Mid(rect), rect.top, rect.right - 36, rect.bottom),
                   parent, NextRowId());
    // The same limit that SetVal cuts to: a maximum of 32 lets 31 characters be typed and leaves
    // one byte for the terminator.
    m_field.SetLimitText(Limit());
    // Makes the field receive WM_DROPFILES, which its MessageMap turns into DropPath calls.
    m_field.DragAcceptFiles(TRUE);
    RowFont(m_field);
    // The field has no focus yet: this is not copied back.
    m_field.SetWindowText(m_pBuffer != nullptr ? m_pBuffer : "");
    return ButtonRow(m_button, "..", CRect(rect.right - 28, rect.top, rect.right, rect.bottom), parent);
}

BOOL MacroEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    // ES_WANTRETURN lets Enter start a new line in the macro. The field ends 36 short of the right
    // edge; the button takes the last 28, which leaves a gap of 8.
    m_field.Create(kChild | kRowTabStop | ES_BORDER | ES_WANTRETURN,
                   CRect(Mid(rect), rect.top, rect.right - 36, rect.bottom), parent, NextRowId());
    RowFont(m_field);
    m_field.SetWindowText(m_text);
    return ButtonRow(m_button, "..", CRect(rect.right - 28, rect.top, rect.right, rect.bottom), parent);
}

BOOL HeaderEdit::CreateControl(CWnd* parent, CRect& rect)
{
    m_header.Create(m_label != nullptr ? m_label : "", kChild | SS_CENTER, rect, parent, kHeaderId);
    return TRUE;
}

BOOL BitMaskEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    m_grid.Create(nullptr, "", kChild, CRect(Mid(rect), rect.top, rect.right - 4, rect.bottom), parent,
                  NextRowId());
    return TRUE;
}

BOOL NumberMapEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    return ButtonRow(m_button, "Map", CRect(rect.right - 44, rect.top, rect.right - 4, rect.bottom), parent);
}

BOOL CharStrFnsEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    return ButtonRow(m_button, "Fns", CRect(rect.right - 44, rect.top, rect.right - 4, rect.bottom), parent);
}

BOOL ColorEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    return ButtonRow(m_button, "Color...", CRect(Mid(rect), rect.top, rect.right - 16, rect.bottom), parent);
}

BOOL FnEdit::CreateControl(CWnd* parent, CRect& rect)
{
    ParmEdit::CreateControl(parent, rect);
    return ButtonRow(m_button, m_caption != nullptr ? m_caption : "",
                     CRect(Mid(rect), rect.top, rect.right - 16, rect.bottom), parent);
}

// ---- What the widgets do ------------------------------------------------------------------------

void VTEditNumber::Show()
{
    // Outside the focus, OnRowNotify ignores the change this makes. With the focus, the text goes
    // back through SetVal, which finds the value already stored and runs no callback as long as it
    // lies within the limits.
    char text[16];
    std::snprintf(text, sizeof text, "%d", m_pRow->Shown());
    SetWindowText(text);
}

// Changes count only between gaining and losing the focus, which separates typing from text the
// program sets.
void VTEditNumber::OnRowNotify(UINT code)
{
    if (code == EN_SETFOCUS) {
        m_focus = true;
    } else if (code == EN_KILLFOCUS) {
        m_focus = false;
    } else if (code == EN_CHANGE && m_focus) {
        char text[32] = {};
        GetWindowText(text, 20);
        // An emptied field is left alone, so the user can clear it and type a new number without a
        // 0 being stored in between.
        if (text[0] == 0)
            return;
        // Setting the corrected text can raise another EN_CHANGE. That ends at once: the corrected
        // number lies within the limits, so the second SetVal returns 0.
        if (m_pRow->SetVal(text) != 0)
            SetWindowText(text);
    }
}

void VTEditCombi::OnRowNotify(UINT code)
{
    if (code != CBN_SELCHANGE)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", GetCurSel());
    m_pRow->SetVal(text);
}

void VTEditCheckBox::OnRowNotify(UINT code)
{
    if (code != BN_CLICKED)
        return;
    char text[2] = {GetCheck() ? '1' : '0', 0};
    m_pRow->SetVal(text);
}

// Stores on each change made with the focus and once more when the focus goes, so the row's
// callback also runs on leaving a field that was not edited.
void VTEditText::OnRowNotify(UINT code)
{
    if (code == EN_SETFOCUS) {
        m_focus = true;
        return;
    }
    if ((code == EN_CHANGE && m_focus) || code == EN_KILLFOCUS) {
        CString text;
        GetWindowText(text);
        // SetVal takes a writable buffer, so it gets a copy of its own rather than the CString's
        // characters.
        std::string copy = static_cast<const char*>(text);
        m_pRow->SetVal(copy.data());
        if (code == EN_KILLFOCUS)
            m_focus = false;
    }
}

void VTEditText::DropPath(const char* path)
{
    VTCallback* callback = m_pRow->m_pControl->GetCallback();
    char full[256] = {};
    // GetLocalFileRef needs a writable path and returns a pointer into it, so full must live until
    // local has been copied. Paths longer than 255 characters are cut.
    std::snprintf(full, sizeof full, "%s", path);
    std::string local = callback != nullptr ? GetLocalFileRef(*callback, full) : full;
    SetWindowText(local.c_str());
    // Called directly because a drop can reach a field without the focus, whose EN_CHANGE would
    // not be stored.
    m_pRow->SetVal(local.data());
}

int VTEditText::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HANDLE>(wParam);
        // Index 0xFFFFFFFF asks for the number of files. Each file then goes through DropPath in
        // turn, so the last one is what stays in the field.
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char path[256] = {};
            DragQueryFile(drop, i, path, sizeof path);
            DropPath(path);
        }
        return 1;
    }
    return CEdit::MessageMap(message, wParam, lParam);
}

void VTEditTextBtn::OnRowNotify(UINT code)
{
    if (code != BN_CLICKED)
        return;
    CString text = m_pRow->m_pBuffer != nullptr ? m_pRow->m_pBuffer : "";
    if (!EditLargeText(this, m_pRow, "Enter the required text or file name", false, text))
        return;
    // Set while the button, not the field, is in use, so the text may not be stored yet. The focus
    // given next makes sure that it is: leaving the field sends it to SetVal, which cuts it to the
    // row's limit.
    m_pRow->m_field.SetWindowText(text);
    m_pRow->m_field.SetFocus();
}

void VTEditMacroBtn::OnRowNotify(UINT code)
{
    if (code != BN_CLICKED)
        return;
    CString text;
    // Starts from what the field shows now, including typing that has not been compiled.
    m_pRow->m_field.GetWindowText(text);
    if (!EditLargeText(this, m_pRow, "Enter the macro for the selected control", true, text))
        return;
    m_pRow->m_field.SetWindowText(text);
    m_pRow->m_field.SetFocus();
    // Unlike the text row's button, this one does not wait for the field to lose the focus.
    m_pRow->m_field.StoreText();
}

// ---- The bit grid -------------------------------------------------------------------------------

void VTEditBitMask::Press(int x, int y)
{
    if (m_pCommon == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width() / 8;
    // The division can leave spare pixels: at width 165 a cell is 20 wide and x = 163 would give
    // column 8, hence a negative bit number. The cap at 7 prevents that, and a zero cell width
    // never reaches the division.
    const int column = w > 0 ? std::min(x / w, 7) : 7;
    int bit = 7 - column;
    if (y < client.Height() / 2)
        bit += 8;
    m_pCommon->m_bitMask = static_cast<WORD>(m_pCommon->m_bitMask ^ (1u << bit));
    // The shift is the position of the lowest set bit, 4 for mask 0x0030 and 0 for an empty mask.
    // It is derived anew after each toggle, so code that changes the mask elsewhere must keep the
    // two in step.
    int shift = 0;
    while (shift < 16 && m_pCommon->m_bitMask != 0 && !(m_pCommon->m_bitMask & (1u << shift)))
        ++shift;
    m_pCommon->m_shift = static_cast<BYTE>(m_pCommon->m_bitMask != 0 ? shift : 0);
    Invalidate(FALSE);
}

int VTEditBitMask::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; without this case it would not
    // toggle its bit.
    case WM_LBUTTONDBLCLK:
        Press(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        const int w = client.Width() / 8, h = client.Height() / 2;
        CFont* old = dc.SelectObject(VTEditControlArial());
        dc.SetBkMode(1);  // transparent
        for (int bit = 0; bit < 16; ++bit) {
            const int b = bit % 8;
            const int top = bit >= 8 ? 0 : h;
            // Cells are placed from the right edge. With a client width of 160, bit 10 has b = 2
            // and spans 100 to 120 in the upper row, labelled "A".
            CRect cell(client.right - (b + 1) * w, top, client.right - b * w, top + h);
            const bool set = m_pCommon != nullptr && (m_pCommon->m_bitMask & (1u << bit)) != 0;
            CBrush fill(set ? 0x404040u : 0xFFFFFFu);
            dc.FillRect(&cell, &fill);
            dc.SetTextColor(set ? 0xFFFFFFu : 0u);
            char digit[4];
            std::snprintf(digit, sizeof digit, "%X", bit);
            dc.DrawText(digit, -1, &cell, DT_CENTER | DT_VCENTER);
        }
        // The old font goes back before dc is destroyed at the end of the block.
        dc.SelectObject(old);
        return 1;
    }
    default: return CWnd::MessageMap(message, wParam, lParam);
    }
}

// ---- The number map -----------------------------------------------------------------------------

std::vector<int> ReadNumberMapText(const char* text)
{
    std::vector<int> entries;
    std::string collected;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            collected += c;
        if (c == '\r' || (i + 1 == length && !collected.empty())) {
            // An empty line yields 0 instead of being skipped, so later lines keep their index:
            // "5\r\n\r\n7" gives 5, 0, 7.
            entries.push_back(static_cast<int>(std::atol(collected.c_str())));
            collected.clear();
        }
    }
    return entries;
}

// Ends each entry with the "\r\n" that ReadNumberMapText expects, so text left unedited reads back
// as the same entries. Without a map the text is empty.
std::string VTEditNumberMap::Text() const
{
    std::string text;
    for (int i = 0; m_pCommon != nullptr && m_pCommon->m_pMap != nullptr && i < m_pCommon->GetMapCount(); ++i)
        text += std::to_string(m_pCommon->m_pMap[i]) + "\r\n";
    return text;
}

void VTEditNumberMap::Apply(const char* text)
{
    if (m_pCommon == nullptr)
        return;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // Empty text or a single character asks whether to delete the map. After No the code goes on,
    // and empty text then gives no entries, which leaves the map in place.
    if (length <= 1 && m_pCommon->m_pMap != nullptr) {
        if (::MessageBox(this, "Are you sure you want to delete the number map?", "Tonevault", MB_YESNO) == IDYES) {
            FreeMem(m_pCommon->m_pMap, m_pCommon->m_mapLength);
            m_pCommon->m_pMap = nullptr;
            m_pCommon->m_mapLength = 0;
            return;
        }
    }
    const std::vector<int> entries = ReadNumberMapText(text);
    if (entries.empty())
        return;
    const auto bytes = static_cast<DWORD>(entries.size() * 4);
    // The new block is allocated and filled before the old one is freed, so a failed allocation
    // keeps the current map.
    auto* map = reinterpret_cast<int*>(AllocMem(bytes));
    if (map == nullptr)
        return;
    std::memcpy(map, entries.data(), bytes);
    if (m_pCommon->m_pMap != nullptr)
        FreeMem(m_pCommon->m_pMap, m_pCommon->m_mapLength);
    m_pCommon->m_pMap = map;
    // The length is in bytes, not entries: three entries give 12. FreeMem is handed this number
    // later, so it must change together with the pointer.
    m_pCommon->m_mapLength = bytes;
}

void VTEditNumberMap::OnRowNotify(UINT code)
{
    if (code != BN_CLICKED)
        return;
    CString text = Text().c_str();
    if (EditLargeText(this, nullptr, "Create the number map, one number per line. line 1 = 0, line 2 = 1, etc", false,
                      text))
        Apply(text);
}

// ---- The other buttons --------------------------------------------------------------------------

void VTEditCharStrFns::OnRowNotify(UINT code)
{
    if (code != BN_CLICKED)
        return;
    // The row holds a plain VTControl; the cast gives null for a control without a string list,
    // and an empty list is turned away in the same manner.
    auto* list = dynamic_cast<VTCharStrControl*>(m_pRow->m_pControl);
    if (list == nullptr || list->m_numChars == 0) {
        ::MessageBox(this, "Please select a control with a string list or\nassign a string list to this control.",
                   "String List Control", MB_OK);
        return;
    }
    RowResources resources;
    VTEditCharStrFnsDlg dialog(list, Inspector(this));
    dialog.DoModal();
}

void VTEditColorBtn::OnRowNotify(UINT code)
{
    // The null test must come first, because the chooser reads the current colour through this
    // pointer to start from it.
    if (code != BN_CLICKED || m_pRow->m_pColour == nullptr)
        return;
    RowResources resources;
    CColorDialog chooser(*m_pRow->m_pColour, 0, Inspector(this));
    if (chooser.DoModal() == IDOK)
        m_pRow->SetColour(static_cast<unsigned int>(chooser.GetColor()));
}

void VTEditFnBtn::OnRowNotify(UINT code)
{
    // The button has no field to store; Click only runs the row's callback.
    if (code == BN_CLICKED)
        m_pRow->Click();
}
