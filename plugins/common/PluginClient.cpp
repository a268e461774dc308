// The plug-in client window (see PluginClient.h).
#include "plugins/common/PluginClient.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "midi/InAMidi.h"
#include "midi/OtAMidi.h"
#include "plugins/common/HostAddin.h"
#include "plugins/common/PluginApp.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "shell/prefs/PrefSheet.h"
#include "studio/VTStudioDoc.h"

namespace {

// Acts as the frame window of the editor inside a host: it owns an inner client window, m_client,
// whose children are the set, list and bank windows, and it stands between them and the host
// add-in. Its window procedure sorts messages: records go to OnRecord, MIDI input to OnMidiIn, and
// the others are answered here, passed to the inner client, the set window or the add-in, or
// handed to a host callback. Creation and closing mirror each other, attaching and detaching the
// document under the add-in lock. SetPluginHost belongs before creation, which takes the sizes and
// the document from the add-in.
constexpr COLORREF kBackground = 0x808080;
constexpr COLORREF kNoticeColour = 0x000000;
constexpr int kTransparent = 1;
constexpr DWORD kClientStyle = 0x53;
constexpr UINT kClientId = 1;
// In this echo mode the child windows get input from the main port only.
constexpr int kEchoMainPortOnly = 5;

LRESULT Answer(void* pointer) { return reinterpret_cast<LRESULT>(pointer); }

// Serves FirstThat as a test that also does the work: each child is sent the record in turn until
// one answers with something other than 0.
bool AnswersRecord(CWnd* child, void* record)
{
    return child->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(record)) != 0;
}

// The sender packs a 32-bit float into the low half of the LPARAM, so 0x3F800000 comes out as 1.0.
// Copying the bytes keeps the bit pattern, where a cast would convert the integer's value.
float FloatOfBits(LPARAM bits)
{
    const auto word = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

}  // namespace

TonevaultPluginClient::TonevaultPluginClient() : m_client(this)
{
    m_class.m_lpszClassName = "TonevaultPluginClient";
    // Borrows the system font's face for the bold notice OnPaint draws, with a fixed face when
    // that font is not available.
    const auto* system = static_cast<const tagLOGFONT*>(GetStockObject(SYSTEM_FONT));
    m_boldFont.CreateFont(16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0,
                          system != nullptr ? system->lfFaceName : "Arial");
}

TonevaultPluginClient::~TonevaultPluginClient()
{
    // The window goes while the members still exist, because messages sent during its destruction
    // arrive at handlers that read m_basics.
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete m_basics;
    m_basics = nullptr;
}

CRuntimeClass* TonevaultPluginClient::GetRuntimeClass() { return &m_class; }

// Copies what it needs from the add-in's basics object. A null add-in, or one without that object,
// changes only m_addin and leaves the copies as they were.
void TonevaultPluginClient::SetPluginHost(TonevaultPluginHostAddin* addin)
{
    m_addin = addin;
    VTBasics* basics = addin != nullptr ? addin->GetBasics() : nullptr;
    if (basics == nullptr)
        return;
    m_programType = basics->MainProgramType(-1);
    m_environment = basics->MainEnvironment(-1);
    m_appName = basics->GetAppName();
    m_registryInstrument = basics->m_instrumentName;
}

// A null routine also drops its context, so none is kept that belongs to a routine no longer
// called. Message 32881 calls the routine.
void TonevaultPluginClient::SetAUCallback(Callback routine, void* context)
{
    m_auRoutine = routine;
    m_auContext = routine != nullptr ? context : nullptr;
}

// Works as SetAUCallback does, for message 32884.
void TonevaultPluginClient::SetVstCallback(Callback routine, void* context)
{
    m_vstRoutine = routine;
    m_vstContext = routine != nullptr ? context : nullptr;
}

