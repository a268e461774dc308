// CMainFrame: the program's one top-level window. It embeds the single-instrument client, opens
// the MIDI ports, runs the start-up phases and the autosave clock on its timers, closes in
// order, answers and routes the program's private messages (its bus), opens and transmits files
// and runs the menu commands.
#pragma once

#include "core/VTBasics.h"
#include "hostshim/CString.h"
#include "hostshim/Frame.h"
#include "shell/AppVars.h"
#include "shell/VTClient.h"

class CStatusBar;
class DiskStructure;
struct MidiInRecord;
class VTInputProcessor;

// Start-up phases of the main frame's timer 1: 1 at process start, then 2, 5, 6 and 7; up to 5
// the program counts as starting.
int MainFrameStartupMode();
// For the tests: puts the phase back to where a new process starts.
void MainFrameSetStartupMode(int mode);

// The timers of the main frame.
constexpr UINT_PTR kTimerStartupSteps = 1;  // 1500 ms until phase 7
constexpr UINT_PTR kTimerMinute = 3;        // 60000 ms: autosave count, INI files written
constexpr UINT_PTR kTimerFirstTick = 4;     // once, 1000 ms after creation

// The main window's creation style: the user resizes it (thick frame); the maximize box, which
// the single-instrument program drops (PreCreateWindow), only adds the button.
constexpr DWORD kMainFrameStyle = 0x1AC04 | WS_THICKFRAME;

class CMainFrame : public CFrameWnd, public VTAppVars {
public:
    // Allocates the frame's services object, which creator initialises.
    explicit CMainFrame(VTBasics* creator);
    ~CMainFrame() override;

    // ---- CWnd ----
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // False also when OnCreate failed (the window is then destroyed again).
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_THICKFRAME, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    // Offered to the client's set window first.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // The message bus (MainFrameBus.cpp).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The commands and window messages (MainFrameCommands.cpp).
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;
    void GetMessageString(UINT id, CString& text) const override;
    // The platform's help; with command 1 only the low 16 bits of data are passed on.
    int WinHelp(DWORD data, UINT command = 0);

    // ---- handlers (MainFrame.cpp) ----
    // 0, or -1 when the status bar or the client cannot be made.
    int OnCreate(LPCREATESTRUCT cs);
    void OnTimer(UINT_PTR id);
    // False when the close was refused (a window, the user, a port still sending).
    bool OnClose();
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnActivate(UINT state, CWnd* other, BOOL minimised);
    void OnActivateApp(BOOL active, DWORD thread);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnDropFiles(HANDLE drop);
    void CloseChildren();
    // Waits for the ports to settle, lets the studio rebuild its port state and tells every
    // window (record 153).
    void UpdateMidiPortsStatusChanged();

    // ---- the walks (MainFrameBus.cpp) ----
    using WindowTest = bool (*)(CWnd* wnd, void* record);
    using WindowAction = void (*)(CWnd* wnd, void* record);
    // In the single-instrument editor the windows are the client's panes (their hosts).
    CWnd* FirstThat(WindowTest test, void* record);
    void ForEach(WindowAction action, void* record);
    // A record with only its sub-code and first two slots, sent to the frame itself.
    LRESULT SendRecord(BYTE code, void* first = nullptr, void* second = nullptr,
                       void* third = nullptr);

    // ---- files (MainFrameFiles.cpp) ----
    // kind: used when the name's extension is not recognised. 1 when the client (or a window)
    // took the file.
    int OpenFile(const char* path, int kind);
    // In the single-instrument editor, a file the client does not open: SysEx and standard
    // MIDI files go to the instrument, anything else is told. 1 when it was sent.
    int OpenBesideTheSet(const char* path);
    // Whether a SysEx (kind 6) or standard MIDI file (kind 10) handed to the program holds
    // something to send; when it does not, a message box naming it has said why. A file that
    // cannot be read is left to the sending, which says so.
    bool SendableFile(const char* path, int kind);
    // port: 1-based; 0 keeps the port stored in the file (MidiXTransmit: the default OUT port).
    void DiskTransmit(const char* path, int port);
    void DiskDBTransmit(const char* path, int port);
    void MidiXTransmit(const char* path, int port);
    // port: 0-based.
    void SMFTransmit(const char* path, int port);
    // The four commands that choose a file and transmit it.
    void OnSendDataFile();
    void OnSendCollection();
    void OnSendMidiX();
    void OnSendSMF();
    CString ChooseFileToSend(const char* subfolder, const char* extension, const char* filter,
                             const char* title);
    int ChooseMidiXPort();

