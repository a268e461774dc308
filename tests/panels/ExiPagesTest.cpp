// PanelEXi's page switch and control behaviours, its step-sequencer edits, its lists and tables
// and the child links it takes, in the program editor of a set.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/panels/ExiHost.h"

namespace {

// Drives PanelEXi through its numbered selectors and reads the outcome back from control values,
// shown layers and the host's trace. Page runs one page switch from a known start. Steps writes
// the whole 32-step sequence and Step and AllSteps read it back, so a test can set a sequence, run
// one edit selector and compare. All of them share the host's controls, variables and trace, so
// what one call leaves behind is the start of the next.
class ExiPages : public tvtest::ExiHost {
protected:
    // The layers are seeded with 5, which the switch has to take away, and with 400 and 3000,
    // which it has to leave shown. Clearing the trace first means it holds only what this one
    // switch called.
    std::set<int> Page(int page)
    {
        callback->vars[20] = page;
        callback->shownLayers = {5, 400, 3000};
        trace.clear();
        panel->Fn(22, 0, 0, 0, 0);
        return callback->shownLayers;
    }
    // The 32 steps, each value, duration and multiplier.
    void Steps(const std::vector<std::array<int, 3>>& steps)
    {
        // Writes all 32 steps even for a short list, filling the rest with value 0, duration 6 and
        // multiplier 1, so nothing of an earlier sequence survives. Entries past the 32nd are
        // ignored.
        for (int i = 0; i < 32; ++i) {
            const std::array<int, 3> step = i < static_cast<int>(steps.size()) ? steps[static_cast<size_t>(i)]
                                                                               : std::array<int, 3>{0, 6, 1};
            // Each step takes three controls two apart, and steps are six apart. Step 31 therefore
            // has its value at 40564 and its multiplier at 40568, just below 40570, the first
            // engine's type control.
            SetValue(40378 + 6 * i, step[0]);
            SetValue(40380 + 6 * i, step[1]);
            SetValue(40382 + 6 * i, step[2]);
        }
    }
    std::array<int, 3> Step(int i) { return {Value(40378 + 6 * i), Value(40380 + 6 * i), Value(40382 + 6 * i)}; }
    std::vector<std::array<int, 3>> AllSteps()
    {
        // Reads the steps in order into a plain vector, so that a whole sequence compares with one
        // EXPECT_EQ.
        std::vector<std::array<int, 3>> all;
        for (int i = 0; i < 32; ++i)
            all.push_back(Step(i));
        return all;
    }
};

TEST_F(ExiPages, PageSwitchShowsEachPagesLayers)
{
    // These three libraries are the ones named by the "fn" lines in the table below.
    AddLibrary(4499);
    AddLibrary(16999);
    AddLibrary(19999);
    SetValue(10, 1);
    struct Case {
        int page;
        std::set<int> layers;
        std::vector<std::string> calls;  // library calls and the override layer, in order
    };
    // Layer 69 is in every row, and so are 400 and 3000 from the seed. Pages 40, 49, 67 and -1 add
    // no layer and make no call, which covers numbers without layers of their own. The layer often
    // is the page number plus one, but not dependably: page 18 shows 118 and page 53 shows 4.
    const Case cases[] = {
        {0, {69, 1, 400, 3000}, {"doc 33110"}},
        {16, {69, 17, 400, 3000}, {"doc 33110"}},
        {19, {69, 20, 400, 3000}, {"doc 33110"}},
        {17, {69, 18, 23, 24, 400, 3000}, {"doc 33110"}},
        {18, {69, 118, 400, 3000}, {"fn 4499 103"}},
        {20, {69, 32, 33, 41, 400, 3000}, {"doc 33110"}},
        {57, {69, 48, 49, 57, 400, 3000}, {"doc 33110"}},
        {27, {69, 85, 26, 400, 3000}, {}},
        {28, {69, 86, 400, 3000}, {"macro 135"}},
        {31, {69, 400, 3000}, {"fn 16999 20"}},
        {33, {69, 400, 3000}, {"fn 19999 30", "fn 19999 20"}},
        {38, {69, 400, 3000}, {"fn 19999 27"}},
        {40, {69, 400, 3000}, {}},
        {45, {69, 93, 92, 113, 114, 115, 25, 400, 3000}, {"fn 4499 10", "fn 4499 42"}},
        {49, {69, 400, 3000}, {}},
        {53, {69, 4, 400, 3000}, {"doc 33110"}},
        {58, {69, 7, 400, 3000}, {"doc 33110"}},
        {63, {69, 8, 400, 3000}, {"doc 33110"}},
        {66, {69, 96, 400, 3000}, {"doc 33110", "fn 4499 118"}},
        {67, {69, 400, 3000}, {}},
        {-1, {69, 400, 3000}, {}},
    };
    for (const Case& c : cases) {
        // Page has to run before the trace is read below, since it clears the trace and fills it
        // again.
        EXPECT_EQ(Page(c.page), c.layers) << c.page;
        // Keeps just the three kinds of line that the table lists and drops other trace lines.
        // Comparing vectors checks the order and the number of calls too: page 33 must call 30
        // before 20.
        std::vector<std::string> calls;
        for (const std::string& line : trace)
            if (line.rfind("fn", 0) == 0 || line.rfind("macro", 0) == 0 || line.rfind("doc 33110", 0) == 0)
                calls.push_back(line);
        EXPECT_EQ(calls, c.calls) << c.page;
    }
    // Page 53 hides the engine type controls.
    for (int id : {40005, 40006, 40007, 40008})
        Ensure(id);
    // The page is switched again because the four controls were ensured only after the table had
    // run.
    Page(53);
    for (int id : {40005, 40006, 40007, 40008})
        EXPECT_EQ(callback->controls[id]->m_hidden, 1) << id;
}

TEST_F(ExiPages, OpeningAPageLeavesTheStepSequenceAlone)
{
    // Values run from -40 to 53, durations from 0 to 9 and multipliers from 1 to 4, so smoothing,
    // doubling, halving or pasting would show in the comparison.
    std::vector<std::array<int, 3>> steps;
    for (int i = 0; i < 32; ++i)
        steps.push_back({i * 3 - 40, i % 10, i % 4 + 1});
    Steps(steps);
    callback->vars[300] = 4;
    // Step 4, {-28, 4, 1}, is copied and variable 300 then points at step 9, {-13, 9, 2}. A stray
    // paste would thus change a step visibly instead of writing back what is there.
    panel->Fn(13, 0, 0, 0, 0);  // a step on the clipboard
    callback->vars[300] = 9;
    // Pages 10, 15, 16 and 17 have the same numbers as the selectors for smooth, paste, double and
    // halve. Opening such a page must not run the edit of that number.
    for (int page : {7, 10, 15, 16, 17, 27}) {
        Page(page);
        EXPECT_EQ(AllSteps(), steps) << page;
    }
    // And page 27 keeps its layers shown.
    EXPECT_EQ(Page(27), (std::set<int>{69, 85, 26, 400, 3000}));
}

TEST_F(ExiPages, EnablingByTheControlsValues)
{
    // The common LFO: control 40306 off above wave 11, 40308 at waves 2 and 14.
    for (int id : {40306, 40308})
        Ensure(id);
    // Wave 14 meets both conditions, 2 and 12 one each and 0 neither. Since the controls are off
    // after the first row, the later rows also prove that the panel switches them on again.
    const std::tuple<int, bool, bool> waves[] = {{14, true, true}, {2, false, true}, {12, true, false}, {0, false, false}};
    for (const auto& [wave, first, second] : waves) {
        SetValue(40298, wave);
        panel->Fn(6, 0, 0, 0, 0);
        EXPECT_EQ(Disabled(40306), first) << wave;
        EXPECT_EQ(Disabled(40308), second) << wave;
    }
    // Keyboard tracks: a ramp at its end switches its partner off; the break points stay ordered.
    for (int id : {40338, 40344, 40332, 40334, 40336})
        Ensure(id);
    // The two ramps get opposite signs, so the rows with 100 and -100 test both ends on both
    // controls. The row with 99 follows them and must enable the partners again, one short of the
    // end.
    const std::tuple<int, bool> ramps[] = {{100, true}, {-100, true}, {99, false}, {0, false}};
    for (const auto& [ramp, off] : ramps) {
        SetValue(40340, ramp);
        SetValue(40342, -ramp);
        panel->Fn(7, 0, 0, 0, 0);
        EXPECT_EQ(Disabled(40338), off) << ramp;
        EXPECT_EQ(Disabled(40344), off) << ramp;
    }
    // Each break point is bounded by its neighbours: with 10, 20 and 30 the middle one may move
    // from 10 to 30, the first only up to 20 and the last only down to 20.
    SetValue(40332, 10);
    SetValue(40334, 20);
    SetValue(40336, 30);
    panel->Fn(7, 0, 0, 0, 0);
    // Gives the control's own common block, so the limits are read where the panel wrote them. The
    // pointer is dereferenced unchecked, so the control must have been ensured before.
    auto block = [&](int id) -> VTCommon& { return *callback->controls[id]->GetCommon(-1); };
    EXPECT_EQ(block(40332).m_max, 20);
    EXPECT_EQ(block(40334).m_min, 10);
    EXPECT_EQ(block(40334).m_max, 30);
    EXPECT_EQ(block(40336).m_min, 20);
    // Oscillator displays by engine.
    for (int id : {40075, 40077, 40063, 40069})
        Ensure(id);
    // With type 0 in 40570 and type 4 in 40638, one pair of displays must be off while the other
    // stays on, so disabling everything would fail as well.
    SetValue(40570, 0);
    SetValue(40638, 4);
    panel->Fn(205, 0, 0, 0, 0);
    EXPECT_TRUE(Disabled(40075) && Disabled(40077));
    EXPECT_FALSE(Disabled(40063) || Disabled(40069));
}

TEST_F(ExiPages, SendsFollowTheInsertChain)
{
    const int sends[4] = {40295, 40297, 40245, 40249};
    // The sends start at 1, a number no row expects, so a send the panel fails to address shows up
    // in the first comparison.
    for (int id : sends)
        Ensure(id).Block().m_defaultW = 1;
    // Collects the four addresses in the order of the sends array. The first two sends share one
    // address and the last two another in every row.
    auto addressed = [&]() {
        std::vector<int> w;
        for (int id : sends)
            w.push_back(callback->controls[id]->GetCommon(-1)->m_defaultW);
        return w;
    };
    struct Case {
        int engine, bus, chainAt, output;  // chainAt: the insert whose chain is on, 0 none
        std::vector<int> sends;
    };
    // Where the chain ends at insert n, from 2 up, the first pair gets 4039 + n and the second
    // 4013 + n: insert 6 gives 4045 and 4019. Bus 1 keeps the second rule with 4014 but has 4052
    // for the first pair. Buses 0 and 13 lead to addresses outside both runs, 40705 and 40707 or
    // 40681 and 40683.
    const Case cases[] = {
        {0, 0, 0, 0, {40705, 40705, 40707, 40707}},
        {1, 13, 0, 0, {40681, 40681, 40683, 40683}},
        {0, 1, 0, 0, {4052, 4052, 4014, 4014}},
        {0, 12, 0, 0, {4051, 4051, 4025, 4025}},
        {0, 3, 3, 6, {4045, 4045, 4019, 4019}},   // insert 3 chained to insert 6
        {0, 3, 3, 2, {4042, 4042, 4016, 4016}},   // a chain backwards ends where it is
        {0, 3, 3, 40, {4042, 4042, 4016, 4016}},  // an output past the inserts too
        {1, 11, 11, 0, {4050, 4050, 4024, 4024}}, // insert 11 has no output
    };
    // The chain switches skip 4209 and 4217, so they have to be listed, while the outputs follow
    // one another from 4239: insert 3 has its switch at 4211 and its output at 4241.
    const int chains[11] = {4208, 4210, 4211, 4212, 4213, 4214, 4215, 4216, 4218, 4219, 4220};
    for (const Case& c : cases) {
        // Switches every chain off so that a row has only its own. Outputs are not reset; a
        // leftover one doesn't matter while its chain is off.
        for (int id : chains)
            SetValue(id, 0);
        SetValue(40102, c.engine);
        SetValue(40709, c.bus);
        if (c.chainAt) {
            SetValue(chains[c.chainAt - 1], 1);
            // The outputs end with insert 10. For insert 11 the row sets only the chain switch,
            // and the sends must stay at insert 11.
            if (c.chainAt <= 10)
                SetValue(4239 + c.chainAt - 1, c.output);
        }
        panel->Fn(79, 0, 0, 0, 0);
        EXPECT_EQ(addressed(), c.sends) << c.engine << " " << c.bus;
    }
    // The third setting without an insert effect leaves the sends as they are; above 2 nothing.
    SetValue(40102, 2);
    // Setting 2 takes the insert from 36552 and not from 40709, which still holds 11. With 0
    // there, the addresses of the last row, 4050 and 4024, remain; with 2 they become 4039 + 2 and
    // 4013 + 2.
    SetValue(36552, 0);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(addressed(), (std::vector<int>{4050, 4050, 4024, 4024}));
    SetValue(36552, 2);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(addressed(), (std::vector<int>{4041, 4041, 4015, 4015}));
    SetValue(40102, 3);
    // Bus 0 would give 40705 and 40707 under setting 0, so the unchanged addresses prove that
    // setting 3 was skipped.
    SetValue(40709, 0);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(addressed(), (std::vector<int>{4041, 4041, 4015, 4015}));
}

TEST_F(ExiPages, EngineTemplatesImportOnce)
{
    // Both engines have type 1, yet 45.1 must be imported once: neither the second engine nor the
    // second call may repeat it. Changing one engine to type 6 then adds 45.6 alone.
    SetValue(40570, 1);
    SetValue(40638, 1);
    panel->Fn(42, 0, 0, 0, 0);
    panel->Fn(42, 0, 0, 0, 0);
    SetValue(40638, 6);
    panel->Fn(42, 0, 0, 0, 0);
    EXPECT_EQ(Lines("doc 33107"), (std::vector<std::string>{"doc 33107 45.1", "doc 33107 45.6"}));
    // The effects once, with the page macro after them.
    trace.clear();
    // The whole trace is compared, so the second call may not leave any line, neither the import
    // nor either macro.
    panel->Fn(68, 0, 0, 0, 0);
    panel->Fn(68, 0, 0, 0, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"doc 33107 44.1", "macro 137", "macro 20"}));
}

