// The custom control with a real panel library: where it is looked for, the order of the
// library's life, refused names, the record with and without library state, forwarding,
// Shift-clicks and the host's ExecuteFn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCustomControl.h"
#include "controls/VTToggleControl.h"
#include "core/DataFile.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace fs = std::filesystem;

namespace {

// Gives the control a program folder chosen by the test and keeps the monitor messages, so a test
// can count what was reported there instead of in a message box.
class PanelBasics : public VTBasics {
public:
    int MainGetProgramPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", program.c_str());
        return 1;
    }
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    std::string program;
    std::vector<std::string> monitor;
};

// Turns a name into a path below the test's template folder and hands out the test's data file and
// basics. It keeps plain pointers; the fixture owns what they point to.
class PanelCallback : public tvtest::RecordingCallback {
public:
    using RecordingCallback::RecordingCallback;
    void GetFullPath(char* buffer, const char* name) override
    {
        std::sprintf(buffer, "%s/%s", folder.c_str(), name);
    }
    DataFile* GetDataFile() override { return data; }
    VTBasics* GetVTBasics() override { return basics; }
    std::string folder;
    DataFile* data = nullptr;
    VTBasics* basics = nullptr;
};

// Lays out three folders: the template's "Linux" folder, which is searched first, the program's
// folder, searched second, and one outside both that no library may be loaded from. The panel
// library writes its calls to a log file, and the tests read the order of events from there.
class CustomControlTest : public tvtest::ControlFixture {
protected:
    CustomControlTest()
    {
        // The process id in the folder name keeps test programs that run at the same time out of
        // each other's files.
        root = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
               ("custom-" + std::to_string(::getpid()));
        fs::create_directories(root / "template" / "Linux");
        fs::create_directories(root / "program");
        fs::create_directories(root / "outside");
        log = (root / "panel.log").string();
        // The library finds its log through this variable, so it has to be set before a test loads
        // one.
        setenv("TV_TEST_PANEL_LOG", log.c_str(), 1);
        panelBasics.program = (root / "program").string();
        panel = std::make_unique<PanelCallback>(&file, &panelBasics);
        panel->folder = (root / "template").string();
        panel->data = &file;
        panel->basics = &panelBasics;
        // The control reaches the instrument name through the data file, so a test that sets it in
        // xtra changes which library is asked first.
        file.m_pXtra = &xtra;
        SetDefn(&synth, "Acme Developer/Synth X");
    }
    ~CustomControlTest() override
    {
        unsetenv("TV_TEST_PANEL_LOG");
        std::error_code error;
        // The overload with an error code is used because a failed removal must not throw out of a
        // destructor.
        fs::remove_all(root, error);
    }

    // Copies the one test library under whatever name a test needs. The copies are alike, so a
    // test tells them apart by the log lines. copy_file throws when the target exists, so a path
    // can be installed once per test.
    void Install(const fs::path& to) { fs::copy_file(TV_TEST_PANEL_LIBRARY, to); }
    std::unique_ptr<VTCustomControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("CSTM"));
        return std::unique_ptr<VTCustomControl>(
            static_cast<VTCustomControl*>(info->m_factory(*panel)));
    }
    // Returns the lines written since the last call and removes the file, so each check sees its
    // own events. No file gives an empty list, which is how a test sees that no library ran. A
    // call whose result is dropped just clears what came before.
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        fs::remove(log);
        return lines;
    }

    fs::path root;
    std::string log;
    DFXtra xtra = {};
    PanelBasics panelBasics;
    std::unique_ptr<PanelCallback> panel;
};

using Lines = std::vector<std::string>;

