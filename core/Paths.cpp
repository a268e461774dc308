// Program paths, registry keys and the INI files read at start-up: ConfigBasics, the process-wide
// path functions and the path and registry operations of VTBasics.
#include "core/Paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/LayerServices.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Registry.h"
#include "hostshim/Utf8.h"
#include "hostshim/Wnd.h"

// Works out the folders the program uses and keeps them in two places: the fixed 256-byte fields
// of VTBasics and the string caches behind the process-wide main... functions. ConfigBasics fills
// the fields in a set order: program and resource folder from the executable's location, then
// names and folders from Preferences.ini, then instrument and data folder from the registry or a
// default. In both places an empty value means "not known yet", so most getters look the value up
// when asked before start-up. The rest trims menus and dialogs by lists in Preferences.ini and
// checks that a path lies inside a folder.
char VTBasics::ProgramPath[256];
char VTBasics::ResourcePath[256];
char VTBasics::PreferencesIni[256];
char VTBasics::CompanyStr[256];
char VTBasics::ApplicationStr[256];
char VTBasics::InstrumentStr[256];
char VTBasics::PreferencesPath[256];
char VTBasics::ApplicationSupportPath[256];
char VTBasics::ApplicationSupportPathSystem[256];
char VTBasics::InstrumentPath[256];
char VTBasics::DataPath[256];
char VTBasics::CodePath[256];
// InitStaticVariablesOnce does not clear this field, so "VT" stands until SetConfigStr picks
// another name.
char VTBasics::ConfigStr[256] = "VT";
char VTBasics::VTBasicPath[256];

namespace {

// The size of each path field above and of the local path buffers; SetPath and ReadRegistry rely
// on it without being told a size, so a shorter target buffer would be overrun.
constexpr int kPathLength = 256;
// The name the program shows as its own; the platform's application name stands in for
// nothing else yet.
constexpr const char* kAppName = "Tonevault";
// The process name of a process without a bundle identifier: what plug-ins of this product use.
constexpr const char* kFallbackProcessName = "TonevaultPlugin";
// The settings base names of the environments; the application keeps "VT".
constexpr const char* kEnvironmentNames[] = {"VT",   "MFX",  "VST2", "OPT",
                                             "RTAS", "VST3", "AU",   "AAX"};

// Set by the first InitStaticVariablesOnce; later calls leave the fields as they are.
bool g_staticsInitialized = false;
// Caches of the process-wide functions, filled on first use.
std::string g_programPath;
// An empty cache counts as unfilled, so a lookup that found nothing is tried again at the next
// call.
std::string g_resourcePath;
std::string g_preferencesPath;
std::string g_applicationSupportPath;
std::string g_applicationSupportPathSystem;

// The module record the executable's path is asked with: a name, then an initialised flag.
char g_moduleRecord[257] = "Tonevault";

// Copies text into a caller's buffer and hands back the count HsCopyCut reports. The size is
// tested before the cast because a negative int would turn into a huge size_t.
int CopyPathOut(char* buffer, int size, const char* text)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    return static_cast<int>(HsCopyCut(buffer, static_cast<size_t>(size), text));
}

// The target must be one of the kPathLength-byte fields, since no size is passed.
void SetPath(char* field, const char* text) { CopyPathOut(field, kPathLength, text); }

// The executable's path, as the platform hands it out (POSIX form: any letter, even a colon or a
// backslash, may be part of a name).
std::string ModuleFileName()
{
    // Zeroed first, so that a call that writes nothing yields an empty string.
    char path[kPathLength] = {};
    GetModuleFileName(g_moduleRecord, path, sizeof path);
    return path;
}

// Accepts all three separator styles, for paths that come from the registry or a caller. The
// executable's own path is cut at '/' alone, because there a colon or backslash may belong to a
// name.
size_t LastSeparator(const std::string& path) { return path.find_last_of("/:\\"); }

// The folder of the running executable, in POSIX form.
std::string ExecutableFolder()
{
    // Cuts the last component: "/opt/tv/bin/prog" gives "/opt/tv/bin". A path without '/' gives an
    // empty string.
    std::string path = ModuleFileName();
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        return {};
    path.resize(cut);
    return path;
}

// Stands in for the platform's resource folder: share/tonevault beside the executable's bin/,
// in an install as in the build tree.
std::string ResourceFolder()
{
    // Cuts a second level off the executable's folder: "/opt/tv/bin" becomes "/opt/tv", and the
    // result is "/opt/tv/share/tonevault".
    const std::string program = ExecutableFolder();
    const size_t cut = program.rfind('/');
    if (cut == std::string::npos)
        return {};
    return program.substr(0, cut) + "/share/tonevault";
}

