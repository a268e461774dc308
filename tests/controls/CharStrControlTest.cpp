// The String List control: its record, entries (long forms, references, linked lists), the
// value menus, clicks, typed names, the picker's lists and painting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTCommon.h"
#include "controls/VTCustomInterface.h"
#include "controls/VTEditCharStrSelect.h"
#include "hostshim/Menu.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Replaces the fixture's basics, so a test can choose the auto popup setting itself.
struct PopupBasics : VTBasics {
    int MainAutoPopup(int) override { return autoPopup; }
    int autoPopup = 0;
};

struct ListCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    bool GetNewMode() override { return true; }
    // As an editor window's rule: the label cut to the size given.
    int EdExtraFixupBasicCharStr(char* label, int length) override
    {
        if (label && length > 0 && std::strlen(label) >= static_cast<size_t>(length))
            label[length - 1] = 0;
        return 1;
    }
};

// Counts the menus and dialogs a click asks for instead of showing them.
struct ProbeList : VTCharStrControl {
    using VTCharStrControl::VTCharStrControl;
    // A left click that should open the menu goes through this handler, so overriding it is enough
    // to count the requests.
    void RButtonDown(int, CPoint&) override { ++menus; }
    int menus = 0;
};

class CharStrControlTest : public tvtest::ControlFixture {
protected:
    // The callback gets the address of popup, which is why popup is declared before lists and so
    // outlives it.
    CharStrControlTest() : lists(&file, &popup) {}

    std::unique_ptr<VTCharStrControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("CSTR"));
        return std::unique_ptr<VTCharStrControl>(
            static_cast<VTCharStrControl*>(info->m_factory(lists)));
    }
    // Sets the table first and then the value range, so that value 0 is entry 0 and the last value
    // the last entry. Tests that need another range change it afterwards.
    static void Fill(VTCharStrControl& c, const std::vector<std::string>& entries)
    {
        CStringArray list;
        for (const std::string& e : entries)
            list.Add(e.c_str());
        c.SetStringList(list);
        c.m_pCommon->m_min = 0;
        c.m_pCommon->m_max = static_cast<int>(entries.size()) - 1;
    }
    PopupBasics popup;
    ListCallback lists;
};

TEST_F(CharStrControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    for (int seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(seed);
        auto list = Make();
        // Every third seed has no table of its own. There m_numStrings holds the number of the
        // control that supplies the list and not a count of entries.
        if (seed % 3 != 0) {
            std::vector<std::string> entries;
            for (int i = 0; i < seed + 1; ++i)
                entries.push_back(std::string(static_cast<size_t>((i * 7 + seed) % 30), static_cast<char>('a' + i % 26)));
            Fill(*list, entries);
        } else {
            list->m_numStrings = static_cast<short>(seed);  // a linked list
        }
        list->m_displayPosition = static_cast<BYTE>(seed % 3);
        list->m_stringOffset = static_cast<short>(seed * 3);
        list->m_fontSelect = static_cast<BYTE>(seed % 8);
        list->m_tiling = static_cast<BYTE>(seed % 3);
        list->m_background = static_cast<BYTE>(seed % 4);
        list->m_makeTransparent = static_cast<BYTE>(seed >> 1 & 1);
        list->m_transparentColor = 0x10101u * static_cast<unsigned>(seed);
        std::snprintf(list->m_backgroundBitmap, sizeof list->m_backgroundBitmap, "back%d.png", seed);
        list->m_rounding = static_cast<BYTE>(seed >> 2 & 1);
        list->m_dropIcon = static_cast<BYTE>(seed >> 3 & 1);
        list->m_vDisplayPosition = static_cast<BYTE>((seed + 1) % 3);
        list->m_multiLine = static_cast<BYTE>(seed & 1);
        list->m_bitmapFont = static_cast<BYTE>(seed % 3);
        list->m_bitmapNumber = static_cast<BYTE>(seed + 1);
        list->m_clickStep = static_cast<BYTE>(seed >> 1 & 1);
        list->m_disableTable = static_cast<WORD>(seed * 1000);
        list->m_forcePopupDlg = static_cast<BYTE>(seed >> 2 & 1);
        list->m_displayBar = static_cast<BYTE>(seed % 3);
        list->m_drawBarPen = static_cast<BYTE>(seed % 16);
        // Goes down to -23000, so the sign has to survive the record.
        list->m_drawBarCenter = seed * -1000;
        list->m_displayLevels = static_cast<BYTE>(seed % 3);
        list->m_levelDivider = static_cast<BYTE>(seed & 1);
        std::snprintf(list->m_outOfRange, sizeof list->m_outOfRange, "%s", seed % 2 ? "???" : "");
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*list);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
        // Compares the table itself as well, so its stored layout must be the same after loading.
        EXPECT_EQ(loaded->m_table, list->m_table);
    }
}

