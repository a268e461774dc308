// A Numeric control's texts both ways: each display style's text of a stored value, typed text
// back to the stored value, the texts shown instead of numbers, and values a style cannot show.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "controls/VTNumericControl.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace {

// Checks the conversion between a stored value and its text in both directions, mostly from tables
// of cases. A single control lives as long as the test: Set gives it a style and range, Shown
// formats a stored value, and Typed enters a text and reads the stored result from the callback.
// The last test leaves the control aside and looks at the lookup tables behind some of the styles.
class NumericFormatTest : public tvtest::ControlFixture {
protected:
    // The callback is used before SetUp runs, so the base class has to create it in its own
    // constructor. The control is a member of the derived class and is therefore destroyed before
    // it.
    NumericFormatTest() : numeric(std::make_unique<VTNumericControl>(*callback)) {}

    // Writes all six fields on each call, so a table row takes nothing over from the row before.
    // The texts are not reset: a test that sets them keeps them until it ends.
    VTNumericControl& Set(int style, int offset = 0, int width = 4, bool sign = false,
                          int min = 0, int max = 127)
    {
        numeric->m_numStyle = static_cast<BYTE>(style);
        numeric->m_displayOffset = offset;
        numeric->m_charWidth = static_cast<BYTE>(width);
        numeric->m_showSign = sign ? 1 : 0;
        numeric->m_pCommon->m_min = min;
        numeric->m_pCommon->m_max = max;
        return *numeric;
    }
    // Takes the stored value, before the display offset is added. The buffer matches the default
    // limit of NumericGetString, 255 characters and the closing zero.
    std::string Shown(int v)
    {
        char text[256];
        numeric->NumericGetString(text, v);
        return text;
    }
    // The value typed text stores.
    int Typed(const char* text)
    {
        callback->values[numeric->m_pCommon] = 0x7FFF0000;  // differs from every result
        numeric->SetText(text);
        return callback->values[numeric->m_pCommon];
    }

    std::unique_ptr<VTNumericControl> numeric;
};

// A row for showing: the settings handed to Set, the stored value v and the exact text expected,
// padding included.
struct Shows {
    const char* name;
    int style, offset, width;
    bool sign;
    int min, max, v;
    const char* text;
};

