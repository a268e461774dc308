// A Numeric control's value as text and typed text as a value, in its 48 display styles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "controls/ControlShared.h"
#include "controls/VTNumericControl.h"
#include "editor/VTCallback.h"
#include "hostshim/CString.h"

// Turns a stored value into the text a Numeric control shows, and typed text back into a stored
// value. For display, GetString and GetStringForValue reach NumericGetString, which takes a fixed
// text or has FormatStyle build one for PrependAndAppend to complete. For entry, SetText passes
// TypedValue's result to SetVal. Both directions depend on m_numStyle, m_displayOffset and the
// number maps, so a change to a style in FormatStyle has to be matched in TypedValue, where styles
// without a case of their own are read as plain decimal numbers.
const char* const kNumericStyleNames[kNumericStyleCount] = {
    "0) Default", "1) Hex", "2) Octal", "3) Note", "4) Images", "5) 81Z Micro", "6) Empty",
    "7) K1 Patch Sel", "8) M1 Patch Sel", "9) D-10 Note Scale", "10) K1 K4 Patch Sel",
    "11) Proteus Patch", "12) Roland 11->88", "13) Div 100", "14) Div 10",
    "15) 01/W Patch Sel", "16) 01/W Combi Sel", "17) X-3 Patch Sel", "18) Blank",
    "19) Ensoniq 127", "20) Scaled Bitmap", "21) Div 2", "22) Casio CZ 127 (DCW Level)",
    "23) Casio DCW Rate", "24) Casio DCO Level", "25) Casio DCA Level", "26) Casio DCA Rate",
    "27) Roland MKS-70 127", "28) POD Non-Lin 1", "29) POD Non-Lin 2", "30) x 10",
    "31) X6100 Decimator sample Freq", "32) Div 1000", "33) Number (Note)", "34) x 2",
    "35) Bitmap", "36) Note (Number)", "37) X 3", "38) minilogue pitch",
    "39) minilogue pitch eg", "40) minilogue cutoff eg", "41) % (Percent)",
    "42) % ratio (50:50)", "43) char", "44) * 3 / 10", "45) Div 4", "46) * 2 / 1000",
    "47) Div 5",
};

