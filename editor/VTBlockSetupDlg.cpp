// The block setup dialog: its rows of blocks, the rules that turn typed fields into a block,
// and the export and import of the list.
#include "editor/VTBlockSetupDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/VTBlockSetupFile.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"

namespace {

// The index is the value of m_conditionOp and also the row in the condition box, so the order here
// must match the stored numbers. A new name also means changing the tests against 7.
const char* const kConditionNames[] = {"none", "==", "!=", "<", "<=", ">=", ">"};

}  // namespace

// Works on copies, so edits stay in m_rows until OnOK and cancelling leaves the document as it
// was. Null entries are dropped.
VTBlockSetup::VTBlockSetup(VTEditDoc& doc, CWnd* parent) : HelpDialog(kTemplate, parent, 33519), m_pDoc(&doc)
{
    for (const VTBlock* block : doc.m_blocks)
        if (block != nullptr)
            m_rows.push_back(*block);
}

VTBlockSetup::~VTBlockSetup() = default;

void VTBlockSetup::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kConditionType, m_conditionType);
}

CString VTBlockSetup::RowText(const VTBlock& b)
{
    char text[256];
    const char* condition = b.m_conditionOp < 7 ? kConditionNames[b.m_conditionOp] : "";
    // The precision stops reading the name at 31 characters even if the field doesn't end in a
    // zero. A block "Osc" at offset 10, length 4, group 0, with condition 1 on offset 5 and value
    // 2, gives the columns Osc, 10, 4, 0, ==, 5, 2.
    std::snprintf(text, sizeof text, "%.31s\t%d\t%d\t%d\t%s\t%d\t%d", b.m_name, static_cast<int>(b.m_startOffset),
                  static_cast<int>(b.m_length), b.m_reserved49, condition, b.m_conditionSource, b.m_conditionValue);
    return text;
}

// Refilling the list loses its selection, so the caller names the row to select; -1, or a row out
// of range, leaves none selected. Rows stand in the order of m_rows, which the other methods rely
// on when they index by row.
void VTBlockSetup::Rebuild(int select)
{
    m_list.ResetContent();
    for (const VTBlock& block : m_rows)
        m_list.AddString(RowText(block));
    if (select >= 0 && select < static_cast<int>(m_rows.size()))
        m_list.SetCurSel(select);
}

BOOL VTBlockSetup::OnInitDialog()
{
    // The base class runs DoDataExchange, which binds the list and the condition box; they can't
    // be filled before that.
    CDialog::OnInitDialog();
    for (const char* name : kConditionNames)
        m_conditionType.AddString(name);
    m_conditionType.SetCurSel(0);
    int stops[] = {128, 20, 20, 20, 20, 20};
    // Six stops serve the seven columns of RowText, the first column starting at the left edge.
    m_list.SetTabStops(6, stops);
    Rebuild(-1);
    // The file buttons stay hidden, as do the function fields and their labels.
    for (int id : {kExport, kImport, kTestId, kTestFn, kConfigId, kConfigFn, 12202, 12203, 12204, 12205, 12206})
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    return TRUE;
}

void VTBlockSetup::ShowBlock(const VTBlock& b)
{
    char name[32] = {};
    std::snprintf(name, sizeof name, "%.31s", b.m_name);
    SetDlgItemText(kName, name);
    SetDlgItemInt(kFirstOffset, b.m_startOffset);
    SetDlgItemInt(kBytes, b.m_length);
    // An unknown condition number is shown as "none".
    m_conditionType.SetCurSel(b.m_conditionOp < 7 ? b.m_conditionOp : 0);
    SetDlgItemInt(kConditionOffset, static_cast<UINT>(b.m_conditionSource));
    SetDlgItemInt(kConditionValue, static_cast<UINT>(b.m_conditionValue));
    SetDlgItemInt(kGroup, b.m_reserved49);
    SetDlgItemText(kStartBit, BlockBitText(b.m_firstByteBits).c_str());
    SetDlgItemText(kEndBit, BlockBitText(b.m_lastByteKeepBits).c_str());
    std::snprintf(name, sizeof name, "%.31s", b.m_resourceName);
    SetDlgItemText(kGroupName, name);
    SetDlgItemInt(kDriverId, b.m_instrumentId);
    // A zero argument is shown as an empty field, and GetBlock reads an empty field back as 0, so
    // the value survives the round trip.
    if (b.m_macroArgument != 0)
        SetDlgItemInt(kBlockId, b.m_macroArgument);
    else
        SetDlgItemText(kBlockId, "");
    SetDlgItemInt(kTestMacro, b.m_testMacro);
    SetDlgItemInt(kTestId, b.m_testFunction);
    SetDlgItemInt(kTestFn, b.m_testFunctionArg);
    SetDlgItemInt(kConfigMacro, b.m_preMacro);
    SetDlgItemInt(kConfigId, b.m_preFunction);
    SetDlgItemInt(kConfigFn, b.m_preFunctionArg);
    CheckDlgButton(kUseControls, b.m_byControls ? 1 : 0);
    // For a block made of controls, m_length is the number of controls. The limit keeps a larger
    // length from reading past the id array, and other blocks get no ids.
    const int count = b.m_byControls ? std::min<int>(static_cast<int>(b.m_length), kBlockMaxControls) : 0;
    // The ids have no field of their own. Keeping them in m_ids lets GetBlock put them back when
    // the block is edited and replaced.
    m_ids.assign(b.m_controlIds, b.m_controlIds + count);
}

