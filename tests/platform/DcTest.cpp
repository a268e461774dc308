// Tests of CDC and the graphic objects, drawn into off-screen bitmaps: pixel rules of lines,
// fills, frames, clips, blits and alpha, text placement, selection semantics and the objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "helpers/AlertRecorder.h"
#include "helpers/VtableSlot.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

namespace {

// Colours are packed with red in bits 0 to 7, green in 8 to 15 and blue in 16 to 23. So kYellow,
// 0x0000FFFF, is red 255 plus green 255 with no blue.
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kRed = 0x000000FF;  // red in the low byte
constexpr COLORREF kGreen = 0x0000FF00;
constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kYellow = 0x0000FFFF;
constexpr COLORREF kBlack = 0;

// The channels are int, not BYTE, so that failure messages stream them as numbers rather than as
// characters, and so that differences between channels can go negative.
struct Rgba {
    int r, g, b, a;
};

// A picture filled with one colour and a drawing context bound to it.
class Canvas {
public:
    // Builds the picture in dependent steps: the bitmap creates the pixels, GetBitmap hands out
    // their image handle, dc is bound to that handle, and only then can Fill draw through dc.
    explicit Canvas(int width = 120, int height = 80, COLORREF background = kWhite)
        : m_width(width), m_height(height)
    {
        bitmap.CreateCompatibleBitmap(nullptr, width, height);
        tagBITMAP info;
        bitmap.GetBitmap(&info);
        m_image = info.bmImage;
        dc.AttachSurface(m_image);
        // Is() accepts only pixels with alpha 255, so the picture needs an opaque background
        // before a test can ask about pixels that nothing was drawn on.
        Fill(CRect(0, 0, width, height), background);
    }

    // Paints through dc rather than writing pixels, so the clip and the alpha set on dc apply here
    // too. The constant alpha test depends on this when it fills black at transparency 128. The
    // right and bottom edges of rect stay unpainted.
    void Fill(const CRect& rect, COLORREF colour)
    {
        CBrush brush(colour);
        dc.FillRect(&rect, &brush);
    }

    // Reads one pixel from the image itself, not through dc. A position outside the picture is
    // reported as a failure naming its coordinates, but the test goes on with whatever the buffer
    // holds, which starts as transparent black.
    Rgba At(int x, int y) const
    {
        BYTE rgba[4] = {};
        EXPECT_TRUE(HsGetImagePixel(m_image, x, y, rgba)) << x << ", " << y;
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // Demands an exact match with no tolerance, so it suits solid fills and unsmoothed edges;
    // blended pixels are compared with EXPECT_NEAR instead. For kYellow the pixel must read 255,
    // 255, 0 with alpha 255.
    bool Is(int x, int y, COLORREF colour) const
    {
        const Rgba p = At(x, y);
        return p.a == 255 && p.r == static_cast<int>(colour & 0xFF) &&
               p.g == static_cast<int>((colour >> 8) & 0xFF) &&
               p.b == static_cast<int>((colour >> 16) & 0xFF);
    }

    // The bounding box of clearly dark pixels inside the area; empty when there are none.
    CRect Ink(CRect area = CRect()) const
    {
        // An empty area stands for the whole picture. Callers that compute a rectangle must
        // therefore not pass one without width or height, or they measure everything instead of
        // nothing.
        if (area.IsRectEmpty())
            area = CRect(0, 0, m_width, m_height);
        CRect box;
        bool any = false;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const Rgba p = At(x, y);
                // One bright channel is enough to rule a pixel out, so white, pure red, yellow and
                // the grey guide lines are not ink, while black text and its darker smoothed edges
                // are. Alpha is not looked at: an erased pixel that reads 0, 0, 0 would count as
                // ink.
                if (p.r > 128 || p.g > 128 || p.b > 128)
                    continue;
                // The first dark pixel seeds the box. Growing the default rectangle at 0, 0
                // instead would pin left and top to 0 wherever the ink was.
                if (!any)
                    box = CRect(x, y, x + 1, y + 1);
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // The right and bottom edges are exclusive, as in any RECT: a single dark pixel at
                // 5, 7 gives the box 5, 7, 6, 8.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
                any = true;
            }
        return box;
    }

    // The first row of each run of rows that holds ink, top to bottom.
    std::vector<int> InkBands(const CRect& area) const
    {
        std::vector<int> tops;
        bool inBand = false;
        for (int y = area.top; y < area.bottom; ++y) {
            // Each row is measured as a rectangle one pixel high. The area must have a width,
            // because an empty row rectangle would make Ink measure the whole picture and mark
            // each row as inked.
            const bool inked = !Ink(CRect(area.left, y, area.right, y + 1)).IsRectEmpty();
            if (inked && !inBand)
                tops.push_back(y);
            inBand = inked;
        }
        return tops;
    }

    // How many separate runs of dark pixels row y holds between left and right.
    int InkRuns(int y, int left, int right) const
    {
        // Used to count letter stems: a row through one "H" above its crossbar crosses two stems
        // and gives 2.
        int runs = 0;
        bool inRun = false;
        for (int x = left; x < right; ++x) {
            const bool inked = !Ink(CRect(x, y, x + 1, y + 1)).IsRectEmpty();
            // Only the step from light to dark counts. Dark, dark, light, dark gives 2, because
            // the second dark pixel continues the first run.
            runs += inked && !inRun ? 1 : 0;
            inRun = inked;
        }
        return runs;
    }

    // Keeps the picture for people to look at when the test run collects pictures.
    void SaveForPeople(const char* name) const
    {
        // With the variable unset or empty the call does nothing, so ordinary runs write no files.
        // The folder has to exist already, since nothing here creates it; a failed save fails the
        // test.
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        if (folder == nullptr || folder[0] == '\0')
            return;
        EXPECT_TRUE(HsSaveImagePng(m_image, (std::string(folder) + "/" + name).c_str()));
    }

    // The handle belongs to the bitmap of this canvas, so use it only while the canvas is alive.
    void* Image() const { return m_image; }

private:
    int m_width;
    int m_height;
    void* m_image = nullptr;

public:
    CBitmap bitmap;
    CDC dc;  // declared after the bitmap, so it lets go of the picture first
};

// A memory DC over a picture painted by the caller: the source of blits.
struct Source {
    // Paints first, through the picture's own context, and then selects the finished bitmap into a
    // second context. That selection is what turns memory into a memory DC, the kind BitBlt
    // accepts as a source.
    Source(int width, int height, const std::function<void(Canvas&)>& paint)
        : picture(width, height)
    {
        paint(picture);
        memory.CreateCompatibleDC(nullptr);
        memory.SelectObject(&picture.bitmap);
    }

    // Declared before memory, so it is destroyed after it: the DC lets go of the bitmap while the
    // bitmap still exists.
    Canvas picture;
    CDC memory;
};

// The colour one pixel must have after drawing.
struct Probe {
    int x;
    int y;
    COLORREF colour;
};

// One drawing and the pixels it must leave. The draw functions may capture locals of the test by
// reference, because RunProbes calls them before it returns.
struct DrawCase {
    const char* name;
    std::function<void(CDC& dc)> draw;
    std::vector<Probe> probes;
};

// Gives each case a fresh white canvas of 120 x 80, so clips, alpha and selections cannot leak
// from one case into the next. Probes must lie inside that size. The shared pens and brushes do
// carry over, so cases must not change them.
void RunProbes(const std::vector<DrawCase>& cases)
{
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        c.draw(canvas.dc);
        for (const Probe& p : c.probes) {
            // Read separately from the check so that a failure can print the channels found, not
            // just that the colour differed.
            const Rgba got = canvas.At(p.x, p.y);
            EXPECT_TRUE(canvas.Is(p.x, p.y, p.colour))
                << "at " << p.x << ", " << p.y << " want 0x" << std::hex << p.colour << std::dec
                << ", got rgba " << got.r << " " << got.g << " " << got.b << " " << got.a;
        }
    }
}

using tvtest::SlotOf;

// Pens and brushes the drawing cases select; they outlive every selection.
CPen g_red1(PS_SOLID, 1, kRed);
CPen g_red2(PS_SOLID, 2, kRed);
CPen g_red3(PS_SOLID, 3, kRed);
// Carries red although its style is PS_NULL, so a line drawn in spite of the style would show
// against the white canvas.
CPen g_nullPen(PS_NULL, 0, kRed);
CBrush g_blue(kBlue);
CBrush g_red(kRed);

// Leaves the pen selected and the current position at x1, y1. That is harmless in RunProbes, where
// the context is thrown away after each case, but matters to code that draws on afterwards.
void Line(CDC& dc, CPen& pen, int x0, int y0, int x1, int y1)
{
    dc.SelectObject(&pen);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

}  // namespace

// ---- slots ------------------------------------------------------------------------------

