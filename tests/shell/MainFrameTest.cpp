// The main frame: its start-up phases and the document that arrives during them, the minute
// timer, the desktop file, the orderly close and the commands' menu states without OUT ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "core/private/Menu.h"
#include "hostshim/Menu.h"
#include "hostshim/Profile.h"
#include "shell/AppVars.h"
#include "shell/ShellMessages.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "midi/OtAMidi.h"

using tvtest::FrameUnderTest;
using tvtest::TestWnd;

namespace {

// The make of the set window's first component, or "" without one.
std::string FirstComponent(FrameUnderTest& f)
{
    // A client without a set window, an empty data list and a first data file without a synth all
    // end in "", so a test can compare with "" without first asking which of them it met.
    CWnd* set = f.frame->m_client.SetWindow();
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST)) : nullptr;
    const Synth* synth = list != nullptr ? GetSynth(list->m_pDataFile) : nullptr;
    return synth != nullptr ? std::string(synth->m_make) : std::string();
}

// Counts the autosave records that reach it. It hangs below the client in the minute-timer test,
// so the count shows what the frame sent out to its panes.
class RecordPane : public TestWnd {
public:
    int autosaves = 0;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is tested first because only WM_USER carries a Message in lParam; reading
        // m_code through the lParam of another message would follow an unrelated value.
        if (message == WM_USER && reinterpret_cast<const Message*>(lParam)->m_code == kRecAutoSave)
            ++autosaves;
        return TestWnd::MessageMap(message, wParam, lParam);
    }
};

// The state a menu item would take for a command.
struct ItemState {
    bool handled = false;
    BYTE enable = 1;
    int16_t check = 0;
    std::string text;
};

// Asks the frame for a command's state through OnCmdMsg, with a MacCmdUI bound to local variables.
// Whatever the handler sets lands in enable, check and text and is copied out afterwards.
ItemState Update(CMainFrame* frame, UINT command)
{
    BYTE enable = 0;
    BYTE available = 0;
    int16_t check = 0;
    char text[256] = {};
    MacCmdUI ui(command, enable, available, check, text);
    // The item starts out enabled, so a 0 found after the call was put there by the frame, and a
    // command that is only marked as handled comes out as 1.
    enable = 1;
    LRESULT result = 0;
    ItemState state;
    // Both signs are needed: OnCmdMsg must have taken the command and the handler must have marked
    // it as defined.
    state.handled = frame->OnCmdMsg(command, 0, &result, &ui) != 0 && ui.GetFnDefined() != 0;
    state.enable = enable;
    state.check = check;
    state.text = text;
    return state;
}

}  // namespace