// Returns the first child that passes the test, in window order, and asks no further ones. Null
// means that no child passed or that the inner client has no window yet.
CWnd* TonevaultPluginClient::FirstThat(WindowTest test, void* data)
{
    if (m_client.m_hWnd == nullptr)
        return nullptr;
    for (CWnd* child = m_client.GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
        if (test(child, data))
            return child;
    return nullptr;
}

void TonevaultPluginClient::ForEach(WindowAction action, void* data)
{
    if (m_client.m_hWnd == nullptr)
        return;
    // Windows may close during the walk: walk a copy of the list.
    CPtrArray children;
    for (CWnd* child = m_client.GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
        children.Add(child);
    for (int i = 0; i < children.GetSize(); ++i) {
        auto* child = static_cast<CWnd*>(children[i]);
        // An earlier action may have closed this window, so its pointer is checked against the
        // list of live windows before use.
        if (CWndListVerify(child))
            action(child, data);
    }
}

// Hidden windows are passed over. The record is sent, not posted, so each window is done with it
// when the call returns and OnMidiIn can free it afterwards.
void TonevaultPluginClient::DistributeMIDIToAllWindows(CWnd* window, void* record)
{
    if (window != nullptr && window->IsWindowVisible())
        window->SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(record));
}

CWnd* TonevaultPluginClient::ListWindow() { return FirstThat(IsDrvListWindow, nullptr); }

// Gives three answers: null when the set has no driver, "" when the first driver has no synth
// data, and otherwise its folder with hasFile true.
const char* TonevaultPluginClient::FirstDriverFolder(bool* hasFile)
{
    *hasFile = false;
    CPtrArray drivers;
    StudioDoc.GetPluginDriverList(drivers, m_addin != nullptr ? m_addin->PluginName().c_str() : nullptr);
    if (drivers.GetSize() == 0)
        return nullptr;
    const Synth* synth = GetSynth(static_cast<DataFile*>(drivers.GetAt(0)));
    if (synth == nullptr)
        return "";
    *hasFile = true;
    // The buffer outlives the call, but the next call on the same thread overwrites it. The extra
    // byte and the length limit allow for a folder field that fills its array with no final zero.
    static thread_local char folder[sizeof synth->m_folder + 1];
    std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(sizeof synth->m_folder), synth->m_folder);
    return folder;
}

BOOL TonevaultPluginClient::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= 0x40;
    return CWnd::PreCreateWindow(cs);
}

// ---- Creation -----------------------------------------------------------------------------------

int TonevaultPluginClient::OnCreate(LPCREATESTRUCT cs)
{
    // The new object introduces itself to this window while it is made.
    delete m_basics;
    // Cleared before the new object is made: messages that arrive meanwhile then find null, not
    // the deleted object.
    m_basics = nullptr;
    m_basics = AllocVTBasics(this);
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (StudioDoc.m_services != nullptr)
        StudioDoc.m_services->m_ownerWnd = this;
    const int width = m_addin != nullptr ? m_addin->EditorWidth() : 500;
    const int height = m_addin != nullptr ? m_addin->EditorHeight() : 300;
    // The content size is kept apart from the visible size used for the window below, and is set
    // before the inner client is created.
    if (m_addin != nullptr) {
        m_client.m_contentWidth = m_addin->RequestedEditorWidth();
        m_client.m_contentHeight = m_addin->RequestedEditorHeight();
    }
    if (m_client.m_hWnd != nullptr)
        NSLogC("The plug-in's client window had a window already");
    VTGrpDoc* doc = m_addin != nullptr ? m_addin->GetDoc() : nullptr;
    {
        // The documents gain their windows under the add-in lock, as they lose them on close:
        // the timer thread runs a document's timer itself only while it has no window.
        HsCriticalLock hold(m_addin != nullptr ? m_addin->AddinLock() : nullptr);
        if (m_client.Create(nullptr, "", kClientStyle, CRect(0, 0, width, height), this, kClientId)) {
            // The document gets its frame before the set window is looked up, and the lookup may
            // still give null.
            if (doc != nullptr)
                doc->SetMDIFrame(this);
            CWnd* set = SetWindow();
            if (m_environment != 0 && set != nullptr) {
                set->SendMessage(kSetWindowFileState, 1, 0);
                set->ShowWindow(SW_SHOW);
            }
        }
    }
    // Input starts once the windows that receive it are in place and the lock has been released.
    // OnClose ends all three.
    InAMidiSetFrame(this);
    MidiInStartRecord();
    OpenDistributeThread();
    VTDataList* list = doc != nullptr ? doc->GrpBuildDataList() : nullptr;
    // The first component of the set decides which MIDI OUT port is watched; without one the
    // editor is simply shown.
    const Synth* synth = list != nullptr ? GetSynth(list->m_pDataFile) : nullptr;
    if (synth == nullptr) {
        NSLogC("The plug-in's set has no component to take the MIDI port from");
    } else if (MidiOutPort* port = GetMidiOutPort(synth->m_portOut); port == nullptr) {
        NSLogC("The plug-in's instrument has no MIDI OUT port");
    } else if (port->GetActive() && m_client.m_hWnd != nullptr) {
        // The editor waits for the bank the port still sends.
        m_client.ShowWindow(SW_HIDE);
        // Returns with the inner client still hidden, which leaves this window's notice in view;
        // going on would show the editor at once.
        m_client.WaitForTransfer(synth->m_portOut);
        return 0;
    }
    if (m_client.m_hWnd != nullptr)
        m_client.ShowWindow(SW_SHOW);
    return 0;
}

