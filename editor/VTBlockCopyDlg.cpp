/*
 * Turns a user's choice of blocks and snippets into a request that the block copy functions carry
 * out. TrackBlockMenu shows the menu that BuildBlockMenu lays out and passes the chosen command to
 * BlockMenuCommand, or opens the dialog through OnBlockCopy. VTBlockCopy keeps its state in three
 * list boxes plus m_targets, which runs parallel to the destination rows, so a change of source or
 * snippet has to refill the destinations before the buttons are updated. The dialog changes no
 * block itself: OnOK fills m_selection, and OnBlockCopy gives a copy of it to ProcessBlockCopy
 * after the dialog is gone.
 */
#include "editor/VTBlockCopyDlg.h"

#include <cstdio>
#include <string>

#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/App.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"

namespace {

// The module's resources are current while an editor dialog runs.
class EditResources {
public:
    // Saves the handle that was current, not a fixed one, so nested uses unwind in the right order
    // and an early return from a dialog still restores it.
    EditResources() : m_saved(AfxGetResourceHandle()) { AfxSetResourceHandle(VTEditInstance()); }
    ~EditResources() { AfxSetResourceHandle(m_saved); }
    EditResources(const EditResources&) = delete;
    EditResources& operator=(const EditResources&) = delete;

private:
    HMODULE m_saved;
};

// Yields an empty string when the document can't build the path, which callers pass straight on as
// the file name.
std::string BlockCopyDlgDataIni(VTEditDoc& doc)
{
    char ini[256] = {};
    return doc.BuildIniFile(ini, false) ? ini : "";
}

// On cancel the caller's name is left as it was. The mode has to be set before DoModal, since
// OnInitDialog reads it to choose the texts.
bool AskSnippetName(CWnd* parent, CString& name)
{
    ResourceNameDlg dialog(parent);
    dialog.m_snippetMode = 1;
    if (dialog.DoModal() != IDOK)
        return false;
    name = dialog.m_name;
    return true;
}

bool AskReplace(CWnd* parent, const char* name)
{
    // A very long name is cut to fit the buffer, and the text still ends in a zero.
    char text[512];
    std::snprintf(text, sizeof text, "A %s named\n\n%s\n\nalready exists. Do you want to replace?",
                  "Snippet", name);
    return MessageBox(parent, text, "Editor Window", MB_YESNO) == IDYES;
}

// Takes the block menu's chosen command; the editor window itself knows no block commands.
class BlockMenuReceiver : public CWnd {
public:
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The command number is in the low word of wParam. A menu closed without a choice leaves
        // chosen at 0.
        if (message == WM_COMMAND) {
            chosen = static_cast<UINT>(wParam & 0xFFFF);
            return 1;
        }
        return CWnd::MessageMap(message, wParam, lParam);
    }
    UINT chosen = 0;
};

// Both functions capture the window pointer by value, so they may be called after this one returns
// but not after the window is gone. askName switches the resources itself because it needs a
// dialog template at a time when no caller holds them.
BlockCopyAsk DialogAsk(CWnd* window)
{
    BlockCopyAsk ask;
    ask.askName = [window](CString& name) {
        EditResources resources;
        return AskSnippetName(window, name);
    };
    ask.askReplace = [window](const char* name) { return AskReplace(window, name); };
    return ask;
}

}  // namespace

void TrackBlockMenu(VTEditDoc& doc, CWnd* window, const char* blockName, int x, int y)
{
    const BlockMenu layout = BuildBlockMenu(doc, blockName);
    if (!window || (layout.subMenus.empty() && !layout.dialogEntry))
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    for (const BlockSubMenu& sub : layout.subMenus) {
        CMenu popup;
        popup.CreatePopupMenu();
        for (const BlockMenuEntry& entry : sub.entries) {
            if (entry.command == 0)
                popup.AppendMenu(MF_SEPARATOR);
            else
                popup.AppendMenu(MF_STRING, entry.command, entry.text.c_str());
        }
        // Detach gives the handle to the parent menu, which destroys it along with itself. Without
        // it, popup's destructor would destroy the sub-menu at the end of this pass.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), sub.title.c_str());
    }
    if (layout.dialogEntry) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdBlockDialog, "Block Copy/Swap...");
    }
    BlockMenuReceiver receiver;
    CPoint at(x, y);
    // A child window is placed in its parent's client coordinates, whereas TrackPopupMenu takes
    // screen coordinates, so the point is converted for the receiver and x and y go to the menu
    // unchanged.
    window->ScreenToClient(&at);
    receiver.Create(nullptr, "block menu", WS_VISIBLE, CRect(at.x, at.y, at.x + 1, at.y + 1),
                    window, 0);
    menu.TrackPopupMenu(0, x, y, &receiver);
    const UINT chosen = receiver.chosen;
    receiver.DestroyWindow();
    // The dialog entry is handled here, as it concerns no single named block. 0 can stand for no
    // choice because the menu uses that number for separators, which can't be chosen.
    if (chosen == kCmdBlockDialog)
        OnBlockCopy(doc, window);
    else if (chosen != 0)
        BlockMenuCommand(doc, window, blockName, chosen, DialogAsk(window));
}