    // ---- the desktop file (MainFrame.cpp) ----
    // Without folder and name a save dialog asks for the file. 1 when written.
    int SaveWorkspace(const char* folder, const char* name);
    int SaveDeskTopWindow();
    void SaveEachWindow(CWnd* wnd);
    // Desktop files are not read back: a message, and 0.
    int LoadWorkspace(const char* folder, const char* name);

    // ---- fields ----
    VTBasics* m_basics;                // owned
    VTClient m_client;
    KLAttr m_attr;
    CStatusBar* m_statusBar = nullptr; // owned
    CString m_instrumentName;
    CString m_setName;                 // shown behind the title
    int m_inPortCount = 0;
    int m_outPortCount = 0;
    int m_outerWidth = 0;
    int m_outerHeight = 0;
    int m_autoSaveCount = 0;
    int m_busyCount = 0;
    CWnd* m_currentTarget = nullptr;
    char m_pendingStartupFile[256] = {};
    // The open dialog's remembered folder (command 57601).
    CString m_openFolder;
    // Recognises the SysEx the instruments send unasked; made with the first such message.
    VTInputProcessor* m_inputProcessor = nullptr;  // owned

private:
    // Pane 0 of the status bar.
    void SetStatusText(const char* text);
    // Message 33035: the title with the set name and the synchronised mark.
    void SetSetTitle(const char* setName, bool synchronised);
    // The open file event during start-up, opened once start-up completes.
    void OpenPendingStartupFile();
    // Message 33018.
    int OpenDocument(const char* path, int kind);
    // Message 33023.
    void TransmitFile(const char* path, int port);
    // The incoming MIDI record: passed to every window (or none), its SysEx recognised when no
    // receive was waiting for it, and freed.
    void DistributeMidi(MidiInRecord* record);
    // Offers SysEx nobody asked for to the installed instruments' descriptors.
    void RecogniseSysEx(const MidiInRecord& record);
    // OnClose steps 1 to 3: false when the user ended the close request.
    bool WaitForTransmissions();
    // The commands of the table (MainFrameCommands.cpp): whether the command was handled; an
    // update that only marks the command answers false, so the platform's default state applies.
    bool RunCommand(UINT command);
    bool UpdateCommand(UINT command, CCmdUI* ui);
    void MidiPanic();
    void CancelTransmit();
    void OnOpenFile();
    void OnTagList();
    // Opens the address with the desktop's browser; a box gives the address when none opens it.
    void OpenWebLink(const char* url);
    void OnNewEditorOrLibrary(UINT command);
    // The client's set window, or null.
    CWnd* SetWindow();
    // The studio window inside the container that holds it, or null.
    CWnd* StudioChild();

    DiskStructure* m_desktopPatches = nullptr;
    bool m_createFailed = false;
    // The desktop file being written, its record count and whether a write failed.
    HANDLE m_desktopFile = nullptr;
    DWORD m_desktopCount = 0;
    bool m_desktopFailed = false;
};

// The platform's open (open true) or save dialog starting in folder; the chosen file's folder
// and name go to folderOut and nameOut (256 bytes each). False when cancelled. Every dialog
// also leaves its folder in folderOut.
bool ChooseFile(bool open, const char* extension, const char* filter, const char* title,
                const char* folder, DWORD flags, char* folderOut, char* nameOut);

// ---- the predicates and actions of the walks ----------------------------------------------------

void DistributeToAllWindows(CWnd* wnd, void* record);
void DistributeCntrlToAllWindows(CWnd* wnd, void* data);
void DistributeMIDIToAllWindows(CWnd* wnd, void* record);
bool IsBankWindowWithChildIDMatch(CWnd* wnd, void* record);
bool IsDrvListWindowWithChildIDMatch(CWnd* wnd, void* record);
bool isMIDIXDestination(CWnd* wnd, void* record);
bool IsExists(CWnd* wnd, void* record);
bool IsDrvListWindow(CWnd* wnd, void* record = nullptr);
bool IsSettWindow(CWnd* wnd, void* record = nullptr);
// 33093 with w and l posted to the set window; a post that fails is repeated at once, 11 posts
// at most. Nothing without a set window.
void PostToSetWindow(CWnd* set, WPARAM w, LPARAM l);
// The record of the top window's sets-changed notices to its children: sub-code 138 for 33040,
// 139 carrying l and w for 33041.
Message SetsChangedRecord(UINT message, WPARAM w, LPARAM l);
// True when the window (through its first child) refuses to close.
bool VerifyClose(CWnd* wnd, void* record = nullptr);
void RecurInvalidateAllWindows(CWnd* wnd);

// Sends a record of that sub-code with the three slots to the window (message 0x8000).
LRESULT SendRecordTo(CWnd* wnd, BYTE code, void* first = nullptr, void* second = nullptr,
                     void* third = nullptr);
