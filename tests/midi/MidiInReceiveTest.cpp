// The receive rules of an input port: which messages make up a reply, where its bytes go and
// what ends it, fed one message at a time as the port's receive thread does.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "midi/MidiInReceive.h"
#include "midi/PortMessages.h"

namespace {

using Bytes = std::vector<BYTE>;

// How the port is armed.
struct Arming {
    // The cases below set the modes apart: mode 0 ends at the F7 of one reply, mode 2 runs on past
    // an F7 until the byte count is used up, and mode 1 takes short messages as well as SysEx.
    int mode = 0;
    uint32_t skip = 0;
    // Receive hands this size to Arm twice, as the end of the buffer and as the byte count, so in
    // modes 1 and 2 it also decides when the receive is complete.
    size_t buffer = 100;
    Bytes header;
    std::vector<Bytes> ignore;
    Bytes end;
    Bytes cancel;
};

// A message as the port thread gets it: SysEx bytes, or a short message.
struct Incoming {
    // Empty bytes mean that shortMessage is to be fed, so a SysEx of length zero cannot be
    // expressed here.
    Bytes sysEx;
    DWORD shortMessage = 0;
};
Incoming MidiInReceiveSysEx(Bytes bytes) { return {std::move(bytes), 0}; }
Incoming Short(DWORD message) { return {{}, message}; }

// F0, the bytes given, filler to length - 1, F7.
Bytes Reply(Bytes start, size_t length)
{
    // Filler bytes are their own index masked to seven bits, so none can pass for a status byte.
    // With three start bytes and length 50, indexes 3 to 48 are filler and F7 lands at 49. A start
    // of length or more is not cut; F7 is simply added to it.
    Bytes bytes = std::move(start);
    while (bytes.size() + 1 < length)
        bytes.push_back(BYTE(bytes.size() & 0x7F));
    bytes.push_back(0xF7);
    return bytes;
}

struct Outcome {
    Bytes stored;
    MidiInTake lastTake;
    int state;
    bool overflowed;
};

Outcome Receive(const Arming& arming, const std::vector<Incoming>& messages)
{
    Bytes buffer(arming.buffer);
    MidiInReceive receive;
    // These arrays hold pointers into arming.ignore, which outlives the call. The two vectors must
    // stay parallel, as Arm gets a single count for both.
    std::vector<const BYTE*> ignore;
    std::vector<int> ignoreLengths;
    for (const Bytes& pattern : arming.ignore) {
        ignore.push_back(pattern.data());
        ignoreLengths.push_back(int(pattern.size()));
    }
    receive.Arm(buffer.data(), buffer.data() + buffer.size(), kMidiInArmed, arming.mode,
                arming.skip, uint32_t(buffer.size()), arming.header.data(),
                int(arming.header.size()), ignore.data(), ignoreLengths.data(),
                int(ignore.size()), arming.end.data(), int(arming.end.size()));
    // Arm has no parameter for the cancel pattern, so it is set on the receiver directly, before
    // the first message is fed.
    receive.cancelPattern = arming.cancel;
    MidiInTake last = MidiInTake::Ignored;
    for (const Incoming& message : messages) {
        last = message.sysEx.empty()
                   ? receive.TakeShort(message.shortMessage)
                   : receive.TakeSysEx(message.sysEx.data(), uint32_t(message.sysEx.size()));
    }
    // The cursor stands just past the last stored byte, so the range from the buffer start to it
    // is what was kept; a null cursor gives an empty result. The bytes are copied out because the
    // buffer ends with this function.
    return {Bytes(buffer.data(), receive.cursor != nullptr ? receive.cursor : buffer.data()),
            last, receive.state, receive.overflowed};
}

const char* Name(MidiInTake take)
{
    switch (take) {
    case MidiInTake::Ignored: return "ignored";
    case MidiInTake::Stored: return "stored";
    case MidiInTake::Ended: return "ended";
    case MidiInTake::Cancelled: return "cancelled";
    }
    // Reached for a value outside the enumerators. The switch has no default, so a compiler can
    // warn when a new enumerator is not handled.
    return "?";
}

}  // namespace

