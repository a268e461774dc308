// Tests of the macro interpreter against the fake host: results, sends and receives, conditionals,
// loops, called macros, arithmetic, mathematics, the work buffer, bounds and limits.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "TempHome.h"
#include "helpers/FakeMacroHost.h"
#include "hostshim/Files.h"
#include "macro/ByteCode.h"
#include "macro/Interpreter.h"

using namespace macro;
using namespace tvtest;

namespace {

using Setup = std::function<void(MacroRig&)>;

// A named do-nothing setup, so the Setup field of a case always holds a callable target. Calling
// an empty std::function throws std::bad_function_call, so leaving the field empty would break the
// loops that run c.setup(rig).
void NoSetup(MacroRig&) {}

// Fills byte i with the value i, so a byte read or copied later tells which position it came from.
// The cast wraps above 255; the tests here ask for at most 16 bytes.
Bytes Iota(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = BYTE(i);
    return bytes;
}

// ---- Results ----------------------------------------------------------------------------------

struct ResultCase {
    const char* name;
    Setup setup;
    Asm code;
    // Copied to the rig's m_wantResult; 1 asks for the RET value. Two cases run the same program,
    // which consumes 4 bytes and returns X = 7, and differ only here: 1 gives 7, 0 gives 4.
    unsigned char wantResult;
    int expected;
};

// Pins down which of three things Run returns: an error code, the RET value, or the count of
// data-buffer bytes consumed. Some failures count as normal completion, so the caller sees a byte
// count and not a code.
TEST(Interpreter, ReturnsCodesOrWhatTheRunProduced)
{
    // In the cut-short case the first transmit consumes 2 bytes, then a T with one of its four
    // operand bytes follows; the result stays 2 rather than becoming an error. With refused sends,
    // two transmits of 2 give 2 and not 4, so only one of them counts.
    const ResultCase cases[] = {
        {"the end byte alone completes with nothing consumed", NoSetup, Asm().End(), 1, 0},
        {"a transmit of 0 sends all 10 bytes", [](MacroRig& r) { r.m_data = Bytes(10); },
         Asm().Ins(OP_T, {Lit(0)}).End(), 1, 10},
        {"the RET value when asked for",
         NoSetup, Asm().Ins(OP_T, {Lit(4)}).M(kX, MATH_SET, Lit(7)).VarOnly(OP_RET, kX).End(), 1, 7},
        {"the bytes consumed when RET is not asked for",
         NoSetup, Asm().Ins(OP_T, {Lit(4)}).M(kX, MATH_SET, Lit(7)).VarOnly(OP_RET, kX).End(), 0, 4},
        {"the bytes consumed when no RET ran", NoSetup, Asm().Ins(OP_T, {Lit(4)}).End(), 1, 4},
        {"a block end at the top completes", NoSetup,
         Asm().Ins(OP_T, {Lit(3)}).Op(OP_BLOCK_END).M(kX, MATH_SET, Lit(1)).End(), 1, 3},
        {"opcode 13 is invalid", NoSetup, Asm().Op(13).End(), 1, kMacroBadCommand},
        {"opcode 59 is invalid", NoSetup, Asm().Op(59).End(), 1, kMacroBadCommand},
        {"BREAK outside a loop", NoSetup, Asm().Op(OP_BREAK).End(), 1, kMacroBreak},
        {"an instruction cut short is an unexpected end", NoSetup,
         Asm().Ins(OP_T, {Lit(2)}).Op(OP_T).Byte(0), 1, 2},
        {"a program without an end byte completes at its last byte", NoSetup,
         Asm().Ins(OP_T, {Lit(5)}), 1, 5},
        {"a refused send counts as completed", [](MacroRig& r) { r.m_host.m_sendResult = -1; },
         Asm().Ins(OP_T, {Lit(2)}).Ins(OP_T, {Lit(2)}).End(), 1, 2},
        {"missing bytes are returned as they are",
         [](MacroRig& r) {
             // Flag value 2 turns the length check on; without it, a short reply would not be
             // reported as missing bytes.
             r.m_synth[SynthField::ReceiveFlags] = 2;
             // Three bytes answer a request for four, which is what makes the reply short.
             r.m_host.m_replies.emplace_back(Bytes{0xF0, 0x41, 0xF7});
         },
         Asm().Ins(OP_R, {Lit(4)}).End(), 1, kMacroMissingBytes},
        {"a transport error below -4 is returned",
         [](MacroRig& r) { r.m_host.m_replies.push_back(Reply::Code(-12)); },
         Asm().Ins(OP_R, {Lit(4)}).End(), 1, -12},
        {"a time-out counts as completed",
         [](MacroRig& r) { r.m_host.m_replies.push_back(Reply::Code(kMacroTimeOut)); },
         Asm().Ins(OP_T, {Lit(1)}).Ins(OP_R, {Lit(4)}).End(), 1, 1},
    };
    for (const ResultCase& c : cases) {
        // Puts the case name into every failure message of this pass. The checks are EXPECTs, so
        // one failing case does not hide the ones after it.
        SCOPED_TRACE(c.name);
        // A new rig for each case, because registers, queued replies and recorded sends would
        // otherwise carry over from the case before.
        MacroRig rig;
        rig.m_wantResult = c.wantResult;
        c.setup(rig);
        EXPECT_EQ(rig.Run(c.code), c.expected);
    }
}

// Every setting is first given a value it must not keep, so a reset that did nothing would show.
// Listen mode and transmit delay are each set to 0 exactly once for the whole run.
TEST(Interpreter, RunResetsTheServicesStateAndClearsPatternsAfterwards)
{
    MacroRig rig;
    rig.m_host.m_values[MacroValue::ReceiveTimeout] = 900;
    rig.m_host.m_accept = {1};
    rig.m_host.m_end = {2};
    rig.m_host.m_declines = {{3}};
    rig.Run(Asm().End());
    EXPECT_EQ(rig.m_host.m_listenModes, std::vector<int>{0});
    EXPECT_EQ(rig.m_host.m_transmitDelays, std::vector<int>{0});
    EXPECT_EQ(rig.m_host.GetValue(MacroValue::ReceiveTimeout), 0);
    // The patterns are checked only after the macro object is released, while the host, a member
    // of the rig, still lives. The time-out and listen mode are checked before that, so they must
    // already be reset by the time Run returns.
    rig.m_macro.reset();
    EXPECT_TRUE(rig.m_host.m_accept.empty());
    EXPECT_TRUE(rig.m_host.m_end.empty());
    EXPECT_TRUE(rig.m_host.m_declines.empty());
}

// Builds its own VTMacro instead of using the rig's Run, so that it can pass the register
// arguments itself. W comes from SetRegisters, X from the 77 given to Run, and Y and Z from the
// record.
TEST(Interpreter, RegistersComeFromTheRecordWhenAsked)
{
    MacroRig rig;
    rig.m_synth[SynthField::SysExChannel] = 0x1F5;  // only the byte counts
    // Only the low 16 bits reach Z: 0x12345 arrives as 0x2345.
    rig.m_synth[SynthField::DeviceId] = 0x12345;
    // The bytes are kept in the rig because Run below gets a pointer and a size. A pointer into
    // the temporary Asm would dangle as soon as this statement ended.
    rig.m_program = Asm().End().m_code;
    VTMacro macro(rig.m_host);
    // Must come before Run. The 9 for W survives the run, while the zeros for the other three
    // registers are replaced by the values checked below.
    macro.SetRegisters(9, 0, 0, 0);
    macro.Run(rig.m_synth.AsSynth(), {rig.m_program.data(), rig.m_program.size()},
              rig.m_data.data(), 8, 0, 77, 1, {}, true);
    EXPECT_EQ(macro.Register(kW), 9);
    EXPECT_EQ(macro.Register(kX), 77);
    EXPECT_EQ(macro.Register(kY), 0xF5);
    EXPECT_EQ(macro.Register(kZ), 0x2345);
}

// ---- Sending ----------------------------------------------------------------------------------

struct InterpreterSendCase {
    const char* name;
    Setup setup;
    Asm code;
    // The messages in the order they went out, one entry for each transmit. An empty list means
    // that nothing was sent.
    std::vector<Bytes> sent;
    // Counts bytes taken from the data buffer only. In the first case 5 bytes are sent, 3 from an
    // inline string and 2 from the data, and the result is 2.
    int result;
};

// A transmit of 0 sends all that is left of the current source. Once an inline string has been
// sent whole, the data buffer is the source again, so a second transmit needs no A before it. The
// channel is filled in on the way out, and the expected bytes show where.
TEST(Interpreter, TransmitFillsChannelsAndMovesItsSource)
{
    const InterpreterSendCase cases[] = {
        {"an inline string carries the record's MIDI channel, then the data buffer is the source",
         [](MacroRig& r) {
             // Without a variable block there is no V44, so the channel comes from the record:
             // 0xC0 with channel 5 goes out as 0xC5. The bytes after the status byte stay as they
             // are.
             r.m_withVars = false;
             r.m_synth[SynthField::MidiChannel] = 5;
             r.m_data = {0x11, 0x22, 0x33};
         },
         Asm().S({0xC0, 0x05, 0x00}).Ins(OP_T, {Lit(0)}).Ins(OP_T, {Lit(2)}).End(),
         {{0xC5, 0x05, 0x00}, {0x11, 0x22}}, 2},
        {"V44 gives the channel of channel messages when there is a block",
         [](MacroRig& r) {
             r.m_synth[SynthField::MidiChannel] = 5;
             // Only the low nibble counts: 0x90 with 0x29 gives 0x99. V44 wins over the record's
             // channel 5, which would have given 0x95.
             r.Var(44) = 0x29;
         },
         Asm().S({0x90, 0x40, 0x7F}).Ins(OP_T, {Lit(0)}).End(), {{0x99, 0x40, 0x7F}}, 0},
        {"the SysEx channel adds to the high nibble of the channel byte",
         [](MacroRig& r) {
             // The position counts from 0 at the start of the message, so 2 names the byte 0x10,
             // which becomes 0x15 with channel 5.
             r.m_synth[SynthField::ChannelPos] = 2;
             r.m_synth[SynthField::SysExChannel] = 5;
             r.m_data = {0xF0, 0x41, 0x10, 0x42};
         },
         Asm().Ins(OP_T, {Lit(0)}).End(), {{0xF0, 0x41, 0x15, 0x42}}, 4},
        {"a channel format above 15 replaces the channel byte",
         [](MacroRig& r) {
             r.m_synth[SynthField::ChannelPos] = 2;
             r.m_synth[SynthField::SysExChannel] = 5;
             // 16 is the first value above 15. The high nibble is then dropped as well, so 0x10
             // becomes 0x05 and not 0x15.
             r.m_synth[SynthField::ChannelFormat] = 16;
             r.m_data = {0xF0, 0x41, 0x10, 0x42};
         },
         Asm().Ins(OP_T, {Lit(0)}).End(), {{0xF0, 0x41, 0x05, 0x42}}, 4},
        {"a negative channel format keeps the high nibble",
         [](MacroRig& r) {
             r.m_synth[SynthField::ChannelPos] = 2;
             r.m_synth[SynthField::SysExChannel] = 5;
             // 0xF0 is -16 when read as a signed byte, so it must not be taken for a format above
             // 15. The result is the same 0x15 as with no format set; an unsigned comparison would
             // give 0x05.
             r.m_synth[SynthField::ChannelFormat] = 0xF0;
             r.m_data = {0xF0, 0x41, 0x10, 0x42};
         },
         Asm().Ins(OP_T, {Lit(0)}).End(), {{0xF0, 0x41, 0x15, 0x42}}, 4},
        {"C moves the channel byte; a position past the length is left alone",
         [](MacroRig& r) {
             // C moves the channel position to 3, counted within each message. The 4-byte transmit
             // has a byte there, and 0x20 becomes 0x23; the 2-byte one has none and goes out
             // unchanged. Together they consume 6 bytes.
             r.m_synth[SynthField::SysExChannel] = 3;
             r.m_data = {0xF0, 0x41, 0x10, 0x20, 0xF0, 0x00};
         },
         Asm().Ins(OP_C, {Lit(3)}).Ins(OP_T, {Lit(4)}).Ins(OP_T, {Lit(2)}).End(),
         {{0xF0, 0x41, 0x10, 0x23}, {0xF0, 0x00}}, 6},
        {"B sends from the data buffer while a string is active",
         [](MacroRig& r) { r.m_data = {0x01, 0x02}; },
         Asm().S({0xF0, 0x01, 0xF7}).Ins(OP_B, {Lit(2)}).Ins(OP_T, {Lit(0)}).End(),
         {{0x01, 0x02}, {0xF0, 0x01, 0xF7}}, 2},
        {"A makes the data buffer the source again",
         [](MacroRig& r) { r.m_data = {0x07}; },
         Asm().S({0xF0, 0xF7}).Op(OP_A).Ins(OP_T, {Lit(0)}).End(), {{0x07}}, 1},
        {"a transmit past the buffer ends the run and sends nothing",
         [](MacroRig& r) { r.m_data = Bytes(4); },
         Asm().Ins(OP_T, {Lit(5)}).End(), {}, kMacroOutOfBounds},
        {"a transmit past the inline string ends the run",
         NoSetup, Asm().S({0xF0, 0xF7}).Ins(OP_T, {Lit(3)}).End(), {}, kMacroOutOfBounds},
    };
    for (const InterpreterSendCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        c.setup(rig);
        EXPECT_EQ(rig.Run(c.code), c.result);
        // Only the bytes are gathered, so that one comparison checks number, order and content of
        // the messages at once.
        std::vector<Bytes> sent;
        for (const SentBytes& s : rig.m_host.m_sent) {
            sent.push_back(s.m_bytes);
            // Transmits go to port 4. The receive tests expect port 3, so mixing the two ports up
            // would fail here or there.
            EXPECT_EQ(s.m_port, 4);
        }
        EXPECT_EQ(sent, c.sent);
    }
}

// TR sends nothing itself: the request is parked in the host for the next receive to use. The
// string is used up by that, so the T after it takes its byte from the data buffer, which gives
// the result 1.
TEST(Interpreter, TRHandsItsBytesToTheNextReceive)
{
    MacroRig rig;
    const Bytes request = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    EXPECT_EQ(rig.Run(Asm().S(request).Ins(OP_TR, {Lit(0)}).Ins(OP_T, {Lit(1)}).End()), 1);
    EXPECT_EQ(rig.m_host.m_pendingRequest, request);
    EXPECT_EQ(rig.m_host.m_pendingPort, 4);
    ASSERT_EQ(rig.m_host.m_sent.size(), 1u);  // only the data byte of the second transmit
}

// Checks K on both kinds of source, and once with the host asking for checksums to be skipped.
// Start, length and store position count from the start of whichever source is active.
TEST(Interpreter, ChecksumWorksOnTheSendSource)
{
    MacroRig rig;
    rig.m_data = {0xF0, 0x01, 0x02, 0x03, 0x00, 0xF7};
    // K first type start length store: the fake's checksum is the 7-bit sum.
    const Asm code = Asm().Op(OP_K).Byte(0).Byte(0).L(Lit(1)).L(Lit(3)).L(Lit(4)).End();
    rig.Run(code);
    // Start 1 and length 3 cover 0x01, 0x02 and 0x03, which sum to 6, stored at position 4. The F0
    // and F7 around them are not part of the sum.
    EXPECT_EQ(rig.m_data[4], 6);

    MacroRig skipped;
    skipped.m_data = rig.m_data;
    // The copied buffer already holds the right checksum, so the slot is cleared first. Otherwise
    // a K that ran and a K that was skipped would look the same.
    skipped.m_data[4] = 0;
    skipped.m_host.m_values[MacroValue::SkipChecksum] = 1;
    skipped.Run(code);
    EXPECT_EQ(skipped.m_data[4], 0);

    MacroRig onString;
    // Two bytes from position 1 are summed, 0x05 + 0x06 = 0x0B, and stored at position 3 of the
    // string. The transmit that follows makes the changed string visible in the host's list of
    // sends.
    onString.Run(Asm().S({0xF0, 0x05, 0x06, 0x00, 0xF7})
                     .Op(OP_K).Byte(0).Byte(3).L(Lit(1)).L(Lit(2)).L(Lit(3))
                     .Ins(OP_T, {Lit(0)}).End());
    ASSERT_EQ(onString.m_host.m_sent.size(), 1u);
    EXPECT_EQ(onString.m_host.m_sent[0].m_bytes, (Bytes{0xF0, 0x05, 0x06, 0x0B, 0xF7}));
}

// ---- Receiving --------------------------------------------------------------------------------

struct TimeoutCase {
    const char* name;
    bool onThread;
    bool statusWindow;
    // Copied to the record's ReceiveFlags. Of the flag bits only 8 matters for the time-out here.
    int flags;
    bool autoDetecting;
    bool presetTimeout;
    // The time-out in milliseconds handed to the host with the receive; 0 leaves the choice to the
    // transport.
    int expected;
};

// With 100 bytes asked for, the default is 100/2 + 300 = 350. Flag 8 applies that default even
// where the transport would choose, adding 100 on the calling thread to give 450, and
// auto-detection adds 1,000 to give 1350. A TIMEOUT of 2000 is taken as it stands, also with flag
// 8 set.
TEST(Interpreter, ReceiveChoosesItsTimeOut)
{
    const TimeoutCase cases[] = {
        {"off the calling thread without a status window: length/2 + 300", false, false, 0,
         false, false, 350},
        {"with a status window the transport's rule applies", false, true, 0, false, false, 0},
        {"on the calling thread the transport's rule applies", true, false, 0, false, false, 0},
        {"flag 8 always gives the default, plus 100 on the calling thread", true, true, 8, false,
         false, 450},
        {"auto-detection waits 1,000 ms longer", false, false, 0, true, false, 1350},
        {"TIMEOUT wins", false, false, 8, false, true, 2000},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        rig.m_data = Bytes(100);
        rig.m_host.m_values[MacroValue::TransfersOnCallingThread] = c.onThread;
        rig.m_host.m_values[MacroValue::AutoDetecting] = c.autoDetecting;
        // The status window counts as present when its target is in this set, so the other cases
        // leave it out.
        if (c.statusWindow)
            rig.m_host.m_targets.insert(MacroTarget::StatusWindow);
        rig.m_synth[SynthField::ReceiveFlags] = c.flags;
        Asm code;
        // TIMEOUT has to run ahead of the receive it is meant for, so it goes into the program
        // first.
        if (c.presetTimeout)
            code.Ins(OP_TIMEOUT, {Lit(2000)});
        // A length of 0 asks for all that is left of the buffer, here 100 bytes, and that length
        // feeds the time-out formula.
        rig.Run(code.Ins(OP_R, {Lit(0)}).End());
        // An ASSERT, because the lines below index the list and would read past its end if no
        // receive had been made.
        ASSERT_EQ(rig.m_host.m_receives.size(), 1u);
        EXPECT_EQ(rig.m_host.m_receives[0].m_timeout, c.expected);
        EXPECT_EQ(rig.m_host.m_receives[0].m_length, 100u);
        EXPECT_EQ(rig.m_host.m_receives[0].m_port, 3);
        // Also holds for the TIMEOUT case: a preset of 2000 must not be left behind for a later
        // run.
        EXPECT_EQ(rig.m_host.GetValue(MacroValue::ReceiveTimeout), 0);
    }
}

struct ReplyCase {
    const char* name;
    // Bits that add up: 1 requires a closing F7, 2 checks the length, 4 accepts any length. In the
    // case with 7 the reply F0 41 00 passes with no F7 at all, so 4 overrides the other two.
    int flags;
    // Compared with the second byte of the reply, 0x41 in the good one. With 0 there is no check:
    // the case whose count is cut passes the same reply with company 0.
    int company;
    Asm before;  // instructions ahead of the receive
    Reply reply;
    int result;
    // V10 takes the byte count or the error code of the receive. It is separate from the run's
    // result: a managed wrong company gives the result 4 while V10 holds kMacroBadCompany.
    int v10;
    int x;       // 9 when the run went on past the receive
};

// Each case sends one reply to a receive of 4 bytes and then tries to set X. An unmanaged error
// returns its code and leaves X at 0. With managed errors the run goes on; the cursor still moves
// by the 4 bytes that arrived, but stays at 0 when a transport error brought none.
TEST(Interpreter, ReceiveChecksTheReply)
{
    // Exactly as long as the receive asks for, with the company in its second byte and a closing
    // F7, so it passes the checks unless a case changes what is wanted.
    const Bytes good = {0xF0, 0x41, 0x10, 0xF7};
    const ReplyCase cases[] = {
        {"a whole reply passes", 3, 0x41, Asm(), Reply(good), 4, 4, 9},
        {"a reply without its F7", 1, 0, Asm(), Reply({0xF0, 0x41, 0x10, 0x00}), kMacroNoF7,
         kMacroNoF7, 0},
        {"an empty reply when F7 is required", 1, 0, Asm(), Reply({}, 0), kMacroNoF7,
         kMacroNoF7, 0},
        {"the wrong company", 0, 0x43, Asm(), Reply(good), kMacroBadCompany, kMacroBadCompany, 0},
        {"the company is not checked while listening", 0, 0x43, Asm().Op(OP_N), Reply(good), 4,
         4, 9},
        {"a short reply of a length not accepted", 2, 0, Asm(), Reply({0xF0, 0x41, 0xF7}),
         kMacroMissingBytes, kMacroMissingBytes, 0},
        {"a short reply of an accepted length", 3, 0, Asm().G(OP_GROUP52, 102, {Lit(3)}),
         Reply({0xF0, 0x41, 0xF7}), 3, 3, 9},
        {"flag 4 accepts any length", 7, 0x41, Asm(), Reply({0xF0, 0x41, 0x00}), 3, 3, 9},
        {"managed errors are recorded and the run goes on", 0, 0x43,
         Asm().G(OP_GROUP52, 61, {Lit(1)}), Reply(good), 4, kMacroBadCompany, 9},
        {"a transport error ends the run", 0, 0, Asm(), Reply::Code(-12), -12, -12, 0},
        {"a managed transport error leaves the cursor", 0, 0, Asm().G(OP_GROUP52, 61, {Lit(1)}),
         Reply::Code(-12), 0, -12, 9},
        {"a count above the request is cut to it", 0, 0, Asm(), Reply(good, 100), 4, 4, 9},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // With no RET value asked for, the result is the cursor's movement or the error code,
        // which is what the cases state.
        rig.m_wantResult = 0;
        rig.m_synth[SynthField::ReceiveFlags] = c.flags;
        rig.m_synth[SynthField::CompanyId] = c.company;
        rig.m_host.m_replies.push_back(c.reply);
        // The builder calls below append to the Asm, and the case itself is const, so they work on
        // a copy.
        Asm code = c.before;
        EXPECT_EQ(rig.Run(code.Ins(OP_R, {Lit(4)}).M(kX, MATH_SET, Lit(9)).End()), c.result);
        EXPECT_EQ(rig.Var(10), c.v10);
        EXPECT_EQ(rig.Reg(kX), c.x);
    }
}

// No reply is queued, so the host has nothing to give. Unlike the error replies above, this does
// not end the run even with errors unmanaged: Y becomes 1 as a signal the macro can test, and the
// instruction after the receive still runs.
TEST(Interpreter, ReceiveOfNothingSetsYAndGoesOn)
{
    MacroRig rig;
    rig.m_wantResult = 0;
    EXPECT_EQ(rig.Run(Asm().Ins(OP_R, {Lit(4)}).M(kX, MATH_SET, Lit(9)).End()), 0);
    EXPECT_EQ(rig.Reg(kY), 1);
    EXPECT_EQ(rig.Reg(kX), 9);
    EXPECT_EQ(rig.Var(10), kMacroNoData);
    EXPECT_EQ(rig.m_host.GetValue(MacroValue::NoData), 1);
}

// A receive normally records its result in V10. With no block there is no V10, so the store has to
// be left out while the bytes still count, giving 2.
TEST(Interpreter, ReceiveWithoutAVariableBlockDropsItsResult)
{
    MacroRig rig;
    rig.m_withVars = false;
    rig.m_host.m_replies.emplace_back(Bytes{0xF0, 0xF7});
    EXPECT_EQ(rig.Run(Asm().Ins(OP_R, {Lit(2)}).End()), 2);
}

// The first operand, 6, is only passed on to the host as the skip. It shifts neither the cursor
// nor the place of the bytes: the three bytes land at data[0] to data[2], and the result is 3, not
// 9.
TEST(Interpreter, RAPassesItsSkipAndAdvancesByTheCount)
{
    MacroRig rig;
    rig.m_host.m_replies.emplace_back(Bytes{0xF0, 0x01, 0xF7});
    EXPECT_EQ(rig.Run(Asm().Ins(OP_RA, {Lit(6), Lit(3)}).End()), 3);
    ASSERT_EQ(rig.m_host.m_receives.size(), 1u);
    EXPECT_EQ(rig.m_host.m_receives[0].m_skip, 6u);
    EXPECT_EQ(rig.m_host.m_receives[0].m_length, 3u);
    EXPECT_EQ(rig.m_data[2], 0xF7);
}

// RB receives into a scratch buffer of 512 bytes, apart from the data buffer, so the run's result
// stays 0. Lengths of 0, below 0 or above 512 all become 512; anything else is asked for
// unchanged.
TEST(Interpreter, RBAsksForAtMost512Bytes)
{
    const struct {
        Long length;
        unsigned asked;
    } cases[] = {{Lit(0), 512}, {Lit(100), 100}, {Lit(512), 512}, {Lit(1000), 512},
                 {RegOp(kY), 512}};
    for (const auto& c : cases) {
        MacroRig rig;
        // Gives the case that takes its length from Y a negative one. Taken as unsigned, -1 would
        // be a huge length.
        rig.m_regs[kY] = -1;
        rig.m_host.m_replies.emplace_back(Bytes{0x42});
        EXPECT_EQ(rig.Run(Asm().Ins(OP_RB, {c.length}).G(OP_GROUP52, 12, {Lit(0)}).End()), 0);
        ASSERT_EQ(rig.m_host.m_receives.size(), 1u);
        EXPECT_EQ(rig.m_host.m_receives[0].m_length, c.asked);
        EXPECT_EQ(rig.Reg(kX), 0x42);  // "RBR" reads it back
    }
    // With no reply RB ends the run with kMacroNoData, whereas R sets Y and goes on.
    MacroRig nothing;
    EXPECT_EQ(nothing.Run(Asm().Ins(OP_RB, {Lit(4)}).End()), kMacroNoData);
}

// ---- Conditionals -----------------------------------------------------------------------------

struct ConditionCase {
    BYTE op;
    int value;
    // The second operand of IFQ and IFNQ. The other conditionals compare with 0 and leave it
    // unused.
    int other;
    bool runs;
};

// For each conditional but IF and IFN, which test zero against not zero with fewer values, the
// pairs sit right at the turning point, such as IFL with -1 and 0, so a test that is off by one or
// has its sense reversed fails. X is set inside the block and Y after it.
TEST(Interpreter, ConditionalsRunTheirBlockWhenTheTestHolds)
{
    const ConditionCase cases[] = {
        {OP_IF, 0, 0, false},    {OP_IF, 5, 0, true},     {OP_IFN, 0, 0, true},
        {OP_IFN, -1, 0, false},  {OP_IFL, -1, 0, true},   {OP_IFL, 0, 0, false},
        {OP_IFG, 1, 0, true},    {OP_IFG, 0, 0, false},   {OP_IFLQ, 0, 0, true},
        {OP_IFLQ, 1, 0, false},  {OP_IFGQ, 0, 0, true},   {OP_IFGQ, -1, 0, false},
        {OP_IFQ, 5, 5, true},    {OP_IFQ, 5, 6, false},   {OP_IFNQ, 5, 6, true},
        {OP_IFNQ, 5, 5, false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " on " + std::to_string(c.value));
        MacroRig rig;
        rig.m_regs[kW] = c.value;
        Asm code;
        // The two comparing conditionals carry a long after the variable and the others do not.
        // With the wrong form, the bytes of the next instruction would be read from the wrong
        // place.
        if (c.op == OP_IFQ || c.op == OP_IFNQ)
            code.VarLong(c.op, kW, Lit(uint32_t(c.other)));
        else
            code.VarOnly(c.op, kW);
        // Y sits behind the IFX and must be set in both outcomes, which shows that stepping over a
        // block stops at its end and not later.
        rig.Run(code.M(kX, MATH_SET, Lit(1)).Op(OP_IFX).M(kY, MATH_SET, Lit(2)).End());
        EXPECT_EQ(rig.Reg(kX), c.runs ? 1 : 0);
        EXPECT_EQ(rig.Reg(kY), 2);
    }
}

// W is 0, so the outer block is stepped over instruction by instruction without running any. The
// two conditionals inside are not evaluated but do open a level each, so their IFX must not be
// taken for the outer one. X reaches 77 only if every size and every level is right.
TEST(Interpreter, AFalseConditionalStepsOverNestedBlocksByTheirSizes)
{
    MacroRig rig;
    // Every stepped instruction holds bytes that would read as an end, a block end or BREAK if
    // a size were wrong.
    const Asm code = Asm()
                         .VarOnly(OP_IF, kW)
                         .M(V(300), MATH_ADD, Lit(0xFF07FF24))  // a two-byte variable operand
                         .S({0xFF, 0x07, 0x24})
                         .FA(Lit(0), {0xFF, 0xFF})
                         .VarLong(OP_IFQ, V(200), Lit(0x07072424))
                         .Ins(OP_T, {Lit(0)})
                         .Op(OP_IFX)
                         .VarOnly(OP_IF, kX)
                         .Op(OP_BLOCK_END)  // stepped over: it ends nothing
                         .Op(OP_BREAK)
                         .Op(OP_IFX)
                         .Op(OP_K).Byte(0xFF).Byte(0x07).L(Lit(0xFFFFFF)).L(Lit(0)).L(Lit(0))
                         .G(OP_GROUP52, 0xFF, {Lit(0xFFFFFFFF)})
                         .G(OP_GROUP57, 1, {Lit(0), Lit(0), Lit(0), Lit(0), Lit(0), Lit(0),
                                            Lit(0xFF)})
                         .G(OP_GROUP50, 0).Var(V(500)).L(Lit(0x24))
                         .G(OP_GROUP40, 13).Var(V(400))
                         .Copy(V(1000), V(2000))
                         .Ins(OP_L, {Lit(3)})
                         .Op(OP_IFX)
                         .M(kX, MATH_SET, Lit(77))
                         .End();
    EXPECT_EQ(rig.Run(code), 0);
    EXPECT_EQ(rig.Reg(kX), 77);
    // The stepped T of 0 would have sent the whole data buffer had it run.
    EXPECT_TRUE(rig.m_host.m_sent.empty());
    EXPECT_TRUE(rig.m_host.m_portCalls.empty());
    // The stepped FA would have put 0xFF here.
    EXPECT_EQ(rig.m_data[0], 0);
}

// The first IF is false and the second only adds a level while stepping, so two blocks are open.
// One IFX would close just the inner one and X would stay 0; IFE closes both.
TEST(Interpreter, IFEEndsEveryOpenConditional)
{
    MacroRig rig;
    rig.Run(Asm()
                .VarOnly(OP_IF, kW)
                .VarOnly(OP_IF, kW)
                .Op(OP_IFE)
                .M(kX, MATH_SET, Lit(5))
                .Op(OP_IFX)  // not stepping: no effect
                .M(kY, MATH_SET, Lit(6))
                .End());
    EXPECT_EQ(rig.Reg(kX), 5);
    EXPECT_EQ(rig.Reg(kY), 6);
}

// ---- Loops ------------------------------------------------------------------------------------

struct LoopCase {
    const char* name;
    Asm code;
    int result;
    int x;
    int y;
    int z;
};

// X counts passes, Y shows what ran after or late in the body, and Z what ran after that. The
// table separates a block end that closes a loop from one that ends the run.
TEST(Interpreter, LoopsRepeatTheirBodyAndBreakLeavesThem)
{
    MacroRig probe;
    // In the BREAK case pass 1 makes X and Y 1. Pass 2 makes X 2, the IFQ holds and BREAK drops
    // the loop, but the code after it still runs: Y becomes 2, and the block end, no longer
    // belonging to a loop, ends the run before Z is set. A count of 0 works the same way: the body
    // runs once and its block end ends the run.
    const LoopCase cases[] = {
        {"three passes, then on after the block end",
         Asm().Ins(OP_L, {Lit(3)}).M(kX, MATH_ADD, Lit(1)).Op(OP_BLOCK_END)
             .M(kY, MATH_SET, Lit(1)).End(),
         0, 3, 1, 0},
        {"count 0 runs the body once and its block end ends the run",
         Asm().Ins(OP_L, {Lit(0)}).M(kX, MATH_ADD, Lit(1)).Op(OP_BLOCK_END)
             .M(kY, MATH_SET, Lit(1)).End(),
         0, 1, 0, 0},
        {"a negative count acts as 0",
         Asm().M(kZ, MATH_SUB, Lit(2)).Ins(OP_L, {RegOp(kZ)}).M(kX, MATH_ADD, Lit(1))
             .Op(OP_BLOCK_END).M(kY, MATH_SET, Lit(1)).End(),
         0, 1, 0, -2},
        {"nested loops multiply",
         Asm().Ins(OP_L, {Lit(2)}).Ins(OP_L, {Lit(3)}).M(kX, MATH_ADD, Lit(1)).Op(OP_BLOCK_END)
             .Op(OP_BLOCK_END).M(kY, MATH_SET, Lit(1)).End(),
         0, 6, 1, 0},
        {"BREAK stops the passes and the run goes on after the BREAK",
         Asm().Ins(OP_L, {Lit(5)})
             .M(kX, MATH_ADD, Lit(1))
             .VarLong(OP_IFQ, kX, Lit(2))
             .Op(OP_BREAK)
             .Op(OP_IFX)
             .M(kY, MATH_ADD, Lit(1))
             .Op(OP_BLOCK_END)  // reached as ordinary code after the BREAK: ends the run
             .M(kZ, MATH_SET, Lit(1))
             .End(),
         0, 2, 2, 0},
        {"an error in a pass ends the run", Asm().Ins(OP_L, {Lit(3)}).Op(13).Op(OP_BLOCK_END).End(),
         kMacroBadCommand, 0, 0, 0},
        {"the end byte in a pass ends the run",
         Asm().Ins(OP_L, {Lit(3)}).M(kX, MATH_ADD, Lit(1)).End(), 0, 1, 0, 0},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        EXPECT_EQ(rig.Run(c.code), c.result);
        EXPECT_EQ(rig.Reg(kX), c.x);
        EXPECT_EQ(rig.Reg(kY), c.y);
        EXPECT_EQ(rig.Reg(kZ), c.z);
    }
}

// A loop count can be large enough to keep a macro running practically for ever, so the run has a
// step budget and ends with kMacroBadCommand once that is spent.
TEST(Interpreter, StepLimitEndsARunawayMacro)
{
    MacroRig rig;
    // An inner pass costs two steps, the addition and the block end, so 5000 steps leave room for
    // nearly 2500 additions. The check for more than 1000 leaves slack and only shows that the
    // loop really ran.
    rig.m_stepLimit = 5000;
    const Asm endless = Asm()
                            .Ins(OP_L, {Lit(kMaxLiteral)})
                            .Ins(OP_L, {Lit(kMaxLiteral)})
                            .M(kX, MATH_ADD, Lit(1))
                            .Op(OP_BLOCK_END)
                            .Op(OP_BLOCK_END)
                            .End();
    EXPECT_EQ(rig.Run(endless), kMacroBadCommand);
    EXPECT_GT(rig.Reg(kX), 1000);

    // Sets no limit of its own. 20000 passes of two steps come to about 40,000 steps, which the
    // rig's default has to allow.
    MacroRig unlimited;
    EXPECT_EQ(unlimited.Run(Asm().Ins(OP_L, {Lit(20000)}).M(kX, MATH_ADD, Lit(1))
                                .Op(OP_BLOCK_END).End()),
              0);
    EXPECT_EQ(unlimited.Reg(kX), 20000);
}

// The budget is exact and shared: by a run of arithmetic, by loop passes and by called macros.
TEST(Interpreter, StepLimitCountsEveryInstruction)
{
    // Left without an end byte because the cases finish it differently. Each one copies it first,
    // as in Asm(sixAdds), since the builder calls would otherwise change the shared program.
    Asm sixAdds;
    for (int i = 0; i < 6; ++i)
        sixAdds.M(kX, MATH_ADD, Lit(1));
    // Costs five steps: three additions, RET and the block end. X starts as a copy of the caller's
    // 0, so RET hands back 3.
    const Bytes called = Asm()
                             .M(kX, MATH_ADD, Lit(1))
                             .M(kX, MATH_ADD, Lit(1))
                             .M(kX, MATH_ADD, Lit(1))
                             .VarOnly(OP_RET, kX)
                             .Op(OP_BLOCK_END)
                             .m_code;
    // Costs 8 in all: 1 for MACRO, 5 for the called macro, 1 for the addition to Y and 1 for the
    // end byte. With a limit of 3, MACRO and two additions use it up. The called macro's error
    // then lands in X, and the caller finds nothing left for its own addition, so Y stays 0.
    const Asm callThenAdd = Asm().Ins(OP_MACRO, {Lit(5)}).M(kY, MATH_ADD, Lit(1)).End();
    // Each limit sits right at an edge. Six additions and the end byte need 7 steps and pass with
    // 7; with 6 the additions all run and the transmit after them is refused; with 4 exactly four
    // additions run.
    const struct {
        const char* name;
        uint64_t limit;
        Asm code;
        int result;
        int x;
        int y;
    } cases[] = {
        {"a run of arithmetic stops at the limit", 4, Asm(sixAdds).End(), kMacroBadCommand, 4, 0},
        {"a run of arithmetic within the limit", 7, Asm(sixAdds).End(), 0, 6, 0},
        {"arithmetic after a run that spent the budget", 6,
         Asm(sixAdds).Ins(OP_T, {Lit(0)}).End(), kMacroBadCommand, 6, 0},
        // M, L, then M and the block end for each pass: the third pass's M is the seventh.
        {"loop passes share the budget", 6,
         Asm().M(kX, MATH_ADD, Lit(1)).Ins(OP_L, {Lit(3)}).M(kX, MATH_ADD, Lit(1))
             .Op(OP_BLOCK_END).End(),
         kMacroBadCommand, 3, 0},
        {"a called macro within the limit (the end byte is counted too)", 8, callThenAdd, 0, 3, 1},
        {"a called macro spends the caller's budget", 3, callThenAdd, kMacroBadCommand,
         kMacroBadCommand, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        rig.m_stepLimit = c.limit;
        rig.m_host.m_macros[5] = called;
        EXPECT_EQ(rig.Run(c.code), c.result);
        EXPECT_EQ(rig.Reg(kX), c.x);
        EXPECT_EQ(rig.Reg(kY), c.y);
    }
}

// Opens one loop more than kMacroMaxNesting allows. The run must end while the loops are being
// entered, so the innermost body never sets X.
TEST(Interpreter, NestingDeeperThanTheLimitEndsTheRun)
{
    Asm deep;
    for (int i = 0; i < kMacroMaxNesting + 1; ++i)
        deep.Ins(OP_L, {Lit(1)});
    deep.M(kX, MATH_SET, Lit(1));
    // The block ends match the loops one for one, so the depth alone can be the reason for the
    // error.
    for (int i = 0; i < kMacroMaxNesting + 1; ++i)
        deep.Op(OP_BLOCK_END);
    MacroRig rig;
    EXPECT_EQ(rig.Run(deep.End()), kMacroBadCommand);
    EXPECT_EQ(rig.Reg(kX), 0);
}

// ---- Called macros ----------------------------------------------------------------------------

TEST(Interpreter, MACRORunsATableEntryOnACopiedContext)
{
    MacroRig rig;
    rig.m_host.m_macros[5] = Asm()
                                 .M(kX, MATH_ADD, Lit(10))
                                 .M(kY, MATH_SET, Lit(99))
                                 .M(V(5), MATH_SET, Lit(55))
                                 .FA(Lit(0), {0xAB})
                                 .VarOnly(OP_RET, kX)
                                 .Op(OP_BLOCK_END)
                                 .m_code;
    // A value the called macro overwrites in its own copy with 99. The 3 must still be there after
    // the call.
    rig.m_regs[kY] = 3;
    rig.Run(Asm().M(kX, MATH_SET, Lit(1)).Ins(OP_MACRO, {Lit(5)}).End());
    // The caller's 1 was copied in, and 1 + 10 = 11 came back.
    EXPECT_EQ(rig.Reg(kX), 11);   // the called macro's RET value
    EXPECT_EQ(rig.Reg(kY), 3);    // its registers were copies
    EXPECT_EQ(rig.Var(5), 55);    // the variable block is shared
    EXPECT_EQ(rig.m_data[0], 0xAB);  // and so are the buffers' contents
}

// Whatever the called macro returns goes to the caller's X, error codes included, and none of it
// ends the caller's run. That is why the result is 0 and Z is 1 in every case.
TEST(Interpreter, MACROResultRules)
{
    const struct {
        const char* name;
        Bytes called;
        int number;
        int x;
    } cases[] = {
        {"no RET gives the X it started with", Asm().M(kY, MATH_SET, Lit(4)).End().m_code, 1, 7},
        {"an error code reaches X", Asm().Op(13).m_code, 1, kMacroBadCommand},
        {"a missing entry does nothing", {}, 2, 7},
        {"a number above 255 does nothing", Asm().M(kX, MATH_SET, Lit(1)).End().m_code, 300, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        // The missing entry is made by installing nothing. For number 300 the macro goes into slot
        // 44, so a number cut to one byte would find it and change X from 7 to 1.
        if (!c.called.empty())
            rig.m_host.m_macros[c.number == 300 ? 44 : 1] = c.called;  // 300 mod 256 is 44
        EXPECT_EQ(rig.Run(Asm().M(kX, MATH_SET, Lit(7)).Ins(OP_MACRO, {Lit(uint32_t(c.number))})
                              .M(kZ, MATH_SET, Lit(1)).End()),
                  0);
        EXPECT_EQ(rig.Reg(kX), c.x);
        EXPECT_EQ(rig.Reg(kZ), 1);  // the caller goes on whatever the result
    }
}

// Entry 1 counts in the shared V0 and then calls itself without any condition. The depth limit
// refuses the call that would go too deep, which leaves V0 at exactly kMacroMaxNesting. That
// refusal does not reach the outermost caller, which goes on to set Z.
TEST(Interpreter, MACRORecursionIsBounded)
{
    MacroRig rig;
    rig.m_host.m_macros[1] = Asm().M(V(0), MATH_ADD, Lit(1)).Ins(OP_MACRO, {Lit(1)}).End().m_code;
    EXPECT_EQ(rig.Run(Asm().Ins(OP_MACRO, {Lit(1)}).M(kZ, MATH_SET, Lit(1)).End()), 0);
    EXPECT_EQ(rig.Var(0), kMacroMaxNesting);
    EXPECT_EQ(rig.Reg(kZ), 1);
}

// The caller's cursor stands in its own work buffer during the call. If the called macro's GF or
// GA released that memory, the caller's next FA and FG would go through a dangling cursor; reading
// the 9 back shows that the buffer is still there.
TEST(Interpreter, ACalledMacroNeverFreesItsCallersWorkBuffer)
{
    MacroRig rig;
    rig.m_host.m_macros[2] = Asm()
                                 .G(OP_GROUP18, 1, {Lit(0)})    // GF: drops its view only
                                 .G(OP_GROUP18, 0, {Lit(16)})   // GA: a buffer of its own
                                 .G(OP_GROUP18, 2)              // GN
                                 .FA(Lit(0), {1, 2})
                                 .Op(OP_BLOCK_END)
                                 .m_code;
    const Asm code = Asm()
                         .G(OP_GROUP18, 0, {Lit(8)})  // GA
                         .G(OP_GROUP18, 2)            // GN: the cursor in the work buffer
                         .Ins(OP_MACRO, {Lit(2)})
                         .FA(Lit(0), {9})
                         .VarLong(OP_FG, kX, Lit(0))
                         .G(OP_GROUP18, 3)            // GO: back to the data buffer
                         .End();
    EXPECT_EQ(rig.Run(code), 0);
    EXPECT_EQ(rig.Reg(kX), 9);
}

// ---- Arithmetic -------------------------------------------------------------------------------

struct ArithmeticCase {
    BYTE op;
    // Loaded into X, which is also where the result is read from.
    int start;
    int operand;
    int expected;
};

// Cases that C++ leaves undefined or that trap get fixed results. Dividing or taking a remainder
// by 0 leaves the value alone. INT_MIN with -1 gives INT_MIN for the quotient and 0 for the
// remainder. Sums and products wrap at 32 bits, so 0x10000 times itself is 0.
TEST(Interpreter, ArithmeticOperators)
{
    // Shift counts use only their low five bits: 33 acts as 1, so 16 becomes 8, and 36 acts as 4,
    // so 1 becomes 16. A right shift keeps the sign, -16 by 2 giving -4. The operator bytes 11 and
    // 200 name no operation and leave X unchanged without an error.
    const ArithmeticCase cases[] = {
        {MATH_ADD, 5, 3, 8},          {MATH_ADD, INT_MAX, 1, INT_MIN},
        {MATH_SUB, 5, 7, -2},         {MATH_MOD, 17, 5, 2},
        {MATH_MOD, 17, 0, 17},        {MATH_MOD, INT_MIN, -1, 0},
        {MATH_DIV, 17, 5, 3},         {MATH_DIV, -17, 5, -3},
        {MATH_DIV, 17, 0, 17},        {MATH_DIV, INT_MIN, -1, INT_MIN},
        {MATH_SHR, -16, 2, -4},       {MATH_SHR, 16, 33, 8},
        {MATH_SHL, 1, 4, 16},         {MATH_SHL, 1, 36, 16},
        {MATH_MUL, 6, 7, 42},         {MATH_MUL, 0x10000, 0x10000, 0},
        {MATH_SET, 5, -9, -9},        {MATH_OR, 5, 2, 7},
        {MATH_AND, 6, 3, 2},          {11, 5, 3, 5},
        {200, 5, 3, 5},
    };
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + ": " + std::to_string(c.start) + ", " +
                     std::to_string(c.operand));
        MacroRig rig;
        rig.m_regs[kX] = c.start;
        // The operand goes through Y because high bits in a long can mark it as a reference, as in
        // 0x4000000C for V12. A negative number written as a literal would set those bits too.
        rig.m_regs[kY] = c.operand;
        EXPECT_EQ(rig.Run(Asm().M(kX, c.op, RegOp(kY)).End()), 0);
        EXPECT_EQ(rig.Reg(kX), c.expected);
    }
}

// Each form of "M" cut short at every length: the instructions before it ran, it did not, and
// nothing was read past the program's end (the rig's program is exactly the bytes given).
TEST(Interpreter, ArithmeticCutShortEndsTheRunUnrun)
{
    // The forms differ in length and layout: a register or a two-byte variable as the target, and
    // a register or a two-byte variable as the source. Each has its own places where a cut can
    // fall.
    const Asm forms[] = {
        Asm().M(kY, MATH_SET, Lit(9)),
        Asm().M(V(200), MATH_SET, Lit(9)),
        Asm().Copy(kY, kX),
        Asm().Copy(kY, V(200)),
    };
    for (const Asm& form : forms) {
        // Starts at 1 so that the opcode is always there, and stops one short of the full size so
        // that the instruction is never whole.
        for (size_t cut = 1; cut < form.m_code.size(); ++cut) {
            SCOPED_TRACE(std::to_string(form.m_code[1]) + " cut to " + std::to_string(cut));
            MacroRig rig;
            // A whole instruction ahead of the cut one. X = 5 afterwards shows that the run got
            // that far and ended only at the cut.
            Asm code = Asm().M(kX, MATH_SET, Lit(5));
            code.Raw(Bytes(form.m_code.begin(), form.m_code.begin() + long(cut)));
            // Running out of bytes counts as completion, so the result is the 0 bytes consumed and
            // not an error code.
            EXPECT_EQ(rig.Run(code), 0);
            EXPECT_EQ(rig.Reg(kX), 5);
            EXPECT_EQ(rig.Reg(kY), 0);
            EXPECT_EQ(rig.Var(200), 0);
        }
    }
}

// Follows operands through every place they can name. In a long, register indexes 0 to 3 are W to
// Z and the locals start at 4, so index 14 is local 10. V124 is the first variable whose number no
// longer fits the one-byte operand form.
TEST(Interpreter, OperandsReachRegistersLocalsAndVariables)
{
    MacroRig rig;
    rig.Var(3) = -7;
    rig.Var(123) = 40;
    rig.Run(Asm()
                .Copy(kX, V(3))                              // "@": a variable operand
                .M(kY, MATH_SET, VOp(123))                   // a V reference
                .M(V(124), MATH_SET, Lit(kMaxLiteral))       // V124: a two-byte operand
                .G(OP_GROUP55, 38, {Lit(10), Lit(66)})       // local 10 = 66
                .M(kZ, MATH_SET, RegOp(4 + 10))              // register index 14 = local 10
                .End());
    EXPECT_EQ(rig.Reg(kX), -7);
    EXPECT_EQ(rig.Reg(kY), 40);
    EXPECT_EQ(rig.Var(124), int(kMaxLiteral));
    EXPECT_EQ(rig.Reg(kZ), 66);

    // Without a variable block a V reference is a literal and a V variable reads 0.
    MacroRig bare;
    bare.m_withVars = false;
    // Set to something other than 0, so that reading V3 without a block is seen to store a 0 and
    // not merely to leave Y alone.
    bare.m_regs[kY] = 5;
    bare.Run(Asm().M(kX, MATH_SET, VOp(12)).Copy(kY, V(3)).M(V(3), MATH_SET, Lit(1)).End());
    // The tag of a V reference, 0x40000000, plus the number 12, kept as a plain number.
    EXPECT_EQ(bare.Reg(kX), 0x4000000C);
    EXPECT_EQ(bare.Reg(kY), 0);
}

// In float mode each register and variable carries an integer and a float side by side, and each
// side is calculated by itself. X = 3 divided by 2 is 1 as an integer and 1.5 as a float. V1 = 4
// times X is therefore 4 x 1 = 4 on one side and 4 x 1.5 = 6 on the other.
TEST(Interpreter, FloatModeKeepsFloatValues)
{
    MacroRig rig;
    rig.m_floatMode = true;
    rig.Run(Asm()
                .M(kX, MATH_SET, Lit(3))
                .M(kX, MATH_DIV, Lit(2))
                .M(kY, MATH_SET, Lit(5))
                .M(kY, MATH_DIV, Lit(0))   // neither side divides by 0
                .M(V(1), MATH_SET, Lit(4))
                .M(V(1), MATH_MUL, RegOp(kX))
                .G(OP_GROUP40, 14).Var(V(1))  // FLOAT
                .G(OP_GROUP40, 14).Var(V(2))
                .G(OP_GROUP40, 13).Var(V(2))  // INT
                .End());
    EXPECT_EQ(rig.Reg(kX), 1);
    EXPECT_FLOAT_EQ(rig.RegFloat(kX), 1.5f);
    EXPECT_FLOAT_EQ(rig.RegFloat(kY), 5.0f);
    EXPECT_EQ(rig.Var(1), 4);
    EXPECT_FLOAT_EQ(rig.VarFloat(1), 6.0f);
    // The entry at 2 * kVVarCount + n marks variable n as a float: FLOAT writes 1 there, and INT
    // puts V2's mark back to 0.
    EXPECT_EQ(rig.m_vars[2 * kVVarCount + 1], 1);
    EXPECT_EQ(rig.m_vars[2 * kVVarCount + 2], 0);

    // With float mode off the float side stays 0 and FLOAT leaves no mark, though the program is
    // accepted without error.
    MacroRig integer;
    integer.Run(Asm().M(kX, MATH_SET, Lit(3)).G(OP_GROUP40, 14).Var(V(1)).End());
    EXPECT_FLOAT_EQ(integer.RegFloat(kX), 0.0f);
    EXPECT_EQ(integer.m_vars[2 * kVVarCount + 1], 0);
}

struct MathCase {
    BYTE sub;
    int a;
    // The second operand. Only sub-operations 1, 2, 9 and 15 have one; the other cases leave this
    // at 0 or give a value that is not read.
    int b;
    int x;
};

// Results reach X as integers, with the fraction cut off towards zero: the square root of 50 gives
// 7. Arguments outside a function's domain give fixed values instead of NaN, such as 0 for the
// root of -4.
TEST(Interpreter, MathematicsPutsItsResultInX)
{
    // Sub-operation 17 is the factorial and wraps at 32 bits: 13! is 6227020800, less 4294967296
    // is 1932053504, and 40! holds so many factors of two that it wraps to 0. The power 10 to the
    // 20th is held at INT_MAX instead. The logarithms 19 and 20 of 0 give -3 and -6, the same as
    // for 0.001 with the fraction cut off.
    const MathCase cases[] = {
        {0, -5, 0, 5},       {1, 3, 9, 3},        {2, 3, 9, 9},       {3, 2, 0, 0},
        {4, 0, 0, 1},        {5, 1, 0, 1},        {6, 2, 0, 1},       {7, -3, 0, 3},
        {8, 1, 0, 0},        {9, 1, 0, 1},        {10, 2, 0, 3},      {11, 2, 0, 3},
        {12, 5, 0, 0},       {15, 2, 10, 1024},   {16, 50, 0, 7},     {16, -4, 0, 0},
        {17, 5, 0, 120},     {17, 1, 0, 1},       {17, -3, 0, -3},    {17, 13, 0, 1932053504},
        {17, 40, 0, 0},      {18, 2, 0, 7},       {19, 1000, 0, 3},   {19, 0, 0, -3},
        {20, 0, 0, -6},      {22, 2, 0, 1024},    {22, 0, 0, 0},      {15, 10, 20, INT_MAX},
    };
    for (const MathCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.sub) + "(" + std::to_string(c.a) + ", " +
                     std::to_string(c.b) + ")");
        MacroRig rig;
        rig.m_regs[kY] = c.a;
        rig.m_regs[kZ] = c.b;
        Asm code;
        code.G(OP_GROUP40, c.sub, {RegOp(kY)});
        // The second long is added only where the instruction has one. After any other
        // sub-operation its bytes would be read as the next instructions.
        if (c.sub == 1 || c.sub == 2 || c.sub == 9 || c.sub == 15)
            code.L(RegOp(kZ));
        EXPECT_EQ(rig.Run(code.End()), 0);
        EXPECT_EQ(rig.Reg(kX), c.x);
    }
}

