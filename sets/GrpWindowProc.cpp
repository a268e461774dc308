// TVTGrp: the message handler, command routing, host automation, placing incoming data files
// and the window's own painting.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/TVTIconBar2.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "midi/DataFileTransfer.h"
#include "sets/GrpDocShared.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/GrpModule.h"
#include "sets/MoveInfo.h"
#include "sets/ParentChild.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

using grpdoc::SendRecord;

namespace {

// Width of the bar between the component list and the editor area; doPaint starts the editor area
// at kGrpListWidth plus this value.
constexpr int kSplitter = 4;
using grpdoc::kCommand;
constexpr UINT kContextMenu = 222;
constexpr UINT kListDrag = 305;
// The high word a command must carry to be taken as a help request while the help state is on;
// other commands pass on to the normal handling.
constexpr int kHelpCommandHigh = 102;
// The kinds that code 34 is answered with. DocumentUnderMouse reports itself as 17012 and a
// child's document as 17001, and it treats a child that answers 17000 specially.
constexpr int kKindBankWindow = 17000;
constexpr int kKindEditorWindow = 17001;
constexpr int kKindSet = 17012;
using grpdoc::kVstHost;
// The automation parameter that carries the selected component, as its list index divided by 1000.
constexpr int kParameterSelect = 1;
constexpr size_t kXtraSize = sizeof(DFXtra);

VTDataList* AsEntry(LPARAM value) { return reinterpret_cast<VTDataList*>(value); }

// A null pointer or a window without a handle counts as hidden, so an entry's m_pEditorWnd can be
// passed without a test.
bool Visible(CWnd* window) { return window != nullptr && window->m_hWnd != nullptr && window->IsWindowVisible(); }

// Copies a part of the source into the same part of the target when both have it.
template <typename T>
void CopyPart(T*& target, DWORD& targetLength, const T* source, DWORD sourceLength)
{
    // A part missing on either side is left alone: the target keeps what it has, and a part it
    // lacks is not created.
    if (target == nullptr || source == nullptr || sourceLength == 0)
        return;
    // A part of the same size is kept as it is by AllocChunk: its bytes are copied here.
    if (targetLength == sourceLength) {
        if (OwnPart(target, targetLength) != nullptr)
            std::memcpy(target, source, sourceLength);
    } else {
        // A part of another size goes through AllocChunk, which gets the addresses of both the
        // pointer and the length so that the two change together.
        AllocChunk(&target, &targetLength, sourceLength, source);
    }
}

}  // namespace

// ---- Dispatch ------------------------------------------------------------------------------------

