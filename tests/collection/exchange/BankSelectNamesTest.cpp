// The bank-select name list: merging, naming, program placement, the INI bank list and sorting.
#include <gtest/gtest.h>

#include <filesystem>

#include "collection/exchange/BankSelectNames.h"
#include "collection/exchange/Exchange.h"
#include "core/VTDoc.h"
#include "helpers/ExchangeParts.h"

using namespace extest;

namespace {

// The second bank is written over the first, program by program: "Uno" replaces "One" at program
// 0, while "Two" stays because the second bank has no program 1. The count remains 2.
TEST(BankSelectNames, BanksOfOneSelectAndTypeMerge)
{
    TestBasics basics;
    BankSelectNames list(&basics);
    DataFile* first = MakeBank({.patches = 2, .names = {"One", "Two"}});
    DataFile* second = MakeBank({.patches = 1, .names = {"Uno"}});
    list.AddDataFile(first, 0);
    list.AddDataFile(second, 0);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.Bank(0).names[0], "Uno");
    EXPECT_EQ(list.Bank(0).names[1], "Two");
    EXPECT_EQ(list.Bank(0).count, 2);
    EXPECT_EQ(list.Make(), "Demo Synth");
    FreeDataFile(first);
    FreeDataFile(second);
}

// Each call passes a different first select number, so each one makes a new bank, and the returned
// value is that bank's index.
TEST(BankSelectNames, ABankNameTakenGetsAPart)
{
    TestBasics basics;
    BankSelectNames list(&basics);
    EXPECT_EQ(list.AddPatch("Bank", 0, 0, 0, 0, "1", "A", 0, ""), 0);
    EXPECT_EQ(list.AddPatch("bank", 1, 0, 0, 0, "1", "B", 0, ""), 1);
    EXPECT_EQ(list.AddPatch("Bank", 2, 0, 0, 0, "1", "C", 0, ""), 2);
    // The clash is found without regard to case, but the new name keeps the caller's spelling,
    // hence "bank pt2" beside "Bank pt3".
    EXPECT_EQ(list.Bank(1).name, "bank pt2");
    EXPECT_EQ(list.Bank(2).name, "Bank pt3");
    // A bank named like a part is passed over by the parts that follow; each name stays unique.
    EXPECT_EQ(list.AddPatch("BANK PT4", 3, 0, 0, 0, "1", "D", 0, ""), 3);
    EXPECT_EQ(list.AddPatch("Bank", 4, 0, 0, 0, "1", "E", 0, ""), 4);
    EXPECT_EQ(list.AddPatch("Bank", 5, 0, 0, 0, "1", "F", 0, ""), 5);
    EXPECT_EQ(list.Bank(3).name, "BANK PT4");
    EXPECT_EQ(list.Bank(4).name, "Bank pt5");
    EXPECT_EQ(list.Bank(5).name, "Bank pt6");
}

TEST(BankSelectNames, ProgramsLandByTheMethod)
{
    const struct {
        const char* what;
        BankSpec spec;
        // Index of the patch to look for. It is recognised by its name, "Patch 130" for 130, and
        // the fields after it tell the select and program where it must stand.
        int patch;
        int bankMsb;
        int bankLsb;
        int program;
        int banks;
    } cases[] = {
        {"method 0 keeps 128 of 200", {.patches = 200, .method = 0}, 127, -1, -1, 127, 1},
        {"method 1 carries into the LSB", {.patches = 256, .method = 1, .msb = 3, .lsb = 0}, 130, 3, 1, 2, 2},
        {"code A carries into the MSB", {.patches = 256, .method = 1, .msb = 3, .lsb = 0, .numberStyle = 'A'}, 130, 4, 0, 2, 2},
        {"programs per bank raise the LSB", {.patches = 20, .method = 1, .msb = 0, .lsb = 5, .programsPerBank = 10}, 12, 0, 6, 2, 2},
        {"a step spreads the programs", {.patches = 8, .method = 2, .msb = 1, .lsb = -1, .step = 2}, 3, 1, -1, 6, 1},
    };
    for (const auto& c : cases) {
        TestBasics basics;
        BankSelectNames list(&basics);
        DataFile* bank = MakeBank(c.spec);
        list.AddDataFile(bank, 0);
        EXPECT_EQ(list.GetSize(), c.banks) << c.what;
        bool found = false;
        // Looks through all banks, so the order in which they were made does not matter; a name at
        // the right program under a wrong select does not count.
        for (int b = 0; b < list.GetSize(); ++b) {
            NameBank& nb = list.Bank(b);
            if (nb.msb == c.bankMsb && nb.lsb == c.bankLsb &&
                nb.names[size_t(c.program)] == "Patch " + std::to_string(c.patch))
                found = true;
        }
        EXPECT_TRUE(found) << c.what;
        FreeDataFile(bank);
    }
}

