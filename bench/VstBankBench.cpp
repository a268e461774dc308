// Exporting a set of 4 MB as a VST bank file, beside zlib's gzip (level 6) of the same set-file
// bytes to a file. The export writes the set file, has it compressed as the studio window does
// (the same gzip) and wraps it, so the target is to stay within twice the gzip alone. Debug
// builds with sanitizers say little; compare release builds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "hostshim/Wnd.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"

namespace {

constexpr int kComponents = 4;
constexpr DWORD kComponentSize = 1 << 20;

int Silent(const HsAlert&, void*) { return 0; }

std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<BYTE> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void Gzip(const std::vector<BYTE>& bytes, const std::string& to, bool durable = false)
{
    gzFile out = gzopen(to.c_str(), "wb6");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
    if (durable) {
        const int descriptor = open(to.c_str(), O_RDONLY);
        fsync(descriptor);
        close(descriptor);
    }
}

// The studio window's part of the export (message 33071).
class GzipStudio : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == 33071) {
            std::string from = reinterpret_cast<const char*>(w);
            std::string to = reinterpret_cast<const char*>(l);
            Win2PosixPath(from.data(), false);
            Win2PosixPath(to.data(), false);
            Gzip(ReadAll(from), to);
        }
        return 0;
    }
};

class Frame : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        return message == 33074 ? reinterpret_cast<LRESULT>(&studio) : 0;
    }
    GzipStudio studio;
};

// The set window as the document sees it; the tests' fake serves, as nothing here is drawn.
using SetWindow = setstest::FakeSetWindow;

struct BenchSet {
    std::string dir;
    Frame frame;
    SetWindow window;
    VTGrpDoc doc{new VTBasics};

    BenchSet()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/tvbench-fxb-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        HsSetAlertHook(&Silent, nullptr);
        // Messages to windows are delivered at once on the thread recorded as the main one.
        SetMainThread();
        window.mainFrame = &frame;
        doc.SetWnd(&window);
        for (int c = 0; c < kComponents; ++c) {
            DataFile* file = AllocDataFile();
            Synth synth{};
            synth.m_instrumentId = static_cast<WORD>(100 + c);
            synth.m_patchCount = 1;
            synth.m_dataLength = kComponentSize;
            AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
            AllocChunk(&file->m_pBody, &file->m_bodyLen, kComponentSize);
            // Patch-like data: repeating parameter blocks with some variation.
            for (DWORD b = 0; b < kComponentSize; ++b)
                file->m_pBody[b] = static_cast<BYTE>((b % 251) ^ (b / 4096 * 7) ^ c);
            auto* entry = new VTDataList;
            entry->m_pDataFile = file;
            doc.Add(entry);
        }
    }
    ~BenchSet()
    {
        doc.SetWnd(nullptr);
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

void BM_ExportFxb(benchmark::State& state)
{
    BenchSet set;
    const std::string target = set.dir + "/set.fxb";
    for (auto _ : state)
        if (set.doc.WriteVstFxb(target.c_str(), set.dir.data()) != 0)
            state.SkipWithError("the export failed");
    state.SetBytesProcessed(state.iterations() * kComponents * int64_t(kComponentSize));
}
BENCHMARK(BM_ExportFxb)->Unit(benchmark::kMillisecond);

void BM_GzipSetFileBaseline(benchmark::State& state)
{
    BenchSet set;
    char name[] = "plain.klg";
    if (set.doc.GetBasics()->DiskDataBaseWrite(1, set.dir.data(), name, set.doc.GrpBuildDataList(), true) == 0)
        std::abort();
    const std::vector<BYTE> bytes = ReadAll(set.dir + "/plain.klg");
    const std::string target = set.dir + "/plain.gz";
    for (auto _ : state)
        Gzip(bytes, target, state.range(0) != 0);
    state.SetBytesProcessed(state.iterations() * kComponents * int64_t(kComponentSize));
}
// The export makes the bank durable (fsync) before it replaces the old file: the plain gzip is
// measured without (0) and with (1) an fsync.
BENCHMARK(BM_GzipSetFileBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
