// The graphic slider: its record, the knob's place, presses, drags and the lock preference,
// the right button by pop-up style, and painting the track parts and the knob.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTSliderGraphicControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Makes graphic sliders through the control registry and drives them by calling their mouse
// handlers and Paint directly. A press beside the knob either steps the value or sets it from the
// pointer, depending on the lock preference that LockBasics supplies, and the result lands in
// sliders.values under the slider's common block. The fixture holds one callback and one
// preference for the whole test, so a test sets the value, range and preference before the press
// that depends on them. Painting is checked pixel by pixel at places worked out from KnobOffset.
struct LockBasics : VTBasics {
    int MainLockToMouse(int) override { return lock; }
    int MainTouchScreenEditing(int) override { return 0; }
    // At 1 a press beside the knob steps by one, even if the slider's own flag says otherwise. The
    // expected 63 and 65 in the press table rest on this starting value.
    int lock = 1;
};

// Counts requests for the typed entry and the menu instead of opening anything, so a right click
// can be told apart by which counter moved.
struct SliderCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    void CreateTextEditWindow(VTControl*, int, bool) override { ++typedEntries; }
    void RightClickMenuPopup(VTControl*) override { ++menus; }
    int typedEntries = 0;
    int menus = 0;
};

class SliderGraphicControlTest : public tvtest::ControlFixture {
protected:
    // The callback receives the address of lock, so a test can change the preference after
    // construction. lock is declared before sliders and is therefore built first and destroyed
    // last.
    SliderGraphicControlTest() : sliders(&file, &lock) {}
    std::unique_ptr<VTSliderGraphicControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("SLDG"));
        // The downcast relies on the tag SLDG selecting this control's factory. The factory hands
        // back a raw pointer, which the unique_ptr takes over.
        auto slider = std::unique_ptr<VTSliderGraphicControl>(
            static_cast<VTSliderGraphicControl*>(info->m_factory(sliders)));
        // With the 7 pixel knob this height leaves 135 - 7 = 128 pixels of travel for the values 0
        // to 127.
        slider->m_width = 20;
        slider->m_height = 135;
        slider->m_pCommon->m_max = 127;
        return slider;
    }
    LockBasics lock;
    SliderCallback sliders;
};

TEST_F(SliderGraphicControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    for (int seed = 0; seed < 36; ++seed) {
        SCOPED_TRACE(seed);
        auto slider = Make();
        // The fields take different bits and remainders of the seed, so their combinations vary.
        // Seed 29 gives direction 1, upper style 2, upper transparent 0, lower style 0, lower
        // transparent 1, knob style 1 and knob transparent 1.
        slider->m_direction = static_cast<BYTE>(seed & 1);
        slider->m_upperStyle = static_cast<BYTE>(seed % 3);
        slider->m_upperTransparent = static_cast<BYTE>(seed >> 1 & 1);
        slider->m_lowerStyle = static_cast<BYTE>((seed / 3) % 3);
        slider->m_lowerTransparent = static_cast<BYTE>(seed >> 2 & 1);
        slider->m_knobStyle = static_cast<BYTE>(seed >> 3 & 1);
        slider->m_knobTransparent = static_cast<BYTE>(seed >> 4 & 1);
        slider->m_rounding = static_cast<BYTE>(seed >> 1 & 1);
        slider->m_tiling = static_cast<BYTE>(seed % 3);
        std::snprintf(slider->m_upperName, 256, "up%d.png", seed);
        std::snprintf(slider->m_lowerName, 256, "%s", seed % 4 ? "low.png" : "");
        std::snprintf(slider->m_knobName, 256, "knob%d.png", seed * 7);
        slider->m_transparentColor = 0x20304u * static_cast<unsigned>(seed);
        slider->m_popupStyle = static_cast<BYTE>(seed % 6);
        slider->m_popupId = static_cast<DWORD>(seed * 1000);
        // Runs from 0 down to -105, so the sign of the offset has to survive the record as well.
        slider->m_popupOffset = -seed * 3;
        slider->m_embedNumber = static_cast<BYTE>(seed >> 2 & 1);
        slider->m_fontSelect = static_cast<BYTE>(seed % 8);
        slider->m_lockToMouse = static_cast<BYTE>(seed >> 3 & 1);
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*slider);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
    }
}

