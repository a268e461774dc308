/*
 * Prepares the home folder and the registry as a plug-in expects to find them, and collects
 * message boxes. SetUpInstrument writes the INI first and then the keys through SetValue, which
 * creates a missing key on the way. The folders lie under HOME, so that variable must be set
 * beforehand.
 */
#include "tests/plugins/helpers/PluginSetup.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/Paths.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Registry.h"

namespace {

void SetValue(const std::string& key, const char* name, const std::string& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, 0, nullptr, &handle,
                       nullptr) != ERROR_SUCCESS)
        return;
    // The size counts the terminating zero, as REG_SZ data requires: "abc" is written as 4 bytes.
    RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

}  // namespace

std::string SetUpInstrument(const std::string& instrument, const std::string& programPath,
                            const std::string& iniLines, bool writeProgramPath32)
{
    const std::string folder = std::string(std::getenv("HOME")) + "/Instruments/" + instrument;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + instrument + ".ini") << "[Instrument]\n" << iniLines;
    const std::string key = std::string(kProductKey) + "\\" + instrument;
    SetValue(key, "Program Path", programPath);
    const std::string versionKey = key + "\\" + kVersionKey;
    if (writeProgramPath32)
        SetValue(versionKey, "Program Path(32)", programPath);
    SetValue(versionKey, "Instrument Path(32)", folder);
    SetValue(versionKey, "Data Path(32)", std::string(std::getenv("HOME")) + "/Data");
    return folder;
}

BoxRecorder::BoxRecorder()
{
    // The hook keeps this object's address and there is one hook for the process, so recorders
    // must not overlap: the destructor clears the hook and does not bring back an earlier one.
    HsSetAlertHook(
        [](const HsAlert& alert, void* context) {
            static_cast<BoxRecorder*>(context)->boxes.push_back(
                std::string(alert.caption ? alert.caption : "") + " | " +
                (alert.text ? alert.text : ""));
            return 0;
        },
        this);
}

BoxRecorder::~BoxRecorder() { HsSetAlertHook(nullptr, nullptr); }