// ---- Closing ------------------------------------------------------------------------------------

void TonevaultPluginClient::OnClose()
{
    // Input is stopped before the windows it is distributed to are closed.
    MidiInStopRecord();
    CloseDistributeThread();
    InAMidiClearFrame(this);
    if (m_basics != nullptr)
        m_basics->CloseDlg();
    CRITICAL_SECTION* lock = m_addin != nullptr ? m_addin->AddinLock() : nullptr;
    // Held until the document has lost its frame; without an add-in there is no lock to take.
    if (lock != nullptr)
        EnterCriticalSection(lock);
    if (CWnd* set = SetWindow()) {
        // The set window answers 0 once its editors have taken the close request; they answer
        // only while the program's events run.
        LRESULT busy = set->SendMessage(kSetWindowBusy, 0, 0);
        HsRunPendingEvents(m_closeStepMs);
        // Asks m_closeSteps times at most, the first request included: with 3, one above and two
        // here. The fresh SetWindow comparison ends the loop if the window closed while events
        // ran, so the old pointer is not used again.
        for (int sends = 1; busy != 0 && sends < m_closeSteps && SetWindow() == set; ++sends) {
            busy = set->SendMessage(kSetWindowBusy, 0, 0);
            HsRunPendingEvents(m_closeStepMs);
        }
    }
    if (m_environment == 6)
        KillTimer(1);
    // The inner client closes while the document still has its frame; the frame is taken away only
    // afterwards.
    if (m_client.m_hWnd != nullptr)
        m_client.SendMessage(WM_CLOSE, 0, 0);
    if (VTGrpDoc* doc = m_addin != nullptr ? m_addin->GetDoc() : nullptr)
        doc->SetMDIFrame(nullptr);
    // Cleared only if it still names this window, since another client may have become the owner
    // meanwhile.
    if (StudioDoc.m_services != nullptr && StudioDoc.m_services->m_ownerWnd == this)
        StudioDoc.m_services->m_ownerWnd = nullptr;
    if (lock != nullptr)
        LeaveCriticalSection(lock);
    CWnd::OnClose();
}

// ---- Painting -----------------------------------------------------------------------------------

void TonevaultPluginClient::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CBrush grey(kBackground);
    dc.FillRect(&client, &grey);
    // The notice belongs to a running transfer, when OnCreate has hidden the inner client;
    // otherwise the grey ground is enough.
    if (!m_client.TransferRunning())
        return;
    dc.SetTextColor(kNoticeColour);
    dc.SetBkMode(kTransparent);
    CFont* previous = dc.SelectObject(&m_boldFont);
    dc.DrawText(kTransferNotice, -1, &client, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    // The earlier font goes back because the device context must not end with the member font
    // still selected.
    dc.SelectObject(previous);
}

// ---- MIDI input ---------------------------------------------------------------------------------

void TonevaultPluginClient::OnMidiIn(MidiInRecord* record)
{
    // From here on the record belongs to this method, which frees it at the end; the sender must
    // not touch it again.
    if (record == nullptr)
        return;
    // With this mode and main port 2, a record from port 3 skips the windows, yet a short message
    // still goes on to the host. When the flag is true m_basics cannot be null, which the port
    // test below relies on.
    const bool mainPortOnly = m_basics != nullptr && m_basics->MainEchoMode(-1) == kEchoMainPortOnly;
    if (!mainPortOnly || static_cast<int>(record->port) == m_basics->MainPortIn(-1))
        ForEach(DistributeMIDIToAllWindows, record);
    if (record->kind == kMidiInShort) {
        if (m_addin != nullptr)
            m_addin->MidiEventToHost(static_cast<unsigned int>(record->message));
    } else if (record->kind == kMidiInSysEx) {
        // Only this kind frees a data block, and only after the windows have had the record.
        delete[] record->data;
    }
    delete record;
}

