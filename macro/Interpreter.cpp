// The macro run loop: operand decoding, sends and receives, conditionals, loops, called macros,
// arithmetic, mathematics and the work buffer. Every buffer access is checked here.
#include "macro/Interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "hostshim/Files.h"
#include "macro/ByteCode.h"
#include "macro/DumpRepair.h"
#include "macro/HostOps.h"

using namespace macro;

// Runs macro byte code against a host, with registers, an optional variable block and a cursor
// into a data or work region as its working state. Run prepares a fresh context and NoSetupRun
// uses one copied from a caller; both enter ExMidiMacro, which checks an instruction's size,
// decodes its operands through Ops and hands sends, receives, loops, arithmetic and group members
// to the other methods. Operand readers report a bad index through m_fault, so their callers must
// test it before they use the result. Cursor positions are turned into pointers by At, which
// checks them against the region. A nonzero code ends the run, except that Loop absorbs
// kMacroBreak.
const char* const kMacroErrorTexts[kMacroErrorTextCount] = {
    "Receive",
    "Transmit",
    "", "", "", "", "", "", "", "", "",
    "ERROR! MIDI Device did not respond!",
    "ERROR! End of SysX not received (TimeOut)!",
    "ERROR! After 3 attempts, SysX data is continually missing bytes! Continuing...",
    "ERROR! Unexpected end of TONEVAULT Macro!",
    "ERROR! Unexpected TONEVAULT Macro Command!",
    "ERROR! End of SysX transmission NOT found!",
    "ERROR! Incorrect SysX Company ID!",
    "ERROR! Unexpected Roland ACK recvd!",
    "ERROR! Roland Communication Error!",
    "ERROR! SysX Data Rejected!",
    "ERROR! Unrecognised Roland Error!",
    "ERROR! Incorrect # of bytes Received!",
    "ERROR! Dump Too large for allocated memory!",
    "ERROR! Memory Allocation Failed!",
    "After multiple attempts, no response from instrument! Continuing...",
};
// The table is indexed by 10 minus the code, so kMacroNoMemory must land on the last entry.
// Changing the count or the code without the other stops the build.
static_assert(10 - kMacroNoMemory == kMacroErrorTextCount - 1);

// Codes -1 to -15 reach entries 11 to 25: -1 gives 10 + 1 = 11, the device that did not respond.
// For 0, positive codes and codes below -15 the answer is null, so callers must test it. The text
// is static and must not be freed.
const char* MacroErrorText(int code)
{
    if (code > -1 || code < -15)
        return nullptr;
    return kMacroErrorTexts[10 - code];
}

