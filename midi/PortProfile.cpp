// The port profile in the main INI: reading it into the port maps, writing it back, the OpenAll
// accessors, and the open and close entries of the services object and the macro commands.
#include "midi/PortProfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/Midi.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

namespace {

// Moves the port choice between the INI sections, the two port maps and the port layer. Each
// direction has a Side that ties together its section, map and path, and remembers whether its
// profile was read; the profile is not written before that. Opening reads the profile into the map
// first and then opens from the map. A new choice closes the ports, replaces the map, goes through
// the file when one is in use, and opens the ports again.
constexpr int kMaxDevices = 256;

// The map is a reference to the global one, so a change made through a Side is what the open calls
// see. The path is a function because it becomes known only when a profile call sets it.
struct Side {
    const char* section;
    PortMap& map;
    const char* (*path)();
    bool read = false;
    bool hideOpenAll = false;
};

Side g_in{kPortInSection, PortInMap, GetInAMidiIniPath};
Side g_out{kPortOutSection, PortOutMap, GetOtAMidiIniPath};

int g_bufferCount = kProfileSysXBuffers;
int g_bufferSize = kProfileSysXBufferSize;

int ReadInt(const char* section, const char* key, int fallback, const char* ini)
{
    return GetPrivateProfileInt(section, key, fallback, ini);
}

void WriteInt(const char* section, const char* key, int value, const char* ini)
{
    WritePrivateProfileString(section, key, std::to_string(value).c_str(), ini);
}

std::string PortNameKey(int index) { return "PortName" + std::to_string(index); }

void ReadSide(Side& side, bool input)
{
    // Set even when no INI path is known; CanWrite tests the path separately.
    side.read = true;
    ReadPortSection(side.section, side.path(), side.map, &side.hideOpenAll);
    // With OpenAll the section yields no names, so the list is filled with the present devices
    // that count as such. The flag stays on, and Opens keeps ignoring the list.
    if (side.map.m_openAll) {
        for (const MidiDevice& device : MidiDevices(input)) {
            if (side.map.Opens(device.name.c_str(), device.device))
                side.map.AddPortName(device.name.c_str());
        }
    }
}

void WriteSide(const Side& side, const PortMap& map)
{
    const char* ini = side.path();
    WriteInt(side.section, "OpenAll", map.m_openAll ? 1 : 0, ini);
    // Name lines from an earlier choice stay in the file, but ReadPortSection ignores them while
    // OpenAll is 1.
    if (map.m_openAll)
        return;
    // The count also retires old lines: going from five names to three leaves PortName3 and
    // PortName4 in the file, but reading stops after PortName2.
    WriteInt(side.section, "PortCount", static_cast<int>(map.m_names.size()), ini);
    for (size_t i = 0; i < map.m_names.size(); ++i)
        WritePrivateProfileString(side.section, PortNameKey(static_cast<int>(i)).c_str(),
                                  map.m_names[i].c_str(), ini);
}

// Asking for a read first keeps the startup defaults from overwriting what the file holds.
bool CanWrite(const Side& side) { return side.read && side.path()[0] != 0; }

// A negative value only asks for the flag. Otherwise the map changes at once, even when the write
// is then skipped by CanWrite. Switching OpenAll off leaves the names already in the map as the
// choice, such as the devices that ReadSide listed.
int OpenAll(Side& side, int value, void (*write)(const PortMap&))
{
    if (value >= 0) {
        side.map.m_openAll = value != 0;
        write(side.map);
    }
    return side.map.m_openAll ? 1 : 0;
}

}  // namespace

void ReadPortSection(const char* section, const char* ini, PortMap& map, bool* hideOpenAll)
{
    const bool haveFile = ini != nullptr && ini[0] != 0;
    // Without a file, or without the key in it, every device is opened.
    map.m_openAll = !haveFile || ReadInt(section, "OpenAll", 1, ini) != 0;
    if (hideOpenAll != nullptr)
        *hideOpenAll = haveFile && ReadInt(section, "HideOpenAllPorts", 0, ini) != 0;
    map.m_names.clear();
    if (map.m_openAll)
        return;
    // Every listed name needs a line of its own, so the file's length bounds the count.
    const int count = std::min(ReadInt(section, "PortCount", 0, ini), IniLineCount(ini));
    for (int i = 0; i < count; ++i) {
        char name[MAXPNAMELEN] = {};
        GetPrivateProfileString(section, PortNameKey(i).c_str(), "", name, sizeof name, ini);
        // Missing or empty entries are skipped and AddPortName drops repeats, so the list can end
        // up shorter than PortCount.
        if (name[0] != 0)
            map.AddPortName(name);
    }
}

std::vector<MidiDevice> MidiDevices(bool input)
{
    std::vector<MidiDevice> devices;
    const int count =
        std::min<int>(static_cast<int>(input ? midiInGetNumDevs() : midiOutGetNumDevs()), kMaxDevices);
    for (int device = 0; device < count; ++device) {
        char name[MAXPNAMELEN] = {};
        bool isDevice = false;
        if (input) {
            MIDIINCAPS caps{};
            midiInGetDevCaps(UINT_PTR(device), &caps, sizeof caps);
            std::snprintf(name, sizeof name, "%s", caps.szPname);
            isDevice = caps.fDevice;
        } else {
            MIDIOUTCAPS caps{};
            midiOutGetDevCaps(UINT_PTR(device), &caps, sizeof caps);
            std::snprintf(name, sizeof name, "%s", caps.szPname);
            isDevice = caps.fDevice;
        }
        // Each device gets an entry whatever its caps query returned, so an index into the result
        // is also the device number.
        devices.push_back({name, isDevice});
    }
    return devices;
}

