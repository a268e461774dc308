// Patches and banks dropped or pasted into a bank document (record sub-code '#').
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bank/VTBankDoc.h"
#include "core/VTBasics.h"
#include "helpers/BankDocSupport.h"
#include "hostshim/MsgBox.h"

namespace {

using banktest::BankShape;
using banktest::FakeBank;
using banktest::MakeBank;

std::vector<std::string> g_monitor;
// Text lines of the program arrive on port 254 as a zero-terminated string, so the length goes
// unused; bytes for other ports are ignored.
void Monitor(int port, unsigned char* bytes, unsigned)
{
    if (port == 254)
        g_monitor.emplace_back(reinterpret_cast<char*>(bytes));
}

std::vector<std::string> g_alerts;
// Records the text of each alert before choosing a button. The result is the index of the button
// labelled "Yes"; an alert without one gets 0, its first button, so a plain note is dismissed too.
int AnswerYes(const HsAlert& alert, void*)
{
    g_alerts.emplace_back(alert.text);
    for (int i = 0; i < alert.buttonCount; ++i)
        if (std::strcmp(alert.buttons[i], "Yes") == 0)
            return i;
    return 0;
}

class BankDocMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        banktest::MakeInstrumentFolder();
        bank = MakeBank(BankShape{});
        doc = std::make_unique<VTBankDoc>(new VTBasics, bank, nullptr, nullptr);
        doc->SetWnd(&window);
        // Both lists are globals of the whole test program and keep the lines of the test before.
        // The monitor is attached only after construction, so nothing the constructor reports is
        // counted.
        g_monitor.clear();
        g_alerts.clear();
        VTBasics::AddMidiOutMonitor(&Monitor);
        HsSetAlertHook(&AnswerYes, nullptr);
    }
    void TearDown() override
    {
        // The hook and the monitor are registered globally and would otherwise stay in force for
        // the tests that follow.
        HsSetAlertHook(nullptr, nullptr);
        VTBasics::RemoveMidiOutMonitor(&Monitor);
        doc->SetWnd(nullptr);
    }
    // The record of a drop; the document takes the source over.
    LRESULT Drop(DataFile* source, DataFile* target, intptr_t number)
    {
        Message record{};
        record.m_code = '#';
        record.m_args[0] = source;
        record.m_args[1] = target;
        // The patch number travels in a pointer-sized slot: it is a value in disguise and must not
        // be dereferenced.
        record.m_args[2] = reinterpret_cast<void*>(number);
        const LRESULT result = doc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
        // The emptied slot is the sign that the source has changed hands. It is checked on refused
        // drops as well, which is why no test here frees its source.
        EXPECT_EQ(record.m_args[0], nullptr);
        return result;
    }

    FakeBank window;
    DataFile* bank = nullptr;
    std::unique_ptr<VTBankDoc> doc;
};

TEST_F(BankDocMove, AnotherDataTypeWithoutAConverterIsRefused)
{
    BankShape shape;
    shape.type = "OtherType";
    EXPECT_EQ(Drop(MakeBank(shape), nullptr, -1), -1);  // nothing selected
    EXPECT_EQ(Drop(MakeBank(shape), nullptr, 2), -1);   // no converter takes it
    const std::vector<std::string> lines{
        "Bank drop/paste cancelled due to incompatible data types",
        "  This may be valid for some types of polymorphic data",
        "  Types are: OtherType (source) and DemoBank (destination)"};
    // Each of the two refused drops reports the same three lines, which makes six; the comparison
    // below takes the first three.
    ASSERT_EQ(g_monitor.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(g_monitor.begin(), g_monitor.begin() + 3), lines);
    EXPECT_EQ(doc->GetDirty(), 0);
}

TEST_F(BankDocMove, AWholeBankOfTheSameFormatReplacesEveryPatch)
{
    DataFile* source = MakeBank(BankShape{});
    // The cast wraps after 255, and neighbouring bytes always differ, so a shifted copy would be
    // noticed.
    for (DWORD i = 0; i < source->m_bodyLen; ++i)
        source->m_pBody[i] = static_cast<BYTE>(i + 1);
    // A clear bit means a defined patch: 0x05 has bits 0 and 2 set, so patches 1 and 3 count as
    // defined and 0 and 2 do not.
    source->m_pBdef[0] = 0x05;
    source->m_pXtra->m_notDefined = 0;
    EXPECT_EQ(Drop(source, nullptr, 0), 1);
    for (DWORD i = 0; i < bank->m_bodyLen; ++i)
        ASSERT_EQ(bank->m_pBody[i], static_cast<BYTE>(i + 1)) << i;
    EXPECT_EQ(bank->m_pBdef[0], 0x05);
    EXPECT_EQ(bank->m_pXtra->m_notDefined, 0);
    // A bank of the default shape has four patches, and replacing them puts each one on the sync
    // list.
    EXPECT_EQ(doc->syncList.Patches(), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_STREQ(doc->undoLabel, "Write Entire Bank");
    EXPECT_EQ(doc->GetDirty(), 1);
    // Calling back() on an empty vector is undefined, hence the fatal check first.
    ASSERT_FALSE(window.calls.empty());
    EXPECT_EQ(window.calls.back().what, "owner");
    EXPECT_EQ(window.calls.back().a, 33040);
}

TEST_F(BankDocMove, ASoundDiverLocationOutsideTheBankPlacesNothing)
{
    BankShape single;
    single.count = 1;
    // Makes a bank of one patch that carries a remembered location: m_parent 0xFFFF marks it and
    // m_child holds the place, counted from 0.
    const auto soundDiverPatch = [&](DWORD location) {
        DataFile* patch = MakeBank(single);
        patch->m_pXtra->m_parent = 0xFFFF;
        patch->m_pXtra->m_child = location;
        return patch;
    };
    const std::vector<BYTE> before(bank->m_pBody, bank->m_pBody + bank->m_bodyLen);
    // The drop asks for number 1, which exists, so the refusal can only come from the location: 4
    // is the first past patches 0 to 3.
    EXPECT_EQ(Drop(soundDiverPatch(4), nullptr, 1), -1);
    EXPECT_EQ(g_alerts.size(), 2u);  // the question, then the note on numbering
    EXPECT_EQ(doc->useSoundDiverLocation, 1);
    // The largest DWORD would turn into -1 in a signed variable and slip under a check against the
    // upper end alone.
    EXPECT_EQ(Drop(soundDiverPatch(0xFFFFFFFF), nullptr, 1), -1);
    EXPECT_EQ(g_alerts.size(), 2u);  // asked once per series
    EXPECT_EQ(std::vector<BYTE>(bank->m_pBody, bank->m_pBody + bank->m_bodyLen), before);
    // A number past the bank, 1-based, places nothing either.
    EXPECT_EQ(Drop(MakeBank(single), nullptr, 5), -1);
    EXPECT_EQ(std::vector<BYTE>(bank->m_pBody, bank->m_pBody + bank->m_bodyLen), before);
    EXPECT_EQ(doc->GetDirty(), 0);
    // A patch from elsewhere asks again next time.
    Drop(MakeBank(single), nullptr, 1);
    EXPECT_EQ(doc->askSoundDiver, 1);
    EXPECT_EQ(doc->useSoundDiverLocation, 0);
}

}  // namespace