TEST_F(SliderGraphicControlTest, ARecordEndingAfterTilingKeepsThePopupDefaults)
{
    auto slider = Make();
    slider->m_tiling = 2;
    slider->m_popupStyle = 3;
    slider->m_embedNumber = 1;
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*slider);
    // Cuts the fields behind tiling: one byte of popup style, eight for the id and the offset, and
    // three single bytes. The length in the record must then be set again to agree with the
    // shorter data.
    bytes.resize(bytes.size() - (1 + 8 + 3));
    tvtest::SetRecordLength(bytes);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded->m_tiling, 2);
    // The saved slider held 3 here and 1 in the embed flag, so 1 and 0 can only be the defaults.
    EXPECT_EQ(loaded->m_popupStyle, 1);
    EXPECT_EQ(loaded->m_embedNumber, 0);

    std::vector<unsigned char> other = tvtest::SavedRecord(*slider);
    other[0] = 's';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_tiling, 0);
    std::vector<unsigned char> full = tvtest::SavedRecord(*slider);
    // Feeds each prefix, from no bytes to the whole record, without correcting the stored length,
    // so the loader must go by the size it is given. There is no expectation; returning normally
    // is the test.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(SliderGraphicControlTest, TheKnobSitsByTheValueAndPressesBesideItStep)
{
    auto slider = Make();
    slider->m_knobStyle = 1;
    EXPECT_EQ(slider->KnobSize(nullptr), 7);
    slider->m_embedNumber = 1;
    EXPECT_EQ(slider->KnobSize(nullptr), 18) << "room for the number";
    slider->m_embedNumber = 0;
    sliders.values[slider->m_pCommon] = 127;
    EXPECT_EQ(slider->KnobOffset(7), 0) << "the maximum at the top";
    sliders.values[slider->m_pCommon] = 0;
    EXPECT_EQ(slider->KnobOffset(7), 135 - 7);

    struct Press {
        bool reversed;
        int y, before, after;
    };
    // The knob of value 64 lies at (127 - 64) * 128 / 127 = 63..69.
    for (const Press& p : {Press{false, 10, 64, 65}, Press{false, 120, 64, 63},
                           Press{true, 10, 64, 63}, Press{true, 120, 64, 65}}) {
        SCOPED_TRACE(testing::Message() << p.reversed << " y " << p.y);
        // Swapping the ends puts 0 at the top, so a press above the knob lowers 64 to 63. The knob
        // then starts at about 64 * 128 / 127 = 64, which still leaves y 10 above it and y 120
        // below.
        slider->m_pCommon->m_min = p.reversed ? 127 : 0;
        slider->m_pCommon->m_max = p.reversed ? 0 : 127;
        sliders.values[slider->m_pCommon] = p.before;
        CPoint at(5, p.y);
        slider->LButtonDown(0, at);
        slider->LButtonUp(0, at);
        EXPECT_EQ(sliders.values[slider->m_pCommon], p.after);
    }
    // A press on the knob drags it, keeping the grip point.
    slider->m_pCommon->m_min = 0;
    slider->m_pCommon->m_max = 127;
    sliders.values[slider->m_pCommon] = 64;
    // The knob's top is 63, so the grip is at y 66, three pixels into the knob. Moving to y 3
    // keeps those three pixels and brings the top to 0, the place of 127.
    const int top = slider->KnobOffset(7);
    CPoint grip(5, top + 3);
    slider->LButtonDown(0, grip);
    CPoint up(5, 3);
    slider->MouseMove(1, up);
    EXPECT_EQ(sliders.values[slider->m_pCommon], 127);
    slider->LButtonUp(0, up);
    // A block spanning every int: 0 sits in the middle and a press above it steps up.
    slider->m_pCommon->m_min = INT_MIN;
    slider->m_pCommon->m_max = INT_MAX;
    sliders.values[slider->m_pCommon] = 0;
    // (INT_MAX - 0) * 128 / (2^32 - 1) is just under 64 and truncates to 63. Neither the span nor
    // the product fits in 32 signed bits, so the calculation needs a wider type.
    EXPECT_EQ(slider->KnobOffset(7), 63);
    CPoint above(5, 10);
    slider->LButtonDown(0, above);
    slider->LButtonUp(0, above);
    EXPECT_EQ(sliders.values[slider->m_pCommon], 1);
}

TEST_F(SliderGraphicControlTest, TheLockPreferenceDecidesWhetherAPressSetsTheValue)
{
    struct Case {
        int preference, own, after;
    };
    // Preference 0 sets the value from the pointer and 1 steps, both against the slider's own
    // flag; 2 leaves the choice to that flag. From 64, a press near the top gives 127 when it sets
    // and 65 when it steps.
    for (const Case& c : {Case{0, 0, 127}, Case{1, 1, 65}, Case{2, 1, 127}, Case{2, 0, 65}}) {
        SCOPED_TRACE(testing::Message() << c.preference << "/" << c.own);
        lock.lock = c.preference;
        auto slider = Make();
        slider->m_knobStyle = 1;
        slider->m_lockToMouse = static_cast<BYTE>(c.own);
        sliders.values[slider->m_pCommon] = 64;
        CPoint at(5, 1);
        slider->LButtonDown(0, at);
        slider->LButtonUp(0, at);
        EXPECT_EQ(sliders.values[slider->m_pCommon], c.after);
    }
}