// Y holds 0 as an integer but 0.5 as a float. The sine of 0.5 is about 0.48, whose integer side is
// 0, so W reads 0.
TEST(Interpreter, MathematicsInFloatModeUsesTheOperandsFloats)
{
    MacroRig rig;
    rig.m_floatMode = true;
    rig.Run(Asm()
                .M(kY, MATH_SET, Lit(2))
                .M(kY, MATH_DIV, Lit(4))                 // Y: 0, float 0.5
                .G(OP_GROUP40, 3, {RegOp(kY)})           // SIN
                .Copy(kW, kX)
                .M(kZ, MATH_SET, Lit(0))
                .G(OP_GROUP40, 19, {RegOp(kZ)})          // LOG10 of 0
                .End());
    EXPECT_EQ(rig.Reg(kW), 0);
    EXPECT_NEAR(rig.RegFloat(kX), -3.0f, 1e-5);
    EXPECT_EQ(rig.Reg(kX), -3);

    // A run of its own for the sine, because the logarithm in the first run overwrites X and its
    // float. A sine taken from the integer side of Y would be 0, so 0.479 shows that the float was
    // used.
    MacroRig sine;
    sine.m_floatMode = true;
    sine.Run(Asm().M(kY, MATH_SET, Lit(2)).M(kY, MATH_DIV, Lit(4)).G(OP_GROUP40, 3, {RegOp(kY)})
                 .End());
    EXPECT_NEAR(sine.RegFloat(kX), 0.4794255f, 1e-6);
}