// Goes through mainGetResourcePath and not through VTBasics::PreferencesIni, so the process-wide
// functions can read the INI file before ConfigBasics has run, and follow mainSetResourcePath.
std::string ResourceIni()
{
    char folder[kPathLength];
    mainGetResourcePath(folder, sizeof folder);
    return std::string(folder) + "/" + kPreferencesIniName;
}

// Turns a platform folder function that fills a buffer into one that returns a string; empty when
// the function leaves the zeroed buffer alone.
std::string Special(int (*get)(char*, int))
{
    char folder[kPathLength] = {};
    get(folder, sizeof folder);
    return folder;
}

// base "/" company "/" application "/" v12, each level made when asked; empty without a base.
// The company's and the application's names in folder names; before start-up read them (tests,
// tools), the defaults it would read stand in, so that no folder name is empty.
const char* CompanyFolder() { return VTBasics::CompanyStr[0] != 0 ? VTBasics::CompanyStr : kCompanyDefault; }
const char* ApplicationFolder()
{
    return VTBasics::ApplicationStr[0] != 0 ? VTBasics::ApplicationStr : kProductName;
}

// Appends company, application and version folder to base. CreateDirectory makes a single level,
// so with make set each level is created before the next is appended. With make false the path is
// only put together and need not exist.
std::string Levels(const std::string& base, bool make)
{
    // Without this test an empty base would give "/company/...", a folder at the root of the file
    // system.
    if (base.empty())
        return {};
    std::string path = base;
    const char* const levels[] = {CompanyFolder(), ApplicationFolder(), kVersionFolder};
    for (const char* level : levels) {
        path += "/";
        path += level;
        if (make)
            CreateDirectory(path.c_str(), nullptr);
    }
    return path;
}

// The instrument in the registry keys: Preferences.ini names it, else the application does.
std::string RegistryInstrument(const char* ini, const char* appName)
{
    char instrument[kPathLength] = {};
    GetPrivateProfileString(kProductName, "Instrument", "", instrument, sizeof instrument, ini);
    return instrument[0] != 0 ? instrument : appName;
}

// Joins the parts with backslashes, the registry's separator, whatever the platform's paths look
// like. The version comes last, so an instrument's values without a version sit one level above
// those with one.
std::string InstrumentKey(const std::string& instrument, bool withVersion)
{
    std::string key = std::string(kProductKey) + "\\" + instrument;
    if (withVersion)
        key += std::string("\\") + kVersionKey;
    return key;
}

// Writes one string value under the instrument's key, creating the key if needed. A true flag
// leaves the version out of the key, hence the negation passed to InstrumentKey. It returns 0,
// after a message box, only when the key cannot be created. A null value is stored as an empty
// string.
int WriteRegistry(const char* ini, const char* appName, const char* name, const char* value,
                  bool flag)
{
    const std::string key = InstrumentKey(RegistryInstrument(ini, appName), !flag);
    HKEY handle = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, 0, nullptr, &handle,
                       nullptr) != ERROR_SUCCESS) {
        MessageBox(nullptr, key.c_str(), "Error Creating Key!", 1);
        return 0;
    }
    const char* text = value != nullptr ? value : "";
    // A REG_SZ value's size counts its terminating zero, hence the + 1.
    RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(handle);
    return 1;
}

// Reads a string value of key into out (256 bytes); false when the key does not open.
bool ReadRegistry(const std::string& key, const char* name, char* out)
{
    // Cleared before anything can fail, so callers may test out for emptiness and ignore the
    // result; ReadCustomFolder and the folder getters do so.
    out[0] = 0;
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, 2, &handle) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = kPathLength;
    const LONG result =
        RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(out), &size);
    RegCloseKey(handle);
    // A failed query may have left bytes in out, and a value of another type is no text, so both
    // cases end with an empty string.
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        out[0] = 0;
        return false;
    }
    return true;
}

// Step 7 and 8 of ConfigBasics: a custom folder from the registry, else the default one.
bool ReadCustomFolder(const char* customKey, const std::string& key, const char* value,
                      char* folder)
{
    // The registry is asked only when Preferences.ini sets customKey to a nonzero number. A
    // switched-off entry, a missing key and an empty value all leave folder empty and return
    // false, which makes ConfigBasics take its default. A folder found is created if need be.
    folder[0] = 0;
    if (GetPrivateProfileInt("Preferences", customKey, 0, VTBasics::PreferencesIni) != 0)
        ReadRegistry(key, value, folder);
    if (folder[0] == 0)
        return false;
    CreateDirectoryRecursive(folder);
    return true;
}

}  // namespace

