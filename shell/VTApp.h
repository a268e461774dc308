// CVTApp: the application object of the single-instrument editor, with its start-up
// (InitInstance, OwlMain, the single instrument's configuration) and shut-down (ExitInstance),
// and the process-wide helpers many modules use: the message boxes AutoReq1 to AutoReq3, the
// program's resource instance and the main frame's menu resource.
#pragma once

#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"

class CMainFrame;
class CWnd;
class VTBasics;

class CVTApp : public CWinApp {
public:
    CVTApp();
    ~CVTApp() override;

    CWnd* GetMainWnd() override;
    // Nonzero when the application started; 0 stops the launch.
    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    void AddToRecentFileList(const char* path) override;
    void WinHelp(DWORD data, UINT command = 0) override;
    // About, New, the help commands and the recent files.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The frame title and the window text become the program's name.
    void UpdateAppTitleBar();
    // The text, else the platform's application name, else an empty text.
    void SetTitle(CWnd* frame, const char* text);
    void OnAppAbout();
    // A second copy is never refused.
    int AppAlreadyRunning() { return 0; }
    CRecentFileList* GetRecentFileList() { return m_pRecentFileList; }
    int OnOpenRecentFile(UINT) { return 0; }

    // The application's own services object: made by InitInstance, deleted by ExitInstance.
    VTBasics* m_basics = nullptr;
    CMainFrame* m_frame = nullptr;  // owned; the platform's main window
};

// ---- process-wide values --------------------------------------------------------------------------

// The application's module instance, registered once as "Wrenbox".
HMODULE GetVTExeInstance();
// The menu resource of the main frame: 131 in the single-instrument editor.
UINT GetFrameMenuID(VTBasics* basics);
// The program name shown in titles: "Omnitone" in the single-instrument editor.
const char* VTStrForProgramType(int type);
// The manuals read at start-up, as (title, file name) pairs.
CStringArray& ManualList();
// Closes the splash window when it is shown (message 33020).
void CloseSplashWindow();
// The path of the main INI that OwlMain took from the services object.
const char* MainIniPath();

// The platform initialisation, once: the resource bundle (null: the program's own) and the
// profile and library start.
void MacInitDlls(const char* bundle);
// The module record of the program: named and registered on the first call.
MacInstance& MacInstanceAppInitialize(const char* name);

// The download servers' passwords stay out of INI files: one an administrator wrote into
// Preferences.ini ([TonevaultFTP] "Password", [Version 12] "FtpPassword") moves into the user's
// netrc file for that server and account, and the key leaves the INI file.
void MoveServerPasswords();
// Prepares the user's support files (the skins and tags INI files) and configures the single
// instrument. 0.
int OwlMain(VTBasics* basics);
// The single instrument: the module named by "Instrument" of [Omnitone] in Preferences.ini.
int ConfigMonotrack(VTBasics* basics);

// ---- message boxes, all modal on the main window ----------------------------------------------

// The first count lines, each ended by a line feed, in one text of at most 255 characters.
// OK only; 0.
int AutoReq1(int count, const char* caption, const char* const* lines);
// Caption "KL", OK and Cancel: 1 for OK, else 0.
int AutoReq2(int count, const char* caption, const char* extra, const char* const* lines);
// Caption "Tonevault", Yes, Cancel and No: 1 Yes, 2 Cancel, 0 No.
int AutoReq3(int count, const char* caption, const char* extra, const char* extra2,
             const char* const* lines);

// ---- start-up and shut-down trace ------------------------------------------------------------------

// With the debug flag on (environment TONEVAULT_DEBUG=1), each numbered step of start-up and
// shut-down is written to standard error as one line "Tonevault: <phase> <n>: <text>", the phase
// being InitInstance, OnCreate, OnClose or ExitInstance.
bool ShellDebugTrace();
void ShellTraceStep(const char* phase, int step, const char* text);
