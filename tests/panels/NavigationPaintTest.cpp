// The navigation bar's paint on the recording global editor, probed pixel by pixel at two widths:
// the lower row's tabs stamped from their two shapes, the sub-tabs half a tab to the right on
// their strip, the part tabs of the EXi row, disabled tabs faded; each shape drawn once for its
// size; the labels, in the skin's tab font, whole inside their tabs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hostshim/DrawLayer.h"
#include "hostshim/Gdi.h"
#include "tests/support/panels/NavigationHost.h"

namespace navigation_paint {

int g_layersMade = 0;

}  // namespace navigation_paint

// The layer's own, counted: the panel library finds this one first (tests/CMakeLists.txt).
HsDrawLayer* HsDrawLayerCreate(CDC* dc, int width, int height)
{
    using Create = HsDrawLayer* (*)(CDC*, int, int);
    static const auto layer = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "_Z17HsDrawLayerCreateP3CDCii"));
    ++navigation_paint::g_layersMade;
    return layer ? layer(dc, width, height) : nullptr;
}

namespace navigation_paint {

using tvtest::NavigationBar;

COLORREF Pixel(NavigationBar& bar, int x, int y)
{
    BYTE rgba[4] = {};
    EXPECT_TRUE(HsGetImagePixel(bar.picture->Record()->bmImage, x, y, rgba)) << x << ", " << y;
    return static_cast<COLORREF>(rgba[0] | rgba[1] << 8 | rgba[2] << 16);
}

// A grey drawn at alpha 192 (a quarter of it) over another.
COLORREF Faded(int grey, int under)
{
    const int value = (grey * 63 + under * 192 + 127) / 255;
    return static_cast<COLORREF>(value | value << 8 | value << 16);
}

bool Near(COLORREF a, COLORREF b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1)
            return false;
    return true;
}

// A pixel dx right of tab `tab`'s left edge, y down.
struct Probe {
    const char* what;
    int tab;
    int dx;
    int y;
    COLORREF colour;
};

void Check(NavigationBar& bar, int tabWidth, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes) {
        const int x = p.tab * tabWidth + p.dx;
        const COLORREF seen = Pixel(bar, x, p.y);
        EXPECT_TRUE(Near(seen, p.colour)) << p.what << " at " << x << ", " << p.y << ": " << std::hex << seen
                                          << " for " << p.colour;
    }
}

TEST(NavigationPaint, RowsAtTwoWidths)
{
    for (int width : {740, 500}) {
        SCOPED_TRACE(width);
        const int tab = width / 10;
        const int half = tab / 2;
        // The global row: "Basic" selected with its sub-tabs "Basic" (selected), "Audio" and
        // "Quick" "Access"; position 7 empty.
        NavigationBar bar;
        bar.Paint(width);
        Check(bar, tab,
              {{"selected lower tab", 0, 3, 45, 0x242424},
               {"lower tab", 1, 3, 45, 0x1C1C1C},
               {"a lower tab's round bottom corner", 1, 0, 65, 0x000000},
               {"a lower tab's bottom edge", 1, 10, 65, 0x1C1C1C},
               {"an empty position", 7, half, 50, 0x000000},
               {"the strip left of the first sub-tab", 0, 2, 20, 0x242424},
               {"the strip down to 34", 1, half, 34, 0x242424},
               {"the lower tab below the strip", 1, half, 35, 0x1C1C1C},
               {"the selected sub-tab", 0, half + 4, 3, 0x343434},
               {"the selected sub-tab has no edge", 0, half + 8, 1, 0x343434},
               {"a sub-tab", 1, half + 4, 3, 0x2C2C2C},
               {"a sub-tab's edge", 1, half + 8, 1, 0x909090},
               {"no edge at its ends", 1, half + 3, 1, 0x2C2C2C},
               {"between two sub-tabs", 1, half, 10, 0x242424},
               {"below the sub-tabs", 1, half + 4, 33, 0x242424}});

        // The HD-1 row's "OSC/" "Pitch" of a single-oscillator program: the second oscillator's
        // sub-tabs faded and without their edge.
        NavigationBar hd1;
        hd1.SetValue(9902, 10, 0);
        hd1.panel->Fn(4, 0, 2, 1, 1);
        hd1.panel->Fn(0, 2, 0, 0, 0);
        hd1.Paint(width);
        Check(hd1, tab,
              {{"a disabled sub-tab", 4, half + 4, 3, Faded(0x2C, 0x24)},
               {"a disabled sub-tab's missing edge", 4, half + 8, 1, Faded(0x2C, 0x24)},
               {"an enabled sub-tab", 1, half + 4, 3, 0x2C2C2C},
               {"the selected lower tab", 2, 3, 45, 0x242424}});

        // The EXi row with EXi 2 shown and EXi 1 without an engine: the part tabs inset, the
        // active one lit, the disabled one faded.
        NavigationBar exi;
        exi.SetValue(9902, 40570, 0);
        exi.SetValue(9902, 40638, 1);
        exi.panel->Fn(8, 0, 1, 0, 0);
        exi.panel->Fn(4, 0, 2, 1, 1);
        exi.panel->Fn(7, 0, 0, 0, 0);
        exi.panel->Fn(13, 3, 0, 0, 0);
        exi.Paint(width);
        Check(exi, tab,
              {{"the inactive part tab", 1, 4, 45, 0x1C1C1C},
               {"inset from its left", 1, 1, 45, 0x000000},
               {"inset from its top", 1, tab / 2, 36, 0x000000},
               {"the active part tab", 3, 4, 45, 0x343434},
               {"the disabled part tab", 2, 4, 45, Faded(0x1C, 0x00)},
               {"an engine tab", 5, 3, 45, 0x1C1C1C}});

        // EXi 1 chosen by selector 0 with no engine: the selected part tab has no sub-row, so
        // no strip covers the tops: a plain tab starts at 34, the selected tab at 33 (its
        // part shape 3 lower).
        NavigationBar tops;
        tops.SetValue(9902, 40570, 0);
        tops.panel->Fn(8, 0, 1, 0, 0);
        tops.panel->Fn(4, 0, 2, 1, 1);
        tops.panel->Fn(0, 2, 0, 0, 0);
        tops.Paint(width);
        Check(tops, tab,
              {{"above a plain tab", 0, half, 33, 0x000000},
               {"a plain tab's top", 0, half, 34, 0x1C1C1C},
               {"above the selected part tab", 2, half, 35, 0x000000},
               {"the selected part tab's top", 2, half, 36, 0x343434},
               {"no strip", 4, half, 20, 0x000000}});
    }
}