TEST_F(CustomControlTest, TheLibraryLivesFromFactoryToUnloadInOrder)
{
    Install(root / "template" / "Linux" / "Wave.so");
    auto custom = Make();
    custom->m_width = 40;
    custom->m_height = 20;
    std::strcpy(custom->m_libraryName, "Wave");
    custom->MainThreadDiskLoadInit();
    ASSERT_NE(custom->m_pLibrary, nullptr);
    // The library is given the control's own access object, not one made for the call, so the
    // pointer holds as long as the control does.
    EXPECT_EQ(custom->m_pLibrary->m_pAccess, &custom->m_access);
    tvtest::PanelPicture picture(40, 20, 0);
    custom->Paint(picture.dc);
    custom->m_localInts[3] = 77;
    callback->controls[custom->m_id] = custom.get();
    panel->controls[custom->m_id] = custom.get();
    VTAccess access(custom.get());
    bool found = false;
    // The 77 stored in the control's fourth local comes back as the function's result: the library
    // reads the control's locals through its access.
    EXPECT_EQ(access.ExecuteFn(custom->m_id, 7, 0, 0, 0, 0, &found), 77);
    EXPECT_TRUE(found);
    // Destroying the control must delete the panel object before the library is unloaded. The
    // other way round, the delete would run code that is no longer in memory.
    custom.reset();
    EXPECT_EQ(Log(), (Lines{"factory single", "initialize single access=set",
                            "paint 40x20 context=set", "fn 7", "delete single", "unload"}));
    EXPECT_TRUE(tvtest::Alerts().empty());
}

TEST_F(CustomControlTest, TheLibraryNamedAfterTheInstrumentIsAskedFirst)
{
    struct Case {
        const char *definition, *library;
    };
    // The expected names fit these steps: cut at the first slash, colon or backslash, then drop
    // "Developer" and the spaces. "Acme Developer/Synth X" becomes "Acme Developer" and then
    // "Acme"; "My Synth: Mk2" becomes "MySynth".
    for (const Case& c : {Case{"Acme Developer/Synth X", "Acme"}, Case{"My Synth: Mk2", "MySynth"},
                          Case{"DeveloperTools\\x", "Tools"}, Case{"", ""}}) {
        EXPECT_EQ(VTCustomControl::MultiLibraryName(c.definition), c.library) << c.definition;
    }
    Install(root / "template" / "Linux" / "Acme.so");
    Install(root / "template" / "Linux" / "Wave.so");
    std::strcpy(xtra.m_instrumentName, "Studio A");
    auto custom = Make();
    std::strcpy(custom->m_libraryName, "Wave");
    custom->MainThreadDiskLoadInit();
    ASSERT_NE(custom->m_pLibrary, nullptr);
    custom->ReleaseTheDll();
    // Acme.so is asked for "Wave" and serves it, so Wave.so stays untouched although it is
    // installed; loading it would have logged "factory single".
    EXPECT_EQ(Log(), (Lines{"factory multi Wave", "initialize Wave access=set", "delete Wave",
                            "unload"}));
    // A name the instrument's library does not serve falls back to the library of that name.
    std::strcpy(custom->m_libraryName, "Unknown");
    Install(root / "template" / "Linux" / "Unknown.so");
    custom->LoadTheDll();
    ASSERT_NE(custom->m_pLibrary, nullptr);
    custom->ReleaseTheDll();
    // The instrument's library is asked first and unloaded when it has no such control, and the
    // second library is opened after that. Just one library is left loaded for ReleaseTheDll to
    // free.
    EXPECT_EQ(Log(), (Lines{"factory multi Unknown", "unload", "factory single",
                            "initialize single access=set", "delete single", "unload"}));
    // Without the studio instrument name only the control's own library is searched.
    xtra.m_instrumentName[0] = 0;
    std::strcpy(custom->m_libraryName, "Wave");
    custom->LoadTheDll();
    custom->ReleaseTheDll();
    // The first line decides it: had the instrument's library been asked, the log would begin with
    // "factory multi Wave".
    EXPECT_EQ(Log().front(), "factory single");
}

