// Tests of the run entry points, the links, captured delay events and status-window messages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "helpers/FakeMacroHost.h"
#include "macro/ByteCode.h"
#include "macro/EntryPoints.h"
#include "macro/Interpreter.h"

using namespace macro;
using namespace tvtest;

namespace {

// The returned MacroCode points into the caller's bytes, so they must outlive the run. The
// non-const reference refuses a temporary, which is why each test keeps its assembled program in a
// named local first.
MacroCode CodeOf(Bytes& bytes) { return {bytes.data(), bytes.size()}; }

// googletest builds a new fixture for each test, so nothing carries over between tests, though
// runs within one test share the host and the variable block. The record fields hold four
// different values, so a value found in a register names the field it came from.
class EntryPointsTest : public ::testing::Test {
protected:
    EntryPointsTest()
    {
        synth[SynthField::MidiChannel] = 6;
        synth[SynthField::SysExChannel] = 0x11;
        // The set bit lies in the second byte, so reading just one byte of the field would give 0
        // instead of 0x0100.
        synth[SynthField::DeviceId] = 0x0100;  // a low byte of 0
        synth[SynthField::PortOut] = 4;
    }

    FakeMacroHost host;
    FakeSynth synth;
    Bytes data = Bytes(16, 0);
    std::vector<int> vars = std::vector<int>(kVVarBlockEntries, 0);
};

// RET of each register in turn: what the entry point put there.
int RegisterAfter(const std::function<int(Bytes&)>& run, int reg)
{
    // The program does nothing but return the register, so the result is the value it held at the
    // start. Each call assembles its own program, and run must be called once per register because
    // RET ends the run.
    Bytes code = Asm().VarOnly(OP_RET, reg).End().m_code;
    return run(code);
}

TEST_F(EntryPointsTest, MidiMacroALoadsYAndZFromTheRecord)
{
    auto run = [&](Bytes& code) {
        // 33 and 44 are the caller's values for X and W. Y and Z have no argument here and come
        // from the synth record instead: 0x11 is its SysEx channel and 0x0100 its device
        // identifier.
        return MidiMacroA(host, synth.AsSynth(), CodeOf(code), data.data(), 16, 0, 33, 1,
                          vars.data(), 44);
    };
    EXPECT_EQ(RegisterAfter(run, kW), 44);
    EXPECT_EQ(RegisterAfter(run, kX), 33);
    EXPECT_EQ(RegisterAfter(run, kY), 0x11);
    EXPECT_EQ(RegisterAfter(run, kZ), 0x0100);
}

TEST_F(EntryPointsTest, MidiMacroEditTakesAllFourRegisters)
{
    auto run = [&](Bytes& code) {
        // Unlike MidiMacroA, the record supplies no register: Y and Z are the arguments 3 and 4,
        // not 0x11 and 0x0100.
        return MidiMacroEdit(host, synth.AsSynth(), CodeOf(code), data.data(), 16, 0, 2, 1,
                             vars.data(), 1, 3, 4);
    };
    EXPECT_EQ(RegisterAfter(run, kW), 1);
    EXPECT_EQ(RegisterAfter(run, kX), 2);
    EXPECT_EQ(RegisterAfter(run, kY), 3);
    EXPECT_EQ(RegisterAfter(run, kZ), 4);
}

TEST_F(EntryPointsTest, MidiMacroGivesTheTransferItsOwnBlockAndTheRETValue)
{
    // The device identifier's low byte is 0 here: RET must still reach the caller.
    for (int deviceId : {0x0100, 0x0101}) {
        SCOPED_TRACE(deviceId);
        synth[SynthField::DeviceId] = deviceId;
        Bytes v999 = Asm().VarOnly(OP_RET, V(999)).End().m_code;
        // No variable block is passed in, yet V999 returns the last argument, 1234. The call
        // therefore supplies a block of its own and stores that argument there before the run.
        EXPECT_EQ(MidiMacro(host, synth.AsSynth(), CodeOf(v999), data.data(), 16, 0, 5, 1234),
                  1234);
        Bytes v44 = Asm().VarOnly(OP_RET, V(44)).End().m_code;
        // The record's MIDI channel, 6, is readable in two places, V44 here and X in the next
        // program, while W carries the caller's 5.
        EXPECT_EQ(MidiMacro(host, synth.AsSynth(), CodeOf(v44), data.data(), 16, 0, 5, 0), 6);
        Bytes x = Asm().VarOnly(OP_RET, kX).End().m_code;
        EXPECT_EQ(MidiMacro(host, synth.AsSynth(), CodeOf(x), data.data(), 16, 0, 5, 0), 6);
        Bytes w = Asm().VarOnly(OP_RET, kW).End().m_code;
        EXPECT_EQ(MidiMacro(host, synth.AsSynth(), CodeOf(w), data.data(), 16, 0, 5, 0), 5);
    }
    // Without RET the transfer learns how many bytes were used.
    Bytes send = Asm().Ins(OP_T, {Lit(3)}).End().m_code;
    EXPECT_EQ(MidiMacro(host, synth.AsSynth(), CodeOf(send), data.data(), 16, 0, 0, 0), 3);
}

TEST_F(EntryPointsTest, MidiMacroBRunsOnAZeroRecordWithItsChannel)
{
    const struct {
        int channel;
        // The low four bits of the channel are merged into the status byte: 0x90 with channel 3
        // gives 0x93, whether or not bit 4 is set.
        BYTE status;
        float v0Float;
    } cases[] = {
        {0x13, 0x93, 3.5f},  // bits 4 to 7: channel 3 and float mode
        {0x03, 0x93, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // Both cases share the fixture's host, so the message of the first case must go before the
        // count of one is checked again.
        host.m_sent.clear();
        Bytes status = Asm().S({0x90, 0x40, 0x00}).Ins(OP_T, {Lit(0)}).End().m_code;
        MidiMacroB(host, CodeOf(status), nullptr, nullptr, c.channel);
        ASSERT_EQ(host.m_sent.size(), 1u);
        EXPECT_EQ(host.m_sent[0].m_bytes[0], c.status);
        EXPECT_EQ(host.m_sent[0].m_port, 0);  // the zero record's port

        // A new block for each case keeps the 3.5 written in float mode from being found in the
        // case that expects 0.
        std::vector<int> block(kVVarBlockEntries, 0);
        Bytes divide = Asm().M(V(0), MATH_SET, Lit(7)).M(V(0), MATH_DIV, Lit(2)).End().m_code;
        MidiMacroB(host, CodeOf(divide), nullptr, block.data(), c.channel);
        float value;
        // The float values lie behind the kVVarCount integers in the same int block. Copying the
        // bytes reads the float without accessing an int through a float pointer.
        std::memcpy(&value, &block[kVVarCount], sizeof value);
        // The integer result is 7 / 2 = 3 in both modes; float mode adds 3.5 in the float slot and
        // does not replace the integer.
        EXPECT_EQ(block[0], 3);
        EXPECT_FLOAT_EQ(value, c.v0Float);
    }
}

TEST_F(EntryPointsTest, MidiMacroBTakesTheRegistersAndAZeroBufferOf5000Bytes)
{
    const int registers[4] = {1, 2, 3, 4};
    Bytes sum = Asm()
                    .Copy(V(0), kW)
                    .M(V(0), MATH_ADD, RegOp(kX))
                    .M(V(0), MATH_ADD, RegOp(kY))
                    .M(V(0), MATH_ADD, RegOp(kZ))
                    .VarOnly(OP_RET, V(0))
                    .End()
                    .m_code;
    // 1 + 2 + 3 + 4 = 10 shows that the four values reach the registers, though not in which
    // order.
    EXPECT_EQ(MidiMacroB(host, CodeOf(sum), registers, vars.data(), 0), 10);
    Bytes all = Asm().Ins(OP_T, {Lit(0)}).End().m_code;
    // A transmit count of 0 sends the whole buffer, so the result is 5000 bytes used. The variable
    // block may be null here.
    EXPECT_EQ(MidiMacroB(host, CodeOf(all), registers, nullptr, 0), 5000);
    ASSERT_EQ(host.m_sent.size(), 1u);
    EXPECT_EQ(host.m_sent[0].m_bytes, Bytes(5000, 0));
}

// ---- Delays -----------------------------------------------------------------------------------

struct DelayCase {
    const char* name;
    bool capturing;
    int environment;
    bool onThread;
    uint32_t operand;
    std::vector<uint64_t> events;  // delay events appended to the capture
    std::vector<int> outDelay;     // port and ms of a pause queued on the port
    std::vector<unsigned> sleeps;
};

TEST_F(EntryPointsTest, DelayIsCapturedQueuedOrSlept)
{
    // The operand counts hundredths of a millisecond: 12345 / 100 gives 123 with the rest dropped,
    // and 9,000,000 / 100 = 90,000 is above the limit and becomes 65,535. Port 4 is the record's
    // output port.
    const DelayCase cases[] = {
        {"a capture gets a delay event and nothing waits", true, 0, false, 500, {5}, {}, {}},
        {"otherwise the output port pauses for time/100 ms", false, 0, false, 12345, {},
         {4, 123}, {}},
        {"waits past 16 bits are held at 65,535 ms", false, 0, false, 9000000, {},
         {4, 65535}, {}},
        {"under a port provider a transfer on this thread sleeps", false, 3, true, 1000, {}, {},
         {10}},
        {"under a port provider a transfer elsewhere does nothing", false, 3, false, 1000, {},
         {}, {}},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake keeps lists of port calls and sleeps, so each case needs its own.
        FakeMacroHost fake;
        fake.m_settings[MacroSetting::Environment] = c.environment;
        fake.m_values[MacroValue::TransfersOnCallingThread] = c.onThread;
        Event* head = nullptr;
        if (c.capturing) {
            // The head plays the event already at the end of the capture. The run links its delay
            // events behind it, so the loop below starts at m_next and skips the head.
            head = AllocEvent(2);
            fake.m_events = head;
        }
        Bytes code = Asm().Ins(OP_D, {Lit(c.operand)}).End().m_code;
        MidiMacroA(fake, synth.AsSynth(), CodeOf(code), data.data(), 16, 0, 0, 0, nullptr, 0);

        std::vector<uint64_t> events;
        for (Event* e = head != nullptr ? head->m_next : nullptr; e != nullptr; e = e->m_next) {
            EXPECT_EQ(e->m_kind, kEventDelay);
            events.push_back(e->m_payload);
        }
        EXPECT_EQ(events, c.events);
        std::vector<int> outDelay;
        for (const PortCallRecord& call : fake.m_portCalls)
            if (call.m_call == MacroPortCall::OutDelay)
                outDelay = {call.m_a, call.m_b};
        EXPECT_EQ(outDelay, c.outDelay);
        EXPECT_EQ(fake.m_sleeps, c.sleeps);
        while (head != nullptr) {
            // The link must be read before FreeEvent, since the event is gone afterwards. The loop
            // also releases the events that the run appended.
            Event* next = head->m_next;
            FreeEvent(head);
            head = next;
        }
    }
}

TEST(EntryPoints, AllocEventBufferHoldsTheLengthThenZeros)
{
    Event* empty = AllocEvent(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_payload, 0u);
    EXPECT_EQ(empty->m_next, nullptr);
    EXPECT_EQ(empty->m_kind, 0);
    FreeEvent(empty);

    Event* three = AllocEvent(3);
    ASSERT_NE(three, nullptr);
    // The payload has two uses: for a delay event it is the time itself, and here it is the
    // address of the buffer as an integer. A length of 0 leaves it 0, with no buffer.
    const BYTE* buffer = reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(three->m_payload));
    ASSERT_NE(buffer, nullptr);
    uint32_t length = 0;
    std::memcpy(&length, buffer, sizeof length);
    EXPECT_EQ(length, 3u);
    // The data follows the four length bytes, so the three bytes lie at offsets 4 to 6; the first
    // and the last are checked.
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(buffer[6], 0);
    FreeEvent(three);
}

// ---- Status-window messages -------------------------------------------------------------------

TEST(EntryPoints, DisplayMessagePostsACopyToTheStatusWindowOnlyWhenOneShowsIt)
{
    const struct {
        const char* name;
        bool statusWindow;
        bool onThread;
        bool postSucceeds;
        std::vector<std::string> shown;
        // Counts attempts, not successes: the failed post counts as 1 although no text is shown.
        size_t posts;
    } cases[] = {
        {"a status window shows the text", true, false, true, {"Receiving..."}, 1},
        {"no status window: nothing", false, false, true, {}, 0},
        {"a transfer on the calling thread: nothing", true, true, true, {}, 0},
        {"a post that fails frees the copy", true, false, false, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMacroHost host;
        if (c.statusWindow)
            host.m_targets.insert(MacroTarget::StatusWindow);
        host.m_values[MacroValue::TransfersOnCallingThread] = c.onThread;
        // The result is queued even for cases that never post, where it simply stays unused.
        host.m_postResults.push_back(c.postSucceeds);
        DisplayMessage(host, "Receiving...");
        EXPECT_EQ(host.m_statusTexts, c.shown);
        EXPECT_EQ(host.Calls(32967).size(), c.posts);
    }
}

// ---- Links ------------------------------------------------------------------------------------

TEST(EntryPoints, LinksEditMacrosAreLookedUpInTheTable)
{
    MacroLinks links;
    // A lookup before a table is set gives an empty entry instead of reading through a null table.
    EXPECT_EQ(links.EditMacro(0).m_code, nullptr);
    BYTE code[] = {0xFF};
    MacroCode table[kEditMacroCount] = {};
    table[255] = {code, 1};
    links.SetEditMacros(table);
    // The same pointer comes back, so the bytecode is not copied and must live as long as the
    // links use it.
    EXPECT_EQ(links.EditMacro(255).m_code, code);
    EXPECT_EQ(links.EditMacro(0).m_code, nullptr);
    // 255 is the last valid index; 256 and -1 lie just outside the range on either side and give
    // an empty entry.
    EXPECT_EQ(links.EditMacro(256).m_code, nullptr);
    EXPECT_EQ(links.EditMacro(-1).m_code, nullptr);
    int file = 0;
    links.VTMacroConvFile(&file);
    EXPECT_EQ(links.ConversionFile(), &file);
    // Setting null removes the table, and index 255 then reads as empty again.
    links.SetEditMacros(nullptr);
    EXPECT_EQ(links.EditMacro(255).m_code, nullptr);
}

}  // namespace
