// The Numeric control's record, its value menu, click steps and bar drags, and its painting
// into an off-screen picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTNumericControl.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "templates/VTSkin.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"

namespace {

using tvtest::Rgb;

// Checks a control by its saved bytes, its menu flags, its answers to the mouse and the pixels it
// paints. The tests make a control, through Make or straight on a callback, set its public fields
// and then call into it. The value is not held in those fields: the recording callback keeps it in
// a map keyed by m_pCommon, so a test writes it there before a call and reads it back there after
// a mouse event. Some painting tests derive their own callback to supply colours, a frame width or
// a skin, then look at single pixels of an off-screen picture.
class NumericControlTest : public tvtest::ControlFixture {
protected:
    // Goes through the control table by the same four letters that start a saved record, so the
    // lookup and the factory are exercised too. The downcast holds because the NUMB entry makes
    // this class. The caller owns the result.
    std::unique_ptr<VTNumericControl> Make()
    {
        return std::unique_ptr<VTNumericControl>(
            static_cast<VTNumericControl*>(FindControlInfo(reinterpret_cast<const unsigned char*>("NUMB"))
                                               ->m_factory(*callback)));
    }
    // SaveSize has to be asked first, because it sizes the buffer that Save is given. The fields
    // must not change between the two calls, since some of them decide how many bytes are stored.
    static std::vector<unsigned char> Saved(VTNumericControl& c)
    {
        std::vector<unsigned char> bytes(c.SaveSize());
        c.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
        return bytes;
    }
};

TEST_F(NumericControlTest, ANewControlSavesTwoHundredTenBytes)
{
    auto numeric = Make();
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(numeric->m_type, 0);
    const std::vector<unsigned char> bytes = Saved(*numeric);
    ASSERT_EQ(bytes.size(), 210u);
    // The four letters are followed by a big-endian length that leaves out these first 8 bytes:
    // 210 - 8 = 202 = 0xCA.
    const unsigned char head[8] = {'N', 'U', 'M', 'B', 0, 0, 0, 0xCA};
    EXPECT_EQ(std::memcmp(bytes.data(), head, 8), 0);
    // The last three numbers are this control's own 35 bytes, so the two shared parts must come to
    // 175.
    EXPECT_EQ(numeric->SaveSize(), kControlChunkFixedSize + kCommonFixedSize + 18 + 5 + 12);
}

// With an offset of 10 the top of the range, INT_MAX, wraps round to INT_MIN + 9, or -2147483639.
// The shifted maximum then lies one below the shifted minimum. The number and the text must wrap
// alike, or the control would show something other than what GetData returns.
TEST_F(NumericControlTest, AnOffsetPastTheEndsOfIntWrapsAsItsTextDoes)
{
    auto numeric = Make();
    numeric->m_pCommon->m_min = INT_MIN;
    numeric->m_pCommon->m_max = INT_MAX;
    numeric->m_displayOffset = 10;
    int min = 0;
    int max = 0;
    numeric->GetMinMax(min, max);
    EXPECT_EQ(min, INT_MIN + 10);
    EXPECT_EQ(max, INT_MIN + 9);
    callback->values[numeric->m_pCommon] = INT_MAX;
    EXPECT_EQ(numeric->GetData(), INT_MIN + 9);
    char text[64];
    numeric->GetString(text, sizeof text);
    EXPECT_EQ(std::string(text), std::to_string(INT_MIN + 9));
}

TEST_F(NumericControlTest, EveryFieldSurvivesSaveAndLoad)
{
    auto numeric = Make();
    // Negative numbers here and in the popup offset and the minimum show whether the sign survives
    // being stored.
    numeric->m_displayOffset = -12;
    numeric->m_charWidth = 7;
    numeric->m_displayPosition = 8;
    numeric->m_numStyle = 13;
    numeric->m_showSign = 1;
    numeric->m_background = 1;
    numeric->m_makeTransparent = 1;
    numeric->m_transparentColor = 0x123456;
    std::strcpy(numeric->EditTexts().m_backgroundBitmap, "back.bmp");
    numeric->m_rounding = 1;
    numeric->m_drawIcon = 0;
    numeric->m_fontSelect = 3;
    numeric->m_tiling = 2;
    // Style 3 puts the popup id and offset into the record. With style 0 or 1 they would be left
    // out, and the -5 checked at the end would not come back.
    numeric->m_popupStyle = 3;
    numeric->m_popupId = 77;
    numeric->m_popupOffset = -5;
    numeric->m_imageTableMap = 9;
    numeric->m_bitmapFont = 2;
    numeric->m_bitmapNumber = 4;
    numeric->m_clickStep = 1;
    std::strcpy(numeric->EditTexts().m_minText, "min");
    std::strcpy(numeric->EditTexts().m_maxText, "max");
    std::strcpy(numeric->EditTexts().m_prependText, "pre");
    std::strcpy(numeric->EditTexts().m_appendText, "app");
    numeric->m_noFrame = 1;
    std::strcpy(numeric->EditTexts().m_zeroText, "zero");
    numeric->m_encircle = 2;
    numeric->m_encirclePen = 11;
    std::strcpy(numeric->EditTexts().m_outOfRange, "oor");
    numeric->m_pCommon->m_min = -3;
    numeric->m_pCommon->m_max = 300;
    std::strcpy(numeric->m_name, "Cutoff");
    std::vector<unsigned char> bytes = Saved(*numeric);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    // Saving the loaded control again compares all stored fields at once. A field that Save left
    // out would be missing from both byte strings and go unnoticed, which is why a few fields are
    // also read directly afterwards.
    EXPECT_EQ(Saved(*loaded), bytes);
    EXPECT_EQ(loaded->m_pCommon->m_max, 300);
    EXPECT_STREQ(loaded->Texts().m_outOfRange, "oor");
    EXPECT_EQ(loaded->m_popupOffset, -5);
}

// Takes one condition per row and measures how far the record grows over the plain 210 bytes. For
// example popup style 2 adds two 4-byte numbers and gives 218, while a five-letter bitmap name
// takes 6 bytes and gives 216.
TEST_F(NumericControlTest, OptionalFieldsAreStoredOnlyWhenTheirConditionHolds)
{
    struct Case {
        const char* name;
        int popupStyle, makeTransparent, background, bitmapFont;
        unsigned extra;  // bytes beyond a new control's
    };
    const Case cases[] = {
        {"popup style 1: no id or offset", 1, 0, 0, 0, 0},
        {"popup style 2: id and offset", 2, 0, 0, 0, 8},
        {"popup style 3: id and offset", 3, 0, 0, 0, 8},
        {"transparent colour", 0, 1, 0, 0, 4},
        {"bitmap name x.bmp", 0, 0, 1, 0, 1 + 5},
        {"bitmap font number", 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto numeric = Make();
        numeric->m_popupStyle = static_cast<BYTE>(c.popupStyle);
        numeric->m_makeTransparent = static_cast<BYTE>(c.makeTransparent);
        numeric->m_background = static_cast<BYTE>(c.background);
        // The name, the bitmap number and the popup id are filled in for all rows, also where
        // their condition is off. A field written without its condition would then make the record
        // too long.
        std::strcpy(numeric->EditTexts().m_backgroundBitmap, "x.bmp");
        numeric->m_bitmapFont = static_cast<BYTE>(c.bitmapFont);
        numeric->m_bitmapNumber = 6;
        numeric->m_popupId = 5;
        std::vector<unsigned char> bytes = Saved(*numeric);
        EXPECT_EQ(bytes.size(), 210u + c.extra);
        auto loaded = Make();
        loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        // Load has to apply the same conditions as Save. If it expected a field that was left out,
        // the fields behind it would be read from the wrong place.
        EXPECT_EQ(Saved(*loaded), bytes);
    }
}

// The texts are kept apart and made on the first write: empty ones loaded or copied over a
// control that has texts empty them, copied ones are carried.
TEST_F(NumericControlTest, TextsLoadAndCopyOverKeptOnes)
{
    // This control must have no texts until its record is taken and it has been copied from,
    // because those steps test the empty case. Further down it is given a text and becomes the
    // source of the opposite case.
    auto empty = Make();
    std::vector<unsigned char> bytes = Saved(*empty);
    auto loaded = Make();
    std::strcpy(loaded->EditTexts().m_zeroText, "zero");
    std::strcpy(loaded->EditTexts().m_outOfRange, "oor");
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_STREQ(loaded->Texts().m_zeroText, "");
    EXPECT_STREQ(loaded->Texts().m_outOfRange, "");
    auto copied = Make();
    std::strcpy(copied->EditTexts().m_minText, "min");
    std::strcpy(copied->EditTexts().m_outOfRange, "oor");
    // The target has texts and the source has none, so the copy has to clear them. Copying just
    // when the source has texts would leave the old ones standing.
    copied->Copy(*empty, false, false);
    EXPECT_STREQ(copied->Texts().m_minText, "");
    EXPECT_STREQ(copied->Texts().m_outOfRange, "");
    std::strcpy(empty->EditTexts().m_outOfRange, "new");
    // Here the target has never had texts, so the copy must create them before it can fill them.
    auto fresh = Make();
    fresh->Copy(*empty, false, false);
    EXPECT_STREQ(fresh->Texts().m_outOfRange, "new");
}

TEST_F(NumericControlTest, ShortRecordsLoadDefaultsAndDamagedOnesStayInside)
{
    auto numeric = Make();
    // Style 1 differs from the default but stores no id or offset. Style 2 or 3 would put 8 more
    // bytes into the tail and make the cut below land in the wrong place.
    numeric->m_popupStyle = 1;
    numeric->m_clickStep = 1;
    numeric->m_encirclePen = 9;
    numeric->m_encircle = 1;
    std::strcpy(numeric->EditTexts().m_minText, "low");
    std::vector<unsigned char> bytes = Saved(*numeric);
    // The record cut after Tiling: the tail is the 5 bytes from Popup Style and the 12 after.
    const unsigned afterTiling = static_cast<unsigned>(bytes.size()) - 17 - 3;
    bytes.resize(afterTiling);
    // The 3 taken off with the tail are the letters of the minimum text. The full record is 213
    // bytes, so the cut one is 193 and its length field must say 185. The field is rewritten to
    // match, which makes this a valid short record and not a damaged one.
    const unsigned length = afterTiling - 8;
    bytes[4] = static_cast<unsigned char>(length >> 24);
    bytes[5] = static_cast<unsigned char>(length >> 16);
    bytes[6] = static_cast<unsigned char>(length >> 8);
    bytes[7] = static_cast<unsigned char>(length);
    auto loaded = Make();
    loaded->Load(bytes.data(), afterTiling);
    // All these fields were given other values before saving, so a tail read by mistake would
    // show. The pen's default is 3, not 0.
    EXPECT_EQ(loaded->m_popupStyle, 0);
    EXPECT_EQ(loaded->m_clickStep, 0);
    EXPECT_STREQ(loaded->Texts().m_minText, "");
    EXPECT_EQ(loaded->m_encircle, 0);
    EXPECT_EQ(loaded->m_encirclePen, 3);

    // Every cut of a full record and inflated lengths load without reading past the bytes.
    std::vector<unsigned char> full = Saved(*numeric);
    // The loop includes cut 0, an empty buffer, and the whole record. Each part is a vector of its
    // own, so a read past the cut also leaves that vector. Nothing is expected of the fields: the
    // loads just have to return.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        auto any = Make();
        any->Load(part.data(), static_cast<unsigned>(part.size()));
    }
    // Offset 4 is the top byte of the record's length. With 0x7F there the record claims over two
    // thousand million bytes while 213 are given, so Load must go by the size it is passed.
    for (size_t at : {size_t(4), size_t(12), size_t(8 + 34 + 4)}) {
        std::vector<unsigned char> inflated = full;
        inflated[at] = 0x7F;
        auto any = Make();
        any->Load(inflated.data(), static_cast<unsigned>(inflated.size()));
    }
    std::vector<unsigned char> other = full;
    // With a wrong first letter the record is not this control's, and nothing may be taken from
    // it. The record holds pen 9, so finding 3 shows that it was refused.
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_encirclePen, 3);
}

