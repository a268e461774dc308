// Operations of the services object that belong to subsystems not built yet. Each keeps its slot
// and answers neutrally (0, null, no effect) until the subsystem named above it fills it in.
#include "core/VTBasics.h"

// MIDI transport: raw send and receive, the instrument families' transfers.
int VTBasics::MidiEnsoniqPatch(Synth*) { return 0; }

