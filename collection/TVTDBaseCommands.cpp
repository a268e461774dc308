// TVTDBase: the command table with its enable rules, the window's own messages, the quick menu,
// the selection change and the receive queue.
#include <cstdio>
#include <cstring>

#include "collection/CutList.h"
#include "collection/DBaseExport.h"
#include "collection/DBaseModule.h"
#include "collection/TVTDBase.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Files.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "midi/DataFileTransfer.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "midi/OtAMidi.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

using namespace dbasecmd;

namespace {

// PostRetrying's limit. The tries follow one another without a pause.
constexpr int kPostTries = 11;
// The m_statusAnswer value on which ReceiveEnded drops what is still queued.
constexpr int kStatusStopped = 3;
// Sent to the owner window by SendEntry after a data file has gone out, this one first and
// kOwnerActive after it, with the file in lParam.
constexpr UINT kOwnerSent = 33041;
constexpr UINT kOwnerActive = 33065;
// Record code that makes an entry's open editor reload its data after a receive. It travels inside
// message 0x8000, like the other records.
constexpr UINT kRecordReload = 121;
// Asks a set's document for its components. The answer is read as the head of a chain linked
// through m_pNext, and 0 stands for none.
constexpr UINT kSetComponents = 33195;
constexpr int kAnswerYes = 4;
constexpr int kAnswerCancel = 2;
// How far right of the row's edge a menu asked from the keys opens.
constexpr int kKeyMenuIndent = 16;

// Shared by the enable rules of the two transmit commands and by the bar's transmit button, so
// that they agree on when there is a port to send to.
bool OutputsOpen() { return OUTNUMPORTS(nullptr) > 0; }

}  // namespace

// ---- selection -----------------------------------------------------------------------------

std::vector<VTDataList*> TVTDBase::SelectedEntries()
{
    // The result is a snapshot in the order GetSelIndexes gives the rows, so callers can go
    // through it while their work changes the list's selection.
    std::vector<VTDataList*> entries;
    const int count = m_list.GetCount();
    if (count == 0 || m_list.GetSelCount() == 0)
        return entries;
    // Sized for the whole list, since the selection can't hold more rows than the list does. The
    // early return above keeps a zero-sized buffer from being passed on.
    std::vector<int> rows(static_cast<size_t>(count));
    const int n = m_list.GetSelIndexes(rows.data(), count);
    // A row without an entry is left out, so the result can be shorter than GetSelCount. Code that
    // reads the entries should test the size of the result, not the list's count.
    for (int i = 0; i < n; ++i)
        if (VTDataList* entry = m_list.Entry(rows[static_cast<size_t>(i)]))
            entries.push_back(entry);
    return entries;
}

// An empty selection passes, because the loop finds nothing to refuse. A caller that needs
// something selected has to test for that as well, as the rule of kMoveTo does with selected > 0.
bool TVTDBase::EachSelectedIsDefined()
{
    for (VTDataList* entry : SelectedEntries())
        if (!DBaseEntryDefined(entry))
            return false;
    return true;
}

// Looks at the whole document, not at the selection, because it serves the command that transmits
// the entire collection.
bool TVTDBase::AtLeastOneDefined()
{
    if (m_doc == nullptr)
        return false;
    for (VTDataList* entry : m_doc->Entries()) {
        // An entry without a data file counts at once, with no look at what it holds.
        if (entry->m_pDataFile == nullptr)
            return true;
        // A data file counts when its instrument can be transmitted to and the file is defined.
        // Without m_basics no data file can count, and the answer then rests on the entries that
        // have none.
        if (m_basics != nullptr && m_basics->canTransmit(GetSynth(entry->m_pDataFile)) &&
            DBaseIsDefined(entry->m_pDataFile))
            return true;
    }
    return false;
}

// True for one selected entry that either has no data file, has one that is not linked, or has a
// linked one that is still undefined. A defined linked file is what makes it false. The Settings
// command, its button and its quick-menu item follow this rule.
bool TVTDBase::IsOneSelectedNotXFile()
{
    if (m_list.GetSelCount() != 1 || m_doc == nullptr)
        return false;
    VTDataList* first = m_doc->GetDataList();
    if (first == nullptr)
        return false;
    const DataFile* file = first->m_pDataFile;
    return file == nullptr || file->m_linkFlag == 0 || !DBaseIsDefined(file);
}

// One entry that can't be sent disables the command for the whole selection. MidiSend depends on
// this, since it passes definedOnly as false and so sends without testing the files again.
bool TVTDBase::MidiSendEnabled()
{
    const std::vector<VTDataList*> selected = SelectedEntries();
    if (selected.empty() || m_basics == nullptr || m_basics->m_hostLinkWnd != nullptr || !OutputsOpen())
        return false;
    for (VTDataList* entry : selected) {
        const DataFile* file = entry->m_pDataFile;
        if (file != nullptr) {
            // A data file has to be defined, must not be ROM and needs an instrument that can be
            // transmitted to. An entry without a file is judged by DBaseEntryDefined instead.
            if (!DBaseIsDefined(file) || DBaseIsRom(file) || !m_basics->canTransmit(GetSynth(file)))
                return false;
        } else if (!DBaseEntryDefined(entry)) {
            return false;
        }
    }
    return true;
}

// ---- commands ------------------------------------------------------------------------------

