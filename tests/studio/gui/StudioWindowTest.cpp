// The studio window under a display, opened as the program opens it (a main frame granting a
// child frame, program type 3) over instruments of the test module: tiles and their selection,
// the switch to compact tiles, the window's answers to the program, channel and port commands,
// custom sets and the tree. Leaves a picture of the window in the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/LayerServices.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "hostshim/Dialog.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Messages.h"
#include "hostshim/Profile.h"
#include "studio/InstrumentChooser.h"
#include "studio/StudioModule.h"
#include "studio/StudioWindow.h"
#include "studio/StudioWindows.h"
#include "studio/VTStudioDoc.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/studio/helpers/StudioTestSupport.h"
#include "TempHome.h"

namespace {

// A main frame that grants the studio its child frame, as the program types with a studio do.
class GrantingFrame : public CWnd {
public:
    // A nonzero result tells the sender that the frame dealt with the message. What isn't
    // recognised here goes to CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The path is copied at once, so the record doesn't depend on how long the sender keeps
        // its text.
        if (message == 33018) {
            opened.emplace_back(reinterpret_cast<const char*>(lParam));
            return 1;
        }
        // For message 0x8000, lParam points to a Message whose m_code selects the request. The
        // message number is tested first because lParam means something else in other messages.
        if (message == 0x8000 && reinterpret_cast<Message*>(lParam)->m_code == 141) {
            // The auto-hide record: the names of the instruments whose windows stay shown.
            hidden.clear();
            const auto* names = static_cast<CStringArray*>(reinterpret_cast<Message*>(lParam)->m_args[0]);
            for (int i = 0; names != nullptr && i < names->GetSize(); ++i)
                hidden.emplace_back(static_cast<const char*>(names->GetAt(i)));
            // Counted even when the list of names is null or empty, so a test can tell an empty
            // record from none at all.
            ++autoHides;
            return 1;
        }
        if (message == 0x8000 && reinterpret_cast<Message*>(lParam)->m_code == ' ') {
            statusTexts.emplace_back(static_cast<const char*>(reinterpret_cast<Message*>(lParam)->m_args[0]));
            return 1;
        }
        if (message != 0x8000 || reinterpret_cast<Message*>(lParam)->m_code != 'P')
            return CWnd::WindowProc(message, wParam, lParam);
        // Each grant makes a new frame and overwrites child. Whoever opens a second studio window
        // must first destroy and delete the earlier frame, as the reopening test does.
        child = new tvtest::TestWnd;
        child->Create(nullptr, "studio frame", 0, CRect(0, 0, 340, 420), this, 0);
        return reinterpret_cast<LRESULT>(child);
    }
    // Owned by the test and not by this class: the fixture's TearDown destroys and deletes it.
    tvtest::TestWnd* child = nullptr;
    std::vector<std::string> opened;  // paths handed over with message 33018
    std::vector<std::string> hidden;  // the names of the last auto-hide record
    std::vector<std::string> statusTexts;  // the prompts of hovered menu entries
    int autoHides = 0;
};