// Bit inversion changes the operand itself, in a register or a variable, and not X. X is set to 42
// before the inversions to show this, and for that reason the random number is first moved to W.
TEST(Interpreter, RandomAndBitInversion)
{
    MacroRig rig;
    rig.Var(7) = 0x0F;
    rig.m_regs[kY] = 5;
    rig.Run(Asm()
                .G(OP_GROUP40, 21, {Lit(1000)})
                .Copy(kW, kX)
                .M(kX, MATH_SET, Lit(42))
                .G(OP_GROUP40, 23, {RegOp(kY)})
                .G(OP_GROUP40, 23, {VOp(7)})
                .G(OP_GROUP40, 23, {Lit(9)})  // a literal has nothing to change
                .End());
    EXPECT_GE(rig.Reg(kW), 0);
    // The operand is an inclusive upper bound, so 1000 itself is allowed.
    EXPECT_LE(rig.Reg(kW), 1000);
    EXPECT_EQ(rig.Reg(kY), ~5);
    EXPECT_EQ(rig.Var(7), ~0x0F);
    EXPECT_EQ(rig.Reg(kX), 42);
}

// ---- Buffer access ----------------------------------------------------------------------------

TEST(Interpreter, FieldInstructionsReadAndWriteAtPositions)
{
    MacroRig rig;
    rig.m_data = {0x10, 0x20, 0x30, 0x40, 0x00, 0x00};
    rig.Var(2) = 0x1234;
    rig.Run(Asm()
                .VarLong(OP_FG, kX, Lit(1))                   // X = 0x20
                .VarLong(OP_FR, kY, Lit(2))                   // the fake's format: raw bytes
                .VarLong(OP_F, V(2), Lit(4))                  // low byte of V2
                .VarLong(OP_FS, V(2), Lit(5))                 // through SetByte
                .S({0xF0, 0x55, 0xF7})
                .VarLong(OP_FT, kZ, Lit(1))                   // from the inline string
                .VarLong(OP_FT, kW, Lit(3))                   // past its end: 0
                .VarLong(OP_F, kX, Lit(2))                    // into the string
                .Ins(OP_T, {Lit(0)})
                .End());
    EXPECT_EQ(rig.Reg(kX), 0x20);
    EXPECT_EQ(rig.Reg(kY), 0x30);
    // V2 holds 0x1234 and one position takes one byte, so only 0x34 is stored.
    EXPECT_EQ(rig.m_data[4], 0x34);
    EXPECT_EQ(rig.m_data[5], 0x34);
    EXPECT_EQ(rig.Reg(kZ), 0x55);
    EXPECT_EQ(rig.Reg(kW), 0);
    ASSERT_EQ(rig.m_host.m_sent.size(), 1u);
    // X, loaded earlier with the 0x20 from data[1], has replaced the F7 at position 2, so F wrote
    // to the string and not to the data buffer.
    EXPECT_EQ(rig.m_host.m_sent[0].m_bytes, (Bytes{0xF0, 0x55, 0x20}));
}