bool TVTDBase::RunCommand(UINT command)
{
    // The answer tells MessageMap whether to stop: true ends the handling of WM_COMMAND, false
    // hands it on to the base class. Without a document no command is taken.
    if (m_doc == nullptr)
        return false;
    // The ranges are tested before the switch, and the offset in the range is the argument: 720
    // sorts with 2, 736 chooses view 3 and 417 plays note 7.
    if (command >= kSortFirst && command <= kSortLast) {
        m_doc->DBaseSort(static_cast<int>(command - kSortFirst));
        FocusList();
        return true;
    }
    if (command >= kViewList && command <= kViewLargeIcons) {
        SetViewMode(static_cast<int>(command - kViewList));
        return true;
    }
    if (command >= kPlayNoteFirst && command <= kPlayNoteLast) {
        PlayNote(static_cast<int>(command - kPlayNoteFirst));
        return true;
    }
    // A negative kind means that the command is no export, and the search goes on in the switch.
    if (const int kind = DBaseExportKindOfCommand(command); kind >= 0) {
        Export(kind);
        return true;
    }
    switch (command) {
    case kExportProperties: OnExportProperties(); return true;
    case kPlayChord: PlayChord(); return true;
    case kPlaySequence: PlaySequence(); return true;
    case kPlayLastNote: PlayLastNote(); return true;
    case kOpenEditor: OpenEditor(); return true;
    case kSettings: OpenUpdateSettings(); return true;
    case kEditorPane: doEditMode(); return true;
    // VTSysXMessage may give no file, and then nothing is added. The command still counts as
    // handled.
    case kNewSysX:
        if (m_basics != nullptr)
            if (DataFile* file = m_basics->VTSysXMessage(this))
                m_doc->DBaseAddDataFile(file, nullptr);
        return true;
    case kCopyAsText: OnCopyAsText(); return true;
    case kCopyToPatch: ZDCopyPatches(false); return true;
    case kCopyToPatchBank: ZDCopyPatches(true); return true;
    case kMoveTo: MoveTo(); return true;
    case kTransmit: MidiSend(); return true;
    case kTransmitAll: DBaseSend(); return true;
    case kShiftUp: m_doc->ShiftUpInList(); return true;
    case kShiftDown: m_doc->ShiftDownInList(); return true;
    // Row -1 addresses the whole list. ListBoxSelChange is called directly so that the entries'
    // m_selected flags, the bar and the title follow the new selection.
    case kSelectAll:
        m_list.SetSel(-1, true);
        ListBoxSelChange();
        return true;
    case kDeselectAll:
        m_list.SetSel(-1, false);
        ListBoxSelChange();
        return true;
    case kFocusList: FocusList(); return true;
    case kDiskLoad: DiskLoad(); return true;
    case kLoadLink: LoadLink(); return true;
    case kDiskSave:
    case kSaveLink: DiskSaveOrLink(command == kSaveLink); return true;
    case kResolveLinks: m_doc->ResolveLinks(); return true;
    case kHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(kDocTypeCollection, 0);
        return true;
    // Ends both kinds of drag, the splitter's and that of entries, before the mouse capture is
    // given back, so that later mouse moves find no drag under way.
    case kCancelDrag:
        m_splitterDrag = false;
        EndDrag();
        ReleaseCapture();
        return true;
    case kReceive: MidiRecv(); return true;
    // Posted to the parent, not sent, so this command has returned before the close is handled and
    // the window may go away.
    case kClose:
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_CLOSE, 0, 0);
        return true;
    case kSave: m_doc->FileSave(); return true;
    case kSaveAs: m_doc->FileSaveAsWithResult(); return true;
    case kPrint: return true;
    case kFind: Find(); return true;
    // The answer goes to doClear whichever button was chosen, so it is the document that acts on a
    // No.
    case kClear: {
        const int answer = MessageBox("Are you sure you want to delete the selected items?", "Collection", MB_YESNO);
        m_doc->doClear(answer);
        return true;
    }
    case kCopy: m_doc->Copy(); return true;
    case kCut: m_doc->Cut(); return true;
    // CreateEditors has to come after Paste, when the pasted entries are in the document.
    case kPaste:
        m_doc->Paste();
        CreateEditors();
        return true;
    default: return false;
    }
}

// Sets the text, the check mark and the enabled state of one command. The cases of the switch only
// work out enable, which is applied once at the end; the note and view ranges set their state
// themselves and return early.
bool TVTDBase::UpdateCommand(UINT command, CCmdUI* state)
{
    if (state == nullptr || m_doc == nullptr)
        return false;
    const int selected = m_list.GetSelCount();
    const int rows = m_list.GetCount();
    const int type = ProgramType();
    bool enable = true;
    if (command >= kPlayNoteFirst && command <= kPlayNoteLast) {
        state->SetFnDefined(TRUE);
        state->Enable(TRUE);
        return true;
    }
    if (command >= kViewList && command <= kViewLargeIcons) {
        // The platform's list shows its rows in columns only: the names and icon views are not
        // there to choose.
        state->SetFnDefined(TRUE);
        state->Enable(command == kViewList ? TRUE : FALSE);
        // The mark follows m_viewMode: with a mode of 0 it stands at command 733.
        state->SetCheck(m_viewMode == static_cast<int>(command - kViewList) ? 1 : 0);
        return true;
    }
    if (const int kind = DBaseExportKindOfCommand(command); kind >= 0) {
        enable = ExportEnabled(kind);
    } else if (command >= kSortFirst && command <= kSortLast) {
        enable = rows > 0;
    } else {
        switch (command) {
        // The text is worked out anew from the selection at each update, so it names what would be
        // sent now. This also fills the quick menu's item, which is added with an empty text.
        case kTransmit:
            state->SetText(DBaseTransmitText(SelectedEntries()).c_str());
            enable = MidiSendEnabled();
            break;
        case kTransmitAll:
            // With program type 5 the item is disabled whatever the collection holds, and its text
            // is the short one.
            if (type == 5) {
                state->SetText("Transmit");
                enable = false;
            } else {
                state->SetText("Transmit Entire Collection");
                enable = AtLeastOneDefined() && m_basics != nullptr && m_basics->m_hostLinkWnd == nullptr &&
                         OutputsOpen();
            }
            break;
        // Disabled once the whole list is selected, and also for an empty list, since 0 < 0 is
        // false.
        case kSelectAll: enable = selected < rows; break;
        case kDeselectAll: enable = selected > 0; break;
        case kFocusList: {
            VTDataList* first = m_doc->GetDataList();
            enable = selected == 1 && Environment() == 0 && first != nullptr &&
                     first->m_pDataFile != nullptr && DBaseIsDefined(first->m_pDataFile);
            break;
        }
        case kSettings: enable = m_doc->GetDataList() != nullptr && IsOneSelectedNotXFile(); break;
        case kOpenEditor: enable = CeOpenEditor(); break;
        case kCopyAsText: enable = selected > 0; break;
        case kCopyToPatch: {
            VTDataList* first = m_doc->GetDataList();
            const DataFile* file = first != nullptr ? first->m_pDataFile : nullptr;
            // The file is tested before the text is made, so DBaseCopyToEditorText gets a file
            // that exists and is not a bank. Otherwise the plain text stands.
            enable = selected == 1 && file != nullptr && !IsBankFile(file);
            state->SetText(enable ? DBaseCopyToEditorText(file, type).c_str() : "Copy to...");
            break;
        }
        case kCopyToPatchBank: {
            // Without a second data-file id the instrument names no bank to copy into.
            VTDataList* first = m_doc->GetDataList();
            const Synth* synth = first != nullptr ? GetSynth(first->m_pDataFile) : nullptr;
            enable = synth != nullptr && synth->m_secondId != 0 && selected > 0;
            state->SetText(DBaseCopyToBankText(first != nullptr ? first->m_pDataFile : nullptr).c_str());
            break;
        }
        // Saving to disk accepts an entry without a data file, which then saves itself as a set.
        // Linking needs a data file, hence the stricter rule of the next case.
        case kDiskSave: enable = selected == 1; break;
        case kSaveLink: {
            VTDataList* first = m_doc->GetDataList();
            enable = selected == 1 && first != nullptr && first->m_pDataFile != nullptr;
            break;
        }
        // Uses the same rule for undefined entries as doMoveTo, which refuses the whole move when
        // it finds one.
        case kMoveTo: enable = selected > 0 && EachSelectedIsDefined() && m_doc->m_ownedElsewhere == 0; break;
        case kResolveLinks: enable = m_doc->IsResolvable(); break;
        case kExportProperties: enable = rows > 0; break;
        case kReceive:
            state->SetText("Get From Instrument\tCtrl+G");
            enable = isMidiInAndOutPorts() != 0;
            break;
        case kSave:
            state->SetText(DBaseSaveText(type));
            enable = type != 5;
            break;
        case kSaveAs:
            state->SetText(DBaseSaveAsText(type, Environment()));
            enable = type != 5;
            break;
        case kPrint:
            // The collection has no printout: the item says so by being disabled.
            state->SetText("Print");
            enable = false;
            break;
        case kFind: enable = rows > 0; break;
        case kClear:
        case kCopy:
        case kCut: enable = selected > 0; break;
        case kPaste: enable = CutList().GetSize() > 0; break;
        // These commands depend on nothing tested here and keep enable as true. They have to be
        // listed, as the default would report them as not the window's.
        case kPlayChord: case kPlaySequence: case kPlayLastNote: case kNewSysX:
        case kShiftUp: case kShiftDown: case kDiskLoad: case kLoadLink: case kEditorPane:
        case kHelp: case kCancelDrag: case kClose:
            break;
        default: return false;
        }
    }
    state->SetFnDefined(TRUE);
    state->Enable(enable ? TRUE : FALSE);
    return true;
}

