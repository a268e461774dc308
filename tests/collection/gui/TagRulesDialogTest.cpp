// The tag rules dialog under a display: its lists read from the user's tag file, a rule added
// from the text and the tag field, a rule removed, OK writing both lists and Cancel writing none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collection/VTLibRelationships.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "core/VTKeys.h"
#include "core/VTLibRules.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/support/TempHome.h"

namespace {

// Runs the modal tag rules dialog against a tag file on disk and checks the rules found there
// afterwards. SetUp puts the same small file in place for each test, and Run opens the dialog,
// lets the test's action work on its controls and then ends it with the given command. What the
// dialog shows has to be copied out inside the action, while what it saved is read back with
// ReadRules once Run has returned.
class TagRulesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        file = TagFilePath(&basics);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        FlushProfile(file.c_str());
        // The second auto rule is empty although Count is 2, so the dialog has to list one row,
        // "fat, Bass". These bytes bypass the profile calls, hence a flush of this path on either
        // side.
        tvtest::WriteFileBytes(file, "[Categories]\nNumber=1\nCat0=Sound\n[Sound Keys]\nNumber=1\nKey0=Bass\n"
                                     "[Auto Key List]\nCount=2\n0=fat, Bass\n1=\n"
                                     "[Seq List]\nCount=2\n0=Bass, /songs/bass.mid\n1=Lead, /songs/lead.mid\n");
        FlushProfile(file.c_str());
    }
    void TearDown() override { FlushProfile(file.c_str()); }
    int Run(const std::function<void(VTLibRelationshipsDlg&)>& action, UINT end)
    {
        // Must exist before VTLibRelationships is called, as that call returns only once the
        // dialog has ended. A failed ASSERT in the action leaves just the action, so the end
        // command below is still sent.
        tvtest::DialogAnswer answer(VTLibRelationshipsDlg::kTemplate, [&](CDialog& dialog) {
            action(static_cast<VTLibRelationshipsDlg&>(dialog));
            if (dialog.m_pWindow != nullptr && dialog.m_bEnded == 0)
                dialog.SendMessage(WM_COMMAND, end, 0);
        });
        const int result = VTLibRelationships(nullptr, &basics);
        // Without this check, a dialog that never opened would leave the file unchanged and let
        // the Cancel test pass.
        EXPECT_TRUE(answer.Answered());
        return result;
    }
    static std::vector<std::string> Rows(const CListBox& list) { return VTKeys::Rows(list); }
    static bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != 0; }

    VTBasics basics;
    std::string file;
};

TEST_F(TagRulesDialog, AddsAndRemovesRulesAndOkWritesThem)
{
    std::vector<std::string> autoRules;
    std::vector<std::string> seqRules;
    // Both flags start opposite to what is expected, so an action that never ran fails the test.
    bool addBefore = true;
    bool addAfter = false;
    Run(
        [&](VTLibRelationshipsDlg& dialog) {
            autoRules = Rows(dialog.m_autoList);
            seqRules = Rows(dialog.m_seqList);
            ASSERT_NE(dialog.m_autoKey, nullptr);
            ASSERT_NE(dialog.m_seqKey, nullptr);
            dialog.m_autoText.SetWindowText("sub");
            dialog.SetState();
            addBefore = Enabled(dialog, VTLibRelationshipsDlg::kAutoAdd);
            // SetState is not called again here: the key message alone has to enable Add.
            dialog.m_autoKey->SetKey("Bass");
            dialog.SendMessage(TVTKey::kMsgKeyChosen, 0, 0);
            addAfter = Enabled(dialog, VTLibRelationshipsDlg::kAutoAdd);
            tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "collection-tag-rules");
            dialog.SendMessage(WM_COMMAND, VTLibRelationshipsDlg::kAutoAdd, 0);
            // Row 0 is the Bass rule, which leaves only the Lead rule to be written.
            dialog.m_seqList.SetCurSel(0);
            dialog.SendMessage(WM_COMMAND, VTLibRelationshipsDlg::kSeqRemove, 0);
        },
        IDOK);
    EXPECT_EQ(autoRules, std::vector<std::string>{"fat, Bass"}) << "empty rules are skipped";
    EXPECT_EQ(seqRules, (std::vector<std::string>{"Bass, /songs/bass.mid", "Lead, /songs/lead.mid"}));
    EXPECT_FALSE(addBefore) << "no tag chosen yet";
    EXPECT_TRUE(addAfter);
    EXPECT_EQ(ReadRules(file.c_str(), kAutoKeySection), (std::vector<std::string>{"fat, Bass", "sub, Bass"}));
    EXPECT_EQ(ReadRules(file.c_str(), kSeqSection), std::vector<std::string>{"Lead, /songs/lead.mid"});
}

TEST_F(TagRulesDialog, CancelWritesNothing)
{
    Run(
        [&](VTLibRelationshipsDlg& dialog) {
            // Removes the only listed rule, so a Cancel that saved would lose "fat, Bass" from the
            // file.
            dialog.m_autoList.SetCurSel(0);
            dialog.SendMessage(WM_COMMAND, VTLibRelationshipsDlg::kAutoRemove, 0);
        },
        IDCANCEL);
    EXPECT_EQ(ReadRules(file.c_str(), kAutoKeySection), std::vector<std::string>{"fat, Bass"});
}

}  // namespace