TEST(DcSlots, VirtualOperationsKeepTheirSlots)
{
    using TextOutFn = BOOL (CDC::*)(int, int, const char*, int);
    using DrawTextFn = int (CDC::*)(const char*, int, tagRECT*, UINT);
    using ClipRgnFn = int (CDC::*)(CRgn*);
    using ClipIntsFn = int (CDC::*)(int, int, int, int);
    using ClipRectFn = int (CDC::*)(const tagRECT*);
    // The casts pick one overload each, since the address of an overloaded member is ambiguous
    // without a target type. A virtual function added or removed ahead of these would shift the
    // later slots, and the first name that fails shows where the shift begins.
    const struct {
        const char* name;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    } cases[] = {
        {"CreateCompatibleDC", SlotOf(&CDC::CreateCompatibleDC), 2},
        {"DeleteDC", SlotOf(&CDC::DeleteDC), 3},
        {"SetTextColor", SlotOf(&CDC::SetTextColor), 4},
        {"SelectStockObject", SlotOf(&CDC::SelectStockObject), 5},
        {"SetBkColor", SlotOf(&CDC::SetBkColor), 6},
        {"SetMapMode", SlotOf(&CDC::SetMapMode), 7},
        {"TextOut", SlotOf(static_cast<TextOutFn>(&CDC::TextOut)), 8},
        {"ExtTextOut", SlotOf(&CDC::ExtTextOut), 9},
        {"DrawText", SlotOf(static_cast<DrawTextFn>(&CDC::DrawText)), 10},
        {"SelectClipRgn", SlotOf(static_cast<ClipRgnFn>(&CDC::SelectClipRgn)), 11},
        {"IntersectClipRect ints", SlotOf(static_cast<ClipIntsFn>(&CDC::IntersectClipRect)), 12},
        {"IntersectClipRect rect", SlotOf(static_cast<ClipRectFn>(&CDC::IntersectClipRect)), 13},
        {"GetClipBox", SlotOf(&CDC::GetClipBox), 14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.name;
}

// ---- pixel rules ------------------------------------------------------------------------

TEST(DcPixels, ColourValuesKeepRedInTheLowByte)
{
    // Three different byte values make a swapped channel visible: with red and blue exchanged, p.r
    // would read 0x33 instead of 0x11.
    Canvas canvas;
    canvas.Fill(CRect(0, 0, 10, 10), 0x00332211);
    const Rgba p = canvas.At(5, 5);
    EXPECT_EQ(p.r, 0x11);
    EXPECT_EQ(p.g, 0x22);
    EXPECT_EQ(p.b, 0x33);
    EXPECT_EQ(p.a, 255);
}

// Width 1 colours the start and leaves out the end in the four directions tried: down from 10 to
// 20 gives rows 10 to 19, up from 20 to 10 gives rows 20 to 11. Wider pens reach past that: width
// 3 down from 10 to 30 ends with row 31 on columns 29 to 31, and width 2 rightwards from 10 to 30
// ends with column 30 on rows 39 and 40.
TEST(DcPixels, LinesLeaveOutTheirEndPointAndWidePensGrowRightAndDown)
{
    RunProbes({
        {"down, width 1", [](CDC& dc) { Line(dc, g_red1, 10, 10, 10, 20); },
         {{10, 10, kRed}, {10, 19, kRed}, {10, 20, kWhite}, {9, 15, kWhite}, {11, 15, kWhite}}},
        {"right, width 1", [](CDC& dc) { Line(dc, g_red1, 10, 10, 20, 10); },
         {{10, 10, kRed}, {19, 10, kRed}, {20, 10, kWhite}, {15, 9, kWhite}, {15, 11, kWhite}}},
        {"up, width 1", [](CDC& dc) { Line(dc, g_red1, 10, 20, 10, 10); },
         {{10, 20, kRed}, {10, 11, kRed}, {10, 10, kWhite}, {10, 21, kWhite}}},
        {"left, width 1", [](CDC& dc) { Line(dc, g_red1, 20, 10, 10, 10); },
         {{20, 10, kRed}, {11, 10, kRed}, {10, 10, kWhite}, {21, 10, kWhite}}},
        {"down, width 3", [](CDC& dc) { Line(dc, g_red3, 30, 10, 30, 30); },
         {{29, 10, kRed}, {30, 20, kRed}, {31, 31, kRed}, {30, 32, kWhite}, {30, 9, kWhite},
          {28, 20, kWhite}, {32, 20, kWhite}}},
        {"right, width 2", [](CDC& dc) { Line(dc, g_red2, 10, 40, 30, 40); },
         {{10, 39, kRed}, {10, 40, kRed}, {30, 40, kRed}, {31, 40, kWhite}, {9, 40, kWhite},
          {20, 38, kWhite}, {20, 41, kWhite}}},
        {"null pen", [](CDC& dc) { Line(dc, g_nullPen, 10, 10, 10, 20); },
         {{10, 10, kWhite}, {10, 15, kWhite}}},
        {"stock black pen", [](CDC& dc) {
             // No CPen object is selected in this case, so the stock record alone has to be enough
             // for LineTo to draw.
             dc.SelectStockObject(BLACK_PEN);
             dc.MoveTo(5, 5);
             dc.LineTo(5, 9);
         },
         {{5, 5, kBlack}, {5, 8, kBlack}, {5, 9, kWhite}}},
    });
}

TEST(DcPixels, FillsFramesAndShapesCoverTheirPixels)
{
    // Shared by the cases below through capture by reference. Its last covered row and column are
    // 19, which is why the probes come in pairs: 19 coloured, 20 white.
    const CRect box(10, 10, 20, 20);
    RunProbes({
        {"FillRect leaves out right and bottom", [&](CDC& dc) { dc.FillRect(&box, &g_blue); },
         {{10, 10, kBlue}, {19, 19, kBlue}, {20, 15, kWhite}, {15, 20, kWhite},
          {9, 15, kWhite}, {15, 9, kWhite}}},
        {"FrameRect colours the border inside", [&](CDC& dc) { dc.FrameRect(&box, &g_blue); },
         {{10, 10, kBlue}, {19, 10, kBlue}, {10, 19, kBlue}, {19, 19, kBlue}, {15, 10, kBlue},
          {11, 11, kWhite}, {18, 18, kWhite}, {20, 15, kWhite}, {15, 20, kWhite},
          {9, 15, kWhite}}},
        {"Rectangle fills with the brush and frames in the pen's colour",
         [&](CDC& dc) {
             // The pen is 3 wide, yet column 10 must be red and column 11 already blue: Rectangle
             // takes only the colour from the pen and keeps a frame one pixel wide.
             dc.SelectObject(&g_red3);
             dc.SelectObject(&g_blue);
             dc.Rectangle(&box);
         },
         {{10, 15, kRed}, {19, 15, kRed}, {11, 15, kBlue}, {15, 15, kBlue}, {20, 15, kWhite}}},
        {"Rectangle without a brush object only frames",
         [&](CDC& dc) {
             dc.SelectObject(&g_red1);
             dc.Rectangle(&box);
         },
         {{10, 15, kRed}, {15, 15, kWhite}}},
        {"Ellipse fills inside its rectangle",
         [](CDC& dc) {
             dc.SelectObject(&g_blue);
             // The null pen keeps an outline out of the picture, so the blue pixels can only come
             // from the brush. The probe at 11, 11 lies inside the bounding rectangle but outside
             // the curve.
             dc.SelectObject(&g_nullPen);
             dc.Ellipse(10, 10, 50, 30);
         },
         {{30, 20, kBlue}, {12, 20, kBlue}, {11, 11, kWhite}, {48, 28, kWhite}}},
        {"Ellipse with a hollow brush leaves its inside as it was, whatever was filled before",
         [](CDC& dc) {
             // This fill makes blue the last colour the context filled with. If a hollow brush
             // merely failed to set a new colour, the ellipse below would be filled with that
             // leftover blue.
             const CRect elsewhere(60, 10, 70, 20);
             dc.FillRect(&elsewhere, &g_blue);
             dc.SelectObject(&g_red1);
             dc.SelectStockObject(NULL_BRUSH);
             dc.Ellipse(10, 10, 50, 30);
         },
         {{30, 20, kWhite}, {20, 20, kWhite}, {65, 15, kBlue}}},
        {"RoundRect: pen colour outside, brush inside, corners left out",
         [](CDC& dc) {
             // Here the pen's width does count, unlike in Rectangle: width 2 colours rows 10 and
             // 11, and the brush begins at row 12.
             dc.SelectObject(&g_red2);
             dc.SelectObject(&g_blue);
             dc.RoundRect(10, 10, 50, 40, 8, 8);
         },
         {{30, 10, kRed}, {30, 11, kRed}, {30, 12, kBlue}, {30, 25, kBlue}, {10, 10, kWhite}}},
        {"Arc runs counter-clockwise from the start angle to the end angle",
         [](CDC& dc) {
             dc.SelectObject(&g_red3);
             // The circle has its centre at 30, 30 and radius 20. Counter-clockwise from the right
             // to the top is the upper right quarter, whose middle is about 30 + 14, 30 - 14, near
             // the red probe at 44, 15. The other three probes sit on the quarters that must stay
             // empty.
             dc.Arc(10, 10, 50, 50, 50, 30, 30, 10);  // from the right to the top
         },
         {{44, 15, kRed}, {10, 30, kWhite}, {15, 44, kWhite}, {44, 44, kWhite}}},
        {"FrameRgn strokes the shapes moved by half the width",
         [](CDC& dc) {
             // The left edge of the outline is expected on columns 10 and 11, inside the region,
             // while on the right it reaches column 32, beyond the region's own edge at 30.
             CRgn rgn;
             rgn.CreateRectRgn(10, 10, 30, 30);
             EXPECT_TRUE(dc.FrameRgn(&rgn, &g_blue, 2, 2));
         },
         {{10, 20, kBlue}, {11, 20, kBlue}, {12, 20, kWhite}, {32, 20, kBlue},
          {33, 20, kWhite}}},
        {"SetPixel colours one pixel", [](CDC& dc) { dc.SetPixel(5, 5, kRed); },
         {{5, 5, kRed}, {6, 5, kWhite}, {5, 6, kWhite}, {4, 5, kWhite}}},
        {"SetAlphaTransparency 255 draws nothing",
         [&](CDC& dc) {
             // The argument is a transparency, not an opacity: 255 gives alpha 1 - 255 / 255 = 0,
             // so the fill below must leave the canvas white.
             dc.SetAlphaTransparency(255);
             dc.FillRect(&box, &g_blue);
         },
         {{15, 15, kWhite}}},
    });
}

TEST(DcPixels, RegionsFillAsUnionsAndClipAsIntersections)
{
    // Covers the whole canvas, so after a clip is set the blue area shows exactly the shape of
    // that clip.
    const auto fillAll = [](CDC& dc) {
        const CRect all(0, 0, 120, 80);
        dc.FillRect(&all, &g_blue);
    };
    RunProbes({
        {"two rectangles fill both",
         [](CDC& dc) {
             CRgn rgn;
             rgn.CreateRectRgn(0, 0, 10, 10);
             // A second Create call on the same region adds a shape instead of replacing the
             // first, so both rectangles are filled and the gap at column 15 stays white.
             rgn.CreateRectRgn(20, 0, 30, 10);
             EXPECT_TRUE(dc.FillRgn(&rgn, &g_blue));
         },
         {{5, 5, kBlue}, {25, 5, kBlue}, {15, 5, kWhite}}},
        {"SetRectRgn keeps only its own rectangle",
         [](CDC& dc) {
             CRgn rgn;
             rgn.CreateRectRgn(0, 0, 10, 10);
             rgn.CreateRectRgn(20, 0, 30, 10);
             // Drops the two earlier shapes, unlike the Create calls, which add to them.
             rgn.SetRectRgn(40, 0, 50, 10);
             dc.FillRgn(&rgn, &g_blue);
         },
         {{45, 5, kBlue}, {5, 5, kWhite}, {25, 5, kWhite}}},
        {"combined with RGN_AND fills the union",
         [](CDC& dc) {
             CRgn a, b, both;
             a.CreateRectRgn(0, 0, 20, 20);
             b.CreateRectRgn(10, 10, 30, 30);
             // The mode does not limit a fill: 5, 5 lies only in a and 25, 25 only in b, and both
             // must turn blue. The same combination used as a clip further down gives the overlap
             // instead.
             both.CombineRgn(&a, &b, RGN_AND);
             dc.FillRgn(&both, &g_blue);
         },
         {{5, 5, kBlue}, {15, 15, kBlue}, {25, 25, kBlue}, {25, 5, kWhite}}},
        {"clip to a rectangle region",
         [&](CDC& dc) {
             CRgn rgn;
             rgn.CreateRectRgn(10, 10, 20, 20);
             EXPECT_EQ(dc.SelectClipRgn(&rgn), 1);
             fillAll(dc);
         },
         {{10, 10, kBlue}, {19, 19, kBlue}, {9, 15, kWhite}, {20, 15, kWhite}, {15, 20, kWhite}}},
        {"clip to RGN_AND of two rectangles is their overlap",
         [&](CDC& dc) {
             CRgn a, b, both;
             a.CreateRectRgn(0, 0, 20, 20);
             b.CreateRectRgn(10, 10, 30, 30);
             // As a clip, RGN_AND does intersect: of 0 to 20 and 10 to 30 only 10 to 20 is left,
             // so 15, 15 is painted while 5, 5 and 25, 25 are not.
             both.CombineRgn(&a, &b, RGN_AND);
             dc.SelectClipRgn(&both);
             fillAll(dc);
         },
         {{15, 15, kBlue}, {5, 5, kWhite}, {25, 25, kWhite}}},
        {"clip to an ellipse",
         [&](CDC& dc) {
             CRgn rgn;
             rgn.CreateEllipticRgn(0, 0, 40, 40);
             dc.SelectClipRgn(&rgn);
             fillAll(dc);
         },
         {{20, 20, kBlue}, {1, 1, kWhite}, {45, 20, kWhite}}},
        {"IntersectClipRect narrows twice",
         [&](CDC& dc) {
             dc.IntersectClipRect(0, 0, 30, 30);
             const CRect second(20, 20, 60, 60);
             // Clips accumulate: 0 to 30 narrowed by 20 to 60 leaves 20 to 30 in both directions.
             // A call that replaced the clip would let 35, 35 turn blue.
             dc.IntersectClipRect(&second);
             fillAll(dc);
         },
         {{25, 25, kBlue}, {15, 15, kWhite}, {35, 35, kWhite}}},
        {"SetClip restores the clip GetClip saved",
         [&](CDC& dc) {
             // Takes no rectangle and its result is not used, because the saved clip is kept in
             // the context. SetClip has to follow on the same CDC to bring it back.
             dc.GetClip();
             dc.IntersectClipRect(0, 0, 5, 5);
             dc.SetClip();
             fillAll(dc);
         },
         {{50, 50, kBlue}}},
    });
}

TEST(DcPixels, ClipBoxAndEraseRect)
{
    Canvas canvas;
    CRect box;
    canvas.dc.IntersectClipRect(10, 20, 30, 40);
    EXPECT_EQ(canvas.dc.GetClipBox(&box), 1);
    EXPECT_EQ(box, CRect(10, 20, 30, 40));

    // Lies inside the clip set above, as the clip limits drawing. Erasing is judged by alpha: the
    // pixel must become transparent, not white, and column 14 is the first one outside the
    // rectangle.
    const CRect erase(12, 22, 14, 24);
    canvas.dc.EraseRect(&erase);
    EXPECT_EQ(canvas.At(12, 22).a, 0);
    EXPECT_TRUE(canvas.Is(14, 22, kWhite));
}

TEST(DcPixels, ConstantAlphaBlendsAndThenReturnsToOpaque)
{
    Canvas canvas;
    canvas.dc.SetAlphaTransparency(128);  // alpha 1 - 128/255
    canvas.Fill(CRect(0, 0, 10, 10), kBlack);
    // The fill is black at alpha 127 / 255, so white keeps 255 x 128 / 255 = 128 in each channel.
    // The tolerance of 1 allows for rounding.
    EXPECT_NEAR(canvas.At(5, 5).r, 128, 1);
    canvas.dc.SetAlphaTransparency(0);
    canvas.Fill(CRect(20, 0, 30, 10), kBlack);
    EXPECT_TRUE(canvas.Is(25, 5, kBlack));

    // CImage::AlphaBlend at 128 draws at about half opacity and leaves the context opaque.
    Canvas red(4, 4, kRed);
    // The image works on the handle of the red canvas, so that canvas must be declared first and
    // outlive the drawing below.
    CImage image;
    image.SetImage(red.Image());
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_TRUE(image.AlphaBlend(canvas.dc.GetCairoContext(), 40, 40, 0, 128));
    // Red at 128 / 255 over white keeps red at 255 and leaves 255 - 128 = 127 of green and blue.
    // The image is 4 wide and drawn at 40, so column 43 is its last and 44 must stay white.
    const Rgba blended = canvas.At(41, 41);
    EXPECT_EQ(blended.r, 255);
    EXPECT_NEAR(blended.g, 127, 1);
    EXPECT_NEAR(blended.b, 127, 1);
    EXPECT_TRUE(canvas.Is(44, 41, kWhite));
    // Black drawn after the blend must come out pure. If AlphaBlend had left its alpha in the
    // context, this fill would turn grey.
    canvas.Fill(CRect(50, 50, 60, 60), kBlack);
    EXPECT_TRUE(canvas.Is(55, 55, kBlack));

    EXPECT_TRUE(image.BitBlt(canvas.dc.GetCairoContext(), 70, 40));
    EXPECT_TRUE(canvas.Is(73, 43, kRed));
    EXPECT_TRUE(canvas.Is(74, 43, kWhite));
}

// ---- blits ------------------------------------------------------------------------------

TEST(DcBlits, CopyScaleAndKeyOutParts)
{
    // Two 16 x 16 tiles side by side: red, then green.
    Source tiles(32, 16, [](Canvas& c) {
        c.Fill(CRect(0, 0, 16, 16), kRed);
        c.Fill(CRect(16, 0, 32, 16), kGreen);
    });
    // Pure green keyed out; green 254 stays.
    Source keyed(8, 8, [](Canvas& c) {
        c.Fill(CRect(0, 0, 4, 8), kGreen);
        c.Fill(CRect(4, 0, 8, 8), 0x0000FE00);
    });
    // Scaling 32 columns to 64 moves the seam between the red and the green tile from column 16 to
    // column 32. The probes read 29 and 34, a little away from it, so smoothing at the seam cannot
    // disturb an exact colour match.
    RunProbes({
        {"BitBlt draws the second tile, clipped to its size",
         [&](CDC& dc) { EXPECT_TRUE(dc.BitBlt(40, 40, 16, 16, &tiles.memory, 16, 0, 0)); },
         {{40, 40, kGreen}, {55, 55, kGreen}, {56, 45, kWhite}, {39, 45, kWhite},
          {45, 56, kWhite}}},
        {"BitBltTransparent leaves key pixels untouched",
         [&](CDC& dc) {
             // A yellow ground tells a skipped pixel from a drawn one. The key covers source
             // columns 0 to 3, so destination columns 4 to 7 keep yellow and 8 to 11 take the
             // green of 254, which differs from the key by just 1.
             const CRect under(0, 0, 20, 20);
             CBrush yellow(kYellow);
             dc.FillRect(&under, &yellow);
             EXPECT_TRUE(dc.BitBltTransparent(4, 4, 8, 8, &keyed.memory, 0, 0, kGreen));
         },
         {{4, 4, kYellow}, {7, 11, kYellow}, {8, 4, 0x0000FE00}, {11, 11, 0x0000FE00},
          {12, 4, kYellow}}},
        {"StretchBlt scales the part into the rectangle",
         [&](CDC& dc) { EXPECT_TRUE(dc.StretchBlt(0, 0, 64, 32, &tiles.memory, 0, 0, 32, 16, 0)); },
         {{2, 2, kRed}, {29, 29, kRed}, {34, 2, kGreen}, {62, 30, kGreen}, {64, 10, kWhite},
          {10, 32, kWhite}}},
        {"StretchBlt of one tile fills the whole rectangle with it",
         [&](CDC& dc) { dc.StretchBlt(0, 0, 8, 8, &tiles.memory, 16, 0, 16, 16, 0); },
         {{0, 0, kGreen}, {7, 7, kGreen}, {8, 4, kWhite}}},
        {"StretchBltTransparent keys before scaling",
         [&](CDC& dc) {
             // Each source column becomes two. Key columns 0 to 3 map to 0 to 7 and leave white at
             // 2, while column 6 maps to 12 and 13 and must arrive as exact green 254, not mixed
             // with the key colour.
             dc.StretchBltTransparent(0, 0, 16, 16, &keyed.memory, 0, 0, 8, 8, kGreen);
         },
         {{2, 8, kWhite}, {13, 8, 0x0000FE00}}},
    });
}

TEST(DcBlits, RefuseWhatIsNotAMemoryDcSource)
{
    Canvas canvas;
    Source tiles(16, 16, [](Canvas& c) { c.Fill(CRect(0, 0, 16, 16), kRed); });
    Canvas other;
    // Two ways of not being ready: noBitmap was created as a compatible DC but has no bitmap
    // selected, so it cannot be a source, and unbound has no surface at all, so it cannot be a
    // destination.
    CDC noBitmap;
    noBitmap.CreateCompatibleDC(&canvas.dc);
    CDC unbound;

    EXPECT_FALSE(canvas.dc.BitBlt(0, 0, 8, 8, nullptr, 0, 0, 0));
    EXPECT_FALSE(canvas.dc.BitBlt(0, 0, 8, 8, &noBitmap, 0, 0, 0));
    EXPECT_FALSE(unbound.BitBlt(0, 0, 8, 8, &tiles.memory, 0, 0, 0));
    EXPECT_FALSE(tiles.memory.BitBlt(0, 0, 8, 8, &tiles.memory, 0, 0, 0))
        << "a memory DC is never a destination";
    EXPECT_TRUE(canvas.dc.BitBlt(0, 0, 8, 8, &other.dc, 0, 0, 0));
    EXPECT_TRUE(canvas.Is(2, 2, kWhite)) << "a source that is not a memory DC draws nothing";

    // BeginDrawing succeeds only for the context with a bitmap selected. The canvas context is
    // refused although it can be drawn on, because it is attached to its surface directly.
    EXPECT_TRUE(tiles.memory.BeginDrawing());
    EXPECT_TRUE(tiles.memory.EndDrawing());
    EXPECT_FALSE(canvas.dc.BeginDrawing());
    EXPECT_FALSE(noBitmap.BeginDrawing());
}

// ---- text -------------------------------------------------------------------------------

namespace {

class DcText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so a machine without the
        // font gets this one message instead of a row of misleading ink failures.
        ASSERT_TRUE(arial14.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"))
            << "Liberation Sans is not installed";
    }

    CFont arial14;
};

}  // namespace

// Each edge of the ink lies within the case's bounds for it.
template <typename Case>
void ExpectInkWithin(const CRect& ink, const Case& c)
{
    // Both ends of a range are allowed. The checks are not fatal, so one case can report several
    // edges that are off. Case is a template parameter because each test passes its own unnamed
    // struct with these eight fields.
    EXPECT_GE(ink.left, c.minLeft);
    EXPECT_LE(ink.left, c.maxLeft);
    EXPECT_GE(ink.right, c.minRight);
    EXPECT_LE(ink.right, c.maxRight);
    EXPECT_GE(ink.top, c.minTop);
    EXPECT_LE(ink.top, c.maxTop);
    EXPECT_GE(ink.bottom, c.minBottom);
    EXPECT_LE(ink.bottom, c.maxBottom);
}

TEST_F(DcText, TextOutPlacesTextByItsAlignment)
{
    const int x = 100, y = 30;
    // The wide ranges, such as a right edge between 100 and 200, only rule out nonsense; the
    // narrow ones carry the rule. For left and top alignment those are left 100 to 103 and top 30
    // to 35.
    const struct {
        const char* name;
        UINT align;
        int minLeft, maxLeft;      // ink's left edge
        int minRight, maxRight;    // ink's right edge (exclusive)
        int minTop, maxTop;        // ink's top edge
        int minBottom, maxBottom;  // ink's bottom edge (exclusive); "H" sits on the baseline
    } cases[] = {
        {"left, top", TA_LEFT | TA_TOP, 100, 103, 100, 200, 30, 35, 30, 80},
        {"right, top: ends one pixel left of x", TA_RIGHT | TA_TOP, 0, 100, 96, 100, 30, 35, 30,
         80},
        {"left, bottom", TA_LEFT | TA_BOTTOM, 100, 103, 100, 200, 0, 30, 24, 29},
        {"left, baseline", TA_LEFT, 100, 103, 100, 200, 0, 30, 29, 31},
        {"default alignment is top", 14, 100, 103, 100, 200, 30, 35, 30, 80},
    };
    // Kept in the order of the cases, since the check after the loop uses inks[0] as left-aligned
    // and inks[1] as right-aligned. If left-aligned ink starts at 101, right-aligned ink must end
    // at 100 - 1 - (101 - 100) = 98. Reordering the table breaks this.
    std::vector<CRect> inks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(220, 60);
        canvas.dc.SelectObject(&arial14);
        canvas.dc.SetTextAlign(c.align);
        EXPECT_TRUE(canvas.dc.TextOut(x, y, "HHHH", 4));
        const CRect ink = canvas.Ink();
        // Fatal on purpose of the index use below: a missing box must stop the test before inks is
        // read by position.
        ASSERT_FALSE(ink.IsRectEmpty());
        ExpectInkWithin(ink, c);
        inks.push_back(ink);
    }
    // "H" has equal side bearings, so right-aligned ink ends as far left of x - 1 as
    // left-aligned ink starts right of x.
    EXPECT_EQ(inks[1].right, x - 1 - (inks[0].left - x));

    Canvas centred(220, 60);
    centred.dc.SelectObject(&arial14);
    centred.dc.SetTextAlign(TA_CENTER | TA_TOP);
    centred.dc.TextOut(x, y, "HHHH", 4);
    const CRect ink = centred.Ink();
    EXPECT_NEAR((ink.left + ink.right) / 2.0, x, 2);

    // Without a selected font, y is the baseline whatever the alignment says.
    Canvas noFont(220, 60);
    noFont.dc.SetTextAlign(TA_TOP);
    EXPECT_TRUE(noFont.dc.TextOut(x, y, "HHHH", 4));
    EXPECT_NEAR(noFont.Ink().bottom, y, 1);

    // For people: each alignment against grey guides through its x and y.
    const UINT aligns[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_TOP, TA_RIGHT | TA_TOP,
                           TA_LEFT | TA_BOTTOM, TA_LEFT};
    // Five alignments in rows 40 high make a picture of 200 rows, with the guides at 20, 60, 100,
    // 140 and 180.
    Canvas sampler(220, 40 * static_cast<int>(std::size(aligns)));
    CPen guide(PS_SOLID, 1, 0x00C0C0C0);
    sampler.dc.SelectObject(&guide);
    sampler.dc.MoveTo(x, 0);
    sampler.dc.LineTo(x, 40 * static_cast<int>(std::size(aligns)));
    sampler.dc.SelectObject(&arial14);
    for (size_t i = 0; i < std::size(aligns); ++i) {
        const int rowY = 20 + 40 * static_cast<int>(i);
        sampler.dc.MoveTo(0, rowY);
        sampler.dc.LineTo(220, rowY);
        sampler.dc.SetTextAlign(aligns[i]);
        sampler.dc.TextOut(x, rowY, "Hxgy", 0);
    }
    sampler.SaveForPeople("dc-text-alignment.png");
}