TEST_F(CharStrControlTest, ShortRecordsLoadDefaultsAndAnotherTagReadsNothing)
{
    auto list = Make();
    Fill(*list, {"Saw", "Square"});
    // This value stays in the shortened record. The three set after it are cut off, and being
    // non-zero they would show if Load still found them.
    list->m_tiling = 2;
    list->m_vDisplayPosition = 2;
    list->m_disableTable = 9;
    list->m_displayBar = 1;
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*list);
    // After Tiling: 11 single bytes, Disable Table's two, the pen and centre of the bar and an
    // empty Out of Range.
    bytes.resize(bytes.size() - (11 + 2 + 5));
    // Without the corrected length this would be a damaged record and not a complete short one.
    tvtest::SetRecordLength(bytes);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded->m_tiling, 2);
    EXPECT_EQ(loaded->m_vDisplayPosition, 0);
    EXPECT_EQ(loaded->m_disableTable, 0);
    EXPECT_EQ(loaded->m_displayBar, 0);
    EXPECT_EQ(loaded->CharStrGetStringStripTab(1), "Square");

    std::vector<unsigned char> other = tvtest::SavedRecord(*list);
    // The last letter of the tag is changed. The record holds two strings, so a count of 0 shows
    // that Load did not take them.
    other[3] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_numStrings, 0);

    // Entries longer than the width are cut; a huge claimed table size is not trusted.
    std::vector<unsigned char> full = tvtest::SavedRecord(*list);
    // The position of the table size: the header, the fixed control part, the common part and six
    // more bytes. A field added in front of it moves this offset.
    const size_t tableSize = 8 + kControlChunkFixedSize + list->m_pCommon->SaveSize() + 6;
    full[tableSize] = 0x7F;
    auto big = Make();
    big->Load(full.data(), static_cast<unsigned>(full.size()));
    EXPECT_EQ(big->m_table.size(), list->m_table.size());
    // These prefixes still carry the false table size, so from that byte on Load meets a huge
    // claim together with a buffer that ends early.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(CharStrControlTest, EntriesShowShortAndLongFormsReferencesAndLinkedLists)
{
    auto list = Make();
    // The backslash and the t are two characters in the entry, not a tab. They part the short form
    // from the long one. A number sign with digits refers to another entry, counted from 0, so
    // "#1" means "Square" and "#9" lies outside the five entries.
    Fill(*list, {"Saw\\tSawtooth wave", "Square", "#1", "#9", "Pulse"});
    std::strcpy(list->m_outOfRange, "--");
    EXPECT_EQ(list->CharStrGetStringStripTab(0), "Saw");
    EXPECT_EQ(list->CharStrGetStringAfterTabOneLine(0), "Sawtooth wave");
    char text[256];
    lists.values[list->m_pCommon] = 0;
    list->GetString(text, sizeof text);
    EXPECT_STREQ(text, "Sawtooth wave") << "the value text takes the long form";
    EXPECT_EQ(list->CharStrGetStringStripTab(2), "Square") << "#1 shows entry 1";
    EXPECT_EQ(list->CharStrGetStringStripTab(3), "--") << "a reference outside the table";
    // An index past the table gets the same text as a bad reference.
    EXPECT_EQ(list->CharStrGetStringStripTab(7), "--");

    // Number of Chars 0 and Number of Strings 12: the list of control 12.
    list->m_id = 12;
    // The callback finds controls by number in this map, so the list must be entered before a
    // linked control asks for its text.
    lists.controls[12] = list.get();
    auto linked = Make();
    linked->m_numStrings = 12;
    EXPECT_EQ(linked->CharStrGetStringStripTab(1), "Square");
    // The width follows the supplying list too, since the linked control has no table of its own.
    EXPECT_EQ(linked->GetNumChars(), list->m_numChars);
    // Number 0 links to nothing, so the control falls back to its own out-of-range text.
    linked->m_numStrings = 0;
    std::strcpy(linked->m_outOfRange, "none");
    EXPECT_EQ(linked->CharStrGetStringStripTab(0), "none");

    // A panel library names the supplying list only of a control without its own table.
    linked->m_id = 13;
    lists.controls[13] = linked.get();
    VTAccess access(list.get());
    access.SetNumStrings(13, 12);
    EXPECT_EQ(linked->m_numStrings, 12);
    // The call is ignored for a control with a table: there the number counts its entries, and a 3
    // would disagree with the five stored.
    access.SetNumStrings(12, 3);
    EXPECT_EQ(list->m_numStrings, 5) << "a table of its own stays";

    // A string longer than the widest entry is cut to it.
    auto wide = Make();
    // 100 letters exceed the limit. The width stops at kCharStrMaxChars, and the text is one
    // shorter, which leaves a place for the closing zero.
    Fill(*wide, {std::string(100, 'w')});
    EXPECT_EQ(wide->m_numChars, kCharStrMaxChars);
    EXPECT_EQ(wide->CharStrGetStringStripTab(0), std::string(kCharStrMaxChars - 1, 'w'));
}

