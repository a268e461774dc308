// The common start and end of the benchmarks over the JACK server.
#include "RoadJack.h"

#include "tests/midi/jack/helpers/TransportPorts.h"

namespace roadbench {

std::string OpenJackRoad(tvtest::JackSession& session, const std::string& clientPrefix)
{
    if (const std::string why = session.Open(clientPrefix); !why.empty()) {
        session.Close();
        return "needs a JACK server: " + why;
    }
    if (const auto opened = tvtest::OpenTransportPorts(session.Emulator()); !opened) {
        CloseJackRoad(session);
        return opened.message();
    }
    return {};
}

void CloseJackRoad(tvtest::JackSession& session)
{
    tvtest::CloseTransportPorts();
    session.Close();
}

}  // namespace roadbench