LRESULT TVTGrp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message passes through up to four stages: the help check, PartsMessage, the switch, and
    // the base class. A case that ends in break still reaches CWnd::WindowProc and its own result
    // is dropped, while a case that returns ends the handling. Keep this difference in mind when
    // adding a case.
    if (message == kCommand && ((wParam >> 16) & 0xFFFF) == kHelpCommandHigh && services != nullptr &&
        services->MainHelpState(-1) != 0) {
        // The state is cleared before help opens, so one request explains one command and the next
        // command runs normally.
        services->MainHelpState(0);
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(wParam & 0xFFFF, 0);
        return 1;
    }
    // PartsMessage comes before the switch because its private messages have no case there; the
    // default branch would hand them to the document instead.
    if (LRESULT answer = 0; PartsMessage(message, wParam, lParam, answer))
        return answer;
    // The low word of wParam, which several messages below use as a 16-bit component type number.
    const auto first = static_cast<WORD>(wParam & 0xFFFF);
    switch (message) {
    case kCommand:
        // The list behind outDataList is refreshed before the base class handles the command, so
        // whatever reads it during the command finds the document's present chain.
        if (outDataList != nullptr && doc != nullptr)
            *outDataList = doc->GrpBuildDataList();
        break;
    case kContextMenu: {
        POINT cursor{};
        GetCursorPos(&cursor);
        if (ownedCtl->m_hWnd != nullptr && ownedCtl->IsWindowVisible()) {
            CRect list;
            ownedCtl->GetWindowRect(&list);
            // The top 54 pixels of the list window do not open the menu. With the list's top at y
            // 100, a right-click from y 100 to 153 goes on to the base class.
            list.top += 54;
            if (list.PtInRect(cursor)) {
                // The menu acts on the selection: a right-click on a row that is not selected
                // selects it first, as a left click would.
                ownedCtl->SelectComponentUnderMouse();
                QuickMenu();
                return 1;
            }
        }
        break;
    }
    case kListDrag:
        // wParam is the row the drag began on; only the current selection can be dragged.
        // GetKeyState is negative while a button is held, so both buttons must read as up, and a
        // drag already running is not started again.
        if (static_cast<int>(wParam) == ownedCtl->GetCurSel() && ownedCtl->GetCurSel() >= 0 &&
            GetKeyState(1) >= 0 && GetKeyState(2) >= 0 && dragging == 0) {
            StartDrag(0, false);
            return 1;
        }
        break;
    case WM_USER:
        // OnRecord uses the document without testing it, so this check is its precondition.
        if (doc != nullptr)
            return OnRecord(wParam, reinterpret_cast<Message*>(lParam));
        break;
    case 32769:
    case 32770:
    case 32771:
    case 32772:
    case 32774:
        if (doc != nullptr)
            doc->SendMessage(static_cast<int>(message), wParam, lParam);
        break;
    case 32969:
        // The selection is stored first, because the drag takes the selected entry. It starts only
        // when the program is not inside a host and the component holds data; wParam becomes the
        // drag header.
        if (services != nullptr && services->MainEnvironment(-1) == 0) {
            ListBoxSelChange(true);
            VTDataList* selected = SelectedEntry();
            const Synth* synth = selected != nullptr ? GetSynth(selected->m_pDataFile) : nullptr;
            if (synth != nullptr && synth->m_dataLength > 0)
                StartDrag(static_cast<int>(wParam), true);
        }
        break;
    case 32970:
        SelectionChanged();
        break;
    // Listed only to keep these two numbers away from the default branch: they go to the base
    // class and not to the document.
    case 32971:
    case 33769:
        break;
    case 32977:
        // The callers read 0 as "the set may go".
        return (wParam == kSetGivenUpForAnother ? MayBeReplaced() : CanClose()) != 0 ? 0 : 1;
    case 33068:
        ParentChildQueueStep();
        break;
    case 33069:
    case 33070:
        ParentChildRequest(message, reinterpret_cast<char*>(wParam), reinterpret_cast<DataFile*>(lParam));
        break;
    case 33137:
        return ParentChildLineRequest(first, static_cast<int>(lParam)) ? 1 : 0;
    case 33138:
        ParentChildLineRequestFinish(reinterpret_cast<void*>(lParam));
        return 0;
    case 33140:
        FindChildReferencesFinish(reinterpret_cast<void*>(lParam));
        return 0;
    case 33141:
        ParentChild_FindChildReferences(first);
        break;
    case 33142:
        ParentChild_RemoveAllChildReferences();
        ParentChild_FindAllChildReferences();
        break;
    case 33077:
        SetAutomaticLayout(wParam != 0);
        break;
    case 33081:
        CopyToCollection(wParam, lParam);
        break;
    case 33082:
        return CopyCollectionEntry(AsEntry(lParam));
    case 33085:
        OpenFileInSet(reinterpret_cast<const char*>(lParam));
        break;
    case 33086:
        return doc != nullptr && doc->CanCloseTest() ? 1 : 0;
    case 33106:
        CloseWindowsAndFreeDataFiles(true);
        break;
    // The library is opened on demand, so its pointer is tested after the call. Without it, or in
    // a mode other than 2, the answer is 0.
    case 33134:
        OpenParentChildDll();
        return parentChildDll != nullptr && parentChildMode == 2 ? parentChildDll->isParentOrChild(first) : 0;
    // The MoveInfo is owned by this window from here on, so the sender must not touch it after the
    // message.
    case 33136:
        // What 33135 gave out.
        delete reinterpret_cast<MoveInfo*>(lParam);
        break;
    // The two messages share one routine: 33139 refreshes the parents of the type, 33143 its
    // children.
    case 33139:
    case 33143:
        StaleLines(first, message == 33139);
        break;
    case 33146:
        if (doc != nullptr)
            doc->BundleInit();
        break;
    case 33147:
        if (doc != nullptr)
            doc->BundleAdd(static_cast<int>(wParam));
        break;
    case 33148:
        return doc != nullptr ? doc->BundleIDMap(static_cast<int>(wParam), static_cast<int>(lParam)) : 0;
    case 33149:
        return doc != nullptr ? doc->BundleFileSave(reinterpret_cast<char*>(wParam), reinterpret_cast<char*>(lParam)) : 0;
    case 33150:
        return doc != nullptr ? doc->BundleFileOpen(reinterpret_cast<char*>(wParam), reinterpret_cast<char*>(lParam)) : 0;
    case 33151:
        if (doc != nullptr)
            doc->BundleLoad(reinterpret_cast<char*>(wParam), reinterpret_cast<char*>(lParam));
        break;
    case 33153:
    case 33154:
    case 33155:
        return ReferenceQuery(message, wParam, lParam);
    // The test against this window keeps it from sending the message to itself without end when it
    // is its own main frame.
    case 33022:
    case 33047:
        // The collection is the main window's. 33022: a bank window of the set asks the window it
        // reports to for the collection window (the main window opens it when needed). 33047: a
        // patch for the collection from an editor of the set, whose services know this window as
        // their main window: the main window's collection stores it.
        if (mainFrame != nullptr && mainFrame != this)
            return mainFrame->SendMessage(message, wParam, lParam);
        return 0;
    case 33209: {
        VTDataList* selected = SelectedEntry();
        if (selected != nullptr && selected->m_pEditorWnd != nullptr)
            return SendRecord(selected->m_pEditorWnd, 35, reinterpret_cast<void*>(lParam));
        return 0;
    }
    case 33210:
        if (ownedCtl->m_hWnd != nullptr)
            ownedCtl->ShowWindow(wParam != 0 ? SW_SHOW : SW_HIDE);
        break;
    // Answered here so that it does not fall to the default branch and reach the document.
    case 33211:
        return 0;
    case 33767:
        if (CWnd* parent = GetParent())
            parent->SetWindowPos(nullptr, 0, 0, static_cast<int>(wParam), static_cast<int>(lParam), 0x95);
        break;
    case 33768:
        return SelectById(first);
    case 33770:
        if (doc != nullptr)
            doc->SendMessage(33215, wParam, lParam);
        break;
    // ListBoxSelChange is called by hand after SetCurSel, as SelectById and KLMoveTo also do, so
    // the window acts on the new selection.
    case 33771:
        ownedCtl->SetCurSel(static_cast<int>(wParam));
        ListBoxSelChange(true);
        break;
    case 33772:
        return reinterpret_cast<LRESULT>(doc);
    // Private messages without a case belong to the document and its answer is final. System
    // messages below WM_USER, and everything while there is no document, go to the base class.
    default:
        if (message >= WM_USER && doc != nullptr)
            return doc->SendMessage(static_cast<int>(message), wParam, lParam);
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- Sub-codes of message 0x8000 ------------------------------------------------------------------

LRESULT TVTGrp::OnRecord(WPARAM wParam, Message* record)
{
    // The record's m_code selects the operation. Codes that break are passed on to the base class
    // with the same record, and codes without a case go to the document.
    if (record == nullptr)
        return 0;
    switch (record->m_code) {
    case 2:
        GrpSetTitle();
        return 1;
    // Fills the sender's record from the document's host link. The track is replaced only when the
    // link has both a sequence and a track, otherwise the sender's own m_track stays.
    case 8: {
        const Message& link = doc->hostLink;
        record->m_sequence = link.m_sequence;
        record->m_value = link.m_value;
        if (link.m_sequence != 0 && link.m_track != nullptr)
            record->m_track = link.m_track;
        return 1;
    }
    case 32:
        // A component window's status text (a bank's reference line): the frame's status bar.
        if (CWnd* frame = GetParentFrame())
            return frame->SendMessage(WM_USER, wParam, reinterpret_cast<LPARAM>(record));
        return 0;
    case 34:
        return DocumentUnderMouse(wParam, record);
    case 35:
        return KLMoveTo(record);
    case 84:
        return SizeLimits(record);
    case 121: {
        // The pointer slot holds a type number, not an address, and is cut to 16 bits. Zero
        // addresses every component that has a window; another number selects that component and
        // informs its window alone.
        const auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(record->m_args[0]));
        if (id != 0) {
            ownedCtl->SelectDataFileType(id);
            if (VTDataList* entry = doc->GetDataListForID(id); entry != nullptr && entry->m_pEditorWnd != nullptr)
                SendRecord(entry->m_pEditorWnd, 121);
        } else {
            for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
                if (entry->m_pEditorWnd != nullptr)
                    SendRecord(entry->m_pEditorWnd, 121);
        }
        break;
    }
    // The callback pair is kept for later use by this window, then the same record goes to the
    // component windows that exist now.
    case 123:
        automationCallback = record->m_args[0];
        automationUser = record->m_args[2];
        for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext)
            if (entry->m_pEditorWnd != nullptr)
                entry->m_pEditorWnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(record));
        break;
    case 142:
        v2ParentChildPre(record);
        break;
    case 143:
        v2ParentChildPost(record);
        break;
    case 144:
        v2ParentChild_SwapInBank(record);
        break;
    case 145:
        v2ParentChild_ToCollection(record);
        break;
    case 146:
        v2ParentChild_ToCollectionInit(record);
        break;
    case 147:
        doc->midixDestination = 1;
        break;
    case 148:
        return doc->isMIDIXDestination(record);
    case 149: {
        const auto* strings = static_cast<const CStringArray*>(record->m_args[0]);
        // No strings, or a first string of "ID0", means there is nothing to hand out, so no
        // component window is opened for it.
        if (strings == nullptr || strings->GetSize() == 0 || std::strcmp(strings->GetAt(0), "ID0") == 0)
            break;
        for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
            // Unlike code 123, this one asks for each component's window first, so that components
            // not yet opened get the record too. The pointer is still tested because the window
            // may not have come up.
            ShowDLWindow(entry);
            if (entry->m_pEditorWnd != nullptr)
                entry->m_pEditorWnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(record));
        }
        break;
    }
    case 152:
        doc->midixDestination = 0;
        break;
    // Delivers several files as if each had arrived alone with code 35. The answer is that of the
    // last file, and 0 for a null or empty array.
    case 155: {
        const auto* files = static_cast<const CPtrArray*>(record->m_args[0]);
        LRESULT result = 0;
        for (int i = 0; files != nullptr && i < files->GetSize(); ++i) {
            // A fresh zeroed record per file leaves the target and the mode in m_args empty, so
            // KLMoveTo adds each file and never overwrites an existing component.
            Message one{};
            one.m_code = 35;
            one.m_args[0] = files->GetAt(i);
            result = KLMoveTo(&one);
        }
        return result;
    }
    default:
        return doc->SendMessage(WM_USER, wParam, reinterpret_cast<LPARAM>(record));
    }
    return CWnd::WindowProc(WM_USER, wParam, reinterpret_cast<LPARAM>(record));
}

