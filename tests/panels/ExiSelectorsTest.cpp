// PanelEXi's dispatcher in the program editor of a set: values, engine pages and their layers,
// engine selection and levels, SGX-1 access, program banks, the enable test, the switch to the
// HD-1 template and the panel's start-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/panels/ExiHost.h"

namespace {

using ExiSelectors = tvtest::ExiHost;

// The unknown selectors get four different non-zero arguments, so an answer of 0 can't be one of
// them handed back. The empty trace shows that neither these nor the two fixed answers reach the
// host.
TEST_F(ExiSelectors, PlainValuesAndPatchBytes)
{
    EXPECT_EQ(panel->Fn(56, 0, 0, 0, 0), 3);
    EXPECT_EQ(panel->Fn(40, 0, 0, 0, 0), 1);
    for (int unknown : {28, 34, 41, 60, 150, 212, -1})
        EXPECT_EQ(panel->Fn(unknown, 1, 2, 3, 4), 0) << unknown;
    EXPECT_TRUE(trace.empty());

    // Words are stored low byte first: 0xC5 at 100 and 0x12 at 101 read as 0x12C5, and 0x1234 is
    // written as 0x34, then 0x12. The byte read must give 0xC5, not a negative number.
    SetParameter(100, 0xC5);
    SetParameter(101, 0x12);
    EXPECT_EQ(panel->Fn(201, 100, 0, 0, 0), 0xC5);
    EXPECT_EQ(panel->Fn(203, 100, 0, 0, 0), 0x12C5);
    panel->Fn(204, 200, 0x1234, 0, 0);
    EXPECT_EQ(patch[200], 0x34);
    EXPECT_EQ(patch[201], 0x12);
    panel->Fn(202, 300, 0x7E, 0, 0);
    EXPECT_EQ(patch[300], 0x7E);
    // Parameter numbers of earlier data generations.
    const std::tuple<int, long, long> translations[] = {
        {19, 100, 100},   {19, 2811, 2851},  {19, 2812, 2854}, {19, 3599, 3903}, {19, 4386, 2876},
        {19, 4410, 4446}, {46, 1291, 1291},  {46, 1292, 1298}, {46, 2676, 2712}, {46, 4917, 4953},
        {46, 4918, 4918},
    };
    // Most rows lie on either side of a shift. For selector 19 the offset is 40 at 2811 and 42 at
    // 2812. For selector 46 it starts at 1292 with 6, is 36 at 2676 and still 36 at 4917, and is
    // gone at 4918.
    for (const auto& [selector, a, result] : translations)
        EXPECT_EQ(panel->Fn(selector, a, 0, 0, 0), result) << selector << " " << a;
}

TEST_F(ExiSelectors, EnginePagesShowTheirLayers)
{
    // One row for each selector: the control that picks the page, the layer of its page 0, and the
    // two modes with the pair of controls each of them enables.
    struct Row {
        int selector, control, base;
        int modes[2];
        int pairs[2][2];
    };
    const Row rows[] = {
        {1, 40590, 33, {40708, 40710}, {{40716, 41463}, {40718, 41464}}},
        {2, 40614, 41, {40724, 40726}, {{40732, 41472}, {40734, 41473}}},
        {3, 40658, 49, {40740, 40742}, {{40748, 41397}, {40750, 41399}}},
        {4, 40682, 57, {40756, 40758}, {{40764, 41417}, {40766, 41419}}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < 2; ++i)
            for (int id : row.pairs[i])
                Ensure(id);
        SetValue(row.control, 2);
        // Each selector owns seven layers from its base. The first and the last are seeded and
        // must go, while 900 belongs to none and must stay. For selector 1, page 2 leaves layer
        // 35.
        callback->shownLayers = {row.base, row.base + 6, 900};
        panel->Fn(row.selector, 0, 0, 0, 0);
        EXPECT_EQ(callback->shownLayers, (std::set<int>{row.base + 2, 900})) << row.selector;
        // Page 6: the first of a pair is off while its mode is non-zero, the second unless 1.
        SetValue(row.control, 6);
        // Opposite modes are used, so the two pairs must come out mirrored: mode 0 leaves the
        // first control on, mode 1 the second.
        SetValue(row.modes[0], 0);
        SetValue(row.modes[1], 1);
        panel->Fn(row.selector, 0, 0, 0, 0);
        EXPECT_TRUE(callback->shownLayers.count(row.base + 6)) << row.selector;
        EXPECT_FALSE(Disabled(row.pairs[0][0])) << row.selector;
        EXPECT_TRUE(Disabled(row.pairs[0][1])) << row.selector;
        EXPECT_TRUE(Disabled(row.pairs[1][0])) << row.selector;
        EXPECT_FALSE(Disabled(row.pairs[1][1])) << row.selector;
        // A hidden selector control leaves the layers alone.
        callback->controls[row.control]->SetHide(1);
        // The control still says page 6, so if the panel ignored its being hidden, the base layer
        // would be replaced by base + 6.
        callback->shownLayers = {row.base};
        panel->Fn(row.selector, 0, 0, 0, 0);
        EXPECT_EQ(callback->shownLayers, (std::set<int>{row.base})) << row.selector;
    }
}

TEST_F(ExiSelectors, EngineSelectionAndLevels)
{
    // Initialize set the engine bases.
    EXPECT_EQ(callback->vars[200], 2902);
    EXPECT_EQ(callback->vars[201], 2902);
    EXPECT_EQ(callback->vars[202], 3954);
    // Selector 57 switches the engine and answers the state it replaced, packed as engine number
    // times 65536 plus base. Engine 0 with base 2902 is simply 2902, and engine 1 is 65536 + 3954.
    // Selector 58 takes such a number back and restores both variables.
    const long saved = panel->Fn(57, 0, 1, 0, 0);
    EXPECT_EQ(saved, 2902);
    EXPECT_EQ(callback->vars[200], 3954);
    EXPECT_EQ(callback->vars[203], 1);
    EXPECT_EQ(panel->Fn(57, 0, 0, 0, 0), (1L << 16) | 3954);
    panel->Fn(58, 0, (1L << 16) | 3954, 0, 0);
    EXPECT_EQ(callback->vars[200], 3954);
    EXPECT_EQ(callback->vars[203], 1);

    // The level control for each engine type, indexed by the type. Entry 0 only fills the place of
    // "no engine" and is not used.
    const int levels[9] = {0, 21000, 20000, 23080, 28080, 27000, 35178, 38019, 38110};
    for (int engine = 0; engine < 2; ++engine)
        for (int type = 0; type <= 8; ++type) {
            SetValue(engine ? 40638 : 40570, type);
            // The other engine is selected first, so selector 44 has to switch by itself. It
            // leaves its engine selected, as the checks on variables 203 and 200 show.
            panel->Fn(47, 0, 1 - engine, 0, 0);
            if (type == 0) {
                EXPECT_EQ(panel->Fn(44, engine, 0, 0, 0), 0);
                EXPECT_EQ(callback->vars[203], 1 - engine) << "no engine selects nothing";
                continue;
            }
            SetValue(levels[type], 40 + type);
            // Values from 41 to 48 differ by type, so reading the level of a wrong type would be
            // noticed.
            EXPECT_EQ(panel->Fn(44, engine, 0, 0, 0), 40 + type) << engine << " " << type;
            EXPECT_EQ(callback->vars[203], engine);
            EXPECT_EQ(callback->vars[200], engine ? 3954 : 2902);
            panel->Fn(45, engine, 99, 0, 0);
            EXPECT_EQ(Value(levels[type]), 99);
        }
}

TEST_F(ExiSelectors, Sgx1ControlsReadWithTheirEngineSelected)
{
    // The three controls hold different values, so each answer tells which control was read.
    // Engine 2 has type 7, SGX-1, while engine 0 is the one in use.
    SetValue(40574, 11);
    SetValue(40642, 22);
    SetValue(38700, 33);
    SetValue(40570, 1);
    SetValue(40638, 7);
    callback->vars[203] = 0;
    // Engine select 0 (AL-1): the first engine's control; 1 (SGX-1): control 38700.
    EXPECT_EQ(panel->Fn(26, 0, 0, 0, 0), 11);
    SetValue(40102, 1);
    EXPECT_EQ(panel->Fn(26, 0, 0, 0, 0), 33);
    EXPECT_EQ(callback->vars[203], 0) << "the engine in use comes back";
    // The write goes to 38700 only while the second engine is SGX-1. After its type becomes 2 the
    // same call writes 40642, the second engine's ordinary control.
    panel->Fn(27, 0, 44, 0, 0);
    EXPECT_EQ(Value(38700), 44);
    EXPECT_EQ(Value(40642), 22);
    SetValue(40638, 2);
    panel->Fn(27, 0, 55, 0, 0);
    EXPECT_EQ(Value(40642), 55);
    // 83 to 86: control 38702; an engine that is not SGX-1 asks the device (macro 11).
    SetValue(38702, 66);
    // Now only EXi1 is SGX-1. Selectors 83 and 84 read and write for EXi1, 85 and 86 for EXi2. So
    // 85 must pass its four arguments on to the macro in order, and 86 must leave 38702 alone.
    SetValue(40570, 7);
    EXPECT_EQ(panel->Fn(83, 0, 0, 0, 0), 66);
    trace.clear();
    EXPECT_EQ(panel->Fn(85, 1, 2, 3, 4), 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"macro 11 (1,2,3,4)"}));
    panel->Fn(84, 0, 77, 0, 0);
    EXPECT_EQ(Value(38702), 77);
    panel->Fn(86, 0, 88, 0, 0);
    EXPECT_EQ(Value(38702), 77) << "EXi2 is not SGX-1";

    // 207 to 211: EXi1's engine control 40005, EXi2's 40008.
    SetValue(40005, 7);
    SetParameter(2904, 0xC5);
    EXPECT_EQ(panel->Fn(207, 10, 0, 0, 0), 0x45);
    panel->Fn(208, 10, 0x12, 0, 0);
    EXPECT_EQ(patch[2904], 0x92);
    // With another type in 40008 the number is used as it is and the whole byte is read and
    // written.
    SetValue(40008, 1);
    SetParameter(10, 0x33);
    EXPECT_EQ(panel->Fn(210, 10, 0, 0, 0), 0x33);
    panel->Fn(211, 10, 0x21, 0, 0);
    EXPECT_EQ(patch[10], 0x21);
}

