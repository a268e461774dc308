// The block copy dialog and the snippet name dialog under a display, answered as a person would;
// pictures of both are left in the test output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "DocFixture.h"
#include "editor/VTBlockCopyDlg.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"

namespace {

// Runs the snippet name dialog and the block copy dialog over a small document: three Osc blocks
// of three bytes that share a resource name, an Env block without one, and an ini file with three
// snippets for Osc. Each test installs its DialogAnswer callback first, because DoModal and
// OnBlockCopy come back only after the callback has ended the dialog. The block copy tests make
// their choices through Choose, which also notifies the dialog so that it can update its other
// lists and buttons. Results are then checked in the dialog's fields, the patch bytes, the sent
// messages or the ini file.
class BlockDialogs : public ::testing::Test, public tvtest::DocFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        const char* tmp = std::getenv("TMPDIR");
        // The test's name is part of the file name, so tests of this fixture that run side by side
        // don't share a file.
        ini = std::string(tmp ? tmp : "/tmp") + "/BlockDialogs-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        // The file is written directly below, not through the profile functions, so the profile
        // manager is flushed for this path first. TearDown does the same before removing the file.
        GetProfileManager()->FlushProfile(ini.c_str());
        // Each snippet takes two keys: n-Name for its name and n for its bytes, decimal with a
        // comma after every value.
        std::ofstream(ini, std::ios::trunc)
            << "[Resource - Osc]\n0-Name=Bright\n0=10,20,30,\n1-Name=Dark\n1=1,2,3,\n"
               "2-Name=Hollow\n2=5,5,5,\n";
        std::snprintf(doc.m_dataIniPath, EdPathText::kSize, "%s", ini.c_str());
        for (const char* name : {"Osc 1", "Osc 2", "Osc 3"}) {
            auto* block = new VTBlock{};
            std::snprintf(block->m_name, sizeof block->m_name, "%s", name);
            std::snprintf(block->m_resourceName, sizeof block->m_resourceName, "Osc");
            // The size is read before the push, so the blocks start at 0, 3 and 6 and lie end to
            // end; Osc 2 covers bytes 3 to 5.
            block->m_startOffset = 3 * static_cast<int>(doc.m_blocks.size());
            block->m_length = 3;
            doc.m_blocks.push_back(block);
        }
        // With another length and no resource name, this block is listed as a source but must not
        // be offered as a destination for an Osc block.
        auto* env = new VTBlock{};
        std::snprintf(env->m_name, sizeof env->m_name, "Env");
        env->m_startOffset = 40;
        env->m_length = 4;
        doc.m_blocks.push_back(env);
    }
    void TearDown() override
    {
        GetProfileManager()->FlushProfile(ini.c_str());
        std::remove(ini.c_str());
    }
    static bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != 0; }
    static void Picture(CDialog& dialog, const char* name)
    {
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, name);
    }
    static std::string Row(CListBox& list, int row)
    {
        CString text;
        list.GetText(row, text);
        return static_cast<const char*>(text);
    }
    // Selects a row as a click would.
    static void Choose(CDialog& dialog, CListBox& list, int id, int row)
    {
        // Serves both kinds of list box: SetSel is meant for multiple selection, and SetCurSel
        // steps in if the row hasn't become the current one.
        list.SetSel(row, true);
        if (list.GetCurSel() != row)
            list.SetCurSel(row);
        // Selecting from code doesn't notify the dialog, so the message is sent by hand. The shift
        // binds tighter than the bitwise or, which puts the id in the low word and LBN_SELCHANGE
        // in the high word, as WM_COMMAND expects.
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id | LBN_SELCHANGE << 16), 0);
    }

    std::string ini;
};

}  // namespace

