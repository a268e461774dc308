// PanelHD1's dispatcher in the program editor of a set: patch bytes and the two translations of
// the version-3 layout, the set's program banks, child links, the start-up, and the object in a
// combination editor.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/panels/ExiHost.h"

namespace {

using Hd1Selectors = tvtest::Hd1Host;

TEST_F(Hd1Selectors, PatchBytesAndTranslations)
{
    EXPECT_EQ(panel->Fn(115, 0, 0, 0, 0), 3);
    for (int unknown : {35, 43, 87, 150, 205, -1})
        EXPECT_EQ(panel->Fn(unknown, 1, 2, 3, 4), 0) << unknown;
    EXPECT_TRUE(trace.empty());
    SetParameter(100, 0xC5);
    SetParameter(101, 0x12);
    EXPECT_EQ(panel->Fn(201, 100, 0, 0, 0), 0xC5);
    EXPECT_EQ(panel->Fn(203, 100, 0, 0, 0) & 0xFF, panel->Fn(201, 100, 0, 0, 0));
    EXPECT_EQ(panel->Fn(203, 100, 0, 0, 0), 0x12C5);
    panel->Fn(204, 200, 0x1234, 0, 0);
    EXPECT_EQ(patch[200], 0x34);
    EXPECT_EQ(patch[201], 0x12);

    // Table A (19): each range's first and last number.
    const std::pair<long, long> parameters[] = {
        {0, 0},       {1291, 1291}, {1292, 1304}, {2675, 2687}, {2676, 2718}, {2755, 2797}, {2756, 2822},
        {2765, 2843}, {2768, 2848}, {3005, 3085}, {3006, 3092}, {3020, 3112}, {3044, 3160}, {3053, 3181},
        {3056, 3186}, {3293, 3423}, {3294, 3430}, {3307, 3443}, {3308, 3086}, {3313, 3091}, {3314, 3106},
        {3319, 3111}, {3320, 3424}, {3326, 3444}, {3331, 3449}, {3332, 3332},
    };
    for (const auto& [a, translated] : parameters)
        EXPECT_EQ(panel->Fn(19, a, 0, 0, 0), translated) << a;
    // Table B (95): zone records of 22 bytes, parameters 0 and 1 at their start, 2 to 5 at 18 on.
    const std::pair<long, long> addresses[] = {
        {1291, 1291}, {1292, 1286}, {2773, 2767}, {2774, 2768}, {2775, 2769}, {2776, 2786}, {2779, 2789},
        {2780, 2790}, {2821, 2943}, {2822, 2944}, {3111, 3233}, {3112, 3234}, {3113, 3235}, {3114, 3252},
        {3159, 3409}, {3160, 3410}, {3448, 3698}, {3449, 3449},
    };
    for (const auto& [a, translated] : addresses)
        EXPECT_EQ(panel->Fn(95, a, 0, 0, 0), translated) << a;
    // 93 and 94 read and write through table B.
    panel->Fn(94, 2776, 0x55, 0, 0);
    EXPECT_EQ(patch[2786], 0x55);
    EXPECT_EQ(panel->Fn(93, 2776, 0, 0, 0), 0x55);
}

TEST_F(Hd1Selectors, ProgramBanksOfTheSet)
{
    Ensure(4527);
    long setIndex = 0;
    setAnswer = [&](int message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == 33114)
            return setIndex;
        return std::nullopt;
    };
    struct Case {
        long index, bank, title;
    };
    // The set's variable 0 gives the bank; 72 is -1 for the GM and g banks, which 73 disables.
    const Case cases[] = {{0, 9903, 9903}, {19, 9922, 9922}, {20, 10435, 10435}, {39, 10454, 10454},
                          {40, 9923, -1},  {49, 9932, -1},   {50, 9933, -1}};
    for (const Case& c : cases) {
        setIndex = c.index;
        EXPECT_EQ(panel->Fn(29, 0, 0, 0, 0), c.index);
        EXPECT_EQ(panel->Fn(32, 0, 0, 0, 0), c.bank) << c.index;
        EXPECT_EQ(panel->Fn(72, 0, 0, 0, 0), c.title) << c.index;
        panel->Fn(73, 0, 0, 0, 0);
        EXPECT_EQ(Disabled(4527), c.title < 0) << c.index;
    }
    // A value outside the table from the set or from b is not taken (the bank stays the last).
    for (long outside : {51L, -1L, 1000L}) {
        setIndex = outside;
        EXPECT_EQ(panel->Fn(29, 0, 0, 0, 0), 50) << outside;
    }
    setIndex = 3;
    trace.clear();
    callback->grp.clear();
    panel->Fn(30, 0, 51, 0, 0);
    EXPECT_EQ(panel->Fn(32, 0, 0, 0, 0), 9906);
    EXPECT_TRUE(Lines("set 33115").empty());
    panel->Fn(30, 0, -1, 0, 0);
    EXPECT_TRUE(Lines("set 33115").empty());
    // A bank within the table: the old one's window hides, the new one's comes forward.
    callback->grp.clear();
    panel->Fn(30, 0, 21, 0, 0);
    EXPECT_EQ(Lines("set 33115"), (std::vector<std::string>{"set 33115 0 21"}));
    EXPECT_EQ(callback->grp.front(), "hide 9906");
    EXPECT_EQ(callback->grp.back(), "select 10436");
}

