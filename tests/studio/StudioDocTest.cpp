// The studio document: adding instruments from module INIs, driver nodes, lookups, removing and
// sorting.
#include <filesystem>
#include <fstream>

#include "core/DataFile.h"
#include "helpers/StudioTestSupport.h"
#include "studio/StudioSupport.h"
#include "studio/TVTDrvLst.h"

namespace studiotest {
namespace {

using Studio = StudioTest;

// Runs the studio document on a small tree of module files and checks the lists it builds.
// Instruments are linked through m_next, and each has its own chain of drivers, where a node
// points to its template data file. The tests add modules, look nodes up by name, id and position,
// then sort, remove and run the start-up check. The program type and the environment are statics
// of VTBasics, so they are set just before the calls they steer. A recording window shows what the
// document reports to an open studio.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(Studio, AddsAnInstrumentWithItsDriversFromTheModule)
{
    VTDrvList* tone = AddTone();
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(m_doc.GetInstrDrvList(), tone);
    EXPECT_STREQ(tone->m_displayName, "Acme Tone");
    EXPECT_STREQ(tone->m_setOrFolder, "Basic");
    EXPECT_STREQ(tone->m_bitmapOrFile, "Tone.png");
    EXPECT_STREQ(tone->m_auCode, "AcTn-l");  // six characters at most
    EXPECT_EQ(tone->m_icon, 3);
    EXPECT_EQ(static_cast<const char*>(tone->m_iniFile), std::string("Tone.ini"));

    VTDrvList* patch = tone->m_drivers;
    ASSERT_NE(patch, nullptr);
    VTDrvList* bank = patch->m_next;
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->m_next, nullptr);
    EXPECT_STREQ(patch->m_bitmapOrFile, "patch.syn9");
    EXPECT_EQ(std::string(patch->m_setOrFolder), ModuleFolder());
    // The patch joins a set and is loaded with it, the bank does neither. A new set therefore has
    // one file unless a test changes the flags.
    EXPECT_EQ(patch->m_setMember, 1);
    EXPECT_EQ(patch->m_autoLoad, 1);
    EXPECT_EQ(bank->m_setMember, 0);
    // The format's default SysEx channel, copied into the instrument.
    EXPECT_EQ(patch->m_sysexChannel, 3);
    EXPECT_EQ(tone->m_sysexChannel, 3);
    // "V40_1" goes into the node and the template's format value; the icon into every template.
    EXPECT_EQ(bank->m_v40Value, 7);
    EXPECT_EQ(GetSynth(bank->m_pDataFile)->m_driverIndex, 7);
    EXPECT_EQ(GetSynth(patch->m_pDataFile)->m_setup293, 3);
    // The format's data sub-folder exists in the data folder.
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder() + "/Tone"));
}

TEST_F(Studio, PatchNamesComeFromThePatchizeSectionOrTheNumber)
{
    VTDrvList* patch = AddTone()->m_drivers;
    // The patch numbers run from 0 to 9, which gives ten names. An entry missing from the section
    // falls back to its own number, so index 1 reads "1" between "Init" and "Lead".
    ASSERT_EQ(patch->m_deviceIdNames.size(), 10u);
    EXPECT_EQ(std::string(patch->m_deviceIdNames[0]), "Init");
    EXPECT_EQ(std::string(patch->m_deviceIdNames[1]), "1");
    EXPECT_EQ(std::string(patch->m_deviceIdNames[2]), "Lead");
    EXPECT_EQ(std::string(patch->m_deviceIdNames[9]), "9");
}