// ---- Start-up -----------------------------------------------------------------------------------

void InitStaticVariablesOnce()
{
    if (g_staticsInitialized)
        return;
    // Because this runs once, a second ConfigBasics does not blank the fields. The first one does:
    // a path that a getter looked up earlier is dropped here and worked out anew.
    g_staticsInitialized = true;
    for (char* field : {VTBasics::ProgramPath, VTBasics::InstrumentPath, VTBasics::DataPath,
                        VTBasics::ResourcePath, VTBasics::PreferencesIni, VTBasics::PreferencesPath,
                        VTBasics::ApplicationSupportPath, VTBasics::ApplicationSupportPathSystem,
                        VTBasics::InstrumentStr, VTBasics::CompanyStr, VTBasics::ApplicationStr})
        field[0] = 0;
    // -1 marks "not configured"; ConfigBasics replaces it with 0 for Environment right after this
    // call.
    VTBasics::Environment = -1;
    VTBasics::ProgramType = -1;
}

// Needs VTBasics::ResourcePath filled, since Preferences.ini is looked for there.
void ConfigCommonPaths()
{
    SetPath(VTBasics::PreferencesIni,
            (std::string(VTBasics::ResourcePath) + "/" + kPreferencesIniName).c_str());
    const char* ini = VTBasics::PreferencesIni;
    // The company and application names must be read before the Levels calls below, which build
    // folder names from them; otherwise the folders would carry the default names whatever the INI
    // file says.
    GetPrivateProfileString("Application", "Company", kCompanyDefault, VTBasics::CompanyStr,
                            kPathLength, ini);
    GetPrivateProfileString("Application", "Name", kProductName, VTBasics::ApplicationStr,
                            kPathLength, ini);
    // The default is empty, so that ConfigBasics can tell "no instrument named" and use the
    // application's name in its place.
    GetPrivateProfileString(kProductName, "Instrument", "", VTBasics::InstrumentStr, kPathLength,
                            ini);
    SetPath(VTBasics::PreferencesPath,
            Levels(Special(GetUserPreferencesPath), true).c_str());
    SetPath(VTBasics::ApplicationSupportPath,
            Levels(Special(GetApplicationSupportPath), true).c_str());
    // The machine-wide folder belongs to the install and is never made from here.
    SetPath(VTBasics::ApplicationSupportPathSystem,
            Levels(Special(GetApplicationSupportPathSystem), false).c_str());
}

void ConfigBasics()
{
    InitStaticVariablesOnce();
    // Must follow InitStaticVariablesOnce, which sets it to -1 on the first call.
    VTBasics::Environment = 0;

    const std::string module = ModuleFileName();
    const size_t cut = module.rfind('/');
    SetPath(VTBasics::VTBasicPath, cut == std::string::npos ? "" : module.substr(0, cut).c_str());

    // Both fields have to be filled before ConfigCommonPaths, which builds the Preferences.ini
    // path from ResourcePath.
    mainGetProgramPath(VTBasics::ProgramPath, kPathLength);
    mainGetResourcePath(VTBasics::ResourcePath, kPathLength);

    ConfigCommonPaths();
    const char* ini = VTBasics::PreferencesIni;
    // The program folder is stored twice: "Program Path" under the key without the version,
    // "Program Path(32)" under the key with it.
    WriteRegistry(ini, kAppName, "Program Path", VTBasics::ProgramPath, true);
    WriteRegistry(ini, kAppName, "Program Path(32)", VTBasics::ProgramPath, false);

    // The key the start-up values are written to, so that a custom folder saved there is
    // found again even when Preferences.ini names no instrument.
    const std::string key = InstrumentKey(
        VTBasics::InstrumentStr[0] != 0 ? VTBasics::InstrumentStr : kAppName, true);

    if (!ReadCustomFolder("Custom Instrument Path", key, "Instrument Path(32)",
                          VTBasics::InstrumentPath)) {
        // The modules the user installs live in the user's application-support folder here;
        // the machine-wide folder is the install's and is read-only.
        const std::string folder = DefaultInstrumentFolder();
        SetPath(VTBasics::InstrumentPath, folder.c_str());
        CreateDirectory(VTBasics::InstrumentPath, nullptr);
        HsDebugTrace("Instrument Path set to:");
        HsDebugTrace(VTBasics::InstrumentPath);
        // Stores the default as well, so that later reads of "Instrument Path(32)" under this key
        // find the folder in use.
        WriteRegistry(ini, kAppName, "Instrument Path(32)", VTBasics::InstrumentPath, false);
    }

    // Same order as for the instrument folder: custom folder first, then the default. With no
    // documents folder DataPath stays empty, and MainGetDataPath tries again when asked.
    if (!ReadCustomFolder("Custom Data Path", key, "Data Path(32)", VTBasics::DataPath)) {
        const std::string folder = DefaultDataFolder();
        if (!folder.empty()) {
            // DefaultDataFolder ends in company and application, and CreateDirectory makes one
            // level at a time, so the company folder, everything up to the last '/', has to come
            // first.
            CreateDirectory(folder.substr(0, folder.rfind('/')).c_str(), nullptr);
            CreateDirectory(folder.c_str(), nullptr);
            SetPath(VTBasics::DataPath, folder.c_str());
            WriteRegistry(ini, kAppName, "Data Path(32)", VTBasics::DataPath, false);
            // The subfolders are made only under the default data folder; a custom one is used as
            // it is.
            CreateDirectory((folder + "/Plugins").c_str(), nullptr);
            CreateDirectory((folder + "/Collections").c_str(), nullptr);
        }
    }

    SetPath(VTBasics::CodePath, (std::string(VTBasics::ProgramPath) + "/Win32").c_str());
}

