// FakeMacroHost: a macro host that records what a run sends, asks and sets, and answers
// receives and messages from a script. Shared by the macro tests and the interpreter fuzzer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "macro/EntryPoints.h"
#include "macro/Interpreter.h"
#include "macro/MacroHost.h"

namespace tvtest {

using Bytes = std::vector<BYTE>;

// The instrument record as the fake sees it: one int per field, the texts, nothing else.
struct FakeSynth {
    std::array<int, 14> m_fields{};
    std::string m_make;
    std::string m_model;

    int& operator[](SynthField field) { return m_fields[static_cast<size_t>(field)]; }
    Synth* AsSynth() { return reinterpret_cast<Synth*>(this); }
};

struct SentBytes {
    Bytes m_bytes;
    int m_port;
};

// One scripted receive: the bytes that arrive and the count reported (by default their size).
struct Reply {
    Bytes m_bytes;
    int m_result;
    explicit Reply(Bytes bytes) : m_bytes(std::move(bytes)), m_result(int(m_bytes.size())) {}
    Reply(Bytes bytes, int result) : m_bytes(std::move(bytes)), m_result(result) {}
    static Reply Code(int result) { return Reply({}, result); }
};

struct ReceiveCall {
    unsigned m_length;
    unsigned m_skip;
    int m_port;
    int m_timeout;  // the services object's receive time-out when the receive ran
};

struct MessageCall {
    MacroTarget m_target;
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    Bytes m_record;  // a copy of the record for message 0x8000, as sent
    bool m_posted = false;
    LRESULT m_object = 0;  // SendToObject: the window or document
    bool m_toObject = false;
};

struct PortCallRecord {
    MacroPortCall m_call;
    int m_a;
    int m_b;
};

class FakeMacroHost : public MacroHost {
public:
    // ---- Script and record ---------------------------------------------------------------------
    std::deque<Reply> m_replies;          // receives take them in order; none left: -19
    std::vector<SentBytes> m_sent;
    std::vector<ReceiveCall> m_receives;
    Bytes m_pendingRequest;
    int m_pendingPort = -1;
    std::vector<int> m_listenModes;       // SerialMidiInAll
    std::vector<int> m_transmitDelays;    // SerialTransmitDelay
    int m_sendResult = 0;                 // SendDataPort's answer

    int m_rolandResult = 0;
    std::vector<std::array<int, 4>> m_rolandCalls;  // address, size, value, receive

    std::set<MacroTarget> m_targets;      // the targets that exist
    std::vector<MessageCall> m_messages;
    // Answers SendTo and SendToObject; may change the record or buffer lParam points to.
    std::function<LRESULT(const MessageCall&, LPARAM)> m_onSend;
    std::map<UINT, LRESULT> m_answers;    // by message (by record code for 0x8000)
    std::deque<bool> m_postResults;       // PostTo's answers in order; none left: true
    std::vector<std::array<int, 5>> m_postedBlocks;  // the blocks of 33205 and 33180
    std::vector<std::string> m_statusTexts;          // texts posted with 32967
    std::map<LRESULT, int> m_documentTypes;
    int m_documentInstrument = -1;

    std::map<MacroValue, int> m_values;
    std::map<MacroSetting, int> m_settings;
    std::array<int, 256> m_basicsVars{};
    std::vector<PortCallRecord> m_portCalls;
    std::map<MacroPortCall, int> m_portAnswers;
    std::vector<std::vector<int>> m_acks;  // out, in, value, then the pattern bytes

    Bytes m_accept;
    Bytes m_end;
    std::vector<Bytes> m_declines;
    Bytes m_cancel;
    int m_cancelSets = 0;

    std::map<int, Bytes> m_macros;        // the editor's macro table
    HANDLE m_convFile = nullptr;
    Event* m_events = nullptr;
    std::vector<std::string> m_displayed;  // DisplayMessage texts
    std::vector<unsigned> m_sleeps;

