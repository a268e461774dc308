// Painting one page of a 128-patch bank (eight chunks of sixteen cells, each with its number
// and name): the bank grid with a bitmap font through CDC, against the same chunks and texts
// drawn straight on Cairo and Pango (target: within 3x). Needs a display for the grid's window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bank/VTBankGrid.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace {

// Measures how long one page of patch cells takes to draw in two ways. The first benchmark builds
// an in-memory bank and a font picture, sets up a real grid and has it draw its chunks into an
// off-screen bitmap; the second draws comparable boxes, numbers and names directly on an image
// surface. Both take their names from Name and their sizes from these constants, so a change here
// affects both sides. All set-up and clean-up stays outside the timed loops.
constexpr int kPatches = 128;
constexpr int kStride = 24;
constexpr int kNameLength = 16;
constexpr int kGlyphWidth = 7;
constexpr int kGlyphHeight = 11;
constexpr int kWidth = 1400;
constexpr int kHeight = 400;

// The six characters of "Patch " and the ten-wide, left-aligned number make exactly kNameLength
// characters, padded with spaces. MakeBank copies that many bytes, so a shorter format would make
// it read past the text.
std::string Name(int patch)
{
    char name[kNameLength + 1];
    std::snprintf(name, sizeof name, "Patch %-10d", patch + 1);
    return name;
}

DataFile* MakeBank()
{
    DataFile* file = AllocDataFile();
    // The header chunk has to exist before its fields can be filled, and the body is sized from
    // them: 128 patches of 24 bytes, 3072 in all.
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth));
    Synth* s = file->m_pShdr;
    s->m_patchCount = kPatches;
    s->m_patchStride = kStride;
    s->m_paramCount = kStride;
    s->m_nameLength = kNameLength;
    s->m_dataLength = kPatches * kStride;
    AllocChunk(&file->m_pBody, &file->m_bodyLen, s->m_dataLength);
    // Each name starts its patch's 24-byte record and is stored without a terminator, so its
    // length comes from m_nameLength.
    for (int p = 0; p < kPatches; ++p)
        std::memcpy(file->m_pBody + p * kStride, Name(p).c_str(), kNameLength);
    return file;
}

// The bitmap font: 128 glyphs side by side, drawn once with Pango into a picture file.
std::string MakeFontPicture()
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 128 * kGlyphWidth, kGlyphHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Liberation Mono");
    pango_font_description_set_absolute_size(desc, 9 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A glyph stands at its character code times the cell width, so 'A' (65) starts at x = 455.
    // Codes outside 32 to 126 keep a blank white cell, which preserves that spacing.
    for (int c = 32; c < 127; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        pango_layout_set_text(layout, text, 1);
        cairo_move_to(cr, c * kGlyphWidth, 0);
        pango_cairo_show_layout(cr, layout);
    }
    char path[] = "/tmp/bankgrid-font-XXXXXX.png";
    // The 4 is the length of ".png", which must follow the six X characters. The call rewrites
    // path in place with the unique name.
    const int fd = mkstemps(path, 4);
    // Cairo opens the file again by name, so this descriptor is not needed.
    if (fd >= 0)
        close(fd);
    cairo_surface_write_to_png(surface, path);
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return path;
}

