// The bitmap slider: its "SLDB" record, places to values along either axis, and the frame of the
// film strip drawn for a value.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTSliderBitmapControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using Picture = tvtest::PanelPicture;
using tvtest::Rgb;
using tvtest::SavedRecord;

using SliderBitmapControlTestBitmap = tvtest::PictureBitmap;

using tvtest::FramelessCallback;

// Exercises the bitmap slider from its stored record to its pixels. Each test gets its sliders
// from the registry's factory and works through the frameless callback, whose value map, keyed by
// the slider's value block, is both where a test sets a value and where SetSliderPosition leaves
// its result. Records are compared by saving, loading and saving again, and painting is judged by
// sampling pixels or by the source rectangle that SourceFrame reports.
class SliderBitmapControlTest : public tvtest::ControlFixture {
protected:
    // The caller owns the returned slider. The downcast holds because the "SLDB" entry's factory
    // makes this type; the lookup result is used unchecked, so the tag must be registered.
    std::unique_ptr<VTSliderBitmapControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("SLDB"));
        return std::unique_ptr<VTSliderBitmapControl>(
            static_cast<VTSliderBitmapControl*>(info->m_factory(frameless)));
    }
    FramelessCallback frameless{&file, &basics};
};

TEST_F(SliderBitmapControlTest, RecordsHoldOnlyWhatTheirOptionsUse)
{
    struct Case {
        int transparent, popupStyle;
        // Transparency adds four bytes, popup styles 2 to 4 add four for the popup id, and styles
        // 0 and 2 to 4 add four for the offset. Transparent with style 2 therefore needs 4 + 4 + 4
        // = 12, while styles 1 and 5 alone add nothing.
        unsigned extra;  // beyond 17 bytes and the name of 9
    };
    for (const Case& c : {Case{0, 0, 4}, Case{1, 0, 8}, Case{0, 1, 0}, Case{0, 5, 0},
                          Case{1, 2, 12}, Case{0, 4, 8}}) {
        // Packs both options into one number: style 2 with transparency shows as 21.
        SCOPED_TRACE(c.popupStyle * 10 + c.transparent);
        auto slider = Make();
        slider->m_makeTransparent = static_cast<BYTE>(c.transparent);
        slider->m_popupStyle = static_cast<BYTE>(c.popupStyle);
        slider->m_popupId = 77;
        slider->m_popupOffset = -3;
        slider->m_bitmapWidth = 24;
        std::strcpy(slider->m_bitmapName, "strip.png");
        const std::vector<unsigned char> bytes = SavedRecord(*slider);
        EXPECT_EQ(bytes.size(), slider->VTControl::SaveSize() + slider->m_pCommon->SaveSize() +
                                    17 + 9 + c.extra);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(SavedRecord(*loaded), bytes);
        // The id is set to 77 in every case but comes back only for the styles that store it;
        // otherwise the loaded slider keeps 0.
        EXPECT_EQ(loaded->m_popupId, c.popupStyle >= 2 && c.popupStyle <= 4 ? 77u : 0u);
    }
    // An older record ends after the name: the offset keeps its default.
    auto slider = Make();
    slider->m_popupOffset = 9;
    std::strcpy(slider->m_bitmapName, "s.png");
    std::vector<unsigned char> bytes = SavedRecord(*slider);
    bytes.resize(bytes.size() - 4);
    tvtest::SetRecordLength(bytes);
    auto old = Make();
    old->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_STREQ(old->m_bitmapName, "s.png");
    EXPECT_EQ(old->m_popupOffset, 0);
    std::vector<unsigned char> other = SavedRecord(*slider);
    // The tag leads the record, so this makes it another type's and Load must leave the defaults
    // alone.
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_STREQ(untouched->m_bitmapName, "");
}