// ---- sending and receiving -----------------------------------------------------------------

void TVTDBase::SendEntry(VTDataList* entry, bool definedOnly)
{
    // An entry is either a data file, which is transmitted here, or a set, which sends itself.
    // definedOnly is set by DBaseSend, whose run over the whole list passes undefined files by
    // without a word.
    if (DataFile* file = entry->m_pDataFile) {
        if ((definedOnly && !DBaseIsDefined(file)) || m_basics == nullptr)
            return;
        if (m_doc != nullptr)
            m_doc->ChildDoc(entry);
        // The second argument gives the direction: 0 sends, while ReceiveNext passes 1 to receive.
        m_basics->MidiIODataFile(this, 0, file, 1, nullptr);
        m_basics->DiskMidiAuto(m_doc->m_folder, m_doc->m_fileName, file, 0, nullptr, nullptr);
        // The owner is told after the transfer call, so it does not hear of a file that was
        // skipped above.
        if (m_owner != nullptr) {
            m_owner->SendMessage(kOwnerSent, 0, reinterpret_cast<LPARAM>(file));
            m_owner->SendMessage(kOwnerActive, 0, reinterpret_cast<LPARAM>(file));
        }
    } else if (auto* set = dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc)) {
        // The cast gives null for a missing child document as well as for one of another kind, so
        // such an entry is passed over.
        set->GrpSend();
    }
}

void TVTDBase::MidiSend()
{
    for (VTDataList* entry : SelectedEntries())
        SendEntry(entry, false);
    FocusList();
}

void TVTDBase::DBaseSend()
{
    // Goes by the rows, thus in the order shown and without regard to the selection. The count is
    // read again on each pass, and rows without an entry are skipped.
    for (int row = 0; row < m_list.GetCount(); ++row)
        if (VTDataList* entry = m_list.Entry(row))
            SendEntry(entry, true);
    FocusList();
}

bool TVTDBase::PostRetrying(UINT message)
{
    // Stops at the first post that succeeds, and gives false after eleven failures. The message
    // carries no arguments: the receive queue itself holds what is to be done.
    for (int i = 0; i < kPostTries; ++i)
        if (PostToWindow(message, 0, 0))
            return true;
    return false;
}

// Fills the receive queue and posts the first kDBaseReceiveNext. From there ReceiveNext starts one
// transfer, kDBaseReceiveDone brings ReceiveEnded, and that posts for the next one until the queue
// is empty.
void TVTDBase::MidiRecv()
{
    if (m_doc == nullptr || m_basics == nullptr)
        return;
    const std::vector<VTDataList*> selected = SelectedEntries();
    if (selected.empty()) {
        // Nothing chosen: the studio's chosen instruments load into the collection, and what
        // they added waits to be received.
        const size_t before = m_doc->Entries().size();
        StudioDoc.DrvLoadDBase(this);
        const std::vector<VTDataList*>& entries = m_doc->Entries();
        // Counts on new entries being added at the end: with 5 entries before the call, those from
        // index 5 on are the new ones. Entries without a data file are not queued.
        for (size_t i = before; i < entries.size(); ++i)
            if (entries[i]->m_pDataFile != nullptr)
                m_receiveQueue.push_back(entries[i]);
        FocusList();
        return;
    }
    for (VTDataList* entry : selected) {
        DataFile* file = entry->m_pDataFile;
        // A set is received through its components, which are queued one by one. ROM files among
        // them are left out, as they can't take new data.
        if (file == nullptr) {
            auto* components = reinterpret_cast<VTDataList*>(
                entry->m_pChildDoc != nullptr ? entry->m_pChildDoc->SendMessage(kSetComponents, 0, 0) : 0);
            for (VTDataList* c = components; c != nullptr; c = c->m_pNext)
                if (c->m_pDataFile != nullptr && !DBaseIsRom(c->m_pDataFile))
                    m_receiveQueue.push_back(c);
            continue;
        }
        // An entry whose instrument can't be received from is passed over without a message, and
        // the rest of the selection goes on.
        if (!m_basics->canReceive(GetSynth(file)))
            continue;
        // Nothing would be overwritten in an undefined file, so it is queued without the question
        // asked below.
        if (!DBaseIsDefined(file)) {
            m_receiveQueue.push_back(entry);
            continue;
        }
        const std::string what = DBaseEntrySendText(entry);
        const std::string question = what + " is already defined.\nAre you sure you want to reload?";
        const int answer = MessageBox(question.c_str(), "Collection", MB_YESCANCELNO);
        if (answer == kAnswerCancel)
            return;
        if (answer == kAnswerYes)
            m_receiveQueue.push_back(entry);
    }
    // Posted instead of called, so the command returns first and the transfer starts from the
    // message loop.
    if (!m_receiveQueue.empty())
        PostRetrying(kDBaseReceiveNext);
}

// Starts the transfer of the entry at the front of the queue, or ends the run when the queue is
// empty.
void TVTDBase::ReceiveNext()
{
    if (m_basics == nullptr)
        return;
    // The end of a run, also reached after a stop, as ReceiveEnded posts once more with the queue
    // cleared. The document is marked as changed, and the input mode that stayed on between the
    // entries is turned off.
    if (m_receiveQueue.empty()) {
        if (m_doc != nullptr)
            m_doc->SetDirty();
        if (m_receiving) {
            m_receiving = false;
            m_basics->TrackMIDIInMode(false);
            m_basics->m_receiveState = 0;
        }
        return;
    }
    // Worked out before the front entry is removed, so that it is counted too: with two queued
    // this is true for the first and false for the second.
    m_basics->m_severalQueued = m_receiveQueue.size() > 1;
    VTDataList* entry = m_receiveQueue.front();
    m_receiveQueue.erase(m_receiveQueue.begin());
    // Kept for ReceiveEnded, which runs from a later message and has no other way to know which
    // entry was received.
    m_receiving_entry = entry;
    DataFile* file = entry->m_pDataFile;
    if (file == nullptr)
        return;
    m_receiving = true;
    m_basics->TrackMIDIInMode(true);
    m_basics->m_patchesDone = 0;
    // Paired with VariableSizeRecover in ReceiveEnded, so it has to come before the transfer
    // changes the file.
    m_basics->VariableSizeBackup(file);
    // A result of 0 is taken as a transfer that did not start. The flag, the input mode and the
    // receive state are put back here, as they are at the end of a run.
    if (m_basics->MidiIODataFile(this, 1, file, 1, nullptr) == 0) {
        m_receiving = false;
        m_basics->TrackMIDIInMode(false);
        m_basics->m_receiveState = 0;
    }
}

