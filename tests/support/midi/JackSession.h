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
    // Empty when the session is open. Otherwise why not; Skipped() tells a missing server
    // (the test is skipped) from a failure.
    std::string Open(const std::string& clientPrefix);
    bool Skipped() const { return m_skipped; }
    void Close();

    InstrumentEmulator& Emulator() { return *m_emulator; }
    JackXrunWatch& Xruns() { return *m_xruns; }

private:
    bool m_skipped = false;
    std::unique_ptr<JackServerLock> m_serverLock;
    std::unique_ptr<JackXrunWatch> m_xruns;
    std::unique_ptr<InstrumentEmulator> m_emulator;
};

}  // namespace tvtest
