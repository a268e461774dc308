/*
 * Edits a template's bitmap list and its global record in two dialogs, each working on its own
 * copy of the data. The bitmap names are copied into a list box, changed there by the commands in
 * MessageMap, and written back by OnOK; added and moved rows go through Insert, which also selects
 * them. For the global record, FromRecord has to fill the members before the dialog opens,
 * DoDataExchange and OnOK carry them to and from the controls, and ToRecord packs them into a
 * record again, compiling the init macro last.
 */
#include "templates/VTTemplateDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "controls/PictureNames.h"
#include "core/EdExtras.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "macro/Compiler.h"
#include "templates/VTEditorDialogs.h"
#include "templates/VTWndo.h"

namespace {

constexpr int kNameLimit = 31;
// Must equal the size of VTWndo::m_initMacro, because ToRecord copies exactly this many bytes over
// it.
constexpr int kGlobalsMacroSize = 100;

std::string Slashed(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The folder must end in a slash, or "/pics" would also match "/pics2/a.png". Letter case is
// ignored. For "/inst/mod/sub/a.png" in "/inst/mod/" the rest is "sub/a.png"; on false it is left
// untouched. A one-character folder, such as the lone slash made from an empty path, never
// matches.
bool InsideFolder(const std::string& path, const std::string& folder, std::string& rest)
{
    if (folder.size() <= 1 || path.size() <= folder.size() ||
        strncasecmp(path.c_str(), folder.c_str(), folder.size()) != 0)
        return false;
    rest = path.substr(folder.size());
    return true;
}

// The colon counts as a separator too, so "C:a.png" gives "a.png".
std::string FileName(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// ---- The bitmap list -----------------------------------------------------------------------------

BitmapsDlg::BitmapsDlg(EdExtras* extras, VTCallback& callback, CWnd* parent)
    : CDialog(kTemplate, parent), m_pExtras(extras), m_callback(callback),
      m_pBasics(AllocVTBasics(parent))
{
}

// The constructor allocated m_pBasics for this dialog alone; the extras and the callback belong to
// the caller.
BitmapsDlg::~BitmapsDlg() { delete m_pBasics; }

void BitmapsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate == 0)
        DDX_Control(dx, kList, m_list);
}

BOOL BitmapsDlg::OnInitDialog()
{
    // The base call runs the data exchange that binds m_list, so it has to come before the list is
    // filled.
    const BOOL result = CDialog::OnInitDialog();
    m_list.ResetContent();
    if (m_pExtras)
        for (int i = 0; i < m_pExtras->m_bitmapNames.GetSize(); ++i)
            m_list.AddString(m_pExtras->m_bitmapNames[i]);
    m_list.SetUserEdit(true);
    DragAcceptFiles(TRUE);
    EnableButtons();
    return result;
}

// Works everything out afresh from the selection and the two text fields, so it has to run after
// each change to any of them.
void BitmapsDlg::EnableButtons()
{
    const int s = m_list.GetCurSel();
    const int n = m_list.GetCount();
    CString target, add;
    GetDlgItemText(kTarget, target);
    GetDlgItemText(kAddText, add);
    auto enable = [this](int id, bool on) {
        if (CWnd* item = GetDlgItem(id))
            item->EnableWindow(on);
    };
    enable(kDelete, s >= 0);
    enable(kDuplicate, s >= 0);
    enable(kUp, s > 0);
    // Moving down needs a row below: with three rows, row 2 is the last and turns the button off.
    enable(kDown, s >= 0 && s < n - 1);
    enable(kMoveTo, s > 0 && !target.IsEmpty() && std::atoi(target) >= 0);
    enable(kAdd, !add.IsEmpty());
}

// A position of -1 appends. The selection and the index field use the row the list box reports,
// not the one asked for.
void BitmapsDlg::Insert(int at, const char* name)
{
    const int row = m_list.InsertString(at, name);
    m_list.SetCurSel(row);
    char index[16];
    std::snprintf(index, sizeof index, "%d", row);
    SetDlgItemText(kIndex, index);
}

void BitmapsDlg::AddFile(const char* path)
{
    if (!path || !*path)
        return;
    const std::string file = Slashed(path);
    char instruments[256] = {}, program[256] = {};
    if (m_pBasics) {
        m_pBasics->MainGetInstrPath(instruments, sizeof instruments);
        m_pBasics->MainGetProgramPath(program, sizeof program);
    }
    const char* dir = m_callback.GetDir();
    // Both sides are brought to forward slashes, and the closing slash is the one InsideFolder
    // relies on.
    const std::string module = Slashed(std::string(instruments) + "/" + (dir ? dir : "") + "/");
    std::string name;
    // A root that came back empty is skipped. The module folder is tried first, so a file there
    // gets its shorter name even when the program folder encloses it.
    if (!(instruments[0] && InsideFolder(file, module, name)) &&
        !(program[0] && InsideFolder(file, Slashed(std::string(program) + "/"), name))) {
        ::MessageBox(this,
                   "Warning! File not found in module folder or default graphics folder.\nAdding "
                   "filename only.",
                   nullptr, MB_OK);
        name = FileName(file);
    }
    Insert(-1, name.c_str());
    EnableButtons();
}

std::string BitmapsDlg::StoredName(const std::string& entry)
{
    // A drive letter is caught first and cuts the entry to its file name whatever the picture-name
    // check would say. Other entries keep their subfolders if that check accepts them.
    if (entry.size() > 1 && entry[1] == ':')
        return FileName(entry);
    return IsContainedPictureName(entry.c_str()) ? entry : FileName(entry);
}

void BitmapsDlg::OnOK()
{
    if (m_pExtras) {
        // The array is rebuilt from the list box rather than patched, so order, duplicates and
        // deletions all carry over; m_bitmapCount must follow its new size.
        m_pExtras->m_bitmapNames.RemoveAll();
        for (int i = 0; i < m_list.GetCount(); ++i) {
            CString entry;
            m_list.GetText(i, entry);
            m_pExtras->m_bitmapNames.Add(StoredName(static_cast<const char*>(entry)).c_str());
        }
        m_pExtras->m_bitmapCount = m_pExtras->m_bitmapNames.GetSize();
    }
    CDialog::OnOK();
}

// Returns 1 for what it handles. Commands that leave the switch by break reach EnableButtons at
// the end; unknown ones go to the base class instead.
int BitmapsDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HANDLE>(wParam);
        // This special index asks for the number of dropped files instead of a path.
        const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char path[1024] = {};
            DragQueryFile(drop, i, path, sizeof path);
            AddFile(path);
        }
        // Frees the drop's memory, so it must follow the last query.
        DragFinish(drop);
        return 1;
    }
    if (message != WM_COMMAND)
        return CDialog::MessageMap(message, wParam, lParam);
    const int id = static_cast<int>(wParam & 0xFFFF);
    const int s = m_list.GetCurSel();
    CString text;
    switch (id) {
    case kList: {
        char index[16];
        std::snprintf(index, sizeof index, "%d", s);
        if (s >= 0)
            SetDlgItemText(kIndex, index);
        break;
    }
    // Typing in either field changes nothing in the list but can switch Add or Move To on or off,
    // which the refresh after the switch does.
    case kTarget:
    case kAddText: break;
    case kAdd: {
        GetDlgItemText(kAddText, text);
        std::string name = static_cast<const char*>(text);
        name = name.substr(0, kNameLimit);
        if (!name.empty())
            Insert(-1, name.c_str());
        break;
    }
    case kDuplicate:
        if (s >= 0) {
            m_list.GetText(s, text);
            Insert(s + 1, text);
        }
        break;
    case kDelete:
        if (s >= 0)
            m_list.DeleteString(static_cast<UINT>(s));
        break;
    case kUp:
    case kDown: {
        const int to = id == kUp ? s - 1 : s + 1;
        if (s < 0 || to < 0 || to >= m_list.GetCount())
            break;
        m_list.GetText(s, text);
        // The row is removed before it is inserted again, so the target counts in the shortened
        // list. Moving row 1 of three down deletes it and inserts at 2, behind the former last
        // row.
        m_list.DeleteString(static_cast<UINT>(s));
        Insert(to, text);
        break;
    }
    case kMoveTo: {
        CString target;
        GetDlgItemText(kTarget, target);
        const int to = std::atoi(target);
        if (s < 0 || to < 0)
            break;
        m_list.GetText(s, text);
        m_list.DeleteString(static_cast<UINT>(s));
        // The count is read after the deletion: with five rows and a target of 9, four remain and
        // the entry goes in at 4, the end.
        Insert(std::min(to, m_list.GetCount()), text);
        break;
    }
    case kBrowse: {
        char instruments[256] = {};
        if (m_pBasics)
            m_pBasics->MainGetInstrPath(instruments, sizeof instruments);
        CFileDialog chooser(true, ".png", nullptr, OFN_ALLOWMULTISELECT,
                            "PNG Bitmap (.png)|*.png|All Files (*.*)|*.*", this);
        // Kept in a named string because the chooser holds only a pointer to its text until
        // DoModal returns.
        std::string folder = std::string(instruments) + "/" + (m_callback.GetDir() ? m_callback.GetDir() : "");
        chooser.m_ofn.lpstrInitialDir = folder.c_str();
        if (chooser.DoModal() != IDOK)
            break;
        // One file: its path; several: the folder, then each name, each ending in a zero.
        const char* at = chooser.m_ofn.lpstrFile;
        std::vector<std::string> parts;
        while (at && *at) {
            parts.emplace_back(at);
            at += parts.back().size() + 1;
        }
        if (parts.size() == 1)
            AddFile(parts[0].c_str());
        // Does nothing for a single file, as parts then has no second element.
        for (size_t i = 1; i < parts.size(); ++i)
            AddFile((parts[0] + "/" + parts[i]).c_str());
        break;
    }
    case kHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(33472, 0);
        break;
    default: return CDialog::MessageMap(message, wParam, lParam);
    }
    EnableButtons();
    return 1;
}

