// The demo program's editor in the running program, used with the display's pointer, wheel and
// keys as a new user uses it: its wave list's menu shows whole entries and the entry chosen reads
// on the list; a value tip names the value of the control under the pointer now, goes when the
// pointer leaves, and one shown away from the pointer (keys, wheel) goes by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/gui/helpers/XUser.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/PanelLooks.h"
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

constexpr int kWaveListId = 303;  // "Osc 2 Wave List", showing "Sine"
constexpr int kCutoffKnobId = 150;  // "Cutoff Knob", the panel's one big knob

// The demo program's editor, its program marked as received (a program never received asks
// what to do at the first click, as it should); null without one.
TVTEdit* DemoEditor(CMainFrame& frame)
{
    TVTGrp* set = tvtest::SetWindowOf(frame);
    VTDataList* program = set != nullptr ? tvtest::EntryOf(set, tvtest::kDemoProgram) : nullptr;
    tvtest::Wait([&] { return program != nullptr && dynamic_cast<TVTEdit*>(program->m_pEditorWnd) != nullptr; });
    auto* editor = program != nullptr ? dynamic_cast<TVTEdit*>(program->m_pEditorWnd) : nullptr;
    if (editor != nullptr)
        if (DFXtra* xtra = GetXtraHead(editor->m_pDoc->GetDataFile()))
            xtra->m_notDefined = 0;
    return editor;
}

// Chooses the menu item labelled choice as a click would and gives the labels of every item.
std::vector<std::string> ChooseFromMenu(GtkWidget* menu, const char* choice)
{
    const std::vector<std::string> labels = tvtest::MenuLabels(menu);
    GtkWidget* chosen = nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* node = items; node != nullptr && chosen == nullptr; node = node->next)
        if (GTK_IS_MENU_ITEM(node->data))
            if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(node->data)); label && label == std::string(choice))
                chosen = GTK_WIDGET(node->data);
    g_list_free(items);
    if (chosen != nullptr)
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), chosen, TRUE);
    else
        gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    return labels;
}

// The value tip's text while it shows, else empty.
std::string TipText(TVTEdit& editor)
{
    if (!editor.IsValueTipShowing())
        return {};
    CString text;
    editor.m_valueTip.GetWindowText(text);
    return static_cast<const char*>(text);
}

struct ListSeen {
    bool opened = false;
    std::vector<std::string> entries;
    int value = -1;
    int textBefore = -1, textAfter = -1;
};

}  // namespace

// The list opens on its arrow; its menu shows each entry whole (the long form of "Saw" is
// "Sawtooth"), and "Triangle" chosen reads on the list in the edited colour as "Sine" did.
TEST(DemoProgramEditor, TheWaveListsMenuShowsWholeEntriesAndTheChosenOneReads)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    ListSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTEdit* editor = DemoEditor(frame);
        ASSERT_NE(editor, nullptr);
        VTCallback* callback = editor->m_pDoc->Callback();
        VTControl* list = callback->GetControl(kWaveListId);
        ASSERT_NE(list, nullptr);
        GtkWidget* panel = HsWidgetOf(editor->m_hWnd);
        seen.textBefore = tvtest::StandingOut(*list);
        // The menu runs its own loop inside the press: it is looked at and answered from there.
        const guint watch = g_timeout_add(50, [](gpointer data) -> gboolean {
            GtkWidget* menu = tvtest::ShownPopupMenu();
            if (menu == nullptr || !gtk_widget_get_mapped(menu))
                return G_SOURCE_CONTINUE;
            auto* seenHere = static_cast<ListSeen*>(data);
            seenHere->opened = true;
            seenHere->entries = ChooseFromMenu(menu, "Triangle");
            return G_SOURCE_REMOVE;
        }, &seen);
        user.MoveTo(panel, list->m_left + list->m_width - 8, list->m_top + list->m_height / 2);
        user.Press();
        user.Release();
        tvtest::Wait([&] { return seen.opened && tvtest::ShownPopupMenu() == nullptr; });
        if (!seen.opened)
            g_source_remove(watch);
        tvtest::Wait([&] { return callback->GetData(list->GetCommon(-1)) == 1; });
        seen.value = static_cast<int>(callback->GetData(list->GetCommon(-1)));
        seen.textAfter = tvtest::StandingOut(*list);
        tvtest::SavePicture(panel, "tonevault-demo-wave-list-chosen");
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.opened) << "a click on the list's arrow opens its menu";
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"Sine", "Triangle", "Sawtooth", "Square", "Noise"}));
    EXPECT_EQ(seen.value, 1) << "Triangle chosen";
    EXPECT_GT(seen.textBefore, 20) << "the entry shown stands out from the list's box";
    EXPECT_GT(seen.textAfter, 20) << "and so does the entry chosen, in the edited colour";
}