TEST_F(ExiPages, StepSequencerEdits)
{
    // Smooth: each value in range moves 40 % towards the smoothed one before it.
    Steps({{10, 6, 1}, {20, 6, 1}, {200, 6, 1}, {40, 6, 1}});
    // The first value has none before it and stays 10. Then 20 moves by 0.4 * (10 - 20) to 16. 200
    // is out of range, so it is neither changed nor used as a predecessor, and 40 moves towards
    // 16: 40 - 9.6 = 30.4, stored as 30.
    panel->Fn(10, 0, 0, 0, 0);
    EXPECT_EQ((std::array<int, 4>{Value(40378), Value(40384), Value(40390), Value(40396)}),
              (std::array<int, 4>{10, 16, 200, 30}));
    Steps({{-150, 6, 1}, {-50, 6, 1}, {50, 6, 1}});
    // -150 is out of range, so -50 counts as the first value and stays. 50 then moves by 0.4 *
    // (-50 - 50) to 10.
    panel->Fn(10, 0, 0, 0, 0);
    EXPECT_EQ((std::array<int, 3>{Value(40378), Value(40384), Value(40390)}), (std::array<int, 3>{-150, -50, 10}));
    // Scale by variable 301.
    const std::tuple<int, int, int> scales[] = {{150, 80, 100}, {150, -50, -75}, {50, -3, -1}, {150, 101, 101}};
    // 80 at 150 % would be 120 and is held at 100. -3 at 50 % is -1.5 and is cut towards zero to
    // -1. 101 is already out of range and stays unscaled.
    for (const auto& [s, before, after] : scales) {
        Steps({{before, 6, 1}});
        callback->vars[301] = s;
        panel->Fn(11, 0, 0, 0, 0);
        EXPECT_EQ(Value(40378), after) << s << " " << before;
    }
    // Copy and paste keep all three values; insert at the last step moves nothing.
    std::vector<std::array<int, 3>> steps;
    // Multipliers count from 1 to 32, so every step differs from the others and a move by the
    // wrong distance can't pass. Step 3 gets values of its own to make the copied step easy to
    // recognise.
    for (int i = 0; i < 32; ++i)
        steps.push_back({i, i % 10, i + 1});
    steps[3] = {-50, 4, 3};
    Steps(steps);
    callback->vars[300] = 3;
    panel->Fn(13, 0, 0, 0, 0);
    // Variable 300 names the step for copy, paste, insert and cut alike, so it is moved between
    // the copy and the paste.
    callback->vars[300] = 20;
    panel->Fn(15, 0, 0, 0, 0);
    EXPECT_EQ(Step(20), (std::array<int, 3>{-50, 4, 3}));
    Steps(steps);
    // The clipboard still holds step 3, since Steps rewrites only the controls. At step 31 there
    // is nothing behind to shift, so the insert just overwrites that step.
    callback->vars[300] = 31;
    panel->Fn(12, 0, 0, 0, 0);
    auto inserted = steps;
    inserted[31] = {-50, 4, 3};
    EXPECT_EQ(AllSteps(), inserted);
    Steps(steps);
    // Inserting at 5 moves the old steps 5 to 30 one place down, and the old step 31 drops off the
    // end.
    callback->vars[300] = 5;
    panel->Fn(12, 0, 0, 0, 0);
    EXPECT_EQ(Step(5), (std::array<int, 3>{-50, 4, 3}));
    EXPECT_EQ(Step(6), steps[5]);
    EXPECT_EQ(Step(31), steps[30]);
    // Cut at the last step only copies; elsewhere the later steps move up.
    Steps(steps);
    callback->vars[300] = 31;
    panel->Fn(14, 0, 0, 0, 0);
    EXPECT_EQ(AllSteps(), steps);
    // After a cut the old step 31 moves to 30 and also stays at 31, because nothing comes after it
    // to fill the last place.
    callback->vars[300] = 0;
    panel->Fn(14, 0, 0, 0, 0);
    EXPECT_EQ(Step(0), steps[1]);
    EXPECT_EQ(Step(30), steps[31]);
    EXPECT_EQ(Step(31), steps[31]);
    // Step 0 must still be the one the cut moved there, which shows that 40 is not brought back to
    // the first step.
    callback->vars[300] = 40;
    panel->Fn(15, 0, 0, 0, 0);
    EXPECT_EQ(Step(0), steps[1]) << "a step outside the 32 is no step";
    // Double and halve change every step or none.
    Steps({{0, 9, 17}, {0, 2, 1}});
    // Duration 9 can't go up, and 17 doubled would be 34, above the limit of 32. That one step
    // stops the whole edit, so step 1 keeps duration 2 although it could have been doubled alone.
    panel->Fn(16, 0, 0, 0, 0);
    EXPECT_EQ(Step(1), (std::array<int, 3>{0, 2, 1}));
    Steps({{0, 9, 3}, {0, 8, 1}, {0, 2, 1}, {0, 7, 16}});
    // Durations 8 and 2 have a doubled counterpart, 9 and 4, and keep their multiplier. 9 and 7
    // have none, so their multiplier doubles instead: 3 to 6, and 16 to 32, which is just allowed.
    panel->Fn(16, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<std::array<int, 3>>{Step(0), Step(1), Step(2), Step(3)}),
              (std::vector<std::array<int, 3>>{{0, 9, 6}, {0, 9, 1}, {0, 4, 1}, {0, 7, 32}}));
    Steps({{0, 1, 1}, {0, 9, 4}});
    // Step 0, with duration 1 and multiplier 1, can't be halved either way, so step 1 keeps its
    // multiplier of 4 although that would halve evenly.
    panel->Fn(17, 0, 0, 0, 0);
    EXPECT_EQ(Step(1), (std::array<int, 3>{0, 9, 4}));
    Steps({{0, 9, 1}, {0, 5, 5}, {0, 2, 1}});
    // Durations 9 and 2 go down to 8 and 0. Duration 5 stays and its multiplier is halved as a
    // whole number, 5 to 2.
    panel->Fn(17, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<std::array<int, 3>>{Step(0), Step(1), Step(2)}),
              (std::vector<std::array<int, 3>>{{0, 8, 1}, {0, 5, 2}, {0, 0, 1}}));
    // Clear.
    Steps(steps);
    // Clearing sets only the values to 0: step 7 goes from {7, 7, 8} to {0, 7, 8}.
    panel->Fn(9, 0, 0, 0, 0);
    EXPECT_EQ(Step(7), (std::array<int, 3>{0, steps[7][1], steps[7][2]}));
}