// ---- Global parameters ---------------------------------------------------------------------------

void TmpltGlobalParmsDlg::FromRecord(const VTWndo& record, bool customSkin)
{
    m_number = record.m_number;
    // Not part of the record: it comes in as an argument and ToRecord does not store it, so the
    // caller has to read the member.
    m_customSkin = customSkin ? 1 : 0;
    m_initMacro = MacroText(record.m_initMacro, kGlobalsMacroSize, 2000).c_str();
    m_noScroll = record.m_noScroll ? 1 : 0;
    m_optionA = record.m_optionA ? 1 : 0;
    m_optionNumber = record.m_optionNumber;
    m_noFrame = record.m_noSelectionFrame ? 1 : 0;
    m_optionB = record.m_optionB ? 1 : 0;
    m_optionC = record.m_optionC ? 1 : 0;
    // The record keeps the choice in the upper four bits: a stored 48 is choice 3, and ToRecord
    // multiplies by 16 to get 48 back.
    m_optionChoice = record.m_optionChoice / 16;
    for (int i = 0; i < 4; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", record.m_optionValue[i]);
        m_values[i] = text;
    }
    m_optionD = record.m_optionD ? 1 : 0;
    m_order = record.m_layerOrder;
    m_skinStyle = record.m_skinStyle;
}

