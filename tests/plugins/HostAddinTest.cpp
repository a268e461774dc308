// The host add-in: editor size and parameter-count rules, host MIDI and its routes, the set it
// builds from the instrument's drivers, and its threads and teardown.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/Paths.h"
#include "core/VTDrvList.h"
#include "hostshim/Profile.h"
#include "plugins/common/HostAddin.h"
#include "plugins/common/MidiTimeInfo.h"
#include "studio/VTStudioDoc.h"
#include "tests/plugins/helpers/AddinFixture.h"
#include "tests/plugins/helpers/FakeSet.h"
#include "tests/plugins/helpers/PluginSetup.h"

namespace {

// Requested size, then the size expected back on the 1024x700 screen that the test passes in.
struct SizeCase {
    int width, height;
    int fittedWidth, fittedHeight;
};

TEST(HostAddin, EditorSizeFitsTheScreenOfAnUnlistedHost)
{
    const int offset = HostHeightOffset("some-unlisted-host");
    EXPECT_EQ(offset, 45);
    // The limits are 1024 - 16 = 1008 wide and 700 - 45 = 655 high. When just one side is cut, the
    // other grows by 15: 800x900 becomes 815x655, and 1200x400 becomes 1008x415. With both cut or
    // neither cut, nothing is added.
    const SizeCase cases[] = {
        {1200, 900, 1008, 655}, {800, 900, 815, 655}, {1200, 400, 1008, 415}, {800, 400, 800, 400}};
    for (const SizeCase& c : cases) {
        const EditorSize fitted = FitEditorSize(c.width, c.height, 1024, 700, offset);
        EXPECT_EQ(fitted.width, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.height, c.fittedHeight) << c.width << "x" << c.height;
    }
    const char* trace = nullptr;
    // The name is matched without regard to case here: the trace spells it "Renoise". The trace
    // pointer is optional, as the calls without it show.
    EXPECT_EQ(HostHeightOffset("RENOISE", &trace), 27);
    EXPECT_STREQ(trace, "customizing VT plug-in height for Renoise");
    // A listed host can need no offset at all, so 0 is a real answer and not the sign of an
    // unknown name; an empty name gets the unlisted host's 45.
    EXPECT_EQ(HostHeightOffset("Live"), 0);
    EXPECT_EQ(HostHeightOffset(""), 45);
}

// Inputs of both count rules with the two expected results side by side, so that a row shows where
// the rules part.
struct CountCase {
    const char* name;
    int vstMax, zdVstMax, managerRequired;
    int count;
    int audioUnitCount;
};

// The Audio Unit's count differs: "ZDVstMax" overrides before the 5000 limit, and only "Korg
// Kronos" names offer nothing.
TEST(HostAddin, AutomationParameterCountRules)
{
    // A zdVstMax of 0 means no override, while -1 overrides and yields 0. The limit lets 5000
    // through and turns 5001 into 0. With 40 and an override of 6000, the plain rule returns 6000
    // because the override skips the limit, but the Audio Unit rule checks the limit afterwards
    // and returns 0. The last row shows the same split for managerRequired: the override of 200
    // beats it in the plain rule only.
    const CountCase cases[] = {
        {"Demo", 40, 0, 0, 40, 40},           {"Demo", 40, 12, 0, 12, 12},
        {"Demo", 5001, 0, 0, 0, 0},           {"Demo", 5000, 0, 0, 5000, 5000},
        {"Demo", 40, -1, 0, 0, 0},            {"Demo", 40, 0, 1, 0, 0},
        {"Korg Kronos 2", 40, 12, 0, 0, 0},   {"Korg Nautilus", 40, 12, 0, 0, 12},
        {"Korg Nautilus 88", 40, 0, 0, 0, 40}, {"Demo", 6000, 200, 0, 200, 200},
        {"Demo", 40, 6000, 0, 6000, 0},       {"Demo", 40, 200, 1, 200, 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.vstMax << " " << c.zdVstMax << " " << c.managerRequired);
        EXPECT_EQ(AutomationParameterCount(c.name, c.vstMax, c.zdVstMax, c.managerRequired), c.count);
        EXPECT_EQ(AudioUnitParameterCount(c.name, c.vstMax, c.zdVstMax, c.managerRequired), c.audioUnitCount);
    }
}

TEST(HostAddin, MessageLengthsOfTheMonitor)
{
    // 0xC0 and 0xDF are the two ends of the two-byte range, program change and channel pressure.
    // System messages don't follow one length: 0xF0 and 0xF2 count as 3, the real-time byte 0xF8
    // as 1.
    const std::pair<unsigned, int> cases[] = {{0x90, 3}, {0xB5, 3}, {0xC0, 2}, {0xDF, 2},
                                              {0xE0, 3}, {0xF0, 3}, {0xF2, 3}, {0xF8, 1}};
    for (const auto& [status, length] : cases)
        EXPECT_EQ(HostMidiLength(status), length) << std::hex << status;
}

// Records what goes to the monitor and the port.
class RecordingAddin : public TonevaultPluginHostAddin {
public:
    RecordingAddin(const char* name, int environment, void* option, MakeSetDocument makeSet)
        : TonevaultPluginHostAddin(name, environment, option, makeSet)
    {
        // The base class owns the recorder, which refers back to this object. By the time the
        // constructor body runs, the vectors it writes to exist.
        SetMidiRoute(std::make_unique<Recorder>(*this));
    }
    // The add-in's MIDI thread calls the recorder: it ends before the records go.
    ~RecordingAddin() override { StopMidiAndAutomationThread(); }
    // One entry for each message shown. No lock guards these records, so the tests that read them
    // call ProcessMidiEvent on their own thread rather than going through the add-in's thread.
    std::vector<std::vector<unsigned char>> shown;
    // The bytes of each message sent, paired with the out port it was meant for.
    std::vector<std::pair<std::vector<unsigned char>, int>> sent;
    int waits = 0;

private:
    class Recorder : public HostMidiRoute {
    public:
        explicit Recorder(RecordingAddin& owner) : m_owner(owner) {}
        void ShowInMonitor(const unsigned char* bytes, int length) override
        {
            // The bytes are copied, so a record stays valid whatever the caller does with its
            // buffer.
            m_owner.shown.emplace_back(bytes, bytes + length);
        }
        // Nothing is passed on to a device, so the tests need no MIDI hardware.
        void SendToPort(VTBasics*, unsigned char* bytes, int length, int port) override
        {
            m_owner.sent.emplace_back(std::vector<unsigned char>(bytes, bytes + length), port);
        }
        // Counts the step and returns without sleeping; a test has to look at the count to learn
        // that the add-in wanted to wait.
        void WaitStep() override { ++m_owner.waits; }

