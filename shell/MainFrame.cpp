// The main frame: construction, geometry, the MIDI ports and timers of its creation, the
// start-up phases and the autosave clock, the orderly close, and the desktop file.
#include "shell/MainFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/SmallServices.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffInternal.h"
#include "hostshim/Controls.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortWatch.h"
#include "midi/Recognition.h"
#include "shell/DiskStructure.h"
#include "shell/RemoteCommands.h"
#include "shell/ShellMessages.h"
#include "core/SharedDialogs.h"
#include "shell/VTApp.h"
#include "shell/ShellText.h"
#include "studio/SingleInstrument.h"
#include "studio/VTStudioDoc.h"

namespace {

// Builds the main window, feeds it from its timers and tears it down in a fixed order.
// PreCreateWindow settles the geometry and leaves the client's size in m_outerWidth and
// m_outerHeight for OnCreate, which opens the MIDI ports, asks about missing ones, starts timers
// and MIDI input, and makes the client last. OnClose may refuse until transmissions and windows
// agree; only then does it save the desktop, close the children and stop MIDI input. The start-up
// phase is one value for the whole process, advanced by OnTimer. Saving a desktop shares
// m_desktopFile, m_desktopCount and m_desktopFailed between SaveWorkspace and SaveEachWindow.
int g_startupMode = 1;

constexpr UINT kStartupStepMs = 1500;
constexpr UINT kMinuteMs = 60000;
constexpr UINT kFirstTickMs = 1000;
constexpr UINT kFirstDesktopCommand = 15000;
// Polls of one second each, so a port can hold UpdateMidiPortsStatusChanged for about a minute.
constexpr int kPortWaitLimit = 60;
// 8 bytes of geometry, 256 of folder, 256 of name and 4 for the window kind: 8 + 256 + 256 + 4 =
// 524. SaveEachWindow writes at fixed offsets, so a change here must be matched there.
constexpr DWORD kDesktopRecordSize = 524;

constexpr const char* kNoInPorts =
    "There are no MIDI IN Ports Selected!\nSelect YES to choose the ports now.\nIf you do not "
    "choose any ports,\nthe program will not receive MIDI";
constexpr const char* kNoOutPorts =
    "There are no MIDI OUT Ports Selected!\nSelect YES to choose the ports now.\nIf you do not "
    "choose any ports,\nthe program will not communicate with your instrument!";
constexpr const char* kStillSending =
    "The application is currently sending MIDI data.\n\nCONTINUE or STOP transmitting and quit "
    "or\nPress CANCEL to end the quit request.";
constexpr const char* kStillSendingLater =
    "The application still appears to be sending MIDI data.\n\nCONTINUE transmitting, \nEXIT "
    "immediately or\nPress CANCEL to end the quit request.";
constexpr const char* kExitWarning =
    "WARNING! If your MIDI interface shows that MIDI data is still being sent,\rthis action will "
    "terminate the transmission and possibly corrupt your unit's internal data.\r\rIf data is "
    "not being sent, choosing this option should be safe.\r\rExit the application?";

int OpenOutPorts()
{
    int count = 0;
    OUTNUMPORTS(&count);
    return count;
}

int OpenInPorts()
{
    int count = 0;
    INNUMPORTS(&count);
    return count;
}

// Ports the profile names whose devices are not there yet (an instrument switched off) open
// by themselves when the devices appear (the port watch): there is nothing to choose.
bool WaitsForNamedPorts(const PortMap& map) { return !map.m_openAll && !map.m_names.empty(); }

// Only requests the stop; a sender may need a moment to end, which is why WaitForTransmissions
// sleeps 300 ms after each call.
void StopEveryPort()
{
    const int count = OpenOutPorts();
    for (int i = 0; i < count; ++i)
        if (MidiOutPort* port = GetMidiOutPort(i))
            port->StopTransmit();
}

// High byte first, low 16 bits only: 300 is stored as 01 2C and -8 as FF F8. Anything beyond 16
// bits is cut off.
void PutBE16(BYTE* p, int value)
{
    p[0] = static_cast<BYTE>(value >> 8);
    p[1] = static_cast<BYTE>(value);
}

}  // namespace