// Finds which document a drop at the cursor would reach. With wParam 1 only the kind of this
// window is asked for and the record is not touched; otherwise m_args[1] receives the window or
// document found.
LRESULT TVTGrp::DocumentUnderMouse(WPARAM wParam, Message* record)
{
    if (wParam == 1)
        return kKindSet;
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(&point);
    CWnd* child = m_hWnd != nullptr ? ChildWindowFromPoint(CPoint(point.x, point.y), 3) : nullptr;
    // The cursor is over no child, or over the set's own surface, so the set itself is the answer.
    if (child == nullptr || child == this) {
        record->m_args[1] = this;
        return kKindSet;
    }
    Message ask{};
    ask.m_code = 34;
    LRESULT answer = child->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&ask));
    // A bank window is asked a second time with the record its first answer filled, and this
    // second answer passes through unchanged. Any other non-zero answer is reported as an editor
    // window.
    if (answer == kKindBankWindow) {
        answer = child->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&ask));
        record->m_args[1] = ask.m_args[1];
        return answer;
    }
    if (answer != 0) {
        record->m_args[1] = ask.m_args[1];
        return kKindEditorWindow;
    }
    // A child that answers 0 has no document of its own, so the drop belongs to the set.
    record->m_args[1] = this;
    return kKindSet;
}