TEST_F(Studio, ModulesThatCannotBeAddedLeaveTheStudioEmpty)
{
    // A null shown text means that the user sees no alert and only the monitor records the
    // cancelled load. The alert count covers every message of the attempt, whichever layer raised
    // it.
    struct Case {
        const char* name;
        const char* ini;
        int alerts;
        const char* shown;
    };
    const Case cases[] = {
        {"missing INI: only the monitor hears of it", "Nowhere.ini", 0, nullptr},
        {"no drivers", "Empty.ini", 1, "There are no drivers in the file"},
        // The disk layer reports the missing file too.
        {"a driver file that cannot be read", "Broken.ini", 5, "Failed to load Driver"},
        {"a name that climbs out of the folder", "../Tone.ini", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::AlertRecorder alerts;
        // Cleared for each row so that a line left by an earlier row cannot satisfy the check.
        m_basics.m_monitor.clear();
        EXPECT_EQ(m_doc.AddDrivers(c.ini, nullptr), nullptr);
        EXPECT_EQ(m_doc.GetInstrumentCount(), 0);
        EXPECT_EQ(static_cast<int>(alerts.Alerts().size()), c.alerts);
        if (c.shown != nullptr)
            EXPECT_EQ(alerts.CountShowing(c.shown), 1);
        else
            EXPECT_TRUE(m_basics.MonitorSays("Module load operation cancelled"));
    }
}

TEST_F(Studio, InstancesAreTheSmallestFreeNumberInTheFullEditor)
{
    VTDrvList* first = AddTone();
    VTDrvList* second = AddTone();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_instance, 0);
    EXPECT_EQ(second->m_instance, 1);
    EXPECT_EQ(second->m_drivers->m_instance, 1);

    *m_doc.GetInstrDrvListAddr() = second;
    m_doc.DeleteInstrument(first);
    // Instance 1 is still in use and 0 has become free, so the new instrument gets 0 and not 2.
    EXPECT_EQ(AddTone()->m_instance, 0);

    VTBasics::ProgramType = 5;
    // Instances 0 and 1 are both taken at this point, yet program type 5 gives 0 again.
    EXPECT_EQ(AddTone()->m_instance, 0);
}

TEST_F(Studio, PluginHostsLimitTheStudio)
{
    // The copy has the same instrument name inside, so the two modules differ only in their INI
    // file names.
    std::filesystem::copy_file(Instruments() + "/Tone.ini", Instruments() + "/Other.ini");
    VTBasics::Environment = 2;
    ASSERT_NE(AddTone(), nullptr);
    // In environment 2 the studio already holds one instrument and takes no other.
    EXPECT_EQ(m_doc.AddDrivers("Other.ini", nullptr), nullptr);

    VTBasics::Environment = 7;
    // In environment 7 the module that is already loaded is refused, while the other one is
    // accepted despite its equal display name.
    EXPECT_EQ(AddTone(), nullptr);
    EXPECT_NE(m_doc.AddDrivers("Other.ini", nullptr), nullptr);
}

TEST_F(Studio, AVersionedModuleNameReadsThePlainModel)
{
    // The part from " .v" and its digit on is dropped, so this loads the plain Tone.ini.
    EXPECT_NE(m_doc.AddDrivers("Tone .v2.ini", nullptr), nullptr);
    // A letter after " .v" is part of the name.
    m_basics.m_monitor.clear();
    EXPECT_EQ(m_doc.AddDrivers("Tone .vx.ini", nullptr), nullptr);
    EXPECT_TRUE(m_basics.MonitorSays("Module load operation cancelled"));
}

TEST_F(Studio, DriverChannelsAndPatchComeWithinTheFormatsRanges)
{
    // Rewrite the driver's header through a read and write of the data file.
    struct Case {
        const char* name;
        BYTE defaultChannel;
        BYTE lowest;
        BYTE highest;
        BYTE patch;
        BYTE wantChannel;
        BYTE wantTemplatePatch;
    };
    // The two values are corrected in different ways. A channel outside its range goes to the
    // lowest, so 20 in 2 to 15 becomes 2, and 0xFF is read as -1 and becomes 0. A patch above the
    // range goes to the highest, so 20 becomes 9.
    const Case cases[] = {
        {"inside", 3, 0, 15, 4, 3, 4},
        {"channel above the highest", 20, 2, 15, 4, 2, 4},
        {"channel below the lowest, signed", 0xFF, 0, 15, 4, 0, 4},
        {"patch above the highest", 3, 0, 15, 20, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFile* file = AllocDataFile();
        char name[] = "patch.syn9";
        std::string folder = ModuleFolder();
        ASSERT_TRUE(m_basics.DiskRead(0, name, folder.data(), const_cast<char*>(""), file, 0));
        Synth* s = GetSynth(file);
        // The format's default channel is read from this byte, whatever the field is called.
        s->m_unused284[1] = c.defaultChannel;
        s->m_setup190 = c.lowest;
        s->m_setup191 = c.highest;
        s->m_deviceId = c.patch;
        // A separate name keeps patch.syn9 as it was for the next row, which starts from it again.
        char out[] = "custom.syn9";
        ASSERT_TRUE(m_basics.DiskWrite(0, folder.data(), out, file, 0));
        FreeDataFile(file);

        VTDrvList* driver = m_doc.DrvLoadDriver("custom.syn9", folder.c_str(), 1, 0, 0);
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->m_sysexChannel, c.wantChannel);
        EXPECT_EQ(GetSynth(driver->m_pDataFile)->m_channel, c.wantChannel);
        // The node's patch is the format's lowest; the template's is held to the range.
        EXPECT_EQ(driver->m_deviceId, 0);
        EXPECT_EQ(GetSynth(driver->m_pDataFile)->m_deviceId, c.wantTemplatePatch);
        // The arguments 1 and 0 of the load arrive as set membership and automatic loading.
        EXPECT_EQ(driver->m_setMember, 1);
        EXPECT_EQ(driver->m_autoLoad, 0);
        // This node was never put into a studio list, so the test frees it, the template first
        // because it is reached through the node.
        FreeDataFile(driver->m_pDataFile);
        delete driver;
    }
}

