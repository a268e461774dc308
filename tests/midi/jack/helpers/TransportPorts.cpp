// Opening the transport's ports to the instrument emulator only.
#include "TransportPorts.h"

#include <unistd.h>

#include <chrono>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "midi/TransferStatus.h"

#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"

namespace tvtest {

::testing::AssertionResult OpenTransportPorts(const InstrumentEmulator& emulator)
{
    InAMidiInitialize();
    // With m_openAll off, the names in the map decide what opens. The directions cross over: what
    // the transport sends goes into the emulator's input port, so the output map takes
    // InputPortName and the input map OutputPortName.
    PortOutMap.m_openAll = false;
    PortOutMap.m_names = {emulator.InputPortName()};
    PortInMap.m_openAll = false;
    PortInMap.m_names = {emulator.OutputPortName()};
    const int out = MidiPortOutOpenPortsFromMap(0, false);
    const int in = MidiPortInOpenPortsFromMap(0, false);
    if (out == 1 && in == 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << out << " output and " << in << " input ports opened to the emulator, not 1 and 1";
}

std::vector<std::string> OpenPortNames(bool input)
{
    std::vector<std::string> names;
    const int count = input ? INNUMPORTS(nullptr) : OUTNUMPORTS(nullptr);
    for (int port = 0; port < count; ++port) {
        // Zeroed anew for each port, so a name that is not filled in reads as empty and not as the
        // previous port's.
        char name[MAXPNAMELEN] = {};
        if (input)
            INGETPORTNAME(port, name);
        else
            OUTGETPORTNAME(port, name);
        names.emplace_back(name);
    }
    return names;
}

void CloseTransportPorts()
{
    MidiPortOutClosePorts();
    MidiPortInClosePorts();
    // Fresh maps drop the emulator's names that OpenTransportPorts put in, so they do not carry
    // over into the next test.
    PortOutMap = PortMap{};
    PortInMap = PortMap{};
}

bool RunTransfers(JackSession& session, VTBasics& basics, const std::function<bool()>& done,
                  const std::function<size_t()>& ended, int waitMs, int* lostWaits)
{
    using Clock = std::chrono::steady_clock;
    // Measured from the same moment as waitMs, so a lost transfer is cancelled only if waitMs is
    // above 10000; with 5000 the loop gives up first.
    constexpr auto kLostWait = std::chrono::milliseconds(10000);
    int xruns = session.Xruns().Count();
    size_t ends = ended();
    Clock::time_point moved = Clock::now();
    while (Clock::now() - moved < std::chrono::milliseconds(waitMs)) {
        PeekMessage(nullptr, nullptr, 0, 0, 0);
        if (done())
            return true;
        // An ended transfer restarts the clock and takes a new xrun baseline, so an xrun during
        // one transfer is not held against the next.
        if (ended() != ends) {
            ends = ended();
            xruns = session.Xruns().Count();
            moved = Clock::now();
        } else if (session.Xruns().Count() != xruns && Clock::now() - moved > kLostWait &&
                   basics.m_midiInStatus != nullptr) {
            reinterpret_cast<CWnd*>(basics.m_midiInStatus)->SendMessage(WM_COMMAND, kStatusCancel, 0);
            // Added to, not set: the caller provides the counter and its starting value. The new
            // baseline below means a further cancel needs another xrun and another 10 s.
            ++*lostWaits;
            xruns = session.Xruns().Count();
            moved = Clock::now();
        }
        usleep(2000);
    }
    return false;
}

}  // namespace tvtest
