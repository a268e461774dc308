// The application object: start-up in the fixed order (InitInstance, OwlMain, the single
// instrument), the commands of the application object, shut-down (ExitInstance), and the
// process-wide message boxes and values.
#include "shell/VTApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "midi/MidiMonitor.h"
#include "editor/VTEditModule.h"
#include "collection/CutList.h"
#include "bank/BankModule.h"
#include "core/DataFile.h"
#include "core/Paths.h"
#include "core/SharedDialogs.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/NeighbourServices.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Ftp.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "midi/InAMidi.h"
#include "midi/PortWatch.h"
#include "midi/TransferStatus.h"
#include "shell/MainFrame.h"
#include "sets/GrpModule.h"
#include "shell/ShellMessages.h"
#include "shell/ShellServices.h"
#include "shell/ShellText.h"
#include "shell/SplashWindow.h"
#include "shell/VTAbout.h"
#include "studio/SingleInstrument.h"
#include "studio/StudioModule.h"
#include "studio/VTStudioDoc.h"
#include "midi/OtAMidi.h"
#include "midi/MidiInPort.h"

namespace {

constexpr UINT kMenuSingleInstrument = 131;
// The manuals take one command each, 35794 to 35803 for ten of them. The next number, 35804, is
// the version check, so a higher kManualCount would run into it.
constexpr UINT kFirstManualCommand = 35794;
constexpr int kManualCount = 10;
constexpr int kSplashMilliseconds = 4000;

MacInstance g_macInstance;
HMODULE g_hInstance = nullptr;
bool g_dllsInitialised = false;
// Titles and files alternate in one flat list: manual n has its title at 2n and its file at 2n +
// 1.
CStringArray g_manuals;
// Not owned: the splash window deletes itself, and SplashWindowGone() clears this pointer when it
// does.
CWnd* g_splash = nullptr;
char g_iniPath[256] = {};
CString g_helpFile;

const char* PreferencesIni() { return VTBasics::PreferencesIni; }

// A missing section or key gives an empty text, which the callers take as "not set". Values are
// cut at 255 characters.
CString PreferencesText(const char* section, const char* key)
{
    char text[256] = {};
    GetPrivateProfileString(section, key, "", text, sizeof text, PreferencesIni());
    return CString(text);
}

// The name the About command and window give the program.
CString AboutName(VTBasics* basics)
{
    // The readers in this file pass -1 to ask for the type, while InitInstance() passes 5 to set
    // it. Without a services object the type counts as 0, which gives "Tonevault".
    const int type = basics != nullptr ? basics->MainProgramType(-1) : 0;
    return type == 5 ? PreferencesText("Omnitone", "Name") : CString(VTStrForProgramType(type));
}

// Tells the main window that a data file goes away, so that nothing keeps pointing at it.
void AnnounceDataFileRelease(DataFile* file)
{
    // The receive status is told first and without need of a window; the main window is told when
    // there is one.
    VTMidiInStatusForgetFile(file);
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_FRAME_DATAFILEFREED, 0, reinterpret_cast<LPARAM>(file));
}

// Copies name from the resource folder to the application-support folder unless it is there.
void CopySupportFile(VTBasics* basics, const char* name, bool trace)
{
    char support[256];
    char resource[256];
    basics->MainGetApplicationSupportPath(support, sizeof support);
    basics->MainGetResourcePath(resource, sizeof resource);
    CString target;
    target = FormatText("%s/%s", support, name);
    // A file already there is left alone, so changes made to it survive later starts.
    if (TFileName(target).Exists())
        return;
    // A first start copies the file as a matter of course; only a file missing from the
    // program's own resources is a problem worth a line in normal use.
    if (trace) {
        HsDebugTrace(FormatText("%s file not found in ApplicationSupportPath", name));
        HsDebugTrace(target);
    }
    CString source;
    source = FormatText("%s/%s", resource, name);
    if (!TFileName(source).Exists()) {
        if (trace) {
            OutputDebugString(FormatText("Failed to find %s at ResourcePath", name));
            OutputDebugString(source);
        }
        return;
    }
    if (trace) {
        HsDebugTrace(FormatText("Copying %s from ResourcePath to ApplicationSupportPath", name));
        HsDebugTrace(source);
    }
    // TRUE makes the copy fail rather than overwrite, should the target have appeared since the
    // test above.
    CopyFile(source, target, TRUE);
}

}  // namespace

