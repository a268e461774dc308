// The library's start-up and process-wide state, the module registry, the application
// globals and names, and CWinApp with its profile functions and help.
#include "hostshim/App.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/private/AppState.h"
#include "core/private/DropList.h"
#include "core/private/Folders.h"
#include "core/private/Log.h"
#include "core/private/Menu.h"
#include "core/private/View.h"
#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "hostshim/Midi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "hostshim/Utf8.h"
#include "hostshim/Wnd.h"
#include "midi/private/MidiSystem.h"

void CWndCleanup();

namespace {

// The process-wide state of the layer (hInstance, curResFile, the main window, plug-in mode).
HsLayerState g_layer;
// The library's own module record; its destructor ends the library at process exit.
MacInstance g_klcore;
// Set while the library's own module record ends with the process.
bool g_processExiting = false;
// The application object, from its construction to its destruction.
CWinApp* g_app = nullptr;
// The bundle folder, empty until AfxSetVTBundle.
std::string g_bundle;
bool g_bundleSet = false;
// Whether the bundle is the program's own (its executable lies elsewhere) or a plug-in's.
bool g_bundleIsMain = false;
// The cached application name and code name.
char g_appName[256];
char g_appCodeName[256];

const char* const kNoApp = "Internal Error! Request for MainWnd before WinApp set";

// Copies at most size - 1 bytes, cut on a character boundary; the copied length.
int CopyOut(const std::string& text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    return static_cast<int>(HsCopyCut(buffer, static_cast<size_t>(size), text));
}

std::string ExecutableName()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    path[length] = '\0';
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

HsLayerState& HsLayer() { return g_layer; }

CWnd* HsMainWnd() { return g_app != nullptr ? g_app->m_pMainWnd : g_layer.mainWnd; }

void HsForgetWindow(CWnd* wnd)
{
    if (g_layer.mainWnd == wnd)
        g_layer.mainWnd = nullptr;
    if (g_app != nullptr && g_app->m_pMainWnd == wnd)
        g_app->m_pMainWnd = nullptr;
}

// ---- start and end of the library --------------------------------------------------------

MacInstance::~MacInstance()
{
    if (m_initialised != 0 && this == &g_klcore) {
        g_processExiting = true;
        DllMain(this, 1, nullptr);
    }
    m_initialised = 0;
}

HMODULE KLCore_Initialize()
{
    InitProfileManager();
    return MacInstanceInitialize("KLCore");
}

HMODULE MacInstanceInitialize(const char* name)
{
    if (g_klcore.m_initialised != 0)
        return &g_klcore;
    std::snprintf(g_klcore.m_name, sizeof g_klcore.m_name, "%s", name != nullptr ? name : "");
    AfxRegisterInstance(&g_klcore, g_klcore.m_name);
    DllMain(&g_klcore, 0, nullptr);
    g_klcore.m_initialised = 1;
    return &g_klcore;
}

BOOL DllMain(HMODULE instance, DWORD reason, void*)
{
    if (reason == 0) {
        g_layer.instance = instance;
        MacMain();
        InitKLCore();
    } else if (reason == 1) {
        TermKLCore();
    }
    return 1;
}

void MacMain() {}

void InitKLCore()
{
    HsTrace("Initializing KLCore");
    initCoreMIDI();
    InitProfileManager();
}

void TermKLCore()
{
    if (g_processExiting)
        HsMidiLeaveAtExit();
    else
        destroyCoreMIDI();
    // The profile lock itself outlives this: other threads may still take it at exit.
    TermProfileManager();
    HsTrace("Finished terminating KLCore");
}

BOOL AfxInitExtensionModule(void*, HMODULE) { return 1; }
void AfxTermExtensionModule(void*, BOOL) {}
void AfxInitializeMIDISystem(BOOL) {}
void* AfxGetStaticModuleState() { return nullptr; }

int OpenResourceFile(const char*)
{
    OutputDebugString("OpenResourceFile should never be called");
    return 0;
}

// ---- application globals ----------------------------------------------------------------

// Provided by the menus; absent, the program runs without a main menu.
__attribute__((weak)) void HsAttachMainMenuBar();

void AfxSetApp(CWinApp* app) { g_app = app; }

CWinApp* AfxGetApp()
{
    if (g_app == nullptr)
        OutputDebugString("Internal Error! Request to AfxGetApp() before MainApp is Set");
    return g_app;
}

void AfxSetMainWnd(CWnd* wnd)
{
    if (g_app == nullptr) {
        OutputDebugString("Internal Error! Request to set MainWnd before WinApp set");
        return;
    }
    g_app->m_pMainWnd = wnd;
    g_layer.mainWnd = wnd;
    // A main window set after launch gets the bar that launch gave the first one.
    if (HsAttachMainMenuBar != nullptr)
        HsAttachMainMenuBar();
}

CWnd* AfxGetMainWnd()
{
    if (g_app == nullptr) {
        OutputDebugString(kNoApp);
        return nullptr;
    }
    return g_app->m_pMainWnd;
}

HWND AfxGetMainWndHandle()
{
    CWnd* wnd = g_app != nullptr ? g_app->m_pMainWnd : nullptr;
    return wnd != nullptr ? wnd->m_hWnd : nullptr;
}

HMODULE AfxGetResourceHandle() { return g_layer.resourceModule; }
HMODULE AfxGetInstanceHandle() { return g_layer.resourceModule; }
void AfxSetResourceHandle(HMODULE module) { g_layer.resourceModule = module; }
const char* AfxRegisterWndClass(UINT, void*, void*, void*) { return nullptr; }
HMODULE AfxLoadLibrary(const char* path) { return LoadLibrary(path); }
BOOL AfxFreeLibrary(HMODULE module) { return FreeLibrary(module); }

// ---- the bundle ---------------------------------------------------------------------------

void AfxSetVTBundle(const char* folder)
{
    g_bundleIsMain = folder == nullptr;
    g_bundle = folder != nullptr ? folder : HsResourceFolder();
    g_bundleSet = true;
}

const char* AfxGetVTBundle() { return g_bundleSet ? g_bundle.c_str() : nullptr; }
const char* AfxGetNSBundle() { return AfxGetVTBundle(); }

int AfxApplicationName(char* buffer)
{
    if (buffer == nullptr)
        return 0;
    if (!g_bundleSet) {
        OutputDebugString("AfxApplicationName called with VTBundle not set");
        return 0;
    }
    return CopyOut(kHsProgramName, buffer, 256);
}

int AfxApplicationCodeName(char* buffer)
{
    if (buffer == nullptr)
        return 0;
    if (!g_bundleSet) {
        OutputDebugString("AfxApplicatoniCodeName called with VTBundle not set");
        return 0;
    }
    return CopyOut(ExecutableName(), buffer, 256);
}

const char* AfxGetAppName()
{
    if (g_appName[0] == '\0')
        AfxApplicationName(g_appName);
    return g_appName;
}

const char* AfxGetAppCodeName()
{
    if (g_appCodeName[0] == '\0')
        AfxApplicationCodeName(g_appCodeName);
    return g_appCodeName;
}

int AfxApplicationPath(char* buffer, int size)
{
    if (buffer == nullptr)
        return 0;
    if (!g_bundleSet) {
        OutputDebugString("AfxApplicationPath called with VTBundle not set");
        return 0;
    }
    // A plug-in's code lies in its own folder; the program's beside its executable.
    return CopyOut(g_bundleIsMain ? HsExecutableFolder() : g_bundle, buffer, size);
}

int AfxResourcePath(char* buffer, int size)
{
    if (buffer == nullptr)
        return 0;
    if (!g_bundleSet) {
        MessageBox(nullptr, "VTBundle not set", "AfxResourcePath", 1);
        return 0;
    }
    return CopyOut(g_bundle, buffer, size);
}

DWORD doGetProcessSignature() { return 0x3F3F3F3Fu; }

DWORD GetProcessSignature()
{
    return g_layer.pluginMode ? 0x3F3F3F3Fu : doGetProcessSignature();
}

// ---- module instances -----------------------------------------------------------------------

CPtrArray& InstanceList()
{
    static auto* list = new CPtrArray;
    return *list;
}

CStringArray& InstanceName()
{
    static auto* names = new CStringArray;
    return *names;
}

int AfxRegisterInstance(HMODULE handle, const char* name)
{
    InstanceName().Add(name != nullptr ? name : "");
    return InstanceList().Add(handle);
}

void AfxGetInstanceName(HMODULE handle, char* buffer)
{
    if (buffer == nullptr)
        return;
    buffer[0] = '\0';
    CPtrArray& list = InstanceList();
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i] == handle) {
            CopyOut(static_cast<const char*>(InstanceName()[i]), buffer, 256);
            return;
        }
    }
}

