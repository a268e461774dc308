// The collection window over many entries, beside what the platform's list costs by itself:
// opening the free window (its bar, 18 columns and one row per entry) beside filling a platform
// list of 18 columns with the same rows directly (named before the clock starts), each after one
// untimed run, beside the same document; selecting every entry with the window's command
// and running one update pass (the menu's commands, the quick menu's items, the bar's buttons)
// beside the list's own select-all. The entries are named demo programs of the demo instrument,
// with the studio present; the document is made before the clock starts. Needs a display;
// without one the run stops with an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "collection/DBaseCells.h"
#include "collection/DBaseWindowRules.h"
#include "collection/TVTDBase.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/ListControls.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"
#include "shell/ShellServices.h"
#include "studio/VTStudioDoc.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr WORD kDemoProgram = 7001;
// The collection list's own style: a shown report view.
constexpr DWORD kListStyle = 0x1F80000 | WS_VISIBLE;
constexpr int kEntries = 100000;

// The commands of the free window's menu and quick menu, each updated once a pass.
constexpr UINT kUpdated[] = {724,   725,   726,   727,   731,   714,   716,   730,   57603, 57604,
                             57607, 57602, 57635, 57634, 57637, 57632, 33271, 712,   33305, 418,
                             419,   733,   734,   735,   736,   728,   715,   718,   719,   720,
                             721,   722,   400,   401,   35782, 407,   408,   409,   1011};

// The studio with the demo instrument, and a type-3 services object: the free window.
struct Program {
    Program()
    {
        InstallLayerServices();
        basics.MainProgramType(3);
        basics.MainEnvironment(0);
        const std::string root = tvtest::MakeTempDir("collwin");
        const std::string instruments = root + "/Instruments";
        std::filesystem::copy(std::string(TV_RESOURCE_SOURCE_DIR) + "/Instruments", instruments,
                              std::filesystem::copy_options::recursive);
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s", instruments.c_str());
        StudioDoc.m_services = &basics;
        if (StudioDoc.AddInstrument("Demo Synth.ini", nullptr) != nullptr)
            program = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(kDemoProgram));
    }
    VTBasics basics;
    DataFile* program = nullptr;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// A document of `count` named copies of the demo program.
VTDBaseDoc* MakeDocument(Program& program, int count)
{
    auto* doc = new VTDBaseDoc(AllocVTBasics(nullptr));
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (int i = 0; i < count; ++i) {
        DataFile* file = AllocDataDup(program.program);
        std::string name = "Patch " + std::to_string(i);
        program.basics.SetPatchName(file, 0, name.data());
        *tail = new VTDataList;
        (*tail)->m_pDataFile = file;
        tail = &(*tail)->m_pNext;
    }
    doc->Add(chain);
    return doc;
}

// A host for the window and the list: a shown top-level window.
struct Host {
    Host() { window.Create(nullptr, "bench", WS_VISIBLE, CRect(0, 0, 1200, 800), nullptr, 0); }
    ~Host() { window.DestroyWindow(); }
    CWnd window;
};

bool Ready(benchmark::State& state, Program& program)
{
    if (!HsInitGtk()) {
        state.SkipWithError("needs a display: DISPLAY names no X server that answers");
        return false;
    }
    if (program.program == nullptr) {
        state.SkipWithError("the demo instrument did not install in the studio");
        return false;
    }
    return true;
}