// Runs open, which shows the dialog of that resource number, answered by action; a dialog the
// action leaves open is cancelled. Whether it was answered.
bool AnswerDialog(int number, const std::function<void()>& open, const std::function<void(CDialog&)>& action)
{
    // Set up before open is called, because a modal dialog keeps open from returning until it has
    // been answered.
    tvtest::DialogAnswer answer(number, [&](CDialog& dialog) {
        action(dialog);
        // An action that sent OK has normally ended the dialog already. The check keeps Cancel
        // from following it, while a dialog still open can't block the test.
        if (dialog.m_bEnded == 0)
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    open();
    return answer.Answered();
}

class StudioWindowTest : public ::testing::Test {
protected:
    // The order matters: paths and services first, then the instruments, then the main frame, and
    // last the studio window, which asks that frame for its child and builds a tile for each
    // instrument.
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        const std::string root = tvtest::MakeTempDir("studio-window");
        instruments = root + "/Instruments";
        data = root + "/Data";
        // A copy of the modules is used, so nothing a test writes there reaches the shared fixture
        // files.
        std::filesystem::copy(studiotest::FixtureDir() + "/modules", instruments,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(data);
        std::strncpy(VTBasics::InstrumentPath, instruments.c_str(), 255);
        std::strncpy(VTBasics::DataPath, data.c_str(), 255);
        std::strncpy(VTBasics::ResourcePath, TV_RESOURCE_BUILD_DIR, 255);
        basics.SetVTIni((root + "/VT.ini").c_str());
        // There are two IN ports, while the OUT ports are left as they are, empty. Tests that need
        // an OUT port add it themselves.
        basics.m_inPorts = {"In A", "In B"};
        VTBasics::Environment = 0;
        VTBasics::ProgramType = 3;
        // StudioDoc is global and now points into this fixture, so TearDown has to clear the
        // pointer before basics is destroyed.
        StudioDoc.m_services = &basics;
        StudioDoc.m_fileOpened = 1;  // no studio file is read over the test's instruments
        // The same module is added three times, so there are three instruments of the same name,
        // "Acme Tone". Tests that look up by name or count matches depend on this.
        for (int n = 0; n < 3; ++n)
            ASSERT_NE(StudioDoc.AddDrivers("Tone.ini", nullptr), nullptr);
        ASSERT_TRUE(frame.Create(nullptr, "main frame", 0, CRect(0, 0, 900, 700), nullptr, 0));
        window = dynamic_cast<TVTDrvLstWnd*>(VTInstrumentList(nullptr, &frame));
        ASSERT_NE(window, nullptr);
        // The window's services answer with the test's ports; its own are put back at the end.
        ownBasics = window->basics;
        // The window, its list and each tile hold their own pointer to the services, so all of
        // them have to be changed.
        window->basics = &basics;
        window->studioList.basics = &basics;
        for (VTInstr* tile : window->studioList.tiles)
            tile->services = &basics;
        // The granted frame is a plain window: the studio fills it as a child frame would.
        frame.child->MoveWindow(10, 10, 340, 420, TRUE);
        window->MoveWindow(0, 0, 340, 420, TRUE);
        // The new size takes effect through GTK's event loop, so tests would otherwise start with
        // a list that has no width yet.
        tvtest::Wait([&] { return window->studioList.ClientWidth() > 0; });
    }

    // GoogleTest runs this even after a fatal failure in SetUp, so window and child may still be
    // null here.
    void TearDown() override
    {
        if (window != nullptr) {
            // The window gets its own services back before WM_CLOSE, so that closing and
            // destruction run with the services it was created with.
            window->basics = ownBasics;
            window->studioList.basics = ownBasics;
            window->SendMessage(WM_CLOSE);
            window->DestroyWindow();
            delete window;
        }
        // The child frame is the studio window's parent, so it goes after that window.
        if (frame.child != nullptr) {
            frame.child->DestroyWindow();
            delete frame.child;
        }
        frame.DestroyWindow();
        // These globals outlive the test. Each is put back so that the next fixture starts with an
        // empty studio and without pointers into this one.
        StudioDoc.m_studioWindow = nullptr;
        StudioDoc.DeleteAllDrivers(0);
        StudioDoc.m_services = nullptr;
        StudioDoc.m_fileOpened = 0;
        BitmapManager(false);
        VTBasics::ProgramType = 0;
        VTBasics::InstrumentPath[0] = 0;
        VTBasics::DataPath[0] = 0;
        VTBasics::ResourcePath[0] = 0;
    }

    VTStudioListWnd& List() { return window->studioList; }
    VTDrvList* Instrument(int n) { return StudioDoc.GetInstrument(n); }
    // Returns the selection as a bit mask with bit n for row n, so rows 0 and 2 give 0b101. At
    // most eight rows are read, which is enough for the studios built here.
    int SelectedRows()
    {
        int rows[8] = {};
        const int count = List().GetSelIndexes(rows, 8);
        int mask = 0;
        for (int i = 0; i < count; ++i)
            mask |= 1 << rows[i];
        return mask;
    }
    // The window resized so that the list is width pixels wide outside.
    void ListWidth(int width)
    {
        window->MoveWindow(0, 0, width, 420, TRUE);
        // Tiles are chosen by the list's width, so a test may look at them only once the resize
        // has reached the list.
        tvtest::Wait([&] {
            CRect now;
            List().GetWindowRect(&now);
            return now.Width() == width;
        });
    }
    // The state a menu item would show.
    struct ItemState {
        // The fields start as disabled and blank, so an enabled item or a text shows that the
        // window filled it in.
        BYTE enabled = 0;
        BYTE available = 0;
        int16_t check = 0;
        char text[256] = {};
    };
    ItemState Update(UINT id)
    {
        ItemState state;
        // The command object writes its answers into the fields of state, which is why state can
        // be returned once the message has been handled.
        MacCmdUI ui(id, state.enabled, state.available, state.check, state.text);
        window->SendMessage(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(&ui));
        return state;
    }

    // Members are built in this order and destroyed in reverse, so the application object exists
    // before the frame and outlasts it.
    CWinApp app;
    studiotest::FakeBasics basics;
    GrantingFrame frame;
    TVTDrvLstWnd* window = nullptr;
    VTBasics* ownBasics = nullptr;
    std::string instruments;
    std::string data;
};

}  // namespace

TEST_F(StudioWindowTest, OpensInTheGrantedFrameWithATilePerInstrumentAndLeavesAPicture)
{
    EXPECT_EQ(StudioDoc.m_studioWindow, window);
    ASSERT_EQ(List().GetCount(), 3);
    EXPECT_EQ(window->GetParent(), frame.child);
    // A second opening while the window exists changes nothing.
    EXPECT_EQ(VTInstrumentList(nullptr, &frame), nullptr);
    // At the starting width of 340 the list uses its standard tiles; the compact ones are a
    // different class.
    EXPECT_EQ(dynamic_cast<VTInstrStd*>(List().tiles[0]) != nullptr, true);
    List().SetSel(1, true);
    window->ListBoxSelChange();
    frame.ShowWindow(SW_SHOW);
    // The condition never holds, so this is a plain pause that lets the window draw itself before
    // its picture is taken.
    tvtest::Wait([] { return false; }, 300);
    if (GtkWidget* shown = HsNativeOf(frame.m_pWindow) != nullptr ? HsNativeOf(frame.m_pWindow)->window : nullptr)
        tvtest::SavePicture(shown, "tonevault-studio");
}

TEST_F(StudioWindowTest, AHoveredMenuEntryGivesTheMainWindowAStatusRecord)
{
    // The program has no string tables: the prompt of a command and of a popup are both empty.
    window->SendMessage(234, 806, 0);
    // The low word is the entry and the high word its flags, of which 0x10 marks a popup: together
    // 0x100326, since 806 is 0x326.
    window->SendMessage(234, (WPARAM{0x10} << 16) | 806, 0);
    // Two entries are expected, because each hover sends its own record even when the prompt is
    // empty.
    EXPECT_EQ(frame.statusTexts, (std::vector<std::string>{"", ""}));
}

TEST_F(StudioWindowTest, RangeSelectionIsTheSameFromEitherEnd)
{
    // The expected mask runs from the lower to the higher row: 0 to 2 and 2 to 0 both give 0b111,
    // and 1 to 1 gives 0b010.
    for (const auto& [from, to] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{1, 1}}) {
        // Rows left selected by the pass before would otherwise add to this one's result.
        List().UnSelectAll();
        // Both messages name a tile by its instrument's pointer and not by its row; the first sets
        // the anchor, the second selects from there.
        List().SendMessage(WM_STUDIO_ANCHOR, 0, reinterpret_cast<LPARAM>(Instrument(from)));
        List().SendMessage(WM_STUDIO_RANGE, 0, reinterpret_cast<LPARAM>(Instrument(to)));
        const int low = std::min(from, to);
        const int high = std::max(from, to);
        int expected = 0;
        for (int n = low; n <= high; ++n)
            expected |= 1 << n;
        EXPECT_EQ(SelectedRows(), expected) << from << " to " << to;
    }
    // An anchor no longer in the list selects from the clicked tile to the end.
    VTDrvList gone;
    // This object was never added to the studio, so its address matches no tile. With the click on
    // row 1, rows 1 and 2 are expected: 0b110.
    List().SendMessage(WM_STUDIO_ANCHOR, 0, reinterpret_cast<LPARAM>(&gone));
    List().SendMessage(WM_STUDIO_RANGE, 0, reinterpret_cast<LPARAM>(Instrument(1)));
    EXPECT_EQ(SelectedRows(), 0b110);
}

TEST_F(StudioWindowTest, NarrowingToTheCompactWidthSwitchesTilesAndWideningByOnePixelSwitchesBack)
{
    // The border is taken from the picture's width and not fixed here: up to 15 pixels more is
    // compact, and from 16 more the standard tiles return.
    const int compact = StudioPictureWidth(4);
    // A width of zero would make the two limits below meaningless.
    ASSERT_GT(compact, 0);
    ListWidth(compact + 15);
    EXPECT_EQ(List().layout, 1);
    // The switch rebuilds the tiles as another class, so they are fetched from the list again and
    // their number is checked before indexing.
    ASSERT_EQ(List().tiles.size(), 3u);
    EXPECT_NE(dynamic_cast<VTInstCmp*>(List().tiles[0]), nullptr);
    List().InstrumentSize(List().tiles[1]);  // one collapsed compact tile among them
    List().SetSel(0, true);
    frame.ShowWindow(SW_SHOW);
    tvtest::Wait([] { return false; }, 300);
    if (GtkWidget* shown = HsNativeOf(frame.m_pWindow) != nullptr ? HsNativeOf(frame.m_pWindow)->window : nullptr)
        tvtest::SavePicture(shown, "tonevault-studio-compact");
    // The call toggles: this second one opens the tile collapsed above, so the widening starts
    // from full tiles.
    List().InstrumentSize(List().tiles[1]);
    ListWidth(compact + 16);
    EXPECT_EQ(List().layout, 0);
    EXPECT_NE(dynamic_cast<VTInstrStd*>(List().tiles[0]), nullptr);
}

