// The set window's component windows: a bank window or an editor beside the component list,
// the question for a component without data, reading and linking files, moves to other windows
// and to a collection, hidden editors for the parent/child work, and whether the set may close.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bank/BankModule.h"
#include "bank/Converters.h"
#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/SmallServices.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditModule.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/PostOwned.h"
#include "sets/GrpComponentFacts.h"
#include "sets/GrpWindowParts.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

using namespace grpfacts;

namespace {

// The component list keeps the left 184 pixels of the client area. Creating an editor and moving
// it later both use this edge, so the two cannot disagree.
constexpr int kEditorLeft = 184;
// Style 1, a hidden child; with WS_VISIBLE (3) shown.
constexpr DWORD kHiddenChild = 1;
// Receivers differ: 32880 and 32873 go to the main frame, 33013 to a component's window and 33254
// to a component's child document.
constexpr UINT kEditorsChanged = 32880;
constexpr UINT kForgetChanges = 33013;
constexpr UINT kMoveEditorPatch = 33254;
constexpr UINT kPostDataFile = 32873;
// These three are not window messages but values for m_code in a Message record, which travels as
// the LPARAM of message 0x8000. The code decides which m_args slots count: 123 fills slots 0 and
// 2, 59 fills 0 and 1, and 35 carries a data file in slot 0 or a whole document in slot 2.
constexpr int kRecAutomation = 123;
constexpr int kRecSetLink = 59;
constexpr int kRecTakeFile = 35;

}  // namespace

TVTGrpParts::~TVTGrpParts() = default;

// Null without a document, so callers test the result before using it.
VTBasics* TVTGrpParts::Basics() { return doc != nullptr ? doc->basics : nullptr; }

// Any nonzero environment value counts as running in a plug-in. Without a document or its services
// the answer is false.
bool TVTGrpParts::InPlugin()
{
    VTBasics* basics = Basics();
    return basics != nullptr && basics->MainEnvironment(-1) != 0;
}

bool TVTGrpParts::SingleInstrument()
{
    VTBasics* basics = Basics();
    return basics != nullptr && basics->MainProgramType(-1) == 5;
}

int TVTGrpParts::SetMessage(const char* text, UINT type) { return ::MessageBox(this, text, "Set", type); }

