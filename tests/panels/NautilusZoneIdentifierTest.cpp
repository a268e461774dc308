// The device emulator's program messages: the edit dumps of both engines' programs and the
// program name at the lengths the program editors take them, and the velocity-zone identifiers:
// the 33-byte message it sends for a zone's multisample bank, and the same message from the
// program, which it keeps only in that shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/NautilusDevice.h"

namespace {

using tvtest::Bytes;
using tvtest::NautilusDevice;

constexpr int kChannel = 3;

NautilusDevice::Identifier Counting(uint8_t first)
{
    NautilusDevice::Identifier id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<uint8_t>(first + 17 * i);
    return id;
}

TEST(NautilusZoneIdentifier, ProgramDumpsAndTheNameAtTheLengthsTheEditorsTake)
{
    NautilusDevice device(kChannel);
    struct Case {
        const char* what;
        Bytes message;
        size_t length;
        Bytes function;  // bytes 6 to 8
    };
    // An HD-1 program is 3,700 bytes, an EXi one 4,954; both go out packed seven into eight.
    const Case cases[] = {
        {"HD-1 program", device.EditDump(0, Bytes(3700, 0x41)), 4239, {0x75, 0x00, 0x06}},
        {"EXi program", device.EditDump(0, Bytes(4954, 0x83)), 5672, {0x75, 0x00, 0x06}},
        {"program name", device.ProgramName("Warm Strings"), 38, {0x75, 0x13, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.message.size(), c.length);
        EXPECT_EQ(Bytes(c.message.begin(), c.message.begin() + 6), (Bytes{0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D}));
        EXPECT_EQ(Bytes(c.message.begin() + 6, c.message.begin() + 9), c.function);
        EXPECT_EQ(c.message.back(), 0xF7);
    }
    // The name's characters: i at byte 10 + i + i / 7, each group's high-bit byte zero.
    const Bytes name = device.ProgramName("Warm Strings");
    EXPECT_EQ(name[9], 0x00);
    EXPECT_EQ(name[10], 'W');
    EXPECT_EQ(name[15], 'S');
    EXPECT_EQ(name[16], 't');
    EXPECT_EQ(name[17], 0x00);
    EXPECT_EQ(name[18], 'r');
    EXPECT_EQ(name[36], ' ');
}

TEST(NautilusZoneIdentifier, TheDeviceSendsTheZoneAndItsSixteenBytesPacked)
{
    NautilusDevice device(kChannel);
    // The top bits of bytes 0 to 6 ride in byte 13, of 7 to 13 in byte 21, of 14 and 15 in 29.
    NautilusDevice::Identifier id{};
    id[0] = 0x80;
    id[6] = 0xFF;
    id[7] = 0x01;
    id[15] = 0x81;
    const Bytes m = device.ZoneIdentifier(10, 7, id);
    ASSERT_EQ(m.size(), 33u);
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 13),
              (Bytes{0xF0, 0x42, 0x33, 0x00, 0x01, 0x5D, 0x44, 0x0A, 0x0C, 0x00, 0x0C, 0x07, 0x02}));
    EXPECT_EQ(m[13], 0x41);
    EXPECT_EQ(m[14], 0x00);
    EXPECT_EQ(m[20], 0x7F);
    EXPECT_EQ(m[21], 0x00);
    EXPECT_EQ(m[22], 0x01);
    EXPECT_EQ(m[29], 0x02);
    EXPECT_EQ(m[31], 0x01);
    EXPECT_EQ(m[32], 0xF7);
}

TEST(NautilusZoneIdentifier, TheDeviceKeepsAZoneOnlyInItsShape)
{
    struct Case {
        const char* what;
        int at;  // the byte changed, -1 for none
        uint8_t value;
        bool kept;
    };
    const Case cases[] = {
        {"as sent", -1, 0, true},
        {"oscillator 11", 7, 11, false},
        {"oscillator 8", 7, 8, false},
        {"byte 8 not 12", 8, 0x0B, false},
        {"byte 10 not 12", 10, 0x00, false},
        {"zone 8", 11, 8, false},
        {"byte 12 not 2", 12, 0x03, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NautilusDevice device(kChannel);
        Bytes m = device.ZoneIdentifier(9, 3, Counting(0x70));
        if (c.at >= 0)
            m[static_cast<size_t>(c.at)] = c.value;
        const std::vector<Bytes> replies = device.Handle(m);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0], device.Report(c.kept ? 0 : 2));
        ASSERT_EQ(device.zones.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(device.zones[0].oscillator, 9);
            EXPECT_EQ(device.zones[0].zone, 3);
            EXPECT_EQ(device.zones[0].identifier, Counting(0x70));
        }
    }
    // One byte short or long is another message.
    NautilusDevice device(kChannel);
    Bytes shorter = device.ZoneIdentifier(9, 0, Counting(1));
    shorter.erase(shorter.begin() + 20);
    Bytes longer = device.ZoneIdentifier(9, 0, Counting(1));
    longer.insert(longer.begin() + 20, 0x00);
    for (const Bytes& m : {shorter, longer})
        EXPECT_EQ(device.Handle(m), (std::vector<Bytes>{device.Report(2)}));
    EXPECT_TRUE(device.zones.empty());
}

}  // namespace