// Lies directly in the application-support folder, without the company, application and version
// levels that Levels adds.
std::string DefaultInstrumentFolder() { return Special(GetApplicationSupportPath) + "/Instruments"; }

// Empty when the platform names no documents folder; callers have to expect that. The names come
// from CompanyFolder and ApplicationFolder, so they follow Preferences.ini once ConfigCommonPaths
// has read it.
std::string DefaultDataFolder()
{
    const std::string documents = Special(GetDocumentsPath);
    if (documents.empty())
        return {};
    return documents + "/" + CompanyFolder() + "/" + ApplicationFolder();
}

void SetConfigStr()
{
    const int env = VTBasics::Environment;
    // Environment is the index into kEnvironmentNames, so the table's order matters: 5 gives
    // "VST3". For 0, for -1 (not configured) and for numbers past the table ConfigStr keeps its
    // value.
    if (env > 0 && env < static_cast<int>(std::size(kEnvironmentNames)))
        SetPath(VTBasics::ConfigStr, kEnvironmentNames[env]);
}

void AssertPaths() {}

// ---- Process-wide paths -------------------------------------------------------------------------

int mainGetProgramPath(char* buffer, int size)
{
    // The platform's application folder is the executable's folder.
    if (g_programPath.empty())
        g_programPath = ExecutableFolder();
    return CopyPathOut(buffer, size, g_programPath.c_str());
}

// The cached folder is also where ResourceIni looks for Preferences.ini.
int mainGetResourcePath(char* buffer, int size)
{
    if (g_resourcePath.empty())
        g_resourcePath = ResourceFolder();
    return CopyPathOut(buffer, size, g_resourcePath.c_str());
}

// Null or "" empties the cache, so the next call derives the folder from the executable again.
// Call it before ConfigBasics: that copies the folder into VTBasics::ResourcePath, and a filled
// field does not follow later changes here.
void mainSetResourcePath(const char* path) { g_resourcePath = path != nullptr ? path : ""; }

// Reads the INI file at each call, unlike VTBasics::CompanyStr, which keeps what ConfigCommonPaths
// read.
int mainGetCompanyName(char* buffer, int size)
{
    return static_cast<int>(GetPrivateProfileString("Application", "Company", kCompanyDefault,
                                                    buffer, static_cast<DWORD>(size),
                                                    ResourceIni().c_str()));
}

int mainGetApplicationName(char* buffer, int size)
{
    return static_cast<int>(GetPrivateProfileString("Application", "Name", kProductName, buffer,
                                                    static_cast<DWORD>(size),
                                                    ResourceIni().c_str()));
}

// Extends path in place, so it must be a buffer of kPathLength bytes and not merely a string of
// that length. Each level is created before the next is added.
void AppendCompanyAndApplication(char* path)
{
    char company[kPathLength];
    char application[kPathLength];
    mainGetCompanyName(company, sizeof company);
    mainGetApplicationName(application, sizeof application);
    for (const char* level : {static_cast<const char*>(company),
                              static_cast<const char*>(application), kVersionFolder}) {
        // The length is measured anew for each level, so the next one is written over the current
        // end and snprintf gets just the room that is left.
        const size_t length = std::strlen(path);
        std::snprintf(path + length, kPathLength - length, "/%s", level);
        CreateDirectory(path, nullptr);
    }
}

int mainGetPreferencesPath(char* buffer, int size)
{
    if (g_preferencesPath.empty()) {
        char path[kPathLength] = {};
        GetUserPreferencesPath(path, sizeof path);
        // Without a base folder nothing is appended or cached; the caller gets an empty string and
        // the next call asks the platform again.
        if (path[0] != 0) {
            AppendCompanyAndApplication(path);
            g_preferencesPath = path;
        }
    }
    return CopyPathOut(buffer, size, g_preferencesPath.c_str());
}

