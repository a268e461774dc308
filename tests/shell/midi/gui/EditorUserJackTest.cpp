// The demo program's editor as a new user tries it in the running program, with the demo
// instrument emulated over the test command's JACK server: a right-click on an empty part of
// the panel offers the patch menu, whose Transmit sends the program byte for byte; a digit typed
// over a knob opens the value dialog with that digit; Randomize changes the program and Undo
// brings it back, sending it again; a remote command sets the knob only from an allowed peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/Profile.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "templates/VTSmallDialogs.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

using tvtest::DemoInstrument;

namespace {

constexpr UINT kRandomize = 110;
constexpr UINT kUndo = 57643;
// The program dump's four header bytes come before the instrument's 64.
constexpr size_t kDumpHeader = 4;
constexpr size_t kProgramBytes = 64;

// Opens the demo program's editor from its row in the set's component control, once the new
// set's receive has ended; null when it does not open.
TVTEdit* OpenDemoEditor(CMainFrame& frame)
{
    auto* set = dynamic_cast<TVTGrp*>(frame.m_client.SetWindow());
    if (set == nullptr || !tvtest::WaitForSetReceive(set))
        return nullptr;
    auto* list = reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST));
    int row = 0;
    for (; list != nullptr && IsBankFile(list->m_pDataFile); list = list->m_pNext)
        ++row;
    CWnd* control = set->ChildWindowFromPoint(CPoint(60, kSetHeaderHeight + 10));
    if (list == nullptr || control == nullptr)
        return nullptr;
    control->SendMessage(WM_LBUTTONDBLCLK, 0,
                         static_cast<LPARAM>(kSetHeaderHeight + row * kSetRowHeight + kSetRowHeight / 2) << 16 | 60);
    tvtest::Pump([&] { return dynamic_cast<TVTEdit*>(list->m_pEditorWnd) != nullptr; }, 10000);
    auto* editor = dynamic_cast<TVTEdit*>(list->m_pEditorWnd);
    tvtest::Pump([] { return false; }, 300);
    return editor;
}

// The pop-up menu being shown: its picture is kept, then the item whose label starts with
// `choose` is chosen (or, without one, the menu closes).
struct MenuChoice {
    std::string choose;
    std::vector<std::string> labels;
    bool shown = false;
    int looks = 0;  // a menu not seen in 10 s is given up
};

gboolean ChooseFromMenu(gpointer data)
{
    auto* choice = static_cast<MenuChoice*>(data);
    GtkWidget* window = nullptr;
    GtkWidget* menu = tvtest::ShownPopupMenu(&window);
    if (menu == nullptr)
        return ++choice->looks < 50 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    choice->shown = true;
    tvtest::SavePicture(window, "tonevault-editor-menu");
    choice->labels = tvtest::MenuLabels(menu);
    GtkWidget* chosen = nullptr;
    for (const std::string& label : choice->labels)
        if (chosen == nullptr && label.rfind(choice->choose, 0) == 0)
            chosen = tvtest::FindMenuItem(menu, label.c_str());
    if (chosen != nullptr)
        gtk_menu_item_activate(GTK_MENU_ITEM(chosen));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    return G_SOURCE_REMOVE;
}

// The program dumps the instrument received since it was last cleared.
std::vector<tvtest::Bytes> ProgramDumps(tvtest::InstrumentEmulator& emulator)
{
    std::vector<tvtest::Bytes> dumps;
    for (const tvtest::Bytes& m : emulator.Received())
        if (m.size() > kDumpHeader + kProgramBytes && m[0] == 0xF0)
            dumps.push_back(m);
    return dumps;
}

// A click in the middle of the demo program's knob, as the pointer gives it; false when the
// editor has no window to click.
bool ClickKnob(TVTEdit& editor)
{
    GdkWindow* window = gtk_widget_get_window(HsWidgetOf(editor.m_hWnd));
    if (window == nullptr)
        return false;
    const double x = tvtest::kKnobLeft + 24 - editor.m_scrollX;
    const double y = tvtest::kKnobTop + 24 - editor.m_scrollY;
    auto time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    tvtest::Button(window, GDK_BUTTON_PRESS, x, y, time);
    tvtest::Button(window, GDK_BUTTON_RELEASE, x, y, time + 80, GDK_BUTTON1_MASK);
    tvtest::Settle(200);
    return true;
}

tvtest::Bytes PatchBytes(TVTEdit& editor)
{
    const BYTE* patch = editor.m_pExtras->m_pPatch;
    return tvtest::Bytes(patch, patch + editor.PatchLength());
}

class EditorAsANewUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_EQ(session.Open("tvnewuser"), "");
        tvtest::Attach(session.Emulator(), instrument);
        tvtest::ConfigureShellPaths();
        tvtest::UseEmulatorPorts(session);
    }
    void TearDown() override { session.Close(); }

    tvtest::JackSession session;
    std::shared_ptr<DemoInstrument> instrument = std::make_shared<DemoInstrument>(0);
};

}  // namespace

TEST_F(EditorAsANewUser, TheRightClickMenusTransmitSendsTheProgramByteForByte)
{
    MenuChoice choice;
    choice.choose = "Transmit";
    tvtest::Bytes patch;
    std::vector<tvtest::Bytes> dumps;
    tvtest::Bytes editBuffer;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTEdit* editor = OpenDemoEditor(frame);
        ASSERT_NE(editor, nullptr) << "no editor for the demo program";
        const CPoint empty = tvtest::EmptyPanelPoint(*editor);
        ASSERT_GE(empty.x, 0) << "no empty part of the panel";
        // An edit first, so the program sent is not the one the instrument holds.
        editor->m_pExtras->m_pPatch[kDumpHeader + 20] ^= 0x11;
        // A dump lost while the server missed a cycle proves nothing: Transmit is chosen again.
        dumps = tvtest::UntilCleanCycles(
            session.Xruns(),
            [&] {
                choice = MenuChoice{};
                choice.choose = "Transmit";
                session.Emulator().ClearReceived();
                const size_t taken = instrument->ProgramDumpsTaken();
                const guint timer = g_timeout_add(200, ChooseFromMenu, &choice);
                editor->SendMessage(WM_RBUTTONDOWN, 0x08, static_cast<LPARAM>(empty.y) << 16 | empty.x);
                if (!choice.shown && choice.looks < 50)
                    g_source_remove(timer);
                session.Emulator().WaitForReceived(1, 5000);
                // The instrument takes a dump into its memory just after the emulator records it.
                tvtest::Pump([&] { return !ProgramDumps(session.Emulator()).empty() && instrument->ProgramDumpsTaken() > taken; },
                             3000);
                return ProgramDumps(session.Emulator());
            },
            [](const std::vector<tvtest::Bytes>& sent) { return sent.size() == 1; },
            [&] { session.Emulator().WaitIdle(5000); });
        patch = PatchBytes(*editor);
        editBuffer = instrument->EditBuffer();
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(choice.shown) << "no menu on the empty panel";
    EXPECT_FALSE(choice.labels.empty());
    ASSERT_EQ(dumps.size(), 1u) << "Transmit sent no program, or more than one";
    EXPECT_EQ(dumps[0], patch) << "the program sent differs from the edited one";
    ASSERT_EQ(editBuffer.size(), kProgramBytes);
    EXPECT_EQ(editBuffer, tvtest::Bytes(patch.begin() + kDumpHeader, patch.begin() + kDumpHeader + kProgramBytes));
}

TEST_F(EditorAsANewUser, ADigitTypedOverAKnobOpensTheValueDialogWithIt)
{
    std::string started = "none";
    int before = -1;
    int after = -1;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTEdit* editor = OpenDemoEditor(frame);
        ASSERT_NE(editor, nullptr) << "no editor for the demo program";
        ASSERT_TRUE(ClickKnob(*editor));
        VTControl* knob = editor->m_pDoc->Callback()->GetCurrentGadget();
        ASSERT_NE(knob, nullptr) << "the click made no control current";
        before = knob->GetData();
        tvtest::DialogAnswer answer(VTGetNewValue::kTemplate, [&](CDialog& dialog) {
            char text[64] = {};
            dialog.GetDlgItemText(VTGetNewValue::kValue, text, sizeof text);
            started = text;
            tvtest::Settle(150);
            tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "tonevault-typed-value");
            dialog.EndDialog(IDCANCEL);
        });
        GtkWidget* top = gtk_widget_get_toplevel(HsWidgetOf(editor->m_hWnd));
        tvtest::Key(top, GDK_KEY_PRESS, GDK_KEY_7, 0);
        tvtest::Key(top, GDK_KEY_RELEASE, GDK_KEY_7, 0);
        tvtest::Wait([&] { return answer.Answered(); }, 5000);
        after = knob->GetData();
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(started, "7");
    EXPECT_EQ(after, before) << "Cancel changed the knob";
}

