// The start inside a host: names from the plug-in's file, the set-up check the stand-alone
// program's keys and INI must pass, the resource folder and the automation parameter count.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugins/helpers/PluginSetup.h"
#include "hostshim/FreeFunctions.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "plugins/common/PluginApp.h"

namespace {

struct NameCase {
    const char* path;
    int result;
    const char* name;
};

TEST(PluginStart, InstrumentNameIsTheFileNameWithoutItsEnding)
{
    const NameCase cases[] = {
        {"/usr/lib/tonevault/Korg Triton.so", 1, "Korg Triton"},
        {"/p/Roland.JV-1080.so", 1, "Roland.JV-1080"},
        {"/p/NoEnding", 0, "NoEnding"},
        {"NoSlash.so", 0, ""},
        {"/p/", 0, ""},
    };
    for (const NameCase& c : cases) {
        char name[256] = "untouched";
        EXPECT_EQ(PluginNameFromPath(c.path, name), c.result) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

TEST(PluginStart, ResourcesAreTheStandAlonesOwnBesideItsProgramFolder)
{
    char out[256];
    StandAloneResourceFolder("/opt/tonevault/bin", out);
    EXPECT_STREQ(out, "/opt/tonevault/share/tonevault");
    StandAloneResourceFolder("/opt/tonevault/bin/", out);
    EXPECT_STREQ(out, "/opt/tonevault/share/tonevault");
    StandAloneResourceFolder("bin", out);
    EXPECT_STREQ(out, "");
}

// Two plug-in files of different instruments in one process: each finds its own file through
// its own marker, whichever was loaded first.
TEST(PluginStart, TwoPluginFilesInOneProcessEachFindTheirOwnName)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(std::getenv("HOME")) / "plugins";
    fs::create_directories(folder);
    const char* names[] = {"Korg Triton", "Roland JV-1080"};
    void* handles[2] = {};
    for (int i = 0; i < 2; ++i) {
        const fs::path file = folder / (std::string(names[i]) + ".so");
        fs::copy_file(TV_TEST_PLUGIN_MODULE, file, fs::copy_options::overwrite_existing);
        // Global, as some hosts load them: the markers must still bind inside their own file.
        handles[i] = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
        ASSERT_NE(handles[i], nullptr) << dlerror();
    }
    for (int i = 1; i >= 0; --i) {
        auto nameOf = reinterpret_cast<int (*)(char*)>(dlsym(handles[i], "TestPluginInstrumentName"));
        ASSERT_NE(nameOf, nullptr);
        char name[256] = {};
        EXPECT_EQ(nameOf(name), 1);
        EXPECT_STREQ(name, names[i]);
    }
    for (void* handle : handles)
        dlclose(handle);
}

struct CheckCase {
    const char* instrument;
    const char* ini;
    bool setUp;            // the stand-alone wrote the keys
    bool programPath32;    // and "Program Path(32)"
    bool result;
    const char* box;       // a part of the one box expected, or null for none
};

TEST(PluginStart, SetUpCheckNeedsTheStandAlonesKeysAndDrivers)
{
    const CheckCase cases[] = {
        {"Check Ready", "NumDrivers=3\n", true, true, true, nullptr},
        {"TonevaultAU", "NumDrivers=3\n", true, true, false, nullptr},
        {"Check Never Set Up", "", false, true, false, nullptr},
        {"Check No Drivers", "NumDrivers=0\n", true, true, false, nullptr},
        {"Check No Program Path", "NumDrivers=2\n", true, false, false,
         "You must re-install and run the Omnitone standalone"},
    };
    for (const CheckCase& c : cases) {
        if (c.setUp)
            SetUpInstrument(c.instrument, "/opt/tonevault/bin", c.ini, c.programPath32);
        TonevaultPluginAppAddin addin;
        addin.SetInstrumentName(c.instrument);
        BoxRecorder boxes;
        EXPECT_EQ(addin.VerifyPluginName(), c.result) << c.instrument;
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.boxes.empty()) << c.instrument;
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.instrument;
            EXPECT_NE(boxes.boxes[0].find(c.box), std::string::npos) << boxes.boxes[0];
        }
        if (c.result) {
            EXPECT_NE(std::string(addin.GetInstrumentPath()).find(c.instrument),
                      std::string::npos);
        }
    }
}

// The test program's own file has no ending: no instrument name, a box, nothing made.
TEST(PluginStart, StartFromAFileWithoutEndingStopsWithItsBox)
{
    CTonevaultVSTiApp app;
    BoxRecorder boxes;
    EXPECT_FALSE(PluginStart(app, app, 2));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].find("Failed to get plug-in name"), std::string::npos) << boxes.boxes[0];
    EXPECT_NE(boxes.boxes[0].find(kPluginErrorCaption), std::string::npos) << boxes.boxes[0];
    EXPECT_FALSE(app.IsInitialised());
    EXPECT_EQ(app.GetBasics(), nullptr);
    SetPluginEnvironment(FALSE);
}

TEST(PluginStart, EmptyInstrumentNameFailsTheCheckQuietly)
{
    TonevaultPluginAppAddin addin;
    BoxRecorder boxes;
    EXPECT_FALSE(addin.VerifyPluginName());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(PluginStart, ServicesTakeTheStandAlonesPathsAndTheHostsEnvironment)
{
    const std::string folder = SetUpInstrument("Config Demo", "/opt/tonevault/bin", "NumDrivers=1\n");
    ConfigBasicsForPlugin("Config Demo", 6);
    EXPECT_STREQ(VTBasics::InstrumentStr, "Config Demo");
    EXPECT_STREQ(VTBasics::ProgramPath, "/opt/tonevault/bin");
    EXPECT_STREQ(VTBasics::ResourcePath, "/opt/tonevault/share/tonevault");
    EXPECT_EQ(folder, VTBasics::InstrumentPath);
    EXPECT_EQ(std::string(std::getenv("HOME")) + "/Data", VTBasics::DataPath);
    EXPECT_EQ(VTBasics::Environment, 6);
    EXPECT_EQ(VTBasics::ProgramType, VTBasics::kSingleInstrumentProgram);
    SetConfigStr();
    EXPECT_STREQ(VTBasics::ConfigStr, "AU");
}

struct VstMaxCase {
    const char* instrument;
    const char* ini;
    int vstMax;
};

TEST(PluginStart, AutomationParameterCountFromTheInstrumentIni)
{
    const VstMaxCase cases[] = {
        {"Max Plain", "NumDrivers=1\nVstMax=40\n", 40},
        {"Max Zd", "NumDrivers=1\nVstMax=40\nZDVstMax=12\n", 12},
        {"Max Too Many", "NumDrivers=1\nVstMax=6000\n", 0},
        {"Max Limit", "NumDrivers=1\nVstMax=5000\n", 5000},
        {"Korg Nautilus", "NumDrivers=1\nVstMax=40\nZDVstMax=12\n", -1},
        {"Korg Kronos X", "NumDrivers=1\nVstMax=40\n", -1},
    };
    for (const VstMaxCase& c : cases) {
        SetUpInstrument(c.instrument, "/opt/tonevault/bin", c.ini);
        TonevaultPluginAppAddin addin;
        addin.SetInstrumentName(c.instrument);
        addin.FindVstMax();
        EXPECT_EQ(addin.GetVstMax(), c.vstMax) << c.instrument;
    }
    // Without the keys the count stays 0.
    TonevaultPluginAppAddin unknown;
    unknown.SetInstrumentName("Max Unknown");
    unknown.FindVstMax();
    EXPECT_EQ(unknown.GetVstMax(), 0);
}

}  // namespace