void MoveServerPasswords()
{
    struct Server {
        const char* section;
        const char* hostKey;
        const char* userKey;
        const char* passwordKey;
    };
    // The two sections name the same three values differently, so each row carries its own keys.
    static const Server kServers[] = {{"TonevaultFTP", "Domain", "UserName", "Password"},
                                      {"Version 12", "FtpSite", "FtpUsername", "FtpPassword"}};
    for (const Server& server : kServers) {
        const CString host = PreferencesText(server.section, server.hostKey);
        const CString user = PreferencesText(server.section, server.userKey);
        // Host and user are handed on with the password's key; when either is empty the server is
        // skipped and its entry stays as it is.
        if (!host.IsEmpty() && !user.IsEmpty())
            HsFtpMoveIniPassword(PreferencesIni(), server.section, server.passwordKey, host, user);
    }
}

// ---- process-wide values -------------------------------------------------------------------------

HMODULE GetVTExeInstance() { return g_hInstance; }

// The argument plays no part: every frame gets the single-instrument menu.
UINT GetFrameMenuID(VTBasics*) { return kMenuSingleInstrument; }

const char* VTStrForProgramType(int type) { return type == 5 ? "Omnitone" : "Tonevault"; }

CStringArray& ManualList() { return g_manuals; }

// Empty until OwlMain() has copied the path in.
const char* MainIniPath() { return g_iniPath; }

void SplashWindowGone(CWnd* splash)
{
    // Each splash window reports here at WM_DESTROY, the About picture included. The comparison
    // keeps a closing About picture from clearing the pointer to a start-up picture that is still
    // showing.
    if (g_splash == splash)
        g_splash = nullptr;
}

void CloseSplashWindow()
{
    if (g_splash == nullptr)
        return;
    CWnd* splash = g_splash;
    // Cleared before the message goes out, because WM_CLOSE destroys the window and the object
    // deletes itself on the way. After SendMessage() the local pointer must not be used either.
    g_splash = nullptr;
    splash->SendMessage(WM_CLOSE, 0, 0);
}

void MacInitDlls(const char* bundle)
{
    if (g_dllsInitialised)
        return;
    // Set before the work starts, so a call made from within it returns at once. The bundle of the
    // first call counts; later ones are ignored.
    g_dllsInitialised = true;
    AfxSetVTBundle(bundle);
    KLCore_Initialize();
}

MacInstance& MacInstanceAppInitialize(const char* name)
{
    // The first call fixes the name, cut to the size of its field; later calls return the same
    // instance whatever name they pass.
    if (g_macInstance.m_initialised == 0) {
        std::snprintf(g_macInstance.m_name, sizeof g_macInstance.m_name, "%s", name);
        AfxRegisterInstance(&g_macInstance, g_macInstance.m_name);
        g_macInstance.m_initialised = 1;
        g_hInstance = &g_macInstance;
    }
    return g_macInstance;
}

bool ShellDebugTrace() { return HsDebugTraceOn(); }

void ShellTraceStep(const char* phase, int step, const char* text)
{
    // With tracing on, the third step of start-up reads "Tonevault: InitInstance 3: services
    // object".
    if (ShellDebugTrace())
        std::fprintf(stderr, "Tonevault: %s %d: %s\n", phase, step, text);
}

// ---- message boxes --------------------------------------------------------------------------------

namespace {

CString JoinLines(int count, const char* const* lines)
{
    // A box's text holds at most 255 characters; longer texts are cut.
    CString text;
    // A null list gives an empty text, and a null entry gives a blank line.
    for (int i = 0; i < count && lines != nullptr; ++i) {
        text += lines[i] != nullptr ? lines[i] : "";
        text += "\n";
    }
    // The line ends count too: three lines of 100 characters make 303, of which the first 255
    // stay.
    if (text.GetLength() > 255)
        text = LeftText(text, 255);
    return text;
}

CWnd* MainWindow() { return AfxGetMainWnd(); }

}  // namespace