// Writes elements 2 to 9 of the caller's array, which must therefore hold at least ten values;
// elements 0 and 1 are left alone. Without an array the base class answers.
LRESULT TVTGrp::SizeLimits(Message* record)
{
    auto* limits = static_cast<int32_t*>(record->m_args[2]);
    if (limits == nullptr)
        return CWnd::WindowProc(WM_USER, 0, reinterpret_cast<LPARAM>(record));
    CRect client;
    GetClientRect(&client);
    limits[2] = client.Width();
    limits[3] = client.Height();
    limits[4] = 0;
    limits[5] = 0;
    // While a receive runs, both size pairs are set to the present client size, which leaves no
    // room for resizing.
    if (receiveModeFlag != nullptr && *receiveModeFlag != 0) {
        limits[6] = limits[8] = client.Width();
        limits[7] = limits[9] = client.Height();
        return 1;
    }
    Instrument* instrument = ownedCtl->GetCurrentInstrument();
    // Only when both sizes are zero has the instrument no window size to offer. The base class
    // then answers, with elements 2 to 5 already filled.
    if (instrument == nullptr || (instrument->windowWidth == 0 && instrument->windowHeight == 0))
        return CWnd::WindowProc(WM_USER, 0, reinterpret_cast<LPARAM>(record));
    limits[8] = instrument->windowWidth;
    limits[9] = instrument->windowHeight;
    // With automatic layout the window may shrink to 40; without it the lower and upper values are
    // equal. For a window width of 800 that gives 40 to 800, or 800 to 800.
    limits[6] = doc->autoLayout != 0 ? 40 : instrument->windowWidth;
    limits[7] = doc->autoLayout != 0 ? 40 : instrument->windowHeight;
    return 1;
}

// ---- Data files into the set ---------------------------------------------------------------------

LRESULT TVTGrp::KLMoveTo(Message* record)
{
    // Takes the file in one of three ways: over the data of a matching component, as a new
    // component with a file name made for it, or as a plain new component. In each of them
    // m_args[0] ends as null and the sender must not use the file again. Only the early answer 0
    // leaves it with the sender.
    if (doc == nullptr || record == nullptr)
        return 0;
    auto* file = static_cast<DataFile*>(record->m_args[0]);
    auto* target = static_cast<VTDataList*>(record->m_args[1]);
    const Synth* incoming = GetSynth(file);
    // The target's data file is read only once the document has listed the entry, so an entry no
    // longer in the set leads to an add and not to a replacement.
    DataFile* into = target != nullptr && doc->GetIndexForDL(target) >= 0 ? target->m_pDataFile : nullptr;
    const Synth* own = GetSynth(into);
    // Replacement needs equal data lengths: 4096 bytes dropped on a component of 4096 overwrite
    // it, while on one of 2048 they are added as a separate component.
    if (incoming != nullptr && own != nullptr && incoming->m_dataLength == own->m_dataLength) {
        const DFXtra* from = GetXtra(file);
        if (DFXtra* to = from != nullptr ? GetXtra(into) : nullptr)
            std::memcpy(to, from, kXtraSize);
        // The parts are copied into the existing DataFile rather than swapping the pointer, so the
        // entry and its open editor keep the same object. The Synth record is not copied, so the
        // component keeps its own ports, channel and type.
        CopyPart(into->m_pBody, into->m_bodyLen, file->m_pBody, file->m_bodyLen);
        CopyPart(into->m_pName, into->m_nameLen, file->m_pName, file->m_nameLen);
        CopyPart(into->m_pComm, into->m_commLen, file->m_pComm, file->m_commLen);
        CopyPart(into->m_pFind, into->m_findLen, file->m_pFind, file->m_findLen);
        // The times are set after the copying, because the DFXtra copy above would overwrite
        // m_saveTime with the incoming file's. Without services both become 0.
        const DWORD now = services != nullptr ? services->GetTime32() : 0;
        GetSynth(into)->m_lastReceiveTime = now;
        if (DFXtra* xtra = GetXtra(into))
            xtra->m_saveTime = now;
        const bool linked = into->m_linkFile[0] != '\0';
        if (linked)
            target->m_linkChanged = 1;
        doc->fileInfo->modified = 1;
        // The incoming file is freed only after its last part was copied, and the record is
        // cleared so that the sender holds no dangling pointer.
        FreeDataFile(file);
        record->m_args[0] = nullptr;
        RedrawComponents();
        // A link is written back only to the file it was read from, and only while it exists.
        if (linked && mainFrame != nullptr && LinkFileExists(into)) {
            // The write request starts as a copy of the document's host link, so it carries the
            // link's sequence and track along with the file, directory and name.
            Message write = doc->hostLink;
            write.m_code = 48;
            write.m_args[0] = into;
            write.m_args[1] = into->m_linkDir;
            write.m_args[2] = into->m_linkFile;
            mainFrame->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&write));
        }
        doc->SynchronizeIndividual(into);
        return 1;
    }
    if (reinterpret_cast<uintptr_t>(record->m_args[2]) == 1) {
        if (GrpAddDataFile(file)) {
            AutoMakeFileName(file);
            doc->fileInfo->modified = 1;
            // A count of 1 after the add means the set was empty before. A bank arriving first is
            // selected at once, which runs the usual selection handling.
            if (doc->GetDataFileCount() == 1 && IsBankFile(file)) {
                ownedCtl->SetCurSel(0);
                ListBoxSelChange(true);
            }
        }
        // Both calls run even when the file was not added, and their answers are not used here.
        doc->GetCanSynchronize(true);
        doc->GetIsSynchronized();
    } else if (GrpAddDataFile(file)) {
        doc->fileInfo->modified = 1;
    }
    // Cleared whether or not the file was added, so the sender treats it as handed over in either
    // case.
    record->m_args[0] = nullptr;
    CreateEditors(false);
    return 1;
}