// In a height of 800, 128 values make four columns of 32. Sixteen values fit in one column, so the
// length is the count itself. A thousand values would need 32 columns, and the result 0 stands for
// no breaks.
TEST_F(NumericControlTest, AValueMenuOfManyValuesBreaksIntoColumns)
{
    EXPECT_EQ(NumericMenuColumnLength(128, 800), 32);
    EXPECT_EQ(NumericMenuColumnLength(16, 800), 16);
    EXPECT_EQ(NumericMenuColumnLength(1000, 800), 0) << "more than ten columns: one";
    auto numeric = Make();
    numeric->m_pCommon->m_min = 0;
    numeric->m_pCommon->m_max = 127;
    // The minimum is 0, so a value is also its place in the menu: value 5 must carry the check
    // mark at index 5.
    callback->values[numeric->m_pCommon] = 5;
    const std::vector<UINT> flags = numeric->ValueMenuFlags(800);
    ASSERT_EQ(flags.size(), 128u);
    std::vector<int> breaks;
    // A break flag starts a new column at its item. The first column needs none, so four columns
    // give three breaks.
    for (size_t j = 0; j < flags.size(); ++j) {
        if (flags[j] & VTNumericControl::kMenuBreak)
            breaks.push_back(static_cast<int>(j));
    }
    EXPECT_EQ(breaks, (std::vector<int>{32, 64, 96}));
    EXPECT_TRUE(flags[5] & MF_CHECKED);
    EXPECT_FALSE(flags[6] & MF_CHECKED);
    numeric->m_numStyle = 35;
    numeric->m_drawIcon = 0;
    for (UINT f : numeric->ValueMenuFlags(800))
        EXPECT_FALSE(f & VTNumericControl::kMenuBreak) << "a bitmap menu without icon";
    // The full range has 2 to the power 32 values, a count that wraps to 0 in 32 bits. The size of
    // the range has to be tested without that overflow, before any list is built.
    numeric->m_pCommon->m_min = INT32_MIN;
    numeric->m_pCommon->m_max = INT32_MAX;
    EXPECT_TRUE(numeric->ValueMenuFlags(800).empty()) << "too many values to list";
    CPoint at(1, 1);
    numeric->RButtonDown(0, at);  // no menu, no hang
}

