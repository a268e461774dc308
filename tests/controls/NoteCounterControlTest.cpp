// The note counter control: its "NCNT" record, counting within its windows, the reset note, and
// what it publishes in V-variables.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTNoteCounterControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/RecordHelpers.h"
#include "tests/controls/helpers/RunCallback.h"

namespace {

using tvtest::RunCallback;
using tvtest::SavedRecord;

// Sends notes to a note counter and checks the macro runs, the counter and the V-variables it
// writes. Each counter is saved and loaded once before use, because loading is what places the
// count one below the range; the first note then lands on the minimum. From there the execute type
// decides which counts run the macro, and the run type decides whether the count wraps or stops
// after the maximum.
unsigned On(int note, int velocity = 100) { return static_cast<unsigned>(0x90 | note << 8 | velocity << 16); }
unsigned Off(int note) { return static_cast<unsigned>(0x80 | note << 8 | 64 << 16); }

class NoteCounterControlTest : public tvtest::ControlFixture {
protected:
    // The range has to be set before the save, since Load works out the starting count from it: a
    // minimum of 1 starts at 0.
    std::unique_ptr<VTNoteCounterControl> Make(int low = 1, int high = 4)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("NCNT"));
        std::unique_ptr<VTNoteCounterControl> counter(
            static_cast<VTNoteCounterControl*>(info->m_factory(runs)));
        counter->m_pCommon->m_min = low;
        counter->m_pCommon->m_max = high;
        // Loading sets the counter below the range, as a template does.
        std::vector<unsigned char> bytes = SavedRecord(*counter);
        counter->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        return counter;
    }
    RunCallback runs{&file, &basics};
};

TEST_F(NoteCounterControlTest, RecordsRoundTripAndShortOnesKeepTheDefaults)
{
    auto counter = Make();
    counter->m_counterVar = 1000;
    counter->m_lastNoteVar = -1;
    counter->m_mapVar = 0x01020304;
    counter->m_executeType = 2;
    counter->m_resetNote = 36;
    counter->m_runType = 1;
    counter->m_lowerVelocity = 9;
    const std::vector<unsigned char> bytes = SavedRecord(*counter);
    // The counter's fields and header add 27 bytes to the two nested chunks, so a field added to
    // the record changes this number.
    ASSERT_EQ(bytes.size(), counter->VTControl::SaveSize() + counter->m_pCommon->SaveSize() + 27);
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(SavedRecord(*loaded), bytes);
    EXPECT_EQ(loaded->m_counter, 0);

    // The six bytes cut off hold the reset note, the run type and the velocity limit among others,
    // and those must come back as defaults.
    std::vector<unsigned char> old(bytes.begin(), bytes.end() - 6);  // ends after the execute type
    tvtest::SetRecordLength(old);
    auto older = Make();
    older->Load(old.data(), static_cast<unsigned>(old.size()));
    EXPECT_EQ(older->m_mapVar, 0x01020304);
    EXPECT_EQ(older->m_executeType, 2);
    EXPECT_EQ(older->m_resetNote, -1);
    EXPECT_EQ(older->m_lowerVelocity, 1);

    std::vector<unsigned char> other = bytes;
    // The tag becomes "XCNT", so the variable number must stay at -1 and not become 1000.
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_counterVar, -1);
}

TEST_F(NoteCounterControlTest, CountsWrapOrStopAtTheEndOfTheRange)
{
    auto wrap = Make();
    // Execute type 1 runs the macro on each count. The fifth note passes the maximum of 4 and
    // starts again at 1.
    wrap->m_executeType = 1;
    for (int i = 0; i < 5; ++i)
        wrap->MIDIFlow(On(60), 0);
    EXPECT_EQ(runs.Values(), (std::vector<int>{1, 2, 3, 4, 1}));

    runs.runs.clear();
    auto once = Make();
    // Execute type 2 runs the macro only at the maximum, and run type 1 stops the count after it.
    once->m_executeType = 2;
    once->m_runType = 1;
    once->m_resetNote = 36;
    once->m_counterVar = 5;
    // Notes one to four count to 4, the fifth moves the counter to 5 and stops it, and the sixth
    // is ignored.
    for (int i = 0; i < 6; ++i)
        once->MIDIFlow(On(60), 0);
    EXPECT_EQ(runs.Values(), std::vector<int>{4});
    EXPECT_EQ(once->m_running, 0);
    EXPECT_EQ(once->m_counter, 5);
    // The reset note puts the count back to 0, starts it again and is not counted itself. The next
    // note gives 1, which is not the maximum, so no further run is added.
    once->MIDIFlow(On(36), 0);
    EXPECT_EQ(runs.vvars[5], 0);
    once->MIDIFlow(On(60), 0);
    EXPECT_EQ(runs.vvars[5], 1);
    EXPECT_EQ(runs.Values(), std::vector<int>{4});
}