int MainFrameStartupMode() { return g_startupMode; }
void MainFrameSetStartupMode(int mode) { g_startupMode = mode; }

// ---- construction ---------------------------------------------------------------------------------

CMainFrame::CMainFrame(VTBasics* creator) : m_basics(AllocVTBasics(nullptr)), m_client(this)
{
    // The frame owns its own services object; creator only initialises it and is not kept. The
    // instrument name and data path below are read from it, so they must come after InitBasics.
    if (m_basics != nullptr) {
        if (creator != nullptr)
            creator->InitBasics(m_basics);
        m_basics->m_ownerLabel = "CMainFrame";
    }
    if (m_instrumentName.IsEmpty() && m_basics != nullptr) {
        m_instrumentName = GetSingleInstrument(m_basics);
        m_basics->m_instrumentName = m_instrumentName;
    }
    m_attr.m_width = GetSystemMetrics(12);
    m_attr.m_height = GetSystemMetrics(13) - GetSystemMetrics(5) - GetSystemMetrics(14);
    char data[256] = {};
    if (m_basics != nullptr)
        m_basics->MainGetDataPath(data, sizeof data);
    m_desktopPatches = new DiskStructure(data, kFirstDesktopCommand);
    m_pendingStartupFile[0] = '\0';
    m_currentTarget = nullptr;
}

CMainFrame::~CMainFrame()
{
    // The window goes first, while the object is still a CMainFrame and its services exist:
    // OnDestroy reads m_basics. OnDestroy also frees m_desktopPatches and nulls it, so the delete
    // that follows then does nothing.
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete m_desktopPatches;
    m_desktopPatches = nullptr;
    delete m_inputProcessor;
    m_inputProcessor = nullptr;
    delete m_statusBar;
    m_statusBar = nullptr;
    delete m_basics;
    m_basics = nullptr;
}

CRuntimeClass* CMainFrame::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "CMainFrame";
    return &m_runtimeClass;
}

// Geometry is chosen in three steps: a default by program type, then the stored WindowPos values,
// then a correction that brings an off-screen corner back.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return 0;
    cs.x = 0;
    cs.y = 0;
    const bool single = m_basics == nullptr || m_basics->MainProgramType(-1) == 5;
    if (single) {
        // Clears two bits and leaves the thick frame alone: the 0x1AC04 part of kMainFrameStyle
        // becomes 0x8C04.
        cs.style &= ~0x12000;
        cs.cx = GetPrivateProfileInt("Omnitone", "PluginWidth", 960, VTBasics::PreferencesIni);
        cs.cy = GetPrivateProfileInt("Omnitone", "PluginHeight", 700, VTBasics::PreferencesIni);
        // Kept for OnCreate, which makes the client with this size. The other branch leaves both
        // fields at 0, so the client then starts with an empty rectangle.
        m_outerWidth = cs.cx + 2 * GetSystemMetrics(25);
        m_outerHeight = cs.cy + 2 * GetSystemMetrics(19);
    } else {
        cs.cx = GetSystemMetrics(12);
        cs.cy = GetSystemMetrics(13) + GetSystemMetrics(5);
    }
    const char* ini = m_basics != nullptr ? m_basics->GetVTIni(nullptr) : "";
    const int x = GetPrivateProfileInt("WindowPos", "X", 0, ini);
    const int y = GetPrivateProfileInt("WindowPos", "Y", 0, ini);
    // The single-instrument program reads no stored size; -1 lets it pass the non-zero test below,
    // so its stored position applies while its size stays the one from the preferences.
    int w = -1, h = -1;
    if (!single) {
        w = GetPrivateProfileInt("WindowPos", "W", 0, ini);
        h = GetPrivateProfileInt("WindowPos", "H", 0, ini);
    }
    // A missing W or H reads as 0 and discards the whole stored geometry, position included. With
    // W=800 and no H, the defaults set above remain in force.
    if (w != 0 && h != 0) {
        cs.x = x;
        cs.y = y;
        if (!single) {
            cs.cx = w;
            cs.cy = h;
        }
    }
    const int left = GetSystemMetrics(20), top = GetSystemMetrics(21);
    // The corner must lie at least 20 pixels inside the right edge. With left 0 and a width of
    // 1920, x = 1900 is kept and x = 1901 goes back to 0; y is treated the same way below. This
    // recovers a window last placed on a screen that is no longer there.
    if (cs.x < left || cs.x > left + GetSystemMetrics(22) - 20)
        cs.x = left;
    if (cs.y < top || cs.y > top + GetSystemMetrics(23) - 20)
        cs.y = top;
    cs.dwExStyle |= 2;
    return 1;
}

