// Template authoring in the editor window of a program-type-4 frame over the demo template:
// the property list opens along the panel's right edge, and the clipboard and sizing commands
// reach the panel through the window's command map. The frame's picture goes to the output.
#include <gtest/gtest.h>

#include <vector>

#include "AuthoringFrame.h"
#include "controls/VTControl.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/WJList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "tests/platform/gui/helpers/GdkInput.h"

namespace {

class AuthoringWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    CWinApp m_app;
};

std::vector<VTControl*> Selected(VTEditDoc& doc)
{
    std::vector<VTControl*> selected;
    for (int i = 0; i < doc.m_controls.GetSize(); ++i)
        if (doc.m_controls.GetAt(i)->GetSelected())
            selected.push_back(doc.m_controls.GetAt(i));
    return selected;
}

}  // namespace

TEST_F(AuthoringWindow, TheListOpensByThePanelAndCommandsEditIt)
{
    tvtest::AuthoringFrame f;
    CRect panel;
    f.window->GetWindowRect(&panel);
    f.Authoring(true);
    WJList* list = f.window->Inspector();
    ASSERT_NE(list, nullptr);
    CRect client, placed, widened;
    f.window->GetClientRect(&client);
    list->GetWindowRect(&placed);
    f.window->GetWindowRect(&widened);
    f.window->ScreenToClient(&placed);
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.Width(), 240);
    // Beside the panel, not over it: the window grew by the list's width.
    EXPECT_EQ(widened.Width(), panel.Width() + 240);

    std::vector<VTControl*> knobs;  // the knob and the number of the demo panel
    for (int i = 0; i < f.doc->m_controls.GetSize() && knobs.size() < 2; ++i)
        if (VTControl* c = f.doc->m_controls.GetAt(i); (c->m_type == 7 || c->m_type == 0) && !c->GetHide())
            knobs.push_back(c);
    ASSERT_EQ(knobs.size(), 2u);
    for (VTControl* knob : knobs)
        knob->SetSelected(1);
    const int before = f.doc->m_controls.GetSize();
    f.window->SendMessage(WM_COMMAND, 57634, 0);  // Copy: the controls, while authoring
    f.window->m_dragFrameStart = CPoint(8, 8);
    f.window->SendMessage(WM_COMMAND, 33512, 0);  // Paste at the last click
    ASSERT_EQ(f.doc->m_controls.GetSize(), before + 2);
    const std::vector<VTControl*> pasted = Selected(*f.doc);
    ASSERT_EQ(pasted.size(), 2u);
    for (VTControl* c : pasted)
        EXPECT_TRUE(c != knobs[0] && c != knobs[1]);
    const short height = pasted[0]->m_height;
    f.window->SendMessage(WM_COMMAND, 33507, 0);  // Shift+Down: one pixel taller
    EXPECT_EQ(pasted[0]->m_height, height + 1);
    f.window->RebuildInspector();
    tvtest::Settle(150);
    tvtest::SavePicture(HsNativeOf(f.owner.m_pWindow)->window, "tonevault-authoring");

    f.window->SendMessage(WM_COMMAND, 57635, 0);  // Cut takes the pasted ones out again
    EXPECT_EQ(f.doc->m_controls.GetSize(), before);
    EXPECT_EQ(CutControls().size(), 2u);
    ClearCutControls();
    f.Authoring(false);
    CRect narrowed;
    f.window->GetWindowRect(&narrowed);
    EXPECT_EQ(narrowed.Width(), panel.Width());
}
