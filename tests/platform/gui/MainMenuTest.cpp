// Under a display: resource files loaded as nibs, the main menu installed at launch with its bar
// in the main window and its items reaching the application delegate, and image views.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/private/AppState.h"
#include "core/private/Menu.h"
#include "core/private/Resources.h"
#include "core/private/View.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeMenu.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/NibRef.h"
#include "gtk/private/WrapGtk.h"
#include "helpers/GdkInput.h"
#include "hostshim/App.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::FindMenuItem;
using tvtest::MsgCall;
using tvtest::TestWnd;

namespace {

// Builds real GTK windows and menus and checks both sides of them: the widgets GTK holds and the
// messages the program's windows receive. The tests write a ui file into the fixture's temporary
// resource folder, create a TestWnd, make it the main window and call HsInstallMainMenu. They then
// read the bar through HsNativeOf and the recorded messages through the frame. The installed menu
// and the main window are state shared by the whole process, so a test clears the main window
// before its frame goes, and TearDown drops the menu.
const char* const kNibUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkWindow" id="panel">
    <child><object class="GtkFixed" id="layout">
      <child><object class="GtkButton" id="1"><property name="label">OK</property></object></child>
    </object></child>
  </object>
  <object class="GtkMenu" id="spare">
    <child><object class="GtkMenuItem" id="40"><property name="label">Spare</property></object></child>
  </object>
  <object class="GtkAdjustment" id="range"><property name="upper">127</property></object>
</interface>
)";

// Two pull-downs. An item's id decides its command: the number 32771 is used as it stands, while
// "about:" and "preferences:" arrive as 57664 and 502.
const char* const kMainMenuUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkMenuBar" id="main">
    <child><object class="GtkMenuItem" id="app"><property name="label">Tonevault</property>
      <child type="submenu"><object class="GtkMenu" id="appMenu">
        <child><object class="GtkMenuItem" id="about:"><property name="label">About</property></object></child>
        <child><object class="GtkMenuItem" id="preferences:"><property name="label">Preferences</property></object></child>
      </object></child>
    </object></child>
    <child><object class="GtkMenuItem" id="file"><property name="label">File</property>
      <child type="submenu"><object class="GtkMenu" id="fileMenu">
        <child><object class="GtkMenuItem" id="32771"><property name="label">Open</property></object></child>
      </object></child>
    </object></child>
  </object>
</interface>
)";

// Commands are plain items; "Pane" is a check item, "Later" one whose mark only the program
// sets (by its update handler).
const char* const kMarkedMenuUi = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkMenuBar" id="main">
    <child><object class="GtkMenuItem" id="app"><property name="label">Tonevault</property>
      <child type="submenu"><object class="GtkMenu" id="appMenu">
        <child><object class="GtkMenuItem" id="about:"><property name="label">About</property></object></child>
        <child><object class="GtkSeparatorMenuItem" id="sep"/></child>
        <child><object class="GtkMenuItem" id="quit:"><property name="label">Quit</property></object></child>
      </object></child>
    </object></child>
    <child><object class="GtkMenuItem" id="view"><property name="label">View</property>
      <child type="submenu"><object class="GtkMenu" id="viewMenu">
        <child><object class="GtkCheckMenuItem" id="51"><property name="label">Pane</property></object></child>
        <child><object class="GtkMenuItem" id="52"><property name="label">Later</property></object></child>
      </object></child>
    </object></child>
    <child><object class="GtkMenuItem" id="edit"><property name="label">Edit</property>
      <child type="submenu"><object class="GtkMenu" id="editMenu">
        <child><object class="GtkMenuItem" id="53"><property name="label">Copy</property></object></child>
      </object></child>
    </object></child>
  </object>
</interface>
)";

// Returns true as soon as done holds and false if 5000 ms pass first, so a test waits no longer
// than GTK needs.
bool Wait(const std::function<bool()>& done) { return HsRunMainLoopUntil(done, 5000); }