    private:
        RecordingAddin& m_owner;
    };
};

// An instrument folder with the INI the add-in reads, and a studio instrument of four drivers.
class HostAddinSet : public ::testing::Test {
protected:
    // The set is made inside the add-in's constructor, so FakeSet::last can be read only
    // afterwards. The add-in disposes of the set at its own teardown, which means `set` must not
    // be used once the returned object is gone.
    std::unique_ptr<RecordingAddin> Make()
    {
        auto addin = std::make_unique<RecordingAddin>("Addin Demo", 2, nullptr, &FakeSet::Make);
        set = FakeSet::last;
        return addin;
    }

    std::vector<WORD> SetIds() const { return plugintest::SetIds(*set); }

    static bool WaitFor(const std::function<bool()>& done) { return plugintest::WaitFor(done); }

    // The INI has to be in place before Make, because the constructor reads it. VstMax and
    // ZDVstMax differ so that a test can tell which one won, and the two Group2 keys give one
    // driver switched on and one switched off.
    plugintest::AddinInstrument module{
        "PluginWidth=640\nPluginHeight=480\nVstMax=40\nZDVstMax=12\nAUCode=ADMO\nGroup2.3=1\nGroup2.1=0\n"};
    // Refers into `module`, so it must stay declared after it.
    const std::string& folder = module.folder;
    // Not owned, and null until Make has run; each Make points it at the newest set.
    FakeSet* set = nullptr;
    BoxRecorder boxes;
};

TEST_F(HostAddinSet, ConstructionReadsTheIniAndTakesEveryDriver)
{
    auto addin = Make();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SetIds(), (std::vector<WORD>{1, 2, 3, 4}));  // no set chosen: every driver
    // ZDVstMax=12 overrides VstMax=40.
    EXPECT_EQ(addin->GetVstMax(), 12);
    EXPECT_STREQ(addin->GetAUCode(), "ADMO");
    EXPECT_EQ(addin->GetInstrumentLabel(), "Addin Demo");
    EXPECT_EQ(set->Calls(33200).size(), 1u);
    EXPECT_TRUE(addin->GetSendObject().IsPluginOwned());
    // The components carry the plug-in's instrument.
    for (VTDataList* entry : set->entries)
        if (const DFXtra* xtra = GetXtraHead(entry->m_pDataFile)) {
            EXPECT_STREQ(xtra->m_instrumentName, "Addin Demo");
        }
}

