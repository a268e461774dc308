// Audition notes: which note messages go out, with which delays between them, and the note a
// mouse position stands for.
#include <gtest/gtest.h>

#include <vector>

#include "ScriptedBasics.h"
#include "midi/Audition.h"
#include "tests/macro/helpers/MacroTestSupport.h"

namespace {

using macrotest::Hex;
using tvtest::Bytes;
using tvtest::ScriptedBasics;

// The calls below name this port explicitly, and the traffic checks compare against it.
constexpr int kPort = 4;

// The table of four tones 60, 64, 67, 72 at speed 1, each at its own velocity.
class Audition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each entry goes in as value, then index. Entry 0 holds the last tone's index (3 for four
        // tones), entry 1 the speed, notes start at 2 and velocities at 18, so tone 1 is note 64
        // with velocity 91.
        const int notes[] = {60, 64, 67, 72};
        basics.MainTonesData(3, 0);
        basics.MainTonesData(1, 1);
        for (int i = 0; i < 4; ++i) {
            basics.MainTonesData(notes[i], 2 + i);
            basics.MainTonesData(90 + i, 18 + i);
        }
        basics.MainRightMouseButton(0);
        basics.MainPlayAfterEdit(1);
    }

    ScriptedBasics basics;
};

// In a pattern S is a send and D a delay. Channel 2 gives status 92, and a note ends with a second
// note-on at velocity 0 instead of an 8x message. All four notes share the one 200 ms delay.
TEST_F(Audition, ChordSendsAllNotesThenOneDelayThenAllNoteOffs)
{
    EXPECT_EQ(basics.PlayTonesPort(0, 2, kPort), 1);
    EXPECT_EQ(basics.Pattern(), "SSSSDSSSS");
    EXPECT_EQ(basics.Delays(), std::vector<unsigned>{200});
    EXPECT_EQ(basics.Out(), (std::vector<Bytes>{Hex("92 3C 5A"), Hex("92 40 5B"), Hex("92 43 5C"),
                                                 Hex("92 48 5D"), Hex("92 3C 00"), Hex("92 40 00"),
                                                 Hex("92 43 00"), Hex("92 48 00")}));
    for (const tvtest::Traffic& t : basics.TrafficLog())
        EXPECT_EQ(t.port, kPort);
}

// The run repeats "SDS" for each tone, so sends 0 and 1 are the first tone's on and off, and send
// 7 is the last tone's off. Tone 3 then stays behind as the last note: 72 with velocity 90 + 3 =
// 93.
TEST_F(Audition, RunPlaysEachToneForItsOwnLength)
{
    EXPECT_EQ(basics.PlayTonesPort(1, 0, kPort), 1);
    EXPECT_EQ(basics.Pattern(), "SDSSDSSDSSDS");
    EXPECT_EQ(basics.Delays(), std::vector<unsigned>(4, 400));
    const std::vector<Bytes> out = basics.Out();
    EXPECT_EQ(out[0], Hex("90 3C 5A"));
    EXPECT_EQ(out[1], Hex("90 3C 00"));
    EXPECT_EQ(out[7], Hex("90 48 00"));
    EXPECT_EQ(basics.m_lastNote, 72);
    EXPECT_EQ(basics.m_lastVelocity, 93);
}

TEST_F(Audition, ModeTwoPlaysNothing)
{
    EXPECT_EQ(basics.PlayTonesPort(2, 0, kPort), 0);
    EXPECT_TRUE(basics.TrafficLog().empty());
}

// The steps share one services object and depend on their order: each takes what it does not name
// from the step before. Note 50 (32 hex) therefore still sounds with tone 1's velocity 91 (5B
// hex).
TEST_F(Audition, SingleNotesRememberNoteAndVelocity)
{
    struct Step {
        const char* name;
        void (*play)(ScriptedBasics&);
        Bytes on;
    } steps[] = {
        {"tone 1", [](ScriptedBasics& b) { b.PlayNotePort(1, 3, kPort); }, Hex("93 40 5B")},
        {"a new note keeps tone 1's velocity",
         [](ScriptedBasics& b) { b.PlayAbsNote(3, 50, kPort); }, Hex("93 32 5B")},
        {"the last note again", [](ScriptedBasics& b) { b.PlayLastNotePort(3, kPort); },
         Hex("93 32 5B")},
        {"velocity 0 takes the last one",
         [](ScriptedBasics& b) { PlayANote(b, 3, 70, 0, kPort); }, Hex("93 46 5B")},
        {"a new velocity", [](ScriptedBasics& b) { PlayANote(b, 3, 70, 20, kPort); },
         Hex("93 46 14")},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        basics.ClearTraffic();
        step.play(basics);
        EXPECT_EQ(basics.Pattern(), "SDS");
        EXPECT_EQ(basics.Delays(), std::vector<unsigned>{200});
        // The expected note-off is the note-on with its velocity byte set to 0.
        Bytes off = step.on;
        off[2] = 0;
        EXPECT_EQ(basics.Out(), (std::vector<Bytes>{step.on, off}));
    }
}