// As a vector, the four edges are compared at once, and gtest prints them all on a mismatch.
std::vector<LONG> Edges(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The main window's program-side frame and client area are exactly what it asked for, every 228
// it got said so, and its content widget lies below the bar at that size.
void ExpectClientBelowBar(TestWnd& frame, int x, int y, int width, int height)
{
    HsNativeWindow* native = HsNativeOf(frame.m_pWindow);
    // A fatal failure leaves just this helper; the calling test goes on after it.
    ASSERT_NE(native, nullptr);
    ASSERT_NE(native->menuBar, nullptr);
    GtkWidget* content = native->content;
    GtkWidget* bar = native->menuBar;
    // Layout comes from the main loop some time after the calls that cause it, so this is polled.
    // A GTK widget without a layout yet reports a height of 1, hence barHeight > 1. The native
    // window has to be taller than the program asked: for a client height of 240 and a bar of 25
    // pixels, 265.
    auto fits = [&] {
        GtkAllocation area;
        gtk_widget_get_allocation(content, &area);
        const int barHeight = gtk_widget_get_allocated_height(bar);
        return gtk_widget_get_mapped(native->window) && area.width == width &&
               area.height == height && barHeight > 1 &&
               gtk_widget_get_allocated_height(native->window) == height + barHeight;
    };
    EXPECT_TRUE(Wait(fits));
    // Late reports from the window system must not undo it.
    HsRunMainLoopUntil([] { return false; }, 150);
    EXPECT_TRUE(fits());

    GtkAllocation barArea;
    GtkAllocation contentArea;
    gtk_widget_get_allocation(bar, &barArea);
    gtk_widget_get_allocation(content, &contentArea);
    EXPECT_LE(barArea.y + barArea.height, contentArea.y);

    CRect client;
    frame.GetClientRect(&client);
    EXPECT_EQ(Edges(client), Edges(CRect(0, 0, width, height)));
    CRect outer;
    frame.GetWindowRect(&outer);
    // The program's frame leaves the bar out: it ends at y + height although the native window is
    // taller by the bar.
    EXPECT_EQ(Edges(outer), Edges(CRect(x, y, x + width, y + height)));
    // Without at least one WM_SIZE the loop below would pass without checking anything.
    ASSERT_GT(frame.Count(WM_SIZE), 0);
    for (const MsgCall& call : frame.calls) {
        if (call.message != WM_SIZE)
            continue;
        // WM_SIZE packs the width into the low 16 bits and the height into the next 16: 320 by 240
        // arrives as 0x00F00140. The calls reach back to the window's creation unless the test
        // cleared them, so a size reported before the bar went in counts too.
        EXPECT_EQ(call.lParam & 0xFFFF, width);
        EXPECT_EQ((call.lParam >> 16) & 0xFFFF, height);
    }
}

// Gives each test a resource folder of its own. MainMenu.ui is not written here: a test that wants
// a menu adds the one it needs before it calls HsInstallMainMenu.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test's body, so no test touches GTK
        // without a display; TearDown still runs.
        ASSERT_TRUE(HsInitGtk()) << "no display";
        m_folder = tvtest::MakeTempDir("res");
        tvtest::WriteFileBytes(m_folder + "/DLG_700.ui", kNibUi);
        // Found and well-formed, so the unknown class is what makes this load fail, unlike
        // DLG_702, which has no file.
        tvtest::WriteFileBytes(m_folder + "/DLG_701.ui",
                               "<interface><object class=\"GtkNoSuchWidget\" id=\"x\"/></interface>");
        HsSetResourceFolderForTests(m_folder);
    }
    void TearDown() override
    {
        HsSetResourceFolderForTests("");
        // HsInstallMainMenu keeps a menu that is already there, so one left behind would hide the
        // next test's file.
        HsSetMainMenu(nullptr);
        // The condition never holds, so the loop runs its full 20 ms and handles events still
        // pending before the next test starts.
        HsRunMainLoopUntil([] { return false; }, 20);
    }

    std::string m_folder;
};

}  // namespace