namespace {

// Stops at the application folder. The process-wide application-support paths therefore lie one
// level above those VTBasics holds, which Levels ends with the version folder.
std::string CompanyAndApplication(const std::string& base, bool make)
{
    if (base.empty())
        return {};
    char company[kPathLength];
    char application[kPathLength];
    mainGetCompanyName(company, sizeof company);
    mainGetApplicationName(application, sizeof application);
    const std::string first = base + "/" + company;
    const std::string second = first + "/" + application;
    if (make) {
        CreateDirectory(first.c_str(), nullptr);
        CreateDirectory(second.c_str(), nullptr);
    }
    return second;
}

}  // namespace

int mainGetApplicationSupportPath(char* buffer, int size)
{
    if (g_applicationSupportPath.empty())
        g_applicationSupportPath = CompanyAndApplication(Special(GetApplicationSupportPath), true);
    return CopyPathOut(buffer, size, g_applicationSupportPath.c_str());
}

// Passes false for make: the machine-wide folder is only named here, whether it exists or not.
int mainGetApplicationSupportPathSystem(char* buffer, int size)
{
    if (g_applicationSupportPathSystem.empty())
        g_applicationSupportPathSystem =
            CompanyAndApplication(Special(GetApplicationSupportPathSystem), false);
    return CopyPathOut(buffer, size, g_applicationSupportPathSystem.c_str());
}

// Reads a value from the versioned key. An instrument picks its own key, unless the application
// name matches kProductName; in that case, or without an instrument, the product's key is read.
// The first parameter has no effect. out must hold kPathLength bytes, and is empty when 0 is
// returned.
int mainGetKey(int, const char* applicationName, const char* instrument, const char* name,
               char* out)
{
    out[0] = 0;
    std::string key;
    if (instrument != nullptr && instrument[0] != 0 &&
        macstricmp(applicationName, kProductName) != 0)
        key = InstrumentKey(instrument, true);
    else
        key = std::string(kProductKey) + "\\" + kVersionKey;
    return ReadRegistry(key, name, out) ? 1 : 0;
}

// Creates the parents first, then path itself; a level that already exists does no harm because
// results are not looked at. The recursion ends at a name without a separator or with only a
// leading one, and that level is not created: "/home/u/x" makes "/home/u", then "/home/u/x", and
// expects "/home" to be there.
void CreateDirectoryRecursive(char* path)
{
    if (path == nullptr)
        return;
    const std::string text = path;
    const size_t cut = LastSeparator(text);
    if (cut == std::string::npos || cut == 0)
        return;
    // A local copy, because the function takes a writable char* and path must stay whole for the
    // CreateDirectory below.
    std::string parent = text.substr(0, cut);
    CreateDirectoryRecursive(parent.data());
    CreateDirectory(path, nullptr);
}

// ---- Menu and dialog trimming -------------------------------------------------------------------

int ReadMenuRemoveCodes(const char* ini, const char* section, unsigned* codes, int max)
{
    const int count = GetPrivateProfileInt(section, "Count", 0, ini);
    // The main menu has one more leading menu than the code counts.
    const unsigned shift = std::strncmp(section, "Main Menu", 9) == 0 ? 1 : 0;
    int stored = 0;
    for (int i = 0; i < count && stored < max; ++i) {
        char key[16];
        char value[64] = {};
        std::snprintf(key, sizeof key, "%d", i);
        GetPrivateProfileString(section, key, "", value, sizeof value, ini);
        // A number without an entry is skipped, so gaps in the list do not end it and do not use
        // up a place in codes.
        if (value[0] == 0)
            continue;
        // Entries are hexadecimal. The shift is added to the whole code, which moves its lowest
        // byte, the position in the outermost menu: "203" is 515 and becomes 516, so top-level
        // position 3 becomes 4.
        codes[stored++] = static_cast<unsigned>(std::strtoul(value, nullptr, 16)) + shift;
    }
    return stored;
}

// Splits a code into menu positions, outermost first. The low byte is the position in the current
// menu; what lies above it, less one, is the code inside that submenu. Code 515 gives 515 % 256 =
// 3, then 515 / 256 - 1 = 1: item 1 of submenu 3. Code 5 is simply item 5.
int MenuCodePath(unsigned code, int* positions, int max)
{
    int count = 0;
    while (code >= 256 && count < max) {
        positions[count++] = static_cast<int>(code % 256);
        // The minus one tells "first item of a submenu" from "no submenu": 256 gives positions 0,
        // 0, while 0 gives the single position 0.
        code = code / 256 - 1;
    }
    // When the loop stopped because positions is full, the deeper levels are dropped. For max of 1
    // or more at least one position is stored, which RemoveMenuItems relies on.
    if (count < max)
        positions[count++] = static_cast<int>(code);
    return count;
}

