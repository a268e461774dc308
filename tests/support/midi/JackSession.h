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
    JackXrunWatch& Xruns() { return *m_xruns; }

private:
    std::unique_ptr<JackServerLock> m_serverLock;
    std::unique_ptr<JackXrunWatch> m_xruns;
    std::unique_ptr<InstrumentEmulator> m_emulator;
};

}  // namespace tvtest