// Needs a directory as well as a name: an empty m_linkDir answers false. KLMoveTo has already made
// sure that m_linkFile is not empty.
bool TVTGrp::LinkFileExists(const DataFile* file)
{
    char path[520];
    std::snprintf(path, sizeof path, "%s/%s", file->m_linkDir, file->m_linkFile);
    return file->m_linkDir[0] != '\0' && TFileName(path).Exists();
}

// Selects the first component whose Synth record has this type number and answers 1, or 0 when
// none matches. Entries without a Synth record are skipped.
LRESULT TVTGrp::SelectById(WORD id)
{
    for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        const Synth* synth = GetSynth(entry->m_pDataFile);
        if (synth == nullptr || synth->m_instrumentId != id)
            continue;
        // The control is asked for its own index of the entry, since the position in the
        // document's chain need not be the row shown.
        ownedCtl->SetCurSel(ownedCtl->GetIndexOfItemData(entry));
        ListBoxSelChange(true);
        return 1;
    }
    return 0;
}

// The two arrays run in parallel: element i of the first is a patch number, element i of the
// second the type of the component it comes from. Each component's editor does the actual copying
// into the target window.
void TVTGrp::CopyToCollection(WPARAM patches, LPARAM ids)
{
    CWnd* target = nullptr;
    // In the single-instrument program the main window is asked for the collection through 33022;
    // otherwise the stored transfer window is used. Without a target nothing is copied.
    if (services != nullptr && services->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram && mainFrame != nullptr)
        target = reinterpret_cast<CWnd*>(mainFrame->SendMessage(33022, 0, 0));
    else
        target = static_cast<CWnd*>(collectionTransfer);
    const auto* numbers = reinterpret_cast<const CDWordArray*>(patches);
    const auto* types = reinterpret_cast<const CDWordArray*>(ids);
    if (target == nullptr || numbers == nullptr || types == nullptr)
        return;
    // The shorter array sets the count, so five patches with three types copy three.
    for (int i = 0; i < std::min(numbers->GetSize(), types->GetSize()); ++i) {
        const auto patch = static_cast<int>(numbers->GetAt(i));
        const auto id = static_cast<int>(types->GetAt(i));
        // Patch 0 is valid but type 0 is not. A pair that fails this gives no entry and is
        // skipped, and the loop goes on with the next.
        VTDataList* entry = patch >= 0 && id > 0 ? doc->GetDataListForID(static_cast<WORD>(id)) : nullptr;
        const Synth* synth = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
        if (synth == nullptr || synth->m_romData != 0)
            continue;
        // The editor must exist to take the message, so it is opened hidden when the user has not
        // opened it.
        if (entry->m_pEditorWnd == nullptr)
            OpenEditWin(entry, 0, 1);
        if (entry->m_pEditorWnd != nullptr)
            entry->m_pEditorWnd->SendMessage(33063, static_cast<WPARAM>(patch), reinterpret_cast<LPARAM>(target));
    }
}

LRESULT TVTGrp::CopyCollectionEntry(VTDataList* item)
{
    const DFXtra* xtra = item != nullptr ? GetXtra(item->m_pDataFile) : nullptr;
    const Synth* kept = item != nullptr ? GetSynth(item->m_pDataFile) : nullptr;
    if (xtra == nullptr || kept == nullptr)
        return 0;
    // The type stored in the data file itself wins; the Synth record's number serves only when
    // that one is 0.
    VTDataList* entry = doc->GetDataListForID(static_cast<WORD>(item->m_pDataFile->m_instrumentId != 0 ? item->m_pDataFile->m_instrumentId : kept->m_instrumentId));
    const Synth* synth = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
    if (synth == nullptr || synth->m_romData != 0)
        return 0;
    if (entry->m_pEditorWnd == nullptr)
        OpenEditWin(entry, 0, 1);
    if (entry->m_pEditorWnd == nullptr)
        return 0;
    entry->m_pEditorWnd->SendMessage(33146, 0, 0);
    // The editor gets a duplicate, so the collection's item keeps its own file. A failed
    // duplication answers 0.
    DataFile* copy = AllocDataDup(item->m_pDataFile);
    return copy != nullptr ? SendRecord(entry->m_pEditorWnd, 35, copy) : 0;
}

// An empty set has no component to take the file, so the path waits in pendingFiles. Otherwise the
// first component that is not a bank gets it, and a set holding only banks does nothing.
void TVTGrp::OpenFileInSet(const char* path)
{
    if (path == nullptr)
        return;
    if (doc->GetDataFileCount() == 0) {
        pendingFiles.Add(path);
        return;
    }
    for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        if (IsBankFile(entry->m_pDataFile))
            continue;
        if (entry->m_pEditorWnd == nullptr)
            OpenEditWin(entry, 1, 0);
        if (entry->m_pEditorWnd != nullptr)
            entry->m_pEditorWnd->SendMessage(33079, 0, reinterpret_cast<LPARAM>(path));
        return;
    }
}

