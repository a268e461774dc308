// The port watch: a thread that looks at the system's MIDI devices when the system reports a
// change (every 2 seconds while it reports none) and tells of lists that differ, and the rescan
// that then drops the ports whose device went and opens the devices the port map chooses that
// no port carries: a port chosen by name comes back when its device does.
#pragma once

#include <string>
#include <vector>

#include "midi/PortMap.h"
#include "midi/PortProfile.h"

// Posted to every registered frame when the device lists change (no plug-in callback set).
constexpr unsigned kMsgMidiPortsChanged = 33073;
// How often the watch looks at the devices while the MIDI system reports no changes.
constexpr unsigned kPortWatchPeriodMs = 2000;

// Result bits of a rescan.
constexpr int kRescanRemoved = 1;
constexpr int kRescanAdded = 2;

// What a rescan does, worked out from the open ports' names (in table order; empty for a port
// whose connection was lost, which is dropped and opened again), the current devices (in
// device order) and the choice of the side.
struct PortRescanPlan {
    std::vector<int> dropped;  // open ports whose device went, last first
    std::vector<int> added;    // devices the map opens that no remaining port carries
};
PortRescanPlan PlanPortRescan(const std::vector<std::string>& open,
                              const std::vector<MidiDevice>& devices, const PortMap& map);

// Rescan one side (main thread): ports of vanished devices (and those that lost their
// connection) are closed and dropped, the ports behind them moving down one table entry; the
// devices the map opens that no port carries are opened without error boxes, and with OpenAll
// added to the map. Result bits kRescanRemoved and kRescanAdded.
int MidiInPortsChanged();
// The open IN ports whose device went, as the next rescan would drop them.
std::vector<int> MidiInPortsGone();
int MidiOutPortsChanged();

// Start the watch once (later calls do nothing) and stop it, waiting about 10 seconds at most.
void CreatePortMonitorThread();
void DestroyPortMonitorThread();
// The services' names for the same: 1.
int WinMaintenanceTimerOpen();
void WinMaintenanceTimerClose();
