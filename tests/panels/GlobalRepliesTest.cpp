// PanelGlobal's handling of what the device sends: acceptance, dumps into the set's banks,
// error reports, the program-bank format report, device edits and mode changes.
#include <gtest/gtest.h>

#include "tests/support/panels/NautilusHost.h"

namespace {

using Replies = tvtest::NautilusGlobalHost;
using Lines = std::vector<std::string>;

// Each test feeds the panel messages built by DeviceMessage and reads the outcome from the host's
// doubles: monitor lines, bank bytes and defined bits, control values, the global data or an
// answer of Fn. The tables run all their rows against one panel, so the loops clear what the last
// row left before they feed the next. The later tests depend on their order instead, since one
// message or flag sets up what the next step checks.
TEST_F(Replies, AcceptsOnlyTheInstrumentsPortChannelAndModel)
{
    struct Case {
        int port;
        int channel;
        unsigned char model;
        bool reported;
    };
    // Each refused row differs from the first in one field only, so a failing row points at the
    // one check that let it through.
    const Case cases[] = {
        {kPort, kChannel, 0x5D, true},
        {kPort + 1, kChannel, 0x5D, false},
        {kPort, kChannel + 1, 0x5D, false},
        {kPort, kChannel, 0x5E, false},
    };
    for (const Case& c : cases) {
        basics.monitor.clear();
        auto message = DeviceMessage({0x24, 0x03}, 0, c.channel);
        // Byte 5 is the model, after F0 42 3n 00 01; overwriting it gives a message that is wrong
        // in nothing else.
        message[5] = c.model;
        Feed(message, c.port);
        EXPECT_EQ(!basics.monitor.empty(), c.reported) << c.port << " " << c.channel;
    }
}

TEST_F(Replies, ErrorReportsWriteTheirLines)
{
    // Codes 0 and 8 must leave the monitor empty, without even the heading line.
    const std::pair<int, Lines> cases[] = {
        {0, {}},
        {1, {"Nautilus error #1", "  parameter type specified is incorrect", "  for current mode"}},
        {4, {"Nautilus error #4", "  Nautilus has reported target object not found message"}},
        {7, {"Nautilus error #7", "  Nautilus internal error"}},
        {64, {"Nautilus error #64", "  Bank type mismatch error"}},
        {66, {"Nautilus error #66", "  Memory overflow"}},
        {8, {}},
    };
    for (const auto& [code, lines] : cases) {
        basics.monitor.clear();
        Feed(DeviceMessage({0x24, static_cast<unsigned char>(code)}));
        EXPECT_EQ(basics.monitor, lines) << code;
    }
    // Only the 9-byte report counts.
    basics.monitor.clear();
    // Six head bytes, 0x24, the code and F7 make 9. Code 3 passes in the test above, so here only
    // the tenth byte can cause the refusal.
    Feed(DeviceMessage({0x24, 0x03, 0x00}));
    EXPECT_TRUE(basics.monitor.empty());
}

TEST_F(Replies, DumpsLandInTheirBanksAtTheTableEdges)
{
    auto& program0 = callback->set.Add(9903, 2, 5675);
    auto& program64 = callback->set.Add(9909, 1, 5675);
    auto& small = callback->set.Add(9904, 1, 5000);
    auto& arp = callback->set.Add(10001, 1024, 649);
    auto& arpHigh = callback->set.Add(10002, 1024, 649);
    auto& userA = callback->set.Add(10435, 1, 5675);
    auto& userT = callback->set.Add(10454, 1, 5675);
    auto& waveUser = callback->set.Add(10455, 1, 2546);
    auto& waveUserLast = callback->set.Add(10459, 1, 2546);
    struct Case {
        std::vector<unsigned char> payload;
        size_t length;
        tvtest::MemoryBank* bank;  // null: stored nowhere
        int slot;
    };
    // A payload is 0x73, kind, bank, then the index in two seven-bit halves: 7, 127 is 7 * 128 +
    // 127 = 1023, the last slot of 10001, and 8, 0 is 1024, which becomes slot 0 of 10002.
    const Case cases[] = {
        {{0x73, 0, 0, 0, 1}, 5675, &program0, 1},
        {{0x73, 0, 64, 0, 0}, 4242, &program64, 0},
        {{0x73, 0, 1, 0, 0}, 5675, nullptr, 0},   // longer than the bank's slots
        {{0x73, 0, 78, 0, 0}, 5675, &userA, 0},
        {{0x73, 0, 97, 0, 0}, 4242, &userT, 0},
        {{0x73, 0, 98, 0, 0}, 5675, nullptr, 0},  // no bank 98
        {{0x73, 5, 78, 0, 0}, 2546, &waveUser, 0},
        {{0x73, 5, 82, 0, 0}, 2546, &waveUserLast, 0},
        {{0x73, 5, 83, 0, 0}, 2546, nullptr, 0},  // no wave-sequence bank 83
        {{0x73, 0, 0, 0, 2}, 5675, nullptr, 0},   // past the bank's patches
        {{0x73, 0, 0, 0, 0}, 5000, nullptr, 0},   // no program is that long
        {{0x73, 25, 0, 7, 127}, 649, &arp, 1023},
        {{0x73, 25, 0, 8, 0}, 649, &arpHigh, 0},   // index 1024
        {{0x73, 25, 0, 16, 0}, 649, nullptr, 0},   // index 2048
    };
    for (const Case& c : cases) {
        // With all bodies zeroed, any byte that is not zero marks the bank written to; a stored
        // dump shows at once by its F0.
        for (auto& [id, bank] : callback->set.banks)
            std::fill(bank->body.begin(), bank->body.end(), 0);
        auto message = DeviceMessage(c.payload, c.length);
        Feed(message);
        for (auto& [id, bank] : callback->set.banks) {
            // For a row with a null bank this is false throughout, so every bank must stay zero.
            const bool here = bank.get() == c.bank;
            const bool any = std::any_of(bank->body.begin(), bank->body.end(), [](unsigned char b) { return b != 0; });
            EXPECT_EQ(any, here) << id << " for " << c.length;
        }
        if (c.bank) {
            // The dump is kept whole, head and F7 included. A 4242-byte dump is compared over its
            // own length, not over the 5675 of the slot.
            EXPECT_EQ(std::vector<unsigned char>(c.bank->Slot(c.slot), c.bank->Slot(c.slot) + message.size()), message);
            EXPECT_TRUE(c.bank->Defined(c.slot));
            // The bank-wide mark has to go as well: a bank that carries it is reported out of step
            // whatever its bytes are.
            EXPECT_EQ(c.bank->xtra.m_notDefined, 0);
        }
    }
    (void)small;
}

TEST_F(Replies, DumpsWaitWhileTheSetRunsAMacroAndOutsideASet)
{
    auto& bank = callback->set.Add(9903, 1, 5675);
    // The same dump is fed three times and only the flags change, so the last, stored one shows
    // that the flags alone held back the others.
    callback->set.macroFlag5 = 1;
    Feed(DeviceMessage({0x73, 0, 0, 0, 0}, 5675));
    EXPECT_FALSE(bank.Defined(0));
    callback->set.macroFlag5 = 0;
    callback->inSet = false;
    Feed(DeviceMessage({0x73, 0, 0, 0, 0}, 5675));
    EXPECT_FALSE(bank.Defined(0));
    callback->inSet = true;
    Feed(DeviceMessage({0x73, 0, 0, 0, 0}, 5675));
    EXPECT_TRUE(bank.Defined(0));
}

// Bank 2's device format, read back through the bank-select selector: c when the device holds
// bank 2 in EXi.
long Bank2IsExi(VTCustomInterface& panel) { return panel.Fn(72, 1, 9904, 77, 0) == 77; }

TEST_F(Replies, FormatReportCopiesAtMostSixBytesBeforeTheEnd)
{
    // 127 banks would be 19 bytes; the message holds one before its F7.
    Feed(DeviceMessage({0x61, 127, 0x04}));
    // Formats come seven banks to a byte, lowest bit first, so 0x04 is bank 2. The byte that did
    // arrive counts although the message is cut short.
    EXPECT_TRUE(Bank2IsExi(*panel));
    // 40 banks: six bytes, bank 2 now HD-1.
    Feed(DeviceMessage({0x61, 40, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(Bank2IsExi(*panel));
}

TEST_F(Replies, DeviceEditsSetTheirControlWithoutSendingBack)
{
    auto& cutoff = AddControl(600);
    // The control's address is packed low byte first, three bytes in Y and two in Z, and matches
    // the five bytes after 0x43.
    cutoff.Block().m_defaultY = 0x01 | 0x02 << 8 | 0x03 << 16;
    cutoff.Block().m_defaultZ = 0x04 | 0x05 << 8;
    auto& hidden = AddControl(601, 0, 0);  // layer 0 never matches
    hidden.Block().m_defaultY = cutoff.Block().m_defaultY;
    hidden.Block().m_defaultZ = cutoff.Block().m_defaultZ;
    Feed(DeviceMessage({0x43, 0x01, 0x02, 0x03, 0x04, 0x05, 0x7F, 0x7F, 0x7F}));
    // Three seven-bit bytes, highest first, form a signed 21-bit value: 7F 7F 7F has all bits set
    // and reads as -1.
    EXPECT_EQ(Value(600), -1);
    EXPECT_EQ(Value(601), 0);
    EXPECT_TRUE(callback->transmits.empty());
    Feed(DeviceMessage({0x43, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x01, 0x05}));
    // 0 * 16384 + 1 * 128 + 5 = 133.
    EXPECT_EQ(Value(600), 133);
}

TEST_F(Replies, QuickAccessEditsStoreInsideTheGlobalData)
{
    // Layer 11 hidden: the value goes to the parameter of user 1, parameter 2, slot 3.
    Feed(DeviceMessage({0x43, 0x0F, 0x01, 0x02, 0x7E, 0x03, 0x00, 0x00, 0x09}));
    // The offset adds 48 for user 1, 2 for parameter 2 and 24 for slot 3.
    EXPECT_EQ(global[20682 + 48 + 2 + 24], 9);
    // Shown: the user control and the slot's action control take them.
    callback->shownLayers.insert(11);
    AddControl(369);
    AddControl(843);
    Feed(DeviceMessage({0x43, 0x0F, 0x01, 0x00, 0x7E, 0x03, 0x00, 0x00, 0x02}));
    EXPECT_EQ(Value(369), 1);
    EXPECT_EQ(Value(843), 2);
}

TEST_F(Replies, ModeChangesLeaveANoticeUnlessIgnored)
{
    Feed(DeviceMessage({0x4E, 0x02}));
    // Reading the notice also clears it, so the second call answers 0.
    EXPECT_EQ(panel->Fn(64, 0, 0, 0, 0), 1);
    EXPECT_EQ(panel->Fn(64, 0, 0, 0, 0), 0);
    panel->Fn(27, 0, 1, 0, 0);
    Feed(DeviceMessage({0x4E, 0x02}));
    EXPECT_EQ(panel->Fn(64, 0, 0, 0, 0), 0);
}

}  // namespace

namespace {

TEST_F(Replies, DumpsNeverWritePastTheirDataFile)
{
    // The header claims four slots; the body holds one and a half.
    auto& bank = callback->set.Add(9888, 4, 6459);
    // Slot 1 starts at 4 + 6459 and would end 3459 bytes past this length.
    bank.file.m_bodyLen = 4 + 6459 + 3000;
    const std::vector<unsigned char> before(bank.body.begin(), bank.body.end());
    Feed(DeviceMessage({0x73, 1, 0, 0, 1}, 6459));
    // A dump that does not fit is refused outright, not cut to the room left.
    EXPECT_EQ(bank.body, before);
    Feed(DeviceMessage({0x73, 1, 0, 0, 0}, 6459));
    EXPECT_TRUE(bank.Defined(0));
    EXPECT_TRUE(std::equal(bank.body.begin() + 4 + 6459, bank.body.end(), before.begin() + 4 + 6459));
}

}  // namespace
