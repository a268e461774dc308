// Stands in for the part of the MIDI transport still to come: the transfer lock.
#include "core/VTBasics.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

void InitVTMidiCriticalSection() {}
void CleanupVTMidiCriticalSection() {}
