// The instrument families' built-in transfers against a scripted services object: the request
// bytes of each family, how replies are read, and the error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedBasics.h"
#include "core/DataFile.h"
#include "core/codec/Roland.h"
#include "midi/FamilyTransfers.h"
#include "tests/macro/helpers/MacroTestSupport.h"

namespace {

using macrotest::AlertCatcher;
using macrotest::Hex;
using tvtest::Bytes;
using tvtest::ScriptedBasics;
using tvtest::ScriptedReply;

constexpr BYTE kFamilyTransfersIn = 2;
constexpr BYTE kOut = 3;
constexpr BYTE kDevice = 0x10;
constexpr BYTE kModel = 0x42;
// Addresses are kept as packed numbers with seven bits for each address byte, so 0x10 in the top
// one of three bytes is 0x10 shifted by 14. Adding 256 to this base therefore gives 10 02 00 on
// the wire, not 10 01 00.
constexpr uint32_t kBase = 0x10u << 14;  // address 10 00 00

// Value initialisation leaves every other field zero, so a family flag or position that a test
// doesn't set is off. Tests switch on just the fields they are about and rely on the rest staying
// zero.
Synth BaseSynth(BYTE manufacturer, DWORD length)
{
    Synth s{};
    std::strcpy(s.m_make, "Maker");
    std::strcpy(s.m_model, "Model");
    s.m_manufacturerId = manufacturer;
    s.m_dataLength = length;
    s.m_portIn = kFamilyTransfersIn;
    s.m_portOut = kOut;
    return s;
}

// A Roland instrument at device 10, model 42, base address 10 00 00 (three address bytes).
Synth RolandSynth(DWORD length, bool handshake)
{
    Synth s = BaseSynth(0x41, length);
    s.m_channel = kDevice;
    s.m_request[0] = kModel;
    s.m_familyParams[0] = 0x10;  // base address at 126
    s.m_familyParams[3] = 1;     // address-based receive
    // This picks the protocol: zero uses the one-way commands 11 and 12, one uses the commands 40
    // to 45 with acknowledgements.
    s.m_rolandHandshake = handshake ? 1 : 0;
    return s;
}

// F0 41 10 42 command, then the body, its checksum, F7.
Bytes Roland(BYTE command, const Bytes& body)
{
    Bytes m = {0xF0, 0x41, kDevice, kModel, command};
    std::copy(body.begin(), body.end(), std::back_inserter(m));
    // The checksum covers only the body, not the header or command. For the body 10 00 00 00 01 00
    // the sum is 11 hex, and 80 minus 11 gives 6F, the value in the first expected request below.
    m.push_back(RolandCheckSum(body.data(), static_cast<int>(body.size())));
    m.push_back(0xF7);
    return m;
}

// Splits a packed address into three seven-bit bytes, most significant first: kBase + 128 becomes
// 10 01 00.
Bytes Address(uint32_t value)
{
    Bytes a(3);
    RolandWrite(value, 3, a.data());
    return a;
}

// A message with neither body nor checksum, the form in which ACK (43), EOD (45), ERR (4E), RJC
// (4F) and WSD (40) are scripted as replies here.
Bytes Plain(BYTE command) { return {0xF0, 0x41, kDevice, kModel, command, 0xF7}; }

// A data set (DT1 or DAT) of count bytes of the instrument's memory at address.
Bytes DataSet(BYTE command, uint32_t address, const Bytes& memory, size_t count)
{
    Bytes body = Address(address);
    // The memory image starts at kBase, so the address must not be below it: the unsigned
    // subtraction would wrap. The offset plus count must also stay within the image.
    const size_t from = address - kBase;
    body.insert(body.end(), memory.begin() + static_cast<long>(from),
                memory.begin() + static_cast<long>(from + count));
    return Roland(command, body);
}

// A test pattern starting 01 06 0B. The mask keeps values below 80 hex, so no byte can pass for F0
// or F7, and the sequence repeats only after 128 bytes, so data shifted by less than that won't
// compare equal.
Bytes Memory(size_t length)
{
    Bytes m(length);
    for (size_t i = 0; i < length; ++i)
        m[i] = static_cast<BYTE>((i * 5 + 1) & 0x7F);
    return m;
}

// Answers every RQ1 with the DT1 it asks for.
std::optional<ScriptedReply> OneWayInstrument(const Bytes& memory, const Bytes& request)
{
    // An RQ1 with three address bytes is 13 bytes long: five of header and command, three of
    // address, three of size, the checksum and F7. Anything else gets no answer from this
    // instrument.
    if (request.size() != 13 || request[4] != 0x11)
        return std::nullopt;
    // The address sits at offset 5 and the size at offset 8, both in seven-bit bytes. A size of 00
    // 01 00 is therefore 128, and 00 00 2C is 44.
    const uint32_t address = RolandCalc(&request[5], 3);
    const uint32_t size = RolandCalc(&request[8], 3);
    return ScriptedReply(DataSet(0x12, address, memory, size));
}

// ---- Roland -------------------------------------------------------------------------------------

TEST(RolandOneWay, ReceiveAsksInPiecesOf128AndJoinsTheReplies)
{
    ScriptedBasics basics;
    const Bytes memory = Memory(300);
    basics.instrument = [&](const Bytes& request) { return OneWayInstrument(memory, request); };
    Synth synth = RolandSynth(300, false);
    Bytes data(300);
    // A first argument of 1 makes MidiIO receive into the buffer; the send tests further down pass
    // 0. The 300 bytes come as 128 + 128 + 44.
    EXPECT_EQ(basics.MidiIO(1, data.data(), &synth), 300);
    EXPECT_EQ(data, memory);
    const std::vector<Bytes> expected = {
        Hex("F0 41 10 42 11 | 10 00 00 | 00 01 00 | 6F F7"),
        Hex("F0 41 10 42 11 | 10 01 00 | 00 01 00 | 6E F7"),
        Hex("F0 41 10 42 11 | 10 02 00 | 00 00 2C | 42 F7"),
    };
    EXPECT_EQ(basics.Out(), expected);
    // The pattern has one letter for each logged step: Q a request sent with the port already
    // listening, R a receive, D a delay, S a plain send. There is no delay after the last piece,
    // so three pieces have two pauses.
    EXPECT_EQ(basics.Pattern(), "QRDQRDQR");
    EXPECT_EQ(basics.Delays(), (std::vector<unsigned>{60, 60}));
    // The two ports have different numbers so that a swap shows up: receives must use the input
    // port and the other logged traffic the output port.
    for (const tvtest::Traffic& t : basics.TrafficLog()) {
        if (t.kind == tvtest::Traffic::Receive)
            EXPECT_EQ(t.port, kFamilyTransfersIn);
        else
            EXPECT_EQ(t.port, kOut);
    }
}

TEST(RolandOneWay, PieceSizeComesFromByte80)
{
    ScriptedBasics basics;
    const Bytes memory = Memory(100);
    basics.instrument = [&](const Bytes& request) { return OneWayInstrument(memory, request); };
    Synth synth = RolandSynth(100, false);
    // The kSynth constants count from the start of the instrument record, and m_request begins at
    // 74, hence the subtraction. The byte holds the piece size less one, so 63 means 64; left at
    // zero, as in the test above, it gives pieces of 128.
    synth.m_request[kSynthRolandPiece - 74] = 63;  // pieces of 64
    Bytes data(100);
    EXPECT_EQ(MidiReceiveRoland(basics, &synth, data.data()), 100);
    const std::vector<Bytes> out = basics.Out();
    ASSERT_EQ(out.size(), 2u);
    // 100 bytes in pieces of 64 leave 36 for the second request, which must ask for the remainder
    // and not for another full piece.
    EXPECT_EQ(RolandCalc(&out[0][8], 3), 64u);
    EXPECT_EQ(RolandCalc(&out[1][8], 3), 36u);
    EXPECT_EQ(data, memory);
}

TEST(RolandOneWay, RepliesOtherThanDataEndTheReceive)
{
    const Bytes memory = Memory(10);
    const Bytes good = DataSet(0x12, kBase, memory, 10);
    Bytes badChecksum = good;
    // The checksum is the last byte but one. Flipping its lowest bit keeps it a legal seven-bit
    // value, so the message is still well formed and only the sum is wrong.
    badChecksum[badChecksum.size() - 2] ^= 0x01;
    // 0F 7F 7F is exactly one below 10 00 00. Roland() adds a matching checksum, so this reply
    // isn't turned down for a bad sum.
    Bytes early = Roland(0x12, Hex("0F 7F 7F 01 02"));
    Bytes noEox = good;
    noEox.pop_back();
    // The same bytes as the request for ten bytes at the base: 10 + 0A is 1A, and 80 minus 1A
    // gives the checksum 66. With the output looped back to the input, the receive must pass over
    // it and go on waiting for data.
    const Bytes echo = Hex("F0 41 10 42 11 10 00 00 00 00 0A 66 F7");
    struct Case {
        const char* name;
        std::vector<ScriptedReply> replies;
        int expected;
    } cases[] = {
        {"a whole data set", {good}, 10},
        {"our own request echoed, then the data", {echo, good}, 10},
        {"nothing arrives", {ScriptedReply::Code(-19)}, -1},
        {"the receive fails", {ScriptedReply::Code(-1)}, -1},
        {"ACK", {Plain(0x43)}, -8},
        {"EOD returns what was taken", {Plain(0x45)}, 0},
        {"ERR", {Plain(0x4E)}, -9},
        {"RJC", {Plain(0x4F)}, -10},
        {"an unknown command", {Plain(0x13)}, -11},
        {"no F7 at the end", {noEox}, -12},
        {"no F0 at all", {Hex("01 02 03 F7")}, -12},
        {"a wrong checksum", {badChecksum}, -12},
        {"fewer bytes than asked", {DataSet(0x12, kBase, memory, 5)}, -12},
        {"an address before the base", {early}, -12},
    };
    // The codes tell the causes apart: -1 for a failed or silent receive, -8 to -11 by the command
    // that came back, -12 for a malformed or unsuitable data set. EOD isn't an error but returns
    // the count so far, here 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBasics basics;
        basics.replies.assign(c.replies.begin(), c.replies.end());
        Synth synth = RolandSynth(10, false);
        Bytes data(10);
        EXPECT_EQ(MidiReceiveRoland(basics, &synth, data.data()), c.expected);
        if (c.expected == 10) {
            EXPECT_EQ(data, memory);
        }
    }
}