// ---- snippet name ------------------------------------------------------------------------------

ResourceNameDlg::ResourceNameDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void ResourceNameDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kName, m_name);
}

BOOL ResourceNameDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (m_snippetMode) {
        SetWindowText("Snippet Name");
        SetDlgItemText(kPrompt, "Enter a name for the Snippet");
    }
    // Runs after the base class has put m_name into the field, so a name set beforehand enables OK
    // at once.
    EnableOk();
    return result;
}

void ResourceNameDlg::EnableOk()
{
    char text[256] = {};
    GetDlgItemText(kName, text, sizeof text);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(text[0] != '\0');
}

int ResourceNameDlg::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An edit field reports a change in the high word of wParam and its id in the low word.
    // Testing both keeps focus notifications from the same field out of this branch.
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kName && (wParam >> 16) == EN_CHANGE) {
        EnableOk();
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

// ---- block copy ----------------------------------------------------------------------------------

VTBlockCopy::VTBlockCopy(VTEditDoc& doc, CWnd* parent) : CDialog(kTemplate, parent), m_doc(doc) {}

void VTBlockCopy::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The list boxes are bound while the dialog loads. The saving pass, started by
    // UpdateData(TRUE) in OnOK, reads just the swap check box.
    if (dx->m_bSaveAndValidate == 0) {
        DDX_Control(dx, kSource, m_sources);
        DDX_Control(dx, kDestinations, m_destinations);
        DDX_Control(dx, kSnippets, m_snippets);
    }
    DDX_Check(dx, kSwap, m_swap);
}

BOOL VTBlockCopy::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_sources.ResetContent();
    for (size_t i = 0; i < m_doc.m_blocks.size(); ++i) {
        const VTBlock& block = *m_doc.m_blocks[i];
        if (!BlockAvailable(m_doc, block))
            continue;
        // Stores the block's index plus one, leaving 0 free for the clipboard row. Unavailable
        // blocks are skipped, so a row number is no block index: if block 0 is unavailable, the
        // first block added is block 1 and carries 2.
        m_sources.SetItemData(m_sources.AddString(BlockName(block).c_str()), i + 1);
    }
    if (m_clipboardBlock) {
        const std::string name = "Clip: " + BlockName(*m_clipboardBlock);
        m_sources.SetItemData(m_sources.AddString(name.c_str()), 0);
    }
    SetWindowText("Snippets");
    SetDlgItemText(kLibraryTitle, "Snippets Library for Selected Block");
    SetDlgItemText(kTitle, "Block Copy and the Snippets Library");
    SetDlgItemText(kBeginText,
                   "Begin by selecting a Block Source from the list. If any Snippets are available "
                   "for that source type, they will be displayed in the Snippets Library.");
    SetDlgItemText(kNewSnippetText,
                   "If you are creating a new Snippet for the library, you will be prompted to "
                   "provide a name for it.");
    m_destinations.SetMultiSelect(true);
    for (CListBox* list : {&m_sources, &m_destinations, &m_snippets})
        list->SetUserEdit(true);
    // Swap starts hidden because it needs a source and a destination block; UpdateButtons shows it
    // once both are there.
    if (CWnd* swap = GetDlgItem(kSwap)) {
        swap->EnableWindow(FALSE);
        swap->ShowWindow(SW_HIDE);
    }
    UpdateButtons();
    return result;
}

// Undoes the numbering made in OnInitDialog: 0 is the clipboard's block, 2 is m_blocks[1]. Returns
// null with no row selected or a number beyond the list, so callers test for it.
const VTBlock* VTBlockCopy::SelectedSource() const
{
    const int row = m_sources.GetCurSel();
    if (row < 0)
        return nullptr;
    const unsigned long data = m_sources.GetItemData(row);
    if (data == 0)
        return m_clipboardBlock;
    return data <= m_doc.m_blocks.size() ? m_doc.m_blocks[data - 1] : nullptr;
}

// Each AddString is paired with a push_back to m_targets, because OnOK and UpdateButtons use the
// row number as an index into it. A new kind of row must keep that pairing.
void VTBlockCopy::FillDestinations()
{
    m_destinations.ResetContent();
    m_targets.clear();
    const VTBlock* source = SelectedSource();
    if (!source)
        return;
    const bool snippet = m_snippets.GetCurSel() >= 0;
    const bool clipboard = source == m_clipboardBlock;
    for (const VTBlock* block : m_doc.m_blocks) {
        // The source is no destination for its own data, but with a snippet selected the data
        // comes from the library, so the source block may receive it too.
        if ((block == source && !snippet) || !BlockCompatible(m_doc, *source, *block))
            continue;
        m_destinations.AddString(BlockName(*block).c_str());
        m_targets.push_back({BlockTarget::kBlock, block});
    }
    // Saving to the clipboard or to a new snippet is offered for a block of the document alone,
    // not when the data already comes from the clipboard or a snippet.
    if (!clipboard && !snippet) {
        m_destinations.AddString("Clipboard");
        m_targets.push_back({BlockTarget::kClipboard, nullptr});
        // Snippets are filed under the resource name, so a block without one has no section to
        // save to.
        if (!BlockResourceName(*source).empty()) {
            m_destinations.AddString("Snippet");
            m_targets.push_back({BlockTarget::kNewSnippet, nullptr});
        }
    }
}