TEST_F(DcText, TextOutCountsAndTheCurrentPosition)
{
    Canvas whole(220, 60), counted(220, 60);
    whole.dc.SelectObject(&arial14);
    counted.dc.SelectObject(&arial14);
    // A count of 0 draws the whole string, which is why its ink has to equal that of the CString
    // overload. An empty string and a null pointer are refused instead, the latter even with a
    // count of 3.
    EXPECT_TRUE(whole.dc.TextOut(10, 10, "HHHH", 0));
    EXPECT_TRUE(counted.dc.TextOut(10, 10, CString("HHHH")));
    EXPECT_EQ(whole.Ink(), counted.Ink());
    EXPECT_FALSE(whole.dc.TextOut(10, 10, "", 0));
    EXPECT_FALSE(whole.dc.TextOut(10, 10, nullptr, 3));

    // With TA_UPDATECP, text starts at the current position and moves it to its end.
    Canvas pieces(220, 60), once(220, 60);
    pieces.dc.SelectObject(&arial14);
    once.dc.SelectObject(&arial14);
    pieces.dc.SetTextAlign(TA_UPDATECP | TA_TOP);
    pieces.dc.MoveTo(10, 20);
    // The coordinates 0, 0 are ignored here. The second call must go on where the first one
    // stopped; if the position did not move, both pairs would lie on top of each other and the
    // right edge would fall short of the single "HHHH".
    pieces.dc.TextOut(0, 0, "HH", 2);
    pieces.dc.TextOut(0, 0, "HH", 2);
    once.dc.SetTextAlign(TA_TOP);
    once.dc.TextOut(10, 20, "HHHH", 4);
    const CRect a = pieces.Ink(), b = once.Ink();
    EXPECT_EQ(a.left, b.left);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_EQ(a.top, b.top);
}

