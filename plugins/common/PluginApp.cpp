// Start inside a host process: own file, instrument name, set-up check, resources, services.
#include "plugins/common/PluginApp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/KLFileBitmap.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "editor/VTEditModule.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Registry.h"
#include "hostshim/Utf8.h"
#include "midi/InAMidi.h"
#include "midi/MidiMonitor.h"
#include "plugins/common/PluginFile.h"
#include "plugins/common/PluginMfxPage.h"
#include "studio/VTSettingsSheet.h"

namespace {

// Brings the program up inside a host process in the order PluginStart fixes: the plug-in's own
// file, the instrument name taken from its path, the resource folder, the application object, the
// set-up check, then the basics object and its configuration. The registry ties the steps
// together, because each key is built from the instrument name and its values give the folders the
// next step needs. The resource folder and base path are statics shared by the whole process,
// while the name, instrument path and basics object belong to one add-in. Most failures log a line
// and return false, which PluginStart turns into a box.
constexpr int kAppPathSize = 256;

// Filled once per process: the first folder accepted stays, and add-ins started later share it.
char g_resourceFolder[kAppPathSize] = {};
bool g_resourceFolderMade = false;
bool g_initDllsComplete = false;
char g_basePath[kAppPathSize] = {};

// Without the version the key ends at the instrument name and holds "Program Path"; with it, one
// more level is added, which holds the values whose names end in "(32)". Reading a value from the
// wrong level finds nothing.
std::string InstrumentKey(const char* instrument, bool version)
{
    std::string key = std::string(kProductKey) + "\\" + instrument;
    if (version)
        key += std::string("\\") + kVersionKey;
    return key;
}

// Reads a string value; false when the key does not open. out keeps its text on a failed read.
bool OpenKey(const std::string& key, HKEY* handle)
{
    // On success the caller owns the handle and must close it with RegCloseKey.
    return RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, 2, handle) == ERROR_SUCCESS;
}

// The value lands in a local buffer and reaches out only after the read and the type check
// succeed, so callers can preset a default and ignore the result. out must have room for 256
// bytes, since the whole buffer is copied however short the text is.
bool ReadValue(HKEY handle, const char* name, char* out)
{
    char text[kAppPathSize] = {};
    DWORD type = 0;
    DWORD size = sizeof text;
    if (RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // Registry strings may be stored without their final zero, so the last byte is forced to end
    // the text.
    text[kAppPathSize - 1] = 0;
    std::memcpy(out, text, kAppPathSize);
    return true;
}

// Returns false both for a key that does not open and for a value that cannot be read; callers
// that need to tell these apart use OpenKey and ReadValue themselves.
bool ReadKeyValue(const std::string& key, const char* name, char* out)
{
    HKEY handle = nullptr;
    if (!OpenKey(key, &handle))
        return false;
    const bool ok = ReadValue(handle, name, out);
    RegCloseKey(handle);
    return ok;
}

void Log(const std::string& text) { NSLogC(text.c_str()); }

int Box(const char* text, const char* caption) { return MessageBox(nullptr, text, caption, 1); }

}  // namespace

void NSLogC(const char* text) { std::fprintf(stderr, "%s\n", text != nullptr ? text : ""); }

// Cuts the last folder off the path and adds the share folder: "/opt/tv/bin/" loses its end slash,
// is cut to "/opt/tv" and gives "/opt/tv/share/tonevault". A null path is treated as an empty one.
void StandAloneResourceFolder(const char* programPath, char out[256])
{
    out[0] = 0;
    std::string path = programPath != nullptr ? programPath : "";
    // Without this the last "/" would be the one at the end, and the cut would remove nothing but
    // that slash. A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        return;
    HsCopyCut(out, 256, (path.substr(0, cut) + "/share/tonevault").c_str());
}

// Once a folder is held, later calls succeed without looking at their argument. A null or empty
// folder leaves the flag unset, so a later call can still supply one.
bool CreateVTPluginBundle(const char* folder)
{
    if (!g_resourceFolderMade) {
        if (folder == nullptr || folder[0] == 0) {
            NSLogC("Failed to create the resource folder of the plug-in");
            return false;
        }
        HsCopyCut(g_resourceFolder, sizeof g_resourceFolder, folder);
        g_resourceFolderMade = true;
    }
    return true;
}

// The pointer leads into the static buffer, so callers must not free it; it is null until
// CreateVTPluginBundle has succeeded.
const char* GetVTPluginBundle()
{
    if (!g_resourceFolderMade) {
        NSLogC("The plug-in's resource folder was never made");
        return nullptr;
    }
    return g_resourceFolder;
}

