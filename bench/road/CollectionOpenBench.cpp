// Opening the collection as the single-instrument program opens its pane at start-up: a
// "Default.klc" written by the program's own writer (demo programs from the studio's driver,
// each with its own name and one to three tags), read by a type-5 services object with the
// layers' services and the demo instrument in the studio, the pane's window made and drawn.
// Beside it, the same file through the reader alone and one fread of it. Each size reports the
// program's resident memory after the open, and how far it is above the process before the open;
// the pane is closed and the heap trimmed between sizes. Needs a display; without one the run
// stops with an error.
//
// And the real program started on such a "Default.klc" of 100,000 and of 1,000,000 entries, its
// collection pane shown (the setting "Open Collection View"), without a MIDI system: from the
// start of its process to its trace line "ready" (the set, its editor and the panes drawn), and
// its resident memory then, beside the same start on an empty collection. TV_BENCH_PROGRAM names
// another build's program to start instead, to compare two builds in one run.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "ResidentMemory.h"
#include "StartedProgram.h"
#include "TempHome.h"
#include "collection/DBaseModule.h"
#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/Settings.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Wnd.h"
#include "shell/ShellServices.h"
#include "shell/VTApp.h"
#include "studio/VTStudioDoc.h"
#include "tests/shell/gui/helpers/TopWindows.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr WORD kDemoProgram = 7001;
constexpr WORD kDemoBank = 7002;
constexpr DWORD kVisibleChild = 3;  // a child window, shown, as the client makes its panes
const char* const kTags[] = {"Bass", "Lead", "Pad", "Keys", "Brass", "Strings", "FX", "Drum"};

// The program's services, as the main frame hands them out: the single-instrument program.
VTBasics& Services()
{
    static VTBasics* basics = [] {
        auto* made = new VTBasics;
        made->MainProgramType(5);
        made->MainEnvironment(0);  // the program's own start, not a plug-in host
        return made;
    }();
    return *basics;
}

// The main frame as the collection sees it: it hands out its services.
class Frame : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message == WM_USER && record != nullptr && record->m_code == kMsgGetBasics)
            return reinterpret_cast<LRESULT>(&Services());
        if (message == WM_USER && record != nullptr && record->m_code == kMsgInitBasics) {
            Services().InitBasics(static_cast<VTBasics*>(record->m_args[2]));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The program's set-up once: the layers' services, the demo instrument in the studio.
struct Program {
    Program()
    {
        InstallLayerServices();
        Services();
        const std::string root = tvtest::MakeTempDir("coll");
        instruments = root + "/Instruments";
        std::filesystem::copy(std::string(TV_RESOURCE_SOURCE_DIR) + "/Instruments", instruments,
                              std::filesystem::copy_options::recursive);
        std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s", instruments.c_str());
        StudioDoc.m_services = &Services();
        installed = StudioDoc.AddInstrument("Demo Synth.ini", nullptr) != nullptr &&
                    StudioDoc.GetDriverWithID(kDemoProgram) != nullptr;
        folder = root + "/Collections";
        std::filesystem::create_directories(folder);
    }
    std::string instruments;
    std::string folder;
    bool installed = false;
    int written = -1;
    int writtenBanks = -1;
};

bool WriteCollectionHere(Program& program, int count, WORD driver, const char* name);

Program& TheProgram()
{
    static Program program;
    return program;
}

// Writes "Default.klc" of `count` demo programs (or "Banks.klc" of demo banks) with the program's
// writer, once per size, in a process of its own: the open then runs in a heap as the program's
// start has it, without the freed blocks of the patches written.
bool WriteCollection(Program& program, int count, bool banks = false)
{
    int& written = banks ? program.writtenBanks : program.written;
    if (written == count)
        return true;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(WriteCollectionHere(program, count, banks ? kDemoBank : kDemoProgram, banks ? "Banks.klc" : "Default.klc")
                  ? 0
                  : 1);
    int status = 0;
    const bool done = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    written = done ? count : -1;
    return done;
}

// A copy of the driver's data with a name of its own and one to three tags.
DataFile* DemoEntry(const DataFile* driverData, std::mt19937& random)
{
    DataFile* file = AllocDataDup(driverData);
    std::string patchName = "Patch " + std::to_string(random() % 100000000);
    Services().SetPatchName(file, 0, patchName.data());
    if (file->m_pFind != nullptr)
        for (unsigned t = 0, tags = 1 + random() % 3; t < tags && 16 * (t + 1) <= file->m_findLen; ++t)
            std::snprintf(file->m_pFind + 16 * t, 16, "%s", kTags[random() % 8]);
    return file;
}

bool WriteCollectionHere(Program& program, int count, WORD driver, const char* name)
{
    DataFile* driverData = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(driver));
    if (driverData == nullptr)
        return false;
    // A bank defined, as after a receive: its window opens without a question.
    if (DFXtra* xtra = driver == kDemoBank ? GetXtra(driverData) : nullptr)
        xtra->m_notDefined = 0;
    std::mt19937 random(37);
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (int i = 0; i < count; ++i) {
        DataFile* file = DemoEntry(driverData, random);
        *tail = new VTDataList;
        (*tail)->m_pDataFile = file;
        tail = &(*tail)->m_pNext;
    }
    FreeDataFile(driverData);
    const bool written = DiskDataBaseWrite(&Services(), 1, program.folder.c_str(), name, chain, false);
    for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
        FreeDataFile(e->m_pDataFile);
    FreeDataList(chain);
    return written;
}

