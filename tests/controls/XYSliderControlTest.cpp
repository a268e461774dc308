// The XY slider: its record, where knobs sit, dragging them, several points through the
// element variable, and painting.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "controls/ControlColours.h"
#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTXYSliderControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Tests the XY slider, whose knobs each stand for one pair of values. A control with several
// points selects one by writing its number to the element variable and then reads or stores
// through its X and Y blocks. PointsCallback imitates that by keeping a separate value for each
// block and point, and TouchBasics switches touch editing on and off. Most geometry tests start
// from Pad, which is sized so that one step of value is one pixel of travel.
class TouchBasics : public VTBasics {
public:
    int MainTouchScreenEditing(int) override { return touch; }
    int touch = 0;
};

// Values per point: the element variable picks the point each block addresses.
class PointsCallback : public tvtest::RecordingCallback {
public:
    using RecordingCallback::RecordingCallback;
    void SetVVar(int n, int value) override
    {
        // Only the element variable moves the selection, but writes to any variable are counted,
        // so a test can show that none took place.
        if (n == var)
            point = value;
        ++selects;
    }
    // An entry that was never set is created as 0, so points start at 0 without any setup.
    int GetData(VTCommon* block) override { return table[{block, point}]; }
    void SetData(VTCommon* block, int value, bool) override { table[{block, point}] = value; }
    int GetDataBackup(VTCommon* block) override { return backup[{block, point}]; }
    // Names the point directly, so a test can set or read a value without moving the selection or
    // adding to the count.
    int& At(VTCommon* block, int n) { return table[{block, n}]; }
    std::map<std::pair<VTCommon*, int>, int> table, backup;
    int var = 7;
    int point = 0;
    int selects = 0;
};

class XYSliderControlTest : public tvtest::ControlFixture {
protected:
    // The basics must outlive the callback that points to them, so touchBasics is declared ahead
    // of points.
    XYSliderControlTest() { points = std::make_unique<PointsCallback>(&file, &touchBasics); }

    std::unique_ptr<VTXYSliderControl> Make(VTCallback* with = nullptr)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("XYSL"));
        return std::unique_ptr<VTXYSliderControl>(
            static_cast<VTXYSliderControl*>(info->m_factory(with ? *with : *points)));
    }
    // A pad whose edit area is 127 by 63 with the 16-pixel knob.
    std::unique_ptr<VTXYSliderControl> Pad()
    {
        auto xy = Make();
        xy->m_frameStyle = 1;  // 2 pixels
        // The 4 is the 2-pixel frame on both sides. Taking the frame and the knob from 147 leaves
        // 127 pixels of travel, and 63 from the height of 83, to match the ranges set below.
        xy->m_width = 127 + 4 + 16;
        xy->m_height = 63 + 4 + 16;
        xy->m_pX->m_max = 127;
        xy->m_pY->m_max = 63;
        return xy;
    }

    TouchBasics touchBasics;
    std::unique_ptr<PointsCallback> points;
};

TEST_F(XYSliderControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    for (int seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        auto xy = Make();
        xy->m_rounding = static_cast<BYTE>(seed & 1);
        xy->m_backgroundStyle = static_cast<BYTE>(seed % 3);
        xy->m_knobStyle = static_cast<BYTE>(seed % 5);
        xy->m_connectPoints = static_cast<BYTE>(seed >> 1 & 1);
        xy->m_transparentColor = 0x10305u * static_cast<unsigned>(seed);
        xy->m_transparentBkgnd = static_cast<BYTE>(seed >> 2 & 1);
        xy->m_transparentKnob = static_cast<BYTE>(seed >> 3 & 1);
        xy->m_popupStyle = static_cast<BYTE>(seed % 6);
        xy->m_tiling = static_cast<BYTE>(seed & 1);
        xy->m_popupId = 1000u * static_cast<unsigned>(seed);
        // Negative for all seeds but 0, down to -1463, so the sign has to survive as well.
        xy->m_popupOffset = -seed * 77;
        std::snprintf(xy->m_backgroundName, 256, "back%d.png", seed);
        // Up to 228 characters, within the 256 of the field. The name is kept only for knob style
        // 1: seed 6 has that style and gets its 72 characters back, while seed 7 has style 2 and
        // loads an empty name.
        std::snprintf(xy->m_knobName, 256, "%s", std::string(static_cast<size_t>(seed * 12), 'k').c_str());
        // The largest result is 19 * 13 = 247, which still fits a byte.
        xy->m_elementVar = static_cast<BYTE>(seed * 13);
        xy->m_points = static_cast<BYTE>(1 + seed);
        xy->m_knobWidth = static_cast<BYTE>(8 + seed);
        xy->m_knobHeight = static_cast<BYTE>(30 - seed);
        xy->m_displayNumbers = static_cast<BYTE>(seed >> 2 & 1);
        xy->m_hideGrid = static_cast<BYTE>(seed >> 1 & 1);
        xy->m_pX->m_max = seed * 3;
        xy->m_pY->m_min = -seed;
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*xy);
        EXPECT_EQ(bytes.size(), xy->SaveSize());
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
        EXPECT_EQ(loaded->m_pY->m_min, -seed);
        EXPECT_EQ(loaded->m_hideGrid, xy->m_hideGrid);
        // Only the names their styles use are kept.
        EXPECT_EQ(std::strlen(loaded->m_knobName) > 0, xy->m_knobStyle == 1 && seed > 0);
    }
}