TEST_F(DcText, ExtTextOutFillsAndClipsToItsRectangle)
{
    Canvas canvas(220, 60);
    canvas.dc.SelectObject(&arial14);
    // Yellow has red and green at 255, so the opaque background is not taken for ink and Ink sees
    // only the letters.
    canvas.dc.SetBkColor(kYellow);
    const CRect rect(10, 10, 30, 40);
    // Eight letters starting at 12 run well past the right edge at 30, so ink beyond that column
    // would mean that ETO_CLIPPED had no effect. The background is probed at row 38, below the
    // text.
    EXPECT_TRUE(canvas.dc.ExtTextOut(12, 12, ETO_OPAQUE | ETO_CLIPPED, &rect, "HHHHHHHH", 0,
                                     nullptr));
    EXPECT_TRUE(canvas.Is(10, 38, kYellow));
    EXPECT_TRUE(canvas.Is(30, 38, kWhite));
    EXPECT_TRUE(canvas.Ink(CRect(30, 0, 220, 60)).IsRectEmpty()) << "text is clipped";
    EXPECT_FALSE(canvas.Ink(rect).IsRectEmpty());
    EXPECT_FALSE(canvas.dc.ExtTextOut(0, 0, 0, nullptr, nullptr, 0, nullptr));
}

TEST_F(DcText, DrawTextPlacesOneLineInItsRectangle)
{
    const CRect rect(20, 10, 180, 70);
    const struct {
        const char* name;
        UINT flags;
        int minLeft, maxLeft, minRight, maxRight;
        int minTop, maxTop, minBottom, maxBottom;
    } cases[] = {
        {"left, top", DT_LEFT | DT_TOP, 20, 23, 20, 180, 11, 16, 11, 70},
        {"right", DT_RIGHT, 20, 180, 176, 180, 11, 16, 11, 70},
        {"bottom", DT_BOTTOM, 20, 23, 20, 180, 10, 70, 64, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(200, 80);
        canvas.dc.SelectObject(&arial14);
        // A copy for each case, because DrawText takes a rectangle it may write to and the cases
        // must start from the same one.
        CRect r = rect;
        // A count of -1 reads up to the terminating zero, and the result is the height of the one
        // line, equal to the font's height of 14.
        EXPECT_EQ(canvas.dc.DrawText("HHH", -1, &r, c.flags), 14);
        const CRect ink = canvas.Ink();
        ASSERT_FALSE(ink.IsRectEmpty());
        ExpectInkWithin(ink, c);
    }

    // As with TextOut, right-aligned text ends one pixel inside the right edge.
    Canvas left(200, 80), right(200, 80);
    left.dc.SelectObject(&arial14);
    right.dc.SelectObject(&arial14);
    CRect l = rect, r = rect;
    left.dc.DrawText("HHH", 3, &l, DT_LEFT);
    right.dc.DrawText("HHH", 3, &r, DT_RIGHT);
    // If left-aligned ink starts at 21, one pixel inside the rectangle, right-aligned ink must end
    // at 180 - 1 - 1 = 178.
    EXPECT_EQ(right.Ink().right, rect.right - 1 - (left.Ink().left - rect.left));

    Canvas centred(200, 80);
    centred.dc.SelectObject(&arial14);
    r = rect;
    centred.dc.DrawText(CString("HHH"), &r, DT_CENTER | DT_VCENTER);
    const CRect ink = centred.Ink();
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (rect.left + rect.right) / 2.0, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 3);

    Canvas clipped(200, 80);
    clipped.dc.SelectObject(&arial14);
    // Only 20 pixels wide for twelve letters, and the flags are 0, so DrawText has to clip to the
    // rectangle without being asked.
    CRect narrow(20, 10, 40, 30);
    clipped.dc.DrawText("HHHHHHHHHHHH", -1, &narrow, 0);
    EXPECT_TRUE(clipped.Ink(CRect(40, 0, 200, 80)).IsRectEmpty());
}