// VR reads the variable whose number is given by its operand, and VW writes one. The operands come
// in opposite order: VR names the target first and then the number, VW the number first and then
// the source.
TEST(Interpreter, VariableIndirection)
{
    MacroRig rig;
    rig.Var(5) = 123;
    rig.m_regs[kY] = 0x1005;  // only the low 12 bits name the variable
    rig.Run(Asm()
                .G(OP_GROUP50, 0).Var(kX).L(RegOp(kY))  // VR X, V5
                .M(kZ, MATH_SET, Lit(77))
                .G(OP_GROUP50, 1).L(Lit(9)).Var(kZ)     // VW V9 = Z
                .End());
    EXPECT_EQ(rig.Reg(kX), 123);
    EXPECT_EQ(rig.Var(9), 77);
}

// The data buffer and the work buffer keep a position each. GN and GO switch between them and go
// back to where each was left, so the transmit in the work buffer does not move the data position,
// and data[2] is read as 2.
TEST(Interpreter, WorkBufferMovesTheCursorBetweenBuffers)
{
    MacroRig rig;
    rig.m_data = Iota(16);
    const Asm code = Asm()
                         .G(OP_GROUP18, 0, {Lit(8)})         // GA 8
                         .G(OP_GROUP18, 2)                   // GN: into the work buffer
                         .FA(Lit(0), {0x11, 0x12, 0x13})
                         .Ins(OP_T, {Lit(1)})                // moves the work cursor
                         .G(OP_GROUP18, 3)                   // GO: back to the data
                         .VarLong(OP_FG, kX, Lit(2))         // data[2]
                         .G(OP_GROUP18, 2)                   // GN: where the work cursor was
                         .VarLong(OP_FG, kY, Lit(0))         // work[1]
                         .G(OP_GROUP18, 5)                   // GR: the work buffer's start
                         .VarLong(OP_FG, kZ, Lit(0))         // work[0]
                         .G(OP_GROUP18, 6, {Lit(2)})         // GP: work position + 2
                         .VarLong(OP_FG, kW, Lit(0))         // work[3]
                         .End();
    rig.Run(code);
    EXPECT_EQ(rig.Reg(kX), 2);
    EXPECT_EQ(rig.Reg(kY), 0x12);
    EXPECT_EQ(rig.Reg(kZ), 0x11);
    // GP counts from the saved work position, 1 after the transmit, so 1 + 2 = 3, a byte not
    // written and still 0. Counting from the start that GR had gone back to would read 0x13 from
    // work[2].
    EXPECT_EQ(rig.Reg(kW), 0);
    ASSERT_EQ(rig.m_host.m_sent.size(), 1u);
    EXPECT_EQ(rig.m_host.m_sent[0].m_bytes, Bytes{0x11});

    // With no work buffer, GP, GPINC and GPDEC move the data cursor: 3, then 4 and 5, then back to
    // 4. GN and GR have nowhere to go and leave it there, so the run reports 4 bytes consumed.
    MacroRig noWork;
    noWork.m_data = Iota(16);
    noWork.m_wantResult = 0;
    EXPECT_EQ(noWork.Run(Asm()
                             .G(OP_GROUP18, 6, {Lit(3)})           // GP without a work buffer
                             .VarLong(OP_FG, kX, Lit(0))
                             .G(OP_GROUP53, 17).G(OP_GROUP53, 17)  // GPINC twice
                             .G(OP_GROUP53, 18)                    // GPDEC
                             .VarLong(OP_FG, kY, Lit(0))
                             .G(OP_GROUP18, 2)                     // GN without one: nothing
                             .G(OP_GROUP18, 5)
                             .End()),
              4);
    EXPECT_EQ(noWork.Reg(kX), 3);
    EXPECT_EQ(noWork.Reg(kY), 4);
}