TEST(RolandOneWay, SendCutsDataIntoDt1Of256With125msBetween)
{
    ScriptedBasics basics;
    Synth synth = RolandSynth(600, false);
    Bytes data = Memory(600);
    // A one-way send reads no replies, so the fixed pauses are the only pacing. 600 bytes go out
    // as 256 + 256 + 88, each data set with its own address, 256 further on than the last.
    EXPECT_EQ(MidiSendRoland(basics, &synth, data.data()), 600);
    EXPECT_EQ(basics.Pattern(), "SDSDS");
    EXPECT_EQ(basics.Delays(), (std::vector<unsigned>{125, 125}));
    const std::vector<Bytes> out = basics.Out();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], DataSet(0x12, kBase, data, 256));
    EXPECT_EQ(out[1], DataSet(0x12, kBase + 256, data, 256));
    EXPECT_EQ(out[2], DataSet(0x12, kBase + 512, data, 88));
    // 88 data bytes plus ten of framing: five of header and command, three of address, the
    // checksum and F7.
    EXPECT_EQ(out[2].size(), 98u);
}

TEST(RolandHandshake, ReceiveAcknowledgesEachDataSet)
{
    const Bytes memory = Memory(20);
    // The request names the whole length at once: 00 00 14 is 20 bytes. Unlike the one-way
    // receive, it isn't repeated for each piece; the instrument divides the data and the
    // acknowledgements drive it on.
    const Bytes rqd = Hex("F0 41 10 42 41 | 10 00 00 | 00 00 14 | 5C F7");
    struct Case {
        const char* name;
        std::vector<ScriptedReply> replies;
        int expected;
        // The complete list of messages sent, request included. A data set that leaves bytes
        // outstanding is answered with ACK, the one that completes the length with RJC, which ends
        // the transfer. ERR, RJC and ACK from the instrument get no answer.
        std::vector<Bytes> out;
    } cases[] = {
        {"data up to the length, then RJC",
         {DataSet(0x42, kBase, memory, 10), DataSet(0x42, kBase + 10, memory, 10)}, 20,
         {rqd, Plain(0x43), Plain(0x4F)}},
        {"WSD first, then data and EOD",
         {Plain(0x40), DataSet(0x42, kBase, memory, 10), Plain(0x45)}, 10,
         {rqd, Plain(0x43), Plain(0x43), Plain(0x43)}},
        {"ERR answers nothing", {Plain(0x4E)}, -9, {rqd}},
        {"RJC", {Plain(0x4F)}, -10, {rqd}},
        {"ACK", {Plain(0x43)}, -8, {rqd}},
        {"our own RQD is ignored", {rqd, Plain(0x45)}, 0, {rqd, Plain(0x43)}},
        {"a failed receive answers RJC", {ScriptedReply::Code(-19)}, -1, {rqd, Plain(0x4F)}},
        {"no F7 answers RJC", {Hex("F0 41 10 42 42 10")}, -12, {rqd, Plain(0x4F)}},
        {"no F0 answers RJC", {Hex("00 01 F7")}, -12, {rqd, Plain(0x4F)}},
        {"an unknown command", {Plain(0x13)}, -12, {rqd}},
        {"junk before the F0",
         {[&] {
             // Two stray bytes come before a valid data set. The receive has to look for the F0
             // instead of expecting it first, and as the set holds all 20 bytes, the answer is RJC
             // at once.
             Bytes b = {0xFE, 0x00};
             const Bytes all = DataSet(0x42, kBase, memory, 20);
             b.insert(b.end(), all.begin(), all.end());
             return b;
         }()},
         20, {rqd, Plain(0x4F)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBasics basics;
        basics.replies.assign(c.replies.begin(), c.replies.end());
        Synth synth = RolandSynth(20, true);
        Bytes data(20);
        // Going through MidiIO also checks that the handshake flag in the header leads to this
        // protocol; the one-way cases above call MidiReceiveRoland directly.
        EXPECT_EQ(basics.MidiIO(1, data.data(), &synth), c.expected);
        EXPECT_EQ(basics.Out(), c.out);
        // Nothing that is answered goes out before the port listens for the answer.
        EXPECT_EQ(basics.Pattern().find("SR"), std::string::npos) << basics.Pattern();
        if (c.expected == 20) {
            EXPECT_EQ(data, memory);
        }
    }
}

TEST(RolandHandshake, SendWaitsForAnAcknowledgementBeforeEachFullDataSet)
{
    const Bytes data = Memory(300);
    // The announcement carries the total length: 00 02 2C is 2 * 128 + 44 = 300. The sum 10 + 02 +
    // 2C is 3E, so the checksum is 42.
    const Bytes wsd = Hex("F0 41 10 42 40 | 10 00 00 | 00 02 2C | 42 F7");
    struct Case {
        const char* name;
        std::vector<ScriptedReply> replies;
        int expected;
        std::vector<Bytes> out;
    } cases[] = {
        {"two data sets and EOD", {Plain(0x43), Plain(0x43)}, 300,
         {wsd, DataSet(0x42, kBase, data, 256), DataSet(0x42, kBase + 256, data, 44),
          Plain(0x45)}},
        {"a WSD echo is skipped", {Plain(0x40), Plain(0x41), Plain(0x43)}, 300,
         {wsd, DataSet(0x42, kBase, data, 256), DataSet(0x42, kBase + 256, data, 44),
          Plain(0x45)}},
        {"no answer", {ScriptedReply::Code(-19)}, -13, {wsd}},
        {"ERR", {Plain(0x4E)}, -13, {wsd}},
    };
    // In the echo case the commands 40 and 41 come before a single ACK, and the transfer still
    // completes. With no answer, or with ERR, nothing follows the announcement, not even EOD, and
    // the result is -13.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBasics basics;
        basics.replies.assign(c.replies.begin(), c.replies.end());
        Synth synth = RolandSynth(300, true);
        // The send takes a writable buffer, so each case works on a copy and the constant original
        // stays valid for the expected messages.
        Bytes bytes = data;
        EXPECT_EQ(MidiSendRoland(basics, &synth, bytes.data()), c.expected);
        EXPECT_EQ(basics.Out(), c.out);
        EXPECT_EQ(basics.Pattern().find("SR"), std::string::npos) << basics.Pattern();
    }
}

TEST(RolandMacro, TransfersAtTheGivenAddressAndRestoresTheHeader)
{
    // The address width comes from a header byte: 0 stands for the usual three bytes and 4 for
    // four. The width applies to the size field as well, so both fields move in the request.
    for (int addressBytes : {0, 4}) {
        SCOPED_TRACE(addressBytes);
        ScriptedBasics basics;
        const Bytes memory = Memory(8);
        basics.replies.push_back(Roland(0x12, [&] {
            Bytes body(static_cast<size_t>(addressBytes == 0 ? 3 : 4));
            // In seven-bit bytes 0x1234 is 00 24 34, since 24 hex times 128 plus 34 hex gives 1234
            // hex; the four-byte form has one more leading zero.
            RolandWrite(0x1234, static_cast<int>(body.size()), body.data());
            body.insert(body.end(), memory.begin(), memory.begin() + 4);
            return body;
        }()));
        // The header deliberately disagrees with the call: its length is 100, its base lies above
        // 0x1234 and the handshake is on. The macro must still ask for four bytes at 0x1234 with
        // the one-way command 11.
        Synth synth = RolandSynth(100, true);
        synth.m_request[kSynthRolandAddressBytes - 74] = static_cast<BYTE>(addressBytes);
        const Synth before = synth;
        Bytes data(4);
        EXPECT_EQ(MacroRoland(basics, &synth, data.data(), 0x1234, 4, 0, 1), 4);
        // The whole record is compared byte by byte, so any header field changed for the transfer
        // has to be back in place when the call returns.
        EXPECT_EQ(std::memcmp(&synth, &before, sizeof synth), 0);
        const Bytes request = basics.Out().at(0);
        const int k = addressBytes == 0 ? 3 : 4;
        EXPECT_EQ(request[4], 0x11);
        EXPECT_EQ(RolandCalc(&request[5], k), 0x1234u);
        // The size field follows the address directly, at offset 8 or 9 depending on the width.
        EXPECT_EQ(RolandCalc(&request[5 + k], k), 4u);
        EXPECT_EQ(data, Bytes(memory.begin(), memory.begin() + 4));
    }
}

// ---- Common request and reply -------------------------------------------------------------------

TEST(CommonReceive, RequestCarriesChannelAndDeviceId)
{
    ScriptedBasics basics;
    basics.replies.push_back(Hex("F0 43 00 01 02 03 04 F7"));
    Synth synth = BaseSynth(0x43, 8);
    const Bytes request = Hex("F0 43 20 00 7A F7");
    std::memcpy(synth.m_request, request.data(), request.size());
    synth.m_requestLength = static_cast<BYTE>(request.size());
    synth.m_channel = 5;
    // The channel is merged into the byte at its position, turning 20 into 25, while the device id
    // replaces its byte, turning 00 into 33. The stored request is only a template.
    synth.m_requestHasChannel = 1;
    synth.m_requestChannelPos = 2;
    synth.m_hasDeviceId = 1;
    synth.m_requestDeviceIdPos = 3;
    synth.m_deviceId = 0x33;
    Bytes data(8);
    EXPECT_EQ(basics.MidiIO(1, data.data(), &synth), 8);
    EXPECT_EQ(basics.Out(), std::vector<Bytes>{Hex("F0 43 25 33 7A F7")});
    // The last logged step is the receive, and its value is the number of bytes asked for: the
    // data length of 8 from the header.
    EXPECT_EQ(basics.TrafficLog().back().value, 8u);
    EXPECT_EQ(basics.TrafficLog().back().port, kFamilyTransfersIn);
}

TEST(CommonReceive, RepliesAreCheckedByTheReceiveFlags)
{
    struct Case {
        const char* name;
        // Bit 01 demands F7 at the end and bit 02 demands exactly the length in the header. With
        // neither set, a shorter reply is accepted if it is a complete message, and its own size
        // is returned.
        BYTE flags;
        // Zero turns the maker check off, which is why a reply from maker 43 passes with it; with
        // 43 set, a reply from 41 gives -7.
        BYTE manufacturer;
        ScriptedReply reply;
        int expected;
    } cases[] = {
        {"a whole reply", 0, 0x43, Hex("F0 43 00 01 02 03 04 F7"), 8},
        {"the receive fails", 0, 0, ScriptedReply::Code(-1), -1},
        {"nothing arrives: no answer", 0, 0, ScriptedReply::Code(-19), -1},
        {"an empty reply is no answer either", 0x03, 0, ScriptedReply(Bytes{}), -1},
        {"a time-out after part of a reply", 0, 0, ScriptedReply::Code(-2), -2},
        {"fixed size, short reply: a wrong count", 0x02, 0, Hex("F0 43 00 01 02 F7"), -12},
        {"must end with F7", 0x01, 0, Hex("F0 43 00 01 02 03 04 05"), -6},
        {"another maker", 0, 0x43, Hex("F0 41 00 01 02 03 04 F7"), -7},
        {"a shorter whole message is data of that size", 0, 0, Hex("F0 43 01 F7"), 4},
        {"a reply cut inside a message is never data", 0, 0, Hex("F0 43 01 02"), -2},
    };
    // An empty reply is sorted out before the flags are looked at: it gives -1 even with both set.
    // A reply that stops inside a message gives -2, the same as a time-out part of the way
    // through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBasics basics;
        basics.replies.push_back(c.reply);
        Synth synth = BaseSynth(c.manufacturer, 8);
        synth.m_receiveFlags = c.flags;
        Bytes data(8);
        EXPECT_EQ(YamahaMidiReceive(basics, &synth, data.data()), c.expected);
    }
}