TEST_F(Studio, LooksUpInstrumentsAndDrivers)
{
    VTDrvList* first = AddTone();
    VTDrvList* second = AddTone();
    // Instance -1 accepts any instance and gives the first match in list order.
    EXPECT_EQ(m_doc.getDrvList("ACME TONE", -1), first);
    EXPECT_EQ(m_doc.getDrvList("acme tone", 1), second);
    EXPECT_EQ(m_doc.getDrvList("Acme Tone", 2), nullptr);
    // With an id the result is the driver inside that instance and not the instrument.
    EXPECT_EQ(m_doc.getDrvList("Acme Tone", 1, 0x0103), second->m_drivers->m_next);
    // Both instruments have a driver with this id; the search stops at the first.
    EXPECT_EQ(m_doc.GetDriverWithID(0x0102), first->m_drivers);
    EXPECT_EQ(m_doc.GetDriverWithID(0x0999), nullptr);
    // Leads from a driver back to its instrument. An instrument gives itself, and a node outside
    // the studio gives null.
    EXPECT_EQ(m_doc.GetInstrumentDrvList(second->m_drivers->m_next), second);
    EXPECT_EQ(m_doc.GetInstrumentDrvList(second), second);
    VTDrvList stranger;
    EXPECT_EQ(m_doc.GetInstrumentDrvList(&stranger), nullptr);
    EXPECT_EQ(m_doc.GetInstrument(1), second);
    EXPECT_EQ(m_doc.GetInstrument(2), nullptr);
    EXPECT_EQ(m_doc.GetInstrumentCount("ACME tone"), 2);
    EXPECT_STREQ(m_doc.GetAUCode("acme TONE"), "AcTn-l");

    char buffer[256];
    EXPECT_EQ(m_doc.GetInstrumentName(0x0103, buffer), 1);
    EXPECT_STREQ(buffer, "Acme Tone");
    EXPECT_EQ(m_doc.GetInstrumentName(0x0999, buffer), 0);
    // The INI and path lookups match the name exactly.
    EXPECT_EQ(m_doc.GetIniFile("acme tone", buffer), 0);
    EXPECT_EQ(m_doc.GetIniPath("Acme Tone", buffer), 1);
    EXPECT_EQ(std::string(buffer), Instruments() + "/Tone.ini");
    EXPECT_EQ(m_doc.GetInstrumentPath("Acme Tone", buffer), 1);
    EXPECT_EQ(std::string(buffer), ModuleFolder());
    EXPECT_EQ(m_doc.GetZDDir(buffer), 1);
    EXPECT_STREQ(buffer, "Tone");
    // Expects the module's file name without its extension, in any case; with ".ini" it is not
    // found.
    EXPECT_EQ(m_doc.IsInstrumentInstalled("TONE"), 1);
    EXPECT_EQ(m_doc.IsInstrumentInstalled("Tone.ini"), 0);

    VTDisplayNames names;
    // The name is the input of the query, and the call fills the two parallel arrays with one
    // entry for each instance.
    names.m_name = "acme tone";
    m_doc.GetDisplayName(&names);
    ASSERT_EQ(names.m_displayNames.GetSize(), 2);
    // Instance 1 is shown as "(2)", because the shown number counts from 1.
    EXPECT_EQ(std::string(names.m_displayNames[1]), "Acme Tone (2)");
    EXPECT_EQ(names.m_instances[1], 1u);
}