int AutoReq1(int count, const char* caption, const char* const* lines)
{
    // 17 is the stop icon (16) with the OK and Cancel buttons (1). The answer is not passed on:
    // the caller gets 0 either way.
    MessageBox(MainWindow(), JoinLines(count, lines), caption, 17);
    return 0;
}

int AutoReq2(int count, const char*, const char*, const char* const* lines)
{
    return MessageBox(MainWindow(), JoinLines(count, lines), "KL", 19) == IDOK ? 1 : 0;
}

int AutoReq3(int count, const char*, const char*, const char*, const char* const* lines)
{
    switch (MessageBox(MainWindow(), JoinLines(count, lines), "Tonevault", 68)) {
    case IDYES:
        return 1;
    case IDCANCEL:
        return 2;
    default:
        return 0;
    }
}

// ---- start-up of the support files and the single instrument -------------------------------------

int OwlMain(VTBasics* basics)
{
    std::snprintf(g_iniPath, sizeof g_iniPath, "%s", basics->GetVTIni(nullptr));
    CopySupportFile(basics, "VTSkins.ini", true);
    CopySupportFile(basics, "VTKeys.ini", false);
    MoveServerPasswords();
    // The services object comes back to ConfigMonotrack() below through the shell services, so
    // InstallLayerServices() has to run before this.
    basics->MainConfigMonotrack();
    return 0;
}

int ConfigMonotrack(VTBasics* basics)
{
    // A plug-in edits the instrument it was installed as (its services' application name), not
    // the one the program on its own was last told to edit.
    const CString name(basics->MainEnvironment(-1) != 0 ? CString(basics->GetAppName()) : GetSingleInstrument(basics));
    // The name becomes part of a file path below, so an empty name or one that IsPlainName()
    // refuses ends here, before anything in the studio document is changed.
    if (name.IsEmpty() || !IsPlainName(name))
        return 0;
    const CString iniName = FormatText("%s.ini", static_cast<const char*>(name));
    char folder[256];
    basics->MainGetInstrPath(folder, sizeof folder);
    CString iniPath;
    // For an instrument called Abc this is Abc.ini in the user's instrument folder; the second
    // place tried is Instruments/Abc.ini under the resource folder.
    iniPath = FormatText("%s/%s", folder, static_cast<const char*>(iniName));
    // The modules the user installed come first; those shipped with the program are read
    // where the install keeps them.
    if (!TFileName(iniPath).Exists()) {
        char resource[256];
        basics->MainGetResourcePath(resource, sizeof resource);
        CString shipped;
        shipped = FormatText("%s/Instruments", resource);
        CString shippedIni;
        shippedIni = FormatText("%s/%s", static_cast<const char*>(shipped),
                          static_cast<const char*>(iniName));
        if (TFileName(shippedIni).Exists()) {
            // The instrument path moves together with the ini path, so both name the shipped
            // folder. When neither file exists, both stay with the user's folder and the set-up
            // goes on with that path.
            basics->SetInstrumentPath(const_cast<char*>(static_cast<const char*>(shipped)));
            iniPath = shippedIni;
        }
    }
    // The instrument is added under its file name, ending included, while the settings below are
    // assigned under the bare name.
    StudioDoc.AddInstrument(iniName, nullptr);
    // The call below wants places for a set number and two names; nothing here reads them
    // afterwards.
    int set = 0;
    char inName[256] = {};
    char outName[256] = {};
    StudioDoc.AssignPluginSettings(name, iniPath, &set, inName, outName);
    return 1;
}

// ---- CVTApp ---------------------------------------------------------------------------------------

CVTApp::CVTApp() = default;

CVTApp::~CVTApp()
{
    // ExitInstance() normally deletes the frame and clears the pointer, which makes this a delete
    // of null. It matters when the object goes without that call.
    delete m_frame;
    m_frame = nullptr;
}

CWnd* CVTApp::GetMainWnd() { return m_pMainWnd; }