BOOL CMainFrame::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    // Cleared before the base call so that a mark from an earlier attempt cannot fail this one.
    // The base call can succeed with the mark set, hence the second test after it.
    m_createFailed = false;
    if (!CFrameWnd::LoadFrame(resourceId, style, parent, context))
        return FALSE;
    if (m_createFailed) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// ---- creation -------------------------------------------------------------------------------------

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    constexpr const char* kPhase = "OnCreate";
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (m_basics != nullptr)
        m_basics->m_ownerWnd = this;
    ShellTraceStep(kPhase, 1, "frame");

    // Stored in the member before Create is tried, so the destructor frees the object even when
    // creation fails here.
    m_statusBar = new CStatusBar;
    if (!m_statusBar->Create(this, 0x10003, kIdStatusBar))
        return -1;
    ShellTraceStep(kPhase, 2, "status bar");

    if (m_basics->MainEnvironment(-1) <= 0)
        DragAcceptFiles(TRUE);
    ShellTraceStep(kPhase, 3, "dropped files");

    // Both directions are opened before anything counts them; the questions below and the two port
    // counts depend on the result.
    m_basics->GetPortInProfile();
    m_basics->MidiPortInOpenPorts(true);
    m_basics->GetPortOutProfile();
    m_basics->MidiPortOutOpenPorts(true);
    ShellTraceStep(kPhase, 4, "MIDI ports opened");

    // The questions come before the frame has its menu and panes: they show alone, and the
    // frame shows once it is whole (the application shows it after loading it).
    const auto askIn = [] { return OpenInPorts() == 0 && !WaitsForNamedPorts(PortInMap); };
    const auto askOut = [] { return OpenOutPorts() == 0 && !WaitsForNamedPorts(PortOutMap); };
    // Tested once for both directions, so the frame is already hidden when the first box appears.
    if (askIn() || askOut())
        ShowWindow(SW_HIDE);
    if (askIn() && MessageBox(kNoInPorts, "MIDI Ports", MB_YESNO) == IDYES)
        m_basics->MidiInPorts(this);
    // Counted after the question, so ports chosen in the dialog are included. The OUT count below
    // follows the same order.
    m_inPortCount = OpenInPorts();
    ShellTraceStep(kPhase, 5, "MIDI IN ports");
    if (askOut() && MessageBox(kNoOutPorts, "MIDI Ports", MB_YESNO) == IDYES)
        m_basics->MidiOutPorts(this);
    m_outPortCount = OpenOutPorts();
    ShellTraceStep(kPhase, 6, "MIDI OUT ports");

    // Set after the modal questions, so the time the user takes to answer does not count towards
    // the start-up phases or the first autosave minute.
    SetTimer(kTimerMinute, kMinuteMs, nullptr);
    SetTimer(kTimerFirstTick, kFirstTickMs, nullptr);
    ShellTraceStep(kPhase, 7, "timers");

    // The frame is registered before recording and the distribute thread start, and OnClose clears
    // it after both have stopped, so it stays registered for as long as they run.
    InAMidiSetFrame(this);
    MidiInStartRecord();
    OpenDistributeThread();
    WinMaintenanceTimerOpen();
    StartRemoteCommands(this, VTBasics::PreferencesIni);
    ShellTraceStep(kPhase, 8, "MIDI input");

    // Detection needs the ports opened above, and it runs before the client is made.
    if (m_basics->MainProgramType(-1) == 5 && m_basics->MainAutoSenseOnProgramExecution(-1) != 0) {
        HsDebugTrace("Calling StudioDoc.doOnAutoconfigInstrument from CMainFrame:OnCreate");
        StudioDoc.doOnAutoConfigInstrument(false);
    }
    ShellTraceStep(kPhase, 9, "auto-detection");

    const BOOL made = m_client.Create(nullptr, "", 3, CRect(0, 0, m_outerWidth, m_outerHeight), this,
                                      kIdClient);
    ShellTraceStep(kPhase, 10, "client");
    // Either a failed Create or a missing window handle returns -1, which fails the creation of
    // the whole frame.
    return made && m_client.m_hWnd != nullptr ? 0 : -1;
}

