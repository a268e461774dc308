// The String List entry editor under a display, answered as a person would: pages of sixty
// entries, the length limit, and Cancel leaving every entry as it was. A picture of the dialog
// is left in the test output.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTEditCharStrExtendedSelect.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"

namespace tvtest {
// Drives the entry editor's dialog from inside. Each test builds a list with MakeList, sets up a
// DialogAnswer whose lambda works the shown dialog, and then calls EditCharStrEntries, whose
// result is the button the lambda sent. What the lambda reads goes into locals of the test, since
// the dialog is at hand only during that call, and the checks come afterwards. Type fills a row of
// the current page, ShowPage moves between pages, and the list's m_table tells what was stored in
// the end.
void SavePicture(GtkWidget* window, const std::string& name);
}

namespace {

using Dialog = VTEditCharStrExtendedSelect;

class EntryEditorTest : public tvtest::ControlFixture {
protected:
    // The base fixture does its setup in its constructor, so overriding SetUp skips none of it. A
    // failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    // A list of count entries of size characters, entry i reading "Entry i".
    std::unique_ptr<VTCharStrControl> MakeList(int count, int size)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("CSTR"));
        std::unique_ptr<VTCharStrControl> list(
            static_cast<VTCharStrControl*>(info->m_factory(*callback)));
        // The size must fit a BYTE and the count a short, because the control's fields are that
        // narrow while m_table is sized from the full ints.
        list->m_numChars = static_cast<BYTE>(size);
        list->m_numStrings = static_cast<short>(count);
        list->m_table.assign(static_cast<size_t>(count * size), 0);
        // Entries lie at fixed steps of size bytes: with size 16, entry 2 starts at byte 32. The
        // size includes the closing zero, so snprintf keeps at most size - 1 characters.
        for (int i = 0; i < count; ++i)
            std::snprintf(list->m_table.data() + i * size, static_cast<size_t>(size), "Entry %d", i);
        return list;
    }
    static std::string Entry(VTCharStrControl& list, int i)
    {
        return list.m_table.data() + static_cast<size_t>(i) * list.m_numChars;
    }
    static std::string Text(CDialog& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return static_cast<const char*>(text);
    }
    static void ShowPage(Dialog& dialog, int page)
    {
        // Setting the selection alone is not relied on to notify the dialog, so the command
        // follows by hand, with the control's id in the low word and LBN_SELCHANGE in the high
        // word.
        dialog.m_pages.SetCurSel(page);
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(Dialog::kPageList | LBN_SELCHANGE << 16), 0);
    }
    static void Type(Dialog& dialog, int row, const char* text)
    {
        dialog.SetDlgItemText(Dialog::kFirstEntry + row, text);
    }
};

TEST_F(EntryEditorTest, PagesOfSixtyWithTheirNumbersAndALengthLimit)
{
    auto list = MakeList(100, 16);
    std::vector<std::string> lines, firstPage, secondPage;
    std::string lastNumber, typed;
    tvtest::DialogAnswer answer(Dialog::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<Dialog&>(shown);
        for (int i = 0; i < dialog.m_pages.GetCount(); ++i) {
            CString line;
            dialog.m_pages.GetText(i, line);
            lines.push_back(static_cast<const char*>(line));
        }
        // Fields 101 to 160 hold the sixty entries and 161 to 220 the numbers beside them.
        firstPage = {Text(dialog, 101), Text(dialog, 160), Text(dialog, 161)};
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, "controls-entry-editor");
        Type(dialog, 1, "A name far longer than fifteen");
        ShowPage(dialog, 1);
        // Entry 99 is row 39 of the second page, field 140; field 141 would be entry 100, which
        // the list lacks, so it is empty.
        secondPage = {Text(dialog, 101), Text(dialog, 140), Text(dialog, 141), Text(dialog, 161)};
        lastNumber = Text(dialog, 220);
        // Row 45 of this page stands for entry 105, past the 100 in the list.
        Type(dialog, 45, "beyond the end");
        ShowPage(dialog, 0);
        typed = Text(dialog, 102);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(EditCharStrEntries(*list, nullptr), IDOK);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(lines, (std::vector<std::string>{"0 to 59", "60 to 119"}));
    EXPECT_EQ(firstPage, (std::vector<std::string>{"Entry 0", "Entry 59", "0"}));
    EXPECT_EQ(secondPage, (std::vector<std::string>{"Entry 60", "Entry 99", "", "60"}));
    EXPECT_EQ(lastNumber, "119");
    EXPECT_EQ(typed.size(), 15u);
    EXPECT_EQ(Entry(*list, 1), "A name far long");
    EXPECT_EQ(Entry(*list, 99), "Entry 99");
    EXPECT_EQ(list->m_table.size(), 1600u) << "rows past the end are not stored";
}

TEST_F(EntryEditorTest, CancelLeavesEveryEntryAsItWas)
{
    auto list = MakeList(130, 12);
    const std::vector<char> before = list->m_table;
    tvtest::DialogAnswer answer(Dialog::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<Dialog&>(shown);
        Type(dialog, 0, "first");
        ShowPage(dialog, 1);
        Type(dialog, 3, "second");
        // Leaving both edited pages before Cancel shows that a page change does not write to the
        // list either.
        ShowPage(dialog, 2);
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(EditCharStrEntries(*list, nullptr), IDCANCEL);
    EXPECT_EQ(list->m_table, before);
}

TEST_F(EntryEditorTest, APageListWithoutSelectionKeepsThePage)
{
    auto list = MakeList(130, 12);
    int page = -1;
    std::string shownAfter;
    tvtest::DialogAnswer answer(Dialog::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<Dialog&>(shown);
        ShowPage(dialog, 2);
        Type(dialog, 0, "kept");
        // Page -1 clears the list's selection, yet the change command is still sent.
        ShowPage(dialog, -1);
        page = dialog.m_page;
        shownAfter = Text(dialog, 101);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EditCharStrEntries(*list, nullptr);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(shownAfter, "kept");
    // Row 0 of page 2 is entry 2 * 60 + 0 = 120.
    EXPECT_EQ(Entry(*list, 120), "kept");
}

TEST_F(EntryEditorTest, AListWithoutEntriesShowsNoPagesAndOkChangesNothing)
{
    auto list = MakeList(0, 16);
    // Starting at -1 lets the later check for 0 prove that the lambda ran.
    int lines = -1;
    std::string field;
    tvtest::DialogAnswer answer(Dialog::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<Dialog&>(shown);
        lines = dialog.m_pages.GetCount();
        field = Text(dialog, 101);
        Type(dialog, 0, "typed");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(EditCharStrEntries(*list, nullptr), IDOK);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(field, "");
    EXPECT_TRUE(list->m_table.empty());
}

}  // namespace
