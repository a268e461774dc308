// Opening the demo program in its patch editor, as the program opens a patch in a window of its
// own: the document, the template read and its controls built, the window made the view of a
// child frame, which it fills, and shown, until its first paint has run. Beside it, reading the template file alone, and the
// document loading the same template with every control built, its window included, on the one
// thread (no workers); the open reports how many times each of them it takes, all measured in
// the same run. The first open of a process also builds the editor module's fonts, skin and
// shared pictures: it is reported apart, and the timed opens come after it.
// Needs a display; without one the run stops with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/Paths.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "gtk/private/MainQueue.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "templates/VTTemplate.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kResources = TV_RESOURCE_BUILD_DIR;
const std::string kDemoFolder = kResources + "/Instruments/Demo Synth";
const std::string kTemplate = kDemoFolder + "/Demo Program.klt";
constexpr int kPaintWaitMs = 10000;

// The program's services over the build's resources, as the main frame hands them out.
VTBasics& Services()
{
    static VTBasics* basics = [] {
        // The first services object clears the process's paths: they are set after it.
        auto* made = new VTBasics;
        made->MainProgramType(5);
        made->MainEnvironment(0);  // the program on its own, as its start-up sets it
        mainSetResourcePath(kResources.c_str());
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s/Instruments",
                      kResources.c_str());
        return made;
    }();
    return *basics;
}

// A child frame as the main frame makes one for an editor: the window it is sent with 32868
// becomes its view and fills it, whatever its size.
class ChildFrame : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (message == WM_VT_FRAMECHILD)
            view = reinterpret_cast<CWnd*>(lParam);
        if ((message == WM_VT_FRAMECHILD || message == WM_SIZE) && view != nullptr) {
            CRect client;
            GetClientRect(&client);
            view->MoveWindow(&client, TRUE);
        }
        return result;
    }

    CWnd* view = nullptr;
};

// A main frame as the editor sees one: it hands out the services, and a child frame, shown, to
// each editor that asks.
class Frame : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message == WM_USER && record->m_code == kMsgGetBasics)
            return reinterpret_cast<LRESULT>(&Services());
        if (message == WM_USER && record->m_code == kMsgInitBasics) {
            Services().InitBasics(static_cast<VTBasics*>(record->m_args[2]));
            return 0;
        }
        if (message == 0x8000 && record->m_code == kMsgNewChildFrame) {
            child = new ChildFrame;
            child->Create(nullptr, "editor frame", WS_VISIBLE, CRect(0, 0, 900, 700), this, 0);
            return reinterpret_cast<LRESULT>(child);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    ChildFrame* child = nullptr;
};

// The demo program as its driver file holds it.
DataFile* DemoProgram()
{
    DataFile* file = AllocDataFile();
    std::string name = "Demo Program.dsp";
    std::string folder = kDemoFolder;
    if (!Services().DiskRead(0, name.data(), folder.data(), const_cast<char*>(""), file, 0)) {
        FreeDataFile(file);
        return nullptr;
    }
    return file;
}

// Opens the editor and waits for its first paint; the time taken, or a negative number when no
// editor opened, it built no controls or it never painted.
double OpenAndClose(Frame& frame, DataFile* program)
{
    const Clock::time_point start = Clock::now();
    auto* editor = dynamic_cast<TVTEdit*>(VTPatchEdit(program, nullptr, nullptr, &frame));
    const bool painted =
        editor != nullptr &&
        HsRunMainLoopUntil([&] { return editor->m_painted != 0; }, kPaintWaitMs) &&
        editor->m_pControls != nullptr && editor->m_pControls->GetSize() > 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (editor != nullptr) {
        // The editor frees its document; the data file stays the caller's.
        editor->DestroyWindow();
        delete editor;
    }
    if (frame.child != nullptr) {
        frame.child->DestroyWindow();
        delete frame.child;
        frame.child = nullptr;
    }
    return painted ? seconds : -1;
}

