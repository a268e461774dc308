// Menus without a display: building and editing items, the update pass (251) that enables,
// ticks and retitles items, routing a chosen command to the first window with a handler, the
// main menu while a modal dialog runs, and accelerator matching.
#include <gtest/gtest.h>

#include <string>

#include "core/private/Menu.h"
#include "core/private/View.h"
#include "hostshim/Menu.h"
#include "tests/platform/helpers/TestWnd.h"

using tvtest::TestWnd;

namespace {

// A window that declares the commands it handles in 251 and records the 202s it receives.
class CommandWnd : public TestWnd {
public:
    // One declared answer, played back by MessageMap. The enable state is applied on every update,
    // while the mark and the title are touched only when check is 0 or more and text is not null.
    struct State {
        bool enable;
        int check;  // -1: the handler sets no mark
        const char* text;
    };
    std::map<UINT, State> declared;
    std::vector<WPARAM> commands;

    // The same map decides both messages: a command missing from it returns 0, so the search can
    // go on to the next window, and a declared one returns 1 and ends it.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back({message, wParam, lParam});
        if (message == WM_UPDATE_CMDUI) {
            auto it = declared.find(static_cast<UINT>(wParam));
            if (it == declared.end())
                return 0;
            // In an update message lParam carries the address of the CCmdUI that stands for the
            // item, and wParam its command.
            auto* ui = reinterpret_cast<CCmdUI*>(lParam);
            ui->SetFnDefined(TRUE);
            ui->Enable(it->second.enable);
            if (it->second.check >= 0)
                ui->SetCheck(it->second.check);
            if (it->second.text != nullptr)
                ui->SetText(it->second.text);
            return 1;
        }
        // Only the low 16 bits name the command, but the whole wParam is recorded, so a test would
        // notice stray high bits.
        if (message == WM_COMMAND && declared.count(static_cast<UINT>(wParam & 0xFFFF)) != 0) {
            commands.push_back(wParam);
            return 1;
        }
        return 0;
    }
};

// Uses at(), so an index past the last item throws and fails the test instead of reading beyond
// the list. The menu must already have a handle.
const HsMenuItem& Item(const CMenu& menu, int index)
{
    return menu.GetSafeHmenu()->items.at(static_cast<size_t>(index));
}

class MenuTest : public ::testing::Test {
protected:
    // The dialog count and the main window outlive a single test. Both are reset here even after a
    // failed assertion, because mainWnd may point to a window local to the test body.
    void TearDown() override
    {
        while (HsModalDialogCount() > 0)
            HsModalDialogEnd();
        HsLayer().mainWnd = nullptr;
    }
};

TEST_F(MenuTest, BuildsItemsFromFlags)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 4, "Open"));
    // A separator drops both the id and the text it is given; its tag is checked to be 0 further
    // down, not 77.
    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR, 77, "ignored"));
    EXPECT_TRUE(menu.AppendMenu(MF_GRAYED | MF_CHECKED, 5, "Save"));
    // With MF_POPUP the id parameter carries the submenu's handle. Position 1 lies right after
    // "Open", so the separator moves to index 2 and "Save" to index 3.
    EXPECT_TRUE(menu.InsertMenu(1, MF_POPUP | MF_BYPOSITION, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), "Studio"));
    EXPECT_TRUE(menu.InsertMenu(99, MF_STRING, 6, "Last"));  // clamped to the end
    // The last byte, E9, would begin a longer UTF-8 sequence that never comes. The call fails and
    // adds nothing, so six calls leave five items.
    EXPECT_FALSE(menu.InsertMenu(0, MF_STRING, 7, "Caf\xE9"));  // does not convert

    ASSERT_EQ(menu.GetMenuItemCount(), 5);
    EXPECT_EQ(Item(menu, 0).tag, 4);
    EXPECT_TRUE(Item(menu, 0).enabled);
    EXPECT_EQ(Item(menu, 1).title, "Studio");
    EXPECT_EQ(Item(menu, 1).submenu, sub.GetSafeHmenu());
    EXPECT_TRUE(Item(menu, 1).enabled);
    EXPECT_TRUE(Item(menu, 2).separator);
    EXPECT_EQ(Item(menu, 2).tag, 0);
    EXPECT_EQ(Item(menu, 3).tag, 5);
    EXPECT_FALSE(Item(menu, 3).enabled);
    EXPECT_TRUE(Item(menu, 3).checked);
    // Added checked, it shows a mark; the others are plain commands.
    EXPECT_EQ(Item(menu, 3).mark, HsMenuItem::Mark::kCheck);
    EXPECT_EQ(Item(menu, 0).mark, HsMenuItem::Mark::kNone);
    EXPECT_EQ(Item(menu, 4).title, "Last");
    // The wrapper returned for a submenu refers to the same handle. An item without a submenu and
    // an index past the end both give null.
    EXPECT_EQ(menu.GetSubMenu(1)->GetSafeHmenu(), sub.GetSafeHmenu());
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(menu.GetSubMenu(9), nullptr);
}

