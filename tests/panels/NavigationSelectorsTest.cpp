// The navigation bar's clicks and selectors on the recording global editor: which tab a click
// finds, what selectors answer and change, the mode change with its song-bank check and its
// one notice, and the arguments the bar refuses.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/panels/NavigationHost.h"

namespace navigation_selectors {

using tvtest::NavigationBar;
using tvtest::NavigationLog;

constexpr int kTab = 74;  // the tab width of a 740-pixel bar
const char kSongNotice[] =
    "Song Editor|To access the Song Editor, the contents of the Song Bank needs to be loaded into the "
    "editor.\n\nPlease use the Global Transfer page to select and load the Song Bank.";

void Press(NavigationBar& bar, int x, int y)
{
    _VTPoint point = {x, y};
    bar.panel->LButtonDown(0, point);
}

// The program mode without a word to the device, its EXi row shown: EXi 1 has no engine.
void EXiRowWithoutEXi1(NavigationBar& bar)
{
    bar.SetValue(9902, 40570, 0);
    bar.SetValue(9902, 40638, 3);
    bar.panel->Fn(8, 0, 1, 0, 0);
    bar.panel->Fn(4, 0, 2, 1, 1);
    bar.panel->Fn(7, 0, 0, 0, 0);
}

struct Case {
    const char* name;
    std::function<void(NavigationBar&)> prepare;
    std::function<void(NavigationBar&)> run;
    std::function<void(NavigationBar&)> check;
};

TEST(NavigationClicksAndSelectors, Table)
{
    const Case cases[] = {
        {"a click on the selected lower tab does nothing", nullptr,
         [](NavigationBar& bar) { Press(bar, 20, 40); },
         [](NavigationBar& bar) {
             EXPECT_TRUE(bar.log.empty());
             EXPECT_EQ(bar.Position(), (std::pair{0L, 0L}));
         }},
        {"a click on a disabled lower tab does nothing", EXiRowWithoutEXi1,
         [](NavigationBar& bar) { Press(bar, 2 * kTab + 10, 40); },
         [](NavigationBar& bar) {
             EXPECT_TRUE(bar.log.empty());
             EXPECT_EQ(bar.panel->Fn(10, 0, 0, 0, 0), 0);
         }},
        {"a click on a tab that keeps the selection runs its action only", EXiRowWithoutEXi1,
         [](NavigationBar& bar) { Press(bar, 3 * kTab + 10, 40); },
         [](NavigationBar& bar) {
             EXPECT_EQ(bar.panel->Fn(10, 0, 0, 0, 0), 3);  // EXi 2 shown
             EXPECT_EQ(bar.Count("fn 9902/1999 47 0,1,0,0"), 1);
             // Its engine's first tab is selected, not the EXi 2 tab.
             EXPECT_EQ(bar.Position(), (std::pair{4L, 0L}));
             EXPECT_EQ(bar.Count("fn 9902/24999 18 0,0,0,0"), 1);
             EXPECT_EQ(bar.Count("fn 9902/24999 17 0,8,0,0"), 1);
         }},
        {"the upper row stands half a tab to the right", nullptr,
         [](NavigationBar& bar) {
             Press(bar, kTab / 2 - 1, 10);   // left of the first upper tab
             Press(bar, kTab + 36, 10);      // the first upper tab, selected already
             Press(bar, kTab + 37, 10);      // the second: "Audio"
         },
         [](NavigationBar& bar) {
             EXPECT_EQ(bar.Entries("var"), (NavigationLog{"var 9884 20=9"}));
             EXPECT_EQ(bar.Entries("macro"), (NavigationLog{"macro 9884 30"}));
             EXPECT_EQ(bar.Position(), (std::pair{0L, 1L}));
         }},
        {"a press below the bar does nothing", nullptr,
         [](NavigationBar& bar) { Press(bar, kTab + 10, 66); },
         [](NavigationBar& bar) { EXPECT_TRUE(bar.log.empty()); }},
        {"selector 5 gives the lower index and the upper one 16 bits up", nullptr,
         [](NavigationBar& bar) { bar.panel->Fn(0, 3, 0, 2, 0); },
         [](NavigationBar& bar) { EXPECT_EQ(bar.panel->Fn(5, 0, 0, 0, 0), 0x20003); }},
        {"selector 0 without an upper index runs the selected tab again only when told", nullptr,
         [](NavigationBar& bar) {
             bar.panel->Fn(0, 0, 0, -1, 0);
             EXPECT_TRUE(bar.log.empty());
             bar.panel->Fn(0, 0, 0, -1, 1);
         },
         [](NavigationBar& bar) { EXPECT_EQ(bar.Entries("var"), (NavigationLog{"var 9884 20=1"})); }},
        {"selector 0 without a sub-tab refuses a disabled lower tab, with one it takes it",
         EXiRowWithoutEXi1,
         [](NavigationBar& bar) {
             bar.panel->Fn(0, 2, 0, -1, 0);
             EXPECT_TRUE(bar.log.empty());
             bar.panel->Fn(0, 2, 0, 0, 0);
         },
         [](NavigationBar& bar) {
             EXPECT_EQ(bar.panel->Fn(10, 0, 0, 0, 0), 2);
             EXPECT_EQ(bar.Position().first, 2);
         }},
        {"a disabled upper tab given to selector 0 is selected and runs nothing",
         [](NavigationBar& bar) {
             bar.SetValue(9902, 10, 0);  // one oscillator
             bar.panel->Fn(4, 0, 2, 1, 1);
         },
         [](NavigationBar& bar) { bar.panel->Fn(0, 3, 0, 4, 0); },
         [](NavigationBar& bar) {
             EXPECT_EQ(bar.Position(), (std::pair{3L, 4L}));
             EXPECT_TRUE(bar.Entries("var 9902").empty());
         }},
        {"the sequencer with an undefined song ends on the transfer page with one box",
         [](NavigationBar& bar) {
             bar.songs->undefined = {7};
             bar.whileBox = [&bar] { bar.panel->Fn(4, 0, 3, 0, 0); };
         },
         [](NavigationBar& bar) { bar.panel->Fn(4, 0, 3, 0, 0); },
         [](NavigationBar& bar) {
             EXPECT_EQ(tvtest::Alerts(), (std::vector<std::string>{kSongNotice}));
             EXPECT_EQ(bar.panel->Fn(3, 0, 0, 0, 0), 4);
             EXPECT_EQ(bar.Position(), (std::pair{9L, 0L}));
             EXPECT_GE(bar.Count("fn 9884/11 24 8,0,0,0"), 1);
             EXPECT_GE(bar.Count("var 9884 20=12"), 1);
             EXPECT_EQ(bar.Entries("macro 9884 43"), (NavigationLog{"macro 9884 43 0,7,0,0", "macro 9884 43 0,7,0,0"}));
         }},
        {"the sequencer with every song defined", nullptr,
         [](NavigationBar& bar) { bar.panel->Fn(4, 0, 3, 0, 0); },
         [](NavigationBar& bar) {
             EXPECT_TRUE(tvtest::Alerts().empty());
             EXPECT_EQ(bar.songs->asked, 200);
             EXPECT_EQ(bar.panel->Fn(3, 0, 0, 0, 0), 3);
             EXPECT_EQ(bar.panel->Fn(12, 0, 0, 0, 0), 3);
             EXPECT_EQ(bar.Entries("macro 9884 43"), (NavigationLog{"macro 9884 43 0,4,0,0"}));
             EXPECT_EQ(bar.Entries("var 9934"), (NavigationLog{"var 9934 1000=61"}));
         }},
        {"the sequencer without the set's songs changes nothing",
         [](NavigationBar& bar) { bar.songs.reset(); },
         [](NavigationBar& bar) { bar.panel->Fn(4, 0, 3, 0, 0); },
         [](NavigationBar& bar) {
             EXPECT_TRUE(bar.log.empty());
             EXPECT_EQ(bar.panel->Fn(3, 0, 0, 0, 0), 4);
         }},
        {"a mode change the device made is not sent back", nullptr,
         [](NavigationBar& bar) { bar.panel->Fn(4, 0, 2, 1, 0); },
         [](NavigationBar& bar) {
             EXPECT_TRUE(bar.Entries("macro 9884").empty());
             EXPECT_EQ(bar.Count("fn 9902/1999 111 0,0,0,0"), 0);
             EXPECT_EQ(bar.panel->Fn(3, 0, 0, 0, 0), 2);
         }},
        {"selector 8 with the same flag does nothing, with another it swaps the program rows",
         [](NavigationBar& bar) { bar.panel->Fn(4, 0, 2, 1, 1); },
         [](NavigationBar& bar) {
             bar.panel->Fn(0, 2, 0, 1, 0);
             bar.log.clear();
             bar.panel->Fn(8, 0, 0, 0, 0);
             EXPECT_TRUE(bar.log.empty());
             bar.panel->Fn(8, 0, 1, 0, 0);
         },
         [](NavigationBar& bar) {
             EXPECT_EQ(bar.Position(), (std::pair{0L, 0L}));
             EXPECT_EQ(bar.Entries("var 9902"), (NavigationLog{"var 9902 20=59"}));  // EXi "Main"
             // The HD-1 row keeps its own position.
             EXPECT_EQ(bar.panel->Fn(6, 0, 2, 0, 0), 0x10002);
         }},
        {"selectors outside the table and rows beyond the six answer 0", nullptr,
         [](NavigationBar&) {},
         [](NavigationBar& bar) {
             for (int selector : {15, 16, 100, -1, INT_MIN})
                 EXPECT_EQ(bar.panel->Fn(selector, 1, 1, 1, 1), 0) << selector;
             for (long row : {6L, -1L, LONG_MIN, LONG_MAX})
                 EXPECT_EQ(bar.panel->Fn(6, 0, row, 0, 0), 0) << row;
             EXPECT_TRUE(bar.log.empty());
         }},
        {"indexes outside the rows and modes outside the five are refused", nullptr,
         [](NavigationBar& bar) {
             bar.ownXtra.m_unused89[0] = 3;
             const std::vector<std::vector<long>> calls = {
                 {0, 10, 0, 0, 0}, {0, -1, 0, 0, 0}, {0, LONG_MIN, 0, 0, 0}, {0, 0, 0, 9, 0},
                 {0, 0, 0, LONG_MAX, 0}, {11, 0, 2, 0, 0}, {11, 0, -1, 0, 0}, {11, 0, 1000, 0, 0},
                 {13, -1, 0, 0, 0}, {13, 4, 0, 0, 0}, {13, LONG_MIN, 0, 0, 0}, {4, 0, 5, 0, 0},
                 {4, 0, -1, 0, 0}, {4, 0, 89, 0, 0}, {14, 0, 5, 0, 0}, {14, 0, -1, 0, 0},
                 {14, 0, 255, 0, 0}, {9, 7, 0, 0, 0}, {9, -5, 0, 0, 0}};
             for (const std::vector<long>& c : calls)
                 EXPECT_EQ(bar.panel->Fn(static_cast<int>(c[0]), c[1], c[2], c[3], c[4]), 0) << c[0] << " " << c[1];
         },
         [](NavigationBar& bar) {
             EXPECT_TRUE(bar.log.empty());
             EXPECT_EQ(bar.Position(), (std::pair{0L, 0L}));
             EXPECT_EQ(bar.panel->Fn(3, 0, 0, 0, 0), 4);
             EXPECT_EQ(bar.ownXtra.m_unused89[0], 3);
         }},
        {"selector 14 keeps the mode in the editor's extra settings", nullptr,
         [](NavigationBar& bar) { bar.panel->Fn(14, 0, 1, 1, 1); },
         [](NavigationBar& bar) {
             EXPECT_EQ(bar.ownXtra.m_unused89[0], 1);
             EXPECT_EQ(bar.panel->Fn(3, 0, 0, 0, 0), 1);
         }},
        {"the button's release selects the window of the mode's editor",
         [](NavigationBar& bar) { bar.panel->Fn(4, 0, 1, 1, 1); },
         [](NavigationBar& bar) {
             _VTPoint point = {5, 5};
             bar.panel->LButtonUp(0, point);
         },
         [](NavigationBar& bar) { EXPECT_EQ(bar.log, (NavigationLog{"select 9887"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationBar bar;
        ASSERT_NE(bar.panel, nullptr);
        bar.Paint(10 * kTab);
        if (c.prepare)
            c.prepare(bar);
        bar.log.clear();
        tvtest::Alerts().clear();
        c.run(bar);
        c.check(bar);
    }
}

// The whole of a mode change the user asks for, in order, with the set's update-patch setting
// off: the editors told, the other windows hidden, the mode's editor shown, the device told, the
// editor's data sent, and the row's position shown again.
TEST(NavigationModeChange, StepsInOrder)
{
    NavigationBar bar;
    ASSERT_NE(bar.panel, nullptr);
    bar.basics.MainUpdatePatch(0);
    bar.panel->Fn(4, 0, 1, 0, 0);
    NavigationLog expected = {"fn 9887/10 119 0,0,0,0", "fn 9934/10 119 0,0,0,0", "fn 9884/11 85 0,1,0,0"};
    for (int id : {9885, 9887, 9902, 9934, 9936, 9952, 10000, 9903})
        expected.push_back("command 4 0 " + std::to_string(id));
    for (const char* entry : {"fn 9884/11 24 1,0,0,0", "redraw 12", "front 9887", "show 9887", "select 9887",
                              "macro 9884 43 0,0,0,0", "fn 9887/10 99 0,0,0,0", "command 20 9887 6",
                              "select 9887"})
        expected.push_back(entry);
    for (int id : {9885, 9902, 9934, 9936, 9952, 10000, 9903})
        expected.push_back("command 4 0 " + std::to_string(id));
    expected.push_back("var 9887 1000=61");
    expected.push_back("macro 9887 48");
    EXPECT_EQ(bar.log, expected);
    // The set is told which editor is the mode's.
    EXPECT_EQ(bar.callback->set.Sent(33133), (std::vector<std::pair<WPARAM, LPARAM>>{{9887, 0}}));
    EXPECT_EQ(bar.panel->Fn(12, 0, 0, 0, 0), 1);

    // Told the data are sent already (d = 1), the editor's data are not sent again; with the
    // update-patch setting on, neither they nor the set's message.
    bar.log.clear();
    bar.panel->Fn(4, 0, 2, 0, 1);
    EXPECT_EQ(bar.Count("command 20 9902 6"), 0);
    bar.basics.MainUpdatePatch(1);
    bar.panel->Fn(4, 0, 2, 0, 0);
    EXPECT_EQ(bar.Count("command 20 9902 6"), 0);
    EXPECT_EQ(bar.callback->set.Sent(33133).size(), 2u);
}

// Outside a set the bar acts in its own editor and hides nothing; the set list's first page
// acts there only in the set-list editor.
TEST(NavigationRouting, OwnEditorOutsideTheGlobalOne)
{
    struct Case {
        int editor;
        bool inSet;
        long upper;
        NavigationLog library;
    };
    const Case cases[] = {
        {9902, false, 0, {}},
        {9902, false, 1, {"fn 9902/10 11 0,1,0,0"}},
        {9885, false, 0, {"fn 9885/10 11 0,0,0,0"}},
        {9902, true, 1, {"fn 9902/10 11 0,1,0,0"}},
        {9884, true, 0, {"fn 9885/10 11 0,0,0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.editor) + (c.inSet ? " in a set" : "") + " upper " + std::to_string(c.upper));
        NavigationBar bar(c.editor, 3, c.inSet);  // the set-list row first
        bar.log.clear();
        bar.panel->Fn(0, 0, 0, c.upper, 0);
        EXPECT_EQ(bar.Entries("fn"), c.library);
        EXPECT_EQ(bar.Entries("command").empty(), c.editor != 9884);
    }
    // A program page from the global editor hides every window but the program editor's; from
    // the program editor's own bar it runs there.
    for (int editor : {9884, 9902}) {
        NavigationBar bar(editor, 1);  // the HD-1 row first
        bar.log.clear();
        bar.panel->Fn(0, 2, 0, 1, 0);  // "OSC1" "Pitch"
        NavigationLog expected;
        if (editor == 9884)
            for (int id : {9885, 9887, 9934, 9936, 9952, 10000, 9903})
                expected.push_back("command 4 0 " + std::to_string(id));
        expected.push_back("var 9902 20=13");
        expected.push_back("macro 9902 20");
        NavigationLog seen = bar.Entries("command");
        for (const std::string& entry : bar.Entries("var"))
            seen.push_back(entry);
        for (const std::string& entry : bar.Entries("macro"))
            seen.push_back(entry);
        EXPECT_EQ(seen, expected) << editor;
    }
}

// Two bars of one process: one rebuilds its EXi row and throws it away, the other's stays whole.
TEST(NavigationRows, TwoBarsShareNoTab)
{
    NavigationBar first(9884, 4);  // the EXi row first
    NavigationBar second(9884, 4);
    first.SetValue(9902, 40570, 1);   // AL-1
    second.SetValue(9902, 40570, 4);  // MS-20
    first.panel->Fn(13, 2, 0, 0, 0);
    second.panel->Fn(13, 2, 0, 0, 0);
    second.panel->Fn(13, 0, 0, 0, 0);  // "Home" empties its engine's positions
    first.log.clear();
    first.panel->Fn(0, 4, 0, 1, 0);
    EXPECT_EQ(first.Entries("fn"), (NavigationLog{"fn 9902/21005 28 0,7,0,0"}));  // AL-1 "Mixer"
    second.log.clear();
    second.panel->Fn(0, 4, 0, 0, 0);
    EXPECT_TRUE(second.Entries("fn").empty());
    // The EXi 1 text goes to the program editor's control.
    ASSERT_FALSE(first.callback->set.records.empty());
    bool named = false;
    for (const Message& record : first.callback->set.records)
        named |= record.m_code == 135 && reinterpret_cast<intptr_t>(record.m_args[0]) == 9902 &&
                 reinterpret_cast<intptr_t>(record.m_args[2]) == 40133 &&
                 std::string(static_cast<const char*>(record.m_args[1])) == "EXi1";
    EXPECT_TRUE(named);
}

}  // namespace navigation_selectors