// ---- Casio --------------------------------------------------------------------------------------

Synth CasioSynth(DWORD length, DWORD patches)
{
    Synth s = BaseSynth(0x44, length);
    s.m_protocol = 'H';
    s.m_channel = 3;
    // The patch count chooses the kind of transfer: 0 is a sequence in blocks, 1 a single patch,
    // and 32 a run through the patches, selecting each one first.
    s.m_patchCount = patches;
    const Bytes request = Hex("F0 44 00 00 00 00 00");
    std::memcpy(s.m_request, request.data(), request.size());
    return s;
}

// The status byte decides what follows: 30 lets the transfer go on, while the tests use 31 and 00
// as refusals. The answer has no F7, so the reader can't wait for one.
Bytes CasioAnswer(BYTE status) { return {0xF0, 0x44, 0x00, 0x00, 0x73, status}; }

// The last byte steers a sequence receive: 32 announces another block and F7 ends the data. The
// length must be at least 1.
Bytes CasioBlock(size_t length, BYTE last)
{
    Bytes b = Memory(length);
    b[0] = 0xF0;
    b.back() = last;
    return b;
}

TEST(Casio, PatchReceiveIsRequestVerifyAndAccept)
{
    struct Case {
        const char* name;
        std::vector<ScriptedReply> replies;
        int expected;
        std::vector<Bytes> out;
    } cases[] = {
        {"accepted", {CasioAnswer(0x30), CasioBlock(257, 0xF7)}, 257,
         {Hex("F0 44 00 00 73 10 60"), Hex("73 31"), Hex("F7")}},
        {"refused: no verify", {CasioAnswer(0x31)}, -6, {Hex("F0 44 00 00 73 10 60")}},
        {"data without F7", {CasioAnswer(0x30), CasioBlock(257, 0x00)}, -6,
         {Hex("F0 44 00 00 73 10 60"), Hex("73 31")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBasics basics;
        basics.replies.assign(c.replies.begin(), c.replies.end());
        // The header allows 258 bytes but the patch has 257, so the result must be the count
        // received. The closing F7 goes out only after data that ended properly; otherwise the
        // result is -6 and the data stays unaccepted.
        Synth synth = CasioSynth(258, 1);
        Bytes data(258);
        EXPECT_EQ(basics.MidiIO(1, data.data(), &synth), c.expected);
        EXPECT_EQ(basics.Out(), c.out);
    }
}

TEST(Casio, ReceiveCollectsEverythingWhileItRuns)
{
    ScriptedBasics basics;
    std::vector<int> modes;
    basics.instrument = [&](const Bytes&) -> std::optional<ScriptedReply> {
        // The mode is sampled at the moment the request reaches the instrument, the only point
        // where the test can see it during the transfer.
        modes.push_back(basics.m_receiveMode);
        return std::nullopt;
    };
    Synth synth = CasioSynth(258, 1);
    Bytes data(258);
    EXPECT_EQ(basics.MidiIO(1, data.data(), &synth), -6);
    EXPECT_EQ(modes, std::vector<int>{1});
    // The transfer fails here for want of an answer, so this also shows that the mode is put back
    // on the error path.
    EXPECT_EQ(basics.m_receiveMode, 0);
}

TEST(Casio, SequenceReceiveGoesOnWhileFullBlocksEndIn32)
{
    ScriptedBasics basics;
    basics.replies = {CasioAnswer(0x30), CasioBlock(258, 0x32), CasioBlock(100, 0xF7)};
    Synth synth = CasioSynth(600, 0);
    Bytes data(600);
    // 258 bytes ending in 32 bring a second 73 31 to fetch the next block; the 100 bytes ending in
    // F7 bring the closing F7. The result is 258 + 100 = 358.
    EXPECT_EQ(MidiReceiveCasio(basics, &synth, data.data()), 358);
    EXPECT_EQ(basics.Out(), (std::vector<Bytes>{Hex("F0 44 00 00 73 14 61"), Hex("73 31"),
                                                Hex("73 31"), Hex("F7")}));
}

TEST(Casio, SequenceReceiveStopsAtTheEndOfTheBuffer)
{
    ScriptedBasics basics;
    basics.replies = {CasioAnswer(0x30), CasioBlock(258, 0x32), CasioBlock(258, 0x32)};
    Synth synth = CasioSynth(300, 0);
    Bytes data(300);
    // The first block fits, but two of them need 516 bytes and the buffer has 300, so the receive
    // must give up before writing past the end.
    EXPECT_EQ(MidiReceiveCasio(basics, &synth, data.data()), -6);
    basics.replies = {CasioAnswer(0x31)};
    // A refused sequence request gives -3, whereas a refused patch request gives -6.
    EXPECT_EQ(MidiReceiveCasio(basics, &synth, data.data()), -3);
}

TEST(Casio, ReceiveAllSelectsEachPatchAndStopsAtTheFirstFailure)
{
    ScriptedBasics basics;
    basics.replies = {CasioAnswer(0x30), CasioBlock(257, 0xF7), CasioAnswer(0x00)};
    Synth synth = CasioSynth(32 * 258, 32);
    Bytes data(32 * 258);
    // The first patch arrives complete, yet the refusal of the second makes the whole result -6
    // and not a partial count.
    EXPECT_EQ(MidiReceiveCasio(basics, &synth, data.data()), -6);
    const std::vector<Bytes> out = basics.Out();
    ASSERT_EQ(out.size(), 6u);
    // Each patch starts with a program change on channel 3, counting up from 20 hex, and the
    // request ends in the same number. The first patch takes four messages (select, request,
    // verify, accept), so the second begins at index 4.
    EXPECT_EQ(out[0], Hex("C3 20"));
    EXPECT_EQ(out[1], Hex("F0 44 00 00 73 10 20"));
    EXPECT_EQ(out[4], Hex("C3 21"));
    EXPECT_EQ(out[5], Hex("F0 44 00 00 73 10 21"));
}

TEST(Casio, SendWaitsALittleWhenTheAnswerIsMissing)
{
    ScriptedBasics basics;
    basics.replies = {ScriptedReply::Code(-19)};
    Synth synth = CasioSynth(257, 1);
    Bytes data = CasioBlock(257, 0xF7);
    // A missing answer isn't treated as a refusal: after a pause of 100 the patch is sent
    // regardless and counts as a success.
    EXPECT_EQ(basics.MidiSendNoMsg(&synth, data.data()), 257);
    EXPECT_EQ(basics.Pattern(), "QRDS");
    EXPECT_EQ(basics.Delays(), std::vector<unsigned>{100});
    EXPECT_EQ(basics.Out().back(), data);
}

TEST(Casio, SequenceSendEndsAtTheBlockWithF7)
{
    ScriptedBasics basics;
    basics.replies = {CasioAnswer(0x30), Hex("F0 30"), Hex("F0 30")};
    Synth synth = CasioSynth(400, 0);
    Bytes data = Memory(400);
    // Memory() holds only values below 80 hex, so this is the sole F7 and marks the end of the
    // sequence inside a larger buffer.
    data[300] = 0xF7;
    EXPECT_EQ(MidiSendCasio(basics, &synth, data.data()), 400);
    const std::vector<Bytes> out = basics.Out();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1], Bytes(data.begin(), data.begin() + 258));
    // The second block stops right after the F7 at index 300 and has 43 bytes. The 99 bytes behind
    // it aren't sent, though the result is still the full length of 400.
    EXPECT_EQ(out[2], Bytes(data.begin() + 258, data.begin() + 301));
}

