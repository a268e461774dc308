// Drawing layers: drawn once at their own size, then into rectangles of another context at two
// sizes, probed pixel by pixel.
#include <gtest/gtest.h>

#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/DrawLayer.h"

namespace {

constexpr COLORREF kPaper = 0x00FFFFFF;
// A COLORREF keeps red in its lowest byte and blue in its third, so this is red and the next is
// blue.
constexpr COLORREF kLeftHalf = 0x000000FF;
constexpr COLORREF kRightHalf = 0x00FF0000;

void PaintRect(CDC& dc, const CRect& rect, COLORREF colour)
{
    CBrush brush(colour);
    dc.FillRect(&rect, &brush);
}

COLORREF PixelOf(void* image, int x, int y)
{
    // The zeros make a failed read come back as black, a colour that no probe expects.
    BYTE rgba[4] = {};
    EXPECT_TRUE(HsGetImagePixel(image, x, y, rgba)) << x << ", " << y;
    // Packs the bytes in COLORREF order and drops the fourth, alpha.
    return static_cast<COLORREF>(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
}

TEST(DrawingLayer, DrawsItsPictureScaledIntoEachRectangle)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 60, 30));
    void* image = bitmap.Record()->bmImage;
    CDC target;
    // The context draws straight into the bitmap's image, which the probes then read without going
    // through it.
    ASSERT_TRUE(target.AttachSurface(image));
    PaintRect(target, CRect(0, 0, 60, 30), kPaper);

    // A 10 by 10 layer: red left half, blue right half.
    HsDrawLayer* layer = HsDrawLayerCreate(&target, 10, 10);
    ASSERT_NE(layer, nullptr);
    CDC* dc = HsDrawLayerGetDC(layer);
    ASSERT_NE(dc, nullptr);
    // Right and bottom edges are exclusive: red covers columns 0 to 4, blue 5 to 9.
    PaintRect(*dc, CRect(0, 0, 5, 10), kLeftHalf);
    PaintRect(*dc, CRect(5, 0, 10, 10), kRightHalf);

    const CRect own(0, 0, 10, 10);
    // At twice the size, red lands on columns 20 to 29 and blue on 30 to 39, in rows 0 to 19.
    // Probes at 15, at 41 and in row 21 must still find paper.
    const CRect doubled(20, 0, 40, 20);
    EXPECT_TRUE(HsDrawLayerDrawInRect(&target, &own, layer));
    EXPECT_TRUE(HsDrawLayerDrawInRect(&target, &doubled, layer));
    // The layer can go before the probes, since its picture is already in the target.
    HsDrawLayerRelease(layer);

    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe probes[] = {
        {0, 0, kLeftHalf},   {4, 9, kLeftHalf},   {5, 0, kRightHalf},  {9, 9, kRightHalf},  {10, 0, kPaper},
        // Scaled: inner pixels of each half (the toolkit may smooth the edges).
        {22, 2, kLeftHalf},  {27, 17, kLeftHalf}, {33, 2, kRightHalf}, {37, 17, kRightHalf}, {41, 5, kPaper},
        {25, 21, kPaper}, {15, 5, kPaper},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(PixelOf(image, p.x, p.y), p.colour) << p.x << ", " << p.y;
}

TEST(DrawingLayer, RefusesEmptySizes)
{
    CDC dc;
    // A zero width and a negative height both give no layer. The calls after that must accept a
    // null layer, so a caller whose creation failed can still draw and release.
    EXPECT_EQ(HsDrawLayerCreate(&dc, 0, 10), nullptr);
    EXPECT_EQ(HsDrawLayerCreate(&dc, 10, -1), nullptr);
    EXPECT_EQ(HsDrawLayerGetDC(nullptr), nullptr);
    const CRect rect(0, 0, 1, 1);
    EXPECT_FALSE(HsDrawLayerDrawInRect(&dc, &rect, nullptr));
    HsDrawLayerRelease(nullptr);
}

}  // namespace
