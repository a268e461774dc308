// Adding data files to a set: which new components are received from their instruments, what
// the window is asked, copies of a set and its display name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"

namespace {

using setstest::FakeSetWindow;

// The two receive preferences and the program type, as the user set them.
class PreferenceBasics : public VTBasics {
public:
    // The argument is ignored. Each call reads the field below, so a test changes a preference by
    // assigning it before the step that asks.
    int MainAutoLoadTempElements(int) override { return autoLoadTemp; }
    int MainAutoGroup(int) override { return autoGroup; }
    int MainProgramType(int) override { return programType; }

    // With these starting values a component without data is received and a held, defined single
    // is not, as the table for NeedsReceive shows.
    int autoLoadTemp = 1;
    int autoGroup = 0;
    int programType = 0;
};

// Header values one test component differs in. A default Header stands for a component without
// data. Cases use designated initialisers, which must follow the declaration order, so moving a
// member breaks their compilation.
struct Header {
    BYTE startUndefined = 0;  // byte 307
    BYTE romData = 0;         // byte 286
    BYTE patchBits = 0;       // byte 299
    DWORD patches = 1;
    std::vector<BYTE> bdef;   // empty: no part
    BYTE notDefined = 0;
};

// Builds a data file by hand from a header part and an extra part, plus a definition part if
// given. The caller holds the result until it hands it to a set or frees it.
DataFile* Component(WORD id, const Header& h = {}, const char* instrument = "Demo")
{
    DataFile* file = AllocDataFile();
    // Value initialisation zeroes what the lines below don't set, so a case depends on its Header
    // alone.
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    synth.m_instrumentId = id;
    synth.m_patchCount = h.patches;
    synth.m_startUndefined = h.startUndefined;
    synth.m_romData = h.romData;
    synth.m_usesPatchBits = h.patchBits;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    DFXtra xtra{};
    std::strcpy(xtra.m_instrumentName, instrument);
    xtra.m_notDefined = h.notDefined;
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    // An empty vector leaves the part absent instead of allocating one of length zero.
    if (!h.bdef.empty())
        AllocChunk(&file->m_pBdef, &file->m_bdefLen, h.bdef.size(), h.bdef.data());
    return file;
}

TEST(NeedsReceive, FollowsTheHeaderAndThePreferences)
{
    struct Case {
        const char* name;
        Header header;
        int autoLoadTemp;
        int autoGroup;
        bool expected;
    };
    // In bdef a set bit means "not defined", counted from bit 0 of the first byte. 0xFE clears
    // patch 0. With 12 patches, 0xF7 in the second byte clears bit 3, which is patch 8 + 3 = 11.
    // With 4 patches, 0x0F covers them all, and its clear upper bits must not count as defined
    // patches.
    const Case cases[] = {
        {"no data yet", {}, 1, 0, true},
        {"both preferences off", {}, 0, 0, false},
        {"automatic set alone", {}, 0, 1, true},
        {"temporary single, preference 2", {.startUndefined = 1}, 2, 0, true},
        {"temporary single, preference 1", {.startUndefined = 1}, 1, 0, false},
        {"temporary bank, preference 2", {.startUndefined = 1, .patches = 8}, 2, 0, false},
        {"held data, nothing defined", {.romData = 1, .patchBits = 1, .patches = 8, .bdef = {0xFF}}, 1, 0, true},
        {"held data, one patch defined", {.romData = 1, .patchBits = 1, .patches = 8, .bdef = {0xFE}}, 1, 0, false},
        {"held data, last of 12 defined", {.romData = 1, .patchBits = 1, .patches = 12, .bdef = {0xFF, 0xF7}}, 1, 0, false},
        {"held data, 4 patches none defined", {.romData = 1, .patchBits = 1, .patches = 4, .bdef = {0x0F}}, 1, 0, true},
        {"held data, no bits part", {.romData = 1, .patchBits = 1}, 1, 0, true},
        {"held data, empty bits part", {.romData = 1, .patchBits = 1, .bdef = {}}, 1, 0, true},
        {"held single marked not defined", {.romData = 1, .notDefined = 1}, 1, 0, true},
        {"held single defined", {.romData = 1}, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFile* file = Component(7001, c.header);
        EXPECT_EQ(NeedsReceive(file, c.autoLoadTemp, c.autoGroup), c.expected);
        // No set takes the file in this test, so each round frees its own.
        FreeDataFile(file);
    }
}

class AddFiles : public ::testing::Test {
protected:
    void SetUp() override { doc.SetWnd(&window); }
    // The window is declared after the set and so is destroyed first; unlinking keeps the set from
    // holding a pointer to a dead window.
    void TearDown() override { doc.SetWnd(nullptr); }

    // Wraps raw pointers for AddDataFiles, which empties the array and keeps the same files in the
    // set.
    CPtrArray Files(std::vector<DataFile*> files)
    {
        CPtrArray array;
        for (DataFile* file : files)
            array.Add(file);
        return array;
    }

    // Must stay declared before doc, whose initialiser uses it. The pointer is kept so that a test
    // can change a preference after the set is built.
    PreferenceBasics* basics = new PreferenceBasics;
    VTGrpDoc doc{basics};
    FakeSetWindow window;
};

// Under the default preferences 7001, without data, needs a receive, while 7002 is a held single
// and does not.
TEST_F(AddFiles, EmptySetReceivesOnlyComponentsWithoutData)
{
    DataFile* empty = Component(7001);
    DataFile* held = Component(7002, {.romData = 1});
    CPtrArray files = Files({empty, held});
    // Queued texts are shown in this order during the add, and the queue must be empty afterwards.
    window.texts.Add("first");
    window.texts.Add("second");
    ASSERT_TRUE(doc.AddDataFiles(&files, false));

    EXPECT_EQ(files.GetSize(), 0);
    ASSERT_EQ(doc.GetDataFileCount(), 2);
    // Pointer equality shows that the set keeps the file it was given, not a copy.
    EXPECT_EQ(doc.GetDataFile(0), empty);
    // No MIDI ports in the tests: the editors open and the saved selection is restored instead.
    const std::vector<std::string> expected = {"bar", "components", "menu", "editors for receive", "editors"};
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(window.shown, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(window.texts.GetSize(), 0);
    // The set's chain still holds both after the receive chain was linked.
    EXPECT_EQ(doc.GrpBuildDataList()->m_pNext->m_pDataFile, held);
}

// Both components lack data and would qualify for a receive. The first add is stopped by its
// second argument, true; the second add passes false and is stopped because the set already holds
// 7001.
TEST_F(AddFiles, NoReceiveWhenTheSetHadComponentsOrWhenAskedNot)
{
    CPtrArray first = Files({Component(7001)});
    ASSERT_TRUE(doc.AddDataFiles(&first, true));
    // Drops the calls of the first add, so the expectation covers the second alone.
    window.calls.clear();
    CPtrArray more = Files({Component(7003)});
    ASSERT_TRUE(doc.AddDataFiles(&more, false));
    EXPECT_EQ(window.calls, (std::vector<std::string>{"bar", "components", "menu"}));
    EXPECT_EQ(doc.GetDataFileCount(), 2);
}

TEST_F(AddFiles, TheSingleInstrumentEditorNamesTheSetNew)
{
    // Has to be set before the add, which is where the set gets its name.
    basics->programType = 5;
    CPtrArray files = Files({Component(7002, {.romData = 1})});
    ASSERT_TRUE(doc.AddDataFiles(&files, false));
    EXPECT_STREQ(doc.fileRecord.name, "New");
    EXPECT_EQ(window.calls.back(), "title");
}

TEST_F(AddFiles, CopiesHoldTheirOwnDataFiles)
{
    CPtrArray files = Files({Component(7001), Component(7002)});
    ASSERT_TRUE(doc.AddDataFiles(&files, true));
    VTDoc* copy = doc.Duplicate();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetDataFileCount(), 2);
    // Different pointers with the same identifiers prove that the files themselves were
    // duplicated, not just the list.
    EXPECT_NE(copy->GetDataFile(0), doc.GetDataFile(0));
    EXPECT_EQ(GetSynth(copy->GetDataFile(1))->m_instrumentId, 7002);
    // A copy starts without a window, even where its source has one.
    EXPECT_EQ(copy->GetDocWnd(), nullptr);
    // The host has assigned no parameters to the copies' entries yet.
    const VTDataList* entry = static_cast<VTGrpDoc*>(copy)->GetDataList();
    EXPECT_EQ(entry->m_paramFirst, -1);
    EXPECT_EQ(entry->m_paramEnd, -1);
    EXPECT_EQ(entry->m_synchronized, 0);

    VTGrpDoc other(new PreferenceBasics);
    EXPECT_TRUE(other.CopyFrom(static_cast<VTGrpDoc*>(copy), false));
    EXPECT_EQ(other.GetDataFileCount(), 2);
    VTGrpDoc empty(new PreferenceBasics);
    // A source without components makes CopyFrom report false.
    EXPECT_FALSE(other.CopyFrom(&empty, true));
    // Duplicate hands the new document to its caller, who deletes it.
    delete copy;
}

// The name is written into the caller's buffer and also returned. It comes from the instrument
// name in the extra part, not from the make "Demo": "Lead Synth" gives "Lead Synth Set".
TEST(GetSetName, NamesTheSetByItsFirstInstrument)
{
    char name[256];
    VTGrpDoc set(new PreferenceBasics);
    EXPECT_STREQ(set.GetSetName(name), "Empty Set");
    auto* entry = new VTDataList;
    entry->m_pDataFile = Component(7001, {}, "Lead Synth");
    ASSERT_TRUE(set.Add(entry));
    // The studio holds no instrument of that name twice: no instance number.
    EXPECT_STREQ(set.GetSetName(name), "Lead Synth Set");
}

}  // namespace
