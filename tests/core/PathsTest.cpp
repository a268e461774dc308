// Program paths: the folders and registry values that start-up sets up, custom folders read back
// from the registry, the main INI path, registry round trips and the menu-trimming codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "core/private/Menu.h"
#include "hostshim/Menu.h"
#include "hostshim/Profile.h"
#include "hostshim/Registry.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

namespace fs = std::filesystem;

// The variable must be set: getenv returns null for an unset one, and a std::string cannot be
// built from null.
std::string Env(const char* name) { return std::getenv(name); }

// The string value name of key, or "<no key>" when the key does not open.
std::string RegistryValue(const std::string& key, const char* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, 2, &handle) != ERROR_SUCCESS)
        return "<no key>";
    // The buffer starts zeroed and the query's result is not checked, so a query that writes
    // nothing yields "", which callers can tell apart from "<no key>".
    char value[256] = {};
    DWORD type = 0;
    DWORD size = sizeof value;
    RegQueryValueEx(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    return value;
}

// Creates the key when it is missing, so a test can plant values before start-up has run for that
// instrument.
void SetRegistryValue(const std::string& key, const char* name, const std::string& value)
{
    HKEY handle = nullptr;
    RegCreateKey(HKEY_CURRENT_USER, key.c_str(), &handle);
    // The size counts the terminating zero, which belongs to the data of a REG_SZ value.
    RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

// Runs start-up over a resource folder of its own holding the given Preferences.ini.
class PathsTest : public ::testing::Test {
protected:
    // The INI file must be in place and its folder set before ConfigBasics runs, because start-up
    // takes its settings from there. The paths it fills are static members of VTBasics that
    // outlive a test, so each test of this fixture calls Start before it looks at them. A test may
    // call it more than once; m_resources then names the latest folder.
    void Start(const std::string& preferences)
    {
        m_resources = tvtest::MakeTempDir("res");
        tvtest::WriteFileBytes(m_resources + "/Preferences.ini", preferences);
        mainSetResourcePath(m_resources.c_str());
        ConfigBasics();
    }
    // Drops the resource folder given in Start, so that a later test does not go on using this
    // one's.
    void TearDown() override
    {
        mainSetResourcePath(nullptr);
        // The registry reaches the disk while the temporary HOME still exists.
        ServiceProfile();
    }

    std::string m_resources;
};

// Runs start-up with an instrument named and no custom folders, then checks three things in turn:
// the static path fields, the folders on disk and the registry values that record them.
TEST_F(PathsTest, StartUpMakesTheUsersFoldersAndRecordsThem)
{
    Start("[Omnitone]\nInstrument=Synth A\n");
    const std::string config = Env("XDG_CONFIG_HOME") + "/Tonevault";
    const std::string data = Env("XDG_DATA_HOME") + "/Tonevault";
    const std::string documents = tvtest::TempHome() + "/Documents/Orvane/Omnitone";

    EXPECT_EQ(VTBasics(nullptr).MainEnvironment(-1), 0);
    EXPECT_EQ(std::string(VTBasics::PreferencesIni), m_resources + "/Preferences.ini");
    EXPECT_STREQ(VTBasics::InstrumentStr, "Synth A");
    struct Folder {
        const char* name;
        const char* path;
        std::string expected;
    };
    // The Plugins and Collections rows have a null path because they are checked on disk only; the
    // loop skips the comparison for them.
    const Folder folders[] = {
        {"preferences", VTBasics::PreferencesPath, config + "/Orvane/Omnitone/v12"},
        {"application support", VTBasics::ApplicationSupportPath, data + "/Orvane/Omnitone/v12"},
        {"instruments", VTBasics::InstrumentPath, data + "/Instruments"},
        {"data", VTBasics::DataPath, documents},
        {"data plug-ins", nullptr, documents + "/Plugins"},
        {"data collections", nullptr, documents + "/Collections"},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        if (f.path != nullptr) {
            EXPECT_EQ(f.path, f.expected);
        }
        EXPECT_TRUE(fs::is_directory(f.expected));
    }
    // The machine-wide folder is the install's: named, never made.
    EXPECT_FALSE(fs::exists(VTBasics::ApplicationSupportPathSystem));
    // The program path has no fixed expected value here, so only its relation to CodePath and its
    // not being empty are checked.
    EXPECT_EQ(std::string(VTBasics::CodePath), std::string(VTBasics::ProgramPath) + "/Win32");
    EXPECT_FALSE(std::string(VTBasics::ProgramPath).empty());

    // "Program Path" lies directly under the instrument's key, while the values ending in (32) lie
    // one level down, under 12.0.
    const std::string key = "SOFTWARE\\Orvane\\Omnitone\\Synth A";
    EXPECT_EQ(RegistryValue(key, "Program Path"), VTBasics::ProgramPath);
    EXPECT_EQ(RegistryValue(key + "\\12.0", "Program Path(32)"), VTBasics::ProgramPath);
    EXPECT_EQ(RegistryValue(key + "\\12.0", "Instrument Path(32)"), VTBasics::InstrumentPath);
    EXPECT_EQ(RegistryValue(key + "\\12.0", "Data Path(32)"), VTBasics::DataPath);
}

// A folder asked for before start-up set it (a tool, a test) is the one start-up would set, made
// if missing: never "", to which a file name joined would lie at the root of the file system.
TEST(PathsBeforeStartUp, FoldersAreTheUsersOwnNeverEmpty)
{
    // Tests that ran earlier in the same process may have filled these static fields, so each is
    // cut to "" first. The company and application names are cleared too, yet the folders expected
    // below still contain Orvane and Omnitone, so the getters have to supply the names themselves.
    for (char* field : {VTBasics::PreferencesPath, VTBasics::ApplicationSupportPath,
                        VTBasics::InstrumentPath, VTBasics::DataPath, VTBasics::CompanyStr,
                        VTBasics::ApplicationStr})
        field[0] = 0;
    VTBasics basics;
    basics.m_instrumentName = "No Such Synth";  // nothing in the registry either
    const std::string config = Env("XDG_CONFIG_HOME") + "/Tonevault";
    const std::string data = Env("XDG_DATA_HOME") + "/Tonevault";
    struct Folder {
        const char* name;
        // A pointer to member lets one loop call all four getters, which share this signature.
        int (VTBasics::*get)(char*, int);
        std::string expected;
    };
    const Folder folders[] = {
        {"preferences", &VTBasics::MainGetPreferencesPath, config + "/Orvane/Omnitone/v12"},
        {"application support", &VTBasics::MainGetApplicationSupportPath, data + "/Orvane/Omnitone/v12"},
        {"instruments", &VTBasics::MainGetInstrPath, data + "/Instruments"},
        {"data", &VTBasics::MainGetDataPath, tvtest::TempHome() + "/Documents/Orvane/Omnitone"},
    };
    for (const Folder& f : folders) {
        SCOPED_TRACE(f.name);
        char path[256] = {};
        (basics.*f.get)(path, sizeof path);
        EXPECT_EQ(std::string(path), f.expected);
        EXPECT_TRUE(fs::is_directory(f.expected));
    }
    // This test does not use the fixture, so no TearDown does this for it.
    ServiceProfile();
}

// Runs start-up once with an instrument and once without, each time with folders already in the
// registry and both custom flags set to 1. The fields must then hold the registry's folders
// instead of the defaults.
TEST_F(PathsTest, CustomFoldersComeFromTheRegistry)
{
    // Without an instrument in Preferences.ini the keys are the application's.
    for (const char* instrument : {"Synth B", ""}) {
        SCOPED_TRACE(instrument);
        // For the empty instrument the key becomes SOFTWARE\Orvane\Omnitone\Tonevault\12.0.
        const std::string name = instrument[0] != 0 ? instrument : "Tonevault";
        const std::string key = "SOFTWARE\\Orvane\\Omnitone\\" + name + "\\12.0";
        const std::string custom = tvtest::MakeTempDir("custom");
        // Both values must be written before Start, which reads them. Neither level below the
        // custom folder is made here, so the directory checks show that start-up creates the whole
        // chain.
        SetRegistryValue(key, "Instrument Path(32)", custom + "/mods/deep");
        SetRegistryValue(key, "Data Path(32)", custom + "/data/deep");
        Start(std::string("[Omnitone]\nInstrument=") + instrument +
              "\n[Preferences]\nCustom Instrument Path=1\nCustom Data Path=1\n");
        EXPECT_EQ(std::string(VTBasics::InstrumentPath), custom + "/mods/deep");
        EXPECT_EQ(std::string(VTBasics::DataPath), custom + "/data/deep");
        EXPECT_TRUE(fs::is_directory(custom + "/mods/deep"));
        EXPECT_TRUE(fs::is_directory(custom + "/data/deep"));
        // Unlike the default data folder, a custom one gets no Plugins or Collections subfolder.
        EXPECT_FALSE(fs::exists(custom + "/data/deep/Plugins"));
        EXPECT_FALSE(fs::exists(custom + "/data/deep/Collections"));
    }
}

// The flag asks for a custom folder, but nothing is recorded for Synth C, so start-up uses the
// default and writes that into the registry. This depends on no other test using Synth C, since a
// value left by one would be taken as the custom folder.
TEST_F(PathsTest, CustomFolderWithoutEntryFallsBackToTheDefault)
{
    Start("[Omnitone]\nInstrument=Synth C\n[Preferences]\nCustom Instrument Path=1\n");
    const std::string expected = Env("XDG_DATA_HOME") + "/Tonevault/Instruments";
    EXPECT_EQ(std::string(VTBasics::InstrumentPath), expected);
    EXPECT_EQ(RegistryValue("SOFTWARE\\Orvane\\Omnitone\\Synth C\\12.0", "Instrument Path(32)"),
              expected);
}

// Follows the INI path through its changes: computed from the preferences folder, replaced by
// SetVTIni, then computed afresh after a call to MainEnvironment, even one that names the
// environment already in force.
TEST_F(PathsTest, MainIniIsComputedOncePerEnvironment)
{
    Start("");
    VTBasics basics;
    const std::string ini = std::string(VTBasics::PreferencesPath) + "/VT.ini";
    EXPECT_EQ(basics.GetVTIni(nullptr), ini);
    basics.SetVTIni("/elsewhere/VT.ini");
    EXPECT_STREQ(basics.GetVTIni(nullptr), "/elsewhere/VT.ini");
    basics.MainEnvironment(0);
    EXPECT_EQ(basics.GetVTIni(nullptr), ini);

    // In environment 2 the file is named after the instrument passed in and lies in a Plugins
    // folder shared by the company, without the application and version levels.
    basics.MainEnvironment(2);
    const std::string plugins = Env("XDG_CONFIG_HOME") + "/Tonevault/Orvane/Plugins";
    EXPECT_EQ(basics.GetVTIni(const_cast<char*>("Synth D")), plugins + "/Synth D.ini");
    EXPECT_TRUE(fs::is_directory(Env("XDG_CONFIG_HOME") + "/Tonevault/Orvane/Plugins"));
    // Repeating the call discards the path computed for Synth D; only then can the null name show
    // its own result, TonevaultPlugin.ini.
    basics.MainEnvironment(2);
    EXPECT_EQ(basics.GetVTIni(nullptr), plugins + "/TonevaultPlugin.ini");
    basics.MainEnvironment(0);
}

TEST_F(PathsTest, RegistryValuesRoundTripThroughTheInstrumentsKey)
{
    Start("[Omnitone]\nInstrument=Synth E\n");
    VTBasics basics;
    basics.m_instrumentName = "Synth E";
    // The old text shows that a successful read really replaces the buffer.
    char out[256] = "stale";
    EXPECT_EQ(basics.MainSetKey(const_cast<char*>("Colour"), const_cast<char*>("Blue")), 1);
    EXPECT_EQ(basics.MainGetKey(const_cast<char*>("Colour"), out), 1);
    EXPECT_STREQ(out, "Blue");

    // Set paths are kept and recorded; an empty path is read back from the registry.
    const std::string folder = tvtest::MakeTempDir("instr");
    basics.MainSetInstrPath(const_cast<char*>(folder.c_str()));
    basics.SetInstrumentPath(const_cast<char*>(""));
    char path[256] = {};
    basics.MainGetInstrPath(path, sizeof path);
    EXPECT_EQ(std::string(path), folder);

    // An instrument without a key of its own has nothing to read.
    basics.m_instrumentName = "No Such Synth";
    // The buffer is filled again so that "" can only come from the failed read, which must clear
    // it as well as return 0. Colour still exists under Synth E, so this also shows that the
    // lookup follows m_instrumentName.
    std::strcpy(out, "stale");
    EXPECT_EQ(basics.MainGetKey(const_cast<char*>("Colour"), out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(PathsTest, InstallPathIsTheApplicationNameWithAColon)
{
    Start("");
    // A name of its own each run, so that the key is missing at first.
    static int s_run = 0;
    const std::string instrument = "Synth F" + std::to_string(++s_run);
    // The missing case has to come first, because the value written for the second pass stays in
    // the registry.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present)
            SetRegistryValue("SOFTWARE\\Orvane\\Omnitone\\" + instrument + "\\12.0",
                             "Install Path", "/opt/x");
        // A new recorder for each pass keeps the alert of the first out of the count of the
        // second.
        tvtest::AlertRecorder alerts;
        VTBasics basics;
        basics.m_instrumentName = instrument.c_str();
        char path[256] = {};
        basics.MainGetInstallPath(path, sizeof path);
        EXPECT_STREQ(path, "Tonevault:");
        // The path is the same in both passes; a missing value shows only as one alert.
        EXPECT_EQ(alerts.CountShowing("Install Path registry key"), present ? 0 : 1);
    }
}

TEST(PathsCreateDirectory, MakesEveryMissingLevel)
{
    const std::string base = tvtest::MakeTempDir("tree");
    // Slash, colon and backslash all count as separators, so this makes a, b, c and d, each inside
    // the one before. The function takes a writable buffer, hence the non-const string.
    std::string deep = base + "/a/b:c\\d";
    CreateDirectoryRecursive(deep.data());
    EXPECT_TRUE(fs::is_directory(base + "/a/b/c/d"));

    // A name without a separator creates nothing, not even a folder in the current directory.
    std::string bare = "tv-no-separator";
    CreateDirectoryRecursive(bare.data());
    EXPECT_FALSE(fs::exists(bare));
}

// Checks the two halves of menu trimming apart from any menu: reading a section into codes, then
// turning a code into the positions to walk.
TEST_F(PathsTest, MenuRemoveSectionsGiveTheCodesToWalk)
{
    Start("[Main Menu Remove]\nCount=3\n0=5\n1=\n2=203\n"
          "[Mac Main Menu Remove]\nCount=1\n0=5\n");
    const std::string ini = m_resources + "/Preferences.ini";
    unsigned codes[8] = {};
    // Entries are read as hexadecimal and an empty one is skipped, so Count=3 yields two codes.
    // This section's codes come out one higher than written, 5 as 6 and 203 as 0x204, while the
    // Mac section below keeps 5 as 5.
    ASSERT_EQ(ReadMenuRemoveCodes(ini.c_str(), "Main Menu Remove", codes, 8), 2);
    EXPECT_EQ(codes[0], 6u);
    EXPECT_EQ(codes[1], 0x204u);
    ASSERT_EQ(ReadMenuRemoveCodes(ini.c_str(), "Mac Main Menu Remove", codes, 8), 1);
    EXPECT_EQ(codes[0], 5u);

    struct Case {
        unsigned code;
        std::vector<int> path;  // submenus entered, then the item removed
    };
    // The lowest byte is the first position as it stands; each higher byte holds its position plus
    // one, so that zero can end the path. For 0x10203 that gives 3, then 2 - 1 = 1, then 1 - 1 =
    // 0. For 0x100 it gives 0, then 1 - 1 = 0.
    const Case cases[] = {{5, {5}}, {0x203, {3, 1}}, {0x10203, {3, 1, 0}}, {0x100, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int positions[8];
        const int count = MenuCodePath(c.code, positions, 8);
        EXPECT_EQ(std::vector<int>(positions, positions + count), c.path);
    }
}

// The titles of a menu's items, a submenu's in brackets after its own title.
std::string Titles(HMENU menu)
{
    // A submenu is listed by the same function, so nesting shows as nested brackets, as in "A C
    // D[d1]".
    std::string text;
    for (const HsMenuItem& item : menu->items) {
        text += (text.empty() ? "" : " ") + item.title;
        if (item.submenu != nullptr)
            text += "[" + Titles(item.submenu) + "]";
    }
    return text;
}

TEST_F(PathsTest, MenuItemsAreRemovedInTheOrderTheSectionListsThem)
{
    // Codes work on the menu as the earlier ones left it; a code into a missing submenu and
    // a position past the end remove nothing.
    Start("[Mac Main Menu Remove]\nCount=5\n0=0103\n1=1\n2=0105\n3=\n4=9\n");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1, "A");
    menu.AppendMenu(MF_STRING, 2, "B");
    menu.AppendMenu(MF_STRING, 3, "C");
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 10, "d0");
    sub.AppendMenu(MF_STRING, 11, "d1");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), "D");
    VTBasics basics;
    // The menu starts as A B C D[d0 d1]. Code 0103 enters position 3 and removes item 0, which is
    // d0; code 1 then removes B. Had B gone first, D would have moved to position 2 and 0103 would
    // have missed it. Code 0105 finds no item 5, the empty entry is skipped, and 9 lies past the
    // end.
    basics.RemoveMenuItems(const_cast<char*>("Mac Main Menu Remove"), &menu);
    EXPECT_EQ(Titles(menu.GetSafeHmenu()), "A C D[d1]");
    // A section that is not in the file and a null menu must both leave the items as they are.
    basics.RemoveMenuItems(const_cast<char*>("No Such Section"), &menu);
    basics.RemoveMenuItems(const_cast<char*>("Mac Main Menu Remove"), nullptr);
    EXPECT_EQ(Titles(menu.GetSafeHmenu()), "A C D[d1]");
}

