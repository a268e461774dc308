// The main frame's message bus: the message records it answers or routes, the MIDI and
// controller data it hands to every window, and the messages that reach the client's panes, the
// studio window and the set window, keep titles and counters and free data files.
#include <cstdio>
#include <cstring>

#include "bank/BankModule.h"
#include "collection/CutList.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Utf8.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/Recognition.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/RemoteCommands.h"
#include "shell/ShellMessages.h"
#include "shell/AppAutoUpdate.h"
#include "shell/prefs/PrefSheet.h"
#include "shell/VTApp.h"
#include "shell/ShellText.h"
#include "studio/StudioModule.h"
#include "studio/VTStudioDoc.h"

namespace {

Message* RecordOf(LPARAM lParam) { return reinterpret_cast<Message*>(lParam); }

// The record goes by address in lParam. This works because SendMessage returns after the window
// has handled the message; a posted message would arrive when the caller's record is gone.
LRESULT SendRecordMessage(CWnd* wnd, Message& record)
{
    return wnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
}

// The frame's services are gone while its panes close at the end.
bool InPluginHost(VTBasics* basics) { return basics != nullptr && basics->MainEnvironment(-1) > 0; }

// The first four letters of the file's Mac type, as OpenDocument reads them.
int KindOfMacType(DWORD type)
{
    struct Entry {
        const char* code;
        int kind;
    };
    // Each kind is the number that OpenFile takes as its second argument.
    static const Entry kTypes[] = {{"KLDA", 0}, {"KLST", 1}, {"KLDB", 2},
                                   {"KLLB", 3}, {"KLDL", 4}, {"KLDT", 5}};
    for (const Entry& entry : kTypes) {
        // The letters are packed with the first in the highest byte, so "KLDA" becomes 0x4B4C4441,
        // the order in which MacFileType's value is compared.
        const DWORD code = static_cast<DWORD>(entry.code[0]) << 24 |
                           static_cast<DWORD>(entry.code[1]) << 16 |
                           static_cast<DWORD>(entry.code[2]) << 8 | static_cast<DWORD>(entry.code[3]);
        if (code == type)
            return entry.kind;
    }
    // No match is told apart from kind 0 by -1; OpenDocument then keeps the kind its caller gave.
    return -1;
}

}  // namespace

// ---- the walks ------------------------------------------------------------------------------------

LRESULT SendRecordTo(CWnd* wnd, BYTE code, void* first, void* second, void* third)
{
    if (wnd == nullptr)
        return 0;
    // The braces zero the whole record, so a handler reads null for an argument that was not given
    // and 0 in any other field.
    Message record{};
    record.m_code = code;
    record.m_args[0] = first;
    record.m_args[1] = second;
    record.m_args[2] = third;
    return SendRecordMessage(wnd, record);
}

void PostToSetWindow(CWnd* set, WPARAM w, LPARAM l)
{
    if (set == nullptr)
        return;
    // PostMessage can fail, for instance when the queue is full. The post is tried up to eleven
    // times without a pause between; after that the message is dropped and the caller is not told.
    for (int tries = 0; tries < 11; ++tries)
        if (set->PostMessage(WM_SET_93, w, l))
            return;
}

// The plain message gives a record without arguments. The other one carries both values in swapped
// order: with w = 1 and l = 2, m_args[0] holds 2 and m_args[1] holds 1.
Message SetsChangedRecord(UINT message, WPARAM w, LPARAM l)
{
    Message record{};
    record.m_code = message == WM_FRAME_SETS_CHANGED ? kRecSetsChanged : kRecSetsChangedArg;
    if (message != WM_FRAME_SETS_CHANGED) {
        record.m_args[0] = reinterpret_cast<void*>(l);
        record.m_args[1] = reinterpret_cast<void*>(w);
    }
    return record;
}

// An action for ForEach. The windows share one record, so what one of them writes into it is seen
// by those visited later. Their answers are dropped.
void DistributeToAllWindows(CWnd* wnd, void* record)
{
    wnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(record));
}