void TVTDBase::ReceiveEnded()
{
    if (m_basics == nullptr)
        return;
    // The member is cleared before the work is done, so a second done message finds no entry and
    // goes straight on to the queue.
    if (VTDataList* entry = m_receiving_entry) {
        m_receiving_entry = nullptr;
        // A nonzero answer closes the editor instead of reloading it. Otherwise the open editor is
        // kept and told to read its data again.
        if (m_basics->VariableSizeRecover(entry->m_pDataFile) != 0) {
            CloseEditor(entry);
        } else if (CWnd* editor = entry->m_pEditorWnd) {
            Message reload{};
            reload.m_code = kRecordReload;
            editor->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&reload));
            // The editor comes to the front only when its entry is still the one GetDataList
            // gives, so a receive does not bring up an editor for an entry the user has left.
            if (m_doc != nullptr && entry == m_doc->GetDataList() && !editor->IsWindowVisible())
                ShowWindow(editor);
        }
        if (m_doc != nullptr)
            m_doc->EntryStale(entry);
        InvalidateList(false);
    }
    if (m_basics->m_statusAnswer == kStatusStopped)
        m_receiveQueue.clear();
    // Posted even when the queue was just cleared: ReceiveNext then finds it empty and takes the
    // steps that end the run.
    PostRetrying(kDBaseReceiveNext);
    if (m_basics->m_closeAfterTransfer) {
        // The flag is reset before the close is posted, so that one request closes the window
        // once.
        m_basics->m_closeAfterTransfer = false;
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_CLOSE, 0, 0);
    }
}

// ---- the selection change ------------------------------------------------------------------

void TVTDBase::ListBoxSelChange()
{
    if (m_doc == nullptr)
        return;
    // Brings what depends on the selection up to date, in order: an open bank editor may object,
    // the bar's buttons, the entries' flags, the title, the MIDI settings, and last the sending,
    // the editor pane or the audition.
    const std::vector<VTDataList*> selected = SelectedEntries();
    // With the pane open, the editor of a bank is asked first. A nonzero answer to 33019 ends the
    // handling before the flags, the bar or the title have changed.
    if (m_editorPane && !selected.empty()) {
        VTDataList* first = m_doc->GetDataList();
        if (first != nullptr && first->m_pDataFile != nullptr && IsBankFile(first->m_pDataFile) &&
            first->m_pEditorWnd != nullptr && first->m_pEditorWnd->SendMessage(33019, 0, 0) != 0)
            return;
    }
    // A drag armed for the previous selection must not go on with the new one.
    EndDrag();
    if (m_bar != nullptr) {
        m_bar->EnableButton(kTransmit, !selected.empty() && EachSelectedIsDefined() && m_basics != nullptr &&
                                           m_basics->m_hostLinkWnd == nullptr && OutputsOpen());
        m_bar->EnableButton(kSettings, IsOneSelectedNotXFile());
        const bool oneSimple = selected.size() == 1 &&
                               (selected[0]->m_pDataFile == nullptr ||
                                reinterpret_cast<const BYTE*>(GetSynth(selected[0]->m_pDataFile))[350] == 0);
        // While the pane is open, or with nothing selected, the button stays enabled whatever the
        // entry is. Otherwise it takes a single entry that is a set or whose instrument has a zero
        // at byte 350.
        m_bar->EnableButton(kEditorPane, selected.empty() || m_editorPane || oneSimple);
    }
    if (m_list.GetCount() == 0)
        return;
    // The flags are cleared for the whole document first and then set for the selected entries, so
    // that they match the list. This also happens for an empty selection, which returns only
    // afterwards.
    for (VTDataList* entry : m_doc->Entries())
        entry->m_selected = 0;
    for (VTDataList* entry : selected)
        entry->m_selected = 1;
    if (selected.empty())
        return;
    if (m_basics != nullptr)
        m_basics->MainIOSItemIndex(FirstSelectedRow());
    DBaseSetTitle();
    // With a single entry selected, the main channel and ports are set to those of its instrument.
    // With several there is no one instrument to follow, and they stay as they were.
    if (selected.size() == 1 && m_basics != nullptr) {
        DataFile* file = selected[0]->m_pDataFile;
        m_basics->SetZoneFolder(file);
        if (const Synth* synth = GetSynth(file)) {
            m_basics->CreateVTDrvParmSyncAndDistribute(file);
            m_basics->CntrlSetMidiCh(synth->m_channel);
            m_basics->CntrlSetPort(synth->m_portOut);
            m_basics->CntrlSetPortIn(synth->m_portIn);
        }
    }
    // A hosted pane sends the selected file at once and, with m_copyOnSelect, copies it on as
    // well. It returns here, so neither the editor pane nor the audition below applies to it.
    if (m_hosted) {
        if (selected.size() == 1 && selected[0]->m_pDataFile != nullptr && m_basics != nullptr) {
            m_basics->MidiIODataFile(this, 0, selected[0]->m_pDataFile, 1, nullptr);
            if (m_doc->m_copyOnSelect != 0)
                ZDCopyPatches(false);
        }
        return;
    }
    if (m_editorPane) {
        ListBoxSelChangeOpenEditor();
        return;
    }
    // Several selected entries give null, for which AuditionSelected does nothing.
    AuditionSelected(selected.size() == 1 ? selected[0] : nullptr);
}

// ---- audition --------------------------------------------------------------------------------

void TVTDBase::AuditionSelected(VTDataList* entry)
{
    if (m_basics == nullptr || entry == nullptr)
        return;
    DataFile* file = entry->m_pDataFile;
    // Kind 0 does nothing, kind 2 sends the file and plays tones, and other kinds just send the
    // file.
    const int kind = DBaseAuditionKind(1, m_basics->MainDBaseAudition(-1), file);
    if (kind == 0)
        return;
    m_basics->MidiIODataFile(this, 0, file, 1, nullptr);
    const Synth* synth = GetSynth(file);
    if (kind != 2 || synth == nullptr)
        return;
    // The delay goes to the same port, after the file and before the tones, so that the instrument
    // has time to take the data in before it has to sound.
    m_basics->CreateDelayEvent(synth->m_portOut, 250);
    if (synth->m_patchChangeStyle != 7)
        m_basics->PlayTonesPort(m_basics->MainBankAudition(-1), synth->m_channel, synth->m_portOut);
}

