// The Toggle control: its record, clicks, controller input, value texts, rows and painting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTToggleControl.h"
#include "templates/ParmEdit.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Checks the Toggle control from the outside: toggles come from the factory found under the tag
// TOGL, tests set their public fields, and results are read back from the fields, the saved bytes,
// the callback or a painted picture. The current value lives in the callback's values map, keyed
// by the toggle's m_pCommon, so tests seed that entry before an action and read it again
// afterwards. Tests that need a particular tab or frame width hand Make a callback of their own,
// which has to outlive the toggle.
class ToggleControlTest : public tvtest::ControlFixture {
protected:
    // A null argument selects the fixture's callback. The cast to VTToggleControl is unchecked, so
    // it holds only while the tag looked up here belongs to the toggle's factory. The caller owns
    // the result.
    std::unique_ptr<VTToggleControl> Make(VTCallback* with = nullptr)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("TOGL"));
        return std::unique_ptr<VTToggleControl>(
            static_cast<VTToggleControl*>(info->m_factory(with ? *with : *callback)));
    }
};

TEST_F(ToggleControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    for (int seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(seed);
        auto toggle = Make();
        toggle->m_toggleStyle = static_cast<BYTE>(seed % kToggleStyleCount);
        // Bits 0 to 3 of the seed drive m_transparent, m_rounding, m_invert and m_invertCC, so
        // seeds 0 to 15 already cover all 16 combinations of the four flags.
        toggle->m_transparent = static_cast<BYTE>(seed & 1);
        // Runs from -3 at seed 0 to 9588 at seed 23, so a negative number is saved too and all of
        // them fit a short.
        toggle->m_offBitmap = static_cast<short>(seed * 417 - 3);
        toggle->m_onBitmap = static_cast<short>(10000 - seed);
        toggle->m_rounding = static_cast<BYTE>(seed >> 1 & 1);
        toggle->m_invert = static_cast<BYTE>(seed >> 2 & 1);
        // The three bytes grow at different rates, so swapped or lost bytes show: seed 23 gives
        // 0x172E45.
        toggle->m_transparentColor = 0x10203u * static_cast<unsigned>(seed);
        toggle->m_fontSelect = static_cast<BYTE>(seed % 8);
        toggle->m_invertCC = static_cast<BYTE>(seed >> 3 & 1);
        toggle->m_reserved = static_cast<BYTE>(seed);
        // Lengths go from 0 to 230 in steps of ten, so the empty text is covered as well as long
        // ones.
        std::string one(static_cast<size_t>(seed * 10 % 256), 'a' + seed % 26);
        std::snprintf(toggle->m_text1, sizeof toggle->m_text1, "%s", one.c_str());
        std::snprintf(toggle->m_text2, sizeof toggle->m_text2, "%s", seed % 3 ? "On!" : "");
        toggle->m_pCommon->m_min = seed - 5;
        toggle->m_pCommon->m_max = seed * 9;
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*toggle);
        // SaveSize must agree with what Save really writes.
        EXPECT_EQ(bytes.size(), toggle->SaveSize());
        auto loaded = Make();
        // Load takes a pointer to writable bytes, so it works on a copy and the original stays fit
        // for the comparison.
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        // Saving the loaded toggle again compares every field the record holds at once. A field
        // that saving left out would match here too, which is why two fields are also compared
        // directly.
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
        EXPECT_EQ(loaded->m_offBitmap, toggle->m_offBitmap);
        EXPECT_STREQ(loaded->m_text1, toggle->m_text1);
    }
}