TEST_F(MenuTest, DeletesByCommandOrPosition)
{
    CMenu menu;
    menu.CreatePopupMenu();
    for (UINT id : {1u, 2u, 3u})
        menu.AppendMenu(MF_STRING, id, "x");
    // With flags 0 the number is a command, and no item has command 99. Taken as a position, 99 is
    // past the end: the call reports success, yet all three items stay.
    EXPECT_FALSE(menu.DeleteMenu(99, 0));
    EXPECT_TRUE(menu.DeleteMenu(99, MF_BYPOSITION));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    // Removing command 2 leaves 1 and 3; removing position 0 then takes 1, so the item left has
    // tag 3.
    EXPECT_TRUE(menu.DeleteMenu(2, 0));
    EXPECT_TRUE(menu.DeleteMenu(0, MF_BYPOSITION));
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(Item(menu, 0).tag, 3);

    // Without CreatePopupMenu there is no handle, so each edit returns FALSE and the count is 0.
    CMenu empty;
    EXPECT_FALSE(empty.AppendMenu(MF_STRING, 1, "x"));
    EXPECT_FALSE(empty.DeleteMenu(1, 0));
    EXPECT_FALSE(empty.DestroyMenu());
    EXPECT_EQ(empty.GetMenuItemCount(), 0);
}

// The pass asks the child first and then its parent: 13 is answered by the child, 10 and 12 by the
// parent, and 11 by neither, which disables it.
TEST_F(MenuTest, UpdatePassEnablesTicksAndRetitlesFromTheWindowChain)
{
    CommandWnd parent;
    // The title loses its "&" and everything from the tab on, so the item ends up reading "Save
    // As...".
    parent.declared[10] = {true, 1, "&Save As...\tCtrl+S"};
    // A check of 0 still calls SetCheck, so the item is given a mark kind although it is not
    // ticked. The -1 used for 13 leaves the mark at kNone.
    parent.declared[12] = {false, 0, nullptr};
    CommandWnd child;
    child.m_pParentWnd = &parent;
    child.declared[13] = {true, -1, nullptr};

    CMenu menu;
    menu.CreatePopupMenu();
    // The starting states are the reverse of the expected ones: 10 and 13 begin grayed and end
    // enabled, 11 and 12 begin enabled and end disabled. A pass that did nothing would fail on all
    // four.
    menu.AppendMenu(MF_GRAYED, 10, "Save");
    menu.AppendMenu(MF_STRING, 11, "Nobody answers");
    menu.AppendMenu(MF_STRING, 12, "Declared disabled");
    menu.AppendMenu(MF_GRAYED, 13, "Child's own");
    menu.AppendMenu(MF_SEPARATOR);
    // As while the child tracks the menu as a pop-up.
    menu.m_pDelegate->wnd = &child;
    HsUpdateMenu(menu.GetSafeHmenu());
    // The window is needed only during the pass; the checks below read what the pass stored in the
    // items.
    menu.m_pDelegate->wnd = nullptr;

    using Mark = HsMenuItem::Mark;
    struct Expect {
        int index;
        bool enabled;
        bool checked;
        Mark mark;  // an item whose handler sets its mark, on or off, shows one
        const char* title;
    };
    const Expect cases[] = {
        {0, true, true, Mark::kCheck, "Save As..."},
        {1, false, false, Mark::kNone, "Nobody answers"},
        {2, false, false, Mark::kCheck, "Declared disabled"},
        {3, true, false, Mark::kNone, "Child's own"},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Item(menu, c.index).enabled, c.enabled);
        EXPECT_EQ(Item(menu, c.index).checked, c.checked);
        EXPECT_EQ(Item(menu, c.index).mark, c.mark);
        EXPECT_EQ(Item(menu, c.index).title, c.title);
    }
    EXPECT_TRUE(Item(menu, 4).separator);
}