void CMainFrame::SetStatusText(const char* text)
{
    if (m_statusBar != nullptr)
        m_statusBar->SetPaneText(0, text);
}

// ---- timers ---------------------------------------------------------------------------------------

void CMainFrame::OnTimer(UINT_PTR id)
{
    switch (id) {
    // A one-shot delay that hands over to the repeating step timer.
    case kTimerFirstTick:
        KillTimer(kTimerFirstTick);
        SetTimer(kTimerStartupSteps, kStartupStepMs, nullptr);
        break;
    case kTimerStartupSteps:
        // One phase per tick. Counted from OnCreate, phase 2 comes at about 2.5 s, 5 at 4 s, 6 at
        // 5.5 s and 7 at 7 s; the last tick also stops the timer. Phase 7 is stored before the
        // pending file opens, so code asking for the phase during that opening finds start-up
        // complete.
        if (g_startupMode == 1) {
            g_startupMode = 2;
        } else if (g_startupMode == 2) {
            g_startupMode = 5;
        } else if (g_startupMode == 5) {
            g_startupMode = 6;
        } else {
            KillTimer(kTimerStartupSteps);
            g_startupMode = 7;
            // An open-file event that came during start-up opens now.
            OpenPendingStartupFile();
        }
        break;
    case kTimerMinute: {
        const int minutes = m_basics->MainAutoSaveMinutes(-1);
        // The count rises only while autosave is on and the interval is positive; switching
        // autosave off freezes it rather than resetting it. With 5 minutes, four ticks count 1 to
        // 4 and the fifth sends the record and resets. If the interval drops from 10 to 3 when the
        // count is 7, the next tick saves at once.
        if (m_basics->MainAutoSave(-1) != 0 && minutes > 0 && ++m_autoSaveCount >= minutes) {
            Message record{};
            record.m_code = kRecAutoSave;
            ForEach(DistributeToAllWindows, &record);
            m_autoSaveCount = 0;
        }
        // Runs each minute whether or not autosave is on.
        ServiceProfile();
        break;
    }
    default:
        CWnd::OnTimer(id);
        break;
    }
}

// ---- closing --------------------------------------------------------------------------------------

bool CMainFrame::WaitForTransmissions()
{
    // Works in two rounds: a stop request with one question if a port is still busy, then a wait
    // on each port in turn until its sender is idle. A cancel in either round returns false and
    // ends the quit request.
    StopEveryPort();
    Sleep(300);
    const int count = OpenOutPorts();
    bool busy = false;
    for (int i = 0; i < count && !busy; ++i) {
        if (MidiOutPort* port = GetMidiOutPort(i)) {
            port->GetActive();
            busy = port->isBusy();
        }
    }
    if (busy) {
        // Continue falls through to the waiting loop with the data still flowing; Stop repeats the
        // stop request first.
        const int answer = MessageBoxWithOptionYesNo(kStillSending, "Exit", nullptr, nullptr,
                                                     "Continue", "Stop", "");
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO) {
            StopEveryPort();
            Sleep(300);
        }
    }
    bool asking = false;
    for (int i = 0; i < count; ++i) {
        MidiOutPort* port = GetMidiOutPort(i);
        int waits = 0;
        // A port without a sender thread is not waited for, and the others are polled every 100
        // ms.
        while (port != nullptr && port->HasThread() && port->GetActive()) {
            Sleep(100);
            // The question comes at the 102nd poll, after about 10.2 seconds on the same port.
            if (++waits < 102 || asking)
                continue;
            asking = true;
            const int answer = MessageBoxWithOptionYesNo(kStillSendingLater, "Exit", nullptr, nullptr,
                                                         "Continue", "Exit", "");
            if (answer == IDCANCEL)
                return false;
            if (answer == IDYES) {
                // Grants another 10.2 seconds. Refusing the exit warning leaves the count where it
                // is, so the question returns after the next 100 ms poll if the port is still
                // active.
                waits = 0;
            } else if (MessageBoxWithOptionYesNo(kExitWarning, "Exit", nullptr, nullptr, "Exit",
                                                 nullptr, "") == IDYES) {
                // The user's explicit choice: the sender ends at once.
                port->StopThread();
                // Ends the while loop for this port only; the remaining ports are still waited
                // for.
                port = nullptr;
            }
            asking = false;
        }
    }
    return true;
}

