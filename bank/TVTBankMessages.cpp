// TVTBankWindow: the window procedure, its private messages and message-record sub-codes, the
// remote commands and the quick menu.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "bank/BankOpsSupport.h"
#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "studio/StudioSupport.h"

namespace {

using bankops::kRecordFlagOffset;
// A record that comes with this message must have been allocated with malloc, because the window
// procedure calls free on it once it has been handled.
constexpr UINT kRecordPosted = 32777;

// Arguments are pointer-sized slots that can also carry plain numbers. Callers cast or mask the
// result down to the width they expect.
intptr_t ArgInt(const Message* record, int i) { return reinterpret_cast<intptr_t>(record->m_args[i]); }

// The flag word is written through its byte offset in the record, and memcpy keeps that valid
// whatever the alignment of the offset.
void SetFlagWord(Message* record, DWORD flags)
{
    std::memcpy(reinterpret_cast<BYTE*>(record) + kRecordFlagOffset, &flags, sizeof flags);
}

// Remote commands that only run a command of the window, when their argument is not 0.
struct Trigger {
    // Compared without regard to case, unlike the "ID" part of a remote command, which must match
    // exactly.
    const char* word;
    UINT command;
};
// Two words may share one command, as Send and Transmit do. ProcessOSCMessage tests its own words
// such as Select, Audition and Edit before it comes here, so an entry with one of those words
// would not be reached.
constexpr Trigger kTriggers[] = {
    {"SelectAll", bankcmd::kSelectAll},   {"DeselectAll", bankcmd::kDeselectAll},
    {"UnselectAll", bankcmd::kDeselectAll}, {"Copy", bankcmd::kCopy},
    {"Swap", bankcmd::kSwap},             {"Paste", bankcmd::kPaste},
    {"Clear", bankcmd::kClear},           {"Restore", bankcmd::kRestore},
    {"Mix", bankcmd::kMix},               {"MixAll", bankcmd::kMixAll},
    {"Blend", bankcmd::kBlend},           {"Gen4", bankcmd::kGenerate},
    {"Morph", bankcmd::kMorph},           {"Sort", bankcmd::kSort},
    {"RotateUp", bankcmd::kRotateUp},     {"RotateDown", bankcmd::kRotateDown},
    {"Invert", bankcmd::kInvert},         {"Chord", bankcmd::kTonesChord},
    {"Sequence", bankcmd::kTonesSequence}, {"Transmit", bankcmd::kTransmit},
    {"Send", bankcmd::kTransmit},         {"Receive", bankcmd::kGet},
    {"Get", bankcmd::kGet},
};

}  // namespace

// ---- Window procedure ---------------------------------------------------------------------------

bool TVTBankWindow::LeavesWidgetsAlone(UINT message, WPARAM wParam)
{
    // Answers true for messages that can be handled while the widgets are still unmade. A message
    // not listed here makes WindowProc build them first, so a new message needs an entry only if
    // its handling does without them.
    switch (message) {
    // Hiding the window needs no widgets; showing it, with wParam not 0, builds them.
    case WM_SHOWWINDOW: return wParam == 0;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_MOVE:
    case WM_SIZE:
    case WM_PAINT:
    case WM_CLOSE:
    case WM_QUERYCLOSE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_MDIACTIVATE:
    case WM_UPDATE_CMDUI:
    // The document's answers: modified, saved, its file, the parameter reads and writes.
    case 32972:
    case 32977:
    case 33010:
    case 33012:
    case 33013:
    case 33015:
    case 33019:
    case 33021:
    case 33027:
    case 33029: return true;
    default: return false;
    }
}

