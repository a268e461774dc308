// The services object's four ways to run a macro, the links a run reads, the captured-event
// record, and the delay and message operations that runs ask the services object for.
#pragma once

#include <cstdint>

#include "macro/MacroHost.h"

class CWnd;

// One captured MIDI event of a singly linked list; owned by the list that holds it.
struct Event {
    Event* m_next = nullptr;
    BYTE m_kind = 0;       // kEventDelay, or a data event
    uint64_t m_payload = 0;  // a delay in ms, or a buffer: 32-bit length, then the data
};
constexpr BYTE kEventDelay = 26;

// A zero-filled event; with length above 0 also a zero-filled buffer of length + 4 bytes whose
// first four hold length. Null when an allocation fails. Free it with FreeEvent.
Event* AllocEvent(unsigned length);
// Frees one event and, for an event other than a delay, its buffer. Not the events after it.
void FreeEvent(Event* event);

// Appends a delay event to the capture list when there is one; otherwise pauses the output
// port, or in run environment 3 sleeps when transfers run on the calling thread. The host's
// CreateDelayEvent does this.
void CreateDelayEvent(MacroHost& host, int port, unsigned milliseconds);
// Posts text (as a new CString the window deletes, message 32967) to the transfer status
// window, unless transfers run on the calling thread or there is no status window. The host's
// DisplayMessage does this.
void DisplayMessage(MacroHost& host, const char* text);

// The three links the services object keeps for runs; none is owned.
class MacroLinks {
public:
    void SetEditWindow(CWnd* window) { m_editWindow = window; }
    // table holds 256 entries; null clears it.
    void SetEditMacros(const MacroCode* table) { m_editMacros = table; }
    void VTMacroConvFile(void* file) { m_convFile = file; }

    CWnd* EditWindow() const { return m_editWindow; }
    // Entry n, an empty code when n is outside 0 to 255 or there is no table.
    MacroCode EditMacro(int n) const;
    HANDLE ConversionFile() const { return m_convFile; }

private:
    CWnd* m_editWindow = nullptr;
    const MacroCode* m_editMacros = nullptr;
    void* m_convFile = nullptr;
};
constexpr int kEditMacroCount = 256;

// The run operations. variables is an editor's variable block (kVVarBlockEntries entries) or
// null. Each returns the interpreter's result (Interpreter.h).

// Bank transmission, audition and control bindings: W = w, X = x, Y and Z from the record.
int MidiMacroA(MacroHost& host, Synth* synth, MacroCode program, BYTE* buffer, unsigned length,
               unsigned char spare, int x, unsigned char wantResult, int* variables, int w);
// The editor with control and value context: all four registers given.
int MidiMacroEdit(MacroHost& host, Synth* synth, MacroCode program, BYTE* buffer,
                  unsigned length, unsigned char spare, int x, unsigned char wantResult,
                  int* variables, int w, int y, int z);
// The data-file transfer: a fresh block with V44 = the MIDI channel and V999 = extra.
int MidiMacro(MacroHost& host, Synth* synth, MacroCode program, BYTE* buffer, unsigned length,
              unsigned char spare, int w, int extra);
// Computation: a zero record on channel (bits 4 to 7 set: low four bits, float mode) and a
// zero 5,000-byte buffer; registers holds W, X, Y and Z.
int MidiMacroB(MacroHost& host, MacroCode program, const int* registers, int* variables,
               int channel);