// Both refusals come before anything is torn down. Once the windows have agreed, nothing below
// stops the close.
bool CMainFrame::OnClose()
{
    constexpr const char* kPhase = "OnClose";
    if (!WaitForTransmissions())
        return false;
    ShellTraceStep(kPhase, 3, "transmissions ended");
    // VerifyClose answers true for a window that refuses, so a window found here means the close
    // is off.
    if (FirstThat(VerifyClose, nullptr) != nullptr)
        return false;
    ShellTraceStep(kPhase, 4, "windows may close");

    // Must come before CloseChildren, because the desktop is written by walking the child windows.
    // The result is not checked: a failed save does not hold up the close.
    if (m_basics->MainProgramType(-1) != 5 && m_basics->MainAutoSaveLoadDesktop(-1) != 0) {
        char data[256];
        m_basics->MainGetDataPath(data, sizeof data);
        SaveWorkspace(data, "Default.v12.KLW");
    }
    ShellTraceStep(kPhase, 5, "desktop");

    CloseChildren();
    ShellTraceStep(kPhase, 6, "child windows closed");

    // Only the position is stored, since PreCreateWindow takes this program's size from the
    // preferences. It is read while the window still exists.
    if (m_basics->MainProgramType(-1) == 5) {
        RECT frame{};
        GetWindowRect(&frame);
        char value[16];
        const char* ini = m_basics->GetVTIni(nullptr);
        std::snprintf(value, sizeof value, "%d", frame.left);
        WritePrivateProfileString("WindowPos", "X", value, ini);
        std::snprintf(value, sizeof value, "%d", frame.top);
        WritePrivateProfileString("WindowPos", "Y", value, ini);
    }
    ShellTraceStep(kPhase, 7, "window position");

    MidiInStopRecord();
    CloseDistributeThread();
    InAMidiClearFrame(this);
    ShellTraceStep(kPhase, 8, "MIDI input left");
    // Left until last, because the steps above still need the window, its children and its
    // rectangle.
    CFrameWnd::OnClose();
    return true;
}

// The first child is fetched afresh on each pass, since closing one may destroy it and change the
// list. The status bar's window is among the children; its object stays until the destructor, and
// OnSize checks its handle for that reason.
void CMainFrame::CloseChildren()
{
    // Each child destroys itself on close; one that does not is destroyed here, so the loop
    // always ends.
    while (CWnd* child = GetWindow(GW_CHILD)) {
        child->SendMessage(WM_CLOSE, 0, 0);
        if (GetWindow(GW_CHILD) == child)
            child->DestroyWindow();
    }
}

void CMainFrame::OnDestroy()
{
    StopRemoteCommands();
    CWnd::OnDestroy();
    if (m_basics != nullptr && m_basics->MainProgramType(-1) != 5)
        m_client.UnsubclassWindow();
    // Nulled after the delete because the destructor deletes it again and OnRButtonDown tests it.
    delete m_desktopPatches;
    m_desktopPatches = nullptr;
    KillTimer(kTimerMinute);
}

void CMainFrame::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Sizing can happen before OnCreate has made the status bar, or after its window has been
    // closed.
    if (m_hWnd == nullptr || m_statusBar == nullptr || m_statusBar->m_hWnd == nullptr)
        return;
    RECT client{};
    GetClientRect(&client);
    m_statusBar->MoveWindow(0, client.bottom - VTClient::kStatusBarHeight, client.right - client.left,
                            VTClient::kStatusBarHeight);
    // A window the user resizes keeps its size: the panes follow it.
    if (m_basics != nullptr && m_basics->MainEnvironment(-1) <= 0)
        m_client.FollowFrame(client.right - client.left, client.bottom - client.top);
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimised)
{
    CWnd::OnActivate(state, other, minimised);
    // 1 and 2 are activation by other means and by a mouse click; 0, deactivation, is not passed
    // on.
    if (state != 1 && state != 2)
        return;
    CWnd* set = SetWindow();
    if (m_client.m_hWnd == nullptr || m_client.m_setHost.m_hWnd == nullptr || set == nullptr)
        return;
    // The first pane gets an MDI activation as if from an MDI client: wParam holds the window
    // losing activation, 0 when there is none, and lParam the set host.
    if (CWnd* first = m_client.m_setHost.GetWindow(GW_CHILD))
        first->SendMessage(WM_MDIACTIVATE,
                           reinterpret_cast<WPARAM>(other != nullptr ? other->m_hWnd : nullptr),
                           reinterpret_cast<LPARAM>(m_client.m_setHost.m_hWnd));
}