TEST_F(HostAddinSet, ChosenSetTakesOnlyTheDriversItsGroupKeysName)
{
    auto addin = Make();
    const size_t before = set->entries.size();
    // In "Group2.3=1" the 2 is the set and the 3 the driver index, counted from 0, so the driver
    // with id 4 is added. "Group2.1=0" adds nothing, nor do indexes without a key. The new
    // component goes behind those already there, hence before + 1.
    addin->CreateSet(2);
    const std::vector<WORD> ids = SetIds();
    ASSERT_EQ(ids.size(), before + 1);
    EXPECT_EQ(ids.back(), 4);  // driver index 3
}

TEST_F(HostAddinSet, NoteTableFollowsNotesOnAndOff)
{
    auto addin = Make();
    // Status and channel sit in the low byte, then the note, then the velocity: 0x93, 60 and 100
    // pack to 0x643C93. GetNote is read straight after with no wait, so the table must be updated
    // within MidiEvent itself.
    addin->MidiEvent(0x90 | 3 | 60 << 8 | 100 << 16);
    EXPECT_EQ(addin->GetNote(3, 60), 100);
    // A note-on with velocity 0 is a note-off in MIDI.
    addin->MidiEvent(0x90 | 3 | 60 << 8 | 0 << 16);
    EXPECT_EQ(addin->GetNote(3, 60), 0);
    addin->MidiEvent(0x90 | 3 | 61 << 8 | 90 << 16);
    // The release velocity of 64 must not land in the table; a note-off clears the entry whatever
    // it carries.
    addin->MidiEvent(0x80 | 3 | 61 << 8 | 64 << 16);
    EXPECT_EQ(addin->GetNote(3, 61), 0);
    // With host MIDI off the note doesn't even enter the table, so a note that was never held
    // reads 0.
    addin->SetHostMidiOff(true);
    addin->MidiEvent(0x90 | 62 << 8 | 90 << 16);
    EXPECT_EQ(addin->GetNote(0, 62), 0);
}

// A route byte of 255 is open and 0 is closed; the last three fields are how many records each
// destination should get.
struct RouteCase {
    const char* what;
    BYTE toSet, toPort;
    unsigned message;
    size_t setCalls, shown, sent;
};

