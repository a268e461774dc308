// The lines the program writes to its MIDI monitor, as a test reads them: the monitor hook
// (VTBasics::AddMidiOutMonitor) takes the text lines (port 254 carries text), where a status
// window's messages go too.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tvtest {

struct MonitorLineStore {
    std::mutex lock;
    std::vector<std::string> lines;
};

inline MonitorLineStore& MonitorLineStorage()
{
    static MonitorLineStore store;
    return store;
}

inline void TakeMonitorLine(int port, unsigned char* bytes, unsigned int)
{
    if (port != 254)
        return;
    MonitorLineStore& store = MonitorLineStorage();
    std::lock_guard<std::mutex> hold(store.lock);
    store.lines.emplace_back(reinterpret_cast<const char*>(bytes));
}

inline std::vector<std::string> MonitorLines()
{
    MonitorLineStore& store = MonitorLineStorage();
    std::lock_guard<std::mutex> hold(store.lock);
    return store.lines;
}

}  // namespace tvtest
