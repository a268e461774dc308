// The per-set profile, written for the set document and tested on its own.
#pragma once

class VTBasics;

// Writes the per-set profile ("Plugins.ini" in the folder "Plugins" of the data folder) in the
// section of the studio instrument: the port numbers and names and the two channels. False,
// writing nothing (a line on the MIDI monitor says why), when the name cannot be a section name
// (empty, "[", "]" or a control character).
bool WriteSetProfile(VTBasics* basics, const char* instrument, int portIn, int portOut,
                     int commChannel, int midiChannel);