// Moves the window before showing it, so it appears at its final size. Both dimensions are held to
// at least 1: a client 800 wide gives an editor 616 wide, while one 100 wide gives 1 instead of
// -84.
void TVTGrpParts::ShowComponentWindow(VTDataList* entry)
{
    if (entry == nullptr || entry->m_pEditorWnd == nullptr || entry->m_pEditorWnd->GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    entry->m_pEditorWnd->MoveWindow(kEditorLeft, 0, std::max(1, int(client.right) - kEditorLeft),
                                    std::max(1, int(client.bottom)));
    entry->m_pEditorWnd->ShowWindow(SW_SHOW);
}

void TVTGrpParts::ShowEditor(VTDataList* entry) { ShowDLWindow(entry); }

int TVTGrpParts::EditorAreaLeft() const { return kEditorLeft; }

// Hides without destroying, so the window stays attached to its entry and can be shown again.
// Passing null hides every visible component window.
void TVTGrpParts::HideComponentWindowsBut(VTDataList* entry)
{
    if (doc == nullptr)
        return;
    for (VTDataList* other : doc->dataLists)
        if (other != entry && other->m_pEditorWnd != nullptr && other->m_pEditorWnd->IsWindowVisible())
            other->m_pEditorWnd->ShowWindow(SW_HIDE);
}

// ---- Opening and showing --------------------------------------------------------------------------

CWnd* TVTGrpParts::OpenEditWin(VTDataList* given, int show, int hidden)
{
    // A null entry means the current selection. It also changes what follows: the new window is
    // then shown and linked to the set whatever the show argument says.
    VTDataList* entry = given != nullptr ? given : SelectedEntry();
    if (entry == nullptr || doc == nullptr)
        return nullptr;
    DataFile* file = entry->m_pDataFile;
    // A component that already has a window gets that one back, with no second created. Linked,
    // inactive or empty entries without a window give null.
    if (entry->m_pEditorWnd != nullptr || file == nullptr || IsLinked(file) || IsInactive(file))
        return entry->m_pEditorWnd;
    // The child document has to exist first, because both window factories below are handed
    // entry->m_pChildDoc.
    if (!doc->CreateChildDoc(entry, true))
        return nullptr;
    CWnd* window = nullptr;
    const bool bank = IsBankFile(file);
    if (bank) {
        window = VTBankEdit(nullptr, nullptr, nullptr, mainFrame, nullptr, this, file, this, entry->m_pChildDoc);
    } else {
        VTBasics* basics = Basics();
        // A patch editor cannot be built without a template, and program type 2 opens none at all.
        // The main frame is still notified, as it is on the normal way out.
        if (!HasTemplate(file) || (basics != nullptr && basics->MainProgramType(-1) == 2)) {
            if (mainFrame != nullptr)
                mainFrame->SendMessage(kEditorsChanged, 0, 0);
            return nullptr;
        }
        window = VTPatchEdit(file, nullptr, nullptr, mainFrame, nullptr, this, nullptr, 0, this, this,
                             entry->m_pChildDoc);
    }
    // Stored before Create, so code that runs during creation can already find the window through
    // its entry. The failure branch must therefore take it back.
    entry->m_pEditorWnd = window;
    if (window != nullptr) {
        CRect client;
        GetClientRect(&client);
        // A nonzero hidden argument wins over everything. Otherwise (nullptr, 0, 0) creates a
        // visible window, while (entry, 0, 0), as ShowDLWindow calls it, creates a hidden one that
        // is shown afterwards.
        const bool showIt = hidden == 0 && (given == nullptr || show != 0);
        const DWORD style = showIt ? kHiddenChild | WS_VISIBLE : kHiddenChild;
        if (!window->Create(nullptr, "", style,
                            CRect(kEditorLeft, 0, std::max(int(client.right), kEditorLeft + 1),
                                  std::max(int(client.bottom), 1)),
                            this, static_cast<UINT>(-1))) {
            // The entry lets go of the window before it is destroyed, so nothing can reach it
            // through the list. Clearing editMode makes later selection changes return before they
            // try to open an editor.
            entry->m_pEditorWnd = nullptr;
            window->DestroyWindow();
            delete window;
            window = nullptr;
            editMode = 0;
            Invalidate();
        }
    }
    if (window != nullptr && automationCallback != nullptr && automationUser != nullptr) {
        // The record is a copy of the document's host link, so filling in code and arguments
        // leaves the original alone. It lives on the stack, which is why it must be sent and not
        // posted: the receiver has to finish before this block ends.
        Message record = doc->hostLink;
        record.m_code = kRecAutomation;
        record.m_args[0] = automationCallback;
        record.m_args[2] = automationUser;
        window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    }
    // Only patch editors get this record, and only when shown from here. For an entry opened
    // hidden, OpenEditor2 sends the same record later.
    if (window != nullptr && !bank && (given == nullptr || show != 0)) {
        Message record = doc->hostLink;
        record.m_code = kRecSetLink;
        record.m_args[0] = this;
        record.m_args[1] = reinterpret_cast<void*>(intptr_t{1});
        window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    }
    if (mainFrame != nullptr)
        mainFrame->SendMessage(kEditorsChanged, 0, 0);
    return window;
}

// Creates the window on first use, then places and shows it. A component that can have no window,
// such as a linked or inactive one, simply leaves nothing shown, so callers must test m_pEditorWnd
// afterwards.
void TVTGrpParts::ShowDLWindow(VTDataList* entry)
{
    if (entry == nullptr)
        return;
    if (entry->m_pEditorWnd == nullptr)
        OpenEditWin(entry, 0, 0);
    if (entry->m_pEditorWnd == nullptr)
        return;
    ShowComponentWindow(entry);
    if (doc != nullptr && doc->autoLayout != 0)
        entry->m_pEditorWnd->Invalidate();
}

// Turns a list row into its entry. A missing list or a row out of range becomes null, which the
// other overload ignores.
void TVTGrpParts::ListBoxSelChangeOpenEditor(int index)
{
    ListBoxSelChangeOpenEditor(customCtl != nullptr && index >= 0 && index < customCtl->GetCount()
                                   ? customCtl->GetItemData(index)
                                   : nullptr);
}

// Reacts to a new selection in two stages: first the services are pointed at the component, then,
// in edit mode only, its editor is brought up. With auto layout one component window is visible at
// a time, without it several may be.
void TVTGrpParts::ListBoxSelChangeOpenEditor(VTDataList* entry)
{
    if (entry == nullptr || doc == nullptr)
        return;
    VTBasics* basics = Basics();
    // Done ahead of the editMode test, so folder, MIDI channel and ports follow the selection even
    // when no editor opens.
    if (basics != nullptr && entry->m_pDataFile != nullptr) {
        basics->SetZoneFolder(entry->m_pDataFile);
        CreateAndDistributeVTDrvParmSync();
        if (const Synth* synth = GetSynth(entry->m_pDataFile)) {
            basics->CntrlSetMidiCh(synth->m_channel);
            basics->CntrlSetPort(synth->m_portOut);
            basics->CntrlSetPortIn(synth->m_portIn);
        }
    }
    if (editMode == 0 || entry->m_pDataFile == nullptr)
        return;
    const bool autoLayout = doc->autoLayout != 0;
    if (autoLayout) {
        // The window is already up, so there is nothing to ask or lay out: hide the others, give
        // it the focus and stop.
        if (entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible()) {
            HideComponentWindowsBut(entry);
            entry->m_pEditorWnd->SetFocus();
            return;
        }
        // Looks for the window being left and stops at the first visible one. This has to come
        // before the hiding below, since visibility is how it is found.
        for (VTDataList* shown : doc->dataLists) {
            if (shown->m_pEditorWnd == nullptr || !shown->m_pEditorWnd->IsWindowVisible())
                continue;
            if (basics != nullptr && basics->MainBankSplitInGroupStatic() != 0 && IsBankFile(shown->m_pDataFile))
                shown->m_pEditorWnd->SendMessage(33023, 0, 0);
            // A nonzero reply to 33010 marks the set as modified before the window disappears from
            // view.
            if (shown->m_pEditorWnd->SendMessage(33010, 0, 0) != 0)
                doc->fileInfo->modified = 1;
            break;
        }
        HideComponentWindowsBut(entry);
    }
    // QueryDefined returning true means do not open. Without auto layout it is not asked here;
    // OpenEditor2 asks only if no window could be made.
    if (!autoLayout || OpensWithoutData(entry->m_pDataFile) || !QueryDefined(0, entry))
        OpenEditor2(entry);
}

void TVTGrpParts::OpenEditor2(VTDataList* entry)
{
    const bool autoLayout = doc != nullptr && doc->autoLayout != 0;
    DataFile* file = entry->m_pDataFile;
    // With auto layout an empty bank gets no window, even when the question before it was answered
    // without a cancel.
    if (autoLayout && IsBankFile(file) && !HasData(file) && !OpensWithoutData(file))
        return;
    ShowDLWindow(entry);
    CWnd* window = entry->m_pEditorWnd;
    if (window != nullptr) {
        // ShowDLWindow opens with a given entry and show 0, a case in which OpenEditWin leaves
        // this record out, so it is sent here.
        if (!IsBankFile(file)) {
            Message record = doc->hostLink;
            record.m_code = kRecSetLink;
            record.m_args[0] = this;
            record.m_args[1] = reinterpret_cast<void*>(intptr_t{1});
            window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        }
        // Fits the list and icon bar to the space left of the editor. GetWindowRect answers in
        // screen coordinates, hence the conversion; an editor at 184 then gives a list 180 wide
        // with a gap of 4 pixels. The list starts below the icon bar and its height is reduced to
        // match.
        if (autoLayout && customCtl != nullptr && customCtl->Window() != nullptr) {
            CRect placed;
            window->GetWindowRect(&placed);
            ScreenToClient(&placed);
            CRect client;
            GetClientRect(&client);
            const int width = std::max(1, int(placed.left) - 4);
            customCtl->Window()->MoveWindow(0, iconBarHeight, width, int(client.bottom) - iconBarHeight, TRUE);
            if (iconBar != nullptr)
                iconBar->MoveWindow(0, 0, width, iconBarHeight, TRUE);
        }
        window->SetFocus();
        if (mainFrame != nullptr)
            mainFrame->SendMessage(kEditorsChanged, 0, 0);
    } else if (!QueryDefined(0, entry)) {
        // Reached when no window came up and the question did not stop the opening, for instance
        // after the user has just activated an inactive component.
        OpenEditor3(entry);
    }
}

void TVTGrpParts::OpenEditor3(VTDataList* entry)
{
    if (IsBankFile(entry->m_pDataFile) && !HasData(entry->m_pDataFile))
        return;
    // The null entry makes OpenEditWin work on the current selection and create the window visible
    // at once.
    OpenEditWin(nullptr, 0, 0);
    if (entry->m_pEditorWnd != nullptr)
        entry->m_pEditorWnd->SetFocus();
}

// ---- The "no SysEx" question ----------------------------------------------------------------------

bool TVTGrpParts::QueryDefined(int, VTDataList* entry)
{
    // Returns true when the caller must not open an editor. lastSelIndex makes it ask once per
    // selection: if row 3 was just handled, a second call from OpenEditor2 with row 3 still
    // current returns false without a dialog.
    const int current = customCtl != nullptr ? customCtl->GetCurSel() : -1;
    if (current == lastSelIndex)
        return false;
    lastSelIndex = current;
    bool cancelled = false;
    VTDataList* selected = SelectedEntry();
    // With data present, the only thing left to settle is whether an inactive component should be
    // activated.
    if (selected != nullptr && HasData(selected->m_pDataFile)) {
        QueryDefined3(cancelled);
        return cancelled;
    }
    // Ends any drag and releases the mouse before a modal dialog opens; otherwise the capture
    // would still be held while the user tries to answer.
    captured = 0;
    dragging = 0;
    ReleaseCapture();
    // Only banks are asked about missing data. Other components go ahead and open.
    if (entry == nullptr || !IsBankFile(entry->m_pDataFile))
        return false;
    if (GetXtra(entry->m_pDataFile) == nullptr)
        return true;
    char name[64];
    InstrumentAndModel(entry->m_pDataFile, name, sizeof name);
    char text[600];
    std::snprintf(text, sizeof text,
                  "The %s has no SysEx.\nWhat would you like to do?\n\nSelect GET to get from the "
                  "instrument.\nSelect INITIALIZE to initialize (if the instrument is not "
                  "connected).\nSelect CANCEL to leave uninitialized.",
                  name);
    const int answer = MessageBoxWithOptionYesNo(text, "Set", nullptr, nullptr, "Get...", "Initialize", "");
    // True means the answer started something else and the opening stops here. A cancel comes back
    // through the cancelled flag instead, with a false result.
    if (QueryDefined2(entry, answer, cancelled))
        return true;
    QueryDefined3(cancelled);
    return cancelled;
}

// Carries out the answer: IDYES is the Get button, IDNO is Initialize. The return value and
// cancelled are separate signals, and only IDYES returns true.
bool TVTGrpParts::QueryDefined2(VTDataList* entry, int answer, bool& cancelled)
{
    SetFocus();
    DataFile* file = entry->m_pDataFile;
    switch (answer) {
    case IDCANCEL:
        cancelled = true;
        return false;
    case IDNO:
        if (DFXtra* xtra = GetXtra(file)) {
            // Initializing also activates the component. Only a bank with m_usesPatchBits at 0 is
            // marked as holding data and has its m_pBdef block zeroed; for others the no-data mark
            // stays.
            xtra->m_setFlag = 0;
            const Synth* synth = GetSynth(file);
            if (IsBankFile(file) && synth != nullptr && synth->m_usesPatchBits == 0) {
                xtra->m_notDefined = 0;
                if (file->m_pBdef != nullptr)
                    std::memset(file->m_pBdef, 0, file->m_bdefLen);
            }
        }
        ListBoxSelChange(true);
        return false;
    case IDYES:
        // Posted, not sent, so the command runs only after the present selection handling has
        // returned.
        PostMessage(WM_COMMAND, 35782, 0);
        return true;
    default:
        return false;
    }
}

// Offers to activate the selected component if it is inactive. The flag is only ever raised here,
// never cleared, so a cancel from the earlier question survives this call.
void TVTGrpParts::QueryDefined3(bool& cancelled)
{
    VTDataList* selected = SelectedEntry();
    DFXtra* xtra = selected != nullptr ? GetXtra(selected->m_pDataFile) : nullptr;
    if (xtra == nullptr || xtra->m_setFlag == 0)
        return;
    char name[64];
    InstrumentAndModel(selected->m_pDataFile, name, sizeof name);
    char text[300];
    std::snprintf(text, sizeof text, "%s is currently INACTIVE.\nWould you like to activate it?", name);
    if (::MessageBox(this, text, "Activate in Set", MB_YESNO) == IDYES)
        xtra->m_setFlag = 0;
    else
        cancelled = true;
}

// Tests the single entry that SelectedEntry returns. No selection counts as not defined.
bool TVTGrpParts::EachSelectedIsDefined()
{
    VTDataList* selected = SelectedEntry();
    return selected != nullptr && HasData(selected->m_pDataFile);
}

// Both conditions must hold for the same entry: a component that can transmit but is empty does
// not combine with another that only has data.
bool TVTGrpParts::AtLeastOneDefined()
{
    VTBasics* basics = Basics();
    if (doc == nullptr || basics == nullptr)
        return false;
    for (VTDataList* entry : doc->dataLists)
        if (Synth* synth = GetSynth(entry->m_pDataFile); synth != nullptr && basics->canTransmit(synth) &&
                                                          HasData(entry->m_pDataFile))
            return true;
    return false;
}

// ---- Disk -----------------------------------------------------------------------------------------

int TVTGrpParts::DiskLoadOrLink(bool link, const char* path)
{
    // Every path returns 0, so the result does not tell the caller whether a file was loaded.
    VTBasics* basics = Basics();
    if (doc == nullptr || basics == nullptr)
        return 0;
    char folder[256] = {};
    char name[256] = {};
    char type[64] = {};
    // A given path is sorted by extension first, ignoring case. Bundles and the two other special
    // types leave the function here; anything else goes on to the normal read with its folder and
    // name split.
    if (path != nullptr) {
        GenSplitFileName(path, folder, name);
        if (EndsWithNoCase(path, ".l6t"))
            return 0;
        if (EndsWithNoCase(path, ".KLB")) {
            doc->BundleLoad(folder, name);
            return 0;
        }
        if (EndsWithNoCase(path, ".KLS")) {
            if (!InPlugin() && mainFrame != nullptr) {
                // The posted message is handled after this function returns, when the caller's
                // path may be gone, so it carries its own heap copy. The lambda passed along frees
                // that copy with delete[], matching the new[] here.
                const size_t length = std::strlen(path) + 1;
                char* copy = new char[length];
                std::memcpy(copy, path, length);
                PostOwnedMessage(mainFrame, kPostDataFile, 0, reinterpret_cast<LPARAM>(copy),
                                 [](WPARAM, LPARAM path) { delete[] reinterpret_cast<char*>(path); });
            }
            return 0;
        }
    } else {
        // The dialog starts in the data path, extended by the first component's own folder if it
        // has one.
        basics->MainGetDataPath(folder, sizeof folder);
        if (!doc->dataLists.empty())
            if (const Synth* first = GetSynth(doc->dataLists.front()->m_pDataFile))
                AppendFolder(folder, first->m_folder);
        char pattern[32] = "*.*";
        // Narrows the file pattern to the selected component's extension: SYX gives *.SYX. The
        // precision of 4 limits the read to four characters, so a field filled to its end needs no
        // terminator.
        if (VTDataList* selected = SelectedEntry())
            if (const Synth* synth = GetSynth(selected->m_pDataFile); synth != nullptr && synth->m_romExtension[0] != 0)
                std::snprintf(pattern, sizeof pattern, "*.%.4s", synth->m_romExtension);
        if (!SelectFile(this, folder, name, pattern, const_cast<char*>("Load new Data File ?"), type, 0, 0, 0, 0))
            return 0;
    }
    DataFile* file = AllocDataFile();
    if (file == nullptr)
        return 0;
    IOSetPointer();
    // Here nonzero means success. Only a failed read frees the file in this function; a file that
    // was read is handed to GrpAddDataFile.
    if (basics->DiskRead(1, name, folder, type, file, 0) != 0) {
        if (link) {
            // A linked file remembers its folder and name separately. They are set before the file
            // joins the set, so it arrives there already as a link.
            file->m_linkFlag = 1;
            std::snprintf(file->m_linkDir, sizeof file->m_linkDir, "%s", folder);
            std::snprintf(file->m_linkFile, sizeof file->m_linkFile, "%s", name);
            // The user chose this file: a changed link may be written back to it.
            RememberLinkSource(folder, name);
        }
        // The set becomes modified only if the file was accepted.
        if (GrpAddDataFile(file))
            doc->fileInfo->modified = 1;
    } else {
        ::FreeDataFile(file);
    }
    // Undoes IOSetPointer for both outcomes. Any new early return after that call has to do the
    // same.
    ClearPointer();
    return 0;
}

// ---- Moving data ----------------------------------------------------------------------------------

LRESULT TVTGrpParts::SendDataFileTo(DataFile* file, CWnd* target)
{
    if (target == nullptr || doc == nullptr)
        return 0;
    // Slot 0 holds the file and slot 2 stays null; grpMoveToDBase uses the same code with the
    // slots the other way round to hand over a document. Sending keeps the stack record alive
    // until the target has replied.
    Message record = doc->hostLink;
    record.m_code = kRecTakeFile;
    record.m_args[0] = file;
    record.m_args[1] = nullptr;
    record.m_args[2] = nullptr;
    return target->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
}

// Refuses empty and linked components first. After that an open editor makes the move itself, and
// otherwise a duplicate of the data file is sent.
LRESULT TVTGrpParts::doMoveTo(CWnd* target)
{
    VTDataList* selected = SelectedEntry();
    if (selected == nullptr || !HasData(selected->m_pDataFile))
        return SetMessage("One or more selections in the Set are not defined!\nPlease define each "
                          "component before moving it.");
    if (IsLinked(selected->m_pDataFile))
        return SetMessage("Sorry, can't move a linked file to another window!\nPlease work from the "
                          "original SysEx.");
    // With a patch editor open, the request goes to its child document, and the data file in the
    // list is not duplicated here.
    if (selected->m_pChildDoc != nullptr && selected->m_pChildDoc->GetDocType() == kDocTypeEditor &&
        selected->m_pEditorWnd != nullptr)
        return selected->m_pChildDoc->SendMessage(kMoveEditorPatch, reinterpret_cast<WPARAM>(target), 0);
    // The target receives a duplicate, so the set keeps its own file.
    DataFile* copy = AllocDataDup(selected->m_pDataFile);
    if (copy == nullptr)
        return 0;
    return SendDataFileTo(copy, target);
}

// Hands a duplicate of the whole set to the target. All refusals come before the duplication, so a
// refused move changes nothing.
LRESULT TVTGrpParts::grpMoveToDBase(CWnd* target)
{
    if (doc == nullptr)
        return 0;
    if (customCtl != nullptr && customCtl->InstrumentCount() > 1) {
        SetMessage("This Set contains data for multiple devices.\n\nTo copy the data to a "
                   "Collection,\nplease use the 'Copy to Collection' menu item.");
        return 0;
    }
    // One empty or linked component stops the move of the whole set; the first one met decides
    // which message appears.
    for (VTDataList* entry : doc->dataLists) {
        if (!HasData(entry->m_pDataFile)) {
            SetMessage("One or more components in the Set has no SysEx.\n\nPlease load SysEx into all "
                       "components before moving the Set to a Collection.");
            return 0;
        }
        if (IsLinked(entry->m_pDataFile)) {
            SetMessage("One or more components in the Set are linked to a file on disk.\n\nBefore a Set "
                       "can be moved to a Collection, all links must be removed.\n\nFrom the menus "
                       "choose 'Set | Disk | Resolve Links'");
            return 0;
        }
    }
    VTDoc* copy = doc->Duplicate();
    if (copy == nullptr) {
        if (VTBasics* basics = Basics())
            basics->MonitorMsg("Set error! failed to duplicate document");
        return 0;
    }
    if (target == nullptr) {
        // The copy belongs to this function until it is sent, so without a target it must be
        // deleted here.
        delete copy;
        return 0;
    }
    Message record = doc->hostLink;
    record.m_code = kRecTakeFile;
    // Together with the document in slot 2, m_option 1 sets this record apart from a single data
    // file, which travels in slot 0.
    record.m_option = 1;
    record.m_args[0] = nullptr;
    record.m_args[1] = nullptr;
    record.m_args[2] = copy;
    return target->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
}

// ---- Delivering a data file ----------------------------------------------------------------------

LRESULT TVTGrpParts::DeliverDataFile(bool bySecondId, DataFile* file)
{
    // Finds the component window that should take the file and sends it there. The caller gives
    // the file up in either case: if no window is found, it is freed and the result is -1.
    const Synth* given = GetSynth(file);
    VTDataList* found = nullptr;
    if (doc != nullptr && given != nullptr) {
        // The id from the file is compared with each component's own instrument id. A file with
        // instrument id 7 and second id 20 goes to component 20 when bySecondId is set, and to
        // component 7 otherwise.
        const WORD id = bySecondId ? given->m_secondId : given->m_instrumentId;
        for (VTDataList* entry : doc->dataLists)
            if (const Synth* own = GetSynth(entry->m_pDataFile); own != nullptr && own->m_instrumentId == id) {
                found = entry;
                break;
            }
    }
    CWnd* target = nullptr;
    if (found != nullptr) {
        // With auto layout the type must be selected successfully first. The window is read after
        // that call, so one that the selection opens is seen.
        if (CurrentInstrumentAutoLayout()) {
            if (SelectDataFileType(file))
                target = found->m_pEditorWnd;
        } else if (bySecondId) {
            // Prefers a visible bank window of the same unit type, even if it belongs to another
            // entry than the one found by id. The fallback below takes the found entry's window,
            // visible or not.
            for (VTDataList* entry : doc->dataLists) {
                const Synth* own = GetSynth(entry->m_pDataFile);
                if (entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible() &&
                    IsBankFile(entry->m_pDataFile) && own != nullptr &&
                    std::memcmp(own->m_unitType, given->m_unitType, sizeof own->m_unitType) == 0) {
                    target = entry->m_pEditorWnd;
                    break;
                }
            }
            if (target == nullptr)
                target = found->m_pEditorWnd;
        } else if (found->m_pEditorWnd != nullptr && found->m_pEditorWnd->IsWindowVisible()) {
            target = found->m_pEditorWnd;
        }
    }
    if (target == nullptr) {
        if (file != nullptr)
            ::FreeDataFile(file);
        return -1;
    }
    return SendDataFileTo(file, target);
}

// ---- New data files and temporary editors ---------------------------------------------------------

DataFile* TVTGrpParts::GetNewDataFile(WORD id)
{
    // Gives the caller a new file of the wanted type, which the caller then owns. Sources are
    // tried in order: components with that id, components with it as alternative id, then the
    // studio.
    if (doc == nullptr)
        return nullptr;
    for (VTDataList* entry : doc->dataLists)
        if (const Synth* synth = GetSynth(entry->m_pDataFile); synth != nullptr && synth->m_instrumentId == id)
            return AllocDataDup(entry->m_pDataFile);
    // A separate pass, so an exact match anywhere beats an alternative one. With A (id 5,
    // alternative 7) listed before B (id 7), asking for 7 duplicates B.
    for (VTDataList* entry : doc->dataLists)
        if (const Synth* synth = GetSynth(entry->m_pDataFile); synth != nullptr && synth->m_altInstrumentId == id)
            return AllocDataDup(entry->m_pDataFile);
    // The selected component's instrument name, if it has one, goes to the studio along with the
    // id; otherwise null is passed.
    const char* instrument = nullptr;
    if (VTDataList* selected = SelectedEntry())
        if (const DFXtra* xtra = GetXtra(selected->m_pDataFile); xtra != nullptr && xtra->m_instrumentName[0] != 0)
            instrument = xtra->m_instrumentName;
    DataFile* made = nullptr;
    StudioDoc.GetNewDataFile(id, instrument, &made);
    if (made == nullptr)
        SetMessage("The associated Patch component for this\nBank Editor must be in\nthe Studio!");
    return made;
}

DataFile* TVTGrpParts::CreatePatch(DataFile* bankFile, int index)
{
    const Synth* bank = GetSynth(bankFile);
    if (bank == nullptr)
        return nullptr;
    // The bank's second id names the type of its single patch. The new file supplies the layout,
    // and its body is then filled from the bank.
    DataFile* patch = GetNewDataFile(bank->m_secondId);
    const Synth* single = GetSynth(patch);
    if (patch == nullptr || single == nullptr) {
        if (patch != nullptr)
            ::FreeDataFile(patch);
        return nullptr;
    }
    // Equal strides mean the patch can be copied byte for byte. Different strides, a missing body
    // or an index outside the bank go to the converters instead.
    if (bank->m_patchStride == single->m_patchStride && bankFile->m_pBody != nullptr && patch->m_pBody != nullptr &&
        index >= 0 && DWORD(index) < bank->m_patchCount) {
        // Patches follow the header at equal distances: with a header of 10 bytes and a stride of
        // 100, patch 3 starts at 310, and the bank body must reach 410 for the copy to take place.
        const DWORD start = bank->m_headerSize + DWORD(index) * bank->m_patchStride;
        if (start + bank->m_patchStride <= bankFile->m_bodyLen && single->m_patchStride <= patch->m_bodyLen)
            std::memcpy(patch->m_pBody, bankFile->m_pBody + start, bank->m_patchStride);
    } else if (!BankToEditConvert(bankFile, patch, index)) {
        // Tried only when the general converter reports that it did not handle this pair.
        BankYamahaBankToEd(bankFile, patch, static_cast<short>(index));
    }
    // The new file may be a duplicate of a component without data and would carry that mark along,
    // so it is cleared.
    if (DFXtra* xtra = GetXtra(patch))
        xtra->m_notDefined = 0;
    return patch;
}

CWnd* TVTGrpParts::CreateTempEditor(DataFile* file)
{
    const Synth* synth = GetSynth(file);
    if (synth == nullptr)
        return nullptr;
    // One hidden editor is kept per instrument id. If there is one already, the file passed in is
    // not needed and is freed, so the caller must not use it after this call.
    for (const auto& [id, editor] : tempEditors)
        if (id == synth->m_instrumentId) {
            ::FreeDataFile(file);
            return editor;
        }
    // Marked before the editor is built, so the editor can see from the start that it is a
    // temporary one.
    if (DFXtra* xtra = GetXtra(file))
        xtra->m_tempEditor = 1;
    const WORD id = synth->m_instrumentId;
    CWnd* editor = VTPatchEdit(file, nullptr, nullptr, mainFrame, nullptr, this, nullptr, 0, this, this, nullptr);
    if (editor == nullptr)
        return nullptr;
    if (!editor->Create(nullptr, "", kHiddenChild, CRect(0, 0, 20, 20), this, 0)) {
        delete editor;
        ::FreeDataFile(file);
        return nullptr;
    }
    // Listing the editor lets later requests share it, and it is how CloseWindowsAndFreeDataFiles
    // finds it to close and delete it.
    tempEditors.emplace_back(id, editor);
    return editor;
}

// Takes one patch out of the bank and passes it to the other overload. The reply is the editor's
// pointer as a number, or 0 if the patch or the editor could not be made.
LRESULT TVTGrpParts::CreateTempEditor(int patch, DataFile* file)
{
    // The document's 33072: a patch of a bank decoded by the hidden editor of its type.
    DataFile* single = CreatePatch(file, patch);
    if (single == nullptr)
        return 0;
    CWnd* editor = CreateTempEditor(single);
    return reinterpret_cast<LRESULT>(editor);
}

// ---- Closing --------------------------------------------------------------------------------------

bool TVTGrpParts::CanCloseTest() { return doc != nullptr && doc->CanCloseTest(); }

// Returns 1 if the set may close and 0 if it must stay. The save question comes last, after the
// document's own test, a running receive, and the cases that need no question.
int TVTGrpParts::CanClose()
{
    if (doc == nullptr)
        return 1;
    // An answer holds for the set as it was when given: a close that did not happen after all
    // (another window or a running transmission kept the program) leaves the set open, and an
    // edit since asks again.
    if (doc->CanCloseVerified() != 0) {
        if (doc->GetDirty() == 0)
            return 1;
        doc->SetCloseVerified(false);
    }
    // The qualified name calls VTGrpDoc's own version directly, bypassing any override.
    if (doc->VTGrpDoc::CanClose() == 0)
        return 0;
    VTBasics* basics = Basics();
    // The set cannot close while data is arriving. The status window is sent command 3, the close
    // is noted in m_closeAfterTransfer, and this attempt is refused.
    if (doc->receiveMode != 0) {
        if (basics != nullptr) {
            if (CWnd* status = reinterpret_cast<CWnd*>(basics->m_midiInStatus))
                status->SendMessage(WM_COMMAND, 3, 0);
            basics->m_closeAfterTransfer = true;
        }
        return 0;
    }
    if (docBorrowed != 0)
        return 1;
    if (doc->GetDirty() == 0 || noSavePrompt != 0)
        return 1;
    // Without services nobody can be asked, and the set closes as if the answer had been 3, to
    // discard.
    const int answer = basics != nullptr ? basics->VerifySave(this, doc->fileInfo->name) : 3;
    switch (answer) {
    case 2:
        return 0;
    case 3:
        doc->SetCloseVerified(true);
        doc->ClearDirty();
        ResetAllEditors();
        return 1;
    case 4:
        // FileSaveWithResult runs only if FileSaveToSeq returned 0. If both fail, the set stays
        // open and dirty, so no edit is lost.
        if (doc->FileSaveToSeq() != 0 || doc->FileSaveWithResult()) {
            ResetAllEditors();
            doc->ClearDirty();
            doc->SetCloseVerified(true);
            return 1;
        }
        return 0;
    default:
        return 1;
    }
}

// Like CanClose, but for putting another set in this window, and it tells the user about refusals
// that would otherwise pass in silence.
int TVTGrpParts::MayBeReplaced()
{
    // A receive ended for a close closes the set's window after it; another set cannot wait
    // for that, and the worker still fills this set's data.
    if (doc != nullptr && doc->receiveMode != 0) {
        SetMessage("The Set is receiving from the instrument.\nPress Cancel (or Escape) in its receive "
                   "window first,\nthen try again.");
        return 0;
    }
    // Must come after the receive test: CanClose would itself act on a running receive and note a
    // close to follow it.
    const int may = CanClose();
    // Refused only after waiting for the set's parent/child searches: said, or the open the
    // user asked for would simply not happen.
    if (may == 0 && WorkersRun())
        SetMessage("The Set is still looking up its components' parents and children.\nWait a "
                   "moment, then try again.");
    return may;
}

// Reaches hidden component windows as well as visible ones, so none still holds changes that were
// just saved or discarded.
void TVTGrpParts::ResetAllEditors()
{
    if (doc == nullptr)
        return;
    for (VTDataList* entry : doc->dataLists)
        if (entry->m_pEditorWnd != nullptr)
            entry->m_pEditorWnd->SendMessage(kForgetChanges, 0, 0);
}

// Destroys all component windows and temporary editors. With clear false the entries stay in the
// document and only lose their windows; with true the set is emptied too, ready for another.
void TVTGrpParts::CloseWindowsAndFreeDataFiles(bool clear)
{
    for (auto& [id, editor] : tempEditors) {
        editor->SendMessage(WM_CLOSE, 0, 0);
        delete editor;
    }
    tempEditors.clear();
    pendingLists.clear();
    if (doc != nullptr) {
        for (VTDataList* entry : doc->dataLists) {
            CWnd* window = entry->m_pEditorWnd;
            if (window == nullptr)
                continue;
            // Detached before WM_CLOSE, so code that runs while the window closes no longer finds
            // it through the entry.
            entry->m_pEditorWnd = nullptr;
            window->SendMessage(WM_CLOSE, 0, 0);
            // The child document must not reach the window once it is gone.
            if (entry->m_pChildDoc != nullptr && entry->m_pChildDoc->GetDocWnd() == window)
                entry->m_pChildDoc->SetWnd(nullptr);
            delete window;
            if (activeSubWindow == window)
                activeSubWindow = nullptr;
        }
        if (clear) {
            // The list control goes first because its rows carry pointers to the document's
            // entries, which ClearList then removes.
            ClearComponentList();
            doc->autoLayout = 1;
            doc->ClearList();
            // The window stays for the next set (Open, New, a document handed over): what was
            // answered or asked for the old one does not hold for it.
            doc->SetCloseVerified(false);
            noSavePrompt = 0;
        }
    }
    // The window itself may already be gone when this runs, and SetFocus needs a live handle.
    if (GetSafeHwnd() != nullptr)
        SetFocus();
}