// ---- Layout, drags, selection -----------------------------------------------------------------------

void TVTGrp::StaleLines(WORD id, bool parents)
{
    // The library's id lists end with a 0, and a null list counts as empty. The bank windows are
    // told by posted messages, so they refresh after this call has returned and not inside it.
    if (parentChildDll == nullptr)
        return;
    const int* ids = parents ? parentChildDll->GetParentsOfID(id) : parentChildDll->GetChildrenOfID(id);
    for (; ids != nullptr && *ids != 0; ++ids)
        if (VTDataList* entry = BankEntry(*ids); entry != nullptr && entry->m_pEditorWnd != nullptr && IsBankFile(entry->m_pDataFile))
            entry->m_pEditorWnd->PostMessage(33144, 0, 0);
}

// Only a drag started by message 32969 stores a new header; a drag from the list leaves dragHeader
// as it was. The capture keeps mouse messages coming to this window while the cursor is outside
// it.
void TVTGrp::StartDrag(int header, bool keepHeader)
{
    dragging = 1;
    if (keepHeader)
        dragHeader = header;
    SetFocus();
    SetCapture();
    dragCursor = 1;
    SetCursor(LoadCursor(VTGrpInstance(), 1));
}

void TVTGrp::SelectionChanged()
{
    VTDataList* selected = SelectedEntry();
    // In a plug-in host the choice also concerns the host. The fromHost test keeps a selection the
    // host itself is setting from being reported back to it.
    if (services != nullptr && services->MainEnvironment(-1) == kVstHost && selected != nullptr && fromHost == 0) {
        if (selected->m_pEditorWnd != nullptr) {
            SetActiveSubWindow(selected->m_pEditorWnd);
        } else {
            const int index = ownedCtl->GetIndexOfItemData(selected);
            // The index travels as a fraction, so 250 is sent as 0.25 and VstSetParameter
            // multiplies it back. The limit of 999 keeps the value below 1.
            if (index >= 0 && index <= 999 && automationCallback != nullptr && automationUser != nullptr)
                Automate(kParameterSelect, static_cast<float>(index) / 1000.0f);
        }
    }
    ListBoxSelChange(true);
}

// The flag, the parent, the title and the icon bar are updated in every case. The sizing after
// that is for the standalone program with several instruments, a parent window that permits it and
// at least one instrument.
void TVTGrp::SetAutomaticLayout(bool on)
{
    doc->autoLayout = on ? 1 : 0;
    if (CWnd* parent = GetParent())
        parent->SendMessage(32871, static_cast<WPARAM>(doc->autoLayout), 0);
    GrpSetTitle();
    if (iconBar != nullptr && iconBar->m_hWnd != nullptr)
        iconBar->ShowWindow(on ? SW_SHOW : SW_HIDE);
    CWnd* parent = GetParent();
    if (services == nullptr || services->MainEnvironment(-1) != 0 || services->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram ||
        parent == nullptr || (parent->GetStyle() & 0x20) != 0 || ownedCtl->instruments.empty())
        return;
    // The list was just found not to be empty, so index 0 is valid and GetCurrentInstrument has an
    // instrument to return.
    if (ownedCtl->current < 0)
        ownedCtl->current = 0;
    Instrument* instrument = ownedCtl->GetCurrentInstrument();
    editorWidth = instrument->layoutWidth;
    editorHeight = instrument->layoutHeight;
    if (instrument->layoutDone == 0) {
        int width = 0;
        int height = 0;
        const bool known = StudioDoc.GetInstrumentWidthHeight(instrument->name, &width, &height) != 0;
        const Synth* stored = GetSynth(doc->GetDataFile());
        // The size is taken from the studio's table, else from the size stored with the first data
        // file. The floor of 400 by 200 applies to a known size and to the case where neither
        // exists: a known 300 by 500 becomes 400 by 500. A stored size is used as it is.
        if (!known && stored != nullptr && stored->m_winWidth != 0 && stored->m_winHeight != 0) {
            width = stored->m_winWidth;
            height = stored->m_winHeight;
        } else {
            width = std::max(width, 400);
            height = std::max(height, 200);
        }
        editorWidth = width;
        editorHeight = height;
        instrument->SetLayoutSize(width, height);
        if (collectionWnd != nullptr && doc->autoLayout == 0)
            SetWindowPos(nullptr, 0, 0, width, height, 0x95);
    }
    // Inside a collection window the frame is not this set's to resize.
    if (collectionWnd != nullptr)
        return;
    RECT rect{0, 0, editorWidth + 2 * GetSystemMetrics(26),
              editorHeight + GetSystemMetrics(14) + 2 * GetSystemMetrics(27)};
    parent->CalcWindowRect(&rect);
    CRect placed;
    parent->GetWindowRect(&placed);
    CWnd* outer = parent->GetParent();
    if (outer != nullptr)
        outer->ScreenToClient(&placed);
    // CalcWindowRect can move the left and top edges below zero, so only the differences count. A
    // rectangle from -8, -30 to 808, 608 gives 816 by 638.
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    RECT sized{placed.left, placed.top, placed.left + width, placed.top + height};
    // With automatic layout the frame is cut to what the outer window can show. At left 100 with a
    // width of 800 and an outer width of 700, the right edge becomes 700 and the width 600. This
    // is why the position was converted to the outer window's coordinates.
    if (doc->autoLayout != 0 && outer != nullptr) {
        CRect limit;
        outer->GetClientRect(&limit);
        sized.right = std::min(sized.right, limit.right);
        sized.bottom = std::min(sized.bottom, limit.bottom);
    }
    parent->SetWindowPos(nullptr, 0, 0, sized.right - sized.left, sized.bottom - sized.top, 0x95);
}

