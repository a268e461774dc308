// Shared by the studio tests: a services object with made-up MIDI ports and a record of the
// MIDI monitor's lines, a window that records the messages it gets, and a fixture with its
// own instrument and data folders holding the test module.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "studio/VTStudioDoc.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace studiotest {

// The port slots answer from two lists of names, as the MIDI transport will.
class FakeBasics : public VTBasics {
public:
    FakeBasics() : VTBasics(nullptr) {}
    int MidiInPortsCount() override { return static_cast<int>(m_inPorts.size()); }
    int MidiOutPortsCount() override { return static_cast<int>(m_outPorts.size()); }
    void InGetPortName(int port, char* name) override { Name(m_inPorts, port, name); }
    void OutGetPortName(int port, char* name) override { Name(m_outPorts, port, name); }
    void MonitorMsg(const char* text) override { m_monitor.emplace_back(text); }
    int MidiIODataFile(CWnd*, int mode, DataFile*, int, void*) override
    {
        m_transfers.push_back(mode);
        return m_transferResult;
    }
    bool MonitorSays(const std::string& part) const;

    std::vector<std::string> m_inPorts;
    std::vector<std::string> m_outPorts;
    std::vector<std::string> m_monitor;
    std::vector<int> m_transfers;
    int m_transferResult = 1;

private:
    static void Name(const std::vector<std::string>& ports, int port, char* name);
};

// Records every message; answers with m_answer (or m_answers[message] when set).
class RecordingWnd : public CWnd {
public:
    struct Call {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Count(UINT message) const;

    std::vector<Call> m_calls;
    std::vector<std::pair<UINT, LRESULT>> m_answers;
    // Called for each message before answering; may look at lParam while it is valid.
    std::function<void(const Call&)> m_onMessage;
};

class StudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the fixture modules into the test's instrument folder.
    std::string Instruments() const { return m_instruments; }
    std::string DataFolder() const { return m_data; }
    std::string ModuleFolder() const { return m_instruments + "/Tone"; }
    VTDrvList* AddTone() { return m_doc.AddDrivers("Tone.ini", nullptr); }

    // The main window of a test needs an application.
    CWinApp m_app;
    FakeBasics m_basics;
    VTStudioDoc m_doc;
    tvtest::AlertRecorder m_alerts;
    std::string m_instruments;
    std::string m_data;
};

// The whole file.
std::string FileBytes(const std::string& path);
std::string FixtureDir();

}  // namespace studiotest
