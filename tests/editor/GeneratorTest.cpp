// The editor document's patch generators over windowless documents of plain one-byte controls:
// the four-corner generator, the display control's steps, the list of controls that take part
// and what each delivered patch carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "TempHome.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Arrays.h"

using tvtest::kPatchHeader;

namespace {

constexpr int kDisplayId = 9;

// A control of one binding over one logical byte of the patch.
class ByteControl : public VTControl {
public:
    ByteControl(VTCallback& callback, int id, int offset, int min = 0, int max = 127)
        : VTControl(callback), m_block(std::make_unique<VTCommon>(this, &callback))
    {
        m_id = static_cast<WORD>(id);
        m_block->m_retrieveOffset = m_block->m_storeOffset = static_cast<DWORD>(offset);
        m_block->m_min = min;
        m_block->m_max = max;
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int n) override { return n == 0 || n == -1 ? m_block.get() : nullptr; }
    VTCommon& Block() { return *m_block; }

private:
    std::unique_ptr<VTCommon> m_block;
};

class FolderBasics : public tvtest::SendCountingBasics {
public:
    explicit FolderBasics(std::string folder) : root(std::move(folder)) {}
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", root.c_str()) > 0;
    }
    std::string root;
};

// A bank document stand-in that keeps what each delivered record carries.
class RecordingBank : public VTDoc {
public:
    RecordingBank() : VTDoc(new VTBasics, nullptr, nullptr) {}
    struct Patch {
        int number;
        BYTE flags;
        short link;
        std::vector<BYTE> bytes;  // the logical patch bytes
    };
    LRESULT SendMessage(int message, WPARAM, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message != 0x8000 || !record || record->m_code != 35)
            return 0;
        auto* file = static_cast<DataFile*>(record->m_args[0]);
        patches.push_back({static_cast<int>(reinterpret_cast<intptr_t>(record->m_args[2])),
                           record->m_flags, file->m_linkPatch,
                           std::vector<BYTE>(file->m_pBody + kPatchHeader,
                                             file->m_pBody + file->m_bodyLen)});
        FreeDataFile(file);
        return 0;
    }
    std::vector<Patch> patches;
};

// A working document and `sources` source documents of one instrument whose INI holds `ini`;
// every document has the controls 9 (display, byte 0), 20 (byte 1) and 21 (byte 2), but
// document `without20` lacks control 20.
struct Generation {
    explicit Generation(const std::string& ini, int sources = 4, int displayMax = 7,
                        int without20 = -1)
    {
        const std::string root = tvtest::MakeTempDir("generator");
        std::filesystem::create_directories(root + "/Demo");
        tvtest::WriteFileBytes(root + "/Demo/Synth.ini", ini);
        for (int i = 0; i <= sources; ++i) {
            files.push_back(std::make_unique<tvtest::PatchFile>());
            SetDefn(files.back()->synth(), "Demo\\Synth.klt");
            docs.push_back(std::make_unique<VTEditDoc>(new FolderBasics(root), files.back()->file));
            Add(i, kDisplayId, 0, 0, displayMax);
            if (i != without20)
                Add(i, 20, 1);
            Add(i, 21, 2);
        }
    }
    ByteControl& Add(int doc, int id, int offset, int min = 0, int max = 127)
    {
        auto* control = new ByteControl(*docs[static_cast<size_t>(doc)]->Callback(), id, offset,
                                        min, max);
        docs[static_cast<size_t>(doc)]->m_controls.Add(control);
        return *control;
    }
    // Logical byte n of document d.
    BYTE& Byte(int d, int n) { return files[static_cast<size_t>(d)]->patch()[n]; }
    VTEditDoc& Working() { return *docs[0]; }
    VTEditDoc* Source(int n) { return docs[static_cast<size_t>(n)].get(); }

    std::vector<std::unique_ptr<tvtest::PatchFile>> files;
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    RecordingBank bank;
};

void* Entry(intptr_t n) { return reinterpret_cast<void*>(n); }

// Runs the four-corner generator over one patch per point.
LRESULT RunGen4(Generation& g, const std::vector<DWORD>& xs, const std::vector<DWORD>& ys,
                const std::vector<DWORD>& modes, int count)
{
    CDWordArray x, y, m;
    for (DWORD v : xs)
        x.Add(v);
    for (DWORD v : ys)
        y.Add(v);
    for (DWORD v : modes)
        m.Add(v);
    void* list[] = {Entry(count), &x, &y, &m, &g.bank, &g.Working(),
                    g.Source(1), g.Source(2), g.Source(3), g.Source(4)};
    return g.Working().SendMessage(33226, 0, reinterpret_cast<LPARAM>(list));
}

