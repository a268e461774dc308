// The device's SysEx conventions and the panels' text formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/VTCustomInterface.h"
#include "hostshim/Dc.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/frame/TextFormats.h"

namespace {

TEST(NautilusCodec, PackingRoundTripsEveryShortLength)
{
    // Lengths 0 to 15 cover empty data, partial groups, and one and two full groups of seven with
    // a byte over: 7 bytes pack to 8, 8 to 10 and 15 to 18.
    for (size_t n = 0; n <= 15; ++n) {
        std::vector<unsigned char> data(n);
        for (size_t i = 0; i < n; ++i)
            data[i] = static_cast<unsigned char>(0x5A + 37 * i);  // high bits set and clear
        std::vector<unsigned char> packed(nautilus::PackedLength(n));
        // Asserted and not just expected, because the checks below rely on the packed buffer being
        // filled to exactly its computed length.
        ASSERT_EQ(nautilus::Pack(data.data(), n, packed.data()), packed.size()) << n;
        for (unsigned char byte : packed)
            EXPECT_LT(byte, 0x80) << n;
        ASSERT_EQ(nautilus::UnpackedLength(packed.size()), n);
        std::vector<unsigned char> back(n);
        EXPECT_EQ(nautilus::Unpack(packed.data(), packed.size(), back.data()), n);
        EXPECT_EQ(back, data) << n;
    }
}

TEST(NautilusCodec, TopBitsLeadEachGroup)
{
    const unsigned char data[8] = {0x80, 0x01, 0xFF, 0, 0, 0, 0x81, 0x82};
    unsigned char packed[10];
    ASSERT_EQ(nautilus::Pack(data, 8, packed), 10u);
    // Bit i of a leading byte is the top bit of byte i in its group. In the first seven bytes
    // 0x80, 0xFF and 0x81 stand at 0, 2 and 6, giving 0x01 + 0x04 + 0x40 = 0x45. The eighth byte,
    // 0x82, starts a group of its own: 0x01, then 0x02.
    const unsigned char expected[10] = {0x45, 0x00, 0x01, 0x7F, 0, 0, 0, 0x01, 0x01, 0x02};
    EXPECT_EQ(std::vector<unsigned char>(packed, packed + 10),
              std::vector<unsigned char>(expected, expected + 10));
}

TEST(NautilusCodec, SignedTwentyOneBitValues)
{
    struct Case {
        unsigned char bytes[3];
        int32_t value;
    };
    // Seven bits per byte, highest first: {0x00, 0x01, 0x05} is 1 * 128 + 5 = 133. Bit 20 is the
    // sign, so 0x40 in the first byte gives 1048576 - 2097152 = -1048576, the lowest value, and
    // 1048575 is the highest.
    const Case cases[] = {
        {{0x7F, 0x7F, 0x7F}, -1},      {{0x40, 0x00, 0x00}, -1048576},
        {{0x3F, 0x7F, 0x7F}, 1048575}, {{0x00, 0x00, 0x00}, 0},
        {{0x00, 0x01, 0x05}, 133},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nautilus::Signed21(c.bytes[0], c.bytes[1], c.bytes[2]), c.value);
}

TEST(NautilusCodec, HeaderCarriesTheChannel)
{
    unsigned char message[8];
    nautilus::WriteHeader(message, 9);
    message[6] = 0x24;
    message[7] = 0xF7;
    EXPECT_EQ(message[2], 0x39);
    // The channel sits in the low half of byte 2. Asking for 9 matches, 8 does not, and -1 accepts
    // whichever channel is there.
    EXPECT_TRUE(nautilus::HasHeader(message, 8, 9));
    EXPECT_TRUE(nautilus::HasHeader(message, 8, -1));
    EXPECT_FALSE(nautilus::HasHeader(message, 8, 8));
    // Byte 5 is part of the compared header, so a change there is refused even when the channel
    // does not matter.
    message[5] = 0x5E;
    EXPECT_FALSE(nautilus::HasHeader(message, 8, -1));
}

// A host object that records the order of the acknowledged send's calls.
class AckRecorder : public VTAccess {
public:
    AckRecorder() : VTAccess(nullptr) {}
    void Channelize(unsigned char* message, unsigned length) override
    {
        // A fixed channel 5, unlike the 0 in the test's message, so that the recorded pattern
        // shows whether it was built before or after this call.
        message[2] = static_cast<unsigned char>(0x30 | 5);
        calls.push_back("channelize " + std::to_string(length));
    }
    // The pattern is copied, so the test can still compare it once the send has returned.
    void SetWaitForAck(unsigned char* message, unsigned timeout) override
    {
        // The pattern ends at its F7; the second argument is the wait in milliseconds.
        ack.assign(message, std::find(message, message + 16, 0xF7) + 1);
        calls.push_back("wait " + std::to_string(timeout));
    }
    void TransmitMidi(unsigned char* message, unsigned length) override
    {
        // Nothing is transmitted and no reply arrives; only the place of the call in the sequence
        // and its length are kept.
        calls.push_back("send " + std::to_string(length));
    }
    void ClrWaitForAck() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
    std::vector<unsigned char> ack;
};

TEST(NautilusCodec, AcknowledgedSendArmsTheChannelisedWaitAroundTheSend)
{
    AckRecorder access;
    unsigned char message[9] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x4E, 0x02, 0xF7};
    nautilus::SendAcknowledged(&access, message, sizeof message, 15);
    // The wait has to be armed before the message goes out, or a quick reply could arrive with
    // nothing waiting for it, and it is cleared only after the send.
    EXPECT_EQ(access.calls, (std::vector<std::string>{"channelize 9", "wait 15", "send 9", "clear"}));
    // Byte 2 is 0x35 although the message started with 0x30: the pattern takes its channel from
    // the message after Channelize has changed it.
    EXPECT_EQ(access.ack, (std::vector<unsigned char>{0xF0, 0x42, 0x35, 0x00, 0x01, 0x5D, 0x24, 0xFF, 0xF7}));
}

TEST(PanelTextFormats, PartFormatsKeepTheirStatedMeaning)
{
    struct Case {
        unsigned format;
        unsigned platform;
        const char* meaning;
    };
    // The formats are Win32 DT_ bits, and bottom counts only together with single line (0x20):
    // 0x129 has both 0x08 and 0x20 and keeps DT_BOTTOM, while 0x149 has 0x08 alone and loses it.
    // 275 is 0x113, with both the centre and right bits, and centre wins.
    const Case cases[] = {
        // Centred, bottom flag, word break, no clipping: the bottom flag acts on single lines only.
        {0x119, DT_CENTER | DT_WORDBREAK, "centred, wrapped"},
        // Centred, bottom-aligned, single line, no clipping.
        {0x129, DT_CENTER | DT_BOTTOM, "centred, bottom, one line"},
        // Centred, bottom-aligned, tab expansion, no clipping.
        {0x149, DT_CENTER, "centred"},
        // A label's long text: centred and right together centre, wrapped.
        {275, DT_CENTER | DT_WORDBREAK, "centred, wrapped"},
        {0x02 | 0x04 | 0x20, DT_RIGHT | DT_VCENTER, "right, vertically centred, one line"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelframe::PlatformTextFormat(c.format), c.platform) << c.meaning;
}

}  // namespace