void CMainFrame::OnActivateApp(BOOL active, DWORD thread)
{
    CWnd::OnActivateApp(active, thread);
    if (!active)
        m_currentTarget = nullptr;
}

void CMainFrame::OnRButtonDown(UINT flags, CPoint point)
{
    CMenu popup;
    if (m_desktopPatches != nullptr && popup.CreatePopupMenu()) {
        // The list is brought up on each click, and before BuildMenu, which fills the menu from
        // the same object.
        m_desktopPatches->Create();
        m_desktopPatches->BuildMenu(&popup);
        POINT cursor{};
        // The menu wants screen coordinates, while point is relative to the window.
        GetCursorPos(&cursor);
        popup.TrackPopupMenu(7, cursor.x, cursor.y, this);
        // An empty message after TrackPopupMenu, the customary way to make sure the menu's modal
        // state ends properly.
        PostMessage(0, 0, 0);
    }
    CWnd::OnRButtonDown(flags, point);
}

void CMainFrame::OnDropFiles(HANDLE drop)
{
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    // The single-instrument program opens just the first file of a drop.
    if (m_basics->MainProgramType(-1) == 5 && count > 1)
        count = 1;
    for (UINT i = 0; i < count; ++i) {
        char path[256];
        if (DragQueryFile(drop, i, path, sizeof path) > 0)
            OpenFile(path, 0);
    }
}

void CMainFrame::UpdateMidiPortsStatusChanged()
{
    // A receive on a port whose device went never ends by itself, and this wait holds the main
    // thread, so its status window's Cancel too: the rescan's closing of the port ends it.
    const std::vector<int> gone = MidiInPortsGone();
    // A port that is not receiving costs no time. One that never finishes is left after 60 polls
    // and the work goes on; the waits add up, so three stuck ports take about three minutes.
    for (int i = 0, count = OpenInPorts(); i < count; ++i) {
        MidiInPort* port = std::find(gone.begin(), gone.end(), i) == gone.end() ? GetMidiInPort(i) : nullptr;
        for (int waits = 0; port != nullptr && port->GetReceiveState() != 0 && waits < kPortWaitLimit; ++waits)
            Sleep(1000);
    }
    for (int i = 0, count = OpenOutPorts(); i < count; ++i) {
        MidiOutPort* port = GetMidiOutPort(i);
        for (int waits = 0; port != nullptr && port->isBusy() && waits < kPortWaitLimit; ++waits)
            Sleep(1000);
    }
    // The studio goes first, so that windows reacting to the record find its port state already
    // rebuilt.
    StudioDoc.UpdateMidiPortsStatusChanged();
    SendRecord(kRecPortsChanged);
}

// ---- the desktop file -----------------------------------------------------------------------------

int CMainFrame::LoadWorkspace(const char*, const char*)
{
    MessageBox("No workspace support!", nullptr, MB_OK);
    return 0;
}

