// Stands in for the parts of the MIDI transport still to come: the port profiles, dialogs and
// rescans (the profile is not read, so the maps keep choosing every device), the transfer lock
// and the status windows.
#include "core/VTBasics.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

void InitVTMidiCriticalSection() {}
void CleanupVTMidiCriticalSection() {}
int MidiInPorts(CWnd*) { return 0; }
int MidiOutPorts(CWnd*) { return 0; }
