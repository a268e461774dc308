// A bank document inside a set: what it asks of the set document and tells its window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bank/VTBankDoc.h"
#include "core/VTBasics.h"
#include "helpers/BankDocSupport.h"

namespace {

using banktest::BankShape;
using banktest::BdefBit;
using banktest::FakeBank;
using banktest::MakeBank;

// A set document that records each message and answers from a table.
class FakeSet : public VTDoc {
public:
    FakeSet() : VTDoc(nullptr, nullptr, nullptr) { SetDocType(kDocTypeSet); }
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        // Recorded before the lookup, so questions that the table does not answer are counted as
        // well.
        calls.push_back({message, wParam, lParam});
        if (message == 33203)
            typeAsked = reinterpret_cast<const char*>(lParam);
        // A message missing from the table is answered with 0. Using find rather than the index
        // operator keeps the question from adding an entry.
        auto it = answers.find(message);
        return it != answers.end() ? it->second : 0;
    }
    struct Call {
        int message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Call> calls;
    // Some answers are addresses cast to LRESULT; what they point to has to live until the
    // document has read it.
    std::map<int, LRESULT> answers;
    std::string typeAsked;
};

std::vector<std::string> g_bankDocSetMonitor;
void BankDocSetMonitor(int port, unsigned char* bytes, unsigned)
{
    if (port == 254)
        g_bankDocSetMonitor.emplace_back(reinterpret_cast<char*>(bytes));
}

class BankDocSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        instruments = banktest::MakeInstrumentFolder();
        VTBasics settings;
        // The setting outlives this local object and applies to documents built afterwards. With
        // it off, the calls counted in the tests do not include questions raised by filling
        // patches in the constructor.
        settings.MainAutoDefinePatchesAndBanks(0);  // construction leaves the bank alone
    }
    std::string instruments;
    FakeSet set;
};

TEST_F(BankDocSet, InitialValuesFromTheSetsTable)
{
    // The section names an editor, a control and a table to ask the set for, besides one index and
    // value pair of its own. The pair would put 9 into byte 1; the table's 4 is what ends up
    // there.
    banktest::WriteIni(instruments, "Demo Synth", "Demo Bank",
                       "[Bank Init 7000 DemoBank]\nEnable=1\nEditorID=3\nControlID=70000\n"
                       "TableID=2\nCount=1\n0I=1\n0V=9\n");
    const int32_t table[8] = {0, 4, 0, 0, 0, 0, 0, 6};
    DataFile* bank = MakeBank(BankShape{});
    VTBankDoc doc(new VTBasics, bank, &set, nullptr);
    EXPECT_TRUE(doc.inGroup());
    // Without a table the patch stays as it was.
    EXPECT_EQ(doc.InitPatch(1), 0);
    // One question was asked, and its answer of 0 means no table.
    ASSERT_EQ(set.calls.size(), 1u);
    EXPECT_EQ(set.calls[0].message, 33159);
    EXPECT_EQ(set.calls[0].wParam, 3u);
    // The table ID goes into the high word and the low 16 bits of the control ID into the low
    // word: 2 * 65536 + (70000 - 65536) = 135536.
    EXPECT_EQ(set.calls[0].lParam, (2u << 16) | (70000u & 0xFFFF));
    EXPECT_TRUE(BdefBit(bank, 1));
    // The address of the array is the answer. Entry i supplies byte i of the patch, so entries 1
    // and 7 show up 8 + 1 and 8 + 7 bytes after the start of patch 0, inside patch 1.
    set.answers[33159] = reinterpret_cast<LRESULT>(table);
    EXPECT_EQ(doc.InitPatch(1), 1);
    EXPECT_EQ(doc.firstPatch[8 + 1], 4);
    EXPECT_EQ(doc.firstPatch[8 + 7], 6);
    EXPECT_FALSE(BdefBit(bank, 1));
}

TEST_F(BankDocSet, TheLinkIdComesFromTheSetWhenTheBankHasNone)
{
    // The answer is in place before the document exists, so it does not matter when the document
    // first asks.
    set.answers[33203] = 7001;
    VTBankDoc doc(new VTBasics, MakeBank(BankShape{}), &set, nullptr);
    EXPECT_EQ(doc.GetBasics()->GetGrpDoc(), &set);
    EXPECT_EQ(doc.GetLinkID(), 7001u);
    // Construction and GetLinkID together put a single question to the set, and it carries the
    // data type of the bank.
    ASSERT_EQ(set.calls.size(), 1u);
    EXPECT_EQ(set.typeAsked, "DemoBank");
}

TEST_F(BankDocSet, ACustomPatchListWithoutItsEditorIsReported)
{
    banktest::WriteIni(instruments, "Demo Synth", "Demo Bank",
                       "[Custom Patch List - 7000]\nID=5\nCtl=12\n");
    VTBankDoc doc(new VTBasics, MakeBank(BankShape{}), &set, nullptr);
    FakeBank window;
    doc.SetWnd(&window);
    // Cleared after construction, so the exact comparison below covers just the lines caused by
    // message 33196.
    g_bankDocSetMonitor.clear();
    VTBasics::AddMidiOutMonitor(&BankDocSetMonitor);
    EXPECT_EQ(doc.SendMessage(33196, 0, 0), 0);
    VTBasics::RemoveMidiOutMonitor(&BankDocSetMonitor);
    EXPECT_EQ(g_bankDocSetMonitor, (std::vector<std::string>{
                             "Error! There is no editor for Driver with ID 5",
                             "Patch name file will be incomplete.",
                             "Please ensure this editor has been displayed at least once."}));
    // The set answers both questions with 0, which the document takes as an absent editor. The
    // second question carries the ID from the INI section.
    ASSERT_EQ(set.calls.size(), 2u);
    EXPECT_EQ(set.calls[0].message, 33162);
    EXPECT_EQ(set.calls[1].message, 33165);
    EXPECT_EQ(set.calls[1].wParam, 5u);
    // The window was declared after the document and is destroyed before it, so the document must
    // let go of it first.
    doc.SetWnd(nullptr);
}

TEST_F(BankDocSet, ReportsOfParentChildLinesGoToTheSet)
{
    DataFile* bank = MakeBank(BankShape{});
    bank->m_pShdr->m_bankOption = 1;  // its patches are used by multis
    VTBankDoc doc(new VTBasics, bank, &set, nullptr);
    // Each patch owns 512 bytes of nameBuffers, so the text of patch 2 starts at byte 1024.
    std::strcpy(reinterpret_cast<char*>(doc.nameBuffers + 2 * 512), "Multi 1");
    // The answer is 1 when the patch has text in its buffer. Patch 1 has an empty buffer and 99
    // lies outside the bank, and both give 0.
    EXPECT_EQ(doc.SendMessage(33147, 2, 0), 1);
    EXPECT_EQ(doc.SendMessage(33147, 1, 0), 0);
    EXPECT_EQ(doc.SendMessage(33147, 99, 0), 0);
    // The two parameters are kept for the report: the 4 returns as the low word and the 3 as the
    // high word of the message to the set, 3 * 65536 + 4 = 196612.
    doc.SendMessage(33148, 4, 3);
    EXPECT_EQ(doc.reportId, 4);
    doc.SetParentChildString("line");
    ASSERT_EQ(set.calls.size(), 1u);
    EXPECT_EQ(set.calls[0].message, 33158);
    EXPECT_EQ(set.calls[0].wParam, 3u * 65536 + 4);
    // After this message patch 2 no longer counts as having a text.
    doc.SendMessage(33140, 2, 0);
    EXPECT_EQ(doc.SendMessage(33147, 2, 0), 0);
}

}  // namespace
