// The host's transport as MIDI clock: Start with the song position, Timing Clocks as the
// position advances (the part of a clock not yet due carried over), Stop, jumps back, and the
// tick forms; every message takes the add-in's route for host MIDI.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugins/common/HostAddin.h"
#include "plugins/common/MidiTimeInfo.h"
#include "tests/plugins/helpers/AddinFixture.h"

namespace {

struct Step {
    char kind;  // 's' start, 'a' advance, 'x' stop, 'p' song position pointer,
                // 'S' 'X' 'L' 'E' the tick forms (start, stop, loop, event)
    double position;
    long ticks = 0;  // the loop's start for 'L'
};

struct ClockCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<unsigned> messages;
    double last;  // the position kept at the end
};

std::vector<unsigned> Clocks(int n, std::vector<unsigned> before = {})
{
    before.insert(before.end(), static_cast<size_t>(n), 0xF8u);
    return before;
}

std::vector<unsigned> Join(std::vector<std::vector<unsigned>> parts)
{
    std::vector<unsigned> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class MidiClock : public ::testing::Test {
protected:
    void Run(MIDITimeInfo& clock, const std::vector<Step>& steps, TonevaultPluginHostAddin* addin)
    {
        for (const Step& s : steps) {
            switch (s.kind) {
            case 's': clock.TimeEvent(MIDITimeInfo::kStart, s.position, nullptr, addin); break;
            case 'a': clock.TimeEvent(MIDITimeInfo::kAdvance, s.position, nullptr, addin); break;
            case 'x': clock.TimeEvent(MIDITimeInfo::kStop, s.position, nullptr, addin); break;
            case 'p': clock.SendSPP(s.position, addin); break;
            case 'S': clock.StartMIDITime(static_cast<long>(s.position), nullptr, addin); break;
            case 'X': clock.StopMIDITime(static_cast<long>(s.position), nullptr, addin); break;
            case 'L': clock.LoopMIDITime(static_cast<long>(s.position), s.ticks, nullptr, addin); break;
            case 'E': clock.EventMIDITime(static_cast<long>(s.position), nullptr, addin); break;
            }
        }
    }

    plugintest::RunEnvironment environment{2};
    plugintest::AddinInstrument module{"VstMax=4\n"};
    BoxRecorder boxes;
};

TEST_F(MidiClock, TransportBecomesStartSongPositionClocksAndStop)
{
    const ClockCase cases[] = {
        // v = 16 sixteenths: data 0x10, 0x00.
        {"start at 4.0", {{'s', 4.0}}, {0xFA, 0xF2 | 0x10 << 8}, 4.0},
        // 12 clocks, then 0.48 of a clock carried, then the carried part and 0.0417 make one.
        {"advances carry the part of a clock",
         {{'s', 0.0}, {'a', 0.5}, {'a', 0.52}, {'a', 0.5417}},
         Join({{0xFA, 0xF2}, Clocks(12), Clocks(1)}),
         0.5 + 1.0 / 24},
        {"a jump back sends nothing and starts again from there",
         {{'s', 10.0}, {'a', 2.0}, {'a', 3.0}},
         Join({{0xFA, 0xF2 | 40 << 8}, Clocks(24)}),
         3.0},
        {"stop a quarter after sends Stop and the clocks", {{'s', 0.0}, {'x', 0.25}},
         Join({{0xFA, 0xF2}, {0xFC}, Clocks(6)}), 0.25},
        // A host going back to the start as it stops, or stopping in the block after a jump
        // back: the instrument still stops.
        {"stop behind the last position sends Stop alone", {{'s', 8.0}, {'x', 7.0}},
         {0xFA, 0xF2 | 32 << 8, 0xFC}, 7.0},
        // v = 12000 = 93 * 128 + 96: data 0x60, 0x5D.
        {"song position 3000.0", {{'p', 3000.0}}, {0xF2 | 0x60 << 8 | 0x5D << 16}, 0.0},
        // 120 ticks a quarter note.
        {"tick forms", {{'S', 480}, {'E', 540}, {'L', 600, 240}, {'X', 300}},
         Join({{0xFA, 0xF2 | 16 << 8}, Clocks(12), Clocks(12), {0xF2 | 8 << 8}, {0xFC}, Clocks(12)}),
         2.5},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        TonevaultPluginHostAddin addin("Addin Demo", 2, nullptr, &FakeSet::Make);
        FakeSet* set = FakeSet::last;
        // Delivered at once: the order is the add-in's, without its thread between.
        addin.StopMidiAndAutomationThread();
        addin.GetSendObject().m_mfx.routeToSet = 255;
        MIDITimeInfo clock;
        Run(clock, c.steps, &addin);
        std::vector<unsigned> sent;
        for (const SetCall& call : set->Calls(WM_VT_MIDIIN))
            sent.push_back(call.midi.message);
        EXPECT_EQ(sent, c.messages);
        EXPECT_NEAR(clock.LastPosition(), c.last, 1e-9);
    }
}

// Without an add-in nothing is sent, but the clock still follows the positions.
TEST_F(MidiClock, WithoutAnAddinThePositionIsStillKept)
{
    MIDITimeInfo clock;
    clock.StartMIDITime(120, nullptr, nullptr);
    EXPECT_TRUE(clock.Playing());
    clock.EventMIDITime(360, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(clock.LastPosition(), 3.0);
    clock.StopMIDITime(480, nullptr, nullptr);
    EXPECT_FALSE(clock.Playing());
    EXPECT_DOUBLE_EQ(clock.LastPosition(), 4.0);
    EXPECT_EQ(SongPositionMessage(0.26), 0xF2u | 1u << 8);
}

}  // namespace