TEST_F(ExiSelectors, ProgramBanks)
{
    long variable0 = 42;
    // The answer refers to variable0, so assigning to it later changes what the set replies
    // without a new handler.
    setAnswer = [&](int message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == 33114 && wParam == 0)
            return variable0;
        return std::nullopt;
    };
    EXPECT_EQ(panel->Fn(29, 0, 0, 0, 0), 42);
    EXPECT_EQ(panel->Fn(32, 0, 0, 0, 0), 9925);
    // Bank index 42 gives -1 for selector 72, and selector 73 then disables 44527. Index 20 gives
    // 10435 and enables it again.
    EXPECT_EQ(panel->Fn(72, 0, 0, 0, 0), -1);
    Ensure(44527);
    panel->Fn(73, 0, 0, 0, 0);
    EXPECT_TRUE(Disabled(44527));
    variable0 = 20;
    EXPECT_EQ(panel->Fn(72, 0, 0, 0, 0), 10435);
    panel->Fn(73, 0, 0, 0, 0);
    EXPECT_FALSE(Disabled(44527));
    // Out-of-range indexes, from the set or the caller, change nothing.
    for (long bad : {51L, 1000L, -1L, -7L}) {
        // The last good index was 20, so selector 29 keeps answering 20 and 32 keeps 10435,
        // whether the bad index comes from the set or through selector 30.
        variable0 = bad;
        trace.clear();
        EXPECT_EQ(panel->Fn(29, 0, 0, 0, 0), 20) << bad;
        panel->Fn(30, 0, bad, 0, 0);
        EXPECT_TRUE(Lines("set 33115").empty()) << bad;
        EXPECT_EQ(panel->Fn(32, 0, 0, 0, 0), 10435) << bad;
    }
    // A good one is stored in the set and its window shown with its title.
    variable0 = 0;
    auto& title = AddControl(44528);
    // Only the window calls of this one switch are compared. They are also ordered: the old window
    // 9903 is hidden before 9924 is moved, sized, brought to the front, shown and selected.
    callback->grp.clear();
    panel->Fn(30, 0, 41, 0, 0);
    EXPECT_EQ(Lines("set 33115"), (std::vector<std::string>{"set 33115 0 41"}));
    EXPECT_EQ(callback->grp, (std::vector<std::string>{"hide 9903", "move 9924 9,50", "size 9924 737,503",
                                                       "front 9924", "show 9924", "select 9924"}));
    (void)title;
    // Outside a set 29 answers 0.
    callback->inSet = false;
    EXPECT_EQ(panel->Fn(29, 0, 0, 0, 0), 0);
}