void OpenCollection(benchmark::State& state, bool banks)
{
    if (!HsInitGtk()) {
        state.SkipWithError("needs a display: DISPLAY names no X server that answers");
        return;
    }
    Program& program = TheProgram();
    if (!program.installed) {
        state.SkipWithError("the demo instrument did not install in the studio");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    if (!WriteCollection(program, count, banks)) {
        state.SkipWithError("the collection file could not be written");
        return;
    }
    Frame frame;
    frame.Create(nullptr, "bench", WS_VISIBLE, CRect(0, 0, 1000, 800), nullptr, 0);
    CWnd host;
    host.Create(nullptr, "", kVisibleChild, CRect(0, 0, 400, 700), &frame, 1);
    double seconds = 0;
    double above = 0;
    double resident = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = tvtest::ResidentMb();
        const Clock::time_point start = Clock::now();
        auto* pane = static_cast<CWnd*>(VTDBase(kDBaseNewIfMissing | kDBaseUnframed, GetVTExeInstance(), &frame,
                                                program.folder.c_str(), banks ? "Banks.klc" : "Default.klc",
                                                nullptr));
        if (pane == nullptr || !pane->Create(nullptr, "", kVisibleChild, CRect(0, 0, 400, 700), &host, 3)) {
            state.SkipWithError("the collection pane did not open");
            delete pane;
            break;
        }
        pane->UpdateWindow();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        resident = tvtest::ResidentMb();
        above = resident - before;
        pane->DestroyWindow();
        delete pane;
    }
    state.counters["entries"] = count;
    state.counters["resident_MB"] = resident;
    state.counters["above_start_MB"] = above;
    state.counters["us/entry"] = count > 0 ? 1e6 * seconds / count : 0;
    state.counters["KB/entry"] = count > 0 ? 1024.0 * above / count : 0;
    host.DestroyWindow();
    frame.DestroyWindow();
}

void OpenTheCollection(benchmark::State& state) { OpenCollection(state, false); }

// A collection of banks in a pane of its own: each bank entry has its bank document and its hidden
// window from the open.
void OpenTheCollectionOfBanks(benchmark::State& state) { OpenCollection(state, true); }

// The same file through the reader alone, every entry freed after.
void ReadTheCollection(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.installed || !WriteCollection(program, static_cast<int>(state.range(0)))) {
        state.SkipWithError("the collection file could not be written");
        return;
    }
    for (auto _ : state) {
        VTDataList* chain = nullptr;
        if (!Services().DiskDataBaseRead(6, program.folder.data(), const_cast<char*>("Default.klc"), &chain))
            state.SkipWithError("the collection file did not load");
        state.PauseTiming();
        for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
            FreeDataFile(e->m_pDataFile);
        FreeDataList(chain);
        state.ResumeTiming();
    }
}

void FreadTheCollection(benchmark::State& state)
{
    Program& program = TheProgram();
    if (!program.installed || !WriteCollection(program, static_cast<int>(state.range(0)))) {
        state.SkipWithError("the collection file could not be written");
        return;
    }
    const std::string path = program.folder + "/Default.klc";
    const auto size = static_cast<size_t>(std::filesystem::file_size(path));
    std::string buffer(size, '\0');
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, size, f));
        std::fclose(f);
    }
    state.counters["bytes/entry"] = static_cast<double>(size) / static_cast<double>(state.range(0));
}

// ---- the real program ------------------------------------------------------------------------

constexpr int kStartWaitMs = 600000;
constexpr const char* kReady = "Tonevault: ready:";

const char* ProgramPath()
{
    const char* other = std::getenv("TV_BENCH_PROGRAM");
    return other != nullptr && other[0] != '\0' ? other : TV_PROGRAM;
}

// The first file or folder of that name under root, empty when none.
std::string FindUnder(const std::string& root, const std::string& name, bool folder)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->path().filename() == name && it->is_directory() == folder)
            return it->path().string();
    }
    return {};
}

// A start without a MIDI system: the questions about missing ports are closed as their close
// button closes them. The milliseconds to "ready", and the resident and peak memory then (MB);
// a negative time when the program never got ready.
struct StartFigures {
    double readyMs = -1;
    double residentMb = 0;
    double peakMb = 0;
};

double StatusMb(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024;
    return 0;
}

