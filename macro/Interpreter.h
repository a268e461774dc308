// VTMacro: the context and run loop of one macro run: sends and receives through the host,
// conditionals by skip counting, loops, called macros, arithmetic and the work buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "macro/MacroHost.h"

// Result codes of a run. -1 and the receive codes come from the transport.
constexpr int kMacroSendRefused = -1;
constexpr int kMacroTimeOut = -2;
constexpr int kMacroMissingBytes = -3;
constexpr int kMacroEnd = -4;          // the end byte, or byte code that stops mid-instruction
constexpr int kMacroBadCommand = -5;   // an invalid opcode, a step or nesting limit reached
constexpr int kMacroNoF7 = -6;
constexpr int kMacroBadCompany = -7;
constexpr int kMacroOutOfBounds = -13; // an offset, index or length outside its buffer
constexpr int kMacroNoMemory = -15;    // the work buffer could not be allocated
constexpr int kMacroNoData = -19;      // nothing arrived; handled inside the receive
constexpr int kMacroBreak = -99;

// The text for a result code c is entry 10 - c; entries 0 and 1 are the direction titles.
constexpr int kMacroErrorTextCount = 26;
extern const char* const kMacroErrorTexts[kMacroErrorTextCount];
// The text of code c (-1 to -15), else null.
const char* MacroErrorText(int code);

// The editor's variable block: integer values V0 to V4095, then their float values, then their
// float flags, as 32-bit entries. Runs of the data-file transfer get the first two arrays only.
constexpr size_t kVVarCount = 4096;
constexpr size_t kVVarBlockEntries = 3 * kVVarCount;
struct MacroVars {
    int* m_values = nullptr;
    size_t m_count = 0;  // entries of m_values that may be used
};

// Deepest nesting of loop passes and called macros; deeper byte code ends with -5 rather than
// exhausting the thread's stack.
constexpr int kMacroMaxNesting = 64;
// Largest work buffer "GA" allocates; larger asks end the run with -15.
constexpr uint32_t kMacroMaxWorkBuffer = 16u << 20;
// Size of the process-wide scratch buffer that "RB" fills and "RBR" reads.
constexpr unsigned kMacroScratchSize = 512;
BYTE* MacroScratchBuffer();

class VTMacro {
public:
    explicit VTMacro(MacroHost& host);
    ~VTMacro();
    VTMacro(const VTMacro&) = delete;
    VTMacro& operator=(const VTMacro&) = delete;

    // Runs program over buffer. xValue, the SysEx channel and the device identifier become X, Y
    // and Z when fromSynth is set. Returns an error code, else the "RET" value when wantResult
    // is set and one was stored, else the data bytes consumed. stepLimit, when not 0, ends the
    // run with -5 after that many instructions (the interpreter itself sets no bound).
    int Run(Synth* synth, MacroCode program, BYTE* buffer, unsigned length, unsigned char spare,
            int xValue, unsigned char wantResult, MacroVars variables, bool fromSynth,
            uint64_t stepLimit = 0);
    // Runs a called macro on a context prepared by CopyFrom.
    int NoSetupRun(MacroCode program);
    void CopyFrom(const VTMacro& from);

    // Preparation by the entry points.
    void SetRegisters(int w, int x, int y, int z);
    void SetFloatMode(bool on) { m_floatMode = on; }
    // The channel of the zero instrument record that runs without a Synth use.
    void SetBlankSynthChannel(BYTE channel) { m_blank.m_channel = channel; }

    int Register(int index) const { return m_regs[index]; }  // 0..3 W X Y Z, 4..259 locals
    float RegisterFloat(int index) const;

private:
    friend class MacroHostOps;

    enum Region : BYTE { kDataRegion, kWorkRegion };
    // A place in the data or the work buffer; off may lie outside it, every access is checked.
    struct Pos {
        Region m_region = kDataRegion;
        int64_t m_off = 0;
        uint32_t m_rem = 0;  // the remaining count the byte code sees
    };
    // Fields of the zero record used when there is no Synth.
    struct Blank {
        BYTE m_channel = 0;
        int m_childId = 0;
        int m_patchSize = 0;
    };
    // Where one instruction's operands are read; the instruction's size was checked first.
    struct Ops {
        BYTE* m_p;
    };