// kNibUi nests a layout, a button and a menu item inside its three top-level objects. The expected
// count of 3 shows that nested objects are left to their parents and not held on their own.
TEST_F(MainMenu, NibLoadKeepsTheFilesTopLevelObjectsInTheReference)
{
    struct Case {
        const char* name;
        bool withOwner;
        BOOL loaded;
        // Number of objects in the reference after the load. Without an owner the reference is not
        // passed at all, so it stays empty even though the load succeeds.
        size_t held;
    };
    const Case cases[] = {
        {"DLG_700", true, TRUE, 3},    // the window, the spare menu, the adjustment
        {"DLG_700", false, TRUE, 0},   // read only
        {"DLG_701", true, FALSE, 0},   // names a class GTK does not have
        {"DLG_702", true, FALSE, 0},   // missing
        {nullptr, true, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "null") +
                     (c.withOwner ? " with owner" : " without owner"));
        // A fresh reference for each case, so that counts do not carry over from the one before.
        HsNibRef* ref = AfxGetNibRef();
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(ref->objects.empty());
        EXPECT_EQ(AfxLoadNib(c.withOwner ? ref : nullptr, c.name), c.loaded);
        EXPECT_EQ(ref->objects.size(), c.held);
        AfxReleaseNibRef(ref);
    }
    // Two loads into one reference add up.
    HsNibRef* ref = AfxGetNibRef();
    EXPECT_TRUE(AfxLoadNib(ref, "DLG_700"));
    EXPECT_TRUE(AfxLoadNib(ref, "DLG_700"));
    EXPECT_EQ(ref->objects.size(), 6u);
    // Entries 0 to 2 come from the first load and 3 to 5 from the second. Different pointers show
    // that the second load built new objects instead of handing out the first ones again.
    EXPECT_NE(ref->objects[0], ref->objects[3]);
    AfxReleaseNibRef(ref);
    // Null has to be accepted; the check is that the call returns.
    AfxReleaseNibRef(nullptr);
}

// Follows three items to their receivers: About stops at the application, while Preferences and
// Open arrive at the main window.
TEST_F(MainMenu, InstalledMenuShowsInTheMainWindowAndReachesTheDelegate)
{
    tvtest::WriteFileBytes(m_folder + "/MainMenu.ui", kMainMenuUi);
    // Records what reaches the application's own MessageMap and answers 1 to all of it. Declared
    // before the frame, it is destroyed after it.
    struct RecordingApp : CWinApp {
        std::vector<MsgCall> calls;
        int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            calls.push_back({message, wParam, lParam});
            return 1;
        }
    } app;
    TestWnd frame;
    frame.answers[WM_COMMAND] = 1;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360), nullptr, 0));
    // Set before the install, which puts the bar into the main window of that moment.
    AfxSetMainWnd(&frame);

    HsInstallMainMenu();
    HMENU menu = HsMainMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].title, "Tonevault");
    ASSERT_NE(menu->items[1].submenu, nullptr);
    // The tag is the item's id from the ui file, read as a number. With at(), an empty submenu
    // fails the test by an exception instead of reading past the end.
    EXPECT_EQ(menu->items[1].submenu->items.at(0).tag, 32771);

    // Installing again changes nothing.
    HsInstallMainMenu();
    EXPECT_EQ(HsMainMenu(), menu);

    ASSERT_NE(frame.GetMenu(), nullptr);
    EXPECT_EQ(frame.GetMenu()->GetSafeHmenu(), menu);

    // The bar sits above the content inside the main window.
    HsNativeWindow* native = HsNativeOf(frame.m_pWindow);
    ASSERT_NE(native->menuBar, nullptr);
    EXPECT_TRUE(GTK_IS_MENU_BAR(native->menuBar));
    // The native tree is window, then box, then bar and content as siblings in that box.
    GtkWidget* box = gtk_widget_get_parent(native->content);
    EXPECT_EQ(gtk_widget_get_parent(native->menuBar), box);
    EXPECT_EQ(gtk_widget_get_parent(box), native->window);

    // Creating and showing the window already sent messages; from here the counts belong to the
    // chosen items.
    frame.calls.clear();
    gtk_menu_item_activate(GTK_MENU_ITEM(FindMenuItem(native->menuBar, "About")));
    // app.calls was not cleared, so a size of 1 also says that creating the window and installing
    // the menu sent nothing to the application.
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_EQ(app.calls[0].message, WM_COMMAND);
    EXPECT_EQ(app.calls[0].wParam, 57664u);
    EXPECT_EQ(frame.Count(WM_COMMAND), 0);

    gtk_menu_item_activate(GTK_MENU_ITEM(FindMenuItem(native->menuBar, "Preferences")));
    ASSERT_EQ(frame.Count(WM_COMMAND), 1);
    EXPECT_EQ(frame.calls.back().wParam, 502u);

    // No view has the focus: the command goes through the delegate to the main window.
    frame.calls.clear();
    gtk_menu_item_activate(GTK_MENU_ITEM(FindMenuItem(native->menuBar, "Open")));
    ASSERT_EQ(frame.Count(WM_COMMAND), 1);
    EXPECT_EQ(frame.calls.back().wParam, 32771u);
    // Still the one call from About: neither Preferences nor Open went through the application's
    // MessageMap.
    EXPECT_EQ(app.calls.size(), 1u);
    // The frame is a local object, so the global pointer to it is cleared before it is destroyed.
    AfxSetMainWnd(nullptr);
}

