// PanelGlobal against the device emulator, headless: what the device answers and sends on its
// own reaches the set's banks, the editor's controls and the monitor.
#include <gtest/gtest.h>

#include "midi/NautilusDevice.h"
#include "tests/support/panels/NautilusHost.h"

namespace {

// Carries messages between the emulated device and the panel: Request frames a message, the
// device's Handle returns its replies, and FeedAll gives them to the panel in order. The tests
// then look at bank slots, control values, panel results or monitor lines. Edits and mode changes
// need no request and are fed directly.
class GlobalDevice : public tvtest::NautilusGlobalHost {
protected:
    void FeedAll(const std::vector<tvtest::Bytes>& replies)
    {
        for (const tvtest::Bytes& reply : replies)
            Feed(reply);
    }
    tvtest::Bytes Request(uint8_t function, std::vector<uint8_t> payload = {})
    {
        tvtest::Bytes m = {0xF0, 0x42, 0x30 | kChannel, 0x00, 0x01, 0x5D, function};
        m.insert(m.end(), payload.begin(), payload.end());
        m.push_back(0xF7);
        return m;
    }
    tvtest::NautilusDevice device{kChannel};
};

TEST_F(GlobalDevice, RequestedProgramLandsInTheSetsBank)
{
    auto& bank = callback->set.Add(9903, 4, 5675);
    device.Hold(0, 0, 3, device.Dump(0, 0, 3, 5675, 0x2A));
    FeedAll(device.Handle(Request(0x72, {0, 0, 0, 3})));
    EXPECT_TRUE(bank.Defined(3));
    // The slot keeps the reply as a whole message, so its function code 0x73 is found at byte 6,
    // after F0 42 3n 00 01 5D.
    EXPECT_EQ(bank.Slot(3)[6], 0x73);
    EXPECT_EQ(bank.Slot(3)[100], 0x2A);
    EXPECT_TRUE(basics.monitor.empty());
    // Not held: the device says so, and the monitor shows it.
    FeedAll(device.Handle(Request(0x72, {0, 0, 0, 2})));
    EXPECT_FALSE(bank.Defined(2));
    EXPECT_EQ(basics.monitor, (std::vector<std::string>{
                                  "Nautilus error #4",
                                  "  Nautilus has reported target object not found message"}));
}

TEST_F(GlobalDevice, EditsOnTheDeviceReachTheEditor)
{
    auto& resonance = AddControl(610);
    // The address is packed low byte first, three bytes in Y and two in Z: 0x100002 and 0x01 match
    // the edit address 02 00 10 01 00.
    resonance.Block().m_defaultY = 0x02 | 0x00 << 8 | 0x10 << 16;
    resonance.Block().m_defaultZ = 0x01 | 0x00 << 8;
    Feed(device.Edit({0x02, 0x00, 0x10, 0x01, 0x00}, -300));
    EXPECT_EQ(Value(610), -300);
    // Sent while neither control exists, which must do no harm; the same edit is repeated once
    // both are there.
    Feed(device.Edit({0x0F, 0x00, 0x01, 0x26, 0x02}, 5));
    AddControl(454);
    AddControl(464);
    Feed(device.Edit({0x0F, 0x00, 0x01, 0x26, 0x02}, 5));
    EXPECT_EQ(Value(464), 1);
    EXPECT_EQ(Value(454), 5);
}

TEST_F(GlobalDevice, FormatReportAndModeChanges)
{
    device.SetFormat(2, true);
    FeedAll(device.Handle(Request(0x60)));
    EXPECT_EQ(panel->Fn(72, 1, 9904, 77, 0), 77);
    EXPECT_EQ(panel->Fn(72, 0, 9903, 78, 0), 78);
    Feed(device.ModeChange(2));
    EXPECT_EQ(panel->Fn(64, 0, 0, 0, 0), 1);
    // Unknown messages are answered with error 2.
    FeedAll(device.Handle(Request(0x55)));
    // Taking the front line also shows that the format report and the mode change wrote nothing to
    // the monitor earlier.
    EXPECT_EQ(basics.monitor.front(), "Nautilus error #2");
}

}  // namespace
