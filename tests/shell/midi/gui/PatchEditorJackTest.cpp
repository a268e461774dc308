// The patch editor as a user first meets it, with the program's MIDI ports on the demo
// instrument emulated over the test command's JACK server, under a display: the demo set is
// open, a double click on its program row in the component control shows the program's editor
// beside the rows, dragging a numeric control changes its byte, and each click on a knob sends
// its value once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/SharedDialogs.h"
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
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

using tvtest::DemoInstrument;

namespace {

constexpr int kEditorLeft = 184;
// "Osc 1 Coarse": a numeric control at (98, 8), 84 x 34, over byte 21 of the program dump;
constexpr int kCoarseLeft = 98;
constexpr int kCoarseTop = 8;
constexpr size_t kCoarseByte = 21;
// The same byte in the instrument's edit buffer (the dump's four header bytes come first).
constexpr size_t kCoarseBufferByte = 17;

using tvtest::kKnobByte;
using tvtest::kKnobLeft;
using tvtest::kKnobParameter;
using tvtest::kKnobTop;

// The demo program's entry of the set; null without one.
VTDataList* ProgramEntry(CWnd* set, int& row)
{
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST))
                                : nullptr;
    for (row = 0; list != nullptr; list = list->m_pNext, ++row) {
        char defn[256] = {};
        if (const Synth* synth = GetSynth(list->m_pDataFile))
            GetDefn(synth, defn, sizeof defn);
        if (!IsBankFile(list->m_pDataFile) && std::strstr(defn, "Demo Program"))
            return list;
    }
    return nullptr;
}

LPARAM PackedPoint(int x, int y) { return static_cast<LPARAM>(y) << 16 | static_cast<LPARAM>(x); }

}  // namespace

TEST(PatchEditorOverJack, ADoubleClickOpensTheEditorAndADragChangesTheByte)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvpatcheditor"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    bool opened = false;
    bool shown = false;
    std::string placed;
    std::string expectedPlace;
    int before = -1;
    int after = -1;
    size_t dumps = 0;
    int received = -1;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        auto* set = dynamic_cast<TVTGrp*>(frame.m_client.SetWindow());
        // The new set's receive goes first: its status window holds the set until it ends.
        ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
        int row = 0;
        VTDataList* entry = ProgramEntry(set, row);
        ASSERT_NE(entry, nullptr) << "the demo set has no program";
        CWnd* control = set->ChildWindowFromPoint(CPoint(60, kSetHeaderHeight + 10));
        ASSERT_NE(control, nullptr) << "no component control";
        control->SendMessage(WM_LBUTTONDBLCLK, 0, PackedPoint(60, kSetHeaderHeight + row * kSetRowHeight + kSetRowHeight / 2));
        // The editor opens, shows and takes its place as the click's messages and the layout run.
        tvtest::Pump([&] {
            auto* opening = dynamic_cast<TVTEdit*>(entry->m_pEditorWnd);
            return opening != nullptr && opening->IsWindowVisible() && tvtest::PlaceIn(*set, *opening) == tvtest::PlaceFrom(*set, kEditorLeft);
        }, 10000);
        auto* editor = dynamic_cast<TVTEdit*>(entry->m_pEditorWnd);
        ASSERT_NE(editor, nullptr) << "no editor for the program";
        opened = true;
        shown = editor->IsWindowVisible() != FALSE;
        placed = tvtest::PlaceIn(*set, *editor);
        expectedPlace = tvtest::PlaceFrom(*set, kEditorLeft);

        BYTE* patch = editor->m_pExtras->m_pPatch;
        ASSERT_NE(patch, nullptr);
        before = patch[kCoarseByte];
        const int x = kCoarseLeft + 42 - editor->m_scrollX;
        const int y = kCoarseTop + 17 - editor->m_scrollY;
        editor->SendMessage(WM_LBUTTONDOWN, 0x02, PackedPoint(x, y));
        for (int step = 1; step <= 6; ++step)
            editor->SendMessage(WM_MOUSEMOVE, 0x02, PackedPoint(x + step * 6, y - step * 6));
        editor->SendMessage(WM_LBUTTONUP, 0, PackedPoint(x + 36, y - 36));
        after = patch[kCoarseByte];
        tvtest::Pump([&] { return instrument->ProgramDumpsTaken() > 0; }, 3000);
        dumps = instrument->ProgramDumpsTaken();
        received = instrument->EditBuffer().size() > kCoarseBufferByte ? instrument->EditBuffer()[kCoarseBufferByte] : -1;
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-editor");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(shown);
    EXPECT_EQ(placed, expectedPlace) << "the editor takes the set from x 184, full height";
    EXPECT_NE(after, before) << "the drag left the byte as it was";
    EXPECT_GT(dumps, 0u) << "no program dump reached the instrument";
    EXPECT_EQ(received, after) << "the instrument's edit buffer lacks the new byte";
    session.Close();
}