TEST_F(StudioWindowTest, CollapsingATileKeepsItsPlaceAndSelection)
{
    // Collapsing replaces the tile object by one of another class. A pointer kept from before must
    // not be used afterwards, so the tile is read from the list again.
    List().InstrumentSize(List().tiles[1]);
    ASSERT_EQ(List().tiles.size(), 3u);
    EXPECT_NE(dynamic_cast<VTInstrStdSmall*>(List().tiles[1]), nullptr);
    EXPECT_EQ(List().tiles[1]->instrument, Instrument(1));
    // The test selects no row itself, so row 1 is expected to become selected through the
    // collapse.
    EXPECT_EQ(List().GetSel(1), 1);
    // Valid rows are 0 to 2, so 3 is the first one past the end and is refused with -1.
    EXPECT_EQ(List().DeleteString(3), -1);
}

TEST_F(StudioWindowTest, AnswersTheProgramAboutPlacesAndSysExBlocks)
{
    int32_t right = -1;
    Message record{};
    record.m_code = 106;
    // The answer comes back through this pointer, so right must outlive each call that uses the
    // record.
    record.m_args[2] = &right;
    // These are the two sides of the limit: at left 39 the studio answers 1 and gives its right
    // edge plus 4, while at 40 it answers 0 and leaves right at -1.
    for (const auto& [left, answer] : {std::pair{39, 1}, std::pair{40, 0}}) {
        // A plain copy, because a lambda can't capture a structured binding before C++20.
        const int x = left;
        frame.child->SetWindowPos(nullptr, x, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        right = -1;
        tvtest::Wait([&] {
            CRect place;
            frame.child->GetWindowRect(&place);
            return place.left == x;
        });
        EXPECT_EQ(window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)), answer) << x;
        CRect place;
        frame.child->GetWindowRect(&place);
        EXPECT_EQ(right, answer != 0 ? place.right + 4 : -1) << x;
    }
    // Slot 3 is the one watched below, and a request with 256 in wParam must leave it alone.
    const DWORD before = StudioDoc.m_holdOffTimes[3];
    window->SendMessage(32994, 256, 500);
    EXPECT_EQ(StudioDoc.m_holdOffTimes[3], before);
    // Taken before the message, so the stored time must lie between this moment plus 500 and the
    // later clock reading plus 500, even if the clock ticks in between.
    const DWORD now = GetCurrentTime();
    window->SendMessage(32994, 3, 500);
    EXPECT_GE(StudioDoc.m_holdOffTimes[3], now + 500);
    EXPECT_LE(StudioDoc.m_holdOffTimes[3], GetCurrentTime() + 500);
    // A duration of zero clears the slot to 0 and doesn't store the current time.
    window->SendMessage(32994, 3, 0);
    EXPECT_EQ(StudioDoc.m_holdOffTimes[3], 0u);
    // Sub-code 34 identifies the studio window.
    Message who{};
    who.m_code = 34;
    EXPECT_EQ(window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&who)), 17008);
    // Besides the number it returns, the window leaves its own address in the record, so the asker
    // can go on to use it.
    EXPECT_EQ(who.m_args[1], window);
}

TEST_F(StudioWindowTest, SysExChannelsCountFromTheFormatsLowestChannel)
{
    Synth* format = Instrument(0)->m_drivers->m_pDataFile->m_pShdr;
    reinterpret_cast<BYTE*>(format)[304] = 0;  // the SysEx channel does not follow the MIDI one
    // Lowest channel 1 and highest 16. Item 940 + n stands for lowest plus n, so 940 + 3 stores
    // channel 4.
    format->m_setup190 = 1;
    format->m_setup191 = 16;
    List().SetSel(0, true);
    window->SendMessage(WM_COMMAND, 940 + 3, 0);
    EXPECT_EQ(Instrument(0)->m_sysexChannel, 4);
    // The channel is held by the instrument and by each of its drivers, and the command has to
    // keep them in step.
    for (VTDrvList* driver = Instrument(0)->m_drivers; driver != nullptr; driver = driver->m_next)
        EXPECT_EQ(driver->m_sysexChannel, 4);
    // The stored 4 doesn't change, but its label does: with the flag at 0 it is shown one higher,
    // as "5", and with 1 as it is, "4".
    for (const auto& [fromZero, text] : {std::pair{0, "5"}, std::pair{1, "4"}}) {
        format->m_channelsFromZero = static_cast<BYTE>(fromZero);
        const ItemState item = Update(940 + 3);
        EXPECT_STREQ(item.text, text);
        EXPECT_EQ(item.enabled, 1);
        EXPECT_EQ(item.check, 1);
    }
    format->m_setup191 = 1;  // one channel only: every item disabled
    EXPECT_EQ(Update(940).enabled, 0);
}

TEST_F(StudioWindowTest, PortItemsFollowTheOpenPorts)
{
    // The first half of the test depends on there being no OUT ports yet; they are added further
    // down.
    ASSERT_TRUE(basics.m_outPorts.empty());
    List().SetSel(0, true);
    const ItemState unassigned = Update(33415);
    EXPECT_STREQ(unassigned.text, "unassigned");
    EXPECT_EQ(unassigned.enabled, 1);
    // Items 1000 + n name the IN ports. With two ports, index 5 is past the end, so the item stays
    // blank and disabled.
    const ItemState fifth = Update(1000 + 5);
    EXPECT_STREQ(fifth.text, "");
    EXPECT_EQ(fifth.enabled, 0);
    const ItemState second = Update(1000 + 1);
    EXPECT_STREQ(second.text, "In B");  // the item shows its label; the key goes to the menu
    EXPECT_EQ(second.enabled, 1);
    basics.m_outPorts = {"Out A", "Out B"};
    // Items 960 + n choose the OUT port, so this takes index 1, "Out B".
    window->SendMessage(WM_COMMAND, 960 + 1, 0);
    // The drivers keep the port's name, while the instrument's index is checked after the loop;
    // both come from the one command.
    for (VTDrvList* driver = Instrument(0)->m_drivers; driver != nullptr; driver = driver->m_next)
        EXPECT_STREQ(driver->m_outPortName, "Out B");
    EXPECT_EQ(Instrument(0)->m_outPort, 1);
    // SetSel adds to the selection, so row 0 is still chosen as well.
    List().SetSel(1, true);  // two rows: no single instrument to set
    EXPECT_EQ(Update(33415).enabled, 0);
}