// GC takes source position, target position and count. Both ranges may lie in the same buffer, so
// the copy must act as if the source were read before anything is written.
TEST(Interpreter, GCCopiesFromTheSavedPositionAndMayOverlap)
{
    MacroRig rig;
    rig.m_data = Iota(8);
    rig.Run(Asm().G(OP_GROUP18, 4, {Lit(2), Lit(0), Lit(4)}).End());
    // Bytes 2 to 5 moved to the start. Positions 2 and 3 are both source and target and still
    // arrive whole.
    EXPECT_EQ(rig.m_data, (Bytes{2, 3, 4, 5, 4, 5, 6, 7}));

    MacroRig toString;
    toString.m_data = Iota(8);
    toString.Run(Asm().S({0, 0, 0, 0}).G(OP_GROUP18, 4, {Lit(5), Lit(1), Lit(2)})
                     .Ins(OP_T, {Lit(0)}).End());
    ASSERT_EQ(toString.m_host.m_sent.size(), 1u);
    // With a string active the source is still the data buffer, positions 5 and 6, but the target
    // is the string from position 1.
    EXPECT_EQ(toString.m_host.m_sent[0].m_bytes, (Bytes{0, 5, 6, 0}));
}

// X goes in as a search limit and comes out as the length, with the F7 included. Only a limit
// above 30 counts as one: 35 with no F7 in reach comes back as 35, while 0 with no F7 gives 0.
TEST(Interpreter, GMMeasuresTheSysExAtTheSource)
{
    const struct {
        const char* name;
        Bytes data;
        int xBefore;
        int x;
    } cases[] = {
        {"through the first F7", {0xF0, 0x01, 0x02, 0xF7, 0xF7}, 0, 4},
        {"not a SysEx", {0x90, 0x01, 0xF7}, 5, 0},
        {"no F7 at all", {0xF0, 0x01, 0x02}, 0, 0},
        {"no F7 within a limit above 30", Bytes(40, 0xF0), 35, 35},
        {"an F7 within the limit", {0xF0, 0x00, 0xF7}, 31, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        rig.m_data = c.data;
        rig.m_regs[kX] = c.xBefore;
        rig.Run(Asm().G(OP_GROUP18, 7).End());
        EXPECT_EQ(rig.Reg(kX), c.x);
    }
}

// The operands are the value and the position. The text always has a sign, so 5 takes five bytes,
// '+', '5', 0, F7 plus nothing else but its start at 1, and -12 one more.
TEST(Interpreter, GWWritesSignedTextThenZeroAndF7)
{
    MacroRig rig;
    // The filler shows the exact extent of each write: positions 0, 5 and 11 lie before, between
    // and after the two texts and must keep 0x55.
    rig.m_data = Bytes(12, 0x55);
    rig.m_regs[kY] = -12;
    rig.Run(Asm().G(OP_GROUP18, 8, {Lit(5), Lit(1)}).G(OP_GROUP18, 8, {RegOp(kY), Lit(6)}).End());
    EXPECT_EQ(rig.m_data, (Bytes{0x55, '+', '5', 0, 0xF7, 0x55, '-', '1', '2', 0, 0xF7, 0x55}));
}

// A request one byte above kMacroMaxWorkBuffer is refused with kMacroNoMemory. Once the buffer is
// freed, a cursor that was inside it no longer points to anything, so the next read has to end the
// run rather than touch released memory.
TEST(Interpreter, GAAndGFManageTheWorkBuffer)
{
    MacroRig tooLarge;
    EXPECT_EQ(tooLarge.Run(Asm().G(OP_GROUP18, 0, {Lit(kMacroMaxWorkBuffer + 1)}).End()),
              kMacroNoMemory);

    MacroRig freed;
    EXPECT_EQ(freed.Run(Asm()
                            .G(OP_GROUP18, 0, {Lit(4)})
                            .G(OP_GROUP18, 2)
                            .G(OP_GROUP18, 1, {Lit(0)})       // GF with the cursor inside
                            .VarLong(OP_FG, kX, Lit(0))
                            .End()),
              kMacroOutOfBounds);
}

// ---- Bounds -----------------------------------------------------------------------------------

struct BoundsCase {
    const char* name;
    // Has no end byte: the loop appends an instruction that sets Z and then the end, to show
    // whether the run got past the bad access.
    Asm code;
};

// Most cases use the first position that no longer fits. The rig's buffer has 64 bytes, so
// position 64 fails, and so does FA with 3 bytes at 62. Register index 260 is 4 registers plus 256
// locals, one past the last. GW of 123 at 62 would need six bytes for the sign, digits, 0 and F7.
TEST(Interpreter, AccessesOutsideTheirBufferEndTheRun)
{
    const BoundsCase cases[] = {
        {"F past the end", Asm().VarLong(OP_F, kX, Lit(64))},
        {"F before the start", Asm().M(kY, MATH_SUB, Lit(1)).VarLong(OP_F, kX, RegOp(kY))},
        {"F past an inline string", Asm().S({1, 2}).VarLong(OP_F, kX, Lit(2))},
        {"FA past the end", Asm().FA(Lit(62), {1, 2, 3})},
        {"FG past the end", Asm().VarLong(OP_FG, kX, Lit(64))},
        {"FR before the cursor's buffer", Asm().M(kY, MATH_SUB, Lit(1)).VarLong(OP_FR, kX, RegOp(kY))},
        {"FS before the start", Asm().M(kY, MATH_SUB, Lit(1)).VarLong(OP_FS, kX, RegOp(kY))},
        {"T longer than the buffer", Asm().Ins(OP_T, {Lit(65)})},
        {"R longer than what is left", Asm().Ins(OP_T, {Lit(60)}).Ins(OP_R, {Lit(10)})},
        {"a variable operand past V4095", Asm().M(V(4096), MATH_SET, Lit(1))},
        {"a V reference past V4095", Asm().M(kX, MATH_SET, VOp(5000))},
        {"a register index past the locals", Asm().M(kX, MATH_SET, RegOp(260))},
        {"BITINV of a register past the locals", Asm().G(OP_GROUP40, 23, {RegOp(300)})},
        {"GC past the end", Asm().G(OP_GROUP18, 4, {Lit(60), Lit(0), Lit(10)})},
        {"GC with a negative count", Asm().M(kY, MATH_SUB, Lit(1))
                                          .G(OP_GROUP18, 4, {Lit(0), Lit(0), RegOp(kY)})},
        {"GW past the end", Asm().G(OP_GROUP18, 8, {Lit(123), Lit(62)})},
        {"GP before the start", Asm().M(kY, MATH_SUB, Lit(5)).G(OP_GROUP18, 6, {RegOp(kY)})
                                    .VarLong(OP_FG, kX, Lit(0))},
        {"GPDEC before the start", Asm().G(OP_GROUP53, 18).VarLong(OP_FG, kX, Lit(0))},
        {"K over a range past the end", Asm().Op(OP_K).Byte(0).Byte(0).L(Lit(60)).L(Lit(10))
                                            .L(Lit(0))},
        {"RBR past the scratch buffer", Asm().G(OP_GROUP52, 12, {Lit(512)})},
        {"PutLocalVarInW of local 256", Asm().G(OP_GROUP52, 94, {Lit(256)})},
        {"SetlocalVar of local 256", Asm().G(OP_GROUP55, 38, {Lit(256), Lit(1)})},
        {"setBasicsVar of variable 256", Asm().G(OP_GROUP55, 26, {Lit(256), Lit(1)})},
        {"SetVar past entry 8191", Asm().G(OP_GROUP55, 62, {Lit(8192), Lit(1)})},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        Asm code = c.code;
        EXPECT_EQ(rig.Run(code.M(kZ, MATH_SET, Lit(1)).End()), kMacroOutOfBounds);
        EXPECT_EQ(rig.Reg(kZ), 0);
        // An access that fits only in part must write nothing: FA at 62 may not store its first
        // two bytes before it fails.
        EXPECT_EQ(rig.m_data, Bytes(64, 0));
        // A program that begins with T may have sent something, as when a valid transmit of 60
        // bytes comes before a receive of 10 with only 4 left. In all other cases nothing may go
        // out.
        EXPECT_TRUE(rig.m_host.m_sent.empty() || c.code.m_code[0] == OP_T);
    }

    // A variable block shorter than V4095 ends at its own end, for a target as for an operand.
    for (const Asm& code : {Asm().M(V(8), MATH_SET, Lit(1)), Asm().M(kX, MATH_SET, VOp(8))}) {
        MacroRig rig;
        // Leaves V0 to V7, so V8 is the first variable outside. The check has to use the real size
        // of the block and not the fixed limit of V4095.
        rig.m_vars.resize(8);
        Asm whole = code;
        EXPECT_EQ(rig.Run(whole.End()), kMacroOutOfBounds);
    }
}

// The device offers 64 bytes to a buffer of 4. The length of 0 becomes the 4 bytes that are left,
// and that is the length given to the host, so the bytes beyond it have no place to go.
TEST(Interpreter, ReceiveWritesOnlyInsideTheBuffer)
{
    MacroRig rig;
    rig.m_data = Bytes(4);
    rig.m_host.m_replies.emplace_back(Bytes(64, 0xEE), 64);
    EXPECT_EQ(rig.Run(Asm().Ins(OP_R, {Lit(0)}).End()), 4);
    EXPECT_EQ(rig.m_host.m_receives[0].m_length, 4u);
}

// ---- Conversion file and Roland transfer ------------------------------------------------------

TEST(Interpreter, ConversionFileReadsAtPositions)
{
    const std::string path = MakeTempDir("conv") + "/data.bin";
    WriteFileBytes(path, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10));
    HANDLE file = CreateFile(path.c_str(), 0, 0, nullptr, 0, 0, nullptr);
    ASSERT_NE(file, nullptr);
    MacroRig rig;
    rig.m_host.m_convFile = file;
    rig.Run(Asm()
                .Ins(OP_DS, {Lit(2)})
                .Ins(OP_DR, {Lit(3), Lit(1)})
                .G(OP_GROUP53, 69)  // FCFileSize
                .End());
    EXPECT_EQ(rig.m_data[0], 0);
    EXPECT_EQ(rig.m_data[1], 3);
    EXPECT_EQ(rig.m_data[3], 5);
    EXPECT_EQ(rig.Reg(kX), 10);
    // 62 + 3 = 65 is one more than the buffer holds, and the run ends even though the file is
    // open.
    EXPECT_EQ(rig.Run(Asm().Ins(OP_DR, {Lit(3), Lit(62)}).End()), kMacroOutOfBounds);
    // The test opened the handle and closes it itself, after the last run that reads from it.
    CloseHandle(file);

    // With no file open DR does nothing, so the same target that failed above is not an error
    // here. The file size becomes 0, replacing the 5 that X held.
    MacroRig none;
    none.m_regs[kX] = 5;
    EXPECT_EQ(none.Run(Asm().Ins(OP_DR, {Lit(3), Lit(62)}).G(OP_GROUP53, 69).End()), 0);
    EXPECT_EQ(none.Reg(kX), 0);
}