const char* PluginBasePath() { return g_basePath; }

void ConfigBasicsForPlugin(const char* instrument, int environment)
{
    InitStaticVariablesOnce();
    HsCopyCut(VTBasics::InstrumentStr, kAppPathSize, instrument);
    HKEY handle = nullptr;
    // When the key or one of its values is missing, the path statics keep what they held before.
    if (OpenKey(InstrumentKey(instrument, true), &handle)) {
        ReadValue(handle, "Program Path(32)", VTBasics::ProgramPath);
        ReadValue(handle, "Instrument Path(32)", VTBasics::InstrumentPath);
        ReadValue(handle, "Data Path(32)", VTBasics::DataPath);
        RegCloseKey(handle);
    }
    char resources[kAppPathSize];
    StandAloneResourceFolder(VTBasics::ProgramPath, resources);
    // ProgramPath without a "/" gives an empty folder; the earlier ResourcePath is then kept
    // rather than blanked.
    if (resources[0] != 0)
        HsCopyCut(VTBasics::ResourcePath, kAppPathSize, resources);
    ConfigCommonPaths();
    // The stand-alone's Preferences.ini names its own instrument, or none: the plug-in's stays.
    HsCopyCut(VTBasics::InstrumentStr, kAppPathSize, instrument);
    VTBasics::Environment = environment;
    VTBasics::ProgramType = VTBasics::kSingleInstrumentProgram;
}

// ---- The add-in ---------------------------------------------------------------------------------

TonevaultPluginAppAddin::TonevaultPluginAppAddin()
{
    InitializeCriticalSection(&m_lock);
    GdiPlusManagerAddInstance();
    InAMidiInitialize();
}

// Undoes the constructor in reverse: MIDI input first, then GDI+, and the lock last. After
// PluginExitInstance m_basics is null and the delete does nothing.
TonevaultPluginAppAddin::~TonevaultPluginAppAddin()
{
    InAMidiCleanup();
    VTMonCleanup();
    VTEditBitmapManager(0);
    GdiPlusManagerRemoveInstance(true);
    delete m_basics;
    DeleteCriticalSection(&m_lock);
}

const char* TonevaultPluginAppAddin::GetCFPluginBundle()
{
    const char* own = FindOwnPluginFile();
    if (own == nullptr)
        NSLogC("The plug-in's own file was not found");
    return own;
}

bool TonevaultPluginAppAddin::GetURLFromCFBundle(char* out)
{
    // Emptied first, so the caller holds a valid empty string even when the call fails.
    out[0] = 0;
    const char* own = GetCFPluginBundle();
    if (own == nullptr) {
        NSLogC("No plug-in file to take the path of");
        return false;
    }
    HsCopyCut(out, kAppPathSize, own);
    return true;
}

// The first call derives the name from the file path and keeps it in m_instrumentName; later calls
// only copy it. A name given through SetInstrumentName beforehand therefore wins over the file's.
// out needs room for 256 bytes.
int TonevaultPluginAppAddin::GetPluginName(char* out)
{
    if (m_instrumentName[0] != 0) {
        if (out != nullptr)
            std::strcpy(out, m_instrumentName);
        return 1;
    }
    if (GetCFPluginBundle() == nullptr) {
        NSLogC("No plug-in file to take the instrument name from");
        return 0;
    }
    char path[kAppPathSize];
    if (!GetURLFromCFBundle(path))
        return 0;
    const int result = PluginNameFromPath(path, m_instrumentName);
    if (out != nullptr)
        std::strcpy(out, m_instrumentName);
    Log(std::string("Plug-in file ") + path + ", instrument \"" + m_instrumentName + "\"");
    return result;
}

// Null or "" clears the name, which makes the next GetPluginName derive it from the file again.
void TonevaultPluginAppAddin::SetInstrumentName(const char* name)
{
    HsCopyCut(m_instrumentName, sizeof m_instrumentName, name != nullptr ? name : "");
}

