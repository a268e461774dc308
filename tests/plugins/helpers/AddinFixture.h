// A plug-in instance's surroundings: the instrument module's INI, a studio instrument of four
// drivers (type ids 1 to 4, out port 11), the process's run environment of a plug-in
// flavour and a temporary folder of the test's own; the boxes shown are recorded.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempHome.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "studio/VTStudioDoc.h"
#include "tests/plugins/helpers/FakeSet.h"
#include "tests/plugins/helpers/PluginSetup.h"

namespace plugintest {

// Sets the process's run environment while it lives (the plug-in flavours' 2, 5 or 6).
class RunEnvironment {
public:
    explicit RunEnvironment(int environment) : m_saved(VTBasics::Environment)
    {
        VTBasics::Environment = environment;
    }
    ~RunEnvironment() { VTBasics::Environment = m_saved; }

private:
    int m_saved;
};

// Points TMPDIR at a fresh folder while it lives.
class OwnTempFolder {
public:
    OwnTempFolder() : m_folder(tvtest::MakeTempDir("plugin-tmp"))
    {
        const char* saved = std::getenv("TMPDIR");
        m_saved = saved != nullptr ? saved : "";
        setenv("TMPDIR", m_folder.c_str(), 1);
    }
    ~OwnTempFolder() { setenv("TMPDIR", m_saved.c_str(), 1); }
    const std::string& Folder() const { return m_folder; }
    // The names of what is in it now.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(m_folder))
            names.push_back(item.path().filename().string());
        return names;
    }

private:
    std::string m_folder;
    std::string m_saved;
};

inline bool WaitFor(const std::function<bool()>& done, int ms = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

// The instrument folder with "Addin Demo.ini" and the studio instrument of four drivers.
class AddinInstrument {
public:
    explicit AddinInstrument(const std::string& iniLines)
    {
        folder = std::string(std::getenv("HOME")) + "/AddinInstruments";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Addin Demo.ini") << "[Instrument]\nName=Addin Demo\n" << iniLines;
        InitStaticVariablesOnce();  // before: the first services object empties the paths
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s", folder.c_str());
        studio = std::make_unique<StudioInstrument>("Addin Demo", 4);
        instrument = studio->instrument;
    }

    std::string folder;
    std::unique_ptr<StudioInstrument> studio;
    VTDrvList* instrument = nullptr;
};

// The type ids of the set's components, in order.
inline std::vector<WORD> SetIds(const FakeSet& set)
{
    std::vector<WORD> ids;
    for (VTDataList* entry : set.entries)
        ids.push_back(GetSynth(entry->m_pDataFile)->m_instrumentId);
    return ids;
}

}  // namespace plugintest
