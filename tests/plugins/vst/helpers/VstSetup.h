// A plug-in installed as a user installs it, for the tests that load it through the test host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvtest {

// What the stand-alone program leaves under the test's HOME after its first run, written as it
// writes it (its program folder, the user's instrument and data folders, made), and the VST
// plug-in file copied as "<instrument>.so" into a plug-in folder of the test's. The copy's path.
std::string InstallVstPlugin(const std::string& instrument = "Demo Synth");
// The same for any plug-in file: copied as "<instrument>.so" into the folder of that name under
// HOME, the files beside copied next to it under their own names. The copy's path.
std::string InstallPlugin(const std::string& file, const std::string& folderName, const std::string& instrument,
                          const std::vector<std::string>& beside = {});
// The shipped demo instrument under another name in the user's instrument folder, its module
// INI's lines changed as given ("Key=value", replacing the key's line or added).
void InstallDemoAs(const std::string& instrument, const std::string& changedLines = "");
// The shipped demo instrument's module INI with the lines changed, under its own name in the
// user's instrument folder.
void ChangeDemoIni(const std::string& changedLines);
// The MIDI ports the plug-in of the instrument opens, one each way, written where the
// stand-alone's port choice for it is kept.
void ChoosePluginPorts(const std::string& instrument, const std::string& in, const std::string& out);
// Byte offset of the first settings block with the tag and that size (the block's own first
// four bytes) in a plug-in state becomes value; false without such a block.
bool SetSettingsByte(std::vector<uint8_t>* state, const char* tag, size_t size, size_t offset, uint8_t value);

}  // namespace tvtest
