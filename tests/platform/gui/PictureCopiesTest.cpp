// Pictures read from files draw through the copies they keep (in the display server, and
// scaled to the sizes they are drawn at) exactly as they draw from themselves: the window's
// pixels as the X server holds them, and a picture of the window drawn on this side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "TempHome.h"
#include "core/private/View.h"
#include "gtk/private/DcImpl.h"
#include "gtk/private/MainQueue.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"
#include "tests/platform/gui/helpers/Pixels.h"
#include "tests/platform/helpers/TestWnd.h"

// After the program's headers: X11's own names are macros.
#include <X11/extensions/Xcomposite.h>
#include <gdk/gdkx.h>

namespace {

constexpr int kCopiesWaitMs = 5000;

// A picture whose every pixel differs from its neighbours, so that a part taken from the
// wrong place, or sampled otherwise when scaled, shows; with alpha, a varying transparency.
std::string SaveRamp(const char* name, bool alpha)
{
    constexpr int kSide = 12;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, kSide, kSide);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            guchar* p = pixels + y * stride + x * channels;
            p[0] = static_cast<guchar>(x * 21);
            p[1] = static_cast<guchar>(y * 21);
            p[2] = static_cast<guchar>((x * 7 + y * 13) % 256);
            if (alpha)
                p[3] = static_cast<guchar>(40 + (x + y) * 9);
        }
    const std::string path = tvtest::MakeTempDir("copies") + "/" + name;
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
    return path;
}

// A view that paints with the handler the test gives.
class CopiesPaintWnd : public tvtest::TestWnd {
public:
    std::function<void(CDC&)> paint;
    int paints = 0;

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT && paint) {
            ++paints;
            CPaintDC dc(this);
            paint(dc);
            return 1;
        }
        return TestWnd::MessageMap(message, wParam, lParam);
    }
};

// The window's pixels as the X server holds them, after the view painted all of itself.
GdkPixbuf* CopiesServerPixels(CopiesPaintWnd& view, GtkWidget* window)
{
    const int before = view.paints;
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_GT(view.paints, before);
    GdkWindow* shown = gtk_widget_get_window(window);
    gdk_display_sync(gdk_window_get_display(shown));
    return gdk_pixbuf_get_from_window(shown, 0, 0, gdk_window_get_width(shown),
                                      gdk_window_get_height(shown));
}

// The largest difference of one colour between the two pictures, and whether they are equal
// in the rectangle x, y, w, h. A pixel's colour: blue, green, red from the row's byte 4x.
struct Compared {
    int largest = 0;
    int differentInRect = 0;
};

Compared Compare(const guint8* p, const guint8* q, int stride, int channels, int width, int height,
                 const GdkRectangle& rect)
{
    Compared result;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int at = y * stride + x * channels + c;
                const int d = std::abs(p[at] - q[at]);
                result.largest = std::max(result.largest, d);
                if (d != 0 && x >= rect.x && x < rect.x + rect.width && y >= rect.y &&
                    y < rect.y + rect.height)
                    ++result.differentInRect;
            }
    return result;
}

Compared Compare(GdkPixbuf* a, GdkPixbuf* b, const GdkRectangle& rect)
{
    EXPECT_EQ(gdk_pixbuf_get_byte_length(a), gdk_pixbuf_get_byte_length(b));
    return Compare(gdk_pixbuf_read_pixels(a), gdk_pixbuf_read_pixels(b), gdk_pixbuf_get_rowstride(a),
                   gdk_pixbuf_get_n_channels(a), gdk_pixbuf_get_width(a), gdk_pixbuf_get_height(a), rect);
}

Compared Compare(cairo_surface_t* a, cairo_surface_t* b, const GdkRectangle& rect)
{
    return Compare(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                   cairo_image_surface_get_stride(a), 4, cairo_image_surface_get_width(a),
                   cairo_image_surface_get_height(a), rect);
}

