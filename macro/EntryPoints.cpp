// The run entry points, the event allocation and the delay and message operations of runs.
#include "macro/EntryPoints.h"

#include <cstring>
#include <new>

#include "hostshim/CString.h"
#include "hostshim/Wnd.h"
#include "macro/Interpreter.h"

namespace {

constexpr UINT kMsgStatusText = 32967;
constexpr unsigned kBlankBufferSize = 5000;
// The data-file transfer's block: integer and float values, no float flags.
constexpr size_t kTransferVarEntries = 2 * kVVarCount;
constexpr int kVarMidiChannel = 44;
constexpr int kVarExtra = 999;

// Nothing tells the length of the caller's block, so a pointer that is not null must cover
// kVVarBlockEntries entries; null gives the run an empty MacroVars instead.
MacroVars EditorVars(int* variables)
{
    return variables != nullptr ? MacroVars{variables, kVVarBlockEntries} : MacroVars{};
}

}  // namespace

Event* AllocEvent(unsigned length)
{
    Event* event = new (std::nothrow) Event{};
    if (event == nullptr || length == 0)
        return event;
    // The sum is made in size_t because in 32 bits a length of 0xFFFFFFFE plus 4 would wrap to 2.
    // The closing parentheses zero the bytes.
    BYTE* buffer = new (std::nothrow) BYTE[static_cast<size_t>(length) + 4]();
    if (buffer == nullptr) {
        delete event;
        return nullptr;
    }
    // With length 3 the buffer has 7 bytes: the first four hold 3 and the data starts at offset 4.
    uint32_t stored = length;
    std::memcpy(buffer, &stored, sizeof stored);
    event->m_payload = reinterpret_cast<uintptr_t>(buffer);
    return event;
}

void FreeEvent(Event* event)
{
    if (event == nullptr)
        return;
    // m_payload is either a pointer or a number, and only m_kind tells which. Set kEventDelay just
    // on events allocated with length 0, or the buffer leaks. An event without a buffer holds 0
    // here, and deleting null does nothing.
    if (event->m_kind != kEventDelay)
        delete[] reinterpret_cast<BYTE*>(static_cast<uintptr_t>(event->m_payload));
    delete event;
}

void CreateDelayEvent(MacroHost& host, int port, unsigned milliseconds)
{
    // A null head means no list to append to, so this function never starts one; it goes on to the
    // port pause below.
    if (Event* last = host.EventListHead()) {
        while (last->m_next != nullptr)
            last = last->m_next;
        // If the allocation fails the delay is dropped, and the port is not paused in its place.
        Event* delay = AllocEvent(0);
        if (delay == nullptr)
            return;
        delay->m_kind = kEventDelay;
        delay->m_payload = milliseconds;
        last->m_next = delay;
        return;
    }
    // Passing -1 reads the setting without changing it.
    if (host.Setting(MacroSetting::Environment, -1) != 3) {
        host.PortCall(MacroPortCall::OutDelay, port, static_cast<int>(milliseconds));
        return;
    }
    // A host with a port provider paces the port itself; only a transfer on this thread waits.
    if (host.GetValue(MacroValue::TransfersOnCallingThread) != 0)
        host.Sleep(milliseconds);
}

void DisplayMessage(MacroHost& host, const char* text)
{
    if (host.GetValue(MacroValue::TransfersOnCallingThread) != 0 ||
        !host.HasTarget(MacroTarget::StatusWindow))
        return;
    CString* copy = new CString(text != nullptr ? text : "");
    // The window may close before the text gets there: the release frees it then.
    if (!host.PostTo(MacroTarget::StatusWindow, kMsgStatusText, 0, reinterpret_cast<LPARAM>(copy),
                     [](WPARAM, LPARAM text) { delete reinterpret_cast<CString*>(text); }))
        OutputDebugString("VTBasics::DisplayMessage - error! VTIOWin exists with no m_hWnd");
}

MacroCode MacroLinks::EditMacro(int n) const
{
    if (m_editMacros == nullptr || n < 0 || n >= kEditMacroCount)
        return {};
    return m_editMacros[n];
}

int MidiMacroA(MacroHost& host, Synth* synth, MacroCode program, BYTE* buffer, unsigned length,
               unsigned char spare, int x, unsigned char wantResult, int* variables, int w)
{
    VTMacro macro(host);
    // W alone is set here. The true at the end of Run is the difference from MidiMacroEdit, which
    // hands over all four registers and passes false.
    macro.SetRegisters(w, 0, 0, 0);
    return macro.Run(synth, program, buffer, length, spare, x, wantResult, EditorVars(variables),
                     true);
}

int MidiMacroEdit(MacroHost& host, Synth* synth, MacroCode program, BYTE* buffer,
                  unsigned length, unsigned char spare, int x, unsigned char wantResult,
                  int* variables, int w, int y, int z)
{
    VTMacro macro(host);
    macro.SetRegisters(w, x, y, z);
    return macro.Run(synth, program, buffer, length, spare, x, wantResult, EditorVars(variables),
                     false);
}

int MidiMacro(MacroHost& host, Synth* synth, MacroCode program, BYTE* buffer, unsigned length,
              unsigned char spare, int w, int extra)
{
    // Zeroed for each transfer, so no variable carries over from one to the next.
    int block[kTransferVarEntries] = {};
    int midiChannel = host.GetSynthField(synth, SynthField::MidiChannel) & 0xFF;
    block[kVarMidiChannel] = midiChannel;
    block[kVarExtra] = extra;
    VTMacro macro(host);
    macro.SetRegisters(w, 0, 0, 0);
    // Asks for the "RET" value outright: passing the device identifier's low byte here made the
    // answer depend on the instrument's device number.
    return macro.Run(synth, program, buffer, length, spare, midiChannel, 1,
                     MacroVars{block, kTransferVarEntries}, true);
}

int MidiMacroB(MacroHost& host, MacroCode program, const int* registers, int* variables,
               int channel)
{
    BYTE buffer[kBlankBufferSize] = {};
    // Channel 0x13 gives float mode on channel 3; channel 5 stays 5 with float mode off.
    bool floatMode = (channel & 0xF0) != 0;
    VTMacro macro(host);
    macro.SetBlankSynthChannel(static_cast<BYTE>(floatMode ? channel & 0x0F : channel));
    macro.SetFloatMode(floatMode);
    // Null leaves the registers as the new VTMacro has them.
    if (registers != nullptr)
        macro.SetRegisters(registers[0], registers[1], registers[2], registers[3]);
    return macro.Run(nullptr, program, buffer, kBlankBufferSize, 0, 0, 1, EditorVars(variables),
                     false);
}
