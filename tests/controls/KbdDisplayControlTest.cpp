// The keyboard display: its "KBDD" record, points to notes with the black-key zones, what a
// gesture reports, and the keys drawn down.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTKbdDisplayControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"
#include "tests/controls/helpers/RunCallback.h"

namespace {

using tvtest::Rgb;
using tvtest::SavedRecord;

// Reports as (note, code); the key state of a note is 1 when it is in `down`.
struct ReportCallback : tvtest::RunCallback {
    using RunCallback::RunCallback;
    std::vector<std::pair<int, int>> reports;
    std::vector<int> down;
    // The control tells which note it means by writing it to a variable before it reports; the
    // value itself is only the code of the event. Reading the variable here pairs the two.
    void SetData(VTCommon* block, int value, bool) override
    {
        reports.emplace_back(vvars[7], value);
    }
    // Painting asks for key states the same way, with the note already in the variable.
    int GetData(VTCommon*) override
    {
        return std::find(down.begin(), down.end(), vvars[7]) != down.end() ? 1 : 0;
    }
};

class KbdDisplayControlTest : public tvtest::ControlFixture {
protected:
    std::unique_ptr<VTKbdDisplayControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("KBDD"));
        std::unique_ptr<VTKbdDisplayControl> kbd(
            static_cast<VTKbdDisplayControl*>(info->m_factory(report)));
        // Must match the index that the callback reads, or each report would be paired with the
        // wrong variable.
        kbd->m_vvar = 7;
        // From a C, 36 being a multiple of 12, over five octaves to the C at 96, both ends
        // included.
        kbd->m_pCommon->m_min = 36;
        kbd->m_pCommon->m_max = 96;
        return kbd;
    }
    ReportCallback report{&file, &basics};
};

TEST_F(KbdDisplayControlTest, RecordsRoundTripAndOlderOnesLackTheRightButtonFlags)
{
    auto kbd = Make();
    for (int i = 0; i < kKbdPictures; ++i)
        std::snprintf(kbd->m_names[i], 256, "octave%d.png", i);
    kbd->m_noteOffset = 5;
    kbd->m_reportDrag = 1;
    // Two different bytes, so a swapped or half-read WORD would be noticed.
    kbd->m_vvar = 0x0203;
    kbd->m_lowerOctaves = 2;
    kbd->m_cleanRightEdge = 1;
    kbd->m_reportRightDown = 1;
    kbd->m_reportRightUp = 1;
    const std::vector<unsigned char> bytes = SavedRecord(*kbd);
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(SavedRecord(*loaded), bytes);

    // The two right-button flags are the last two bytes, one each. Both were set to 1, so reading
    // 0 shows that a shorter record leaves them at their default.
    std::vector<unsigned char> old(bytes.begin(), bytes.end() - 2);  // ends after clean right edge
    tvtest::SetRecordLength(old);
    auto older = Make();
    older->Load(old.data(), static_cast<unsigned>(old.size()));
    EXPECT_EQ(older->m_cleanRightEdge, 1);
    EXPECT_EQ(older->m_vvar, 0x0203);
    EXPECT_EQ(older->m_reportRightDown, 0);
    EXPECT_EQ(older->m_reportRightUp, 0);

    std::vector<unsigned char> other = bytes;
    other[1] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_STREQ(untouched->m_names[0], "");
}