TEST_F(Studio, InstrumentCountIsOneInsideAPluginHost)
{
    VTBasics::Environment = 3;
    // No instrument has been added and the name matches nothing, so the 1 comes from the
    // environment alone.
    EXPECT_EQ(m_doc.GetInstrumentCount("Anything"), 1);
}

TEST_F(Studio, TheDriversTemplateCarriesItsNodesSettingsWhenAskedForIt)
{
    VTDrvList* patch = AddTone()->m_drivers;
    patch->m_sysexChannel = 9;
    patch->m_midiChannel = 4;
    patch->m_inPort = 1;
    patch->m_outPort = 2;
    // The number needs two bytes and is split in the header: 0x0105 gives 0x05 in the low field
    // and 0x01 in the high one.
    patch->m_deviceId = 0x0105;
    patch->m_patchBayFlags = 5;
    // The node's settings are written into the template at the moment it is asked for. The result
    // is the driver's own file and not a copy, so the caller must not free it.
    DataFile* templ = m_doc.GetDFDriverWithID(0x0102);
    ASSERT_EQ(templ, patch->m_pDataFile);
    const Synth* s = GetSynth(templ);
    EXPECT_EQ(s->m_channel, 9);
    EXPECT_EQ(s->m_auditionChannel, 4);
    EXPECT_EQ(s->m_portIn, 1);
    EXPECT_EQ(s->m_portOut, 2);
    EXPECT_EQ(s->m_deviceId, 0x05);
    EXPECT_EQ(s->m_deviceIdHigh, 0x01);
    EXPECT_EQ(s->m_patchBayBits, 5);
}

// A studio window whose list holds the nodes given to it.
class FakeList : public VTStudioList {
public:
    // Answers with the index of the new row, counted from 0.
    int AddString(VTDrvList* node) override
    {
        m_nodes.push_back(node);
        return static_cast<int>(m_nodes.size()) - 1;
    }
    void ResetContent() override { m_nodes.clear(); }
    int GetSelCount() override { return 0; }
    int GetSelIndexes(int*, int) override { return 0; }
    VTDrvList* GetItemData(int index) override { return m_nodes[static_cast<size_t>(index)]; }
    void SelectGroup(int position, int set) override { m_groups.emplace_back(position, set); }
    std::vector<VTDrvList*> m_nodes;
    std::vector<std::pair<int, int>> m_groups;
};

// Counts title and selection updates, records window messages and ignores the other requests, so a
// test can see what the document asks of its window.
class FakeStudioWindow : public TVTDrvLst {
public:
    VTStudioList* GetStudioList() override { return &m_list; }
    void VTBuildDriverList() override {}
    void DrvSetTitle() override { ++m_titles; }
    void ListBoxSelChange() override { ++m_selChanges; }
    void AutoUnregister(VTDrvList*, void*) override {}
    void RegisterPluginInstrument(int, VTDrvList*, CString&, int&, void*) override {}
    void CreateNewCollectionWithSelected() override {}
    void AddToMru(const char*) override {}
    VTDrvList* GetDrvList() override { return nullptr; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        // Keeps the message and wParam only and answers 0 without handling anything.
        m_commands.push_back({message, wParam});
        return 0;
    }
    FakeList m_list;
    int m_titles = 0;
    int m_selChanges = 0;
    std::vector<std::pair<UINT, WPARAM>> m_commands;
};

TEST_F(Studio, TheOpenStudioWindowFollowsTheStudio)
{
    FakeStudioWindow window;
    // The document only borrows this pointer. The window is a local and is gone before the
    // fixture's document, so the pointer is cleared at the end of the test.
    m_doc.m_studioWindow = &window;
    VTDrvList* tone = AddTone();
    EXPECT_EQ(window.m_list.m_nodes, std::vector<VTDrvList*>{tone});
    // Instruments added while modules are installed stay out of the list.
    m_doc.m_installing = 1;
    AddTone();
    EXPECT_EQ(window.m_list.m_nodes.size(), 1u);

    // The second instrument was kept out of the list, yet the group is selected at 1, its position
    // in the studio and not a row of the list.
    m_doc.ZDRemoteSelectSet(m_doc.GetInstrument(1), 1, nullptr);
    EXPECT_EQ(window.m_list.m_groups, (std::vector<std::pair<int, int>>{{1, 1}}));

    m_doc.DrvClearAll(0);
    EXPECT_TRUE(window.m_list.m_nodes.empty());
    ASSERT_EQ(window.m_commands.size(), 1u);
    EXPECT_EQ(window.m_commands[0].first, WM_COMMAND);
    // The shift binds before the OR, which gives 0x01400001: control id 1 in the low word and
    // notification code 0x140 in the high word, as WM_COMMAND packs them.
    EXPECT_EQ(window.m_commands[0].second, 1u | 0x140u << 16);
    EXPECT_EQ(window.m_selChanges, 1);

    // A closing window is left alone.
    AddTone();
    window.m_closing = true;
    m_doc.DrvClearAll(0);
    // The count is still the 1 from the first clearing, so no message reached the closing window.
    EXPECT_EQ(window.m_commands.size(), 1u);
    m_doc.m_studioWindow = nullptr;
}