TEST(MidiInReceive, PicksTheReplyOutOfTheIncomingMessages)
{
    const Bytes reply50 = Reply({0xF0, 0x43, 0x10}, 50);
    const Bytes reply20 = Reply({0xF0, 0x41, 0x10}, 20);
    // The header pattern F0 43 FF 7F fits this reply, because FF stands for any byte and so
    // accepts the 12. The reply below fails on its second byte, 41.
    const Bytes yamaha = Reply({0xF0, 0x43, 0x12, 0x7F}, 12);
    const Bytes roland = Reply({0xF0, 0x41, 0x10, 0x7F}, 12);
    const Bytes universal = Reply({0xF0, 0x7E, 0x10, 0x06, 0x02}, 15);
    // Head and tail come to 4 + 3 = 7 bytes, the buffer size of the continuation case, so in mode
    // 2 the tail both fills the count and ends the receive.
    const Bytes head = {0xF0, 0x43, 0x10, 0x01};  // a reply the device split in two
    const Bytes tail = {0x02, 0x03, 0xF7};         // its continuation
    Bytes joined = head;
    joined.insert(joined.end(), tail.begin(), tail.end());
    struct Case {
        const char* name;
        Arming arming;
        std::vector<Incoming> messages;
        Bytes stored;
        // The result of the final message alone. Whether an earlier message was dropped shows in
        // the stored bytes.
        MidiInTake lastTake;
        int state;
        bool overflowed = false;
    };
    // A short message is read from its low byte up, so 0x403C90 stores 90 3C 40, while 0x05C0
    // stores just C0 05. With skip 4, the first note-on and the 90 of the second are dropped,
    // leaving 3E 40. In mode 2, skip 6 leaves 14 of 20 bytes against a count of 20, so the receive
    // stays open; in mode 0 the same skip leaves 06 as the first byte, and without F0 no reply
    // starts.
    const Case cases[] = {
        {"mode 0: a 50-byte reply ends at its F7", {}, {MidiInReceiveSysEx(reply50)}, reply50,
         MidiInTake::Ended, kMidiInIdle},
        {"mode 2 with skip 6 keeps the last 14 bytes of 20", {.mode = 2, .skip = 6, .buffer = 20}, {MidiInReceiveSysEx(reply20)},
         Bytes(reply20.begin() + 6, reply20.end()), MidiInTake::Stored, kMidiInReceiving},
        {"mode 0 with skip: what is left starts no reply", {.skip = 6, .buffer = 20}, {MidiInReceiveSysEx(reply20)}, {},
         MidiInTake::Ignored, kMidiInArmed},
        {"the header pattern drops another maker's reply",
         {.header = {0xF0, 0x43, 0xFF, 0x7F}}, {MidiInReceiveSysEx(roland), MidiInReceiveSysEx(yamaha)}, yamaha,
         MidiInTake::Ended, kMidiInIdle},
        {"a message shorter than the header pattern is dropped",
         {.header = {0xF0, 0x43, 0xFF, 0x7F}}, {MidiInReceiveSysEx({0xF0, 0x43, 0xF7})}, {},
         MidiInTake::Ignored, kMidiInArmed},
        {"an ignore pattern drops a universal reply",
         {.ignore = {{0xF0, 0x7E}}}, {MidiInReceiveSysEx(universal), MidiInReceiveSysEx(yamaha)}, yamaha,
         MidiInTake::Ended, kMidiInIdle},
        {"an ignore pattern of length 0 drops every SysEx", {.ignore = {{}}},
         {MidiInReceiveSysEx(yamaha)}, {}, MidiInTake::Ignored, kMidiInArmed},
        {"an ignore pattern longer than the message does not match",
         {.ignore = {Bytes(20, 0xFF)}}, {MidiInReceiveSysEx(yamaha)}, yamaha, MidiInTake::Ended,
         kMidiInIdle},
        {"the second ignore pattern counts too",
         {.ignore = {{0xF0, 0x41}, {0xF0, 0x7E}}},
         {MidiInReceiveSysEx(roland), MidiInReceiveSysEx(universal), MidiInReceiveSysEx(yamaha)}, yamaha, MidiInTake::Ended,
         kMidiInIdle},
        {"mode 1: two note-ons fill six bytes", {.mode = 1, .buffer = 6},
         {Short(0x403C90), Short(0x403E90)}, {0x90, 0x3C, 0x40, 0x90, 0x3E, 0x40},
         MidiInTake::Ended, kMidiInIdle},
        {"mode 1 drops clock, active sensing and bad data bytes", {.mode = 1, .buffer = 6},
         {Short(0xF8), Short(0xFE), Short(0x803C90), Short(0x05C0)}, {0xC0, 0x05},
         MidiInTake::Stored, kMidiInReceiving},
        {"mode 0 takes no short messages", {}, {Short(0x403C90)}, {}, MidiInTake::Ignored,
         kMidiInArmed},
        {"skip runs across short messages", {.mode = 1, .skip = 4, .buffer = 6},
         {Short(0x403C90), Short(0x403E90), Short(0x05C0)}, {0x3E, 0x40, 0xC0, 0x05},
         MidiInTake::Stored, kMidiInReceiving},
        {"a continuation that begins with a data byte skips the header test",
         {.mode = 2, .buffer = 7, .header = {0xF0, 0x43}}, {MidiInReceiveSysEx(head), MidiInReceiveSysEx(tail)}, joined, MidiInTake::Ended,
         kMidiInIdle},
        {"a continuation alone starts no reply in mode 0", {}, {MidiInReceiveSysEx(tail)}, {},
         MidiInTake::Ignored, kMidiInArmed},
        {"a message that begins with the end pattern ends the receive",
         {.mode = 1, .end = {0xF0, 0x43, 0x10, 0x7F}},
         {MidiInReceiveSysEx({0xF0, 0x43, 0x10, 0x01, 0xF7}), MidiInReceiveSysEx({0xF0, 0x43, 0x10, 0x7F, 0xF7})},
         {0xF0, 0x43, 0x10, 0x01, 0xF7, 0xF0, 0x43, 0x10, 0x7F, 0xF7}, MidiInTake::Ended,
         kMidiInIdle},
        {"the cancel message cancels", {.cancel = {0xF0, 0x41, 0xFF, 0x4F, 0xF7}},
         {MidiInReceiveSysEx({0xF0, 0x41, 0x10, 0x4F, 0xF7})}, {}, MidiInTake::Cancelled,
         kMidiInCancelled},
        {"a longer message than the cancel pattern does not cancel",
         {.cancel = {0xF0, 0x41, 0xF7}}, {MidiInReceiveSysEx({0xF0, 0x41, 0x00, 0xF7})},
         {0xF0, 0x41, 0x00, 0xF7}, MidiInTake::Ended, kMidiInIdle},
        {"a reply longer than the buffer is cut at its end", {.buffer = 10}, {MidiInReceiveSysEx(reply50)},
         Bytes(reply50.begin(), reply50.begin() + 10), MidiInTake::Ended, kMidiInIdle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Receive(c.arming, c.messages);
        EXPECT_EQ(outcome.stored, c.stored);
        // Comparing names instead of the enum values makes a failure print words.
        EXPECT_STREQ(Name(outcome.lastTake), Name(c.lastTake));
        EXPECT_EQ(outcome.state, c.state);
        EXPECT_EQ(outcome.overflowed, c.overflowed);
    }
}

TEST(MidiInReceive, TakesNothingUnlessArmedOrOnceDisarmed)
{
    Bytes buffer(10);
    MidiInReceive receive;
    // A complete reply that an armed mode 0 port would take, so the refusals below come from the
    // state and not from the bytes.
    const Bytes reply = {0xF0, 0x43, 0xF7};
    EXPECT_EQ(receive.TakeSysEx(reply.data(), 3), MidiInTake::Ignored);
    receive.Arm(buffer.data(), buffer.data() + buffer.size(), kMidiInArmed, 0, 0, 10, nullptr, 0,
                nullptr, nullptr, 0, nullptr, 0);
    receive.Disarm();
    EXPECT_EQ(receive.TakeSysEx(reply.data(), 3), MidiInTake::Ignored);
    EXPECT_EQ(receive.TakeShort(0x403C90), MidiInTake::Ignored);
    // The buffer was created zero-filled, so equality with zeros shows that nothing was written
    // through the pointers given to Arm.
    EXPECT_EQ(buffer, Bytes(10, 0));
}

TEST(MidiInReceive, ArmingAgainClearsTheEndPatternAndCutsLongPatterns)
{
    Bytes buffer(100);
    MidiInReceive receive;
    const Bytes end = {0xF0, 0x43, 0x10};
    receive.Arm(buffer.data(), buffer.data() + 100, kMidiInArmed, 1, 0, 100, nullptr, 0, nullptr,
                nullptr, 0, end.data(), int(end.size()));
    receive.Arm(buffer.data(), buffer.data() + 100, kMidiInArmed, 1, 0, 100, nullptr, 0, nullptr,
                nullptr, 0, nullptr, 0);
    // It begins with the end pattern of the first Arm. Had that pattern survived the second Arm,
    // the result would be Ended. Mode 1 does not stop at F7, and 5 bytes are far below the count
    // of 100, so Stored is left as the outcome.
    const Bytes matching = {0xF0, 0x43, 0x10, 0x01, 0xF7};
    EXPECT_EQ(receive.TakeSysEx(matching.data(), uint32_t(matching.size())), MidiInTake::Stored);

    // A header pattern of 150 bytes keeps its first 100 (all FF: any message that long).
    const Bytes longHeader(150, 0xFF);
    receive.Arm(buffer.data(), buffer.data() + 100, kMidiInArmed, 2, 0, 100, longHeader.data(),
                int(longHeader.size()), nullptr, nullptr, 0, nullptr, 0);
    EXPECT_EQ(receive.header.length, kMidiInPatternSize);
    // Exactly as long as the shortened pattern: against all 150 pattern bytes it would be too
    // short and be dropped. Its 100 bytes also use up the count, which is what ends a mode 2
    // receive.
    Bytes message(100, 0x01);
    message.front() = 0xF0;
    message.back() = 0xF7;
    EXPECT_EQ(receive.TakeSysEx(message.data(), uint32_t(message.size())), MidiInTake::Ended);

    // A count larger than the buffer is held to the buffer.
    receive.Arm(buffer.data(), buffer.data() + 4, kMidiInArmed, 2, 0, 1000, nullptr, 0, nullptr,
                nullptr, 0, nullptr, 0);
    // The count becomes the smaller of 1000 and the 4 bytes between the two buffer pointers, so a
    // wrong count cannot carry writes past the end.
    EXPECT_EQ(receive.remaining, 4u);
}

TEST(MidiInReceive, ProgressCountersReturnToZeroWhenTheExpectedBytesAreIn)
{
    Bytes buffer(100);
    MidiInReceive receive;
    receive.Arm(buffer.data(), buffer.data() + 100, kMidiInArmed, 2, 0, 100, nullptr, 0, nullptr,
                nullptr, 0, nullptr, 0);
    // Set after Arm and apart from the receive's own count of 100. Reaching 8 therefore resets the
    // progress counters while the receive still has room.
    receive.expected = 8;
    const Bytes part = {0xF0, 0x01, 0x02, 0xF7};
    receive.TakeSysEx(part.data(), 4);
    // After the first part 4 of 8 bytes are in and both counters stand. The second part makes 8 of
    // 8, and settling then clears both.
    receive.SettleCounters();
    EXPECT_EQ(receive.received, 4u);
    EXPECT_EQ(receive.expected, 8u);
    receive.TakeSysEx(part.data(), 4);
    receive.SettleCounters();
    EXPECT_EQ(receive.received, 0u);
    EXPECT_EQ(receive.expected, 0u);
}

TEST(MidiPattern, MatchesPrefixesWithWildcards)
{
    struct Case {
        Bytes pattern, data;
        bool matches;
    };
    // A pattern has to match from the first byte, and extra data after it is allowed. The third
    // row fails because the data ends before the pattern does, and the last because a wildcard
    // still needs a byte to stand on. An empty pattern matches whatever it is held against, which
    // is why an ignore pattern of length 0 drops every SysEx above.
    const Case cases[] = {
        {{0xF0, 0x41, 0xFF, 0x12}, {0xF0, 0x41, 0x10, 0x12, 0x00, 0xF7}, true},
        {{0xF0, 0x41, 0xFF, 0x12}, {0xF0, 0x41, 0x10, 0x11, 0x00, 0xF7}, false},
        {{0xF0, 0x41, 0xFF, 0x12}, {0xF0, 0x41, 0x10}, false},
        {{}, {0xF0, 0xF7}, true},
        {{0xFF}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiPatternMatches(c.pattern.data(), c.pattern.size(), c.data.data(),
                                     c.data.size()),
                  c.matches);
}