TEST_F(ExiPages, ScaleRangeKeepsScaledStepsInRange)
{
    auto& scale = AddControl(41329);
    Steps({{80, 6, 1}, {-20, 6, 1}, {120, 6, 1}});
    callback->vars[302] = 1;
    callback->vars[301] = 150;
    SetValue(41329, 150);
    // The largest scale that keeps 80 within 100 is 100 * 100 / 80 = 125, and the control's 150 is
    // pulled down to it. -20 alone would allow 500. 120 is out of range already and doesn't count,
    // or the limit would be 83.
    panel->Fn(18, 0, 0, 0, 0);
    EXPECT_EQ(scale.Block().m_max, 125);
    EXPECT_EQ(scale.Block().m_min, 0);
    EXPECT_EQ(Value(41329), 125);
    // With every value 0 no scale can leave the range, so the maximum goes to 10000.
    Steps({});
    panel->Fn(18, 0, 0, 0, 0);
    EXPECT_EQ(scale.Block().m_max, 10000);
    callback->vars[302] = 0;
    // The maximum is spoiled first, so the test sees that the panel writes 10000 again when
    // variable 302 is 0.
    scale.Block().m_max = 5;
    panel->Fn(18, 0, 0, 0, 0);
    EXPECT_EQ(scale.Block().m_max, 10000);
}

