// PanelGlobal's state over time and across the set: the transfer lock against a settable
// clock, bank integrity, receiving and sending selected banks, messages passed on to other
// editors, and the served lists and tables.
#include <gtest/gtest.h>

#include "hostshim/FreeFunctions.h"
#include "tests/support/panels/NautilusHost.h"

namespace {

using GlobalState = tvtest::NautilusGlobalHost;

TEST_F(GlobalState, TransferLockEndsAtTheClocksTick)
{
    AddControl(194);
    AddControl(12);
    const unsigned long start = GetCurrentTime();
    panel->Fn(63, 5000, 0, 0, 0);
    EXPECT_TRUE(callback->controls[194]->GetDisable());
    EXPECT_TRUE(callback->controls[12]->GetDisable());
    EXPECT_TRUE(callback->shownLayers.count(15));
    // A shorter lock does not shorten the running one.
    panel->Fn(63, 10, 0, 0, 0);
    panel->OnTimer(start + 1000);
    EXPECT_TRUE(callback->controls[194]->GetDisable());
    panel->OnTimer(start + 60000);
    EXPECT_FALSE(callback->controls[194]->GetDisable());
    EXPECT_FALSE(callback->shownLayers.count(15));
}

TEST_F(GlobalState, IntegrityMakesABanksProgramsAgree)
{
    auto& bank = callback->set.Add(9905, 4, 2600);
    // All undefined: nothing changes.
    bank.Slot(1)[2552] = 0x03;
    panel->Fn(23, 0, 0, 0, 9905);
    EXPECT_EQ(bank.Slot(1)[2552], 0x03);
    EXPECT_STREQ(bank.synth.m_dataType, "");
    // Program 1 is the reference (EXi); program 2 disagrees and loses its definition; program 3
    // agrees.
    bank.Define(1);
    bank.Define(2);
    bank.Define(3);
    bank.Slot(2)[2552] = 0xF8 | 0x01;
    bank.Slot(3)[2552] = 0x13;
    panel->Fn(23, 0, 0, 0, 9905);
    EXPECT_STREQ(bank.synth.m_dataType, "EXi");
    EXPECT_EQ(bank.Slot(2)[2552], 0xFB);
    EXPECT_FALSE(bank.Defined(2));
    EXPECT_TRUE(bank.Defined(3));
    // Not a program bank: nothing.
    auto& combi = callback->set.Add(9888, 2, 2600);
    combi.Define(0);
    panel->Fn(23, 0, 0, 0, 9888);
    EXPECT_STREQ(combi.synth.m_dataType, "");
}

TEST_F(GlobalState, ReceivesAndSendsTheSelectedBanksOfAKind)
{
    // Arpeggio patterns are among the other banks: receiving 10001 brings 10002 too.
    AddControl(25, 10);   // 9886
    AddControl(272, 11);  // 10001
    panel->Fn(17, 0, 0, 0, 0);
    panel->Fn(13, 11, 1, 0, 0);
    panel->Fn(18, 5, 0, 0, 0);
    ASSERT_EQ(callback->set.records.size(), 2u);
    EXPECT_EQ(callback->set.records[0].m_code, 109);
    EXPECT_EQ(reinterpret_cast<intptr_t>(callback->set.records[0].m_args[2]), 10001);
    EXPECT_EQ(reinterpret_cast<intptr_t>(callback->set.records[1].m_args[2]), 10002);
    EXPECT_EQ(panel->Fn(12, 11, 0, 0, 0), 0);
    // Sending counts what the set reports sent, between the start and end of the transmission.
    callback->set.records.clear();
    callback->set.sentCount = 3;
    panel->Fn(13, 10, 1, 0, 0);
    panel->Fn(13, 11, 1, 0, 0);
    panel->Fn(19, 5, 0, 0, 0);
    ASSERT_EQ(callback->set.records.size(), 2u);
    EXPECT_EQ(callback->set.records[0].m_code, 108);
    ASSERT_EQ(callback->set.Sent(33164).size(), 1u);
    EXPECT_EQ(callback->set.Sent(33164)[0].first, 6u);
    // Kind 3 has no banks of its own.
    callback->set.records.clear();
    panel->Fn(18, 3, 0, 0, 0);
    panel->Fn(19, 3, 0, 0, 0);
    EXPECT_TRUE(callback->set.records.empty());
}

TEST_F(GlobalState, ABankGoesToTheDeviceWithEachSlotsOwnHead)
{
    // A copy or swap moves whole slots, heads included: slot 1 came from slot 0 of another bank,
    // received on another channel than the instrument's SysEx channel (4).
    AddControl(25, 10);  // 9886, the set lists
    auto& lists = callback->set.Add(9886, 3, 50).DeviceLayout(32);
    lists.synth.m_channel = 3;
    const std::vector<unsigned char> moved = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x73, 13, 5, 0, 0, 0};
    for (int p = 0; p < 2; ++p)
        std::copy(moved.begin(), moved.end(), lists.Slot(p));
    std::fill(lists.Slot(2), lists.Slot(2) + 12, 0x11);  // no dump: left alone
    panel->Fn(17, 0, 0, 0, 0);
    panel->Fn(13, 10, 1, 0, 0);
    panel->Fn(19, 5, 0, 0, 0);
    ASSERT_EQ(callback->set.records.size(), 1u);
    for (int p = 0; p < 2; ++p) {
        std::vector<unsigned char> head = moved;
        head[2] = 0x33;
        head[8] = 0;
        head[10] = static_cast<unsigned char>(p);
        EXPECT_EQ(std::vector<unsigned char>(lists.Slot(p), lists.Slot(p) + 12), head) << p;
    }
    EXPECT_EQ(std::vector<unsigned char>(lists.Slot(2), lists.Slot(2) + 12), std::vector<unsigned char>(12, 0x11));
}

