// The transport's ports of a test over the JACK server: its output and its input port, number 0
// both ways, to the instrument emulator and nothing else.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"

class VTBasics;

namespace tvtest {

// Starts the input layer and opens the two ports; fails unless exactly those two opened.
::testing::AssertionResult OpenTransportPorts(const InstrumentEmulator& emulator);
// Closes every port and lets go of the choice of devices.
void CloseTransportPorts();
// The names of the open input (output) ports, in port order.
std::vector<std::string> OpenPortNames(bool input);

// Runs the main loop until done(), true; false once nothing moved (ended() unchanged) for
// waitMs. A request or reply lost while the server missed a cycle leaves its transfer waiting
// for good: one that has not ended 10 s after such a cycle is cancelled in its status window,
// as a user would, and counted in *lostWaits.
bool RunTransfers(JackSession& session, VTBasics& basics, const std::function<bool()>& done,
                  const std::function<size_t()>& ended, int waitMs, int* lostWaits);

}  // namespace tvtest