BOOL CVTApp::InitInstance()
{
    constexpr const char* kPhase = "InitInstance";
    CWinApp::InitInstance();
    // The application's own instance takes over when it has one; otherwise the one left by
    // MacInstanceAppInitialize() stays.
    g_hInstance = m_hInstance != nullptr ? m_hInstance : g_hInstance;
    // Seeded from the clock in milliseconds, so that runs started at different times draw
    // different numbers.
    std::srand(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count()));
    ShellTraceStep(kPhase, 1, "application object");

    // This comes ahead of the other modules because the core reaches the MIDI, studio and shell
    // layers through the interfaces installed here.
    InstallLayerServices();
    BasicsInitialize();
    VTEditInit();
    ShellTraceStep(kPhase, 2, "process services and editor module");

    m_basics = AllocVTBasics(nullptr);
    if (m_basics == nullptr)
        return 0;
    m_basics->m_ownerLabel = "CVTApp";
    // The studio document borrows the pointer; ExitInstance() takes it back before it deletes the
    // object.
    StudioDoc.m_services = m_basics;
    ShellTraceStep(kPhase, 3, "services object");

    // From here on the type is 5, so the steps below that ask for it get "Omnitone" as the
    // program's name.
    m_basics->MainProgramType(5);
    ConfigBasics();
    m_basics->LoadConfig();
    ShellTraceStep(kPhase, 4, "settings block");

    OwlMain(m_basics);
    ShellTraceStep(kPhase, 5, "support files and instrument");

    VTMonInitialize();
    InAMidiInitialize();
    ShellTraceStep(kPhase, 6, "MIDI monitor and input layer");

    char program[256];
    m_basics->MainGetProgramPath(program, sizeof program);
    // Just the path is built here; WinHelp() tests whether the file exists each time help is asked
    // for.
    g_helpFile = FormatText("%s/Tonevault.chm", program);
    ShellTraceStep(kPhase, 7, "help file");
    ShellTraceStep(kPhase, 8, VTStrForProgramType(m_basics->MainProgramType(-1)));

    m_frame = new CMainFrame(m_basics);
    // The frame is made known as the main window before LoadFrame(), so code that runs during
    // loading and asks for the main window already finds it.
    m_pMainWnd = m_frame;
    AfxSetMainWnd(m_frame);
    m_frame->m_basics->m_ownerWnd = m_frame;
    m_basics->m_ownerWnd = m_frame;
    // The function sends to the main window, so it is installed once that is known. ExitInstance()
    // replaces it before the frame is deleted.
    SetDataFileReleaseNotify(AnnounceDataFileRelease);
    ShellTraceStep(kPhase, 9, "main frame");

    if (!m_frame->LoadFrame(GetFrameMenuID(m_basics), kMainFrameStyle, nullptr, nullptr))
        return 0;
    ShellTraceStep(kPhase, 10, "main frame loaded");

    const CString name = PreferencesText("Omnitone", "Name");
    // A name from the preferences wins over the one that goes with the program type; step 14 sets
    // the latter when this is empty.
    if (!name.IsEmpty()) {
        m_frame->SetTitle(name);
        m_frame->SendMessage(WM_FRAME_TITLE, 0, 0);
    }
    ShellTraceStep(kPhase, 11, "title");

    // The platform reads the main menu after InitInstance; the menu steps below need it now.
    HsInstallMainMenu();
    CMenu* menu = m_frame->GetMenu();
    // Items are removed before the manuals go in, so the submenu position used below counts what
    // is left after this.
    m_basics->RemoveMenuItems(const_cast<char*>("Mac Main Menu Remove"), menu);
    ShellTraceStep(kPhase, 12, "menu items removed");

    g_manuals.RemoveAll();
    for (int i = 0; i < kManualCount; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Title%d", i);
        const CString title = PreferencesText("Manuals", key);
        std::snprintf(key, sizeof key, "File%d", i);
        const CString file = PreferencesText("Manuals", key);
        // The list ends at the first gap: with Title0, File0, Title1 and no File1 there is one
        // manual, even if Title2 and File2 are present.
        if (title.IsEmpty() || file.IsEmpty())
            break;
        g_manuals.Add(title);
        g_manuals.Add(file);
    }
    if (!g_manuals.IsEmpty() && menu != nullptr) {
        // Positions count from 0, so this is the seventh submenu. It is found by place, and a
        // change to the order of the main menu has to be followed here.
        if (CMenu* help = menu->GetSubMenu(6)) {
            // The index moves by pairs: at i = 4 the third manual's title is added with command
            // 35796, and its file stands at index 5.
            for (int i = 0; i + 1 < g_manuals.GetSize(); i += 2)
                help->AppendMenu(7, kFirstManualCommand + static_cast<UINT>(i / 2), g_manuals[i]);
            // The item that stood first makes way for the manuals. It goes after they are added
            // and stays when there are none.
            help->RemoveMenu(0, MF_BYPOSITION);
        }
    }
    ShellTraceStep(kPhase, 13, "manuals");

    if (name.IsEmpty())
        UpdateAppTitleBar();
    ShellTraceStep(kPhase, 14, "title bar");

    m_frame->ShowWindow(m_nCmdShow);
    // Posted rather than sent, so the panes are shown once the message loop runs. The loop stops
    // at the first post that is accepted and gives up after eleven.
    for (int tries = 0; tries < 11; ++tries)
        if (m_frame->m_client.PostMessage(WM_CLIENT_SHOWPANES, 0, 0))
            break;
    m_frame->UpdateWindow();
    ShellTraceStep(kPhase, 15, "main window shown");

    char resource[256];
    m_basics->MainGetResourcePath(resource, sizeof resource);
    CString splash;
    splash = FormatText("%s/VTBmp/Splash.png", resource);
    if (TFileName(splash).Exists()) {
        // The window closes itself after four seconds or at a click, while start-up goes on behind
        // it. A missing picture file just means no splash.
        g_splash = CreateSplashWindow(splash, kSplashMilliseconds);
        if (g_splash != nullptr)
            g_splash->ShowWindow(SW_SHOW);
    }
    ShellTraceStep(kPhase, 16, "splash");

    VTEditOnFirstOpen(m_basics);
    ShellTraceStep(kPhase, 17, "editor module");
    ShellTraceStep(kPhase, 18, "started");
    return 1;
}