// The leaf declares nothing, so 21 stops at the middle window, 20 climbs on to the top one, and 22
// runs out of parents and returns FALSE.
TEST_F(MenuTest, ChosenCommandGoesToTheFirstWindowWithAHandler)
{
    CommandWnd top;
    // Only the key counts in this test, since the command branch of MessageMap never looks at the
    // stored state.
    top.declared[20] = {true, false, nullptr};
    CommandWnd middle;
    middle.m_pParentWnd = &top;
    middle.declared[21] = {true, false, nullptr};
    CommandWnd leaf;
    leaf.m_pParentWnd = &middle;

    EXPECT_TRUE(HsRouteMenuCommand(&leaf, 21));
    EXPECT_TRUE(HsRouteMenuCommand(&leaf, 20));
    EXPECT_FALSE(HsRouteMenuCommand(&leaf, 22));

    EXPECT_TRUE(leaf.commands.empty());
    // Each list holds exactly one command, which shows that a handled command is not also passed
    // on to the parent.
    EXPECT_EQ(middle.commands, std::vector<WPARAM>{21});
    EXPECT_EQ(top.commands, std::vector<WPARAM>{20});
}

TEST_F(MenuTest, MainMenuIsDisabledWhileAModalDialogRuns)
{
    CommandWnd main;
    main.declared[30] = {true, false, nullptr};
    // No window tracks these menus, so the answer for command 30 has to come from the layer's main
    // window.
    HsLayer().mainWnd = &main;
    HMENU file = HsNewMenu("File");
    KLMenuItem(file, MF_STRING, 30, "Open");
    KLMenuItem(file, MF_STRING, 1, "About");
    HMENU untitled = HsNewMenu("");
    // Starts grayed, so finding it enabled during the dialog proves that the pass asked the
    // window. Unlike the titled menu, a menu with an empty title is not shut off by the dialog.
    KLMenuItem(untitled, MF_GRAYED, 30, "Open");

    HsUpdateMenu(file);
    EXPECT_TRUE(file->items[0].enabled);
    EXPECT_TRUE(file->items[1].enabled);  // command 1 is always available

    HsModalDialogBegin();
    HsUpdateMenu(file);
    HsUpdateMenu(untitled);
    EXPECT_FALSE(file->items[0].enabled);
    EXPECT_FALSE(file->items[1].enabled);
    EXPECT_TRUE(untitled->items[0].enabled);
    HsModalDialogEnd();

    // The dialog count is back at 0, so a new pass takes the main window's answer again.
    HsUpdateMenu(file);
    EXPECT_TRUE(file->items[0].enabled);
    EXPECT_EQ(HsModalDialogCount(), 0);
    HsModalDialogEnd();  // never below 0
    EXPECT_EQ(HsModalDialogCount(), 0);
}