void PaintGridWithBitmapFont(benchmark::State& state)
{
    if (!HsInitGtk()) {
        state.SkipWithError("no display");
        return;
    }
    VTBasics basics;
    CWnd frame;
    frame.Create(nullptr, "bench", WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    DataFile* bank = MakeBank();
    auto* grid = new VTBankGrid(bank, &basics);
    grid->CreateGrid(CRect(0, 0, kWidth, kHeight), &frame);
    const std::string font = MakeFontPicture();
    grid->fontPicture = new KLFileBitmap(font.c_str());
    grid->glyphCellWidth = kGlyphWidth;
    grid->glyphHeight = kGlyphHeight;
    grid->glyphWidths.SetSize(128);
    // The widths are all equal because the picture was drawn with one fixed cell per character.
    for (int c = 0; c < 128; ++c)
        grid->glyphWidths[c] = kGlyphWidth;
    grid->charWidth = kGlyphWidth;
    grid->charHeight = kGlyphHeight;
    grid->CalcChunkSize();
    grid->CalcNumChunks(kWidth, kHeight);
    for (int p = 0; p < kPatches; ++p)
        grid->AddString(nullptr, "");
    grid->SetSel(5, 1);

    CBitmap picture;
    picture.CreateCompatibleBitmap(nullptr, kWidth, kHeight);
    tagBITMAP info;
    picture.GetBitmap(&info);
    CDC dc;
    // The device context draws on the bitmap's own surface, so the loop paints into memory and not
    // into the window.
    dc.AttachSurface(info.bmImage);
    // Limits the work to chunks that both exist and fit on the page.
    const int chunks = std::min(grid->chunkCount, grid->chunksAcross * grid->chunksDown);
    for (auto _ : state) {
        for (int k = 0; k < chunks; ++k) {
            // Chunks run down a column before moving right: with two rows per column, chunk 3 is
            // in column 1, row 1.
            const int column = k / grid->chunksDown;
            const int row = k % grid->chunksDown;
            grid->DrawChunk(dc, k, column * grid->chunkWidth, row * grid->chunkHeight);
        }
        benchmark::DoNotOptimize(dc.GetCairoContext());
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
    state.counters["chunks"] = chunks;
    // The grid's window goes before the grid object, and the grid before its parent frame and the
    // bank it was built on.
    grid->DestroyWindow();
    delete grid;
    frame.DestroyWindow();
    FreeDataFile(bank);
    unlink(font.c_str());
}

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new sub-path, Cairo would join the current point to the first arc with a line. The
    // arcs then run clockwise from the top right corner, Cairo adds the straight edges between
    // them, and closing the path draws the left side.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void PaintOnCairoAndPango(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(desc, 9 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    // The grid's measures for the same bank: three digits and a 17-character name.
    const int cellHeight = kGlyphHeight + 3;
    // This comes to 164 pixels by 232, so one chunk fits in the height of 400 and the eight stand
    // side by side, 1312 pixels wide in total.
    const int chunkWidth = (3 + kNameLength + 1) * kGlyphWidth + 8 + 16;
    const int chunkHeight = 16 * cellHeight + 8;
    const int down = kHeight / chunkHeight;
    for (auto _ : state) {
        for (int k = 0; k < kPatches / 16; ++k) {
            // The division is done in integers before the conversion to double, so it yields a
            // whole column number.
            const double x = k / down * chunkWidth;
            const double y = k % down * chunkHeight;
            // The grey box, four pixels right and down, is filled first so that the white one
            // covers all but its edge as a shadow.
            RoundedRectangle(cr, x + 11, y + 8, chunkWidth - 14, chunkHeight - 7, 6);
            cairo_set_source_rgb(cr, 0.38, 0.38, 0.38);
            cairo_fill(cr);
            RoundedRectangle(cr, x + 7, y + 4, chunkWidth - 14, chunkHeight - 7, 6);
            cairo_set_source_rgb(cr, 1, 1, 1);
            // Preserving the path lets the stroke below outline the same box without building it
            // again. The black colour and line width set next also serve the row lines and texts.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            for (int i = 0; i < 16; ++i) {
                const int p = k * 16 + i;
                const double top = y + 4 + i * cellHeight;
                cairo_move_to(cr, x + 8, top);
                cairo_line_to(cr, x + chunkWidth - 8, top);
                cairo_stroke(cr);
                char number[8];
                std::snprintf(number, sizeof number, "%d", p + 1);
                pango_layout_set_text(layout, number, -1);
                cairo_move_to(cr, x + 10, top + 1);
                pango_cairo_show_layout(cr, layout);
                const std::string name = Name(p);
                pango_layout_set_text(layout, name.c_str(), static_cast<int>(name.size()));
                // The name starts at x + 41: the 8-pixel margin, three digits of 7 pixels and a
                // gap of 12.
                cairo_move_to(cr, x + 8 + 3 * kGlyphWidth + 12, top + 1);
                pango_cairo_show_layout(cr, layout);
            }
        }
        // Keeps the compiler from treating the drawing context as unused.
        benchmark::DoNotOptimize(cr);
    }
    state.SetItemsProcessed(state.iterations() * kPatches);
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(PaintGridWithBitmapFont)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintOnCairoAndPango)->Unit(benchmark::kMillisecond);