TEST_F(HostAddinSet, HostMidiGoesWhereTheRoutesSay)
{
    // The monitor shows a message once if it went anywhere, even when both routes take it. A
    // message that is routed nowhere, or that the port refuses, isn't shown either.
    const RouteCase cases[] = {
        {"to the set", 255, 0, 0x90 | 60 << 8 | 100 << 16, 1, 1, 0},
        {"to the port", 0, 255, 0xC1 | 5 << 8, 0, 1, 1},
        {"both", 255, 255, 0xB0 | 7 << 8 | 3 << 16, 1, 1, 1},
        {"system message not to the port", 0, 255, 0xF8, 0, 0, 0},
        {"nowhere", 0, 0, 0x90 | 60 << 8, 0, 0, 0},
    };
    for (const RouteCase& c : cases) {
        // A new add-in for each case starts with empty records, so the counts belong to this
        // message alone.
        auto addin = Make();
        addin->GetSendObject().m_mfx.routeToSet = c.toSet;
        addin->GetSendObject().m_mfx.routeToPort = c.toPort;
        // Called directly instead of through MidiEvent, so the results are there on return and
        // need no WaitFor.
        addin->ProcessMidiEvent(c.message);
        const std::vector<SetCall> midi = set->Calls(WM_VT_MIDIIN);
        ASSERT_EQ(midi.size(), c.setCalls) << c.what;
        if (!midi.empty()) {
            EXPECT_EQ(midi[0].midi.kind, kMidiInShort);
            EXPECT_EQ(midi[0].midi.message, c.message);
            EXPECT_EQ(midi[0].midi.port, 0xFFFFFFFFu);
        }
        EXPECT_EQ(addin->shown.size(), c.shown) << c.what;
        ASSERT_EQ(addin->sent.size(), c.sent) << c.what;
        if (!addin->sent.empty()) {
            EXPECT_EQ(addin->sent[0].second, 11) << c.what;  // the first component's out port
            // The mask removes the channel: 0xC1 becomes 0xC0, a program change of 2 bytes. The
            // other messages that reach the port in this table have 3.
            EXPECT_EQ(addin->sent[0].first.size(), (c.message & 0xF0) == 0xC0 ? 2u : 3u);
        }
    }
}

// A host's blocks as both instruments hand them on: the clock's kinds, the send object's start,
// loop and stop, and whether it counts as playing.
TEST_F(HostAddinSet, TransportEdgesReachTheClockAndTheSendObject)
{
    using Addin = TonevaultPluginHostAddin;
    // One add-in serves all steps, since each step is judged against the state the one before it
    // left.
    auto addin = Make();
    struct Step {
        const char* what;
        bool playing, changed, cycling, positioned;
        double sample;
        int edges;
        std::vector<int> clock;
        bool sendPlaying;
    };
    // A loop edge needs playing, cycling and a position behind the last one: 9600 to 1200 counts,
    // while 4800 to 2400 without a cycle doesn't, nor does 3600 to 100 when stopped. Without a
    // musical position the clock isn't called, yet the send object goes on playing.
    const Step steps[] = {
        {"start", true, true, false, true, 0, Addin::kEdgeStart, {MIDITimeInfo::kStart}, true},
        {"playing on", true, false, false, true, 4800, 0, {MIDITimeInfo::kAdvance}, true},
        {"a jump back without a cycle", true, false, false, true, 2400, 0, {MIDITimeInfo::kAdvance}, true},
        {"cycling forward", true, false, true, true, 9600, 0, {MIDITimeInfo::kAdvance}, true},
        {"the cycle's jump back", true, false, true, true, 1200, Addin::kEdgeLoop, {MIDITimeInfo::kAdvance}, true},
        {"cycling on", true, false, true, true, 2400, 0, {MIDITimeInfo::kAdvance}, true},
        {"no musical position", true, false, true, false, 3600, 0, {}, true},
        {"stop", false, true, false, true, 3600, Addin::kEdgeStop, {MIDITimeInfo::kStop}, false},
        {"stopped", false, false, true, true, 100, 0, {MIDITimeInfo::kAdvance}, false},
    };
    // The test never writes this again; TransportStep keeps it up to date, and without that the
    // jump from 9600 to 1200 would go unnoticed.
    double lastPosition = 0;
    std::vector<int> clock;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Addin::HostTransport time;
        time.playing = step.playing;
        time.changed = step.changed;
        time.cycling = step.cycling;
        time.positioned = step.positioned;
        time.samplePosition = step.sample;
        // 24000 samples make a beat, so sample 4800 is beat 0.2.
        time.beat = step.sample / 24000;
        clock.clear();
        // The callback is a plain function with a context pointer, so the lambda can't capture;
        // the cast inside it must match the type of `clock`.
        const int edges = addin->TransportStep(
            time, lastPosition, [](void* kinds, int kind, double) { static_cast<std::vector<int>*>(kinds)->push_back(kind); },
            &clock);
        EXPECT_EQ(edges, step.edges);
        EXPECT_EQ(clock, step.clock);
        EXPECT_EQ(addin->GetSendObject().Playing(), step.sendPlaying);
    }
}

