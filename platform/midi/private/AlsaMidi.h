// The MIDI system over the ALSA sequencer: an RtMidi connection for each device in use (a
// sequencer client each, named after the program), device lists read through a short-lived
// RtMidi object, and the sequencer's announce port for the port watch.
#pragma once

#include <poll.h>

#include <memory>
#include <vector>

#include "midi/private/MidiSystem.h"

// Whether the sequencer can be opened.
bool HsAlsaStart();

// The sequencer's ports of one direction in its order, less the program's own.
std::vector<HsMidiPort> HsAlsaListPorts(bool input);

std::unique_ptr<HsMidiInLink> HsAlsaConnectInput(const HsMidiPort& device, HsMidiReceiveFn receive,
                                                 void* user, HsMidiErrors& errors);
std::unique_ptr<HsMidiOutLink> HsAlsaConnectOutput(const HsMidiPort& device, HsMidiErrors& errors);

// The announce watch: a sequencer client whose one hidden port hears the sequencer's
// announcements. Opened on first use; false when it cannot be.
bool HsAlsaWatching();
// Its poll descriptors, at most room of them; 0 without the watch.
int HsAlsaWatchDescriptors(pollfd* fds, int room);
// Reads what arrived; whether another client's port came, went or changed.
bool HsAlsaTakeAnnouncements();

// Ends the watch (close false, at process exit: leaves it to the process's end).
void HsAlsaEnd(bool close);