TEST_F(CustomControlTest, NamesThatLeaveTheLibraryFolderLoadNothing)
{
    Install(root / "outside" / "Out.so");
    // The name "Out" has no separator and looks ordinary, but the link leads out of the library
    // folder. The check therefore has to look at where the path ends up, not at the name alone.
    fs::create_symlink(root / "outside" / "Out.so", root / "template" / "Linux" / "Out.so");
    Install(root / "template" / "Linux" / "Wave.so");
    // A copy in the second folder shows that a refused name ends the search: going on to the
    // program's folder would load this one and leave lines in the log.
    Install(root / "program" / "Out.so");
    // Covers the parent folder, both kinds of separator, an absolute path, the link, and a control
    // character inside "Wave", which would find the installed Wave.so if it were dropped. The
    // empty name means no library at all, so it is not reported.
    for (const char* name : {"..", "a/b", "a\\b", "/x", "Out", "Wa\x01ve", ""}) {
        SCOPED_TRACE(name);
        panelBasics.monitor.clear();
        tvtest::Alerts().clear();
        auto custom = Make();
        std::strcpy(custom->m_libraryName, name);
        custom->MainThreadDiskLoadInit();
        EXPECT_EQ(custom->m_pLibrary, nullptr);
        EXPECT_EQ(custom->m_hLibrary, nullptr);
        EXPECT_TRUE(Log().empty()) << "the library was not loaded";
        EXPECT_EQ(panelBasics.monitor.size(), name[0] ? 1u : 0u) << "reported on the monitor";
        EXPECT_TRUE(tvtest::Alerts().empty()) << "never searched for elsewhere";
    }
}

// The box tells the user of a library in neither folder; the folders looked in are lines of the
// debug trace (TONEVAULT_DEBUG), never of standard error in normal use.
TEST_F(CustomControlTest, AMissingLibraryIsLookedForInTheProgramFolderThenReported)
{
    // In the program's folder the library lies directly, without the "Linux" folder used below the
    // template.
    Install(root / "program" / "Mono.so");
    auto custom = Make();
    std::strcpy(custom->m_libraryName, "Mono");
    unsetenv("TONEVAULT_DEBUG");
    testing::internal::CaptureStderr();
    custom->MainThreadDiskLoadInit();
    ASSERT_NE(custom->m_pLibrary, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "found in the program's folder";
    std::strcpy(custom->m_libraryName, "Nowhere");
    setenv("TONEVAULT_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    // Loading under a new name also lets go of the library already held: m_pLibrary was set for
    // "Mono" and is null after the failed search.
    custom->LoadTheDll();
    const std::string errors = testing::internal::GetCapturedStderr();
    unsetenv("TONEVAULT_DEBUG");
    EXPECT_EQ(custom->m_pLibrary, nullptr);
    for (const auto& folder : {root / "template" / "Linux", root / "program"})
        EXPECT_NE(errors.find("failed to find custom dylib: " + folder.string() + "/Nowhere.so"),
                  std::string::npos)
            << errors;
    ASSERT_EQ(tvtest::Alerts().size(), 1u);
    // The box names one path, the last place searched, while the trace has a line for both
    // folders.
    EXPECT_EQ(tvtest::Alerts()[0], "Internal Error - failed to find Custom dll/dylib|" +
                                       (root / "program" / "Nowhere.so").string());
    EXPECT_EQ(panelBasics.monitor.front(), "Internal Error - failed to find Custom dll/dylib file");
}

TEST_F(CustomControlTest, RecordsCarryTheNameLocalsAndTheLibrarysState)
{
    auto empty = Make();
    EXPECT_EQ(empty->SaveSize(), empty->VTControl::SaveSize() + 89) << "an empty Custom Dll";
    // The seeds run through names of 0 to 210 characters and locals from -400000 up past 300000,
    // so negative numbers and an empty name are covered as well.
    for (int seed = 0; seed < 8; ++seed) {
        auto custom = Make();
        std::snprintf(custom->m_libraryName, 256, "%s", std::string(static_cast<size_t>(seed * 30), 'n').c_str());
        for (int i = 0; i < kCustomLocalInts; ++i)
            custom->m_localInts[i] = (seed - 4) * 100000 + i;
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*custom);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        // Saving the loaded control again and comparing the bytes checks the whole record at once,
        // with the name's length and the signs of the locals.
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes) << seed;
        EXPECT_EQ(loaded->m_localInts[19], custom->m_localInts[19]);
    }
    Install(root / "template" / "Linux" / "Wave.so");
    auto custom = Make();
    std::strcpy(custom->m_libraryName, "Wave");
    const unsigned without = custom->SaveSize();
    custom->LoadTheDll();
    EXPECT_EQ(custom->SaveSize(), without + 16) << "12 bytes of state and their size";
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*custom);
    EXPECT_EQ(std::string(bytes.end() - 12, bytes.end()), "state bytes!");
    // A control with its library loaded takes the state; one just made from a template not.
    Log();
    // The control loads its record while its library is present and passes on the 12 bytes; the
    // fresh one has no library at that moment. That leaves one "load 12" in the log, not two.
    custom->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    auto fresh = Make();
    fresh->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_STREQ(fresh->m_libraryName, "Wave");
    EXPECT_EQ(Log(), Lines{"load 12"});

    std::vector<unsigned char> other = bytes;
    other[0] = 'Z';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_STREQ(untouched->m_libraryName, "");
    // Loads every prefix of the record, from no bytes up to all of them. Nothing is compared; the
    // load must simply come back from a record that stops at any point. For n = 0 the vector is
    // empty and data() may be null.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(n));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(CustomControlTest, AShiftClickSelectsAndDoesNotReachTheLibrary)
{
    Install(root / "template" / "Linux" / "Wave.so");
    auto custom = Make();
    std::strcpy(custom->m_libraryName, "Wave");
    custom->LoadTheDll();
    Log();
    CPoint at(3, 4);
    // A click with Shift toggles the selection: the first sets it, the second clears it, and the
    // library's log stays empty both times.
    custom->LButtonDown(0x10, at);
    EXPECT_EQ(custom->m_selected, 1);
    custom->LButtonDown(0x10, at);
    EXPECT_EQ(custom->m_selected, 0);
    EXPECT_TRUE(Log().empty());
    // A click without Shift makes the control the current one and goes on to the library with its
    // flags and position.
    custom->LButtonDown(0, at);
    EXPECT_EQ(panel->current, custom.get());
    EXPECT_EQ(Log(), Lines{"lbuttondown 0 3,4"});
    EXPECT_TRUE(custom->SetVal(42, false, nullptr, 0, true, false, false));
    EXPECT_EQ(custom->GetData(), 42);
}