    // Run loop and instructions (Interpreter.cpp).
    int ExMidiMacro(size_t start, size_t* end, BYTE* scratch);
    int Transmit(uint32_t length, BYTE op);
    int Receive(uint32_t length, bool withSkip, uint32_t skip);
    int CheckReply(const BYTE* reply, int count, uint32_t asked);
    void SetResultVar(int value);
    int Loop(size_t body, int count, size_t* next, BYTE* scratch);
    void CallMacro(int number);
    void Arithmetic(int* target, int* floatTarget, int operation, int value);
    void IntegerArithmetic(int* target, int operation, int value);
    int IntegerRun(BYTE* code, size_t length, size_t* pc);
    int Mathematics(Ops& ops);
    int WorkBuffer(int sub, const int* v);
    int ConversionRead(int count, int position);
    void RunState53(int sub);
    void EffectCheck();

    // Operands. A bad index sets m_fault, which ends the run before the instruction acts.
    int MacroReadLong(Ops& ops);
    int ReadReference(uint32_t raw);  // a register or V reference; literals are read inline
    int* MacroLongPtr(int index);
    void MacroWriteLong(const BYTE* operand, int value);
    static int GetSrcVar(Ops& ops);

    // Buffers.
    BYTE* RegionBase(Region region) const;
    uint32_t RegionSize(Region region) const;
    // count bytes at offset from pos, or null when any lies outside its buffer.
    BYTE* At(const Pos& pos, int64_t offset, uint64_t count) const;
    // The current send source: the inline string while one is active and the data buffer is
    // not chosen, else the data cursor. *length gets the bytes that lie from the pointer on.
    BYTE* Source(uint32_t* length) const;
    bool StringIsSource() const { return m_str != nullptr && !m_sendFromData; }
    void DropString();
    void FillChannel(BYTE* bytes, uint32_t length);
    void FreeWork();

    // The instrument record (the zero record when there is none).
    int SynthGet(SynthField field) const;
    void SynthSet(SynthField field, int value);

    MacroHost& m_host;

    Pos m_cur;                   // data cursor and data remaining
    BYTE* m_str = nullptr;       // inline string cursor (program bytes), null when none
    uint32_t m_strRem = 0;
    BYTE* m_work = nullptr;      // work buffer ("GA")
    uint32_t m_workSize = 0;
    bool m_ownsWork = false;     // false in a called macro that sees its caller's buffer
    int m_regs[260] = {};        // W X Y Z, then the 256 locals
    int m_regFloat[4] = {};      // float bits of the registers
    int m_regFlag[4] = {};
    MacroVars m_vars;
    BYTE m_channel = 0;
    bool m_sendFromData = true;
    BYTE* m_data = nullptr;      // the caller's buffer
    uint32_t m_dataLen = 0;
    Pos m_workPos;
    Pos m_savedPos;
    Synth* m_synth = nullptr;
    Blank m_blank;
    int m_result = 0;
    bool m_resultSet = false;
    int m_skip = 0;
    uint32_t m_channelPos = 0;
    BYTE m_listen = 0;
    bool m_floatMode = false;
    int* m_lastFloatTarget = nullptr;  // float bits of the variable evaluated last
    float m_lastOperandFloat = 0;
    int* m_lastFlagTarget = nullptr;
    int m_manageErrors = 0;
    int m_macroNumber = -1;
    std::vector<uint32_t> m_acceptedLengths;
    bool m_waitingForAck = false;

    MacroCode m_program;
    int m_nesting = 0;
    uint64_t m_stepStore = 0;
    uint64_t* m_stepsLeft = &m_stepStore;  // shared with the called macros of a run
    int m_void = 0;   // the slot of a V-variable in a run without a variable block
    int m_fault = 0;  // an operand outside its buffer: ends the run with this code
    bool m_endRun = false;  // set by a host operation whose answer ends the run
};
