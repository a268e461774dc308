// The range control's "RANG" record, the places of its two ends, grid snapping, the three
// editing styles and its painting between the ends.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTRangeControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;
using tvtest::SavedRecord;

class RangeControlTest : public tvtest::ControlFixture {
protected:
    std::unique_ptr<VTRangeControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("RANG"));
        auto range = std::unique_ptr<VTRangeControl>(
            static_cast<VTRangeControl*>(info->m_factory(*callback)));
        range->m_width = 130;
        range->m_height = 20;
        range->m_frameStyle = 5;  // a one-pixel frame
        return range;
    }
    int& Low(VTRangeControl& r) { return callback->values[r.m_pLow]; }
    int& High(VTRangeControl& r) { return callback->values[r.m_pHigh]; }
};

TEST_F(RangeControlTest, RecordsRoundTripAndOlderRecordsKeepTheDefaults)
{
    struct Case {
        const char* name;
        int bkStyle, fgStyle;
        unsigned names;  // bytes of the stored picture names with their length bytes
    };
    const Case cases[] = {
        {"solid: only the edge names", 0, 0, 2 + 6 + 6},
        {"background picture", 1, 3, 6 + 2 + 6 + 6},
        {"moving foreground", 2, 1, 6 + 2 + 6 + 6},
        {"LED foreground and background", 1, 4, 4 * 6 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto range = Make();
        range->m_bkStyle = static_cast<BYTE>(c.bkStyle);
        range->m_fgStyle = static_cast<BYTE>(c.fgStyle);
        for (char* name : {range->m_bkName, range->m_fgName, range->m_leftName, range->m_rightName})
            std::strcpy(name, "p.png");
        range->m_grid = 4;
        range->m_popupOffset = -3;
        range->m_direction = 1;
        range->m_pHigh->m_max = 99;
        const std::vector<unsigned char> bytes = SavedRecord(*range);
        const unsigned stored = (c.bkStyle == 1 ? 6 : 0) + (c.fgStyle % 3 != 0 ? 6 : 0) + 12;
        EXPECT_EQ(bytes.size(), range->VTControl::SaveSize() + range->m_pLow->SaveSize() +
                                    range->m_pHigh->SaveSize() + 23 + stored + 2 + 8);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(loaded->m_pHigh->m_max, 99);
        EXPECT_EQ(SavedRecord(*loaded), bytes);
    }

    // Records ending before the direction and before the grab size.
    auto full = Make();
    full->m_direction = 1;
    full->m_grabSize = 3;
    full->m_grid = 7;
    for (unsigned cut : {1u, 2u}) {
        std::vector<unsigned char> bytes = SavedRecord(*full);
        bytes.resize(bytes.size() - cut);
        tvtest::SetRecordLength(bytes);
        auto old = Make();
        old->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(old->m_grid, 7u);
        EXPECT_EQ(old->m_direction, 0) << "cut " << cut;
        EXPECT_EQ(old->m_grabSize, cut == 1 ? 3 : 8) << "cut " << cut;
    }
    std::vector<unsigned char> other = SavedRecord(*full);
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_grid, 1u);
    EXPECT_EQ(untouched->m_direction, 0);
    // Every cut of a record loads only what it holds.
    const std::vector<unsigned char> whole = SavedRecord(*full);
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(RangeControlTest, EndsSitAtTheirValuesCellsAndSnapToTheGrid)
{
    auto range = Make();
    Low(*range) = 0;
    High(*range) = 127;
    EXPECT_EQ(range->GetLeftPos(130), 1);
    EXPECT_EQ(range->GetRightPos(130), 129);

    range->m_grid = 12;
    std::vector<int> lows, highs;
    for (int x = 0; x < 130; ++x) {
        lows.push_back(range->CalcValue(range->m_pLow, CPoint(x, 5), false));
        highs.push_back(range->CalcValue(range->m_pHigh, CPoint(x, 5), true));
    }
    for (int v : lows)
        EXPECT_TRUE(v % 12 == 0 && v >= 0 && v <= 108) << v;
    for (int v : highs)
        EXPECT_TRUE(v % 12 == 11 && v >= 11 && v <= 119) << v;
    EXPECT_EQ(lows.front(), 0);
    EXPECT_EQ(lows.back(), 108);
    EXPECT_EQ(highs.front(), 11);
    EXPECT_EQ(highs.back(), 119) << "past 119 the next step falls back by one grid";

    range->m_grid = 1000;  // acts as half the range: 64
    EXPECT_EQ(range->CalcValue(range->m_pLow, CPoint(129, 5), false), 64);
    EXPECT_EQ(range->CalcValue(range->m_pHigh, CPoint(0, 5), true), 63);
    range->m_pLow->m_max = 0;  // one value: no snapping
    EXPECT_EQ(range->CalcValue(range->m_pLow, CPoint(129, 5), false), 1);
}

TEST_F(RangeControlTest, TheEditingStylesMoveTheEndsOrTheWholeRange)
{
    auto range = Make();
    range->m_width = 129;  // one value a pixel: x 64 is value 63.5 away from both ends
    CPoint half(64, 5);
    // Smart select: nearer the low end moves it; exactly half-way moves the high end.
    range->m_editStyle = 2;
    Low(*range) = 0;
    High(*range) = 128;
    range->m_pHigh->m_max = 128;
    range->m_pLow->m_max = 128;
    range->LButtonDown(0, half);
    EXPECT_EQ(Low(*range), 0);
    EXPECT_EQ(High(*range), 64);
    CPoint nearLow(10, 5);
    range->MouseMove(0, nearLow);
    EXPECT_EQ(Low(*range), 10);
    range->LButtonUp(0, nearLow);

    // Edge click: the left button sets the low end, the right the high end; with the command
    // key the middle moves the whole range, stopping at the high binding's Max Value.
    range = Make();
    range->m_editStyle = 0;
    Low(*range) = 20;
    High(*range) = 40;
    CPoint at(100, 5);
    range->RButtonDown(0, at);
    EXPECT_EQ(High(*range), 98) << "x 100 is in cell 99; the high end is its near side";
    range->RButtonUp(0, at);
    CPoint middle(60, 5);  // inside the range, away from its ends
    range->LButtonDown(0x01, middle);
    EXPECT_EQ(range->m_grab, 2);
    CPoint moved(70, 5);
    range->MouseMove(0x01, moved);
    EXPECT_EQ(High(*range) - Low(*range), 78) << "the range keeps its width";
    const int lowBefore = Low(*range);
    CPoint far(129, 5);
    range->MouseMove(0x01, far);
    EXPECT_EQ(Low(*range), lowBefore) << "the high end would pass Max Value";
    range->LButtonUp(0, far);
    // A range over every int has no room to move.
    for (VTCommon* end : {range->m_pLow, range->m_pHigh}) {
        end->m_min = INT_MIN;
        end->m_max = INT_MAX;
    }
    Low(*range) = INT_MIN;
    High(*range) = INT_MAX;
    range->LButtonDown(0x01, middle);
    EXPECT_EQ(range->m_grab, 2);
    range->MouseMove(0x01, moved);
    EXPECT_EQ(Low(*range), INT_MIN);
    EXPECT_EQ(High(*range), INT_MAX);
    range->LButtonUp(0, moved);

    // Click and drag: a click left of the range lowers the low end by one grid step.
    range = Make();
    range->m_editStyle = 1;
    range->m_grid = 4;
    Low(*range) = 60;
    High(*range) = 80;
    CPoint left(5, 5);
    range->LButtonDown(0, left);
    EXPECT_EQ(range->m_grab, 0);
    EXPECT_EQ(Low(*range), 56);
    range->LButtonUp(0, left);
    // Grabbing the high end keeps the distance from the click to it.
    const int right = range->GetRightPos(130);
    CPoint grab(right - 2, 5);
    range->LButtonDown(0, grab);
    EXPECT_EQ(range->m_grab, 3);
    EXPECT_EQ(range->m_grabOffset, 2);
}

TEST_F(RangeControlTest, VerticalRangesHaveTheHighEndOnTopAndNamesWithoutSpace)
{
    auto range = Make();
    range->m_direction = 1;
    range->m_width = 20;
    range->m_height = 130;
    Low(*range) = 0;
    High(*range) = 127;
    EXPECT_EQ(range->GetLeftPos(0), 128);
    EXPECT_EQ(range->GetRightPos(0), 1);
    EXPECT_EQ(range->CalcValue(range->m_pHigh, CPoint(5, 0), true), 127);

    char name[256];
    range->m_pLow->m_vstId = 4;
    range->m_pHigh->m_vstId = 5;
    EXPECT_EQ(range->VstParameterName(5, name), 1);
    EXPECT_STREQ(name, " ");
    std::strcpy(range->m_name, "Zone");
    struct NameCase {
        int direction;
        unsigned long id;
        const char* name;
    };
    for (const NameCase& c : {NameCase{1, 4, "ZoneBottom"}, NameCase{1, 5, "ZoneTop"},
                              NameCase{0, 4, "Zone Left"}, NameCase{0, 5, "Zone Right"}}) {
        range->m_direction = static_cast<BYTE>(c.direction);
        range->VstParameterName(c.id, name);
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_EQ(range->VstParameterName(9, name), 0);
}

TEST_F(RangeControlTest, OnlyThePartBetweenTheEndsIsFilled)
{
    auto range = Make();
    range->m_frameStyle = 0;
    range->m_width = 128;
    Low(*range) = 32;
    High(*range) = 63;
    range->m_pLow->m_pens[0] = 2;  // A Pen
    range->m_pLow->m_pens[1] = 0;  // B Pen
    tvtest::PanelPicture picture(128, 20, Rgb(0, 0, 99));
    range->Paint(picture.dc);
    picture.Save("range-control.png");
    const COLORREF fill = picture.At(48, 10);
    const COLORREF back = picture.At(10, 10);
    EXPECT_NE(fill, back);
    EXPECT_EQ(picture.At(33, 10), fill);
    EXPECT_EQ(picture.At(62, 10), fill);
    EXPECT_EQ(picture.At(31, 10), back);
    EXPECT_EQ(picture.At(65, 10), back);
    // "Background" style leaves the panel behind showing.
    range->m_bkStyle = 2;
    tvtest::PanelPicture behind(128, 20, Rgb(0, 0, 99));
    range->Paint(behind.dc);
    EXPECT_EQ(behind.At(10, 10), Rgb(0, 0, 99));
}

}  // namespace
