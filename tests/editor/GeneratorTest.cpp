// The editor document's patch generators over windowless documents of plain one-byte controls:
// the four-corner generator, the display control's steps, the list of controls that take part
// and what each delivered patch carries; the randomiser that generator macros drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DemoBasics.h"
#include "GeneratorFixture.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Arrays.h"

using tvtest::Entry;
using tvtest::FolderBasics;
using tvtest::Generation;
using tvtest::RunMixFromB;

namespace {

// Runs the four-corner generator over one patch per point.
LRESULT RunGen4(Generation& g, const std::vector<DWORD>& xs, const std::vector<DWORD>& ys,
                const std::vector<DWORD>& modes, int count)
{
    // The message carries only pointers to these arrays, so they have to live until SendMessage
    // returns; the call is synchronous, which makes locals enough.
    CDWordArray x, y, m;
    for (DWORD v : xs)
        x.Add(v);
    for (DWORD v : ys)
        y.Add(v);
    for (DWORD v : modes)
        m.Add(v);
    // The handler reads this list by position: patch count, the x, y and mode arrays, the
    // receiving bank, the working document, then the four corners in order. Entry packs the plain
    // number into a pointer slot.
    void* list[] = {Entry(count), &x, &y, &m, &g.bank, &g.Working(),
                    g.Source(1), g.Source(2), g.Source(3), g.Source(4)};
    // Returns 0 when the patches were made and 1 when the list was refused.
    return g.Working().SendMessage(33226, 0, reinterpret_cast<LPARAM>(list));
}

}  // namespace

