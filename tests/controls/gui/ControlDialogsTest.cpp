// The dialogs the String List and String controls open, shown under the display and answered
// as a person would: the picker without levels (31) and with two levels (33), and the long-text
// entry (27001). Pictures of each are left in the test output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTEditCharStrSelect.h"
#include "controls/VTEditLrgStringDlg.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"

namespace tvtest {
// Runs the real dialogs under GTK. DoModal doesn't return until the dialog closes, so each test
// first sets up a DialogAnswer with the template number and a function that works the open dialog.
// That function fills the fields, sends the matching notifications, copies what it sees into the
// test's variables and closes the dialog. The comparisons come after DoModal, on those copies and
// on the value left in the callback.
void SavePicture(GtkWidget* window, const std::string& name);
}

namespace {

class ControlDialogs : public tvtest::ControlFixture {
protected:
    // A fatal failure here keeps the test body from running, so nothing tries to open a dialog
    // without a display.
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }

    std::unique_ptr<VTCharStrControl> List(const std::vector<std::string>& entries, int levels)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("CSTR"));
        std::unique_ptr<VTCharStrControl> list(
            static_cast<VTCharStrControl*>(info->m_factory(*callback)));
        CStringArray texts;
        for (const std::string& e : entries)
            texts.Add(e.c_str());
        list->SetStringList(texts);
        list->m_pCommon->m_min = 0;
        // The value is an index into the entries, so five entries give the range 0 to 4.
        list->m_pCommon->m_max = static_cast<int>(entries.size()) - 1;
        list->m_displayLevels = static_cast<BYTE>(levels);
        list->m_id = 5;
        // The callback gets a plain pointer, while the returned unique_ptr stays the owner. The
        // entry is good only as long as the test keeps the list.
        callback->controls[5] = list.get();
        return list;
    }
    static void Picture(CDialog& dialog, const char* name)
    {
        // The picture is taken of the native window, so this has to be called while the dialog is
        // open.
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, name);
    }
    static std::vector<std::string> Rows(CListBox& list)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < list.GetCount(); ++row) {
            CString text;
            list.GetText(row, text);
            rows.emplace_back(static_cast<const char*>(text));
        }
        return rows;
    }
};

TEST_F(ControlDialogs, ThePickerWithoutLevelsFiltersAndChooses)
{
    auto list = List({"Sine", "Triangle", "Saw", "Square", "Noise"}, 0);
    callback->values[list->m_pCommon] = 1;
    std::vector<std::string> shown, filtered;
    // Starts at the failing answer, so the test can't pass if the function never gets as far as
    // the check.
    bool okWithoutLine = true;
    tvtest::DialogAnswer answer(31, [&](CDialog& shown_) {
        // The cast is unchecked and relies on 31 being the template of the picker opened below.
        auto& picker = static_cast<VTEditCharStrSelect&>(shown_);
        shown = Rows(picker.m_list);
        Picture(picker, "controls-picker-31");
        picker.m_filterField.SetWindowText("sq");
        // The notification is sent by hand after the text is set. The control's id goes in the low
        // 16 bits and the code above it, as in a Windows WM_COMMAND.
        picker.SendMessage(WM_COMMAND, VTEditCharStrSelect::kFilter | EN_CHANGE << 16, 0);
        filtered = Rows(picker.m_list);
        // No entry matches this, so the list is empty and OK has no line to take. The dialog then
        // still has its window, which makes okWithoutLine false.
        picker.m_filterField.SetWindowText("nothing");
        picker.SendMessage(WM_COMMAND, VTEditCharStrSelect::kFilter | EN_CHANGE << 16, 0);
        picker.SendMessage(WM_COMMAND, IDOK, 0);
        okWithoutLine = picker.m_hWnd == nullptr;
        // Clearing the filter brings all five lines back, so row 3 is Square again and its index 3
        // becomes the value.
        picker.m_filterField.SetWindowText("");
        picker.SendMessage(WM_COMMAND, VTEditCharStrSelect::kFilter | EN_CHANGE << 16, 0);
        picker.m_list.SetCurSel(3);
        picker.SendMessage(WM_COMMAND, VTEditCharStrSelect::kList | LBN_SELCHANGE << 16, 0);
        picker.SendMessage(WM_COMMAND, IDOK, 0);
    });
    VTEditCharStrSelect picker(31, nullptr, list.get(), nullptr);
    EXPECT_EQ(picker.DoModal(), IDOK);
    // Shows that the function really ran, not just that DoModal returned.
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(shown, (std::vector<std::string>{"Sine", "Triangle", "Saw", "Square", "Noise"}));
    EXPECT_EQ(filtered, (std::vector<std::string>{"Square"}));
    EXPECT_FALSE(okWithoutLine) << "OK without a line keeps the dialog open";
    EXPECT_EQ(callback->values[list->m_pCommon], 3);
}

