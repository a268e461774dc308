// Host operations: the group members that pack their operands into messages for the editor,
// set and window targets, into settings of the services object or into port calls.
#pragma once

#include <cstdint>

#include "core/VTBasics.h"
#include "macro/Interpreter.h"

// Message 0x8000 carries a MacroRecord in lParam (wParam 0).
constexpr UINT kMsgRecord = 0x8000;
constexpr int kEditorDocumentType = 17001;
// "TestCtl" and "TestAll" give up waiting for the editor after this long.
constexpr unsigned kMacroTestWaitMs = 30000;
// "PostMacro" tries this often before it gives the block up.
constexpr int kPostMacroAttempts = 11;
// One-shot flags "OneShot" reads: 32 words of 32 bits.
constexpr int kOneShotCount = 1024;

// The record of the 0x8000 bus as a macro fills it: the sub-code, the three arguments and, for
// "FRX" and "FSX", the value field; every other byte 0. The sender owns it.
class MacroRecord {
public:
    static constexpr int kSize = sizeof(Message);
    MacroRecord(int code, int64_t a, int64_t b, int64_t c);
    int Code() const { return m_record.m_code; }
    int64_t Arg(int i) const;  // i 0, 1 or 2: the values A, B and C
    int64_t Value() const { return m_record.m_value; }
    void SetValue(int64_t value) { m_record.m_value = value; }
    Message* Record() { return &m_record; }

private:
    Message m_record{};
};

// A URL a macro may open: http or https with a host, no white space or control characters.
bool MacroUrlAllowed(const char* url);
// A file or folder text a macro may name: relative (no leading "/", "\" or "~", no drive or
// colon path), no ".." component and no control characters, so it stays inside the folder
// (instrument, data or preferences) that the handler joins it to. The empty text is allowed.
bool MacroPathAllowed(const char* path);

// The block "PostMacro" posts with 33205 and 33180 is `new int[5]`; the receiver frees it with
// delete[] (and the sender, when every post failed).
constexpr UINT kMsgPostEditorMacro = 33205;
constexpr UINT kMsgPostSetMacro = 33180;

class MacroHostOps {
public:
    // Runs member sub of group op with its long operands v (for OP_GETPARM, sub is 0). Returns
    // 0 to go on, else a code that ends the run; "GETMAPVAL" also sets the context's end flag.
    static int Dispatch(VTMacro& m, BYTE op, int sub, int* v);

private:
    static bool Simple(VTMacro& m, BYTE op, int sub, int* v);
    static bool Record(VTMacro& m, BYTE op, int sub, int* v);
    static int Group47(VTMacro& m, int sub, int* v);
    static int Group51(VTMacro& m, int sub, int* v);
    static int Group52(VTMacro& m, int sub, int v);
    static int Group53(VTMacro& m, int sub);
    static int Group55(VTMacro& m, int sub, int* v);
    static void ReceiveFilter(VTMacro& m, int sub);
    static void PostMacro(VTMacro& m, int instrument, int macro);
    static void Bundle(VTMacro& m, bool open, int* v);
};