// Each test needs the one before it: a name, its key, the version key, the instrument folder, the
// ini file in that folder, and last the program path. As a side effect m_instrumentPath is filled
// for GetInstrumentPath.
bool TonevaultPluginAppAddin::VerifyPluginName()
{
    if (m_instrumentName[0] == 0) {
        NSLogC("The plug-in has no instrument name");
        return false;
    }
    // The generic plug-in file belongs to no instrument.
    if (strcasecmp(m_instrumentName, "TonevaultAU") == 0)
        return false;
    const std::string key = InstrumentKey(m_instrumentName, false);
    HKEY handle = nullptr;
    if (!OpenKey(key, &handle))
        return false;
    char program[kAppPathSize] = {};
    // The result can be ignored: program starts empty, so a missing value and an empty one both
    // fail the test below.
    ReadValue(handle, "Program Path", program);
    RegCloseKey(handle);
    if (program[0] == 0) {
        Log("No \"Program Path\" under " + key);
        return false;
    }
    const std::string versionKey = InstrumentKey(m_instrumentName, true);
    if (!OpenKey(versionKey, &handle)) {
        Log("Cannot open " + versionKey);
        return false;
    }
    ReadValue(handle, "Instrument Path(32)", m_instrumentPath);
    RegCloseKey(handle);
    if (m_instrumentPath[0] == 0) {
        Log("No \"Instrument Path(32)\" under " + versionKey);
        return false;
    }
    const std::string ini =
        std::string(m_instrumentPath) + "/" + m_instrumentName + ".ini";
    // A missing file or entry gives the default 0 and counts as an instrument without drivers.
    if (GetPrivateProfileInt("Instrument", "NumDrivers", 0, ini.c_str()) <= 0) {
        Log("No drivers in " + ini);
        return false;
    }
    if (!OpenKey(versionKey, &handle)) {
        Box("Tonevault Plugin - Error opening RegKey\n\nYou must run the stand-alone before "
            "using the plug-in.",
            versionKey.c_str());
        return false;
    }
    char programPath[kAppPathSize] = {};
    const bool read = ReadValue(handle, "Program Path(32)", programPath);
    RegCloseKey(handle);
    if (!read || programPath[0] == 0) {
        Box("Warning! Failed to find Omnitone path info in registry!\n\nYou must re-install and "
            "run the Omnitone standalone application before using the plug-in.",
            "Tonevault");
        return false;
    }
    return true;
}

// PluginStart runs this before VerifyPluginName, so it reads and checks "Program Path" itself. It
// needs the instrument name, which GetPluginName must have filled by then.
bool TonevaultPluginAppAddin::CreatePluginBundle()
{
    if (g_resourceFolderMade) {
        NSLogC("The plug-in's resource folder exists already");
        return true;
    }
    if (GetCFPluginBundle() == nullptr) {
        NSLogC("No plug-in file for the resource folder");
        return false;
    }
    const std::string key = InstrumentKey(m_instrumentName, false);
    char program[kAppPathSize] = {};
    if (!ReadKeyValue(key, "Program Path", program) || program[0] == 0) {
        Log("Empty \"Program Path\" under " + key);
        return false;
    }
    char folder[kAppPathSize];
    StandAloneResourceFolder(program, folder);
    if (folder[0] == 0) {
        Log(std::string("No resource folder for ") + program);
        return false;
    }
    return CreateVTPluginBundle(folder);
}

const char* TonevaultPluginAppAddin::GetPluginBundle() const { return GetVTPluginBundle(); }

// Does its work once per add-in. m_initialised is set only at the end, so a call that found no
// basics object can be repeated. The static paths are configured before BasicsInitialize and
// LoadConfig run.
bool TonevaultPluginAppAddin::PluginInitInstance(int environment)
{
    if (m_initialised != 0)
        return true;
    m_basics = AllocVTBasics(nullptr);
    if (m_basics == nullptr)
        return false;
    m_basics->MainProgramType(VTBasics::kSingleInstrumentProgram);
    ConfigBasicsForPlugin(m_instrumentName, environment);
    BasicsInitialize();
    VTMonInitialize();
    VTEditInit();
    VTEditOnFirstOpen(m_basics);
    m_basics->MainSetAppName("Omnitone");
    // The plug-in's own folder stands where a bundle's executable folder would.
    const char* own = GetCFPluginBundle();
    std::string base = own != nullptr ? own : "";
    // "/plug/Name.so" gives "/plug/", with the slash kept so that a file name can be added
    // directly; a path without "/" gives an empty base.
    const size_t cut = base.rfind('/');
    base = cut == std::string::npos ? std::string() : base.substr(0, cut + 1);
    HsCopyCut(g_basePath, sizeof g_basePath, base.c_str());
    SetConfigStr();
    m_basics->LoadConfig();
    // An instrument's settings sheet ends with the plug-in's send settings.
    SetSettingsPluginPageMaker(&MakePluginMfxPage);
    m_initialised = 1;
    return true;
}