int CMainFrame::SaveWorkspace(const char* folder, const char* name)
{
    char chosenFolder[256] = {};
    char chosenName[256] = {};
    // If either argument is missing, both are replaced by the dialog's choice. chosenFolder serves
    // as the starting folder and receives the chosen one.
    if (folder == nullptr || name == nullptr) {
        m_basics->MainGetDataPath(chosenFolder, sizeof chosenFolder);
        if (!ChooseFile(false, "KLW", "VT Desktop (*.KLW)|*.KLW|", "Save Desktop As ?", chosenFolder,
                        271, chosenFolder, chosenName))
            return 0;
        folder = chosenFolder;
        name = chosenName;
    }
    HANDLE file = nullptr;
    int code = DiskWriteOpen(&file, folder, name, 9);
    if (code != kDiskOk) {
        // Closed through the same call as a finished file, with the failure code handed over.
        DiskAccessClose(file, code, folder, name);
        return 0;
    }
    IOSetPointer();
    // The tag, then the record count at offset 4, still 0 because it is not known yet, then the
    // record size at offset 8: 524 is written as 00 00 02 0C.
    BYTE header[12] = {'K', 'L', 'D', 'T', 0, 0, 0, 0};
    PutBE32(header + 8, kDesktopRecordSize);
    code = WriteTest(file, header, sizeof header) == 0 ? kDiskOk : kDiskWriteError;
    // SaveEachWindow works through these three members, so they are set before the walk starts.
    m_desktopFile = file;
    m_desktopCount = 0;
    m_desktopFailed = code != kDiskOk;
    if (code == kDiskOk)
        SaveDeskTopWindow();
    if (!m_desktopFailed) {
        BYTE count[4];
        PutBE32(count, m_desktopCount);
        // Goes back to fill in the count once the records are written. Three windows give 00 00 00
        // 03 at offset 4 and a file of 12 + 3 * 524 = 1584 bytes.
        if (DiskSeek(file, 4, 0) != 4 || WriteTest(file, count, 4) != 0)
            m_desktopFailed = true;
    }
    // Cleared before the file is closed, so that a later SaveEachWindow outside a save returns at
    // once instead of using a dead handle.
    m_desktopFile = nullptr;
    code = m_desktopFailed ? kDiskWriteError : kDiskOk;
    ClearPointer();
    DiskAccessClose(file, code, folder, name);
    return code == kDiskOk ? 1 : 0;
}

// Walks direct children only. The return value is always 1; a failed write shows in
// m_desktopFailed.
int CMainFrame::SaveDeskTopWindow()
{
    for (CWnd* child = GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT))
        SaveEachWindow(child);
    return 1;
}

void CMainFrame::SaveEachWindow(CWnd* wnd)
{
    // After the first failed write the remaining windows are skipped.
    if (m_desktopFile == nullptr || m_desktopFailed || wnd == nullptr)
        return;
    char folder[256] = {};
    char name[256] = {};
    // The window fills both buffers itself and is not told their size; the terminators set next
    // guarantee that the later string work ends within 256 bytes.
    SendRecordTo(wnd, kRecFileInfo, folder, name);
    folder[255] = name[255] = '\0';
    // A folder without a name, or the reverse, cannot be located again, so the window is left out.
    if ((folder[0] == '\0') != (name[0] == '\0'))
        return;
    CString path;
    path = FormatText("%s/%s", folder, name);
    // A window with no file at all is still saved: two empty strings give "/", whose length is 1,
    // so the existence test is skipped. A window whose file is gone from disk is left out.
    if (path.GetLength() > 1 && !TFileName(path).Exists())
        return;
    Message kind{};
    kind.m_code = kRecWindowKind;
    const int answer = static_cast<int>(wnd->SendMessage(WM_USER, 1, reinterpret_cast<LPARAM>(&kind)));
    KLAttr attr(wnd);
    // Zeroed first, so bytes 522 and 523, which nothing below fills, are written as 0.
    BYTE record[kDesktopRecordSize] = {};
    PutBE16(record + 0, attr.m_x);
    PutBE16(record + 2, attr.m_y);
    PutBE16(record + 4, attr.m_width);
    PutBE16(record + 6, attr.m_height);
    std::memcpy(record + 8, folder, sizeof folder);
    // The name starts at 8 + 256 = 264 and ends at 520, where the kind begins.
    std::memcpy(record + 264, name, sizeof name);
    // The kind alone is stored in the file's little-endian order.
    record[520] = static_cast<BYTE>(answer);
    // A kind of 0x0102 is stored as 02 01, unlike the geometry above it.
    record[521] = static_cast<BYTE>(answer >> 8);
    // The count rises only after a complete write, so the number put in the header matches the
    // records in the file.
    if (WriteTest(m_desktopFile, record, sizeof record) != 0)
        m_desktopFailed = true;
    else
        ++m_desktopCount;
}