TEST_F(ControlDialogs, ThePickerWithTwoLevelsNarrowsByGroupAndCancelRestores)
{
    auto list = List({"Bass - Synth - Acid", "Bass - Synth - Wobble", "Bass - Finger",
                      "Lead - Saw"},
                     2);
    // The starting value is "Bass - Finger", which differs from the line picked later, so putting
    // it back can be seen.
    callback->values[list->m_pCommon] = 2;
    std::vector<std::string> levelOne, bassSynth;
    tvtest::DialogAnswer answer(33, [&](CDialog& shown_) {
        auto& picker = static_cast<VTEditCharStrSelect&>(shown_);
        for (int i = 0; i < picker.m_level1Box.GetCount(); ++i) {
            CString text;
            picker.m_level1Box.GetLBText(i, text);
            levelOne.emplace_back(static_cast<const char*>(text));
        }
        // Row 0 is the "---" line, so row 1 is Bass. The second box is set only after the first
        // has been notified, because its choices depend on the group.
        picker.m_level1Box.SetCurSel(1);
        picker.SendMessage(WM_COMMAND, VTEditCharStrSelect::kLevel1 | CBN_SELCHANGE << 16, 0);
        picker.m_level2Box.SetCurSel(1);
        picker.SendMessage(WM_COMMAND, VTEditCharStrSelect::kLevel2 | CBN_SELCHANGE << 16, 0);
        // The names are shown without the groups already chosen: "Bass - Synth - Acid" becomes
        // "Acid".
        bassSynth = Rows(picker.m_list);
        // Picks Wobble before cancelling, so that there is a choice for Cancel to undo.
        picker.m_list.SetCurSel(1);
        picker.SendMessage(WM_COMMAND, VTEditCharStrSelect::kList | LBN_SELCHANGE << 16, 0);
        Picture(picker, "controls-picker-33");
        picker.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    VTEditCharStrSelect picker(33, nullptr, list.get(), nullptr);
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
    EXPECT_EQ(levelOne, (std::vector<std::string>{"---", "Bass", "Lead"}));
    EXPECT_EQ(bassSynth, (std::vector<std::string>{"Acid", "Wobble"}));
    EXPECT_EQ(callback->values[list->m_pCommon], 2) << "Cancel puts the starting value back";
}

TEST_F(ControlDialogs, TheLongTextEntryShowsAndTakesSeveralLines)
{
    // The 300 characters stay under the limit of 400 set below, so the text has to appear whole.
    const std::string start(300, 'a');
    std::string seen, title;
    tvtest::DialogAnswer answer(VTEditLrgStringDlg::kTemplate, [&](CDialog& shown) {
        auto& entry = static_cast<VTEditLrgStringDlg&>(shown);
        CString text;
        entry.m_field.GetWindowText(text);
        seen = static_cast<const char*>(text);
        // The same string is used again for the dialog's title, so the field's text has to be
        // copied out first.
        entry.GetWindowText(text);
        title = static_cast<const char*>(text);
        entry.m_field.SetWindowText("First line of the notes, long enough to wrap in the field "
                                    "of the dialog.");
        Picture(entry, "controls-long-text-27001");
        entry.SendMessage(WM_COMMAND, IDOK, 0);
    });
    VTEditLrgStringDlg entry;
    // The text, limit and name are set before DoModal, because the dialog shows them when it
    // opens. After OK, m_text holds what was entered.
    entry.m_text = start.c_str();
    entry.m_limit = 400;
    entry.m_nameText = "Patch Notes";
    EXPECT_EQ(entry.DoModal(), IDOK);
    EXPECT_EQ(seen, start);
    EXPECT_EQ(title, "Enter Patch Notes");
    EXPECT_EQ(std::string(entry.m_text),
              "First line of the notes, long enough to wrap in the field of the dialog.");
}

}  // namespace
