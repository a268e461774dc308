// The program editors' generators on the shipped set without a window, as the bank window's
// generators hand them a job: each method's rule per parameter, the starting programs, which
// controls and layers they take, and the EXi source checks with their boxes. The process-wide
// generator is seeded by each test. The set's templates are stand-ins with few layers: a test
// moves the controls it needs into the layers it looks at, in the working document (whose layers
// the run follows), and renumbers them in every document where the number matters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hostshim/App.h"
#include "tests/support/panels/ProgramRandomRun.h"

namespace {

using tvtest::ProgramRandomRun;

constexpr int kModeControl = 10;

class ProgramRandom : public tvtest::NautilusSetTest {
protected:
    // A run of `sources` sources on the engine's template; `donors` are the working editor's
    // plain numeric controls of layer 1, each taken once by a test.
    void Start(const ProgramRandomRun::Engine& engine, int sources)
    {
        run = std::make_unique<ProgramRandomRun>(set, engine, sources);
        ASSERT_TRUE(run->made);
        VTEditDoc& w = run->Working();
        for (int c = 0; c < w.m_controls.GetSize(); ++c) {
            VTControl* control = w.m_controls.GetAt(c);
            if (control->m_layer == 1 && control->m_type == 0 && control->GetNumCommon() == 1 &&
                control->GetCommon(0)->m_randomizeType == 0 && control->m_style == 0)
                donors.push_back(static_cast<int>(control->m_id));
        }
        ASSERT_GE(donors.size(), 24u);
        std::srand(11);
    }
    // A control of the working editor taken from layer 1 into `layer`, numbered `id` in every
    // document when id is given.
    int Place(int layer, int id = 0)
    {
        const int from = donors.back();
        donors.pop_back();
        if (id != 0 && run->Working().GetControlByID(id) == nullptr) {
            for (auto& doc : run->docs)
                doc->GetControlByID(from)->m_id = static_cast<WORD>(id);
        } else if (id == 0) {
            id = from;
        }
        run->Working().GetControlByID(id)->m_layer = static_cast<WORD>(layer);
        return id;
    }
    // The value of `id` in each source, in order.
    void Give(int id, const std::vector<int>& values)
    {
        for (size_t s = 0; s < values.size(); ++s)
            ProgramRandomRun::Set(run->Source(static_cast<int>(s)), id, values[s]);
    }
    // Every source's oscillator mode.
    void Mode(int m)
    {
        for (size_t d = 1; d < run->docs.size(); ++d)
            ProgramRandomRun::Set(*run->docs[d], kModeControl, m);
    }
    std::vector<int> Made(int id) const
    {
        std::vector<int> values;
        for (size_t n = 0; n < run->bank->programs.size(); ++n)
            values.push_back(run->MadeValue(n, id));
        return values;
    }
    std::vector<int> Positions() const
    {
        std::vector<int> positions;
        for (const auto& p : run->bank->programs)
            positions.push_back(p.position);
        return positions;
    }