TEST_F(ToggleControlTest, AShortRecordKeepsTheDefaultsAndAnotherTagReadsNothing)
{
    auto toggle = Make();
    EXPECT_EQ(toggle->m_pCommon->m_max, 1);
    EXPECT_EQ(toggle->m_pCommon->m_randomizeType, 1);
    // These values all differ from the defaults, so after the cut each field shows whether it came
    // from the record or from the constructor.
    toggle->m_toggleStyle = 9;
    toggle->m_invert = 1;
    toggle->m_transparentColor = 0x123456;
    std::strcpy(toggle->m_text1, "Hold");
    // The tail is 21 bytes: 15 fixed, then one byte more than the characters for each text, 5 for
    // "Hold" and 1 for the empty one. The resize takes off 21 and gives back 1, so the style is
    // the last byte left.
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*toggle);
    // 15 fixed bytes, "Hold" and an empty text 2: cut after the style byte.
    bytes.resize(bytes.size() - (15 + 1 + 4 + 1) + 1);
    tvtest::SetRecordLength(bytes);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded->m_toggleStyle, 9);
    // The saved toggle had 1 here, so 0 can only be the default.
    EXPECT_EQ(loaded->m_invert, 0);
    EXPECT_EQ(loaded->m_transparentColor, 0xC0C0C0u);
    EXPECT_EQ(loaded->m_reserved, 1);
    EXPECT_STREQ(loaded->m_text1, "");

    std::vector<unsigned char> other = tvtest::SavedRecord(*toggle);
    // Changing the first byte spoils the tag while the rest of the record stays valid, so the
    // style remains at its default 1 instead of becoming 9.
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_toggleStyle, 1);
    EXPECT_EQ(tvtest::Alerts().size(), 1u) << "the wrong tag is reported";

    std::vector<unsigned char> full = tvtest::SavedRecord(*toggle);
    // Tries every length from nothing to the whole record. The stored length isn't adjusted this
    // time, so the header can promise more bytes than Load is given. No result is compared: the
    // point is that Load returns for each of them.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(ToggleControlTest, AClickFlipsBetweenMinAndMaxAndShiftClickDoesNot)
{
    auto toggle = Make();
    toggle->m_pCommon->m_max = 127;
    struct Case {
        int before, after, flags;
    };
    // The value 5 is neither bound and goes to the minimum, so only a toggle standing at the
    // minimum is switched on. The last case carries the Shift flag 0x10 and keeps its 0.
    for (const Case& c : {Case{0, 127, 0}, Case{127, 0, 0}, Case{5, 0, 0}, Case{0, 0, 0x10}}) {
        callback->values[toggle->m_pCommon] = c.before;
        CPoint at(2, 2);
        // A click is the press and the release together. Were both to flip the value, it would end
        // where it began and the first case would fail.
        toggle->LButtonDown(c.flags, at);
        toggle->LButtonUp(c.flags, at);
        EXPECT_EQ(callback->values[toggle->m_pCommon], c.after) << c.before << " flags " << c.flags;
    }
    callback->values[toggle->m_pCommon] = 0;
    // The text isn't stored as a number: "3" gives the maximum 127, not 3.
    EXPECT_TRUE(toggle->SetText("3"));
    EXPECT_EQ(callback->values[toggle->m_pCommon], 127) << "any nonzero text means on";
}

TEST_F(ToggleControlTest, ControllerInputIsFoldedToTwoStates)
{
    struct Case {
        int inputMode, invertCC, cv, stored;
    };
    // In mode 0 the switch lies between 63 and 64, while in mode 1 any value above 0 is on. Invert
    // CC swaps the outcome after that test, so 63 in mode 0 stores 127 and 5 in mode 1 stores 0.
    const Case cases[] = {
        {0, 0, 63, 0}, {0, 0, 64, 127}, {0, 0, 0, 0},   {1, 0, 0, 0},   {1, 0, 1, 127},
        {1, 0, 63, 127}, {0, 1, 63, 127}, {0, 1, 64, 0}, {1, 1, 0, 127}, {1, 1, 5, 0},
    };
    for (const Case& c : cases) {
        auto toggle = Make();
        toggle->m_pCommon->m_max = 127;
        // The field holds the controller number plus one.
        toggle->m_pCommon->m_activeController = 8;  // controller 7
        toggle->m_pCommon->m_inputMode = static_cast<BYTE>(c.inputMode);
        toggle->m_invertCC = static_cast<BYTE>(c.invertCC);
        // 55 is neither of the two states, so a message that stored nothing would be noticed.
        callback->values[toggle->m_pCommon] = 55;
        // The value sits from bit 16 up and the controller number from bit 8, so value 64 on
        // controller 7 is 0x400700.
        toggle->CCVal(unsigned(c.cv) << 16 | 7u << 8);
        EXPECT_EQ(callback->values[toggle->m_pCommon], c.stored)
            << "mode " << c.inputMode << " invert " << c.invertCC << " cv " << c.cv;
        toggle->CCVal(unsigned(c.cv) << 16 | 9u << 8);
        EXPECT_EQ(callback->values[toggle->m_pCommon], c.stored) << "another controller";
    }
}