TEST_F(ExiPages, ListsAndTables)
{
    // Joins the answer and the buffer in one string, so an entry that is not found must both
    // answer 0 and leave "untouched" in place. No size is passed to GetTextResource, so the buffer
    // has to be big enough for the longest entry.
    auto text = [&](int list, int index) {
        char buffer[64] = "untouched";
        const int found = panel->GetTextResource(list, index, buffer);
        return std::to_string(found) + ":" + buffer;
    };
    // Many rows sit where a list changes its rule. In list 10, index 124 is CC#95 and 125 jumps to
    // CC#102. In list 12, index i is 5 * i - 180 until 73, which is Random. In list 175 the steps
    // are 20 from index 40 and 50 from 65, then 100 from 85, so index 165 is 2000 + 80 * 100 =
    // 10000.
    const std::tuple<int, int, std::string> entries[] = {
        {5, 6, "1:3/4"},          {6, 6, "1:3/4"},            {40, 6, "1:3/4"},
        {16, 7, "1:SGX-2 Premium Piano"}, {51, 7, "1:SGX-1 Premium Piano"},
        {10, 28, "1:MFX Send 2  (CC#91)"}, {10, 29, "1:MIDI CC#00"}, {10, 124, "1:MIDI CC#95"},
        {10, 125, "1:MIDI CC#102"}, {10, 142, "1:MIDI CC#119"},
        {12, 0, "1:-180"},        {12, 36, "1:0"},            {12, 37, "1:+5"},   {12, 73, "1:Random"},
        {15, 0, "1:-100"},        {15, 95, "1:-005"},         {15, 100, "1:000"}, {15, 105, "1:+005"},
        {15, 203, "1:AMS Input S/H"},
        {22, 0, "1:0000 [ms]"},   {22, 25, "1:0050 [ms]"},    {22, 26, "1:0060 [ms]"}, {22, 96, "1:5000 [ms]"},
        {22, 97, "1:KeyOff"},
        {41, 0, "1:Random"},      {41, 1, "1:L001"},          {41, 64, "1:C064"}, {41, 127, "1:R127"},
        {175, 40, "1:500"},       {175, 41, "1:520"},         {175, 65, "1:1.00k"}, {175, 85, "1:2.00k"},
        {175, 86, "1:2.10k"},     {30000, 165, "1:10.00k [Hz]"},
        {42, 17, "1:^640:9884\\d:User 17"}, {43, 0, "1:^637:9884\\d:User Sub 0"},
        {45, 8, "1:Patch.EP-1.klt"}, {58, 40, "1:GM"},        {58, 41, "1:"},     {13, 40, "1:Gate2+Damper"},
        {32, 48, "1:Tempo"},      {23, 26, "1:User Octave Scale 15"},
        // Undefined lists and indexes outside a list answer 0 and leave the buffer.
        {25, 0, "0:untouched"},   {5, 7, "0:untouched"},      {5, -1, "0:untouched"}, {10, 143, "0:untouched"},
    };
    for (const auto& [list, index, expected] : entries)
        EXPECT_EQ(text(list, index), expected) << list << " " << index;
    // A size is the last valid index plus one: list 10 has 143 entries, and above index 142 is
    // found while 143 is not. Undefined lists have size 0.
    const std::pair<int, int> sizes[] = {{1, 3},   {3, 26},   {5, 7},   {8, 17},   {10, 143}, {11, 18},
                                         {12, 74}, {13, 41},  {15, 204}, {16, 9},  {20, 10},  {40000, 10},
                                         {21, 14}, {22, 98},  {23, 27}, {32, 49},  {38, 26},  {41, 128},
                                         {42, 18}, {43, 8},   {44, 4},  {45, 9},   {46, 26},  {49, 20},
                                         {50, 17}, {58, 42},  {175, 166}, {30000, 166}, {25, 0}, {0, 0}};
    for (const auto& [list, size] : sizes)
        EXPECT_EQ(panel->GetTextResourceSize(list), size) << list;
    // Tables.
    const std::tuple<int, int, long> values[] = {
        {24, 0, 144},  {24, 100, 244}, {24, 101, 0}, {24, -1, 0}, {8, 25, 120}, {10, 39, 252}, {11, 8, 265},
        {240, 8, 265}, {129, 59, 244}, {54, 23, 421}, {52, 0, 2}, {52, 999, 2}, {58, 7, 1},  {59, -4, 1},
        {12, 0, 0},    {99, 0, 0},
    };
    // Table 24 is 144 plus the index up to 100, and indexes outside it answer 0. Tables 52, 58 and
    // 59 give one value for whatever index is asked here, even 999 or -4. Text lists and tables
    // are numbered apart: list 12 has 74 entries, table 12 none.
    for (const auto& [table, index, value] : values)
        EXPECT_EQ(panel->GetTableResource(table, index), value) << table << " " << index;
    const std::pair<int, int> tableSizes[] = {{24, 101}, {10, 40}, {128, 21}, {129, 60}, {52, 1}, {58, 1},
                                              {12, 0},   {14, 0},  {57, 0},   {99, 0}};
    for (const auto& [table, size] : tableSizes)
        EXPECT_EQ(panel->GetTableResourceSize(table), size) << table;
}