// Setting a check item's mark in GTK activates the item, just as a click does. Opening a menu
// refreshes the marks, so the test records the commands to prove that a refresh is not taken for a
// choice.
TEST_F(MainMenu, CommandsArePlainItemsAndShowingAMarkNeverChoosesOne)
{
    tvtest::WriteFileBytes(m_folder + "/MainMenu.ui", kMarkedMenuUi);
    CWinApp app;
    // The pane's state is the window's; "Later" gets a mark from its handler only.
    bool paneShown = true;
    std::vector<WPARAM> commands;
    TestWnd frame;
    // Plays the program's part. WM_UPDATE_CMDUI reads paneShown to set the mark, and WM_COMMAND 51
    // flips it, so the window's state leads and the menu follows. Commands outside 51 to 53 get 0.
    frame.onMessage = [&](TestWnd&, UINT message, WPARAM wParam, LPARAM lParam) {
        const auto command = static_cast<UINT>(wParam & 0xFFFF);
        if (message == WM_UPDATE_CMDUI && command >= 51 && command <= 53) {
            auto* ui = reinterpret_cast<CCmdUI*>(lParam);
            ui->SetFnDefined(TRUE);
            ui->Enable(TRUE);
            if (command == 51)
                ui->SetCheck(paneShown ? 1 : 0);
            else if (command == 52)
                ui->SetCheck(1);
            return 1;
        }
        if (message == WM_COMMAND && command >= 51 && command <= 53) {
            commands.push_back(command);
            if (command == 51)
                paneShown = !paneShown;
            return 1;
        }
        if (message == WM_QUERYCLOSE)
            return 1;  // the quit request stops at the close query
        return 0;
    };
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360), nullptr, 0));
    AfxSetMainWnd(&frame);
    HsInstallMainMenu();
    HsNativeWindow* native = HsNativeOf(frame.m_pWindow);
    ASSERT_NE(native->menuBar, nullptr);
    GtkWidget* bar = native->menuBar;
    // A pull-down can be opened on screen once its bar is mapped.
    ASSERT_TRUE(Wait([&] { return gtk_widget_get_mapped(bar); }));

    // Only the marked items are check items; commands stay plain.
    for (const char* label : {"About", "Quit", "Later", "Copy"}) {
        SCOPED_TRACE(label);
        ASSERT_NE(FindMenuItem(bar, label), nullptr);
        EXPECT_FALSE(GTK_IS_CHECK_MENU_ITEM(FindMenuItem(bar, label)));
    }
    EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(FindMenuItem(bar, "Pane")));

    // Looks the item up by label on each call. "Later" starts as a plain item and ends as a check
    // item, and a GTK widget cannot change its class, so a pointer kept from earlier could name a
    // replaced widget.
    auto mark = [&](const char* label) {
        GtkWidget* item = FindMenuItem(bar, label);
        return GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
    };
    // The first round may have to change marks or replace an item; the second opens menus whose
    // marks are already right. Neither may run a command.
    auto openEveryMenuTwice = [&] {
        for (int round = 0; round < 2; ++round)
            for (const char* title : {"Tonevault", "View", "Edit"})
                EXPECT_TRUE(tvtest::OpenAndCloseMenu(bar, FindMenuItem(bar, title))) << title;
    };

    openEveryMenuTwice();
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(mark("Pane"));
    // The handler marked a plain item: it shows the mark from then on.
    EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(FindMenuItem(bar, "Later")));
    EXPECT_TRUE(mark("Later"));

    // Chosen, as a click chooses it (GTK turns the mark over itself), the command runs once;
    // opening the menus again runs nothing and shows the window's state.
    gtk_menu_item_activate(GTK_MENU_ITEM(FindMenuItem(bar, "Pane")));
    gtk_menu_item_activate(GTK_MENU_ITEM(FindMenuItem(bar, "Copy")));
    // Pane started marked: GTK clears the mark, and command 51 turns paneShown from true to false.
    // A second run would show as another 51 here and turn it back.
    EXPECT_EQ(commands, (std::vector<WPARAM>{51, 53}));
    EXPECT_FALSE(paneShown);
    openEveryMenuTwice();
    EXPECT_EQ(commands, (std::vector<WPARAM>{51, 53}));
    EXPECT_FALSE(mark("Pane"));
    EXPECT_FALSE(paneShown);

    // Quit answers Ctrl+Q in the main window with the quit request: the close query.
    frame.calls.clear();
    // The ui file gives Quit no shortcut, so Ctrl+Q has to come from the code that installs the
    // menu.
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(native->window), GDK_KEY_q, GDK_CONTROL_MASK));
    EXPECT_TRUE(Wait([&] { return frame.Count(WM_QUERYCLOSE) == 1; }));
    AfxSetMainWnd(nullptr);
}

