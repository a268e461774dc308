// The studio tests' services object, recording window and fixture.
#include "StudioTestSupport.h"

#include <cstring>
#include <filesystem>

#include "TempHome.h"
#include "hostshim/App.h"

namespace studiotest {

namespace {

// The field must be a buffer of at least 256 bytes: strncpy writes exactly 255, padding a short
// path with zeros, and a longer path is cut to 255.
void SetPath(char* field, const std::string& path)
{
    std::strncpy(field, path.c_str(), 255);
    // strncpy adds no terminator when the path fills all 255 bytes.
    field[255] = 0;
}

}  // namespace

void FakeBasics::Name(const std::vector<std::string>& ports, int port, char* name)
{
    // Emptied first, so a number outside the list (-1, or 2 with two ports) answers with an empty
    // name. The caller's buffer must have room for the whole name.
    name[0] = 0;
    if (port >= 0 && port < static_cast<int>(ports.size()))
        std::strcpy(name, ports[static_cast<size_t>(port)].c_str());
}

bool FakeBasics::MonitorSays(const std::string& part) const
{
    for (const std::string& line : m_monitor)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

LRESULT RecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the hook runs, so Count called from the hook already includes this message.
    m_calls.push_back({message, wParam, lParam});
    if (m_onMessage)
        m_onMessage(m_calls.back());
    // The first pair for a message wins; a message without a pair gets 0, and CWnd's own handling
    // is not called.
    for (const auto& [which, answer] : m_answers)
        if (which == message)
            return answer;
    return 0;
}

int RecordingWnd::Count(UINT message) const
{
    int count = 0;
    for (const Call& call : m_calls)
        count += call.message == message ? 1 : 0;
    return count;
}

std::string FixtureDir() { return std::string(TV_FIXTURE_DIR) + "/studio"; }

std::string FileBytes(const std::string& path) { return tvtest::ReadFileBytes(path); }

void StudioTest::SetUp()
{
    const std::string root = tvtest::MakeTempDir("studio");
    m_instruments = root + "/Instruments";
    m_data = root + "/Data";
    // A copy, so that a test may remove or add module files without touching the fixtures.
    std::filesystem::copy(FixtureDir() + "/modules", m_instruments,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(m_data);
    SetPath(VTBasics::InstrumentPath, m_instruments);
    SetPath(VTBasics::DataPath, m_data);
    SetPath(VTBasics::ResourcePath, root);
    SetPath(VTBasics::PreferencesIni, root + "/Preferences.ini");
    m_basics.SetVTIni((root + "/VT.ini").c_str());
    // The settings block is the process's: a studio file an earlier test saved is named there
    // until this test names its own.
    char* setupFolder = nullptr;
    char* setupFile = nullptr;
    m_basics.MainGetSetupInfo(&setupFolder, &setupFile, nullptr);
    SetPath(setupFolder, m_data);
    SetPath(setupFile, "VT12.KL9");
    VTBasics::Environment = 0;
    VTBasics::ProgramType = 0;
    // The document only borrows the services; m_basics is declared before m_doc and so is
    // destroyed after it.
    m_doc.m_services = &m_basics;
}

void StudioTest::TearDown()
{
    // These settings are static and outlive the fixture object, so they are cleared for the next
    // test.
    AfxSetMainWnd(nullptr);
    VTBasics::Environment = 0;
    VTBasics::ProgramType = 0;
    VTBasics::InstrumentPath[0] = 0;
    VTBasics::DataPath[0] = 0;
    VTBasics::PreferencesIni[0] = 0;
    VTBasics::ResourcePath[0] = 0;
}

}  // namespace studiotest
