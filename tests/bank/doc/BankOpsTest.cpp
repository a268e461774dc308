// Bank operations on the document through a fake window: the copy mark, copy and swap, the patch
// clipboard, invert and shift, the mix workers, numbering, the first patch as initial values and
// another file opened into the bank.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bank/VTBankDoc.h"
#include "core/InstrumentIni.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "helpers/BankDocSupport.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace {

using banktest::BankShape;
using banktest::FakeBank;
using banktest::MakeBank;

// A window that keeps what the workers hand back.
class WorkerBank : public FakeBank {
public:
    // Banks still in the list are freed here, so a test that frees one itself must also take it
    // out of `banks`, or it would be freed twice.
    ~WorkerBank() override
    {
        for (DataFile* file : banks)
            FreeDataFile(file);
    }
    // Message 33200 delivers a finished bank: wParam points to the prefix text, which is copied,
    // and lParam to a DataFile that this window then owns. Other messages only leave their number
    // in `posted`.
    BOOL PostToWindow(UINT message, WPARAM wParam, LPARAM lParam, HsPostRelease) override
    {
        posted.push_back(message);
        if (message == 33200) {
            prefixes.emplace_back(reinterpret_cast<const char*>(wParam));
            banks.push_back(reinterpret_cast<DataFile*>(lParam));
        }
        return TRUE;
    }
    // Messages in order of arrival, 33200 included. A worker that makes no bank leaves 33203 here
    // and nothing in `banks`.
    std::vector<UINT> posted;
    std::vector<std::string> prefixes;
    std::vector<DataFile*> banks;
};

std::vector<std::string> g_bankOpsAlerts;
// Stands in for the user at every alert: it records caption and text joined by "|", then returns
// the index of the button labelled exactly "Yes". An alert without such a button gets index 0.
int BankOpsAnswerYes(const HsAlert& alert, void*)
{
    g_bankOpsAlerts.emplace_back(std::string(alert.caption) + "|" + alert.text);
    for (int i = 0; i < alert.buttonCount; ++i)
        if (std::strcmp(alert.buttons[i], "Yes") == 0)
            return i;
    return 0;
}

// Tests build a bank with Open, write the selection straight into the document with Select, call
// one document method and then read the bank memory back. The alert hook, the clipboard and the
// mark are global, so they are reset around each test.
class BankOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        instruments = banktest::MakeInstrumentFolder();
        VTBasics settings;
        settings.MainAutoDefinePatchesAndBanks(0);
        g_bankOpsAlerts.clear();
        HsSetAlertHook(&BankOpsAnswerYes, nullptr);
        ZDClipboardClear();
    }
    // The mark globals would otherwise go on pointing at this test's document and window. A later
    // test that expects nothing to be marked depends on both being null.
    void TearDown() override
    {
        HsSetAlertHook(nullptr, nullptr);
        if (doc)
            doc->SetWnd(nullptr);
        MarkPtr = nullptr;
        MarkWindow = nullptr;
        ZDClipboardClear();
    }
    // A bank of count patches, every patch defined, byte j of patch n holding n + 1.
    void Open(BankShape shape)
    {
        // A clear bit in m_pBdef means the patch is defined, so zeroing the whole part defines
        // them all.
        DataFile* bank = MakeBank(shape);
        std::memset(bank->m_pBdef, 0, bank->m_bdefLen);
        // The value is stored as a byte, so it wraps in big banks: patch 255 holds 0 and patch 256
        // holds 1 again.
        for (unsigned n = 0; n < shape.count; ++n)
            std::memset(bank->m_pBody + shape.header + n * shape.stride, static_cast<int>(n + 1),
                        shape.stride);
        // In a loop, a second Open builds the new document before the previous one is destroyed.
        // Selection, undo label and dirty state therefore start fresh for each case.
        doc = std::make_unique<VTBankDoc>(new VTBasics, bank, nullptr, nullptr);
        doc->SetWnd(&window);
    }
    // Writes the selection directly, without the window. List the patches in ascending order,
    // because `first` and `last` are taken from the ends of the list. An empty list clears
    // `selected` but still leaves a count of 1.
    void Select(std::initializer_list<unsigned> patches)
    {
        BankStat& stat = *doc->bankStat;
        std::memset(stat.bits, 0, sizeof stat.bits);
        stat.selected = patches.size() != 0 ? 1 : 0;
        stat.first = stat.last = 0;
        bool first = true;
        for (unsigned n : patches) {
            // The lowest bit of a byte is the lowest patch: patch 10 is bit 2 of byte 1, value 4.
            stat.bits[n / 8] |= static_cast<BYTE>(1u << (n % 8));
            if (first)
                stat.first = static_cast<WORD>(n);
            stat.last = static_cast<WORD>(n);
            first = false;
        }
        // This is the length of the span, gaps included, not the number of selected patches: {1,
        // 3} gives 3.
        stat.count = static_cast<WORD>(stat.last - stat.first + 1);
    }
    BYTE PatchByte(unsigned n, unsigned j = 0)
    {
        // firstPatch already points at patch 0, so no header offset is added, unlike the fill in
        // Open.
        return doc->firstPatch[n * doc->synth->m_patchStride + j];
    }
    // Both ends are included, so FirstBytes(10, 13) returns four values.
    std::vector<int> FirstBytes(unsigned from, unsigned to)
    {
        std::vector<int> bytes;
        for (unsigned n = from; n <= to; ++n)
            bytes.push_back(PatchByte(n));
        return bytes;
    }

    std::string instruments;
    // Declared before `doc`, so it is destroyed after it and the document does not outlive its
    // window.
    WorkerBank window;
    std::unique_ptr<VTBankDoc> doc;
};