TEST(Casio, RefusedSequenceSendIsATransmissionError)
{
    // The catcher has to exist before the send, because the error text is raised during the call.
    AlertCatcher alerts;
    ScriptedBasics basics;
    basics.replies = {CasioAnswer(0x00), CasioAnswer(0x00)};
    Synth synth = CasioSynth(400, 0);
    Bytes data = Memory(400);
    EXPECT_EQ(basics.MidiSendNoMsg(&synth, data.data()), 0);
    EXPECT_EQ(basics.Out().size(), 2u);  // the request, twice
    ASSERT_EQ(alerts.m_texts.size(), 1u);
    EXPECT_EQ(alerts.m_texts[0], "** TRANSMISSION ERROR **");
}

// ---- Ensoniq, Yamaha, Korg and the rest ---------------------------------------------------------

Synth EnsoniqSynth(DWORD length)
{
    Synth s = BaseSynth(0x0F, length);
    s.m_channel = 4;
    const Bytes request = Hex("F0 0F 02 04 00 05 06 07 08 F7");
    std::memcpy(&s.m_request[kSynthEnsoniqRequest - 74], request.data(), request.size());
    return s;
}

TEST(Ensoniq, TypedMessagesAskForTheirState)
{
    struct Case {
        const char* name;
        ScriptedReply reply;
        int expected;
    } cases[] = {
        {"type 4 answer", Hex("F0 0F 02 04 04 F7"), 10},
        {"another answer", Hex("F0 0F 02 04 05 F7"), -13},
        {"an unterminated answer", Hex("F0 0F 02 04 04 00"), -1},
        {"no answer", ScriptedReply::Code(-19), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBasics basics;
        basics.replies.push_back(c.reply);
        Synth synth = EnsoniqSynth(10);
        // The fifth byte, 06, is the message type that leads to the state request. The outcome
        // then depends on the fifth byte of the reply: 04 gives the length of 10, 05 gives -13,
        // and a reply without F7 counts as none.
        Bytes data = Hex("F0 0F 02 04 06 00 00 00 00 F7");
        EXPECT_EQ(basics.MidiSendNoMsg(&synth, data.data()), c.expected);
        EXPECT_EQ(basics.Out(), std::vector<Bytes>{Hex("F0 0F 02 04 00 05 06 07 08 F7")});
    }
}

TEST(Ensoniq, OtherMessagesGoBetweenTheChannelMessages)
{
    for (BYTE type : {1, 2}) {
        SCOPED_TRACE(type);
        ScriptedBasics basics;
        Synth synth = EnsoniqSynth(10);
        Bytes data = Hex("F0 0F 02 04 00 00 00 00 00 F7");
        data[4] = type;
        EXPECT_EQ(basics.MidiSendNoMsg(&synth, data.data()), 10);
        std::vector<Bytes> expected = {
            Hex("F0 0F 02 04 0E 26 59 F7 F0 0F 02 04 0F 0D 1D F7"), data};
        // The two opening messages go out joined in one send of 16 bytes. Type 2 takes the same
        // opening but has no closing message.
        if (type == 1)
            expected.push_back(Hex("F0 0F 02 04 0E 2F 62 F7"));
        EXPECT_EQ(basics.Out(), expected);
    }
}

TEST(YamahaPerformance, SendsTheHeadThenTheFlaggedEntriesParameters)
{
    ScriptedBasics basics;
    Synth synth = BaseSynth(0x43, 728);
    synth.m_protocol = 'C';
    synth.m_channel = 2;
    Bytes data(728);
    data[0] = 0xF0;
    data[kYamahaEntryFlags + 2] = 1;
    // An entry takes 82 bytes, which is 41 parameters of two nibbles each. Entry 2 therefore
    // starts at 82 * 2, and its parameter 40 lies 80 bytes further on.
    const int at40 = kYamahaParamBase + 82 * 2 + 80;
    data[at40] = 0x0A;      // high nibble of parameter 40
    data[at40 + 1] = 0x05;  // low nibble
    EXPECT_EQ(basics.MidiSendNoMsg(&synth, data.data()), 1);
    const std::vector<Bytes> out = basics.Out();
    // One head of 220 bytes plus 41 parameters. Only the flagged entry is sent, and its parameters
    // run downwards from 40 to 0, so number 40 is in message 1 and number 0 in message 41.
    ASSERT_EQ(out.size(), 42u);
    EXPECT_EQ(out[0], Bytes(data.begin(), data.begin() + 220));
    // The nibbles A and 5 join to 165, which doesn't fit in seven bits, so it is split into 1 *
    // 128 + 37, and 37 is 25 hex.
    EXPECT_EQ(out[1], Hex("F0 43 12 18 7F 02 28 01 25 F7"));  // 0xA5: high 1, low 25
    EXPECT_EQ(out[41], Hex("F0 43 12 18 7F 02 00 00 00 F7"));
    EXPECT_EQ(basics.Delays(), std::vector<unsigned>(41, 9));
}

TEST(KorgMode, ModeChangeGoesAheadOfTheTransfer)
{
    struct Case {
        BYTE subMode;
        std::optional<Bytes> change;
    } cases[] = {
        {0, Hex("F0 42 35 19 4E 03 10 F7")},
        {2, Hex("F0 42 35 19 4E 01 10 F7")},
        {1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.subMode));
        ScriptedBasics basics;
        Synth synth = BaseSynth(0x42, 4);
        synth.m_protocol = 'L';
        synth.m_familyMode = c.subMode;
        synth.m_channel = 5;
        Bytes data = Hex("F0 42 00 F7");
        basics.MidiIO(0, data.data(), &synth);
        // The third byte of the change is 30 plus channel 5. No reply is scripted for it, and the
        // transfer must follow all the same.
        const std::vector<Bytes> out = basics.Out();
        if (c.change) {
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0], *c.change);
            EXPECT_EQ(basics.TrafficLog()[1].value, 6u);  // the 6-byte reply
        } else {
            EXPECT_EQ(out.size(), 1u);
        }
        EXPECT_EQ(out.back(), data);
    }
}