TEST_F(XYSliderControlTest, OlderRecordsWithoutTheLastBytesKeepTheirDefaultsAndAnotherTagReadsNothing)
{
    auto xy = Make();
    xy->m_displayNumbers = 1;
    xy->m_hideGrid = 1;
    xy->m_points = 4;
    const std::vector<unsigned char> full = tvtest::SavedRecord(*xy);
    // The record ends with the display-numbers byte and then the hide-grid byte. Cutting one loses
    // only the grid setting, and cutting two loses both.
    for (int cut : {1, 2}) {
        std::vector<unsigned char> bytes(full.begin(), full.end() - cut);
        tvtest::SetRecordLength(bytes);
        auto loaded = Make();
        loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        // The point count lies before the cut, so it has to arrive in either case.
        EXPECT_EQ(loaded->m_points, 4);
        EXPECT_EQ(loaded->m_displayNumbers, cut == 1 ? 1 : 0);
        EXPECT_EQ(loaded->m_hideGrid, 0);
    }
    std::vector<unsigned char> other = full;
    other[0] = 'Q';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    // The record holds 4 points, so 1 shows that nothing was taken from it.
    EXPECT_EQ(untouched->m_points, 1);
    // Goes through every length with the stored length left as it was. Nothing is compared: Load
    // just has to cope with each one.
    for (size_t n = 0; n <= full.size(); ++n) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(n));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(XYSliderControlTest, KnobsSitByTheirValues)
{
    struct Case {
        int xMin, xMax, x, left;
    };
    // fw = 2; edit width 127.
    for (const Case& c : {Case{0, 127, 64, 66}, Case{0, 127, 0, 2}, Case{0, 127, 127, 129},
                          Case{5, 5, 5, 2}, Case{127, 0, 127, 2}, Case{127, 0, 0, 129}}) {
        auto xy = Pad();
        xy->m_pX->m_min = c.xMin;
        xy->m_pX->m_max = c.xMax;
        points->At(xy->m_pX, 0) = c.x;
        EXPECT_EQ(xy->GetLeftPos(0), c.left) << c.xMin << ".." << c.xMax << " at " << c.x;
    }
    auto xy = Pad();
    points->At(xy->m_pY, 0) = 63;
    EXPECT_EQ(xy->GetTopPos(0), 65) << "larger values lie lower";
    EXPECT_EQ(points->selects, 0) << "one point leaves the element variable alone";
}

TEST_F(XYSliderControlTest, DraggingAKnobSetsBothValuesAndAMissDragsNothing)
{
    auto xy = Pad();
    points->At(xy->m_pX, 0) = 64;  // knob at (66, 2)
    // Well away from the knob, so no drag starts and the move that follows must leave the value
    // alone.
    CPoint miss(20, 40);
    xy->LButtonDown(0, miss);
    EXPECT_EQ(xy->m_dragged, -1);
    CPoint move(100, 50);
    xy->MouseMove(0, move);
    EXPECT_EQ(points->At(xy->m_pX, 0), 64);
    // The distance from the knob's corner is kept during the drag, so the knob doesn't jump to the
    // pointer.
    CPoint grab(70, 5);  // 4, 3 inside the knob
    xy->LButtonDown(0, grab);
    EXPECT_EQ(xy->m_dragged, 0);
    // Less the 4, 3 of the grab, the knob's corner comes to 32, 31. In whole numbers 128 * 32 /
    // 127 is 32 and 64 * 31 / 63 is 31.
    CPoint to(4 + 32, 3 + 31);
    xy->MouseMove(0, to);
    EXPECT_EQ(points->At(xy->m_pX, 0), 128 * 32 / 127);
    EXPECT_EQ(points->At(xy->m_pY, 0), 64 * 31 / 63);
    xy->LButtonUp(0, to);
    EXPECT_EQ(xy->m_dragged, -1);
    CPoint shift(70, 5);
    xy->LButtonDown(0x10, shift);
    EXPECT_EQ(xy->m_dragged, -1) << "a Shift-click selects";
}