void OpenTheWindow(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!Ready(state, program))
        return;
    Host host;
    // Kept by the benchmark (owned elsewhere), so that every open finds it as the first did.
    VTDBaseDoc* doc = MakeDocument(program, static_cast<int>(state.range(0)));
    // One open, timed; a negative time when the window did not open.
    const auto open = [&] {
        const Clock::time_point start = Clock::now();
        auto* window = new TVTDBase(doc, "", "Bench.klc", &host.window, nullptr, true, nullptr);
        if (!window->Create(&host.window)) {
            delete window;
            return -1.0;
        }
        window->UpdateWindow();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        window->DestroyWindow();
        delete window;
        return seconds;
    };
    // The process's first list, fonts and pictures are paid once, outside the clock, as the
    // baseline pays them.
    open();
    for (auto _ : state) {
        const double seconds = open();
        if (seconds < 0) {
            state.SkipWithError("the collection window did not open");
            break;
        }
        state.SetIterationTime(seconds);
    }
    doc->m_ownedElsewhere = 0;
    delete doc;
    state.counters["entries"] = static_cast<double>(state.range(0));
}

void FillThePlatformList(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!Ready(state, program))
        return;
    Host host;
    const int count = static_cast<int>(state.range(0));
    // The rows the window shows, named before the clock starts. The document stays, as it does
    // beside the window, so that both fill the list over the same heap.
    std::vector<std::string> names;
    VTDBaseDoc* doc = MakeDocument(program, count);
    for (VTDataList* entry : doc->Entries())
        names.push_back(DBaseBuildName(entry->m_pDataFile));
    const auto fill = [&] {
        const Clock::time_point start = Clock::now();
        CListCtrl list;
        list.Create(kListStyle, CRect(0, 32, 600, 800), &host.window, 1);
        for (int i = 0; i < 18; ++i)
            list.InsertColumn(i, kDBaseColumnTitles[i], 0, kDBaseColumnWidths[i]);
        list.SetRedraw(FALSE);
        for (int i = 0; i < count; ++i)
            list.InsertItem(LVIF_PARAM | LVIF_TEXT | LVIF_IMAGE, i, names[static_cast<size_t>(i)].c_str(), 0, 0, 3, i);
        list.SetRedraw(TRUE);
        list.UpdateWindow();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        list.DestroyWindow();
        return seconds;
    };
    // As the window's open: one fill before the clock.
    fill();
    for (auto _ : state)
        state.SetIterationTime(fill());
    delete doc;
    state.counters["entries"] = count;
}

// One update pass over the commands, as a menu, the quick menu and the bar take them.
void UpdatePass(TVTDBase& window)
{
    for (UINT command : kUpdated) {
        BYTE enable = 0;
        BYTE available = 0;
        int16_t check = 0;
        char text[512] = {};
        MacCmdUI state(command, enable, available, check, text);
        window.UpdateCommand(command, &state);
    }
}

void SelectAllAndUpdate(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!Ready(state, program))
        return;
    Host host;
    auto* window = new TVTDBase(MakeDocument(program, static_cast<int>(state.range(0))), "", "Bench.klc",
                                &host.window, nullptr, false, nullptr);
    if (!window->Create(&host.window)) {
        state.SkipWithError("the collection window did not open");
        delete window;
        return;
    }
    for (auto _ : state) {
        window->RunCommand(dbasecmd::kDeselectAll);
        const Clock::time_point start = Clock::now();
        window->RunCommand(dbasecmd::kSelectAll);
        UpdatePass(*window);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    window->DestroyWindow();
    delete window;
}

void ListSelectAll(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!Ready(state, program))
        return;
    Host host;
    CListCtrl list;
    list.Create(kListStyle, CRect(0, 32, 600, 800), &host.window, 1);
    list.InsertColumn(0, "Name", 0, 104);
    list.SetRedraw(FALSE);
    for (int i = 0; i < state.range(0); ++i)
        list.InsertItem(LVIF_TEXT, i, "Patch", 0, 0, 0, 0);
    list.SetRedraw(TRUE);
    for (auto _ : state) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        const Clock::time_point start = Clock::now();
        list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    list.DestroyWindow();
}

}  // namespace

BENCHMARK(OpenTheWindow)->Arg(kEntries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FillThePlatformList)->Arg(kEntries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SelectAllAndUpdate)->Arg(kEntries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListSelectAll)->Arg(kEntries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
