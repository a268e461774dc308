// The timer control: its "TIMR" record, and how its runs follow the editor's 50 ms ticks —
// catch-up, giving up after a long pause, a period from a V-variable, and the wrap of the
// 32-bit tick count.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTTimerControl.h"
#include "hostshim/FreeFunctions.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/RecordHelpers.h"
#include "tests/controls/helpers/RunCallback.h"

namespace {

using tvtest::RunCallback;
using tvtest::SavedRecord;

// Feeds tick counts to the timer control by hand and compares the runs it reports, so no test
// waits for real time. The fixture points the control's static Clock at this variable, which stays
// 0, and Make binds each timer to a RunCallback that records the runs. A run carries the time it
// was due, not the time of the tick that made it, which lets the tests check catch-up and the wrap
// exactly.
DWORD g_clock = 0;

class TimerControlTest : public tvtest::ControlFixture {
protected:
    TimerControlTest() { VTTimerControl::Clock = [] { return g_clock; }; }
    // Clock is shared by all timer controls, so without this a timer used after these tests would
    // still read the fixed clock.
    ~TimerControlTest() override { VTTimerControl::Clock = GetTickCount; }
    std::unique_ptr<VTTimerControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("TIMR"));
        return std::unique_ptr<VTTimerControl>(static_cast<VTTimerControl*>(info->m_factory(runs)));
    }
    // The runs of each 50 ms tick from `from` to `to` inclusive.
    std::vector<std::vector<int>> Ticks(VTTimerControl& timer, DWORD from, DWORD to)
    {
        std::vector<std::vector<int>> ticks;
        // The loop ends on equality, so the span from first to last must be a multiple of 50.
        // Clearing the runs before each tick gives every tick its own list, empty when nothing was
        // due.
        for (DWORD now = from;; now += 50) {
            runs.runs.clear();
            timer.OnTimer(now);
            ticks.push_back(runs.Values());
            if (now == to)
                break;
        }
        return ticks;
    }
    // Outlives the timers, which are locals of the test bodies and report their runs to it.
    RunCallback runs{&file, &basics};
};

TEST_F(TimerControlTest, RecordsRoundTripAndShortOnesKeepTheDefaults)
{
    auto timer = Make();
    // The clock reads 0 and the default period is 1000, so the first run is due at 1000.
    EXPECT_EQ(timer->m_nextDue, 1000u);
    timer->m_timerMode = 1;
    timer->m_variable = 200;
    // Four different bytes, so a wrong byte order would show.
    timer->m_frequency = 0x01020304;
    const std::vector<unsigned char> bytes = SavedRecord(*timer);
    ASSERT_EQ(bytes.size(), timer->VTControl::SaveSize() + timer->m_pCommon->SaveSize() + 14);
    // The record ends with the mode, the variable and the four frequency bytes, high byte first,
    // so the fourth byte from the end is 0x01.
    EXPECT_EQ(bytes[bytes.size() - 4], 1);
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(SavedRecord(*loaded), bytes);

    struct Cut {
        unsigned dropped;
        int mode, variable;
        DWORD frequency;
    };
    // Dropping 4 bytes loses the frequency, 5 also the variable and 6 also the mode. Each lost
    // field must fall back to its default of 1000, 0 or 0.
    for (const Cut& c : {Cut{4, 1, 200, 1000}, Cut{5, 1, 0, 1000}, Cut{6, 0, 0, 1000}}) {
        SCOPED_TRACE(c.dropped);
        std::vector<unsigned char> old(bytes.begin(), bytes.end() - c.dropped);
        tvtest::SetRecordLength(old);
        auto t = Make();
        t->Load(old.data(), static_cast<unsigned>(old.size()));
        EXPECT_EQ(t->m_timerMode, c.mode);
        EXPECT_EQ(t->m_variable, c.variable);
        EXPECT_EQ(t->m_frequency, c.frequency);
    }
    // A record whose length field claims more than it holds reads only what is there.
    std::vector<unsigned char> claims(bytes.begin(), bytes.end() - 4);
    Make()->Load(claims.data(), static_cast<unsigned>(claims.size()));

    std::vector<unsigned char> other = bytes;
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_frequency, 1000u);
    EXPECT_EQ(untouched->m_timerMode, 0);
}

TEST_F(TimerControlTest, ShortPeriodsCatchUpWithinATick)
{
    auto timer = Make();
    timer->m_frequency = 100;
    timer->m_nextDue = 1100;
    using Runs = std::vector<std::vector<int>>;
    // Ticks come twice per period, so every other one has nothing to do.
    EXPECT_EQ(Ticks(*timer, 1050, 1300), (Runs{{}, {1100}, {}, {1200}, {}, {1300}}));

    timer->m_frequency = 10;
    timer->m_nextDue = 2010;
    // Five periods fit into one tick. At 2050 the runs due at 2010 to 2050 all happen, in order,
    // and the next is due at 2060.
    EXPECT_EQ(Ticks(*timer, 2050, 2100),
              (Runs{{2010, 2020, 2030, 2040, 2050}, {2060, 2070, 2080, 2090, 2100}}));
}