TEST_F(ExiSelectors, ControlEnableTestByEngine)
{
    // The argument has the engine in its high byte and the wanted type in its low byte: 0x103 asks
    // whether engine 1 has type 3. High byte 0 asks nothing and passes, while 3 is no engine and
    // fails.
    SetValue(40570, 3);
    SetValue(40638, 5);
    const std::pair<long, long> cases[] = {
        {0x103, 1}, {0x104, 0}, {0x205, 1}, {0x203, 0}, {0x303, 0}, {0x000, 1}, {0x007, 1},
    };
    for (const auto& [b, result] : cases)
        EXPECT_EQ(panel->Fn(110, 0, b, 0, 0), result) << std::hex << b;
    // The same 0x104 was refused above, so the pass comes from the other instrument identifier
    // alone.
    synth.m_instrumentId = 9887;
    EXPECT_EQ(panel->Fn(110, 0, 0x104, 0, 0), 1);
}

TEST_F(ExiSelectors, SwitchToTheHD1TemplateByProgramType)
{
    // The low three bits of parameter 2552 tell the program type: 3 EXi, else HD-1.
    const std::pair<int, bool> cases[] = {{3, false}, {0x0B, false}, {7, true}, {0, true}, {2, true}};
    for (const auto& [type, switches] : cases) {
        trace.clear();
        // The data type is wiped for each case, so the name checked below was written by this
        // call. 0x0B counts as EXi because its low three bits are 3.
        std::memset(synth.m_dataType, 0, sizeof synth.m_dataType);
        SetParameter(2552, type);
        EXPECT_EQ(panel->Fn(49, 0, 0, 0, 0), switches ? 1 : 0) << type;
        EXPECT_STREQ(synth.m_dataType, switches ? "HD-1" : "EXi") << type;
        EXPECT_EQ(Lines("doc 33173").size(), switches ? 1u : 0u) << type;
    }
    EXPECT_EQ(Lines("doc 33173"), (std::vector<std::string>{"doc 33173 Nautilus/Program HD-1.klt"}));
    // The editor takes the identifier of the set's first HD-1 bank as its second one.
    callback->set.Add(9903, 1, 5675);
    // The first bank is marked EXi and the second HD-1, so the identifier 9905 proves that the
    // choice goes by data type, not by position in the set.
    std::strcpy(callback->set.File(9903)->m_pShdr->m_dataType, "EXi");
    callback->set.Add(9905, 1, 5675);
    std::strcpy(callback->set.File(9905)->m_pShdr->m_dataType, "HD-1");
    panel->Fn(49, 0, 0, 0, 0);
    EXPECT_EQ(synth.m_secondId, 9905);
    // Only the program editor switches.
    synth.m_instrumentId = 9887;
    // Parameter 2552 still holds 2, which did switch above, so nothing but the instrument
    // identifier prevents it now.
    std::memset(synth.m_dataType, 0, sizeof synth.m_dataType);
    trace.clear();
    EXPECT_EQ(panel->Fn(49, 0, 0, 0, 0), 0);
    EXPECT_STREQ(synth.m_dataType, "");
    EXPECT_TRUE(trace.empty());
}