// ---- Path operations of the services object -----------------------------------------------------

int VTBasics::MainGetProgramPath(char* buffer, int size)
{
    // A filled field wins over the process-wide function; only an empty one is looked up, and the
    // result is kept for later calls.
    if (ProgramPath[0] == 0)
        mainGetProgramPath(ProgramPath, kPathLength);
    return CopyPathOut(buffer, size, ProgramPath);
}

int VTBasics::MainGetResourcePath(char* buffer, int size)
{
    if (ResourcePath[0] == 0)
        mainGetResourcePath(ResourcePath, kPathLength);
    return CopyPathOut(buffer, size, ResourcePath);
}

// The field stays empty while the program folder is unknown, so "/Win32" alone is not handed out
// and the next call tries again.
int VTBasics::MainGetCodePath(char* buffer, int size)
{
    if (CodePath[0] == 0) {
        char program[kPathLength];
        MainGetProgramPath(program, sizeof program);
        if (program[0] != 0)
            SetPath(CodePath, (std::string(program) + "/Win32").c_str());
    }
    return CopyPathOut(buffer, size, CodePath);
}

int VTBasics::MainGetPreferencesPath(char* buffer, int size)
{
    // Asked before start-up set it: the per-user place, never "" (a file joined to "" would
    // land at the root of the file system).
    if (PreferencesPath[0] == 0)
        SetPath(PreferencesPath, Levels(Special(GetUserPreferencesPath), true).c_str());
    return CopyPathOut(buffer, size, PreferencesPath);
}

int VTBasics::MainGetPreferencesIni(char* buffer, int size)
{
    char resources[kPathLength];
    const int length = MainGetResourcePath(resources, sizeof resources);
    // Put together from the resource folder and not taken from the PreferencesIni field, so it can
    // be used before ConfigCommonPaths has set that field.
    const std::string ini = std::string(resources) + "/" + kPreferencesIniName;
    CopyPathOut(buffer, size, ini.c_str());
    return length;
}

int VTBasics::MainGetCompanyName(char* buffer, int size)
{
    return mainGetCompanyName(buffer, size);
}

int VTBasics::MainGetApplicationName(char* buffer, int size)
{
    return mainGetApplicationName(buffer, size);
}

int VTBasics::MainGetApplicationSupportPath(char* buffer, int size)
{
    if (ApplicationSupportPath[0] == 0)
        SetPath(ApplicationSupportPath, Levels(Special(GetApplicationSupportPath), true).c_str());
    HsDebugTrace((std::string("VTBasics::MainGetApplicationSupportPath = ") +
                  ApplicationSupportPath).c_str());
    return CopyPathOut(buffer, size, ApplicationSupportPath);
}

// Unlike its neighbours it does no lookup of its own: before ConfigCommonPaths has run the result
// is empty.
int VTBasics::MainGetApplicationSupportPathSystem(char* buffer, int size)
{
    return CopyPathOut(buffer, size, ApplicationSupportPathSystem);
}

// Looks in three places: the field, the registry, the default folder. mainGetKey writes straight
// into the field and leaves it empty on failure, which is what the second test relies on. A
// default chosen here is kept in the field but not written to the registry.
int VTBasics::MainGetInstrPath(char* buffer, int size)
{
    if (InstrumentPath[0] == 0)
        mainGetKey(ProgramType, GetAppName(), m_instrumentName, "Instrument Path(32)",
                   InstrumentPath);
    // Never "": a module's folder joined to it would lie at the root of the file system.
    if (InstrumentPath[0] == 0) {
        SetPath(InstrumentPath, DefaultInstrumentFolder().c_str());
        CreateDirectoryRecursive(InstrumentPath);
    }
    return CopyPathOut(buffer, size, InstrumentPath);
}

int VTBasics::MainGetDataPath(char* buffer, int size)
{
    if (DataPath[0] == 0)
        mainGetKey(ProgramType, GetAppName(), m_instrumentName, "Data Path(32)", DataPath);
    if (DataPath[0] == 0) {
        // DefaultDataFolder may be empty; CreateDirectoryRecursive then does nothing, the caller
        // gets an empty string, and the next call starts over.
        SetPath(DataPath, DefaultDataFolder().c_str());
        CreateDirectoryRecursive(DataPath);
    }
    return CopyPathOut(buffer, size, DataPath);
}