// The result is the index of the record, not its command, and -1 means no match. All three
// modifiers must agree: Command+Shift+S skips record 0 and gives 1, and Command+Option+A does not
// match the Option-only record 2.
TEST_F(MenuTest, AcceleratorMatchesKeyAndModifiersExactly)
{
    // Each record holds the command, the key and then the Command, Option and Shift flags. A key
    // has a number in its high byte and the character in its low byte: 1 << 8 | 'S' is 256 + 83 =
    // 339. The record with command -1 ends the search, so 103 is never found.
    const tagACCEL table[] = {
        {100, 1 << 8 | 'S', 1, 0, 0},
        {101, 1 << 8 | 'S', 1, 0, 1},
        {102, 0 << 8 | 'A', 0, 1, 0},
        {-1, 0, 0, 0, 0},
        {103, 2 << 8 | 'D', 0, 0, 0},  // past the end record
    };
    struct Case {
        const char* name;
        int key;
        bool command, option, shift;
        int expected;
    };
    const Case cases[] = {
        {"Command+S", 1 << 8 | 'S', true, false, false, 0},
        {"Command+Shift+S", 1 << 8 | 'S', true, false, true, 1},
        {"plain S", 1 << 8 | 'S', false, false, false, -1},
        {"Option+A", 'A', false, true, false, 2},
        {"Command+Option+A", 'A', true, true, false, -1},
        {"after the end", 2 << 8 | 'D', false, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HsMatchAccelerator(table, c.key, c.command, c.option, c.shift), c.expected);
    }
}

TEST_F(MenuTest, TranslateAcceleratorSendsTheCommandToTheViewsWindow)
{
    CommandWnd wnd;
    wnd.declared[40] = {true, false, nullptr};
    HWND view = HWND__::Make(0, 0, 10, 10);
    // Binds the view to the window object, which is how a command translated for the view reaches
    // wnd.
    SetControlReference(view, &wnd);
    const tagACCEL table[] = {{40, 0x0C << 8 | 'Q', 0, 0, 0}, {-1, 0, 0, 0, 0}};
    // The accelerator handle is simply the address of the first record. The cast drops const only
    // to fit the handle's type.
    auto* accel = reinterpret_cast<HACCEL>(const_cast<tagACCEL*>(table));

    // The key is put together from two fields: 0x0C from bits 16 and up of lParam, and the
    // character from wParam. Raised to upper case this gives 0x0C51, the key of the first record.
    MSG q{view, WM_CHAR, 'q', 0x0C << 16, 0, {0, 0}};  // lower case matches upper
    MSG w{view, WM_CHAR, 'w', 0x0D << 16, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(view, accel, &q), 1);
    EXPECT_EQ(TranslateAccelerator(view, accel, &w), 0);
    EXPECT_EQ(TranslateAccelerator(nullptr, accel, &q), 0);
    EXPECT_EQ(TranslateAccelerator(view, nullptr, &q), 0);
    // Of the four calls only the first may send a command; a key without a record, a null view and
    // a null table all return 0 and send nothing.
    EXPECT_EQ(wnd.commands, std::vector<WPARAM>{40});

    // The binding is removed while both the window object and the view still exist, and only then
    // is the view released.
    RemoveControlReference(&wnd);
    HsReleaseView(view);
}

}  // namespace

TEST_F(MenuTest, GetMenuWrapsTheMainMenuForTopLevelWindowsOnly)
{
    TestWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", 0, CRect(0, 100, 300, 300), nullptr, 0));
    TestWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 50, 50), &frame, 7));
    TestWnd bare;  // a window object without a view

    EXPECT_EQ(child.GetMenu(), nullptr);

    // Before a main menu exists the wrapper is empty, and takes the menu up later.
    CMenu* early = bare.GetMenu();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->GetSafeHmenu(), nullptr);

    HMENU main = HsNewMenu("MainMenu");
    // The main menu is shared by the whole process, so the current one is kept and put back at the
    // end.
    HMENU previous = HsMainMenu();
    HsSetMainMenu(main);
    CMenu* menu = frame.GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetSafeHmenu(), main);
    EXPECT_EQ(frame.GetMenu(), menu);  // one wrapper per window object
    EXPECT_EQ(bare.GetMenu(), early);
    EXPECT_EQ(early->GetSafeHmenu(), main);
    // A window with a parent gets null even when a main menu exists.
    EXPECT_EQ(child.GetMenu(), nullptr);
    HsSetMainMenu(previous);
}
