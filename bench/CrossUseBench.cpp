// The id map of template authoring: CrossUseDlg's list filled with its 50,000 lines (every Id,
// those of 74 controls rewritten and selected), beside the same lines added to the platform's
// list box in a plain loop (target: within 2x). Needs a display.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/EmptyDataFile.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "hostshim/App.h"
#include "hostshim/Controls.h"
#include "templates/VTAuthoringDialogs.h"

namespace {

// Times two ways of filling a list box, both on a Panel that supplies a parent window and an array
// of controls with known ids. Each iteration creates a list, fills it, reads its count and
// destroys it, so creation and destruction are timed on both sides. The panel is built once,
// before the timed loop.
constexpr int kControls = 74;

struct Panel {
    Panel() : callback(nullptr, nullptr, nullptr, data.file, nullptr)
    {
        HsInitGtk();
        parent.Create(nullptr, "bench", 0, CRect(0, 0, 300, 400), nullptr, 0);
        for (int i = 0; i < kControls; ++i) {
            auto control = std::make_unique<VTControl>(callback);
            // Ids run from 5 to 2706 in steps of 37, so no two controls rewrite the same line.
            control->m_id = static_cast<WORD>(i * 37 + 5);
            control->m_left = static_cast<short>(i * 3);
            controls.Add(control.get());
            owned.push_back(std::move(control));
        }
    }
    ~Panel()
    {
        // owned is declared last and so destroyed first; emptying the array here keeps it from
        // holding pointers to freed controls.
        controls.RemoveAll();
        parent.DestroyWindow();
    }
    // Declared before callback, because members are built in this order and the callback's
    // constructor is given data.file.
    EmptyDataFile data;
    VTCallback callback;
    CWnd parent;
    VTControlArray controls;
    std::vector<std::unique_ptr<VTControl>> owned;
};

void BM_CrossUseFill(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state) {
        CrossUseDlg dialog(panel.controls, &panel.parent);
        dialog.m_list.Create(LBS_HASSTRINGS | LBS_MULTIPLESEL, CRect(0, 0, 280, 380), &panel.parent, 101);
        dialog.Fill();
        benchmark::DoNotOptimize(dialog.m_list.GetCount());
        dialog.m_list.DestroyWindow();
    }
}
BENCHMARK(BM_CrossUseFill)->Unit(benchmark::kMillisecond);

void BM_PlainListBoxLines(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state) {
        CListBox list;
        list.Create(LBS_HASSTRINGS | LBS_MULTIPLESEL, CRect(0, 0, 280, 380), &panel.parent, 101);
        list.SetRedraw(0);
        list.ResetContent();  // a list never emptied fills far slower on this platform
        char text[64];
        for (int id = 0; id < CrossUseDlg::kIds; ++id) {
            std::snprintf(text, sizeof text, "%d", id);
            list.AddString(text);
        }
        for (int i = 0; i < panel.controls.GetSize(); ++i) {
            const VTControl* c = panel.controls.GetAt(i);
            std::snprintf(text, sizeof text, "%d at (%d,%d) L=%d", c->m_id, c->m_left, c->m_top, c->m_layer);
            list.DeleteString(c->m_id);
            list.InsertString(c->m_id, text);
            // Selected only now, since the selection has to fall on the new line, not on the
            // deleted one.
            list.SetSel(c->m_id, true);
        }
        list.SetRedraw(1);
        benchmark::DoNotOptimize(list.GetCount());
        list.DestroyWindow();
    }
}
BENCHMARK(BM_PlainListBoxLines)->Unit(benchmark::kMillisecond);

}  // namespace
