// The program as it starts for a user, with its MIDI ports on an instrument emulator over the
// test command's JACK server, under a display: a bank dump the instrument sends unasked is
// recognised by the demo instrument's descriptors and lands in the open set's bank.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "shell/VTApp.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::Bytes;

namespace {

constexpr WORD kDemoBank = 7002;
constexpr int kPatches = 16;
constexpr int kPatchBytes = 64;

// A whole demo bank dump: F0 7D 00 12, sixteen patches of a 16-byte name and 48 parameter
// bytes, the checksum, F7.
Bytes BankDump()
{
    Bytes dump = {0xF0, 0x7D, 0x00, 0x12};
    for (int patch = 0; patch < kPatches; ++patch) {
        char name[17];
        std::snprintf(name, sizeof name, "Unasked %-8d", patch + 1);
        dump.insert(dump.end(), name, name + 16);
        for (int i = 0; i < kPatchBytes - 16; ++i)
            dump.push_back(static_cast<unsigned char>((patch * 5 + i) & 0x7F));
    }
    int sum = 0;
    for (size_t i = 4; i < dump.size(); ++i)
        sum += dump[i];
    dump.push_back(static_cast<unsigned char>(-sum & 0x7F));
    dump.push_back(0xF7);
    return dump;
}

// What the run saw once the program was up.
struct Run {
    tvtest::InstrumentEmulator* emulator = nullptr;
    Bytes dump;
    bool sent = false;
    int ticks = 0;
    bool mainHandleIsTheFrame = false;
    Bytes bankBody;
    tvtest::TestWnd* watcher = nullptr;
};
Run g_run;

DataFile* SetComponent(CMainFrame& frame, WORD type)
{
    CWnd* set = frame.m_client.SetWindow();
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST))
                                : nullptr;
    for (; list != nullptr; list = list->m_pNext)
        if (const Synth* synth = GetSynth(list->m_pDataFile); synth && synth->m_instrumentId == type)
            return list->m_pDataFile;
    return nullptr;
}

// Sends the dump once the program is up, then waits for the set's bank to hold it.
void OnWatcherTick()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (frame == nullptr)
        return;
    if (!g_run.sent) {
        g_run.mainHandleIsTheFrame = GetMainWndHandle() == frame->m_hWnd && frame->m_hWnd != nullptr;
        g_run.emulator->Send(g_run.dump);
        g_run.sent = true;
        return;
    }
    DataFile* bank = SetComponent(*frame, kDemoBank);
    if (bank != nullptr && bank->m_pBody != nullptr && bank->m_bodyLen >= g_run.dump.size() &&
        std::memcmp(bank->m_pBody, g_run.dump.data(), g_run.dump.size()) == 0)
        g_run.bankBody.assign(bank->m_pBody, bank->m_pBody + g_run.dump.size());
    if (!g_run.bankBody.empty() || ++g_run.ticks > 40) {
        g_run.watcher->KillTimer(1);
        PostQuitMessage(0);
    }
}

int AnswerAlert(const HsAlert& alert, void*)
{
    const std::string caption = alert.caption != nullptr ? alert.caption : "";
    const std::string text = alert.text != nullptr ? alert.text : "";
    if (caption == "Cancel" && text.rfind("InitInstance 18", 0) == 0) {
        auto* watcher = new tvtest::TestWnd;
        watcher->onMessage = [](tvtest::TestWnd&, UINT message, WPARAM, LPARAM) {
            if (message == WM_TIMER)
                OnWatcherTick();
            return message == WM_TIMER ? 1 : 0;
        };
        watcher->Create(nullptr, "watcher", 0, CRect(0, 0, 10, 10), nullptr, 0);
        watcher->SetTimer(1, 250, nullptr);
        g_run.watcher = watcher;
    }
    // A question at close (save the set?) is answered No.
    return alert.buttonCount == 2 ? 3 : 0;
}

}  // namespace

TEST(RecognitionAtStartUp, ADumpTheInstrumentSendsLandsInTheOpenSetsBank)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvrecognise"), "");
    tvtest::ConfigureShellPaths();
    {
        VTBasics paths;
        const char* ini = paths.GetVTIni(nullptr);
        WritePrivateProfileString("Midi In Ports", "OpenAll", "0", ini);
        WritePrivateProfileString("Midi In Ports", "PortCount", "1", ini);
        WritePrivateProfileString("Midi In Ports", "PortName0",
                                  session.Emulator().OutputPortName().c_str(), ini);
        WritePrivateProfileString("Midi Out Ports", "OpenAll", "0", ini);
        WritePrivateProfileString("Midi Out Ports", "PortCount", "1", ini);
        WritePrivateProfileString("Midi Out Ports", "PortName0",
                                  session.Emulator().InputPortName().c_str(), ini);
    }
    g_run.emulator = &session.Emulator();
    g_run.dump = BankDump();

    setenv("TONEVAULT_DEBUG", "1", 1);
    HsSetAlertHook(&AnswerAlert, nullptr);
    MacInitDlls(nullptr);
    MacInstance& instance = MacInstanceAppInitialize("Wrenbox");
    AfxSetResourceHandle(&instance);
    {
        CVTApp app;
        app.m_hInstance = &instance;
        char name[] = "Tonevault";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(AfxMain(&app, 1, argv), 0);
    }
    HsSetAlertHook(nullptr, nullptr);
    unsetenv("TONEVAULT_DEBUG");

    EXPECT_TRUE(g_run.sent);
    EXPECT_TRUE(g_run.mainHandleIsTheFrame);
    EXPECT_EQ(g_run.bankBody, g_run.dump) << "the set's bank did not take the dump";
    if (g_run.watcher != nullptr) {
        g_run.watcher->DestroyWindow();
        delete g_run.watcher;
    }
    session.Close();
}