// The document whose template's controls are built where its load would start a worker for them.
class OneThreadDoc : public VTEditDoc {
public:
    using VTEditDoc::VTEditDoc;

protected:
    CWinThread* BeginWorker(ControlProcessingThreadData* data) override
    {
        StartControlProcessingThread(data);
        return &m_done;  // started, and already ended
    }

private:
    CWinThread m_done;
};

// The demo program's document made and its template loaded, every control built on this
// thread with its window, if it has one, on the parent given (as the open builds them on the
// editor's window); the time taken, or a negative number when no control was built.
double LoadOnOneThread(DataFile* program, CWnd& parent)
{
    const Clock::time_point start = Clock::now();
    auto* basics = new VTBasics;
    Services().InitBasics(basics);
    OneThreadDoc doc(basics, program);
    const bool loaded = doc.LoadTemplate(nullptr) && doc.m_controls.GetSize() > 0;
    for (int i = 0; i < doc.m_controls.GetSize(); ++i)
        doc.m_controls.GetAt(i)->Create(&parent);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return loaded ? seconds : -1;
}

// Reads the template file whole, as the open does first; the time taken, or a negative number.
double ReadTemplateFile()
{
    const Clock::time_point start = Clock::now();
    unsigned length = 0;
    char* bytes = VTTemplate::LoadTemplateIntoMemory(kTemplate.c_str(), length);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(bytes);
    if (bytes == nullptr)
        return -1;
    FreeMem(bytes, length);
    return seconds;
}

void OpenTheDemoEditor(benchmark::State& state)
{
    if (!HsInitGtk()) {
        state.SkipWithError("needs a display: DISPLAY names no X server that answers");
        return;
    }
    CWinApp app;  // the editor asks the application for the main frame's active child
    Frame frame;
    frame.Create(nullptr, "bench", WS_VISIBLE, CRect(0, 0, 1000, 800), nullptr, 0);
    DataFile* program = DemoProgram();
    if (program == nullptr) {
        state.SkipWithError(("the demo program does not load from " + kDemoFolder).c_str());
        return;
    }
    const double first = OpenAndClose(frame, program);
    if (first < 0) {
        state.SkipWithError("the demo editor did not open, build its controls and paint");
        FreeDataFile(program);
        frame.DestroyWindow();
        return;
    }
    double opens = 0;
    for (auto _ : state) {
        const double seconds = OpenAndClose(frame, program);
        if (seconds < 0) {
            state.SkipWithError("the demo editor did not open, build its controls and paint");
            break;
        }
        state.SetIterationTime(seconds);
        opens += seconds;
    }
    // The file read in the same run, as many times as it takes to measure it well.
    constexpr int kReads = 200;
    double reads = 0;
    for (int i = 0; i < kReads; ++i)
        reads += ReadTemplateFile();
    const double read = reads / kReads;
    // And the one-thread load, as many times as the opens, its windows on a shown window of
    // the editor's size.
    CWnd parent;
    parent.Create(nullptr, "one thread", WS_VISIBLE, CRect(0, 0, 900, 700), &frame, 0);
    double loads = 0;
    for (int64_t i = 0; i < std::max<int64_t>(1, state.iterations()); ++i) {
        const double seconds = LoadOnOneThread(program, parent);
        if (seconds < 0) {
            state.SkipWithError("the demo template did not load on one thread");
            break;
        }
        loads += seconds;
    }
    const double load = loads / double(std::max<int64_t>(1, state.iterations()));
    const double open = opens / double(std::max<int64_t>(1, state.iterations()));
    state.counters["first_open_ms"] = 1000 * first;
    state.counters["file_read_ms"] = 1000 * read;
    state.counters["x_file_read"] = read > 0 ? open / read : 0;
    state.counters["one_thread_load_ms"] = 1000 * load;
    state.counters["x_one_thread_load"] = load > 0 ? open / load : 0;
    parent.DestroyWindow();
    FreeDataFile(program);
    frame.DestroyWindow();
}

void ReadTheTemplateFile(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = ReadTemplateFile();
        if (seconds < 0) {
            state.SkipWithError(("no template at " + kTemplate).c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

}  // namespace

BENCHMARK(OpenTheDemoEditor)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTheTemplateFile)->UseManualTime()->Unit(benchmark::kMillisecond);