// Sends WM_VT_CNTRL whichever of the four controller messages reached the frame; the receiver sees
// the data but not the number it came under.
void DistributeCntrlToAllWindows(CWnd* wnd, void* data)
{
    wnd->SendMessage(WM_VT_CNTRL, 0, reinterpret_cast<LPARAM>(data));
}

// The receivers only borrow the record: DistributeMidi deletes it after the walk, so a window must
// copy whatever it wants to keep.
void DistributeMIDIToAllWindows(CWnd* wnd, void* record)
{
    wnd->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(record));
}

// A test for FirstThat. Just the low byte of the answer counts, as for a function returning a
// byte-sized bool: 0x0001 is a yes, 0x0100 is a no.
bool IsBankWindowWithChildIDMatch(CWnd* wnd, void* record)
{
    return (wnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(record)) & 0xFF) != 0;
}

bool IsDrvListWindowWithChildIDMatch(CWnd* wnd, void* record)
{
    return (wnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(record)) & 0xFF) != 0;
}

// Unlike the two tests above, this one looks at the full width of the answer, so 0x0100 counts as
// a yes here.
bool isMIDIXDestination(CWnd* wnd, void* record)
{
    return wnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(record)) != 0;
}

// Compares addresses and never follows m_args[0], so a sender can ask about a pointer whose window
// may already be destroyed.
bool IsExists(CWnd* wnd, void* record) { return wnd == RecordOf(reinterpret_cast<LPARAM>(record))->m_args[0]; }

bool IsDrvListWindow(CWnd* wnd, void*)
{
    Message record{};
    record.m_code = kRecWindowKind;
    return wnd->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record)) == kKindStudio;
}

bool IsSettWindow(CWnd* wnd, void*)
{
    Message record{};
    record.m_code = kRecWindowKind;
    return wnd->SendMessage(WM_USER, 1, reinterpret_cast<LPARAM>(&record)) == kKindSet;
}

// The question goes to the first child inside the window, not to the window itself. A window
// without a child counts as a no, and the walk goes on to the next.
bool VerifyClose(CWnd* wnd, void*)
{
    CWnd* child = wnd->GetWindow(GW_CHILD);
    return child != nullptr && child->SendMessage(WM_SET_MAYCLOSE, 0, 0) != 0;
}

// Goes depth first through the whole tree below wnd, since invalidating a parent does not by
// itself repaint child windows that have their own surface.
void RecurInvalidateAllWindows(CWnd* wnd)
{
    wnd->Invalidate();
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
        RecurInvalidateAllWindows(child);
}

// Walks the siblings in order and stops at the first window the test accepts; windows after it
// never get the question. Program type 5 keeps its windows inside the client, so there the
// client's children are walked instead of the frame's own, and null is returned while the client
// has no window.
CWnd* CMainFrame::FirstThat(WindowTest test, void* record)
{
    CWnd* parent = this;
    if (m_basics->MainProgramType(-1) == 5) {
        if (m_client.m_hWnd == nullptr)
            return nullptr;
        parent = &m_client;
    }
    for (CWnd* wnd = parent->GetWindow(GW_CHILD); wnd != nullptr; wnd = wnd->GetWindow(GW_HWNDNEXT))
        if (test(wnd, record))
            return wnd;
    return nullptr;
}

void CMainFrame::ForEach(WindowAction action, void* record)
{
    if (m_basics->MainProgramType(-1) == 5) {
        if (m_client.m_hWnd == nullptr)
            return;
        for (CWnd* wnd = m_client.GetWindow(GW_CHILD); wnd != nullptr; wnd = wnd->GetWindow(GW_HWNDNEXT))
            action(wnd, record);
        return;
    }
    // Windows may close during the walk: walk a copy of the list.
    CPtrArray windows;
    for (CWnd* wnd = GetWindow(GW_CHILD); wnd != nullptr; wnd = wnd->GetWindow(GW_HWNDNEXT))
        windows.Add(wnd);
    // An earlier action may have destroyed a window further down the copy, so each pointer is
    // checked with CWndListVerify before it is used. A window opened during the walk is not in the
    // copy and is not visited.
    for (int i = 0; i < windows.GetSize(); ++i) {
        auto* wnd = static_cast<CWnd*>(windows[i]);
        if (CWndListVerify(wnd))
            action(wnd, record);
    }
}