void TVTDBase::Audition(AuditionKind kind, int note)
{
    if (m_basics == nullptr || m_doc == nullptr)
        return;
    // The instrument to play comes from the entry's own data file, else from the file its child
    // document offers. With neither, synth is looked up with a null file, and the main channel can
    // serve instead.
    VTDataList* entry = m_doc->GetDataList();
    DataFile* file = entry == nullptr ? nullptr
                     : entry->m_pDataFile != nullptr ? entry->m_pDataFile
                     : entry->m_pChildDoc != nullptr ? entry->m_pChildDoc->GetDataFile()
                                                     : nullptr;
    const Synth* synth = GetSynth(file);
    // Notes that would go nowhere: say so rather than nothing.
    if (TellNoPortForNotes(*m_basics, this, synth, synth != nullptr ? synth->m_portOut : m_basics->MainPortOut(-1))) {
        FocusList();
        return;
    }
    // An instrument plays on its own channel and port. Without one the calls that take no port are
    // used, with the main channel. In both branches 0 plays the chord and 1 the sequence.
    if (synth != nullptr) {
        const int channel = synth->m_channel;
        const int port = synth->m_portOut;
        switch (kind) {
        case kAuditionChord: m_basics->PlayTonesPort(0, channel, port); break;
        case kAuditionSequence: m_basics->PlayTonesPort(1, channel, port); break;
        case kAuditionLast: m_basics->PlayLastNotePort(channel, port); break;
        case kAuditionNote: m_basics->PlayNotePort(note, channel, port); break;
        }
    } else {
        const int channel = m_basics->MainMidiChannel(-1);
        switch (kind) {
        case kAuditionChord: m_basics->PlayTones(0, channel); break;
        case kAuditionSequence: m_basics->PlayTones(1, channel); break;
        case kAuditionLast: m_basics->PlayLastNote(channel); break;
        case kAuditionNote: m_basics->PlayNote(note, channel); break;
        }
    }
    FocusList();
}

void TVTDBase::OnCopyAsText()
{
    if (m_basics == nullptr)
        return;
    // Sets are taken apart into their data files, so the clipboard routine gets one flat list in
    // selection order. The array holds bare pointers, and the files still belong to the entries.
    CPtrArray files;
    for (VTDataList* entry : SelectedEntries()) {
        if (entry->m_pDataFile != nullptr) {
            files.Add(entry->m_pDataFile);
        } else if (VTDoc* set = entry->m_pChildDoc) {
            for (int i = 0; i < set->GetDataFileCount(); ++i)
                if (DataFile* file = set->GetDataFile(i))
                    files.Add(file);
        }
    }
    m_basics->CopyToClipboard(this, files);
}

// ---- the quick menu ------------------------------------------------------------------------

void TVTDBase::QuickMenu(bool fromKeys)
{
    if (CWnd* parent = GetParent())
        parent->BringWindowToTop();
    POINT cursor{};
    if (fromKeys) {
        // Asked from the keys: below the first selected row (the list's corner without one),
        // and the selection stays as it is.
        RECT row{};
        const int first = FirstSelectedRow();
        if (first >= 0 && m_list.GetItemRect(first, &row, 0))
            cursor = {row.left + kKeyMenuIndent, row.bottom};
        else
            cursor = {kKeyMenuIndent, kKeyMenuIndent};
        // TrackPopupMenu takes screen coordinates, whereas the row's rectangle and the corner are
        // relative to the list.
        m_list.ClientToScreen(&cursor);
    } else {
        GetCursorPos(&cursor);
    }
    // With at most one row selected, a click is played to the list at the cursor, so the menu
    // applies to the row under it. With several selected that click would undo the selection the
    // menu is meant for, so it is left out.
    if (!fromKeys && m_list.GetSelCount() <= 1) {
        POINT inList = cursor;
        m_list.ScreenToClient(&inList);
        // Packs the point as a mouse message does, y in the high word and x in the low: x 20 and y
        // 30 give 30 * 65536 + 20 = 1966100. The mask keeps a negative x from spilling into the y
        // half.
        const LPARAM at = (static_cast<LPARAM>(inList.y) << 16) | (inList.x & 0xFFFF);
        m_list.SendMessage(WM_LBUTTONDOWN, 0, at);
        m_list.SendMessage(WM_LBUTTONUP, 0, at);
    }
    CMenu bar;
    // The menu lies in the collection module's resources, so the handle is switched just for the
    // load. It is put back before the early return below can be taken.
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(VTDBaseInstance());
    const bool loaded = bar.LoadMenu(m_hosted ? kDBaseHostedMenu : VTDBaseGetMenuID(m_basics)) != FALSE;
    AfxSetResourceHandle(previous);
    // The first pull-down is what pops up. It is part of bar, so bar has to live until
    // TrackPopupMenu has returned.
    CMenu* menu = loaded ? bar.GetSubMenu(0) : nullptr;
    if (menu == nullptr)
        return;
    // The hosted pane keeps its short menu as loaded. Elsewhere the items for settings, transfer
    // and saving are added at the end.
    if (!m_hosted) {
        if (IsOneSelectedNotXFile()) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, kSettings, "Settings...");
        }
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, kTransmit, "");
        menu->AppendMenu(m_list.GetCount() > 0 ? MF_STRING : MF_STRING | MF_GRAYED, kTransmitAll,
                         "Send Set to Instrument");
        menu->AppendMenu(MF_STRING, kReceive, "Receive");
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, kSave, "Save Collection");
        menu->AppendMenu(MF_STRING, kSaveAs, "Save Collection As...");
    }
    // The platform's update pass before the menu shows gives each item its state and text.
    menu->TrackPopupMenu(7, cursor.x, cursor.y, this);
    // The customary empty message after TrackPopupMenu, which lets the platform finish closing the
    // menu.
    PostMessage(0, 0, 0);
}

// ---- messages ------------------------------------------------------------------------------

LRESULT TVTDBase::ToDocument(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The document can send to this window while it handles the message. m_passing makes such a
    // nested call answer 0, which breaks the circle between the two.
    if (m_doc == nullptr || m_passing)
        return 0;
    m_passing = true;
    const LRESULT answer = m_doc->SendMessage(static_cast<int>(message), wParam, lParam);
    m_passing = false;
    return answer;
}

LRESULT TVTDBase::RecordMessage(WPARAM wParam, Message* record)
{
    if (record == nullptr)
        return 0;
    // Records arrive inside message 0x8000 and are told apart by m_code. Codes not handled here go
    // on to the document.
    switch (record->m_code) {
    case 2: DBaseSetTitle(); return 0;
    case 34: {
        // Set beforehand, so the window reports itself as a collection unless RecordKindQuery
        // changes the kind.
        LRESULT kind = kDocTypeCollection;
        RecordKindQuery(wParam, record, &kind);
        return kind;
    }
    case 35: return m_doc != nullptr ? m_doc->KLMoveTo(record, 0) : 0;
    case 44:
        if (m_doc != nullptr) {
            // Either argument may be null when the sender wants just the folder or just the name.
            if (record->m_args[0] != nullptr)
                std::strcpy(static_cast<char*>(record->m_args[0]), m_doc->m_folder);
            if (record->m_args[1] != nullptr)
                std::strcpy(static_cast<char*>(record->m_args[1]), m_doc->m_fileName);
        }
        return 0;
    case 155: {
        auto* files = static_cast<CPtrArray*>(record->m_args[0]);
        LRESULT stored = 0;
        if (files == nullptr || m_doc == nullptr)
            return 0;
        // Drawing is held and the storing is batched over the whole loop, so the list is not
        // redrawn for every file. The null test stands before this, so that both are ended again
        // on each path that began them.
        m_list.SetRedraw(FALSE);
        m_doc->BeginStoreBatch();
        for (int i = 0; i < files->GetSize(); ++i) {
            // Each file gets a fresh record, the same kind that a single move uses. What is left
            // in m_args[0] after KLMoveTo shows whether the file was taken, and the answer for the
            // last file is the one returned.
            Message one{};
            one.m_code = 35;
            one.m_args[0] = files->GetAt(i);
            stored = m_doc->KLMoveTo(&one, 0);
            FreeDataFile(static_cast<DataFile*>(one.m_args[0]));  // a copy nobody took
        }
        m_doc->EndStoreBatch();
        m_list.SetRedraw(TRUE);
        return stored;
    }
    default: return ToDocument(0x8000, wParam, reinterpret_cast<LPARAM>(record));
    }
}