// The click part uses a minimum of 2 to show that stepping past the maximum returns to the minimum
// and not to 0. The drag part reuses the same control with click steps turned off.
TEST_F(NumericControlTest, ClickStepsWrapAndTheLowerBarSetsTheValueAlongIt)
{
    auto numeric = Make();
    numeric->m_pCommon->m_min = 2;
    numeric->m_pCommon->m_max = 4;
    numeric->m_clickStep = 1;
    std::vector<int> seen;
    callback->values[numeric->m_pCommon] = 2;
    for (int i = 0; i < 4; ++i) {
        CPoint p(3, 3);
        numeric->LButtonDown(0, p);
        seen.push_back(callback->values[numeric->m_pCommon]);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 2, 3}));

    numeric->m_clickStep = 0;
    numeric->m_encircle = 2;
    // At width 108 the bar runs from x 4 to x 104, one pixel for each step of the range 0 to 100.
    // So x 54 gives 54 - 4 = 50, and positions beyond either end are held at 0 or 100.
    numeric->m_width = 108;
    numeric->m_height = 30;
    numeric->m_pCommon->m_min = 0;
    numeric->m_pCommon->m_max = 100;
    struct Drag {
        int x;
        int value;
    };
    for (const Drag& d : {Drag{0, 0}, Drag{4, 0}, Drag{54, 50}, Drag{104, 100}, Drag{200, 100}}) {
        // 33 is not the result of any row, so a drag that stores nothing fails the check.
        callback->values[numeric->m_pCommon] = 33;
        // The press lies at x 50 in all rows while the expected values follow the move, so the
        // pointer's position counts and not its distance from the press.
        CPoint press(50, 25);
        numeric->LButtonDown(0, press);
        CPoint move(d.x, 25);
        numeric->MouseMove(0, move);
        EXPECT_EQ(callback->values[numeric->m_pCommon], d.value) << "x " << d.x;
        // The control is shared by the rows, so the drag has to end before the next press begins a
        // new one.
        numeric->LButtonUp(0, move);
    }
}