TEST_F(StudioWindowTest, StudioCommandsFollowTheirEnableRules)
{
    struct Case {
        UINT id;
        bool selected;  // row 0 chosen
        BYTE enabled;
    };
    // 33378 and 803 appear both with and without a row, because their state depends on the
    // selection. 811 stays disabled in tile view even with a row chosen.
    const Case cases[] = {
        {801, true, 1},   {807, true, 1},   {33427, false, 1}, {57607, false, 1}, {937, false, 1},
        {33378, true, 1}, {33378, false, 0}, {811, true, 0},   {803, true, 1},    {803, false, 0},
        {33413, false, 1}, {33414, false, 1},
    };
    for (const Case& c : cases) {
        // Row -1 means every row, so no selection is left over from the case before.
        List().SetSel(-1, false);
        if (c.selected)
            List().SetSel(0, true);
        EXPECT_EQ(Update(c.id).enabled, c.enabled) << c.id << (c.selected ? " with a row" : "");
    }
    EXPECT_STREQ(Update(57607).text, "Print");
    // Collection view: receiving into a collection needs ports, which the test's services lack.
    window->SendMessage(WM_COMMAND, 33401, 0);
    List().SetSel(0, true);
    // The same command was enabled with the same row in tile view, so the change of view alone
    // decides it.
    EXPECT_EQ(Update(801).enabled, 0);
    EXPECT_EQ(Update(811).enabled, 0);
    // The command toggles the view, so this second one goes back to the tiles.
    window->SendMessage(WM_COMMAND, 33401, 0);
}

TEST_F(StudioWindowTest, TheModuleListAddsOnlyTheChosenModules)
{
    basics.MainAutoConfigInstruments(0);
    tvtest::AlertRecorder alerts;
    std::vector<std::string> offered;
    bool okAtFirst = true;
    ASSERT_TRUE(AnswerDialog(15998, [&] { window->SendMessage(WM_COMMAND, 801, 0); },
                             [&](CDialog& dialog) {
                                 // Casting to a reference throws if another dialog has come up, so
                                 // the test can't go on with the wrong type.
                                 auto& load = dynamic_cast<VTDrvLoad&>(dialog);
                                 for (int row = 0; row < load.list.GetCount(); ++row) {
                                     CString text;
                                     load.list.GetText(row, text);
                                     offered.emplace_back(static_cast<const char*>(text));
                                 }
                                 okAtFirst = dialog.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
                                 // Row 2 is "Tone" in the list checked below, the module the
                                 // fixture already uses, so an instrument of a loaded module can
                                 // be added again.
                                 load.list.SetSel(2, true);
                                 // Setting a row from code is followed by the notification a
                                 // person's click would cause: the list's number 101 in the low
                                 // word, LBN_SELCHANGE in the high word.
                                 dialog.SendMessage(WM_COMMAND, (WPARAM{LBN_SELCHANGE} << 16) | 101, 0);
                                 tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "studio-module-list");
                                 EXPECT_NE(dialog.GetDlgItem(IDOK)->IsWindowEnabled(), 0);
                                 dialog.SendMessage(WM_COMMAND, IDOK, 0);
                             }));
    EXPECT_EQ(offered, (std::vector<std::string>{"Broken", "Empty", "Tone"}));
    EXPECT_FALSE(okAtFirst);
    // Three instruments from SetUp plus the one chosen.
    EXPECT_EQ(StudioDoc.GetInstrumentCount(), 4);
    EXPECT_EQ(List().GetCount(), 4);
    // Cancelled, nothing changes and the stop flag stays.
    StudioDoc.m_stopAutoConfigure = 1;
    // Covers the way out by Cancel, with the flag set beforehand so that a change to it would
    // show.
    ASSERT_TRUE(AnswerDialog(15998, [&] { window->SendMessage(WM_COMMAND, 801, 0); },
                             [&](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); }));
    EXPECT_EQ(StudioDoc.GetInstrumentCount(), 4);
    EXPECT_EQ(StudioDoc.m_stopAutoConfigure, 1);
    // Building a new studio takes every module that can be added, without asking.
    window->SendMessage(WM_COMMAND, 807, 0);
    // Four instruments came from Tone.ini before the rebuild and one is expected after it, so
    // building anew replaces the studio and doesn't add to it.
    int tones = 0;
    for (VTDrvList* node = StudioDoc.GetInstrDrvList(); node != nullptr; node = node->m_next)
        tones += std::strcmp(node->m_iniFile, "Tone.ini") == 0 ? 1 : 0;
    EXPECT_EQ(tones, 1);
    EXPECT_EQ(StudioDoc.m_stopAutoConfigure, 0);
    // Compared with the document and not with a fixed number, because what matters is that list
    // and studio agree after the rebuild.
    EXPECT_EQ(List().GetCount(), StudioDoc.GetInstrumentCount());
}

TEST_F(StudioWindowTest, MovingAnInstrumentUpReordersTheStudio)
{
    // The pointer is kept because the row changes. Moving relinks this same object, so it can be
    // recognised in its new place.
    VTDrvList* second = Instrument(1);
    List().SetSel(1, true);
    EXPECT_EQ(Update(418).enabled, 1);
    window->SendMessage(WM_COMMAND, 418, 0);
    EXPECT_EQ(Instrument(0), second);
    EXPECT_EQ(List().tiles[0]->instrument, second);
    EXPECT_EQ(Update(418).enabled, 0);  // now the first row
}

TEST_F(StudioWindowTest, CustomSetNamesAreCheckedAndKeepTheirFirstSpelling)
{
    tvtest::AlertRecorder alerts(0);  // Yes
    // Custom sets are made in collection (tree) view, of the checked drivers.
    EXPECT_EQ(Update(881).enabled, 0);
    window->SendMessage(WM_COMMAND, 33401, 0);
    ASSERT_TRUE(List().treeMode);
    // In the tree each row is a driver, two to an instrument: row 1 is the second driver of
    // instrument 0, and row 4 the first driver of instrument 2.
    List().SetSel(1, true);
    List().SetSel(4, true);
    ASSERT_EQ(Update(881).enabled, 1);
    const std::string file = data + "/Custom Collections.ini";
    // Returns whether the name dialog came up, not whether the name was accepted. If the dialog is
    // still open after OK, AnswerDialog cancels it.
    const auto make = [&](const char* name) {
        return AnswerDialog(16000, [&] { window->SendMessage(WM_COMMAND, 881, 0); },
                            [&](CDialog& dialog) {
                                dialog.SetDlgItemText(16000, name);
                                dialog.SendMessage(WM_COMMAND, IDOK, 0);
                            });
    };
    ASSERT_TRUE(make("Live Rig"));
    // Profile writes may be held in memory, so they are flushed before the file is read directly.
    FlushProfile(file.c_str());
    const std::string first = tvtest::ReadFileBytes(file);
    EXPECT_NE(first.find("SetName0=Live Rig"), std::string::npos) << first;
    EXPECT_NE(first.find("[Live Rig]"), std::string::npos);
    const int id = List().GetItemData(1)->m_pDataFile->m_pShdr->m_instrumentId;
    // The comma ends the number in the search, so id 12 can't be found inside 123.
    EXPECT_NE(first.find("DriverId0=" + std::to_string(id) + ","), std::string::npos) << first;
    EXPECT_NE(first.find("DriverId1="), std::string::npos);
    // Two drivers were checked, numbered from 0, so there must be no third entry.
    EXPECT_EQ(first.find("DriverId2="), std::string::npos);
    // Square brackets mark section names in an INI file, so two of these names would break it.
    // "SET" differs by case alone from the section that holds the list of sets.
    for (const char* refused : {"a]b", "SET", "[x"}) {
        ASSERT_TRUE(make(refused));
        FlushProfile(file.c_str());
        EXPECT_EQ(tvtest::ReadFileBytes(file), first) << refused;
    }
    EXPECT_EQ(alerts.CountShowing("may not hold"), 2);
    EXPECT_EQ(alerts.CountShowing("reserved"), 1);
    // The name matches the stored one when case is ignored. Overwriting must therefore reuse the
    // first entry and section and not add a second under the new spelling.
    ASSERT_TRUE(make("live rig"));
    EXPECT_EQ(alerts.CountShowing("already exists. Overwrite?"), 1);
    FlushProfile(file.c_str());
    const std::string after = tvtest::ReadFileBytes(file);
    EXPECT_NE(after.find("SetName0=Live Rig"), std::string::npos);
    EXPECT_EQ(after.find("SetName1"), std::string::npos);
    EXPECT_EQ(after.find("[live rig]"), std::string::npos);
}