// Mix with share 0: every listed value comes from the second source.
LRESULT RunMixFromB(Generation& g, int count)
{
    void* list[] = {&g.bank, g.Source(1), g.Source(2), Entry(0), Entry(count), Entry(0)};
    return g.Working().SendMessage(33224, 0, reinterpret_cast<LPARAM>(list));
}

}  // namespace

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
        Generation g("", 4, 7, c.withoutThird ? 3 : -1);
        for (int s = 1; s <= 4; ++s) {
            g.Byte(s, 1) = static_cast<BYTE>(10 * s);
            g.Byte(s, 2) = static_cast<BYTE>(10 * s);
            g.Byte(s, 5) = static_cast<BYTE>(s);  // no control: the start data shows
        }
        ASSERT_EQ(RunGen4(g, {c.x, c.x, c.x, c.x, c.x}, {c.y, c.y, c.y, c.y, c.y}, {0, 0, 0, 0, 0},
                          5),
                  0);
        ASSERT_EQ(g.bank.patches.size(), 5u);
        for (size_t i = 0; i < g.bank.patches.size(); ++i) {
            const auto& patch = g.bank.patches[i];
            EXPECT_EQ(patch.number, static_cast<int>(i) + 1);
            EXPECT_EQ(patch.bytes[1], c.value) << c.x << "," << c.y;
            EXPECT_EQ(patch.bytes[2], c.withoutThird ? 20 : c.value) << "every listed control";
            EXPECT_EQ(patch.bytes[5], static_cast<int>(i % 4) + 1) << "starts from corner i mod 4";
        }
        EXPECT_EQ(g.Working().m_generatorKind, 3);
        EXPECT_EQ(g.Working().m_generatorSources.size(), 4u);
        EXPECT_EQ(g.Working().m_gen4Split2, static_cast<int>(c.x) + 100);
        EXPECT_EQ(g.Working().m_gen4YWeight, static_cast<int>(c.y));
        EXPECT_FALSE(g.Working().m_mixing);
    }

    // A random pick takes each value whole from one corner: from the top ones at (100, 100),
    // from the bottom ones at (0, 0).
    Generation g("");
    for (int s = 1; s <= 4; ++s)
        g.Byte(s, 1) = static_cast<BYTE>(10 * s);
    ASSERT_EQ(RunGen4(g, {100, 100, 100, 0, 0, 0}, {100, 100, 100, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
                      6),
              0);
    ASSERT_EQ(g.bank.patches.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const int v = g.bank.patches[i].bytes[1];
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
        for (DWORD v : c.xs) {
            x.Add(v);
            y.Add(50);
            m.Add(0);
        }
        void* list[] = {Entry(c.count), &x, &y, &m, &g.bank, &g.Working(),
                        g.Source(1), g.Source(2), g.Source(3), c.threeCorners ? nullptr : g.Source(4)};
        EXPECT_EQ(g.Working().SendMessage(33226, 0, reinterpret_cast<LPARAM>(list)), 1) << c.label;
        EXPECT_TRUE(g.bank.patches.empty()) << c.label;
    }
}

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
        g.Byte(1, 0) = 55;
        g.Byte(2, 0) = 77;
        g.Byte(1, 1) = 1;
        g.Byte(2, 1) = 2;
        EXPECT_EQ(RunMixFromB(g, 2), c.result) << c.ini;
        if (c.result != 0) {
            EXPECT_TRUE(g.bank.patches.empty());
            continue;
        }
        ASSERT_EQ(g.bank.patches.size(), 2u) << c.ini;
        for (const auto& patch : g.bank.patches) {
            EXPECT_EQ(patch.bytes[0], c.last) << c.ini;
            EXPECT_EQ(patch.bytes[1], 2) << c.ini;
        }
        if (c.last != 77)
            EXPECT_EQ(g.Byte(2, 0), c.last) << "the sources show the same part";
    }
}

TEST(Generators, OnlyTheListedControlsTakePart)
{
    struct Case {
        const char* label;
        const char* ini;
        void (*prepare)(Generation&);
        std::vector<int> fromB;  // which of bytes 1 and 2 come from B (the rest from A)
    };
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
            g.Byte(1, n) = 10;
            g.Byte(2, n) = 20;
        }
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
    g.files[0]->file->m_linkPatch = 3;
    g.files[1]->file->m_linkPatch = 4;
    g.bank.SetDocType(17002);
    ASSERT_EQ(RunMixFromB(g, 2), 0);
    ASSERT_EQ(g.bank.patches.size(), 2u);
    for (const auto& patch : g.bank.patches) {
        EXPECT_EQ(patch.link, 0);
        EXPECT_EQ(patch.flags, 1);
    }
    g.bank.patches.clear();
    g.bank.SetDocType(17000);
    ASSERT_EQ(RunMixFromB(g, 1), 0);
    ASSERT_EQ(g.bank.patches.size(), 1u);
    EXPECT_EQ(g.bank.patches[0].flags, 0);
}