// Builds a block from the fields as they stand, starting from zeros, so nothing of a replaced row
// is carried over unless it is in a field or in m_ids. The offsets are passed through helpers
// together with the patch's data length, which is 0 when the document has no info.
VTBlock VTBlockSetup::GetBlock()
{
    VTBlock b{};
    const int dataLength = m_pDoc->Info() != nullptr ? static_cast<int>(m_pDoc->Info()->m_dataLength) : 0;
    auto text = [&](int id) {
        CString value;
        GetDlgItemText(id, value);
        return std::string(static_cast<const char*>(value));
    };
    // atoi gives 0 for an empty field or one that doesn't start with a number, so no input is
    // refused here.
    auto number = [&](int id) { return std::atoi(text(id).c_str()); };
    std::snprintf(b.m_name, sizeof b.m_name, "%.31s", text(kName).c_str());
    b.m_startOffset = static_cast<DWORD>(BlockFirstOffset(number(kFirstOffset), dataLength));
    // A block has at least one byte: an empty field, 0 or a negative number becomes 1.
    b.m_length = static_cast<DWORD>(std::max(number(kBytes), 1));
    b.m_conditionSource = BlockConditionOffset(number(kConditionOffset), dataLength);
    b.m_conditionValue = number(kConditionValue);
    // GetCurSel gives -1 with nothing selected, which becomes 0, "none".
    b.m_conditionOp = static_cast<BYTE>(std::max(m_conditionType.GetCurSel(), 0));
    const int group = number(kGroup);
    // Groups below 1 all become 0. The byte keeps the low eight bits of larger numbers, so 300
    // would be stored as 44.
    b.m_reserved49 = static_cast<BYTE>(group < 1 ? 0 : group);
    b.m_firstByteBits = BlockBitFromText(text(kStartBit).c_str());
    b.m_lastByteKeepBits = BlockBitFromText(text(kEndBit).c_str());
    b.m_instrumentId = static_cast<DWORD>(BlockDriverId(text(kDriverId).c_str()));
    std::snprintf(b.m_resourceName, sizeof b.m_resourceName, "%.31s", text(kGroupName).c_str());
    b.m_byControls = IsDlgButtonChecked(kUseControls) ? 1 : 0;
    b.m_testMacro = static_cast<BYTE>(number(kTestMacro));
    b.m_preMacro = static_cast<BYTE>(number(kConfigMacro));
    // Copies no more than kBlockMaxControls ids; the entries after them stay 0 from the
    // initialisation.
    const size_t n = std::min<size_t>(m_ids.size(), kBlockMaxControls);
    std::copy_n(m_ids.begin(), n, b.m_controlIds);
    b.m_macroArgument = static_cast<DWORD>(number(kBlockId));
    b.m_testFunction = static_cast<WORD>(number(kTestId));
    b.m_testFunctionArg = static_cast<WORD>(number(kTestFn));
    b.m_preFunction = static_cast<WORD>(number(kConfigId));
    b.m_preFunctionArg = static_cast<WORD>(number(kConfigFn));
    return b;
}

// Replaces m_ids with the selected controls whose GetNumCommon is 1. They come in the order of the
// document's control list, not in the order the user selected them.
void VTBlockSetup::UseControls()
{
    m_ids.clear();
    bool more = false;
    for (int i = 0; i < m_pDoc->m_controls.GetSize(); ++i) {
        VTControl* c = m_pDoc->m_controls.GetAt(i);
        if (c == nullptr || !c->GetSelected() || c->GetNumCommon() != 1)
            continue;
        // Tested before adding, so more is set when a further suitable control turns up with the
        // list already full.
        if (m_ids.size() == kBlockMaxControls) {
            more = true;
            break;
        }
        m_ids.push_back(c->m_id);
    }
    // The number of ids becomes the block's length, which ShowBlock later uses to know how many
    // ids to read back.
    SetDlgItemInt(kBytes, static_cast<UINT>(m_ids.size()));
    if (m_ids.empty()) {
        ::MessageBox(this, "Warning! No controls were selected!\nThis block will not perform a function", nullptr, MB_OK);
    } else if (more || m_ids.size() == kBlockMaxControls) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "A maximum of %d controls may be included in the block!\nYour control list as been limited "
                      "to the\nfirst %d controls.",
                      kBlockMaxControls, kBlockMaxControls);
        ::MessageBox(this, text, nullptr, MB_OK);
    }
}