int VTBasics::MainGetInstallPath(char* buffer, int size)
{
    char value[kPathLength];
    if (!mainGetKey(ProgramType, GetAppName(), m_instrumentName, "Install Path", value))
        MessageBox(nullptr, "Error opening Tonevault Install Path registry key", "Tonevault", 1);
    // Whatever the key holds, the result is the application's own volume-style name.
    const std::string result = std::string(GetAppName()) + ":";
    return CopyPathOut(buffer, size, result.c_str());
}

// Accepts the request without storing anything; the getters derive ProgramPath from the
// executable's folder.
int VTBasics::MainSetProgramPath(char*) { return 1; }

// Stores the field and not the argument, so registry and field hold the same text even when path
// is null. ConfigBasics reads such a value at a later start only if Preferences.ini sets "Custom
// Instrument Path" to nonzero; otherwise it takes the default folder.
int VTBasics::MainSetInstrPath(char* path)
{
    SetInstrumentPath(path);
    SetRegistry(const_cast<char*>("Instrument Path(32)"), InstrumentPath, false);
    return 1;
}

int VTBasics::MainSetDataPath(char* path)
{
    SetDataPath(path);
    SetRegistry(const_cast<char*>("Data Path(32)"), DataPath, false);
    return 1;
}

void VTBasics::SetProgramPath(char*) {}
void VTBasics::SetInstrumentPath(char* path)
{
    SetPath(InstrumentPath, path != nullptr ? path : "");
}
void VTBasics::SetDataPath(char* path) { SetPath(DataPath, path != nullptr ? path : ""); }

// The flag has the meaning it has in WriteRegistry: true writes to the key without the version.
int VTBasics::SetRegistry(char* name, char* value, bool flag)
{
    char ini[kPathLength];
    MainGetPreferencesIni(ini, sizeof ini);
    return WriteRegistry(ini, GetAppName(), name, value, flag);
}

int VTBasics::MainSetKey(char* name, char* value)
{
    SetRegistry(name, value, false);
    return 1;
}

int VTBasics::MainGetKey(char* name, char* out)
{
    return mainGetKey(ProgramType, GetAppName(), m_instrumentName, name, out);
}

// The studio (a later issue) answers with the folder of the instrument's first driver.
const char* VTBasics::GetVTIni(char* name)
{
    // The first answer is kept, so name matters only in the call that fills m_mainIni. A path
    // given to SetVTIni is returned in the same way.
    if (!m_mainIni.IsEmpty())
        return m_mainIni;
    // Any value but 0 takes this branch, -1 included. The files go to a Plugins folder under the
    // default company name, so their place does not depend on what Preferences.ini says.
    if (Environment != 0) {
        std::string folder = Special(GetUserPreferencesPath) + "/" + kCompanyDefault;
        CreateDirectory(folder.c_str(), nullptr);
        folder += "/Plugins";
        CreateDirectory(folder.c_str(), nullptr);
        // Declared outside the if because name may point into it until the path is put together
        // below.
        char process[512];
        if (name == nullptr || name[0] == 0) {
            GetProcessName(process, sizeof process);
            name = process;
        }
        m_mainIni = (folder + "/" + name + ".ini").c_str();
    } else {
        char folder[kPathLength];
        MainGetPreferencesPath(folder, sizeof folder);
        m_mainIni = (std::string(folder) + "/VT.ini").c_str();
        // Only the application's own file is passed on to the transport services; the plug-in
        // branch leaves them alone.
        TransportServices().SetMainIniPath(m_mainIni);
    }
    return m_mainIni;
}

// Replaces whatever GetVTIni worked out; an empty path makes it work the file out again.
void VTBasics::SetVTIni(const char* path) { m_mainIni = path; }

int VTBasics::GetProcessName(char* buffer, int size)
{
    // No bundle identifiers here: the product's plug-in name stands for the process.
    if (m_processName.IsEmpty())
        m_processName = kFallbackProcessName;
    return CopyPathOut(buffer, std::min(size, 512), m_processName);
}

// Tests a flag and not the text, so an empty name set through MainSetAppName is kept and does not
// fall back to kAppName.
const char* VTBasics::GetAppName() { return m_appNameSet ? m_appName.c_str() : kAppName; }

void VTBasics::MainSetAppName(const char* name)
{
    CopyPathOut(m_appName.Buffer(), EdPathText::kSize, name != nullptr ? name : "");
    m_appNameSet = true;
}

