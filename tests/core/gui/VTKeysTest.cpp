// The tag dialog under a display, over a tag file of the test: names kept in byte order, a
// renamed category keeps its keys, a removed last key leaves no keys, duplicates refused, and a
// key renamed in update mode ends the dialog with the old and new names for the main frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "core/VTKeys.h"
#include "hostshim/App.h"
#include "hostshim/Profile.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/support/TempHome.h"

namespace {

std::vector<std::string> Names(const std::vector<TagName>& names)
{
    std::vector<std::string> out;
    for (const TagName& name : names)
        out.push_back(name.name);
    return out;
}

class TagDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        file = tvtest::MakeTempDir("keys") + "/VTKeys.ini";
        tvtest::WriteFileBytes(file, "[Categories]\nNumber=2\nCat0=Bass\nCat1=Lead\n"
                                     "[Bass Keys]\nNumber=2\nKey0=Fat\nKey1=Sub\n");
        FlushProfile(file.c_str());
        // The update mode is kept outside the fixture, so it is put back to 0 here lest one test's
        // mode reach the next.
        VTBasicsVTKeysUpdateMode(0, nullptr, nullptr, nullptr);
    }
    // Runs the dialog on the test's file with the action; its result.
    int Run(const std::function<void(VTKeys&)>& action)
    {
        // Runs the action while the dialog is open, then closes the dialog if the action has not
        // already ended it. An action that leaves it open therefore gives IDCANCEL as the result.
        tvtest::DialogAnswer answer(VTKeys::kTemplate, [&](CDialog& dialog) {
            auto& keys = static_cast<VTKeys&>(dialog);
            action(keys);
            if (dialog.m_pWindow != nullptr && dialog.m_bEnded == 0)
                dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        const int result = basics.VTBasicsSetVTKeysAlt(file.data(), nullptr);
        // Without this check a dialog that never opened would leave the action unrun and could go
        // unnoticed.
        EXPECT_TRUE(answer.Answered());
        return result;
    }
    // The text is set by code, so SetState is called by hand to let the dialog take account of it
    // before a button is pressed.
    static void Type(VTKeys& keys, CEdit& field, const char* text) { field.SetWindowText(text); keys.SetState(); }
    static void Press(VTKeys& keys, int id) { keys.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }

    std::string file;
    VTBasics basics;
};

TEST_F(TagDialog, AddsInByteOrderAndRefusesDuplicates)
{
    tvtest::AlertRecorder alerts;
    std::vector<std::string> shown;
    Run([&](VTKeys& keys) {
        // Differs from "Bass" only in case and is still a new name. In byte order 'B' is 0x42, 'L'
        // 0x4C and 'b' 0x62, so it sorts after "Lead".
        Type(keys, keys.m_categoryName, "bass");
        Press(keys, VTKeys::kAddCategory);
        Type(keys, keys.m_categoryName, "Lead");
        Press(keys, VTKeys::kAddCategory);  // already there
        shown = VTKeys::Rows(keys.m_categories);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Bass", "Lead", "bass"}));
    EXPECT_EQ(alerts.CountShowing("The tag category already exists!"), 1);
    // Run ended this dialog with Cancel, yet the added category is in the file: Cancel does not
    // undo an addition.
    EXPECT_EQ(Names(ReadTagCategories(file.c_str(), 32)), (std::vector<std::string>{"Bass", "Lead", "bass"}));
}

TEST_F(TagDialog, RenamedCategoryKeepsItsKeysAndRemovingTheLastKeyLeavesNone)
{
    tvtest::AlertRecorder yes(0);  // "Yes" to the removal question
    Run([&](VTKeys& keys) {
        keys.m_categories.SetCurSel(0);
        // Selecting a row by code sends no selection notice, so the key list is refreshed by hand
        // for the chosen category.
        keys.UpdateKeyList();
        Type(keys, keys.m_categoryName, "Basses");
        Press(keys, VTKeys::kRenameCategory);
        // Remove both keys of the renamed category.
        for (int i = 0; i < 2; ++i) {
            // After "Fat" is removed "Sub" moves up to row 0, so the same row is selected in both
            // passes.
            keys.m_keys.SetCurSel(0);
            Press(keys, VTKeys::kRemoveKey);
        }
    });
    EXPECT_EQ(Names(ReadTagCategories(file.c_str(), 32)), (std::vector<std::string>{"Basses", "Lead"}));
    EXPECT_TRUE(ReadTagKeys(file.c_str(), "Bass", 32).empty()) << "the old section's keys went";
    EXPECT_TRUE(ReadTagKeys(file.c_str(), "Basses", 32).empty());
    // The default -1 comes back only if the entry is missing, so the count itself is gone; a
    // section left with Number=0 would give 0.
    EXPECT_EQ(GetPrivateProfileInt("Basses Keys", "Number", -1, file.c_str()), -1);
}

TEST_F(TagDialog, KeyRenamedInUpdateModeEndsTheDialogWithBothNames)
{
    struct Case {
        int updateMode;
        bool boxEnabled;
        int result;
        const char* newKey;
    };
    // Both cases tick the box and rename the same key. Only with update mode on does the rename
    // end the dialog, with result 1; otherwise Run cancels it and no new name is reported.
    const Case cases[] = {{1, true, 1, "Fatter"}, {0, false, IDCANCEL, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updateMode);
        // Called again for each case because the one before has already renamed "Fat" in its file.
        // It also resets the update mode, so the case's mode must be set after it.
        SetUp();
        VTBasicsVTKeysUpdateMode(c.updateMode, nullptr, nullptr, nullptr);
        bool boxEnabled = false;
        const int result = Run([&](VTKeys& keys) {
            boxEnabled = keys.m_apply.IsWindowEnabled() != 0;
            keys.m_apply.SetCheck(1);
            keys.m_keys.SetCurSel(0);
            Type(keys, keys.m_keyName, "Fatter");
            Press(keys, VTKeys::kRenameKey);
        });
        // Starts at a value the call below must replace, so an unwritten result shows up.
        int modified = -1;
        char* oldKey = nullptr;
        char* newKey = nullptr;
        // The same function that sets the mode hands back the outcome of the last run through its
        // pointers.
        VTBasicsVTKeysUpdateMode(0, &modified, &oldKey, &newKey);
        EXPECT_EQ(boxEnabled, c.boxEnabled);
        EXPECT_EQ(result, c.result);
        // Expected in both cases: the rename changes the file whether or not update mode is on.
        EXPECT_EQ(modified, 1);
        EXPECT_STREQ(oldKey, "Fat");
        EXPECT_STREQ(newKey, c.newKey);
        EXPECT_EQ(Names(ReadTagKeys(file.c_str(), "Bass", 32)), (std::vector<std::string>{"Fatter", "Sub"}));
    }
}

}  // namespace