using Picture = tvtest::PanelPicture;

// Counts the frame calls and draws nothing, so frame pixels cannot mix with the fill being
// checked. Its background colour differs from the white the picture starts with.
struct BlankCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    DWORD GetBkColor() override { return Rgb(10, 200, 30); }
    void FrameGadget(CDC*, VTControl*) override { ++frames; }
    void DrawActiveFrame(CDC*, VTControl*) override { ++activeFrames; }
    int frames = 0;
    int activeFrames = 0;
};

TEST_F(NumericControlTest, BlankStyleFillsWithTheEditorsBackgroundAndDrawsNoText)
{
    // The callback is declared before the control so that it is destroyed after it.
    BlankCallback blank(&file, &basics);
    VTNumericControl numeric(blank);
    numeric.m_numStyle = 18;
    numeric.m_width = 40;
    numeric.m_height = 20;
    // Being selected is what asks for the active frame. Without it the later check for a missing
    // frame would prove nothing.
    numeric.m_selected = 1;
    blank.values[numeric.m_pCommon] = 88;
    Picture picture(40, 20, Rgb(255, 255, 255));
    numeric.Paint(picture.dc);
    // Looks at every third pixel both ways, 98 points in all, and stops at the first one that is
    // not the fill colour.
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(picture.At(x, y), Rgb(10, 200, 30)) << x << ", " << y;
    EXPECT_EQ(blank.frames, 1);
    EXPECT_EQ(blank.activeFrames, 1);
    // The count stays at 1 from the first Paint, so the second Paint must not have asked for the
    // active frame.
    numeric.m_noFrame = 1;
    numeric.Paint(picture.dc);
    EXPECT_EQ(blank.activeFrames, 1) << "No Frame: no selection frame";
}

