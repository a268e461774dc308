// Converting an older editor definition of 500 gadgets (each a Numeric binding with a text)
// into a template's controls, beside reading the same file with DiskDriverRead alone. The
// target is to stay within three times the read.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/KldReader.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "templates/OldTemplate.h"
#include "templates/VTTemplate.h"
#include "tests/support/KldFile.h"

namespace {

constexpr int kGadgets = 500;

int Silent(const HsAlert&, void*) { return 0; }

struct OldFile {
    std::string dir;
    std::string path;

    OldFile()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                              "/tvbench-old-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        path = dir + "/editor.kld";
        using tvtest::KldRec;
        std::vector<std::string> gadgets, bindings, texts, strings;
        for (int i = 0; i < kGadgets; ++i) {
            gadgets.push_back(KldRec(64)
                                  .L(0, static_cast<DWORD>(i))  // the previous gadget, 0 for none
                                  .W(8, static_cast<WORD>(20 + (i % 20) * 40))
                                  .W(10, static_cast<WORD>(20 + (i / 20) * 20))
                                  .W(12, 36)
                                  .W(14, 10)
                                  .L(38, static_cast<DWORD>(i + 1))
                                  .W(58, static_cast<WORD>(100 + i))
                                  .L(60, static_cast<DWORD>(i + 1)));
            bindings.push_back(KldRec(146).B(0, 0).L(68, 127).L(28, static_cast<DWORD>(i)).W(144, 3));
            texts.push_back(KldRec(28).B(0, 1).W(6, static_cast<WORD>(-6)).L(16, static_cast<DWORD>(i + 1)));
            strings.push_back("Param " + std::to_string(i) + std::string(1, '\0'));
        }
        const std::string bytes = tvtest::KldForm(tvtest::KldChunk("WNDO", {KldRec(116).W(4, 840).W(6, 260)}) +
                                                  tvtest::KldChunk("GADG", gadgets) +
                                                  tvtest::KldChunk("EDIT", bindings) +
                                                  tvtest::KldChunk("ITXT", texts) +
                                                  tvtest::KldChunk("STRG", strings));
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~OldFile()
    {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
};

OldFile& File()
{
    static OldFile file;
    return file;
}

void BM_DiskDriverRead(benchmark::State& state)
{
    HsSetAlertHook(&Silent, nullptr);
    const OldFile& file = File();
    for (auto _ : state) {
        EdExtras extras;
        if (!DiskDriverRead(0, file.dir.c_str(), "editor.kld", &extras, 7, 15, 1, 1))
            state.SkipWithError("unreadable");
        FreeEdExtras(&extras);
    }
}
BENCHMARK(BM_DiskDriverRead)->Unit(benchmark::kMicrosecond);

void BM_ConvertOldTemplate(benchmark::State& state)
{
    // Every run frees all it built; left to itself the allocator would hand that memory back
    // to the system each time and the timing would be the kernel mapping it again.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    SetMainThread();
    HsSetAlertHook(&Silent, nullptr);
    const OldFile& file = File();
    Synth synth = {};
    DataFile data = {};
    data.m_pShdr = &synth;
    data.m_shdrLen = sizeof synth;
    VTCallback callback(nullptr, nullptr, nullptr, &data, nullptr);
    // As in the running program, the callback serves the template being converted into: each
    // new control's id is checked against the controls already there.
    callback.StoreId();
    for (auto _ : state) {
        VTTemplate target;
        callback.SetTemplate(&target);
        if (!ConvertOldTemplate(target, callback, file.path.c_str(), false))
            state.SkipWithError("unconverted");
        state.PauseTiming();
        if (target.m_controls.GetSize() != 2 * kGadgets)
            state.SkipWithError("controls missing");
        target.m_controls.DeleteAll();
        callback.SetTemplate(nullptr);
        callback.RecallId();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConvertOldTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