TEST_F(ToggleControlTest, ValueTextsFollowTheStyleAndInvert)
{
    struct Case {
        int style, invert, value;
        const char *text1, *text2, *shown;
    };
    // Style 0 ignores the texts, and invert swaps its two words. In styles 1 and 2 an on text that
    // is empty, or the same as text 1, gives way to "On", so the two states can still be told
    // apart. Style 8 shows its empty off text as it is.
    const Case cases[] = {
        {0, 0, 0, "A", "B", "Off"},   {0, 0, 1, "A", "B", "On"},    {0, 1, 1, "A", "B", "Off"},
        {1, 0, 0, "A", "B", "A"},     {1, 0, 1, "A", "", "On"},     {8, 0, 0, "", "B", ""},
        {8, 0, 1, "A", "B", "B"},     {2, 0, 1, "A", "A", "On"},    {2, 0, 1, "A", "C", "C"},
        {10, 1, 1, "one", "two", "Off"},
    };
    for (const Case& c : cases) {
        auto toggle = Make();
        toggle->m_toggleStyle = static_cast<BYTE>(c.style);
        toggle->m_invert = static_cast<BYTE>(c.invert);
        std::strcpy(toggle->m_text1, c.text1);
        std::strcpy(toggle->m_text2, c.text2);
        callback->values[toggle->m_pCommon] = c.value;
        char text[64];
        toggle->GetString(text, sizeof text);
        EXPECT_STREQ(text, c.shown) << "style " << c.style << " value " << c.value;
    }
}

struct ToggleControlTabCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    int GetTab() override { return tab; }
    int tab = 2;
};

TEST_F(ToggleControlTest, TheTogglesOwnTabListsItsRows)
{
    // Declared before the toggle so that it is destroyed after it.
    ToggleControlTabCallback tabbed(&file, &basics);
    auto toggle = Make(&tabbed);
    CPtrArray rows;
    toggle->BuildParmEditList(rows, false);
    std::vector<std::string> labels;
    for (int i = 0; i < rows.GetSize(); ++i) {
        // The array holds plain pointers and the rows belong to the caller, so each is deleted
        // once its label has been copied.
        auto* row = static_cast<ParmEdit*>(rows[i]);
        labels.push_back(row->m_label);
        delete row;
    }
    // The comparison includes the order, so a row that moves fails the test just as a missing one
    // does.
    const std::vector<std::string> expected = {
        "Toggle Control", "Toggle Parameters", "Toggle Style", "Text 1(Style 7, 8, 10)",
        "Text 2(Sty8=on,10=off)", "Font Select", "Toggle Off Bitmap", "Toggle On Bitmap",
        "Rounding", "Transparent", "Transparent Color", "Invert", "Invert CC Input"};
    EXPECT_EQ(labels, expected);
}

TEST_F(ToggleControlTest, CopyAndThePropertyClipboardCarryFieldsAndPens)
{
    auto source = Make();
    source->m_toggleStyle = 7;
    std::strcpy(source->m_text1, "Sync");
    source->m_pCommon->m_pens[0] = 9;
    source->m_pCommon->m_max = 64;
    auto copy = Make();
    copy->Copy(*source, true, false);
    EXPECT_EQ(copy->m_toggleStyle, 7);
    EXPECT_STREQ(copy->m_text1, "Sync");
    EXPECT_EQ(copy->m_pCommon->m_max, 64);

    // No target is passed: the properties wait outside both toggles, so this call has to come
    // before PasteProperties.
    source->CopyProperties();
    auto pasted = Make();
    pasted->PasteProperties();
    EXPECT_EQ(pasted->m_toggleStyle, 7);
    EXPECT_STREQ(pasted->m_text1, "Sync");
    EXPECT_EQ(pasted->m_pCommon->m_pens[0], 9);
    EXPECT_EQ(pasted->m_pCommon->m_max, 1) << "the range is not a property";
}