TEST(MainFrame, StartupPhasesAdvanceOnTheTimerAndOpenTheDocumentThatCameMeanwhile)
{
    FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("sets");
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "Mix.kls", {tvtest::MakeDataFile("Alpha", 8)}));
    const std::string path = folder + "/Mix.kls";
    // Puts the start-up back to phase 1, so the document sent next counts as arriving during
    // start-up.
    MainFrameSetStartupMode(1);

    // During start-up the document is only kept.
    EXPECT_EQ(f.frame->SendMessage(WM_FRAME_OPENDOC, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
    EXPECT_EQ(FirstComponent(f), "");

    f.frame->OnTimer(kTimerFirstTick);
    // Three ticks are seen as phases 2, 5 and 6; the numbers are not consecutive, so the loop
    // lists them instead of counting. The set must stay empty through the last of them.
    for (int expected : {2, 5, 6}) {
        f.frame->OnTimer(kTimerStartupSteps);
        EXPECT_EQ(MainFrameStartupMode(), expected);
        EXPECT_EQ(FirstComponent(f), "");
    }
    // Start-up ends: the kept document opens now instead of being lost.
    f.frame->OnTimer(kTimerStartupSteps);
    EXPECT_EQ(MainFrameStartupMode(), 7);
    EXPECT_EQ(FirstComponent(f), "Alpha");
    // The kept path is emptied once it has been used, so nothing is left to open a second time.
    EXPECT_STREQ(f.frame->m_pendingStartupFile, "");

    // Afterwards a document opens at once.
    ASSERT_TRUE(tvtest::WriteSetFile(folder, "Other.kls", {tvtest::MakeDataFile("Beta", 4)}));
    const std::string other = folder + "/Other.kls";
    // The answer tells the two cases apart: 1 for a document opened at once, 0 above for one that
    // was only kept.
    EXPECT_EQ(f.frame->SendMessage(WM_FRAME_OPENDOC, 0, reinterpret_cast<LPARAM>(other.c_str())), 1);
    EXPECT_EQ(FirstComponent(f), "Beta");
}

TEST(MainFrame, MinuteTimerCountsTowardsTheAutosave)
{
    struct Case {
        int autoSave;
        int minutes;
        int ticks;
        int expected;
    };
    // With the autosave on and an interval set, the result is ticks divided by minutes, rounded
    // down: 7 ticks at 3 minutes give 2 saves, with one tick left over. An interval of 0 gives
    // none even when the autosave is on.
    const Case cases[] = {{1, 3, 2, 0}, {1, 3, 3, 1}, {1, 3, 7, 2}, {1, 0, 5, 0}, {0, 1, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoSave << " every " << c.minutes << " min, " << c.ticks);
        // A new frame and pane for each case keep ticks and counts from running on into the next.
        // The pane is declared after the frame and so is destroyed first, while its parent still
        // exists.
        FrameUnderTest f;
        RecordPane pane;
        ASSERT_TRUE(pane.Create(nullptr, "", 3, CRect(0, 0, 10, 10), &f.frame->m_client, 9));
        f.basics->autoSave = c.autoSave;
        f.basics->autoSaveMinutes = c.minutes;
        for (int i = 0; i < c.ticks; ++i)
            f.frame->OnTimer(kTimerMinute);
        EXPECT_EQ(pane.autosaves, c.expected);
    }
}

TEST(MainFrame, DesktopFileHoldsARecordPerSavableWindow)
{
    FrameUnderTest f;
    const std::string folder = tvtest::MakeTempDir("desk");
    tvtest::WriteFileBytes(folder + "/song.kls", "x");
    // Answers the file-information record with its folder and name, and its kind.
    struct FilePane : TestWnd {
        std::string folder, name;
        int kind = 0;
        int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // Records are answered entirely here and do not reach TestWnd; other messages take its
            // usual path.
            if (message != WM_USER)
                return TestWnd::MessageMap(message, wParam, lParam);
            auto* record = reinterpret_cast<Message*>(lParam);
            if (record->m_code == kRecWindowKind)
                return kind;
            // The texts go back through the record: m_args[0] points to the caller's buffer for
            // the folder, m_args[1] to the one for the name. A pane with an empty name therefore
            // hands back a folder alone.
            if (record->m_code == kRecFileInfo) {
                std::strcpy(static_cast<char*>(record->m_args[0]), folder.c_str());
                std::strcpy(static_cast<char*>(record->m_args[1]), name.c_str());
            }
            return 0;
        }
    };
    // Each pane tests another condition: saved names the file written above, missing names one
    // that is never written, and halfNamed gives a folder without a name.
    FilePane saved, missing, halfNamed;
    saved.folder = folder;
    saved.name = "song.kls";
    saved.kind = 17012;
    missing.folder = folder;
    missing.name = "gone.kls";
    halfNamed.folder = folder;
    int id = 20;
    for (FilePane* pane : {&saved, &missing, &halfNamed})
        ASSERT_TRUE(pane->Create(nullptr, "", 3, CRect(4, 6, 54, 36), f.frame, id++));

    ASSERT_EQ(f.frame->SaveWorkspace(folder.c_str(), "Desk.KLW"), 1);
    const std::string file = tvtest::ReadFileBytes(folder + "/Desk.KLW");
    // The header takes 12 bytes: the tag, the record count at 4 and the record size at 8. The test
    // must stop on a shorter file, because be32 indexes up to byte 11.
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(file.substr(0, 4), "KLDT");
    auto be32 = [&](size_t at) {
        // Each char goes through BYTE before it is widened; where char is signed, a byte of 0x80
        // or more would otherwise fill the upper bits with ones. For the size, the bytes 00 00 02
        // 0C give 2 * 256 + 12 = 524.
        return static_cast<DWORD>(static_cast<BYTE>(file[at])) << 24 |
               static_cast<DWORD>(static_cast<BYTE>(file[at + 1])) << 16 |
               static_cast<DWORD>(static_cast<BYTE>(file[at + 2])) << 8 | static_cast<BYTE>(file[at + 3]);
    };
    EXPECT_EQ(be32(8), 524u);
    const DWORD count = be32(4);
    // The client and the status bar name no file and are kept; the two broken panes are not.
    EXPECT_EQ(count, 3u);
    // Nothing follows the last record: three records make 12 + 3 * 524 = 1584 bytes.
    EXPECT_EQ(file.size(), 12u + 524u * count);
    // The saved pane's record: its place and size big-endian, its file, its kind little-endian.
    bool found = false;
    // Records start at 12, 536 and 1060. The pane's record is searched for by name, so the order
    // in which the windows are saved does not matter. Within a record the folder starts at 8, the
    // name at 264 and the kind at 520.
    for (DWORD i = 0; i < count; ++i) {
        const std::string record = file.substr(12 + 524 * i, 524);
        if (std::strcmp(record.c_str() + 264, "song.kls") != 0)
            continue;
        found = true;
        // Four 16-bit values: x 4, y 6, width 50 (0x32) and height 30 (0x1e), from the rectangle
        // 4, 6, 54, 36. The explicit length of 8 is needed because the text would otherwise end at
        // its first zero byte.
        EXPECT_EQ(record.substr(0, 8), std::string("\x00\x04\x00\x06\x00\x32\x00\x1e", 8));
        EXPECT_STREQ(record.c_str() + 8, folder.c_str());
        // 17012 is 66 * 256 + 116, so 116 stands at 520 and 66 at 521, the reverse of the byte
        // order used for the place and size.
        EXPECT_EQ(static_cast<BYTE>(record[520]), 17012 & 0xFF);
        EXPECT_EQ(static_cast<BYTE>(record[521]), 17012 >> 8);
    }
    EXPECT_TRUE(found);
    // Loading is turned down even for the file just written: the answer is 0 and the user is told
    // once.
    EXPECT_EQ(f.frame->LoadWorkspace(folder.c_str(), "Desk.KLW"), 0);
    EXPECT_EQ(f.alerts.Count("No workspace support!"), 1);
}

