// Painting a panel of 200 controls of the editor's value, picture and library types in turn
// on an image surface, each under its own clip and origin as the editor window paints them,
// against drawing the same rectangles and texts straight through the drawing context (target:
// within 3x of it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/EmptyDataFile.h"
#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/VTBasics.h"
#include "editor/VTCallback.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace {

// Compares painting real controls with drawing plain boxes on a surface of the same size, 1200 by
// 300 pixels in 10 rows of 20 cells. PaintPanelControls builds its controls once through the
// factories found by tag, gives each the rectangle from CellOf, and times only the painting.
// PaintRectanglesAndTexts draws in the same rectangles without controls, clips or moved origins.
constexpr int kControls = 200;
constexpr int kColumns = 20;
constexpr int kCellW = 60;
constexpr int kCellH = 30;
const char* const kTags[] = {"CSTR", "TOGL", "STRG", "SLDG", "ARRY", "GRID",
                             "BMAP", "SLDR", "XYSL", "SYSX", "HELP", "CSTM"};

// The context draws on the bitmap's image, so the bitmap is declared first and thereby destroyed
// last.
struct Surface {
    Surface()
    {
        bitmap.CreateCompatibleBitmap(nullptr, kColumns * kCellW, kControls / kColumns * kCellH);
        tagBITMAP info;
        bitmap.GetBitmap(&info);
        dc.AttachSurface(info.bmImage);
    }
    CBitmap bitmap;
    CDC dc;
};

CRect CellOf(int i)
{
    // Cell 23 is column 3 of row 1, at 180, 30; with two pixels off each side it becomes 182, 32
    // to 238, 58.
    const int x = i % kColumns * kCellW;
    const int y = i / kColumns * kCellH;
    return CRect(x + 2, y + 2, x + kCellW - 2, y + kCellH - 2);
}

void PaintPanelControls(benchmark::State& state)
{
    VTBasics basics;
    EmptyDataFile data;
    VTCallback callback(nullptr, nullptr, nullptr, data.file, &basics);
    std::vector<std::unique_ptr<VTControl>> controls;
    for (int i = 0; i < kControls; ++i) {
        ControlInfo* info = FindControlInfo(
            reinterpret_cast<const unsigned char*>(kTags[i % std::size(kTags)]));
        // A tag with no entry, or a factory that returns null, leaves its cell empty; the counter
        // at the end shows how many controls were really painted.
        std::unique_ptr<VTControl> control(info ? info->m_factory(callback) : nullptr);
        if (!control)
            continue;
        const CRect cell = CellOf(i);
        control->m_left = static_cast<short>(cell.left);
        control->m_top = static_cast<short>(cell.top);
        control->m_width = static_cast<short>(cell.Width());
        control->m_height = static_cast<short>(cell.Height());
        control->m_frameStyle = 1;
        std::snprintf(control->m_name, sizeof control->m_name, "C%d", i);
        // Called after the position, frame style and name are set, so the control's initialisation
        // can already see them.
        control->MainThreadDiskLoadInit();
        controls.push_back(std::move(control));
    }
    Surface surface;
    for (auto _ : state) {
        for (auto& control : controls) {
            // The clip is in panel coordinates, so it is set before the origin moves to the
            // control's corner.
            CRect clip(control->m_left, control->m_top, control->m_left + control->m_width,
                       control->m_top + control->m_height);
            surface.dc.GetClip();
            surface.dc.SetClipRect(&clip);
            surface.dc.OffsetOrigin(clip.left, clip.top);
            control->doPaint(surface.dc);
            surface.dc.SetClip();
        }
    }
    state.counters["controls"] = static_cast<double>(controls.size());
}

// The same cells filled and framed, with a short text in each, drawn directly.
void PaintRectanglesAndTexts(benchmark::State& state)
{
    Surface surface;
    CBrush fill(0x808080);
    CBrush frame(COLORREF(0));
    char texts[kControls][8];
    // Formatted ahead of the loop to keep snprintf out of the timing; the longest, "199", takes 4
    // of the 8 bytes.
    for (int i = 0; i < kControls; ++i)
        std::snprintf(texts[i], sizeof texts[i], "%d", i);
    for (auto _ : state) {
        for (int i = 0; i < kControls; ++i) {
            CRect cell = CellOf(i);
            surface.dc.FillRect(&cell, &fill);
            surface.dc.FrameRect(&cell, &frame);
            surface.dc.SetBkMode(1);
            surface.dc.DrawText(texts[i], -1, &cell, 0x08 | 0x40);
        }
    }
}

}  // namespace

BENCHMARK(PaintPanelControls)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintRectanglesAndTexts)->Unit(benchmark::kMillisecond);
