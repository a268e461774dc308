// The arithmetic of the transport's waits: the chunk plan of a send, pacing, the wait for a
// reply, and the rule that gives up on a send that stopped making progress.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "midi/MidiTiming.h"

TEST(MidiTiming, CutsASendIntoChunks)
{
    struct Case {
        const char* name;
        unsigned length, chunk;
        std::vector<unsigned> expected;
    };
    const Case cases[] = {
        {"10,000 bytes in chunks of 4,000", 10000, 4000, {4000, 4000, 2000}},
        {"an exact multiple", 8000, 4000, {4000, 4000}},
        {"chunk 0 sends whole", 10000, 0, {10000}},
        {"a chunk larger than the send", 3, 256, {3}},
        {"chunks of one byte", 3, 1, {1, 1, 1}},
        {"nothing to send", 0, 256, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MidiChunkSizes(c.length, c.chunk), c.expected);
    }
}

TEST(MidiTiming, PacesAtTheSpeedAndSurvivesTheTickWrapping)
{
    struct Case {
        const char* name;
        unsigned length, speed;
        uint32_t start, now;
        unsigned expected;
    };
    const Case cases[] = {
        {"3,125 bytes at the wire speed take a second", 3125, 3125, 1000, 1000, 1000},
        {"speed 0 stands for the wire speed", 3125, 0, 1000, 1000, 1000},
        {"part of the time has passed", 3125, 3125, 1000, 1400, 600},
        {"the time has passed", 3125, 3125, 1000, 2500, 0},
        {"a fast port", 10000, 1000000, 0, 0, 10},
        {"the tick count wraps during the send", 3125, 3125, 0xFFFFFE00u, 0x100u, 232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MidiPacingRemainingMs(c.length, c.speed, c.start, c.now), c.expected);
    }
    EXPECT_EQ(MidiWireMs(700000, 3125), 224000u);
}

TEST(MidiTiming, RepliesAreWaitedForAsLongAsTheyTakeOnTheWire)
{
    for (unsigned length : {0u, 1u, 1000u, 3125u, 700000u, 1000000u}) {
        SCOPED_TRACE(length);
        // A reply is given the time it takes on the wire and a margin to start.
        const unsigned wire = MidiWireMs(length, kMidiWireSpeed);
        EXPECT_GE(MidiReceiveTimeoutMs(length, 0), wire + kMidiReceiveMarginMs);
    }
    // The old automatic rule, n x 11 / 3125 + 30 ms, gave 1,000 bytes 33 ms of their 320.
    EXPECT_GE(MidiReceiveTimeoutMs(1000, 0), 820u);
    // A time-out asked for is kept when it is longer, raised to the wire time when shorter.
    EXPECT_EQ(MidiReceiveTimeoutMs(100, 5000), 5000u);
    EXPECT_EQ(MidiReceiveTimeoutMs(3125, 100), 1000u + kMidiReceiveMarginMs);
}

TEST(MidiTiming, ASendIsGivenUpOnlyWhenItStopsMakingProgress)
{
    struct Look {
        unsigned taken;
        uint32_t now;
        bool flowing;
    };
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<Look> looks;
    };
    constexpr unsigned kStall = kMidiSendStallMs;
    const Case cases[] = {
        {"nothing taken, not yet for long", 1000, {{0, 1000 + kStall - 1, true}}},
        {"nothing taken for the stall time", 1000, {{0, 1000 + kStall, false}}},
        {"bytes flowing for a minute, however long the send takes", 0,
         {{1024, 2000, true}, {2048, 4000, true}, {900000, 60000, true}}},
        {"bytes stop after a while", 0,
         {{1024, 2000, true}, {1024, 2000 + kStall - 1, true}, {1024, 2000 + kStall, false}}},
        {"the tick count wraps during the send", 0xFFFFF000u,
         {{512, 0xFFFFFF00u, true}, {512, 0x100u, true}, {512, 0xFFFFFF00u + kStall, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiSendProgress progress(c.start);
        for (const Look& look : c.looks)
            EXPECT_EQ(progress.Flowing(look.taken, look.now), look.flowing) << look.now;
    }
}
