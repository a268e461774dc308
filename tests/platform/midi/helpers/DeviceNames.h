// The MIDI devices as the device calls list them, for the tests of the MIDI layer.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "hostshim/Midi.h"

namespace tvtest {

inline std::vector<std::string> DeviceNames(bool input)
{
    std::vector<std::string> names;
    const UINT count = input ? midiInGetNumDevs() : midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        char name[MAXPNAMELEN] = {};
        if (input) {
            tagMIDIINCAPS caps{};
            midiInGetDevCaps(i, &caps, sizeof caps);
            std::memcpy(name, caps.szPname, sizeof name);
        } else {
            tagMIDIOUTCAPS caps{};
            midiOutGetDevCaps(i, &caps, sizeof caps);
            std::memcpy(name, caps.szPname, sizeof name);
        }
        names.emplace_back(name);
    }
    return names;
}

// The name's place in the list; -1 when it is not there.
inline int IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return int(i);
    }
    return -1;
}

}  // namespace tvtest