// ---- Copy, swap and the mark --------------------------------------------------------------------

TEST_F(BankOps, CopyPairsMarkedPatchesWithSelectedPlacesInOrder)
{
    struct Case {
        const char* what;
        std::initializer_list<unsigned> marked;
        // The patch made undefined before marking, or -1 for none.
        int undefined;
        std::vector<int> expected;  // patches 10 to 13 afterwards
        const char* label;
    };
    // Patch n starts with n + 1, so the numbers show where each byte came from. In the second case
    // patch 1 drops out, leaving 0, 2 and 3, whose bytes 1, 3 and 4 land on patches 10 to 12. In
    // the third only patch 10 changes, and 11 to 13 keep 12, 13 and 14.
    const Case cases[] = {
        {"five marked onto three places copies the first three", {0, 1, 2, 3, 4}, -1,
         {1, 2, 3, 14}, "Copy 3 patches"},
        {"an undefined patch is left out of the mark", {0, 1, 2, 3}, 1, {1, 3, 4, 14},
         "Copy 3 patches"},
        {"fewer marked than places fills only as many", {5}, -1, {6, 12, 13, 14}, "Copy 1 patches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BankShape shape;
        shape.count = 16;
        Open(shape);
        if (c.undefined >= 0)
            VTBankDoc::SetPatchDefined(doc->bankFile, c.undefined, false);
        // The mark has to be taken before the second Select, which overwrites the same selection
        // bits. BankMark keeps its own copy of them, so the places can be chosen afterwards.
        Select(c.marked);
        doc->BankMark();
        Select({10, 11, 12});
        doc->BankCopySwap(0, doc->bankStat);
        EXPECT_EQ(FirstBytes(10, 13), c.expected);
        EXPECT_STREQ(doc->undoLabel, c.label);
        EXPECT_EQ(doc->GetDirty(), 1);
    }
}

TEST_F(BankOps, SwapExchangesBytesDefinedStatesAndNames)
{
    BankShape shape;
    shape.count = 8;
    Open(shape);
    // Names lie in slots of 33 bytes, so patch n's name starts at 33 * n. The flag set next makes
    // the document use this part for names.
    AllocChunk(&doc->bankFile->m_pName, &doc->bankFile->m_nameLen, 33 * 8);
    doc->synth->m_namesInNamePart = 1;
    std::strcpy(doc->bankFile->m_pName + 33 * 2, "Two");
    std::strcpy(doc->bankFile->m_pName + 33 * 6, "Six");
    // The undefined patch is the place swapped onto. It still takes part, and its undefined state
    // moves to patch 2 together with its bytes and name.
    VTBankDoc::SetPatchDefined(doc->bankFile, 6, false);

    Select({2});
    doc->BankMark();
    Select({6});
    // A first argument of 1 swaps; 0 copies and leaves the marked patches as they are.
    doc->BankCopySwap(1, doc->bankStat);

    EXPECT_EQ(PatchByte(2), 7);
    EXPECT_EQ(PatchByte(6), 3);
    EXPECT_FALSE(banktest::BdefBit(doc->bankFile, 6));
    EXPECT_TRUE(banktest::BdefBit(doc->bankFile, 2));
    EXPECT_STREQ(doc->bankFile->m_pName + 33 * 2, "Six");
    EXPECT_STREQ(doc->bankFile->m_pName + 33 * 6, "Two");
    EXPECT_STREQ(doc->undoLabel, "Swap 1 patches");
}

TEST_F(BankOps, CopyWithoutAMarkOrBetweenOtherTypesChangesNothing)
{
    BankShape shape;
    shape.count = 8;
    Open(shape);
    Select({4});
    doc->BankCopySwap(0, doc->bankStat);  // nothing marked
    EXPECT_EQ(PatchByte(4), 5);

    BankShape other = shape;
    // Only the type differs from the open bank, so the type alone must stop the copy even though a
    // valid mark exists.
    other.type = "Other";
    DataFile* foreign = MakeBank(other);
    std::memset(foreign->m_pBdef, 0, foreign->m_bdefLen);
    VTBankDoc marked(new VTBasics, foreign, nullptr, nullptr);
    FakeBank otherWindow;
    marked.SetWnd(&otherWindow);
    // Selects patch 0 by hand, since Select works on the fixture's own document.
    marked.bankStat->selected = 1;
    marked.bankStat->bits[0] = 1;
    marked.BankMark();
    doc->BankCopySwap(0, doc->bankStat);
    EXPECT_EQ(PatchByte(4), 5);
    // otherWindow is declared after `marked` and so is destroyed first. The document must let go
    // of it before that happens.
    marked.SetWnd(nullptr);
}

TEST_F(BankOps, PasteFillsTheSelectedPatchAndTheNextOnes)
{
    BankShape shape;
    shape.count = 16;
    Open(shape);
    Select({0, 1, 2});
    doc->ZDCopy();
    EXPECT_EQ(ZDClipboardCount(), 3u);
    // One selected patch is enough to paste three: they fill 8, 9 and 10, while 7 and 11 keep
    // their bytes 8 and 12.
    Select({8});
    EXPECT_TRUE(doc->ZDPasteEnable());
    doc->ZDPaste();
    EXPECT_EQ(FirstBytes(7, 11), (std::vector<int>{8, 1, 2, 3, 12}));

    // A new copy of the same type replaces the entries of that type.
    Select({5});
    doc->ZDCopy();
    EXPECT_EQ(ZDClipboardCount(), 1u);
    // The last patch of the bank, which has room for exactly the one entry on the clipboard.
    Select({15});
    doc->ZDPaste();
    EXPECT_EQ(PatchByte(15), 6);

    // The clipboard still holds an entry, so it is the missing selection alone that disables
    // paste.
    Select({});
    EXPECT_FALSE(doc->ZDPasteEnable());
}

TEST_F(BankOps, SelectionsOfBigBanksStayInsideTheBits)
{
    BankShape shape;
    // More patches than the selection can describe: it covers 0 to 1023, so 1024 to 1099 cannot be
    // selected, copied or marked.
    shape.count = 1100;
    shape.stride = 2;
    shape.voiceBytes = 2;
    Open(shape);
    std::memset(doc->bankStat->bits, 0xFF, sizeof doc->bankStat->bits);
    doc->bankStat->selected = 1;
    // Kept for comparison at the end: a clear that ran past the bits would change this pointer.
    Synth* const synth = doc->synth;
    const BankStat before = *doc->bankStat;

    doc->BankMark();
    EXPECT_EQ(std::memcmp(MarkState, before.bits, sizeof MarkState), 0);
    doc->ZDCopy();
    EXPECT_EQ(ZDClipboardCount(), 1024u);
    // 1024 is the first index past the bits and -1 lies before them. Both must read as not
    // selected, although every bit is set at this point.
    EXPECT_FALSE(BankDispState(doc->bankStat->bits, 1024));
    EXPECT_FALSE(BankDispState(doc->bankStat->bits, -1));
    doc->BankClear();
    for (BYTE b : doc->bankStat->bits)
        EXPECT_EQ(b, 0);
    // The fields behind the bits are the document's own.
    EXPECT_EQ(doc->synth, synth);
}

TEST_F(BankOps, RestoreAndTheBankAsOpenedNeedASnapshot)
{
    BankShape shape;
    Open(shape);
    ASSERT_EQ(doc->snapshot, nullptr);  // this program keeps no snapshot
    // Changed on purpose so that a restore from anywhere would show. Without a snapshot both calls
    // must leave the 99 alone and raise no alert.
    doc->firstPatch[0] = 99;
    Select({0});
    doc->BankRestore();
    doc->OrigOrder();
    EXPECT_EQ(PatchByte(0), 99);
    EXPECT_TRUE(g_bankOpsAlerts.empty());
}

// A services object that keeps backups, as the program types with undo do.
class BackupBasics : public VTBasics {
public:
    // With 1 returned here the document takes its snapshot while it is being constructed, so later
    // edits to the bank do not reach it.
    int MainBackup(int) override { return 1; }
};

TEST_F(BankOps, RestoreAndTheBankAsOpenedReadTheSnapshot)
{
    class ShowingBank : public WorkerBank {
    public:
        // Notes the first byte of the buffer shown, which tells the snapshot (1) from the edited
        // bank (50).
        void ShowPatchesFrom(BYTE* data) override { shown.push_back(data[0]); }
        std::vector<int> shown;
    } showing;
    BankShape shape;
    DataFile* bank = MakeBank(shape);
    std::memset(bank->m_pBdef, 0, bank->m_bdefLen);
    for (unsigned n = 0; n < shape.count; ++n)
        std::memset(bank->m_pBody + n * shape.stride, static_cast<int>(n + 1), shape.stride);
    doc = std::make_unique<VTBankDoc>(new BackupBasics, bank, nullptr, nullptr);
    doc->SetWnd(&showing);
    ASSERT_NE(doc->snapshot, nullptr);
    // Overwrites all 4 patches of 8 bytes after the snapshot was taken. Restoring 1 and 3 brings
    // back 2 and 4 there, and patches 0 and 2 stay at 50.
    std::memset(doc->firstPatch, 50, 4 * 8);
    Select({1, 3});
    doc->BankRestore();
    EXPECT_EQ(FirstBytes(0, 3), (std::vector<int>{50, 2, 50, 4}));
    EXPECT_STREQ(doc->undoLabel, "Restored 2 Patches");
    // Restoring two patches makes one undo step, not one for each patch.
    EXPECT_EQ(doc->backups.GetSize(), 1);

    doc->OrigOrder();
    EXPECT_EQ(showing.shown, (std::vector<int>{1, 50}));  // the snapshot, then the bank again
    ASSERT_FALSE(g_bankOpsAlerts.empty());
    EXPECT_NE(g_bankOpsAlerts.back().find("Original Contents of Bank displayed"), std::string::npos);
    // `showing` is local and goes away before TearDown runs, so the document is detached here.
    doc->SetWnd(nullptr);
}

TEST_F(BankOps, ExportFoldersArePlainNamesInsideTheDataFolder)
{
    BankShape shape;
    Open(shape);
    struct Case {
        const char* folder;
        bool accepted;
        // What must follow the data path. It is not looked at when the folder is refused.
        const char* ending;
    } const cases[] = {{"", true, ""}, {"Demo Banks", true, "/Demo Banks"},
                       {"../outside", false, ""}, {"a/b", false, ""}, {"..", false, ""}};
    char data[256];
    doc->basics->MainGetDataPath(data, sizeof data);
    for (const Case& c : cases) {
        // Clears the previous case's name, so that a shorter one leaves no remains behind it.
        std::memset(doc->synth->m_folder, 0, sizeof doc->synth->m_folder);
        std::strncpy(doc->synth->m_folder, c.folder, sizeof doc->synth->m_folder);
        char folder[512];
        EXPECT_EQ(doc->ExportFolder(folder, sizeof folder), c.accepted) << c.folder;
        if (c.accepted) {
            EXPECT_EQ(std::string(folder), std::string(data) + c.ending);
        }
    }
}

TEST_F(BankOps, DeleteZeroesThePatchAndItsTexts)
{
    BankShape shape;
    Open(shape);
    // Comments take 256 bytes for each patch, so the text of patch 1 starts at offset 256.
    AllocChunk(&doc->bankFile->m_pComm, &doc->bankFile->m_commLen, 256 * shape.count);
    std::strcpy(doc->bankFile->m_pComm + 256, "a note");
    Select({1});
    doc->BankDelete();
    EXPECT_EQ(FirstBytes(0, 2), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(doc->bankFile->m_pComm[256], 0);
    EXPECT_STREQ(doc->undoLabel, "Deleted 1 Patches");
    // The last thing the window is told is to drop the selection, after the bytes and texts are
    // gone.
    EXPECT_EQ(window.Names().back(), "deselectAll");
}

TEST_F(BankOps, RemoteEntriesOutsideTheBankAreRefused)
{
    BankShape shape;
    Open(shape);
    // The default bank has 4 patches, so 3 is the last valid entry and 4 the first one refused. An
    // entry of -1 names no patch: Select, Unselect and Audition accept it, while Clear, Restore
    // and Edit need a real patch.
    struct Case {
        const char* command;
        int entry;
        bool accepted;
    } const cases[] = {
        {"Select", -1, true},   {"Unselect", -1, true}, {"Select", 4, false},
        {"Clear", -1, false},   {"Restore", -1, false}, {"Edit", -1, false},
        {"Clear", 3, true},     {"Audition", -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc->RemoteEntryCheck(c.command, c.entry), c.accepted)
            << c.command << " " << c.entry;
}

TEST_F(BankOps, DeleteEndsWhereTheUserCancels)
{
    // Patch 2 is used: the warning's Cancel ends the delete there, No skips a patch.
    class UsedPatches : public WorkerBank {
    public:
        // 0 lets the delete go on, 1 keeps this patch and moves to the next, 2 ends the whole run.
        int VerifyForParentChild(int n) override { return n == 2 ? answer : 0; }
        int answer = 2;
    } used;
    struct Case {
        int answer;
        std::vector<int> expected;  // patches 1 to 3
        // On Cancel patch 1 is already zeroed and stays so, but the undo label is not changed. On
        // No patches 1 and 3 are deleted, and the label counts those two only.
        const char* label;
    } const cases[] = {{2, {0, 3, 4}, "before"}, {1, {0, 3, 0}, "Deleted 2 Patches"}};
    for (const Case& c : cases) {
        BankShape shape;
        Open(shape);
        doc->SetWnd(&used);
        used.answer = c.answer;
        // A known text, so the test can tell whether the delete wrote a label at all.
        std::strcpy(doc->undoLabel, "before");
        Select({1, 2, 3});
        doc->BankDelete();
        EXPECT_EQ(FirstBytes(1, 3), c.expected);
        EXPECT_STREQ(doc->undoLabel, c.label);
        doc->SetWnd(nullptr);
    }
}

TEST_F(BankOps, SendAllAndBlendEnableRules)
{
    BankShape shape;
    shape.perPatchBits = true;
    Open(shape);
    // The first row meets every condition. Each later row spoils exactly one of them, which shows
    // that any single one is enough to disable sending.
    struct Send {
        bool canTransmit;
        bool busy;
        int outputs;
        bool rom;
        bool anyDefined;
        bool expected;
    } const sends[] = {
        {true, false, 1, false, true, true},   {false, false, 1, false, true, false},
        {true, true, 1, false, true, false},   {true, false, 0, false, true, false},
        {true, false, 1, true, true, false},   {true, false, 1, false, false, false},
    };
    for (const Send& c : sends) {
        doc->synth->m_romData = c.rom ? 1 : 0;
        std::memset(doc->bankFile->m_pBdef, c.anyDefined ? 0x00 : 0xFF, doc->bankFile->m_bdefLen);
        EXPECT_EQ(doc->MidiSendAllEnable(c.canTransmit, c.busy, c.outputs), c.expected)
            << c.canTransmit << c.busy << c.outputs << c.rom << c.anyDefined;
    }
    std::memset(doc->bankFile->m_pBdef, 0, doc->bankFile->m_bdefLen);
    // All the blend rows run with this kind set, so they say nothing about other kinds.
    doc->synth->m_instrumentKind = 2;
    // Blending needs exactly two selected patches, both defined, and no transfer under way. {0, 2}
    // and {0, 1, 2} have the same first, last and span count, so the rule has to count the bits
    // themselves.
    struct Blend {
        std::initializer_list<unsigned> selection;
        int undefined;
        bool busy;
        bool expected;
    } const blends[] = {
        {{0, 2}, -1, false, true}, {{0, 1, 2}, -1, false, false}, {{0}, -1, false, false},
        {{0, 2}, 2, false, false}, {{0, 2}, -1, true, false},
    };
    for (const Blend& c : blends) {
        // Undoes the undefined patch of an earlier row, which would otherwise disable the rows
        // after it.
        std::memset(doc->bankFile->m_pBdef, 0, doc->bankFile->m_bdefLen);
        if (c.undefined >= 0)
            VTBankDoc::SetPatchDefined(doc->bankFile, c.undefined, false);
        Select(c.selection);
        EXPECT_EQ(doc->BlendEnable(c.busy), c.expected) << c.selection.size() << c.undefined;
    }
}

TEST_F(BankOps, SetXtraStampsTheSaveTimeOutsidePlugins)
{
    BankShape shape;
    Open(shape);
    VTBasics settings;
    // -1 reads the environment without changing it. The value is put back at the end because the
    // setting is shared by all VTBasics objects: the document's own `basics` sees what is set
    // through this one.
    const int environment = settings.MainEnvironment(-1);
    DFXtra* x = GetXtra(doc->bankFile);
    settings.MainEnvironment(6);  // inside an Audio Unit host
    SetXtra(doc->bankFile, &window, doc->basics);
    EXPECT_EQ(x->m_saveTime, 0u);
    settings.MainEnvironment(0);
    SetXtra(doc->bankFile, &window, doc->basics);
    EXPECT_NE(x->m_saveTime, 0u);
    settings.MainEnvironment(environment);
}

// ---- Invert and shift --------------------------------------------------------------------------

TEST_F(BankOps, InvertAndShiftRearrangeTheSpan)
{
    struct Case {
        const char* what;
        // Only the ends matter to these operations: everything between the first and last selected
        // patch moves, selected or not.
        std::initializer_list<unsigned> selection;
        void (VTBankDoc::*operation)();
        std::vector<int> expected;  // patches 0 to 5
        const char* label;
    };
    // Inverting 5 patches swaps 0 with 4 and 1 with 3, and the middle one stays, hence 2 pairs.
    // Shifting right turns 2, 3, 4 into 4, 2, 3: the last patch wraps round to the front, and the
    // label counts the other two.
    const Case cases[] = {
        {"invert a span of 5", {0, 4}, &VTBankDoc::BankInvert, {5, 4, 3, 2, 1, 6},
         "Inverted 2 pairs of Patches"},
        {"invert a span of 1", {3}, &VTBankDoc::BankInvert, {1, 2, 3, 4, 5, 6},
         "Inverted 0 pairs of Patches"},
        {"shift right a span of 3", {1, 3}, &VTBankDoc::ShiftRight, {1, 4, 2, 3, 5, 6},
         "Shifted 2 Patches Right"},
        {"shift left a span of 3", {1, 3}, &VTBankDoc::ShiftLeft, {1, 3, 4, 2, 5, 6},
         "Shifted 2 Patches Left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BankShape shape;
        shape.count = 6;
        Open(shape);
        Select(c.selection);
        // The selection belongs to the places, not the patches: the bits must be the same after
        // the patches have moved.
        BYTE bits[sizeof BankStat::bits];
        std::memcpy(bits, doc->bankStat->bits, sizeof bits);
        (doc.get()->*c.operation)();
        EXPECT_EQ(FirstBytes(0, 5), c.expected);
        EXPECT_STREQ(doc->undoLabel, c.label);
        EXPECT_EQ(std::memcmp(bits, doc->bankStat->bits, sizeof bits), 0);
    }
}

// ---- The workers -------------------------------------------------------------------------------

int g_random = 0;
// Replaces the random source of the workers, so every draw in a run is the same and the result can
// be worked out by hand.
int FixedRandom() { return g_random; }

TEST_F(BankOps, MixTakesEachByteFromOneOfTwoPatchesByTheThreshold)
{
    // A draw below the threshold takes the byte from b, otherwise from a. Patches 1 and 2 hold 2
    // and 3, so the bytes of the new bank show which side won.
    struct Case {
        int threshold;
        int random;
        int expected;  // every byte of every patch
    } const cases[] = {
        {1000, 2147483647, 3},  // the threshold above every draw: all from b (patch 2)
        {-1, 0, 2},             // below every draw: all from a (patch 1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        BankShape shape;
        shape.count = 4;
        Open(shape);
        g_random = c.random;
        window.banks.clear();
        doc->BankMix(1, 2, c.threshold, &FixedRandom);
        ASSERT_EQ(window.banks.size(), 1u);
        DataFile* made = window.banks.back();
        for (unsigned i = 0; i < 4 * 8; ++i)
            EXPECT_EQ(made->m_pBody[i], c.expected);
        EXPECT_EQ(window.prefixes.back(), "MX-");
        EXPECT_STREQ(made->m_pFile, "Mix Bank");
        // All four patches of the new bank are defined, as their bits are clear.
        EXPECT_EQ(made->m_pBdef[0], 0);
        FreeDataFile(made);
        // The bank was just freed, so its pointer has to leave the list before the window's
        // destructor walks it.
        window.banks.clear();
    }
}

TEST_F(BankOps, BlendOver128PatchesStepsBy78)
{
    BankShape shape;
    shape.count = 128;
    // With one byte for each patch, byte i of the new bank is patch i.
    shape.stride = 1;
    shape.voiceBytes = 1;
    Open(shape);
    // Every draw gives 1391: t = 1000 + 78 i stays below it for patches 0 to 5 only.
    g_random = static_cast<int>(1391.5 * 2147483647.0 / 10000.0);
    // 78 is 10000 / 128 with the fraction dropped. Patch 5 has t = 1390, below the draw of 1391,
    // and takes its byte from patch 0; patch 6 has t = 1468 and takes it from patch 1.
    doc->BankBlock(0, 1, nullptr, &FixedRandom);
    ASSERT_EQ(window.banks.size(), 1u);
    const DataFile* made = window.banks.back();
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(made->m_pBody[i], i < 6 ? 1 : 2) << i;
    EXPECT_EQ(window.prefixes.back(), "BL-");
}

TEST_F(BankOps, WorkersWithNothingToTakeMakeNoBank)
{
    BankShape shape;
    shape.count = 4;
    Open(shape);
    Select({});
    doc->BankMixAll();
    BankShape empty;
    // BankBlock is given patches 0 and 1 of a bank that has none, so it must stop before reading
    // either.
    empty.count = 0;
    WorkerBank second;
    DataFile* bank = MakeBank(empty);
    VTBankDoc none(new VTBasics, bank, nullptr, nullptr);
    none.SetWnd(&second);
    none.BankBlock(0, 1, nullptr);
    none.SetWnd(nullptr);
    // Exactly one message arrives, so a window waiting for the worker still learns that it has
    // ended.
    EXPECT_EQ(window.posted, std::vector<UINT>{33203});
    EXPECT_EQ(second.posted, std::vector<UINT>{33203});
    EXPECT_TRUE(window.banks.empty());

    // Without the editor layer the editor variants make none either.
    window.posted.clear();
    doc->BankMixNew(0, 1, 50, 0);
    EXPECT_EQ(window.posted, std::vector<UINT>{33203});
}

TEST_F(BankOps, MixAllTakesBytesOnlyFromSelectedPatches)
{
    BankShape shape;
    shape.count = 6;
    Open(shape);
    // Two patches are selected, holding 3 and 5. The highest draw scales to 2, one past the last
    // index, and must fall back to patch 4 rather than read beyond the list.
    Select({2, 4});
    g_random = 2147483647;  // the draw equals the count: the last selected patch
    doc->BankMixAll(&FixedRandom);
    ASSERT_EQ(window.banks.size(), 1u);
    // The whole new bank is filled, not just places 2 and 4.
    for (unsigned i = 0; i < 6 * 8; ++i)
        EXPECT_EQ(window.banks.back()->m_pBody[i], 5);
    EXPECT_EQ(window.prefixes.back(), "MA-");
}

// ---- Numbering ---------------------------------------------------------------------------------

TEST(BankNumbering, CharactersOfAPatchNumber)
{
    // Most rows come in pairs on either side of a limit. With style 12, 100 patches from 0 end at
    // 99 and need 2 characters, but from 1 they end at 100 and need 3. Style 4 grows after 36
    // patches and style 1 after 64, while encoding 5 still gives 2 characters for 900.
    struct Case {
        int style;
        int encoding;
        unsigned count;
        int start;
        int expected;
    } const cases[] = {
        {4, 0, 36, 0, 2}, {4, 0, 37, 0, 3},   {1, 0, 64, 0, 3},  {1, 0, 65, 0, 4},
        {12, 0, 100, 0, 2}, {12, 0, 100, 1, 3}, {21, 0, 8, 0, 7}, {0, 5, 900, 0, 2},
        {0, 1, 100, 0, 2},  {0, 1, 100, 1, 3},  {0, 0, 1000, 0, 3}, {0, 0, 1001, 0, 4},
    };
    for (const Case& c : cases) {
        // Zeroed, so that the four fields set below are the only ones that can affect the result.
        Synth s{};
        s.m_numberStyle = static_cast<BYTE>(c.style);
        s.m_nameEncoding = static_cast<BYTE>(c.encoding);
        s.m_patchCount = c.count;
        s.m_firstNumber = static_cast<short>(c.start);
        EXPECT_EQ(BankDispNumsCalc(&s), c.expected)
            << c.style << " " << c.encoding << " " << c.count << " " << c.start;
    }
}

TEST(BankNumbering, RenameNumbersEveryPatch)
{
    BankShape shape;
    shape.count = 100;
    DataFile* bank = MakeBank(shape);
    AllocChunk(&bank->m_pName, &bank->m_nameLen, 33 * 100);
    bank->m_pShdr->m_namesInNamePart = 1;
    bank->m_pShdr->m_nameLength = 10;
    VTBankDoc::RenameAndNumberAll(bank, "Mix Bank");
    // The number takes 3 of the 10 characters, so the text is cut to 7: "Mix Bank" loses its last
    // letter rather than the number losing a digit.
    EXPECT_STREQ(bank->m_pName, "Mix Ban000");
    EXPECT_STREQ(bank->m_pName + 33 * 99, "Mix Ban099");
    FreeDataFile(bank);
}

// ---- Initial values and texts ------------------------------------------------------------------

TEST_F(BankOps, PatchInitTextBreaksBeforeEverySixteenthByte)
{
    BankShape shape;
    shape.count = 2;
    // One byte more than a full row, so the text needs a second break, before byte 16.
    shape.stride = 17;
    shape.voiceBytes = 17;
    Open(shape);
    for (int i = 0; i < 17; ++i)
        doc->firstPatch[i] = static_cast<BYTE>(i);
    // The text opens with a break, before byte 0, and each value is followed by a comma and a
    // space, the last one too.
    std::string expected = "\r\n\t";
    for (int i = 0; i < 16; ++i)
        expected += std::to_string(i) + ", ";
    expected += "\r\n\t16, ";
    EXPECT_STREQ(static_cast<const char*>(doc->PatchInitText()), expected.c_str());
}

TEST_F(BankOps, WriteBankInitGoesToTheOverlay)
{
    struct Case {
        std::vector<BYTE> first;
        std::vector<std::pair<const char*, int>> keys;
    };
    // Only bytes other than 0 are written, as pairs of index (I) and value (V). From {0, 5, 0, 7}
    // come index 1 with 5 and index 3 with 7. A patch of zeros still writes Enable=1, with a Count
    // of 0.
    const Case cases[] = {
        {{0, 0, 0, 0}, {{"Enable", 1}, {"Count", 0}}},
        {{0, 5, 0, 7}, {{"Enable", 1}, {"Count", 2}, {"0I", 1}, {"0V", 5}, {"1I", 3}, {"1V", 7}}},
    };
    for (const Case& c : cases) {
        BankShape shape;
        shape.count = 2;
        shape.stride = 4;
        shape.voiceBytes = 4;
        banktest::WriteIni(instruments, shape.defn, shape.model, "[Bank Init]\nEnable=0\n");
        Open(shape);
        // Goes in before the write, which takes its values from the first patch.
        std::memcpy(doc->firstPatch, c.first.data(), c.first.size());
        ASSERT_TRUE(doc->WriteBankInit());
        char ini[600];
        doc->GetIniPath(ini);
        const std::string overlay = InstrumentIniOverlay(ini);
        ASSERT_NE(overlay.find("/Instrument Settings/"), std::string::npos);
        for (const auto& [key, value] : c.keys) {
            // -9 is the default for a missing key, which keeps an absent key apart from a stored
            // 0.
            EXPECT_EQ(GetPrivateProfileInt("Bank Init 7000 DemoBank", key, -9, overlay.c_str()),
                      value)
                << key;
            // Reading through the module's path must find the overlay's value as well.
            EXPECT_EQ(InstrumentIniInt("Bank Init 7000 DemoBank", key, -9, ini), value) << key;
            // The module's own file stays as shipped.
            EXPECT_EQ(GetPrivateProfileInt("Bank Init 7000 DemoBank", key, -9, ini), -9);
        }
    }
}

TEST_F(BankOps, OpenIntoTheBankCopiesNoMoreThanEitherHolds)
{
    // The file's patch n holds n + 101 and the bank's n + 1, so values above 100 came from the
    // file. With 8 patches read, patch 7 becomes 108 while patch 8 keeps 9.
    struct Case {
        unsigned readCount;
        std::vector<int> expected;  // patches 0, 7, 8, 15 afterwards
    } const cases[] = {
        {32, {101, 108, 109, 116}},  // a bigger file fills this bank only
        {8, {101, 108, 9, 16}},      // a smaller one leaves the rest alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readCount);
        BankShape shape;
        shape.count = 16;
        Open(shape);
        BankShape readShape = shape;
        readShape.count = c.readCount;
        DataFile* read = MakeBank(readShape);
        for (unsigned n = 0; n < c.readCount; ++n)
            std::memset(read->m_pBody + n * 8, static_cast<int>(n + 101), 8);
        std::memset(read->m_pBdef, 0, read->m_bdefLen);
        EXPECT_TRUE(doc->OpenIntoBank(read));
        EXPECT_EQ((std::vector<int>{PatchByte(0), PatchByte(7), PatchByte(8), PatchByte(15)}),
                  c.expected);
        EXPECT_STREQ(doc->undoLabel, "Open bank");
        // The whole bank is listed for sync, even when the file replaced only the first 8 patches.
        EXPECT_EQ(doc->syncList.Patches().size(), 16u);
        FreeDataFile(read);
    }

    BankShape other;
    // Only the instrument id differs from the open bank, and that is enough to refuse the file
    // with an alert.
    other.instrumentId = 7001;
    DataFile* foreign = MakeBank(other);
    EXPECT_FALSE(doc->OpenIntoBank(foreign));
    ASSERT_FALSE(g_bankOpsAlerts.empty());
    EXPECT_NE(g_bankOpsAlerts.back().find("Incompatible SysEx selected to load."), std::string::npos);
    FreeDataFile(foreign);
}

TEST_F(BankOps, TextNamesGoToSelectedPatches)
{
    BankShape shape;
    shape.count = 6;
    Open(shape);
    AllocChunk(&doc->bankFile->m_pName, &doc->bankFile->m_nameLen, 33 * 6);
    doc->synth->m_namesInNamePart = 1;
    const char* tmp = std::getenv("TMPDIR");
    const std::string unixPath = std::string(tmp != nullptr ? tmp : "/tmp") + "/names-unix.txt";
    const std::string dosPath = std::string(tmp != nullptr ? tmp : "/tmp") + "/names-dos.txt";
    // Blank lines do not count, so the names run One, Two, Three, Four, Five against patches 0 to
    // 4. A patch that is not selected still uses up its name: Two falls on patch 1 and is dropped,
    // so patch 2 gets Three.
    std::ofstream(unixPath) << "One\nTwo\n\nThree\nFour\nFive\n";
    std::ofstream(dosPath) << "One\r\nTwo\r\n\r\nThree\r\nFour\r\nFive\r\n";
    for (const std::string& path : {unixPath, dosPath}) {
        // Empties the names left by the first file, so the one with DOS line ends has to give the
        // same result by itself.
        std::memset(doc->bankFile->m_pName, 0, doc->bankFile->m_nameLen);
        Select({0, 2, 3});
        EXPECT_EQ(doc->ImportTextNames(path.c_str()), 1);
        EXPECT_STREQ(doc->bankFile->m_pName, "One");
        EXPECT_STREQ(doc->bankFile->m_pName + 33, "");
        EXPECT_STREQ(doc->bankFile->m_pName + 33 * 2, "Three");
        EXPECT_STREQ(doc->bankFile->m_pName + 33 * 3, "Four");
        EXPECT_STREQ(doc->bankFile->m_pName + 33 * 4, "");
    }
    // Trailing spaces are part of the name and must come through in the text.
    std::strcpy(doc->bankFile->m_pName + 33 * 5, "Pad  ");
    const std::string names = static_cast<const char*>(doc->NamesText(true));
    EXPECT_NE(names.find("\nPad  \n"), std::string::npos);
}

}  // namespace
