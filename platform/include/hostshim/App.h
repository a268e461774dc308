// The library's start-up and module records, the application globals, CWinApp with its
// command-line and recent-file companions, and the application loop (AfxMain).
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CWnd;
typedef struct HsHostView HsHostView;
class CBitmap;

// A module handle points at one of these: every deliverable keeps one as a static object.
// Its destructor runs the deliverable's DllMain(record, 1, null) at process exit.
struct HS_API MacInstance {
    char m_name[256] = {};
    BYTE m_initialised = 0;
    ~MacInstance();
};

// ---- start and end of the library --------------------------------------------------------

// Once per process: starts the profile manager, then the library's own module record
// ("KLCore"), which starts the MIDI system. Returns that record.
HS_API HMODULE KLCore_Initialize();
// The library's own record: named, registered and attached (DllMain reason 0) once.
HS_API HMODULE MacInstanceInitialize(const char* name);
// Reason 0 attaches (InitKLCore), 1 detaches (TermKLCore); always 1.
HS_API BOOL DllMain(HMODULE instance, DWORD reason, void* reserved);
HS_API void MacMain();
HS_API void InitKLCore();
HS_API void TermKLCore();
HS_API BOOL AfxInitExtensionModule(void* module, HMODULE instance);
HS_API void AfxTermExtensionModule(void* module, BOOL flag);
HS_API void AfxInitializeMIDISystem(BOOL flag);
HS_API void* AfxGetStaticModuleState();
HS_API int OpenResourceFile(const char* name);

// ---- application globals ----------------------------------------------------------------

class CWinApp;
HS_API void AfxSetApp(CWinApp* app);
// Null, with a debug line, before an application object exists.
HS_API CWinApp* AfxGetApp();
HS_API void AfxSetMainWnd(CWnd* wnd);
HS_API CWnd* AfxGetMainWnd();
HS_API HWND AfxGetMainWndHandle();
HS_API HMODULE AfxGetResourceHandle();
HS_API HMODULE AfxGetInstanceHandle();
HS_API void AfxSetResourceHandle(HMODULE module);
HS_API const char* AfxRegisterWndClass(UINT style, void* cursor = nullptr, void* brush = nullptr,
                                       void* icon = nullptr);
HS_API HMODULE AfxLoadLibrary(const char* path);
HS_API BOOL AfxFreeLibrary(HMODULE module);

// ---- the bundle: a folder of resources ----------------------------------------------------

// Null takes the program's own resource folder; a plug-in passes its folder.
HS_API void AfxSetVTBundle(const char* folder);
// The stored folder, or null before AfxSetVTBundle.
HS_API const char* AfxGetVTBundle();
HS_API const char* AfxGetNSBundle();

// Resource files ("DLG_<n>", "MENU_<n>", ".ui" files read by GtkBuilder) stand in for nibs. A
// nib reference is a list of the objects loaded files hold.
struct HsNibRef;
// A new empty list; the caller frees it with AfxReleaseNibRef.
HS_API HsNibRef* AfxGetNibRef();
// Frees the list and drops its hold on the loaded objects; null does nothing.
HS_API void AfxReleaseNibRef(HsNibRef* ref);
// Reads "<name>.ui" from the resource folder; its top-level objects are added to owner (null:
// the file is only read). Whether it loaded: 0 for a null name, a missing or malformed file, or
// when GTK is not started.
HS_API BOOL AfxLoadNib(HsNibRef* owner, const char* name);

// The name and executable name of the application into a buffer of 256 bytes; the length,
// 0 for a null buffer or without a bundle.
HS_API int AfxApplicationName(char* buffer);
HS_API int AfxApplicationCodeName(char* buffer);
// Cached on first use.
HS_API const char* AfxGetAppName();
HS_API const char* AfxGetAppCodeName();
// The folder of the executable (a plug-in's: its bundle folder) and the resource folder,
// at most size - 1 characters; the length, 0 on failure.
HS_API int AfxApplicationPath(char* buffer, int size);
HS_API int AfxResourcePath(char* buffer, int size);
// "????" (0x3F3F3F3F): no process on this platform carries a creator code.
HS_API DWORD GetProcessSignature();
HS_API DWORD doGetProcessSignature();

// ---- module instances -----------------------------------------------------------------------

// Appends the pair; the new index. Entries are never removed.
HS_API int AfxRegisterInstance(HMODULE handle, const char* name);
// The name of the first entry with that handle into buffer (256 bytes); empty when none.
HS_API void AfxGetInstanceName(HMODULE handle, char* buffer);
HS_API CPtrArray& InstanceList();
HS_API CStringArray& InstanceName();

// ---- clipboard copies of drawings -----------------------------------------------------------

// A one-page PDF of what the window paints, on the clipboard; width or height 0 take the
// client size. 1, or 0 when nothing could be put there.
HS_API BOOL AfxCopyWindowToClipboard(CWnd* wnd, int width, int height);
HS_API BOOL AfxCopyBitmapToClipboard(CBitmap* bitmap);