TEST_F(NumericFormatTest, EachStyleShowsTheInstrumentsText)
{
    // Notes count twelve to an octave from C0, so 61 = 5 * 12 + 1 is C#5 and -1 is B-1. The
    // two-digit Roland form is base 8 with both digits starting at 1: 63 = 7 * 8 + 7 gives 88. In
    // style 5 a semitone has 64 steps, so 704 = 11 * 64 lies eleven semitones above C#-1, at C 0.
    // Width acts differently by style: it pads 12.34 to six places but does not shorten it at 2,
    // while styles 9 and 21 do cut their text.
    const Shows cases[] = {
        {"default", 0, 0, 4, false, 0, 127, 5, "5"},
        {"sign: positive", 0, 0, 4, true, -10, 10, 5, "+5"},
        {"sign: zero has none", 0, 0, 4, true, -10, 10, 0, "0"},
        {"sign: negative", 0, 0, 4, true, -10, 10, -5, "-5"},
        {"offset added", 0, -64, 4, false, 0, 127, 0, "-64"},
        {"hex", 1, 0, 4, false, 0, 255, 255, "FF"},
        {"octal", 2, 0, 4, false, 0, 127, 8, "10"},
        {"note", 3, 0, 4, false, 0, 127, 61, "C#5"},
        {"note below 0", 3, 0, 4, false, -12, 127, -1, "B-1"},
        {"81Z micro at 0", 5, 0, 4, false, 0, 2000, 0, "C#-1  0"},
        {"81Z micro at 704", 5, 0, 4, false, 0, 2000, 704, "C 0  0"},
        {"81Z micro at 705", 5, 0, 4, false, 0, 2000, 705, "C 0  1"},
        {"empty", 6, 0, 4, false, 0, 127, 5, ""},
        {"K1 patch 0", 7, 0, 4, false, 0, 127, 0, "IA-1"},
        {"K1 patch 8", 7, 0, 4, false, 0, 127, 8, "IB-1"},
        {"K1 patch 32", 7, 0, 4, false, 0, 127, 32, "iA-1"},
        {"K1 patch 64", 7, 0, 4, false, 0, 127, 64, "EA-1"},
        {"M1 off", 8, 0, 4, false, 0, 200, 0, "Off"},
        {"M1 internal", 8, 0, 4, false, 0, 200, 1, "I0"},
        {"M1 card", 8, 0, 4, false, 0, 200, 101, "C0"},
        {"D-10 low", 9, 0, 4, false, 0, 127, 60, "<C5"},
        {"D-10 high, cut to Width", 9, 0, 2, false, 0, 127, 64 + 61, ">C"},
        {"K1 K4 first", 10, 0, 4, false, 0, 127, 0, "A- 1"},
        {"K1 K4 last", 10, 0, 4, false, 0, 127, 127, "d-16"},
        {"Proteus off", 11, 0, 4, false, -1, 127, -1, "Off"},
        {"Roland 11", 12, 0, 4, false, 0, 63, 0, "11"},
        {"Roland 88", 12, 0, 4, false, 0, 63, 63, "88"},
        {"div 100 in Width 6", 13, 0, 6, false, 0, 9999, 1234, " 12.34"},
        {"div 100 in Width 2", 13, 0, 2, false, 0, 9999, 1234, "12.34"},
        {"div 10 with sign", 14, 0, 4, true, 0, 999, 15, "+1.5"},
        {"01/W IB", 15, 0, 4, false, 0, 300, 150, "IB49"},
        {"01/W P", 15, 0, 4, false, 0, 300, 201, "P0"},
        {"01/W combi G", 16, 0, 4, false, 0, 300, 101, "G1"},
        {"X-3 A0", 17, 0, 4, false, 0, 500, 0, "A0"},
        {"X-3 B50", 17, 0, 4, false, 0, 500, 150, "B50"},
        {"X-3 D99", 17, 0, 4, false, 0, 500, 399, "D99"},
        {"X-3 G1", 17, 0, 4, false, 0, 500, 400, "G1"},
        {"Ensoniq 64", 19, 0, 4, false, -127, 127, 64, "50"},
        {"Ensoniq -127", 19, 0, 4, false, -127, 127, -127, "-99"},
        {"div 2 in Width 4", 21, 0, 4, false, 0, 127, 7, " 3.5"},
        {"div 2 in Width 1", 21, 0, 1, false, 0, 127, 7, "3"},
        {"DCW level 127", 22, 0, 4, false, 0, 127, 127, "99"},
        {"DCW rate 9", 23, 0, 4, false, 0, 127, 9, "1"},
        {"DCO level 66", 24, 0, 4, false, 0, 127, 66, "64"},
        {"DCA level 29", 25, 0, 4, false, 0, 127, 29, "1"},
        {"DCA rate 127", 26, 0, 4, false, 0, 127, 127, "99"},
        {"MKS-70 64", 27, 0, 4, false, 0, 127, 64, "50"},
        {"POD 1 below 6", 28, 0, 4, false, 0, 2000, 5, "0.10 Hz"},
        {"POD 1 at 6", 28, 0, 4, false, 0, 2000, 6, " 0.11 Hz"},
        {"POD 2 at 0", 29, 0, 4, false, 0, 16383, 0, "20 ms"},
        {"POD 2 at 16383", 29, 0, 4, false, 0, 16383, 16383, "2000 ms"},
        {"x 10 with sign at 0", 30, 0, 4, true, 0, 127, 0, "+0"},
        {"decimator small", 31, 0, 4, false, -10, 10, 4, "+800"},
        {"decimator large", 31, 0, 4, false, -10, 10, 5, "+1.00k"},
        {"div 1000", 32, 0, 6, false, 0, 9999, 1234, " 1.234"},
        {"number (note)", 33, 0, 4, false, 0, 127, 60, "60 (C5)"},
        {"x 2", 34, 0, 4, false, 0, 127, 5, "10"},
        {"note (number)", 36, 0, 4, false, 0, 127, 60, "C5 (60)"},
        {"x 3", 37, 0, 4, false, 0, 127, 5, "15"},
        {"pitch centre", 38, 0, 4, false, 0, 1023, 512, "+0"},
        {"pitch bottom", 38, 0, 4, false, 0, 1023, 0, "-1200"},
        {"pitch top", 38, 0, 4, false, 0, 1023, 1023, "+1200"},
        {"pitch eg", 39, 0, 4, false, 0, 1023, 1023, "+4800"},
        {"cutoff bottom", 40, 0, 4, false, 0, 1023, 0, "-100"},
        {"cutoff centre", 40, 0, 4, false, 0, 1023, 512, "0"},
        {"cutoff top", 40, 0, 4, false, 0, 1023, 1020, "100"},
        {"percent", 41, 0, 4, false, 0, 200, 100, "50"},
        {"ratio", 42, 0, 4, false, 0, 200, 50, "25: 75"},
        {"char", 43, 0, 4, false, 0, 127, 65, "A"},
        {"* 3 / 10", 44, 0, 4, false, 0, 127, 5, " 1.5"},
        {"div 4", 45, 0, 4, false, 0, 127, 5, "1.25"},
        {"* 2 / 1000", 46, 0, 5, false, 0, 9999, 1234, "2.468"},
        {"div 5", 47, 0, 4, false, 0, 127, 7, " 1.4"},
        {"a style past the table", 60, 0, 4, true, 0, 127, 7, "+7"},
    };
    // The rows share one control, so Set has to run before each Shown.
    for (const Shows& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.style, c.offset, c.width, c.sign, c.min, c.max);
        EXPECT_EQ(Shown(c.v), c.text);
    }
}