TEST_F(StudioWindowTest, ApplyingACustomSetMarksTheDriversOfTheStoredChannelAndPort)
{
    const std::string file = data + "/Custom Sets.ini";
    // The id belongs to the second driver of instrument 0. All three instruments come from the
    // same module, so it finds a driver in each of them.
    const int id = Instrument(0)->m_drivers->m_next->m_pDataFile->m_pShdr->m_instrumentId;
    char entry[64];
    // The entry reads id, SysEx channel 2, OUT port 1, then two more values of 1.
    std::snprintf(entry, sizeof entry, "%d,%d,%d,1,1", id, 2, 1);
    // The section "Set" lists the names, and each name has a section of its own with its drivers.
    WritePrivateProfileString("Set", "NumberOfSets", "1", file.c_str());
    WritePrivateProfileString("Set", "SetName0", "Banks", file.c_str());
    WritePrivateProfileString("Banks", "NumberOfSets", "1", file.c_str());
    WritePrivateProfileString("Banks", "DriverId0", entry, file.c_str());
    FlushProfile(file.c_str());
    // Instrument 1 alone is given the stored channel and port, so an exact match can mark no
    // other.
    Instrument(1)->m_sysexChannel = 2;
    Instrument(1)->m_outPort = 1;
    // exact clear: the bank driver of every instrument; set: only the instrument on SysEx
    // channel 2 and OUT port 1.
    for (const auto& [exactMatch, members] : {std::pair{0, 0b111}, std::pair{1, 0b010}}) {
        // The dialog's action needs the value, and a structured binding can't be captured by a
        // lambda before C++20.
        const int exact = exactMatch;
        // The set view's items are disabled (custom collections are the menu's); its operation
        // is run directly.
        ASSERT_TRUE(AnswerDialog(15999, [&] { window->SelectCustomSet(); },
                                 [&](CDialog& dialog) {
                                     auto& custom = dynamic_cast<CustomSetDlg&>(dialog);
                                     EXPECT_EQ(custom.list.GetCount(), 1);
                                     custom.list.SetCurSel(0);
                                     custom.exactCheck.SetCheck(exact);
                                     dialog.SendMessage(WM_COMMAND, IDOK, 0);
                                 }));
        int marked = 0;
        for (int n = 0; n < 3; ++n) {
            VTDrvList* instrument = Instrument(n);
            // Each instrument is switched to the custom set, including those in which the exact
            // pass marks no driver.
            EXPECT_STREQ(instrument->m_setOrFolder, "Custom Set");
            EXPECT_EQ(instrument->m_choice, 255);
            EXPECT_EQ(instrument->m_drivers->m_setMember, 0);
            if (instrument->m_drivers->m_next->m_setMember != 0)
                marked |= 1 << n;
        }
        EXPECT_EQ(marked, members) << "exact " << exact;
    }
}

TEST_F(StudioWindowTest, ATileCustomSetTakesTheDriversPickedInItsDialog)
{
    VTDrvList* instrument = Instrument(0);
    // Both flags are cleared in each driver, so the ones found set at the end were set by the
    // dialog.
    for (VTDrvList* driver = instrument->m_drivers; driver != nullptr; driver = driver->m_next)
        driver->m_setMember = driver->m_autoLoad = 0;
    instrument->m_choice = 0;
    VTInstr* tile = List().tiles[0];
    // Cancelled, the instrument keeps its set and its drivers.
    ASSERT_TRUE(AnswerDialog(16012, [&] { tile->SendMessage(WM_COMMAND, 1899, 0); },
                             [&](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); }));
    EXPECT_EQ(instrument->m_choice, 0);
    std::vector<std::string> shown;
    bool okAtFirst = true;
    ASSERT_TRUE(AnswerDialog(16012, [&] { tile->SendMessage(WM_COMMAND, 1899, 0); },
                             [&](CDialog& dialog) {
                                 auto& custom = dynamic_cast<VTCreateCustomSetDlg&>(dialog);
                                 for (int row = 0; row < custom.list.GetCount(); ++row) {
                                     CString text;
                                     custom.list.GetText(row, text);
                                     shown.emplace_back(static_cast<const char*>(text));
                                 }
                                 okAtFirst = dialog.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
                                 // Row 1 is the second driver, so after OK the first must stay
                                 // unmarked and the second be both a member and loaded
                                 // automatically.
                                 custom.list.SetSel(1, true);
                                 dialog.SendMessage(WM_COMMAND, (WPARAM{LBN_SELCHANGE} << 16) | 16018, 0);
                                 tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "studio-custom-set");
                                 EXPECT_NE(dialog.GetDlgItem(IDOK)->IsWindowEnabled(), 0);
                                 dialog.SendMessage(WM_COMMAND, IDOK, 0);
                             }));
    ASSERT_EQ(shown.size(), 2u);
    // The row's text is the model name from the driver's own data file.
    EXPECT_STREQ(shown[1].c_str(), instrument->m_drivers->m_next->m_pDataFile->m_pShdr->m_model);
    EXPECT_FALSE(okAtFirst);
    EXPECT_EQ(instrument->m_drivers->m_setMember, 0);
    EXPECT_EQ(instrument->m_drivers->m_next->m_setMember, 1);
    EXPECT_EQ(instrument->m_drivers->m_next->m_autoLoad, 1);
    // 255 is also what the instruments hold after a stored custom set has been applied.
    EXPECT_EQ(instrument->m_choice, 255);
    EXPECT_EQ(instrument->m_componentMode, 0);
    EXPECT_EQ(instrument->m_selected, 1);
    EXPECT_STREQ(instrument->m_setOrFolder, "Custom Set");
    // Opened again, the set's driver is the one already selected.
    int selectedAgain = -1;
    ASSERT_TRUE(AnswerDialog(16012, [&] { tile->SendMessage(WM_COMMAND, 1899, 0); },
                             [&](CDialog& dialog) {
                                 auto& custom = dynamic_cast<VTCreateCustomSetDlg&>(dialog);
                                 // Packs both rows into one number: row 0 counts 2 and row 1
                                 // counts 1. The expected 1 thus means row 1 alone, while 3 would
                                 // mean both.
                                 selectedAgain = (custom.list.GetSel(0) != 0 ? 2 : 0) + (custom.list.GetSel(1) != 0 ? 1 : 0);
                                 dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                             }));
    EXPECT_EQ(selectedAgain, 1);
}