namespace {

// The scratch buffer of all top-level runs; shared and not locked, as runs are one at a time.
BYTE g_scratch[kMacroScratchSize];

// Registers and locals share m_regs, registers first. A long operand can name both, but a one- or
// two-byte variable operand means a V variable from kRegisterCount on, so locals are out of its
// reach.
constexpr int kRegisterSlots = kRegisterCount + kLocalCount;
constexpr int kMaxOperands = 8;  // the most long operands a member has is 7
constexpr int kVarResult = 10;      // V10 gets each receive's result
constexpr uint32_t kDefaultWaitMs = 300;
constexpr uint32_t kAutoDetectExtraMs = 1000;
constexpr uint32_t kOnThreadExtraMs = 100;
// How many entries of an effect chain "TrinEff" reads at most: a chain refers to entries by
// byte values, so later entries can never be referred to.
constexpr int kMaxChainEntries = 256;

// Sizes of the instructions whose operands are all long or byte operands; 0 for the others.
const std::array<BYTE, 256> g_fixedSizes = [] {
    std::array<BYTE, 256> sizes{};
    for (const OpcodeInfo& info : kOpcodes) {
        if (info.operands == nullptr)
            continue;
        // The opcode byte counts as 1, so a layout of "LL" gives 1 + 4 + 4 = 9. A layout with
        // another letter keeps its 0 entry, which sends the run loop to InstructionSize.
        int size = 1;
        bool fixed = true;
        for (const char* op = info.operands; *op != '\0'; ++op) {
            if (*op == 'L')
                size += 4;
            else if (*op == 'B')
                size += 1;
            else
                fixed = false;
        }
        if (fixed)
            sizes[info.code] = static_cast<BYTE>(size);
    }
    return sizes;
}();

// Float values are kept as bit patterns in int slots, so 1.0 is stored as 0x3F800000. Copying the
// bytes avoids reading an int through a float pointer, which the language leaves undefined.
float FloatOf(int bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int BitsOf(float value)
{
    int bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The slot holds a bit pattern, so the sum has to go through float and back. Subtraction uses this
// too, with the operand negated.
void AddFloat(int* slot, float value)
{
    if (slot != nullptr)
        *slot = BitsOf(FloatOf(*slot) + value);
}

// A double result as a signed 32-bit value, truncated toward zero; out-of-range values saturate
// (and NaN gives 0) where a plain conversion would be undefined.
int ToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits are exact as doubles, so whatever passes the two tests fits an int once its
    // fraction is cut off.
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The size of an arithmetic instruction ("M"), 0 when it is cut short: the common instruction,
// sized without walking the operand layout.
size_t ArithmeticSize(const BYTE* code, size_t available)
{
    // "M", a variable of one or two bytes, the operation, then a long or, for a copy, a second
    // variable.
    if (available < 3)
        return 0;
    // The top bit of the variable's first byte announces a second one, so the operation sits at
    // offset 2 or 3. With a one-byte variable and a long the size is 2 + 5 = 7; a copy between two
    // one-byte variables takes 2 + 2 = 4.
    const size_t operation = 2 + (code[1] >> 7);
    if (operation >= available)
        return 0;
    size_t size;
    if (code[operation] != MATH_COPY)
        size = operation + 5;
    else if (operation + 1 < available)
        size = operation + 2 + (code[operation + 1] >> 7);
    else
        return 0;
    return size <= available ? size : 0;
}

// Lists the instructions that open a block while code is being skipped. A new conditional has to
// be added here as well, or the OP_IFX that closes it inside a skipped block would end the outer
// skip too early.
bool IsConditional(BYTE op)
{
    switch (op) {
    case OP_IF: case OP_IFN: case OP_IFL: case OP_IFG: case OP_IFQ: case OP_IFLQ: case OP_IFGQ:
    case OP_IFNQ:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Run and NoSetupRun both pass this buffer on, so a called macro that receives into it overwrites
// what its caller left there.
BYTE* MacroScratchBuffer() { return g_scratch; }

// ---- Context ----------------------------------------------------------------------------------

VTMacro::VTMacro(MacroHost& host) : m_host(host) {}

// The port's wait state and the three SysEx patterns live in the host and would outlast the
// context, so they are reset here. This also happens when a called macro's context goes away at
// the end of CallMacro. The port number may come from the instrument record, which must therefore
// still exist.
VTMacro::~VTMacro()
{
    if (m_waitingForAck)
        m_host.PortCall(MacroPortCall::ClearWaitForAck, SynthGet(SynthField::PortOut));
    m_host.SetSysExPattern(SysExPattern::Accept, nullptr, 0, 0);
    m_host.SetSysExPattern(SysExPattern::End, nullptr, 0, 0);
    m_host.SetSysExPattern(SysExPattern::Decline, nullptr, 0, 0);
    FreeWork();
}

// Sets the integer values; the float values and flags of the same registers stay as they were.
void VTMacro::SetRegisters(int w, int x, int y, int z)
{
    m_regs[kRegW] = w;
    m_regs[kRegX] = x;
    m_regs[kRegY] = y;
    m_regs[kRegZ] = z;
}

// The index must be below kRegisterCount, as it is not checked here.
float VTMacro::RegisterFloat(int index) const { return FloatOf(m_regFloat[index]); }

// Gives a called macro its caller's state. Registers and cursors are copies, so the caller's own
// do not move, while the variable block is shared through its pointer. The step budget is shared
// the same way, so a chain of calls cannot outrun the limit. The source context must outlive this
// one.
void VTMacro::CopyFrom(const VTMacro& from)
{
    m_cur = from.m_cur;
    m_str = from.m_str;
    m_strRem = from.m_strRem;
    // The caller keeps its work buffer: this context sees it but never frees it.
    m_work = from.m_work;
    m_workSize = from.m_workSize;
    m_ownsWork = false;
    std::memcpy(m_regs, from.m_regs, sizeof m_regs);
    std::memcpy(m_regFloat, from.m_regFloat, sizeof m_regFloat);
    std::memcpy(m_regFlag, from.m_regFlag, sizeof m_regFlag);
    m_vars = from.m_vars;
    m_channel = from.m_channel;
    m_sendFromData = from.m_sendFromData;
    m_data = from.m_data;
    m_dataLen = from.m_dataLen;
    m_workPos = from.m_workPos;
    m_savedPos = from.m_savedPos;
    m_synth = from.m_synth;
    m_blank = from.m_blank;
    m_result = from.m_result;
    m_resultSet = from.m_resultSet;
    m_skip = from.m_skip;
    m_channelPos = from.m_channelPos;
    m_listen = from.m_listen;
    m_floatMode = from.m_floatMode;
    // The caller's pointers may lead into its own registers, so they are not taken over;
    // MacroLongPtr sets them again in float mode.
    m_lastFloatTarget = nullptr;
    m_lastOperandFloat = from.m_lastOperandFloat;
    m_lastFlagTarget = nullptr;
    m_manageErrors = from.m_manageErrors;
    m_macroNumber = from.m_macroNumber;
    m_acceptedLengths.insert(m_acceptedLengths.end(), from.m_acceptedLengths.begin(),
                             from.m_acceptedLengths.end());
    m_nesting = from.m_nesting;
    m_stepsLeft = from.m_stepsLeft;
}

// The result depends on how the run ended. Codes from kMacroEnd up to 0 count as a normal finish,
// except kMacroMissingBytes; other codes are returned as they are. After a normal finish the
// caller gets the macro's own result if it asked for one and one was set, else the bytes used:
// with a 100-byte buffer and 60 left at the cursor, 40.
int VTMacro::Run(Synth* synth, MacroCode program, BYTE* buffer, unsigned length,
                 unsigned char spare, int xValue, unsigned char wantResult, MacroVars variables,
                 bool fromSynth, uint64_t stepLimit)
{
    m_synth = synth;
    m_program = program;
    m_listen = 0;
    m_host.SerialMidiInAll(0);
    m_host.SerialTransmitDelay(0);
    m_host.SetValue(MacroValue::ReceiveTimeout, 0);
    // Without this flag X, Y and Z keep what they held, for instance from SetRegisters. W is left
    // alone in both cases.
    if (fromSynth) {
        m_regs[kRegX] = xValue;
        m_regs[kRegY] = SynthGet(SynthField::SysExChannel) & 0xFF;
        m_regs[kRegZ] = SynthGet(SynthField::DeviceId) & 0xFFFF;
    }
    // A null pointer or a count of 0 becomes the empty block, because later code tests sometimes
    // the pointer and sometimes the count.
    m_vars = variables.m_values != nullptr && variables.m_count > 0 ? variables : MacroVars{};
    m_channelPos = static_cast<uint32_t>(SynthGet(SynthField::ChannelPos));
    m_channel = static_cast<BYTE>(SynthGet(SynthField::SysExChannel));
    m_str = nullptr;
    m_strRem = 0;
    FreeWork();
    if (buffer == nullptr)
        length = 0;
    m_data = buffer;
    m_dataLen = length;
    m_cur = Pos{kDataRegion, 0, length};
    m_savedPos = m_cur;
    m_workPos = Pos{kWorkRegion, 0, 0};
    m_sendFromData = true;
    m_skip = 0;
    m_result = 0;
    m_resultSet = false;
    // A limit of 0 stands for no practical limit. The budget is reached through a pointer so that
    // contexts made by CopyFrom draw on this same store.
    m_stepStore = stepLimit != 0 ? stepLimit : std::numeric_limits<uint64_t>::max();
    m_stepsLeft = &m_stepStore;

    size_t end = 0;
    const int code = ExMidiMacro(0, &end, MacroScratchBuffer());
    FreeWork();
    if (code == kMacroMissingBytes || code < kMacroEnd || code > 0)
        return code;
    if (wantResult != 0 && m_resultSet)
        return m_result;
    return static_cast<int>(m_dataLen - m_cur.m_rem);
}

// Expects a context filled by CopyFrom. The result starts as the incoming X, so a macro that sets
// no result hands that value back. A refused send, a timeout and a plain end still return the
// result; other codes replace it, and CallMacro puts them into the caller's X.
int VTMacro::NoSetupRun(MacroCode program)
{
    m_program = program;
    m_result = m_regs[kRegX];
    size_t end = 0;
    const int code = ExMidiMacro(0, &end, MacroScratchBuffer());
    if (code == 0 || code == kMacroSendRefused || code == kMacroTimeOut || code == kMacroEnd)
        return m_result;
    return code;
}

// ---- Instrument record ------------------------------------------------------------------------

int VTMacro::SynthGet(SynthField field) const
{
    // Without an instrument record the blank one answers for the channels, the child id and the
    // patch size, and other fields read as 0. A company id and receive flags of 0 thereby switch
    // off the reply checks that depend on them.
    if (m_synth != nullptr)
        return m_host.GetSynthField(m_synth, field);
    switch (field) {
    case SynthField::SysExChannel:
    case SynthField::MidiChannel:
        return m_blank.m_channel;
    case SynthField::ChildId:
        return m_blank.m_childId;
    case SynthField::PatchSize:
        return m_blank.m_patchSize;
    default:
        return 0;
    }
}

void VTMacro::SynthSet(SynthField field, int value)
{
    if (m_synth != nullptr) {
        m_host.SetSynthField(m_synth, field, value);
        return;
    }
    // Without a record just these two fields can be stored, the child id cut to 16 bits; writes to
    // other fields are dropped.
    if (field == SynthField::ChildId)
        m_blank.m_childId = value & 0xFFFF;
    else if (field == SynthField::PatchSize)
        m_blank.m_patchSize = value;
}

// ---- Buffers ----------------------------------------------------------------------------------

BYTE* VTMacro::RegionBase(Region region) const { return region == kDataRegion ? m_data : m_work; }

// A region without memory has size 0, so a cursor left in a freed work buffer is refused by At
// instead of being followed.
uint32_t VTMacro::RegionSize(Region region) const
{
    if (region == kDataRegion)
        return m_data != nullptr ? m_dataLen : 0;
    return m_work != nullptr ? m_workSize : 0;
}

// Turns a position into a pointer if count bytes from there lie inside the region, else gives
// null. Cursors may be moved outside a region, so pointers must be taken here. In a region of 100
// bytes, offset 90 with count 10 passes and with 11 fails; offset 100 with count 0 passes and
// gives the end.
BYTE* VTMacro::At(const Pos& pos, int64_t offset, uint64_t count) const
{
    const int64_t start = pos.m_off + offset;
    const uint64_t size = RegionSize(pos.m_region);
    // The sign test has to come first: after it the cast keeps the value, and once start is known
    // not to exceed size the subtraction cannot wrap.
    if (start < 0 || static_cast<uint64_t>(start) > size || count > size - start)
        return nullptr;
    BYTE* base = RegionBase(pos.m_region);
    return base != nullptr ? base + start : nullptr;
}

// Chooses what editing instructions work on: the loaded string while it is the source, else the
// bytes at the cursor. For the cursor the length reaches to the end of the region, not just m_rem
// bytes. When the result is null the length is 0 if it came from the cursor.
BYTE* VTMacro::Source(uint32_t* length) const
{
    if (StringIsSource()) {
        *length = m_strRem;
        return m_str;
    }
    BYTE* p = At(m_cur, 0, 0);
    *length = p != nullptr ? static_cast<uint32_t>(RegionSize(m_cur.m_region) - m_cur.m_off) : 0;
    return p;
}

// Transmit calls this once a string has been sent in full, so the next send takes its bytes from
// the cursor again.
void VTMacro::DropString()
{
    m_str = nullptr;
    m_strRem = 0;
    m_sendFromData = true;
}

// A borrowed buffer is just forgotten, and an owned one is freed. The fields are cleared either
// way, so a second call does no harm.
void VTMacro::FreeWork()
{
    if (m_ownsWork)
        std::free(m_work);
    m_work = nullptr;
    m_workSize = 0;
    m_ownsWork = false;
}

// Writes the channel into the message in place, so the macro's string or buffer keeps the change.
// A status byte 0x90 on channel 5 becomes 0x95, with the channel taken from the variable block
// when it is long enough. In a SysEx message the byte at m_channelPos is changed instead; position
// 0, the 0xF0 itself, means there is no such byte.
void VTMacro::FillChannel(BYTE* bytes, uint32_t length)
{
    if (length == 0)
        return;
    const BYTE first = bytes[0];
    if (first >= 0x80 && first <= 0xEF) {
        int channel = m_vars.m_count > kVarMidiChannel ? m_vars.m_values[kVarMidiChannel]
                                                       : SynthGet(SynthField::MidiChannel);
        bytes[0] = static_cast<BYTE>((first & 0xF0) | (channel & 0x0F));
    } else if (first == 0xF0 && m_channelPos != 0 && m_channelPos < length) {
        BYTE& target = bytes[m_channelPos];
        // The format is compared as a signed byte, so 0x80 and above count as negative and take
        // the second branch. Above 15 the channel replaces the whole byte; otherwise the upper
        // four bits stay, and 0x10 with channel 3 becomes 0x13.
        if (static_cast<signed char>(SynthGet(SynthField::ChannelFormat)) > 15)
            target = m_channel;
        else
            target = static_cast<BYTE>((target & 0xF0) + m_channel);
    }
}

// ---- Operands ---------------------------------------------------------------------------------

inline int VTMacro::GetSrcVar(Ops& ops)
{
    // The instruction's size was checked before it ran, so the operand is whole; decoded here
    // rather than through ReadVar because every arithmetic instruction passes this way.
    const BYTE first = *ops.m_p++;
    if ((first & 0x80) == 0)
        return first;
    // The first byte holds the low seven bits and the second the bits above them: 0x85 0x01 gives
    // 5 + 128 = 133.
    return (first & 0x7F) | (*ops.m_p++ << 7);
}

// Gives a slot that can be read and written, and does not return null. In float mode it also
// leaves the addresses of the matching float value and flag in members, which the next call
// replaces, so a caller that needs them must copy them first. A bad index sets m_fault and gives
// m_void, a spare slot.
int* VTMacro::MacroLongPtr(int index)
{
    if (index < kRegisterCount) {
        if (m_floatMode) {
            m_lastFloatTarget = &m_regFloat[index];
            m_lastFlagTarget = &m_regFlag[index];
        } else {
            m_lastFlagTarget = nullptr;
        }
        return &m_regs[index];
    }
    const size_t n = static_cast<size_t>(index - kRegisterCount);
    if (m_vars.m_values == nullptr) {
        // No variable block: the variable reads as 0 and takes no writes.
        m_void = 0;
        m_lastFloatTarget = nullptr;
        m_lastFlagTarget = nullptr;
        return &m_void;
    }
    if (n >= kVVarCount || n >= m_vars.m_count) {
        m_fault = kMacroOutOfBounds;
        m_void = 0;
        return &m_void;
    }
    // In float mode the variable block has three parts of kVVarCount entries: integer values,
    // float bits and flags. V3 has its float at kVVarCount + 3 and its flag at 2 * kVVarCount + 3.
    // A block too short for a part gives null there, and the float work is left out.
    if (m_floatMode) {
        const size_t f = kVVarCount + n;
        const size_t g = 2 * kVVarCount + n;
        m_lastFloatTarget = f < m_vars.m_count ? &m_vars.m_values[f] : nullptr;
        m_lastFlagTarget = g < m_vars.m_count ? &m_vars.m_values[g] : nullptr;
    } else {
        m_lastFlagTarget = nullptr;
    }
    return &m_vars.m_values[n];
}

// Reads one long operand and moves past it, resolving registers and variables to their values. The
// operand's float value is left in m_lastOperandFloat, which the next read may replace.
int VTMacro::MacroReadLong(Ops& ops)
{
    const uint32_t raw = ReadLong(ops.m_p);
    ops.m_p += 4;
    if (IsLiteralLong(raw)) {
        m_lastOperandFloat = static_cast<float>(raw);
        return static_cast<int>(raw);
    }
    return ReadReference(raw);
}

int VTMacro::ReadReference(uint32_t raw)
{
    if (IsRegisterLong(raw)) {
        const int index = LongIndex(raw);
        if (index >= kRegisterSlots) {
            m_fault = kMacroOutOfBounds;
            return 0;
        }
        const int value = m_regs[index];
        // Locals have no float value of their own, so their integer is converted.
        m_lastOperandFloat = index < kRegisterCount ? FloatOf(m_regFloat[index])
                                                    : static_cast<float>(value);
        return value;
    }
    if (m_vars.m_values == nullptr) {
        // Without a variable block the four bytes are a value of their own.
        m_lastOperandFloat = static_cast<float>(raw);
        return static_cast<int>(raw);
    }
    const size_t n = static_cast<size_t>(LongIndex(raw));
    if (n >= kVVarCount || n >= m_vars.m_count) {
        m_fault = kMacroOutOfBounds;
        return 0;
    }
    if (m_floatMode && kVVarCount + n < m_vars.m_count)
        m_lastOperandFloat = FloatOf(m_vars.m_values[kVVarCount + n]);
    return m_vars.m_values[n];
}

// Stores into the register or variable that a long operand names; a literal is passed over without
// a fault. The operand must point at the first of its four bytes, so a caller has to keep that
// address before MacroReadLong moves on.
void VTMacro::MacroWriteLong(const BYTE* operand, int value)
{
    const uint32_t raw = ReadLong(operand);
    if (IsRegisterLong(raw)) {
        const int index = LongIndex(raw);
        if (index >= kRegisterSlots)
            m_fault = kMacroOutOfBounds;
        else
            m_regs[index] = value;
    } else if (IsVariableLong(raw) && m_vars.m_values != nullptr) {
        const size_t n = static_cast<size_t>(LongIndex(raw));
        if (n >= kVVarCount || n >= m_vars.m_count)
            m_fault = kMacroOutOfBounds;
        else
            m_vars.m_values[n] = value;
    }
}

// The integer part of "M"; the float values of float mode are Arithmetic's.
inline void VTMacro::IntegerArithmetic(int* target, int operation, int value)
{
    const int a = *target;
    // Adding, subtracting, multiplying and shifting left are done unsigned, because signed
    // overflow is undefined. The result wraps: 2147483647 + 1 gives -2147483648.
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t uv = static_cast<uint32_t>(value);
    switch (operation) {
    case MATH_ADD:
        *target = static_cast<int>(ua + uv);
        break;
    case MATH_SUB:
        *target = static_cast<int>(ua - uv);
        break;
    case MATH_MUL:
        *target = static_cast<int>(ua * uv);
        break;
    case MATH_SET:
        *target = value;
        break;
    // Division by 0 leaves the target as it was, and so does the remainder below.
    case MATH_DIV:
        // -1 negates with wrap-around: INT_MIN / -1 does not fit.
        if (value == -1)
            *target = static_cast<int>(0u - ua);
        else if (value != 0)
            *target = a / value;
        break;
    // The remainder by -1 is 0 for every value, but computing it for INT_MIN is undefined, so it
    // is set directly.
    case MATH_MOD:
        if (value == -1)
            *target = 0;
        else if (value != 0)
            *target = a % value;
        break;
    // Shift counts keep their low five bits, since shifting by 32 or more is undefined: a count of
    // 33 shifts by 1.
    case MATH_SHR:
        *target = a >> (value & 31);
        break;
    case MATH_SHL:
        *target = static_cast<int>(ua << (value & 31));
        break;
    case MATH_OR:
        *target = a | value;
        break;
    case MATH_AND:
        *target = a & value;
        break;
    default:
        break;
    }
}

// Integer "M" instructions from *pc on, as long as they follow one another; the run loop
// counted the first. Outside float mode nothing reads the float values and flags that
// MacroLongPtr and MacroReadLong keep, so registers, variables and literals are read in place.
// None of them calls out or changes float mode, the skip count or the variable block, so the
// step budget lives in a local (the shared one, behind a pointer that any store to a register or
// variable might alias, would be read and written for every instruction) and is written back when
// the run ends, and the variables that can be written in place are counted once. *pc gets the
// first instruction not run. Returns 0, or the code that ends the macro.
int VTMacro::IntegerRun(BYTE* code, size_t length, size_t* pc)
{
    // "M", a one-byte variable, the operation and a long: the form nearly every instruction has.
    constexpr size_t kCommonSize = 7;
    uint64_t steps = *m_stepsLeft;
    BYTE* p = code + *pc;
    const BYTE* const end = code + length;
    int* const vars = m_vars.m_values;
    // With no variable block this is 0, which sends V variables to MacroLongPtr and its spare
    // slot. An index past the end goes there too and gets its fault.
    const size_t varsInPlace = vars != nullptr ? std::min(kVVarCount, m_vars.m_count) : 0;
    int rc = 0;
    for (;;) {
        int index;
        BYTE* operands;  // from the operation on
        size_t size;
        // The length test stands first so that p[1] and p[2] are read only when they exist. A copy
        // is excluded because its size depends on its second variable.
        if (static_cast<size_t>(end - p) >= kCommonSize && p[1] < 0x80 && p[2] != MATH_COPY) {
            // Its size is known by a test rather than computed from its bytes, so the next
            // instruction's decoding does not wait for this one's reads.
            index = p[1];
            operands = p + 2;
            size = kCommonSize;
        } else {
            size = ArithmeticSize(p, static_cast<size_t>(end - p));
            if (size == 0) {
                rc = kMacroEnd;
                break;
            }
            Ops ops{p + 1};
            index = GetSrcVar(ops);
            operands = ops.m_p;
        }
        const int operation = *operands++;
        // For a register this subtraction wraps to a huge number, which does not matter because
        // registers are tested before n is used.
        const size_t n = static_cast<size_t>(index - kRegisterCount);
        int* target;
        if (index < kRegisterCount)
            target = &m_regs[index];
        else if (n < varsInPlace)
            target = &vars[n];
        else if (target = MacroLongPtr(index); m_fault != 0) {
            rc = m_fault;
            break;
        }
        // Only MacroLongPtr and ReadReference set a fault, which ends the run.
        if (operation == MATH_COPY) {
            Ops ops{operands};
            // The source is read before the target is written. The integer value alone is copied.
            const int value = *MacroLongPtr(GetSrcVar(ops));
            if (m_fault != 0) {
                rc = m_fault;
                break;
            }
            *target = value;
        } else {
            const uint32_t raw = ReadLong(operands);
            int value;
            if (IsLiteralLong(raw))
                value = static_cast<int>(raw);
            else if (IsRegisterLong(raw) && LongIndex(raw) < kRegisterSlots)
                value = m_regs[LongIndex(raw)];
            else if (value = ReadReference(raw); m_fault != 0) {
                rc = m_fault;
                break;
            }
            IntegerArithmetic(target, operation, value);
        }
        p += size;
        // The end of the code, another instruction or a spent budget go back to the run loop,
        // which tells them.
        if (p >= end || *p != OP_M || steps == 0)
            break;
        // The run loop paid for the first instruction and this pays for the next. With a budget of
        // 3 and five instructions in a row, three run; the run loop then finds 0 left and ends the
        // macro.
        --steps;
    }
    *m_stepsLeft = steps;
    *pc = static_cast<size_t>(p - code);
    return rc;
}

// ---- Run loop ---------------------------------------------------------------------------------

int VTMacro::ExMidiMacro(size_t start, size_t* end, BYTE* scratch)
{
    // Runs from start until the code ends, a block closes or an instruction gives a nonzero code.
    // Loop calls it again for its body, so it works on members that all nested levels of a context
    // share. *end is set when a block closes, on a break and when a group member ends the run; on
    // other exits it keeps what the caller put there.
    BYTE* const code = m_program.m_code;
    const size_t length = code != nullptr ? m_program.m_length : 0;
    size_t pc = start;
    for (;;) {
        if (pc >= length)
            return kMacroEnd;
        // Without this test a macro with an enormous loop count could hold the program for as long
        // as it liked.
        if (*m_stepsLeft == 0)
            return kMacroBadCommand;
        --*m_stepsLeft;
        const BYTE op = code[pc];
        // The common instruction, arithmetic outside float mode and outside a skipped block,
        // goes first and straight on, with those that follow it.
        if (op == OP_M && !m_floatMode && m_skip == 0) {
            if (const int rc = IntegerRun(code, length, &pc); rc != 0)
                return rc;
            continue;
        }
        // This stands before the skip test, so the end instruction stops the macro even inside a
        // skipped block.
        if (op == OP_END)
            return kMacroEnd;
        size_t size = g_fixedSizes[op];
        if (op == OP_M)
            size = ArithmeticSize(code + pc, length - pc);
        else if (size == 0)
            size = InstructionSize(code + pc, length - pc);
        // Operand readers do not check lengths, so the whole instruction must lie inside the code
        // before one is decoded. A known instruction that is cut short counts as the end of the
        // macro, an unknown byte as a bad command.
        if (size == 0 || size > length - pc)
            return FindOpcode(op) != nullptr ? kMacroEnd : kMacroBadCommand;
        const size_t next = pc + size;
        Ops ops{code + pc + 1};

        // Skipped instructions are measured but not carried out. A failed condition sets the count
        // to 1, an inner conditional raises it to 2, and two OP_IFX bring it back to 0. OP_IFE
        // ends the skip at whatever depth it stands. A skipped block end does not close a loop's
        // body.
        if (m_skip > 0) {
            if (IsConditional(op))
                ++m_skip;
            else if (op == OP_IFX)
                --m_skip;
            else if (op == OP_IFE)
                m_skip = 0;
            pc = next;
            continue;
        }

        int rc = 0;
        switch (op) {
        case OP_T:
        case OP_B:
        case OP_TR: {
            const int count = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // A count of 0 stands for everything left. A negative count becomes a very large
            // unsigned one, such as 4294967295 for -1, and is refused by the bounds test in
            // Transmit.
            rc = Transmit(static_cast<uint32_t>(count), op);
            break;
        }
        case OP_R: {
            const int count = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            rc = Receive(static_cast<uint32_t>(count), false, 0);
            break;
        }
        case OP_RA: {
            const int skip = MacroReadLong(ops);
            const int count = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            rc = Receive(static_cast<uint32_t>(count), true, static_cast<uint32_t>(skip));
            break;
        }
        case OP_C:
            m_channelPos = static_cast<uint32_t>(MacroReadLong(ops));
            break;
        case OP_L: {
            const int count = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            if (count <= 0)
                break;  // the body runs once as ordinary code
            size_t after = next;
            rc = Loop(next, count, &after, scratch);
            if (rc != 0)
                return rc;
            pc = after;
            continue;
        }
        case OP_N:
            // Switches listening on from 0 and off from 1 or 2. While it is nonzero, CheckReply
            // does not compare the company id.
            m_listen = m_listen == 0 ? 1 : 0;
            m_host.SerialMidiInAll(m_listen);
            break;
        case OP_NS:
            m_listen = 2;
            m_host.SerialMidiInAll(m_listen);
            break;
        case OP_D: {
            // The operand counts hundredths of a millisecond: 250000 waits 2500 ms, and values
            // below 100 give 0.
            const int time = MacroReadLong(ops) / 100;
            // Waits past 65,535 ms would wrap as 16-bit values; they are held at the largest.
            const unsigned ms = time <= 0 ? 0u : time > 0xFFFF ? 0xFFFFu : unsigned(time);
            m_host.CreateDelayEvent(SynthGet(SynthField::PortOut), ms);
            break;
        }
        case OP_BLOCK_END:
            *end = next;
            return 0;
        case OP_S: {
            const uint32_t count = InlineCount(ReadLong(ops.m_p));
            // The string stays where it is in the macro's code. The channel written below, and
            // later edits through Source, therefore change the program's own bytes and are still
            // there on the next pass of a loop.
            m_str = ops.m_p + 4;
            m_strRem = count;
            if (count > 0 && m_str[0] >= 0x80 && m_str[0] <= 0xEF)
                m_str[0] = static_cast<BYTE>((m_str[0] & 0xF0) |
                                             (SynthGet(SynthField::MidiChannel) & 0x0F));
            m_sendFromData = false;
            break;
        }
        case OP_A:
            // The string remains loaded: OP_FT still reads it and "GC" still copies into it.
            m_sendFromData = true;
            break;
        case OP_K: {
            const int first = ops.m_p[0];
            const int type = ops.m_p[1];
            ops.m_p += 2;
            const int from = MacroReadLong(ops);
            const int count = MacroReadLong(ops);
            const int store = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // Tested after the operands are read, so a bad index ends the macro even when
            // checksums are switched off.
            if (m_host.GetValue(MacroValue::SkipChecksum) != 0)
                break;
            uint32_t available = 0;
            BYTE* source = Source(&available);
            if (source == nullptr || from < 0 || count < 0 || store < 0)
                return kMacroOutOfBounds;
            // A failure counts as out of bounds for types up to kMacroLastChecksumType. For higher
            // types it is ignored and the macro goes on.
            if (!m_host.Checksum(source, static_cast<int>(available), first, type, from, count,
                                 store) &&
                type <= kMacroLastChecksumType)
                return kMacroOutOfBounds;
            break;
        }
        case OP_FA: {
            const uint32_t count = InlineCount(ReadLong(ops.m_p));
            ops.m_p += 4;
            const int position = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // The position is relative to the cursor and may be negative: -2 with a count of 2
            // replaces the two bytes just before it. A loaded string is not touched.
            BYTE* target = At(m_cur, position, count);
            if (target == nullptr)
                return kMacroOutOfBounds;
            std::memcpy(target, ops.m_p, count);
            break;
        }
        case OP_F: {
            const int value = *MacroLongPtr(GetSrcVar(ops));
            const int position = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            uint32_t available = 0;
            BYTE* source = Source(&available);
            if (source == nullptr || position < 0 || uint32_t(position) >= available)
                return kMacroOutOfBounds;
            source[position] = static_cast<BYTE>(value);
            break;
        }
        case OP_FS: {
            const int value = *MacroLongPtr(GetSrcVar(ops));
            const int position = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            uint32_t available = 0;
            BYTE* source = Source(&available);
            if (source == nullptr || position < 0)
                return kMacroOutOfBounds;
            // Here only a negative position is refused; the available length goes along with the
            // call for the upper end. The value is cut to 16 bits.
            m_host.SetByte(m_synth, source, static_cast<int>(available), position,
                           static_cast<int16_t>(value));
            break;
        }
        case OP_FR:
        case OP_FG: {
            int* target = MacroLongPtr(GetSrcVar(ops));
            const int position = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // OP_FG reads one plain byte and may reach back before the cursor. OP_FR leaves the
            // reading to the host, which gets the instrument and the remaining length, and refuses
            // negative positions.
            if (op == OP_FG) {
                const BYTE* p = At(m_cur, position, 1);
                if (p == nullptr)
                    return kMacroOutOfBounds;
                *target = *p;
                break;
            }
            BYTE* data = At(m_cur, 0, 0);
            if (data == nullptr || position < 0)
                return kMacroOutOfBounds;
            *target = m_host.GetByte(m_synth, data,
                                     static_cast<int>(RegionSize(m_cur.m_region) - m_cur.m_off),
                                     position);
            break;
        }
        // Reads the loaded string even while the data is the source of sends. A position outside
        // it gives 0 and no fault.
        case OP_FT: {
            int* target = MacroLongPtr(GetSrcVar(ops));
            const int position = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            *target = m_str != nullptr && uint32_t(position) < m_strRem ? m_str[position] : 0;
            break;
        }
        case OP_M: {
            int* target = MacroLongPtr(GetSrcVar(ops));
            // Taken now because a later MacroLongPtr call would replace the member. The main loop
            // gets here in float mode alone; integer arithmetic went to IntegerRun.
            int* floatTarget = m_lastFloatTarget;
            const int operation = *ops.m_p++;
            if (operation == MATH_COPY) {
                const int value = *MacroLongPtr(GetSrcVar(ops));
                if (m_fault != 0)
                    return m_fault;
                *target = value;
                break;
            }
            const int value = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            Arithmetic(target, floatTarget, operation, value);
            break;
        }
        case OP_DM:
            m_host.SerialTransmitDelay(static_cast<WORD>(MacroReadLong(ops)));
            break;
        case OP_RB: {
            const uint32_t asked = static_cast<uint32_t>(MacroReadLong(ops));
            if (m_fault != 0)
                return m_fault;
            // A count of 0, one too large for the buffer, or a negative one read as unsigned means
            // the whole buffer.
            const uint32_t count = asked == 0 || asked >= kMacroScratchSize ? kMacroScratchSize
                                                                             : asked;
            rc = m_host.GetDataPort(scratch, count, static_cast<BYTE>(SynthGet(SynthField::PortIn)));
            // The byte count is dropped, because a nonzero code would end the macro. The cursor
            // does not move, as the bytes went to the scratch buffer.
            if (rc >= 0)
                rc = 0;
            break;
        }
        case OP_GROUP18: {
            const int sub = *ops.m_p++;
            const char* layout = GroupMemberOperands(OP_GROUP18, BYTE(sub));
            int v[kMaxOperands] = {};
            for (int i = 0; layout[i] != '\0'; ++i)
                v[i] = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // Members up to 8 work on this context's cursors and buffer and are handled here; the
            // others go to the host operations.
            rc = sub <= 8 ? WorkBuffer(sub, v) : MacroHostOps::Dispatch(*this, OP_GROUP18, sub, v);
            break;
        }
        case OP_RET:
            // Setting the result does not end the macro, and a later one replaces it. The separate
            // flag is needed because 0 is a valid result.
            m_result = *MacroLongPtr(GetSrcVar(ops));
            m_resultSet = true;
            break;
        case OP_DR: {
            const int count = MacroReadLong(ops);
            const int position = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            rc = ConversionRead(count, position);
            break;
        }
        case OP_DS: {
            const int offset = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // The offset counts from the start of the file, as the last argument 0 is FILE_BEGIN.
            // With no file open the instruction does nothing.
            if (HANDLE file = m_host.ConversionFile())
                SetFilePointer(file, offset, nullptr, 0);
            break;
        }
        case OP_IF:
        case OP_IFN:
        case OP_IFL:
        case OP_IFG:
        case OP_IFLQ:
        case OP_IFGQ:
        case OP_IFQ:
        case OP_IFNQ: {
            const int value = *MacroLongPtr(GetSrcVar(ops));
            const int other = op == OP_IFQ || op == OP_IFNQ ? MacroReadLong(ops) : 0;
            if (m_fault != 0)
                return m_fault;
            bool pass = false;
            switch (op) {
            case OP_IF: pass = value != 0; break;
            case OP_IFN: pass = value == 0; break;
            case OP_IFL: pass = value < 0; break;
            case OP_IFG: pass = value > 0; break;
            case OP_IFLQ: pass = value <= 0; break;
            case OP_IFGQ: pass = value >= 0; break;
            case OP_IFQ: pass = value == other; break;
            default: pass = value != other; break;
            }
            // A condition that holds changes nothing, and the block runs as ordinary code. One
            // that fails starts the skip that the top of the loop carries out.
            if (!pass)
                m_skip = 1;
            break;
        }
        case OP_IFE:
            m_skip = 0;
            break;
        case OP_IFX:
            break;  // only counts while instructions are stepped over
        case OP_ND:
        case OP_NI:
            break;
        case OP_MACRO: {
            const int number = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            CallMacro(number);
            break;
        }
        case OP_BREAK:
            *end = next;
            return kMacroBreak;
        case OP_KURZ: {
            KurzweilDump dump;
            dump.m_bank = Source(&dump.m_length);
            dump.m_slotSize = m_regs[kRegY];
            dump.m_received = m_regs[kRegZ];
            dump.m_slots = m_regs[kRegW];
            dump.m_bankNumber = m_regs[kRegX];
            const int v16 = m_vars.m_count > 16 ? m_vars.m_values[16] : 0;
            const int v17 = m_vars.m_count > 17 ? m_vars.m_values[17] : 0;
            // V16 chooses the new layout and brings the short names with it; V17 alone chooses the
            // short names. Variables that the block does not have count as 0.
            dump.m_newLayout = v16 != 0;
            dump.m_shortNames = v16 != 0 || v17 != 0;
            if (dump.m_bank != nullptr)
                RepairKurzweilDump(m_host, m_synth, dump);
            break;
        }
        case OP_RCOMM: {
            // The transfer's address, size, value and direction live in V0 to V3.
            if (m_vars.m_values == nullptr || m_vars.m_count < 4)
                break;
            BYTE* data = At(m_cur, 0, 0);
            if (data == nullptr)
                return kMacroOutOfBounds;
            const uint32_t available = RegionSize(m_cur.m_region) - uint32_t(m_cur.m_off);
            const int* v = m_vars.m_values;
            rc = m_host.MacroRoland(m_synth, data, available, v[3], v[0], v[1], v[2]);
            if (rc < 0)
                return rc;
            // The cursor moves past what was transferred, held to the available bytes so that it
            // stays inside the region. The code is then set to 0, since a positive count would end
            // the macro.
            const uint32_t used = std::min(uint32_t(rc), available);
            m_cur.m_off += used;
            m_cur.m_rem -= used;
            rc = 0;
            break;
        }
        case OP_GROUP40:
            rc = Mathematics(ops);
            break;
        case OP_TRINEFF:
            EffectCheck();
            break;
        case OP_GETPARM:
        case OP_GROUP47:
        case OP_GROUP48:
        case OP_GROUP51:
        case OP_GROUP52:
        case OP_GROUP53:
        case OP_GROUP54:
        case OP_GROUP55:
        case OP_GROUP56:
        case OP_GROUP57:
        case OP_GROUP58: {
            // OP_GETPARM has no member byte. Reading one would take the first byte of its operands
            // and shift the rest.
            const int sub = op == OP_GETPARM ? 0 : *ops.m_p++;
            const char* layout = op == OP_GETPARM ? "LL" : GroupMemberOperands(op, BYTE(sub));
            int v[kMaxOperands] = {};
            for (int i = 0; layout[i] != '\0'; ++i)
                v[i] = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // These three need the cursor or the conversion file together with a register of this
            // context, so they do not go to the host operations.
            if (op == OP_GROUP53 && (sub == 17 || sub == 18 || sub == 69)) {
                RunState53(sub);
                break;
            }
            // A member can end the run with a return value of 0, which alone would mean go on. The
            // flag tells the two apart and must be cleared first, or an earlier member's flag
            // would end this run.
            m_endRun = false;
            rc = MacroHostOps::Dispatch(*this, op, sub, v);
            if (m_endRun) {
                *end = next;
                return rc;
            }
            break;
        }
        case OP_TIMEOUT: {
            const int ms = MacroReadLong(ops);
            if (m_fault != 0)
                return m_fault;
            // Lasts for one receive: Receive sets it back to 0 when the transfer returns.
            m_host.SetValue(MacroValue::ReceiveTimeout, ms);
            break;
        }
        case OP_GROUP50: {
            const int sub = *ops.m_p++;
            if (sub == 0) {
                int* target = MacroLongPtr(GetSrcVar(ops));
                // The index is itself an operand, so a macro can walk through its variables. The
                // mask keeps 0 to 4095, and a long enough block also gives access to its float and
                // flag parts. An index past the block is ignored, without a fault.
                const int index = MacroReadLong(ops) & 0xFFF;
                if (m_fault != 0)
                    return m_fault;
                if (size_t(index) < m_vars.m_count)
                    *target = m_vars.m_values[index];
            } else if (sub == 1) {
                const int index = MacroReadLong(ops) & 0xFFF;
                const int value = *MacroLongPtr(GetSrcVar(ops));
                if (m_fault != 0)
                    return m_fault;
                if (size_t(index) < m_vars.m_count)
                    m_vars.m_values[index] = value;
            }
            break;
        }
        default:
            return kMacroBadCommand;
        }
        // Catches operand faults from the cases that just broke out of the switch. A case that
        // must not act on a bad operand tests m_fault itself before it acts.
        if (m_fault != 0)
            return m_fault;
        if (rc != 0)
            return rc;
        pc = next;
    }
}

// ---- Sending and receiving --------------------------------------------------------------------

int VTMacro::Transmit(uint32_t length, BYTE op)
{
    // OP_B takes its bytes from the cursor even while a string is loaded.
    const bool fromString = op != OP_B && StringIsSource();
    BYTE* bytes = nullptr;
    uint32_t available = 0;
    if (fromString) {
        bytes = m_str;
        available = m_strRem;
    } else {
        bytes = At(m_cur, 0, 0);
        if (bytes == nullptr)
            return kMacroOutOfBounds;
        available = RegionSize(m_cur.m_region) - uint32_t(m_cur.m_off);
    }
    // For the cursor, 0 means the m_rem bytes it has left, which can be fewer than the region
    // still holds.
    if (length == 0)
        length = fromString ? m_strRem : m_cur.m_rem;
    if (length > available)
        return kMacroOutOfBounds;
    FillChannel(bytes, length);
    if (fromString) {
        // The source moves on before the host is called, so a refused send has still used up its
        // bytes.
        m_str += length;
        m_strRem -= length;
    } else {
        m_cur.m_off += length;
        m_cur.m_rem -= length;
    }
    const BYTE port = static_cast<BYTE>(SynthGet(SynthField::PortOut));
    // Leaves the bytes with the host as a pending request and does not send them here, so there is
    // no refusal to report.
    if (op == OP_TR) {
        m_host.SetPendingRequest(bytes, length, port);
    } else if (m_host.SendDataPort(bytes, length, port) == -1) {
        return kMacroSendRefused;
    }
    if (fromString && m_strRem == 0)
        DropString();
    return 0;
}

int VTMacro::Receive(uint32_t length, bool withSkip, uint32_t skip)
{
    if (length == 0)
        length = m_cur.m_rem;
    // The whole length must fit before the host may write, even if fewer bytes arrive.
    BYTE* buffer = At(m_cur, 0, length);
    if (buffer == nullptr)
        return kMacroOutOfBounds;
    m_host.SetValue(MacroValue::NoData, 0);
    m_host.SetValue(MacroValue::ReceiveState, 0);
    if (m_host.GetValue(MacroValue::ReceiveTimeout) == 0) {
        const bool onThread = m_host.GetValue(MacroValue::TransfersOnCallingThread) != 0;
        const bool defaultWait = (SynthGet(SynthField::ReceiveFlags) & 8) != 0;
        if ((!onThread && !m_host.HasTarget(MacroTarget::StatusWindow)) || defaultWait) {
            // Used when the macro set no timeout of its own. A request for 256 bytes waits 128 +
            // 300 = 428 ms, and 1428 ms during auto-detection; transfers on the calling thread get
            // another 100 ms.
            uint32_t ms = length / 2 + kDefaultWaitMs;
            if (m_host.GetValue(MacroValue::AutoDetecting) != 0)
                ms += kAutoDetectExtraMs;
            if (onThread)
                ms += kOnThreadExtraMs;
            m_host.SetValue(MacroValue::ReceiveTimeout, static_cast<int>(ms));
        }
    }
    const BYTE port = static_cast<BYTE>(SynthGet(SynthField::PortIn));
    int count = withSkip ? m_host.GetDataSkipPort(buffer, length, skip, port)
                         : m_host.GetDataPort(buffer, length, port);
    // The receive writes no more than it was given, so a larger count cannot be true.
    if (count > 0 && uint32_t(count) > length)
        count = static_cast<int>(length);
    // V10 gets the count or the error code before the reply is checked, so a macro that manages
    // its own errors can read it there. CheckReply replaces it when a check fails.
    SetResultVar(count);
    m_host.SetValue(MacroValue::ReceiveTimeout, 0);
    // No data is not an error: Y is set to 1, the cursor stays and the macro goes on.
    if (count == kMacroNoData) {
        m_regs[kRegY] = 1;
        m_host.SetValue(MacroValue::NoData, 1);
        return 0;
    }
    if (count < 0)
        // A managed error leaves the cursor where it is.
        return m_manageErrors != 0 ? 0 : count;
    const int rc = CheckReply(buffer, count, length);
    // With managed errors a reply that failed a check still moves the cursor, unlike a receive
    // that failed outright.
    if (rc != 0 && m_manageErrors == 0)
        return rc;
    m_cur.m_off += count;
    m_cur.m_rem -= static_cast<uint32_t>(count);
    return 0;
}

void VTMacro::SetResultVar(int value)
{
    if (m_vars.m_count > kVarResult)
        m_vars.m_values[kVarResult] = value;
}

// Checks a reply by the instrument's receive flags. Flag 4 accepts a different length and leaves
// out the other checks, flag 2 demands that such a length be on the accepted list, and flag 1
// wants 0xF7 at the end. If 100 bytes were asked for and 80 came, flag 2 passes when 80 is listed.
// With managed errors the checks go on after a failure, and the last one decides the code and V10.
int VTMacro::CheckReply(const BYTE* reply, int count, uint32_t asked)
{
    const int flags = SynthGet(SynthField::ReceiveFlags);
    const bool differs = uint32_t(count) != asked;
    if (differs && (flags & 4) != 0)
        return 0;
    int rc = 0;
    if (differs && (flags & 2) != 0) {
        bool accepted = false;
        for (uint32_t size : m_acceptedLengths)
            accepted = accepted || size == uint32_t(count);
        if (!accepted) {
            SetResultVar(kMacroMissingBytes);
            if (m_manageErrors == 0)
                return kMacroMissingBytes;
            rc = kMacroMissingBytes;
        }
    }
    const int company = SynthGet(SynthField::CompanyId) & 0xFF;
    // The count is tested first because a reply of fewer than two bytes has no company byte to
    // compare.
    if (m_listen == 0 && company != 0 && (count < 2 || reply[1] != company)) {
        SetResultVar(kMacroBadCompany);
        if (m_manageErrors == 0)
            return kMacroBadCompany;
        rc = kMacroBadCompany;
    }
    if ((flags & 1) != 0 && (count == 0 || reply[count - 1] != 0xF7)) {
        SetResultVar(kMacroNoF7);
        if (m_manageErrors == 0)
            return kMacroNoF7;
        rc = kMacroNoF7;
    }
    return rc;
}

// ---- Control flow -----------------------------------------------------------------------------

int VTMacro::Loop(size_t body, int count, size_t* next, BYTE* scratch)
{
    // Each level calls ExMidiMacro again on the native stack, so the depth is limited. Called
    // macros count toward the same limit.
    if (m_nesting >= kMacroMaxNesting)
        return kMacroBadCommand;
    ++m_nesting;
    int rc = 0;
    for (int pass = 0; pass < count; ++pass) {
        size_t after = body;
        rc = ExMidiMacro(body, &after, scratch);
        *next = after;
        // A break ends this loop alone; turned into 0, it does not reach an enclosing one.
        if (rc == kMacroBreak) {
            rc = 0;
            break;
        }
        if (rc != 0)
            break;
    }
    --m_nesting;
    return rc;
}

void VTMacro::CallMacro(int number)
{
    // A number outside 0 to 255, or one without code, leaves X and the rest of the context as they
    // were.
    if (number < 0 || number >= 256)
        return;
    const MacroCode code = m_host.EditMacro(number);
    if (code.m_code == nullptr || code.m_length == 0)
        return;
    // Too deep a call is reported in X, and the calling macro goes on.
    if (m_nesting >= kMacroMaxNesting) {
        m_regs[kRegX] = kMacroBadCommand;
        return;
    }
    VTMacro called(m_host);
    called.CopyFrom(*this);
    called.m_macroNumber = number;
    // Must follow CopyFrom, which has just copied the caller's own depth. Of the called context
    // only X comes back by value; changes to shared variables and buffers stay, but the caller's
    // cursor does not move.
    called.m_nesting = m_nesting + 1;
    m_regs[kRegX] = called.NoSetupRun(code);
}

// ---- Arithmetic and mathematics ---------------------------------------------------------------

void VTMacro::Arithmetic(int* target, int* floatTarget, int operation, int value)
{
    // The integer result is computed in float mode too, so both values of a variable are kept.
    // Float mode adds the four basic operations and setting; remainder, shifts and bit operations
    // leave the float value alone.
    IntegerArithmetic(target, operation, value);
    if (!m_floatMode || floatTarget == nullptr)
        return;
    // Left by the MacroReadLong that fetched value, so no other operand may be read between the
    // two.
    const float operand = m_lastOperandFloat;
    switch (operation) {
    case MATH_ADD:
        AddFloat(floatTarget, operand);
        break;
    case MATH_SUB:
        AddFloat(floatTarget, -operand);
        break;
    case MATH_MUL:
        *floatTarget = BitsOf(FloatOf(*floatTarget) * operand);
        break;
    case MATH_SET:
        *floatTarget = BitsOf(operand);
        break;
    case MATH_DIV:
        if (operand != 0)
            *floatTarget = BitsOf(FloatOf(*floatTarget) / operand);
        break;
    default:
        break;
    }
}

int VTMacro::Mathematics(Ops& ops)
{
    const int sub = *ops.m_p++;
    if (sub == 13 || sub == 14) {
        // "INT" and "FLOAT": the variable's float flag, in float mode only.
        MacroLongPtr(GetSrcVar(ops));
        if (m_fault != 0)
            return m_fault;
        // Outside float mode the instruction has no effect, and a variable whose flag lies past
        // the block is passed over.
        if (m_floatMode && m_lastFlagTarget != nullptr)
            *m_lastFlagTarget = sub == 14 ? 1 : 0;
        return 0;
    }
    const char* layout = GroupMemberOperands(OP_GROUP40, BYTE(sub));
    const BYTE* firstOperand = ops.m_p;
    int v[kMaxOperands] = {};
    float f[2] = {};
    for (int i = 0; layout[i] != '\0'; ++i) {
        v[i] = MacroReadLong(ops);
        // Taken right after each read, because the next one replaces it. The mask keeps the index
        // inside the two entries for members with more operands.
        f[i & 1] = m_lastOperandFloat;
    }
    if (m_fault != 0)
        return m_fault;
    if (sub >= 24)
        return MacroHostOps::Dispatch(*this, OP_GROUP40, sub, v);

    // The integer operands are computed as doubles, with angles in radians, and the result goes to
    // X without its fraction. The square root of 10 puts 3 into X, and in float mode about 3.1623
    // into its float value.
    const double a = v[0];
    const double b = v[1];
    float fa = f[0];
    const float fb = f[1];
    double result = 0;
    float floatResult = 0;
    switch (sub) {
    case 0: result = std::fabs(a); floatResult = std::fabs(fa); break;
    case 1: result = std::min(a, b); floatResult = std::min(fa, fb); break;
    case 2: result = std::max(a, b); floatResult = std::max(fa, fb); break;
    case 3: result = std::sin(a); floatResult = std::sin(fa); break;
    case 4: result = std::cos(a); floatResult = std::cos(fa); break;
    case 5: result = std::tan(a); floatResult = std::tan(fa); break;
    case 6:
    case 7: {
        // Outside -1 to 1 the arc sine and arc cosine are not defined and would give NaN.
        const double c = std::clamp(a, -1.0, 1.0);
        fa = std::clamp(fa, -1.0f, 1.0f);
        result = sub == 6 ? std::asin(c) : std::acos(c);
        floatResult = sub == 6 ? std::asin(fa) : std::acos(fa);
        break;
    }
    case 8: result = std::atan(a); floatResult = std::atan(fa); break;
    case 9: result = std::atan2(a, b); floatResult = std::atan2(fa, fb); break;
    case 10: result = std::sinh(a); floatResult = std::sinh(fa); break;
    case 11: result = std::cosh(a); floatResult = std::cosh(fa); break;
    case 12: result = std::tanh(a); floatResult = std::tanh(fa); break;
    case 15: result = std::pow(a, b); floatResult = std::pow(fa, fb); break;
    case 16: result = std::sqrt(a); floatResult = std::sqrt(fa); break;
    case 17: {
        // 32-bit wrap-around: from 34! on the product is 0, so the loop stops there.
        uint32_t product = 1;
        for (int i = 2; i <= v[0] && product != 0; ++i)
            product *= uint32_t(i);
        // 5 gives 120, while 13! no longer fits 32 bits and leaves 1932053504. The float product
        // below goes on until it becomes infinite at 35!.
        result = v[0] < 2 ? a : static_cast<int>(product);
        float fp = 1;
        for (int i = 2; i <= fa && std::isfinite(fp); ++i)
            fp *= float(i);
        floatResult = fa < 2 ? fa : fp;
        break;
    }
    case 18: result = std::exp(a); floatResult = std::exp(fa); break;
    // Inputs without a logarithm are replaced by 0.001, which avoids minus infinity and NaN. For
    // an integer, below 1 means 0 or negative.
    case 19: result = std::log10(a < 1 ? 0.001 : a); floatResult = std::log10(fa <= 0 ? 0.001f : fa); break;
    case 20: result = std::log(a < 1 ? 0.001 : a); floatResult = std::log(fa <= 0 ? 0.001f : fa); break;
    case 21: {
        const double fraction = std::rand() / 2147483647.0;
        result = a * fraction;
        floatResult = fa * static_cast<float>(fraction);
        break;
    }
    case 22:
        // Raises the operand to the tenth power: 8 gives 1073741824, while 9 is too large for an
        // int and ToInt holds it at 2147483647.
        result = std::pow(a < 1 ? 0.001 : a, 10.0);
        floatResult = std::pow(fa < 1 ? 0.001f : fa, 10.0f);
        break;
    case 23:
        // The complement goes back into the operand itself and not into X, which is why the
        // operand's address was kept above.
        MacroWriteLong(firstOperand, ~v[0]);
        return m_fault;
    default:
        return 0;
    }
    m_regs[kRegX] = ToInt(result);
    if (m_floatMode)
        m_regFloat[kRegX] = BitsOf(floatResult);
    return 0;
}

// ---- Work buffer, conversion file, group 53 run state -----------------------------------------

int VTMacro::WorkBuffer(int sub, const int* v)
{
    switch (sub) {
    // The old buffer goes first, so a failed request leaves none. The new one is zero-filled. A
    // size of 0 still asks for one byte, so that null means failure. The cursor stays where it is
    // until "GN" or "GR" moves it.
    case 0: {  // "GA"
        FreeWork();
        const uint32_t size = static_cast<uint32_t>(v[0]);
        if (size > kMacroMaxWorkBuffer)
            return kMacroNoMemory;
        m_work = static_cast<BYTE*>(std::calloc(size != 0 ? size : 1, 1));
        if (m_work == nullptr)
            return kMacroNoMemory;
        m_workSize = size;
        m_ownsWork = true;
        m_workPos = Pos{kWorkRegion, 0, size};
        return 0;
    }
    case 1:  // "GF"
        FreeWork();
        return 0;
    // "GN" and "GO" are a pair: the first remembers the current cursor and moves to the work
    // position, the second remembers the work position and goes back. Without a buffer "GN" does
    // nothing.
    case 2:  // "GN"
        if (m_work != nullptr) {
            m_savedPos = m_cur;
            m_cur = m_workPos;
        }
        return 0;
    case 3:  // "GO"
        m_workPos = m_cur;
        m_cur = m_savedPos;
        return 0;
    case 5:  // "GR"
        if (m_work != nullptr)
            m_cur = Pos{kWorkRegion, 0, m_workSize};
        return 0;
    // Sets the cursor without a bounds test; At checks it when it is next used. With a buffer v[0]
    // counts from the remembered work position, without one from the start of the data.
    case 6:  // "GP"
        if (m_work != nullptr)
            m_cur = Pos{m_workPos.m_region, m_workPos.m_off + v[0], m_workPos.m_rem - 1};
        else
            m_cur = Pos{kDataRegion, v[0], m_dataLen - static_cast<uint32_t>(v[0])};
        return 0;
    case 4: {  // "GC": the regions may overlap
        const int from = v[0];
        const int to = v[1];
        const int count = v[2];
        // Must come before the casts below, which would turn a negative count into a huge one.
        if (count < 0)
            return kMacroOutOfBounds;
        const BYTE* source = At(m_savedPos, from, uint32_t(count));
        BYTE* target = nullptr;
        // A loaded string is the target ahead of the cursor. The source is the position "GN"
        // saved, so after "GN" with no string loaded, operands 0, 0 and 32 copy 32 bytes from
        // there to the work position.
        if (m_str != nullptr)
            target = to >= 0 && uint64_t(to) + uint64_t(count) <= m_strRem ? m_str + to : nullptr;
        else
            target = At(m_cur, to, uint32_t(count));
        if (source == nullptr || target == nullptr)
            return kMacroOutOfBounds;
        std::memmove(target, source, size_t(count));
        return 0;
    }
    case 7: {  // "GM"
        uint32_t available = 0;
        const BYTE* source = Source(&available);
        if (source == nullptr || available == 0 || source[0] != 0xF0) {
            m_regs[kRegX] = 0;
            return 0;
        }
        const int before = m_regs[kRegX];
        // X is both input and result. Above 30 it limits the search; other values search all that
        // is available. The answer is the message length with its 0xF7: F0 41 10 F7 gives 4.
        const bool limited = before > 30;
        const uint32_t limit = limited ? std::min(uint32_t(before), available) : available;
        for (uint32_t i = 0; i < limit; ++i) {
            if (source[i] == 0xF7) {
                m_regs[kRegX] = static_cast<int>(i + 1);
                return 0;
            }
        }
        // No end within reach: a limited search answers its limit, an open one no message.
        m_regs[kRegX] = limited ? before : 0;
        return 0;
    }
    case 8: {  // "GW"
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%+d", v[0]);
        const int position = static_cast<int16_t>(v[1]);
        uint32_t available = 0;
        BYTE* source = Source(&available);
        // Room for the digits, a zero byte and the closing 0xF7. The value 5 is written as "+5",
        // so four bytes are needed. The sign is written for positive numbers too.
        const uint64_t needed = uint64_t(length) + 2;
        if (source == nullptr || position < 0 || uint64_t(position) + needed > available)
            return kMacroOutOfBounds;
        std::memcpy(source + position, text, size_t(length) + 1);
        source[position + length + 1] = 0xF7;
        return 0;
    }
    default:
        return 0;
    }
}

int VTMacro::ConversionRead(int count, int position)
{
    HANDLE file = m_host.ConversionFile();
    if (file == nullptr)
        return 0;
    if (count < 0)
        return kMacroOutOfBounds;
    BYTE* target = At(m_cur, position, uint32_t(count));
    // Tested before the read, so the file position does not move when the target does not fit.
    if (target == nullptr)
        return kMacroOutOfBounds;
    DWORD done = 0;
    // A short read is not reported: bytes past the end of the file keep their old values in the
    // buffer. The cursor does not move.
    ReadFile(file, target, DWORD(count), &done, nullptr);
    return 0;
}

void VTMacro::RunState53(int sub)
{
    if (sub == 17) {  // "GPINC"
        // Offset and remainder move in opposite directions, so their sum stays the same: 10 and 90
        // become 11 and 89. The cursor may leave the region here, and At refuses it on its next
        // use.
        ++m_cur.m_off;
        --m_cur.m_rem;
    } else if (sub == 18) {  // "GPDEC"
        --m_cur.m_off;
        ++m_cur.m_rem;
    } else {  // "FCFileSize"
        HANDLE file = m_host.ConversionFile();
        m_regs[kRegX] = file != nullptr ? static_cast<int>(GetFileSize(file, nullptr)) : 0;
    }
}

// ---- Effect chain -----------------------------------------------------------------------------

void VTMacro::EffectCheck()
{
    // Checks a chain of X entries and answers in X: 1 when it is acceptable, 0 when not. An empty
    // chain is acceptable.
    const int n = std::min(m_regs[kRegX], kMaxChainEntries);
    if (n <= 0) {
        m_regs[kRegX] = 1;
        return;
    }
    uint32_t available = 0;
    const BYTE* source = Source(&available);
    int values[kMaxChainEntries] = {};
    for (int i = 0; i < n; ++i) {
        // Z and W add up to the first entry and Y is the distance between entries: 100, 4 and 2
        // read positions 104, 106, 108. The sum is formed in 64 bits so that large registers
        // cannot overflow before the range test.
        const int64_t position = int64_t(m_regs[kRegZ]) + m_regs[kRegW] + int64_t(i) * m_regs[kRegY];
        values[i] = source != nullptr && position >= 0 && position <= INT32_MAX
                        ? m_host.GetByte(m_synth, source, int(available), int(position))
                        : 0;
    }
    // Sixteen entries name three kinds; other chains four, and references start one later.
    const int kinds = n == 16 ? 3 : 4;
    int sum = 0;
    // Kinds 1 to 4 weigh 1, 2, 4 and 8, and the total may be at most 8. Kinds 1, 2 and 3 together
    // give 7 and pass; kind 4 passes alone, but with kind 1 it gives 9 and fails.
    for (int i = 0; i < n; ++i)
        if (values[i] >= 1 && values[i] <= kinds)
            sum += 1 << (values[i] - 1);
    if (sum > 8) {
        m_regs[kRegX] = 0;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Values above the kinds refer to entries from 0 on: in a chain of 8, value 7 means entry
        // 7 - 5 = 2. An entry that is referred to must not be a reference itself. The value is
        // tested before ref is used as an index, so ref cannot be negative there.
        const int ref = values[i] - (kinds + 1);
        if (values[i] > kinds && ref < n && values[ref] > kinds) {
            m_regs[kRegX] = 0;
            return;
        }
    }
    m_regs[kRegX] = 1;
}
