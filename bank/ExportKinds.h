// The export kinds the bank and the editor offer: the name in the save dialog, the file
// extension and the code of the services' MIDI-file writer (DiskMidi).
#pragma once

#include <cstddef>

struct ExportKind {
    const char* name;
    const char* extension;
    short code;
};

inline constexpr ExportKind kExportKinds[] = {
    {"Standard MIDI File", "mid", 1},   {"MIDIX File", "syx", 2},
    {"Bank Names", "txt", 3},           {"Text", "txt", 7},
    {"Cakewalk 3.0 INI", "ini", 4},     {"SONAR/Cakewalk", "ins", 5},
    {"Cubase Patchcript", "txt", 8},    {"Tonevault INI", "ini", 10},
    {"Reaper", "ReaBank", 11},          {"Comma separated text", "csv", 15},
};
inline constexpr size_t kExportKindCount = sizeof kExportKinds / sizeof kExportKinds[0];
