// The editor window's Randomize and Undo as a user reaches them: chosen from the menu, the
// selected controls take new values and Undo puts the patch back byte for byte; the undo history
// lists the steps.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "EditorWindow.h"
#include "GeneratorFixture.h"
#include "core/DataFile.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "templates/LayerManagerDlg.h"
#include "templates/VTEditorDialogs.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"

// Sends menu command numbers to an editor window and checks the document behind it. The first test
// randomises two of three controls, looks at the backup and label this leaves, opens the undo
// history and then undoes until no backup is left. The second shows and hides layers through the
// layer manager. Controls go into the document before any command is sent, and a DialogAnswer must
// be in place before a command that opens a modal dialog, since SendMessage returns only once that
// dialog has closed.
TEST(DocCommandsWindow, RandomizeChangesTheSelectionAndUndoRestoresThePatch)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    CWinApp app;
    tvtest::Editor editor;
    editor.Open(400, 300, 380, 280);
    std::vector<tvtest::ByteControl*> controls;
    for (int i = 0; i < 3; ++i) {
        // The last argument is the patch byte the control edits: 5, 6 and 7. The third control
        // stays unselected, so byte 7 shows whether Randomize keeps to the selection.
        controls.push_back(new tvtest::ByteControl(*editor.doc->Callback(), 20 + i, 5 + i));
        editor.doc->m_controls.Add(controls.back());
    }
    DataFile* file = editor.doc->GetDataFile();
    ASSERT_NE(file, nullptr);
    // A copy, because the commands change the body in place.
    const std::vector<BYTE> before(file->m_pBody, file->m_pBody + file->m_bodyLen);
    controls[0]->SetSelected(1);
    controls[1]->SetSelected(1);
    // A fixed seed keeps the run repeatable; with a free one, both controls could happen to draw
    // their old values and the patch would look unchanged.
    std::srand(7);
    editor.window->SendMessage(WM_COMMAND, 110, 0);
    const std::vector<BYTE> after(file->m_pBody, file->m_pBody + file->m_bodyLen);
    EXPECT_NE(after, before);
    EXPECT_EQ(after[7], before[7]) << "an unselected control keeps its value";
    // One step to undo to, the patch as it was: the controls' edits add no half-randomised one.
    ASSERT_EQ(editor.doc->m_backups.size(), 1u);
    EXPECT_STREQ(editor.doc->m_backups[0]->label, "Original Patch");
    EXPECT_EQ(editor.doc->m_backups[0]->file->m_bodyLen, file->m_bodyLen);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), editor.doc->m_backups[0]->file->m_pBody));
    // The backup's label names the patch it holds, while this one describes the patch now in the
    // editor.
    EXPECT_STREQ(editor.doc->m_undoLabel, "Randomized 2 Parameters");

    editor.window->SendMessage(WM_COMMAND, 111, 0);
    tvtest::DialogAnswer answer(VTEditUndo::kTemplate, [&](CDialog& dialog) {
        auto& undo = static_cast<VTEditUndo&>(dialog);
        undo.m_list.SetCurSel(1);
        // Selecting a row from code doesn't notify the dialog, so the buttons are updated by hand
        // before the picture is taken.
        undo.EnableButtons();
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "tonevault-undo-history");
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    editor.window->SendMessage(WM_COMMAND, 33574, 0);
    EXPECT_TRUE(answer.Answered());

    // Runs until the history is empty instead of counting on a fixed number of steps. The limit of
    // 20 ends the loop if an undo stops removing backups, and the last check then fails.
    for (int steps = 0; steps < 20 && !editor.doc->m_backups.empty(); ++steps)
        editor.window->SendMessage(WM_COMMAND, 57643, 0);
    EXPECT_EQ(std::vector<BYTE>(file->m_pBody, file->m_pBody + file->m_bodyLen), before);
    EXPECT_TRUE(editor.doc->m_backups.empty());
}

// The layer manager as the Layer Manager command opens it: "show only" leaves the chosen layer
// alone on screen, "hide" hides it, and Cancel changes nothing.
TEST(DocCommandsWindow, TheLayerManagerShowsOnlyOrHidesTheChosenLayers)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    CWinApp app;
    tvtest::Editor editor;
    editor.Open(400, 300, 380, 280);
    for (int layer = 1; layer <= 3; ++layer) {
        auto* control = new tvtest::ByteControl(*editor.doc->Callback(), 20 + layer, layer);
        control->m_layer = static_cast<WORD>(layer);
        editor.doc->m_controls.Add(control);
    }
    // Comes after the controls have their layer numbers and are in the document, so that the lists
    // can take them in.
    editor.doc->BuildLayerLists();
    const auto choose = [&](int choice, int layer, bool ok) {
        tvtest::DialogAnswer answer(LayerManagerDlg::kTemplate, [&](CDialog& dialog) {
            auto& manager = static_cast<LayerManagerDlg&>(dialog);
            // Show Only must be preselected at every opening, whatever was chosen the time before.
            EXPECT_EQ(manager.m_choices.GetCurSel(), LayerManagerDlg::kShowOnly);
            manager.m_choices.SetCurSel(choice);
            // The layer number is used as the row: selecting row 2 has to act on layer 2.
            manager.m_layerList.SetSel(layer, TRUE);
            dialog.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        });
        editor.window->SendMessage(WM_COMMAND, 33557, 0);
        EXPECT_TRUE(answer.Answered());
    };
    const auto states = [&] {
        return std::vector<int>{editor.doc->GetLayerState(1), editor.doc->GetLayerState(2),
                                editor.doc->GetLayerState(3)};
    };
    // The calls build on each other, as each starts from the states the last one left. Showing
    // only layer 2 gives 0, 1, 0; hiding it then gives 0, 0, 0; showing layer 3 gives 0, 0, 1.
    choose(LayerManagerDlg::kShowOnly, 2, true);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    choose(LayerManagerDlg::kHide, 2, false);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    choose(LayerManagerDlg::kHide, 2, true);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0}));
    choose(LayerManagerDlg::kShow, 3, true);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1}));
}