void VTBlockCopy::FillSnippets()
{
    m_snippets.ResetContent();
    const VTBlock* source = SelectedSource();
    if (!source)
        return;
    // A snippet's row serves as its number in DeleteSnippet and in the selection, so the names are
    // added in the order returned.
    for (const CString& name : SnippetNames(BlockCopyDlgDataIni(m_doc).c_str(), BlockResourceName(*source).c_str()))
        m_snippets.AddString(name);
}

void VTBlockCopy::DeleteSnippet()
{
    const VTBlock* source = SelectedSource();
    const int k = m_snippets.GetCurSel();
    if (!source || k < 0)
        return;
    // The row goes only if the file entry went. Both close the gap alike: after deleting 1 of 0,
    // 1, 2, the former 2 is number 1 in the file and in the list. The leading :: is needed because
    // this method hides the free function of the same name.
    if (::DeleteSnippet(BlockCopyDlgDataIni(m_doc).c_str(), BlockResourceName(*source).c_str(), k))
        m_snippets.DeleteString(static_cast<UINT>(k));
    // With no snippet selected the destinations differ again, so they are refilled after the
    // selection is cleared.
    m_snippets.SetCurSel(-1);
    FillDestinations();
}

void VTBlockCopy::UpdateButtons()
{
    const VTBlock* source = SelectedSource();
    const int destinations = m_destinations.GetSelCount();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(source && destinations > 0);
    if (CWnd* remove = GetDlgItem(kDeleteSnippet))
        remove->EnableWindow(m_snippets.GetCurSel() >= 0);
    // In a multiple-selection list GetCurSel gives the row with the focus, which need not be
    // selected; hence the separate count and the range check against m_targets.
    const int focused = m_destinations.GetCurSel();
    const bool swappable = source && m_snippets.GetCurSel() < 0 && destinations <= 1 &&
                           focused >= 0 && focused < static_cast<int>(m_targets.size()) &&
                           m_targets[static_cast<size_t>(focused)].kind == BlockTarget::kBlock &&
                           source != m_clipboardBlock;
    if (CWnd* swap = GetDlgItem(kSwap)) {
        // Clears the mark before hiding the box, so OnOK can't pick up a swap the user no longer
        // sees.
        if (!swappable)
            CheckDlgButton(kSwap, 0);
        swap->ShowWindow(swappable ? SW_SHOW : SW_HIDE);
        swap->EnableWindow(swappable);
    }
}

void VTBlockCopy::OnOK()
{
    // Brings the check box into m_swap, which is read further down.
    UpdateData(TRUE);
    m_selection = {};
    m_selection.source = SelectedSource();
    for (int row = 0; row < m_destinations.GetCount(); ++row)
        if (m_destinations.GetSel(row) > 0 && row < static_cast<int>(m_targets.size()))
            m_selection.destinations.push_back(m_targets[static_cast<size_t>(row)]);
    // A list without a selection gives -1, the value BlockSelection uses for no snippet.
    m_selection.snippet = m_snippets.GetCurSel();
    m_selection.swap = m_swap != 0;
    EndDialog(IDOK);
}

int VTBlockCopy::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = static_cast<int>(wParam & 0xFFFF);
        const UINT code = static_cast<UINT>(wParam >> 16);
        if (id == kSource && code == LBN_SELCHANGE) {
            // The order matters: FillDestinations looks at the snippet selection, so the old
            // source's snippet is dropped first, and UpdateButtons comes last because it reads the
            // refilled lists.
            m_snippets.SetCurSel(-1);
            FillDestinations();
            FillSnippets();
            UpdateButtons();
            return 1;
        }
        if (id == kSnippets && code == LBN_SELCHANGE) {
            FillDestinations();
            UpdateButtons();
            return 1;
        }
        if ((id == kDestinations && code == LBN_SELCHANGE) || (id == kSwap && code == BN_CLICKED)) {
            UpdateButtons();
            return 1;
        }
        if (id == kDeleteSnippet && code == BN_CLICKED) {
            DeleteSnippet();
            UpdateButtons();
            return 1;
        }
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

void OnBlockCopy(VTEditDoc& doc, CWnd* window)
{
    BlockSelection selection;
    {
        EditResources resources;
        VTBlockCopy dialog(doc, window);
        BlockClipboard& clipboard = TheBlockClipboard();
        dialog.m_clipboardBlock = clipboard.set ? &clipboard.block : nullptr;
        dialog.m_pBasics = doc.m_pBasics;
        if (dialog.DoModal() != IDOK)
            return;
        // The selection is copied out before the dialog is destroyed. Its pointers lead to the
        // document's blocks or the program's clipboard, not into the dialog, so they outlast it.
        selection = dialog.m_selection;
    }
    ProcessBlockCopy(doc, window, selection, DialogAsk(window));
    if (window)
        window->SetFocus();
}