// A window of one view that paints with the test's handler, shown and kept apart from the
// screen (no other window may cover it) while the test compares its pixels.
class PictureCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_TRUE(frame.Create(nullptr, "copies", 0, CRect(40, 40, 360, 280), nullptr, 0));
        ASSERT_TRUE(view.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 320, 240), &frame, 1));
    }

    void Show()
    {
        frame.ShowWindow(SW_SHOW);
        window = HsNativeOf(frame.m_pWindow)->window;
        ASSERT_TRUE(HsRunMainLoopUntil(
            [&] { return gtk_widget_get_mapped(window) && view.paints > 0; }, kCopiesWaitMs));
        shown = gtk_widget_get_window(window);
        XCompositeRedirectWindow(GDK_WINDOW_XDISPLAY(shown), GDK_WINDOW_XID(shown),
                                 CompositeRedirectAutomatic);
    }

    void TearDown() override
    {
        if (shown != nullptr)
            XCompositeUnredirectWindow(GDK_WINDOW_XDISPLAY(shown), GDK_WINDOW_XID(shown),
                                       CompositeRedirectAutomatic);
        frame.DestroyWindow();
    }

    tvtest::TestWnd frame;
    CopiesPaintWnd view;
    GtkWidget* window = nullptr;
    GdkWindow* shown = nullptr;
};

}  // namespace

TEST_F(PictureCopies, DrawTheSamePixelsAsThePictureItself)
{
    void* opaque = HsLoadImageFile(SaveRamp("opaque.png", false).c_str(), kImageFilePng);
    void* clear = HsLoadImageFile(SaveRamp("clear.png", true).c_str(), kImageFilePng);
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(clear, nullptr);
    // Every way a panel draws its pictures: whole and in part, stretched up and shrunk, with
    // and without alpha, at the context's origin moved and at half alpha.
    view.paint = [&](CDC& dc) {
        CBrush back(0x336699);
        const RECT all{0, 0, 320, 240};
        dc.FillRect(&all, &back);
        void* cairo = dc.GetCairoContext();
        for (void* picture : {opaque, clear}) {
            const int row = picture == opaque ? 0 : 120;
            HsDrawImagePart(cairo, picture, 4, row + 4, 12, 12, 0, 0, 12, 12, nullptr);
            HsDrawImagePart(cairo, picture, 20, row + 4, 5, 7, 3, 2, 5, 7, nullptr);
            HsDrawImagePart(cairo, picture, 30, row + 4, 90, 50, 0, 0, 12, 12, nullptr);
            HsDrawImagePart(cairo, picture, 130, row + 4, 41, 23, 2, 3, 7, 5, nullptr);
            HsDrawImagePart(cairo, picture, 180, row + 4, 7, 5, 0, 0, 12, 12, nullptr);
            HsDrawImagePart(cairo, picture, 200, row + 4, 90, 50, 0, 0, 12, 12, nullptr);
            dc.GetClip();
            dc.OffsetOrigin(10, row + 60);
            HsDrawImagePart(cairo, picture, 0, 0, 64, 40, 0, 0, 12, 12, nullptr);
            dc.SetClip();
        }
        // More sizes than a picture keeps copies of: the oldest go, the newest draw on.
        for (int i = 0; i < 30; ++i)
            HsDrawImagePart(cairo, clear, 250 + i % 5, 60 + i % 7, 13 + i, 9 + i, 0, 0, 12, 12, nullptr);
        dc.SetAlphaTransparency(128);
        HsDrawImagePart(cairo, opaque, 250, 180, 60, 50, 0, 0, 12, 12, nullptr);
        dc.SetAlphaTransparency(0);
    };
    ASSERT_NO_FATAL_FAILURE(Show());

    const bool was = HsUseImageCopies(false);
    GdkPixbuf* plain = CopiesServerPixels(view, window);
    cairo_surface_t* plainHere = tvtest::Render(window);
    HsUseImageCopies(true);
    GdkPixbuf* firstCopies = CopiesServerPixels(view, window);  // makes the copies
    GdkPixbuf* copies = CopiesServerPixels(view, window);       // draws from them
    cairo_surface_t* copiesHere = tvtest::Render(window);
    HsUseImageCopies(was);

    ASSERT_NE(plain, nullptr);
    ASSERT_NE(copies, nullptr);
    // Pictures drawn 1:1 (the first two of each row) are the same pixels. A scaled one may
    // differ by one in a colour here and there: its sampling rounds with where it lands in
    // the drawing, which moves with the part of the window a paint redraws anyway.
    for (const GdkRectangle& unscaled : {GdkRectangle{0, 0, 28, 20}, GdkRectangle{0, 120, 28, 20}}) {
        for (GdkPixbuf* drawn : {firstCopies, copies}) {
            const Compared screen = Compare(plain, drawn, unscaled);
            EXPECT_EQ(screen.differentInRect, 0);
            EXPECT_LE(screen.largest, 1);
        }
        const Compared here = Compare(plainHere, copiesHere, unscaled);
        EXPECT_EQ(here.differentInRect, 0);
        EXPECT_LE(here.largest, 1);
    }
    // The pictures are there at all: the stretched opaque ramp's corner is its first pixel.
    EXPECT_EQ(tvtest::PixelAt(copiesHere, 31, 5), COLORREF{0});
    if (const char* folder = std::getenv("TV_TEST_OUTPUT"))
        gdk_pixbuf_save(copies, (std::string(folder) + "/picture-copies.png").c_str(), "png",
                        nullptr, nullptr);
    g_object_unref(plain);
    g_object_unref(firstCopies);
    g_object_unref(copies);
    cairo_surface_destroy(plainHere);
    cairo_surface_destroy(copiesHere);
    HsReleaseImage(opaque);
    HsReleaseImage(clear);
}