TEST_F(SliderBitmapControlTest, PlacesMapToValuesAlongTheChosenAxis)
{
    struct Case {
        const char* name;
        int style, swap, max, x, y, value;
    };
    // Input runs along the vertical axis when style and swap are equal and along the horizontal
    // one when they differ. The results fit a scaled distance, rounded down and held at the
    // maximum: at y 47 of 48, one pixel remains, so 1 * 128 / 48 gives 2, but 1 * 10 / 48 gives 0
    // for ten values.
    const Case cases[] = {
        {"more values than pixels: top", 0, 0, 127, 8, 0, 127},
        {"more values than pixels: last row", 0, 0, 127, 8, 47, 2},
        {"more values than pixels: bottom edge", 0, 0, 127, 8, 48, 0},
        {"more values than pixels: below", 0, 0, 127, 8, 90, 0},
        {"ten values: top", 0, 0, 9, 8, 0, 9},
        {"ten values: last row", 0, 0, 9, 8, 47, 0},
        {"vertical, swapped: left", 0, 1, 127, 0, 0, 0},
        {"vertical, swapped: right", 0, 1, 127, 16, 47, 127},
        {"horizontal: middle", 1, 0, 127, 8, 47, 64},
        {"horizontal, swapped: vertical mapping", 1, 1, 127, 0, 0, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slider = Make();
        slider->m_displayStyle = static_cast<BYTE>(c.style);
        slider->m_swapInput = static_cast<BYTE>(c.swap);
        slider->m_pCommon->m_max = c.max;
        // -1 lies outside every range used here, so even an expected 0 has to be written by the
        // call.
        frameless.values[slider->m_pCommon] = -1;
        slider->SetSliderPosition(c.x, c.y);
        EXPECT_EQ(frameless.values[slider->m_pCommon], c.value);
    }
    // A reversed range and an unchanged value.
    auto slider = Make();
    // With the range reversed, the top still means m_max, here 0. The return value tells whether
    // the value changed: 5 to 0 does, repeating the same place does not.
    slider->m_pCommon->m_min = 9;
    slider->m_pCommon->m_max = 0;
    frameless.values[slider->m_pCommon] = 5;
    EXPECT_TRUE(slider->SetSliderPosition(8, 0));
    EXPECT_EQ(frameless.values[slider->m_pCommon], 0);
    EXPECT_FALSE(slider->SetSliderPosition(8, 0));
    // The value is now 0 and the bottom row lies at the 9 end, so false here comes from the empty
    // width and not from an unchanged value.
    slider->m_width = 0;
    EXPECT_FALSE(slider->SetSliderPosition(8, 47));
}

TEST_F(SliderBitmapControlTest, TheFrameOfTheValueIsDrawnFromTheStrip)
{
    // Ten 32-pixel frames stacked downwards, frame k in shade 20 k, its corner pixel white.
    Picture strip(16, 320, 0);
    for (int k = 0; k < 10; ++k) {
        CBrush shade(Rgb(20 * k, 0, 0));
        const CRect frame(0, 32 * k, 16, 32 * k + 32);
        strip.dc.FillRect(&frame, &shade);
    }
    SliderBitmapControlTestBitmap frames(strip);
    auto slider = Make();
    slider->m_displayStyle = 1;
    slider->m_pPicture = &frames;
    // Ten values over ten frames: value k shows frame k.
    slider->m_pCommon->m_max = 9;
    for (int k : {0, 3, 9}) {
        frameless.values[slider->m_pCommon] = k;
        Picture out(16, 48, Rgb(0, 0, 99));
        slider->Paint(out.dc);
        EXPECT_EQ(out.At(8, 24), Rgb(20 * k, 0, 0)) << "value " << k;
    }
    slider->m_pCommon->m_max = 127;
    CRect source;
    bool several = false;
    for (int v : {0, 12, 13, 64, 127, 500}) {
        frameless.values[slider->m_pCommon] = v;
        ASSERT_TRUE(slider->SourceFrame(source, several));
        EXPECT_TRUE(several);
        // The range is shared evenly among the frames. 12 * 10 / 128 is still 0 and 13 * 10 / 128
        // is 1, so the frame changes between them; 500 is held at 127 and gives the last frame, 9.
        EXPECT_EQ(source.top, 32 * (std::min(v, 127) * 10 / 128)) << "value " << v;
    }
    // A block spanning every int: 0 lies in the middle frame.
    slider->m_pCommon->m_min = INT_MIN;
    slider->m_pCommon->m_max = INT_MAX;
    frameless.values[slider->m_pCommon] = 0;
    ASSERT_TRUE(slider->SourceFrame(source, several));
    // The range has 2^32 values, more than an int can count, and 0 is 2^31 above the minimum: 2^31
    // * 10 / 2^32 = 5.
    EXPECT_EQ(source.top, 32 * 5);
    slider->m_pCommon->m_min = 0;
    slider->m_pCommon->m_max = 127;
    // One frame only: drawn whole and opaque even when transparency is asked.
    Picture one(16, 32, Rgb(0xC0, 0xC0, 0xC0));
    SliderBitmapControlTestBitmap single(one);
    slider->m_pPicture = &single;
    slider->m_makeTransparent = 1;
    Picture out(16, 48, Rgb(0, 0, 99));
    slider->Paint(out.dc);
    // The picture is one flat grey, so treating that grey as transparent would leave the
    // background colour at this point.
    EXPECT_EQ(out.At(8, 24), Rgb(0xC0, 0xC0, 0xC0));
    // No frame size: nothing drawn.
    slider->m_bitmapWidth = 0;
    Picture none(16, 48, Rgb(0, 0, 99));
    slider->Paint(none.dc);
    EXPECT_EQ(none.At(8, 24), Rgb(0, 0, 99));
    // The bitmaps belong to the test, and single, declared after slider, is destroyed before it;
    // clearing the pointer keeps the slider from outliving its picture.
    slider->m_pPicture = nullptr;
}

}  // namespace