TEST_F(DcText, DrawTextWrapsSeveralLines)
{
    Canvas canvas(200, 200);
    canvas.dc.SelectObject(&arial14);
    CRect measure(0, 0, 0, 0);
    const int lineHeight = canvas.dc.DrawText("HHHHHHHHHH", 10, &measure, DT_CALCRECT);
    // The measured width is an estimate of six tenths of the font height for each character: 10 x
    // 14 x 6 / 10 = 84. It is not the width the letters really take, so do not expect it to match
    // their ink.
    EXPECT_EQ(measure, CRect(0, 0, 10 * 14 * 6 / 10, lineHeight));
    EXPECT_TRUE(canvas.Ink().IsRectEmpty()) << "measuring draws nothing";

    // CR LF ends one line; the empty line between CR and LF is dropped.
    CRect lines(10, 10, 190, 100);
    canvas.dc.DrawText("HH\r\nHH", -1, &lines, DT_WORDBREAK);
    const std::vector<int> bands = canvas.InkBands(lines);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[1] - bands[0], lineHeight);

    // The text wrapped in the column: its lines, and the stems of its letters "H" counted on a
    // row through the stems just below the top of each line. Every line narrower than the
    // column keeps each "H" whole: two stems each.
    const auto wrap = [&](const char* text, CRect column, int& stems) {
        Canvas drawn(200, 200);
        drawn.dc.SelectObject(&arial14);
        // Saved before the call, because DrawText may change column, and the ink must be searched
        // in the rectangle as it was passed in.
        const CRect area = column;
        drawn.dc.DrawText(text, -1, &column, DT_WORDBREAK);
        const std::vector<int> pieces = drawn.InkBands(area);
        stems = 0;
        // Two rows below the top of a band lies above the crossbar of an "H", so each letter gives
        // two runs. On the crossbar's own row it would give one.
        for (int top : pieces)
            stems += drawn.InkRuns(top + 2, area.left, area.right);
        return pieces.size();
    };
    // A line without spaces breaks before the character that reaches the width.
    int stems = 0;
    EXPECT_GE(wrap("HHHHHHHHHHHHHHHH", CRect(10, 10, 70, 190), stems), 3u);
    // Sixteen letters make 32 stems. A letter lost or drawn twice at a break would change the sum
    // by 2, which the line count alone would not show.
    EXPECT_EQ(stems, 2 * 16);

    // With spaces it breaks at the last space: one word per line in a rectangle for one.
    EXPECT_EQ(wrap("HH HH HH", CRect(10, 10, 38, 190), stems), 3u);
    EXPECT_EQ(stems, 2 * 6);

    // Words of several lengths, a line's start carried over each break: every letter drawn once.
    EXPECT_GE(wrap("H HH HHH HH H HHH", CRect(10, 10, 60, 190), stems), 4u);
    // The words hold 1 + 2 + 3 + 2 + 1 + 3 = 12 letters, hence 24 stems.
    EXPECT_EQ(stems, 2 * 12);
}

TEST_F(DcText, DrawTextNeedsAFontAndARectangle)
{
    Canvas canvas;
    CRect rect(0, 0, 100, 40);
    // Without a selected font DrawText answers 0 and draws nothing, unlike TextOut, which still
    // draws. The ink check at the end covers this call as well as the one with a null rectangle.
    EXPECT_EQ(canvas.dc.DrawText("HH", -1, &rect, 0), 0);
    canvas.dc.SelectObject(&arial14);
    EXPECT_EQ(canvas.dc.DrawText("HH", -1, nullptr, 0), 0);
    EXPECT_TRUE(canvas.Ink().IsRectEmpty());
}