TEST(BankSelectNames, ProgramsOutsideTheBankAreToldNotStored)
{
    TestBasics basics;
    BankSelectNames list(&basics);
    // Four patches from offset 126 ask for programs 126 to 129. The first two are stored, which
    // makes the count 128; programs 128 and 129 give one monitor message each.
    DataFile* bank = MakeBank({.patches = 4, .method = 0, .programOffset = 126});
    list.AddDataFile(bank, 0);
    EXPECT_EQ(list.Bank(0).count, 128);
    ASSERT_EQ(basics.monitor.size(), 2u);
    EXPECT_NE(basics.monitor[0].find("Program 128"), std::string::npos);
    // Type names keep 16 characters.
    list.AddPatch("Long", 9, 9, 0, 0, "1", "x", 0, "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(list.Bank(1).typeName, "ABCDEFGHIJKLMNOP");
    FreeDataFile(bank);
}

// A sorted bank only moves among the places its own type held. Combi stays in the second place,
// while the Prog banks fill places one, three and four: N with -1 first, then A with 1, 0, then C
// with 0, 2.
TEST(BankSelectNames, SortOrdersEachTypeBySelectWithNoneFirst)
{
    TestBasics basics;
    BankSelectNames list(&basics);
    list.AddPatch("C", 0, 2, 0, 0, "1", "c", 0, "Prog");
    list.AddPatch("D", 0, 0, 0, 0, "1", "d", 0, "Combi");
    list.AddPatch("A", 1, 0, 0, 0, "1", "a", 0, "Prog");
    list.AddPatch("N", -1, -1, 0, 0, "1", "n", 0, "Prog");
    list.Sort();
    std::vector<std::string> order;
    for (int b = 0; b < list.GetSize(); ++b)
        order.push_back(list.Bank(b).name);
    EXPECT_EQ(order, (std::vector<std::string>{"N", "D", "A", "C"}));
}

// A bank document whose device library supplies the patch list (method 8).
class ListingDoc : public VTDoc {
public:
    ListingDoc() : VTDoc(new VTBasics, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM, LPARAM lParam) override
    {
        // Any message but the list request gets 0, the answer of a document that does not handle
        // it.
        if (message != 33196)
            return 0;
        auto* list = reinterpret_cast<CustomPatchList*>(lParam);
        // The list arrives as a pointer in lParam and is filled in place. The entries of select 0,
        // 1 stand on both sides of the one for 0, 2, so banks must be gathered by select and not
        // by neighbouring entries.
        list->Add(0, 1, 5, "Lead", "U006");
        list->Add(0, 2, 0, "Pad", "P001");
        list->Add(0, 1, 6, "Bass", "U007");
        return 1;
    }
};

TEST(BankSelectNames, DeviceListsMakeBanksBySelect)
{
    TestBasics basics;
    DataFile* bank = MakeBank({.method = 8});
    Chain chain({bank});
    ListingDoc doc;
    chain.Head()->m_pChildDoc = &doc;
    BankSelectNames list(&basics);
    list.AddList({chain.Head()}, 0);
    // Cleared before the checks because doc is a local made after chain and is destroyed first;
    // the chain's entry would otherwise point at a dead document.
    chain.Head()->m_pChildDoc = nullptr;
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.Bank(0).names[5], "Lead");
    EXPECT_EQ(list.Bank(0).numbers[6], "U007");
    // The count is the highest program plus one, 6 + 1, although only programs 5 and 6 have names.
    EXPECT_EQ(list.Bank(0).count, 7);
    EXPECT_EQ(list.Bank(1).lsb, 2);
    // Both banks start from the same name, so the second one gets the part suffix.
    EXPECT_EQ(list.Bank(1).name, "Bank pt2");
    // Reaper's list cuts the same entries into banks of their own.
    const std::string folder = tvtest::MakeTempDir("custom");
    chain.Head()->m_pChildDoc = &doc;
    ASSERT_EQ(DiskMidiReaperBankNames(basics, folder.c_str(), "c.ReaBank", nullptr, chain.Head()), 1);
    chain.Head()->m_pChildDoc = nullptr;
    // Here both banks carry the same name without a part suffix; the select numbers in the heading
    // tell them apart. Lead and Bass come together under 0 1 though Pad was listed between them.
    EXPECT_EQ(tvtest::ReadFileBytes(folder + "/c.ReaBank"),
              "Bank 0 1 Demo Synth Bank\n\n5 U006 Lead\n6 U007 Bass\n\n\n"
              "Bank 0 2 Demo Synth Bank\n\n0 P001 Pad\n\n\n");
}

