// The start and end shared by the main road's benchmarks over the JACK server: the tests' session
// (the server's lock, the watch of missed cycles, an instrument emulator) and the transport's
// ports to that emulator alone.
#pragma once

#include <string>

#include "midi/JackSession.h"

namespace roadbench {

// The MIDI wire's rate, at which the instrument's cable carries bytes.
constexpr double kWireBytesPerSecond = 3125;

// Empty when the session and both ports are open; otherwise why not, with everything closed.
std::string OpenJackRoad(tvtest::JackSession& session, const std::string& clientPrefix);
void CloseJackRoad(tvtest::JackSession& session);

}  // namespace roadbench