TEST_F(ExiPages, ChildLinksMoveTheBar)
{
    tvtest::BankWindow window;
    window.undefined = {5};
    // The answer holds a reference to the local window, so it is only good while this test body
    // runs.
    setAnswer = [&](int message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == 33162)
            return reinterpret_cast<LRESULT>(&window);
        return std::nullopt;
    };
    // An arpeggio pattern: the bar goes to the pattern editor and the hub's mode to 4.
    EXPECT_EQ(panel->PrepareToEditChild(10002, 3), 1);
    // The first line carries the new mode, 4, as its second argument. In the second line that
    // argument fits the bank's identifier less 9999: 3 for 10002 here, and 4 for 10003 in the
    // label test below.
    EXPECT_EQ(Lines("fn 1294"), (std::vector<std::string>{"fn 1294 4 (0,4,0,1)", "fn 1294 0 (6,3,0,0)",
                                                          "fn 1294 0 (6,0,0,0)"}));
    EXPECT_EQ(callback->values[&mode->Block()], 4);
    // A program of bank C: the program mode, the program editor's bank controls.
    trace.clear();
    // The panel writes the bank into controls of editor 9902, not its own, so they are registered
    // under that editor. Counting from 9903 as 0, bank 9905 is 2, the value both controls must
    // get.
    otherEditors[{9902, 4536}] = &Ensure(4536);
    otherEditors[{9902, 44536}] = &Ensure(44536);
    EXPECT_EQ(panel->PrepareToEditChild(9905, 3), 1);
    EXPECT_EQ(Lines("fn 1294"), (std::vector<std::string>{"fn 1294 4 (0,2,0,1)", "fn 1294 0 (0,0,1,0)", "fn 1294 0"}));
    EXPECT_EQ(Value(4536), 2);
    EXPECT_EQ(Value(44536), 2);
    EXPECT_EQ(callback->values[&mode->Block()], 2);
    // An undefined patch, another kind of bank, outside a set: not taken.
    trace.clear();
    // All three refusals are checked against one trace: the bar may not have moved before the
    // child was turned down.
    EXPECT_EQ(panel->PrepareToEditChild(9905, 5), 0);
    EXPECT_EQ(panel->PrepareToEditChild(9888, 3), 0);
    callback->inSet = false;
    EXPECT_EQ(panel->PrepareToEditChild(10002, 3), 0);
    EXPECT_TRUE(Lines("fn 1294").empty());
    callback->inSet = true;
    // After the child opened, the pattern editor sends its pattern.
    tvtest::RecordingCallback::Document patternEditor;
    patternEditor.recording = true;
    setAnswer = [&](int message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == 33197 && wParam == 10000)
            return reinterpret_cast<LRESULT>(&patternEditor);
        return std::nullopt;
    };
    // Only the arpeggio bank 10001 is taken here; the program bank 9903 answers 0. The count of
    // one message below therefore also shows that the refused call sent nothing.
    EXPECT_EQ(panel->PostEditChild(9903, 0), 0);
    EXPECT_EQ(panel->PostEditChild(10001, 0), 1);
    ASSERT_EQ(patternEditor.sent.size(), 1u);
    EXPECT_EQ(std::get<0>(patternEditor.sent[0]), 33243u);
}

