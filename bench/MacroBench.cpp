// A macro of 10,000,000 arithmetic instructions against the same loop in C++ (target: within
// 20x of it).
#include <benchmark/benchmark.h>

#include <vector>

#include "macro/ByteCode.h"
#include "macro/Interpreter.h"
#include "macro/MacroHost.h"

namespace {

// Assembles a small bytecode loop by hand, runs it through VTMacro, and times it against a C++
// loop that takes the same ten steps in the same order. LoopProgram emits the bytes with Long and
// Arithmetic; MacroArithmetic hands them to Run with a NullHost behind the interpreter.
// CppArithmetic mirrors the program step by step, so a change to one loop, or to its start values,
// has to be made in the other too. Both report the same number of items per iteration, which makes
// their rates directly comparable.
constexpr uint32_t kPasses = 1000000;
// Must equal the number of Arithmetic calls in LoopProgram, because both item counts are
// multiplied by it. The loop opcode and the two closing opcodes are not counted.
constexpr int kInstructionsPerPass = 10;

// A host with nothing behind it: arithmetic asks it for nothing.
class NullHost : public MacroHost {
public:
    int GetSynthField(const Synth*, SynthField) override { return 0; }
    void SetSynthField(Synth*, SynthField, int) override {}
    std::string GetSynthText(const Synth*, SynthText) override { return {}; }
    int GetByte(const Synth*, const BYTE*, int, int) override { return 0; }
    void SetByte(const Synth*, BYTE*, int, int, int) override {}
    int Checksum(BYTE*, int, int, int, int, int, int) override { return 0; }
    int SendDataPort(const BYTE*, unsigned, BYTE) override { return 0; }
    int GetDataPort(BYTE*, unsigned, BYTE) override { return -19; }
    int GetDataSkipPort(BYTE*, unsigned, unsigned, BYTE) override { return -19; }
    void SetPendingRequest(const BYTE*, unsigned, BYTE) override {}
    int MacroRoland(Synth*, BYTE*, unsigned, int, int, int, int) override { return 0; }
    void SerialMidiInAll(int) override {}
    void SerialTransmitDelay(int) override {}
    void CreateDelayEvent(int, unsigned) override {}
    void WaitForAck(int, int, const BYTE*, unsigned, int) override {}
    void SetSysExPattern(SysExPattern, const BYTE*, unsigned, int) override {}
    int PortCall(MacroPortCall, int, int) override { return 0; }
    int GetValue(MacroValue) override { return 0; }
    void SetValue(MacroValue, int) override {}
    int Setting(MacroSetting, int) override { return 0; }
    int GetBasicsVar(int) override { return 0; }
    void SetBasicsVar(int, int) override {}
    MacroCode EditMacro(int) override { return {}; }
    HANDLE ConversionFile() override { return nullptr; }
    Event* EventListHead() override { return nullptr; }
    void DisplayMessage(const char*) override {}
    bool HasTarget(MacroTarget) override { return false; }
    LRESULT SendTo(MacroTarget, UINT, WPARAM, LPARAM) override { return 0; }
    bool PostTo(MacroTarget, UINT, WPARAM, LPARAM, HsPostRelease) override { return false; }
    LRESULT SendToObject(LRESULT, bool, UINT, WPARAM, LPARAM) override { return 0; }
    int DocumentType(LRESULT) override { return 0; }
    int DocumentInstrumentId() override { return -1; }
    void Sleep(unsigned) override {}
    bool HasWaitEvent() override { return false; }
    void ResetWaitEvent() override {}
    bool WaitForWaitEvent(unsigned) override { return false; }
    // Writes all three results, so a caller that reads them gets zeros and not uninitialised
    // memory.
    void OsVersion(int* major, int* minor, int* build) override { *major = *minor = *build = 0; }
    // Hands back the caller's own value argument, as though no preference were stored.
    int PreferencesInt(const char*, const char*, int value) override { return value; }
    std::string PreferencesString(const char*, const char*) override { return {}; }
    void OpenUrl(const char*) override {}
    void RequestQuit() override {}
};

// Appends the value high byte first: the shift goes 24, 16, 8, 0, so kPasses (0x000F4240) becomes
// 00 0F 42 40.
void Long(std::vector<BYTE>& code, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        code.push_back(BYTE(value >> shift));
}

// "M" on a register or a variable with a literal or a register operand.
void Arithmetic(std::vector<BYTE>& code, int variable, BYTE operation, uint32_t operand)
{
    // An instruction takes seven bytes: opcode, variable index, operation and a four-byte operand.
    // A register operand fills the same four bytes, in the form RegisterLong gives it.
    code.push_back(macro::OP_M);
    code.push_back(BYTE(variable));
    code.push_back(operation);
    Long(code, operand);
}

// L kPasses { ten arithmetic instructions } END
std::vector<BYTE> LoopProgram()
{
    using namespace macro;
    std::vector<BYTE> code;
    code.push_back(OP_L);
    Long(code, kPasses);
    Arithmetic(code, 1, MATH_ADD, 3);                 // X += 3
    Arithmetic(code, 2, MATH_ADD, RegisterLong(1));   // Y += X
    Arithmetic(code, 3, MATH_MUL, 3);                 // Z *= 3
    // The mask keeps Z below 65,536, so the next pass's product is at most 65,535 * 3 = 196,605.
    Arithmetic(code, 3, MATH_AND, 0xFFFF);            // Z &= 0xFFFF
    Arithmetic(code, 4, MATH_ADD, RegisterLong(3));   // V0 += Z
    Arithmetic(code, 0, MATH_SUB, 1);                 // W -= 1
    Arithmetic(code, 5, MATH_SET, RegisterLong(2));   // V1 = Y
    Arithmetic(code, 5, MATH_SHR, 2);                 // V1 >>= 2
    Arithmetic(code, 1, MATH_OR, 1);                  // X |= 1
    Arithmetic(code, 2, MATH_MOD, 1000003);           // Y %= 1000003
    // Closes the body opened by OP_L, and OP_END then ends the program, which comes to 5 + 10 * 7
    // + 2 = 77 bytes.
    code.push_back(OP_BLOCK_END);
    code.push_back(OP_END);
    return code;
}

void MacroArithmetic(benchmark::State& state)
{
    NullHost host;
    std::vector<BYTE> program = LoopProgram();
    // Made once and not cleared between iterations, whereas the registers are set afresh before
    // each run.
    std::vector<int> vars(kVVarBlockEntries, 0);
    BYTE data[16] = {};
    for (auto _ : state) {
        VTMacro macro(host);
        // The same start as w, x, y and z in CppArithmetic: 0, 1, 0, 1.
        macro.SetRegisters(0, 1, 0, 1);
        macro.Run(nullptr, MacroCode{program.data(), program.size()}, data, sizeof data, 0, 0, 0,
                  MacroVars{vars.data(), vars.size()}, false);
        benchmark::DoNotOptimize(macro.Register(2));
        benchmark::DoNotOptimize(vars[0]);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPasses) * kInstructionsPerPass);
}

