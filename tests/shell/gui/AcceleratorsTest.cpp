// The accelerator tables in the running program, typed on the display's keyboard: each key
// reaches its command in the window that owns its table (Control standing for Command), and
// the main menu shows the keys of its items.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

constexpr guint kCtrl = GDK_CONTROL_MASK;
constexpr guint kAlt = GDK_MOD1_MASK;
constexpr guint kShift = GDK_SHIFT_MASK;

struct Key {
    guint keyval;
    guint modifiers;
    int command;
};

// The editor window's table: the arrows alone and with each modifier, Home and End, Option
// with Space, Command-Z.
const std::vector<Key> kEditorKeys = {
    {GDK_KEY_Down, 0, 33503},      {GDK_KEY_Down, kCtrl, 33494},  {GDK_KEY_Down, kAlt, 33499},
    {GDK_KEY_Down, kShift, 33507}, {GDK_KEY_End, kCtrl, 33518},   {GDK_KEY_Home, kCtrl, 33517},
    {GDK_KEY_Left, 0, 33504},      {GDK_KEY_Left, kCtrl, 33495},  {GDK_KEY_Left, kAlt, 33500},
    {GDK_KEY_Left, kShift, 33508}, {GDK_KEY_Right, 0, 33505},     {GDK_KEY_Right, kCtrl, 33496},
    {GDK_KEY_Right, kAlt, 33501},  {GDK_KEY_Right, kShift, 33509}, {GDK_KEY_space, kAlt, 33531},
    {GDK_KEY_Up, 0, 33502},        {GDK_KEY_Up, kCtrl, 33493},    {GDK_KEY_Up, kAlt, 33498},
    {GDK_KEY_Up, kShift, 33506},   {GDK_KEY_z, kCtrl, 57643},
};
// The set window's function keys, from its component list.
const std::vector<Key> kSetKeys = {
    {GDK_KEY_F2, 0, 2001}, {GDK_KEY_F3, 0, 2002}, {GDK_KEY_F4, 0, 2003}, {GDK_KEY_F5, 0, 2004},
    {GDK_KEY_F6, 0, 2005}, {GDK_KEY_F7, 0, 2006}, {GDK_KEY_F8, 0, 2007},
};
// The bank window's table, from its grid: Delete (the backspace key), Command-Z, -C and -V.
const std::vector<Key> kBankKeys = {
    {GDK_KEY_BackSpace, 0, 57632}, {GDK_KEY_z, kCtrl, 57643}, {GDK_KEY_c, kCtrl, 57634},
    {GDK_KEY_v, kCtrl, 57637},
};
// The grid's table: the arrows alone and with Command. Its Return opens the patch: typed last.
const std::vector<Key> kGridKeys = {
    {GDK_KEY_Down, 0, 32876},  {GDK_KEY_Down, kCtrl, 33494},  {GDK_KEY_Left, 0, 32873},
    {GDK_KEY_Left, kCtrl, 32877}, {GDK_KEY_Right, 0, 32874}, {GDK_KEY_Right, kCtrl, 32878},
    {GDK_KEY_Up, 0, 32875},    {GDK_KEY_Up, kCtrl, 32879},
};
const Key kGridReturn = {GDK_KEY_Return, 0, 32898};

// The Edit menu's items and the keys they show: those of the bank and editor tables.
struct Shown {
    const char* item;
    guint keyval;
    guint modifiers;
};
constexpr Shown kEditMenu[] = {
    {"Undo", GDK_KEY_z, kCtrl}, {"Copy", GDK_KEY_c, kCtrl}, {"Paste", GDK_KEY_v, kCtrl},
    {"Clear", GDK_KEY_Delete, 0},
};

// The command a key typed should reach, and the window that owns its table.
struct Typed {
    int command;
    const void* window;
};

// The commands the accelerator trace reports, in order, with their windows.
std::vector<std::pair<int, const void*>> Translated(const std::string& log)
{
    static const std::regex kLine("TranslateAccelerator: command (-?[0-9]+) to window (0x[0-9a-f]+)");
    std::vector<std::pair<int, const void*>> found;
    std::istringstream lines(log);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, kLine))
            found.emplace_back(std::stoi(match[1].str()),
                               reinterpret_cast<const void*>(std::stoull(match[2].str(), nullptr, 16)));
    return found;
}

std::string WindowName(const void* window, const std::vector<std::pair<const void*, const char*>>& names)
{
    for (const auto& [pointer, name] : names)
        if (pointer == window)
            return name;
    return "another window";
}

