// The single-instrument editor's instrument: its module INI name without ".ini". The user's
// choice (made when a module is installed as the editor's instrument) lives under [Omnitone]
// "Instrument" of the main INI; until one is made, the shipped "Preferences.ini" names it.
// Everything that reads or writes the choice goes through these two calls.
#pragma once

#include "hostshim/CString.h"

class VTBasics;

// Also keeps VTBasics::InstrumentStr, by which the registry keys are named, equal to it.
CString GetSingleInstrument(VTBasics* services);
// Writes the choice to the main INI at once; an empty name falls back to the shipped one.
void SetSingleInstrument(VTBasics* services, const char* name);
