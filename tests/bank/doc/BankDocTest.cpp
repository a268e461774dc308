// The bank document: construction over the instrument INI, initial values of one patch, the
// INI's path, file replacement and closing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bank/VTBankDoc.h"
#include "core/VTBasics.h"
#include "helpers/BankDocSupport.h"

namespace {

using banktest::BankShape;
using banktest::BdefBit;
using banktest::FakeBank;
using banktest::MakeBank;

// Builds a document over a small bank and an instrument INI and looks at the bytes and defined
// bits left behind. Automatic defining is switched on for each test, so an INI that construction
// should obey has to be written before the document is made; tests that call InitPatch themselves
// switch it off first.
class BankDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        instruments = banktest::MakeInstrumentFolder();
        VTBasics settings;
        // Passing -1 reads the present value without choosing a new one. It is kept for TearDown
        // because the setting is shared beyond this object.
        autoDefine = settings.MainAutoDefinePatchesAndBanks(-1);
        settings.MainAutoDefinePatchesAndBanks(1);
    }
    void TearDown() override
    {
        VTBasics settings;
        settings.MainAutoDefinePatchesAndBanks(autoDefine);
    }
    // Writes to the place where the document looks for a bank of the default shape: the folder of
    // the definition name and a file named after the model.
    void Ini(const std::string& text, const char* model = "Demo Bank")
    {
        banktest::WriteIni(instruments, "Demo Synth", model, text);
    }
    // Reads byte i of a patch's voice data, which starts m_paramOffset bytes into the patch. With
    // a stride of 12 and an offset of 0, byte 3 of patch 2 is found at 2 * 12 + 3 = 27 from
    // firstPatch.
    static BYTE Byte(VTBankDoc& doc, unsigned patch, unsigned i)
    {
        const Synth* s = doc.synth;
        return doc.firstPatch[patch * s->m_patchStride + s->m_paramOffset + i];
    }

    std::string instruments;
    int autoDefine = 0;
};

