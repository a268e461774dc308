// The demo program's picture button "Osc Sync Button" clicked with the mouse in the running
// program, with its MIDI ports on the demo instrument emulated over the test command's JACK
// server: each click switches the value, its twin toggle over the same byte follows, and the
// whole program (the button's comm mode sends it on release) reaches the instrument once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/VTControl.h"
#include "core/EdExtras.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "sets/TVTGrpWindow.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

// "Osc Sync Button", a multi toggle at (192, 448), 40 x 20, and "Osc Sync Switch", a toggle,
// both over byte 28 of the program dump (byte 24 of the instrument's edit buffer).
constexpr int kPictureToggleId = 164;
constexpr int kTwinToggleId = 301;
constexpr int kToggleLeft = 192;
constexpr int kToggleTop = 448;
constexpr size_t kSyncByte = 28;
constexpr size_t kSyncBufferByte = 24;

struct Click {
    int before = -1;
    int after = -1;
    int twin = -1;             // the twin toggle's value after the click
    size_t dumps = 0;          // program dumps the instrument took
    int instrumentValue = -1;  // the byte in the instrument's edit buffer
    std::vector<Bytes> sent;   // every SysEx the instrument received
};

}  // namespace

TEST(PictureToggleOverJack, EachClickSwitchesTheValueAndSendsTheProgramOnce)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvpicturetoggle"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    std::vector<Click> clicks;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        ASSERT_NE(set, nullptr);
        // The new set's receive goes first; its requests are not the button's.
        ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
        VTDataList* program = tvtest::EntryOf(set, tvtest::kDemoProgram);
        ASSERT_NE(program, nullptr);
        tvtest::Pump([&] { return program->m_pEditorWnd != nullptr && program->m_pEditorWnd->IsWindowVisible(); },
                     5000);
        auto* editor = dynamic_cast<TVTEdit*>(program->m_pEditorWnd);
        ASSERT_NE(editor, nullptr) << "no editor for the program";
        VTControl* picture = editor->m_pControls->GetControlByID(kPictureToggleId);
        VTControl* twin = editor->m_pControls->GetControlByID(kTwinToggleId);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(twin, nullptr);
        GdkWindow* window = gtk_widget_get_window(HsWidgetOf(editor->m_hWnd));
        ASSERT_NE(window, nullptr);
        BYTE* patch = editor->m_pExtras->m_pPatch;
        const double x = kToggleLeft + 20 - editor->m_scrollX;
        const double y = kToggleTop + 10 - editor->m_scrollY;
        guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
        for (int n = 0; n < 2; ++n) {
            clicks.push_back(tvtest::UntilCleanCycles(
                session.Xruns(),
                [&] {
                    Click click;
                    session.Emulator().ClearReceived();
                    const size_t dumpsBefore = instrument->ProgramDumpsTaken();
                    click.before = patch[kSyncByte];
                    // The pointer comes onto the button, and the button sees it there, before
                    // the press; clicks far apart in time, never a double click.
                    time += 2000;
                    tvtest::Motion(window, x, y, time, 0);
                    tvtest::Pump([] { return false; }, 400);
                    tvtest::Button(window, GDK_BUTTON_PRESS, x, y, time + 500);
                    tvtest::Button(window, GDK_BUTTON_RELEASE, x, y, time + 580, GDK_BUTTON1_MASK);
                    click.after = patch[kSyncByte];
                    click.twin = twin->GetData();
                    session.Emulator().WaitForReceived(1, 5000);
                    // A second send would follow the first at once.
                    session.Emulator().WaitForReceived(2, 1000);
                    for (const Bytes& m : session.Emulator().Received())
                        if (!m.empty() && m[0] == 0xF0)
                            click.sent.push_back(m);
                    click.dumps = instrument->ProgramDumpsTaken() - dumpsBefore;
                    const Bytes buffer = instrument->EditBuffer();
                    click.instrumentValue = buffer.size() > kSyncBufferByte ? buffer[kSyncBufferByte] : -1;
                    return click;
                },
                [](const Click& c) { return c.sent.size() == 1; },
                [&] { session.Emulator().WaitIdle(5000); }));
            tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window,
                                n == 0 ? "tonevault-picture-toggle-on" : "tonevault-picture-toggle-off");
        }
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(clicks.size(), 2u);
    for (const Click& c : clicks) {
        EXPECT_EQ(c.after, c.before == 0 ? 1 : 0) << "the click did not switch the button";
        EXPECT_EQ(c.twin, c.after) << "the twin toggle does not show the button's value";
        EXPECT_EQ(c.sent.size(), 1u) << "one message per click";
        EXPECT_EQ(c.dumps, 1u) << "the whole program, once";
        EXPECT_EQ(c.instrumentValue, c.after) << "the instrument's edit buffer lacks the new value";
    }
    EXPECT_NE(clicks[1].after, clicks[0].after) << "the second click did not switch it back";
    session.Close();
}
