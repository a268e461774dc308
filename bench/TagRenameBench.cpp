// Renaming a tag over a data folder of 2,000 data files that hold no matching tag (so nothing is
// written), beside reading each of the files whole with one fread. The target is to stay within
// three times the plain reads.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "hostshim/MsgBox.h"
#include "shell/DiskStructure.h"

namespace {

constexpr int kFiles = 2000;
// One patch of this size fills each file: the patch stride, the data length and the body chunk are
// all set from it, so they agree at 1,024 bytes.
constexpr DWORD kPatchSize = 1024;

int Silent(const HsAlert&, void*) { return 0; }

// The constructor builds one DataFile in memory and writes it under 2,000 names, so the files
// differ only in name; the destructor removes the folder.
struct DataFolder {
    std::string dir;
    VTBasics basics{nullptr};
    std::vector<std::string> paths;

    DataFolder()
    {
        HsSetAlertHook(Silent, nullptr);
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X's in place, so
        // pattern holds the real path only after the call.
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                              "/tvbench-tags-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        DataFile* file = AllocDataFile();
        AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth));
        file->m_pShdr->m_patchCount = 1;
        file->m_pShdr->m_patchStride = kPatchSize;
        file->m_pShdr->m_dataLength = kPatchSize;
        AllocChunk(&file->m_pBody, &file->m_bodyLen, kPatchSize);
        AllocChunk(&file->m_pFind, &file->m_findLen, 128);
        // The tags sit 16 bytes apart, "Lead" at 0 and "Pad" at 16; neither is the "Bass" or "Low"
        // that BM_TagRename passes.
        std::strcpy(file->m_pFind, "Lead");
        std::strcpy(file->m_pFind + 16, "Pad");
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "Patch" + std::to_string(i) + ".dat";
            if (!DiskWrite(&basics, 1, dir.c_str(), name.c_str(), file, kTypeDataFile))
                std::abort();
            paths.push_back(dir + "/" + name);
        }
        FreeDataFile(file);
    }
    ~DataFolder()
    {
        std::filesystem::remove_all(dir);
        HsSetAlertHook(nullptr, nullptr);
    }
};

// Built on the first call and shared by both benchmarks, which call it before their loops, so
// writing the files is not timed.
DataFolder& Folder()
{
    static DataFolder folder;
    return folder;
}

void BM_TagRename(benchmark::State& state)
{
    DataFolder& folder = Folder();
    for (auto _ : state) {
        DiskStructureUpdate update(nullptr, folder.dir.c_str(), 0, "Bass", "Low", &folder.basics);
        update.Create();
        // A nonzero result fails the run, since a rewritten file would add write time and change
        // the folder for later iterations.
        if (update.ProcessFiles() != 0)
            state.SkipWithError("a file was written");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_TagRename)->Unit(benchmark::kMillisecond);

void BM_PlainReadEachFile(benchmark::State& state)
{
    DataFolder& folder = Folder();
    // One fread takes at most these 65,536 bytes, so a file must fit in them to be read whole.
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& path : folder.paths) {
            std::FILE* in = std::fopen(path.c_str(), "rb");
            if (in == nullptr) {
                state.SkipWithError("cannot open");
                break;
            }
            total += std::fread(buffer.data(), 1, buffer.size(), in);
            std::fclose(in);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_PlainReadEachFile)->Unit(benchmark::kMillisecond);

}  // namespace