TEST_F(HostAddinSet, WithoutComponentsHostMidiIsDropped)
{
    auto addin = Make();
    for (VTDataList* entry : set->entries) {
        // The data file goes first, because the entry holds the only pointer to it used here.
        FreeDataFile(entry->m_pDataFile);
        delete entry;
    }
    // Removes the freed pointers before anything, teardown included, walks the list again.
    set->entries.clear();
    // Both routes are open, so only the lack of components can explain that nothing arrives.
    addin->GetSendObject().m_mfx.routeToSet = 255;
    addin->GetSendObject().m_mfx.routeToPort = 255;
    addin->ProcessMidiEvent(0x90 | 60 << 8 | 100 << 16);
    EXPECT_TRUE(set->Calls(WM_VT_MIDIIN).empty());
    EXPECT_TRUE(addin->shown.empty());
    EXPECT_TRUE(addin->sent.empty());
}

TEST_F(HostAddinSet, ParameterChangesReachTheSetThroughTheThread)
{
    auto addin = Make();
    ASSERT_TRUE(addin->HasMidiAndAutomationThread());
    // Index and value travel as two messages. The value is posted last, so once it has arrived the
    // index must be there too and is checked without another wait.
    addin->PostParameter(kHostParameterIndex, 5, 0);
    addin->PostParameter(kHostParameterValue, 5, 77);
    EXPECT_TRUE(WaitFor([&] { return set->Calls(kSetHostParameterValue).size() == 1; }));
    ASSERT_EQ(set->Calls(kSetHostParameterIndex).size(), 1u);
    EXPECT_EQ(set->Calls(kSetHostParameterValue)[0].lParam, 77);
    // Host MIDI through the same thread.
    addin->GetSendObject().m_mfx.routeToSet = 255;
    // Goes through the thread, so the route is opened before the post and the result has to be
    // waited for.
    addin->MidiEvent(0x90 | 64 << 8 | 1 << 16);
    EXPECT_TRUE(WaitFor([&] { return set->Calls(WM_VT_MIDIIN).size() == 1; }));
}

