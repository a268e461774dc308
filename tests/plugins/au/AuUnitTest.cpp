// The Audio Unit instrument as a host of our interface meets it, through the test host:
// "Demo Synth.so" with the view library beside it, the stand-alone's registry under the test's
// HOME. Its record and properties, its parameters, its state in the host's dictionary, its
// silence; and, each in a process of its own (a plug-in starts the program once a process),
// the instruments whose settings change what it offers and the unit whose start failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AuInstance.h"
#include "TestPaths.h"
#include "hostshim/MsgBox.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using pluginhost::AuDictionary;
using pluginhost::AuInstance;

// A format's type is the high half of its parameter IDs: 7001 << 16 | n for the program's
// controls, 7002 << 16 for the bank's selector.
constexpr uint32_t kProgramType = 7001;  // the demo's program and bank formats
constexpr uint32_t kBankType = 7002;

std::string InstallAu(const std::string& instrument = "Demo Synth")
{
    return tvtest::InstallPlugin(TV_AU_PLUGIN, "au", instrument, {TV_AU_VIEW});
}

// The unit is installed once for the suite, while each test loads an instance of its own in SetUp,
// so settings made by one test are not made on the next one's instance.
class AuUnit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_plugin = new std::string(InstallAu());
        // The unit's boxes are answered, as a person would, and counted.
        HsSetAlertHook(
            [](const HsAlert&, void*) {
                // The hook is a lambda without captures, so the count has to live in a static
                // member. A test that looks at it sets it to 0 first, as boxes from earlier tests
                // stay counted.
                ++s_boxes;
                return 1;
            },
            nullptr);
    }
    static void TearDownTestSuite()
    {
        HsSetAlertHook(nullptr, nullptr);
        delete s_plugin;
        s_plugin = nullptr;
    }
    void SetUp() override
    {
        std::string error;
        instance = AuInstance::Load(*s_plugin, transport, &error);
        // A fatal failure in SetUp keeps the test's body from running, so the tests use instance
        // without checking it.
        ASSERT_TRUE(instance) << error;
    }

    static std::string* s_plugin;
    static int s_boxes;
    // Declared before instance, which is loaded with it: members are destroyed in reverse order,
    // so the instance goes first.
    pluginhost::Transport transport;
    std::unique_ptr<AuInstance> instance;
};

std::string* AuUnit::s_plugin = nullptr;
int AuUnit::s_boxes = 0;

TEST_F(AuUnit, ItsRecordAndPropertiesNameThisBuild)
{
    TvAuComponent* unit = instance->Unit();
    EXPECT_STREQ(unit->entrySymbol, "TonevaultAUEntry");
    // The major version sits above the low 16 bits: 0x000C0000 >> 16 is 12.
    EXPECT_EQ(unit->version, 0x000C0000u) << "version 12.0.0";

    struct Info {
        uint32_t id;
        uint32_t size;
        int writable;
    };
    const Info infos[] = {{64000, 8, 0},
                          {31, sizeof(TvAuViewLibrary), 0},
                          {0, sizeof(TvAuDictionary*), 1},
                          {27, sizeof(TvAuHostCallbacks), 1}};
    for (const Info& info : infos) {
        // Neither start value is one the table expects, so an answer that leaves size or writable
        // untouched fails here.
        uint32_t size = 0;
        int writable = -1;
        EXPECT_EQ(instance->PropertyInfo(info.id, 0, &size, &writable), kTvAuNoErr) << info.id;
        EXPECT_EQ(size, info.size) << info.id;
        EXPECT_EQ(writable, info.writable) << info.id;
    }
    uint32_t size = 0;
    int writable = 0;
    // The two refusals differ: an unknown ID is an invalid property, while a known ID asked in the
    // output scope is an invalid scope.
    EXPECT_EQ(instance->PropertyInfo(12345, 0, &size, &writable), kTvAuErrInvalidProperty);
    EXPECT_EQ(instance->PropertyInfo(64000, 0, &size, &writable, kTvAuScopeOutput), kTvAuErrInvalidScope);

    void* link = nullptr;
    size = sizeof link;
    ASSERT_EQ(instance->Property(64000, 0, &link, &size), kTvAuNoErr);
    EXPECT_NE(link, nullptr) << "the started unit's link object";
    EXPECT_EQ(size, 8u);
    // The table above lists 64000 as not writable, so even handing back the value just read is
    // refused.
    EXPECT_EQ(instance->SetProperty(64000, &link, sizeof link), kTvAuErrInvalidPropertyValue);
    // The size goes in as the room the caller has and comes out as the bytes written, so 4 stands
    // for a buffer too small for the 8-byte pointer.
    size = 4;
    EXPECT_EQ(instance->Property(64000, 0, &link, &size), kTvAuErrInvalidPropertyValue) << "no room for 8 bytes";

    TvAuViewLibrary library{};
    size = sizeof library;
    ASSERT_EQ(instance->Property(31, 0, &library, &size), kTvAuNoErr);
    // The expected path is built from where this test installed the unit, so the view library must
    // be found relative to the unit's own file.
    const std::filesystem::path own(*s_plugin);
    EXPECT_EQ(std::string(library.path), (own.parent_path() / "TonevaultAUView.so").string()) << "beside the unit";
    EXPECT_TRUE(std::filesystem::exists(library.path));
    EXPECT_STREQ(library.factory, "TonevaultAU_ViewFactory");

    // Version() is what the class-info dictionary records.
    AuDictionary saved;
    ASSERT_EQ(instance->SaveDictionary(&saved), kTvAuNoErr);
    // The same number as the record's version above, stored low byte first: 0x000C0000 becomes 00
    // 00 0C 00.
    EXPECT_EQ(saved.entries["version"], (std::vector<uint8_t>{0x00, 0x00, 0x0C, 0x00}));
    EXPECT_EQ(saved.entries.count("TonevaultXRData"), 1u);
}