TEST(PatchEditorOverJack, EachClickOnAKnobSendsItsValueOnce)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvknobclick"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    struct Click {
        int before = -1;
        int after = -1;
        std::vector<tvtest::Bytes> sent;  // the SysEx the instrument received
    };
    std::vector<Click> clicks;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        auto* set = dynamic_cast<TVTGrp*>(frame.m_client.SetWindow());
        ASSERT_NE(set, nullptr);
        // The new set's receive goes first; its requests are not the knob's.
        ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
        int row = 0;
        VTDataList* entry = ProgramEntry(set, row);
        ASSERT_NE(entry, nullptr) << "the demo set has no program";
        CWnd* control = set->ChildWindowFromPoint(CPoint(60, kSetHeaderHeight + 10));
        ASSERT_NE(control, nullptr) << "no component control";
        control->SendMessage(WM_LBUTTONDBLCLK, 0,
                             PackedPoint(60, kSetHeaderHeight + row * kSetRowHeight + kSetRowHeight / 2));
        tvtest::Pump([&] { return dynamic_cast<TVTEdit*>(entry->m_pEditorWnd) != nullptr; }, 3000);
        auto* editor = dynamic_cast<TVTEdit*>(entry->m_pEditorWnd);
        ASSERT_NE(editor, nullptr) << "no editor for the program";
        tvtest::Pump([] { return false; }, 300);
        GdkWindow* window = gtk_widget_get_window(HsWidgetOf(editor->m_hWnd));
        ASSERT_NE(window, nullptr);
        BYTE* patch = editor->m_pExtras->m_pPatch;
        // At the top of the knob's dial, the middle of its range: the first click turns it
        // there, the second finds it there already.
        const double x = kKnobLeft + 24 - editor->m_scrollX;
        const double y = kKnobTop + 6 - editor->m_scrollY;
        guint32 time = static_cast<guint32>(g_get_monotonic_time() / 1000);
        for (int n = 0; n < 2; ++n) {
            // Far apart in time: two clicks, not a double click.
            time += 2000;
            clicks.push_back(tvtest::UntilCleanCycles(
                session.Xruns(),
                [&] {
                    Click click;
                    session.Emulator().ClearReceived();
                    // The first click finds the knob at its lowest (on a try again too).
                    if (n == 0)
                        patch[kKnobByte] = 0;
                    click.before = patch[kKnobByte];
                    tvtest::Button(window, GDK_BUTTON_PRESS, x, y, time);
                    tvtest::Button(window, GDK_BUTTON_RELEASE, x, y, time + 80, GDK_BUTTON1_MASK);
                    click.after = patch[kKnobByte];
                    session.Emulator().WaitForReceived(1, 5000);
                    // A second send would follow the first at once.
                    session.Emulator().WaitForReceived(2, 1000);
                    for (const tvtest::Bytes& m : session.Emulator().Received())
                        if (!m.empty() && m[0] == 0xF0)
                            click.sent.push_back(m);
                    return click;
                },
                [](const Click& c) { return c.sent.size() == 1; },
                [&] { session.Emulator().WaitIdle(5000); }));
        }
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_NE(clicks[0].after, clicks[0].before) << "the first click did not turn the knob";
    EXPECT_EQ(clicks[1].after, clicks[0].after) << "the second click turned it further";
    for (const Click& c : clicks)
        EXPECT_EQ(c.sent, std::vector<tvtest::Bytes>{DemoInstrument::Message(
                              0, 0x14, {kKnobParameter, uint8_t(c.after)})})
            << "one parameter change per click, with the value the knob shows";
    session.Close();
}
