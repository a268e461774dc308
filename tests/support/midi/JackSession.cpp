// The common start of the tests over the JACK server.
#include "midi/JackSession.h"

#include <unistd.h>

#include <cstdlib>

#include <cstring>

namespace tvtest {

namespace {

// The MIDI layer chooses its driver on a thread of its own, which a test may have started
// (MacInitDlls) before it opens its session; setenv beside that thread's getenv is a data race
// that crashed it. So the choice is made as the test program loads, before any thread.
const bool kJackChosen = setenv("TONEVAULT_MIDI_API", "jack", 1) == 0;

}  // namespace

std::string JackSession::Open(const std::string& clientPrefix)
{
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr)
        return "JACK_DEFAULT_SERVER is not set: no JACK server for the MIDI tests";
    // A test that chose otherwise before chooses JACK again, before its first MIDI call.
    const char* chosen = std::getenv("TONEVAULT_MIDI_API");
    if (!kJackChosen || chosen == nullptr || std::strcmp(chosen, "jack") != 0)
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
