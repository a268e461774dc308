// What the stand-alone program leaves for a plug-in: its registry keys and the instrument INI,
// and a recorder of the boxes shown meanwhile.
#pragma once

#include <string>
#include <vector>

// Writes the instrument's keys: "Program Path" under the instrument key and the "12.0" values
// given (an empty value is not written), and the instrument INI with the lines given. Returns
// the instrument folder.
std::string SetUpInstrument(const std::string& instrument, const std::string& programPath,
                            const std::string& iniLines, bool writeProgramPath32 = true);

// Records each box (caption and text, joined by " | ") while it lives; answers 1.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    std::vector<std::string> boxes;
};