TEST_F(NumericControlTest, StylesPaintTheirTextInsideTheControl)
{
    struct Shown {
        int style, value, position, encircle;
    };
    const Shown shown[] = {{0, 64, 1, 0}, {3, 60, 1, 0},  {13, 1234, 2, 0}, {33, 61, 0, 0},
                           {41, 90, 8, 2}, {38, 700, 7, 1}, {12, 30, 4, 0},  {43, 65, 8, 0}};
    Picture panel(4 * 90, 2 * 40, Rgb(0x70, 0x70, 0x70));
    int i = 0;
    for (const Shown& s : shown) {
        VTNumericControl numeric(*callback);
        numeric.m_numStyle = static_cast<BYTE>(s.style);
        numeric.m_displayPosition = static_cast<BYTE>(s.position);
        numeric.m_encircle = static_cast<BYTE>(s.encircle);
        numeric.m_width = 84;
        numeric.m_height = 34;
        numeric.m_charWidth = 6;
        // The range follows the style, so that the value lies inside it: 1234 and 700 would both
        // be out of range with the usual 127.
        numeric.m_pCommon->m_max = s.style == 38 ? 1023 : s.style == 13 ? 9999 : 127;
        callback->values[numeric.m_pCommon] = s.value;
        // Each control gets a picture of its own, so light pixels from a neighbour cannot be
        // counted for it. The result is copied into the shared panel afterwards.
        Picture one(84, 34, Rgb(0x70, 0x70, 0x70));
        numeric.Paint(one.dc);
        // Something light (the text) inside, and the control's corners left to the fill.
        int light = 0;
        // The low byte of a COLORREF is red. The fill has 0x70 there, well under the limit of
        // 0xC0, so it is not counted.
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 84; ++x)
                light += (one.At(x, y) & 0xFF) > 0xC0 ? 1 : 0;
        EXPECT_GT(light, 8) << "style " << s.style;
        CDC source;
        source.CreateCompatibleDC(nullptr);
        source.SelectObject(&one.bitmap);
        // Cells are 90 by 40, four to a row, with the 84 by 34 control set 3 pixels in. The sixth
        // control, i = 5, goes to x 93, y 43.
        panel.dc.BitBlt(3 + (i % 4) * 90, 3 + (i / 4) * 40, 84, 34, &source, 0, 0, 0);
        ++i;
    }
    // The panel is for looking at; no expectation depends on it.
    panel.Save("numeric-styles.png");
}

// Lets a test choose the frame width, which the circle has to stay clear of.
struct FramedCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    int GetFrameWidth(VTControl*) override { return frame; }
    int frame = 0;
};