// ---- CWinApp --------------------------------------------------------------------------------

CWinApp::CWinApp()
    : m_pszAppName(nullptr), m_pMainWnd(nullptr), m_hInstance(g_layer.instance), m_nCmdShow(5),
      m_pRecentFileList(new CRecentFileList)
{
    SetMainThread();
    AfxSetApp(this);
}

CWinApp::CWinApp(const char* name)
    : m_pszAppName(nullptr), m_pMainWnd(nullptr), m_hInstance(nullptr), m_nCmdShow(5),
      m_pRecentFileList(new CRecentFileList)
{
    if (name != nullptr && name[0] != '\0') {
        m_pszAppName = new char[256];
        std::snprintf(m_pszAppName, 256, "%s", name);
    }
    AfxSetApp(this);
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        AfxSetApp(nullptr);
    CWinApp::ExitInstance();
    delete[] m_pszAppName;
    delete m_pRecentFileList;
    CDCGdiCleanup();
    CWndCleanup();
}

CWnd* CWinApp::GetMainWnd() { return m_pMainWnd; }

BOOL CWinApp::InitInstance()
{
    if (m_pszAppName == nullptr) {
        m_pszAppName = new char[256];
        m_pszAppName[0] = '\0';
        AfxApplicationName(m_pszAppName);
    }
    return 1;
}