bool TmpltGlobalParmsDlg::ToRecord(VTWndo& record) const
{
    record.m_number = static_cast<WORD>(m_number);
    record.m_noScroll = m_noScroll ? 1 : 0;
    record.m_optionA = m_optionA ? 1 : 0;
    record.m_optionNumber = static_cast<BYTE>(m_optionNumber);
    record.m_noSelectionFrame = m_noFrame ? 1 : 0;
    record.m_optionB = m_optionB ? 1 : 0;
    record.m_optionC = m_optionC ? 1 : 0;
    record.m_optionChoice = static_cast<BYTE>(m_optionChoice * 16);
    for (int i = 0; i < 4; ++i)
        record.m_optionValue[i] = static_cast<BYTE>(std::atoi(m_values[i]));
    record.m_optionD = m_optionD ? 1 : 0;
    record.m_layerOrder = static_cast<BYTE>(m_order);
    record.m_skinStyle = static_cast<BYTE>(m_skinStyle);
    BYTE code[kGlobalsMacroSize] = {};
    const std::string source = static_cast<const char*>(m_initMacro);
    // A blank macro never reaches the compiler; the record then gets 100 zero bytes.
    if (source.find_first_not_of(" \t\r\n") != std::string::npos) {
        // One byte more than the record holds tells a macro that does not fit.
        std::string text = source + " ";
        std::vector<BYTE> room(kGlobalsMacroSize + 1);
        const char* line = text.c_str();
        const int written = SynCompile(&line, 1, static_cast<int>(text.size()), room.data(),
                                       static_cast<int16_t>(kGlobalsMacroSize));
        if (written <= 0 || written > kGlobalsMacroSize)
            return false;
        std::memcpy(code, room.data(), static_cast<size_t>(written));
    }
    // Copied only after a successful compile, so a failure leaves the old macro whole. Copying all
    // 100 bytes also wipes the tail of a longer old macro.
    std::memcpy(record.m_initMacro, code, sizeof code);
    return true;
}

void TmpltGlobalParmsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kNumber, m_number);
    // A range check applies to the control exchanged just before it, so each must stay directly
    // below its own exchange.
    DDV_MinMaxInt(dx, m_number, 0, 14999);
    DDX_Check(dx, kCustomSkin, m_customSkin);
    DDX_Text(dx, kInitMacro, m_initMacro);
    DDV_MaxChars(dx, m_initMacro, 300);
    DDX_Check(dx, kNoScroll, m_noScroll);
    DDX_Check(dx, kOptionA, m_optionA);
    DDX_Text(dx, kOptionNumber, m_optionNumber);
    DDV_MinMaxInt(dx, m_optionNumber, 0, 255);
    DDX_Check(dx, kNoFrame, m_noFrame);
    DDX_Check(dx, kOptionB, m_optionB);
    DDX_Check(dx, kOptionC, m_optionC);
    for (int i = 0; i < 4; ++i)
        DDX_Text(dx, kValues[i], m_values[i]);
    DDX_Check(dx, kOptionD, m_optionD);
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kOrder, m_orderList);
        DDX_Control(dx, kSkinStyle, m_styleList);
    }
}

BOOL TmpltGlobalParmsDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_orderList.ResetContent();
    // The position in the list is the value stored as the layer order: 0, 1 or 2.
    for (const char* name : {"None", "Ascending", "Descending"})
        m_orderList.AddString(name);
    m_orderList.SetCurSel(m_order);
    m_styleList.ResetContent();
    for (const char* name : SkinStyleStr)
        m_styleList.AddString(name);
    m_styleList.SetCurSel(m_skinStyle);
    // Hidden but still exchanged, so the record's value passes through the dialog unchanged.
    if (CWnd* hidden = GetDlgItem(kOptionC))
        hidden->ShowWindow(SW_HIDE);
    if (CWnd* hidden = GetDlgItem(kOptionChoice))
        hidden->ShowWindow(SW_HIDE);
    return result;
}

void TmpltGlobalParmsDlg::OnOK()
{
    // Without a selection the list reports -1, which would become 255 in the record's byte; it is
    // raised to 0. Both lists are read here because DoDataExchange only binds them.
    m_order = std::max(0, m_orderList.GetCurSel());
    m_skinStyle = std::max(0, m_styleList.GetCurSel());
    // The hidden, empty choice list has no selection: the choice stays 0.
    m_optionChoice = 0;
    CDialog::OnOK();
}

int TmpltGlobalParmsDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HelpButtonClicked(message, wParam, 33514))
        return 1;
    if (message == WM_COMMAND && IsButtonClick(wParam)) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        // Clicks on this button are swallowed here and never reach the base class.
        if (id == 108)
            return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}