TEST_F(Hd1Selectors, ChildLinksOpenOnlyWhatTheBankHolds)
{
    tvtest::BankWindow window;
    window.undefined = {5};
    tvtest::TracingDocument kits{trace};
    setAnswer = [&](int message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == 33162)
            return reinterpret_cast<LRESULT>(&window);
        if (message == 33197 && wParam >= 9937)
            return reinterpret_cast<LRESULT>(&kits);
        return std::nullopt;
    };
    callback->set.Add(9905, 128, 8);
    callback->set.Add(9940, 32, 8);
    callback->set.Add(9955, 16, 8);
    callback->set.Add(10002, 64, 8);
    otherEditors[{9902, 4536}] = &Ensure(4536);
    struct Case {
        int driver, index;
        bool taken;
        std::vector<std::string> bar;
    };
    const Case cases[] = {
        {9940, 3, true, {"fn 1294 0 (5,0,0,0)"}},
        {9955, 15, true, {"fn 1294 0 (4,0,0,0)"}},
        {10002, 3, true, {"fn 1294 4 (0,4,0,1)", "fn 1294 0 (6,3,0,0)", "fn 1294 0 (6,0,0,0)"}},
        {9905, 127, true, {"fn 1294 4 (0,2,0,1)", "fn 1294 0 (0,0,1,0)", "fn 1294 0"}},
        // Past the bank's count: refused whatever the defined test says.
        {9940, 32, false, {}},
        {9955, 200, false, {}},
        {9905, 128, false, {}},
        {10002, 64, false, {}},
        // Undefined, a bank the set does not hold, another kind of identifier.
        {9905, 5, false, {}},
        {9941, 0, false, {}},
        {9888, 3, false, {}},
    };
    for (const Case& c : cases) {
        trace.clear();
        SetValue(*mode, 0);
        EXPECT_EQ(panel->PrepareToEditChild(c.driver, c.index), c.taken ? 1 : 0) << c.driver << "/" << c.index;
        EXPECT_EQ(Lines("fn 1294"), c.bar) << c.driver << "/" << c.index;
        if (c.taken)
            EXPECT_EQ(callback->values[&mode->Block()], c.driver <= 9932 ? 2 : 4) << c.driver;
        else
            EXPECT_EQ(callback->values[&mode->Block()], 0) << c.driver;
    }
    EXPECT_EQ(Value(4536), 2);
    callback->inSet = false;
    EXPECT_EQ(panel->PrepareToEditChild(9940, 3), 0);

    // After the child was edited, its list editor sends it.
    callback->inSet = true;
    std::vector<int> asked;
    setAnswer = [&](int message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == 33197) {
            asked.push_back(static_cast<int>(wParam));
            return reinterpret_cast<LRESULT>(&kits);
        }
        return std::nullopt;
    };
    trace.clear();
    for (int driver : {9937, 9951, 9953, 10459, 10001, 9903})
        panel->PostEditChild(driver, 0);
    EXPECT_EQ(asked, (std::vector<int>{9936, 9936, 9952, 9952, 10000}));
    EXPECT_EQ(Lines("bank 33243").size(), 5u);
}

