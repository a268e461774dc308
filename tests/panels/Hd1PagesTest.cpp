// PanelHD1's page and control behaviours in the program editor of a set: the enabling rules,
// the filter routing, the page switch, the sends of the insert chain, and the velocity zones'
// sample selectors, which take only the oscillators and zones the editor has.
#include <gtest/gtest.h>

#include "tests/support/panels/ExiHost.h"

namespace {

using Hd1Pages = tvtest::Hd1Host;

TEST_F(Hd1Pages, EnablingRules)
{
    // LFO waveform of the common LFO (260 with 268 and 270).
    struct Wave {
        int wave;
        bool a, b;
    };
    for (const Wave& w : {Wave{12, true, false}, Wave{14, true, true}, Wave{2, false, true}, Wave{11, false, false}}) {
        SetValue(260, w.wave);
        Ensure(268);
        Ensure(270);
        panel->Fn(10, 0, 0, 0, 0);
        EXPECT_EQ(Disabled(268), w.a) << w.wave;
        EXPECT_EQ(Disabled(270), w.b) << w.wave;
    }
    // Key track: control b at +-100 disables a; at 99 enables it.
    for (const auto& [value, off] : {std::pair{100, true}, {-100, true}, {99, false}}) {
        SetValue(838, value);
        Ensure(836);
        panel->Fn(8, 0, 0, 0, 0);
        EXPECT_EQ(Disabled(836), off) << value;
    }
    // Filter type 0 or 3 turns off the second filter's lists and the first two of list 4.
    for (const auto& [type, off] : {std::pair{0, true}, {3, true}, {1, false}, {2, false}}) {
        SetValue(530, type);
        for (int id : {185, 596, 17, 631})
            Ensure(id);
        panel->Fn(12, 0, 0, 0, 0);
        EXPECT_EQ(Disabled(185), off) << type;
        EXPECT_EQ(Disabled(631), off) << type;
        EXPECT_EQ(Disabled(596), off) << type;
        EXPECT_EQ(Disabled(17), off) << type;
    }
    // The filter index of each type.
    SetValue(540, 2);
    SetValue(594, 3);
    const std::pair<int, long> indexes[] = {{0, 2}, {1, 18}, {2, 34}, {3, 38}, {4, 0}};
    for (const auto& [type, index] : indexes) {
        SetValue(530, type);
        EXPECT_EQ(panel->Fn(17, 0, 0, 0, 0), index) << type;
    }
}

TEST_F(Hd1Pages, FilterRoutingPlacesTheIndicators)
{
    auto& a = AddControl(907, 8);
    auto& b = AddControl(909, 8);
    AddControl(3316, 8);
    SetValue(542, 1);
    SetValue(596, 1);
    callback->vars[20] = 7;
    struct Case {
        int type;
        bool bHidden;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, true}}) {
        SetValue(530, c.type);
        panel->Fn(12, 0, 0, 0, 0);
        EXPECT_FALSE(a.m_hidden) << c.type;
        EXPECT_EQ(b.m_hidden != 0, c.bHidden) << c.type;
    }
    // With the second filter's control at 0, b hides for every type; the first's at 0 hides a.
    SetValue(596, 0);
    SetValue(542, 0);
    SetValue(530, 1);
    panel->Fn(12, 0, 0, 0, 0);
    EXPECT_TRUE(a.m_hidden);
    EXPECT_TRUE(b.m_hidden);
    // Another page leaves them alone.
    SetValue(542, 1);
    callback->vars[20] = 8;
    panel->Fn(12, 0, 0, 0, 0);
    EXPECT_TRUE(a.m_hidden);
}

TEST_F(Hd1Pages, PageSwitch)
{
    AddLibrary(4499);
    AddLibrary(16999);
    struct Case {
        int page;
        std::vector<int> shown;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {1, 69}, {}},
        {49, {69}, {}},
        {67, {69}, {}},
        {18, {69, 118}, {"fn 4499 103"}},
        {23, {69, 81}, {"fn 4499 1"}},
        {30, {69}, {"fn 16999 19"}},
        {43, {69, 2520}, {"fn 16999 31"}},
        {53, {4, 69}, {}},
        {62, {26, 69, 85}, {}},
    };
    for (const Case& c : cases) {
        trace.clear();
        callback->shownLayers = {5, 300, 2600};
        callback->vars[20] = c.page;
        panel->Fn(39, 0, 0, 0, 0);
        EXPECT_EQ(callback->shownLayers, std::set<int>(c.shown.begin(), c.shown.end())) << c.page;
        EXPECT_EQ(Lines("fn "), c.calls) << c.page;
    }
}