// ---- The instrument picture ---------------------------------------------------------------------

void TonevaultPluginClient::InstrumentPicture(Message* record)
{
    // Looks up the picture's name in the instrument's ini file and puts a new bitmap in the
    // record's first argument. On every failure the argument is left as it came, and the bitmap is
    // not freed here, so it passes to whoever sent the record.
    if (m_basics == nullptr)
        return;
    char folder[256] = {};
    m_basics->MainGetInstrPath(folder, sizeof folder);
    const std::string ini = std::string(folder) + "/" + static_cast<const char*>(m_registryInstrument) + ".ini";
    char bitmap[256] = {};
    char dir[256] = {};
    GetPrivateProfileString("Instrument", "Bitmap", "", bitmap, sizeof bitmap, ini.c_str());
    GetPrivateProfileString("Instrument", "Dir", "", dir, sizeof dir, ini.c_str());
    // Names from the module's data: plain names inside the instrument folder, or no picture.
    if (bitmap[0] == 0 || !IsPlainName(bitmap) || (dir[0] != 0 && !IsPlainName(dir)))
        return;
    const std::string path = std::string(folder) + "/" + dir + "/" + bitmap;
    if (TFileName(path.c_str()).Exists())
        record->m_args[0] = new KLFileBitmap(path.c_str());
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT TonevaultPluginClient::OnRecord(Message* record, WPARAM wParam, LPARAM lParam)
{
    // A case that returns gives its own answer; one that breaks lets the base class see the record
    // as well.
    switch (record->m_code) {
    case kRecFindBank: {
        // A matching list window is preferred; the bank windows are asked only when there is none.
        CWnd* found = FirstThat(IsDrvListWindowWithChildIDMatch, record);
        return Answer(found != nullptr ? found : FirstThat(IsBankWindowWithChildIDMatch, record));
    }
    case 33:
    case 130:
        // The answer is the window that accepted the record, not the value it returned.
        return Answer(FirstThat(AnswersRecord, record));
    case kRecExists:
        return Answer(FirstThat(IsExists, record));
    case 43:
        // The basics object is the answer even when no file came with the record.
        if (auto* file = static_cast<DataFile*>(record->m_args[0]))
            StudioDoc.DrvUpdateDataFile(file);
        return Answer(m_basics);
    case 122:
        InstrumentPicture(record);
        return 1;
    case kMsgGetBasics:
        return Answer(m_basics);
    case kMsgInitBasics:
        // Does nothing while m_basics is null, as it is while OnCreate makes the object.
        if (auto* other = static_cast<VTBasics*>(record->m_args[2]); other != nullptr && m_basics != nullptr) {
            m_basics->InitBasics(other);
            other->SetZDEditor(m_basics->GetZDEditor());
        }
        break;
    case 132:
    case 133:
    case 134:
        // Stops at the first child that accepts the record, and which one it was is not reported.
        FirstThat(AnswersRecord, record);
        break;
    case kRecDrvParmSync:
        // Unlike the search cases, this goes to all children, whatever they answer.
        ForEach(DistributeToAllWindows, record);
        return 1;
    default:
        break;
    }
    return CWnd::WindowProc(WM_USER, wParam, lParam);
}

LRESULT TonevaultPluginClient::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Looked up afresh for each message, because the set window can come and go; it may be null in
    // the cases below.
    CWnd* set = SetWindow();
    switch (message) {
    case WM_USER:
        // A WM_USER without a record falls through to the base class.
        if (auto* record = reinterpret_cast<Message*>(lParam))
            return OnRecord(record, wParam, lParam);
        break;
    case WM_VT_MIDIIN:
        OnMidiIn(reinterpret_cast<MidiInRecord*>(lParam));
        return 0;
    case WM_FRAME_TOGGLEDBASE:
        if (m_client.m_hWnd != nullptr)
            m_client.DBase();
        break;
    case WM_FRAME_TOGGLEMONITOR:
        if (m_client.m_hWnd != nullptr)
            m_client.VTMon();
        break;
    case WM_FRAME_PREFERENCES:
        MainSetProperties(this, m_basics, reinterpret_cast<CWnd*>(lParam));
        break;
    case 32872:
        if (m_addin != nullptr)
            m_addin->GetSendObject().Setup(this);
        break;
    case 32873: {
        if (m_addin == nullptr || m_client.m_hWnd == nullptr)
            break;
        CRITICAL_SECTION* lock = m_addin->AddinLock();
        // Opening a file can give a document its windows, so it happens under the same lock as
        // creation and closing.
        EnterCriticalSection(lock);
        // A path sent along is an array made with new[], freed here after use. Without one the
        // inner client's open command runs, starting from the first driver's folder, which may be
        // null.
        if (auto* path = reinterpret_cast<char*>(lParam)) {
            m_client.OpenFile(path);
            delete[] path;
        } else {
            bool hasFile = false;
            const char* folder = FirstDriverFolder(&hasFile);
            m_client.OnOpenFile(folder);
        }
        LeaveCriticalSection(lock);
        break;
    }
    case 32874:
        // Asks about pane 0, and 32875 about pane 1; only an answer of exactly 1 counts as
        // visible.
        return m_client.m_hWnd != nullptr && m_client.SendMessage(WM_CLIENT_PANEVISIBLE, 0, 0) == 1 ? 1 : 0;
    case 32875:
        return m_client.m_hWnd != nullptr && m_client.SendMessage(WM_CLIENT_PANEVISIBLE, 1, 0) == 1 ? 1 : 0;
    case 32876: {
        bool hasFile = false;
        const char* folder = FirstDriverFolder(&hasFile);
        // No driver at all leaves the message to the base class, while a driver without synth
        // data, or a call without a buffer, answers 0. The buffer must have room for 256
        // characters.
        if (folder == nullptr)
            break;
        if (!hasFile || lParam == 0)
            return 0;
        std::snprintf(reinterpret_cast<char*>(lParam), 256, "%s", folder);
        return 1;
    }
    case WM_PLUGIN_VERIFYLIST:
        if (m_addin != nullptr)
            m_addin->VerifyDataFile(reinterpret_cast<VTDataList**>(lParam));
        break;
    case 32878:
        if (m_addin != nullptr) {
            // The add-in's old list is freed before the new one replaces it.
            m_addin->FreeDataList();
            m_addin->SetDataList(reinterpret_cast<VTDataList*>(lParam), true);
        }
        break;
    case WM_PLUGIN_SETDOC:
        // Only answers with the add-in's document; nothing is set.
        return Answer(m_addin != nullptr ? m_addin->GetDoc() : nullptr);
    case 32881:
        if (m_auRoutine != nullptr)
            m_auRoutine(m_auContext, static_cast<int>(wParam), reinterpret_cast<void*>(lParam));
        break;
    case 32884:
        if (m_vstRoutine != nullptr)
            m_vstRoutine(m_vstContext, static_cast<int>(wParam), reinterpret_cast<void*>(lParam));
        break;
    case 32885:
        // The wParam is the parameter's index, and the value arrives as the bits of a float.
        if (m_addin != nullptr)
            m_addin->SetParameterListFloat(static_cast<int>(wParam), FloatOfBits(lParam));
        break;
    case WM_FRAME_GETCLIENT:
        return Answer(&m_client);
    case WM_FRAME_GETDBASE:
        // DBase is also what the toggle message calls, so it runs here only when no such window
        // exists; a second call could undo the first.
        if (m_client.m_hWnd != nullptr && m_client.DBaseWindow() == nullptr)
            m_client.DBase();
        return Answer(m_client.DBaseWindow());
    case WM_FRAME_SETWND80:
        // Without a set window the answer is -1, so that it differs from a plain 0.
        return set != nullptr ? set->SendMessage(WM_SET_80, wParam, lParam) : -1;
    case WM_FRAME_SETWND93:
        PostToSetWindow(set, wParam, lParam);
        break;
    case WM_FRAME_SETS_CHANGED:
    case WM_FRAME_SETS_CHANGED_ARG: {
        // The record can live on the stack because the children are sent it and have answered
        // before ForEach returns.
        Message record = SetsChangedRecord(message, wParam, lParam);
        ForEach(DistributeToAllWindows, &record);
        break;
    }
    case WM_FRAME_CLIENT79:
    case WM_FRAME_CLIENT80:
    case WM_FRAME_PANEVISIBLE:
    case WM_FRAME_CLIENT82:
    case WM_FRAME_TOGGLEPANE: {
        if (m_client.m_hWnd == nullptr)
            break;
        // Translates the frame's message number into the inner client's. Only the visibility
        // question hands its answer back; the others go on to the base class.
        const UINT forwarded = message == WM_FRAME_CLIENT79   ? WM_CLIENT_DBASE71
                               : message == WM_FRAME_CLIENT80 ? WM_CLIENT_DBASE72
                               : message == WM_FRAME_PANEVISIBLE ? WM_CLIENT_PANEVISIBLE
                               : message == WM_FRAME_CLIENT82 ? WM_CLIENT_DBASE73
                                                              : WM_CLIENT_TOGGLEPANE;
        const LRESULT answer = m_client.SendMessage(forwarded, wParam, lParam);
        if (message == WM_FRAME_PANEVISIBLE)
            return answer;
        break;
    }
    case WM_FRAME_NEWAPPVAR:
        return static_cast<LRESULT>(m_appVars.GetAppVarGUID());
    case WM_FRAME_GETAPPVAR:
        return static_cast<LRESULT>(m_appVars.GetAppVar(static_cast<DWORD>(wParam)));
    case WM_FRAME_SETAPPVAR:
        m_appVars.SetAppVar(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        break;
    case WM_FRAME_NOTHING_56:
        return Answer(m_addin != nullptr ? &m_addin->GetSendObject() : nullptr);
    case WM_FRAME_GETSETWND:
        return Answer(set);
    case 33060:
        if (m_addin != nullptr)
            m_addin->SetForwardToSet(static_cast<int>(wParam));
        break;
    case WM_FRAME_GETTARGET:
        // A plain pointer kept for others: it is stored and returned as given, and not owned by
        // this window.
        return Answer(m_stored);
    case WM_FRAME_SETTARGET:
        m_stored = reinterpret_cast<void*>(lParam);
        break;
    case WM_FRAME_INSTRUMENTCOUNT:
        return 1;
    case WM_FRAME_STUDIO66:
    case WM_FRAME_NOTHING_83:
        return 0;
    case WM_FRAME_OPENSTUDIO:
        ShowWindow(SW_HIDE);
        ShowWindow(SW_SHOW);
        break;
    case WM_FRAME_STUDIO83:
        // The message is meant for the list window's first child, so both the list and that child
        // must exist.
        if (CWnd* list = ListWindow(); list != nullptr && list->GetWindow(GW_CHILD) != nullptr)
            list->GetWindow(GW_CHILD)->SendMessage(33083, 0, lParam);
        break;
    case WM_FRAME_STUDIO86: {
        CWnd* list = ListWindow();
        CWnd* child = list != nullptr ? list->GetWindow(GW_CHILD) : nullptr;
        return child != nullptr ? child->SendMessage(33086, wParam, 0) : 0;
    }
    case WM_FRAME_RECORD: {
        Message record{};
        // Wraps plain message arguments in a record and sends it to this same window, so that it
        // takes the OnRecord path. Only the low byte of wParam is the code: 0x12B becomes 43,
        // which updates the data file in lParam. Sending waits for the answer, so the local record
        // lives long enough.
        record.m_code = static_cast<BYTE>(wParam & 0xFF);
        record.m_args[0] = reinterpret_cast<void*>(lParam);
        return SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    }
    case WM_FRAME_FREEDATAFILE:
        FreeDataFile(reinterpret_cast<DataFile*>(lParam));
        break;
    default:
        break;
    }
    // Cases that break arrive here too, so the base class sees them after the work above is done.
    return CWnd::WindowProc(message, wParam, lParam);
}

int TonevaultPluginClient::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These three messages go straight to their handlers, which call the base class themselves
    // where they need it.
    switch (message) {
    case WM_CLOSE:
        OnClose();
        return 1;
    case WM_CREATE:
        // -1 refuses the window; any other result of OnCreate is reported as 0.
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)) == -1 ? -1 : 0;
    case WM_PAINT:
        OnPaint();
        return 1;
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}