// Takes the three orders in which a window and the bar can meet: window first and then install,
// window made main after the install, and window made main before it exists. Each must end with
// the same layout.
TEST_F(MainMenu, MainWindowKeepsItsClientSizeBelowTheBarAndLaterMainWindowsGetOne)
{
    tvtest::WriteFileBytes(m_folder + "/MainMenu.ui", kMainMenuUi);
    CWinApp app;

    // The bar goes into a window that already has its size.
    TestWnd first;
    ASSERT_TRUE(first.Create(nullptr, "first", WS_THICKFRAME, CRect(100, 120, 420, 360), nullptr, 0));
    AfxSetMainWnd(&first);
    HsInstallMainMenu();
    ASSERT_NE(HsMainMenu(), nullptr);
    {
        // Names the case in failures reported from inside the helper, which is called three times
        // here.
        SCOPED_TRACE("main window at launch");
        ExpectClientBelowBar(first, 100, 120, 320, 240);
    }

    // Made after launch, with size limits that allow exactly its size, then set as main.
    TestWnd later;
    // Minimum and maximum are both 300 by 200, the size of the rectangle 200, 150, 500, 350. The
    // limits speak of the program's area, so the native window must be allowed the bar's height on
    // top; otherwise the content would lose that height.
    later.onMessage = [](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
        if (message != WM_GETMINMAXINFO)
            return 0;
        auto* info = reinterpret_cast<tagMINMAXINFO*>(lParam);
        info->ptMinTrackSize = {300, 200};
        info->ptMaxTrackSize = {300, 200};
        return 1;
    };
    ASSERT_TRUE(later.Create(nullptr, "later", WS_THICKFRAME, CRect(200, 150, 500, 350), nullptr, 0));
    // A window that is not the main one gets no bar, even with a menu installed.
    EXPECT_EQ(HsNativeOf(later.m_pWindow)->menuBar, nullptr);
    AfxSetMainWnd(&later);
    GtkWidget* bar = HsNativeOf(later.m_pWindow)->menuBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(GTK_IS_MENU_BAR(bar));
    {
        SCOPED_TRACE("main window set after launch");
        ExpectClientBelowBar(later, 200, 150, 300, 200);
    }
    // Set again, it keeps its one bar.
    AfxSetMainWnd(&later);
    EXPECT_EQ(HsNativeOf(later.m_pWindow)->menuBar, bar);
    GList* rows = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(bar)));
    // Two rows, the bar and the content; a second bar would make three.
    EXPECT_EQ(g_list_length(rows), 2u);
    // The list belongs to the caller, the widgets in it do not, so just the list is freed.
    g_list_free(rows);

    // Set as main before it exists: the bar comes with the window.
    TestWnd early;
    AfxSetMainWnd(&early);
    ASSERT_TRUE(early.Create(nullptr, "early", WS_THICKFRAME, CRect(300, 200, 560, 380), nullptr, 0));
    {
        SCOPED_TRACE("main window set before it was made");
        ExpectClientBelowBar(early, 300, 200, 260, 180);
    }
    AfxSetMainWnd(nullptr);
}