// Sends the record to the frame itself, so the WM_USER switch in WindowProc decides by its code
// whether one window answers or all are told.
LRESULT CMainFrame::SendRecord(BYTE code, void* first, void* second, void* third)
{
    return SendRecordTo(this, code, first, second, third);
}

CWnd* CMainFrame::SetWindow() { return m_client.SetWindow(); }

// The window that answers as the studio is only a holder; its first child is what gets the studio
// messages. Null means that no studio is open, which callers also use as a test before opening
// one.
CWnd* CMainFrame::StudioChild()
{
    CWnd* holder = FirstThat(IsDrvListWindow, nullptr);
    return holder != nullptr ? holder->GetWindow(GW_CHILD) : nullptr;
}

// ---- the bus --------------------------------------------------------------------------------------

void CMainFrame::DistributeMidi(MidiInRecord* record)
{
    if (record == nullptr)
        return;
    // In echo mode 5 just the input from the chosen port is passed on; in other modes the port is
    // not looked at. With port 2 chosen, a record from port 1 skips both the windows and the dump
    // recognition but is still freed below.
    const bool echoFiltered = m_basics->MainEchoMode(-1) == 5;
    if (!echoFiltered || static_cast<int>(record->port) == m_basics->MainPortIn(-1)) {
        ForEach(DistributeMIDIToAllWindows, record);
        RecogniseSysEx(*record);
    }
    // The sender handed the record over, so it is freed here whether or not it was passed on. The
    // data buffer is deleted for SysEx alone and must go first, while the record still holds its
    // address.
    if (record->kind == kMidiInSysEx)
        delete[] record->data;
    delete record;
}

void CMainFrame::RecogniseSysEx(const MidiInRecord& record)
{
    // A reply to a request belongs to the transfer that asked for it; the preference lets
    // the user turn off taking dumps sent from the instrument.
    if (record.kind != kMidiInSysEx || record.awaited != 0 || record.data == nullptr ||
        m_basics->MainReceiveManualBulkDumps(-1) == 0)
        return;
    // The buffer starts with a four-byte length in the machine's own byte order, followed by the
    // dump. A length of 10 means that bytes 4 to 13 are the dump. Copying with memcpy avoids
    // reading an unaligned integer.
    uint32_t length = 0;
    std::memcpy(&length, record.data, sizeof length);
    if (length == 0)
        return;
    // The processor is made at the first dump that gets this far and kept for later ones.
    if (m_inputProcessor == nullptr)
        m_inputProcessor = new VTInputProcessor(this, m_basics);
    m_inputProcessor->ProcessMidiXInput(static_cast<int>(record.port), record.data + 4, length, 0);
}

void CMainFrame::SetSetTitle(const char* setName, bool synchronised)
{
    // A null or empty name leaves m_setName as it is, so a caller can change the synchronised mark
    // alone without losing the set's name from the title.
    if (setName != nullptr && setName[0] != '\0') {
        CString name(setName);
        // The extension is cut off without regard to case: "Bass.kls" becomes "Bass". The length
        // test keeps the subtraction of 4 from going below zero.
        if (name.GetLength() > 3 && EndsWithNoCase(name, ".KLS"))
            name = LeftText(name, name.GetLength() - 4);
        // A set called "New" has no name worth showing, so the stored name is cleared and the
        // title stands alone.
        m_setName = macstricmp(name, "New") == 0 ? CString() : name;
    }
    // The text is built afresh from the frame's own title rather than from what the window shows
    // now; otherwise names and marks would pile up with each call. A full result reads "Title -
    // Bass [Synchronized]".
    CString title = GetTitle();
    if (!m_setName.IsEmpty()) {
        CString joined;
        joined = FormatText("%s - %s", static_cast<const char*>(title), static_cast<const char*>(m_setName));
        title = joined;
    }
    if (synchronised)
        title += " [Synchronized]";
    SetWindowText(title);
}