    bool m_hasWaitEvent = false;
    bool m_waitSignals = true;
    int m_waitResets = 0;
    std::vector<unsigned> m_waits;

    std::array<int, 3> m_osVersion{};
    std::map<std::string, int> m_prefInts;        // "section/key"
    std::map<std::string, std::string> m_prefTexts;
    std::vector<std::string> m_openedUrls;
    int m_quitRequests = 0;

    // The calls of one message number, in order.
    std::vector<MessageCall> Calls(UINT message) const;
    // Forgets the recorded sends, receives, messages and port calls.
    void ClearRecords();

    // ---- MacroHost -------------------------------------------------------------------------------
    int GetSynthField(const Synth* synth, SynthField field) override;
    void SetSynthField(Synth* synth, SynthField field, int value) override;
    std::string GetSynthText(const Synth* synth, SynthText which) override;
    int GetByte(const Synth* synth, const BYTE* data, int length, int n) override;
    void SetByte(const Synth* synth, BYTE* data, int length, int n, int value) override;
    int Checksum(BYTE* buffer, int length, int first, int type, int start, int count,
                 int store) override;
    int SendDataPort(const BYTE* bytes, unsigned length, BYTE port) override;
    int GetDataPort(BYTE* buffer, unsigned length, BYTE port) override;
    int GetDataSkipPort(BYTE* buffer, unsigned length, unsigned skip, BYTE port) override;
    void SetPendingRequest(const BYTE* bytes, unsigned length, BYTE port) override;
    int MacroRoland(Synth* synth, BYTE* buffer, unsigned length, int address, int size, int value,
                    int receive) override;
    void SerialMidiInAll(int mode) override { m_listenModes.push_back(mode); }
    void SerialTransmitDelay(int delay) override { m_transmitDelays.push_back(delay); }
    void CreateDelayEvent(int port, unsigned milliseconds) override;
    void WaitForAck(int outPort, int inPort, const BYTE* bytes, unsigned length,
                    int value) override;
    void SetSysExPattern(SysExPattern which, const BYTE* bytes, unsigned length,
                         int port) override;
    int PortCall(MacroPortCall call, int a, int b) override;
    int GetValue(MacroValue value) override;
    void SetValue(MacroValue value, int v) override { m_values[value] = v; }
    int Setting(MacroSetting setting, int value) override;
    int GetBasicsVar(int index) override { return m_basicsVars[size_t(index)]; }
    void SetBasicsVar(int index, int value) override { m_basicsVars[size_t(index)] = value; }
    MacroCode EditMacro(int n) override;
    HANDLE ConversionFile() override { return m_convFile; }
    Event* EventListHead() override { return m_events; }
    void DisplayMessage(const char* text) override { m_displayed.emplace_back(text); }
    bool HasTarget(MacroTarget target) override { return m_targets.count(target) != 0; }
    LRESULT SendTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool PostTo(MacroTarget target, UINT message, WPARAM wParam, LPARAM lParam,
                HsPostRelease release = nullptr) override;
    LRESULT SendToObject(LRESULT object, bool isDocument, UINT message, WPARAM wParam,
                         LPARAM lParam) override;
    int DocumentType(LRESULT document) override;
    int DocumentInstrumentId() override { return m_documentInstrument; }
    void Sleep(unsigned milliseconds) override { m_sleeps.push_back(milliseconds); }
    bool HasWaitEvent() override { return m_hasWaitEvent; }
    void ResetWaitEvent() override { ++m_waitResets; }
    bool WaitForWaitEvent(unsigned milliseconds) override;
    void OsVersion(int* major, int* minor, int* build) override;
    int PreferencesInt(const char* section, const char* key, int defaultValue) override;
    std::string PreferencesString(const char* section, const char* key) override;
    void OpenUrl(const char* url) override { m_openedUrls.emplace_back(url); }
    void RequestQuit() override { ++m_quitRequests; }

private:
    int Receive(BYTE* buffer, unsigned length, unsigned skip, BYTE port);
    LRESULT Answer(MessageCall& call, LPARAM lParam);
};

}  // namespace tvtest