TEST_F(BlockDialogs, TheSnippetNameNeedsAName)
{
    // Both flags start as the opposite of what is expected, so a callback that never runs can't
    // pass.
    bool okAtStart = true, okWithName = false;
    std::string title, prompt;
    tvtest::DialogAnswer answer(ResourceNameDlg::kTemplate, [&](CDialog& dialog) {
        okAtStart = Enabled(dialog, IDOK);
        CString text;
        dialog.GetWindowText(text);
        title = static_cast<const char*>(text);
        dialog.GetDlgItemText(ResourceNameDlg::kPrompt, text);
        prompt = static_cast<const char*>(text);
        dialog.SetDlgItemText(ResourceNameDlg::kName, "Warm Pad");
        // Sends the notification that typing would cause, so that OK is judged against the new
        // text before its state is read.
        dialog.SendMessage(WM_COMMAND, ResourceNameDlg::kName | EN_CHANGE << 16, 0);
        okWithName = Enabled(dialog, IDOK);
        Picture(dialog, "editor-snippet-name");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ResourceNameDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okWithName);
    EXPECT_EQ(title, "Snippet Name");
    EXPECT_EQ(prompt, "Enter a name for the Snippet");
    // Read after the dialog has closed, so OK has to have copied the text out of the edit control.
    EXPECT_EQ(dialog.m_name, CString("Warm Pad"));
}

TEST_F(BlockDialogs, ASnippetOfTheChosenSourcePastesIntoTheChosenBlock)
{
    std::vector<std::string> sources, destinations, destinationsWithSnippet, snippets;
    bool okAtStart = true, swapShownForOne = false, deleteEnabled = false;
    tvtest::DialogAnswer answer(VTBlockCopy::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBlockCopy&>(shown);
        okAtStart = Enabled(dialog, IDOK);
        for (int row = 0; row < dialog.m_sources.GetCount(); ++row)
            sources.push_back(Row(dialog.m_sources, row));
        // The chosen source drops out of the destinations, which makes Osc 2 row 0 there.
        Choose(dialog, dialog.m_sources, VTBlockCopy::kSource, 0);  // Osc 1
        for (int row = 0; row < dialog.m_destinations.GetCount(); ++row)
            destinations.push_back(Row(dialog.m_destinations, row));
        for (int row = 0; row < dialog.m_snippets.GetCount(); ++row)
            snippets.push_back(Row(dialog.m_snippets, row));
        Choose(dialog, dialog.m_destinations, VTBlockCopy::kDestinations, 0);  // Osc 2
        // Read while exactly one destination is chosen, the case in which Swap must be visible.
        swapShownForOne = dialog.GetDlgItem(VTBlockCopy::kSwap)->IsWindowVisible() != 0;
        Picture(dialog, "editor-block-copy");
        Choose(dialog, dialog.m_snippets, VTBlockCopy::kSnippets, 1);  // Dark
        deleteEnabled = Enabled(dialog, VTBlockCopy::kDeleteSnippet);
        for (int row = 0; row < dialog.m_destinations.GetCount(); ++row)
            destinationsWithSnippet.push_back(Row(dialog.m_destinations, row));
        // Choosing a snippet filled the destinations anew, now with Osc 1 included, so Osc 2 has
        // moved from row 0 to row 1 and has to be chosen again.
        Choose(dialog, dialog.m_destinations, VTBlockCopy::kDestinations, 1);  // Osc 2
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    OnBlockCopy(doc, nullptr);
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(sources, (std::vector<std::string>{"Osc 1", "Osc 2", "Osc 3", "Env"}));
    EXPECT_EQ(destinations, (std::vector<std::string>{"Osc 2", "Osc 3", "Clipboard", "Snippet"}));
    EXPECT_EQ(snippets, (std::vector<std::string>{"Bright", "Dark", "Hollow"}));
    EXPECT_TRUE(swapShownForOne);
    EXPECT_TRUE(deleteEnabled);
    // With a snippet chosen the source itself may take it; no clipboard or new snippet.
    EXPECT_EQ(destinationsWithSnippet, (std::vector<std::string>{"Osc 1", "Osc 2", "Osc 3"}));
    // Osc 2 starts at byte 3 and is 3 long, so bytes 3 to 5 must now hold Dark's values from the
    // ini file.
    EXPECT_EQ(std::vector<int>(data.patch() + 3, data.patch() + 6), (std::vector<int>{1, 2, 3}));
    // The paste goes out as one message for the whole block, not one for each byte.
    EXPECT_EQ(basics->sent.size(), 1u);
}

TEST_F(BlockDialogs, DeletingASnippetInTheDialog)
{
    tvtest::DialogAnswer answer(VTBlockCopy::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBlockCopy&>(shown);
        // Snippets belong to the resource name, not to a single block, so Osc 3 offers the same
        // three as Osc 1.
        Choose(dialog, dialog.m_sources, VTBlockCopy::kSource, 2);  // Osc 3
        Choose(dialog, dialog.m_snippets, VTBlockCopy::kSnippets, 0);
        dialog.SendMessage(WM_COMMAND, VTBlockCopy::kDeleteSnippet | BN_CLICKED << 16, 0);
        EXPECT_EQ(dialog.m_snippets.GetCount(), 2);
        // The button goes off again after the deletion although two snippets remain.
        EXPECT_FALSE(Enabled(dialog, VTBlockCopy::kDeleteSnippet));
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    OnBlockCopy(doc, nullptr);
    // The deletion is written at once, so ending the dialog with Cancel doesn't bring the snippet
    // back. The others move up: Dark, which was number 1, comes first.
    const std::vector<CString> names = SnippetNames(ini.c_str(), "Osc");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], CString("Dark"));
    EXPECT_TRUE(basics->sent.empty());
}
