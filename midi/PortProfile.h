// The port profile: which MIDI devices the program opens, kept by name in two sections of the
// main INI ("Midi In Ports", "Midi Out Ports"), with the SysEx buffer values of the input side.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "midi/PortMap.h"

// The profile sections and keys.
constexpr const char* kPortInSection = "Midi In Ports";
constexpr const char* kPortOutSection = "Midi Out Ports";

// The input side's SysEx buffer values as the profile holds them.
constexpr int kProfileSysXBuffers = 15;
constexpr int kProfileSysXBufferSize = 10000;
constexpr int kProfileMaxSysXBuffers = 511;
constexpr int kProfileMinSysXBufferSize = 10;
constexpr int kProfileMaxSysXBufferSize = 999000;

// The system's input (output) ports in device order, at most 256: each one's name, and whether
// it counts among every device (with JACK only a physical port does, tagMIDIINCAPS::fDevice).
struct MidiDevice {
    std::string name;
    bool device = true;
};
std::vector<MidiDevice> MidiDevices(bool input);
// Their names.
std::vector<std::string> MidiDeviceNames(bool input);

// Reads one section of an INI file into map: OpenAll (1 without a file or key) and, without it,
// the names listed, each once and at most as many as the file has lines. No devices are listed.
void ReadPortSection(const char* section, const char* ini, PortMap& map, bool* hideOpenAll);

// Reads the side's section into PortInMap (PortOutMap): with "OpenAll" the map names every
// device there is now, else the names listed. path is taken only when no path is set yet; with
// none at all the defaults hold. The input side also reads the SysEx buffer values.
void GetPortInProfile(const char* path);
void GetPortOutProfile(const char* path);
// Write the side's section from map; nothing before the side's profile was read once. Names
// beyond the new count stay in the file and are not read again.
void SetPortInProfile(const PortMap& map);
void SetPortOutProfile(const PortMap& map);
// Whether the side's profile has been read (so that it may be written).
bool PortInProfileRead();
bool PortOutProfileRead();

// Whether the side's dialog hides its OpenAll check box ("HideOpenAllPorts").
bool PortInHideOpenAll();
bool PortOutHideOpenAll();

// The SysEx buffer values of the profile, and new ones for the next write: the count limited to
// 0 to 511 (a negative value read as a 16-bit number counts as 0), the size to 10 to 999,000.
int PortInBufferCount();
int PortInBufferSize();
void SetPortInBufferValues(int count, int size);

// Read the side's profile (path as above), then open the ports it chooses; with showErrors a
// device that fails to open says so in a box. The number of open ports.
int MidiPortInOpenPorts(const char* path, bool ignored, bool showErrors);
int MidiPortOutOpenPorts(const char* path, bool ignored, bool showErrors);

// What OK of a port dialog does: closes every port of that side, makes map the side's choice,
// writes the profile and reads it back, then opens the ports it chooses with a box for each
// device that fails. The number of open ports.
int ApplyPortChoice(bool input, const PortMap& map);

// OpenAll of the side's map; a value of 0 or more sets it and writes the profile.
int MidiPortInOpenAll(int value);
int MidiPortOutOpenAll(int value);

// Keep the name of map entry index (when index >= 0), close every port of that side and empty
// its map. The kept name has no further use.
void CloseMidiInPortsExcept(int index);
void CloseMidiOutPortsExcept(int index);
// Do nothing.
void SetMidiInPortMap();
void SetMidiOutPortMap();

// Sleeps that long.
void AmiSetTimer(int milliseconds);
// Return 1 and do nothing.
int CreateTimer();
int DeleteTimer();