namespace tvtest {

// A long operand as the byte code holds it.
struct Long {
    uint32_t m_raw;
};
inline Long Lit(uint32_t value) { return {value}; }
inline Long RegOp(int index) { return {0x80000000u | uint32_t(index)}; }
inline Long VOp(int n) { return {0x40000000u | uint32_t(n)}; }

// Variable operands: the registers, then V0 at 4.
constexpr int kW = 0;
constexpr int kX = 1;
constexpr int kY = 2;
constexpr int kZ = 3;
constexpr int V(int n) { return n + 4; }

// Byte code written by hand: each call appends one instruction or operand.
class Asm {
public:
    Asm& Op(BYTE code) { return Byte(code); }
    Asm& Byte(BYTE value)
    {
        m_code.push_back(value);
        return *this;
    }
    Asm& Raw(const Bytes& bytes)
    {
        m_code.insert(m_code.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Asm& L(Long value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_code.push_back(BYTE(value.m_raw >> shift));
        return *this;
    }
    // A variable operand: one byte below 128, else two.
    Asm& Var(int index)
    {
        if (index < 0x80)
            return Byte(BYTE(index));
        Byte(BYTE((index & 0x7F) | 0x80));
        return Byte(BYTE(index >> 7));
    }
    // One instruction with long operands only.
    Asm& Ins(BYTE code, std::initializer_list<Long> operands)
    {
        Op(code);
        for (Long operand : operands)
            L(operand);
        return *this;
    }
    // A group member with long operands.
    Asm& G(BYTE group, BYTE sub, std::initializer_list<Long> operands = {})
    {
        Op(group).Byte(sub);
        for (Long operand : operands)
            L(operand);
        return *this;
    }
    // "M" variable operator operand; operator 8 ("@") takes a variable.
    Asm& M(int variable, BYTE operation, Long operand)
    {
        return Op(14).Var(variable).Byte(operation).L(operand);
    }
    Asm& Copy(int variable, int source) { return Op(14).Var(variable).Byte(8).Var(source); }
    // "S" with its inline bytes.
    Asm& S(const Bytes& bytes) { return Op(8).L(Lit(uint32_t(bytes.size()))).Raw(bytes); }
    // "FA" count, position, bytes.
    Asm& FA(Long position, const Bytes& bytes)
    {
        return Op(11).L(Lit(uint32_t(bytes.size()))).L(position).Raw(bytes);
    }
    // Instructions of a variable and a long operand ("F", "FR", "FG", "FS", "FT", "IFQ"...).
    Asm& VarLong(BYTE code, int variable, Long operand) { return Op(code).Var(variable).L(operand); }
    Asm& VarOnly(BYTE code, int variable) { return Op(code).Var(variable); }
    Asm& End() { return Byte(0xFF); }

    Bytes m_code;
};

}  // namespace tvtest

namespace tvtest {

// One run against the fake: an instrument, a data buffer and an editor variable block, with
// the context kept afterwards so that its registers can be read.
class MacroRig {
public:
    MacroRig();

    // Runs code as it is (no end byte added) with the registers of m_regs, not loaded from
    // the instrument record.
    int Run(const Asm& code);
    int Reg(int index) const { return m_macro->Register(index); }
    float RegFloat(int index) const { return m_macro->RegisterFloat(index); }
    int& Var(int n) { return m_vars[size_t(n)]; }
    float VarFloat(int n) const;

    FakeMacroHost m_host;
    FakeSynth m_synth;
    Bytes m_data = Bytes(64, 0);
    std::vector<int> m_vars;
    bool m_withVars = true;
    bool m_withSynth = true;
    int m_regs[4] = {};
    bool m_floatMode = false;
    unsigned char m_wantResult = 1;
    uint64_t m_stepLimit = 0;
    Bytes m_program;  // the code of the last run; inline strings point into it
    std::unique_ptr<VTMacro> m_macro;
};

}  // namespace tvtest