struct PaintCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    int GetFrameWidth(VTControl*) override { return 2; }
};

TEST_F(ToggleControlTest, StylesPaintTheirShapesInsideTheControl)
{
    PaintCallback paint(&file, &basics);
    // A sheet of four columns and two rows. Each cell is 70 by 30, which leaves a margin around
    // the 64 by 24 pictures.
    tvtest::PanelPicture panel(4 * 70, 2 * 30, Rgb(0x70, 0x70, 0x70));
    struct Case {
        int style, value;
        const char *text1, *text2;
    };
    const Case cases[] = {{0, 0, "", ""},      {0, 1, "", ""},     {12, 0, "", ""},
                          {12, 1, "", ""},     {7, 1, "Sync", ""}, {7, 0, "Sync", ""},
                          {8, 1, "Hi", "Lo"},  {5, 1, "", ""}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto toggle = Make(&paint);
        toggle->m_toggleStyle = static_cast<BYTE>(c.style);
        toggle->m_width = 64;
        toggle->m_height = 24;
        // Entries 0, 1 and 2 are pens A, B and C. Three different colours let the checks below
        // tell which pen drew a pixel.
        toggle->m_pCommon->m_pens[0] = 6;
        toggle->m_pCommon->m_pens[1] = 4;
        toggle->m_pCommon->m_pens[2] = 7;
        std::strcpy(toggle->m_text1, c.text1);
        std::strcpy(toggle->m_text2, c.text2);
        paint.values[toggle->m_pCommon] = c.value;
        tvtest::PanelPicture one(64, 24, Rgb(0x70, 0x70, 0x70));
        toggle->Paint(one.dc);
        // A COLORREF keeps red in its lowest byte, so pen6 is a red and pen7 a green.
        const COLORREF pen6 = 0x0000C0, pen7 = 0x00A000, pen4 = 0x808080;
        if (c.style == 0) {
            // The fill is pen A off, pen C on, inside the white and frame lines.
            EXPECT_EQ(one.At(30, 12), c.value ? pen7 : pen6);
            EXPECT_EQ(one.At(2, 12), Rgb(255, 255, 255)) << "the white left edge";
            EXPECT_EQ(one.At(63, 12), Rgb(0x70, 0x70, 0x70)) << "outside the block";
        } else if (c.style == 12) {
            EXPECT_EQ(one.At(0, 0), pen4) << "the frame in pen B";
            EXPECT_EQ(one.At(1, 12), pen6) << "the ring in pen A";
            EXPECT_EQ(one.At(30, 12), c.value ? pen7 : pen6) << "the inner block when on";
        } else {
            // Text styles: pen A draws the text and the icon, pen C once edited (the backup
            // holds 0), on pen B, or on white for pen D 0.
            const COLORREF ink = c.value != 0 ? pen7 : pen6;
            EXPECT_EQ(one.At(1, 1), c.value != 0 ? Rgb(255, 255, 255) : pen4);
            // Counts pixels close to the ink rather than testing fixed ones, because the exact
            // shape of the letters depends on the font.
            EXPECT_GT(one.Near(ink, 0, 0, 30, 24), 6) << "the text at the left";
            if (c.style != 5) {
                EXPECT_GT(one.Near(ink, 48, 0, 64, 24), 3) << "the icon at the right";
            }
        }
        // Case 5 goes to column 1 of row 1, at 73, 33.
        panel.Place(one, 3 + (i % 4) * 70, 3 + (i / 4) * 30);
        ++i;
    }
    panel.Save("toggle-styles.png");
}

}  // namespace