TEST_F(CustomControlTest, ExecuteFnAnswersOnlyFromACustomControlWithALibrary)
{
    auto toggle = std::unique_ptr<VTControl>(CreateToggleControl(*panel));
    auto bare = Make();
    toggle->m_id = 3;
    bare->m_id = 4;
    panel->controls[3] = toggle.get();
    panel->controls[4] = bare.get();
    VTAccess access(bare.get());
    // The ids stand for a control of another type, a custom control without a library, and no
    // control at all. In each case the answer is 0 with found false, and found tells that apart
    // from a library that really answers 0.
    for (int id : {3, 4, 99}) {
        // Starts as true, so the call has to write false itself to pass.
        bool found = true;
        EXPECT_EQ(access.ExecuteFn(id, 1, 2, 3, 4, 5, &found), 0) << id;
        EXPECT_FALSE(found) << id;
    }
    // Copying a custom control loads the library of the copied name.
    Install(root / "template" / "Linux" / "Wave.so");
    auto source = Make();
    std::strcpy(source->m_libraryName, "Wave");
    source->m_localInts[0] = 9;
    bare->Copy(*source, false, false);
    ASSERT_NE(bare->m_pLibrary, nullptr);
    EXPECT_EQ(bare->m_localInts[0], 9);
    bool found = false;
    // The access was made before the copy, and the same id and arguments gave 0 above. It answers
    // now because the library is looked up at the time of the call.
    EXPECT_EQ(access.ExecuteFn(4, 1, 2, 3, 4, 5, &found), 114);
    EXPECT_TRUE(found);
}

}  // namespace