TEST(DemoProgramEditor, AValueTipShowsTheValueNowAndGoesWhenThePointerLeavesOrAfterAWhileAway)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST on the display";
    struct {
        std::string overKnob, afterWheel, afterUndo;
        bool goneOnLeaving = false;
        bool shownAway = false;
        bool goneAfterAWhile = false;
    } seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTEdit* editor = DemoEditor(frame);
        ASSERT_NE(editor, nullptr);
        VTCallback& callback = *editor->m_pDoc->Callback();
        VTControl* knob = callback.GetControl(kCutoffKnobId);
        ASSERT_NE(knob, nullptr);
        GtkWidget* panel = HsWidgetOf(editor->m_hWnd);
        const auto over = [&](VTControl* c) {
            user.MoveTo(panel, c->m_left - editor->m_scrollX + c->m_width / 2,
                        c->m_top - editor->m_scrollY + c->m_height / 2);
        };
        const auto valueText = [&] {
            char text[256] = {};
            knob->GetString(text, sizeof text);
            return std::string(knob->m_name) + " = " + text;
        };

        // The knob under the pointer, current: its tip shows its value.
        editor->SetFocus();
        tvtest::Wait([&] { return CWnd::GetFocus() == editor; });
        callback.SetCurrentGadget(knob);
        over(knob);
        user.MoveTo(panel, knob->m_left - editor->m_scrollX + knob->m_width / 2 + 2,
                    knob->m_top - editor->m_scrollY + knob->m_height / 2 + 2);
        tvtest::Wait([&] { return !TipText(*editor).empty(); }, 2000);
        seen.overKnob = TipText(*editor);
        EXPECT_EQ(seen.overKnob.rfind(valueText(), 0), 0u) << seen.overKnob;

        // A notch of the wheel: the tip follows the value; an undo takes the patch back as a
        // whole, and the tip shows the value back.
        user.Press(4);
        user.Release(4);
        tvtest::Wait([&] { return TipText(*editor).rfind(valueText(), 0) == 0 && TipText(*editor) != seen.overKnob; },
                     2000);
        seen.afterWheel = TipText(*editor);
        editor->SendMessage(WM_COMMAND, 57643, 0);
        tvtest::Wait([&] { return TipText(*editor).rfind(valueText(), 0) == 0; }, 2000);
        seen.afterUndo = TipText(*editor);
        EXPECT_EQ(seen.afterUndo.rfind(valueText(), 0), 0u) << seen.afterUndo << " / " << valueText() << " / " << seen.afterWheel;

        // The pointer goes to the set's component list: the tip goes with it.
        user.MoveTo(HsWidgetOf(tvtest::SetWindowOf(frame)->ownedCtl->m_hWnd), 40, 300);
        seen.goneOnLeaving = tvtest::Wait([&] { return !editor->IsValueTipShowing(); }, 2000);

        // The wheel over another control steps the selected knob: its tip shows, away from the
        // pointer, then goes by itself.
        VTControl* list = callback.GetControl(kWaveListId);
        ASSERT_NE(list, nullptr);
        over(list);
        tvtest::Wait([] { return false; }, 200);
        user.Press(4);
        user.Release(4);
        seen.shownAway = tvtest::Wait([&] { return TipText(*editor).rfind(knob->m_name, 0) == 0; }, 2000);
        tvtest::SavePicture(panel, "tonevault-value-tip-away-from-the-pointer");
        seen.goneAfterAWhile = tvtest::Wait([&] { return !editor->IsValueTipShowing(); }, 6000);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(seen.afterWheel, seen.overKnob) << "the wheel's value is shown";
    EXPECT_TRUE(seen.goneOnLeaving);
    EXPECT_TRUE(seen.shownAway) << "the wheel's knob shows its tip";
    EXPECT_TRUE(seen.goneAfterAWhile) << "a tip away from the pointer stayed";
}
