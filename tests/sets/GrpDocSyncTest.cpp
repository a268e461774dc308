// Synchronised editing: when a set can be synchronised, what marks a component, the report, and
// the instrument settings applied to the components and to "Plugins.ini".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

namespace fs = std::filesystem;
using setstest::FakeSetWindow;
using setstest::MakeChain;
using setstest::Part;

// How a component takes part: a bank keeping defined bits or not, its bytes 286 and 307.
struct Kind {
    bool bank;
    bool definedBits;
    bool rom;
    bool counts;  // byte 307
};

// Each kind becomes a chain of one, and tail points at the link to fill next, so the order is kept
// without a special first case. Ids count up from 40: the third kind gets 42. An empty list gives
// a null chain.
VTDataList* ChainOf(const std::vector<Kind>& kinds)
{
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    WORD id = 40;
    for (const Kind& k : kinds) {
        *tail = MakeChain({Part{id++, k.bank, "Lead", k.bank ? 4u : 1u}});
        Synth* s = GetSynth((*tail)->m_pDataFile);
        s->m_usesPatchBits = k.definedBits ? 1 : 0;
        s->m_romData = k.rom ? 1 : 0;
        s->m_startUndefined = k.counts ? 1 : 0;
        tail = &(*tail)->m_pNext;
    }
    return chain;
}

// The preference is switched on for each test and off afterwards. The alert hook holds the
// fixture's address, so TearDown must remove it before the fixture is destroyed.
class SetSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.GetBasics()->MainUseSynchronizedEditing(1);
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<SetSync*>(self)->alerts.push_back(std::string(alert.caption) + "|" + alert.text);
                return 0;
            },
            this);
    }
    void TearDown() override
    {
        HsSetAlertHook(nullptr, nullptr);
        doc.GetBasics()->MainUseSynchronizedEditing(0);
    }
    VTGrpDoc doc{AllocVTBasics(nullptr)};
    std::vector<std::string> alerts;
};