TEST_F(CharStrControlTest, TheLevelsMenuGathersEntriesUnderTheirPrefixes)
{
    auto list = Make();
    // The separator is a hyphen with a space on either side. One level turns the part before it
    // into a submenu and the rest into the label inside it.
    Fill(*list, {"Bass - Fat", "Bass - Thin", "Lead - Saw"});
    list->m_displayLevels = 1;
    list->m_disableTable = 3;
    lists.values[list->m_pCommon] = 1;
    const std::vector<CharStrMenuItem> menu = list->MenuItems();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].label, "Bass");
    ASSERT_EQ(menu[0].children.size(), 2u);
    EXPECT_EQ(menu[0].children[0].label, "Fat");
    EXPECT_EQ(menu[0].children[1].label, "Thin");
    // The command is 16000 plus the entry's index in the whole table, not its place in the
    // submenu: "Thin" is entry 1 and "Saw", alone under "Lead", is entry 2 and gets 16002.
    EXPECT_EQ(menu[0].children[1].command, 16001u);
    // The current value is 1, so this is the item with the check mark.
    EXPECT_TRUE(menu[0].children[1].flags & MF_CHECKED);
    EXPECT_EQ(menu[1].label, "Lead");
    ASSERT_EQ(menu[1].children.size(), 1u);
    EXPECT_EQ(menu[1].children[0].command, 16002u);
    EXPECT_FALSE(list->UsesDialog(800)) << "a Disable Table always takes the menu";

    list->m_displayLevels = 0;
    list->m_disableTable = 0;
    std::vector<std::string> many;
    for (int i = 0; i < 45; ++i)
        many.push_back("E" + std::to_string(i));
    Fill(*list, many);
    const std::vector<CharStrMenuItem> flat = list->MenuItems();
    ASSERT_EQ(flat.size(), 45u);
    // A new column starts after each twenty items, so 20 and 40 carry the break and 21 does not.
    EXPECT_TRUE(flat[20].flags & MF_MENUBARBREAK);
    EXPECT_TRUE(flat[40].flags & MF_MENUBARBREAK);
    EXPECT_FALSE(flat[21].flags & MF_MENUBARBREAK);
    // The argument is a height in pixels. At 20 a row, 1200 gives 60 rows and 800 gives 40, and
    // one row is held back, hence 59 and 39. The 45 values fit the first but not the second.
    EXPECT_FALSE(list->UsesDialog(20 * 60)) << "45 values fit a menu of 59";
    EXPECT_TRUE(list->UsesDialog(800)) << "more values than a menu of 39";
}

TEST_F(CharStrControlTest, WithAutoPopupTwentyValuesOpenTheMenuAndFortyStartADrag)
{
    popup.autoPopup = 1;
    for (int count : {20, 40}) {
        // Built directly and not by the factory, since the factory makes the plain class, whose
        // handler does not count.
        ProbeList list(lists);
        // With no drop icon to hit, the number of values is left to decide what the press does.
        list.m_dropIcon = 0;
        list.m_width = 80;
        list.m_pCommon->m_max = count - 1;
        CPoint at(10, 5);
        list.LButtonDown(0, at);
        list.LButtonUp(0, at);
        EXPECT_EQ(list.menus, count == 20 ? 1 : 0) << count << " values";
    }
}

TEST_F(CharStrControlTest, TypedNamesAndDigitsChooseTheValue)
{
    auto list = Make();
    Fill(*list, {"Sine", "Triangle", "Saw", "Square", "Noise", "S1", "S2", "S3", "S4"});
    // Values start at 10 while entries are counted from 0, so a value is the entry index plus 10.
    list->m_pCommon->m_min = 10;
    list->m_pCommon->m_max = 18;
    lists.values[list->m_pCommon] = 10;
    // Names match without regard to case. "Square" is entry 3, so the value becomes 13, and the
    // result 1 reports a match by name.
    EXPECT_EQ(list->SetText("sQuArE"), 1);
    EXPECT_EQ(lists.values[list->m_pCommon], 13);
    // No entry is called "7", so the digits are taken as an entry index: 10 + 7 gives 17. The
    // result is 0, as it is for text that matches nothing, so it does not tell whether the value
    // changed.
    EXPECT_EQ(list->SetText("7"), 0);
    EXPECT_EQ(lists.values[list->m_pCommon], 17);
    EXPECT_EQ(list->SetText("x7"), 0);
    EXPECT_EQ(lists.values[list->m_pCommon], 17) << "letters and digits matching nothing";
    // The reverse of the step above: 17 less the minimum of 10.
    EXPECT_EQ(list->GetData(), 7) << "the entry index";
}

