// The common start of the tests over the JACK server.
#include "midi/JackSession.h"

#include <unistd.h>

#include <cstdlib>

namespace tvtest {

std::string JackSession::Open(const std::string& clientPrefix)
{
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr)
        return "JACK_DEFAULT_SERVER is not set: no JACK server for the MIDI tests";
    // Before the layer's first MIDI call, which chooses the driver for the process.
    setenv("TONEVAULT_MIDI_API", "jack", 1);
    if (!JackServerReachable())
        return "the JACK server named by JACK_DEFAULT_SERVER does not answer";
    m_serverLock = std::make_unique<JackServerLock>();
    if (!m_serverLock->Held())
        return "another test held the JACK server too long";
    static int counter = 0;
    const std::string name =
        clientPrefix + std::to_string(getpid()) + "-" + std::to_string(++counter);
    m_xruns = std::make_unique<JackXrunWatch>();
    if (!m_xruns->Open(name + "-xruns"))
        return "no JACK client for the watch of missed cycles";
    m_name = name;
    return SwitchEmulatorOn();
}

void JackSession::SwitchEmulatorOff() { m_emulator.reset(); }

std::string JackSession::SwitchEmulatorOn()
{
    m_emulator = std::make_unique<InstrumentEmulator>(m_name);
    if (!m_emulator->Open())
        return "the instrument emulator could not open its JACK ports";
    return {};
}

void JackSession::Close()
{
    m_emulator.reset();
    m_xruns.reset();
    m_serverLock.reset();
}

}  // namespace tvtest