std::vector<std::string> MidiDeviceNames(bool input)
{
    std::vector<std::string> names;
    for (MidiDevice& device : MidiDevices(input))
        names.push_back(std::move(device.name));
    return names;
}

void GetPortInProfile(const char* path)
{
    SetInAMidiIniPath(path);
    // Reads back the stored path instead of using the argument: an earlier path wins, and null
    // simply means reading the known file again.
    const char* ini = GetInAMidiIniPath();
    if (ini[0] != 0) {
        char text[32] = {};
        GetPrivateProfileString(kPortInSection, "NumSysXBuffers", "15", text, sizeof text, ini);
        // Text that is not a number gives 0 here.
        const int count = std::atoi(text);
        GetPrivateProfileString(kPortInSection, "SysXBufferSize", "10000", text, sizeof text, ini);
        // Only the dialog limits the size; 0 in the file stands for 7,000 (the port layer's rule).
        g_bufferCount = std::clamp(count, 0, kProfileMaxSysXBuffers);
        g_bufferSize = std::max(std::atoi(text), 0);
    }
    SetMidiInBufferCount(g_bufferCount);
    // The port layer keeps sizes from 2,000 up (and writes them back, unchanged).
    if (g_bufferSize >= 2000 && g_bufferSize != GetMidiInBufferSize())
        SetMidiInBufferSize(g_bufferSize);
    ReadSide(g_in, true);
}

void GetPortOutProfile(const char* path)
{
    SetOtAMidiIniPath(path);
    ReadSide(g_out, false);
}

void SetPortInProfile(const PortMap& map)
{
    if (!CanWrite(g_in))
        return;
    const char* ini = g_in.path();
    WriteInt(kPortInSection, "NumSysXBuffers", g_bufferCount, ini);
    WriteInt(kPortInSection, "SysXBufferSize", g_bufferSize, ini);
    WriteSide(g_in, map);
}

void SetPortOutProfile(const PortMap& map)
{
    if (CanWrite(g_out))
        WriteSide(g_out, map);
}

bool PortInProfileRead() { return g_in.read; }
bool PortOutProfileRead() { return g_out.read; }
bool PortInHideOpenAll() { return g_in.hideOpenAll; }
bool PortOutHideOpenAll() { return g_out.hideOpenAll; }
int PortInBufferCount() { return g_bufferCount; }
int PortInBufferSize() { return g_bufferSize; }

void SetPortInBufferValues(int count, int size)
{
    // The count is cut to 16 bits before the limits apply: 40000 becomes -25536 and ends up as 0.
    g_bufferCount = std::min(std::max<int>(static_cast<int16_t>(count), 0), kProfileMaxSysXBuffers);
    g_bufferSize = std::clamp(size, kProfileMinSysXBufferSize, kProfileMaxSysXBufferSize);
}

int MidiPortInOpenAll(int value) { return OpenAll(g_in, value, SetPortInProfile); }
int MidiPortOutOpenAll(int value) { return OpenAll(g_out, value, SetPortOutProfile); }

int MidiPortInOpenPorts(const char* path, bool, bool showErrors)
{
    // The map has to be filled before the next call, which opens what it chooses.
    GetPortInProfile(path);
    return MidiPortInOpenPortsFromMap(0, showErrors);
}

int MidiPortOutOpenPorts(const char* path, bool, bool showErrors)
{
    GetPortOutProfile(path);
    return MidiPortOutOpenPortsFromMap(0, showErrors);
}

int ApplyPortChoice(bool input, const PortMap& map)
{
    Side& side = input ? g_in : g_out;
    // Closing comes first because the output side opens nothing while ports are still open.
    if (input)
        MidiPortInClosePorts();
    else
        MidiPortOutClosePorts();
    side.map = map;
    // Without a profile to go back to, the choice stays as it was made.
    if (CanWrite(side)) {
        if (input) {
            // The write must precede the reread, which replaces the map with the file's content
            // and would otherwise bring back the old choice. For input, the reread also hands the
            // new buffer values to the port layer.
            SetPortInProfile(map);
            GetPortInProfile(nullptr);
        } else {
            SetPortOutProfile(map);
            GetPortOutProfile(nullptr);
        }
    }
    return input ? MidiPortInOpenPortsFromMap(0, true) : MidiPortOutOpenPortsFromMap(0, true);
}

void CloseMidiInPortsExcept(int index)
{
    char kept[MAXPNAMELEN] = {};
    if (index >= 0)
        PortInMap.GetPortNameForOpenPort(index, kept);
    MidiPortInClosePorts();
    PortInMap.m_names.clear();
}

void CloseMidiOutPortsExcept(int index)
{
    char kept[MAXPNAMELEN] = {};
    if (index >= 0)
        PortOutMap.GetPortNameForOpenPort(index, kept);
    MidiPortOutClosePorts();
    PortOutMap.m_names.clear();
}

void SetMidiInPortMap() {}
void SetMidiOutPortMap() {}

void AmiSetTimer(int milliseconds)
{
    // Blocks the calling thread. The test keeps negative values from the cast: -1 would become
    // 0xFFFFFFFF, which Sleep takes as an endless wait.
    if (milliseconds > 0)
        Sleep(static_cast<DWORD>(milliseconds));
}

int CreateTimer() { return 1; }
int DeleteTimer() { return 1; }