TEST_F(StudioWindowTest, TheTreeChecksOneDriverAClickAndAddsWithShift)
{
    window->SendMessage(WM_COMMAND, 33401, 0);
    ASSERT_TRUE(List().treeMode);
    VTStudioTree& tree = List().tree;
    ASSERT_EQ(tree.GetCount(), 6);  // two drivers of each of three instruments
    // The shared pictures: instruments, drivers and their selected forms; the marks' states.
    ASSERT_NE(tree.m_pNormalImages, nullptr);
    ASSERT_NE(tree.m_pStateImages, nullptr);
    EXPECT_EQ(tree.m_pNormalImages->GetSize(), 131);
    EXPECT_EQ(tree.m_pStateImages->GetSize(), 3);
    frame.ShowWindow(SW_SHOW);
    tvtest::Wait([] { return false; }, 300);
    if (GtkWidget* shown = HsNativeOf(frame.m_pWindow) != nullptr ? HsNativeOf(frame.m_pWindow)->window : nullptr)
        tvtest::SavePicture(shown, "studio-tree");
    // Picture 79 of the shared list should be bitmap 150. It is loaded separately here and
    // compared at three points, all four bytes of each pixel.
    CBitmap resource150;
    ASSERT_TRUE(resource150.LoadBitmap(150u));
    BYTE listed[4] = {};
    BYTE loaded[4] = {};
    for (const auto& [x, y] : {std::pair{0, 0}, {10, 10}, {19, 5}}) {
        ASSERT_TRUE(HsGetImagePixel(tree.m_pNormalImages->GetAt(79), x, y, listed));
        ASSERT_TRUE(HsGetImagePixel(resource150.Record()->bmImage, x, y, loaded));
        EXPECT_EQ(std::vector<BYTE>(listed, listed + 4), std::vector<BYTE>(loaded, loaded + 4));
    }
    tree.OnSelchanged(tree.rows[0], false);
    // With the second argument true the row is added to the selection; with false, as in the line
    // before, it replaces what was selected.
    tree.OnSelchanged(tree.rows[3], true);
    EXPECT_EQ(tree.GetSelCount(), 2);
    // In tree view the list has to report the tree's selection as its own, since commands ask the
    // list.
    EXPECT_EQ(List().GetSelCount(), 2);
    tree.OnSelchanged(tree.instruments[2], false);  // an instrument entry changes nothing
    EXPECT_EQ(tree.GetSelCount(), 2);
    tree.OnSelchanged(tree.rows[4], false);
    EXPECT_EQ(tree.GetSelCount(), 1);
    // The end, 99, is cut to the last row, 5. Rows 2 to 5 make four, with row 4 already selected
    // and not counted twice.
    tree.SetSelItemRange(true, 2, 99);
    EXPECT_EQ(tree.GetSelCount(), 4);
    tvtest::AlertRecorder alerts;
    // The tree refuses to delete a single row: it raises an alert and keeps all six, although it
    // returns 1.
    EXPECT_EQ(tree.DeleteString(1), 1);
    EXPECT_EQ(tree.GetCount(), 6);
    EXPECT_EQ(alerts.CountShowing("VTStudioTree::DeleteString"), 1);
    window->SendMessage(WM_COMMAND, 33401, 0);
    EXPECT_FALSE(List().treeMode);
    EXPECT_EQ(List().GetCount(), 3);
}

TEST_F(StudioWindowTest, ScrollRequestsStayWithinTheTiles)
{
    // The list gets 32 pixels less than the window's height, so this leaves it exactly 200.
    window->MoveWindow(0, 0, 340, 32 + 200, TRUE);
    tvtest::Wait([&] { return List().ClientHeight() == 200; });
    ASSERT_EQ(List().ClientHeight(), 200);
    const int tile = TVTDrvLstWnd::TileHeight();
    // The furthest position shows the end of the last tile at the bottom edge: the height of three
    // tiles less the 200 visible.
    const int most = 3 * tile - 200;
    ASSERT_EQ(List().scrollMax, most);
    struct Step {
        UINT code;
        int position;
        int expected;
    };
    // Each step starts where the last one ended. A line is 16 and a page the visible 200, so line
    // down and page down reach 216, or the end if that comes first. From 50, page up would pass
    // the top and stops at 0.
    for (const Step& step : {Step{SB_LINEUP, 0, 0}, Step{SB_LINEDOWN, 0, 16}, Step{SB_PAGEDOWN, 0, std::min(216, most)},
                             Step{SB_PAGEDOWN, 0, most}, Step{SB_LINEDOWN, 0, most}, Step{SB_THUMBTRACK, 50, 50},
                             Step{SB_PAGEUP, 0, 0}, Step{SB_ENDSCROLL, 0, 0}}) {
        // The low word is the scroll code and the high word the position, which counts for the
        // thumb alone in this table.
        List().SendMessage(WM_VSCROLL, static_cast<WPARAM>(step.position) << 16 | step.code, 0);
        EXPECT_EQ(List().scrollPos, step.expected) << "code " << step.code;
    }
    // The last tile brought into view scrolls to the end; the tiles move with the position.
    List().MakeVisible(2);
    EXPECT_EQ(List().scrollPos, most);
    CRect first;
    List().tiles[0]->GetWindowRect(&first);
    List().ScreenToClient(&first);
    // The first tile begins at 0 when unscrolled, so its top now lies as far above the list as the
    // list has scrolled.
    EXPECT_EQ(first.top, -most);
}

TEST_F(StudioWindowTest, AFreshStudioWindowIsAsHighAsItsTiles)
{
    // Earlier windows of the process saved their place, which a fresh window would keep.
    short none[4] = {};
    // The zeros are handed in to clear the saved place, so the window has to work out its height
    // from the tiles.
    basics.MainGetLeftTop(0, 0, none);
    window->RegularOpenSizeWindow();
    CRect client;
    tvtest::Wait([&] {
        // The child frame had a height of 420 from SetUp, so any other height means that the
        // resize has arrived.
        frame.child->GetClientRect(&client);
        return client.Height() != 420;
    });
    EXPECT_EQ(client.Height(), 3 * TVTDrvLstWnd::TileHeight() + 40);
}

namespace {

// What the studio window opened through the program's window table.
struct Opened {
    int collections = 0;
    int sets = 0;
    int editors = 0;
    CWnd* collection = nullptr;
};
// At namespace scope because the table's functions below capture nothing and need somewhere to
// leave their counts.
Opened g_opened;

}  // namespace