TEST_F(TimerControlTest, AfterALongPauseItRunsOnceAndGoesOnFromThePresent)
{
    auto timer = Make();
    timer->m_frequency = 100;
    timer->m_nextDue = 1000;
    timer->OnTimer(3000);  // twenty periods late
    EXPECT_EQ(runs.Values(), std::vector<int>{1000});
    // Counted from the tick, 3000 + 100, and not from the missed due time, so the nineteen other
    // late runs are given up.
    EXPECT_EQ(timer->m_nextDue, 3100u);
    // Ten periods late still catches up one run per period.
    runs.runs.clear();
    timer->m_nextDue = 5000;
    timer->OnTimer(6000);
    // The times 5000, 5100 and so on up to 6000 are all due, both ends included, which makes
    // eleven.
    EXPECT_EQ(runs.Values().size(), 11u);
    EXPECT_EQ(timer->m_nextDue, 6100u);
}

TEST_F(TimerControlTest, APeriodFromAVariableStartsAndStopsTheRuns)
{
    auto timer = Make();
    timer->m_timerMode = 1;
    timer->m_variable = 30;
    timer->m_nextDue = 1000;
    // In this mode the variable's value is the period; zero or less means no runs, however late
    // the tick.
    runs.vvars[30] = 0;
    for (DWORD now = 1000; now <= 2000; now += 50)
        timer->OnTimer(now);
    EXPECT_TRUE(runs.runs.empty());
    runs.vvars[30] = -5;
    timer->OnTimer(2050);
    EXPECT_TRUE(runs.runs.empty());

    runs.vvars[30] = 500;
    // Sets a known start, so the result does not depend on what the idle ticks did to the due
    // time.
    timer->m_nextDue = 2500;
    for (DWORD now = 2050; now <= 4000; now += 50)
        timer->OnTimer(now);
    // The steps of 500 come from the variable; the control's own frequency is still 1000.
    EXPECT_EQ(runs.Values(), (std::vector<int>{2500, 3000, 3500, 4000}));
}

TEST_F(TimerControlTest, AFrequencyBeyondTheSignedTickDistanceRunsOnceAndWaits)
{
    // A hand-made record may hold any frequency up to 0xFFFFFFFF: each tick returns at once,
    // after one run when due.
    for (DWORD frequency : {0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(frequency);
        auto timer = Make();
        runs.runs.clear();
        timer->m_frequency = frequency;
        timer->m_nextDue = 1000;
        for (DWORD now = 1000; now <= 3000; now += 50)
            timer->OnTimer(now);
        EXPECT_EQ(runs.Values(), std::vector<int>{1000});
        // The period is held to INT32_MAX, the longest distance a signed tick difference can
        // express. The LL keeps the sum from overflowing an int.
        EXPECT_EQ(timer->MsUntilDue(3000), 1000LL + INT32_MAX - 3000);
    }
}

TEST_F(TimerControlTest, RunsOnAcrossTheWrapOfTheTickCount)
{
    struct Case {
        const char* name;
        DWORD period, due;
    };
    // The first case is due 64 ms before the wrap, so its next run is at 100 - 64 = 36 on the new
    // count.
    for (const Case& c : {Case{"due just before the wrap", 100, 0xFFFFFFC0u},
                          Case{"due plus period wraps", 1000, 0xFFFFFF00u},
                          Case{"10 ms across the wrap", 10, 0xFFFFFFF0u}}) {
        SCOPED_TRACE(c.name);
        auto timer = Make();
        runs.runs.clear();
        timer->m_frequency = c.period;
        timer->m_nextDue = c.due;
        DWORD now = c.due;
        std::vector<DWORD> expected;
        // The signed difference orders times across the wrap, where a plain comparison would fail.
        // It lists every due time up to the last tick, 2000 ms after the first: 21, 3 and 201 runs
        // for the three cases.
        for (DWORD due = c.due; static_cast<int32_t>(now + 50 * 40 - due) >= 0; due += c.period)
            expected.push_back(due);
        for (int tick = 0; tick <= 40; ++tick, now += 50)
            timer->OnTimer(now);
        std::vector<DWORD> got;
        for (int v : runs.Values())
            got.push_back(static_cast<DWORD>(v));
        EXPECT_EQ(got, expected);
        // The loop has moved now one step past the last tick, hence the 50 taken off. The next due
        // time must lie ahead of that tick by at most one period.
        const auto ahead = static_cast<int32_t>(timer->m_nextDue - (now - 50));
        EXPECT_GT(ahead, 0);
        EXPECT_LE(ahead, static_cast<int32_t>(c.period));
    }
}

TEST_F(TimerControlTest, AClickSelectsAndShowsOnlyTheFrame)
{
    runs.authoring = true;
    auto timer = Make();
    CPoint p(3, 3);
    timer->LButtonDown(0, p);
    EXPECT_EQ(timer->GetSelected(), 1);
    EXPECT_EQ(runs.current, timer.get());
    // With 0x10 a click on the selected timer clears the selection.
    timer->LButtonDown(0x10, p);
    EXPECT_EQ(timer->GetSelected(), 0);
    // Cleared to show that a click with flag 1 selects the timer without making it current.
    runs.current = nullptr;
    timer->LButtonDown(1, p);
    EXPECT_EQ(timer->GetSelected(), 1);
    EXPECT_EQ(runs.current, nullptr);
}

}  // namespace