// Shapes and texts drawn again are drawn from what the first draw kept (a curve's or a filled
// shape's picture in the server, a text's layout) and show the same pixels as drawn afresh: on the window and in
// a picture of it drawn on this side, whose fonts may be set otherwise, in either order.
TEST_F(PictureCopies, KeptShapesAndTextsDrawTheSamePixelsAsDrawnAfresh)
{
    CFont arial, verdana;
    ASSERT_TRUE(arial.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"));
    ASSERT_TRUE(verdana.CreateFont(11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana"));
    // Knobs' arcs as a panel draws them: the same arc in several places and in another colour,
    // arcs of one circle turned further and in another width; texts in two fonts, one of them
    // twice, and a wrapped one.
    view.paint = [&](CDC& dc) {
        CBrush back(0x203040);
        const RECT all{0, 0, 320, 240};
        dc.FillRect(&all, &back);
        const struct {
            int x, y, side;
            COLORREF colour;
            int width;
            POINT from, to;
        } arcs[] = {
            {0, 0, 30, 0x606060, 2, {5, 27}, {25, 27}},
            {40, 0, 30, 0x606060, 2, {5, 27}, {25, 27}},
            {80, 0, 30, 0x00A0FF, 2, {5, 27}, {25, 27}},
            {0, 40, 30, 0x00A0FF, 2, {25, 5}, {5, 27}},
            {40, 40, 30, 0x00A0FF, 2, {25, 27}, {5, 27}},
            {80, 40, 30, 0x00A0FF, 3, {25, 5}, {5, 27}},
            {120, 0, 45, 0xFFFFFF, 1, {40, 40}, {4, 40}},
        };
        for (const auto& a : arcs) {
            CPen pen(PS_SOLID, a.width, a.colour);
            CPen* old = dc.SelectObject(&pen);
            dc.GetClip();
            dc.OffsetOrigin(a.x + 10, a.y + 10);
            const CRect box(0, 0, a.side, a.side);
            dc.Arc(&box, a.from, a.to);
            dc.SetClip();
            dc.SelectObject(old);
        }
        // Values' rounded boxes, without and with an outline, one cut by its control's edge,
        // and an edit icon's triangles.
        const struct {
            int x, y;
            COLORREF fill;
            int pen;
        } boxes[] = {{170, 10, 0x202020, 0}, {170, 50, 0x202020, 0}, {260, 10, 0x4060C0, 2},
                     {280, 50, 0x202020, 0}};
        for (const auto& box : boxes) {
            CBrush brush(box.fill);
            CPen pen(box.pen ? PS_SOLID : PS_NULL, box.pen, COLORREF{0xE0E0E0});
            CBrush* oldBrush = dc.SelectObject(&brush);
            CPen* oldPen = dc.SelectObject(&pen);
            dc.GetClip();
            CRect clip(box.x, box.y, std::min(box.x + 50, 310), box.y + 30);
            dc.SetClipRect(&clip);
            dc.OffsetOrigin(box.x, box.y);
            dc.RoundRect(0, 0, 50, 30, 3, 3);
            const POINT triangle[3] = {{39, 15}, {46, 11}, {46, 15}};
            CRgn region;
            region.CreatePolygonRgn(triangle, 3, 1);
            CBrush ink(0xF0F0F0);
            dc.FillRgn(&region, &ink);
            dc.SetClip();
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        }
        // Knobs drawn as ellipses with a border, the same one twice.
        for (const int x : {170, 220}) {
            CBrush brush(0x4060C0);
            CPen border(PS_SOLID, 1, COLORREF{0xE0E0E0});
            CBrush* oldBrush = dc.SelectObject(&brush);
            CPen* oldPen = dc.SelectObject(&border);
            dc.GetClip();
            dc.OffsetOrigin(x, 180);
            dc.Ellipse(0, 0, 39, 29);
            dc.SetClip();
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
        }
        dc.SetBkMode(1);
        dc.SetTextColor(0xF0F0F0);
        CFont* old = dc.SelectObject(&arial);
        RECT line{10, 100, 150, 120};
        dc.DrawText("Cutoff 1200 ms", -1, &line, DT_LEFT | DT_TOP);
        RECT centred{150, 100, 310, 120};
        dc.DrawText("Cutoff 1200 ms", -1, &centred, DT_CENTER | DT_VCENTER);
        dc.SelectObject(&verdana);
        dc.TextOut(10, 130, "Resonance 54%", 0);
        RECT wrapped{10, 150, 120, 230};
        dc.DrawText("Envelope amount to the filter", -1, &wrapped, DT_WORDBREAK);
        dc.SelectObject(old);
    };
    ASSERT_NO_FATAL_FAILURE(Show());

    const bool was = HsKeepDrawings(false);
    GdkPixbuf* plain = CopiesServerPixels(view, window);
    cairo_surface_t* plainHere = tvtest::Render(window);
    HsKeepDrawings(true);
    cairo_surface_t* keptHereFirst = tvtest::Render(window);  // texts kept for this side first
    GdkPixbuf* keptFirst = CopiesServerPixels(view, window);
    GdkPixbuf* kept = CopiesServerPixels(view, window);
    cairo_surface_t* keptHere = tvtest::Render(window);
    HsKeepDrawings(was);

    ASSERT_NE(plain, nullptr);
    ASSERT_NE(keptFirst, nullptr);
    ASSERT_NE(kept, nullptr);
    const GdkRectangle whole{0, 0, 320, 240};
    for (GdkPixbuf* drawn : {keptFirst, kept})
        EXPECT_EQ(Compare(plain, drawn, whole).largest, 0);
    for (cairo_surface_t* drawn : {keptHereFirst, keptHere})
        EXPECT_EQ(Compare(plainHere, drawn, whole).largest, 0);
    // Something was drawn: the first arc runs through the bottom of its circle; the second
    // knob's inside.
    EXPECT_NE(tvtest::PixelAt(keptHere, 25, 40), COLORREF{0x203040});
    EXPECT_EQ(tvtest::PixelAt(keptHere, 240, 195), COLORREF{0x4060C0});
    g_object_unref(plain);
    g_object_unref(keptFirst);
    g_object_unref(kept);
    cairo_surface_destroy(plainHere);
    cairo_surface_destroy(keptHereFirst);
    cairo_surface_destroy(keptHere);
}
