// The MIDI system over a JACK server: a client named after the program for each port in use,
// and while none is in use one client without ports that lists the devices and hears of ports
// that come and go.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "midi/private/MidiSystem.h"

// Takes over libjack's own messages (kept for the layer's log lines, never printed) and
// connects to the server named by JACK_DEFAULT_SERVER; false when none answers. When the
// server's socket is there but it did not answer, why gets libjack's last word on it.
bool HsJackStart(std::string* why = nullptr);
// The server's name as libjack looks for it.
std::string HsJackServerName();
// Whether a client of the program is connected: it then reports port changes. A server that
// has stopped leaves them disconnected.
bool HsJackConnected();

// The server's MIDI ports of one direction in its order, less the program's own. While not
// connected, first tries to connect, at most once a second.
std::vector<HsMidiPort> HsJackListPorts(bool input);

std::unique_ptr<HsMidiInLink> HsJackConnectInput(const HsMidiPort& device, HsMidiReceiveFn receive,
                                                 void* user, HsMidiErrors& errors);
std::unique_ptr<HsMidiOutLink> HsJackConnectOutput(const HsMidiPort& device, HsMidiErrors& errors);

// Ends the system: closes the client without ports, or (close false, at process exit) leaves
// every client to the process's end. Links closed afterwards open no new client.
void HsJackEnd(bool close);