TEST_F(CharStrControlTest, ThePickerFiltersByLevelsAndText)
{
    auto list = Make();
    Fill(*list, {"Bass - Synth - Acid", "Bass - Synth - Wobble", "Bass - Finger", "Lead - Saw"});
    list->m_displayLevels = 2;
    list->m_id = 5;
    lists.controls[5] = list.get();
    lists.values[list->m_pCommon] = 2;
    VTEditCharStrSelect picker(33, nullptr, list.get(), nullptr);
    // Fills the level lists and lines and marks the current value, so it has to run before any
    // selection.
    picker.Start();
    EXPECT_EQ(picker.m_level1, (std::vector<std::string>{"---", "Bass", "Lead"}));
    // A line is a pair, and its first part is the text shown.
    auto shown = [&] {
        std::vector<std::string> texts;
        for (const auto& line : picker.m_lines)
            texts.push_back(line.first);
        return texts;
    };
    EXPECT_EQ(shown().size(), 4u);
    EXPECT_EQ(picker.m_lineSel, 2) << "the current value's line";
    picker.SelectLevel1(1);
    // "Bass - Finger" has no second prefix, so it adds nothing here, but it stays among the lines
    // until a second level is chosen.
    EXPECT_EQ(picker.m_level2, (std::vector<std::string>{"---", "Synth"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Acid", "Wobble", "Finger"}));
    picker.SelectLevel2(1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Acid", "Wobble"}));
    picker.SelectLevel1(0);
    picker.SetFilter("wob");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Wobble"}));

    // A chosen line applies at once; Cancel puts the starting value back and transmits it.
    const size_t transmits = lists.transmits.size();
    // The only line left is "Wobble", which is entry 1. The value must become 1 and not 0, because
    // a line keeps the index of its entry when the filter hides others.
    picker.SelectLine(0);
    EXPECT_EQ(lists.values[list->m_pCommon], 1);
    picker.Restore();
    // 2 is the value the picker was started with, not one chosen inside it.
    EXPECT_EQ(lists.values[list->m_pCommon], 2);
    EXPECT_GT(lists.transmits.size(), transmits);
    // No line is left to select, so Accept has to refuse.
    picker.SetFilter("nothing matches");
    EXPECT_FALSE(picker.Accept()) << "OK without a line keeps the dialog open";
}

TEST_F(CharStrControlTest, PaintingShowsTheShortFormAndTheDropIcon)
{
    tvtest::PanelPicture panel(2 * 100, 36, Rgb(0x70, 0x70, 0x70));
    for (int i = 0; i < 2; ++i) {
        auto list = Make();
        Fill(*list, {"Saw\\tSawtooth", "Square"});
        list->m_width = 94;
        list->m_height = 30;
        list->m_displayPosition = 0;
        // Runs once with display bar 0 and once with 2, and the same checks must hold for both.
        list->m_displayBar = static_cast<BYTE>(i * 2);
        list->m_pCommon->m_pens[0] = 14;  // white
        list->m_pCommon->m_pens[1] = 8;
        lists.values[list->m_pCommon] = 0;
        tvtest::PanelPicture one(94, 30, Rgb(0x70, 0x70, 0x70));
        list->Paint(one.dc);
        EXPECT_EQ(one.At(1, 15), COLORREF(0xC00000)) << "pen B fills";
        // The short form stays left of x = 40, while the long one would run on past it. The third
        // check therefore wants no white between 40 and 80, and the drop icon is looked for in the
        // last 14 columns.
        EXPECT_GT(one.Near(Rgb(255, 255, 255), 3, 0, 40, 30), 20) << "the short form at the left";
        EXPECT_EQ(one.Near(Rgb(255, 255, 255), 40, 0, 80, 20), 0) << "not the long form";
        EXPECT_GT(one.Count(Rgb(255, 255, 255), 80, 10, 94, 20), 4) << "the drop icon";
        panel.Place(one, 3 + 100 * i, 3);
    }
    // Keeps both pictures side by side for viewing; the test result does not depend on it.
    panel.Save("string-list-control.png");
}

}  // namespace