TEST_F(SetSync, OnlySetsWhoseBanksKeepDefinedBitsCanBeSynchronised)
{
    const Kind bits{true, true, false, true};
    const Kind noBits{true, false, false, true};
    const Kind rom{true, false, true, true};
    const Kind single{false, false, false, true};
    struct Case {
        const char* name;
        std::vector<Kind> kinds;
        bool can;
    };
    // At least one bank with defined bits is needed, and one ordinary bank without them spoils the
    // set. ROM banks and single patches neither help nor hinder: {rom, bits} can be synchronised,
    // {rom} alone cannot.
    const Case cases[] = {
        {"single patches only", {single, single}, false},
        {"a ROM bank only", {rom}, false},
        {"a bank with defined bits", {single, bits}, true},
        {"and a ROM bank", {rom, bits}, true},
        {"a bank without defined bits", {bits, noBits}, false},
        {"an empty set", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so no answer stored by an earlier one can leak in.
        VTGrpDoc set(AllocVTBasics(nullptr));
        // ChainOf returns null for the empty set, so there is nothing to add.
        if (!c.kinds.empty()) {
            ASSERT_TRUE(set.Add(ChainOf(c.kinds)));
        }
        EXPECT_EQ(set.GetCanSynchronize(true), c.can);
        EXPECT_EQ(set.canSynchronizeBasedOnDrivers, c.can ? 1 : 0);
        // Asking again with false must agree with the answer just stored by the call with true.
        EXPECT_EQ(set.GetCanSynchronize(false), c.can);
    }
}

// The components get the ids 40, 41 and 42. The last one does not count, so the set becomes
// synchronised although 42 is never marked.
TEST_F(SetSync, MarksFollowWhatWasSentAndTheTitleFollowsTheState)
{
    FakeSetWindow window;
    doc.SetWnd(&window);
    // A bank, a single patch of the same slot as the bank, and one that does not count.
    ASSERT_TRUE(doc.Add(ChainOf({{true, true, false, true}, {false, false, false, true}, {false, false, false, false}})));
    ASSERT_TRUE(doc.GetCanSynchronize(true));
    EXPECT_FALSE(doc.GetIsSynchronized());
    // The title is refreshed when the state changes; the set was not synchronised before and still
    // is not.
    EXPECT_TRUE(window.calls.empty());

    // Request 139 reports that a data file was sent. The file is identified by its address, and a
    // flag of 0 is what marks its component.
    auto sent = [&](DataFile* file, intptr_t flag) {
        Message r{};
        r.m_code = 139;
        r.m_args[0] = file;
        r.m_args[1] = reinterpret_cast<void*>(flag);
        doc.SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&r));
    };
    sent(doc.GetDataFile(0), 1);  // another send of the same data: nothing
    EXPECT_EQ(doc.GetDataList()->m_synchronized, 0);
    sent(doc.GetDataFile(0), 0);
    EXPECT_EQ(doc.GetDataList()->m_synchronized, 1);
    EXPECT_EQ(doc.SendMessage(33098, 0, 0), 0);  // the single patch still counts
    // This message marks a component by id instead of by data file. With 41 marked, both counting
    // components are in step and the title changes once.
    doc.SendMessage(33101, 41, 1);
    EXPECT_EQ(doc.isSynchronized, 1);
    EXPECT_EQ(window.calls, std::vector<std::string>{"title"});

    // A data file of the bank's slot that the set does not hold: the bank is no longer in step.
    DataFile* other = setstest::MakeComponent(Part{40, true, "Lead", 4});
    // The file has the bank's id, 40, but another address, so it clears the bank's mark instead of
    // setting it. That ends the synchronised state and refreshes the title a second time.
    sent(other, 0);
    EXPECT_EQ(doc.GetDataList()->m_synchronized, 0);
    EXPECT_EQ(doc.isSynchronized, 0);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"title", "title"}));
    // The file was never added to the set, so the test has to free it.
    FreeDataFile(other);

    // With the preference off nothing can be synchronised, and the last drivers' answer stays.
    doc.GetBasics()->MainUseSynchronizedEditing(0);
    EXPECT_FALSE(doc.GetCanSynchronize(true));
    EXPECT_EQ(doc.canSynchronize, 0);
    EXPECT_EQ(doc.canSynchronizeBasedOnDrivers, 1);
    doc.SetWnd(nullptr);
}

TEST_F(SetSync, TheReportListsAtMostTwentyComponents)
{
    FakeSetWindow window;
    doc.SetWnd(&window);
    std::vector<Kind> kinds(25, Kind{false, false, false, true});
    // The bank goes in front and takes id 40, which the expected report names first. With the 25
    // single patches there are 26 unmarked components, six more than the report may list.
    kinds.insert(kinds.begin(), Kind{true, true, false, true});
    ASSERT_TRUE(doc.Add(ChainOf(kinds)));
    doc.GetCanSynchronize(true);
    doc.SendMessage(33179, 0, 0);
    ASSERT_EQ(alerts.size(), 1u);
    const std::string& shown = alerts[0];
    // rfind with position 0 can match only at the very start, so this checks that the report
    // begins with exactly this text.
    EXPECT_EQ(shown.rfind("Synchronization State|MainUseSynchronizedEditing = Yes\nisSynchronized = No\n"
                          "canSynchronize = Yes\ncanSynchronizeBAsedOnDrivers = Yes\n\nID40 = Not Syncronized!\n",
                          0),
              0u)
        << shown;
    size_t lines = 0;
    // Each search resumes one character after the last hit, so no line is counted twice.
    for (size_t at = shown.find("Not Syncronized"); at != std::string::npos; at = shown.find("Not Syncronized", at + 1))
        ++lines;
    EXPECT_EQ(lines, 20u);
    doc.SetWnd(nullptr);
}