TEST(MainFrame, CloseIsRefusedByAWindowThatMustStay)
{
    FrameUnderTest f;
    TestWnd pane;
    TestWnd paneChild;
    ASSERT_TRUE(pane.Create(nullptr, "", 3, CRect(0, 0, 10, 10), &f.frame->m_client, 9));
    // The window that refuses is a child of the pane, two levels below the client, so the question
    // has to travel further than the client's direct children.
    ASSERT_TRUE(paneChild.Create(nullptr, "", 3, CRect(0, 0, 10, 10), &pane, 1));
    // An answer of 1 means that the window must stay, in spite of the message's name; 0 lets the
    // frame go. WM_QUERYCLOSE passes the result on in the same sense.
    paneChild.answers[WM_SET_MAYCLOSE] = 1;
    EXPECT_EQ(f.frame->SendMessage(WM_QUERYCLOSE), 1);
    EXPECT_FALSE(f.frame->OnClose());
    EXPECT_NE(f.frame->m_hWnd, nullptr);

    paneChild.answers[WM_SET_MAYCLOSE] = 0;
    EXPECT_EQ(f.frame->SendMessage(WM_QUERYCLOSE), 0);
}

TEST(MainFrame, CloseRemembersThePositionOfTheSingleInstrumentWindow)
{
    FrameUnderTest f;
    RECT frame{};
    // The position is read now because the frame has no window any more after OnClose.
    f.frame->GetWindowRect(&frame);
    const char* ini = f.basics->GetVTIni(nullptr);
    // A null value deletes the key. Whatever is read back below was therefore written by the
    // close, and a key that was not written would show up as -99.
    WritePrivateProfileString("WindowPos", "X", nullptr, ini);
    WritePrivateProfileString("WindowPos", "Y", nullptr, ini);
    EXPECT_TRUE(f.frame->OnClose());
    EXPECT_EQ(f.frame->m_hWnd, nullptr);
    EXPECT_EQ(GetPrivateProfileInt("WindowPos", "X", -99, ini), frame.left);
    EXPECT_EQ(GetPrivateProfileInt("WindowPos", "Y", -99, ini), frame.top);
}