void TonevaultPluginAppAddin::PluginExitInstance()
{
    // The page maker is set for the whole process, so it is withdrawn here along with the basics
    // object.
    SetSettingsPluginPageMaker(nullptr);
    delete m_basics;
    // Cleared so that the destructor does not delete the object a second time.
    m_basics = nullptr;
}

void TonevaultPluginAppAddin::getVstMaxFromIniFile()
{
    if (m_vstMaxRead != 0)
        return;
    // Set before the read, so a failed attempt is not repeated and m_vstMax stays 0.
    m_vstMaxRead = 1;
    char path[kAppPathSize] = {};
    if (!ReadKeyValue(InstrumentKey(m_instrumentName, true), "Instrument Path(32)", path) ||
        path[0] == 0)
        return;
    const std::string ini = std::string(path) + "/" + m_instrumentName + ".ini";
    m_vstMax = static_cast<short>(GetPrivateProfileInt("Instrument", "VstMax", 0, ini.c_str()));
    // The lengths 11 and 13 cover just the given text, so longer names that begin with it match
    // too. For these -1 replaces whatever VstMax says.
    if (std::strncmp(m_instrumentName, "Korg Kronos", 11) == 0 ||
        std::strncmp(m_instrumentName, "Korg Nautilus", 13) == 0) {
        m_vstMax = -1;
    } else {
        // A non-zero ZDVstMax overrides VstMax: 64 and 128 give 128, while 64 and 0 leave 64.
        const int zd = GetPrivateProfileInt("Instrument", "ZDVstMax", 0, ini.c_str());
        if (zd != 0)
            m_vstMax = static_cast<short>(zd);
    }
}

void TonevaultPluginAppAddin::FindVstMax()
{
    getVstMaxFromIniFile();
    // 5000 is kept and 5001 becomes 0; the -1 set above passes unchanged.
    if (m_vstMax >= 5001)
        m_vstMax = 0;
}

// ---- The start ----------------------------------------------------------------------------------

bool PluginStart(CWinApp& app, TonevaultPluginAppAddin& addin, int environment)
{
    SetPluginEnvironment(TRUE);
    if (addin.GetCFPluginBundle() == nullptr) {
        Box("Failed to find CFPluginBundle", kPluginErrorCaption);
        return false;
    }
    // The copy is not wanted here; the call is made to fill the add-in's own name, from which the
    // next steps build their registry keys.
    if (addin.GetPluginName(nullptr) == 0) {
        Box("Failed to get plug-in name", kPluginErrorCaption);
        return false;
    }
    if (!addin.CreatePluginBundle()) {
        Box("Failed to create bundle for the plugin", kPluginErrorCaption);
        return false;
    }
    AfxSetResourceHandle(MacInstanceInitialize("TonevaultXR"));
    // Process-wide set-up, done for the first add-in only. It comes after CreatePluginBundle
    // because it hands on the folder that call made.
    if (!g_initDllsComplete) {
        g_initDllsComplete = true;
        AfxSetVTBundle(GetVTPluginBundle());
        mainSetResourcePath(GetVTPluginBundle());
        KLCore_Initialize();
    }
    if (!app.InitInstance()) {
        Box("Error! the plugin fn theApp.InitInstance failed", kInternalErrorCaption);
        return false;
    }
    if (!addin.VerifyPluginName()) {
        Box("Failed to find plug-in instrument module", kPluginErrorCaption);
        return false;
    }
    // The one step that fails without a box.
    if (!addin.PluginInitInstance(environment))
        return false;
    addin.FindVstMax();
    return true;
}

// ---- Application objects ------------------------------------------------------------------------

namespace {
// The module handle of the plug-in, as the platform layer hands it out.
HMODULE g_hModule = nullptr;

BOOL PluginAppInitInstance(CWinApp& app)
{
    g_hModule = AfxGetInstanceHandle();
    // The base class is named outright: a plain app.InitInstance() would dispatch to the override,
    // which calls this function again without end.
    return app.CWinApp::InitInstance();
}
}  // namespace

// Null until one of the application objects has run InitInstance.
HMODULE PluginModuleHandle() { return g_hModule; }

BOOL CTonevaultVSTiApp::InitInstance() { return PluginAppInitInstance(*this); }

int CTonevaultVSTiApp::ExitInstance()
{
    // The add-in part goes first; the base class then supplies the exit code.
    PluginExitInstance();
    return CWinApp::ExitInstance();
}

BOOL CTonevaultAUApp::InitInstance() { return PluginAppInitInstance(*this); }

int CTonevaultAUApp::ExitInstance()
{
    PluginExitInstance();
    return CWinApp::ExitInstance();
}