LRESULT TVTBankWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // This runs before the dispatch so that the cases below find the widgets made. A handler for
    // one of the listed messages can't count on that and has to test what it uses.
    if (widgetsDeferred && !LeavesWidgetsAlone(message, wParam))
        MakeDeferredWidgets();
    switch (message) {
    case WM_COMMAND:
        // While the help state is on, a command with 102 in its high word only switches that state
        // off. Returning 0 here keeps the command itself from being carried out.
        if ((wParam >> 16) == 102 && basics != nullptr && basics->MainHelpState(-1) != 0) {
            basics->MainHelpState(0);
            return 0;
        }
        break;
    case WM_CONTEXTMENU: {
        POINT cursor{};
        GetCursorPos(&cursor);
        CRect gridRect;
        // Only a click over the grid opens the quick menu. Elsewhere the message goes on to CWnd,
        // since WM_CONTEXTMENU lies below WM_USER and so skips the document.
        if (grid.m_hWnd != nullptr) {
            grid.GetWindowRect(&gridRect);
            if (gridRect.PtInRect(cursor)) {
                QuickMenu();
                return 1;
            }
        }
        break;
    }
    case WM_USER: {
        bool handled = false;
        // When OnRecord clears handled, its result is dropped and the record goes on to
        // CWnd::WindowProc. The hand-over to the document further down takes only messages above
        // WM_USER, so it doesn't see such records.
        const LRESULT result = OnRecord(reinterpret_cast<Message*>(lParam), wParam, lParam, &handled);
        if (handled)
            return result;
        break;
    }
    case 32769:
    case 32770:
    case 32771:
    case 32772:
    case 32774: return doc->SendMessage(static_cast<int>(message), wParam, lParam);
    case kRecordPosted: {
        auto* record = reinterpret_cast<Message*>(lParam);
        // SendMessage returns only after the record has been handled, so it can be freed right
        // after. No handler may keep a pointer to a record that came this way.
        const LRESULT result = SendMessage(WM_USER, wParam, lParam);
        std::free(record);
        return result;
    }
    case 32972: return ::BankDispNumsCalc(synth);
    case 32977: return CanClose();
    case 33007:
        return editPane != nullptr ? editPane->SendMessage(message, wParam, lParam) : 0;
    case 33015: return reinterpret_cast<LRESULT>(doc->nameBuffers);
    case 33019: return 0;
    case 33020:
    case 33023:
        if (editPane != nullptr && editPane->SendMessage(33010) != 0) {
            RunCommand(bankcmd::kEditMode);
            if (DFXtra* xtra = GetXtra(dataFile))
                xtra->m_collectionFlag = 1;
        }
        return 0;
    case 33021: return 0;
    // A window that drops a patch here sends this first, so that the patch under the pointer
    // becomes the only selected one. If the pointer is outside the grid or on no patch, the
    // selection stays as it was.
    case 33022: {
        POINT cursor{};
        GetCursorPos(&cursor);
        if (grid.m_hWnd != nullptr) {
            grid.ScreenToClient(&cursor);
            CRect client;
            grid.GetClientRect(&client);
            if (client.PtInRect(cursor)) {
                const int patch = grid.HitTest(cursor);
                if (patch >= 0) {
                    // Index -1 addresses the whole list, so this clears the old selection before
                    // the one patch is set. AssignBankStat must follow, as bankStat is what later
                    // moves read.
                    grid.SetSel(-1, 0);
                    grid.SetSel(patch, 1);
                    AssignBankStat();
                }
            }
        }
        return 0;
    }
    case 33024: doc->DisplayParentChildLine(static_cast<int>(wParam)); return 0;
    case 33025: {
        const int n = static_cast<int>(wParam);
        // With lParam set, an undefined patch is refused and the selection stays untouched. With
        // lParam 0 the patch is selected whether or not it is defined.
        if (lParam != 0) {
            if (!IsDefined(n))
                return 0;
            grid.SetSel(-1, 0);
            grid.SetSel(n, 1);
            RealListBoxSelChange();
        } else {
            grid.SetSel(-1, 0);
            grid.SetSel(n, 1);
            ListBoxSelChange();
        }
        // The test makes this a one-way switch: a window already in edit mode is left in it.
        if (doc->editMode == 0)
            doEditMode();
        return 0;
    }
    case kGridClicked:
        if (InSet() && setWnd != nullptr)
            setWnd->SendMessage(33090, 0, reinterpret_cast<LPARAM>(this));
        return 0;
    case kGridChar: OnChar(static_cast<UINT>(wParam & 0xFFFF)); return 0;
    case kGridSelChanged:
    case kGridDblClk:
        // The grid's reports go on through the document, as other windows' requests do.
        return doc->SendMessage(static_cast<int>(message), wParam, lParam);
    case 33199:
    case 33200:
    case 33201:
    case 33203:
        // All four reports end the busy state and refresh the selection. 33203 does no more than
        // that, while the other three first hand over the file in lParam.
        busy = 0;
        if (message == 33200)
            AuditionNewBank(reinterpret_cast<DataFile*>(lParam), reinterpret_cast<const char*>(wParam));
        else if (message == 33199)
            OpenNewBank(reinterpret_cast<DataFile*>(lParam));
        else if (message == 33201)
            OpenNewPatch(reinterpret_cast<DataFile*>(lParam));
        ListBoxSelChange();
        // 33202 may have asked for closing while a result was still awaited, and this is where it
        // takes place. After 33200 or 33203 the window stays open. Closing comes last because
        // nothing here may use the window afterwards.
        if (closeAfterResult != 0 && (message == 33199 || message == 33201))
            CloseFrame();
        return 0;
    case 33202: closeAfterResult = 1; return 0;
    case 33204:
        generateRequested = 1;
        doVTBankGen4();
        GridSetFocus();
        return 0;
    case bankcmd::kMsgWatchSyncList:
        WatchSyncList();
        return 0;
    default: break;
    }
    // The counter breaks a loop: a message the document hands back arrives here again with the
    // count at 1 and falls through to CWnd::WindowProc. Without it the two would pass the message
    // to and fro without end.
    if (message > WM_USER && m_toDocument == 0) {
        // What the document does not handle it hands back; that takes the default processing.
        ++m_toDocument;
        const LRESULT result = doc->SendMessage(static_cast<int>(message), wParam, lParam);
        --m_toDocument;
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- Message-record sub-codes -------------------------------------------------------------------

LRESULT TVTBankWindow::OnRecord(Message* record, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    // A null record counts as handled, since handled was set before this test.
    if (record == nullptr)
        return 0;
    const unsigned count = PatchCount();
    // Some codes are negative, such as -115, which is the byte 141. The cast makes them match
    // their case labels whether or not the field's own type is signed.
    switch (static_cast<signed char>(record->m_code)) {
    case 2: UpdateWindowText(); return 1;
    case 4: CloseFrame(); return 1;
    case 7:
    case 24: return 0;
    case 8:
        record->m_sequence = reinterpret_cast<intptr_t>(sequence);
        record->m_value = reinterpret_cast<intptr_t>(seqTrack);
        return 1;
    case 31: {
        const auto type = static_cast<WORD>(ArgInt(record, 0));
        const auto n = static_cast<unsigned>(ArgInt(record, 2) & 0xFFFF);
        auto* out = static_cast<char*>(record->m_args[1]);
        // Argument 0 holds the instrument id, argument 1 the output buffer and argument 2 the
        // zero-based patch index. A record meant for another instrument gets 0 and its buffer
        // stays as it was.
        if (synth == nullptr || type != synth->m_instrumentId || n >= count || out == nullptr)
            return 0;
        char number[32] = {};
        MakeNumberStr(synth, number, sizeof number, static_cast<int>(n));
        char name[80] = {};
        // GetPatchName takes patch numbers, not indexes. With m_indexBase 1, index 0 is asked for
        // as number 1.
        doc->GetPatchName(name, static_cast<int>(n) + synth->m_indexBase);
        // The record carries no buffer size, so the sender must provide 256 bytes.
        std::snprintf(out, 256, "%s %s", number, name);
        return 1;
    }
    case '"':
        // With wParam 1 only the kind is wanted and no argument is filled in; WindowKind asks this
        // way. Otherwise argument 1 returns the window that would take the drop.
        if (wParam == 1)
            return kKindBank;
        if (!InSet() && editPane != nullptr && editPane->IsWindowVisible() &&
            ArgInt(record, 0) != -1) {
            POINT cursor{};
            GetCursorPos(&cursor);
            CRect pane;
            editPane->GetWindowRect(&pane);
            // Left and top are enough to tell the pane from the grid, because SetSplitPos
            // stretches the pane to the right and bottom edges of the window.
            if (cursor.x >= pane.left && cursor.y >= pane.top) {
                record->m_args[1] = editPane;
                return kKindEditor;
            }
        }
        record->m_args[1] = this;
        return kKindBank;
    case '#': return doc->KLMessage_MoveTo(record);
    case ',':
        // Either buffer may be null when the sender wants just the other part, and each must hold
        // 256 bytes. Clearing handled afterwards lets the default processing see the record too.
        if (record->m_args[0] != nullptr)
            std::snprintf(static_cast<char*>(record->m_args[0]), 256, "%s", doc->fileRecord.folder);
        if (record->m_args[1] != nullptr)
            std::snprintf(static_cast<char*>(record->m_args[1]), 256, "%s", doc->fileRecord.fileName);
        *handled = false;
        return 0;
    case '1':
        // The instrument id goes back in argument 2 and the flag word tells whether the bank is in
        // a set. The result itself is the set window, which SetWindowOf relies on.
        record->m_args[2] = bankops::Value(synth != nullptr ? synth->m_instrumentId : 0);
        SetFlagWord(record, InSet() ? 1 : 0);
        return reinterpret_cast<LRESULT>(setWnd);
    case '3':
        // The test for null keeps a record with an empty argument from matching a bank that has no
        // set file.
        if (record->m_args[0] == setDataFile && setDataFile != nullptr)
            return reinterpret_cast<LRESULT>(this);
        *handled = false;
        return 0;
    case '4':
        if (record->m_args[1] == nullptr)
            return 0;
        // The number in argument 0 already includes m_indexBase. Code '5' returns its matches in
        // the same numbering and code '7' accepts it.
        return doc->GetPatchName(static_cast<char*>(record->m_args[1]),
                                 static_cast<int>(ArgInt(record, 0)))
                   ? 1
                   : 0;
    case '5': {
        const auto* wanted = static_cast<const char*>(record->m_args[0]);
        if (wanted == nullptr || synth == nullptr)
            return 0;
        // The search runs upward and compares case, so of several patches with the same name the
        // lowest one is returned.
        for (unsigned i = 0; i < count; ++i) {
            char name[80] = {};
            const int number = static_cast<int>(i) + synth->m_indexBase;
            if (doc->GetPatchName(name, number) && std::strcmp(name, wanted) == 0) {
                record->m_args[1] = bankops::Value(number);
                return 1;
            }
        }
        return 0;
    }
    case '7': {
        if (record->m_args[0] == nullptr || synth == nullptr)
            return -1;
        // Here argument 0 points to a 32-bit number instead of holding it, so the pointer must
        // stay valid during the call.
        int32_t number = 0;
        std::memcpy(&number, record->m_args[0], sizeof number);
        // Turns the number back into an index: with m_indexBase 1, number 5 is patch 4. The range
        // test has to come after this, as a number below the base becomes negative.
        const int patch = number - synth->m_indexBase;
        if (patch < 0 || static_cast<unsigned>(patch) >= count || !IsDefined(patch))
            return -1;
        // Read before argument 2 is overwritten with -1 below. A sender that tries several targets
        // therefore has to set the argument again for each one.
        auto* target = static_cast<CWnd*>(record->m_args[2]);
        *bankStat = BankStat{};
        // The selection is replaced in bankStat alone and the grid keeps its highlighting. That
        // suffices because doMoveTo takes the patches to move from bankStat->bits.
        bankStat->selected = 1;
        bankStat->first = bankStat->last = static_cast<WORD>(patch);
        bankStat->count = 1;
        bankops::SetBitOf(bankStat->bits, static_cast<unsigned>(patch), true);
        record->m_args[2] = reinterpret_cast<void*>(-1);
        const int result = doMoveTo(target, 0, nullptr, 0, false, false);
        // Another subsystem's window may answer as a bank without being one.
        if (auto* bank = dynamic_cast<TVTBank*>(target); result >= 0 && bank != nullptr)
            bank->BankBackground(true);
        return result;
    }
    case '8': skipSaveQuery = 1; *handled = false; return 0;
    case ';':
        OnMDIActivate(record->m_args[1] != nullptr, static_cast<CWnd*>(record->m_args[0]));
        return 1;
    case 'F':
        // A bank with no file name, or still named "New" in any case, is not saved here. The
        // record goes on to the default processing either way.
        if (doc->fileRecord.fileName[0] != 0 && strcasecmp(doc->fileRecord.fileName, "New") != 0)
            doFileSave(false);
        *handled = false;
        return 0;
    case 'a': return synth != nullptr ? synth->m_driverIndex : 0;
    case 'i': {
        const auto* name = static_cast<const char*>(record->m_args[2]);
        if (name != nullptr && synth != nullptr && std::strcmp(name, doc->GetUnitMake()) == 0)
            studio::SetSysExChannel(synth, static_cast<BYTE>(ArgInt(record, 0)));
        *handled = false;
        return 0;
    }
    case 'k': return synth != nullptr ? synth->m_romData : 0;
    case 'x': return doc->KLBankFromEdit(record, wParam);
    case 'y': grid.Refresh(); *handled = false; return 0;
    case '{':
        // The host's callback and its user data, kept as the pointers they are.
        doc->automationCallback = reinterpret_cast<BankAutomationCallback>(record->m_args[0]);
        doc->automationUser = record->m_args[2];
        *handled = false;
        return 0;
    case -115: {
        // While the document is receiving, the frame keeps its present state.
        if (doc->receiving != 0)
            return 0;
        auto* names = static_cast<CStringArray*>(record->m_args[0]);
        auto* numbers = static_cast<CDWordArray*>(record->m_args[1]);
        const DFXtra* xtra = GetXtra(dataFile);
        bool shown = false;
        // The two lists are read in parallel up to the shorter one. The bank counts as listed only
        // if make and instance match at the same position.
        for (int i = 0; names != nullptr && numbers != nullptr && xtra != nullptr &&
                        i < names->GetSize() && i < numbers->GetSize();
             ++i)
            shown = shown || ((*names)[i] == doc->GetUnitMake() && (*numbers)[i] == xtra->m_instance);
        // 4 and 6 are the Win32 values for showing a window without activating it and for
        // minimizing it. A frame that is also notifyWnd is left alone, because it holds more than
        // this bank.
        if (CWnd* frame = GetParentFrame(); frame != nullptr && frame != notifyWnd)
            frame->ShowWindow(shown ? 4 : 6);
        return 0;
    }
    // Arms the window as a destination and -104 disarms it. isMIDIXDestination answers 0 as long
    // as it is not armed.
    case -109: midixDestination = 1; return 0;
    case -104: midixDestination = 0; return 0;
    case -108: return isMIDIXDestination(record);
    case -107:
        return ProcessOSCMessage(static_cast<CStringArray*>(record->m_args[0]),
                                 static_cast<int>(ArgInt(record, 1)));
    case -106:
        if (basics != nullptr)
            basics->ApplyVTDrvParmSync(dataFile, static_cast<VTDrvParmSync*>(record->m_args[0]));
        UpdateWindowText();
        return 0;
    case -103:
    case -100: return doc->SendMessage(WM_USER, wParam, lParam);
    case -101: {
        auto* list = static_cast<CPtrArray*>(record->m_args[0]);
        LRESULT result = 0;
        // Each file travels in a '#' record of its own. The sender gets only the answer for the
        // last file, or 0 if the list is null or empty.
        for (int i = 0; list != nullptr && i < list->GetSize(); ++i) {
            Message move = NewRecord('#');
            move.m_args[0] = (*list)[i];
            result = doc->KLMessage_MoveTo(&move);
        }
        return result;
    }
    default:
        *handled = false;
        return 0;
    }
}

LRESULT TVTBankWindow::isMIDIXDestination(Message* record)
{
    // Argument 1 brings in the make to compare and takes back the data file, so all the tests have
    // to be finished before the arguments are overwritten.
    if (midixDestination == 0 || synth == nullptr ||
        static_cast<WORD>(ArgInt(record, 0)) != synth->m_instrumentId ||
        record->m_args[1] == nullptr ||
        std::strcmp(static_cast<const char*>(record->m_args[1]), doc->GetUnitMake()) != 0)
        return 0;
    record->m_args[1] = dataFile;
    record->m_args[2] = this;
    doc->midixDestination = 1;
    return 1;
}

// ---- Remote commands ----------------------------------------------------------------------------

bool TVTBankWindow::SelectEntry(int n)
{
    // The range test also keeps out -1, which SetSel would take as the whole list. bankStat isn't
    // refreshed here, so callers go on with ListBoxSelChange.
    if (n < 0 || static_cast<unsigned>(n) >= PatchCount())
        return false;
    grid.SetSel(-1, 0);
    grid.SetSel(n, 1);
    return true;
}

LRESULT TVTBankWindow::ProcessOSCMessage(CStringArray* parts, int argument)
{
    // 0 means the command was not for this bank. Once the id has matched the answer is 1, even if
    // the entry is refused or the word is unknown.
    if (parts == nullptr || parts->GetSize() < 2 || synth == nullptr)
        return 0;
    char id[16];
    // For instrument id 7 the first part must read exactly "ID7".
    std::snprintf(id, sizeof id, "ID%d", synth->m_instrumentId);
    if (std::strcmp((*parts)[0], id) != 0)
        return 0;
    const char* word = (*parts)[1];
    if (strcasecmp(word, "Select") == 0 || strcasecmp(word, "Unselect") == 0) {
        const bool select = strcasecmp(word, "Select") == 0;
        if (!doc->RemoteEntryCheck(select ? "Select" : "Unselect", argument))
            return 1;
        // A negative argument that passes the check is turned into -1, so the command applies to
        // the whole list.
        grid.SetSel(argument < 0 ? -1 : argument, select ? 1 : 0);
        ListBoxSelChange();
        return 1;
    }
    if (strcasecmp(word, "Audition") == 0) {
        // The argument works as a switch, and 0 does nothing. bankStat->first names a patch only
        // while something is selected, hence the second test.
        if (argument != 0 && bankStat->selected != 0)
            doc->BankOut(bankStat->first, false);
        return 1;
    }
    if (strcasecmp(word, "AuditionEntry") == 0) {
        if (doc->RemoteEntryCheck("Audition", argument))
            doc->BankOut(argument, false);
        return 1;
    }
    if (strcasecmp(word, "ClearEntry") == 0 || strcasecmp(word, "RestoreEntry") == 0) {
        const bool clear = strcasecmp(word, "ClearEntry") == 0;
        if (!doc->RemoteEntryCheck(clear ? "Clear" : "Restore", argument))
            return 1;
        // The command run below works on the selection, so the entry is selected first and
        // ListBoxSelChange brings the window's state in line with it.
        SelectEntry(argument);
        ListBoxSelChange();
        RunCommand(clear ? bankcmd::kClear : bankcmd::kRestore);
        return 1;
    }
    if (strcasecmp(word, "Edit") == 0) {
        if (argument != 0)
            ListBoxDblClk();
        return 1;
    }
    if (strcasecmp(word, "EditEntry") == 0) {
        if (!doc->RemoteEntryCheck("Edit", argument))
            return 1;
        SelectEntry(argument);
        ListBoxSelChange();
        ListBoxDblClk();
        return 1;
    }
    for (const Trigger& trigger : kTriggers) {
        if (strcasecmp(word, trigger.word) != 0)
            continue;
        if (argument != 0)
            SendMessage(WM_COMMAND, trigger.command, 0);
        return 1;
    }
    char text[200];
    std::snprintf(text, sizeof text, "OSC Error: Unknown cmd for patch editor = %s", word);
    if (basics != nullptr)
        basics->MonitorMsg(text);
    return 1;
}

// ---- Quick menu ---------------------------------------------------------------------------------

void TVTBankWindow::QuickMenu()
{
    const bool program5 = basics != nullptr && basics->MainProgramType(-1) == 5;
    if (!program5)
        if (CWnd* frame = GetParentFrame())
            frame->BringWindowToTop();
    CMenu bar;
    const HMODULE previous = AfxGetResourceHandle();
    // The resource handle is switched only for LoadMenu and put back before the result is looked
    // at, so a failed load leaves it restored as well.
    AfxSetResourceHandle(VTBankInstance());
    const BOOL loaded = bar.LoadMenu(VTBankGetMenuID(basics));
    AfxSetResourceHandle(previous);
    if (!loaded)
        return;
    // The submenu belongs to bar, which has to live until TrackPopupMenu has returned.
    CMenu* menu = bar.GetSubMenu(0);
    if (menu == nullptr)
        return;
    char type[16] = {};
    // The precision stops reading after 12 characters, so the field needs no terminator within
    // them.
    if (synth != nullptr)
        std::snprintf(type, sizeof type, "%.12s", synth->m_dataType);
    char send[200];
    if (program5)
        std::snprintf(send, sizeof send, "Send %s to Instrument", type);
    else
        std::snprintf(send, sizeof send, "Send %s %s to Instrument", doc->GetUnitMake(), type);
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, bankcmd::kTransmit, send);
    if (synth != nullptr && synth->m_usesPatchBits != 0)
        menu->AppendMenu(MF_STRING, bankcmd::kSendSelected, "Transmit selected elements in Bank");
    menu->AppendMenu(MF_STRING, bankcmd::kGet, "Test");
    menu->AppendMenu(MF_SEPARATOR);
    char text[200];
    std::snprintf(text, sizeof text, "Open %s", type);
    menu->AppendMenu(MF_STRING, bankcmd::kOpenInto, text);
    std::snprintf(text, sizeof text, "Save %s As...", type);
    menu->AppendMenu(MF_STRING, bankcmd::kSaveCopy, text);
    // This comes after the last AppendMenu so that the items added above can be removed as well.
    if (program5 && basics != nullptr) {
        char section[] = "Bank Menu Remove";
        basics->RemoveMenuItems(section, menu);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    menu->TrackPopupMenu(0, cursor.x, cursor.y, this);
    // Posting an empty message after TrackPopupMenu is the usual Win32 way to let the message
    // queue turn over once the menu is gone.
    PostMessage(0);
}