namespace {

const char kScale[12][3] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

using Map = std::array<unsigned char, kEnsoniqMapSize>;

// A rising curve through the given points, straight (rounded down) between them.
constexpr Map Curve(std::initializer_list<std::pair<int, int>> points)
{
    Map map{};
    // The x values must rise, as equal ones would divide by zero. Between {2, 1} and {64, 50},
    // index 33 gives 1 + 31 * 49 / 62 = 25.
    const std::pair<int, int>* p = points.begin();
    for (; p + 1 < points.end(); ++p) {
        const auto [x0, y0] = p[0];
        const auto [x1, y1] = p[1];
        for (int i = x0; i <= x1; ++i)
            map[static_cast<size_t>(i)] =
                static_cast<unsigned char>(y0 + (i - x0) * (y1 - y0) / (x1 - x0));
    }
    return map;
}

template <typename F>
constexpr Map Table(F entry)
{
    // The loop fills 128 of the 129 places. Entry 128 stays 0 and is never read, because MapOf
    // reports the shorter size.
    Map map{};
    for (int i = 0; i < kCasioMapSize; ++i)
        map[static_cast<size_t>(i)] = static_cast<unsigned char>(entry(i));
    return map;
}

constexpr Map kEnsoniqMap = Curve({{0, 0}, {1, 1}, {2, 1}, {64, 50}, {127, 99}, {128, 99}});
// Adding 126 before dividing by 127 rounds up, so 1 already shows 1, while 0 stays 0 and 127 shows
// 99.
constexpr Map kDCWLevlMap = Table([](int i) { return (99 * i + 126) / 127; });
constexpr Map kDCWRateMap = Curve({{0, 0}, {8, 0}, {9, 1}, {64, 47}, {126, 99}, {127, 99}});
constexpr Map kDCOLevlMap =
    Table([](int i) { return i <= 64 ? i : i <= 68 ? 64 : i <= 103 ? i - 4 : 99; });
constexpr Map kDCALevlMap = Table([](int i) { return i == 0 ? 0 : i <= 29 ? 1 : i - 28; });
constexpr Map kDCARateMap = Table([](int i) { return std::min((5 * i + 5) / 6, 99); });
constexpr Map kMKS70Map = Curve({{0, 0}, {1, 0}, {2, 1}, {64, 50}, {124, 99}, {127, 99}});

const Map* MapOf(int style, int* size)
{
    *size = kCasioMapSize;
    switch (style) {
    case 19: *size = kEnsoniqMapSize; return &kEnsoniqMap;
    case 22: return &kDCWLevlMap;
    case 23: return &kDCWRateMap;
    case 24: return &kDCOLevlMap;
    case 25: return &kDCALevlMap;
    case 26: return &kDCARateMap;
    case 27: return &kMKS70Map;
    default: return nullptr;
    }
}

// Floating results outside the 32-bit range are cut to it; NaN is 0.
int Trunc(double value)
{
    // std::clamp lets NaN through, and converting NaN or a double beyond the int range to int is
    // undefined, so both are settled before the cast.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

// atoi without the undefined results of numbers too long for an int.
int ReadInt(const char* text, int base = 10)
{
    // strtoll stops at the first character that is no digit and gives 0 if there was none: "12 Hz"
    // reads as 12, "Off" as 0.
    const long long n = std::strtoll(text, nullptr, base);
    return static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

int FloorDiv(int a, int b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// Note name and octave of k.
int NoteText(char* out, size_t size, int k)
{
    // The second % brings a negative remainder into 0 to 11, and FloorDiv rounds the octave down
    // to match: -1 gives "B-1", 60 gives "C5".
    const int index = ((k % 12) + 12) % 12;
    return std::snprintf(out, size, "%s%d", kScale[index], FloorDiv(k, 12));
}

// Straight pieces that meet at their ends, steepest on the outside and flat at 0 from 492 to 532.
// For example 356 gives -256, 476 gives -16 and 548 gives 16. An index above 1023 gives 0.
int Pitch(int i)
{
    if (i < 4)
        return -1200;
    if (i <= 356)
        return (944 * i - 3776) / 352 - 1200;
    if (i <= 476)
        return 2 * i - 968;
    if (i <= 492)
        return i - 492;
    if (i <= 532)
        return 0;
    if (i <= 548)
        return i - 532;
    if (i <= 668)
        return 2 * i - 1080;
    if (i <= 1020)
        return (944 * i - 630592) / 352 + 256;
    return i <= 1023 ? 1200 : 0;
}

// Grows with the square of the distance from the flat stretch 492 to 532. The product needs 64
// bits: at 12 it is 480 * 480 * 464100, about 1.07e11, and the result is -99.
int Cutoff(int i)
{
    if (i < 12)
        return -100;
    if (i <= 492)
        return static_cast<int>(-(int64_t(492 - i) * (492 - i) * 464100 / (int64_t(1) << 30)));
    if (i <= 532)
        return 0;
    if (i <= 1013)
        return static_cast<int>(int64_t(i - 532) * (i - 532) * 464100 / (int64_t(1) << 30));
    return 100;
}

// A decimal in a fixed width of W characters; the style's own width w.
void FixedDecimal(char* out, size_t size, double value, int decimals, int w, int W, bool sign,
                  bool alwaysFixed)
{
    if (W < w && !alwaysFixed) {
        std::snprintf(out, size, sign ? "%+.*f" : "%.*f", decimals, value);
        return;
    }
    char number[400];
    // The number is set at least W - w wide, then padded or cut to exactly W characters. With W =
    // 4, style 14 (w = 2) shows 5 as " 0.5", while style 13 (w = 3) shows 1234 as "12.3", the last
    // digit lost to the cut.
    std::snprintf(number, sizeof number, sign ? "%+*.*f" : "%*.*f", W - w, decimals, value);
    std::snprintf(out, size, "%*.*s", W, W, number);
}

// Note entry: the last of the 12 names the text begins with, then the octave.
int NoteEntry(const char* text)
{
    // A later match has to win for sharps: "C#4" matches "C" and then "C#", giving 1 + 12 * 4 =
    // 49. Without a note name, note and length stay 0, so "5" gives 60.
    int note = 0;
    size_t length = 0;
    for (int n = 0; n < 12; ++n) {
        const size_t l = std::strlen(kScale[n]);
        if (strncasecmp(text, kScale[n], l) == 0) {
            note = n;
            length = l;
        }
    }
    return Wrap32(int64_t(note) + 12 * int64_t(ReadInt(text + length)));
}

}  // namespace

int NumericMapEntry(int style, int index)
{
    int size = 0;
    const Map* map = MapOf(style, &size);
    if (!map || index < 0 || index >= size)
        return -1;
    return (*map)[static_cast<size_t>(index)];
}

void VTNumericControl::PrependAndAppend(char* text, int size)
{
    const NumericControlTexts& texts = Texts();
    if (!texts.m_prependText[0] && !texts.m_appendText[0])
        return;
    // text is both source and destination, and snprintf must not read from the buffer it writes,
    // so the parts are joined elsewhere first.
    char joined[800];
    std::snprintf(joined, sizeof joined, "%s%s%s", texts.m_prependText, text, texts.m_appendText);
    std::snprintf(text, static_cast<size_t>(size), "%s", joined);
}

void VTNumericControl::NumericGetString(char* text, int v, int size)
{
    if (!text || size <= 0)
        return;
    const int min = GetLowVal(m_pCommon);
    const int max = GetHighVal(m_pCommon);
    const NumericControlTexts& texts = Texts();
    const char* fixed = nullptr;
    // The first match wins, and the comparison uses the stored value, before the offset. With
    // range 0 to 127 and both a minimum and a zero text, 0 shows the minimum text.
    if (texts.m_minText[0] && v == min)
        fixed = texts.m_minText;
    else if (texts.m_maxText[0] && v == max)
        fixed = texts.m_maxText;
    else if (v == 0 && texts.m_zeroText[0])
        fixed = texts.m_zeroText;
    else if (texts.m_outOfRange[0] && (v < min || v > max))
        fixed = texts.m_outOfRange;
    // A fixed text stands alone: the prepend and append texts are not added to it.
    if (fixed) {
        std::snprintf(text, static_cast<size_t>(size), "%s", fixed);
        return;
    }
    char formatted[400];
    FormatStyle(formatted, sizeof formatted, v);
    std::snprintf(text, static_cast<size_t>(size), "%s", formatted);
    PrependAndAppend(text, size);
}

// Works from I, the stored value plus the offset, though styles 9, 33 and 36 also use v itself. s
// keeps the low 16 bits of I.
void VTNumericControl::FormatStyle(char* out, int outSize, int v)
{
    const size_t size = static_cast<size_t>(outSize);
    const int off = m_displayOffset;
    const int I = Wrap32(int64_t(v) + off);
    const bool sign = m_showSign != 0;
    const int W = m_charWidth;
    const int min = GetLowVal(m_pCommon);
    const int max = GetHighVal(m_pCommon);
    const short s = static_cast<short>(I);
    int style = m_numStyle;
    // Styles that cannot show this value show it as a plain number.
    if ((style == 41 || style == 42) && max == min)
        style = 0;
    // Styles 19 and 27 look up the magnitude and write the minus sign themselves, so -100 is shown
    // through the map while -200 falls back to a plain number. Styles 22 to 26 take no negative
    // index.
    if (style == 19 || style == 27) {
        if (NumericMapEntry(style, I < 0 ? Wrap32(-int64_t(I)) : I) < 0)
            style = 0;
    } else if (style >= 22 && style <= 26 && NumericMapEntry(style, I) < 0) {
        style = 0;
    }
    // The product is taken in 64 bits, so wide ranges do not overflow it. With range 0 to 200, I =
    // 50 gives 25.
    const int percent =
        max != min ? Wrap32((int64_t(I) - min) * 100 / (int64_t(max) - min)) : 0;
    switch (style) {
    case 1: std::snprintf(out, size, sign && I > 0 ? "+%X" : "%X", I); break;
    case 2: std::snprintf(out, size, sign && I > 0 ? "+%o" : "%o", I); break;
    case 3: NoteText(out, size, I); break;
    case 5: {
        // A remainder above 32 counts back from the next semitone. I = 740 is 11 * 64 + 36, so f =
        // 36 - 64 = -28, h = 11 - 11 + 1 = 1 and the text is "C# 0-28".
        const int q = I / 64;
        const int r = I - 64 * q;
        const int f = r <= 32 ? r : r - 64;
        const short h = static_cast<short>(q - 11 + (r > 32 ? 1 : 0));
        std::snprintf(out, size, "%.2s%2d%3d", kScale[((h % 12) + 12) % 12], FloorDiv(h, 12), f);
        break;
    }
    case 6: out[0] = 0; break;
    case 7:
        std::snprintf(out, size, "%c%c-%d", "IiEe"[(I >> 5) & 3], "ABCD"[(I >> 3) & 3],
                      s % 8 + 1);
        break;
    case 8:
        if (s == 0)
            std::snprintf(out, size, "Off");
        else
            std::snprintf(out, size, s > 100 ? "C%d" : "I%d", s > 100 ? s - 101 : s - 1);
        break;
    case 9: {
        char note[64];
        // The offset moves the note but not the mark, which depends on v alone: 70 with offset 0
        // gives 70 % 64 = 6 and shows ">F#0", then cut to W characters.
        NoteText(note, sizeof note, Wrap32(int64_t(off) + v % 64));
        std::snprintf(out, size, "%c%s", v <= 63 ? '<' : '>', note);
        if (W < outSize)
            out[W] = 0;
        break;
    }
    case 10: {
        const int letter = I <= 63 ? 65 + I / 16 : Wrap32(93 + int64_t(I) / 16);
        std::snprintf(out, size, "%c-%2d", static_cast<char>(letter), I % 16 + 1);
        break;
    }
    case 11:
        if (I < 0)
            std::snprintf(out, size, "Off");
        else
            std::snprintf(out, size, sign && I > 0 ? "+%d" : "%d", I);
        break;
    // Two digits counted from 1, in groups of 8: 10 shows "23", and TypedValue turns it back with
    // 3 + 2 * 8 - 9 = 10.
    case 12: std::snprintf(out, size, "%d%d", I / 8 + 1, I % 8 + 1); break;
    case 13: FixedDecimal(out, size, I / 100.0, 2, 3, W, sign, false); break;
    case 14: FixedDecimal(out, size, I / 10.0, 1, 2, W, sign, false); break;
    case 15:
        if (s == 0)
            std::snprintf(out, size, "Off");
        else if (s <= 100)
            std::snprintf(out, size, "IA%d", s - 1);
        else if (s <= 200)
            std::snprintf(out, size, "IB%d", s - 101);
        else
            std::snprintf(out, size, "P%d", s - 201);
        break;
    case 16:
        // The A group counts from 0 and the G group from 1: 100 shows A99, 101 shows G1.
        if (s == 0)
            std::snprintf(out, size, "Off");
        else
            std::snprintf(out, size, s > 100 ? "G%d" : "A%d", s > 100 ? s - 100 : s - 1);
        break;
    case 17:
        if (s >= 400)
            std::snprintf(out, size, "G%d", s - 399);
        else
            std::snprintf(out, size, "%c%d", static_cast<char>(65 + s / 100), s % 100);
        break;
    case 19:
    case 27:
        if (I >= 0)
            std::snprintf(out, size, "%d", NumericMapEntry(style, I));
        else
            std::snprintf(out, size, "-%d", NumericMapEntry(style, Wrap32(-int64_t(I))));
        break;
    case 21: FixedDecimal(out, size, I * 0.5, 1, 2, W, sign, true); break;
    case 22: case 23: case 24: case 25: case 26:
        std::snprintf(out, size, "%d", NumericMapEntry(style, I));
        break;
    case 28:
        if (I < 6)
            std::snprintf(out, size, "0.10 Hz");
        else
            std::snprintf(out, size, "%5.2f Hz", static_cast<float>(Wrap32(int64_t(I) - 6)) / 1100 + 0.11);
        break;
    case 29:
        std::snprintf(out, size, "%d ms",
                      Trunc(std::round(static_cast<float>(I) * 1980 / 16383 + 20)));
        break;
    case 30: std::snprintf(out, size, sign ? "%+d" : "%d", Wrap32(int64_t(I) * 10)); break;
    case 31: {
        const int o = Wrap32(int64_t(I) * 200);
        if (I >= -4 && I <= 4)
            std::snprintf(out, size, "%+d", o);
        else
            std::snprintf(out, size, "%+.2fk", static_cast<float>(o) / 1000);
        break;
    }
    case 32: FixedDecimal(out, size, I / 1000.0, 3, 4, W, sign, true); break;
    case 33: {
        char note[64];
        NoteText(note, sizeof note, I);
        // The number is the stored value while the note carries the offset: 60 with offset -12
        // shows "60 (C4)".
        std::snprintf(out, size, "%d (%s)", v, note);
        break;
    }
    case 34: std::snprintf(out, size, sign ? "%+d" : "%d", Wrap32(int64_t(I) * 2)); break;
    case 36: {
        char note[64];
        NoteText(note, sizeof note, I);
        std::snprintf(out, size, "%s (%d)", note, v);
        break;
    }
    case 37: std::snprintf(out, size, sign ? "%+d" : "%d", Wrap32(int64_t(I) * 3)); break;
    case 38: std::snprintf(out, size, "%+d", Pitch(I)); break;
    case 39: std::snprintf(out, size, "%+d", 4 * Pitch(I)); break;
    case 40: std::snprintf(out, size, "%d", Cutoff(I)); break;
    // Styles 41 to 43 add the offset once more: templates are tuned to what they show.
    case 41: std::snprintf(out, size, "%d", Wrap32(int64_t(percent) + off)); break;
    case 42:
        std::snprintf(out, size, "%d: %d", Wrap32(int64_t(percent) + off),
                      Wrap32(int64_t(off) - percent + 100));
        break;
    case 43:
        out[0] = static_cast<char>(Wrap32(int64_t(I) + off));
        out[1] = 0;
        break;
    case 44: FixedDecimal(out, size, 3.0 * I / 10, 1, 2, W, sign, false); break;
    case 45: FixedDecimal(out, size, I * 0.25, 2, 3, W, sign, false); break;
    case 46: FixedDecimal(out, size, 2.0 * I / 1000, 3, 3, W, sign, false); break;
    case 47: FixedDecimal(out, size, 2.0 * I / 10, 1, 2, W, sign, false); break;
    default: std::snprintf(out, size, sign && I > 0 ? "+%d" : "%d", I); break;
    }
}

// The stored value that typed text stands for.
int VTNumericControl::TypedValue(const char* text)
{
    const int off = m_displayOffset;
    const int min = GetLowVal(m_pCommon);
    const int max = GetHighVal(m_pCommon);
    int a = ReadInt(text);
    switch (m_numStyle) {
    case 1: a = ReadInt(text, 16); break;
    case 2: a = ReadInt(text, 8); break;
    case 3: a = Wrap32(int64_t(NoteEntry(text)) - min); break;
    case 12: a = Wrap32(int64_t(a % 10) + int64_t(a / 10) * 8 - 9); break;
    // The cast to float rounds a product just under a whole number, such as 22.9999999, up to 23,
    // where Trunc alone would give 22.
    case 14: a = Trunc(static_cast<float>(std::atof(text) * 10)); break;
    case 19: {
        const int wanted = a < 0 ? Wrap32(-int64_t(a)) : a;
        for (int i = 0; i < 128; ++i) {
            if (NumericMapEntry(19, i) == wanted) {
                a = a < 0 ? -i : i;
                return Wrap32(int64_t(a) - off);
            }
        }
        a = wanted;
        break;
    }
    case 22: case 23: case 24: case 25: case 26: case 27:
        // The lowest matching index wins: 99 in style 24 gives 103. A number the map does not hold
        // stays as typed and is taken as the index itself.
        for (int i = 0; i < 128; ++i) {
            if (NumericMapEntry(m_numStyle, i) == a) {
                a = i;
                break;
            }
        }
        break;
    case 30: a /= 10; break;
    case 33:
        if (!(text[0] >= '0' && text[0] <= '9'))
            a = Wrap32(int64_t(NoteEntry(text)) - min);
        break;
    case 34: a /= 2; break;
    case 37: a /= 3; break;
    case 38: case 39: case 40:
        // Searches the display instead of inverting a formula, and the lowest match wins: in style
        // 38 without offset or texts, 0 finds 492. The match is already a stored value, so the
        // offset step at the end is skipped.
        for (int value = 0; value < 1024; ++value) {
            char shown[256];
            GetStringForValue(shown, sizeof shown, value);
            if (ReadInt(shown) == a)
                return value;
        }
        break;
    case 41: case 42: {
        if (max == min)
            break;
        // The inverse of the display: the smallest step from the minimum that shows p.
        const int64_t p = int64_t(a) - off;
        const int64_t span = int64_t(max) - min;
        // Adding 99 rounds up because the display rounds down: with range 0 to 127 and no offset,
        // 50 gives 6449 / 100 = 64, while 63 would show 49.
        const int64_t x = p >= 0 ? (p * span + 99) / 100 : -((-p * span + 99) / 100);
        return Wrap32(x + min - off);
    }
    // FormatStyle adds the offset twice for this style, so both are taken off here and the common
    // step at the end is skipped.
    case 43: return Wrap32(int64_t(static_cast<signed char>(text[0])) - 2 * int64_t(off));
    case 44: a = Trunc(static_cast<float>(std::atof(text) * 10 / 3)); break;
    case 45: a = Trunc(static_cast<float>(std::atof(text) * 4)); break;
    case 46: a = Trunc(static_cast<float>(std::atof(text) * 1000 * 0.5)); break;
    case 47: a = Trunc(static_cast<float>(std::atof(text) * 10 * 0.5)); break;
    default: break;
    }
    // The result may lie outside the control's range; SetText hands it to SetVal as it is.
    return Wrap32(int64_t(a) - off);
}

int VTNumericControl::SetText(const char* text)
{
    if (!text)
        return 0;
    return SetVal(TypedValue(text), true) ? 1 : 0;
}

void VTNumericControl::GetString(char* out, int size)
{
    // When there is no common block or no room, out is left as it was, not emptied.
    if (!m_pCommon || !out || size <= 0)
        return;
    if (GetPopupStyle() != 0 || m_numStyle == 4 || m_numStyle == 20) {
        VTControl::GetString(out, size);
        return;
    }
    NumericGetString(out, m_pCallback->GetData(m_pCommon), size);
}

void VTNumericControl::GetStringForValue(char* out, int size, int value)
{
    if (!out || !m_pCommon || size <= 0)
        return;
    if (m_numStyle == 4 || m_numStyle == 20 || m_numStyle == 35)
        VTControl::GetStringForValue(out, size, value);
    else
        NumericGetString(out, value, size);
}