TEST_F(Hd1Selectors, StartUpRegistersTheBanksAndRunsThePages)
{
    auto& startup = AddLibrary(4499);
    (void)startup;
    // An EXi program: the switch alone.
    SetParameter(2552, 3);
    panel->Fn(74, 0, 0, 0, 0);
    EXPECT_EQ(Lines("doc 33173"), (std::vector<std::string>{"doc 33173 Nautilus/Program.klt"}));
    EXPECT_TRUE(Lines("doc 33107").empty());
    // An HD-1 program: the common sub-template, the banks registered to this editor.
    trace.clear();
    SetParameter(2552, 7);
    panel->Fn(74, 0, 0, 0, 0);
    EXPECT_TRUE(Lines("doc 33173").empty());
    EXPECT_EQ(Lines("doc 33107"), (std::vector<std::string>{"doc 33107 36.0"}));
    EXPECT_EQ(Lines("fn 4499"), (std::vector<std::string>{"fn 4499 48"}));
    const std::vector<std::string> registered = Lines("set 33157");
    ASSERT_EQ(registered.size(), 31u);
    EXPECT_EQ(registered.front(), "set 33157 " + std::to_string(9902L << 16 | 9903) + " 471");
    EXPECT_EQ(registered.back(), "set 33157 " + std::to_string(9902L << 16 | 9933) + " 471");
    EXPECT_STREQ(synth.m_dataType, "HD-1");
}

TEST_F(Hd1Selectors, ProgramChangeWithBank)
{
    DataFile source = {};
    Synth header = {};
    header.m_instrumentId = 9905;
    header.m_bankSelect1 = 1;
    header.m_bankSelectMsb = 0;
    header.m_bankSelectLsb = 2;
    source.m_pShdr = &header;
    callback->editor.answers[33118] = reinterpret_cast<LRESULT>(&source);
    callback->editor.answers[33011] = 17;
    // Synchronised: the header's own pair.
    callback->set.synchronised = 1;
    EXPECT_EQ(panel->Fn(90, 0, 0, 0, 0), 1);
    EXPECT_EQ(Lines("macro 9"), (std::vector<std::string>{"macro 9 (0,0,2,17)"}));
    header.m_bankSelect1 = 0;
    EXPECT_EQ(panel->Fn(90, 0, 0, 0, 0), 0);
    callback->inSet = false;
    EXPECT_EQ(panel->Fn(90, 0, 0, 0, 0), 0);
}

// In a combination or song editor the object only serves the timbres' tone adjustment.
TEST_F(Hd1Selectors, InACombinationEditorDeviceInputIsIgnored)
{
    EXPECT_EQ(callback->helpFile, "Nautilus_Param_Guide_E5.pdf");
    for (int editor : {9887, 9934}) {
        synth.m_instrumentId = static_cast<WORD>(editor);
        callback->helpFile.clear();
        panel->Initialize();
        EXPECT_TRUE(callback->helpFile.empty()) << editor;
        std::fill(patch.begin(), patch.end(), 0);
        Feed(DeviceMessage({0x75, 0x13, 0x00, 0x00, 'X'}, 38));
        ProgramChange(0, 0, 5);
        EXPECT_EQ(patch[0], 0) << editor;
        EXPECT_TRUE(Lines("set 33197").empty()) << editor;
    }
}

}  // namespace
