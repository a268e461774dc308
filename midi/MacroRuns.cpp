// The services object's macro operations: the four ways to run a macro, the links runs read,
// the delay service shared with the transport and the status-window text of a run.
#include "core/VTBasics.h"
#include "midi/Transport.h"
#include "midi/VTMacroHost.h"
#include "macro/EntryPoints.h"

namespace {

// The byte code with its extent: the one the transfer gave for a file's macro part, else as far
// as its end byte.
MacroCode Code(const VTBasics& basics, unsigned char* code)
{
    if (code != nullptr && code == basics.m_macroCode)
        return {code, basics.m_macroCodeLength};
    return {code, MacroCodeExtent(code)};
}

}  // namespace

int MidiTransport::MidiMacroB(VTBasics& basics, unsigned char* code, int* registers, int* variables, int channel)
{
    VTMacroHost host(basics, nullptr);
    return ::MidiMacroB(host, Code(basics, code), registers, variables, channel);
}

int MidiTransport::MidiMacroA(VTBasics& basics, Synth* synth, unsigned char* code, unsigned char* data,
                         unsigned int length, unsigned char channel, int x, unsigned char wantResult,
                         int* variables, int w)
{
    VTMacroHost host(basics, synth);
    return ::MidiMacroA(host, synth, Code(basics, code), data, length, channel, x, wantResult,
                        variables, w);
}

int MidiTransport::MidiMacroEdit(VTBasics& basics, Synth* synth, unsigned char* code, unsigned char* data,
                            unsigned int length, unsigned char channel, int x,
                            unsigned char wantResult, int* variables, int w, int y, int z)
{
    VTMacroHost host(basics, synth);
    return ::MidiMacroEdit(host, synth, Code(basics, code), data, length, channel, x, wantResult,
                           variables, w, y, z);
}

int MidiTransport::MidiMacro(VTBasics& basics, Synth* synth, unsigned char* code, unsigned char* data,
                        unsigned int length, unsigned char channel, int patch, int flags)
{
    VTMacroHost host(basics, synth);
    return ::MidiMacro(host, synth, Code(basics, code), data, length, channel, patch, flags);
}

void MidiTransport::CreateDelayEvent(VTBasics& basics, int port, unsigned int milliseconds)
{
    VTMacroHost host(basics, nullptr);
    ::CreateDelayEvent(host, port, milliseconds);
}

void DisplayMessage(VTBasics& basics, const char* text)
{
    VTMacroHost host(basics, nullptr);
    ::DisplayMessage(host, text);
}
