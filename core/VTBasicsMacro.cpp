// The services object's macro operations: the four ways to run a macro, the links runs read,
// the delay service shared with the transport and the status-window text of a run.
#include "core/VTBasics.h"
#include "core/VTMacroHost.h"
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

int VTBasics::VTMacroConvFile(void* file)
{
    m_convFile = file;
    return 1;
}

void VTBasics::SetEditWindow(CWnd* wnd) { m_editWnd = wnd; }
void VTBasics::SetEditMacros(unsigned char** macros) { m_editMacros = macros; }

int VTBasics::MidiMacroB(unsigned char* code, int* registers, int* variables, int channel)
{
    VTMacroHost host(*this, nullptr);
    return ::MidiMacroB(host, Code(*this, code), registers, variables, channel);
}

int VTBasics::MidiMacroA(Synth* synth, unsigned char* code, unsigned char* data,
                         unsigned int length, unsigned char channel, int x, unsigned char wantResult,
                         int* variables, int w)
{
    VTMacroHost host(*this, synth);
    return ::MidiMacroA(host, synth, Code(*this, code), data, length, channel, x, wantResult,
                        variables, w);
}

int VTBasics::MidiMacroEdit(Synth* synth, unsigned char* code, unsigned char* data,
                            unsigned int length, unsigned char channel, int x,
                            unsigned char wantResult, int* variables, int w, int y, int z)
{
    VTMacroHost host(*this, synth);
    return ::MidiMacroEdit(host, synth, Code(*this, code), data, length, channel, x, wantResult,
                           variables, w, y, z);
}

int VTBasics::MidiMacro(Synth* synth, unsigned char* code, unsigned char* data,
                        unsigned int length, unsigned char channel, int patch, int flags)
{
    VTMacroHost host(*this, synth);
    return ::MidiMacro(host, synth, Code(*this, code), data, length, channel, patch, flags);
}

void VTBasics::CreateDelayEvent(int port, unsigned int milliseconds)
{
    VTMacroHost host(*this, nullptr);
    ::CreateDelayEvent(host, port, milliseconds);
}

void VTBasics::DisplayMessage(const char* text)
{
    VTMacroHost host(*this, nullptr);
    ::DisplayMessage(host, text);
}