// RCOMM has no operands of its own and reads the four values from variables. A positive result of
// the transfer moves the data cursor, and a negative one ends the run as its error code.
TEST(Interpreter, RCOMMTakesItsTransferFromV0ToV3)
{
    MacroRig rig;
    rig.m_wantResult = 0;
    rig.Var(0) = 16;     // size
    rig.Var(1) = 2;      // value
    rig.Var(2) = 1;      // receive
    rig.Var(3) = 0x4000; // address
    rig.m_host.m_rolandResult = 10;
    EXPECT_EQ(rig.Run(Asm().Op(OP_RCOMM).End()), 10);
    ASSERT_EQ(rig.m_host.m_rolandCalls.size(), 1u);
    // The host gets the address first, then size, value and receive, which is not the order of V0
    // to V3.
    EXPECT_EQ(rig.m_host.m_rolandCalls[0], (std::array<int, 4>{0x4000, 16, 2, 1}));

    MacroRig failed;
    failed.m_host.m_rolandResult = -9;
    EXPECT_EQ(failed.Run(Asm().Op(OP_RCOMM).End()), -9);

    MacroRig unbounded;  // a count beyond the buffer moves the cursor to its end only
    unbounded.m_wantResult = 0;
    unbounded.m_host.m_rolandResult = 1000;
    EXPECT_EQ(unbounded.Run(Asm().Op(OP_RCOMM).End()), 64);
}