int CWinApp::ExitInstance() { return 0; }
BOOL CWinApp::OnIdle(LONG) { return 1; }
void CWinApp::AddToRecentFileList(const char*) {}
int CWinApp::MessageMap(UINT, WPARAM, LPARAM) { return 0; }
int CWinApp::BaseMessageMap(UINT, WPARAM, LPARAM) { return 0; }

void CWinApp::WinHelp(DWORD data, UINT command)
{
    if (command != 0)
        return;
    char anchor[64];
    std::snprintf(anchor, sizeof anchor, "%s%d", HelpAnchorPrefix, static_cast<int>(data));
    HsOpenHelpAnchor(anchor);
}

void CWinApp::HtmlHelp(DWORD data, UINT command) { WinHelp(data, command); }

int CWinApp::PostMessage(HWND, UINT, WPARAM, LPARAM)
{
    return MessageBox(nullptr, "CWinApp:PostMessage - should never be called", "Internal Error", 1);
}

BOOL CWinApp::WriteProfileString(const char* section, const char* key, const char* value)
{
    return static_cast<BYTE>(::WriteProfileString(section, key, value));
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteProfileString(section, key, text);
}

CString CWinApp::GetProfileString(const char* section, const char* key, const char*)
{
    static CString shared;
    char value[256];
    value[0] = '\0';
    ::GetProfileString(section, key, "", value, sizeof value);
    shared = value;
    return CString(shared);
}

UINT CWinApp::GetProfileInt(const char* section, const char* key, int)
{
    return static_cast<UINT>(::GetProfileInt(section, key, 0));
}

// ---- help -----------------------------------------------------------------------------------

CString HsHelpAnchorUri(const char* anchor)
{
    const std::string page = HsResourceFolder() + "/Help/index.html";
    if (access(page.c_str(), R_OK) != 0)
        return CString();
    return CString(("file://" + page + "#" + (anchor != nullptr ? anchor : "")).c_str());
}

// ---- the application delegate's decisions ----------------------------------------------------

// Provided by the menus; absent, the program runs without a main menu.
__attribute__((weak)) void HsInstallMainMenu();

void HsAppWillFinishLaunching()
{
    // The dictation and character-palette menu items have no counterpart here.
    if (g_app != nullptr)
        g_app->InitInstance();
    if (HsInstallMainMenu != nullptr)
        HsInstallMainMenu();
}

bool HsAppOpenFile(const char* path)
{
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr || path == nullptr)
        return false;
    HsDropList list;
    list.paths.emplace_back(path);
    main->WindowProc(WM_DROPFILES, reinterpret_cast<WPARAM>(&list), 0);
    return true;
}

bool HsAppShouldTerminate()
{
    // A modal dialog must end first.
    if (HsModalDialogCount() > 0)
        return false;
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr)
        return true;
    return main->SendMessage(WM_QUERYCLOSE, 0, 0) == 0;
}

bool HsAppMenuCommand(UINT command)
{
    HsTopWindow* front = HsLayer().keyWindow;
    CWnd* frontWnd = IsValidWindowPtr(front) ? GetWRefCon(front) : nullptr;
    // The main window in front is asked once, in the main window's turn below.
    if (frontWnd != nullptr && frontWnd != HsMainWnd()) {
        LRESULT result = 0;
        if (frontWnd->OnCmdMsg(WM_COMMAND, static_cast<int>(command), &result, nullptr))
            return true;
    }
    if (AfxGetMainWnd() == nullptr) {
        OutputDebugString("winCmd called but MainWindow not assigned - cancelling command");
        return false;
    }
    return HsRouteMenuCommand(nullptr, command);
}

void HsAppPreferences()
{
    if (HsModalDialogCount() > 0)
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kPreferencesCommand, 0);
}

void HsAppAbout()
{
    if (HsModalDialogCount() > 0)
        return;
    if (CWinApp* app = AfxGetApp())
        app->MessageMap(WM_COMMAND, kAboutCommand, 0);
}

bool HsAppWillTerminate(bool forced)
{
    CWnd* main = g_app != nullptr ? g_app->m_pMainWnd : nullptr;
    if (main != nullptr) {
        main->WindowProc(WM_CLOSE, 0, 0);
        // Its close steps can still end the request (a transmission the user lets run on):
        // the window is then still there, and so is the program.
        if (CWndListVerify(main) && main->m_hWnd != nullptr && !forced)
            return false;
    }
    if (g_app != nullptr)
        g_app->ExitInstance();
    return true;
}
