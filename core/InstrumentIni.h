// An instrument module's INI file, read and written through the user's overlay: installed and
// shipped modules are read-only, so a key is read from the overlay first, then from the module's
// file, and every write goes to the overlay. The overlay of ".../Instruments/<module>/<x>.ini"
// is "$XDG_DATA_HOME/Tonevault/Instrument Settings/<module>/<x>.ini"; of another path, the same
// folder with the whole path below it.
#pragma once

#include <string>

// The overlay file of a module INI; empty for an empty path.
std::string InstrumentIniOverlay(const char* moduleIni);
int InstrumentIniInt(const char* section, const char* key, int defaultValue,
                     const char* moduleIni);
// The value cut to size - 1 characters into out; returns its length.
int InstrumentIniString(const char* section, const char* key, const char* defaultText, char* out,
                        int size, const char* moduleIni);
// Lines of the module's file and its overlay together: a bound for the counts they hold.
int InstrumentIniLineCount(const char* moduleIni);
// A null value removes the key from the overlay (the module's own value then shows again).
bool InstrumentIniWrite(const char* section, const char* key, const char* value,
                        const char* moduleIni);