TEST_F(XYSliderControlTest, TouchEditingWidensTheKnobsHitArea)
{
    auto xy = Pad();  // knob at (2, 2), 16 by 16
    for (int touch : {0, 1}) {
        touchBasics.touch = touch;
        // The knob ends at x = 18, so this lies 7 pixels past it: a hit with touch editing and a
        // miss without. One pixel further, at 26, misses both ways.
        CPoint beside(2 + 16 + 7, 10);
        xy->LButtonDown(0, beside);
        EXPECT_EQ(xy->m_dragged, touch ? 0 : -1);
        // Ends a drag that may have begun, so the next press starts from -1.
        xy->LButtonUp(0, beside);
        CPoint far(2 + 16 + 8, 10);
        xy->LButtonDown(0, far);
        EXPECT_EQ(xy->m_dragged, -1);
        xy->LButtonUp(0, far);
    }
}

TEST_F(XYSliderControlTest, SeveralPointsAreAddressedThroughTheElementVariable)
{
    auto xy = Pad();
    xy->m_points = 3;
    xy->m_elementVar = static_cast<BYTE>(points->var);
    points->At(xy->m_pX, 2) = 127;
    // With the backup equal to the value, point 2 doesn't count as edited, and the later change to
    // point 1 is the only difference.
    points->backup[{xy->m_pX, 2}] = 127;
    EXPECT_EQ(xy->GetLeftPos(2), 129);
    EXPECT_EQ(xy->GetLeftPos(1), 2);
    EXPECT_FALSE(xy->isEdited());
    points->At(xy->m_pY, 1) = 9;
    EXPECT_TRUE(xy->isEdited()) << "point 1's Y differs from the backup";
    // Looking at the points moves the selection about, and activating has to bring it back to
    // point 0.
    xy->OnActivate();
    EXPECT_EQ(points->point, 0);
    // The popup is offered for a single point only.
    EXPECT_EQ(xy->ShowPopup(), 0);
    xy->m_points = 1;
    EXPECT_EQ(xy->ShowPopup(), 1);
}

TEST_F(XYSliderControlTest, HostNamesSayWhichAxis)
{
    auto xy = Make();
    xy->m_pX->m_vstId = 5;
    xy->m_pY->m_vstId = 6;
    std::strcpy(xy->m_name, "Filter");
    char out[256] = {};
    // The id decides the axis: 6 belongs to the Y block, so " Y" follows the control's name. An id
    // that belongs to neither block returns 0.
    EXPECT_EQ(xy->VstParameterName(6, out), 1);
    EXPECT_STREQ(out, "Filter Y");
    xy->m_name[0] = 0;
    EXPECT_EQ(xy->VstParameterName(5, out), 1);
    // Without a name the result is a single space, with no axis letter.
    EXPECT_STREQ(out, " ");
    EXPECT_EQ(xy->VstParameterName(7, out), 0);
}

TEST_F(XYSliderControlTest, ThePadShowsItsBackgroundGridAndKnobs)
{
    tvtest::PanelPicture picture(2 * 160, 90, Rgb(0, 0, 0));
    for (int style : {0, 2}) {
        auto xy = Pad();
        xy->m_knobStyle = static_cast<BYTE>(style);
        xy->m_points = 2;
        xy->m_connectPoints = 1;
        xy->m_displayNumbers = 1;
        xy->m_elementVar = static_cast<BYTE>(points->var);
        xy->m_pX->m_pens[0] = 1;  // A
        xy->m_pX->m_pens[1] = 3;  // B
        xy->m_pX->m_pens[2] = 5;  // C
        // Point 1 sits at both maximums, which puts its knob at 2 + 127 = 129 and 2 + 63 = 65, the
        // rectangle searched below. Point 0 stays at the upper left, at 2, 2.
        points->At(xy->m_pX, 1) = 127;
        points->At(xy->m_pY, 1) = 63;
        xy->MainThreadDiskLoadInit();
        tvtest::PanelPicture pad(xy->m_width, xy->m_height, Rgb(0, 0, 0));
        xy->PaintControl(pad.dc, pad.dc, xy->m_width, xy->m_height);
        const COLORREF b = SkinColour(nullptr, 3), c = SkinColour(nullptr, 5);
        const COLORREF a = SkinColour(nullptr, 1);
        SCOPED_TRACE(style);
        EXPECT_EQ(pad.At(40, 20), b) << "background";
        // The middle lines of the pad cross at 73, 41. Each is probed away from that crossing.
        EXPECT_EQ(pad.At(xy->m_width / 2, 5), c) << "grid across";
        EXPECT_EQ(pad.At(40, xy->m_height / 2), c) << "grid down";
        EXPECT_GT(pad.Near(a, 2, 2, 18, 18), 10) << "knob 0's outline";
        EXPECT_GT(pad.Near(a, 129, 65, 145, 81), 10) << "knob 1's outline";
        // Styles 0 and 2 land at x = 0 and 160, side by side.
        picture.Place(pad, style * 80, 2);
    }
    picture.Save("xy-slider.png");
}

}  // namespace