TEST_F(KbdDisplayControlTest, PointsMapToWhiteAndBlackKeys)
{
    // A note of -1 stands for a point that must report nothing.
    struct Case {
        int x, y, note;
    };
    // Plain geometry: 84-pixel octaves, 12-pixel keys 24 high, black zone above y 14.
    const Case cases[] = {
        {5, 20, 36},  {30, 20, 40}, {10, 5, 37},  {14, 5, 37}, {18, 5, 38},
        {34, 5, 40},  {26, 5, 39},  {38, 5, 41},  {90, 20, 48}, {83, 5, 47},
        {-1, 5, -1},  {5, 24, -1},  {5, -1, -1},  {900, 5, -1},
    };
    // In the upper zone, x 10 and 14 both hit C sharp, which straddles the border of C and D at
    // 12, and 26 hits D sharp near the border at 24. E and F meet at 36 with no black key between,
    // so 34 and 38 give 40 and 41. The point x 90 is 6 pixels into the second octave, hence 48.
    // Height 24 is already outside, and x 900 lies beyond the key for 96.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // A new keyboard for each point, so no earlier key can affect what is reported.
        auto kbd = Make();
        report.reports.clear();
        kbd->CntrlPlayNote(c.x, c.y, 0);
        if (c.note < 0)
            EXPECT_TRUE(report.reports.empty());
        else
            EXPECT_EQ(report.reports, (std::vector<std::pair<int, int>>{{c.note, 0}}));
    }
    // A display offset of 2 starts the picture at D for a range from C.
    auto shifted = Make();
    shifted->m_noteOffset = 2;
    EXPECT_EQ(shifted->CalcPixelOffset(), 1);
    report.reports.clear();
    // The leftmost key is pictured as D, 36 + 2 = 38, and the offset is taken off again for the
    // report, 38 - 2 = 36.
    shifted->CntrlPlayNote(5, 20, 0);
    EXPECT_EQ(report.reports, (std::vector<std::pair<int, int>>{{36, 0}}));
}

TEST_F(KbdDisplayControlTest, ARangeAtTheEndsOfIntPlaysOnlyItsOwnNotesAndPaints)
{
    // A record may give the range any ends: the keys still map to MIDI notes, and those outside
    // the range play nothing.
    struct Case {
        int min, max;
        bool plays;
    };
    // The first range contains every MIDI note, the second only negative numbers, and the third
    // has its ends reversed and so contains none.
    for (const Case& c :
         {Case{INT_MIN, INT_MAX, true}, Case{INT_MIN, -1, false}, Case{INT_MAX, INT_MIN, false}}) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        auto kbd = Make();
        kbd->m_pCommon->m_min = c.min;
        kbd->m_pCommon->m_max = c.max;
        // Simply adding this to INT_MIN would overflow an int, so the offset must not be applied
        // to the ends of the range unguarded.
        kbd->m_noteOffset = -3;
        kbd->m_width = 84;
        kbd->m_height = 24;
        report.reports.clear();
        // A held key makes the paint step go through the range check too. Painting runs in all
        // three cases and only has to return.
        report.down = {36};
        kbd->CntrlPlayNote(5, 20, 0);
        tvtest::PanelPicture out(84, 24, 0);
        kbd->PaintControl(out.dc, out.dc, 84, 24);
        if (!c.plays) {
            EXPECT_TRUE(report.reports.empty());
            continue;
        }
        ASSERT_EQ(report.reports.size(), 1u);
        EXPECT_GE(report.reports[0].first, 0);
        // With the offset -3, the largest byte gives 255 - (-3) = 258.
        EXPECT_LE(report.reports[0].first, 255 + 3) << "a byte less the offset";
    }
}

TEST_F(KbdDisplayControlTest, AGestureReportsEachKeyOnceWithItsCode)
{
    using Reports = std::vector<std::pair<int, int>>;
    auto kbd = Make();
    // C, D twice and E: white keys are 12 pixels wide, so 18 and 20 both fall on D, which covers
    // 12 to 23.
    CPoint c(5, 20), d(18, 20), d2(20, 20), e(30, 20);
    kbd->LButtonDown(0, c);
    kbd->MouseMove(1, c);
    kbd->LButtonUp(0, c);
    EXPECT_EQ(report.reports, (Reports{{36, 0}})) << "without report flags only the press";

    report.reports.clear();
    kbd->m_reportDrag = 1;
    kbd->m_reportLeftUp = 1;
    kbd->LButtonDown(0, c);
    for (CPoint* p : {&c, &c, &d, &d2, &e})
        kbd->MouseMove(1, *p);
    kbd->LButtonUp(0, e);
    kbd->MouseMove(0, c);  // after the release
    // Code 0 is the press, 1 a drag and 2 the release. The first move repeats C because its code
    // is new; the second move on C and the second on D are dropped as the same key. The release
    // reports the key under the pointer, and the move after it reports nothing.
    EXPECT_EQ(report.reports, (Reports{{36, 0}, {36, 1}, {38, 1}, {40, 1}, {40, 2}}));

    report.reports.clear();
    kbd->RButtonDown(0, c);
    kbd->RButtonUp(0, c);
    EXPECT_TRUE(report.reports.empty());
    kbd->m_reportRightDown = 1;
    kbd->m_reportRightUp = 1;
    kbd->RButtonDown(0, c);
    kbd->RButtonUp(0, d);
    // The right button has its own codes, 3 for the press and 4 for the release, and the release
    // names the key where it happens, D, not the one pressed.
    EXPECT_EQ(report.reports, (Reports{{36, 3}, {38, 4}}));
}