TEST(NavigationPaint, EachShapeDrawnOncePerSize)
{
    NavigationBar bar;
    g_layersMade = 0;
    bar.Paint(740);
    EXPECT_EQ(g_layersMade, 2);  // the plain lower tab, selected and not
    bar.Paint(740);
    bar.panel->Fn(0, 3, 0, 1, 0);
    bar.Paint(740);
    EXPECT_EQ(g_layersMade, 2);
    bar.Paint(500);
    EXPECT_EQ(g_layersMade, 4);
    bar.Paint(500);
    EXPECT_EQ(g_layersMade, 4);
    // A bar too narrow for a tab still takes clicks.
    bar.Paint(5);
    _VTPoint point = {3, 40};
    bar.panel->LButtonDown(0, point);
}

}  // namespace navigation_paint

namespace navigation_paint {

// Whether a pixel belongs to a label: the tabs and the strip are darker greys.
bool Ink(NavigationBar& bar, int x, int y)
{
    const COLORREF c = Pixel(bar, x, y);
    return std::max({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}) >= 0x40;
}

// The runs of rows holding ink between x0 and x1 (inclusive), from y0 to y1.
int InkRuns(NavigationBar& bar, int x0, int x1, int y0, int y1)
{
    int runs = 0;
    bool in = false;
    for (int y = y0; y <= y1; ++y) {
        bool ink = false;
        for (int x = x0; x <= x1 && !ink; ++x)
            ink = Ink(bar, x, y);
        runs += ink && !in ? 1 : 0;
        in = ink;
    }
    return runs;
}

}  // namespace navigation_paint

// The default skin's tab font (15 pixels, bold) in the shipped bar (744 by 66) and a wider one:
// no label is cut at its tab's sides, over every mode's row and sub-row, and a label of two
// lines shows two, apart.
TEST(NavigationPaint, LabelsStayWholeInsideTheirTabs)
{
    using navigation_paint::Ink;
    using navigation_paint::InkRuns;
    using tvtest::NavigationBar;
    VTSkin skin;
    SetDefaultSkin(skin);
    VTSkinData fonts;
    struct Freed {
        VTSkinData& data;
        ~Freed() { FreeSkin(&data); }
    } freed{fonts};
    NavigationBar probe;
    ASSERT_TRUE(BuildSkin(&probe.basics, &skin, &fonts, false));
    ASSERT_NE(fonts.fonts[4], nullptr);
    for (int width : {744, 1000}) {
        const int tab = width / 10;
        const int half = tab / 2;
        for (int mode = 0; mode < 5; ++mode)
            for (int lower = 0; lower < 10; ++lower) {
                SCOPED_TRACE("width " + std::to_string(width) + ", mode " + std::to_string(mode) + ", lower tab " +
                             std::to_string(lower));
                NavigationBar bar;
                bar.callback->skin = &fonts;
                bar.panel->Fn(4, 0, mode, 1, 0);
                bar.panel->Fn(0, lower, 0, 0, 0);
                bar.Paint(width);
                // A label is drawn clipped to its tab: one too wide shows cut, its ink up to
                // the tab's sides. The two columns inside each side of every tab stay clear.
                for (int i = 0; i < 10; ++i) {
                    const int left = i * tab, right = (i + 1) * tab - 1;
                    for (int y = 36; y < 64; ++y)
                        for (int x : {left, left + 1, right - 1, right})
                            ASSERT_FALSE(Ink(bar, x, y)) << "lower tab " << i << " at " << x << ", " << y;
                }
                for (int j = 0; j < 9; ++j) {
                    const int left = j * tab + half + 1, right = (j + 1) * tab + half - 2;
                    for (int y = 2; y < 32; ++y)
                        for (int x : {left, left + 1, right - 1, right})
                            ASSERT_FALSE(Ink(bar, x, y)) << "sub-tab " << j << " at " << x << ", " << y;
                }
            }
        // Two-line labels of the global row: "Controllers" "/Scales", "Arp" "Pattern",
        // "NAUTILUS" "Transfer" below; "Quick" "Access" above, beside "Basic".
        NavigationBar global;
        global.callback->skin = &fonts;
        global.Paint(width);
        for (int lower : {2, 6, 9})
            EXPECT_EQ(InkRuns(global, lower * tab + 3, (lower + 1) * tab - 4, 36, 65), 2) << "lower tab " << lower;
        EXPECT_EQ(InkRuns(global, 2 * tab + half + 3, 3 * tab + half - 4, 2, 31), 2) << "sub-tab 2";
    }
}