TEST_F(AuUnit, ItsParameterListComesInTwoPassesAndOnlyListedIdsAreTaken)
{
    // The first pass asks only for the size, 4 IDs of 4 bytes or 16; the second, through
    // ParameterList, fetches the IDs themselves.
    uint32_t size = 0;
    int writable = 1;
    ASSERT_EQ(instance->PropertyInfo(kTvAuPropertyParameterList, 0, &size, &writable), kTvAuNoErr);
    EXPECT_EQ(size, 4 * sizeof(uint32_t)) << "the module's VstMax and the template's four";
    EXPECT_EQ(writable, 0);
    // Room for fewer than the list: refused, nothing written.
    std::vector<uint32_t> short_(3, 0xEEEEEEEE);
    // Room for three IDs, 12 bytes where 16 are needed. The 0xEEEEEEEE filling shows whether a
    // partial list was written before the refusal.
    uint32_t shortSize = 3 * sizeof(uint32_t);
    EXPECT_EQ(instance->Property(kTvAuPropertyParameterList, 0, short_.data(), &shortSize),
              kTvAuErrInvalidPropertyValue);
    EXPECT_EQ(short_, std::vector<uint32_t>(3, 0xEEEEEEEE));

    std::vector<uint32_t> ids;
    ASSERT_EQ(instance->ParameterList(&ids), kTvAuNoErr);
    ASSERT_EQ(ids.size(), 4u);
    // The order matters further down: with the list sorted, ids.back() is the greatest ID and
    // ids.back() + 1 is sure not to be listed.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    std::set<std::string> names;
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(id >> 16, kProgramType) << "the template's type in the high half";
        TvAuParameterInfo info{};
        ASSERT_EQ(instance->ParameterInfo(id, &info), kTvAuNoErr);
        // The prefix appears only when there is more than one template; the "Demo Pair" case at
        // the end of the file checks that side.
        EXPECT_EQ(std::string(info.name).find(": "), std::string::npos) << "one template: no model prefix";
        names.insert(info.name);
        EXPECT_EQ(info.unit, static_cast<uint32_t>(kTvAuUnitIndexed));
        EXPECT_EQ(info.flags, kTvAuParameterReadable | kTvAuParameterWritable | kTvAuParameterHasName);
        EXPECT_LE(info.minValue, info.defaultValue);
        EXPECT_LE(info.defaultValue, info.maxValue);
    }
    // Four IDs gave exactly these four different names, so no name is missing and none appears
    // twice.
    EXPECT_EQ(names, (std::set<std::string>{"Cutoff Knob", "Filter resonance of the demo synthesizer",
                                             "Volume Slider", "Osc Sync Switch"}));

    // A listed ID keeps what the host sets; others are refused and read nothing.
    ASSERT_EQ(instance->SetParameterById(ids[0], 64.0f), kTvAuNoErr);
    float value = -5;
    EXPECT_EQ(instance->GetParameterById(ids[0], &value), kTvAuNoErr);
    EXPECT_EQ(value, 64.0f);
    // Four ways to miss the list: one past its end, a foreign type in the high half, the right
    // type with a low half that is not listed, and a large number unrelated to either.
    const uint32_t unknown[] = {ids.back() + 1, 0xFFFF0001u, kProgramType << 16 | 0xFFFF, 0x7FFFFFFFu};
    for (uint32_t id : unknown) {
        SCOPED_TRACE(id);
        EXPECT_EQ(instance->SetParameterById(id, 1.0f), kTvAuErrInvalidParameter);
        // Reading an unknown ID differs from setting it: the call answers no error but leaves the
        // caller's variable alone. The 42 has to survive, since the status alone would not show
        // that nothing was read.
        float untouched = 42;
        EXPECT_EQ(instance->GetParameterById(id, &untouched), kTvAuNoErr);
        EXPECT_EQ(untouched, 42.0f);
        TvAuParameterInfo info{};
        EXPECT_EQ(instance->ParameterInfo(id, &info), kTvAuErrInvalidParameter);
    }
    EXPECT_EQ(instance->SetParameterById(ids[0], 1.0f, kTvAuScopeOutput), kTvAuErrInvalidScope);
}