// Answers 1 once the path has been passed to OpenFile, whatever became of it there, and 0 for a
// null path or one put off until start-up is over.
int CMainFrame::OpenDocument(const char* path, int kind)
{
    if (path == nullptr)
        return 0;
    // There is room for one waiting path: a second call during start-up replaces the first. The
    // kind is not kept with it, so the later opening starts from kind 0 and the file's Mac type.
    if (m_basics->MainProgramType(-1) == 5 && MainFrameStartupMode() <= 5) {
        // Opened once start-up completes (timer 1), rather than lost.
        HsCopyCut(m_pendingStartupFile, sizeof m_pendingStartupFile, path);
        if (HsDebugTraceOn())
            std::fprintf(stderr, "ZD command line load: %s\n", path);
        return 0;
    }
    // A recognised Mac type wins over the caller's kind, which is used when KindOfMacType gives
    // -1.
    const int typed = KindOfMacType(MacFileType(path));
    OpenFile(path, typed >= 0 ? typed : kind);
    return 1;
}

void CMainFrame::OpenPendingStartupFile()
{
    if (m_pendingStartupFile[0] == '\0')
        return;
    // The path is copied and the member cleared before the call. If OpenDocument finds start-up
    // still running it stores the path again, and clearing afterwards would throw that away.
    char path[sizeof m_pendingStartupFile];
    std::memcpy(path, m_pendingStartupFile, sizeof path);
    m_pendingStartupFile[0] = '\0';
    OpenDocument(path, 0);
}

void CMainFrame::TransmitFile(const char* path, int port)
{
    if (path == nullptr)
        return;
    // An extension counts only with something before it: "a.mid" has five characters and is looked
    // at, while a bare ".mid" goes to DiskTransmit like a file of unknown type.
    if (std::strlen(path) > 4) {
        if (EndsWithNoCase(path, ".mid") || EndsWithNoCase(path, ".smf")) {
            SMFTransmit(path, port);
            return;
        }
        if (EndsWithNoCase(path, ".syx")) {
            MidiXTransmit(path, port);
            return;
        }
        for (const char* ext : {".klc", ".kld", ".klg", ".kls"}) {
            if (EndsWithNoCase(path, ext)) {
                DiskDBTransmit(path, port);
                return;
            }
        }
    }
    DiskTransmit(path, port);
}