void VTBlockSetup::Move(int by)
{
    const int at = m_list.GetCurSel();
    const int to = at + by;
    // The selection needs its own test: with none, at is -1 and moving down gives 0, which would
    // pass as a row. With three rows, moving row 0 up gives -1 and moving row 2 down gives 3, and
    // both are ignored.
    if (at < 0 || to < 0 || to >= static_cast<int>(m_rows.size()))
        return;
    std::swap(m_rows[static_cast<size_t>(at)], m_rows[static_cast<size_t>(to)]);
    // Selects the block at its new place, so pressing the button again moves the same block on.
    Rebuild(to);
}

bool VTBlockSetup::ImportFrom(const char* file)
{
    std::vector<VTBlock*> read;
    const BlockImport result = ImportBlockSetup(file, read);
    // Both failures return before m_rows is touched, so the current list survives a failed import.
    if (result == BlockImport::kMissing) {
        ::MessageBox(this, "Warning! INI file does not exist!\nCancelling import", nullptr, MB_OK);
        return false;
    }
    if (result == BlockImport::kEmpty) {
        ::MessageBox(this, "Warning! No Block entries in the INI File!\nCancelling import", nullptr, MB_OK);
        return false;
    }
    m_rows.clear();
    // The blocks read belong to this method: each is copied into m_rows and then deleted. The
    // document itself changes no earlier than OnOK.
    for (VTBlock* block : read) {
        m_rows.push_back(*block);
        delete block;
    }
    Rebuild(-1);
    return true;
}

void VTBlockSetup::Export()
{
    char name[64];
    std::snprintf(name, sizeof name, "Block Setup ID%d", m_pDoc->Info() != nullptr ? m_pDoc->Info()->m_instrumentId : 0);
    CFileDialog chooser(false, "ini", name, 0, "INI Files (*.ini)|*.ini||", this);
    if (chooser.DoModal() != IDOK)
        return;
    std::vector<VTBlock*> blocks;
    // The pointers lead into m_rows, so they are not to be deleted and hold only while m_rows
    // keeps its size. What is written are the dialog's rows, including edits not yet confirmed
    // with OK.
    for (VTBlock& block : m_rows)
        blocks.push_back(&block);
    if (!ExportBlockSetup(blocks, chooser.GetPathName()))
        ::MessageBox(this, "Error! File create error! Cancelling operation.", nullptr, MB_OK);
}

void VTBlockSetup::Import()
{
    if (::MessageBox(this, "Are you sure you want to load a Block Setup and overwrite the current settings?", "Msg",
                     MB_YESNO) != IDYES)
        return;
    CFileDialog chooser(true, "ini", nullptr, 0, "INI Files (*.ini)|*.ini||", this);
    // The result needs no handling here, as ImportFrom reports its failures itself.
    if (chooser.DoModal() == IDOK)
        ImportFrom(chooser.GetPathName());
}

int VTBlockSetup::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COMMAND)
        return HelpDialog::MessageMap(message, wParam, lParam);
    const int id = static_cast<int>(wParam & 0xFFFF);
    const UINT code = static_cast<UINT>((wParam >> 16) & 0xFFFF);
    // Read once for all the cases. It is -1 with no row selected, so the cases that use it check
    // the range first.
    const int selected = m_list.GetCurSel();
    switch (id) {
    case kList:
        if (code == LBN_SELCHANGE && selected >= 0 && selected < static_cast<int>(m_rows.size()))
            ShowBlock(m_rows[static_cast<size_t>(selected)]);
        return 1;
    case kAdd:
        // The new block goes to the end and its row is selected, so that Up and Down can place it
        // at once.
        m_rows.push_back(GetBlock());
        Rebuild(static_cast<int>(m_rows.size()) - 1);
        return 1;
    case kReplace:
        if (selected >= 0 && selected < static_cast<int>(m_rows.size())) {
            m_rows[static_cast<size_t>(selected)] = GetBlock();
            Rebuild(selected);
        }
        return 1;
    case kDelete:
        if (selected >= 0 && selected < static_cast<int>(m_rows.size())) {
            m_rows.erase(m_rows.begin() + selected);
            // Leaves no row selected, so a second press of Delete does nothing until a row is
            // chosen again.
            Rebuild(-1);
        }
        return 1;
    case kUp: Move(-1); return 1;
    case kDown: Move(1); return 1;
    case kExport: Export(); return 1;
    case kImport: Import(); return 1;
    case kRefresh:
        // Setting the check from code sends no click message, so the controls are collected by a
        // direct call.
        CheckDlgButton(kUseControls, 1);
        UseControls();
        return 1;
    case kUseControls:
        if (IsDlgButtonChecked(kUseControls))
            UseControls();
        return 1;
    default: return HelpDialog::MessageMap(message, wParam, lParam);
    }
}

void VTBlockSetup::OnOK()
{
    // The document owns its blocks through raw pointers, so the old ones are deleted and new
    // copies of the rows take their place. This happens even if nothing was edited, so a VTBlock
    // pointer taken from the document earlier is invalid after OK.
    for (VTBlock* block : m_pDoc->m_blocks)
        delete block;
    m_pDoc->m_blocks.clear();
    for (const VTBlock& block : m_rows)
        m_pDoc->m_blocks.push_back(new VTBlock(block));
    CDialog::OnOK();
}