// The circle's two colours: the value pen (skin colour 3, orange) and the grey track.
bool IsValueInk(COLORREF c)
{
    const int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
    // Grey fails because green must be below red, and a red without much green fails the second
    // condition. That keeps the track and the red text out of the measured arc.
    return r > 0x80 && g > 0x50 && g < r && b < 0x60;
}
bool IsTrackInk(COLORREF c)
{
    const int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
    // Grey means that neighbouring channels differ by less than 12. The lower limit shuts out the
    // black the pictures are filled with.
    return std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 0x40 && r < 0x80;
}

TEST_F(NumericControlTest, TheCircleLiesInsideTheControlWithItsGapBelow)
{
    struct Case {
        int w, h, frame;
    };
    const Case cases[] = {{84, 34, 0}, {84, 34, 3}, {34, 34, 0}, {40, 60, 2}, {120, 24, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " frame " << c.frame);
        FramedCallback framed(&file, &basics);
        framed.frame = c.frame;
        VTNumericControl numeric(framed);
        numeric.m_encircle = 1;
        numeric.m_drawIcon = 0;
        numeric.m_width = static_cast<short>(c.w);
        numeric.m_height = static_cast<short>(c.h);
        numeric.m_pCommon->m_max = 127;
        numeric.m_pCommon->m_pens[0] = numeric.m_pCommon->m_pens[2] = 6;  // red text
        // Starts inside out, so the first matching pixel sets all four sides. A right side still
        // at -1 means that nothing matched.
        struct Box {
            int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        };
        // Paints the value into a fresh black picture and returns the smallest box round the
        // pixels that the given test accepts.
        auto inked = [&](int value, bool (*ink)(COLORREF)) {
            framed.values[numeric.m_pCommon] = value;
            Picture one(c.w, c.h, Rgb(0, 0, 0));
            numeric.Paint(one.dc);
            Box box;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (ink(one.At(x, y))) {
                        box.left = std::min(box.left, x);
                        box.right = std::max(box.right, x);
                        box.top = std::min(box.top, y);
                        box.bottom = std::max(box.bottom, y);
                    }
            return box;
        };
        // At the maximum the value arc covers the whole track.
        const Box full = inked(127, IsValueInk);
        ASSERT_GE(full.right, 0) << "no circle drawn";
        // One clear pixel is wanted inside the frame. With a frame of 3 in an 84 wide control, the
        // circle must keep within x 4 to 79.
        const int inner = c.frame + 1;
        EXPECT_GE(full.left, inner);
        EXPECT_GE(full.top, inner);
        EXPECT_LE(full.right, c.w - 1 - inner);
        // The gap leaves the bottom undrawn: the width gives the circle's lowest point.
        const int diameter = full.right - full.left;
        const int lowest = full.top + diameter;
        EXPECT_LE(lowest, c.h - 1 - inner);
        // Compares the free space above the circle with that below it, both without the frame. An
        // odd number of spare rows cannot be halved, hence the tolerance of 1.
        EXPECT_NEAR(full.top - c.frame, c.h - 1 - c.frame - lowest, 1) << "centred vertically";
        EXPECT_GT(full.bottom, full.top + diameter / 2) << "the arc reaches below the centre";

        // At the minimum only the track shows; its gap is at the bottom, its top is whole.
        framed.values[numeric.m_pCommon] = 0;
        Picture track(c.w, c.h, Rgb(0, 0, 0));
        numeric.Paint(track.dc);
        const int cx = full.left + diameter / 2;
        const int cy = full.top + diameter / 2;
        bool top = false, bottom = false;
        // Three rows are tried because a soft edge may leave the outermost one too dark to count
        // as track.
        for (int y = full.top; y <= full.top + 2; ++y)
            top = top || IsTrackInk(track.At(cx, y));
        // Follows the centre column from just below the middle to where a closed circle would end.
        // One grey pixel there would mean the gap is closed or turned.
        for (int y = cy + 1; y <= lowest; ++y)
            bottom = bottom || IsTrackInk(track.At(cx, y));
        EXPECT_TRUE(top) << "the track passes over the top";
        EXPECT_FALSE(bottom) << "the track leaves its gap below the centre";
    }
}

// A skin of its own: text, edit, background and table colours that no other part uses.
struct SkinnedCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    ::VTSkin* VTSkin() override { return &skin; }
    int getSkinStyle() override { return style; }
    ::VTSkin skin;
    int style = 0;
};

