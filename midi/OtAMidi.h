// The raw output entry of the MIDI transport, as far as the input layer uses it.
#pragma once

#include "hostshim/Types.h"

// Sends length bytes to output port number port; chunk 0 sends SysEx whole. The number of
// bytes sent, or a negative transfer code.
int SENDDATAX(int port, unsigned char* data, int length, WORD chunk);
