// Saving and loading a library of 1,000 patches of 4 KB each, beside writing and reading the same
// bytes with one fwrite and one fread. The target is to stay within three times the plain calls;
// loads of 1,000 and 10,000 patches show that a load grows with the library's size, no faster.

// A save makes the file durable (fsync) before it replaces the old one, so the plain write is
// measured with and without an fsync.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr DWORD kPatchSize = 4096;

// The memory a load frees stays in the heap for the next one, as the plain read's buffer stays
// allocated. Left to itself the allocator hands a freed library back to the system whenever
// nothing else lies above it in the heap, and the next load takes it back page by page: whether
// that happens varies from run to run, and with it the load's time, by a factor of fifty here.
const int kHeapKeepsFreedMemory = mallopt(M_TRIM_THRESHOLD, 1 << 30);

int Silent(const HsAlert&, void*) { return 0; }

void FreeList(VTDataList* list)
{
    while (list) {
        VTDataList* next = list->m_pNext;
        FreeDataFile(list->m_pDataFile);
        delete list;
        list = next;
    }
}

struct Library {
    std::string dir;
    VTBasics basics;
    DataFile* shared = nullptr;
    VTDataList* members = nullptr;
    std::string bytes;  // the library as saved

    explicit Library(int patches)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") +
                              "/tvbench-disk-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir = pattern;
        HsSetAlertHook(&Silent, nullptr);
        VTBasics::Environment = 0;
        basics.SetVTIni((dir + "/VT.ini").c_str());
        shared = AllocDataFile();
        AllocChunk(&shared->m_pShdr, &shared->m_shdrLen, sizeof(Synth));
        shared->m_pShdr->m_patchCount = 1;
        shared->m_pShdr->m_patchStride = kPatchSize;
        shared->m_pShdr->m_paramCount = kPatchSize;
        shared->m_pShdr->m_dataLength = kPatchSize;
        VTDataList** tail = &members;
        for (int i = 0; i < patches; ++i) {
            DataFile* f = AllocDataFile();
            AllocChunk(&f->m_pBody, &f->m_bodyLen, kPatchSize);
            for (DWORD b = 0; b < kPatchSize; ++b)
                f->m_pBody[b] = static_cast<BYTE>(b * 31 + i);
            AllocChunk(&f->m_pName, &f->m_nameLen, 34);
            std::snprintf(f->m_pName, 33, "Patch %d", i);
            auto* entry = new VTDataList;
            entry->m_pDataFile = f;
            *tail = entry;
            tail = &entry->m_pNext;
        }
        if (!DiskLibraryWrite(&basics, 0, dir.c_str(), "library.kllb", members, shared))
            std::abort();
        FILE* in = std::fopen((dir + "/library.kllb").c_str(), "rb");
        bytes.resize(static_cast<size_t>(std::filesystem::file_size(dir + "/library.kllb")));
        if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
            std::abort();
        std::fclose(in);
    }
    ~Library()
    {
        FreeList(members);
        FreeDataFile(shared);
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

// The libraries of each size, made on first use and kept for the whole run.
Library& Lib(int patches = 1000)
{
    static std::map<int, std::unique_ptr<Library>> libraries;
    std::unique_ptr<Library>& library = libraries[patches];
    if (!library)
        library = std::make_unique<Library>(patches);
    return *library;
}

void BM_LibrarySave(benchmark::State& state)
{
    Library& lib = Lib();
    for (auto _ : state) {
        if (!DiskLibraryWrite(&lib.basics, 0, lib.dir.c_str(), "save.kllb", lib.members,
                              lib.shared))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lib.bytes.size()));
}
BENCHMARK(BM_LibrarySave)->Unit(benchmark::kMillisecond);

// A load's result: the members and the shared data file, freed by Free.
struct Loaded {
    DataFile* shared = nullptr;
    VTDataList* list = nullptr;
    bool ok = false;
};

Loaded Load(Library& lib)
{
    Loaded loaded;
    loaded.shared = AllocDataFile();
    loaded.ok = DiskLibraryRead(&lib.basics, 0, lib.dir.c_str(), "library.kllb", &loaded.list, loaded.shared);
    return loaded;
}

void Free(const Loaded& loaded)
{
    FreeList(loaded.list);
    FreeDataFile(loaded.shared);
}

// The load alone is timed: freeing the library afterwards is not part of it, as the plain read
// frees nothing either.
void BM_LibraryLoad(benchmark::State& state)
{
    Library& lib = Lib(static_cast<int>(state.range(0)));
    // Once untimed, so that a large library, timed only a few times, is not timed while the heap
    // first grows to hold it.
    Free(Load(lib));
    for (auto _ : state) {
        const Loaded loaded = Load(lib);
        state.PauseTiming();
        if (!loaded.ok)
            state.SkipWithError("load failed");
        Free(loaded);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lib.bytes.size()));
}
BENCHMARK(BM_LibraryLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void PlainWrite(benchmark::State& state, bool durable)
{
    Library& lib = Lib();
    const std::string path = lib.dir + "/plain.kllb";
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(lib.bytes.data(), 1, lib.bytes.size(), out) != lib.bytes.size())
            state.SkipWithError("fwrite failed");
        if (durable && (std::fflush(out) != 0 || fsync(fileno(out)) != 0))
            state.SkipWithError("fsync failed");
        std::fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lib.bytes.size()));
}

void BM_PlainFwrite(benchmark::State& state) { PlainWrite(state, false); }
BENCHMARK(BM_PlainFwrite)->Unit(benchmark::kMillisecond);

void BM_PlainFwriteFsync(benchmark::State& state) { PlainWrite(state, true); }
BENCHMARK(BM_PlainFwriteFsync)->Unit(benchmark::kMillisecond);

void BM_PlainFread(benchmark::State& state)
{
    Library& lib = Lib(static_cast<int>(state.range(0)));
    const std::string path = lib.dir + "/library.kllb";
    std::string buffer(lib.bytes.size(), '\0');
    for (auto _ : state) {
        FILE* in = std::fopen(path.c_str(), "rb");
        if (!in || std::fread(buffer.data(), 1, buffer.size(), in) != buffer.size())
            state.SkipWithError("fread failed");
        std::fclose(in);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lib.bytes.size()));
}
BENCHMARK(BM_PlainFread)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
