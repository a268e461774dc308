// The transport's ports of a test over the JACK server: its output and its input port, number 0
// both ways, to the instrument emulator and nothing else.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/InstrumentEmulator.h"

namespace tvtest {

// Starts the input layer and opens the two ports; fails unless exactly those two opened.
::testing::AssertionResult OpenTransportPorts(const InstrumentEmulator& emulator);
// Closes every port and lets go of the choice of devices.
void CloseTransportPorts();
// The names of the open input (output) ports, in port order.
std::vector<std::string> OpenPortNames(bool input);

}  // namespace tvtest