void CppArithmetic(benchmark::State& state)
{
    for (auto _ : state) {
        // After the first pass x is 5, y 4, z 3, v0 3, w -1 and v1 1; after the second x is 9, y
        // 12, z 9, v0 12, w -2 and v1 3.
        int w = 0, x = 1, y = 0, z = 1, v0 = 0, v1 = 0;
        for (uint32_t pass = 0; pass < kPasses; ++pass) {
            x += 3;
            // x gains 4 per pass (3 here, 1 from the OR), so it is at most 4,000,000 at this
            // point. With y below 1,000,003 from the last remainder, the sum fits an int.
            y += x;
            z = int(uint32_t(z) * 3u);
            z &= 0xFFFF;
            v0 = int(uint32_t(v0) + uint32_t(z));  // wraps, as the macro's addition does
            w -= 1;
            v1 = y;
            v1 >>= 2;
            x |= 1;
            y %= 1000003;
            // Keeps each pass's values, as the macro's registers and variables are kept.
            benchmark::DoNotOptimize(v0);
            benchmark::DoNotOptimize(v1);
            benchmark::DoNotOptimize(w);
        }
        // y takes in x on each pass, so keeping y keeps the work on x as well; z is kept in the
        // same way through v0.
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPasses) * kInstructionsPerPass);
}

}  // namespace

BENCHMARK(MacroArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(CppArithmetic)->Unit(benchmark::kMillisecond);