// The menu model and the GTK bar are separate: InsertMenu and RemoveMenu change the model, and
// DrawMenuBar carries it over by building a new bar. For that reason native->menuBar is read again
// after each redraw instead of being kept in a variable.
TEST_F(MainMenu, APullDownTheProgramAddsShowsInTheBarAfterDrawMenuBarAndGoesWhenRemoved)
{
    tvtest::WriteFileBytes(m_folder + "/MainMenu.ui", kMainMenuUi);
    CWinApp app;
    TestWnd frame;
    frame.answers[WM_COMMAND] = 1;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360), nullptr, 0));
    AfxSetMainWnd(&frame);
    HsInstallMainMenu();
    HsNativeWindow* native = HsNativeOf(frame.m_pWindow);
    ASSERT_NE(native->menuBar, nullptr);
    ExpectClientBelowBar(frame, 100, 120, 320, 240);
    CMenu* bar = frame.GetMenu();
    ASSERT_NE(bar, nullptr);

    CMenu pane;
    ASSERT_TRUE(pane.CreatePopupMenu());
    pane.AppendMenu(MF_STRING, 61, "Find...");
    // With MF_POPUP the third argument is the submenu's handle, not a command id. Position 1 puts
    // Pane between Tonevault at 0 and File, which moves to 2.
    ASSERT_TRUE(bar->InsertMenu(1, MF_POPUP | MF_BYPOSITION, reinterpret_cast<UINT_PTR>(pane.GetSafeHmenu()), "Pane"));
    // The model changed; the bar shows it once asked to.
    EXPECT_EQ(FindMenuItem(native->menuBar, "Pane"), nullptr);
    // A CWnd without a window has no bar to draw, so the call reports failure.
    EXPECT_FALSE(CWnd().DrawMenuBar());
    ASSERT_TRUE(frame.DrawMenuBar());
    ASSERT_NE(FindMenuItem(native->menuBar, "Pane"), nullptr);
    ASSERT_NE(FindMenuItem(native->menuBar, "Find..."), nullptr);
    std::vector<std::string> titles = tvtest::MenuLabels(native->menuBar);
    EXPECT_EQ(titles, (std::vector<std::string>{"Tonevault", "Pane", "File"}));
    // The new bar stands where the old one stood, and its items reach the windows.
    EXPECT_EQ(gtk_widget_get_parent(native->menuBar), gtk_widget_get_parent(native->content));
    // Earlier calls are not cleared here, so the check is on the increase by one.
    const int commands = frame.Count(WM_COMMAND);
    gtk_menu_item_activate(GTK_MENU_ITEM(FindMenuItem(native->menuBar, "Find...")));
    ASSERT_EQ(frame.Count(WM_COMMAND), commands + 1);
    EXPECT_EQ(frame.calls.back().wParam, 61u);
    ExpectClientBelowBar(frame, 100, 120, 320, 240);

    // While a pull-down of the bar is open it stays; the bar follows once it has closed.
    GtkWidget* file = FindMenuItem(native->menuBar, "File");
    // Selecting the item opens its pull-down, which puts the bar in use.
    gtk_menu_shell_select_item(GTK_MENU_SHELL(native->menuBar), file);
    ASSERT_TRUE(bar->RemoveMenu(1, MF_BYPOSITION));
    // Succeeds although the change is put off: replacing the bar now would take the open pull-down
    // away from under the user.
    ASSERT_TRUE(frame.DrawMenuBar());
    EXPECT_NE(FindMenuItem(native->menuBar, "Pane"), nullptr);
    gtk_menu_shell_deselect(GTK_MENU_SHELL(native->menuBar));
    // The postponed redraw needs the main loop to run, so the test waits instead of checking at
    // once.
    EXPECT_TRUE(Wait([&] { return FindMenuItem(native->menuBar, "Pane") == nullptr; }));
    titles = tvtest::MenuLabels(native->menuBar);
    EXPECT_EQ(titles, (std::vector<std::string>{"Tonevault", "File"}));
    AfxSetMainWnd(nullptr);
}

