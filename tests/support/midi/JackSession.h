// What every test over the test command's JACK server starts with: the server named by
// JACK_DEFAULT_SERVER, the lock that keeps other test processes off it, the watch of missed
// cycles and an instrument emulator of its own.
#pragma once

#include <memory>
#include <string>

#include "midi/InstrumentEmulator.h"

namespace tvtest {

class JackSession {
public:
    // Empty when the session is open, otherwise why not: the test fails with it.
    std::string Open(const std::string& clientPrefix);
    void Close();

    InstrumentEmulator& Emulator() { return *m_emulator; }
    // The instrument switched off (its ports leave the server) and on again: a new emulator
    // under the same names, without the old one's hooks. Empty when it is open, else why not.
    void SwitchEmulatorOff();
    std::string SwitchEmulatorOn();
    JackXrunWatch& Xruns() { return *m_xruns; }

private:
    std::unique_ptr<JackServerLock> m_serverLock;
    std::unique_ptr<JackXrunWatch> m_xruns;
    std::unique_ptr<InstrumentEmulator> m_emulator;
    std::string m_name;  // the emulator's
};

}  // namespace tvtest