TEST_F(DcText, TextExtentsAreEstimatesFromTheRecord)
{
    // Bound to no surface: the extents are worked out from the font record, so they are available
    // before there is anything to draw on.
    CDC dc;
    // With no font selected a character counts as 12 wide and 12 high: 5 x 12 = 60.
    EXPECT_EQ(dc.GetTextExtent("HELLO", 5).cx, 60);
    EXPECT_EQ(dc.GetTextExtent("HELLO", 5).cy, 12);
    EXPECT_EQ(dc.GetTextExtent(CString("HELLO")).cx, 60);

    CFont noWidth, width8;
    noWidth.CreateFont(13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    width8.CreateFont(13, 8, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // The two overloads differ when the record has width 0. For height 13 the pointer version
    // gives 5 x 12 x 2 / 3 = 40 and the CString version 5 x 13 = 65. With width 8 both give 5 x 8
    // = 40.
    const struct {
        const char* name;
        CFont* font;
        LONG cx, cxOfString;
    } cases[] = {
        {"width 0: count x (height - 1) x 2 / 3", &noWidth, 40, 65},
        {"width 8: count x width", &width8, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dc.SelectObject(c.font);
        EXPECT_EQ(dc.GetTextExtent("HELLO", 5).cx, c.cx);
        EXPECT_EQ(dc.GetTextExtent("HELLO", 5).cy, 13);
        EXPECT_EQ(dc.GetTextExtent(CString("HELLO")).cx, c.cxOfString);
    }

    tagTEXTMETRIC metrics;
    EXPECT_FALSE(dc.GetTextMetrics(nullptr));
    ASSERT_TRUE(dc.GetTextMetrics(&metrics));
    EXPECT_GE(metrics.tmHeight, 13);
    EXPECT_GT(metrics.tmAscent, metrics.tmDescent);
    EXPECT_GT(metrics.tmDescent, 0);
    EXPECT_EQ(metrics.tmAveCharWidth, metrics.tmMaxCharWidth * 7 / 10);
    EXPECT_EQ(metrics.tmWeight, 500);
    EXPECT_EQ(metrics.tmDefaultChar, ' ');

    // The free function answers fixed values, 8 high and 4 wide on average, whatever the DC above
    // has selected. The call overwrites metrics, so the checks on the DC's own values must come
    // first.
    EXPECT_TRUE(GetTextMetrics(reinterpret_cast<HDC>(1), &metrics));
    EXPECT_EQ(metrics.tmHeight, 8);
    EXPECT_EQ(metrics.tmAveCharWidth, 4);
}

// ---- binding, state and selection -------------------------------------------------------

TEST(DcBinding, AttachRefusesPlaceholdersAndFromHandleSharesOneObject)
{
    Canvas canvas;
    CDC dc;
    EXPECT_FALSE(dc.Attach(nullptr));
    EXPECT_FALSE(dc.Attach(reinterpret_cast<void*>(1)));
    void* context = canvas.dc.GetCairoContext();
    ASSERT_TRUE(dc.Attach(context));
    EXPECT_EQ(dc.GetSafeHdc(), reinterpret_cast<HDC>(context));
    EXPECT_EQ(dc.Detach(), context);
    EXPECT_EQ(dc.GetCairoContext(), nullptr);

    CDC* first = CDC::FromHandle(context);
    EXPECT_EQ(CDC::FromHandle(context), first);
    EXPECT_EQ(first->GetCairoContext(), context);
    // FromHandle gives out one shared wrapper, so it is detached here; otherwise it would stay
    // bound to this canvas's context after the test.
    first->Detach();

    // The canvas still draws: attaching held its own reference.
    canvas.Fill(CRect(0, 0, 4, 4), kRed);
    EXPECT_TRUE(canvas.Is(1, 1, kRed));
}

TEST(DcBinding, PaintDcDrawsIntoTheWindowsPaintContext)
{
    Canvas canvas;
    canvas.dc.IntersectClipRect(10, 10, 50, 40);
    CWnd wnd;
    wnd.m_hPaintDC = reinterpret_cast<HDC>(canvas.dc.GetCairoContext());
    {
        // The block ends the paint DC before the pixels are checked. Its rcPaint comes from the
        // clip on the window's context, and that same clip limits the fill of the whole canvas to
        // 10, 10, 50, 40.
        CPaintDC paint(&wnd);
        EXPECT_EQ(paint.m_ps.hdc, wnd.m_hPaintDC);
        EXPECT_EQ(CRect(paint.m_ps.rcPaint), CRect(10, 10, 50, 40));
        CBrush red(kRed);
        const CRect all(0, 0, 120, 80);
        paint.FillRect(&all, &red);
    }
    wnd.m_hPaintDC = nullptr;
    EXPECT_TRUE(canvas.Is(10, 10, kRed));
    EXPECT_TRUE(canvas.Is(50, 10, kWhite));

    // With no paint context in the window the object can still be built, but it holds no context
    // to draw on.
    CPaintDC nothing(&wnd);
    EXPECT_EQ(nothing.GetCairoContext(), nullptr);
}

TEST(DcState, SettersReturnWhatTheyShould)
{
    CDC dc;
    // The defaults must be read before the setters run, because each setter below is checked
    // against the value it replaces: 0 for text, white for the background and 14 for the
    // alignment.
    EXPECT_EQ(dc.GetTextColor(), 0u);
    EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
    EXPECT_EQ(dc.GetTextAlign(), 14u);
    EXPECT_EQ(dc.SetTextColor(kRed), 0u);
    EXPECT_EQ(dc.SetTextColor(kBlue), kRed);
    EXPECT_EQ(dc.SetBkColor(kRed), 0xFFFFFFu);
    EXPECT_EQ(dc.SetTextAlign(TA_RIGHT), 14u);
    // These four answer the new value, not the previous one.
    EXPECT_EQ(dc.SetBkMode(2), 2);
    EXPECT_EQ(dc.SetROP2(13), 13);
    EXPECT_EQ(dc.GetROP2(), 13);
    EXPECT_EQ(dc.SetStretchBltMode(3), 3);
    EXPECT_EQ(dc.GetStretchBltMode(), 3);
    EXPECT_EQ(dc.SetMapMode(1), 1);

    WinColor colour(0x00336699);
    EXPECT_EQ(colour.GetColor(), 0x00336699u);
    RGBColor rgb;
    colour.GetRGBColor(rgb);
    // The low byte of 0x00336699 is 0x99, and a channel of RGBColor has 16 bits: the byte is
    // repeated, 0x99 x 257 = 0x9999, so that 0xFF would become the full 0xFFFF.
    EXPECT_EQ(rgb.red, 0x9999);
    colour.MakeTransparent();
    EXPECT_EQ(colour.m_alpha, 0);
}

TEST(DcSelection, EachSelectionReturnsWhatWasSelectedBefore)
{
    Canvas canvas;
    CDC& dc = canvas.dc;
    CPen a(PS_SOLID, 1, kRed), b(PS_SOLID, 1, kBlue), empty;

    // Nothing selected yet: the temporary wrapper, holding no record.
    CPen* first = dc.SelectObject(&a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_pRecord, nullptr);
    EXPECT_EQ(dc.SelectObject(&b), &a);
    EXPECT_EQ(dc.SelectObject(&a), &b);
    EXPECT_EQ(dc.SelectObject(first), nullptr) << "an object without record changes nothing";
    EXPECT_EQ(dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), nullptr);
    EXPECT_EQ(dc.m_pPen, &a);

    // A stock pen is selected by record alone: the pen object stays, and the next selection
    // hands back the temporary wrapper holding the stock record, which restores it.
    EXPECT_EQ(dc.SelectStockObject(BLACK_PEN), &a);
    EXPECT_EQ(dc.m_pPen, &a);
    CPen* stock = dc.SelectObject(&b);
    ASSERT_NE(stock, nullptr);
    EXPECT_NE(stock, &a);
    ASSERT_NE(stock->Record(), nullptr);
    EXPECT_EQ(stock->Record()->elpColor, kBlack);
    // Puts the stock record back through the wrapper, the usual way of restoring what was selected
    // before. The black pixel below proves that drawing really uses that record again.
    EXPECT_EQ(dc.SelectObject(stock), &b);
    dc.MoveTo(5, 5);
    dc.LineTo(5, 9);
    EXPECT_TRUE(canvas.Is(5, 6, kBlack));

    CBrush brush(kRed);
    CBrush* noBrush = dc.SelectObject(&brush);
    ASSERT_NE(noBrush, nullptr);
    EXPECT_EQ(dc.SelectStockObject(WHITE_BRUSH), &brush);

    // The overload for an untyped pointer selects nothing and answers null, even for a valid
    // brush. Keep the static type when selecting, or the call has no effect.
    EXPECT_EQ(dc.SelectObject(static_cast<void*>(&brush)), nullptr);
    CRgn region;
    EXPECT_EQ(dc.SelectObject(&region), 0);
}

TEST(DcSelection, ObjectsThatDieWhileSelectedLeaveTheContextSafely)
{
    Canvas canvas;
    CDC& dc = canvas.dc;
    {
        // Left selected when they go out of scope, as drawing code often does.
        CPen pen(PS_SOLID, 1, kRed);
        CBrush brush(kBlue);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
    }
    // The destructors must clear both the object pointer and the record pointer in the context;
    // otherwise the next line drawn would read a record that is gone.
    EXPECT_EQ(dc.m_pPen, nullptr);
    EXPECT_EQ(dc.m_pLogPen, nullptr);
    EXPECT_EQ(dc.m_pLogBrush, nullptr);
    // What comes back is the empty wrapper, not the dead object.
    CGdiObject* previous = dc.SelectStockObject(BLACK_PEN);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_pRecord, nullptr);
    dc.MoveTo(5, 5);
    dc.LineTo(5, 9);
    EXPECT_TRUE(canvas.Is(5, 6, kBlack));

    {
        // Dying after a stock pen replaced it: only the object pointer is left behind.
        CPen pen(PS_SOLID, 1, kRed);
        dc.SelectObject(&pen);
        dc.SelectStockObject(BLACK_PEN);
    }
    CPen blue(PS_SOLID, 1, kBlue);
    CPen* before = dc.SelectObject(&blue);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->Record(), nullptr);
    EXPECT_EQ(before->Record()->elpColor, kBlack);
}

TEST(DcSelection, StockObjectsOutOfRangeShowAMessage)
{
    // Must exist before the calls below, since it is what catches their alerts. The two functions
    // refuse index 9 with different texts and captions, so each is counted on its own.
    tvtest::AlertRecorder alerts;
    CDC dc;
    EXPECT_EQ(dc.SelectStockObject(9), nullptr);
    EXPECT_EQ(alerts.CountShowing("CDC::SelectStockObject out of range selection", "KLError"), 1);
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(alerts.CountShowing("GetStockObject() - info on object 9 requested!", "KL Core"), 1);
}

