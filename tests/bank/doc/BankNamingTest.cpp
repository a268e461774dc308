// Naming, sorting, finding and undo restore on the document through a fake window; the
// randomiser's blocks and the generator's patch making.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/BankRandom.h"
#include "bank/VTBankDoc.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "helpers/BankDocSupport.h"
#include "hostshim/Profile.h"

namespace {

using banktest::BankShape;
using banktest::FakeBank;
using banktest::MakeBank;

// Keeps undo backups, as the program types other than the single-instrument editor do.
class UndoBasics : public VTBasics {
public:
    // The argument is ignored, so a request through it cannot switch the backups off.
    int MainBackup(int) override { return 1; }
};

// Opens banks with a known byte pattern and follows patches through naming, sorting and undo.
// Since byte j of patch n starts out as n + 1, a byte outside the name tells where a patch came
// from after it has moved. A test may open several banks in turn; each new document replaces the
// one before.
class BankNaming : public ::testing::Test {
protected:
    void SetUp() override
    {
        instruments = banktest::MakeInstrumentFolder();
        VTBasics settings;
        // Construction must not fill patches here, or the byte pattern would not survive it.
        settings.MainAutoDefinePatchesAndBanks(0);
    }
    void TearDown() override
    {
        // A test that never opens a bank, such as the one for the random blocks, gets here without
        // a document.
        if (doc)
            doc->SetWnd(nullptr);
        // These globals may still refer to the bank or the window of this test, and both are about
        // to go.
        MarkPtr = nullptr;
        MarkWindow = nullptr;
    }
    // Every patch defined; byte j of patch n holds n + 1; with chunk the names live in a NAME
    // part, else in the patch's first nameLength bytes.
    void Open(BankShape shape, bool chunk, unsigned nameLength = 8)
    {
        DataFile* bank = MakeBank(shape);
        // Zero bits mean defined patches.
        std::memset(bank->m_pBdef, 0, bank->m_bdefLen);
        for (unsigned n = 0; n < shape.count; ++n)
            std::memset(bank->m_pBody + shape.header + n * shape.stride, static_cast<int>(n + 1),
                        shape.stride);
        Synth* s = bank->m_pShdr;
        s->m_namesInNamePart = chunk ? 1 : 0;
        s->m_nameLength = nameLength;
        // A name entry takes 33 bytes: 32 characters and the terminating zero.
        if (chunk)
            AllocChunk(&bank->m_pName, &bank->m_nameLen, 33 * shape.count);
        // The assignment destroys the document opened before, so pointers taken from it are dead
        // after a second Open.
        doc = std::make_unique<VTBankDoc>(new UndoBasics, bank, nullptr, nullptr);
        doc->SetWnd(&window);
    }
    // count patches of bytes bytes each.
    void OpenOf(unsigned count, unsigned bytes, bool chunk, unsigned nameLength = 8)
    {
        BankShape shape;
        shape.count = count;
        shape.stride = bytes;
        // Stride and voice bytes are equal, so a patch has no bytes outside its voice.
        shape.voiceBytes = bytes;
        Open(shape, chunk, nameLength);
    }
    // Byte j of every patch.
    std::vector<int> Column(unsigned j)
    {
        std::vector<int> bytes;
        for (unsigned n = 0; n < doc->synth->m_patchCount; ++n)
            bytes.push_back(PatchByte(n, j));
        return bytes;
    }
    // The module INI afresh: the profile cache forgets what it read of the file before.
    void WriteModuleIni(const std::string& text)
    {
        const std::string path = instruments + "/Demo Synth/Demo Bank.ini";
        // The cache is addressed by path, so this has to be the same path the document builds for
        // itself.
        GetProfileManager()->FlushProfile(path.c_str());
        banktest::WriteIni(instruments, "Demo Synth", "Demo Bank", text);
    }
    std::string Name(unsigned n)
    {
        char name[96] = {};
        doc->GetPatchName(name, static_cast<int>(n));
        return name;
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper; the calling test
    // carries on after a failure.
    void Name(unsigned n, const char* text) { ASSERT_TRUE(doc->StoreName(n, text)); }
    // Counts from the first byte of the patch and, unlike an index into the voice data, takes no
    // account of m_paramOffset.
    BYTE PatchByte(unsigned n, unsigned j = 0)
    {
        return doc->firstPatch[n * doc->synth->m_patchStride + j];
    }

    std::string instruments;
    FakeBank window;
    std::unique_ptr<VTBankDoc> doc;
};

// ---- Names ---------------------------------------------------------------------------------------

TEST_F(BankNaming, AutoNameKeepsRoomForTheDigits)
{
    struct Case {
        const char* what;
        unsigned count;
        bool chunk;
        unsigned nameLength;
        const char* prefix;
        unsigned patch;
        const char* expected;
    };
    // The number is the position counted from 1, padded with zeros, and the prefix gives way to
    // it. With 64 patches "Twelve Chars" is cut to "Twelve C" and patch 0 becomes "Twelve C01".
    // With 6 characters and two digits 4 are left, so patch 4 becomes "Stri05".
    const Case cases[] = {
        {"a NAME-chunk bank of 64 keeps 8 characters and two digits", 64, true, 16,
         "Twelve Chars", 0, "Twelve C01"},
        {"the last of them", 64, true, 16, "Twelve Chars", 63, "Twelve C64"},
        {"names in the data of 128 patches take three digits", 128, false, 16, "Pad", 0, "Pad001"},
        {"and end at 128", 128, false, 16, "Pad", 127, "Pad128"},
        {"a name of 6 characters keeps 4 of the prefix", 16, false, 6, "Strings", 4, "Stri05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOf(c.count, 20, c.chunk, c.nameLength);
        // A null selection means the whole bank; the result is the number of patches named.
        EXPECT_EQ(doc->AutoNameBank(c.prefix, nullptr), static_cast<int>(c.count));
        EXPECT_EQ(Name(c.patch), c.expected);
        EXPECT_STREQ(doc->undoLabel, ("Autonamed " + std::to_string(c.count) + " Patches").c_str());
    }
}

TEST_F(BankNaming, AutoNameOfASelectionNamesOnlyThoseAndSyncsDataNames)
{
    OpenOf(16, 20, false, 8);
    Name(3, "Keep");
    BYTE bits[128] = {};
    // The numbers follow the place in the bank and not the order within the selection: patches 1
    // and 2 get 02 and 03, not 01 and 02.
    bits[0] = 0x06;  // patches 1 and 2
    EXPECT_EQ(doc->AutoNameBank("Bs", bits), 2);
    EXPECT_EQ(Name(1), "Bs02");
    EXPECT_EQ(Name(2), "Bs03");
    EXPECT_EQ(Name(3), "Keep");
    // Names kept in the patch data change the patch itself, so the renamed patches have to be
    // synced.
    const std::vector<unsigned>& synced = doc->syncList.Patches();
    EXPECT_NE(std::find(synced.begin(), synced.end(), 2u), synced.end());
}

TEST_F(BankNaming, StoredNamesAreCutToWhereTheyLive)
{
    const std::string forty(40, 'x');
    OpenOf(4, 20, true);
    Name(1, forty.c_str());
    EXPECT_EQ(Name(1), std::string(32, 'x'));
    // Entry 1 starts at byte 33, so this is its last byte, the terminating zero. Without the cut
    // the 40 characters would run into entry 2.
    EXPECT_EQ(doc->bankFile->m_pName[33 + 32], 0);
    // Patches are counted from 0, so 4 is the first number past the bank.
    EXPECT_FALSE(doc->StoreName(4, "outside"));

    OpenOf(4, 20, false, 8);
    Name(2, forty.c_str());
    EXPECT_EQ(Name(2), std::string(8, 'x'));
    // The name field in the data has no room for a terminating zero: eight characters fill it, and
    // a ninth byte written would damage the patch.
    EXPECT_EQ(PatchByte(2, 8), 3) << "the byte after the name is the patch's own";
    EXPECT_EQ(doc->GetDirty(), 1);
}

// ---- Sorting -------------------------------------------------------------------------------------

TEST_F(BankNaming, NameSortIgnoresCaseAndMovesWholePatches)
{
    // Both homes of the names are tried, since a sort has to move the separate entries along with
    // the patches in one case and just the patches in the other.
    for (bool chunk : {true, false}) {
        SCOPED_TRACE(chunk ? "NAME chunk" : "names in the data");
        OpenOf(3, 20, chunk, 8);
        Name(0, "b");
        Name(1, "A");
        Name(2, "a");
        doc->NameSort();
        // "A" and "a" compare as equal and keep their earlier order, patch 1 before patch 2.
        EXPECT_EQ(Name(0), "A");
        EXPECT_EQ(Name(1), "a");
        EXPECT_EQ(Name(2), "b");
        // The patch named b (first bytes 1) went last with its data.
        EXPECT_EQ(PatchByte(2, 12), 1);
        // Byte 12 lies behind the 8 name bytes and still holds the original n + 1, so 2 identifies
        // the former patch 1.
        EXPECT_EQ(PatchByte(0, 12), 2);
        EXPECT_EQ(doc->bankStat->selected, 0);
        EXPECT_EQ(doc->backups.GetSize(), 0) << "the swaps of a sort make no backups";
        // Backups are held off only during the sort; left at 0, later edits could not be undone.
        EXPECT_EQ(doc->backupsEnabled, 1);
    }
}

TEST_F(BankNaming, SortKeysFromTheInstrumentIni)
{
    struct Case {
        const char* what;
        const char* keys;
        int offset1, offset2, mask1, mask2;
    };
    // Patches have 12 bytes here, so 11 is the last usable offset and 12 becomes -1, the value for
    // no key. A missing mask reads as 0. The INI numbers are decimal: 112 is 0x70.
    const Case cases[] = {
        {"both offsets and masks", "Sort0.1Ofs=3\nSort0.2Ofs=5\nSort0.1Mask=112\nSort0.2Mask=15\n",
         3, 5, 112, 15},
        {"missing keys are none", "", -1, -1, 0, 0},
        {"offsets -1 are none", "Sort0.1Ofs=-1\nSort0.2Ofs=-1\n", -1, -1, 0, 0},
        {"one past the patch counts as none", "Sort0.1Ofs=12\nSort0.2Ofs=11\n", -1, 11, 0, 0},
        {"a negative offset other than -1 is none", "Sort0.1Ofs=-7\n", -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is rewritten for each case, so the cached copy has to be dropped or the
        // keys of the first case would be read again.
        WriteModuleIni(std::string("[Sort]\nCount=1\n") + c.keys);
        OpenOf(4, 12, true);
        const SortKeys keys = doc->ReadSortKeys(0);
        EXPECT_EQ(keys.offset1, c.offset1);
        EXPECT_EQ(keys.offset2, c.offset2);
        EXPECT_EQ(keys.mask1, c.mask1);
        EXPECT_EQ(keys.mask2, c.mask2);
    }
}

TEST_F(BankNaming, NumberSortBySecondaryThenPrimaryKey)
{
    OpenOf(4, 12, true);
    // Primary key byte 3 (masked 0x70), secondary byte 5.
    const BYTE primary[4] = {0x25, 0x15, 0x1F, 0x15};
    const BYTE secondary[4] = {9, 7, 1, 3};
    for (unsigned n = 0; n < 4; ++n) {
        doc->firstPatch[n * 12 + 3] = primary[n];
        doc->firstPatch[n * 12 + 5] = secondary[n];
        // Byte 0 takes no part in the sort and serves as the identity of the patch, 10 to 13.
        doc->firstPatch[n * 12] = static_cast<BYTE>(10 + n);
    }
    // The second mask is 0, which means the whole byte is compared; masking with it literally
    // would make all keys equal and leave the order as it was.
    SortKeys keys{3, 5, 0x70, 0};
    // Two passes of 4 - 1 positions each give 6, the end of the progress range.
    EXPECT_EQ(doc->NumberSortRange(keys), 6);
    std::vector<int> steps;
    doc->NumberSort(keys, [&](int position) {
        steps.push_back(position);
        return true;
    });
    // By byte 5: 12 (1), 13 (3), 11 (7), 10 (9); then by byte 3 & 0x70, the first of equal
    // minima winning: 0x1F and 0x15 (both 0x10) keep their order before 0x25.
    EXPECT_EQ(Column(0), (std::vector<int>{12, 13, 11, 10}));
    // The positions run on from the first pass into the second, matching the range above.
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // Default keys have no offsets, so there are no passes and the missing callback is not a
    // problem.
    const SortKeys none;
    EXPECT_EQ(doc->NumberSortRange(none), 0);
    doc->NumberSort(none, nullptr);
    EXPECT_EQ(Column(0), (std::vector<int>{12, 13, 11, 10})) << "offsets -1 change nothing";
}

TEST_F(BankNaming, AnAbortedNumberSortKeepsWhatMoved)
{
    OpenOf(4, 12, true);
    for (unsigned n = 0; n < 4; ++n)
        doc->firstPatch[n * 12 + 2] = static_cast<BYTE>(4 - n);
    // The callback agrees to position 1 and refuses position 2. Of the values 4, 3, 2, 1 only the
    // first exchange takes place, 1 against 4, which gives 1, 3, 2, 4. The patches stay a complete
    // set, just partly sorted.
    doc->NumberSort(SortKeys{2, -1, 0, 0}, [](int position) { return position < 2; });
    EXPECT_EQ(Column(2), (std::vector<int>{1, 3, 2, 4}));
}

// ---- Find ----------------------------------------------------------------------------------------

TEST(BankStrstri, FindsWithoutRegardToCase)
{
    struct Case {
        const char* text;
        const char* part;
        int at;  // -1: none
    };
    // An empty part is found at the start of the text, and a part longer than the text is not
    // found. In "BrassBRASS" the match for "sb" starts at 4, across the change of case.
    const Case cases[] = {
        {"Warm Pad", "pad", 5}, {"Warm Pad", "WARM", 0}, {"Pad", "Pads", -1},
        {"abc", "", 0},         {"", "a", -1},           {"BrassBRASS", "sb", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part);
        const char* found = strstri(c.text, c.part);
        // The result points into the searched text, so the difference of the two pointers is the
        // position.
        EXPECT_EQ(found != nullptr ? static_cast<int>(found - c.text) : -1, c.at);
    }
}

TEST_F(BankNaming, FindWrapsAroundAndComparesWholeNames)
{
    OpenOf(6, 20, true);
    Name(1, "Soft STRINGS");
    Name(3, "Big Brass Section Long");
    Name(4, "strings 2");
    // The search starts behind the given patch: patch 1 matches as well but is passed over, and 4
    // is next.
    EXPECT_EQ(doc->FindName(1, "strings"), 4);
    EXPECT_EQ(doc->FindName(4, "strings"), 1) << "wraps around the bank";
    // "Long" starts at character 18 of the name, so a comparison limited to the first ten would
    // miss it.
    EXPECT_EQ(doc->FindName(0, "Long"), 3) << "past the tenth character of a NAME entry";
    EXPECT_EQ(doc->FindName(0, "organ"), -1);
    // Starting from -1, with nothing selected, makes patch 0 the first one looked at.
    EXPECT_EQ(doc->FindName(-1, "soft"), 1);
}

// ---- Undo ----------------------------------------------------------------------------------------

TEST_F(BankNaming, RestoringABackupAddsTwoBackupsFirst)
{
    OpenOf(4, 12, true);
    std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Original Bank");
    doc->CreateBackup();
    doc->firstPatch[0] = 99;
    // Clearing the defined state gives the restore something to undo besides the byte.
    VTBankDoc::SetPatchDefined(doc->bankFile, 2, false);
    std::snprintf(doc->undoLabel, sizeof doc->undoLabel, "Edited");
    ASSERT_TRUE(doc->RestoreBackup(0));
    // The first backup stays, and the restore adds two before it overwrites the bank. One takes
    // the label current at that moment, "Edited".
    ASSERT_EQ(doc->backups.GetSize(), 3);
    EXPECT_STREQ(static_cast<BackupData*>(doc->backups[1])->label, "Edited");
    EXPECT_STREQ(static_cast<BackupData*>(doc->backups[2])->label, "Post Undo Operation");
    // Despite its label, the last backup holds the bank as it was just before the restore, with
    // the edited 99 in it.
    EXPECT_EQ(static_cast<BackupData*>(doc->backups[2])->file->m_pBody[0], 99);
    EXPECT_EQ(PatchByte(0), 1);
    EXPECT_FALSE(banktest::BdefBit(doc->bankFile, 2));
    EXPECT_STREQ(doc->undoLabel, "Post Undo Operation");
    // Three backups have the indexes 0 to 2; a number on either side is refused.
    EXPECT_FALSE(doc->RestoreBackup(3));
    EXPECT_FALSE(doc->RestoreBackup(-1));
}

TEST_F(BankNaming, ABackupFromBeforeAResizeRestoresWithinBounds)
{
    OpenOf(64, 12, true);
    doc->CreateBackup();
    // The backup holds a bank of 8 patches: one byte of defined bits, 8 names.
    DataFile* old = static_cast<BackupData*>(doc->backups[0])->file;
    // A bank of 64 patches has 8 bytes of defined bits and 64 * 33 = 2112 bytes of names. The
    // shrunken backup has 1 and 264, so copying by the size of the bank would read past its end.
    AllocChunk(&old->m_pBdef, &old->m_bdefLen, 1);
    old->m_pBdef[0] = 0x01;
    AllocChunk(&old->m_pName, &old->m_nameLen, 33 * 8);
    // The pattern differs from the backup's 0x01, which shows for each byte whether it was
    // restored.
    std::memset(doc->bankFile->m_pBdef, 0xF0, doc->bankFile->m_bdefLen);
    ASSERT_TRUE(doc->RestoreBackup(0));
    EXPECT_EQ(doc->bankFile->m_pBdef[0], 0x01);
    EXPECT_EQ(doc->bankFile->m_pBdef[7], 0xF0) << "bits the backup does not hold stay";
}

// ---- Randomiser and generator --------------------------------------------------------------------

TEST_F(BankNaming, RandomBlocksMarkTheirRangesWithinThePatch)
{
    const std::string ini = instruments + "/Demo Synth/Demo Bank.ini";
    // Each block is a list of offsets and sizes read in order until an offset of -1. Block1 stops
    // at its third entry, so the range at 6 behind it does not count, and Block2 stops at once, so
    // byte 3 stays unmarked.
    WriteModuleIni("[Random]\nNumBlocks=3\nBlock0Name=Osc\nBlock1Name=Filter\nBlock2Name=Amp\n"
                       "Block0Ofs0=10\nBlock0Size0=4\n"
                       "Block1Ofs0=0\nBlock1Size0=2\nBlock1Ofs1=4\nBlock1Size1=1\nBlock1Ofs2=-1\n"
                       "Block1Ofs3=6\nBlock1Size3=1\n"
                       "Block2Ofs0=-1\nBlock2Ofs1=3\nBlock2Size1=1\n");
    int count = 0;
    EXPECT_EQ(bankrandom::ReadBlockNames(ini.c_str(), &count),
              (std::vector<std::string>{"Osc", "Filter", "Amp"}));
    EXPECT_EQ(count, 3);
    struct Case {
        const char* what;
        BYTE checks[3];
        std::vector<BYTE> expected;
    };
    const Case cases[] = {
        {"a block at 10, size 4, in 12 bytes marks 10 and 11", {1, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"a list of ranges ends at -1", {0, 1, 0}, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"a block whose first offset is -1 marks nothing", {0, 0, 1}, std::vector<BYTE>(12, 0)},
        {"ranges of several blocks add up", {1, 1, 1}, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The length of the mask sets the limit: block 0 covers 10 to 13, and only 10 and 11
        // exist.
        std::vector<BYTE> mask(12, 0);
        bankrandom::MarkBlocks(mask, ini.c_str(), c.checks, 3);
        EXPECT_EQ(mask, c.expected);
    }
}

int g_draws[2];
int g_drawNext = 0;
// Replaces the random source with two draws in turn, so the outcome of each byte can be worked out
// by hand.
int TableRandom() { return g_draws[g_drawNext++ % 2]; }

TEST_F(BankNaming, GeneratorWeighsTheFourCorners)
{
    OpenOf(8, 4, true);
    const BYTE corners[4][4] = {{10, 20, 30, 40}, {11, 0, 7, 1}, {13, 100, 3, 2}, {15, 4, 9, 3}};
    for (unsigned c = 0; c < 4; ++c)
        std::memcpy(doc->firstPatch + c * 4, corners[c], 4);
    // The target starts as a copy of the bank, which is why a byte the generator skips still has a
    // meaningful value: patch 5 was filled with 6.
    DataFile* made = doc->basics->AllocDataDup(doc->bankFile);
    // A non-zero entry protects the byte at that position; here only byte 3.
    std::vector<BYTE> mask{0, 0, 0, 1};
    const bankrandom::Gen4Job job{doc->bankFile, made, {0, 1, 2, 3}, &mask};
    const BYTE* out = made->m_pBody;

    // The centre averages: (c0 + c1 + c2 + c3) / 4, towards zero; a masked byte is kept.
    bankrandom::Gen4MakePatch(job, 5, 50, 50, 1);
    // Patch 5 starts at 5 * 4 = 20. The sums 49, 124 and 49 give 12, 31 and 12, with the
    // remainders dropped.
    EXPECT_EQ(out[20], (10 + 11 + 13 + 15) / 4);
    EXPECT_EQ(out[21], (20 + 0 + 100 + 4) / 4);
    EXPECT_EQ(out[22], (30 + 7 + 3 + 9) / 4);
    EXPECT_EQ(out[23], 6) << "masked: the copy's own byte";

    // Top-left in random mode: draws below 100 take corner 0, the others corner 2.
    g_draws[0] = 0;            // d = 0
    g_draws[1] = 2147483646;   // d = 199
    // The draw counter is global, so it is set back to begin with the low draw.
    g_drawNext = 0;
    bankrandom::Gen4MakePatch(job, 6, 100, 100, 0, &TableRandom);
    // Patch 6 starts at 24, and each byte takes a draw of its own: 0, 199 and 0 again pick corner
    // 0, corner 2 and corner 0, hence 10, 100 and 30.
    EXPECT_EQ(out[24], 10);
    EXPECT_EQ(out[25], 100);
    EXPECT_EQ(out[26], 30);
    FreeDataFile(made);
}

}  // namespace
