// The choice of MIDI devices to open, one map for the input side and one for the output side:
// either every device, or a list of device names.
#pragma once

#include <string>
#include <vector>

class PortMap {
public:
    // 1 when every device is chosen or the name is listed, else 0. Names compare exactly.
    int GetPort(const char* name) const;
    // Whether the port is to be open: with OpenAll when it counts among every device (with
    // JACK a physical port, never another program's), else when its name is listed.
    bool Opens(const char* name, bool device) const;
    // Adds the name unless it is listed already.
    void AddPortName(const char* name);
    // Removes the first equal name.
    void ClearPort(const char* name);
    // Copies listed name number index into buffer (256 bytes); false when there is none.
    bool GetPortNameForOpenPort(int index, char* buffer) const;

    bool m_openAll = true;
    std::vector<std::string> m_names;
};

// Changed on the main thread only (the port dialogs, the profile, the open and close calls).
extern PortMap PortInMap;
extern PortMap PortOutMap;

// The main INI that holds the port profiles; empty until set. The first path set stays.
void SetInAMidiIniPath(const char* path);
void SetOtAMidiIniPath(const char* path);
const char* GetInAMidiIniPath();
const char* GetOtAMidiIniPath();