TEST_F(SliderGraphicControlTest, TheRightButtonFollowsThePopupStyle)
{
    auto slider = Make();
    slider->m_pCommon->m_default = 40;
    sliders.values[slider->m_pCommon] = 90;
    CPoint at(5, 5);
    slider->m_popupStyle = 5;
    slider->RButtonDown(0, at);
    EXPECT_EQ(sliders.values[slider->m_pCommon], 90);
    // Both counters only go up, so a sum of zero proves that neither request was made.
    EXPECT_EQ(sliders.menus + sliders.typedEntries, 0);
    slider->m_popupStyle = 2;
    slider->RButtonDown(0, at);
    EXPECT_EQ(sliders.menus, 1);
    slider->m_popupStyle = 0;
    slider->RButtonDown(0, at);
    EXPECT_EQ(sliders.typedEntries, 1);
    slider->m_popupStyle = 4;
    slider->RButtonDown(0, at);
    EXPECT_EQ(sliders.values[slider->m_pCommon], 40) << "the default";
    slider->m_popupOffset = -64;
    // The offset is what the display adds to the value, so typing takes it away again: -4 - (-64)
    // = 60.
    slider->SetText("-4");
    EXPECT_EQ(sliders.values[slider->m_pCommon], 60) << "typed values lose the offset";
    // Moves the value away from the default first, or the double click could pass by doing
    // nothing.
    sliders.values[slider->m_pCommon] = 3;
    slider->LButtonDblClk(0, at);
    EXPECT_EQ(sliders.values[slider->m_pCommon], 40);
}

TEST_F(SliderGraphicControlTest, SolidPartsAndTheBevelledKnobPaintAtTheirPlaces)
{
    tvtest::PanelPicture panel(3 * 30 + 130, 140, Rgb(0x70, 0x70, 0x70));
    const COLORREF pen6 = 0x0000C0, pen8 = 0xC00000;
    int x = 3;
    // These values put the knob's top at 0, 63 and 128. At 0 there is no upper part and at 128 the
    // knob ends at 135, leaving no lower part, hence the two guards below.
    for (int value : {127, 64, 0}) {
        auto slider = Make();
        slider->m_upperStyle = slider->m_lowerStyle = 1;
        slider->m_knobStyle = 1;
        slider->m_pCommon->m_pens[1] = slider->m_pCommon->m_pens[3] = 8;
        sliders.values[slider->m_pCommon] = value;
        tvtest::PanelPicture one(20, 135, Rgb(0x70, 0x70, 0x70));
        slider->Paint(one.dc);
        const int k = slider->KnobOffset(7);
        if (k > 0) {
            EXPECT_EQ(one.At(10, k / 2), pen8) << "the upper part in pen B";
        }
        if (k + 7 < 135) {
            EXPECT_EQ(one.At(10, (k + 7 + 135) / 2), pen6) << "the lower part in pen A or C";
        }
        EXPECT_EQ(one.At(0, k), Rgb(255, 255, 255)) << "the knob's light edge, value " << value;
        EXPECT_EQ(one.At(10, k + 3), COLORREF(0)) << "the knob's face";
        panel.Place(one, x, 3);
        x += 30;
    }
    auto across = Make();
    across->m_direction = 1;
    across->m_width = 120;
    across->m_height = 20;
    across->m_upperStyle = across->m_lowerStyle = 1;
    across->m_knobStyle = 1;
    across->m_pCommon->m_pens[1] = across->m_pCommon->m_pens[3] = 8;
    sliders.values[across->m_pCommon] = 100;
    tvtest::PanelPicture one(120, 20, Rgb(0x70, 0x70, 0x70));
    across->Paint(one.dc);
    const int k = across->KnobOffset(9);
    // Across, the offset grows with the value instead of shrinking: 100 * 111 / 127 = 87. The left
    // part is then probed at x 43 and the right part at x 101, beyond the 9 pixel knob.
    EXPECT_EQ(k, 100 * (120 - 9) / 127);
    EXPECT_EQ(one.At(k / 2, 10), pen8) << "the left part in pen B";
    EXPECT_EQ(one.At(k + 9 + 5, 10), pen6) << "the right part in pen A";
    panel.Place(one, x, 3);
    panel.Save("graphic-slider.png");
}

}  // namespace