TEST(BankSelectNames, TheModuleIniListsBanksAndKeyNames)
{
    const std::string instruments = tvtest::MakeTempDir("instruments");
    // The definition set below names the folder under instrPath, and the instrument name gives the
    // INI file in it.
    std::filesystem::create_directories(instruments + "/DemoDef");
    tvtest::WriteFileBytes(instruments + "/DemoDef/Demo Synth.ini",
                           "[BankKey]\nNumBanks=1\nMSB0=1\nLSB0=3\nControllers=1\n"
                           "[MSB1:LSB3]\nName=Factory\nROM=1\nType Name=Prog\nkeynames=1\n"
                           "0=A01 Grand Piano\n1=Piano\n"
                           "[MSB1:LSB3:Patch0]\ndefined=1\n36=Kick\n"
                           "[Controllers]\n7=Volume\n");
    TestBasics basics;
    basics.instrPath = instruments;
    BankSelectNames list(&basics);
    DataFile* bank = MakeBank({});
    char defn[] = "DemoDef";
    SetDefn(GetSynth(bank), defn);
    list.AddInstrumentIniBanks(nullptr, bank);
    ASSERT_EQ(list.GetSize(), 1);
    const NameBank& factory = list.Bank(0);
    EXPECT_EQ(factory.name, "Factory");
    // An entry is split at its first blank: "A01 Grand Piano" gives the number A01 and the name
    // "Grand Piano". "Piano" has no blank, so the whole text becomes the number and the name stays
    // empty.
    EXPECT_EQ(factory.numbers[0], "A01");
    EXPECT_EQ(factory.names[0], "Grand Piano");
    EXPECT_EQ(factory.numbers[1], "Piano");
    EXPECT_EQ(factory.names[1], "");
    EXPECT_TRUE(factory.keyFlags[0]);
    // Key names come from the section of the patch itself: "36=Kick" under Patch0 lands at program
    // 0, key 36.
    EXPECT_EQ(factory.keyNames[0][36], "Kick");
    ASSERT_TRUE(list.HasControllers());
    EXPECT_EQ(list.ControllerNames()[7], "Volume");
    FreeDataFile(bank);
}

TEST(BankSelectNames, AnIniNameThatLeavesTheFolderIsNotRead)
{
    TestBasics basics;
    basics.instrPath = tvtest::MakeTempDir("instruments");
    BankSelectNames list(&basics);
    // Both the instrument name and the definition contain parent-folder steps, so each half of the
    // INI path would lead upwards. The call is expected to list no bank.
    DataFile* bank = MakeBank({.instrument = "../../x"});
    char defn[] = "..";
    SetDefn(GetSynth(bank), defn);
    list.AddInstrumentIniBanks(nullptr, bank);
    EXPECT_EQ(list.GetSize(), 0);
    FreeDataFile(bank);
}

TEST(BankSelectNames, TheInstrumentIniExportReadsBackWhole)
{
    // A 300-patch bank as the module INI's bank sections, read back by the bank list.
    const std::string instruments = tvtest::MakeTempDir("instruments");
    std::filesystem::create_directories(instruments + "/Def");
    TestBasics basics;
    basics.instrPath = instruments;
    // 300 patches fill two banks of 128 and leave 44 for a third, so the LSB runs from 0 to 2.
    // Patch 299 is 2 * 128 + 43, program 43 of the last bank.
    DataFile* bank = MakeBank({.patches = 300, .method = 1, .msb = 2, .lsb = 0});
    ASSERT_EQ(DiskMidiTonevaultBankNames(basics, (instruments + "/Def").c_str(), "sections.ini", bank), 1);
    const std::string sections = tvtest::ReadFileBytes(instruments + "/Def/sections.ini");
    EXPECT_TRUE(Contains(sections, "[MSB2:LSB2]\n"));
    // Accepts either number for the last patch: 44 counts within its bank, 300 through the whole
    // export.
    EXPECT_TRUE(Contains(sections, "43=44 Patch 299\n") || Contains(sections, "43=300 Patch 299\n"));
    // The bank index is written by hand in front of the exported sections. Its three MSB and LSB
    // pairs must match the section names, since they tell the reader which sections to look up.
    tvtest::WriteFileBytes(instruments + "/Def/Demo Synth.ini",
                           "[BankKey]\nNumBanks=3\nMSB0=2\nLSB0=0\nMSB1=2\nLSB1=1\nMSB2=2\nLSB2=2\n" +
                               sections);
    BankSelectNames list(&basics);
    char defn[] = "Def";
    SetDefn(GetSynth(bank), defn);
    list.AddInstrumentIniBanks(nullptr, bank);
    // Counts the names that are not empty over all banks, so a patch lost in the export or in the
    // reading makes the total fall short of 300.
    int named = 0;
    for (int b = 0; b < list.GetSize(); ++b)
        for (int p = 0; p < list.Bank(b).count; ++p)
            named += list.Bank(b).names[size_t(p)].empty() ? 0 : 1;
    EXPECT_EQ(named, 300);
    EXPECT_EQ(list.Bank(2).names[43], "Patch 299");
    FreeDataFile(bank);
}

}  // namespace