TEST_F(StudioWindowTest, GetWithTwoRowsBuildsACollectionNeverAnEditor)
{
    // The counts are global and would otherwise carry over if the test is repeated in the same
    // process.
    g_opened = {};
    tvtest::TestWnd collection;
    ASSERT_TRUE(collection.Create(nullptr, "collection", 0, CRect(0, 0, 10, 10), nullptr, 0));
    g_opened.collection = &collection;
    StudioWindows table;
    // The comma counts the call first and then returns the prepared window as the collection.
    table.collection = [](int, CWnd*) { return ++g_opened.collections, g_opened.collection; };
    // The files belong to this function once they are handed over. They are freed here and the
    // array is emptied, so no freed pointer stays in it.
    table.setToCollection = [](CWnd*, CPtrArray& files) {
        ++g_opened.sets;
        for (int i = 0; i < files.GetSize(); ++i)
            FreeDataFile(static_cast<DataFile*>(files.GetAt(i)));
        files.RemoveAll();
        return true;
    };
    // Both editor entries share one function. It still frees its file, so a wrong call shows up in
    // the count and doesn't leak.
    table.bankEdit = table.patchEdit = [](DataFile* file, CWnd*) -> CWnd* {
        ++g_opened.editors;
        FreeDataFile(file);
        return nullptr;
    };
    SetStudioWindows(&table);
    // Receiving needs an OUT port, and the fixture starts without one.
    basics.m_outPorts = {"Out A"};
    List().SetSel(0, true);
    List().SetSel(2, true);
    EXPECT_EQ(Update(35782).enabled, 1);
    window->SendMessage(WM_COMMAND, 35782, 0);
    // The table lives on this test's stack, so the studio must stop pointing to it before the test
    // ends.
    SetStudioWindows(nullptr);
    EXPECT_EQ(g_opened.collections, 1);
    // One call for each of the two chosen instruments, both going into the single collection.
    EXPECT_EQ(g_opened.sets, 2);
    EXPECT_EQ(g_opened.editors, 0);
    collection.DestroyWindow();
}

TEST_F(StudioWindowTest, AnswersWhatTheProgramAsksOfTheStudio)
{
    const auto ask = [&](UINT message, WPARAM wParam, const void* lParam) {
        return window->SendMessage(message, wParam, reinterpret_cast<LPARAM>(lParam));
    };
    // The name is matched without regard to case: the instruments are called "Acme Tone".
    EXPECT_EQ(ask(32995, 0, "ACME TONE"), 1);
    EXPECT_EQ(ask(32995, 0, "Other"), 0);
    // All three instruments carry this name, and the answer counts them.
    EXPECT_EQ(ask(33077, 0, "Acme Tone"), 3);
    EXPECT_EQ(ask(33066, 0, "Acme Tone"), 1);
    EXPECT_EQ(ask(32981, 0, nullptr), reinterpret_cast<LRESULT>(Instrument(0)));
    VTDrvList* bank = Instrument(0)->m_drivers->m_next;
    // The id occurs in each instrument, as they share a module. The answer is the first match, the
    // driver of instrument 0.
    EXPECT_EQ(ask(32980, bank->m_pDataFile->m_pShdr->m_instrumentId, nullptr), reinterpret_cast<LRESULT>(bank));
    // Sub-code 105 gives every instrument of that exact name and its drivers the SysEx channel.
    Message record{};
    record.m_code = 105;
    // The channel travels as a number inside a pointer field, and intptr_t gives it the pointer's
    // width for the cast.
    record.m_args[0] = reinterpret_cast<void*>(intptr_t{9});
    record.m_args[2] = const_cast<char*>("Acme Tone");
    window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record));
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(Instrument(n)->m_drivers->m_sysexChannel, 9);
    // Files dropped or forwarded go to the main frame in order; a path of four characters does not.
    for (const char* path : {"/a/one.syx", "/b.kl9", "/x.y", "/c/three.mid"})
        ask(32993, reinterpret_cast<WPARAM>(path), nullptr);
    // This message carries its path in lParam, while 32993 carries it in wParam; both end in the
    // same call to the main frame.
    ask(33082, 0, "/d/four.syx");
    EXPECT_EQ(frame.opened, (std::vector<std::string>{"/a/one.syx", "/b.kl9", "/c/three.mid", "/d/four.syx"}));
}

// The import of another librarian's library asks for a .lib file and hands it, with the studio's
// owner, to the collection layer; Cancel imports nothing.
TEST_F(StudioWindowTest, ImportingALibraryHandsTheChosenFileToTheCollection)
{
    // Records the owner and path of each call, so that a cancelled import shows as an empty list.
    struct Collection : VTCollectionServices {
        int ImportSoundDiverLibrary(CWnd* owner, const char* path) override
        {
            calls.emplace_back(owner, path);
            return 0;
        }
        std::vector<std::pair<CWnd*, std::string>> calls;
    } collection;
    struct Panel {
        // A null answer is what the panel gives on Cancel, so the first import below is a
        // cancelled one.
        const char* answer = nullptr;
        std::string title, extension;
    } panel;
    // The hook captures nothing and finds its data through the context pointer. The texts are
    // copied because the panel's own may not last beyond the call.
    const auto hook = [](const HsFilePanel& shown, void* context) -> const char* {
        auto* p = static_cast<Panel*>(context);
        p->title = shown.title != nullptr ? shown.title : "";
        p->extension = shown.defaultExtension != nullptr ? shown.defaultExtension : "";
        return p->answer;
    };
    SetCollectionServices(&collection);
    HsSetFilePanelHook(hook, &panel);
    EXPECT_EQ(Update(33430).enabled, 1);
    window->SendMessage(WM_COMMAND, 33430, 0);
    // Not a fatal check, so the hook and services are still removed below if it fails; both point
    // to objects on this stack.
    EXPECT_TRUE(collection.calls.empty());
    panel.answer = "/libraries/My Sounds.lib";
    window->SendMessage(WM_COMMAND, 33430, 0);
    HsSetFilePanelHook(nullptr, nullptr);
    SetCollectionServices(nullptr);
    EXPECT_EQ(panel.title, "Import Sound Diver Library...");
    EXPECT_EQ(panel.extension, "lib");
    ASSERT_EQ(collection.calls.size(), 1u);
    // The owner is the granted child frame and not the studio window itself.
    EXPECT_EQ(collection.calls[0].first, window->GetParent());
    EXPECT_EQ(collection.calls[0].second, "/libraries/My Sounds.lib");
}

TEST_F(StudioWindowTest, AClickOnTheSizeButtonCollapsesTheTileAfterItsClick)
{
    VTInstr* tile = List().tiles[2];
    const CRect& size = tile->layout.size;
    // The mouse position is packed with y in the high word and x in the low one, 4 pixels inside
    // the button. It is worked out beforehand because the click replaces the tile that holds the
    // rectangle.
    const LPARAM at = (size.top + 4) << 16 | (size.left + 4);
    tile->SendMessage(WM_LBUTTONDOWN, 0, at);
    tile->SendMessage(WM_LBUTTONUP, 0, at);
    // The replacement happens after the click's own messages, so the tile isn't destroyed while it
    // handles them. The test has to wait, and then reads the tile from the list again.
    tvtest::Wait([&] { return dynamic_cast<VTInstrStdSmall*>(List().tiles[2]) != nullptr; });
    EXPECT_NE(dynamic_cast<VTInstrStdSmall*>(List().tiles[2]), nullptr);
    EXPECT_EQ(Instrument(2)->m_compact, 1);
    EXPECT_EQ(List().GetSel(2), 1);
}