int CVTApp::ExitInstance()
{
    constexpr const char* kPhase = "ExitInstance";
    // A start-up picture still showing goes with the program.
    CloseSplashWindow();
    Sleep(100);
    ShellTraceStep(kPhase, 1, "waited");

    // A null value removes the key from the file. The path comes from the services object, so this
    // has to happen before that is deleted.
    if (m_basics != nullptr)
        WritePrivateProfileString("Tonevault", "ExtendedMode", nullptr, m_basics->GetVTIni(nullptr));
    ShellTraceStep(kPhase, 2, "extended mode cleared");

    // The ports close while the frame, its documents and the services object still exist.
    MidiPortOutClosePorts();
    MidiPortInClosePorts();
    WinMaintenanceTimerClose();
    ShellTraceStep(kPhase, 3, "MIDI ports closed");

    // The documents the frame frees may still show in a receive window that outlives them.
    SetDataFileReleaseNotify(VTMidiInStatusForgetFile);
    delete m_frame;
    // Cleared once the frame's documents are gone, so data files freed by the clean-up below are
    // no longer announced.
    SetDataFileReleaseNotify(nullptr);
    m_frame = nullptr;
    m_pMainWnd = nullptr;
    if (m_basics != nullptr) {
        // Saved after the frame is deleted, so a setting changed while it goes is still written,
        // and before the object holding the settings goes too.
        m_basics->SaveConfig();
        // The document's pointer is cleared only if it is this object, so services set by someone
        // else stay in place.
        if (StudioDoc.m_services == m_basics)
            StudioDoc.m_services = nullptr;
        delete m_basics;
        m_basics = nullptr;
    }
    ShellTraceStep(kPhase, 4, "settings saved");

    // The modules are cleaned up last, after the frame and the documents that may still use their
    // bitmaps and lists.
    InAMidiCleanup();
    BankModuleCleanup();
    BankBitmapManager(false);
    VTDrvLisModuleCleanup();
    BitmapManager(false);
    VTGrpModuleCleanup();
    VTMonCleanup();
    DeleteGlobalComponentResources();
    GrpBitmapManager(false);
    DBaseFreeCutDataList();
    BasicsCleanup();
    VTEditCleanup();
    VTEditModuleCleanup();
    ShellTraceStep(kPhase, 5, "modules cleaned up");

    const int result = CWinApp::ExitInstance();
    ShellTraceStep(kPhase, 6, "ended");
    return result;
}