TEST_F(HostAddinSet, TimerDrivesTheSetAndTeardownWaitsForIt)
{
    // The flag is static and outlives each set, so a former test's value has to be cleared.
    FakeSet::destroyedInsideTimer = false;
    auto addin = Make();
    // Two steps show that the timer repeats and doesn't just fire once.
    EXPECT_TRUE(WaitFor([&] { return set->timers.load() >= 2; }));
    set->timerMs = 600;  // a slow timer step: the teardown must wait for its end
    EXPECT_TRUE(WaitFor([&] { return set->insideTimer.load(); }));
    const auto start = std::chrono::steady_clock::now();
    addin.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(FakeSet::destroyedInsideTimer.load());
    // Room for the 600 ms step, yet well below the 10 s after which teardown would stop waiting.
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(HostAddinSet, TeardownLeavesTheSetToATimerThreadThatDoesNotEnd)
{
    FakeSet::destroyedInsideTimer = false;
    auto addin = Make();
    // Far shorter than the 1500 ms step below, so teardown runs into its limit while the thread is
    // still busy.
    addin->m_timerStopLimitMs = 100;  // in place of 10 s
    set->timerMs = 1500;
    EXPECT_TRUE(WaitFor([&] { return set->insideTimer.load(); }));
    // The count is static and includes sets of earlier tests, so only the difference from here on
    // matters.
    const int destroyed = FakeSet::destroyedCount.load();
    const auto start = std::chrono::steady_clock::now();
    addin.reset();
    // Less than the 1500 ms step, so passing means that teardown didn't sit the step out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // Still in use: not deleted under the thread; the thread frees it once it ends.
    EXPECT_EQ(FakeSet::destroyedCount.load(), destroyed);
    // Waits up to 600 x 5 ms = 3 s for the thread to finish. Only static counters are read from
    // here on, as the set itself may vanish at any moment.
    for (int i = 0; i < 600 && FakeSet::destroyedCount.load() == destroyed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(FakeSet::destroyedCount.load(), destroyed + 1);
    EXPECT_FALSE(FakeSet::destroyedInsideTimer.load());
}

TEST_F(HostAddinSet, PortChangeWithoutPortsReturnsAtOnceAndTellsTheSet)
{
    auto addin = Make();
    const auto start = std::chrono::steady_clock::now();
    addin->UpdateMidiPortsStatusChanged(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The recorder's wait step takes no time, so the clock alone wouldn't reveal a waiting loop;
    // the count does.
    EXPECT_EQ(addin->waits, 0);
    const std::vector<SetCall> records = set->Calls(0x8000);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].code, 153);
}

TEST_F(HostAddinSet, ComponentsOfNoDriverAreDroppedFromALoadedList)
{
    auto addin = Make();
    const WORD ids[] = {9, 2, 7, 4};
    VTDataList* list = nullptr;
    // Each entry is put in front of the list, so filling from the last id backwards gives the
    // order 9, 2, 7, 4.
    for (int i = 3; i >= 0; --i) {
        auto* entry = new VTDataList;
        entry->m_pDataFile = MakeDriverFile(ids[i]);
        entry->m_pNext = list;
        list = entry;
    }
    // Takes the address of the head, because the first entry, id 9, belongs to no driver and the
    // head has to move on to id 2.
    addin->VerifyDataFile(&list);
    std::vector<WORD> kept;
    while (list != nullptr) {
        kept.push_back(GetSynth(list->m_pDataFile)->m_instrumentId);
        // Read before the entry is deleted; the kept entries still belong to the test, which frees
        // them here.
        VTDataList* next = list->m_pNext;
        FreeDataFile(list->m_pDataFile);
        delete list;
        list = next;
    }
    EXPECT_EQ(kept, (std::vector<WORD>{2, 4}));
}

}  // namespace

// "PluginAutoSense" runs AutoSense on the studio's first instrument while the INI is read, except
// in environment 3; without ports it asks for them (once a process: the case that asks is last).
TEST_F(HostAddinSet, PluginAutoSenseRunsAutoSenseOutsideEnvironmentThree)
{
    // The order matters: the asking case uses up the one request a process makes, so a case after
    // it could not show that it asks.
    const struct {
        const char* key;
        int environment;
        bool asks;
    } cases[] = {
        {"0", 2, false},
        {"1", 3, false},
        {"1", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in environment " + std::to_string(c.environment));
        const std::string ini = folder + "/Addin Demo.ini";
        WritePrivateProfileString("Instrument", "PluginAutoSense", c.key, ini.c_str());
        // Writes the key out before the add-in's constructor reads the INI.
        FlushProfile(ini.c_str());
        boxes.boxes.clear();
        // Built directly because Make fixes the environment at 2.
        RecordingAddin addin("Addin Demo", c.environment, nullptr, &FakeSet::Make);
        // Only the start of the box is compared, and other boxes may appear beside it without
        // changing the result.
        const bool asked = std::ranges::any_of(boxes.boxes, [](const std::string& box) {
            return box.starts_with("AutoSense MIDI Ports Setup | ");
        });
        EXPECT_EQ(asked, c.asks) << ::testing::PrintToString(boxes.boxes);
    }
}