TEST_F(ExiPages, LabelsLinkingAChildReachTheLibrary)
{
    tvtest::BankWindow window;
    tvtest::RecordingCallback::Document patternEditor;
    patternEditor.recording = true;
    int childRecords = 0;
    // Answers the window and the pattern editor, and counts the records with code 86 by which a
    // child is opened. lParam is read as a Message only after the message number has matched,
    // since for other messages it may be something else.
    setAnswer = [&](int message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == 33162)
            return reinterpret_cast<LRESULT>(&window);
        if (message == 33197 && wParam == 10000)
            return reinterpret_cast<LRESULT>(&patternEditor);
        if (message == 0x8000 && reinterpret_cast<const Message*>(lParam)->m_code == 86)
            return ++childRecords, 1;
        return std::nullopt;
    };
    // The host has to be in the callback's array for LinkToCombi to reach the panel. The array
    // gets a bare pointer, so it is emptied again at the end of the test.
    callback->array.Add(host.get());
    // An arpeggio pattern: the library takes it, the set opens it, the pattern goes out.
    char pattern[] = "Pattern ^7:10003";
    EXPECT_EQ(callback->LinkToCombi(pattern, 0), 1);
    EXPECT_EQ(Lines("fn 1294"), (std::vector<std::string>{"fn 1294 4 (0,4,0,1)", "fn 1294 0 (6,4,0,0)",
                                                          "fn 1294 0 (6,0,0,0)"}));
    EXPECT_EQ(childRecords, 1);
    ASSERT_EQ(patternEditor.sent.size(), 1u);
    EXPECT_EQ(std::get<0>(patternEditor.sent[0]), 33243u);
    // A program: the bar goes to the program mode.
    trace.clear();
    char program[] = "Program ^12:9910";
    EXPECT_EQ(callback->LinkToCombi(program, 0), 1);
    EXPECT_EQ(Lines("fn 1294").front(), "fn 1294 4 (0,2,0,1)");
    EXPECT_EQ(childRecords, 2);
    // A child no library takes opens nothing, as before.
    trace.clear();
    char combination[] = "Combination ^1:9888";
    // The count of child records must stay at 2: when the library answers 0, no open request may
    // follow.
    EXPECT_EQ(callback->LinkToCombi(combination, 0), 0);
    EXPECT_EQ(childRecords, 2);
    EXPECT_TRUE(Lines("fn 1294").empty());
    callback->array.RemoveAll();
}

}  // namespace