BOOL CVTApp::OnIdle(LONG count) { return CWinApp::OnIdle(count); }

void CVTApp::AddToRecentFileList(const char* path) { CWinApp::AddToRecentFileList(path); }

void CVTApp::UpdateAppTitleBar()
{
    // Without a window there is no title bar to set, so calls before the frame is loaded or after
    // it is gone do nothing.
    if (m_frame == nullptr || m_frame->m_hWnd == nullptr)
        return;
    const char* name = VTStrForProgramType(m_basics != nullptr ? m_basics->MainProgramType(-1) : 5);
    m_frame->SetTitle(name);
    m_frame->SetWindowText(name);
}

void CVTApp::SetTitle(CWnd* frame, const char* text)
{
    // A null frame, or a window that is not a frame, fails the cast and is ignored.
    auto* target = dynamic_cast<CFrameWnd*>(frame);
    if (target == nullptr)
        return;
    // A null text falls back to the application's name, and to an empty title if that is null too.
    // An empty text is kept as given.
    const char* title = text != nullptr ? text : AfxGetAppName();
    if (title == nullptr)
        title = "";
    target->SetTitle(title);
    target->SetWindowText(title);
}

void CVTApp::WinHelp(DWORD data, UINT command)
{
    if (TFileName(g_helpFile).Exists()) {
        CWinApp::WinHelp(data, command);
        return;
    }
    // Reached when there is no help file. Program type 5, or no services object, gives the pointer
    // to the manuals; other types still go to the base class.
    if (m_basics == nullptr || m_basics->MainProgramType(-1) == 5)
        MessageBox(MainWindow(), "Please consult the PDF manuals for help on this topic", "Omnitone", MB_OK);
    else
        CWinApp::WinHelp(data, command);
}

void CVTApp::OnAppAbout()
{
    char resource[256] = {};
    if (m_basics != nullptr)
        m_basics->MainGetResourcePath(resource, sizeof resource);
    CString picture;
    picture = FormatText("%s/VTBmp/About.bmp", resource);
    if (TFileName(picture).Exists()) {
        // The picture window is not modal: this returns while it is showing, and the window
        // deletes itself when closed, so its pointer is not kept.
        ShowAboutPicture(m_basics, picture, MainWindow());
        return;
    }
    VTAboutDlg about(MainWindow());
    about.m_name = AboutName(m_basics);
    if (m_basics != nullptr && m_basics->MainProgramType(-1) == 5)
        about.m_instrument = m_basics->m_instrumentName;
    // Lives until the end of the method and so covers the whole modal run.
    DialogResourceScope resources;
    about.DoModal();
}

int CVTApp::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The command number is the low 16 bits; the high half of wParam is dropped.
    const UINT command = static_cast<UINT>(wParam & 0xFFFF);
    if (message == WM_COMMAND) {
        switch (command) {
        case 57664:
            OnAppAbout();
            return 1;
        case 57600:
            AfxSetMainWnd(m_frame);
            return 1;
        case 57666: case 57668: case 57670:
            OnHelpIndex();
            return 1;
        // Counted as handled without doing anything, so the base class does not see it.
        case 57669:
            return 1;
        default:
            // These sixteen commands, both ends included, are taken in the same way and go no
            // further.
            if (command >= 57616 && command <= 57631)
                return 1;
            break;
        }
    } else if (message == WM_UPDATE_CMDUI) {
        auto* ui = reinterpret_cast<CCmdUI*>(lParam);
        if (ui == nullptr)
            return 0;
        switch (command) {
        case 57664: {
            CString text;
            // The item uses the same name as the About dialog, so for type 5 a name changed in the
            // preferences shows in both.
            text = FormatText("About %s...", static_cast<const char*>(AboutName(m_basics)));
            ui->SetText(text);
            ui->Enable(TRUE);
            ui->SetFnDefined(TRUE);
            return 1;
        }
        case 57600: case 57666: case 57668: case 57670: case 57669:
            ui->SetFnDefined(TRUE);
            return 1;
        default:
            break;
        }
    }
    // Commands and menu questions not returned from above end up here, as do all other messages.
    return CWinApp::MessageMap(message, wParam, lParam);
}