TEST_F(BankDocTest, ConstructionFillsOnlyWhatTheBankInitSectionAllows)
{
    struct Case {
        const char* name;
        const char* ini;
        bool perPatchBits;
        BYTE presetByte;      // written into patch 0, byte 7 before construction
        bool patch0Defined;   // patch 0 defined beforehand
        BYTE patch1Byte0;     // expected byte 0 of patch 1 afterwards
        BYTE patch0Byte0;     // expected byte 0 of patch 0 afterwards
        bool allDefined;      // every BDEF bit clear afterwards
    };
    // With per-patch bits the document decides for each patch by its bit. Without them it can only
    // judge the bank as a whole, and one non-zero byte anywhere is taken as content worth keeping:
    // the fourth case differs from the fifth in this respect and ends with nothing written and all
    // bits still set.
    const Case cases[] = {
        {"Enable 0 marks every patch defined, bytes untouched", "[Bank Init]\nEnable=0\n0=5\n",
         false, 0, false, 0, 0, true},
        {"no INI is Enable 0", nullptr, true, 0, false, 0, 0, true},
        {"per-patch bits fill only undefined patches", "[Bank Init]\nEnable=1\n0=5\n2=9\n", true,
         0, true, 5, 0, true},
        {"without per-patch bits a non-zero byte leaves the bank alone",
         "[Bank Init]\nEnable=1\n0=5\n", false, 1, false, 0, 0, false},
        {"without per-patch bits an empty bank gets the values everywhere",
         "[Bank Init]\nEnable=1\n0=5\n2=9\n", false, 0, false, 5, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the INI of the case before out of reach, which the case
        // without an INI depends on.
        instruments = banktest::MakeInstrumentFolder();
        if (c.ini != nullptr)
            Ini(c.ini);
        BankShape shape;
        shape.perPatchBits = c.perPatchBits;
        DataFile* bank = MakeBank(shape);
        // Byte 7 is set before construction because the constructor makes the decision. No section
        // here names byte 7, so it must come through unchanged in every case.
        bank->m_pBody[7] = c.presetByte;
        // Clearing bit 0 marks patch 0 as defined, and its bytes are then left alone.
        if (c.patch0Defined)
            bank->m_pBdef[0] &= 0xFE;
        VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
        EXPECT_EQ(Byte(doc, 1, 0), c.patch1Byte0);
        EXPECT_EQ(Byte(doc, 0, 0), c.patch0Byte0);
        EXPECT_EQ(Byte(doc, 0, 7), c.presetByte);
        for (unsigned n = 0; n < shape.count; ++n)
            EXPECT_EQ(BdefBit(bank, n), !c.allDefined) << "patch " << n;
        // The cases that write 5 to patch 1 also carry 2=9 in their section, so the second value
        // is checked only there.
        if (c.patch1Byte0 == 5) {
            EXPECT_EQ(Byte(doc, 1, 2), 9);
        }
    }
}

TEST_F(BankDocTest, AutoDefineOffLeavesTheBankAsItCame)
{
    // Enable=0 would mark every patch defined if construction were allowed to act, so bits that
    // stay set prove that the setting was obeyed.
    Ini("[Bank Init]\nEnable=0\n");
    VTBasics settings;
    settings.MainAutoDefinePatchesAndBanks(0);
    DataFile* bank = MakeBank(BankShape{});
    VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
    EXPECT_TRUE(BdefBit(bank, 0));
    EXPECT_EQ(bank->m_pXtra->m_notDefined, 1);
}

TEST_F(BankDocTest, ABankOfNoPatchesHasNoBuffersAndInitialisesNothing)
{
    Ini("[Bank Init]\nEnable=1\n0=5\n");
    BankShape shape;
    // No buffers are allocated for zero patches, while the size of one buffer still reads 512.
    // Patch 0 is already out of range here, so both requests below must return 0 without touching
    // memory.
    shape.count = 0;
    DataFile* bank = MakeBank(shape);
    VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
    EXPECT_EQ(doc.nameBuffers, nullptr);
    EXPECT_EQ(doc.pendingIds.GetSize(), 0);
    EXPECT_EQ(doc.nameBufferSize, 512);
    EXPECT_EQ(doc.InitPatch(0), 0);
    EXPECT_EQ(doc.SendMessage(33115, 0, 0), 0);
}

TEST_F(BankDocTest, ConstructionSetsTheDocumentUp)
{
    BankShape shape;
    // The header separates two addresses that would otherwise be equal: patches start 6 bytes into
    // the body, while the print record keeps the start of the body.
    shape.header = 6;
    DataFile* bank = MakeBank(shape);
    VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
    EXPECT_EQ(doc.GetDocType(), 17000);
    EXPECT_EQ(doc.GetDataFile(), bank);
    // The document holds one file, and an index past it still yields that file.
    EXPECT_EQ(doc.GetDataFile(5), bank);
    EXPECT_EQ(doc.GetDataFileCount(), 1);
    EXPECT_EQ(doc.fileRecord.file, bank);
    EXPECT_EQ(doc.firstPatch, bank->m_pBody + 6);
    EXPECT_EQ(doc.printRecord.data, bank->m_pBody);
    EXPECT_EQ(doc.bankStat, &doc.bankStatRecord);
    EXPECT_EQ(doc.verifyChildren, 1);
    EXPECT_EQ(doc.backupsEnabled, 1);
    EXPECT_EQ(doc.askSoundDiver, 1);
    // One slot for each of the four patches.
    EXPECT_EQ(doc.pendingIds.GetSize(), 4);
    ASSERT_NE(doc.nameBuffers, nullptr);
    // The single-instrument editor keeps no snapshot and no backups.
    EXPECT_EQ(doc.snapshot, nullptr);
    EXPECT_EQ(doc.snapshotLen, 0u);
    doc.CreateBackup();
    EXPECT_EQ(doc.backups.GetSize(), 0);
    // The copy belongs to the caller, who has to free it; the document keeps its own bank.
    DataFile* copy = doc.GetDataFileCopy(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, bank);
    EXPECT_EQ(copy->m_bodyLen, bank->m_bodyLen);
    FreeDataFile(copy);
}

TEST_F(BankDocTest, InitPatchPrefersTheInstrumentSectionOnlyWhenEnabledIsOne)
{
    struct Case {
        const char* name;
        const char* ini;
        int result;
        BYTE byte0, byte3;
    };
    // The specific section holds Count pairs, nI for the index and nV for the value. In the first
    // case 0I=3 with 0V=44 sets byte 3 and 1I=0 with 1V=11 sets byte 0, and the 5 of the generic
    // section is not used. In the third case -1, 8 and 900 fall outside the voice bytes 0 to 7;
    // the call still succeeds and marks the patch defined.
    const Case cases[] = {
        {"specific section with Enable 1",
         "[Bank Init 7000 DemoBank]\nEnable=1\nCount=2\n0I=3\n0V=44\n1I=0\n1V=11\n"
         "[Bank Init]\nEnable=1\n0=5\n",
         1, 11, 44},
        {"Enable 2 is not enabled: the generic section",
         "[Bank Init 7000 DemoBank]\nEnable=2\nCount=1\n0I=3\n0V=44\n[Bank Init]\nEnable=1\n0=5\n",
         1, 5, 0},
        {"indexes outside the voice bytes are skipped, zero values not written",
         "[Bank Init 7000 DemoBank]\nEnable=1\nCount=4\n0I=-1\n0V=1\n1I=8\n1V=2\n2I=900\n2V=3\n"
         "3I=3\n3V=0\n",
         1, 0, 0},
        {"no enabled section", "[Bank Init]\nEnable=0\n0=5\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instruments = banktest::MakeInstrumentFolder();
        Ini(c.ini);
        BankShape shape;
        shape.stride = 12;  // voice bytes 8: bytes 8-11 of a patch lie outside its voice
        DataFile* bank = MakeBank(shape);
        VTBasics settings;
        // Otherwise the constructor could fill and define patch 2 before InitPatch gets its turn.
        settings.MainAutoDefinePatchesAndBanks(0);  // construction leaves the bank alone
        VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
        EXPECT_TRUE(BdefBit(bank, 2));
        EXPECT_EQ(doc.InitPatch(2), c.result);
        EXPECT_EQ(Byte(doc, 2, 0), c.byte0);
        EXPECT_EQ(Byte(doc, 2, 3), c.byte3);
        // Index 8 with value 2 would land in the first of these bytes if the limit were the stride
        // instead of the number of voice bytes.
        for (unsigned i = 8; i < 12; ++i)
            EXPECT_EQ(Byte(doc, 2, i), 0) << "byte " << i;
        EXPECT_EQ(Byte(doc, 3, 0), 0);
        // The patch becomes defined exactly when a section was applied.
        EXPECT_EQ(BdefBit(bank, 2), c.result == 0);
    }
}

TEST_F(BankDocTest, TheIniPathTakesOnlyPlainNamesFromTheBank)
{
    // An INI beside the instruments folder that a crafted definition name would reach.
    banktest::WriteIni(instruments + "/..", "Outside", "Demo Bank", "[Bank Init]\nEnable=1\n0=5\n");
    struct Case {
        const char* defn;
        const char* model;
    };
    // The cases cover a parent folder, a separator of either kind and an empty name, in the
    // definition or in the model.
    const Case unsafe[] = {{"../Outside", "Demo Bank"}, {"..", "Demo Bank"},
                           {"Demo Synth", "../Demo Bank"}, {"a\\b", "Demo Bank"},
                           {"", "Demo Bank"}};
    for (const Case& c : unsafe) {
        SCOPED_TRACE(std::string(c.defn) + " / " + c.model);
        BankShape shape;
        shape.defn = c.defn;
        shape.model = c.model;
        DataFile* bank = MakeBank(shape);
        bank->m_pBody[0] = 1;
        VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
        char path[600];
        // A refused name gives an empty string, not a null pointer, and InitPatch then has no
        // section to read and returns 0.
        EXPECT_STREQ(doc.GetIniPath(path), "");
        EXPECT_EQ(doc.InitPatch(1), 0);
    }
    BankShape shape;
    DataFile* bank = MakeBank(shape);
    VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
    char path[600];
    EXPECT_EQ(std::string(doc.GetIniPath(path)), instruments + "/Demo Synth/Demo Bank.ini");
}

TEST_F(BankDocTest, TheUsersInstrumentFolderComesBeforeTheShippedOne)
{
    const std::string shipped = std::string(VTBasics::ResourcePath) + "/Instruments";
    banktest::WriteIni(shipped, "Demo Synth", "Demo Bank", "[Bank Init]\nEnable=1\n0=6\n");
    DataFile* bank = MakeBank(BankShape{});
    VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
    char path[600];
    EXPECT_EQ(std::string(doc.GetIniPath(path)), shipped + "/Demo Synth/Demo Bank.ini");
    // The value comes from construction, which found only the shipped INI at that time.
    EXPECT_EQ(Byte(doc, 3, 0), 6);
    Ini("[Bank Init]\nEnable=1\n0=7\n");
    // The path is worked out anew on each call: the same document now finds the user's file, which
    // did not exist when it was built.
    EXPECT_EQ(std::string(doc.GetIniPath(path)), instruments + "/Demo Synth/Demo Bank.ini");
}

TEST_F(BankDocTest, SetDataFileHandsTheWindowTheNewBank)
{
    DataFile* first = MakeBank(BankShape{});
    VTBankDoc doc(new VTBasics, first, nullptr, nullptr);
    FakeBank window;
    doc.SetWnd(&window);
    // The mark refers to the outgoing bank and would point at freed memory after the exchange, so
    // SetDataFile has to clear it.
    MarkPtr = first;
    MarkWindow = &window;
    BankShape shape;
    shape.header = 3;
    DataFile* second = MakeBank(shape);
    doc.SetDataFile(second);
    // SetDataFile does not free the bank it lets go of; that falls to the caller.
    FreeDataFile(first);
    EXPECT_EQ(MarkPtr, nullptr);
    EXPECT_EQ(doc.GetDataFile(), second);
    // The pointer is derived from the file and must follow it, here past the new header of 3
    // bytes.
    EXPECT_EQ(doc.firstPatch, second->m_pBody + 3);
    ASSERT_EQ(window.calls.size(), 1u);
    EXPECT_EQ(window.calls[0].what, "post");
    EXPECT_EQ(window.calls[0].a, 32777);
    // Detached before the window, declared after the document, is destroyed.
    doc.SetWnd(nullptr);
    // A document without a bank: the creator took the bank away.
    doc.SetDataFile(nullptr);
    FreeDataFile(second);
    // Pointers derived from the bank become null with it, so nothing still refers to the freed
    // file.
    EXPECT_EQ(doc.synth, nullptr);
    EXPECT_EQ(doc.firstPatch, nullptr);
}

TEST_F(BankDocTest, CanCloseWaitsForAReceiveUnlessClosingWasAgreed)
{
    VTBankDoc doc(new VTBasics, MakeBank(BankShape{}), nullptr, nullptr);
    EXPECT_EQ(doc.CanClose(), 1);
    doc.receiving = 1;
    EXPECT_EQ(doc.CanClose(), 0);
    // The agreement outranks the running receive, which is still flagged here.
    doc.SetCloseVerified(true);
    EXPECT_EQ(doc.CanClose(), 1);
}

TEST_F(BankDocTest, LinkIdAndInstrumentName)
{
    DataFile* bank = MakeBank(BankShape{});
    VTBankDoc doc(new VTBasics, bank, nullptr, nullptr);
    EXPECT_EQ(doc.GetLinkID(), 0u);
    // The ID is looked up on every call: an override comes first, then the bank's own m_secondId,
    // and without either or a set the result is 0.
    bank->m_pShdr->m_secondId = 7001;
    EXPECT_EQ(doc.GetLinkID(), 7001u);
    doc.linkIdOverride = 12;
    EXPECT_EQ(doc.GetLinkID(), 12u);
    EXPECT_STREQ(doc.GetUnitMake(), "Demo");
    // A name stored in the bank takes precedence over the make.
    std::strcpy(bank->m_pXtra->m_instrumentName, "Studio Demo");
    EXPECT_STREQ(doc.GetUnitMake(), "Studio Demo");
    EXPECT_FALSE(doc.inGroup());
}

}  // namespace