TEST(ProgramSelect, FollowsASendOfProtocolO)
{
    struct Case {
        BYTE subMode;
        std::optional<Bytes> change;
    } cases[] = {
        {0, Hex("C5 05")},  // device id AND 3F
        {2, Hex("C5 45")},  // device id + 64
        {1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.subMode));
        ScriptedBasics basics;
        Synth synth = BaseSynth(0x42, 4);
        synth.m_protocol = 'O';
        synth.m_familyMode = c.subMode;
        synth.m_channel = 5;
        synth.m_deviceId = 0x05;
        Bytes data = Hex("F0 42 00 F7");
        EXPECT_EQ(basics.MidiIO(0, data.data(), &synth), 1);
        // The order is the reverse of the Korg mode change: the data goes first, then a pause of
        // 100, then the program change on channel 5. With device id 05 the two modes give 05 and
        // 05 + 40 hex = 45.
        if (c.change) {
            EXPECT_EQ(basics.Pattern(), "SDS");
            EXPECT_EQ(basics.Delays(), std::vector<unsigned>{100});
            EXPECT_EQ(basics.Out().back(), *c.change);
        } else {
            EXPECT_EQ(basics.Pattern(), "S");
        }
    }
}

TEST(FamilySend, PreparesTheBufferAndSendsItWhole)
{
    ScriptedBasics basics;
    Synth synth = BaseSynth(0x42, 6);
    // The channel is written into the message only when this flag is set. At position 2 it turns
    // 30 into 37, and the result of a whole send is 1, not the byte count.
    synth.m_hasChannel = 1;
    synth.m_channel = 7;
    synth.m_channelPos = 2;
    Bytes data = Hex("F0 42 30 01 02 F7");
    EXPECT_EQ(basics.MidiSend(&synth, data.data()), 1);
    EXPECT_EQ(basics.Out(), std::vector<Bytes>{Hex("F0 42 37 01 02 F7")});
}

}  // namespace