// ---- Routing -------------------------------------------------------------------------------------

BOOL TVTGrp::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<int>(wParam & 0xFFFF);
    // The macro object is told of the command before (0) and after (1) it runs, so the result is
    // held back until the second call is made.
    macroOnCommand.OnCommand(id, this, 0);
    const BOOL result = CWnd::OnCommand(wParam, lParam);
    macroOnCommand.OnCommand(id, this, 1);
    return result;
}

BOOL TVTGrp::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    // The window's own handlers come first, so a component window sees only commands that this
    // window did not take.
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    // A top-level window may answer the main window as its parent: the walk ends at a
    // window without a parent or one that is its own.
    auto owns = [](CWnd* component, CWnd* window) {
        for (CWnd* w = window; w != nullptr;) {
            if (w == component)
                return true;
            CWnd* parent = w->GetParent();
            if (parent == w)
                return false;
            w = parent;
        }
        return false;
    };
    // Then, until one takes it: the component window holding the focus, the selected
    // component's window, the first component window shown.
    CWnd* asked[3] = {};
    CWnd* active = GetFocus();
    VTDataList* list = doc != nullptr ? doc->GrpBuildDataList() : nullptr;
    for (VTDataList* entry = list; entry != nullptr && active != nullptr && asked[0] == nullptr; entry = entry->m_pNext)
        if (entry->m_pEditorWnd != nullptr && owns(entry->m_pEditorWnd, active))
            asked[0] = entry->m_pEditorWnd;
    if (VTDataList* selected = SelectedEntry())
        asked[1] = selected->m_pEditorWnd;
    for (VTDataList* entry = list; entry != nullptr && asked[2] == nullptr; entry = entry->m_pNext)
        if (Visible(entry->m_pEditorWnd))
            asked[2] = entry->m_pEditorWnd;
    // One window can fill several slots, for example when the focused editor also belongs to the
    // selected component. The search in the slots before i makes sure it is asked only once.
    for (int i = 0; i < 3; ++i)
        if (asked[i] != nullptr && std::find(asked, asked + i, asked[i]) == asked + i &&
            asked[i]->OnCmdMsg(id, code, extra, handlerInfo))
            return TRUE;
    return FALSE;
}

BOOL TVTGrp::PreTranslateMessage(MSG* msg)
{
    if (msg != nullptr && services != nullptr && services->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram &&
        (msg->message == 275 || msg->message == 276)) {
        // The set-control keys work from the window and from its component list.
        CWnd* focus = GetFocus();
        if (focus == nullptr || focus == this || focus == ownedCtl) {
            // Without a table or a window handle the answer is 0, and the key goes on as an
            // ordinary message.
            auto table = static_cast<HACCEL>(VTGrpAccel(nullptr));
            return table != nullptr && m_hWnd != nullptr ? TranslateAccelerator(m_hWnd, table, msg) : 0;
        }
        // Keys typed in another window, such as an editor, are offered to that window instead of
        // to the set's table.
        return focus->PreTranslateMessage(msg);
    }
    return CWnd::PreTranslateMessage(msg);
}

// ---- Host automation -------------------------------------------------------------------------------

void TVTGrp::VstAutomation(int parameter, float value)
{
    // Changes coming from the host are not echoed to it, and a parameter outside 0 to 0xFFFE is
    // ignored.
    if (fromHost == 0 && automationCallback != nullptr && automationUser != nullptr &&
        parameter >= 0 && parameter <= 0xFFFE)
        Automate(parameter, value);
}

// Tests nothing itself: callers must have checked the callback and its user data. The function
// behind the pointer received with code 123 must have exactly this signature.
void TVTGrp::Automate(int parameter, float value)
{
    reinterpret_cast<void (*)(void*, int, float)>(automationCallback)(automationUser, parameter, value);
}

void TVTGrp::VstSetParameter(int parameter, float value)
{
    // Raised while the value is applied, so that selection handling and VstAutomation do not
    // report the change back. It must be cleared on every way out, so avoid an early return in
    // between.
    fromHost = 1;
    if (parameter == kParameterSelect) {
        // The reverse of the division in SelectionChanged: 0.25 gives index 250. An index beyond
        // the chain matches no entry, and no component window becomes active.
        const int index = static_cast<int>(value * 1000.0f);
        if (doc->autoLayout != 0)
            ownedCtl->SetCurSel(index);
        int position = 0;
        for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext, ++position)
            if (position == index) {
                if (entry->m_pEditorWnd != nullptr)
                    SetActiveSubWindow(entry->m_pEditorWnd);
                break;
            }
    }
    fromHost = 0;
}

// ---- Small services -------------------------------------------------------------------------------

LRESULT TVTGrp::SetActiveSubWindow(CWnd* window)
{
    // Answers 1 only when the active window really changes. Null is ignored, so this method cannot
    // clear the field.
    if (window == nullptr || window == activeSubWindow)
        return 0;
    activeSubWindow = window;
    return 1;
}

void TVTGrp::ShowWindow(CWnd* window)
{
    if (window == nullptr || window->m_hWnd == nullptr)
        return;
    if (doc->autoLayout != 0) {
        CRect list(0, 0, 0, 0);
        if (ownedCtl->m_hWnd != nullptr)
            ownedCtl->GetWindowRect(&list);
        CRect own;
        GetWindowRect(&own);
        // The editor begins 4 pixels after the list, the width of the splitter. With a list 200
        // wide in a window 1000 wide it sits at 204 and is 796 wide.
        const int x = list.Width() + 4;
        window->MoveWindow(x, 0, own.Width() - x, own.Height(), FALSE);
    }
    window->ShowWindow(SW_SHOW);
}

