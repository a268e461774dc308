// Host MIDI from a render-like thread, host automation and the timer thread all at once, for
// seconds, also while the state is saved and restored (also built with ThreadSanitizer): nothing
// is lost of the last value.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/common/HostAddin.h"
#include "plugins/common/HostFlavours.h"
#include "plugins/common/MidiTimeInfo.h"
#include "tests/plugins/helpers/AddinFixture.h"
#include "tests/plugins/helpers/FakeSet.h"
#include "tests/plugins/helpers/PluginSetup.h"

namespace {

// Two threads feed the add-in while the main thread reads note states and the add-in's own timer
// runs. After both have stopped, the test waits for the set to catch up and compares what arrived
// with what was sent.
TEST(HostAddinThreads, RenderMidiAutomationAndTimerTogether)
{
    BoxRecorder boxes;
    TonevaultPluginHostAddin addin("Thread Demo", 2, nullptr, &FakeSet::Make);
    // Make ran inside the add-in's constructor, so last is this add-in's set.
    FakeSet* set = FakeSet::last;
    ASSERT_NE(set, nullptr);
    auto* entry = new VTDataList;
    entry->m_pDataFile = MakeDriverFile(1);
    addin.SetDataList(entry, false);
    addin.GetSendObject().m_mfx.routeToSet = 255;
    ASSERT_TRUE(addin.HasMidiAndAutomationThread());

    std::atomic<bool> stop{false};
    std::atomic<int> notes{0};
    std::thread render([&] {
        for (int i = 0; !stop.load(); ++i) {
            const unsigned key = static_cast<unsigned>(i % 128);
            // The message is packed with the status in the low byte, then the key, then the
            // velocity: key 60 gives 0x643C90. The note off below has velocity 0.
            addin.MidiEvent(0x90 | (key << 8) | (100u << 16));
            addin.MidiEvent(0x80 | (key << 8));
            notes += 2;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Written by the automation thread alone and read only after its join, so it needs no atomic.
    LPARAM last = 0;
    std::thread automation([&] {
        for (LPARAM value = 1; !stop.load(); ++value) {
            addin.PostParameter(kHostParameterValue, 3, value);
            last = value;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Reads the note table while the render thread changes it. The velocity sent is 100, so a
    // larger value would be a corrupt one.
    while (std::chrono::steady_clock::now() < end)
        EXPECT_LE(addin.GetNote(0, 5), 100);
    stop = true;
    render.join();
    automation.join();

    // Everything posted arrives, in order: the set ends with the last value.
    bool arrived = false;
    // Delivery goes on after the senders stop, so this polls for up to 1000 times 5 ms, about five
    // seconds, and ends early on success.
    for (int i = 0; i < 1000 && !arrived; ++i) {
        const std::vector<SetCall> values = set->Calls(kSetHostParameterValue);
        arrived = !values.empty() && values.back().lParam == last;
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(arrived);
    EXPECT_GE(set->timers.load(), 8);
    for (int i = 0; i < 1000 && set->Calls(WM_VT_MIDIIN).size() < static_cast<size_t>(notes.load()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait above ends once enough have come; the exact comparison also catches a message
    // delivered twice.
    EXPECT_EQ(set->Calls(WM_VT_MIDIIN).size(), static_cast<size_t>(notes.load()));
    // The render loop looks at stop only between pairs, so each note on has had its note off and
    // no key may be left sounding.
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(addin.GetNote(0, key), 0) << key;
}

}  // namespace

namespace {

// A VST instance while the host plays: notes and the transport clock from a render-like thread,
// parameter changes from another, the timer thread, and the main thread saving the state and
// restoring it again and again, for seconds. Every restore is taken; the last value arrives.
TEST(HostAddinThreads, StateSavedAndRestoredWhileTheHostPlays)
{
    // The environment, folder and instrument are declared before the add-in, so they are destroyed
    // after it and stay in place for its whole life.
    plugintest::RunEnvironment environment(2);
    plugintest::OwnTempFolder temp;
    plugintest::AddinInstrument module("VstMax=8\n");
    BoxRecorder boxes;
    VSTTonevaultPluginHostAddin addin("Addin Demo", nullptr, 0, &FakeSet::Make);
    FakeSet* set = FakeSet::last;
    ASSERT_NE(set, nullptr);
    addin.GetSendObject().m_mfx.routeToSet = 255;
    addin.GetSendObject().m_dbas.patchKind = 0;  // nothing sent to the instrument on load
    ASSERT_TRUE(addin.HasMidiAndAutomationThread());

    std::atomic<bool> stop{false};
    std::thread render([&] {
        // Belongs to the render thread alone. The start event comes before the first advance, and
        // the position then grows by 0.01 each round.
        MIDITimeInfo clock;
        clock.TimeEvent(MIDITimeInfo::kStart, 0.0, nullptr, &addin);
        double position = 0;
        for (int i = 0; !stop.load(); ++i) {
            addin.MidiEvent(0x90 | (static_cast<unsigned>(i % 128) << 8) | (100u << 16));
            addin.MidiEvent(0x80 | (static_cast<unsigned>(i % 128) << 8));
            position += 0.01;
            clock.TimeEvent(MIDITimeInfo::kAdvance, position, nullptr, &addin);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::atomic<float> last{0};
    std::thread automation([&] {
        for (int i = 1; !stop.load(); ++i) {
            // Runs through 0.001 to 0.999 and then 0, so successive values differ: i = 1234 gives
            // 0.234.
            const float value = static_cast<float>(i % 1000) / 1000.0f;
            addin.SetParameter(nullptr, 3, value);
            last = value;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    int restores = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        unsigned char* chunk = nullptr;
        const long length = addin.Save(&chunk, 0, false);
        ASSERT_GT(length, 0);
        // The state is copied out first, so Load reads from memory of the test's own and not from
        // the buffer Save handed over.
        std::vector<unsigned char> copy(chunk, chunk + length);
        EXPECT_EQ(addin.Load(copy.data(), length, false), 1);
        ++restores;
    }
    stop = true;
    render.join();
    automation.join();
    EXPECT_GT(restores, 3);
    EXPECT_TRUE(boxes.boxes.empty()) << ::testing::PrintToString(boxes.boxes);
    bool arrived = false;
    for (int i = 0; i < 1000 && !arrived; ++i) {
        const std::vector<SetCall> values = set->Calls(kSetHostParameterIndex);
        float value = -1;
        if (!values.empty()) {
            // The set receives the float as its bit pattern in the low 32 bits of lParam: 0.5
            // arrives as 0x3F000000. Copying the bits keeps the value exact, which is why == is
            // enough below. The initial -1 lies outside the values sent, so an empty record cannot
            // match.
            const auto bits = static_cast<uint32_t>(values.back().lParam);
            std::memcpy(&value, &bits, sizeof value);
        }
        arrived = value == last.load();
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(arrived);
    // After all the restores the set still holds the instrument's four components once each and in
    // order; a restore that added to the old list would show repeated ids.
    EXPECT_EQ(plugintest::SetIds(*set), (std::vector<WORD>{1, 2, 3, 4}));
    // Saving and restoring many times must leave nothing behind in the temporary folder.
    EXPECT_TRUE(temp.Files().empty());
}

}  // namespace