TEST_F(MainMenu, WithoutAMenuFileNoMenuIsInstalled)
{
    // The program's own menu file must not be found either.
    HsSetResourceFolderForTests(m_folder, true);
    TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360), nullptr, 0));
    // Set directly, which keeps what AfxSetMainWnd does about the bar out of this test:
    // HsInstallMainMenu alone is under test.
    HsLayer().mainWnd = &frame;
    HsInstallMainMenu();
    EXPECT_EQ(HsMainMenu(), nullptr);
    EXPECT_EQ(HsNativeOf(frame.m_pWindow)->menuBar, nullptr);
    HsLayer().mainWnd = nullptr;
}

// Checks the view's geometry in the model first, then the pixels that GTK really draws.
TEST_F(MainMenu, ImageViewShowsThePictureAtTheTopLeftCorner)
{
    // Much smaller than the 100 by 100 child, so a picture stretched to fill the child would be
    // noticed.
    constexpr int kSide = 20;
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    CImage image;
    image.SetImage(picture);
    cairo_surface_destroy(picture);

    TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_THICKFRAME, CRect(100, 120, 420, 360), nullptr, 0));
    TestWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(50, 60, 150, 160), &frame, 5));
    child.AddImage(&image, kSide, kSide);
    image.Destroy();  // the view keeps its own reference

    ASSERT_EQ(child.m_hWnd->m_children.size(), 1u);
    HWND view = child.m_hWnd->m_children[0];
    EXPECT_EQ(view->m_x, 0);
    EXPECT_EQ(view->m_y, 0);
    EXPECT_EQ(view->m_width, kSide);
    EXPECT_EQ(view->m_height, kSide);
    ASSERT_NE(view->m_image, nullptr);
    EXPECT_EQ(view->m_image->GetWidth(), kSide);

    GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
    ASSERT_TRUE(Wait([&] { return gtk_widget_get_mapped(window); }));
    // Mapped does not yet mean laid out and painted; this gives the window 150 ms to settle.
    HsRunMainLoopUntil([] { return false; }, 150);
    cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                       gtk_widget_get_allocated_width(window),
                                                       gtk_widget_get_allocated_height(window));
    cr = cairo_create(shot);
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    // Cairo requires a flush before a surface's bytes are read directly.
    cairo_surface_flush(shot);
    auto pixel = [&](int x, int y) {
        uint32_t value = 0;
        // A pixel is a 32-bit value at y * stride + 4 * x; the stride may exceed 4 * width. RGB24
        // leaves the top byte undefined, so it is masked off below.
        std::memcpy(&value, cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot) + 4 * x,
                    sizeof value);
        return value & 0xFFFFFF;
    };
    // The child starts at 50, 60 and no bar shifts it, so the picture covers x 50 to 69 and y 60
    // to 79. Point 55, 65 lies 5 pixels inside; 75, 85 lies 25 in, still within the child but
    // outside the picture.
    EXPECT_EQ(pixel(55, 65), 0xFF0000u);   // inside the picture
    EXPECT_NE(pixel(75, 85), 0xFF0000u);   // past its 20 pixels
    cairo_surface_destroy(shot);
}