TEST_F(AuUnit, TheBankSelectorOffersUnselectedAndTheBanksNames)
{
    TvAuParameterInfo info{};
    // The selector is described when asked for by ID, though it is not in the parameter list,
    // where the test above finds only IDs of the program's type.
    ASSERT_EQ(instance->ParameterInfo(kBankType << 16, &info), kTvAuNoErr);
    EXPECT_NE(info.name[0], 0) << "the bank's model name";
    EXPECT_EQ(info.minValue, -1.0f);
    EXPECT_EQ(info.defaultValue, -1.0f) << "unselected";
    ASSERT_GE(info.maxValue, 0.0f);
    std::vector<std::string> values;
    ASSERT_EQ(instance->ValueStrings(kBankType << 16, &values), kTvAuNoErr);
    // Values run from -1 to maxValue, both included, and value v has its string at index v + 1.
    // With a maxValue of 2 the values are -1, 0, 1 and 2, which makes 2 + 2 strings.
    ASSERT_EQ(values.size(), static_cast<size_t>(info.maxValue) + 2) << "unselected and one name a patch";
    EXPECT_EQ(values[0], "unselected");
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_FALSE(values[i].empty()) << i;
    // Only ID (type << 16) | 0 of a bank type is a selector.
    EXPECT_EQ(instance->ValueStrings(kBankType << 16 | 1, &values), kTvAuErrInvalidParameter);
    EXPECT_EQ(instance->ParameterInfo(kBankType << 16 | 1, &info), kTvAuErrInvalidParameter);
}

