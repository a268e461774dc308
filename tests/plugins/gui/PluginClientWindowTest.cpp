// The plug-in client window inside a host's window: the bounded wait for its set window when it
// closes, the MIDI it passes to its windows, and its answers to the private messages.
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "midi/InAMidi.h"
#include "plugins/common/PluginClient.h"
#include "shell/ShellMessages.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

using tvtest::TestWnd;

class PluginClientWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTBasics::Environment = 2;
        // Closing saves the collection pane, whose folder a bare test HOME lacks: its box is
        // answered, not waited for.
        HsSetAlertHook([](const HsAlert&, void*) { return 1; }, nullptr);
        ASSERT_TRUE(host.Create(nullptr, "host", 0, CRect(0, 0, 500, 300), nullptr, 0));
        ASSERT_TRUE(client.Create(nullptr, "", 3, CRect(0, 0, 500, 300), &host, 1));
    }
    void TearDown() override
    {
        if (client.m_hWnd != nullptr)
            client.SendMessage(WM_CLOSE, 0, 0);
        host.DestroyWindow();
        HsSetAlertHook(nullptr, nullptr);
        VTBasics::Environment = savedEnvironment;
    }
    // A window, shown, that records what it is sent, held by the pane (which deletes it when
    // it closes, as it does the set window).
    static TestWnd* Child(ZDHostWindow& pane)
    {
        auto* window = new TestWnd;
        EXPECT_TRUE(window->Create(nullptr, "", 3, CRect(0, 0, 10, 10), &pane, 0));
        pane.SendMessage(WM_HOST_SETCHILD, 0, reinterpret_cast<LPARAM>(window));
        return window;
    }

    int savedEnvironment = VTBasics::Environment;
    CWnd host;
    TonevaultPluginClient client;
};

TEST_F(PluginClientWindow, ClosingWaitsForTheSetWindowInBoundedStepsWhileEventsRun)
{
    struct Case {
        const char* name;
        int busyAnswers;   // how often the set window answers that it is busy; -1 always
        bool untilEvent;   // busy until a message it posted itself has run
        int sends;
    };
    const Case cases[] = {
        {"free at once", 0, false, 1},
        {"busy three times", 3, false, 4},
        {"busy for good: 60 sends, no more", -1, false, 60},
        {"free once the program's events ran", -1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (client.m_hWnd == nullptr)
            ASSERT_TRUE(client.Create(nullptr, "", 3, CRect(0, 0, 500, 300), &host, 1));
        client.m_closeStepMs = 2;
        TestWnd* set = Child(client.Client().m_setHost);
        int sends = 0;
        bool eventRan = false;
        set->onMessage = [&](TestWnd& self, UINT message, WPARAM, LPARAM) {
            if (message == 32999)
                eventRan = true;
            if (message != 33086)
                return 0;
            if (++sends == 1 && c.untilEvent)
                self.PostMessage(32999, 0, 0);
            if (c.untilEvent)
                return eventRan ? 0 : 1;
            return c.busyAnswers < 0 || sends <= c.busyAnswers ? 1 : 0;
        };
        client.SendMessage(WM_CLOSE, 0, 0);
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(client.m_hWnd, nullptr);
    }
}

TEST_F(PluginClientWindow, MidiFromAnotherPortStaysOutOfTheWindowsWhenOnlyTheMainPortEchoes)
{
    VTBasics* basics = client.Basics();
    ASSERT_NE(basics, nullptr);
    VTBasics::Environment = 0;
    const int savedEcho = basics->MainEchoMode(-1);
    const int mainPort = basics->MainPortIn(-1);
    struct Case {
        int environment;
        int echo;  // stored in the stand-alone's environment, then the case's is set
        int port;
        bool passed;
    };
    const Case cases[] = {
        {0, 5, mainPort, true},
        {0, 5, mainPort + 1, false},
        {0, 0, mainPort + 1, true},
        // Inside a host the echo mode reads 0, whatever the stand-alone stored.
        {2, 5, mainPort + 1, true},
    };
    // A shown window of the client window's, as the panes are.
    TestWnd shown;
    ASSERT_TRUE(shown.Create(nullptr, "", 3, CRect(0, 0, 10, 10), &client.Client(), 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "environment " << c.environment << ", echo " << c.echo
                                        << ", port " << c.port);
        VTBasics::Environment = 0;
        basics->MainEchoMode(c.echo);
        VTBasics::Environment = c.environment;
        shown.calls.clear();
        // The record the distribution thread allocates; the window frees it.
        auto* record = new MidiInRecord{};
        record->kind = kMidiInShort;
        record->message = 0x407F90;
        record->port = static_cast<uint32_t>(c.port);
        client.SendMessage(WM_VT_MIDIIN, 0, reinterpret_cast<LPARAM>(record));
        const bool passed = std::any_of(shown.calls.begin(), shown.calls.end(),
                                        [](const tvtest::MsgCall& call) { return call.message == WM_VT_MIDIIN; });
        EXPECT_EQ(passed, c.passed);
    }
    VTBasics::Environment = 0;
    basics->MainEchoMode(savedEcho);
    VTBasics::Environment = 2;
}

TEST_F(PluginClientWindow, AnswersTheProgramsPrivateMessages)
{
    struct Case {
        UINT message;
        WPARAM w;
        LPARAM l;
        LRESULT answer;
    };
    const Case cases[] = {
        {33070, 0, 0, 1},    // a plug-in has a run environment
        {33071, 0, 0, 0},
        {33083, 0, 0, 0},
        {33065, 0, 0x1234, 0},
        {33064, 0, 0, 0x1234},  // the pointer stored just before
        {33054, 7, 42, 0},
        {33053, 7, 0, 42},      // the value set just before
        {33056, 0, 0, 0},       // no send object without an instance
        {32879, 0, 0, 0},       // nor a set document
    };
    for (const Case& c : cases)
        EXPECT_EQ(client.SendMessage(c.message, c.w, c.l), c.answer) << c.message;
    EXPECT_EQ(client.SendMessage(33021, 0, 0), reinterpret_cast<LRESULT>(&client.Client()));
    EXPECT_STREQ(client.GetRuntimeClass()->m_lpszClassName, "TonevaultPluginClient");
}

}  // namespace