TEST_F(Studio, SortsByNameInByteOrder)
{
    int n = 0;
    for (const char* name : {"beta", "Beta", "alpha"}) {
        // A module needs little more than a name, its folder and one driver. The three files share
        // the driver and differ only in the name.
        std::string text = "[Instrument]\nName=" + std::string(name) +
                           "\nDir=Tone\nNumDrivers=1\nID0=patch.syn9\n";
        const std::string file = "m" + std::to_string(++n) + ".ini";
        WriteText(Instruments() + "/" + file, text);
        ASSERT_NE(m_doc.AddDrivers(file.c_str(), nullptr), nullptr);
    }
    m_doc.Sort();
    std::vector<std::string> order;
    for (VTDrvList* node = m_doc.GetInstrDrvList(); node != nullptr; node = node->m_next)
        order.emplace_back(node->m_displayName);
    // Capitals come before small letters in byte order: 'B' is 0x42, 'a' is 0x61 and 'b' is 0x62.
    EXPECT_EQ(order, (std::vector<std::string>{"Beta", "alpha", "beta"}));
}

TEST_F(Studio, RemovesTheInstrumentOfAModuleName)
{
    AddTone();
    // The module is named without its extension and in another case than its file. The second call
    // finds nothing left and answers 0.
    EXPECT_EQ(m_doc.RemoveInstrumentUsingFilename("tone"), 1);
    EXPECT_EQ(m_doc.GetInstrumentCount(), 0);
    EXPECT_EQ(m_doc.RemoveInstrumentUsingFilename("tone"), 0);
}

TEST_F(Studio, LoadStudioAddsEveryModuleThatLoads)
{
    // Catches the alerts of the modules that fail to load during the scan.
    tvtest::AlertRecorder alerts;
    m_doc.LoadStudio();
    // All module INIs in the folder are counted, including those without usable drivers, so this
    // is 3 while only one instrument joins the studio.
    EXPECT_EQ(m_doc.NumInstalledInstruments(), 3);
    ASSERT_EQ(m_doc.GetInstrumentCount(), 1);
    EXPECT_STREQ(m_doc.GetInstrDrvList()->m_displayName, "Acme Tone");
}

TEST_F(Studio, TheStartUpCheckReportsMissingModulesInTheSingleInstrumentEditor)
{
    std::filesystem::remove_all(Instruments());
    // The folder is made again, so the check meets an empty folder and not a missing one.
    std::filesystem::create_directories(Instruments());
    VTBasics::ProgramType = 5;
    tvtest::AlertRecorder alerts;
    EXPECT_EQ(m_doc.InstallInstruments(), 0);
    EXPECT_EQ(alerts.CountShowing("Error finding Instrument Module", Instruments()), 1);
}

TEST_F(Studio, TheStartUpCheckSavesAMissingStudioFile)
{
    std::filesystem::remove_all(Instruments());
    std::filesystem::create_directories(Instruments());
    // Outside program type 5 the same empty folder answers 1 and writes the studio file instead of
    // raising the error.
    EXPECT_EQ(m_doc.InstallInstruments(), 1);
    EXPECT_TRUE(std::filesystem::exists(DataFolder() + "/VT12.KL9"));
    // With modules installed nothing has to be done.
    std::filesystem::copy(FixtureDir() + "/modules", Instruments(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::skip_existing);
    EXPECT_EQ(m_doc.InstallInstruments(), 0);
}

}  // namespace
}  // namespace studiotest