// The page name picks the section, "Patch" giving "Patch Tab Remove", and its entries are control
// ids. The three controls have ids 10, 11 and 12, so entry 11 hides the middle one. The ids are
// decimal, unlike the menu codes: read as hexadecimal, 11 would be 17 and match nothing. Entries
// -1 and 99 match no control, and the empty one is skipped.
TEST_F(PathsTest, PreferenceControlsListedForTheirPageAreHidden)
{
    Start("[Patch Tab Remove]\nCount=4\n0=11\n1=-1\n2=99\n3=\n");
    tvtest::TestWnd page;
    ASSERT_TRUE(page.Create(nullptr, "page", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    tvtest::TestWnd controls[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(controls[i].Create(nullptr, "", WS_VISIBLE,
                                       CRect(0, 20 * i, 100, 20 * i + 18), &page,
                                       static_cast<UINT>(10 + i)));
    VTBasics basics;
    basics.HidePreferenceControls(&page, "Patch");
    basics.HidePreferenceControls(&page, "Bank");  // no section: nothing hidden
    std::vector<bool> shown;
    for (tvtest::TestWnd& control : controls)
        shown.push_back(control.IsWindowVisible() != 0);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    // The controls go before the page, since destroying a parent window destroys its children with
    // it.
    for (tvtest::TestWnd& control : controls)
        control.DestroyWindow();
    page.DestroyWindow();
}

}  // namespace