TEST(DcSelection, CurrentFontIsACopyOfTheSelectedRecord)
{
    CDC dc;
    // GetCurrentFont never leaves the caller without a record here: with nothing selected it
    // supplies Arial, 12 high and 8 wide, at weight 500.
    const tagLOGFONT* none = dc.GetCurrentFont()->Record();
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->lfFaceName, "Arial");
    EXPECT_EQ(none->lfHeight, 12);
    EXPECT_EQ(none->lfWidth, 8);
    EXPECT_EQ(none->lfWeight, 500);

    CFont verdana;
    EXPECT_TRUE(verdana.CreateFont(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana"));
    dc.SelectObject(&verdana);
    EXPECT_EQ(dc.m_fontCode, 7203);
    CFont* current = dc.GetCurrentFont();
    // Callers get a separate object holding a copy, so pointer comparison with the font they
    // selected does not work; compare the record's face and size. The height of -11 passed above
    // is stored as 11.
    EXPECT_NE(current, &verdana);
    EXPECT_STREQ(current->Record()->lfFaceName, "Verdana");
    EXPECT_EQ(current->Record()->lfHeight, 11);
}

TEST(DcSelection, WindowCleanupLetsGoOfTheCurrentFontCopy)
{
    CDC dc;
    // The pointer is kept across the cleanup to see the same object lose its record. A font
    // obtained from GetCurrentFont must therefore be fetched again after CWndCleanup and not
    // reused.
    CFont* current = dc.GetCurrentFont();
    ASSERT_NE(current->Record(), nullptr);
    CWndCleanup();
    EXPECT_EQ(current->Record(), nullptr);
    EXPECT_EQ(current->m_system, 0);
    // The shared font still works afterwards.
    EXPECT_STREQ(dc.GetCurrentFont()->Record()->lfFaceName, "Arial");
}

TEST(DcSelection, ABitmapMakesAMemoryDc)
{
    CBitmap bitmap, empty;
    bitmap.CreateCompatibleBitmap(nullptr, 8, 8);
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_FALSE(dc.BeginDrawing());
    // A bitmap without a picture is ignored and the context stays of kind 0. The result is null in
    // this case and also when the selection succeeds, so only m_kind and BeginDrawing tell the two
    // apart.
    EXPECT_EQ(dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(dc.m_kind, 0);
    EXPECT_EQ(dc.SelectObject(&bitmap), nullptr);
    EXPECT_EQ(dc.m_kind, 1);
    EXPECT_TRUE(dc.BeginDrawing());
    tagBITMAP info;
    bitmap.GetBitmap(&info);
    // For a memory DC the handle is the selected bitmap's image, whereas an attached DC answers
    // with its drawing context. Code that casts the handle must know which kind it has.
    EXPECT_EQ(dc.GetSafeHdc(), reinterpret_cast<HDC>(info.bmImage));
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_FALSE(dc.BeginDrawing());
}

// ---- graphic objects --------------------------------------------------------------------

TEST(GdiObjects, PensTakeTheirRecordsAndReportBadWidths)
{
    const tagLOGBRUSH brush{BS_SOLID, kRed, 0};
    const DWORD dashes[3] = {4, 2, 1};
    // The capture surrounds only the constructor that complains. It has to be ended before the
    // checks, or their own output would be swallowed with it.
    testing::internal::CaptureStderr();
    CPen pen(PS_SOLID, 0, &brush, 3, dashes);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Internal Error! CPen::CPen width < 1. Setting Width to 1"),
              std::string::npos);
    ASSERT_NE(pen.Record(), nullptr);
    EXPECT_EQ(pen.Record()->elpWidth, 1u);
    EXPECT_EQ(pen.Record()->elpColor, kRed);
    EXPECT_EQ(pen.Record()->elpNumEntries, 3u);

    // The width is a point, and only its x counts: 4 must arrive in the record and 99 must leave
    // no trace.
    tagLOGPEN logPen{PS_SOLID, {4, 99}, kBlue};
    CPen indirect;
    EXPECT_TRUE(indirect.CreatePenIndirect(&logPen));
    EXPECT_EQ(indirect.Record()->elpWidth, 4u);
    EXPECT_EQ(indirect.Record()->elpColor, kBlue);

    tvtest::AlertRecorder alerts;
    EXPECT_EQ(indirect.GetExtLogPen(nullptr), 0);
    EXPECT_EQ(alerts.CountShowing("CPen::GetExtLogPen() not defined or used in VT", "KL Core"), 1);
}

TEST(GdiObjects, StockRecordsAreBorrowedNotFreed)
{
    const struct {
        int id;
        UINT style;
        COLORREF colour;
    } brushes[] = {{WHITE_BRUSH, BS_SOLID, 0xFFFFFF}, {LTGRAY_BRUSH, BS_SOLID, 0xC0C0C0},
                   {GRAY_BRUSH, BS_SOLID, 0x808080},  {DKGRAY_BRUSH, BS_SOLID, 0x404040},
                   {BLACK_BRUSH, BS_SOLID, 0},        {NULL_BRUSH, BS_HOLLOW, 0}};
    for (const auto& c : brushes) {
        auto* record = static_cast<tagLOGBRUSH*>(GetStockObject(c.id));
        ASSERT_NE(record, nullptr) << c.id;
        EXPECT_EQ(record->lbStyle, c.style) << c.id;
        EXPECT_EQ(record->lbColor, c.colour) << c.id;
    }
    EXPECT_EQ(static_cast<tagEXTLOGPEN*>(GetStockObject(NULL_PEN))->elpPenStyle, PS_NULL);
    EXPECT_EQ(static_cast<tagLOGFONT*>(GetStockObject(SYSTEM_FONT))->lfHeight, 16);

    CBrush brush;
    void* stock = GetStockObject(BLACK_BRUSH);
    EXPECT_TRUE(brush.Attach(stock));
    // m_system marks the record as borrowed. DeleteObject then only drops the pointer, and a
    // second call finds nothing and answers FALSE. The stock record is read afterwards to show
    // that it was not freed.
    EXPECT_EQ(brush.m_system, 1);
    EXPECT_TRUE(brush.DeleteObject());
    EXPECT_EQ(brush.m_pRecord, nullptr);
    EXPECT_FALSE(brush.DeleteObject());
    EXPECT_EQ(static_cast<tagLOGBRUSH*>(stock)->lbStyle, BS_SOLID) << "still there";

    // The system-colour brushes are shared records too: deleting one must not free it.
    // Index 19 has a brush but no colour: its alert is recorded, never left open.
    tvtest::AlertRecorder alerts;
    for (int index : {0, 5, 19}) {
        tagLOGBRUSH* system = GetSysColorBrush(index);
        CBrush borrowed;
        EXPECT_TRUE(borrowed.Attach(system));
        EXPECT_EQ(borrowed.m_system, 1) << index;
        EXPECT_TRUE(borrowed.DeleteObject());
        EXPECT_EQ(borrowed.m_pRecord, nullptr);
        EXPECT_EQ(GetSysColorBrush(index), system) << index;
        EXPECT_EQ(system->lbColor, GetSysColor(index)) << index;
    }
    // The three alerts match the three calls made with index 19: two brush lookups and one
    // GetSysColor. Adding a lookup to the loop changes this number.
    EXPECT_EQ(alerts.CountShowing("GetSysColor: undefined color - 19", "KL Core Errror"), 3);

    // Making a solid brush over a borrowed record leaves the stock record alone.
    CBrush reused;
    reused.Attach(GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(reused.CreateSolidBrush(kRed));
    EXPECT_EQ(static_cast<tagLOGBRUSH*>(GetStockObject(WHITE_BRUSH))->lbColor, 0xFFFFFFu);
    tagLOGBRUSH copy;
    EXPECT_TRUE(reused.GetLogBrush(&copy));
    EXPECT_EQ(copy.lbColor, kRed);
}

TEST(GdiObjects, FontsByFaceAndSize)
{
    const struct {
        const char* face;
        bool known;
    } faces[] = {
        {"Arial", true},      {"Arial Bold", true},           {"Arial Narrow", true},
        {"Verdana", true},    {"", true},                     {"DejaVu Sans", true},
        {"No Such Face", false},
    };
    for (const auto& c : faces) {
        CFont font;
        // An unknown face makes the call answer 0, yet the record is still filled in. Callers can
        // read the height and width they asked for, but lfPlatformFont stays null and there is no
        // font to draw with.
        EXPECT_EQ(font.CreateFont(-12, -7, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, c.face) != 0, c.known)
            << c.face;
        ASSERT_NE(font.Record(), nullptr);
        // Negative sizes are stored as positive ones: -12 becomes 12 and -7 becomes 7.
        EXPECT_EQ(font.Record()->lfHeight, 12);
        EXPECT_EQ(font.Record()->lfWidth, 7);
        EXPECT_EQ(font.Record()->lfPlatformFont != nullptr, c.known) << c.face;
    }

    CFont point;
    EXPECT_TRUE(point.CreatePointFont(120, "Arial"));
    // The size is given in tenths of a point, so 120 becomes a height of 12.
    EXPECT_EQ(point.Record()->lfHeight, 12);
    EXPECT_EQ(point.Record()->lfWidth, 8);
    EXPECT_EQ(point.Record()->lfWeight, 500);
    EXPECT_EQ(point.Record()->lfQuality, 232);

    tagLOGFONT copy;
    EXPECT_EQ(point.GetLogFont(&copy), 72);
    // The copy leaves the platform font out, so the two records do not share one.
    // CreateFontIndirect below receives this copy and has to find a platform font of its own from
    // the name and size.
    EXPECT_EQ(copy.lfPlatformFont, nullptr);
    CFont none;
    EXPECT_EQ(none.GetLogFont(&copy), 0);

    // A record filled from a platform font takes its size and name.
    tagLOGFONT filled{};
    CFont::SetNSFont(&filled, point.Record()->lfPlatformFont);
    EXPECT_EQ(filled.lfHeight, 12);
    EXPECT_STREQ(filled.lfFaceName, "Arial");
    EXPECT_EQ(filled.lfPlatformFont, point.Record()->lfPlatformFont);

    CFont indirect;
    EXPECT_TRUE(indirect.CreateFontIndirect(&copy));
    EXPECT_NE(indirect.Record()->lfPlatformFont, nullptr);
}

TEST(GdiObjects, RegionsCombineByMovingShapes)
{
    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 20, 20);
    b.CreateEllipticRgn(10, 10, 30, 30);
    b.CreateRoundRectRgn(0, 0, 5, 5, 2, 2);
    // The refused call must leave a untouched: the count of 4 after the next line includes a's one
    // shape.
    EXPECT_FALSE(both.CombineRgn(&a, nullptr, RGN_AND));
    EXPECT_TRUE(both.CombineRgn(&a, &b, RGN_AND));
    EXPECT_EQ(both.m_shapes.GetSize(), 4) << "a's shape, the separator and b's two";
    // Combining moves the shapes out of its sources, so a and b are empty afterwards and cannot be
    // used for a second combination.
    EXPECT_TRUE(a.m_shapes.IsEmpty());
    EXPECT_TRUE(b.m_shapes.IsEmpty());

    // Combining a region with itself keeps its shapes.
    CRgn other;
    other.CreateRectRgn(0, 0, 1, 1);
    // Mode 2 adds no separator: the 4 entries already there plus the one from other give 5.
    EXPECT_TRUE(both.CombineRgn(&both, &other, 2));
    EXPECT_EQ(both.m_shapes.GetSize(), 5);

    const tagPOINT triangle[3] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_TRUE(other.CreatePolygonRgn(triangle, 3, 1));
    const CRect rect(1, 2, 3, 4);
    EXPECT_TRUE(other.CreateRectRgnIndirect(&rect));
    EXPECT_EQ(other.m_shapes.GetSize(), 1);
    EXPECT_EQ(other.RectInRegion(&rect), 0);
    // The FALSE result does not mean that nothing happened: the shapes are cleared all the same.
    EXPECT_FALSE(other.DeleteObject()) << "a region has no base record";
    EXPECT_TRUE(other.m_shapes.IsEmpty());
}

TEST(GdiObjects, BitmapsAndImages)
{
    CBitmap missing;
    // An unknown id still answers TRUE and leaves a record of width 0 with no image, so success
    // has to be judged by bmImage, not by the result.
    EXPECT_TRUE(missing.LoadBitmap(987654u));
    tagBITMAP info;
    ASSERT_TRUE(missing.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 0);
    EXPECT_EQ(info.bmImage, nullptr);
    EXPECT_FALSE(missing.GetBitmap(nullptr));

    CBitmap blank;
    EXPECT_TRUE(blank.CreateBitmap(5, 3, 1, 32, nullptr));
    blank.GetBitmap(&info);
    EXPECT_EQ(info.bmType, 0);
    // Four bytes for each pixel: 5 x 4 = 20.
    EXPECT_EQ(info.bmWidthBytes, 20);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmOwner, &blank);
    // Starts at 1 so that the alpha of 0 checked below must have been read from the picture.
    // Position 4, 2 is the last pixel of a 5 x 3 bitmap, and 5, 0 is the first one outside.
    BYTE rgba[4] = {1, 1, 1, 1};
    ASSERT_TRUE(HsGetImagePixel(info.bmImage, 4, 2, rgba));
    EXPECT_EQ(rgba[3], 0) << "new bitmaps are transparent";
    EXPECT_FALSE(HsGetImagePixel(info.bmImage, 5, 0, rgba));
    EXPECT_FALSE(blank.CreateCompatibleBitmap(nullptr, 0, 4));

    CBitmap* temporary = CBitmap::FromHandle(blank.m_pRecord);
    EXPECT_EQ(CBitmap::FromHandle(blank.m_pRecord), temporary);
    // The wrapper from FromHandle is shared, so it must let go of blank's record before blank is
    // destroyed at the end of the test.
    temporary->Detach();

    CImage image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    Canvas canvas;
    EXPECT_FALSE(image.BitBlt(canvas.dc.GetCairoContext(), 0, 0));
    EXPECT_FALSE(image.AlphaBlend(canvas.dc.GetCairoContext(), 0, 0, 0, 128));

    // A sub-rectangle of an image into a rectangle, and scaled at an alpha.
    Canvas tiles(32, 16, kRed);
    tiles.Fill(CRect(16, 0, 32, 16), kGreen);
    image.SetImage(tiles.Image());
    EXPECT_EQ(image.GetHeight(), 16);
    // The point is the offset into the image: column 16 is where the green tile starts, and an
    // ignored offset would show red. Column 8 is the first one outside the target.
    EXPECT_TRUE(image.BitBlt(canvas.dc.GetCairoContext(), CRect(0, 0, 8, 8), CPoint(16, 0)));
    EXPECT_TRUE(canvas.Is(7, 7, kGreen));
    EXPECT_TRUE(canvas.Is(8, 7, kWhite));
    // Shrinks the red 16 x 16 tile to 8 x 8. An alpha of 255 is fully opaque, so the colour can be
    // compared exactly.
    EXPECT_TRUE(image.AlphaBlend(canvas.dc.GetCairoContext(), CRect(20, 0, 28, 8),
                                 CRect(0, 0, 16, 16), 0, 255));
    EXPECT_TRUE(canvas.Is(24, 4, kRed));
    image.Destroy();
    EXPECT_EQ(image.GetWidth(), 0);
}