int FirstSelected(VTBankGrid& grid)
{
    int indexes[1] = {-1};
    grid.GetSelIndexes(indexes, 1);
    return indexes[0];
}

}  // namespace

TEST(Accelerators, EachTablesKeysReachTheirWindowAndTheMenuShowsThem)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST";
    std::vector<Typed> typed;
    std::vector<std::pair<const void*, const char*>> names;
    bool focused = true;
    int selectedBefore = -2, selectedAfterDown = -2;
    bool editorShownByReturn = false;
    std::vector<std::string> menuShows;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        ASSERT_NE(set, nullptr);
        VTDataList* program = tvtest::EntryOf(set, tvtest::kDemoProgram);
        VTDataList* bank = tvtest::EntryOf(set, tvtest::kDemoBank);
        ASSERT_TRUE(program != nullptr && program->m_pEditorWnd != nullptr && bank != nullptr);
        GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
        ASSERT_TRUE(tvtest::Wait([&] { return gtk_window_is_active(GTK_WINDOW(window)) != FALSE; }));

        // Each key is typed with the focus where the user put it: a command may move it.
        const auto typeInto = [&](CWnd* focus, const void* owner, const std::vector<Key>& keys) {
            for (const Key& key : keys) {
                focus->SetFocus();
                focused = tvtest::Wait([&] { return CWnd::GetFocus() == focus; }) && focused;
                user.Key(key.keyval, key.modifiers);
                typed.push_back({key.command, owner});
            }
        };
        CWnd* editor = program->m_pEditorWnd;
        names = {{editor, "editor"}, {set, "set window"}};
        typeInto(editor, editor, kEditorKeys);
        typeInto(set->ownedCtl, set, kSetKeys);

        tvtest::MarkBankDefined(bank);
        CPoint row;
        ASSERT_TRUE(tvtest::RowMiddle(set->ownedCtl, tvtest::kDemoBank, row));
        tvtest::DoubleClick(*set->ownedCtl, row);
        ASSERT_TRUE(tvtest::Wait([&] { return bank->m_pEditorWnd != nullptr && bank->m_pEditorWnd->IsWindowVisible(); }));
        auto* bankWindow = dynamic_cast<TVTBankWindow*>(bank->m_pEditorWnd);
        ASSERT_NE(bankWindow, nullptr);
        names.emplace_back(bankWindow, "bank window");
        names.emplace_back(&bankWindow->grid, "grid");
        bankWindow->grid.Select(0);
        selectedBefore = FirstSelected(bankWindow->grid);
        typeInto(&bankWindow->grid, &bankWindow->grid, {kGridKeys.front()});
        selectedAfterDown = FirstSelected(bankWindow->grid);
        typeInto(&bankWindow->grid, &bankWindow->grid, {kGridKeys.begin() + 1, kGridKeys.end()});
        typeInto(&bankWindow->grid, bankWindow, kBankKeys);
        typeInto(&bankWindow->grid, &bankWindow->grid, {kGridReturn});
        editorShownByReturn = tvtest::Wait([&] { return editor->IsWindowVisible() != FALSE; });

        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        for (const Shown& shown : kEditMenu) {
            GtkWidget* item = tvtest::FindMenuItem(bar, shown.item);
            GtkWidget* label = item != nullptr ? gtk_bin_get_child(GTK_BIN(item)) : nullptr;
            guint keyval = 0;
            GdkModifierType modifiers{};
            if (label != nullptr && GTK_IS_ACCEL_LABEL(label))
                gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &keyval, &modifiers);
            if (keyval == shown.keyval && modifiers == shown.modifiers)
                continue;
            gchar* text = gtk_accelerator_get_label(keyval, modifiers);
            menuShows.push_back(std::string(shown.item) + " shows \"" + text + "\"");
            g_free(text);
        }
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(focused);
    // A key typed reaches one command, in the window that owns its table.
    std::vector<std::string> expected, reached;
    for (const Typed& t : typed)
        expected.push_back(std::to_string(t.command) + " to the " + WindowName(t.window, names));
    for (const auto& [command, window] : Translated(run.log))
        reached.push_back(std::to_string(command) + " to the " + WindowName(window, names));
    EXPECT_EQ(reached, expected);
    // What two of the commands do: Down selects the next patch, Return opens it.
    EXPECT_EQ(selectedBefore, 0);
    EXPECT_EQ(selectedAfterDown, 1);
    EXPECT_TRUE(editorShownByReturn);
    EXPECT_EQ(menuShows, std::vector<std::string>{});
}
