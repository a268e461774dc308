// Stands in for the output ports until they land: no output port is open, nothing is sent.
#include "midi/OtAMidi.h"

int SENDDATAX(int, unsigned char*, int, WORD) { return 0; }