TEST_F(StudioWindowTest, TheListsKeysMoveTheSelectionWithinTheTiles)
{
    const auto enabled = [&](UINT id) {
        ItemState state;
        MacCmdUI ui(id, state.enabled, state.available, state.check, state.text);
        // Sent to the list and not to the window as Update does, because the list answers for its
        // own movement commands.
        List().SendMessage(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(&ui));
        return state.enabled;
    };
    EXPECT_EQ(enabled(33371), 0);  // nothing selected
    EXPECT_EQ(enabled(33376), 1);
    List().Navigate(33371);  // carried out with nothing selected (its item is disabled): the first tile
    EXPECT_EQ(SelectedRows(), 0b001);
    EXPECT_EQ(enabled(33371), 0);  // the first tile
    EXPECT_EQ(enabled(33372), 1);
    List().SendMessage(WM_COMMAND, 33372, 0);
    // Moving replaces the selection and doesn't extend it, so each mask in this test has a single
    // bit.
    EXPECT_EQ(SelectedRows(), 0b010);
    List().SendMessage(WM_COMMAND, 33375, 0);  // end
    EXPECT_EQ(SelectedRows(), 0b100);
    EXPECT_EQ(enabled(33372), 0);  // the last tile
    List().SendMessage(WM_COMMAND, 33372, 0);  // down stays on the last
    EXPECT_EQ(SelectedRows(), 0b100);
    List().SendMessage(WM_COMMAND, 33376, 0);  // home
    EXPECT_EQ(SelectedRows(), 0b001);
}

TEST_F(StudioWindowTest, AReopenedWindowTakesThePlaceItClosedAtLessAPixel)
{
    frame.child->MoveWindow(50, 60, 320, 400, TRUE);
    CRect before;
    tvtest::Wait([&] {
        // The window's place is given on the screen, while MoveWindow used the main frame's
        // coordinates, so it is converted before comparing.
        frame.child->GetWindowRect(&before);
        frame.ScreenToClient(&before);
        return before.left == 50 && before.Height() == 400;
    });
    // The closing steps are those of TearDown, in the same order, because the window must be gone
    // completely before another can open.
    window->basics = ownBasics;
    window->studioList.basics = ownBasics;
    window->SendMessage(WM_CLOSE);
    window->DestroyWindow();
    delete window;
    frame.child->DestroyWindow();
    delete frame.child;
    // The next grant fills this in again. Until then null keeps TearDown from deleting the old
    // frame a second time.
    frame.child = nullptr;
    // Opening returns null while a studio window is still registered, so closing must have cleared
    // this pointer.
    ASSERT_EQ(StudioDoc.m_studioWindow, nullptr);

    window = dynamic_cast<TVTDrvLstWnd*>(VTInstrumentList(nullptr, &frame));
    ASSERT_NE(window, nullptr);
    // TearDown puts this pointer back, so it has to belong to the new window and not to the
    // deleted one.
    ownBasics = window->basics;
    CRect after;
    tvtest::Wait([&] {
        frame.child->GetWindowRect(&after);
        frame.ScreenToClient(&after);
        return after.left == 50;
    });
    EXPECT_EQ(after.left, 50);
    EXPECT_EQ(after.top, 60);
    // Each size comes back one smaller, 320 as 319 and 400 as 399, while the corner stays at 50,
    // 60.
    EXPECT_EQ(after.Width(), 319);
    EXPECT_EQ(after.Height(), 399);
    short none[4] = {};
    // Clears the place saved here, so later tests don't open their window at it.
    basics.MainGetLeftTop(0, 0, none);
}

TEST_F(StudioWindowTest, AutoHideListsTheChosenInstrumentsOrElseAll)
{
    // With -1 the preference is read and not changed; the value is put back at the end of the
    // test.
    const int before = basics.MainAutoHide(-1);
    basics.MainAutoHide(1);
    // The other two keep the module's name, so this one can be told apart in the record.
    std::snprintf(Instrument(1)->m_displayName, sizeof Instrument(1)->m_displayName, "Second");
    window->AutoHide(2);  // another reason than the preference's: nothing
    EXPECT_EQ(frame.autoHides, 0);
    window->AutoHide(1);
    EXPECT_EQ(frame.hidden, (std::vector<std::string>{"Acme Tone", "Second", "Acme Tone"}));
    // A selected driver counts as a choice of its instrument, so the next record names that
    // instrument alone.
    Instrument(1)->m_drivers->m_next->m_selected = 1;  // a driver of the second instrument
    window->AutoHide(1);
    EXPECT_EQ(frame.hidden, (std::vector<std::string>{"Second"}));
    // Two records in all, which confirms that the call with reason 2 sent none.
    EXPECT_EQ(frame.autoHides, 2);
    basics.MainAutoHide(before);
}

TEST_F(StudioWindowTest, AnEditorsSavedAutomationRewritesOnlyExistingParameterFiles)
{
    // Static, so the function below can use it without a capture. It keeps its contents between
    // runs, hence the clear.
    static std::vector<std::string> written;
    written.clear();
    StudioWindows table;
    // Notes the instrument and path and leaves the file alone, so the test checks which files
    // would be rewritten and not their contents.
    table.writeVstXml = [](VTBasics*, VTDrvList* instrument, const char* path) {
        written.push_back(std::string(instrument->m_displayName) + "|" + path);
        return 1;
    };
    SetStudioWindows(&table);
    const std::string folder = tvtest::MakeTempDir("vst");
    basics.MainVSTPathsCount(1);
    std::snprintf(basics.MainVSTPaths(0), 256, "%s", folder.c_str());
    window->SendMessage(33076, 0, reinterpret_cast<LPARAM>("Nobody"));
    EXPECT_TRUE(basics.MonitorSays("Failed to find an instrument module matching the name"));
    EXPECT_TRUE(basics.MonitorSays("  Nobody"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // studio looks for it.
    std::ofstream(folder + "/Tone.dll") << "library";
    // The name is matched despite its case, and the parameter file is sought beside the library
    // under the same base name: Tone.dll gives Tone.vstxml. As that doesn't exist yet, it is
    // reported and nothing is written.
    window->SendMessage(33076, 0, reinterpret_cast<LPARAM>("acme tone"));
    EXPECT_TRUE(basics.MonitorSays("File not found: " + folder + "/Tone.vstxml"));
    EXPECT_TRUE(written.empty());
    std::ofstream(folder + "/Tone.vstxml") << "old";
    window->SendMessage(33076, 0, reinterpret_cast<LPARAM>("Acme Tone"));
    SetStudioWindows(nullptr);
    // Three instruments have this name, yet a single entry is expected, so the file is rewritten
    // once.
    EXPECT_EQ(written, (std::vector<std::string>{"Acme Tone|" + folder + "/Tone.vstxml"}));
}