// A case that returns gives the sender its answer and ends the message. One that breaks goes on to
// CFrameWnd::WindowProc at the end, and the sender gets that answer instead, so changing a break
// to a return changes what callers see.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool plugin = InPluginHost(m_basics);
    switch (message) {
    case WM_USER: {
        Message* record = RecordOf(lParam);
        if (record == nullptr)
            break;
        switch (record->m_code) {
        case kRecOpenBank: {
            auto* file = static_cast<DataFile*>(record->m_args[2]);
            if (IsBankFile(file))
                VTBankEdit(file, nullptr, AfxGetApp(), this, nullptr);
            break;
        }
        case kRecFindBank:
            return reinterpret_cast<LRESULT>(FirstThat(IsBankWindowWithChildIDMatch, record));
        case kRecStatusText:
            if (m_statusBar != nullptr && record->m_args[0] != nullptr) {
                // The text is copied so that cutting it at the line feed does not alter the
                // sender's string. What does not fit into 128 bytes is lost.
                char text[128];
                HsCopyCut(text, sizeof text, static_cast<const char*>(record->m_args[0]));
                if (char* feed = std::strchr(text, '\n'))
                    *feed = '\0';
                SetStatusText(text);
            }
            break;
        // For these codes the answer is the address of the first window that accepted the record,
        // or 0 if none did.
        case 33: case 40: case 41: case 42: case 43: case 45: case 58: case 122: case 130:
        case 131: case 140:
            return reinterpret_cast<LRESULT>(FirstThat(IsDrvListWindowWithChildIDMatch, record));
        case kRecExists:
            return reinterpret_cast<LRESULT>(FirstThat(IsExists, record));
        // These codes are told to all the windows of the walk and answer 1, whatever the windows
        // said. Code 152 below makes the same walk but leaves the answer to the base class.
        case 48: case 68: case 105: case 141: case kRecStringList: case kRecDrvParmSync:
        case 151: case kRecPortsChanged: case 154:
            ForEach(DistributeToAllWindows, record);
            return 1;
        case 152:
            ForEach(DistributeToAllWindows, record);
            break;
        case kRecOpenStudio:
            VTInstrumentList(nullptr, this);
            break;
        case kRecCreateChild:
            MessageBox("Error 'CMainFrame::CreateChild' should never be called", nullptr, MB_OK);
            return 0;
        case kRecLoadMenu:
            return reinterpret_cast<LRESULT>(
                ::LoadMenu(GetVTExeInstance(),
                           reinterpret_cast<const char*>(static_cast<uintptr_t>(GetFrameMenuID(m_basics)))));
        case kRecScreenRect:
            // The rectangle is filled in before the walk, so a window that handles the record
            // finds the default there and can overwrite it.
            if (auto* rect = static_cast<RECT*>(record->m_args[2]))
                *rect = RECT{0, 0, GetSystemMetrics(12), GetSystemMetrics(13)};
            return reinterpret_cast<LRESULT>(FirstThat(IsDrvListWindowWithChildIDMatch, record));
        case kMsgGetBasics:
            return reinterpret_cast<LRESULT>(m_basics);
        case kMsgInitBasics:
            m_basics->InitBasics(static_cast<VTBasics*>(record->m_args[2]));
            break;
        // The walk stops at the first window that accepts, as for the codes above, but which
        // window it was is not reported to the sender.
        case 132: case 133: case 134:
            FirstThat(IsDrvListWindowWithChildIDMatch, record);
            break;
        case kRecStudioForward:
            if (m_basics->MainProgramType(-1) == 5)
                if (CWnd* studio = StudioChild())
                    studio->SendMessage(WM_USER, 0, lParam);
            break;
        case kRecFindMidiX:
            return reinterpret_cast<LRESULT>(FirstThat(isMIDIXDestination, record));
        default:
            break;
        }
        break;
    }
    case WM_VT_CNTRL: case 32770: case 32771: case WM_VT_CNTRL_LAST:
        ForEach(DistributeCntrlToAllWindows, reinterpret_cast<void*>(lParam));
        break;
    case WM_VT_MIDIIN:
        DistributeMidi(reinterpret_cast<MidiInRecord*>(lParam));
        break;
    case WM_FRAME_TOGGLEDBASE:
        m_client.DBase();
        break;
    case WM_FRAME_REMOTECOMMAND:
        DeliverRemoteCommand(*this, lParam);
        break;
    case WM_FRAME_TOGGLEMONITOR:
        m_client.VTMon();
        break;
    case WM_FRAME_PREFERENCES:
        MainSetProperties(this, m_basics, SetWindow());
        break;
    // Answers 1 as soon as one window's child gives a non-zero answer to WM_SET_MAYCLOSE, and 0 if
    // none does.
    case WM_QUERYCLOSE:
        return FirstThat(VerifyClose, nullptr) != nullptr ? 1 : 0;
    case WM_FRAME_OPENDOC:
        return OpenDocument(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam));
    case WM_FRAME_NOTHING_83:
        return 1;
    case WM_FRAME_DATAMENU:
        OnRButtonDown(0, CPoint(0, 0));
        break;
    case WM_FRAME_CLOSESPLASH:
        CloseSplashWindow();
        break;
    case WM_FRAME_GETCLIENT:
        return reinterpret_cast<LRESULT>(&m_client);
    case WM_FRAME_GETDBASE:
        if (m_client.DBaseWindow() == nullptr)
            m_client.DBase();
        return reinterpret_cast<LRESULT>(m_client.DBaseWindow());
    case WM_FRAME_TRANSMITFILE:
        TransmitFile(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam));
        break;
    case WM_FRAME_DBASE1: case 33025: case WM_FRAME_DBASE3:
        // The three numbers are shifted by the same 44, so 33025 reaches the window as 33069.
        // Renumbering one side means renumbering the other.
        if (CWnd* dbase = m_client.DBaseWindow())
            dbase->SendMessage(message + 44, wParam, lParam);
        break;
    case WM_FRAME_MESSAGEBOX:
        MessageBox(reinterpret_cast<const char*>(lParam), reinterpret_cast<const char*>(wParam), MB_OK);
        break;
    case WM_FRAME_ICON:
        // The icon would be shown as the frame's; the platform shows no window icons.
        if (wParam != 0 && !plugin)
            SetIcon(nullptr, TRUE);
        break;
    // Without a set window the answer is -1 here but 0 for WM_FRAME_SETWND82, so callers cannot
    // treat the two alike.
    case WM_FRAME_SETWND80:
        if (CWnd* set = SetWindow())
            return set->SendMessage(WM_SET_80, wParam, lParam);
        return -1;
    case WM_FRAME_SETWND82:
        if (CWnd* set = SetWindow())
            return set->SendMessage(WM_SET_82, wParam, lParam);
        return 0;
    case WM_FRAME_SETLIST_OPEN: case WM_FRAME_SETLIST_ADD:
        if (CWnd* list = m_client.SetListWindow())
            list->SendMessage(message == WM_FRAME_SETLIST_OPEN ? WM_SETLIST_OPEN : WM_SETLIST_NAMES,
                              wParam, lParam);
        break;
    case WM_FRAME_SETLIST_REFRESH:
        if (CWnd* list = m_client.SetListWindow())
            list->SendMessage(WM_SETLIST_REFRESH, 0, 0);
        break;
    case WM_FRAME_OPENFILELIST: {
        const char* ini = m_basics->GetVTIni(nullptr);
        const int count = GetPrivateProfileInt("File List", "Count", 0, ini);
        // The second limit guards against a Count larger than the file can hold: if Count says
        // 1000 and IniLineCount gives 40, the loop ends after key "39".
        for (int i = 0; i < count && i < IniLineCount(ini); ++i) {
            char key[16];
            char path[256];
            std::snprintf(key, sizeof key, "%d", i);
            GetPrivateProfileString("File List", key, "", path, sizeof path, ini);
            OpenFile(path, 0);
        }
        break;
    }
    case WM_FRAME_TITLE:
        SetSetTitle(reinterpret_cast<const char*>(lParam), wParam != 0);
        break;
    case WM_FRAME_REOPENLASTSET: {
        const char* file = m_basics->MainGetLastSetFile();
        const char* folder = m_basics->MainGetLastSetPath();
        if (file == nullptr || folder == nullptr || file[0] == '\0' || folder[0] == '\0')
            return 0;
        CString path;
        path = FormatText("%s/%s", folder, file);
        // A set that has since been moved or deleted gives a quiet 0 instead of being passed to
        // OpenFile.
        if (!TFileName(path).Exists())
            return 0;
        return OpenFile(path, 0);
    }
    case WM_FRAME_NOTHING_56:
        return 0;
    case WM_FRAME_SETWND93:
        PostToSetWindow(SetWindow(), wParam, lParam);
        break;
    case WM_FRAME_SETS_CHANGED:
    case WM_FRAME_SETS_CHANGED_ARG: {
        Message record = SetsChangedRecord(message, wParam, lParam);
        ForEach(DistributeToAllWindows, &record);
        break;
    }
    case WM_FRAME_NOTHING_42:
        return -1;
    case WM_FRAME_SYNCHRONIZE:
        m_client.SendMessage(WM_CLIENT_SYNCHRONIZE, 0, 0);
        break;
    case WM_FRAME_OPENEDBYUSER:
        return m_client.SendMessage(WM_CLIENT_OPENEDBYUSER, 0, 0);
    case WM_FRAME_CLIENT79: case WM_FRAME_CLIENT80: case WM_FRAME_CLIENT82: case WM_FRAME_TOGGLEPANE:
    case WM_FRAME_CLIENT84: {
        // The frame's numbers are translated into the client's, with both parameters unchanged.
        // The last branch stands for WM_FRAME_CLIENT84, so a case added to the list above needs
        // its own branch here.
        const UINT forwarded = message == WM_FRAME_CLIENT79   ? WM_CLIENT_DBASE71
                               : message == WM_FRAME_CLIENT80 ? WM_CLIENT_DBASE72
                               : message == WM_FRAME_CLIENT82 ? WM_CLIENT_DBASE73
                               : message == WM_FRAME_TOGGLEPANE ? WM_CLIENT_TOGGLEPANE
                                                                : WM_CLIENT_SETLIST72;
        m_client.SendMessage(forwarded, wParam, lParam);
        break;
    }
    case WM_FRAME_PANEVISIBLE:
        return m_client.SendMessage(WM_CLIENT_PANEVISIBLE, wParam, lParam);
    case WM_FRAME_VERSIONCHECK:
        if (!plugin) {
            AppAutoUpdate update(m_basics, false);
            update.Run();
        }
        break;
    case WM_FRAME_VERSIONFIELD:
        // The record the last check fetched; asking fetches nothing.
        return AppAutoUpdate::LastParmValue(static_cast<int>(wParam));
    case WM_FRAME_NEWAPPVAR:
        return GetAppVarGUID();
    case WM_FRAME_GETAPPVAR:
        // The cast through int32_t keeps the sign when LRESULT is 64 bits wide: a stored
        // 0xFFFFFFFF comes back as -1 and not as 4294967295.
        return static_cast<LRESULT>(static_cast<int32_t>(GetAppVar(static_cast<DWORD>(wParam))));
    case WM_FRAME_SETAPPVAR:
        SetAppVar(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        break;
    case WM_FRAME_GETSETWND:
        if (CWnd* set = SetWindow())
            return reinterpret_cast<LRESULT>(set);
        break;
    case WM_FRAME_BUSY:
        // A counter rather than a flag, so busy stretches can nest: two starts and one end leave
        // 1. An end without a start is ignored, which keeps the count from going negative.
        if (wParam != 0)
            ++m_busyCount;
        else if (m_busyCount > 0)
            --m_busyCount;
        break;
    case WM_FRAME_GETBUSY:
        return m_busyCount;
    case WM_FRAME_IMPORTFILE:
        if (CWnd* studio = StudioChild())
            studio->SendMessage(32993, static_cast<WPARAM>(lParam), 0);
        break;
    case WM_FRAME_HOLDOFF:
        if (CWnd* studio = StudioChild())
            studio->SendMessage(32994, wParam, lParam);
        break;
    case WM_FRAME_STRINGLIST: {
        auto* strings = reinterpret_cast<CStringArray*>(lParam);
        // The array must have been made with new and belongs to this case: it is deleted once the
        // windows have been told, so a window has to copy the strings it wants to keep.
        SendRecord(kRecStringList, strings, reinterpret_cast<void*>(wParam));
        delete strings;
        break;
    }
    case WM_FRAME_GETTARGET:
        return reinterpret_cast<LRESULT>(m_currentTarget);
    case WM_FRAME_SETTARGET:
        m_currentTarget = reinterpret_cast<CWnd*>(lParam);
        break;
    case WM_FRAME_DATAFILEFREED:
        // The freed file is known by its address alone, which is compared and not followed.
        // Without this step m_currentTarget would go on pointing at freed memory.
        if (lParam != 0 && reinterpret_cast<CWnd*>(lParam) == m_currentTarget)
            SendMessage(WM_FRAME_SETTARGET, 0, 0);
        break;
    case WM_FRAME_HASDRIVER:
        // Id 0 is never a driver. Inside a plug-in host the answer is 1 for any other id, without
        // asking StudioDoc.
        if (wParam == 0)
            return 0;
        if (plugin)
            return 1;
        return StudioDoc.GetDriverWithID(static_cast<int>(wParam)) != nullptr ? 1 : 0;
    case WM_FRAME_INSTRUMENTCOUNT:
        if (plugin)
            return 1;
        return StudioDoc.GetInstrumentCount(reinterpret_cast<const char*>(lParam));
    case WM_FRAME_STUDIO66:
        if (!plugin)
            if (CWnd* studio = StudioChild())
                return studio->SendMessage(33066, wParam, lParam);
        return 0;
    case WM_FRAME_ADDDATAFILE: {
        Message record{};
        record.m_code = kRecAddDataFile;
        ForEach(DistributeToAllWindows, &record);
        break;
    }
    case WM_FRAME_PORTSCHANGED:
        UpdateMidiPortsStatusChanged();
        break;
    case WM_FRAME_GETSTUDIO:
        return reinterpret_cast<LRESULT>(StudioChild());
    case WM_FRAME_NEWSETDOC: {
        auto* list = reinterpret_cast<VTDataList*>(lParam);
        VTGrpDoc* doc = CreateVTGrpDoc(m_basics->m_ownerWnd);
        // The sender gives up the list with this message. If no document can be made, the list and
        // its files are freed here, so after an answer of 0 the sender must not touch them.
        if (doc == nullptr) {
            FreeListAndFiles(list);
            return 0;
        }
        doc->Add(list);
        return reinterpret_cast<LRESULT>(doc);
    }
    case WM_FRAME_CLIPBOARD:
        SetDBaseClipboard(reinterpret_cast<CPtrArray*>(lParam));
        break;
    case WM_FRAME_STUDIO76:
        if (CWnd* studio = reinterpret_cast<CWnd*>(SendMessage(WM_FRAME_GETSTUDIO, 0, 0)))
            studio->SendMessage(33076, wParam, lParam);
        break;
    case WM_FRAME_OPENSTUDIO:
        if (StudioChild() == nullptr)
            VTInstrumentList(nullptr, this);
        break;
    case WM_FRAME_STUDIO83:
        if (CWnd* studio = StudioChild())
            studio->SendMessage(33083, 0, lParam);
        break;
    case WM_FRAME_STUDIO86:
        if (CWnd* studio = StudioChild())
            return studio->SendMessage(33086, wParam, 0);
        return 0;
    case WM_FRAME_RECORD:
        // One code goes straight to StudioDoc and reaches no window. Others become a record with
        // lParam as its first argument; the code is cut to a byte, so values must stay below 256.
        if (wParam == kSentDataFileCode)
            StudioDoc.SentDataFile(reinterpret_cast<DataFile*>(lParam));
        else
            SendRecord(static_cast<BYTE>(wParam), reinterpret_cast<void*>(lParam));
        break;
    case WM_FRAME_STUDIO87:
        if (CWnd* studio = StudioChild())
            return studio->SendMessage(33087, wParam, lParam);
        break;
    // The sender's pointer is dead after this message, so anything still needed from the file must
    // be read first.
    case WM_FRAME_FREEDATAFILE:
        ::FreeDataFile(reinterpret_cast<DataFile*>(lParam));
        break;
    case WM_FRAME_EDITORSCHANGED:
        // Looked at once the opening has ended and the editor stands where it goes.
        if (m_client.m_hWnd != nullptr && !m_client.ReadyTold())
            m_client.PostMessage(WM_CLIENT_READYCHECK, 0, 0);
        break;
    default:
        break;
    }
    return CFrameWnd::WindowProc(message, wParam, lParam);
}