// Index 16 would read entry 2 + 16 = 18, which is already the first velocity, so 0 to 15 are the
// valid tones.
TEST_F(Audition, ToneIndexOutsideTheTablePlaysNothing)
{
    EXPECT_EQ(basics.PlayNotePort(16, 0, kPort), 0);
    EXPECT_EQ(basics.PlayNotePort(-1, 0, kPort), 0);
    EXPECT_TRUE(basics.TrafficLog().empty());
}

// The fourth argument asks for a held note and the fifth is the channel. The pitch comes from
// m_lastNote (61 is 3D hex), and the note-off must go to the port and channel of the note-on.
TEST_F(Audition, HeldMouseNoteEndsWithMidiPlayOff)
{
    basics.m_lastNote = 61;
    basics.m_lastVelocity = 100;
    EXPECT_EQ(basics.MidiPlayPort(0, 0, 0, 1, 5, kPort), 1);
    EXPECT_EQ(basics.Out(), std::vector<Bytes>{Hex("95 3D 64")});
    EXPECT_EQ(basics.MidiPlayOff(), 1);
    EXPECT_EQ(basics.Out().back(), Hex("95 3D 00"));
    EXPECT_EQ(basics.TrafficLog().back().port, kPort);
    EXPECT_EQ(basics.MidiPlayOff(), 0);  // nothing held any more
    EXPECT_EQ(basics.Out().size(), 2u);
}

// The held case leaves its note sounding, yet the chord after it must show just its own nine
// entries.
TEST_F(Audition, MouseNoteByTheSettings)
{
    struct Case {
        const char* name;
        int playAfterEdit;
        int rightButton;
        int held;
        int channel;
        std::string pattern;
    } cases[] = {
        {"a short note", 1, 0, 0, 2, "SDS"},
        {"nothing when play after edit is off", 0, 0, 0, 2, ""},
        {"held even when play after edit is off", 0, 0, 1, 2, "S"},
        {"the chord", 1, 1, 0, 2, "SSSSDSSSS"},
        {"the run", 1, 2, 0, 2, "SDSSDSSDSSDS"},
        {"another button setting plays nothing", 1, 3, 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        basics.ClearTraffic();
        basics.MainPlayAfterEdit(c.playAfterEdit);
        basics.MainRightMouseButton(c.rightButton);
        basics.MidiPlayPort(0, 0, 0, c.held, c.channel, kPort);
        EXPECT_EQ(basics.Pattern(), c.pattern);
    }
}

// At speed 1 a single mouse note lasts 300 ms, where PlayNotePort above takes 200 ms.
TEST_F(Audition, MouseNoteOfAShortNoteLastsThreeSpeedSteps)
{
    basics.MidiPlayPort(0, 0, 0, 0, 20, kPort);  // a channel above 15 plays on 0
    EXPECT_EQ(basics.Delays(), std::vector<unsigned>{300});
    EXPECT_EQ(basics.Out().front()[0], 0x90);
}

TEST_F(Audition, MidiPlayOffWithoutAHeldNoteSendsNothing)
{
    EXPECT_EQ(basics.MidiPlayOff(), 0);
    EXPECT_TRUE(basics.TrafficLog().empty());
}

// The horizontal position sets the note from 0 to 127, the vertical one the velocity from 127 at
// the top to 0. Halfway across 1000 gives 64, halfway down 800 gives 63, and positions outside are
// held to the nearest edge.
TEST(MouseNote, FollowsThePositionOnTheScreen)
{
    const RECT screen{0, 0, 1000, 800};
    struct Case {
        const char* name;
        POINT mouse;
        int note;
        int velocity;
    } cases[] = {
        {"top left", {0, 0}, 0, 127},
        {"bottom right", {999, 799}, 127, 0},
        {"middle", {500, 400}, 64, 63},
        {"outside to the left and below", {-50, 900}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0xFF lies outside the range of both results, so an output left unwritten would show.
        BYTE note = 0xFF;
        BYTE velocity = 0xFF;
        ASSERT_TRUE(MouseNote(c.mouse, screen, &note, &velocity));
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(velocity, c.velocity);
    }
    BYTE note = 7;
    BYTE velocity = 7;
    // A rectangle without width or height gives no scale to work with; the call must fail and
    // leave the note at its old 7.
    EXPECT_FALSE(MouseNote({1, 1}, RECT{0, 0, 0, 0}, &note, &velocity));
    EXPECT_EQ(note, 7);
}

}  // namespace