    std::unique_ptr<ProgramRandomRun> run;
    std::vector<int> donors;
};

// Blend of four from weight 0: programs 1 and 2 start from A, 3 and 4 from B; the share of
// parameters taken from A follows the weights 0, 2,500, 5,000 and 7,500. Mix keeps its weight and
// starts from A and B in turn.
TEST_F(ProgramRandom, MixAndBlendStartAndWeighAsTheirJobSays)
{
    Start(ProgramRandomRun::kHD1, 2);
    // The parameters that are mixed: the rest of layer 1, A 1 and B 2.
    const std::vector<int> mixed(donors.begin(), donors.begin() + 20);
    donors.erase(donors.begin(), donors.begin() + 20);
    for (int id : mixed)
        Give(id, {1, 2});
    // A parameter no generator changes shows the starting program.
    const int kept = Place(1);
    run->Working().GetControlByID(kept)->m_style = 1;
    Give(kept, {10, 20});

    struct Case {
        bool blend;
        int weight;
        std::vector<int> starts;
        std::vector<int> fromA;  // of the 20 mixed parameters, with a margin of 5
    };
    const Case cases[] = {
        {true, 0, {10, 10, 20, 20}, {0, 5, 10, 15}},
        {false, 5000, {10, 20, 10, 20}, {10, 10, 10, 10}},
        {false, 0, {10, 20, 10, 20}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        run->bank->programs.clear();
        ASSERT_EQ(run->MixOrBlend(c.blend, c.weight, 4), 0);
        ASSERT_EQ(run->bank->programs.size(), 4u);
        EXPECT_EQ(Positions(), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(Made(kept), c.starts);
        for (size_t n = 0; n < 4; ++n) {
            int fromA = 0;
            for (int id : mixed)
                fromA += run->MadeValue(n, id) == 1 ? 1 : 0;
            if (c.fromA[n] == 0)
                EXPECT_EQ(fromA, 0) << n;
            else
                EXPECT_NEAR(fromA, c.fromA[n], 5) << n;
        }
    }
    EXPECT_EQ(set.record->monitor.back(), "Generating HD-1 Mix Program 4");
}

// Morph of four between 0 and 100: 0, 25, 50, 75, never B itself; a toggle takes A for the first
// half and B after; a modal control is no position and keeps the starting program's value.
TEST_F(ProgramRandom, MorphStepsFromAToB)
{
    Start(ProgramRandomRun::kHD1, 2);
    struct Case {
        int type, randomizeType;
        std::vector<int> ab, made;
    };
    const Case cases[] = {
        {0, 0, {0, 100}, {0, 25, 50, 75}},
        {0, 0, {100, 0}, {100, 75, 50, 25}},
        {0, 0, {0, 3}, {0, 1, 2, 2}},  // 0.75 rounds up, 1.5 up, 2.25 down
        {1, 0, {0, 1}, {0, 0, 1, 1}},
        {0, 1, {5, 9}, {5, 5, 9, 9}},
        {5, 0, {5, 9}, {5, 5, 9, 9}},  // a string is no position either
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        const int id = Place(1);
        VTControl* control = run->Working().GetControlByID(id);
        control->m_type = static_cast<WORD>(c.type);
        control->GetCommon(0)->m_randomizeType = static_cast<BYTE>(c.randomizeType);
        Give(id, c.ab);
        ids.push_back(id);
    }
    ASSERT_EQ(run->Morph(4), 0);
    ASSERT_EQ(run->bank->programs.size(), 4u);
    for (size_t k = 0; k < ids.size(); ++k)
        EXPECT_EQ(Made(ids[k]), cases[k].made) << k;
    EXPECT_EQ(set.record->monitor.back(), "Generating HD-1 Morph Program 4");
}

// Gen4: the blend of four weighs the sources by v and u; the pick takes one source by thresholds
// v, 100 and u + 100; program i starts from source i mod 4.
TEST_F(ProgramRandom, Gen4BlendsOrPicksFromTheFourSources)
{
    Start(ProgramRandomRun::kHD1, 4);
    const int id = Place(1);
    Give(id, {10, 20, 30, 60});
    std::vector<int> picked;
    for (int k = 0; k < 12; ++k) {
        picked.push_back(Place(1));
        Give(picked.back(), {10, 20, 30, 60});
    }
    const int kept = Place(1);
    run->Working().GetControlByID(kept)->m_style = 1;
    Give(kept, {1, 2, 3, 4});

    struct Case {
        DWORD u, v, mode;
        int blended;             // the value of a blend, -1 for a pick
        std::vector<int> picks;  // what a pick may give
    };
    const Case cases[] = {
        {100, 0, 0, 25, {}},          // (20 x 100 + 30 x 100) / 200
        {50, 50, 0, 30, {}},          // (10 + 20 + 30 + 60) x 50 / 200
        {0, 100, 0, 35, {}},          // (10 x 100 + 60 x 100) / 200
        {100, 100, 1, -1, {10, 30}},  // b is always below 100 or below 200
        {0, 0, 2, -1, {20, 60}},
    };
    std::vector<tvtest::ProgramRandomRun::Point> points;
    for (const Case& c : cases)
        points.push_back({c.u, c.v, c.mode});
    ASSERT_EQ(run->Gen4(points), 0);
    ASSERT_EQ(run->bank->programs.size(), std::size(cases));
    EXPECT_EQ(Made(kept), (std::vector<int>{1, 2, 3, 4, 1}));
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        if (c.blended >= 0) {
            EXPECT_EQ(run->MadeValue(n, id), c.blended) << n;
            continue;
        }
        for (int p : picked) {
            const int v = run->MadeValue(n, p);
            EXPECT_TRUE(v == c.picks[0] || v == c.picks[1]) << n << ": " << v;
        }
    }
    EXPECT_EQ(set.record->monitor.back(), "Generating HD-1 Gen4 Program 5");
}

// Mix All of one source copies it; of three, every value is one of theirs and each source is
// drawn.
TEST_F(ProgramRandom, MixAllTakesEachParameterFromOneSource)
{
    for (int sources : {1, 3}) {
        SCOPED_TRACE(sources);
        run.reset();
        donors.clear();
        Start(ProgramRandomRun::kHD1, sources);
        std::vector<int> ids(donors.begin(), donors.begin() + 20);
        std::vector<int> values{7, 8, 9};
        values.resize(static_cast<size_t>(sources));
        for (int id : ids)
            Give(id, values);
        ASSERT_EQ(run->MixAll(3), 0);
        ASSERT_EQ(run->bank->programs.size(), 3u);
        std::vector<int> seen(3, 0);
        for (size_t n = 0; n < 3; ++n)
            for (int id : ids) {
                const int v = run->MadeValue(n, id);
                ASSERT_TRUE(v >= 7 && v < 7 + sources) << v;
                ++seen[static_cast<size_t>(v - 7)];
            }
        for (int s = 0; s < sources; ++s)
            EXPECT_GT(seen[static_cast<size_t>(s)], 0) << s;
        EXPECT_EQ(set.record->monitor.back(), "Generating HD-1 Mix All Program 3");
    }
}

// Which controls a generator takes: one binding, the Edit style, not excluded from the window
// size, Continuous or Modal (Morph: Continuous), and not in its layer's exclusion list. (Layer
// 89's two lists each hold what the other pass over the layer takes.) A Mix at
// weight 0 takes every parameter from B and starts from A: a taken control shows B's value.
TEST_F(ProgramRandom, OnlyTheControlsAGeneratorMayChangeAreTaken)
{
    Start(ProgramRandomRun::kHD1, 2);
    Mode(1);
    struct Case {
        const char* what;
        int layer, id;
        int style, excluded, randomizeType;
        bool taken;
    };
    const Case cases[] = {
        {"plain", 1, 0, 0, 0, 0, true},
        {"modal", 1, 0, 0, 0, 1, true},
        {"background style", 1, 0, 1, 0, 0, false},
        {"foreground edit style", 1, 0, 3, 0, 0, false},
        {"excluded from window size", 1, 0, 0, 1, 0, false},
        {"non-SysEx parameter", 1, 0, 0, 0, 2, false},
        {"not randomizable", 1, 0, 0, 0, 3, false},
        {"layer 4's list", 4, 40638, 0, 0, 0, false},
        {"layer 20's list", 20, 97, 0, 0, 0, false},
        {"layer 82's list", 82, 4040, 0, 0, 0, false},
        {"layer 82 beside its list", 82, 4041, 0, 0, 0, true},
        {"layer 89 beside its lists", 89, 16040, 0, 0, 0, true},
        {"a list of another layer", 81, 91, 0, 0, 0, true},
    };
    std::vector<int> ids;
    for (const Case& c : cases) {
        const int id = Place(c.layer, c.id);
        VTControl* control = run->Working().GetControlByID(id);
        control->m_style = static_cast<BYTE>(c.style);
        control->m_excludeFromWindowSize = static_cast<BYTE>(c.excluded);
        control->GetCommon(0)->m_randomizeType = static_cast<BYTE>(c.randomizeType);
        Give(id, {3, 4});
        ids.push_back(id);
    }
    ASSERT_EQ(run->MixOrBlend(false, 0, 1), 0);
    ASSERT_EQ(run->bank->programs.size(), 1u);
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(run->MadeValue(0, ids[k]), cases[k].taken ? 4 : 3) << cases[k].what;
}

// The HD-1 layer plan by oscillator mode: the second oscillator's layers (and its page layer,
// 49 + control 1450) only in the Double modes, the first's in every mode, the common ones
// always.
TEST_F(ProgramRandom, TheHd1PlanFollowsTheOscillatorMode)
{
    Start(ProgramRandomRun::kHD1, 2);
    for (auto& doc : run->docs)
        ProgramRandomRun::Set(*doc, 1450, 2);
    const int second = Place(2), secondPage = Place(51), first = Place(20), firstPage = Place(33 + 3),
              common = Place(118), elsewhere = Place(90);
    for (auto& doc : run->docs)
        ProgramRandomRun::Set(*doc, 862, 3);
    const int ids[] = {second, secondPage, first, firstPage, common, elsewhere};
    for (int id : ids)
        Give(id, {3, 4});
    struct Case {
        int mode;
        bool taken[6];
    };
    const Case cases[] = {
        {0, {false, false, true, true, true, false}},
        {1, {true, true, true, true, true, false}},
        {2, {false, false, true, true, true, false}},
        {3, {true, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Mode(c.mode);
        run->bank->programs.clear();
        ASSERT_EQ(run->MixOrBlend(false, 0, 1), 0);
        ASSERT_EQ(run->bank->programs.size(), 1u);
        for (size_t k = 0; k < std::size(ids); ++k)
            EXPECT_EQ(run->MadeValue(0, ids[k]), c.taken[k] ? 4 : 3) << k;
    }
}

// Each insert effect's layer (128 + its type) is mixed only when A's type is above 0 and B's is
// the same; the slot control of every document ends at the last slot, and nothing is sent,
// though the slot control sends a message at each change of its value.
TEST_F(ProgramRandom, EffectLayersOnlyWhenTheTypesMatch)
{
    Start(ProgramRandomRun::kHD1, 2);
    const int slot = Place(0, 36016), type = Place(0, 5097);
    // The slot control sends a message of three inline bytes at each change.
    static const BYTE sends[] = {0x08, 0, 0, 0, 3, 0xF0, 0x41, 0xF7, 0x00, 0, 0, 0, 3, 0xFF};
    for (auto& doc : run->docs) {
        VTCommon* binding = doc->GetControlByID(slot)->GetCommon(0);
        VTCommon::DupBuffer(binding->m_pTransmit, binding->m_transmitLength, sends, sizeof sends);
    }
    run->Source(0).GetControlByID(slot)->SetVal(5, false, nullptr, 0, true, true, false);
    ASSERT_EQ(set.record->sends.size(), 1u) << "the slot control sends";
    set.record->sends.clear();
    const int three = Place(128 + 3), four = Place(128 + 4), none = Place(128);
    for (int id : {three, four, none})
        Give(id, {3, 4});
    struct Case {
        int a, b;
        bool three, four, none;
    };
    const Case cases[] = {
        {3, 3, true, false, false},
        {3, 4, false, false, false},
        {4, 4, false, true, false},
        {0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a * 10 + c.b);
        Give(type, {c.a, c.b});
        run->bank->programs.clear();
        ASSERT_EQ(run->MixOrBlend(false, 0, 1), 0);
        EXPECT_EQ(run->MadeValue(0, three), c.three ? 4 : 3);
        EXPECT_EQ(run->MadeValue(0, four), c.four ? 4 : 3);
        EXPECT_EQ(run->MadeValue(0, none), c.none ? 4 : 3);
    }
    EXPECT_EQ(ProgramRandomRun::Value(run->Source(0), slot), 11);
    EXPECT_EQ(ProgramRandomRun::Value(run->Source(1), slot), 11);
    EXPECT_TRUE(set.record->sends.empty());
}

// The EXi sources' engines: a second type in a slot, too few sources of one type, or Mix and
// Blend programs whose engines differ, refuse the run with the box's text, shown once on the
// main thread; nothing is made.
TEST_F(ProgramRandom, ExiRunsRefuseSourcesOfDifferentEngines)
{
    struct Case {
        const char* method;
        std::vector<std::vector<int>> engines;  // EXi 1 and EXi 2 of each source
        const char* box;                        // null: the run goes
        int selected = -1;                      // the engine A and B have selected after it
    };
    const Case cases[] = {
        {"Morph", {{1, 0}, {2, 0}},
         "EXi Randomization Error / Different selected instrument for EXi1.\n\nTo successfully randomize, the EXi "
         "instruments must be of the same type or turned off."},
        {"Morph", {{1, 5}, {1, 6}},
         "EXi Randomization Error / Different selected instrument for EXi2.\n\nTo successfully randomize, the EXi "
         "instruments must be of the same type or turned off."},
        {"Morph", {{1, 0}, {0, 2}},
         "EXi Randomization Error / To run Morph, at minimum one of EXi1 or EXi2 instruments\nmust have the same "
         "two instrument type sources."},
        {"Morph", {{0, 2}, {0, 2}}, nullptr, 1},
        {"Mix All", {{1, 0}, {0, 3}, {0, 0}},
         "EXi Randomization Error / To randomize, at minimum two EXi1 or EXi2 instruments must have two sources."},
        {"Mix All", {{1, 0}, {0, 3}, {1, 0}}, nullptr},
        {"Gen4", {{1, 0}, {1, 0}, {1, 0}, {0, 0}},
         "EXi Randomization Error / To run Gen4, at minimum one of EXi1 or EXi2 instruments\nmust have the same "
         "four instrument type sources."},
        {"Gen4", {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, nullptr},
        {"Mix", {{1, 0}, {0, 0}},
         "EXi Randomize / In order to randomze, at least one EXi Instrument must be assigned in each Program"},
        {"Mix", {{1, 0}, {2, 0}},
         "EXi Randomize / In order to randomize, at least one of the EXi Instruments in each program must match"},
        {"Mix", {{0, 2}, {1, 2}}, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.engines[0][0]) +
                     std::to_string(c.engines[1][0]) + std::to_string(c.engines[0][1]) +
                     std::to_string(c.engines[1][1]));
        run.reset();
        donors.clear();
        Start(ProgramRandomRun::kEXi, static_cast<int>(c.engines.size()));
        for (int s = 0; s < static_cast<int>(c.engines.size()); ++s) {
            ProgramRandomRun::Set(run->Source(s), 40570, c.engines[static_cast<size_t>(s)][0]);
            ProgramRandomRun::Set(run->Source(s), 40638, c.engines[static_cast<size_t>(s)][1]);
        }
        set.record->boxes.clear();
        const std::string method = c.method;
        const LRESULT result = method == "Morph"   ? run->Morph(2)
                               : method == "Mix All" ? run->MixAll(2)
                               : method == "Gen4"    ? run->Gen4({{50, 50, 0}, {50, 50, 1}})
                                                     : run->MixOrBlend(false, 5000, 2);
        // The box is posted: it shows once the main thread runs its events.
        EXPECT_TRUE(set.record->boxes.empty());
        HsRunPendingEvents();
        if (c.box) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(run->bank->programs.empty());
            EXPECT_EQ(set.record->boxes, std::vector<std::string>{c.box});
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(run->bank->programs.size(), 2u);
            EXPECT_TRUE(set.record->boxes.empty());
            // The engine whose layers were mixed is the one each source shows (variable 203).
            if (c.selected >= 0)
                for (int s = 0; s < 2; ++s)
                    EXPECT_EQ(run->Source(s).GetEdExtras()->m_vars[203], c.selected) << s;
        }
    }
}

// The editor finds the program editor's library as the generator of every kind for a program
// of its engine, and none for the other engine's.
TEST_F(ProgramRandom, TheEditorHandsEveryKindToItsEnginesLibrary)
{
    for (const auto* engine : {&ProgramRandomRun::kHD1, &ProgramRandomRun::kEXi}) {
        SCOPED_TRACE(engine->text);
        run.reset();
        donors.clear();
        Start(*engine, 1);
        for (int kind = 0; kind <= 4; ++kind) {
            VTControl* found = run->Working().GetCustomRandomizeControl(kind);
            ASSERT_NE(found, nullptr) << kind;
            EXPECT_EQ(found->m_id, 1999);
        }
        EXPECT_EQ(run->Working().GetCustomRandomizeControl(5), nullptr);
        // A program whose header names no engine keeps the bank window's own generators.
        std::snprintf(run->Working().Callback()->GetDataFile()->m_pShdr->m_dataType, 12, "%s", "");
        EXPECT_EQ(run->Working().GetCustomRandomizeControl(0), nullptr);
    }
}

}  // namespace
