// Host MIDI from a render-like thread, host automation and the timer thread all at once, for
// seconds (also built with ThreadSanitizer): nothing is lost of the last value.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "plugins/common/HostAddin.h"
#include "tests/plugins/helpers/FakeSet.h"
#include "tests/plugins/helpers/PluginSetup.h"

namespace {

TEST(HostAddinThreads, RenderMidiAutomationAndTimerTogether)
{
    BoxRecorder boxes;
    TonevaultPluginHostAddin addin("Thread Demo", 2, nullptr, &FakeSet::Make);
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
            addin.MidiEvent(0x90 | (key << 8) | (100u << 16));
            addin.MidiEvent(0x80 | (key << 8));
            notes += 2;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    LPARAM last = 0;
    std::thread automation([&] {
        for (LPARAM value = 1; !stop.load(); ++value) {
            addin.PostParameter(kHostParameterValue, 3, value);
            last = value;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end)
        EXPECT_LE(addin.GetNote(0, 5), 100);
    stop = true;
    render.join();
    automation.join();

    // Everything posted arrives, in order: the set ends with the last value.
    bool arrived = false;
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
    EXPECT_EQ(set->Calls(WM_VT_MIDIIN).size(), static_cast<size_t>(notes.load()));
    for (int key = 0; key < 128; ++key)
        EXPECT_EQ(addin.GetNote(0, key), 0) << key;
}

}  // namespace
