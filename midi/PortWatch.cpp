// The port watch thread and the rescan of the port tables after devices came or went.
#include "midi/PortWatch.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "hostshim/Midi.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "midi/PortMap.h"
#include "midi/PortProfile.h"

namespace {

constexpr DWORD kStopStepMs = 10;
constexpr int kStopSteps = 1000;  // about 10 seconds
constexpr int kPluginPortsChanged = 1;
// A device's ports arrive one by one: a look this long after a report sees them all.
constexpr DWORD kSettleMs = 100;

std::mutex g_watchLock;  // guards g_watchThread
CWinThread* g_watchThread = nullptr;
std::atomic<bool> g_stopWatch{false};
std::atomic<bool> g_watchEnded{false};

bool Carried(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Moves the port objects of entries from + 1 to last down one entry and puts the object of
// entry from at the end, so that every object keeps its thread and callback; numbers follow
// the entries.
template <typename Port, typename Number>
void DropEntry(Port** table, int from, int last, Number number)
{
    std::rotate(table + from, table + from + 1, table + last + 1);
    for (int i = from; i <= last; ++i)
        number(table[i], i);
}

// Looks at the devices when the MIDI system reports a change, or every 2 seconds while it
// reports none (no MIDI system yet), and tells of lists that differ from the last look.
UINT PortMonitorThreadEntry(void*)
{
    std::vector<std::string> inNames = MidiDeviceNames(true);
    std::vector<std::string> outNames = MidiDeviceNames(false);
    while (!g_stopWatch) {
        const bool reported = HsMidiReportsPortChanges();
        HsMidiWaitForPortChange(reported ? INFINITE : kPortWatchPeriodMs);
        if (g_stopWatch)
            break;
        if (reported)
            Sleep(kSettleMs);
        std::vector<std::string> in = MidiDeviceNames(true);
        std::vector<std::string> out = MidiDeviceNames(false);
        // A JACK server that restarted at once lists the same ports, yet the open ones lost
        // their connections.
        if (in == inNames && out == outNames && !HsMidiConnectionsLost())
            continue;
        inNames = std::move(in);
        outNames = std::move(out);
        if (!InAMidiNotifyPlugins(kPluginPortsChanged))
            InAMidiPostToFrames(kMsgMidiPortsChanged, 0, 0);
    }
    g_watchEnded = true;
    return 0;
}

}  // namespace

PortRescanPlan PlanPortRescan(const std::vector<std::string>& open,
                              const std::vector<MidiDevice>& devices, const PortMap& map)
{
    PortRescanPlan plan;
    std::vector<std::string> names;
    for (const MidiDevice& device : devices)
        names.push_back(device.name);
    std::vector<std::string> kept;
    for (int i = static_cast<int>(open.size()) - 1; i >= 0; --i) {
        if (!open[size_t(i)].empty() && Carried(names, open[size_t(i)]))
            kept.push_back(open[size_t(i)]);
        else
            plan.dropped.push_back(i);
    }
    for (size_t device = 0; device < devices.size(); ++device) {
        const MidiDevice& d = devices[device];
        if (!Carried(kept, d.name) && map.Opens(d.name.c_str(), d.device)) {
            plan.added.push_back(static_cast<int>(device));
            kept.push_back(d.name);
        }
    }
    return plan;
}

namespace {

PortRescanPlan PlanInRescan(const PortMap& map)
{
    if (InPorts[0] == nullptr)
        return {};
    std::vector<std::string> names;
    for (int i = 0, open = INNUMPORTS(nullptr); i < open; ++i)
        names.emplace_back(HsMidiInLost(InPorts[i]->m_handle) ? "" : InPorts[i]->m_name);
    return PlanPortRescan(names, MidiDevices(true), map);
}

}  // namespace

std::vector<int> MidiInPortsGone() { return PlanInRescan(PortMap{false, {}}).dropped; }

int MidiInPortsChanged()
{
    if (InPorts[0] == nullptr)
        return 0;
    int open = INNUMPORTS(nullptr);
    const PortRescanPlan plan = PlanInRescan(PortInMap);
    if (plan.dropped.empty() && plan.added.empty())
        return 0;
    int result = 0;
    // The driver callback ignores everything while ports move.
    SetInAMidiStopCallback(true);
    for (int dropped : plan.dropped) {
        MidiInPort* port = InPorts[dropped];
        port->ClosePort();
        port->m_bufferCount = 0;
        port->m_name[0] = 0;
        DropEntry(InPorts, dropped, kMidiInPortCount - 1,
                  [](MidiInPort* moved, int entry) { moved->m_portNumber = entry; });
        SetMidiInOpenCount(--open);
        result |= kRescanRemoved;
    }
    // A device that fails to open keeps its place in the choice: it is tried again at the next
    // change.
    PortMap scratch;
    for (int device : plan.added) {
        if (MidiInOpenOnePort(device, open, false, scratch) != 0)
            continue;
        if (MidiInInitOnePort(InPorts[open], 0, false) != 0) {
            InPorts[open]->ClosePort();
            continue;
        }
        PortInMap.AddPortName(InPorts[open]->m_name);
        SetMidiInOpenCount(++open);
        result |= kRescanAdded;
    }
    SetInAMidiStopCallback(false);
    return result;
}

int MidiOutPortsChanged()
{
    MidiOutPort** table = MidiOutPortTable();
    int open = OUTNUMPORTS(nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < open; ++i)
        names.emplace_back(HsMidiOutLost(table[i]->m_handle) ? "" : table[i]->m_name);
    const PortRescanPlan plan = PlanPortRescan(names, MidiDevices(false), PortOutMap);
    int result = 0;
    for (int dropped : plan.dropped) {
        // No send finds the ports that move while they move.
        SetMidiOutOpenCount(dropped);
        table[dropped]->ClosePort();
        table[dropped]->m_name[0] = 0;
        DropEntry(table, dropped, kMidiOutPortCount - 1, [](MidiOutPort* moved, int entry) {
            moved->m_portNumber = static_cast<BYTE>(entry);
        });
        SetMidiOutOpenCount(--open);
        result |= kRescanRemoved;
    }
    PortMap scratch;
    for (int device : plan.added) {
        if (MidiOutOpenOnePort(device, open, false, scratch) != 0)
            continue;
        PortOutMap.AddPortName(table[open]->m_name);
        SetMidiOutOpenCount(++open);
        result |= kRescanAdded;
    }
    return result;
}

void CreatePortMonitorThread()
{
    std::lock_guard<std::mutex> hold(g_watchLock);
    if (g_watchThread != nullptr)
        return;
    g_stopWatch = false;
    g_watchEnded = false;
    g_watchThread = AfxBeginThread(PortMonitorThreadEntry, nullptr);
}

void DestroyPortMonitorThread()
{
    std::lock_guard<std::mutex> hold(g_watchLock);
    if (g_watchThread == nullptr)
        return;
    g_stopWatch = true;
    HsMidiWakePortWait();
    for (int step = 0; step < kStopSteps && !g_watchEnded; ++step)
        Sleep(kStopStepMs);
    if (!g_watchEnded)
        OutputDebugString("DestroyPortMonitorThread - the port watch did not stop in time");
    g_watchThread = nullptr;
}

int WinMaintenanceTimerOpen()
{
    CreatePortMonitorThread();
    return 1;
}

void WinMaintenanceTimerClose() { DestroyPortMonitorThread(); }