TEST_F(EditorAsANewUser, UndoAfterRandomizeSendsTheProgramBackByteForByte)
{
    tvtest::Bytes original;
    tvtest::Bytes randomized;
    tvtest::Bytes restored;
    std::vector<tvtest::Bytes> dumps;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTEdit* editor = OpenDemoEditor(frame);
        ASSERT_NE(editor, nullptr) << "no editor for the demo program";
        // A click on the knob selects it; Randomize gives it a value of its range.
        ASSERT_TRUE(ClickKnob(*editor));
        original = PatchBytes(*editor);
        for (int tries = 0; tries < 8 && PatchBytes(*editor) == original; ++tries)
            editor->SendMessage(WM_COMMAND, kRandomize, 0);
        randomized = PatchBytes(*editor);
        session.Emulator().WaitIdle(3000);
        session.Emulator().ClearReceived();
        // Back to the program as it was before the randomising.
        for (int steps = 0; steps < 16 && PatchBytes(*editor) != original; ++steps)
            editor->SendMessage(WM_COMMAND, kUndo, 0);
        restored = PatchBytes(*editor);
        // The randomised program's own send may still arrive first: sends are paced, one after
        // another. What counts is the last one, once Undo's has come.
        tvtest::Pump([&] {
            const std::vector<tvtest::Bytes> sent = ProgramDumps(session.Emulator());
            return !sent.empty() && sent.back() == original;
        }, 8000);
        session.Emulator().WaitIdle(2000);
        dumps = ProgramDumps(session.Emulator());
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(randomized, original) << "Randomize changed nothing";
    EXPECT_EQ(restored, original) << "Undo did not bring the program back";
    ASSERT_FALSE(dumps.empty()) << "Undo sent nothing to the instrument";
    EXPECT_EQ(dumps.back(), original) << "the program sent after Undo differs";
    EXPECT_EQ(instrument->EditBuffer(),
              tvtest::Bytes(original.begin() + kDumpHeader, original.begin() + kDumpHeader + kProgramBytes));
}

namespace {

// A remote command to the demo program's editor: "/VTXR/ID<id>/SetVal/Ctl<control>" with the
// value, as one OSC message.
tvtest::Bytes SetValPacket(int instrument, int control, int32_t value)
{
    const std::string address = "/VTXR/ID" + std::to_string(instrument) + "/SetVal/Ctl" + std::to_string(control);
    tvtest::Bytes packet(address.begin(), address.end());
    packet.resize((packet.size() / 4 + 1) * 4, 0);
    for (char c : std::string(",i\0\0", 4))
        packet.push_back(static_cast<uint8_t>(c));
    for (int shift = 24; shift >= 0; shift -= 8)
        packet.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    return packet;
}

// Sends the packet from the given local address to the receiver's port; false when it could not.
bool SendFrom(const char* from, uint16_t port, const tvtest::Bytes& packet)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const bool sent = bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                      sendto(s, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                          static_cast<ssize_t>(packet.size());
    close(s);
    return sent;
}

// A UDP port of 127.0.0.1 that nothing listens on now.
uint16_t FreeUdpPort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    socklen_t length = sizeof at;
    uint16_t port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        port = ntohs(at.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

}  // namespace

TEST_F(EditorAsANewUser, ARemoteSetValFromAnAllowedPeerSetsTheKnobAndFromAnotherNothing)
{
    const uint16_t port = FreeUdpPort();
    ASSERT_NE(port, 0);
    // The user turns the receiver on for this machine alone.
    WritePrivateProfileString("Remote Commands", "Enable", "1", VTBasics::PreferencesIni);
    WritePrivateProfileString("Remote Commands", "Port", std::to_string(port).c_str(), VTBasics::PreferencesIni);
    WritePrivateProfileString("Remote Commands", "Allow", "127.0.0.1", VTBasics::PreferencesIni);
    ServiceProfile();
    int start = -1;
    int afterOther = -1;
    int afterAllowed = -1;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTEdit* editor = OpenDemoEditor(frame);
        ASSERT_NE(editor, nullptr) << "no editor for the demo program";
        VTControl* knob = editor->IsInVTGadgetWindow(
            CPoint(tvtest::kKnobLeft + 24 - editor->m_scrollX, tvtest::kKnobTop + 24 - editor->m_scrollY), false);
        ASSERT_NE(knob, nullptr);
        const int instrument = editor->m_pDoc->Info()->m_instrumentId;
        start = knob->GetData();
        const int wanted = start == 77 ? 78 : 77;
        ASSERT_TRUE(SendFrom("127.0.0.2", port, SetValPacket(instrument, knob->m_id, wanted)));
        tvtest::Pump([&] { return knob->GetData() != start; }, 1500);
        afterOther = knob->GetData();
        ASSERT_TRUE(SendFrom("127.0.0.1", port, SetValPacket(instrument, knob->m_id, wanted)));
        tvtest::Pump([&] { return knob->GetData() == wanted; }, 5000);
        afterAllowed = knob->GetData();
        EXPECT_EQ(afterAllowed, wanted);
    });
    WritePrivateProfileString("Remote Commands", "Enable", "0", VTBasics::PreferencesIni);
    ServiceProfile();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(afterOther, start) << "a peer outside the allow-list changed the knob";
    EXPECT_NE(afterAllowed, start) << "the allowed peer's command did not reach the knob";
}