// What a gesture reports reaches the instrument by the binding's comm mode: each report at
// once, or on the release once, the release's own report included.
TEST_F(KbdDisplayControlTest, AGestureSendsItsReportsByTheCommMode)
{
    // Two reports are made per click. Mode 0 transmits each of them, mode 1 transmits once on the
    // release, mode 2 sends the patch once instead, and mode 4 does both kinds of transmit, 2 + 1
    // = 3.
    struct Case {
        int commMode;
        size_t transmits;
        int patchSends;
    };
    // The press and the release each report.
    const Case cases[] = {{0, 2, 0}, {1, 1, 0}, {2, 0, 1}, {4, 3, 0}};
    CPoint c(5, 20);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "comm mode " << k.commMode);
        auto kbd = Make();
        kbd->m_reportLeftUp = 1;
        kbd->m_pCommon->m_commMode = static_cast<BYTE>(k.commMode);
        report.reports.clear();
        report.transmits.clear();
        report.patchSends = 0;
        kbd->LButtonDown(0, c);
        kbd->LButtonUp(0, c);
        EXPECT_EQ(report.reports, (std::vector<std::pair<int, int>>{{36, 0}, {36, 2}}));
        EXPECT_EQ(report.transmits.size(), k.transmits);
        EXPECT_EQ(report.patchSends, k.patchSends);
        // The right button's reports go out at once or not at all: no later release sends them.
        report.transmits.clear();
        report.patchSends = 0;
        // Only the press is switched on, so the right click makes a single report.
        kbd->m_reportRightDown = 1;
        kbd->RButtonDown(0, c);
        kbd->RButtonUp(0, c);
        // Called by hand to flush anything still waiting. The count stays at one for modes 0 and 4
        // and at none for the others, so the right press left nothing behind.
        kbd->TransmitOnRelease(nullptr);
        EXPECT_EQ(report.transmits.size(), k.commMode == 0 || k.commMode == 4 ? 1u : 0u);
        EXPECT_EQ(report.patchSends, 0);
    }
}

TEST_F(KbdDisplayControlTest, KeysInsideTheRangeAreDrawnDown)
{
    auto kbd = Make();
    // Cuts the range to one octave, 36 to 47, which fills the 84 pixels exactly.
    kbd->m_pCommon->m_max = 47;
    kbd->m_width = 84;
    kbd->m_height = 24;
    // Note 30 is held but lies below the range, so it must leave no mark.
    report.down = {36, 37, 30};
    tvtest::PanelPicture out(84, 24, 0);
    kbd->PaintControl(out.dc, out.dc, 84, 24);
    const COLORREF blue = 0xFF0000;
    // Looks below the black zone, where C has its full width. The area is 6 by 8, so more than 20
    // of 48 pixels have to be blue.
    EXPECT_GT(out.Count(blue, 4, 14, 10, 22), 20) << "C down";
    EXPECT_GT(out.Count(blue, 11, 4, 15, 12), 10) << "C sharp down";
    EXPECT_EQ(out.Count(blue, 16, 0, 84, 24), 0) << "nothing else";
    // No picture names are set, so the placeholder is painted, in red as a COLORREF keeps red in
    // the lowest byte. The area holds 54 * 24 = 1296 pixels.
    EXPECT_GT(out.Count(0x0000FF, 30, 0, 84, 24), 1000) << "the plain placeholder";
}

}  // namespace
