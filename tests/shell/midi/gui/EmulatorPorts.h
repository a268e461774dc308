// The program's MIDI ports set to the session's instrument emulator alone, as a user who has
// chosen them would leave them in the program's INI.
#pragma once

#include "core/VTBasics.h"
#include "hostshim/Profile.h"
#include "midi/JackSession.h"

namespace tvtest {

inline void UseEmulatorPorts(JackSession& session)
{
    VTBasics paths;
    const char* ini = paths.GetVTIni(nullptr);
    WritePrivateProfileString("Midi In Ports", "OpenAll", "0", ini);
    WritePrivateProfileString("Midi In Ports", "PortCount", "1", ini);
    WritePrivateProfileString("Midi In Ports", "PortName0",
                              session.Emulator().OutputPortName().c_str(), ini);
    WritePrivateProfileString("Midi Out Ports", "OpenAll", "0", ini);
    WritePrivateProfileString("Midi Out Ports", "PortCount", "1", ini);
    WritePrivateProfileString("Midi Out Ports", "PortName0",
                              session.Emulator().InputPortName().c_str(), ini);
}

}  // namespace tvtest