TEST(GdiObjects, ImageListsHoldImageHandles)
{
    HIMAGELIST list = ImageList_Create(16, 16, 0, 4, 4);
    ASSERT_NE(list, nullptr);
    // Any address will do as a handle, because nothing in this test draws from the list. The
    // result of Add is the index of the new entry, 0 for the first.
    int picture = 0;
    EXPECT_EQ(ImageList_Add(list, &picture, nullptr), 0);
    CImageList wrapper;
    EXPECT_FALSE(wrapper.Attach(nullptr));
    EXPECT_TRUE(wrapper.Attach(list));
    // Detach hands the list back, so the wrapper's destructor no longer frees it and the explicit
    // destroy below is the only one. Without the detach the list would be freed twice.
    EXPECT_EQ(wrapper.Detach(), list);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_TRUE(ImageList_Destroy(nullptr));
    {
        CImageList owner;
        owner.Attach(ImageList_Create(0, 0, 0, 0, 0));
    }  // frees its list
}

TEST(DcMessages, OperationsThatDoNotExistHereSaySo)
{
    tvtest::AlertRecorder alerts;
    CDC dc;
    CRgn rgn;
    // Results are cast to long so that handles, flags and counts fit into one table. The text and
    // caption must match exactly, and each call must show its alert once.
    const struct {
        const char* name;
        std::function<long()> call;
        long result;
        const char* text;
        const char* caption;
    } cases[] = {
        {"CreateDC",
         [] {
             // The handle returned is the value 1, not null, so a caller testing for null takes it
             // for a success; CDC::Attach refuses that value.
             HDC dc = CreateDC(nullptr, nullptr, nullptr, nullptr);
             return static_cast<long>(reinterpret_cast<uintptr_t>(dc));
         },
         1, "HDC CreateDC not implemented", "KLCore"},
        {"StartDoc", [] { return static_cast<long>(StartDoc(nullptr, nullptr)); }, 1,
         "StartDoc not implemented!", "MAC"},
        {"EndDoc", [] { return static_cast<long>(EndDoc(nullptr)); }, 1, "EndDoc not implemented!",
         "MAC"},
        {"StartPage", [] { return static_cast<long>(StartPage(nullptr)); }, 1,
         "StartPage not implemented!", "MAC"},
        {"EndPage", [] { return static_cast<long>(EndPage(nullptr)); }, 1,
         "EndPage not implemented!", "MAC"},
        {"TextOut on a handle", [] { return static_cast<long>(TextOut(nullptr, 0, 0, "x", 1)); },
         1, "TextOut not implemented!", "MAC"},
        {"SelectClipRgn with a mode", [&] { return static_cast<long>(dc.SelectClipRgn(&rgn, 1)); },
         0, "CDC::SelectClipRgn never called - not implemented", "Msg"},
        {"ScrollDC",
         [&] {
             return static_cast<long>(dc.ScrollDC(0, 1, nullptr, nullptr, nullptr, nullptr));
         },
         0, "Currently not used and not defined in CGContext - need to use HIViewScrollRect",
         "Msg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(alerts.CountShowing(c.text, c.caption), 1);
    }
    // These three answer with fixed results: 0, 0 and 1, even for null handles.
    EXPECT_EQ(Escape(nullptr, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, 2), 0);
    EXPECT_EQ(ReleaseDC(nullptr, nullptr), 1);

    // The function changes y in place and the three calls share the variable: code 7203 at size 12
    // moves 20 up to 19, code 2002 at size 10 moves it back down to 20, and code 2001 at the same
    // size leaves it there.
    int y = 20;
    TextAdjustY(y, 7203, 12);
    EXPECT_EQ(y, 19);
    TextAdjustY(y, 2002, 10);
    EXPECT_EQ(y, 20);
    TextAdjustY(y, 2001, 10);
    EXPECT_EQ(y, 20);
}