// Takes out the menu items listed in the section of Preferences.ini, in the order of their
// numbers. Removal is by position and moves the items behind it up by one, so a later code for the
// same menu counts in the menu as already trimmed.
void VTBasics::RemoveMenuItems(char* section, CMenu* menu)
{
    if (section == nullptr || menu == nullptr)
        return;
    constexpr int kMaxCodes = 256;
    constexpr int kMaxDepth = 8;
    unsigned codes[kMaxCodes];
    const int count = ReadMenuRemoveCodes(PreferencesIni, section, codes, kMaxCodes);
    for (int i = 0; i < count; ++i) {
        int positions[kMaxDepth];
        const int depth = MenuCodePath(codes[i], positions, kMaxDepth);
        HMENU at = menu->GetSafeHmenu();
        // Walks every position but the last, each naming a submenu; the last one names the item to
        // remove.
        for (int level = 0; level + 1 < depth && at != nullptr; ++level) {
            CMenu walker;
            walker.m_hMenu = at;
            const CMenu* submenu = walker.GetSubMenu(positions[level]);
            at = submenu != nullptr ? submenu->GetSafeHmenu() : nullptr;
            // CMenu's destructor destroys the menu it holds. The walker only borrows the handle,
            // so it is taken back before the scope ends; otherwise the live menu would be
            // destroyed.
            walker.m_hMenu = nullptr;
        }
        if (at == nullptr)
            continue;  // a missing submenu ends the walk
        CMenu target;
        target.m_hMenu = at;
        target.RemoveMenu(static_cast<UINT>(positions[depth - 1]), MF_BYPOSITION);
        // Given back for the same reason as in the walk above.
        target.m_hMenu = nullptr;
    }
}

// Hides the controls whose ids stand under "0", "1" and so on in the section "<name> Tab Remove".
// They stay in the dialog, so code that reaches them by id still finds them.
void VTBasics::HidePreferenceControls(CWnd* dialog, const char* name)
{
    if (dialog == nullptr || name == nullptr)
        return;
    char section[300];
    std::snprintf(section, sizeof section, "%s Tab Remove", name);
    const int count = GetPrivateProfileInt(section, "Count", 0, PreferencesIni);
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        // -1 stands for a missing entry, which is skipped; the entries after it still count.
        const int id = GetPrivateProfileInt(section, key, -1, PreferencesIni);
        if (id < 0)
            continue;
        if (CWnd* control = dialog->GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    }
}

const char* VTBasics::MainTemplatePath()
{
    MessageBox(nullptr, "MainTemplatePath() calling legacy fn!", "Tonevault", 1);
    return "";
}

// Builds folder/name+ending, or returns an empty string when name is not plain, holds a control
// character or leads out of the folder: "/a/b", "x" and ".ini" give "/a/b/x.ini". ending may be
// null, and a separator is added only where folder lacks one.
std::string PlainNameInFolder(const char* folder, const char* name, const char* ending)
{
    if (!IsPlainName(name) || folder == nullptr || folder[0] == 0)
        return {};
    for (const char* c = name; *c; ++c) {
        // The cast keeps bytes of 128 and above, as in UTF-8 names, from counting as negative and
        // being refused as control characters.
        if (static_cast<unsigned char>(*c) < 32 || *c == 127)
            return {};
    }
    std::string path = folder;
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    path += name;
    path += ending ? ending : "";
    // Checked on the finished path, since a name without separators may still be a symbolic link
    // that points elsewhere.
    return PathInsideFolder(folder, path.c_str(), true) ? path : std::string();
}

// Compares the resolved paths, so "..", "." and symbolic links cannot hide where a path leads.
// With directly set, path must be an entry of folder itself; otherwise any depth below it will do,
// but not the folder as such. Empty or null input and a path that cannot be resolved give false.
bool PathInsideFolder(const char* folder, const char* path, bool directly)
{
    if (folder == nullptr || path == nullptr || folder[0] == 0 || path[0] == 0)
        return false;
    const auto resolve = [](const char* text, std::filesystem::path& out) {
        std::string posix = text;
        Win2PosixPath(posix.data(), true);
        std::error_code error;
        // weakly_canonical resolves the part that exists and normalises the rest, so a file about
        // to be created can be checked too.
        out = std::filesystem::weakly_canonical(posix, error);
        return !error;
    };
    std::filesystem::path base;
    std::filesystem::path child;
    if (!resolve(folder, base) || !resolve(path, child))
        return false;
    if (directly)
        return child.parent_path() == base;
    const std::filesystem::path relative = child.lexically_relative(base);
    // Works on whole components, not on text: for folder "/d/a" the path "/d/ab" gives "../ab" and
    // is refused, though it starts with the same letters. "." is the folder itself, and an empty
    // result means there is no relative path.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}