TEST(MainFrame, CommandStatesWithoutAnOutPort)
{
    FrameUnderTest f;
    int outPorts = 0;
    OUTNUMPORTS(&outPorts);
    // The disabled transmit commands in the table depend on there being no OUT port, so the test
    // stops here if one exists.
    ASSERT_EQ(outPorts, 0);
    struct Case {
        UINT command;
        bool handled;
        bool enabled;
        int check;
        // The text the handler sets. "" stands for a handler that sets none, since Update hands
        // over an empty buffer.
        const char* text;
    };
    const Case cases[] = {
        // The set window answers its own commands first.
        {400, true, false, 0, "Enable MIDI OUT Ports to Transmit"},
        {402, true, false, 0, ""},
        {403, true, false, 0, ""},
        {404, true, false, 0, ""},
        {35781, true, false, 0, ""},
        {430, true, false, 0, "Cancel Transmit"},
        {35774, true, false, 0, ""},
        {407, true, true, 0, ""},
        {416, true, true, 0, ""},
        {501, true, true, 1, ""},
        // The preferences sheet.
        {502, true, true, 0, ""},
        {533, true, true, 0, ""},
        {550, true, false, 0, ""},
        {35782, true, false, 0, "Select a component to load"},
        {35805, true, true, 0, ""},
        {57603, true, true, 0, "Save Set"},
        {57604, true, true, 0, "Save Set As..."},
        {35776, true, true, 0, "Orvane"},
        {15010, true, true, 0, ""},
        {530, true, false, 0, "Editor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ItemState state = Update(f.frame, c.command);
        EXPECT_EQ(state.handled, c.handled);
        EXPECT_EQ(state.enable != 0, c.enabled);
        EXPECT_EQ(state.check, c.check);
        EXPECT_EQ(state.text, c.text);
    }
    // Pane items are ticked while their pane shows.
    f.frame->m_client.VTMon();
    // VTMon works as a switch: the first call shows the pane and the second hides it, and the tick
    // of 518 follows.
    EXPECT_EQ(Update(f.frame, 518).check, 1);
    f.frame->m_client.VTMon();
    EXPECT_EQ(Update(f.frame, 518).check, 0);
}

// The menu's own update pass starts every item disabled: a command the frame only marks as its
// own (the port dialogs among them) must come out enabled, one it disables stays disabled, as
// does a command whose window is not built yet.
TEST(MainFrame, MenuUpdateEnablesTheCommandsTheFrameOnlyMarks)
{
    FrameUnderTest f;
    struct Case {
        UINT command;
        bool enabled;
    };
    const Case cases[] = {
        {405, true}, {406, true}, {499, true}, {568, true}, {569, true}, {35804, true},
        {402, false}, {430, false}, {550, false},
    };
    CMenu menu;
    menu.CreatePopupMenu();
    // The items are added in the order of the table, so item i of the menu belongs to case i when
    // the results are compared.
    for (const Case& c : cases)
        menu.AppendMenu(MF_STRING, c.command, "item");
    // The update pass finds the frame through the delegate's window, which is set just for this
    // one call.
    menu.m_pDelegate->wnd = f.frame;
    HsUpdateMenu(menu.GetSafeHmenu());
    menu.m_pDelegate->wnd = nullptr;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].command);
        EXPECT_EQ(menu.GetSafeHmenu()->items[i].enabled, cases[i].enabled);
    }
}

TEST(AppVars, KeysAndAttributes)
{
    VTAppVars vars;
    // Handing out a key also takes it, with the value 0. That is why the next free key after 2 and
    // 4 are set is 3 and not 1 again, and why key 3 then reads 0, while key 5, never taken, reads
    // 0xFFFFFFFF.
    EXPECT_EQ(vars.GetAppVarGUID(), 1u);
    vars.SetAppVar(2, 7);
    vars.SetAppVar(4, 9);
    EXPECT_EQ(vars.GetAppVarGUID(), 3u);
    EXPECT_EQ(vars.GetAppVar(3), 0u);
    EXPECT_EQ(vars.GetAppVar(5), 0xFFFFFFFFu);

    KLAttr attr;
    EXPECT_EQ(attr.m_style, 3u);
    TestWnd parent;
    TestWnd child;
    ASSERT_TRUE(parent.Create(nullptr, "", 3, CRect(50, 60, 350, 260), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", 3, CRect(10, 20, 110, 70), &parent, 1));
    // The position is kept relative to the parent: 10 and 20, without the parent's own 50 and 60.
    // The size is the difference of the edges: 110 - 10 = 100 and 70 - 20 = 50.
    attr.SethWnd(&child);
    EXPECT_EQ(attr.m_x, 10);
    EXPECT_EQ(attr.m_y, 20);
    EXPECT_EQ(attr.m_width, 100);
    EXPECT_EQ(attr.m_height, 50);
    parent.DestroyWindow();
}