LRESULT TVTDBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sees messages before MessageMap does. A case that returns ends the handling here, and one
    // that breaks lets the base class have the message too.
    switch (message) {
    case WM_COMMAND:
        // The chain handed out through m_chainOut is rebuilt before the command runs, so it
        // matches the current entries.
        if (m_chainOut != nullptr && m_doc != nullptr)
            *m_chainOut = m_doc->DBaseBuildDataList();
        break;
    case WM_NOTIFY:
        if (lParam != 0 && reinterpret_cast<const NMHDR*>(lParam)->code == 0)
            PostMessage(32872, 0, 0);
        break;
    case WM_CONTEXTMENU: {
        // Asked from the keys, the list is where the keyboard is.
        if (lParam == kContextMenuFromKeys && m_list.m_hWnd != nullptr) {
            QuickMenu(true);
            return 1;
        }
        POINT cursor{};
        GetCursorPos(&cursor);
        // Stays empty when there is no list window. The test below then fails for every cursor
        // position, since no x is both >= 0 and < 0.
        RECT list{};
        if (m_list.m_hWnd != nullptr)
            m_list.GetWindowRect(&list);
        if (cursor.x >= list.left && cursor.x < list.right && cursor.y >= list.top && cursor.y < list.bottom) {
            QuickMenu(false);
            return 1;
        }
        break;
    }
    case kDBaseMsgFocus: FocusChanged(wParam != 0); return 1;
    case kDBaseMsgBarMenu:
        // Cleared before the work, so a later focus change can post again. m_barMenuWanted is read
        // now and not when posting, so after several quick changes the last one counts.
        m_barMenuPosted = false;
        ShowMenuInBar(m_barMenuWanted);
        return 1;
    case WM_UNINITMENUPOPUP: FocusList(); break;
    case 310:
        if (m_doc != nullptr)
            m_doc->DBaseAddDataFile(reinterpret_cast<DataFile*>(lParam), nullptr);
        return 1;
    case 311: {
        auto* entry = reinterpret_cast<VTDataList*>(lParam);
        // Answers a duplicate, so the sender does not get hold of the file the entry owns.
        return entry != nullptr ? reinterpret_cast<LRESULT>(AllocDataDup(entry->m_pDataFile)) : 0;
    }
    case 0x8000: return RecordMessage(wParam, reinterpret_cast<Message*>(lParam));
    case 32769: case 32770: case 32771: case 32772: case 32774:
        ToDocument(message, wParam, lParam);
        break;
    // Listed so that they go to the base class; the default would hand them to the document, like
    // other messages above 32767.
    case 32871: case 33077: case 33079: break;
    case 32873: ListBoxSelChange(); return 1;
    case kDBaseMsgClick: ListBoxSelChange(); return 1;
    case 305: return BeginDrag(static_cast<int>(wParam));
    case kDBaseMsgDragBegin: BeginDragChecked(); return 1;
    case kDBaseMsgDoubleClick: ZDCopyPatches(false); return 1;
    case 33082: {
        if (m_chainOut != nullptr)
            *m_chainOut = m_doc->DBaseBuildDataList();
        auto* keep = reinterpret_cast<CWnd*>(lParam);
        VTDataList* found = nullptr;
        // Leaves just the editor given in lParam on view: other visible editors in the document
        // are hidden, and the entry that owns this one is found on the way.
        for (VTDataList* entry : m_doc->Entries()) {
            if (entry->m_pEditorWnd == keep)
                found = entry;
            else if (entry->m_pEditorWnd != nullptr && entry->m_pEditorWnd->IsWindowVisible())
                entry->m_pEditorWnd->ShowWindow(SW_HIDE);
        }
        m_list.SetSel(-1, false);
        // The test of keep matters, since a null keep would match entries that have no editor
        // window.
        if (found != nullptr && keep != nullptr) {
            m_list.SetSel(m_list.RowOf(found), true);
            ZDCopyPatches(false);
        }
        return 1;
    }
    case 32977: return CanClose();
    case kDBaseReceiveDone: ReceiveEnded(); return 1;
    case kDBaseReceiveNext: ReceiveNext(); return 1;
    case 33068:
        // Sorting moves entries to other rows, so the selection is dropped first instead of being
        // left on rows that then hold something else.
        m_list.SetSel(-1, false);
        m_list.SortCol(static_cast<int>(wParam));
        return 1;
    case 33070: {
        // doMoveTo works on the selection, so the entry named in wParam is made the only selected
        // one before it is called. An entry with no row gives 0.
        m_list.SetSel(-1, false);
        const int row = m_list.RowOf(reinterpret_cast<VTDataList*>(wParam));
        if (row < 0)
            return 0;
        m_list.SetSel(row, true);
        return doMoveTo(reinterpret_cast<CWnd*>(lParam));
    }
    case 33076:
        if (m_bar != nullptr)
            m_bar->ShowWindow(SW_SHOW);
        m_list.ShowWindow(SW_SHOW);
        return 1;
    case 33078: {
        VTDataList* first = m_doc != nullptr ? m_doc->GetDataList() : nullptr;
        // Just an entry without a data file, thus a set, has a document window to answer with.
        // Data files give 0.
        return first != nullptr && first->m_pDataFile == nullptr && first->m_pChildDoc != nullptr
                   ? reinterpret_cast<LRESULT>(first->m_pChildDoc->GetDocWnd())
                   : 0;
    }
    case 33080:
        if (m_doc != nullptr)
            m_doc->DiskLoadOrLink(false, reinterpret_cast<const char*>(lParam));
        return 1;
    case 33081: {
        VTDataList* added = m_doc != nullptr ? m_doc->AddSetUsingArray(reinterpret_cast<CPtrArray*>(lParam)) : nullptr;
        // Answers the editor window that was opened for the new set, or 0 when no set was added.
        return added != nullptr ? reinterpret_cast<LRESULT>(OpenEditWin(added)) : 0;
    }
    case 33084:
    case 33085:
        if (m_doc != nullptr) {
            if (message == 33084)
                m_doc->ImportKLXFile(reinterpret_cast<const char*>(lParam));
            else
                m_doc->ImportKLBFile(reinterpret_cast<const char*>(lParam));
        }
        return 1;
    default:
        // Messages from 0x8000 up that have no case above are the document's, and its answer is
        // returned without asking the base class. Lower ones are the platform's and go to the
        // base.
        if (message > 32767)
            return ToDocument(message, wParam, lParam);
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int TVTDBase::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign. A captured mouse can be left of or above the window, and a
    // low word of 0xFFFB then means -5 and not 65531.
    const CPoint point(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
    switch (message) {
    case WM_CREATE: return OnCreate() == 0 ? 1 : -1;
    case WM_CLOSE: OnClose(); return 1;
    case WM_PAINT: Paint(); return 1;
    case WM_SIZE:
        OnSize(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
        return 1;
    case WM_LBUTTONDOWN: OnLButtonDown(point); return 1;
    case WM_MOUSEMOVE: OnMouseMove(point); return 1;
    case WM_LBUTTONUP: OnLButtonUp(point); return 1;
    // The focus messages are noted and still reach the base class, unlike the mouse and size
    // messages, which end here.
    case WM_SETFOCUS: FocusChanged(true); break;
    case WM_KILLFOCUS: FocusChanged(false); break;
    case WM_COMMAND:
        // Commands run only with a zero in the high word of wParam. Other values, such as
        // notification codes of controls, go to the base class, as do commands that RunCommand
        // does not know.
        if ((wParam >> 16) == 0 && RunCommand(static_cast<UINT>(wParam & 0xFFFF)))
            return 1;
        break;
    case WM_UPDATE_CMDUI:
        if (UpdateCommand(static_cast<UINT>(wParam), reinterpret_cast<CCmdUI*>(lParam)))
            return 1;
        break;
    default: break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

BOOL TVTDBase::PreTranslateMessage(MSG* msg)
{
    // For these two messages the collection's accelerator table alone decides, and the base class
    // is not asked. Without a table or a window the message counts as not translated.
    if (msg != nullptr && (msg->message == WM_CHAR || msg->message == 276)) {
        auto table = static_cast<HACCEL>(VTDBaseAccel(nullptr));
        return table != nullptr && m_hWnd != nullptr && TranslateAccelerator(m_hWnd, table, msg) != 0;
    }
    return CWnd::PreTranslateMessage(msg);
}

BOOL TVTDBase::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // The window itself comes first. What it does not take is offered to the first entry's editor,
    // provided that it is visible, so a hidden editor does not act on commands.
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    VTDataList* first = m_doc != nullptr ? m_doc->GetDataList() : nullptr;
    CWnd* editor = first != nullptr ? first->m_pEditorWnd : nullptr;
    return editor != nullptr && editor->IsWindowVisible() && editor->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- exports -------------------------------------------------------------------------------

bool TVTDBase::ExportEnabled(int kind)
{
    // Kinds up to 3 need some selection, 4 and 5 need at least one bank or a set with something to
    // export in that kind, and higher ones need a set as the single selected entry.
    const std::vector<VTDataList*> selected = SelectedEntries();
    if (kind <= 3)
        return !selected.empty();
    if (kind <= 5) {
        for (VTDataList* entry : selected) {
            if (entry->m_pDataFile != nullptr ? IsBankFile(entry->m_pDataFile)
                                              : !DBaseExportEntries({entry}, kind).empty())
                return true;
        }
        return false;
    }
    return selected.size() == 1 && selected[0]->m_pDataFile == nullptr;
}

void TVTDBase::Export(int kind)
{
    const DBaseExportKind* k = DBaseExportKindOf(kind);
    const std::vector<VTDataList*> selected = SelectedEntries();
    if (k == nullptr || selected.empty() || m_doc == nullptr || m_basics == nullptr)
        return;
    // The first selected entry decides the path. If it is a set, it gets 33217 with the kind's
    // setValue and exports itself, and the other selected entries take no part.
    VTDataList* first = selected.front();
    if (first->m_pDataFile == nullptr) {
        if (first->m_pChildDoc != nullptr)
            first->m_pChildDoc->SendMessage(33217, static_cast<WPARAM>(k->setValue), 0);
        return;
    }
    if (k->diskMidiType == 0)
        return;
    // The collection's name without its last extension: "Live.Set.abc" gives "Live.Set". It is the
    // title passed to DiskMidi and the suggestion when no better name is found.
    std::string title = m_doc->m_fileName;
    if (const size_t dot = title.rfind('.'); dot != std::string::npos)
        title.resize(dot);
    std::string name = title;
    const DataFile* file = first->m_pDataFile;
    const Synth* synth = GetSynth(file);
    // Bounded by the size of the field, as the model name may fill it without a closing zero.
    const std::string model = synth != nullptr ? std::string(synth->m_model, strnlen(synth->m_model, sizeof synth->m_model)) : "";
    // Kinds 0, 1 and 3 suggest the bank's name or the patch's name, and 4 and 5 the file's own
    // name. The model stands in for a missing bank or file name, and kind 2 keeps the collection's
    // title.
    if (kind <= 3 && kind != 2) {
        if (IsBankFile(file))
            name = file->m_pName != nullptr && file->m_pName[0] != 0 ? file->m_pName : model;
        else if (const std::string patch = m_doc->PatchName(first->m_pDataFile); !patch.empty())
            name = patch;
    } else if (kind == 4 || kind == 5) {
        name = file->m_pFile != nullptr && file->m_pFile[0] != 0 ? file->m_pFile : model;
    }
    char filter[200];
    std::snprintf(filter, sizeof filter, "%s (*.%s)|*.%s|All Files (*.*)|*.*|", k->typeName, k->extension,
                  k->extension);
    CFileDialog panel(false, k->extension, name.c_str(), kind == 5 ? 269 : 271, filter, this);
    panel.m_ofn.lpstrTitle = "Save Data As...";
    if (panel.DoModal() != IDOK) {
        FocusList();
        return;
    }
    char path[1024];
    std::snprintf(path, sizeof path, "%s", static_cast<const char*>(panel.GetPathName()));
    char folder[1024] = {};
    char chosen[1024] = {};
    GenSplitFileName(path, folder, chosen);
    RemoveInvalidFilenameChars(chosen);
    // The exporters ask an entry's child document for its patch list.
    for (VTDataList* entry : selected)
        m_doc->ChildDoc(entry);
    std::vector<VTDataList*> entries = DBaseExportEntries(selected, kind);
    // Links the chosen entries into the chain DiskMidi walks, replacing their earlier links: three
    // entries become 0 to 1 to 2 to null. The null at the end keeps it from running on into
    // entries that were not chosen.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i]->m_pNext = i + 1 < entries.size() ? entries[i + 1] : nullptr;
    if (!entries.empty())
        m_basics->DiskMidi(folder, chosen, nullptr, static_cast<short>(k->diskMidiType), title.data(),
                           entries.front());
    FocusList();
}

void TVTDBase::DiskSaveOrLink(bool link)
{
    VTDataList* entry = m_doc != nullptr && m_list.GetSelCount() > 0 ? m_doc->GetDataList() : nullptr;
    if (entry == nullptr)
        return;
    // A set gets no panel here. The document is called with a null path and sees to the new name
    // itself.
    if (entry->m_pDataFile == nullptr) {
        m_doc->DiskSaveOrLink(link, nullptr);
        return;
    }
    char data[256] = {};
    if (m_basics != nullptr)
        m_basics->MainGetDataPath(data, sizeof data);
    // The dialog keeps pointers into the strings of save, so save has to live until DoModal has
    // returned.
    const DBaseEntrySave save = DBaseEntrySavePlace(entry->m_pDataFile, m_doc->PatchName(entry->m_pDataFile), data);
    CFileDialog panel(false, save.extension.empty() ? nullptr : save.extension.c_str(), save.name.c_str(), 271,
                      save.filter.c_str(), this);
    panel.m_ofn.lpstrInitialDir = save.folder.c_str();
    panel.m_ofn.lpstrTitle = "Save Data As...";
    if (panel.DoModal() == IDOK)
        m_doc->DiskSaveOrLink(link, panel.GetPathName());
    FocusList();
}

void TVTDBase::OnExportProperties()
{
    if (m_doc == nullptr)
        return;
    const std::string name = DBaseShownName(m_doc->m_fileName);
    char folder[600] = {};
    // The panel opens in the collection's own folder when it has one, else in Collections below
    // the data path. With neither, the folder stays empty.
    if (m_doc->m_folder[0] != 0) {
        std::snprintf(folder, sizeof folder, "%s", m_doc->m_folder);
    } else if (m_basics != nullptr) {
        char data[256] = {};
        m_basics->MainGetDataPath(data, sizeof data);
        std::snprintf(folder, sizeof folder, "%s/Collections", data);
    }
    CFileDialog panel(false, "csv", name.c_str(), 271,
                      "Collection Properties (*.csv)|*.csv|All Files (*.*)|*.*|", this);
    panel.m_ofn.lpstrInitialDir = folder;
    panel.m_ofn.lpstrTitle = "Save Properties As...";
    if (panel.DoModal() != IDOK)
        return;
    char path[1024];
    std::snprintf(path, sizeof path, "%s", static_cast<const char*>(panel.GetPathName()));
    // The panel's path is turned into the host's form before the file is opened with it.
    Win2PosixPath(path, false);
    // The text is made from the whole document and not the selection, in the same compact or full
    // form that the list shows.
    const DBaseCellMode mode{m_list.m_compact, Environment() != 0};
    const std::string text = DBasePropertiesText(m_doc->Entries(), mode);
    HsSafeFile out;
    // The tests run in order and stop at the first failure, so Commit is reached only after a
    // complete write.
    if (!out.Begin(path) || !out.Write(text.data(), text.size()) || !out.Commit()) {
        if (m_basics != nullptr) {
            m_basics->MonitorMsg(path);
            m_basics->MonitorMsg("  Failed to open text file for properites export");
        }
        MessageBox("The properties could not be written.", "Collection", MB_OK);
    }
}

// ---- moving entries to another window --------------------------------------------------------

void TVTDBase::MoveTo()
{
    CWnd* target = nullptr;
    // TransferReq lets a target be chosen and stores it through the pointer. A zero answer or a
    // null target means that nothing is moved.
    if (m_basics != nullptr && m_basics->TransferReq(m_owner, GetParentFrame(), &target, nullptr, nullptr, 0) != 0 &&
        target != nullptr)
        doMoveTo(target);
    FocusList();
}

int TVTDBase::doMoveTo(CWnd* target)
{
    if (target == nullptr || m_doc == nullptr)
        return 0;
    // Tested before anything is sent, so one undefined entry stops the whole move and the target
    // gets no part of it.
    if (!EachSelectedIsDefined()) {
        MessageBox("One or more selections in the Collection are not defined!\nSelect only defined elements to move.",
                   "Collection", MB_OK);
        return -1;
    }
    Message ask{};
    ask.m_code = 34;
    // The target's kind is asked once, before the loop, because it decides whether linked files
    // may go there.
    const LRESULT kind = target->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&ask));
    const std::vector<VTDataList*> selected = SelectedEntries();
    LRESULT result = 1;
    std::vector<DataFile*> copies;
    // Sets are sent inside this loop, while data files are just duplicated here and sent
    // afterwards. The target therefore gets the sets first, even when a file stands above them in
    // the list.
    for (VTDataList* entry : selected) {
        // Looks at the outcome of the entry before this one, so the question comes up only when
        // there is another entry to go on with. A No ends the gathering, but copies made up to
        // then are still sent below.
        if (result < 1) {
            const char* several = selected.size() > 1 ? "multiple " : "";
            char question[400];
            if (ProgramType() == 5)
                std::snprintf(question, sizeof question,
                              "Unable to drop %sselection from Collection to Editor. If destination is within a bank, "
                              "please select a specific block of bank entries to match the size of your selection "
                              "and try again.",
                              several);
            else
                std::snprintf(question, sizeof question,
                              "Unable to drop %sselection from the Collection. If the destination is within a bank, "
                              "please select a specific block of bank entries to match the size of your selection "
                              "and try again.\n\nContinue?",
                              several);
            if (MessageBox(question, "Collection", MB_YESNO) == IDNO)
                break;
            result = 1;
        }
        if (DataFile* file = entry->m_pDataFile) {
            // A linked file may go to another collection or to a window of kind 17012. Elsewhere
            // it is refused, and the 0 brings up the question at the next entry.
            if (file->m_linkFlag != 0 && kind != kDocTypeCollection && kind != 17012) {
                MessageBox("Sorry, can't move a linked file to the chosen window!\nPlease work from the original SysEx.",
                           "Collection", MB_OK);
                result = 0;
            } else if (DataFile* copy = AllocDataDup(file)) {
                copies.push_back(copy);
            }
            continue;
        }
        // A set fits only another collection window, which is recognised by its runtime class
        // name. Any other target leaves a line in the monitor, and the move goes on with the next
        // entry.
        CRuntimeClass* runtime = target->GetRuntimeClass();
        if (runtime == nullptr || runtime->m_lpszClassName == nullptr ||
            std::strcmp(runtime->m_lpszClassName, "TVTDBase") != 0) {
            if (m_basics != nullptr)
                m_basics->MonitorMsg("A Set can't be dropped in this window");
            continue;
        }
        VTDoc* duplicate = entry->m_pChildDoc != nullptr ? entry->m_pChildDoc->Duplicate() : nullptr;
        // Starts from the document's m_ownerLink, so fields not set here carry its values. A set
        // travels in m_args[2] with m_option 1, whereas a data file goes in m_args[0].
        Message set = m_doc->m_ownerLink;
        set.m_code = 35;
        set.m_option = 1;
        set.m_args[0] = nullptr;
        set.m_args[1] = nullptr;
        set.m_args[2] = duplicate;
        result = target->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&set));
    }
    // Each copy goes in a record of its own, so that a copy the target did not take (the
    // record still holds it) is known and freed here.
    for (DataFile* copy : copies) {
        Message one = m_doc->m_ownerLink;
        one.m_code = 35;
        one.m_args[0] = copy;
        one.m_args[1] = nullptr;
        one.m_args[2] = nullptr;
        result = target->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&one));
        FreeDataFile(static_cast<DataFile*>(one.m_args[0]));
    }
    FocusList();
    return static_cast<int>(result);
}
