// The demo program's editor in the running program, used from the display's keyboard and wheel
// as a new user would: the arrow keys move the focus to a neighbouring control and the wheel
// steps the selected control's value.
#include <gtest/gtest.h>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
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
#include "tests/shell/gui/helpers/ProgramRun.h"

namespace {

// A shown knob of the panel with room on its right, the leftmost of the top row.
VTControl* StartingKnob(VTEditDoc& doc)
{
    VTControl* best = nullptr;
    for (int i = 0; i < doc.m_controls.GetSize(); ++i) {
        VTControl* c = doc.m_controls.GetAt(i);
        if (c->m_type != 7 || c->GetHide() || c->m_lock || c->m_noKbdFocus)
            continue;
        if (best == nullptr || c->m_top < best->m_top || (c->m_top == best->m_top && c->m_left < best->m_left))
            best = c;
    }
    return best;
}

}  // namespace

TEST(DemoEditorKeys, ArrowsMoveTheFocusAndTheWheelStepsTheSelectedControl)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::XUser user;
    ASSERT_TRUE(user.Ready()) << "no XTEST";
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        TVTGrp* set = tvtest::SetWindowOf(frame);
        ASSERT_NE(set, nullptr);
        VTDataList* program = tvtest::EntryOf(set, tvtest::kDemoProgram);
        ASSERT_TRUE(program != nullptr && program->m_pEditorWnd != nullptr);
        auto* editor = dynamic_cast<TVTEdit*>(program->m_pEditorWnd);
        ASSERT_NE(editor, nullptr);
        GtkWidget* window = HsNativeOf(frame.m_pWindow)->window;
        ASSERT_TRUE(tvtest::Wait([&] { return gtk_window_is_active(GTK_WINDOW(window)) != FALSE; }));
        VTCallback& callback = *editor->m_pDoc->Callback();
        VTControl* start = StartingKnob(*editor->m_pDoc);
        ASSERT_NE(start, nullptr);
        callback.SetCurrentGadget(start);

        // Right: a control whose left edge lies at or right of the start's right edge.
        editor->SetFocus();
        ASSERT_TRUE(tvtest::Wait([&] { return CWnd::GetFocus() == editor; }));
        user.Key(GDK_KEY_Right);
        VTControl* right = callback.GetCurrentGadget();
        ASSERT_NE(right, start);
        EXPECT_GE(right->m_left, start->m_left + start->m_width);
        EXPECT_NE(right->m_type, 12);
        // Left again: back left of it.
        user.Key(GDK_KEY_Left);
        VTControl* back = callback.GetCurrentGadget();
        EXPECT_LE(back->m_left + back->m_width, right->m_left);

        // The wheel over the panel steps the selected knob by one for each notch.
        VTCommon* block = start->GetCommon(-1);
        ASSERT_NE(block, nullptr);
        start->SetVal(block->GetLow() + 2, false, block, 0, false, false, false);
        start->SetSelected(1);
        const int before = callback.GetData(block);
        GtkWidget* view = HsWidgetOf(editor->m_hWnd);
        user.MoveTo(view, start->m_left - editor->m_scrollX + 2, start->m_top - editor->m_scrollY + 2);
        user.Press(4);
        user.Release(4);
        EXPECT_TRUE(tvtest::Wait([&] { return callback.GetData(block) != before; }, 2000));
        const int after = callback.GetData(block);
        EXPECT_EQ(after - before, block->m_max >= block->m_min ? 1 : -1);
        user.Press(5);
        user.Release(5);
        user.Press(5);
        user.Release(5);
        EXPECT_TRUE(tvtest::Wait([&] { return callback.GetData(block) == before - (after - before); }, 2000));
        start->SetSelected(0);
    });
    EXPECT_EQ(run.status, 0) << run.log;
}
