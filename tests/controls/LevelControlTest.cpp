// The level control's "LEVL" record, its clicks to a place, and its bar: the pattern fill and a
// frame of a "Multi BMP" strip; sizes and ranges that leave nothing to divide draw nothing.
#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTLevelControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"

namespace {

using Picture = tvtest::PanelPicture;
using tvtest::Rgb;

using LevelControlTestBitmap = tvtest::PictureBitmap;

using tvtest::FramelessCallback;

// The control keeps its value in the callback it was made with, so a test must read and set values
// on that same object: callback for records and clicks, frameless for painting.
class LevelControlTest : public tvtest::ControlFixture {
protected:
    std::unique_ptr<VTLevelControl> Make(VTCallback& cb)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("LEVL"));
        return std::unique_ptr<VTLevelControl>(static_cast<VTLevelControl*>(info->m_factory(cb)));
    }
    static std::vector<unsigned char> Saved(VTControl& c)
    {
        std::vector<unsigned char> bytes(c.SaveSize());
        c.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
        return bytes;
    }
    FramelessCallback frameless{&file, &basics};
};

TEST_F(LevelControlTest, RecordsHoldOnlyWhatTheirOptionsUse)
{
    struct Case {
        const char* name;
        int background, foreground, bkTransparent, popupStyle;
        unsigned extra;  // beyond the 14 bytes and the popup group
    };
    // A name costs its 5 characters and a length byte, a transparent colour 4 bytes and the multi
    // BMP width 2. The multi BMP case therefore adds 1 + 5 + 2.
    const Case cases[] = {
        {"solid over skin: no names", 0, 2, 0, 0, 0},
        {"both pictures", 1, 1, 0, 1, 1 + 5 + 1 + 5},
        {"transparent colour", 0, 0, 1, 2, 4},
        {"multi BMP width", 0, 4, 0, 5, 1 + 5 + 2},
        {"LED picture, use RMB", 2, 3, 0, 4, 1 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = Make(*callback);
        level->m_background = static_cast<BYTE>(c.background);
        level->m_foreground = static_cast<BYTE>(c.foreground);
        level->m_bkTransparent = static_cast<BYTE>(c.bkTransparent);
        level->m_popupStyle = static_cast<BYTE>(c.popupStyle);
        // Both names are set in each case, so a record without them shows that the options left
        // them out.
        std::strcpy(level->m_bkName, "b.png");
        std::strcpy(level->m_fgName, "f.png");
        level->m_multiWidth = 12;
        level->m_popupOffset = -2;
        const std::vector<unsigned char> bytes = Saved(*level);
        // Styles 2 to 4 take 11 bytes, style 0 takes 7 and the others 3.
        const unsigned popup = c.popupStyle >= 2 && c.popupStyle <= 4 ? 11 : c.popupStyle == 0 ? 7 : 3;
        EXPECT_EQ(bytes.size(), level->VTControl::SaveSize() + level->m_pCommon->SaveSize() + 14 +
                                    popup + c.extra);
        auto loaded = Make(*callback);
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(Saved(*loaded), bytes);
    }
    // An old record ending after Tiling.
    auto full = Make(*callback);
    full->m_foreground = 4;
    full->m_popupStyle = 3;
    full->m_popupOffset = 9;
    full->m_multiWidth = 20;
    full->m_tiling = 1;
    std::vector<unsigned char> bytes = Saved(*full);
    bytes.resize(bytes.size() - 9 - 2);  // the popup group and the multibitmap width
    // The length field leaves out the 8 bytes of tag and length and has its highest byte first. It
    // is rewritten so that the shortened record is complete in itself.
    const unsigned length = static_cast<unsigned>(bytes.size()) - 8;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    auto old = Make(*callback);
    old->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(old->m_tiling, 1);
    EXPECT_EQ(old->m_popupStyle, 0);
    EXPECT_EQ(old->m_popupOffset, 0);
    // The default width, not the 20 of the full record: the bytes that held it are gone.
    EXPECT_EQ(old->m_multiWidth, 80);
    std::vector<unsigned char> other = Saved(*full);
    other[0] = 'X';
    auto untouched = Make(*callback);
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_foreground, 0);
    const std::vector<unsigned char> whole = Saved(*full);
    // The length field is left as it was, so these parts claim more than they hold. The loop
    // expects no values, just that Load copes with each cut.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        Make(*callback)->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(LevelControlTest, AClickSetsTheValueOfItsPlace)
{
    auto level = Make(*callback);
    level->m_width = 20;
    level->m_height = 100;
    struct Click {
        int y, value, reversed;
    };
    // y 0 is the top and stands for the maximum; places beyond an edge count as that edge. Halfway
    // down, 127 * 50 / 100 is 63 in whole numbers: 127 less 63 gives 64, and in the reversed range
    // 0 plus 63 gives 63.
    for (const Click& c : {Click{0, 127, 0}, Click{100, 0, 0}, Click{50, 64, 0}, Click{-30, 127, 0},
                           Click{130, 0, 0}, Click{0, 0, 1}, Click{100, 127, 1}, Click{50, 63, 1}}) {
        level->m_pCommon->m_min = c.reversed ? 127 : 0;
        level->m_pCommon->m_max = c.reversed ? 0 : 127;
        // 99 is not among the expected results, so a click that stored nothing would be noticed.
        callback->values[level->m_pCommon] = 99;
        level->NewLevel(5, c.y);
        EXPECT_EQ(callback->values[level->m_pCommon], c.value) << "y " << c.y << " reversed " << c.reversed;
    }
    // A block spanning every int a template's record can give.
    level->m_pCommon->m_min = INT_MIN;
    level->m_pCommon->m_max = INT_MAX;
    for (const Click& c : {Click{0, INT_MAX, 0}, Click{100, INT_MIN, 0}, Click{50, 0, 0}}) {
        level->NewLevel(5, c.y);
        EXPECT_EQ(callback->values[level->m_pCommon], c.value) << "the whole int range, y " << c.y;
    }
    level->m_direction = 1;
    level->m_pCommon->m_min = 0;
    level->m_pCommon->m_max = 127;
    // In this direction x decides and y 0 has no effect: 10 * 127 / 20 is 63.
    level->NewLevel(10, 0);
    EXPECT_EQ(callback->values[level->m_pCommon], 63) << "left/right: 10 of 20";
    // With no width there is nothing to divide the position by, so the old value must stay.
    level->m_width = 0;
    callback->values[level->m_pCommon] = 5;
    CPoint at(3, 3);
    level->LButtonDown(0, at);
    EXPECT_EQ(callback->values[level->m_pCommon], 5) << "no width: clicks are ignored";
}

TEST_F(LevelControlTest, TheBarFillsFromTheBottomAndMultiBmpShowsTheValuesFrame)
{
    auto level = Make(frameless);
    level->m_width = 20;
    level->m_height = 100;
    level->m_foreground = 2;
    level->m_background = 2;
    level->m_displayPattern = 1;  // solid A Pen
    // 64 of 127 fills about the lower half of the 100 rows, so y 90 lies inside the bar and y 20
    // well above it.
    frameless.values[level->m_pCommon] = 64;  // edited: C Pen, stock colour 2
    Picture bar(20, 100, Rgb(0, 0, 0));
    level->Paint(bar.dc);
    EXPECT_EQ(bar.At(10, 90), Rgb(0xFF, 0xC8, 0x40)) << "the bar at the bottom";
    EXPECT_NE(bar.At(10, 20), Rgb(0xFF, 0xC8, 0x40)) << "above the bar: the background";

    // A strip of ten 8-pixel frames side by side, frame k in shade 20 k.
    Picture strip(80, 10, 0);
    for (int k = 0; k < 10; ++k) {
        CBrush shade(Rgb(20 * k, 0, 0));
        const CRect frame(8 * k, 0, 8 * k + 8, 10);
        strip.dc.FillRect(&frame, &shade);
    }
    LevelControlTestBitmap frames(strip);
    level->m_foreground = 4;
    level->m_background = 3;
    // 80 / 8 gives ten frames, and the range 0 to 9 set below gives each of them one value.
    level->m_multiWidth = 8;
    level->m_pFg = &frames;
    level->m_pCommon->m_max = 9;
    for (int k : {0, 4, 9}) {
        frameless.values[level->m_pCommon] = k;
        // The strip has no blue in it, so this blue ground tells a drawn frame from an untouched
        // panel, even for frame 0, which is black.
        Picture one(20, 100, Rgb(0, 0, 99));
        level->Paint(one.dc);
        EXPECT_EQ(one.At(10, 50), Rgb(20 * k, 0, 0)) << "value " << k;
    }
    // Minimum and maximum are now both 0, which leaves no distance to scale the value by.
    level->m_pCommon->m_max = 0;
    Picture single(20, 100, Rgb(0, 0, 99));
    level->Paint(single.dc);
    EXPECT_EQ(single.At(10, 50), Rgb(0, 0, 99)) << "a one-value range draws nothing";
    // frames was declared after level and is destroyed before it, so the control must not keep the
    // pointer.
    level->m_pFg = nullptr;
}

}  // namespace