StartFigures StartOnce(Display* display, const std::string& home)
{
    roadbench::Started program(ProgramPath(), home,
                               {"TONEVAULT_DEBUG=1", "TONEVAULT_MIDI_API=jack",
                                "JACK_DEFAULT_SERVER=tvbench-no-such-server"});
    const auto closeQuestions = [&] {
        for (const tvtest::TopWindow& window : tvtest::WindowsOf(display, program.Pid()))
            if (window.dialog)
                tvtest::SendClose(display, window.id);
    };
    StartFigures figures;
    figures.readyMs = program.WaitForLine(kReady, kStartWaitMs, closeQuestions);
    if (figures.readyMs >= 0) {
        figures.residentMb = StatusMb(program.Pid(), "VmRSS:");
        figures.peakMb = StatusMb(program.Pid(), "VmHWM:");
    }
    program.End();
    return figures;
}

// Writes "Default.klc" of `count` demo programs into the folder, form by form with the program's
// own form writer, so that a million entries never stand in memory at once.
bool StreamCollection(const std::string& folder, int count)
{
    DataFile* driverData = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(kDemoProgram));
    if (driverData == nullptr)
        return false;
    HANDLE out = nullptr;
    int code = DiskWriteOpen(&out, folder.c_str(), "Default.klc", kTypeCollection);
    const BYTE head[12] = {'L', 'I', 'S', 'T', 0, 0, 0, 0, ' ', ' ', ' ', ' '};
    if (code == kDiskOk && WriteTest(out, head, sizeof head) != 0)
        code = kDiskWriteError;
    std::mt19937 random(37);
    for (int i = 0; i < count && code == kDiskOk; ++i) {
        DataFile* file = DemoEntry(driverData, random);
        code = DiskWriteForm(&Services(), out, file, true);
        FreeDataFile(file);
    }
    FreeDataFile(driverData);
    const long size = code == kDiskOk ? DiskSeek(out, 0, 2) : -1;
    const auto length = static_cast<DWORD>(size - 8);
    const BYTE bytes[4] = {BYTE(length >> 24), BYTE(length >> 16), BYTE(length >> 8), BYTE(length)};
    if (size < 12 || DiskSeek(out, 4, 0) != 4 || WriteTest(out, bytes, 4) != 0)
        code = kDiskWriteError;
    DiskAccessClose(out, code, folder.c_str(), "Default.klc");
    return code == kDiskOk;
}

// A HOME the program has started in once (its folders made, its settings saved), with the
// collection pane set to show.
struct ProgramHome {
    std::string home;
    std::string collections;
    bool ready = false;
};

ProgramHome& HomeOnce(Display* display)
{
    static ProgramHome made = [display] {
        ProgramHome h;
        h.home = tvtest::MakeTempDir("coll-start");
        if (StartOnce(display, h.home).readyMs < 0)
            return h;
        h.collections = FindUnder(h.home, "Collections", true);
        const std::string settings = FindUnder(h.home, "VT_v2.cfg", false);
        std::fstream cfg(settings, std::ios::in | std::ios::out | std::ios::binary);
        if (h.collections.empty() || !cfg)
            return h;
        cfg.seekp(cfg::DBaseOpen);
        cfg.put(1);
        h.ready = static_cast<bool>(cfg);
        return h;
    }();
    return made;
}

void StartTheProgramOnItsCollection(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("needs a display: DISPLAY names no X server that answers");
        return;
    }
    Program& program = TheProgram();
    ProgramHome& home = HomeOnce(display);
    const int count = static_cast<int>(state.range(0));
    if (!program.installed || !home.ready) {
        state.SkipWithError("the program did not start once, or the demo instrument did not install");
    } else if (!StreamCollection(home.collections, count)) {
        state.SkipWithError("the collection file could not be written");
    } else {
        static std::map<int, double> residentBySize;
        StartFigures figures;
        for (auto _ : state) {
            figures = StartOnce(display, home.home);
            if (figures.readyMs < 0) {
                state.SkipWithError("the program did not start and say it was ready");
                break;
            }
            state.SetIterationTime(figures.readyMs / 1000);
        }
        residentBySize[count] = figures.residentMb;
        const auto empty = residentBySize.find(0);
        state.counters["entries"] = count;
        state.counters["resident_MB"] = figures.residentMb;
        state.counters["peak_MB"] = figures.peakMb;
        if (count > 0 && empty != residentBySize.end())
            state.counters["KB/entry"] = 1024.0 * (figures.residentMb - empty->second) / count;
    }
    XCloseDisplay(display);
}

}  // namespace

// The real program: an empty collection first, the resident memory every size is compared with.
BENCHMARK(StartTheProgramOnItsCollection)->Arg(0)->Arg(100000)->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StartTheProgramOnItsCollection)->Arg(1000000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// An empty start first: the resident memory every size is compared with.
BENCHMARK(OpenTheCollection)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenTheCollectionOfBanks)->Arg(0)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTheCollection)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FreadTheCollection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
