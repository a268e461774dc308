// Painting 1,000 small labelled rectangles into an 800 x 600 picture: through CDC against the
// same drawing straight on Cairo and Pango (target: within 3x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtk/private/WrapGtk.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace {

// The grid fills the picture exactly: 40 columns of 20 pixels make 800, and 1000 / 40 = 25 rows of
// 24 pixels make 600.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCells = 1000;
constexpr int kColumns = 40;
constexpr int kCellWidth = kWidth / kColumns;  // 20
constexpr int kCellHeight = 24;
constexpr COLORREF kColours[4] = {0x00E0C0A0, 0x00A0E0C0, 0x00C0A0E0, 0x00D0D0D0};

// Called before the timed loops, so formatting the numbers costs neither side anything. The
// largest label, "999", needs four bytes with its terminator.
std::vector<std::string> Labels()
{
    std::vector<std::string> labels;
    for (int i = 0; i < kCells; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%03d", i);
        labels.emplace_back(text);
    }
    return labels;
}

void PaintThroughCdc(benchmark::State& state)
{
    // Declared before the CDC that draws on its image, so it is destroyed after it.
    CBitmap picture;
    picture.CreateCompatibleBitmap(nullptr, kWidth, kHeight);
    tagBITMAP info;
    picture.GetBitmap(&info);
    CDC dc;
    dc.AttachSurface(info.bmImage);
    CFont font;
    font.CreateFont(11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    CBrush brushes[4] = {CBrush(kColours[0]), CBrush(kColours[1]), CBrush(kColours[2]),
                         CBrush(kColours[3])};
    const std::vector<std::string> labels = Labels();

    for (auto _ : state) {
        for (int i = 0; i < kCells; ++i) {
            // Row-major placing: i = 41 gives column 1, row 1, so x = 20 and y = 24.
            const int x = i % kColumns * kCellWidth, y = i / kColumns * kCellHeight;
            // Ends one pixel short of the next cell on both axes. The Cairo side subtracts the
            // same pixel from its width and height.
            const CRect cell(x, y, x + kCellWidth - 1, y + kCellHeight - 1);
            dc.FillRect(&cell, &brushes[i % 4]);
            dc.TextOut(x + 1, y + 2, labels[static_cast<size_t>(i)].c_str(), 0);
        }
        benchmark::DoNotOptimize(dc.GetCairoContext());
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

void PaintOnCairoAndPango(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans");
    // An absolute size is in device units scaled by PANGO_SCALE, so 11 here does not depend on the
    // screen resolution, as a size in points would.
    pango_font_description_set_absolute_size(desc, 11 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    const std::vector<std::string> labels = Labels();

    for (auto _ : state) {
        for (int i = 0; i < kCells; ++i) {
            const int x = i % kColumns * kCellWidth, y = i / kColumns * kCellHeight;
            const COLORREF colour = kColours[i % 4];
            // A COLORREF keeps red in its lowest byte: 0x00E0C0A0 gives red A0, green C0 and blue
            // E0, each scaled to Cairo's 0 to 1.
            cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                                 (colour >> 16 & 0xFF) / 255.0);
            cairo_rectangle(cr, x, y, kCellWidth - 1, kCellHeight - 1);
            cairo_fill(cr);
            const std::string& label = labels[static_cast<size_t>(i)];
            pango_layout_set_text(layout, label.data(), static_cast<int>(label.size()));
            // The layout is drawn with the current source, so without this the label would take
            // the colour of its own cell.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, x + 1, y + 2);
            pango_cairo_show_layout(cr, layout);
        }
        benchmark::DoNotOptimize(cr);
    }
    state.SetItemsProcessed(state.iterations() * kCells);

    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(PaintThroughCdc)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintOnCairoAndPango)->Unit(benchmark::kMillisecond);