// The texts are added one after another and stay set, so each step also tests which one wins. The
// order of the steps matters: the text for zero must be checked before the minimum text is set,
// because 0 is also the minimum here.
TEST_F(NumericFormatTest, TextsShownInsteadOfTheNumberComeFirstAndGetNoPrependOrAppend)
{
    Set(0, 0, 4, false, 0, 100);
    std::strcpy(numeric->EditTexts().m_prependText, "<");
    std::strcpy(numeric->EditTexts().m_appendText, " dB");
    EXPECT_EQ(Shown(5), "<5 dB");
    std::strcpy(numeric->EditTexts().m_zeroText, "Zero");
    // The prepended and appended texts are still set, yet neither appears round the replacement.
    EXPECT_EQ(Shown(0), "Zero");
    std::strcpy(numeric->EditTexts().m_minText, "Min");
    EXPECT_EQ(Shown(0), "Min") << "the minimum and 0: Min Value Text wins";
    std::strcpy(numeric->EditTexts().m_maxText, "Max");
    EXPECT_EQ(Shown(100), "Max");
    std::strcpy(numeric->EditTexts().m_outOfRange, "??");
    // 101 lies past the maximum and -1 below the minimum. Both get the out of range text, although
    // the texts for the two ends are set as well.
    EXPECT_EQ(Shown(101), "??");
    EXPECT_EQ(Shown(-1), "??");
}

// A row for typing: the settings, the text entered and the value that must end up stored.
struct Types {
    const char* name;
    int style, offset, min, max;
    const char* text;
    int stored;
};