// Instrument settings confirmed for one component.
class SetSettings : public SetSync {
protected:
    void SetUp() override
    {
        SetSync::SetUp();
        // The folder carries the test's name, so tests of this fixture do not share a profile. It
        // is emptied first, because a Plugins.ini left by an earlier run would upset the checks
        // for an empty one.
        data = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(data);
        fs::create_directories(data / "Plugins");
        std::string path = data.string();
        doc.GetBasics()->MainSetDataPath(path.data());
        // Passing -1 only reads the current environment, which TearDown puts back.
        environment = doc.GetBasics()->MainEnvironment(-1);
        doc.GetBasics()->MainEnvironment(0);  // the standalone program
    }
    void TearDown() override
    {
        doc.GetBasics()->MainEnvironment(environment);
        SetSync::TearDown();
    }
    // A missing file yields an empty string, which is how the tests recognise that no profile was
    // written.
    std::string Profile() const
    {
        std::ifstream in(data / "Plugins" / "Plugins.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The settings are first stored in the confirmed component itself; OpenUpdateSettingsPost then
    // takes them from there to the others.
    void Confirm(int index, BYTE channel, BYTE portOut)
    {
        Synth* s = GetSynth(doc.GetDataFile(index));
        s->m_channel = channel;
        s->m_portOut = portOut;
        doc.OpenUpdateSettingsPost(doc.GetDataFile(index));
    }
    fs::path data;
    int environment = 0;
};

// Outside a plug-in the instrument name decides who takes the settings: "Lead" and "lead" match,
// while "Bass" keeps channel 0.
TEST_F(SetSettings, StandaloneChangesOnlyTheConfirmedInstrument)
{
    ASSERT_TRUE(doc.Add(MakeChain({Part{50, true, "Lead", 4}, Part{51, false, "lead"}, Part{52, false, "Bass"}})));
    Confirm(0, 6, 2);
    EXPECT_EQ(GetSynth(doc.GetDataFile(1))->m_channel, 6);  // names compared without case
    EXPECT_EQ(GetSynth(doc.GetDataFile(1))->m_portOut, 2);
    EXPECT_EQ(GetSynth(doc.GetDataFile(2))->m_channel, 0);
    EXPECT_EQ(doc.fileRecord.modified, 1);
    EXPECT_EQ(Profile(), "");  // the profile belongs to plug-ins
}

TEST_F(SetSettings, PlugInsWriteTheProfileSectionOfAPlainName)
{
    doc.GetBasics()->MainEnvironment(2);
    ASSERT_TRUE(doc.Add(MakeChain({Part{50, true, "Lead", 4}, Part{52, false, "Bass"}})));
    // Confirm does not set this field, so it is given beforehand. It should appear as MidiCh=4,
    // while CommCh=6 comes from the confirmed channel.
    GetSynth(doc.GetDataFile(0))->m_auditionChannel = 4;
    Confirm(0, 6, 2);
    EXPECT_EQ(GetSynth(doc.GetDataFile(1))->m_channel, 6);  // every component
    EXPECT_EQ(GetSynth(doc.GetDataFile(1))->m_auditionChannel, 4);
    const std::string profile = Profile();
    EXPECT_NE(profile.find("[Lead]"), std::string::npos) << profile;
    for (const char* line : {"PortIn=0", "PortInName=", "PortOut=2", "PortOutName=", "CommCh=6", "MidiCh=4"})
        EXPECT_NE(profile.find(line), std::string::npos) << line;

    // A name that would open another section, or hold a control character, writes nothing.
    for (const char* name : {"Lead]\n[Other", "[Lead", "Le\tad"}) {
        SCOPED_TRACE(name);
        // The first Confirm has already written a profile, so it is deleted; an empty result then
        // proves that this name wrote nothing.
        fs::remove(data / "Plugins" / "Plugins.ini");
        // strncpy fills the rest of the 32 bytes with zeros, so nothing of the previous, longer
        // name remains.
        std::strncpy(GetXtra(doc.GetDataFile(0))->m_instrumentName, name, 32);
        Confirm(0, 7, 3);
        EXPECT_EQ(Profile(), "");
        EXPECT_EQ(GetSynth(doc.GetDataFile(1))->m_channel, 7);  // the components still take it
    }
}

}  // namespace
