// The VST instrument's editor in the test host's window, its set on the demo instrument
// emulated over the JACK server: a knob turned in the editor goes to the instrument and to the
// host as an automated parameter, inside the begin and end of the edit, unless the instrument
// offers the host no parameters; the host's transport sends the set by the set's settings; the
// set window's Receive gets the component picked in its list from the instrument.
// The plug-in reads the instrument's settings once a process: each test needs a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostWindow.h"
#include "VstInstance.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/SharedDialogs.h"
#include "core/TVTIconBar2.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/plugins/vst/helpers/VstSetup.h"

namespace {

using pluginhost::HostWindow;
using pluginhost::VstInstance;
using tvtest::DemoInstrument;

constexpr int kWaitMs = 10000;
// "Cutoff", the demo program's knob at (8, 332), 48 x 48, over byte 32 of the program dump; its
// changes go out as the instrument's parameter 12 and to the host as parameter 0.
constexpr int kKnobLeft = 8;
constexpr int kKnobTop = 332;
constexpr size_t kKnobByte = 32;
constexpr uint8_t kKnobParameter = 12;
constexpr int32_t kKnobHostParameter = 0;
// Where the knob's byte lies in the instrument's memory: the bank, then the edit buffer, whose
// dump has four bytes before it.
constexpr size_t kKnobInMemory = DemoInstrument::kBankBytes + kKnobByte - 4;

class VstEditorOverJack : public ::testing::Test {
protected:
    // The plug-in installed for the demo instrument, its module's INI lines changed as given,
    // its ports the emulator's, and its editor open in the host's window.
    void Open(const std::string& changedLines)
    {
        const std::string instrument = "Demo Synth";
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no display";
        ASSERT_EQ(session.Open("tvvsted"), "");
        emulator = &session.Emulator();
        demo = std::make_shared<DemoInstrument>(0);
        tvtest::Attach(*emulator, demo);
        if (!changedLines.empty())
            tvtest::ChangeDemoIni(changedLines);
        const std::string plugin = tvtest::InstallVstPlugin(instrument);
        tvtest::ChoosePluginPorts(instrument, emulator->OutputPortName(), emulator->InputPortName());
        std::string error;
        instance = VstInstance::Load(plugin, transport, &error);
        ASSERT_TRUE(instance) << error;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(instance->EditorSize(&width, &height));
        ASSERT_TRUE(window.Open(width, height, instrument.c_str()));
        ASSERT_TRUE(instance->OpenEditor(window.Id()));
        editor = ProgramEditor();
        ASSERT_NE(editor, nullptr) << "no editor of the program in the plug-in's set";
    }
    void TearDown() override
    {
        if (instance)
            instance->CloseEditor();
        instance.reset();
        window.Close();
        session.Close();
    }
    // The host's loop until done answers true, at most ms: its window's events and the
    // editor's idle time every 10 ms.
    template <typename Done>
    bool IdleUntil(Done done, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            window.Pump();
            instance->IdleEditor();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // The editor of the set's program, once the set shows it; null when it does not.
    TVTEdit* ProgramEditor()
    {
        TVTEdit* found = nullptr;
        IdleUntil([&] {
            CWnd* client = AfxGetMainWnd();
            set = client != nullptr ? reinterpret_cast<CWnd*>(client->SendMessage(33057, 0, 0)) : nullptr;
            auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
            for (; list != nullptr && found == nullptr; list = list->m_pNext)
                if (!IsBankFile(list->m_pDataFile))
                    found = dynamic_cast<TVTEdit*>(list->m_pEditorWnd);
            return found != nullptr;
        }, kWaitMs);
        return found;
    }
    // Far apart in time from the last press: a press of its own, never a double click.
    guint32 NextPressTime()
    {
        m_time = std::max(m_time + 2000, static_cast<guint32>(g_get_monotonic_time() / 1000));
        return m_time;
    }
    // A press on the knob's dial, a drag of down pixels (up when negative) and the release.
    void Drag(int down)
    {
        GdkWindow* view = gtk_widget_get_window(HsWidgetOf(editor->m_hWnd));
        ASSERT_NE(view, nullptr);
        const double x = kKnobLeft + 24 - editor->m_scrollX;
        double y = kKnobTop + 24 - editor->m_scrollY;
        tvtest::Button(view, GDK_BUTTON_PRESS, x, y, NextPressTime());
        for (int step = 1; step <= 8; ++step) {
            y += down / 8.0;
            tvtest::Motion(view, x, y, m_time + 10 * step, GDK_BUTTON1_MASK);
        }
        tvtest::Button(view, GDK_BUTTON_RELEASE, x, y, m_time + 100, GDK_BUTTON1_MASK);
    }
    // A press and release at x, y of a window.
    void Click(CWnd* window, int x, int y)
    {
        GdkWindow* view = gtk_widget_get_window(HsWidgetOf(window->m_hWnd));
        ASSERT_NE(view, nullptr);
        tvtest::Button(view, GDK_BUTTON_PRESS, x, y, NextPressTime());
        tvtest::Button(view, GDK_BUTTON_RELEASE, x, y, m_time + 100, GDK_BUTTON1_MASK);
    }
    // The first press on a control of an editor without data asks what to do; Get, as a user
    // answers, has the editor ask the instrument for its program, whose knob byte is set to
    // 100 there. The question asked.
    std::string GetTheProgram()
    {
        tvtest::Bytes memory = demo->Memory();
        memory[kKnobInMemory] = 100;
        demo->SetMemory(memory);
        std::string question;
        const auto answer = [](gpointer data) -> gboolean {
            auto* box = dynamic_cast<MessageBoxWithOptionYesNoDlg*>(CWnd::getLastCreatedCWnd());
            if (box == nullptr || box->m_hWnd == nullptr)
                return G_SOURCE_CONTINUE;
            char text[600] = {};
            box->GetDlgItemText(MessageBoxWithOptionYesNoDlg::kMessage, text, sizeof text);
            *static_cast<std::string*>(data) = text;
            box->SendMessage(WM_COMMAND, MessageBoxWithOptionYesNoDlg::kYes, 0);
            return G_SOURCE_REMOVE;
        };
        const guint timer = g_timeout_add(100, answer, &question);
        Drag(0);
        if (question.empty())
            g_source_remove(timer);
        IdleUntil([&] { return editor->m_pExtras->m_pPatch[kKnobByte] == 100; }, kWaitMs);
        return question;
    }
    // The knob turned down; its byte afterwards.
    int TurnTheKnob()
    {
        instance->ClearHostCalls();
        emulator->ClearReceived();
        Drag(40);
        return editor->m_pExtras->m_pPatch[kKnobByte];
    }

    tvtest::JackSession session;
    tvtest::InstrumentEmulator* emulator = nullptr;
    std::shared_ptr<DemoInstrument> demo;
    pluginhost::Transport transport;
    std::unique_ptr<VstInstance> instance;
    HostWindow window;
    CWnd* set = nullptr;
    TVTEdit* editor = nullptr;
    guint32 m_time = 0;
};

TEST_F(VstEditorOverJack, AKnobTurnedInTheEditorReachesTheInstrumentAndTheHostAsAnEdit)
{
    ASSERT_NO_FATAL_FAILURE(Open(""));
    ASSERT_EQ(instance->ParameterCount(), 4);
    const std::string question = GetTheProgram();
    EXPECT_NE(question.find("editor has no SysEx"), std::string::npos) << question;
    ASSERT_EQ(editor->m_pExtras->m_pPatch[kKnobByte], 100) << "the instrument answered the editor's Get";
    const int value = TurnTheKnob();
    ASSERT_NE(value, 100) << "the drag did not turn the knob";
    EXPECT_TRUE(IdleUntil([&] { return emulator->Received().size() >= 1; }, kWaitMs));
    EXPECT_EQ(emulator->Received(),
              (std::vector<tvtest::Bytes>{DemoInstrument::Message(0, 0x14, {kKnobParameter, uint8_t(value)})}));
    const std::vector<VstInstance::HostCall> calls = instance->HostCalls();
    std::string told;
    for (const VstInstance::HostCall& call : calls)
        told += std::to_string(call.opcode) + " ";
    ASSERT_EQ(calls.size(), 3u) << "begin, the value, end: " << told;
    EXPECT_EQ(calls[0].opcode, vst::kBeginEdit);
    EXPECT_EQ(calls[1].opcode, vst::kAutomate);
    EXPECT_EQ(calls[2].opcode, vst::kEndEdit);
    for (const VstInstance::HostCall& call : calls)
        EXPECT_EQ(call.index, kKnobHostParameter) << call.opcode;
    EXPECT_NEAR(calls[1].value, value / 127.0f, 0.01f);
    EXPECT_NEAR(instance->GetParameter(kKnobHostParameter), calls[1].value, 0.01f)
        << "the host reads back what it was told";
}

TEST_F(VstEditorOverJack, TheHostsStartLoopsAndStopSendTheSetToTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(Open(""));
    GetTheProgram();
    ASSERT_EQ(editor->m_pExtras->m_pPatch[kKnobByte], 100) << "the instrument answered the editor's Get";
    // The song's set goes to the instrument on start, on each loop and on stop, not on load
    // (offsets in the set block, "DBAS").
    std::vector<uint8_t> state;
    ASSERT_TRUE(instance->SaveState(&state));
    constexpr size_t kSetBlockSize = 46;
    for (const auto& [offset, value] : {std::pair{39, 0}, {8, 1}, {9, 1}, {40, 1}})
        ASSERT_TRUE(tvtest::SetSettingsByte(&state, "DBAS", kSetBlockSize, offset, uint8_t(value)));
    ASSERT_TRUE(instance->RestoreState(state));
    IdleUntil([] { return false; }, 300);
    emulator->ClearReceived();
    // From quarter 4 in a cycle of a quarter note, for two and a half at 120 a minute: two
    // jumps back, the stop half way through the cycle.
    transport.Locate(4.0);
    transport.SetCycle(true, 4.0, 5.0);
    transport.Play();
    constexpr long kBlocks = 48000 * 5 / 4 / 64;
    transport.StopAfter(kBlocks);
    pluginhost::Host host(*instance, transport);
    host.Start();
    ASSERT_TRUE(IdleUntil([&] { return transport.Blocks() > kBlocks + 20; }, 60000));
    host.Stop();
    const auto dumps = [&] {
        std::vector<tvtest::Bytes> programs;
        for (const tvtest::Bytes& message : emulator->Received())
            if (message.size() > kKnobByte && message[0] == 0xF0 && message[3] == 0x10)
                programs.push_back(message);
        return programs;
    };
    IdleUntil([&] { return dumps().size() >= 4; }, kWaitMs);
    IdleUntil([] { return false; }, 300);
    const std::vector<tvtest::Bytes> sent = dumps();
    EXPECT_EQ(sent.size(), 4u) << "the program at the start, at each of two loops and at the stop";
    for (const tvtest::Bytes& program : sent)
        EXPECT_EQ(program[kKnobByte], 100) << "the set's program, as received";
    for (const tvtest::Bytes& message : emulator->Received())
        EXPECT_LT(message.front(), 0xF8) << "no real-time message at the instrument's port";
}

TEST_F(VstEditorOverJack, AnInstrumentWithoutHostParametersTellsTheHostNothingOfAnEdit)
{
    ASSERT_NO_FATAL_FAILURE(Open("VstMax=-1\n"));
    ASSERT_EQ(instance->ParameterCount(), 0);
    GetTheProgram();
    ASSERT_EQ(editor->m_pExtras->m_pPatch[kKnobByte], 100) << "the instrument answered the editor's Get";
    const int value = TurnTheKnob();
    ASSERT_NE(value, 100) << "the drag did not turn the knob";
    EXPECT_TRUE(IdleUntil([&] { return !emulator->Received().empty(); }, kWaitMs))
        << "the edit still goes to the instrument";
    IdleUntil([] { return false; }, 300);
    EXPECT_TRUE(instance->HostCalls().empty()) << "no begin, value or end of an edit";
}

TEST_F(VstEditorOverJack, TheSetWindowsReceiveGetsThePickedComponentFromTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(Open(""));
    auto* grp = dynamic_cast<TVTGrp*>(set);
    ASSERT_NE(grp, nullptr);
    ASSERT_NE(grp->ownedCtl, nullptr);
    ASSERT_NE(grp->iconBar, nullptr);
    const TVTIconBarButton* receive = grp->iconBar->GetButton(35782);
    ASSERT_NE(receive, nullptr);
    // Nothing is picked in the set's list when the editor opens: Receive has nothing to get.
    EXPECT_EQ(receive->enabled, 0);
    tvtest::Bytes memory = demo->Memory();
    memory[kKnobInMemory] = 77;
    demo->SetMemory(memory);
    emulator->ClearReceived();
    // The program's row picked in the list, as the user clicks it, then the bar's Receive.
    VTComponent* row = nullptr;
    for (Instrument* instrument : grp->ownedCtl->instruments)
        for (VTComponent* component : instrument->components)
            if (component->GetDataFile() == editor->m_pDoc->GetDataFile())
                row = component;
    ASSERT_NE(row, nullptr) << "the program has no row in the set's list";
    Click(grp->ownedCtl, row->x + row->width / 2, row->y + row->height / 2);
    ASSERT_TRUE(IdleUntil([&] { return receive->enabled != 0; }, kWaitMs)) << "the pick left Receive disabled";
    CRect button;
    ASSERT_TRUE(grp->iconBar->GetButtonRect(35782, &button));
    Click(grp->iconBar, button.left + button.Width() / 2, button.top + button.Height() / 2);
    EXPECT_TRUE(IdleUntil([&] { return editor->m_pExtras->m_pPatch[kKnobByte] == 77 && grp->doc->receiveMode == 0; },
                          kWaitMs))
        << "the instrument's program did not reach the set";
    EXPECT_EQ(emulator->Received(), (std::vector<tvtest::Bytes>{DemoInstrument::Message(0, 0x11)}));
}

}  // namespace