TEST_F(NumericFormatTest, TypedTextStoresTheValueItStandsFor)
{
    // The offset is taken off again: -60 with an offset of -64 stores 4. A note also loses the
    // minimum, so c#5 gives 61 - 10 - 2 = 49. Where several values share a text, the first is
    // stored: 99 gives 126 although 127 shows it too. Over 0 to 3 the value 1 shows 33 percent, so
    // 34 moves on to 2. Dividing drops the remainder, so 9 in the doubling style stores 4.
    const Types cases[] = {
        {"default", 0, 0, 0, 127, "42", 42},
        {"offset taken off", 0, -64, 0, 127, "-60", 4},
        {"hex", 1, 0, 0, 255, "fF", 255},
        {"octal", 2, 0, 0, 127, "17", 15},
        {"note", 3, 0, 0, 127, "c#5", 61},
        {"note less the minimum and offset", 3, 2, 10, 127, "c#5", 61 - 10 - 2},
        {"note without a name is an octave", 3, 0, 0, 127, "2", 24},
        {"Roland 88", 12, 0, 0, 63, "88", 63},
        {"Roland 11", 12, 0, 0, 63, "11", 0},
        {"div 10", 14, 0, 0, 999, "1.5", 15},
        {"Ensoniq -99", 19, 0, -127, 127, "-99", -127},
        {"Ensoniq 50", 19, 0, -127, 127, "50", 64},
        {"Ensoniq: no entry is 150", 19, 0, -200, 200, "-150", 150},
        {"DCW level: the first index showing 99", 22, 0, 0, 127, "99", 126},
        {"DCO level: no entry is 100", 24, 0, 0, 127, "100", 100},
        {"x 10", 30, 0, 0, 127, "55", 5},
        {"number (note) by number", 33, 0, 0, 127, "60", 60},
        {"number (note) by name", 33, 0, 0, 127, "D5", 62},
        {"x 2", 34, 0, 0, 127, "9", 4},
        {"x 3", 37, 0, 0, 127, "9", 3},
        {"pitch: the first value showing it", 38, 0, 0, 1023, "0", 492},
        {"cutoff", 40, 0, 0, 1023, "-100", 0},
        {"percent", 41, 0, 0, 200, "50", 100},
        {"percent over 0..3: the first value showing at least 34", 41, 0, 0, 3, "34", 2},
        {"ratio", 42, 0, 0, 200, "25: 75", 50},
        {"char", 43, 0, 0, 127, "A", 65},
        {"* 3 / 10", 44, 0, 0, 127, "1.5", 5},
        {"div 4", 45, 0, 0, 127, "1.25", 5},
        {"* 2 / 1000", 46, 0, 0, 9999, "2.468", 1234},
        {"div 5", 47, 0, 0, 127, "1.4", 7},
        {"clamped to the range", 0, 0, 0, 127, "500", 127},
    };
    for (const Types& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.style, c.offset, 4, false, c.min, c.max);
        EXPECT_EQ(Typed(c.text), c.stored);
    }
}

// Styles 41 to 43 show the offset twice; typing what they show brings back the same text.
TEST_F(NumericFormatTest, OffsetStylesShowTheirTunedTextAndTypingItComesBack)
{
    struct Case {
        const char* name;
        int style, offset, min, max;
        const char* typed;
    };
    const Case cases[] = {
        {"char, offset 5", 43, 5, -128, 127, "A"},
        {"percent 0..100, offset 5", 41, 5, 0, 100, "50"},
        {"percent 0..100, offset 5, low", 41, 5, 0, 100, "12"},
        {"percent over 0..7, offset -3", 41, -3, 0, 7, "39"},
        {"percent over -500..500, offset 20", 41, 20, -500, 500, "70"},
        {"ratio 0..100, offset 5", 42, 5, 0, 100, "60: 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.style, c.offset, 4, false, c.min, c.max);
        // Compares texts and not stored values. With the offset counted twice the stored number is
        // not obvious: for A, code 65, with offset 5 it is 65 - 10 = 55.
        EXPECT_EQ(Shown(Typed(c.typed)), c.typed);
    }
    // This call also puts the range back to 0 to 127, which the last row had changed. The result
    // is 65 + 5 + 5 = 75, the code of K.
    Set(43, 5);
    EXPECT_EQ(Shown(65), "K") << "the stored value plus twice the offset";
}

TEST_F(NumericFormatTest, ValuesAStyleCannotShowAppearAsPlainNumbers)
{
    // When minimum and maximum are equal there is no span to divide by, so percent and ratio fall
    // back to the number. The offset still counts there: 7 + 3 gives 10. For the table styles the
    // values lie just outside or well past the last index, and adding 1 to the largest int has to
    // wrap to the smallest.
    const Shows cases[] = {
        {"percent, minimum equals maximum", 41, 0, 4, false, 7, 7, 7, "7"},
        {"ratio, minimum equals maximum", 42, 3, 4, false, 7, 7, 7, "10"},
        {"Ensoniq past its table", 19, 0, 4, false, -500, 500, 129, "129"},
        {"Ensoniq below its table", 19, 0, 4, false, -500, 500, -129, "-129"},
        {"DCW level below 0", 22, 0, 4, false, -5, 127, -1, "-1"},
        {"DCA rate past 127", 26, 0, 4, false, 0, 500, 128, "128"},
        {"MKS-70 past its table", 27, 0, 4, false, 0, 500, 200, "200"},
        {"offset past 32 bits wraps", 0, 0x7FFFFFFF, 4, false, 0, 127, 1, "-2147483648"},
    };
    for (const Shows& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.style, c.offset, c.width, c.sign, c.min, c.max);
        EXPECT_EQ(Shown(c.v), c.text);
    }
    // Typing needs the same fallback, since turning a percentage back into a value also depends on
    // the span.
    Set(41, 0, 4, false, 7, 7);
    EXPECT_EQ(Typed("7"), 7) << "typed as a plain number";
}

