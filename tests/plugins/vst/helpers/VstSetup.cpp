/*
 * Builds on disk and in the registry what a plug-in looks for when it starts, with all paths
 * derived from the HOME and XDG_DATA_HOME of the test. One part copies a plug-in file into a
 * folder and writes the registry values that lead from its instrument name to the program,
 * instrument and data folders. Another puts an instrument's INI, made anew from the shipped one on
 * each call, beside a link to the shipped module folder. Both create the instrument folder
 * themselves, so they may be called in either order. The port choice and the patching of a saved
 * state stand apart from these.
 */
#include "tests/plugins/vst/helpers/VstSetup.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestPaths.h"
#include "hostshim/Profile.h"
#include "hostshim/Registry.h"
#include "hostshim/Files.h"

namespace tvtest {

namespace {

namespace fs = std::filesystem;

const char kProductKey[] = "SOFTWARE\\Orvane\\Omnitone";

// An unset variable becomes an empty string, since a std::string must not be built from null.
// Paths made from it would then start at the root, so the test environment has to set HOME and
// XDG_DATA_HOME first.
std::string Env(const char* name) { return std::getenv(name) != nullptr ? std::getenv(name) : ""; }

std::string InstrumentFolder() { return Env("XDG_DATA_HOME") + "/Tonevault/Instruments"; }

std::string ShippedInstruments() { return std::string(TV_PROGRAM_DIR) + "/../share/tonevault/Instruments"; }

void SetValue(const std::string& key, const char* name, const std::string& value)
{
    HKEY handle = nullptr;
    // Creates the key or opens the one already there, so installing again overwrites the values. A
    // failure is not reported to the caller; the value is simply not written.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, 0, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value includes its terminating null, hence the + 1.
    RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

// The shipped INI with each "Key=value" of changes in place of its key's line (added to the
// first section when the key has none).
std::string ChangedIni(const std::string& changes)
{
    std::ifstream in(ShippedInstruments() + "/Demo Synth.ini");
    std::stringstream text;
    text << in.rdbuf();
    std::string ini = text.str();
    std::istringstream lines(changes);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        // Lines without "=" are passed over, so empty changes return the shipped text as it is.
        if (equals == std::string::npos)
            continue;
        // The newline in front and the "=" behind make the whole key match: "VstMax=-1" looks for
        // "\nVstMax=", which neither a longer key ending in VstMax nor one beginning with it
        // contains.
        const std::string key = "\n" + line.substr(0, equals + 1);
        const size_t at = ini.find(key);
        // A new line goes directly below the [Instrument] header. For a key that is found, at is
        // the newline before its line, so the replacement starts at at + 1 and stops short of the
        // next newline; on a last line without one, the count runs past the end and is cut to what
        // is left.
        if (at == std::string::npos)
            ini.insert(ini.find('\n', ini.find("[Instrument]")) + 1, line + "\n");
        else
            ini.replace(at + 1, ini.find('\n', at + 1) - at - 1, line);
    }
    return ini;
}

}  // namespace

std::string InstallPlugin(const std::string& file, const std::string& folderName, const std::string& instrument,
                          const std::vector<std::string>& beside)
{
    const std::string home = Env("HOME");
    const std::string data = home + "/Documents/Orvane/Omnitone";
    fs::create_directories(InstrumentFolder());
    fs::create_directories(data + "/Plugins");
    fs::create_directories(data + "/Collections");
    const std::string key = std::string(kProductKey) + "\\" + instrument;
    // canonical resolves links and ".." and throws when the folder does not exist, so a wrong
    // build path stops the test here.
    const std::string program = fs::canonical(TV_PROGRAM_DIR).string();
    SetValue(key, "Program Path", program);
    SetValue(key + "\\12.0", "Program Path(32)", program);
    SetValue(key + "\\12.0", "Instrument Path(32)", InstrumentFolder());
    SetValue(key + "\\12.0", "Data Path(32)", data);
    const std::string folder = home + "/" + folderName;
    fs::create_directories(folder);
    const std::string copy = folder + "/" + instrument + ".so";
    // Each file goes in as a fresh copy under a name of its own, renamed over the last: a copy
    // this process loaded stays as it was, as the loader maps it.
    const auto install = [](const std::string& from, const std::string& to) {
        // The temporary name is in the target's own folder, so the rename stays within one file
        // system and replaces the old file in a single step.
        const std::string fresh = to + ".new";
        fs::copy_file(from, fresh, fs::copy_options::overwrite_existing);
        fs::rename(fresh, to);
    };
    install(file, copy);
    for (const std::string& other : beside)
        install(other, folder + "/" + fs::path(other).filename().string());
    return copy;
}

std::string InstallVstPlugin(const std::string& instrument) { return InstallPlugin(TV_VST_PLUGIN, "vst", instrument); }

void InstallDemoAs(const std::string& instrument, const std::string& changedLines)
{
    fs::create_directories(InstrumentFolder());
    const std::string module = InstrumentFolder() + "/Demo Synth";
    // The link is shared by all instruments installed this way and keeps the name "Demo Synth"
    // whatever theirs is. Creating it a second time would throw, hence the check.
    if (!fs::exists(module))
        fs::create_directory_symlink(fs::canonical(ShippedInstruments() + "/Demo Synth"), module);
    // The stream is a temporary, closed at the end of this statement, so the INI is written out
    // before the function returns. Opening it truncates the file: changes from an earlier call do
    // not add up.
    std::ofstream(InstrumentFolder() + "/" + instrument + ".ini") << ChangedIni(changedLines);
}

void ChangeDemoIni(const std::string& changedLines) { InstallDemoAs("Demo Synth", changedLines); }

void ChoosePluginPorts(const std::string& instrument, const std::string& in, const std::string& out)
{
    char folder[1024] = {};
    GetUserPreferencesPath(folder, sizeof folder);
    const std::string plugins = std::string(folder) + "/Orvane/Plugins";
    fs::create_directories(plugins);
    const std::string ini = plugins + "/" + instrument + ".ini";
    // Both directions get the same three entries, each in its own section: not all ports, one
    // port, and its name.
    for (const auto& [section, name] : {std::pair{"Midi In Ports", in}, std::pair{"Midi Out Ports", out}}) {
        WritePrivateProfileString(section, "OpenAll", "0", ini.c_str());
        WritePrivateProfileString(section, "PortCount", "1", ini.c_str());
        WritePrivateProfileString(section, "PortName0", name.c_str(), ini.c_str());
    }
}

bool SetSettingsByte(std::vector<uint8_t>* state, const char* tag, size_t size, size_t offset, uint8_t value)
{
    // The bound is written as a sum because a subtraction from the size of a short state would
    // wrap around. It keeps the reads of tag and length, and the write below, inside the state.
    for (size_t at = 0; at + 8 + size <= state->size(); ++at) {
        uint32_t length = 0;
        std::memcpy(&length, state->data() + at + 4, sizeof length);
        // The four tag letters could also turn up inside other data, so the length behind them has
        // to agree as well. The offset counts from that length field: size 286 and offset 284
        // change the byte at + 288, the last but one of the block.
        if (std::memcmp(state->data() + at, tag, 4) == 0 && length == size && offset < size) {
            (*state)[at + 4 + offset] = value;
            return true;
        }
    }
    return false;
}

}  // namespace tvtest
