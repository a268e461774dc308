// The MIDI device types file (".middev", MIDIDeviceTypes XML): the MIDI capabilities of the
// studio's instruments of one manufacturer, for other music software.
#pragma once

#include <string>
#include <vector>

class VTBasics;
class VTDrvList;

namespace studio {

// The file's text for the instruments of one manufacturer (nodes whose names begin with the
// manufacturer's name and a blank); texts from the modules are escaped.
std::string MidiDeviceTypesXml(const std::string& manufacturer,
                               const std::vector<VTDrvList*>& instruments);

// Writes "<manufacturer>.middev" into the data folder's "MIDI Devices" folder. Nothing for an
// empty manufacturer or list; false after a message when the file cannot be written or the
// manufacturer is no plain file name.
bool BuildMIDIDeviceFiles(VTBasics* basics, const std::string& manufacturer,
                          const std::vector<VTDrvList*>& instruments);

// One file per manufacturer of the studio (the first word of each instrument's name); the
// number of files written.
int BuildStudioMIDIDeviceFiles(VTBasics* basics, VTDrvList* instruments);

}  // namespace studio

namespace studio {

// The drivers of the studio whose SysEx map file is missing or empty, one line each ending in
// CR LF; a data-file ID shared by several drivers is looked at once. Modules marked "NotKL" or
// "Beta", ROM banks, and drivers that keep no map are left out.
std::string MissingDescriptorReport(VTBasics* basics, VTDrvList* instruments);

}  // namespace studio