TEST_F(ExiSelectors, StartupRunsItsStepsInOrder)
{
    for (int id : {4499, 19999, 24999, 35999})
        AddLibrary(id);
    // Type 3 keeps the panel from switching to the HD-1 template, which would end the start-up
    // early.
    SetParameter(2552, 3);
    // Variable 301 is the step scale in percent. An odd value is put in so that the reset to 100
    // shows.
    callback->vars[301] = 7;
    trace.clear();
    panel->Fn(74, 0, 0, 0, 0);
    EXPECT_EQ(callback->vars[301], 100);
    std::vector<std::string> steps;
    // The bank registrations are left out because they are compared on their own below. The "doc
    // 33110" lines are dropped without being checked.
    for (const std::string& line : trace)
        if (line.rfind("set 33157", 0) != 0 && line.rfind("doc 33110", 0) != 0)
            steps.push_back(line);
    const std::vector<std::string> expected = {
        "doc 33200",                                   // in-place editing on
        "doc 33107 44.0",                              // Patch.Common.klt
        "fn 4499 48",          "macro 20",             // an EXi program: 64 runs 61, 62 and 63
        "fn 1294 8 (0,1,0,0)", "fn 1294 7",            "fn 1294 3",
        "macro 175",                                   // no macro 137 in this instrument
        "fn 19999 38",         "fn 19999 37",          "fn 19999 37 (1,0,0,0)",
        "fn 19999 37 (2,0,0,0)", "fn 19999 37 (3,0,0,0)",
    };
    EXPECT_EQ(steps, expected);
    // The program editor takes the 31 program banks.
    const auto registered = Lines("set 33157");
    ASSERT_EQ(registered.size(), 31u);
    EXPECT_EQ(registered.front(), "set 33157 " + std::to_string(9902L << 16 | 9903) + " 40767");
    EXPECT_EQ(registered.back(), "set 33157 " + std::to_string(9902L << 16 | 9933) + " 40767");
    EXPECT_EQ(callback->vars[203], 0);

    // An HD-1 program switches and does nothing else.
    SetParameter(2552, 0);
    trace.clear();
    panel->Fn(74, 0, 0, 0, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"doc 33173 Nautilus/Program HD-1.klt"}));
}

