// A panel of 200 film-strip knobs of 32 x 32 painted by the knob control, against the same
// frames blitted straight from the strip with Cairo (target: within 3x).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/EmptyDataFile.h"
#include "controls/VTCommon.h"
#include "controls/VTKnobControl.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace {

constexpr int kSide = 32;
constexpr int kFrames = 32;
constexpr int kKnobs = 200;
constexpr int kColumns = 20;
constexpr int kWidth = kColumns * kSide;
// 200 knobs in rows of 20 make 10 rows, so the panel is 640 x 320.
constexpr int kHeight = kKnobs / kColumns * kSide;

// The strip: frame f a disc whose shade follows f, on a grey ground.
struct Strip {
    // Draws all 32 frames side by side into one 1024 x 32 picture, so frame f starts at x = f *
    // 32.
    Strip()
    {
        picture.CreateCompatibleBitmap(nullptr, kFrames * kSide, kSide);
        tagBITMAP info;
        picture.GetBitmap(&info);
        image = info.bmImage;
        CDC dc;
        dc.AttachSurface(image);
        const CRect all(0, 0, kFrames * kSide, kSide);
        CBrush ground(0x404040);
        dc.FillRect(&all, &ground);
        for (int f = 0; f < kFrames; ++f) {
            // The shift binds tighter than the OR, so f * 8 becomes the green byte over a fixed
            // red of C0: frame 10 gives 0x50C0.
            CBrush shade(static_cast<COLORREF>(f * 8 << 8 | 0xC0));
            CBrush* old = dc.SelectObject(&shade);
            dc.Ellipse(f * kSide + 2, 2, f * kSide + kSide - 2, kSide - 2);
            // The former brush goes back before shade is destroyed at the end of this pass.
            dc.SelectObject(old);
        }
    }
    CBitmap picture;
    // Points at the image of picture, so it is of use only while this Strip lives.
    void* image = nullptr;
};

struct StripFile : KLFileBitmap {
    explicit StripFile(void* image) : KLFileBitmap("") { m_image.SetImage(image); }
};

struct StripCallback : VTCallback {
    StripCallback(KLFileBitmap* strip, VTBasics* basics, DataFile* data)
        : VTCallback(nullptr, nullptr, nullptr, data, basics), m_strip(strip)
    {
    }
    // Only group 12 has a bitmap; a request for another group gets null.
    KLFileBitmap* SkinBitmaps(int group, int) override { return group == 12 ? m_strip : nullptr; }
    int GetFrameWidth(VTControl*) override { return 0; }
    // A block with no entry is added to the map and reads as 0.
    int GetData(VTCommon* block) override { return values[block]; }
    int GetMasterLayerStateForLayer(int) override { return 1; }
    KLFileBitmap* m_strip;
    std::map<VTCommon*, int> values;
};

// Each knob paints into a picture of its own, which the panel takes at the knob's place, as the
// editor window keeps a picture per control.
void KnobControls(benchmark::State& state)
{
    Strip strip;
    StripFile file(strip.image);
    VTBasics basics;
    EmptyDataFile data;
    StripCallback callback(&file, &basics, data.file);
    std::vector<std::unique_ptr<VTKnobControl>> knobs;
    for (int i = 0; i < kKnobs; ++i) {
        auto knob = std::make_unique<VTKnobControl>(callback);
        knob->m_width = knob->m_height = kSide;
        // 13 and 128 share no factor, so the first 128 knobs all get different values; knob 10
        // gets 130 % 128 = 2. FramesOnCairo repeats this formula to pick the same frames.
        callback.values[knob->m_pCommon] = i * 13 % 128;
        knobs.push_back(std::move(knob));
    }
    CBitmap panelPicture;
    panelPicture.CreateCompatibleBitmap(nullptr, kWidth, kHeight);
    tagBITMAP info;
    panelPicture.GetBitmap(&info);
    CDC panel;
    panel.AttachSurface(info.bmImage);
    CBitmap cellPicture;
    cellPicture.CreateCompatibleBitmap(nullptr, kSide, kSide);
    // Overwriting info is fine here, since the panel has already been given its image.
    cellPicture.GetBitmap(&info);
    CDC cell;
    cell.AttachSurface(info.bmImage);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    // cell and source both refer to cellPicture: the knob paints through the first and the panel
    // copies from the second.
    source.SelectObject(&cellPicture);

    for (auto _ : state) {
        for (int i = 0; i < kKnobs; ++i) {
            // One cell picture serves all the knobs in turn, so each must be copied to the panel
            // before the next one paints.
            knobs[static_cast<size_t>(i)]->Paint(cell);
            panel.BitBlt(i % kColumns * kSide, i / kColumns * kSide, kSide, kSide, &source, 0, 0,
                         0);
        }
        benchmark::DoNotOptimize(panel.GetCairoContext());
    }
    state.SetItemsProcessed(state.iterations() * kKnobs);
}

void FramesOnCairo(benchmark::State& state)
{
    Strip strip;
    // Borrowed from strip, so it is not destroyed at the end with the surface created here.
    auto* frames = static_cast<cairo_surface_t*>(strip.image);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        for (int i = 0; i < kKnobs; ++i) {
            const int x = i % kColumns * kSide, y = i / kColumns * kSide;
            const int frame = VTKnobControl::FrameIndex(i * 13 % 128, 127, kFrames);
            // Moves the strip left until the wanted frame lies at x: for frame 3 at x = 32 its
            // origin is -64, which puts strip column 96 at 32. The rectangle then keeps the
            // neighbouring frames out.
            cairo_set_source_surface(cr, frames, x - frame * kSide, y);
            cairo_rectangle(cr, x, y, kSide, kSide);
            cairo_fill(cr);
        }
        benchmark::DoNotOptimize(cr);
    }
    state.SetItemsProcessed(state.iterations() * kKnobs);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(KnobControls)->Unit(benchmark::kMicrosecond);
BENCHMARK(FramesOnCairo)->Unit(benchmark::kMicrosecond);