// ---- the application loop ----------------------------------------------------------------

// Runs the application until it terminates: InitInstance at start, documents as 218 to the
// main window, a quit request as 32873 then 204, then ExitInstance. Returns the loop's status.
HS_API int AfxMain(CWinApp* app, int argc, char** argv);
// Opens the display once; false when none can be opened (the program then says so and ends).
// Main thread only.
HS_API bool HsInitGtk();
// Reads the main menu ("MainMenu.ui" in the resource folder), makes it the main menu and puts
// its bar in the main window. Does nothing when a main menu exists, without a display or without
// the file. The application loop calls it after InitInstance; a program that needs the menu
// earlier calls it itself.
HS_API void HsInstallMainMenu();
// Runs the main thread's pending events (window messages, the toolkit's events, timers):
// those pending now when ms is 0, else all that come for ms milliseconds. A plug-in, whose
// host runs the loop, calls it when the host gives it time and while it waits. Main thread
// only; elsewhere it only waits ms.
HS_API void HsRunPendingEvents(int ms = 0);

// ---- windows inside another program's window -----------------------------------------------

// The content view of a new borderless top-level window inside a window of another program
// (an X11 window id), width by height at its top-left corner: window objects made inside it
// show there. Null without a display, on a display other than X11's, or when no such window
// exists. Main thread only.
HS_API HWND HsEmbedInForeignWindow(uintptr_t foreign, int width, int height);
// Closes a window made by HsEmbedInForeignWindow, given its content view; the other program's
// window stays. Anything else is left alone.
HS_API void HsEndEmbedding(HWND content);
// The window object's view for a host program (hostshim/HostView.h), holding one reference for
// the caller; null when the window has no view of its own. Main thread only.
HS_API HsHostView* HsHostViewOf(CWnd* wnd);

// ---- the application object -----------------------------------------------------------------

class HS_API CRecentFileList {
public:
    virtual ~CRecentFileList() = default;
    virtual void ReadList() {}
    virtual void WriteList() {}
    // The list is always empty.
    int GetSize() const { return 0; }
};

class HS_API CCommandLineInfo {
public:
    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;  // 00 complete, 01 deleting
    virtual void ParseParam(const char* parameter, BOOL isFlag, BOOL isLast) {}  // 02
    void Append(const char* text) {}
};

class HS_API CWinApp {
public:
    // Records the calling thread as the main thread and registers the object.
    CWinApp();
    explicit CWinApp(const char* name);
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual ~CWinApp();                                                   // 00, 01
    virtual CWnd* GetMainWnd();                                           // 02
    virtual BOOL InitInstance();                                          // 03
    virtual int ExitInstance();                                           // 04
    virtual BOOL OnIdle(LONG count);                                      // 05
    virtual void AddToRecentFileList(const char* path);                  // 06
    virtual int Run();                                                    // 07
    virtual void WinHelp(DWORD data, UINT command = 0);                   // 08
    virtual void HtmlHelp(DWORD data, UINT command = 0);                  // 09
    virtual int MessageMap(UINT message, WPARAM wParam, LPARAM lParam);   // 10
    virtual int BaseMessageMap(UINT message, WPARAM wParam, LPARAM lParam);  // 11

    void ParseCommandLine(CCommandLineInfo& info) {}
    BOOL Enable3dControls() { return 0; }
    BOOL Enable3dControlsStatic() { return 0; }
    void SetRegistryKey(const char* key) {}
    void SetRegistryKey(UINT resourceId) {}
    void LoadStdProfileSettings(UINT count = 4) {}
    void* LoadIcon(UINT id) { return nullptr; }
    void OnHelp() {}
    void OnHelpIndex() {}
    void OnHelpUsing() {}
    // Windows post with CWnd::PostMessage; this shows an internal-error box.
    int PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ProcessPostMessages() {}
    void SetPostMessageTimer() {}
    void KillPostMessageTimer() {}
    void ClearPostMessagesForThisCWnd(CWnd* wnd) {}

    // On "Orvane Win.ini" through the profile manager.
    BOOL WriteProfileString(const char* section, const char* key, const char* value);
    BOOL WriteProfileInt(const char* section, const char* key, int value);
    // The defaults are not used: a missing entry reads as empty, or 0.
    CString GetProfileString(const char* section, const char* key, const char* defaultText = nullptr);
    UINT GetProfileInt(const char* section, const char* key, int defaultValue);

    // Fields in their fixed order.
    char* m_pszAppName;         // on the heap, freed by the destructor
    CWnd* m_pMainWnd;
    HMODULE m_hInstance;
    int m_nCmdShow;
    CRecentFileList* m_pRecentFileList;
};

// The help-anchor prefix of WinHelp.
constexpr const char* HelpAnchorPrefix = "VT_";
// The address WinHelp opens for an anchor: the help page of the resource folder
// ("Help/index.html") with "#" and the anchor; empty when the page is missing.
HS_API CString HsHelpAnchorUri(const char* anchor);