// Corner 1 weighs y, corner 2 100 - y, corner 3 x and corner 4 100 - x, and the sum is divided by
// 200 and truncated: 4750 / 200 gives 23. The divisor stays 200 when a corner lacks the control,
// so at (100, 100) without the third corner the result is 10 x 100 / 200 = 5.
TEST(Generators, FourCornersWeighEachPointsPatch)
{
    struct Case {
        DWORD x, y;
        bool withoutThird;  // the third corner lacks control 20
        int value;
    };
    const Case cases[] = {
        {100, 100, false, 20},  // (10 x 100 + 30 x 100) / 200
        {0, 0, false, 30},      // (20 x 100 + 40 x 100) / 200
        {50, 50, false, 25},
        {25, 100, false, 23},   // (10 x 100 + 30 x 25 + 40 x 75) / 200 = 4750 / 200
        {100, 100, true, 5},    // a corner without the control adds nothing
    };
    for (const Case& c : cases) {
        // The last argument is the number of the document built without control 20, or -1 when all
        // of them have it.
        Generation g("", 4, 7, c.withoutThird ? 3 : -1);
        for (int s = 1; s <= 4; ++s) {
            // Byte 1 belongs to control 20 and byte 2 to control 21. Corner s holds 10 x s in
            // both, so the expected blends follow from the weights alone.
            g.Byte(s, 1) = static_cast<BYTE>(10 * s);
            g.Byte(s, 2) = static_cast<BYTE>(10 * s);
            g.Byte(s, 5) = static_cast<BYTE>(s);  // no control: the start data shows
        }
        // Five patches from four corners make the choice of start data wrap round: the fifth
        // starts from corner 1 again.
        ASSERT_EQ(RunGen4(g, {c.x, c.x, c.x, c.x, c.x}, {c.y, c.y, c.y, c.y, c.y}, {0, 0, 0, 0, 0},
                          5),
                  0);
        ASSERT_EQ(g.bank.patches.size(), 5u);
        for (size_t i = 0; i < g.bank.patches.size(); ++i) {
            const auto& patch = g.bank.patches[i];
            EXPECT_EQ(patch.number, static_cast<int>(i) + 1);
            EXPECT_EQ(patch.bytes[1], c.value) << c.x << "," << c.y;
            // Control 21 exists in all corners, so at (100, 100) it still blends to 20 when
            // control 20 drops to 5.
            EXPECT_EQ(patch.bytes[2], c.withoutThird ? 20 : c.value) << "every listed control";
            EXPECT_EQ(patch.bytes[5], static_cast<int>(i % 4) + 1) << "starts from corner i mod 4";
        }
        // The kind of the last run stays set, while the list of source documents is emptied, so no
        // pointers to them remain.
        EXPECT_EQ(g.Working().m_generatorKind, 3);
        EXPECT_TRUE(g.Working().m_generatorSources.empty()) << "no source is kept past the run";
        // The second split is 100 + x and the Y weight is y itself; all points of a case are
        // equal, so these hold whichever point was last.
        EXPECT_EQ(g.Working().m_gen4Split2, static_cast<int>(c.x) + 100);
        EXPECT_EQ(g.Working().m_gen4YWeight, static_cast<int>(c.y));
        EXPECT_FALSE(g.Working().m_mixing);
    }

    // A random pick takes each value whole from one corner: from the top ones at (100, 100),
    // from the bottom ones at (0, 0).
    Generation g("");
    for (int s = 1; s <= 4; ++s)
        g.Byte(s, 1) = static_cast<BYTE>(10 * s);
    // Mode 1 asks for the random pick. A weighted blend would give 20 at (100, 100) and 30 at (0,
    // 0), and neither is accepted in its half below, so a blend cannot pass for a pick.
    ASSERT_EQ(RunGen4(g, {100, 100, 100, 0, 0, 0}, {100, 100, 100, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
                      6),
              0);
    ASSERT_EQ(g.bank.patches.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const int v = g.bank.patches[i].bytes[1];
        // The first three points are at (100, 100), where corners 2 and 4 have no weight; the last
        // three are at (0, 0), where corners 1 and 3 have none.
        if (i < 3)
            EXPECT_TRUE(v == 10 || v == 30) << v;
        else
            EXPECT_TRUE(v == 20 || v == 40) << v;
    }
}

TEST(Generators, FourCornersRefuseAListThatDoesNotFit)
{
    struct Case {
        const char* label;
        std::vector<DWORD> xs;
        int count;
        bool threeCorners;
    };
    const Case cases[] = {
        {"fewer points than patches", {50, 50}, 3, false},
        {"a coordinate over 100", {50, 101, 50}, 3, false},
        {"three corners", {50, 50, 50}, 3, true},
    };
    for (const Case& c : cases) {
        Generation g("");
        CDWordArray x, y, m;
        // Y and mode get one valid entry for each x, so a case fails only for the reason in its
        // label. In the first case all three arrays hold 2 entries for 3 patches.
        for (DWORD v : c.xs) {
            x.Add(v);
            y.Add(50);
            m.Add(0);
        }
        // A missing corner is passed as a null pointer in the last place of the list.
        void* list[] = {Entry(c.count), &x, &y, &m, &g.bank, &g.Working(),
                        g.Source(1), g.Source(2), g.Source(3), c.threeCorners ? nullptr : g.Source(4)};
        EXPECT_EQ(g.Working().SendMessage(33226, 0, reinterpret_cast<LPARAM>(list)), 1) << c.label;
        // The list is checked as a whole before anything is delivered: in the second case the
        // first point is valid, yet the bank gets no patch.
        EXPECT_TRUE(g.bank.patches.empty()) << c.label;
    }
}

// The number of steps is (displayMax + 1) / Cycle, but at least one, and step n shows the value n
// x Cycle. With a maximum of 7, a Cycle of 2 gives 8 / 2 = 4 steps and ends on 6, a Cycle of 3
// gives 2 steps and ends on 3, and a Cycle of 9 gives one step at 0. A Cycle of 0 is refused. Keys
// that carry the instrument's number win over the plain ones.
TEST(Generators, TheDisplayControlStepsThroughItsPartsPerPatch)
{
    struct Case {
        const char* ini;
        int displayMax;
        LRESULT result;
        int last;  // the display control's value when the patch is delivered
    };
    const Case cases[] = {
        {"[Display Control]\nID=9\nCycle=2\n", 7, 0, 6},   // four steps: 0, 2, 4, 6
        {"[Display Control]\nID=9\nCycle=3\n", 7, 0, 3},   // two steps: 0, 3
        {"[Display Control]\nID=9\nCycle=9\n", 7, 0, 0},   // at least one step
        {"[Display Control]\nID 4660=9\nCycle 4660=4\nID=21\n", 7, 0, 4},  // the instrument's own
        {"[Display Control]\nID=9\nCycle=0\n", 7, 1, -1},  // nothing made
        {"", 7, 0, 77},                                    // none: copied like any control
    };
    for (const Case& c : cases) {
        Generation g(c.ini, 2, c.displayMax);
        // Byte 0 belongs to control 9, the one the INI names as display control. With no such
        // entry it is mixed like the others and takes B's 77.
        g.Byte(1, 0) = 55;
        g.Byte(2, 0) = 77;
        g.Byte(1, 1) = 1;
        g.Byte(2, 1) = 2;
        EXPECT_EQ(RunMixFromB(g, 2), c.result) << c.ini;
        // A refused run has no patches to look at, so the remaining checks are skipped.
        if (c.result != 0) {
            EXPECT_TRUE(g.bank.patches.empty());
            continue;
        }
        ASSERT_EQ(g.bank.patches.size(), 2u) << c.ini;
        for (const auto& patch : g.bank.patches) {
            EXPECT_EQ(patch.bytes[0], c.last) << c.ini;
            // Control 20 has to come from B whatever the display control did, so the stepping must
            // not disturb the other parameters.
            EXPECT_EQ(patch.bytes[1], 2) << c.ini;
        }
        // Without a display control B's byte is still its own 77, which would say nothing about
        // the sources following the steps.
        if (c.last != 77) {
            EXPECT_EQ(g.Byte(2, 0), c.last) << "the sources show the same part";
        }
    }
}

TEST(Generators, OnlyTheListedControlsTakePart)
{
    // The prepare functions are lambdas without captures, since only those convert to a plain
    // function pointer. Null means the INI alone sets up the case.
    struct Case {
        const char* label;
        const char* ini;
        void (*prepare)(Generation&);
        std::vector<int> fromB;  // which of bytes 1 and 2 come from B (the rest from A)
    };
    // Control 20 stands for byte 1 and control 21 for byte 2. A Slide IDs list decides alone who
    // takes part, even against the control's own randomise type, and id 999 in it matches no
    // control and is passed over. Without that list the exclusions by id, style, window size and
    // binding apply.
    const Case cases[] = {
        {"every editing control", "", nullptr, {1, 2}},
        {"Slide IDs only, even a control not randomisable",
         "[Slide IDs]\nNumber=2\nId0=21\nId1=999\n",
         [](Generation& g) { g.Working().GetControlByID(21)->GetCommon(0)->m_randomizeType = 3; },
         {2}},
        {"No Slide IDs", "[No Slide IDs]\nNumber=1\nID0=20\n", nullptr, {2}},
        {"a background control", "",
         [](Generation& g) { g.Working().GetControlByID(20)->m_style = 1; }, {2}},
        {"excluded from the window size", "",
         [](Generation& g) { g.Working().GetControlByID(21)->m_excludeFromWindowSize = 1; }, {1}},
        {"a binding not randomisable", "",
         [](Generation& g) { g.Working().GetControlByID(20)->GetCommon(0)->m_randomizeType = 2; },
         {2}},
    };
    for (const Case& c : cases) {
        Generation g(c.ini, 2);
        for (int n : {1, 2}) {
            // The mix takes everything from B, so 20 marks a control that took part and 10 one
            // that kept the start data from A.
            g.Byte(1, n) = 10;
            g.Byte(2, n) = 20;
        }
        // The changes must come after the fixture has built its controls and before the run
        // collects those that take part.
        if (c.prepare)
            c.prepare(g);
        ASSERT_EQ(RunMixFromB(g, 1), 0) << c.label;
        ASSERT_EQ(g.bank.patches.size(), 1u);
        for (int n : {1, 2}) {
            const bool fromB = std::find(c.fromB.begin(), c.fromB.end(), n) != c.fromB.end();
            EXPECT_EQ(g.bank.patches[0].bytes[static_cast<size_t>(n)], fromB ? 20 : 10)
                << c.label << ", byte " << n;
        }
    }
}

TEST(Generators, EachPatchIsANewPatchOfNoBankPosition)
{
    Generation g("", 2);
    // The sources carry different bank positions, neither of them 0, so a link copied from A or
    // from B would show in the delivered patches.
    g.files[0]->file->m_linkPatch = 3;
    g.files[1]->file->m_linkPatch = 4;
    // The receiving document's type decides the flags: 17002 gives each patch flag 1, while 17000,
    // tried below, gives 0.
    g.bank.SetDocType(17002);
    ASSERT_EQ(RunMixFromB(g, 2), 0);
    ASSERT_EQ(g.bank.patches.size(), 2u);
    for (const auto& patch : g.bank.patches) {
        EXPECT_EQ(patch.link, 0);
        EXPECT_EQ(patch.flags, 1);
    }
    // Cleared so that the size check after the second run counts that run's patch alone.
    g.bank.patches.clear();
    g.bank.SetDocType(17000);
    ASSERT_EQ(RunMixFromB(g, 1), 0);
    ASSERT_EQ(g.bank.patches.size(), 1u);
    EXPECT_EQ(g.bank.patches[0].flags, 0);
}

namespace {

// A new bank that keeps each delivered patch's data file whole.
class WholePatchBank : public VTDoc {
public:
    WholePatchBank() : VTDoc(new VTBasics, nullptr, nullptr) {}
    // Takes over each delivered patch. The body is copied before the file is freed, so bodies
    // stays valid after the run, and the freeing falls to this bank because it is the receiver.
    LRESULT SendMessage(int message, WPARAM, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        // Only message 0x8000 with code 35 brings a patch; everything else is answered with 0 and
        // ignored, a null record included.
        if (message != 0x8000 || !record || record->m_code != 35)
            return 0;
        auto* file = static_cast<DataFile*>(record->m_args[0]);
        bodies.emplace_back(file->m_pBody, file->m_pBody + file->m_bodyLen);
        FreeDataFile(file);
        return 0;
    }
    // One entry per patch, in the order of delivery.
    std::vector<std::vector<BYTE>> bodies;
};

}  // namespace

// The demo instrument's editor hands no generator to a library: its custom control loads none,
// so every kind stays with the built-in generators, whose Mix at weight 0 takes each parameter
// of both new patches from B, the first patch starting from A.
TEST(Generators, TheDemoInstrumentKeepsTheBuiltInGenerators)
{
    // Document 0 is the working patch, 1 is A and 2 is B; each has its own data file, so changing
    // one leaves the others alone.
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    for (int d = 0; d < 3; ++d) {
        auto* basics = new tvtest::DemoBasics;
        DataFile* file = tvtest::DemoProgramFile(*basics);
        ASSERT_NE(file, nullptr);
        docs.push_back(std::make_unique<VTEditDoc>(basics, file));
        docs.back()->m_ownsDataFile = 1;
        // The controls come from the template, so it has to be loaded before the lookups by id
        // below.
        ASSERT_TRUE(docs.back()->LoadTemplate(nullptr));
    }
    VTEditDoc& working = *docs[0];
    ASSERT_NE(working.GetControlByID(405), nullptr) << "the demo template's custom control";
    // Kinds 0 to 4 are Mix, MixAll, Blend, Gen4 and Morph; null means that no custom control takes
    // over that kind.
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ(working.GetCustomRandomizeControl(kind), nullptr) << kind;

    // Osc 1 Coarse, Cutoff and Pan: A 10, B 100.
    const int ids[] = {2, 13, 45};
    // Reads a parameter through the document's own callback; a missing control gives -1, which no
    // expected value equals.
    const auto value = [](VTEditDoc& doc, int id) {
        VTControl* control = doc.GetControlByID(id);
        return control != nullptr ? doc.Callback()->GetData(control->GetCommon(0)) : -1;
    };
    for (int id : ids)
        for (int d : {1, 2}) {
            VTControl* control = docs[static_cast<size_t>(d)]->GetControlByID(id);
            ASSERT_NE(control, nullptr) << id;
            // Document 1 gets 10 and document 2 gets 100, so 100 in a result can only have come
            // from B.
            docs[static_cast<size_t>(d)]->Callback()->SetDataOnly(control->GetCommon(0), d == 1 ? 10 : 100, false);
        }
    WholePatchBank bank;
    // The fifth entry is the number of patches to make, here 2; the bank comes first and the two
    // sources follow it.
    void* list[] = {&bank, docs[1].get(), docs[2].get(), Entry(0), Entry(2), Entry(0)};
    ASSERT_EQ(working.SendMessage(33224, 0, reinterpret_cast<LPARAM>(list)), 0);
    ASSERT_EQ(bank.bodies.size(), 2u);
    DataFile* file = working.Callback()->GetDataFile();
    for (size_t n = 0; n < bank.bodies.size(); ++n) {
        // The copy below writes into the working document's body, so the sizes must agree before
        // it runs.
        ASSERT_EQ(bank.bodies[n].size(), file->m_bodyLen);
        // Putting the delivered body into the working document lets the same controls decode it,
        // so the test needs no knowledge of where each parameter is stored.
        std::copy(bank.bodies[n].begin(), bank.bodies[n].end(), file->m_pBody);
        for (int id : ids)
            EXPECT_EQ(value(working, id), 100) << "patch " << n + 1 << ", control " << id;
    }
}

namespace {

// The number goes in the message's wParam: a layer, a control id, a table, and for the exclusion
// the table whose controls the next request leaves out.
constexpr int kRndLayer = 33262, kRndCtl = 33263, kRndList = 33264, kExclude = 33265;

// The state a generator sets before its macro runs: kind, the fixture's documents as sources.
void Running(Generation& g, int kind, const std::vector<int>& sources)
{
    // Sources are appended in the order given, and the order matters: the first is A or corner 1,
    // the second B or corner 2.
    g.Working().m_generatorKind = kind;
    g.Working().m_generatorSources.clear();
    for (int n : sources)
        g.Working().m_generatorSources.push_back(g.Source(n));
}

// Control 20 of the working patch, without a null check, so it suits only cases in which that
// document has the control.
VTControl& of(Generation& g) { return *g.Working().GetControlByID(20); }

}  // namespace

TEST(Randomiser, AControlTakesItsValueFromTheSourceItsKindPicks)
{
    struct Case {
        const char* label;
        int kind;
        std::vector<int> sources;
        void (*state)(VTEditDoc&);
        int value;  // of control 20 afterwards; 5 is the working patch's own
    };
    // A drawn Gen4 value is tested against Y, split 1 and split 2 in turn and picks corner 1, 2 or
    // 3, or corner 4 past them all; a bound of 200 lies above every draw. Morph moves by step /
    // count: 10 + (20 - 10) x 2 / 4 = 15. With a count of 0 it takes A whole, so there is no
    // division by zero. Too few sources or an unknown kind leave the control as it was.
    const Case cases[] = {
        {"Mix of threshold 0 takes B", 0, {1, 2}, [](VTEditDoc& d) { d.m_mixThreshold = 0; }, 20},
        {"Mix above every draw takes A", 0, {1, 2},
         [](VTEditDoc& d) { d.m_mixThreshold = 10000; }, 10},
        {"Blend as Mix", 2, {1, 2}, [](VTEditDoc& d) { d.m_mixThreshold = 0; }, 20},
        {"MixAll of one source", 1, {3}, nullptr, 30},
        {"Gen4 drawn below Y", 3, {1, 2, 3, 4},
         [](VTEditDoc& d) { d.m_gen4Random = 1, d.m_gen4Y = 200; }, 10},
        {"Gen4 drawn below split 1", 3, {1, 2, 3, 4},
         [](VTEditDoc& d) { d.m_gen4Random = 1, d.m_gen4Split1 = 200; }, 20},
        {"Gen4 drawn below split 2", 3, {1, 2, 3, 4},
         [](VTEditDoc& d) { d.m_gen4Random = 1, d.m_gen4Split2 = 200; }, 30},
        {"Gen4 drawn past split 2", 3, {1, 2, 3, 4}, [](VTEditDoc& d) { d.m_gen4Random = 1; }, 40},
        {"Gen4 weighted", 3, {1, 2, 3, 4},
         [](VTEditDoc& d) { d.m_gen4YWeight = 100, d.m_gen4X = 0; }, 25},  // (10 + 40) x 100 / 200
        {"Morph half way", 4, {1, 2},
         [](VTEditDoc& d) { d.m_morphStep = 2, d.m_morphCount = 4; }, 15},
        // Sizes a macro may meet outside a run of the generator.
        {"Mix of one source", 0, {1}, nullptr, 5},
        {"Gen4 of three corners, drawn", 3, {1, 2, 3}, [](VTEditDoc& d) { d.m_gen4Random = 1; }, 5},
        {"Gen4 of three corners, weighted", 3, {1, 2, 3}, nullptr, 5},
        {"Morph of one source", 4, {1}, [](VTEditDoc& d) { d.m_morphCount = 4; }, 5},
        {"Morph of no patches", 4, {1, 2}, nullptr, 10},
        {"MixAll of none", 1, {}, nullptr, 5},
        {"an unknown kind", 5, {1, 2}, nullptr, 5},
    };
    for (const Case& c : cases) {
        Generation g("");
        // Source s holds 10 x s, so the value left in the working patch tells which source it came
        // from.
        for (int s = 1; s <= 4; ++s)
            g.Byte(s, 1) = static_cast<BYTE>(10 * s);
        // Document 0 is the working patch. Its 5 matches no source and no blend expected here, so
        // a 5 afterwards means the control was not touched.
        g.Byte(0, 1) = 5;
        Running(g, c.kind, c.sources);
        if (c.state)
            c.state(g.Working());
        // A marker in the last of the working document's variables; finding it in each source
        // after the run shows that the variables were handed over up to the end.
        g.Working().m_extras.m_vars[kEdVarEntries - 1] = 77;
        g.Working().SendMessage(kRndCtl, 20, 0);
        EXPECT_EQ(g.Byte(0, 1), c.value) << c.label;
        EXPECT_EQ(g.Byte(0, 2), 0) << c.label << ": only the control asked for";
        for (int n : c.sources)
            EXPECT_EQ(g.Source(n)->m_extras.m_vars[kEdVarEntries - 1], 77)
                << c.label << ": the sources see the working variables";
        EXPECT_TRUE(g.Basics().sent.empty()) << c.label << ": nothing is transmitted";
    }
}

TEST(Randomiser, OnlyAnEditingControlOfOneRandomisableBindingTakesPart)
{
    struct Case {
        const char* label;
        void (*prepare)(Generation&);
        int without20;  // the document lacking control 20, -1 none
        bool takes;
    };
    // Styles 1 and 2 keep a control out while 3 lets it in. Randomise type 1 takes part in a Mix,
    // though a morph leaves it alone, and types 2 and 3 stay out. The control must also exist in
    // the working patch and in the sources.
    const Case cases[] = {
        {"an editing control", nullptr, -1, true},
        {"Foreground Edit", [](Generation& g) { of(g).m_style = 3; }, -1, true},
        {"Modal", [](Generation& g) { of(g).GetCommon(0)->m_randomizeType = 1; }, -1, true},
        {"Background Ctrl", [](Generation& g) { of(g).m_style = 1; }, -1, false},
        {"Foreground Ctrl", [](Generation& g) { of(g).m_style = 2; }, -1, false},
        {"excluded from the window size", [](Generation& g) { of(g).m_excludeFromWindowSize = 1; },
         -1, false},
        {"Non-SysEx Param", [](Generation& g) { of(g).GetCommon(0)->m_randomizeType = 2; }, -1,
         false},
        {"Not Randomizable", [](Generation& g) { of(g).GetCommon(0)->m_randomizeType = 3; }, -1,
         false},
        {"a source without the control", nullptr, 2, false},
        {"a working patch without it", nullptr, 0, false},
        // The lookup by id is the template's; a removed control must not stay in it.
        {"removed by a macro",
         [](Generation& g) {
             // The lookup has to be filled before the removal; built afterwards it would lack the
             // control anyway and the case would prove nothing.
             g.Working().BuildControlsByID();
             g.Working().SendMessage(33106, 20, 0);
         },
         -1, false},
    };
    for (const Case& c : cases) {
        // The last argument is the document lacking control 20: 0 is the working patch and 2 the
        // second source.
        Generation g("", 2, 7, c.without20);
        g.Byte(1, 1) = 10;
        g.Byte(2, 1) = 20;
        g.Byte(0, 1) = 5;
        Running(g, 0, {1, 2});
        // A threshold of 0 makes Mix take B each time, so a control that takes part ends at 20
        // without any chance involved.
        g.Working().m_mixThreshold = 0;
        if (c.prepare)
            c.prepare(g);
        g.Working().SendMessage(kRndCtl, 20, 0);
        EXPECT_EQ(g.Byte(0, 1), c.takes ? 20 : 5) << c.label;
    }
}

TEST(Randomiser, AMorphRoundsEachStepAndKeepsTogglesWhole)
{
    struct Case {
        const char* label;
        int type;
        int randomizeType;
        std::vector<int> values;  // for steps 0 to 3 of 4, from 0 to 10
    };
    // From 0 to 10 in 4 steps the exact values are 0, 2.5, 5 and 7.5. A Toggle has no middle, so
    // it stays at A's value below half way and takes B's from step 2 on. Buttons, Custom controls
    // and Modal bindings keep the working patch's 5; the scale's 5 at step 2 is the morphed value.
    const Case cases[] = {
        {"a scale", 0, 0, {0, 3, 5, 8}},  // 2.5 and 7.5 round up
        {"a Toggle", 1, 0, {0, 0, 10, 10}},
        {"a Button", 12, 0, {5, 5, 5, 5}},
        {"a Custom control", 26, 0, {5, 5, 5, 5}},
        {"Modal", 0, 1, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        for (int step = 0; step < 4; ++step) {
            // A new fixture for each step puts the working byte back to 5, so a control that is
            // skipped cannot show the value of the step before.
            Generation g("", 2);
            g.Byte(1, 1) = 0;
            g.Byte(2, 1) = 10;
            g.Byte(0, 1) = 5;
            VTControl* control = g.Working().GetControlByID(20);
            // The type is changed on the working patch's control only; that is the one the request
            // looks at when it decides how to morph.
            control->m_type = static_cast<BYTE>(c.type);
            control->GetCommon(0)->m_randomizeType = static_cast<BYTE>(c.randomizeType);
            Running(g, 4, {1, 2});
            g.Working().m_morphStep = step;
            g.Working().m_morphCount = 4;
            g.Working().SendMessage(kRndCtl, 20, 0);
            EXPECT_EQ(g.Byte(0, 1), c.values[static_cast<size_t>(step)]) << c.label << ", " << step;
        }
    }

    // The bank's morph rounds the same way.
    Generation g("", 2);
    g.Byte(1, 1) = 0;
    g.Byte(2, 1) = 10;
    // The fifth entry asks for 4 patches. They stand at 0, 1/4, 2/4 and 3/4 of the way, so B's own
    // value of 10 is never delivered.
    void* list[] = {&g.bank, g.Source(1), g.Source(2), Entry(0), Entry(4), Entry(2)};
    ASSERT_EQ(g.Working().SendMessage(33227, 0, reinterpret_cast<LPARAM>(list)), 0);
    ASSERT_EQ(g.bank.patches.size(), 4u);
    const int morphed[] = {0, 3, 5, 8};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(g.bank.patches[i].bytes[1], morphed[i]) << i;
}

TEST(Randomiser, LayersAndTablesNameTheControls)
{
    struct Step {
        const char* label;
        int exclude;  // sent as 33265 first; -1 not sent
        int message;
        int64_t number;
        std::vector<int> bytes;  // of controls 9, 20 and 21 afterwards
        size_t monitorLines;     // added by the step
    };
    // Layers 0 to 2999 are valid, and an empty one changes nothing without a word. Outside that
    // range the request is dropped with one monitor line. Tables that do not exist or have
    // impossible numbers are dropped silently, and an id in a table that matches no control does
    // not stop the others.
    const Step steps[] = {
        {"layer 2", -1, kRndLayer, 2, {5, 20, 20}, 0},
        {"layer 2 but table 7", 7, kRndLayer, 2, {5, 20, 5}, 0},
        {"the exclusion applied once", -1, kRndLayer, 2, {5, 20, 20}, 0},
        {"layer 0", -1, kRndLayer, 0, {7, 5, 5}, 0},
        {"an empty layer", -1, kRndLayer, 2999, {5, 5, 5}, 0},
        {"layer 3000", -1, kRndLayer, 3000, {5, 5, 5}, 1},
        {"layer -1", -1, kRndLayer, -1, {5, 5, 5}, 1},
        {"table 8, with an id of no control", -1, kRndList, 8, {5, 20, 20}, 0},
        {"a table that does not exist", -1, kRndList, 9, {5, 5, 5}, 0},
        {"table -1", -1, kRndList, -1, {5, 5, 5}, 0},
        {"a table number out of range", -1, kRndList, 70000, {5, 5, 5}, 0},
    };
    // All steps share this fixture, so that the third can show that the exclusion sent in the
    // second is gone after one use.
    Generation g("", 2);
    for (int n = 0; n < 3; ++n)
        g.Byte(2, n) = 20;
    // Control 9 gets 7 in B where the other two get 20, so layer 0, which it alone is left in, has
    // a result of its own.
    g.Byte(2, 0) = 7;
    g.Working().GetControlByID(20)->m_layer = 2;
    g.Working().GetControlByID(21)->m_layer = 2;
    *g.Working().m_multiTable.GetTable(7) = {21};
    *g.Working().m_multiTable.GetTable(8) = {21, 999, 20};
    Running(g, 0, {1, 2});
    g.Working().m_mixThreshold = 0;
    for (const Step& s : steps) {
        // The working bytes return to 5 before each step, so a step shows only its own effect.
        for (int n = 0; n < 3; ++n)
            g.Byte(0, n) = 5;
        // Monitor lines pile up over the steps, so each step is judged by how many it added.
        const size_t before = g.Basics().monitor.size();
        // The exclusion goes out directly before the request because it holds for that one request
        // only.
        if (s.exclude >= 0)
            g.Working().SendMessage(kExclude, static_cast<WPARAM>(s.exclude), 0);
        // In Win32 WPARAM is unsigned, so -1 goes over as its largest value; the steps numbered -1
        // check that this is not taken for a layer or a table.
        g.Working().SendMessage(s.message, static_cast<WPARAM>(s.number), 0);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(g.Byte(0, n), s.bytes[static_cast<size_t>(n)]) << s.label << ", byte " << n;
        EXPECT_EQ(g.Basics().monitor.size() - before, s.monitorLines) << s.label;
    }
}