TEST_F(NumericFormatTest, LongTextsAreCutToTheBuffer)
{
    Set(0);
    // Fills 255 characters without a closing zero, so the zero must already stand in the byte
    // behind them.
    std::memset(numeric->EditTexts().m_prependText, 'p', 255);
    std::memset(numeric->EditTexts().m_appendText, 'a', 255);
    char text[256];
    numeric->NumericGetString(text, 5);
    EXPECT_EQ(std::strlen(text), 255u);
    // The prepended text alone uses up the room, so neither the number nor the appended text gets
    // in.
    EXPECT_EQ(std::string(text), std::string(255, 'p'));
    char paint[80];
    // The given size counts the closing zero, so 80 bytes hold 79 characters.
    numeric->NumericGetString(paint, 5, sizeof paint);
    EXPECT_EQ(std::strlen(paint), 79u);
    // With the range starting at 0, value 0 takes the minimum text. That text is returned in place
    // of the number and has to respect the buffer size too.
    std::memset(numeric->EditTexts().m_minText, 'm', 255);
    numeric->NumericGetString(paint, 0, sizeof paint);
    EXPECT_EQ(std::string(paint), std::string(79, 'm'));
}

TEST_F(NumericFormatTest, OpenMapEntriesRiseThroughTheGivenPoints)
{
    struct Point {
        int style, index, entry;
    };
    // The points lie mainly at the ends and the middle, and where an entry repeats: indexes 1 and
    // 2 of style 19 both give 1, and 127 and 128 both give 99.
    const Point given[] = {{19, 0, 0},   {19, 1, 1},    {19, 2, 1},   {19, 64, 50},
                           {19, 127, 99}, {19, 128, 99}, {23, 8, 0},   {23, 9, 1},
                           {23, 64, 47}, {23, 126, 99}, {23, 127, 99}, {27, 1, 0},
                           {27, 2, 1},   {27, 64, 50},  {27, 124, 99}, {27, 127, 99}};
    for (const Point& p : given)
        EXPECT_EQ(NumericMapEntry(p.style, p.index), p.entry) << p.style << " at " << p.index;
    for (int style : {19, 22, 23, 24, 25, 26, 27}) {
        const int size = style == 19 ? kEnsoniqMapSize : kCasioMapSize;
        // Starts at 1 because each entry is compared with the one before it.
        for (int i = 1; i < size; ++i) {
            const int step = NumericMapEntry(style, i) - NumericMapEntry(style, i - 1);
            // No table may fall as the index grows. Style 19 may also not rise by more than 1, so
            // it skips no number between its first and last entry; the other tables may jump.
            EXPECT_TRUE(step >= 0 && (style != 19 || step <= 1)) << style << " at " << i;
        }
        // The first index past the end and the one before the start must both give -1 and not read
        // outside the table.
        EXPECT_EQ(NumericMapEntry(style, size), -1);
        EXPECT_EQ(NumericMapEntry(style, -1), -1);
    }
}

}  // namespace
