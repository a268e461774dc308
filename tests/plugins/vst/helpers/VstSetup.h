// A plug-in installed as a user installs it, for the tests that load it through the test host.
#pragma once

#include <string>

namespace tvtest {

// What the stand-alone program leaves under the test's HOME after its first run, written as it
// writes it (its program folder, the user's instrument and data folders, made), and the VST
// plug-in file copied as "<instrument>.so" into a plug-in folder of the test's. The copy's path.
std::string InstallVstPlugin(const std::string& instrument = "Demo Synth");
// The shipped demo instrument under another name in the user's instrument folder, its module
// INI's lines changed as given ("Key=value", replacing the key's line or added).
void InstallDemoAs(const std::string& instrument, const std::string& changedLines = "");
// The shipped demo instrument's module INI with the lines changed, under its own name in the
// user's instrument folder.
void ChangeDemoIni(const std::string& changedLines);

}  // namespace tvtest