TEST_F(AuUnit, RestoringAsksForItsKeyAndCheckedBytes)
{
    std::vector<uint8_t> before;
    ASSERT_TRUE(instance->SaveState(&before));
    // One of the cases below cuts this state to its first 12 bytes, which is a real cut only if
    // the state is longer than that.
    ASSERT_GT(before.size(), 12u);
    EXPECT_EQ(std::string(before.begin(), before.begin() + 4), "KLZD");

    struct Case {
        const char* what;
        bool withKey;
        std::vector<uint8_t> bytes;
        TvAuStatus status;
        int boxes;  // the refusal told the user
    };
    // A missing key is an invalid property value; a key with unusable bytes is an invalid
    // parameter. Only bytes that were there and could not be used bring up a box, so an empty
    // value is refused silently.
    const Case cases[] = {
        {"no TonevaultXRData", false, {}, kTvAuErrInvalidPropertyValue, 0},
        {"an empty value", true, {}, kTvAuErrInvalidParameter, 0},
        {"bytes that are no state", true, {'K', 'L', 'Z', 'D', 0xFF, 0xFF, 0xFF, 0x7F}, kTvAuErrInvalidParameter, 1},
        {"a state cut short", true, std::vector<uint8_t>(before.begin(), before.begin() + 12), kTvAuErrInvalidParameter,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuDictionary dictionary;
        // The version is present in every case, so the state entry is all that differs between
        // them.
        dictionary.entries["version"] = {0, 0, 0x0C, 0};
        if (c.withKey)
            dictionary.entries["TonevaultXRData"] = c.bytes;
        // Counted afresh for each case; otherwise the box of the third case would be added to that
        // of the fourth.
        s_boxes = 0;
        EXPECT_EQ(instance->RestoreDictionary(dictionary), c.status);
        EXPECT_EQ(s_boxes, c.boxes);
        std::vector<uint8_t> after;
        ASSERT_TRUE(instance->SaveState(&after));
        EXPECT_EQ(after.size(), before.size()) << "nothing changed";
    }
}

TEST_F(AuUnit, StateSavedByOneUnitIsRestoredByAnother)
{
    std::vector<uint32_t> ids;
    ASSERT_EQ(instance->ParameterList(&ids), kTvAuNoErr);
    ASSERT_FALSE(ids.empty());
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(&state));

    // The second unit runs beside the fixture's, in the same process, with a transport of its own.
    // Declared before the unit, that transport is also destroyed after it.
    pluginhost::Transport other;
    std::string error;
    auto second = AuInstance::Load(*s_plugin, other, &error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(second->RestoreState(state));
    std::vector<uint8_t> again;
    ASSERT_TRUE(second->SaveState(&again));
    EXPECT_EQ(again.size(), state.size());
    EXPECT_EQ(std::string(again.begin(), again.begin() + 4), "KLZD");
}

TEST_F(AuUnit, RendersSilenceWithOrWithoutTheHostsTransport)
{
    std::vector<uint32_t> ids;
    instance->ParameterList(&ids);
    pluginhost::Host host(*instance, transport);
    host.Start();
    transport.Play();
    // A note-on for key 60 at velocity 100, sent while the transport plays, so that silence is not
    // merely the result of having nothing to play.
    host.QueueMidi(0x90, 60, 100);
    ASSERT_TRUE(host.WaitBlocks(20, 5000));
    transport.SetCycle(true, 0, 0.25);
    ASSERT_TRUE(host.WaitBlocks(40, 5000));
    // From here the unit has to render without an answer about the transport. The note-off arrives
    // in that stretch, and the answers come back only after the transport has stopped.
    instance->AnswerTransport(false);
    host.QueueMidi(0x80, 60, 0);
    ASSERT_TRUE(host.WaitBlocks(20, 5000));
    transport.Stop();
    instance->AnswerTransport(true);
    ASSERT_TRUE(host.WaitBlocks(10, 5000));
    host.Stop();
    // Read after Stop, so the count covers every stretch above: playing, cycling, without
    // transport answers and stopped.
    EXPECT_EQ(host.NonSilentSamples(), 0);
}

// ---- Cases that each need a process of their own ------------------------------------------------

// What a case found wrong, written where the death test shows it, and the process's end.
class Findings {
public:
    // Notes the failure and goes on, so one run of a case reports everything it found wrong.
    void Check(bool condition, const std::string& what)
    {
        if (!condition)
            m_text << what << "\n";
    }
    // The exit code is the verdict the parent process sees: 0 when nothing was noted, 1 otherwise.
    // std::exit does not destroy the callers' local objects, so whatever must be closed has to be
    // closed before this call.
    [[noreturn]] void End()
    {
        const std::string text = m_text.str();
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        std::exit(text.empty() ? 0 : 1);
    }

private:
    std::ostringstream m_text;
};

struct OwnProcessCase {
    const char* name;
    const char* instrument;
    // Lines of key=value parted by \n, or null to leave the installed demo's settings as they are.
    const char* iniChanges;
    std::function<void(AuInstance* unit, const std::string& plugin, Findings& findings)> check;
    // False loads the unit without initialising it, for the case that watches which call starts
    // it.
    bool initialise = true;
    // Run before the instrument is installed: what the case adds to its module.
    std::function<void()> prepare = nullptr;
};

constexpr uint32_t kSecondType = 7003;

// A module folder of its own for the instrument: the demo's files and, beside them, a second
// program format ("Demo Second", type 7003) that shares the demo program's template.
void InstallSecondProgramFormat(const std::string& instrument)
{
    namespace fs = std::filesystem;
    // canonical makes the path absolute and removes the "..", so the links made from it below
    // still lead to the shipped files from another folder.
    const fs::path shipped = fs::canonical(fs::path(TV_PROGRAM_DIR) / "../share/tonevault/Instruments/Demo Synth");
    const fs::path module = fs::path(std::getenv("XDG_DATA_HOME")) / "Tonevault/Instruments" / instrument;
    // The folder may exist already, but it must not yet hold files of the shipped names, because
    // create_symlink throws on a name that is taken.
    fs::create_directories(module);
    for (const fs::directory_entry& file : fs::directory_iterator(shipped))
        fs::create_symlink(file.path(), module / file.path().filename());
    std::ifstream in(shipped / "Demo Program.dsp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header's data begins 8 bytes after the start of the tag: 4 for "SHDR" itself and 4 that
    // follow it. The offsets below count from there.
    const size_t header = bytes.find("SHDR") + 8;
    const std::string model = "Demo Second";
    // The 26-byte name field is cleared first, so nothing of the old name stays behind the 11
    // characters of the new one. Both replacements keep the length, so later offsets still hold.
    bytes.replace(header + 16, 26, std::string(26, '\0'));
    bytes.replace(header + 16, model.size(), model);
    // 7003 is 0x1B5B, so 0x1B is written at offset 198 and 0x5B at 199.
    bytes[header + 198] = static_cast<char>(kSecondType >> 8);  // the type, big-endian
    bytes[header + 199] = static_cast<char>(kSecondType & 0xFF);
    // The settings of "Demo Pair" refer to this file by name in ID2. The temporary stream closes
    // at the end of the statement, so the file is complete when the function returns.
    std::ofstream(module / "Demo Second.dsp", std::ios::binary) << bytes;
}

// The boxes a case's unit showed, answered as a person would.
int g_ownProcessBoxes = 0;

// Runs in the child process of a death test and never returns: it installs, loads, checks, closes
// the unit and ends the process through Findings.
void RunOwnProcess(const OwnProcessCase& c)
{
    // Set before the load, because a failing start shows its box at that point and the case counts
    // it.
    HsSetAlertHook(
        [](const HsAlert&, void*) {
            ++g_ownProcessBoxes;
            return 1;
        },
        nullptr);
    Findings findings;
    std::string plugin;
    if (std::string(c.instrument) == "TonevaultAU") {
        // The generic file names no instrument: its start fails.
        tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "Demo Synth", {TV_AU_VIEW});
        plugin = tvtest::InstallPlugin(TV_AU_PLUGIN, "au", "TonevaultAU");
    } else {
        // The order is fixed: prepare builds the module folder, InstallDemoAs then applies the
        // settings that refer to its files, and the plug-in is installed last under the same name.
        if (c.prepare)
            c.prepare();
        if (c.iniChanges != nullptr)
            tvtest::InstallDemoAs(c.instrument, c.iniChanges);
        plugin = InstallAu(c.instrument);
    }
    pluginhost::Transport transport;
    std::string error;
    auto unit = AuInstance::Load(plugin, transport, &error, c.initialise);
    // A failed load is noted rather than fatal, so the process still reaches End and reports the
    // reason.
    findings.Check(unit != nullptr, "not loaded: " + error);
    if (unit != nullptr)
        c.check(unit.get(), plugin, findings);
    // Closed before the end: its threads are joined.
    unit.reset();
    findings.End();
}

std::vector<uint32_t> Ids(AuInstance* unit, Findings& findings)
{
    std::vector<uint32_t> ids;
    // The status is noted apart from the list: some cases expect no parameters, and an error that
    // leaves the list empty would otherwise pass for that.
    findings.Check(unit->ParameterList(&ids) == kTvAuNoErr, "the list answered an error");
    return ids;
}

void* Link(AuInstance* unit)
{
    // The status is ignored on purpose of the callers' checks: link starts as null, so a call that
    // writes nothing reads as no link object.
    void* link = nullptr;
    uint32_t size = sizeof link;
    unit->Property(64000, 0, &link, &size);
    return link;
}

TEST(AuUnitAlone, SettingsStartAndOrderOfCallsDecideWhatTheUnitOffers)
{
    // In this style the child runs the test program anew up to the death test it is meant for,
    // instead of going on from a fork of the parent. Each case thus starts with nothing loaded and
    // with a box count of 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OwnProcessCase cases[] = {
        {"an instrument that requires the automation manager offers nothing", "Demo Managed",
         "AutomationManagerRequired=1",
         [](AuInstance* unit, const std::string&, Findings& f) {
             f.Check(Ids(unit, f).empty(), "parameters offered");
         }},
        {"VstMax 6000 offers nothing", "Demo Many", "VstMax=6000\nZDVstMax=0",
         [](AuInstance* unit, const std::string&, Findings& f) {
             f.Check(Ids(unit, f).empty(), "parameters offered");
         }},
        {"ZDVstMax 200 offers the templates' whatever VstMax says", "Demo Override", "VstMax=6000\nZDVstMax=200",
         [](AuInstance* unit, const std::string&, Findings& f) {
             // VstMax is the same 6000 as in the case before; only ZDVstMax changes, from 0 to
             // 200, and that brings the four parameters back.
             f.Check(Ids(unit, f).size() == 4, "not the template's four");
         }},
        {"with two templates each name begins with its model's", "Demo Pair",
         "Dir=Demo Pair\nNumDrivers=3\nID2=Demo Second.dsp\nGroup0.2=1",
         [](AuInstance* unit, const std::string&, Findings& f) {
             const std::vector<uint32_t> ids = Ids(unit, f);
             std::map<uint32_t, std::set<std::string>> names;
             for (uint32_t id : ids) {
                 TvAuParameterInfo info{};
                 f.Check(unit->ParameterInfo(id, &info) == kTvAuNoErr, "no info for " + std::to_string(id));
                 // Grouped by the high half of the ID, so each name is tied to its template's type
                 // and a prefix on the wrong model's controls is noticed.
                 names[id >> 16].insert(info.name);
             }
             const std::set<std::string> controls = {"Cutoff Knob", "Filter resonance of the demo synthesizer",
                                                     "Volume Slider", "Osc Sync Switch"};
             // Both literals decay to const char* inside std::pair, so the two pairs have one type
             // and can form a single list in spite of their different lengths.
             for (const auto& [type, model] : {std::pair{kProgramType, "Demo Program: "},
                                               std::pair{kSecondType, "Demo Second: "}}) {
                 std::set<std::string> expected;
                 for (const std::string& control : controls)
                     expected.insert(model + control);
                 f.Check(names[type] == expected, "the names of type " + std::to_string(type) + " are not its model's");
             }
             // The sets above would hide a repeated name, so the IDs are counted too: 4 for each
             // of the two templates.
             f.Check(ids.size() == 8, "not both templates' four: " + std::to_string(ids.size()));
         },
         true, [] { InstallSecondProgramFormat("Demo Pair"); }},
        {"a host that asks for the view library first still gets a started unit", "Demo Synth", nullptr,
         [](AuInstance* unit, const std::string&, Findings& f) {
             // The order of the three requests is the test: asking for the link does not start the
             // unit, asking for the view library does, and the second look at the link shows it.
             f.Check(Link(unit) == nullptr, "started before anything asked");
             TvAuViewLibrary library{};
             uint32_t size = sizeof library;
             f.Check(unit->Property(31, 0, &library, &size) == kTvAuNoErr, "no view library");
             f.Check(Link(unit) != nullptr, "not started by the view library's property");
         },
         false},
        {"a unit whose start failed keeps a song's state and gives it back", "TonevaultAU", nullptr,
         [](AuInstance* unit, const std::string&, Findings& f) {
             f.Check(g_ownProcessBoxes == 1, "the failed start was not told once");
             f.Check(Link(unit) == nullptr, "a link without a start");
             f.Check(Ids(unit, f).empty(), "parameters without a start");
             // A tag and three arbitrary bytes. With no started program behind it the unit must
             // hand them back byte for byte, whereas the started unit in the fixture's tests
             // refuses bytes that are no state.
             const std::vector<uint8_t> song = {'K', 'L', 'Z', 'D', 1, 2, 3};
             AuDictionary restored;
             restored.entries["TonevaultXRData"] = song;
             f.Check(unit->RestoreDictionary(restored) == kTvAuNoErr, "the restore failed");
             AuDictionary saved;
             f.Check(unit->SaveDictionary(&saved) == kTvAuNoErr, "the save failed");
             f.Check(saved.entries["TonevaultXRData"] == song, "the song's state was not kept");
             AuDictionary keyless;
             // Even without a start the key is required, with the same error a started unit gives.
             f.Check(unit->RestoreDictionary(keyless) == kTvAuErrInvalidPropertyValue, "no key, yet taken");
         }},
    };
    for (const OwnProcessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty pattern matches any output, so the exit code alone decides; the findings
        // written to stderr are shown when it is not 0.
        EXPECT_EXIT(RunOwnProcess(c), ::testing::ExitedWithCode(0), "") << c.name;
    }
}

}  // namespace