// Within an anti-aliased edge of the colour.
bool Near(COLORREF a, COLORREF b)
{
    // A channel may differ by up to 0x30, so 0xC0 still matches 0xF0 and 0xBF does not. The casts
    // keep the subtraction signed; unsigned values would wrap to huge differences.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 0x30)
            return false;
    return true;
}

TEST_F(NumericControlTest, ASkinGivesTheColours)
{
    // Any two of these colours differ by more than 0x30 in at least one channel, so Near cannot
    // take one for another.
    constexpr COLORREF kText = Rgb(0, 0xF0, 0), kEdit = Rgb(0xF0, 0, 0xF0);
    constexpr COLORREF kSolid = Rgb(0x10, 0x40, 0xD0), kTable3 = Rgb(0xF0, 0xF0, 0);
    constexpr COLORREF kTable6 = Rgb(0, 0xE0, 0xE0), kTable13 = Rgb(0xF0, 0x80, 0);
    struct Case {
        const char* what;
        int textMode, skinStyle, background, value, encircle;
        COLORREF ink;  // the colour of the text (or of the circle)
        COLORREF corner;  // the background at the control's middle left
    };
    // A value of 0 counts as unedited and 7 as edited. The circle rows use the maximum, where the
    // value arc covers the whole track. The last row keeps pen 6 for the circle but expects the
    // text colour, so the pen must be ignored in that style.
    const Case cases[] = {
        {"skin text colour", 0, 0, 2, 0, 0, kText, kSolid},
        {"skin edit colour when edited", 0, 0, 2, 7, 0, kEdit, kSolid},
        {"text mode 1: pen A from the skin's table", 1, 0, 2, 0, 0, kTable6, kSolid},
        {"skin style 9: skin colour 3", 0, 9, 2, 0, 0, kTable3, kSolid},
        {"skin style 9, edited: skin colour 13", 0, 9, 2, 7, 0, kTable13, kSolid},
        {"circle in the Encircle Pen's skin colour", 1, 0, 2, 127, 1, kTable6, kSolid},
        {"circle in the skin's text colour in another style", 0, 4, 2, 127, 1, kText, kSolid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinnedCallback skinned(&file, &basics);
        // The defaults have to be filled in first, since setting them later could overwrite the
        // colours chosen for the test.
        SetDefaultSkin(skinned.skin);
        skinned.skin.textMode = static_cast<BYTE>(c.textMode);
        skinned.skin.textColour = kText;
        skinned.skin.editColour = kEdit;
        skinned.skin.textBackgroundColour = kSolid;
        skinned.skin.colours[3] = kTable3;
        skinned.skin.colours[6] = kTable6;
        skinned.skin.colours[13] = kTable13;
        skinned.style = c.skinStyle;
        VTNumericControl numeric(skinned);
        numeric.m_width = 84;
        numeric.m_height = 34;
        numeric.m_drawIcon = 0;
        numeric.m_background = static_cast<BYTE>(c.background);
        numeric.m_encircle = static_cast<BYTE>(c.encircle);
        numeric.m_encirclePen = 6;
        numeric.m_displayPosition = 8;
        // Three wide letters before the number give enough ink to count, even where the value is a
        // single digit.
        std::strcpy(numeric.EditTexts().m_prependText, "WWW");
        numeric.m_pCommon->m_max = 127;
        numeric.m_pCommon->m_pens[0] = 1;  // the default pairs
        numeric.m_pCommon->m_pens[2] = 2;
        if (c.textMode == 1)
            numeric.m_pCommon->m_pens[0] = numeric.m_pCommon->m_pens[2] = 6;
        skinned.values[numeric.m_pCommon] = c.value;  // the backup holds 0: 7 is edited
        Picture one(84, 34, Rgb(0, 0, 0));
        numeric.Paint(one.dc);
        // Halfway down the left edge the fill must be exact, with no allowance for soft edges.
        EXPECT_EQ(one.At(1, 17), c.corner);
        int inked = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 84; ++x)
                inked += Near(one.At(x, y), c.ink) ? 1 : 0;
        EXPECT_GT(inked, 10);
    }
}

}  // namespace