TEST_F(ExiSelectors, SetOnlyControlsHideInASet)
{
    for (int id : {41016, 40140, 40141, 41191})
        Ensure(id);
    // The run outside a set comes first, while the controls are still shown, so it can tell "left
    // alone" from "hidden".
    callback->inSet = false;
    panel->Fn(5, 0, 0, 0, 0);
    EXPECT_EQ(callback->controls[41016]->m_hidden, 0);
    callback->inSet = true;
    panel->Fn(5, 0, 0, 0, 0);
    for (int id : {41016, 40140, 40141, 41191})
        EXPECT_EQ(callback->controls[id]->m_hidden, 1) << id;
}

TEST_F(ExiSelectors, SelfTestWalksTheEnginePages)
{
    trace.clear();
    panel->Fn(66, 0, 0, 0, 0);
    // The device is put in program mode first, on channel 1 whatever the instrument's.
    ASSERT_FALSE(callback->sends.empty());
    EXPECT_EQ(callback->sends.front(), (std::vector<unsigned char>{0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x4E, 0x02, 0xF7}));
    const auto layers = Lines("test layer");
    // The 30 layers are the four groups of seven used by selectors 1 to 4, plus 32 and 48, each of
    // which comes before its two groups. The second and third entries, 33 and 41, show that two
    // groups are walked side by side.
    ASSERT_EQ(layers.size(), 30u);
    EXPECT_EQ(layers.front(), "test layer 32");
    EXPECT_EQ(layers[1], "test layer 33");
    EXPECT_EQ(layers[2], "test layer 41");
    EXPECT_EQ(layers[15], "test layer 48");
    EXPECT_EQ(layers.back(), "test layer 63");
    // Seven engine types, each over the four selectors' seven pages: 44 controls a type.
    const auto controls = Lines("test control");
    // All seven types must give the full 44 controls, 308 in all, so a page left out for one type
    // breaks the count.
    ASSERT_EQ(controls.size(), 7u * 44u);
    EXPECT_EQ(controls.front(), "test control 40592");
    EXPECT_EQ(controls.back(), "test control 41419");
    EXPECT_EQ(trace.back(), "test end");
    // Variable 20 holds the current page, and the walk ends on page 57.
    EXPECT_EQ(callback->vars[20], 57);
}

}  // namespace