// ---- Effect chain -----------------------------------------------------------------------------

TEST(Interpreter, TrinEffChecksAnEffectChainTable)
{
    const struct {
        const char* name;
        Bytes data;
        int n;
        int x;
    } cases[] = {
        {"no entries", {}, 0, 1},
        {"sixteen entries of kinds 1 to 3 summing to 7", [] {
             Bytes b(16, 0);
             b[0] = 1; b[1] = 2; b[2] = 3;
             return b;
         }(), 16, 1},
        {"sixteen entries summing above 8", [] {
             Bytes b(16, 0);
             b[0] = 3; b[1] = 3; b[2] = 3;
             return b;
         }(), 16, 0},
        {"a reference to an entry of 4 or more", [] {
             Bytes b(16, 0);
             b[0] = 5;  // refers to entry 1
             b[1] = 4;
             return b;
         }(), 16, 0},
        {"other lengths count kinds 1 to 4", Bytes{4, 4, 4, 0}, 4, 0},
        {"other lengths refer one later", Bytes{6, 5, 0, 0}, 4, 0},
        {"other lengths with a harmless reference", Bytes{6, 1, 0, 0}, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacroRig rig;
        rig.m_data = c.data;
        // Pads the table with zeros to 32 bytes, so that even the case with no entries has a
        // buffer behind it and reads up to entry 15 stay inside.
        rig.m_data.resize(32);
        rig.m_regs[kX] = c.n;
        rig.m_regs[kY] = 1;  // entries one byte apart from Z + W
        rig.Run(Asm().Op(OP_TRINEFF).End());
        EXPECT_EQ(rig.Reg(kX), c.x);
    }
}

// ---- Every opcode -----------------------------------------------------------------------------

// The size of every valid opcode (groups with sub-operation 0) and the operand bytes that
// follow, all zero; the run must land on the instruction after it.
struct OpcodeCase {
    BYTE op;
    // Includes the opcode byte itself, so size - 1 operand bytes follow. Opcode 10, K, has 1 + 2
    // single bytes + 3 longs of 4 = 15.
    int size;
    int ends;  // 1 when the instruction itself ends the run
};

// Runs each opcode twice, once for real and once stepped over in a false conditional. The two
// paths must agree on the size, or a block that is skipped would end in a different place from one
// that runs. Opcode 13 is left out because it is not valid.
TEST(Interpreter, EveryValidOpcodeRunsAndIsSteppedOverByItsSize)
{
    const OpcodeCase cases[] = {
        {0, 5, 0},   {1, 5, 0},   {2, 5, 0},   {3, 5, 0},   {4, 5, 1},   {5, 1, 0},
        {6, 5, 0},   {7, 1, 1},   {8, 5, 0},   {9, 1, 0},   {10, 15, 0}, {11, 9, 0},
        {12, 6, 0},  {14, 7, 0},  {15, 5, 0},  {16, 5, 0},  {17, 5, 1},  {18, 6, 0},
        {19, 6, 0},  {20, 2, 0},  {21, 9, 0},  {22, 5, 0},  {23, 2, 0},  {24, 2, 0},
        {25, 1, 0},  {26, 6, 0},  {27, 2, 0},  {28, 2, 0},  {29, 6, 0},  {30, 9, 0},
        {31, 1, 0},  {32, 1, 0},  {33, 6, 0},  {34, 5, 0},  {35, 6, 0},  {36, 1, 1},
        {37, 1, 0},  {38, 1, 0},  {39, 1, 0},  {40, 6, 0},  {41, 1, 0},  {42, 2, 0},
        {43, 2, 0},  {44, 9, 0},  {45, 5, 0},  {46, 6, 0},  {47, 10, 0}, {48, 6, 0},
        {49, 1, 0},  {50, 7, 0},  {51, 14, 0}, {52, 6, 0},  {53, 2, 0},  {54, 18, 0},
        {55, 10, 0}, {56, 22, 0}, {57, 30, 0}, {58, 26, 0},
    };
    for (const OpcodeCase& c : cases) {
        SCOPED_TRACE("opcode " + std::to_string(c.op));
        Asm body;
        body.Op(c.op).Raw(Bytes(size_t(c.size - 1), 0));
        if (c.op == OP_L)  // a loop body closed by its block end
            body.Op(OP_BLOCK_END);

        // IFE closes what a conditional opcode opened, so the last instruction always runs.
        MacroRig running;
        // A copy, because body is used again below for the stepped-over run.
        Asm code = body;
        const int result = running.Run(code.Op(OP_IFE).M(kW, MATH_SET, Lit(1234)).End());
        // Only these two codes are ruled out, since they would mean an unknown opcode or a read at
        // a wrong place. Other results are allowed: an RB with no reply queued, for example, ends
        // with its own code.
        EXPECT_NE(result, kMacroBadCommand);
        EXPECT_NE(result, kMacroOutOfBounds);
        if (c.ends == 0) {
            EXPECT_EQ(running.Reg(kW), 1234);
        }

        MacroRig skipping;
        // W is 0, so the IF is false and the whole body is stepped over. IFE closes it together
        // with anything the body opened, and X is set to 99 only if stepping came out exactly on
        // the IFE.
        Asm skipped = Asm().VarOnly(OP_IF, kW).Raw(body.m_code).Op(OP_IFE);
        EXPECT_EQ(skipping.Run(skipped.M(kX, MATH_SET, Lit(99)).End()), 0);
        EXPECT_EQ(skipping.Reg(kX), 99);
    }
}

// An invalid opcode has no known size, so the place of the next instruction cannot be worked out.
// It therefore ends the run even inside a block that is not running, where a valid instruction
// would have no effect.
TEST(Interpreter, InvalidOpcodesEndTheRunEvenWhenSteppedOver)
{
    // 13 is the gap inside the valid range, 59 the first value after its last opcode, and the
    // other two lie well beyond it.
    for (int op : {13, 59, 100, 254}) {
        SCOPED_TRACE(op);
        MacroRig rig;
        EXPECT_EQ(rig.Run(Asm().Op(BYTE(op)).End()), kMacroBadCommand);
        MacroRig skipping;
        EXPECT_EQ(skipping.Run(Asm().VarOnly(OP_IF, kW).Op(BYTE(op)).Op(OP_IFX).End()),
                  kMacroBadCommand);
    }
}

// Texts exist for the codes -1 to -15, and both ends are checked together with the first code
// outside on each side. Outside that range the result is a null pointer, so a caller has to test
// it before using it as a string.
TEST(Interpreter, ErrorTextsAreIndexedByTenMinusTheCode)
{
    EXPECT_STREQ(kMacroErrorTexts[0], "Receive");
    EXPECT_STREQ(kMacroErrorTexts[1], "Transmit");
    EXPECT_STREQ(MacroErrorText(-1), "ERROR! MIDI Device did not respond!");
    EXPECT_STREQ(MacroErrorText(-7), "ERROR! Incorrect SysX Company ID!");
    EXPECT_STREQ(MacroErrorText(-15),
                 "After multiple attempts, no response from instrument! Continuing...");
    EXPECT_EQ(MacroErrorText(0), nullptr);
    EXPECT_EQ(MacroErrorText(-16), nullptr);
}

}  // namespace