TEST_F(Hd1Pages, SendsFollowTheInsertChain)
{
    for (int id : {44, 854, 45, 856})
        Ensure(id);
    auto sends = [&]() {
        return std::pair{callback->controls[44]->GetCommon(-1)->m_defaultW,
                         callback->controls[45]->GetCommon(-1)->m_defaultW};
    };
    // No insert effect: the program's own sends by bus routing.
    SetValue(915, 0);
    SetValue(1566, 0);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(sends(), (std::pair{1578, 1579}));
    SetValue(915, 2);
    SetValue(36552, 0);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(sends(), (std::pair{36558, 36560}));
    // Bus select IFX 3 with the chain off: the third insert's sends.
    SetValue(915, 0);
    SetValue(1566, 3);
    SetValue(4211, 0);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(sends(), (std::pair{4042, 4016}));
    // Chained on to insert 6 (output 6), which ends the chain.
    SetValue(4211, 1);
    SetValue(4241, 6);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(sends(), (std::pair{4045, 4019}));
    // An output back to an earlier insert ends the walk where it is.
    SetValue(4241, 2);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(sends(), (std::pair{4042, 4016}));
    EXPECT_EQ(callback->controls[854]->GetCommon(-1)->m_defaultW, 4042);
    // Routing above 2 changes nothing.
    SetValue(915, 3);
    SetValue(4211, 0);
    SetValue(1566, 1);
    panel->Fn(79, 0, 0, 0, 0);
    EXPECT_EQ(sends(), (std::pair{4042, 4016}));
}

// The sample selectors name a zone by the oscillator (9 or 10) in c's low byte and the zone (0 to
// 7) in bits 8 to 15 of d; anything else selects nothing.
TEST_F(Hd1Pages, ZoneSelectorsTakeOnlyTheEditorsZones)
{
    AddLibrary(8);
    // Oscillator 1's zone 2 in multisample mode, its sample above the wave sequences' 597.
    SetValue(334, 1);
    SetValue(338, 700);
    struct Case {
        int selector;
        long c, d;
        bool reaches;
    };
    const Case cases[] = {
        {96, 9, 1 << 8, true},   {96, 11, 1 << 8, false}, {96, 8, 1 << 8, false}, {96, 9, 8 << 8, false},
        {97, 10, 7 << 8, true},  {97, 10, 9 << 8, false}, {98, 9, 0, true},       {98, 0x109, 0, true},
        {98, 12, 0, false},      {80, 9, 0xFF00, false},  {82, 7, 0, false},
    };
    for (const Case& c : cases) {
        trace.clear();
        panel->Fn(c.selector, 0, 0, c.c, c.d);
        EXPECT_EQ(!Lines("fn 8").empty() || !Lines("macro 37").empty(), c.reaches)
            << c.selector << " " << c.c << " " << c.d;
    }
    // 116 and 117: zone 0 to 7 of oscillator 1; the sample goes to 0 in multisample mode.
    panel->Fn(116, 0, 0, 0, 8 << 8);
    EXPECT_EQ(Value(338), 700);
    panel->Fn(116, 0, 0, 0, 1 << 8);
    EXPECT_EQ(Value(338), 0);
    // In wave-sequence mode only above 597.
    SetValue(334, 2);
    SetValue(338, 597);
    panel->Fn(117, 0, 0, 0, 1 << 8);
    EXPECT_EQ(Value(338), 597);
    SetValue(338, 598);
    panel->Fn(117, 0, 0, 0, 1 << 8);
    EXPECT_EQ(Value(338), 0);
}

TEST_F(Hd1Pages, ZoneIdentifierThroughTheVariables)
{
    AddLibrary(8).answers[30] = 12;
    // Zone 1 of oscillator 1: parameter 2775 is its identifier at 2769.
    for (int i = 0; i < 16; ++i)
        SetParameter(2769 + i, 0x80 + i);
    EXPECT_EQ(panel->Fn(96, 2775 - 2558, 0, 9, 1024), 12);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(callback->vars[1200 + i], 0x80 + i) << i;
    // 97 writes the variables back, after the catalogue set its bank index.
    for (int i = 0; i < 16; ++i)
        callback->vars[1200 + i] = i;
    panel->Fn(97, 2775 - 2558, 4, 9, 1024);
    EXPECT_EQ(Lines("fn 8 31"), (std::vector<std::string>{"fn 8 31 (2769,4,9,1024)"}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(patch[static_cast<size_t>(2769 + i)], i) << i;
    // 98 packs them for macro 37, seven into eight.
    trace.clear();
    panel->Fn(98, 2775 - 2558, 4, 9, 1024);
    EXPECT_EQ(Lines("macro 37"), (std::vector<std::string>{"macro 37 (2769,4,9,1024)"}));
    EXPECT_EQ(callback->vars[1216], 0);
    EXPECT_EQ(callback->vars[1217], 0);
    EXPECT_EQ(callback->vars[1234], 15);
}

}  // namespace