// A control of another editor that records the SysEx it is handed.
class SysExControl : public tvtest::TestControl {
public:
    using TestControl::TestControl;
    void SysXFlow(unsigned char* data, unsigned length, int port) override
    {
        received.emplace_back(data, data + length);
        ports.push_back(port);
    }
    std::vector<std::vector<unsigned char>> received;
    std::vector<int> ports;
};

TEST_F(GlobalState, PassesEngineMessagesToTheirEditor)
{
    SysExControl program(*callback, 1);
    SysExControl combination(*callback, 1);
    callback->others[{9902, 4499}] = &program;
    callback->others[{9887, 4499}] = &combination;
    Feed(DeviceMessage({0x6D, 4, 1, 2}));
    Feed(DeviceMessage({0x6D, 5, 1, 2}));
    Feed(DeviceMessage({0x6D, 15, 1, 2}));
    ASSERT_EQ(program.received.size(), 1u);
    EXPECT_EQ(program.received[0], DeviceMessage({0x6D, 4, 1, 2}));
    EXPECT_EQ(program.ports[0], kPort);
    EXPECT_EQ(combination.received.size(), 1u);
}

TEST_F(GlobalState, ServesItsListsAndTables)
{
    struct Case {
        int list;
        int size;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {1, 2, 1, "Post MIDI"},   {10, 16, 15, "User Octave Scale 15"},
        {14, 17, 16, "Gch"},      {20, 128, 0, "L000"},
        {20, 128, 64, "C064"},    {20, 128, 127, "R127"},
        {26, 20, 13, "1"},        {28, 121, 120, "CC119"},
        {73, 9, 8, "---"},        {0, 0, 0, nullptr},
        {131, 0, 0, nullptr},     {32, 0, 0, nullptr},
    };
    char text[64];
    for (const Case& c : cases) {
        EXPECT_EQ(panel->GetTextResourceSize(c.list), c.size) << c.list;
        if (c.text) {
            ASSERT_EQ(panel->GetTextResource(c.list, c.index, text), 1) << c.list;
            EXPECT_STREQ(text, c.text) << c.list;
        } else {
            EXPECT_EQ(panel->GetTextResource(c.list, c.index, text), 0) << c.list;
        }
    }
    EXPECT_EQ(panel->GetTableResourceSize(1), 24706);
    EXPECT_EQ(panel->GetTableResourceSize(3), 32);
    EXPECT_EQ(panel->GetTableResource(3, 0), 'I');
    EXPECT_EQ(panel->GetTableResource(3, 23), ' ');
    EXPECT_EQ(panel->GetTableResource(3, 25), 19);
    EXPECT_EQ(panel->GetTableResource(41, 3), 7);
    EXPECT_EQ(panel->GetTableResource(83, 1000), 8);
    EXPECT_EQ(panel->GetTableResourcePtr(41), nullptr);
}

}  // namespace

namespace {

TEST_F(GlobalState, ArrangesEachModesWindowsOnceUntilTheWindowCloses)
{
    panel->Fn(24, 2, 0, 0, 0);
    EXPECT_TRUE(callback->grp.empty());  // no set window yet
    callback->setWindowOpen = true;
    panel->Fn(24, 2, 0, 0, 0);
    // The program editor, then the 40 program banks, each opened, hidden, sent back, moved, sized.
    ASSERT_EQ(callback->grp.size(), 41u * 5);
    EXPECT_EQ(callback->grp[0], "open 9902");
    EXPECT_EQ(callback->grp[3], "move 9902 0,96");  // below the global editor's bar
    EXPECT_EQ(callback->grp[4], "size 9902 760,638");
    EXPECT_EQ(callback->grp[5], "open 9903");
    EXPECT_EQ(callback->grp.back(), "size 10454 760,560");
    callback->grp.clear();
    panel->Fn(24, 2, 0, 0, 0);
    EXPECT_TRUE(callback->grp.empty());
    panel->OnWindowClose();
    panel->Fn(24, 2, 0, 0, 0);
    EXPECT_EQ(callback->grp.size(), 41u * 5);
    // Mode 8: every bank of the modes' lists, no editor.
    callback->grp.clear();
    panel->Fn(24, 8, 0, 0, 0);
    EXPECT_EQ(callback->grp.size(), (14u + 40 + 1 + 20 + 15 + 1) * 5);
    EXPECT_EQ(callback->grp[0], "open 9888");
}

}  // namespace