void TVTGrp::RedrawEditor(VTDataList* entry)
{
    if (entry != nullptr && entry->m_pEditorWnd != nullptr)
        SendRecord(entry->m_pEditorWnd, 121);
}

void TVTGrp::Export(int kind)
{
    if (doc != nullptr)
        doc->Export(kind);
}

void TVTGrp::OnUpdateIOSHideComponentList(CCmdUI* ui) { ui->Enable(TRUE); }

void TVTGrp::ProcessOSCMessage(char**, int) {}

void TVTGrp::PlayNote(int note)
{
    if (services == nullptr)
        return;
    // Without a selection the first component decides port and channel. If it has no Synth record,
    // the program's main output and channel are used.
    VTDataList* entry = SelectedEntry();
    if (entry == nullptr)
        entry = doc->GrpBuildDataList();
    const Synth* synth = entry != nullptr ? GetSynth(entry->m_pDataFile) : nullptr;
    if (TellNoPortForNotes(*services, this, synth, synth != nullptr ? synth->m_portOut : services->MainPortOut(-1)))
        return;
    if (synth != nullptr)
        services->PlayNotePort(note, synth->m_channel, synth->m_portOut);
    else
        services->PlayNote(note, services->MainMidiChannel(-1));
}

void TVTGrp::CreateAndDistributeVTDrvParmSync()
{
    Instrument* instrument = ownedCtl->GetCurrentInstrument();
    if (instrument == nullptr || services == nullptr)
        return;
    // A component of the instrument without an entry has no data file in the set and is passed
    // over.
    for (VTComponent* component : instrument->components)
        if (component->entry != nullptr)
            services->CreateVTDrvParmSyncAndDistribute(component->entry->m_pDataFile);
}

void TVTGrp::BuildInstrumentMenuList()
{
    auto* handle = static_cast<HMENU>(VTGrpMenu(nullptr));
    if (handle == nullptr)
        return;
    CMenu menu;
    menu.Attach(handle);
    // The items of the previous call are removed first, otherwise the names would pile up each
    // time the list is rebuilt.
    for (UINT id = 2000; id <= 2050; ++id)
        menu.DeleteMenu(id, 0);  // by command
    CStringArray names;
    ownedCtl->GetInstrumentList(names);
    // With a single instrument there is nothing to choose, so the menu gets no items. Otherwise
    // 2000 is the separator and names count from 2001: three instruments take 2001 to 2003.
    if (names.GetSize() >= 2) {
        menu.AppendMenu(MF_SEPARATOR, 2000, nullptr);
        for (int i = 0; i < names.GetSize(); ++i)
            menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(2001 + i), names.GetAt(i));
    }
    // A CMenu destroys the menu it is attached to when it goes out of scope; detaching keeps the
    // set's menu alive.
    menu.Detach();
}

void TVTGrp::doPaint(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    // A background bitmap replaces all other painting, and it is drawn only with automatic layout.
    if (backgroundBitmap != nullptr) {
        if (doc->autoLayout != 0)
            backgroundBitmap->BitBlt(&dc, 0, 0, backgroundBitmap->GetWidth(), backgroundBitmap->GetHeight(), 0, 0);
        return;
    }
    int x = 0;
    if (ownedCtl->m_hWnd != nullptr && ownedCtl->IsWindowVisible()) {
        const CRect split(kGrpListWidth, 0, kGrpListWidth + kSplitter, client.bottom);
        CPen light(PS_SOLID, 1, 0xC0C0C0);
        CPen dark(PS_SOLID, 1, 0x404040);
        CPen* previous = dc.SelectObject(&light);
        dc.MoveTo(split.left, split.bottom);
        dc.LineTo(split.left, split.top);
        dc.LineTo(split.right, split.top);
        dc.SelectObject(&dark);
        dc.MoveTo(split.right - 1, split.top);
        dc.LineTo(split.right - 1, split.bottom - 1);
        dc.LineTo(split.left, split.bottom - 1);
        // The earlier pen must be back in the device context before the two local pens are
        // destroyed at the end of this block.
        dc.SelectObject(previous);
        // Shrinking by one pixel on each side keeps the light and dark edges visible, leaving 2 of
        // the 4 pixels for the grey middle.
        CRect inside = split;
        inside.DeflateRect(1, 1);
        CBrush middle(0x808080);
        dc.FillRect(&inside, &middle);
        x = kGrpListWidth + kSplitter;
    }
    VTDataList* selected = SelectedEntry();
    // The area is filled only in edit mode while no editor of the selected component covers it. It
    // begins at 0 when the list is hidden, otherwise after the splitter.
    if (editMode != 0 && (selected == nullptr || !Visible(selected->m_pEditorWnd))) {
        CRect area(x, 0, client.right, client.bottom);
        CBrush fill(0x606060);
        dc.FillRect(&area, &fill);
    }
}

BOOL TVTGrp::PreCreateWindow(CREATESTRUCT& cs)
{
    // The style is changed before the base class sees it, because the window is created from this
    // structure. Bit 0x10 ends up set and 0x08 cleared, so 0x2C becomes 0x34.
    cs.style = (cs.style & ~DWORD{0x18}) | 0x10;
    return CWnd::PreCreateWindow(cs);
}