TEST_F(NoteCounterControlTest, ARangeReachingTheEndsOfIntCountsWithoutOverflow)
{
    constexpr int kLowest = std::numeric_limits<int>::min();
    constexpr int kHighest = std::numeric_limits<int>::max();
    // One below the lowest int does not exist, so the starting count wraps round to the highest,
    // and the first note must still land on the minimum. Signed overflow is undefined in C++, so
    // this step cannot be plain int arithmetic.
    auto wrap = Make(kLowest, kLowest + 1);
    wrap->m_executeType = 1;
    for (int i = 0; i < 3; ++i)
        wrap->MIDIFlow(On(60), 0);
    EXPECT_EQ(runs.Values(), (std::vector<int>{kLowest, kLowest + 1, kLowest}));
    wrap->m_resetNote = 36;
    wrap->MIDIFlow(On(36), 0);
    // A reset takes the same step below the minimum and wraps in the same way.
    EXPECT_EQ(wrap->m_counter, kHighest);

    runs.runs.clear();
    auto once = Make(kHighest - 1, kHighest);
    once->m_executeType = 1;
    once->m_runType = 1;
    // Two notes run the macro, the third stops the counter and the fourth is ignored. One past the
    // highest int wraps to the lowest, so comparing the counter with the maximum would not show
    // that the end was passed.
    for (int i = 0; i < 4; ++i)
        once->MIDIFlow(On(60), 0);
    EXPECT_EQ(runs.Values(), (std::vector<int>{kHighest - 1, kHighest}));
    EXPECT_EQ(once->m_running, 0);
    EXPECT_EQ(once->m_counter, kLowest);
}

TEST_F(NoteCounterControlTest, TheKeyMapAndLastNoteFollowNotesInsideTheWindows)
{
    // The range is wide enough that no count here wraps, which keeps the counter checks simple.
    auto counter = Make(1, 100);
    counter->m_mapVar = 10;
    counter->m_lastNoteVar = 3;
    counter->m_counterVar = 4;
    counter->MIDIFlow(On(70), 0);
    // The key map spreads the keys over several variables, 32 to each: 70 / 32 is 2, so the
    // variable is 10 + 2, and the bit is 70 - 64 = 6.
    EXPECT_EQ(runs.vvars[12], 1 << 6);
    EXPECT_EQ(runs.vvars[3], 70);
    counter->MIDIFlow(On(71, 0), 0);  // velocity 0: a note-off of a key not held
    EXPECT_EQ(runs.vvars[3], 71);
    counter->MIDIFlow(Off(70), 0);
    EXPECT_EQ(runs.vvars[12], 0);
    // Three messages arrived but only one was a note-on with a velocity above 0, so the count is
    // 1.
    EXPECT_EQ(runs.vvars[4], 1);

    counter->m_lowerNote = 40;
    counter->m_upperNote = 80;
    counter->m_lowerVelocity = 20;
    // A copy of all the variables, so that a write to any of them shows, not just to the three in
    // use.
    const auto before = runs.vvars;
    // The first two notes lie just outside 40 to 80 and the last velocity is one below 20, so a
    // limit that is off by one would be caught. The note-off shows that the window holds for
    // releases too.
    for (unsigned m : {On(39), On(81), Off(90), On(50, 19)})
        counter->MIDIFlow(m, 0);
    EXPECT_EQ(runs.vvars, before);
    EXPECT_EQ(counter->m_counter, 1);
}

TEST_F(NoteCounterControlTest, AnyMessageSetsZToItsPort)
{
    auto counter = Make();
    // A controller message, status 0xB0 with first data byte 7. It still sets Z to port 3 but
    // leaves the count at its start of 0.
    counter->MIDIFlow(0x07B0, 3);
    EXPECT_EQ(counter->m_pCommon->m_defaultZ, 3);
    EXPECT_EQ(counter->m_counter, 0);
}

}  // namespace
