// The collection document on 100,000 demo-module patches (seeded names with 5% repeats, one to
// three tags each), each operation beside a plain baseline in the same run:
// - VerifyName, half of the names missing, beside the scan that builds every entry's name:
//   the target is at least 100 times faster;
// - find by tag (33069) for a tag on 1% of the entries in any slot, beside the scan of every
//   entry's tag slots: at least 10 times faster; a peer's SQLite LIKE over 100,000 patches takes
//   about 52 ms on this machine class, and the aim is 10 ms or less;
// - storing every patch through KLMoveTo in store mode 1, beside a vector append with one hash
//   check of the same name each: within 3 times;
// - DBaseSort beside std::stable_sort of (key, index) pairs: within 2 times;
// - loading the collection file, beside one fread of it: within 3 times ("bytes/entry" shows the
//   file's size per entry), and beside the least a reader keeping one data-file record per entry
//   does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kLookups = 10000;

// A freed collection stays in the heap for the next load, as the plain read's buffer does.
const int kHeapKeepsFreedMemory = mallopt(M_TRIM_THRESHOLD, 1 << 30);

// No child documents, no numbered names: the collection as a library holds it.
class BenchBasics : public VTBasics {
public:
    int MainEnvironment(int) override { return 1; }
    int MainProgramType(int) override { return 2; }
    unsigned int GetTime32() override { return 1; }
};

const char* const kTags[] = {"Bass", "Lead", "Pad", "Keys", "Brass", "Strings", "FX", "Drum"};

DataFile* DemoPatch(const std::string& name, const std::vector<std::string>& tags)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    std::strcpy(synth.m_model, "Demo Program");
    std::strcpy(synth.m_dataType, "Program");
    synth.m_instrumentId = 4000;
    synth.m_patchCount = 1;
    synth.m_dataLength = 64;
    synth.m_patchStride = 64;
    synth.m_namesInNamePart = 1;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, 64);
    AllocChunk(&file->m_pName, &file->m_nameLen, 33);
    std::strncpy(file->m_pName, name.c_str(), 32);
    AllocChunk(&file->m_pFind, &file->m_findLen, 128);
    for (size_t i = 0; i < tags.size() && i < 8; ++i)
        std::strncpy(file->m_pFind + 16 * i, tags[i].c_str(), 15);
    AllocChunk(&file->m_pFile, &file->m_fileLen, 32);
    std::snprintf(file->m_pFile, 32, "%s", name.c_str());
    return file;
}

// The seeded patches: 5% repeat an earlier name; 1% carry the tag "Rare" in a random slot.
std::vector<DataFile*> Patches()
{
    std::mt19937 random(25);
    std::vector<DataFile*> files;
    std::vector<std::string> names;
    files.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        std::string name = random() % 100 < 5 && !names.empty() ? names[random() % names.size()]
                                                               : "Patch " + std::to_string(random() % 100000000);
        names.push_back(name);
        std::vector<std::string> tags(1 + random() % 3);
        for (std::string& tag : tags)
            tag = kTags[random() % 8];
        if (i % 100 == 0)
            tags[random() % tags.size()] = "Rare";
        files.push_back(DemoPatch(name, tags));
    }
    return files;
}

VTDataList* Chain(const std::vector<DataFile*>& files, bool copies)
{
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (DataFile* file : files) {
        *tail = new VTDataList;
        (*tail)->m_pDataFile = copies ? AllocDataDup(file) : file;
        tail = &(*tail)->m_pNext;
    }
    return chain;
}

// One collection of the patches for the lookups and the sort, made once.
struct Shared {
    Shared() : files(Patches()), doc(new BenchBasics)
    {
        doc.Add(Chain(files, true));
        std::mt19937 random(7);
        for (int i = 0; i < kLookups; ++i)
            queries.push_back(i % 2 == 0 ? doc.PatchName(files[random() % files.size()])
                                         : "Missing " + std::to_string(i));
    }
    std::vector<DataFile*> files;  // the generated patches, kept for the queries; the collection holds copies
    VTDBaseDoc doc;
    std::vector<std::string> queries;
};

Shared& Get()
{
    static Shared shared;
    return shared;
}

// ---- loading -----------------------------------------------------------------------------------

struct SavedFile {
    SavedFile()
    {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/tvbench-coll-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        // Its own patches, freed again: the loads run first, in a heap that holds nothing else.
        BenchBasics basics;
        VTDataList* chain = Chain(Patches(), false);
        if (!DiskDataBaseWrite(&basics, 1, folder.c_str(), "Bench.klc", chain, false))
            std::abort();
        for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
            FreeDataFile(e->m_pDataFile);
        FreeDataList(chain);
        path = folder + "/Bench.klc";
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        size = static_cast<size_t>(std::ftell(f));
        std::fclose(f);
    }
    ~SavedFile()
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string path;
    size_t size = 0;
};

SavedFile& Saved()
{
    static SavedFile saved;
    return saved;
}

// One load as the program opens a collection: each entry's index record made as it is read.
bool LoadCollection(VTDBaseDoc& doc, const SavedFile& saved)
{
    VTDataList* chain = nullptr;
    if (!doc.ReadFile(6, saved.folder.c_str(), "Bench.klc", &chain))
        return false;
    doc.Add(chain);
    return true;
}

// Each load round begins with one before the clock, so that every side writes memory the process
// already holds, as the plain read's buffer is filled before its clock: a first load into pages
// the process never touched is the program's start, which bench/road/CollectionOpenBench times.
void BM_Load_Collection(benchmark::State& state)
{
    SavedFile& saved = Saved();
    {
        VTDBaseDoc doc(new BenchBasics);
        LoadCollection(doc, saved);
        doc.ClearAll();
    }
    for (auto _ : state) {
        VTDBaseDoc doc(new BenchBasics);
        if (!LoadCollection(doc, saved))
            state.SkipWithError("the collection file did not load");
        benchmark::DoNotOptimize(doc.GetDataFileCount());
        state.PauseTiming();
        doc.ClearAll();
        state.ResumeTiming();
    }
    state.counters["bytes/entry"] = static_cast<double>(saved.size) / kEntries;
}
BENCHMARK(BM_Load_Collection)->Unit(benchmark::kMillisecond)->Iterations(3);

void FreeChain(VTDataList* chain)
{
    for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
        FreeDataFile(e->m_pDataFile);
    FreeDataList(chain);
}

// The core's reader alone, without the document's indexes: where a slow load's time goes.
void BM_Load_ReaderOnly(benchmark::State& state)
{
    SavedFile& saved = Saved();
    {
        BenchBasics basics;
        VTDataList* chain = nullptr;
        DiskDataBaseRead(&basics, 6, saved.folder.c_str(), "Bench.klc", &chain);
        FreeChain(chain);
    }
    for (auto _ : state) {
        BenchBasics basics;
        VTDataList* chain = nullptr;
        if (!DiskDataBaseRead(&basics, 6, saved.folder.c_str(), "Bench.klc", &chain))
            state.SkipWithError("the collection file did not load");
        state.PauseTiming();
        double held = 0;
        double extension = 0;
        double texts = 0;
        for (VTDataList* e = chain; e != nullptr; e = e->m_pNext) {
            const DataFile* f = e->m_pDataFile;
            extension += f->m_xtraLen;
            texts += f->m_authLen + f->m_cprtLen + f->m_songLen + f->m_mscnLen + f->m_bandLen + f->m_lnamLen +
                     f->m_mpinLen + f->m_mpotLen + f->m_mpbyLen + f->m_commLen;
            held += sizeof(DataFile) + f->m_shdrLen + f->m_findLen + f->m_bodyLen + f->m_nameLen +
                    f->m_fileLen + f->m_tranLen + f->m_recvLen + f->m_audiLen + f->m_bdefLen + f->m_tdefLen;
        }
        // What each loaded entry holds: the record with its data parts, the settings extension,
        // and the text parts (comments, credits, port names).
        state.counters["held/entry"] = (held + extension + texts) / kEntries;
        state.counters["extension/entry"] = extension / kEntries;
        state.counters["texts/entry"] = texts / kEntries;
        FreeChain(chain);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load_ReaderOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Load_Fread(benchmark::State& state)
{
    SavedFile& saved = Saved();
    std::vector<char> buffer(saved.size);
    for (auto _ : state) {
        FILE* f = std::fopen(saved.path.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
    }
    state.counters["bytes/entry"] = static_cast<double>(saved.size) / kEntries;
}
BENCHMARK(BM_Load_Fread)->Unit(benchmark::kMillisecond);

// The least a reader does that keeps every entry in a record of its own, as the data file is laid
// out, with a copy of the entry's bytes beside it: one zeroed record and one block per entry that
// the entry's bytes fill, copied once out of the file's mapped pages. The reader keeps most parts
// where they lie in the file it read whole, which no copy can match: it may go below this.
void BM_Load_RecordFloor(benchmark::State& state)
{
    struct Held {
        DataFile* record;
        char* bytes;
        unsigned size;
    };
    SavedFile& saved = Saved();
    std::vector<Held> held;
    held.reserve(kEntries);
    const auto load = [&] {
        const int fd = open(saved.path.c_str(), O_RDONLY);
        void* map = fd >= 0 ? mmap(nullptr, saved.size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
        if (fd >= 0)
            close(fd);
        if (map == MAP_FAILED) {
            state.SkipWithError("the collection file did not map");
            return;
        }
        const auto* bytes = static_cast<const unsigned char*>(map);
        // "LIST", its length and type, then one form per entry.
        for (size_t at = 12; at + 8 <= saved.size;) {
            const unsigned char* b = bytes + at + 4;
            const size_t length = size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3];
            const auto size = static_cast<unsigned>(std::min(length + 8, saved.size - at));
            char* block = AllocMemToFill(size, size);
            std::memcpy(block, bytes + at, size);
            held.push_back({AllocDataFile(), block, size});
            at += size;
        }
        munmap(map, saved.size);
    };
    const auto release = [&] {
        for (const Held& h : held) {
            FreeMem(h.record, sizeof(DataFile));
            FreeMem(h.bytes, h.size);
        }
        held.clear();
    };
    // As the loads above: one round before the clock.
    load();
    release();
    for (auto _ : state) {
        load();
        state.PauseTiming();
        release();
        state.ResumeTiming();
    }
    state.counters["held/entry"] = static_cast<double>(sizeof(DataFile)) + static_cast<double>(saved.size) / kEntries;
}
BENCHMARK(BM_Load_RecordFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- VerifyName ----------------------------------------------------------------------------------

void BM_VerifyName_Indexed(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state)
        for (const std::string& name : s.queries)
            benchmark::DoNotOptimize(s.doc.VerifyName(name.c_str(), nullptr));
    state.counters["lookups"] = kLookups;
}
BENCHMARK(BM_VerifyName_Indexed)->Unit(benchmark::kMillisecond);

// The scan builds every entry's name for every lookup; 10 lookups a round keep the run short,
// the time is scaled to 10,000.
void BM_VerifyName_Scan(benchmark::State& state)
{
    Shared& s = Get();
    BenchBasics basics;
    constexpr int kScans = 10;
    for (auto _ : state)
        for (int q = 0; q < kScans; ++q) {
            bool found = false;
            for (VTDataList* e : s.doc.Entries()) {
                char name[256];
                basics.BuildName(GetSynth(e->m_pDataFile), e->m_pDataFile->m_pName, e->m_pDataFile->m_pBody, name);
                if (s.queries[static_cast<size_t>(q)] == name) {
                    found = true;
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    state.counters["x1000 for 10,000"] = 1;
}
BENCHMARK(BM_VerifyName_Scan)->Unit(benchmark::kMillisecond);

// ---- find by tag -------------------------------------------------------------------------------

void BM_FindByTag_Indexed(benchmark::State& state)
{
    Shared& s = Get();
    int found = 0;
    for (auto _ : state) {
        CPtrArray entries;
        CStringArray names;
        DBaseFindRecord record{"Rare", -1, &names, "Program", &entries};
        s.doc.SendMessage(33069, 0, reinterpret_cast<LPARAM>(&record));
        found = entries.GetSize();
    }
    state.counters["found"] = found;
    state.counters["peer SQLite ms"] = 52;
}
BENCHMARK(BM_FindByTag_Indexed)->Unit(benchmark::kMillisecond);

void BM_FindByTag_Scan(benchmark::State& state)
{
    Shared& s = Get();
    BenchBasics basics;
    int found = 0;
    for (auto _ : state) {
        CPtrArray entries;
        CStringArray names;
        for (VTDataList* e : s.doc.Entries()) {
            DataFile* f = e->m_pDataFile;
            if (std::strcmp(GetSynth(f)->m_dataType, "Program") != 0)
                continue;
            for (int slot = 0; slot < 8; ++slot)
                if (std::strncmp(f->m_pFind + 16 * slot, "Rare", 15) == 0) {
                    char name[256];
                    basics.BuildName(GetSynth(f), f->m_pName, f->m_pBody, name);
                    names.Add(CString(name));
                    entries.Add(e);
                    break;
                }
        }
        found = entries.GetSize();
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_FindByTag_Scan)->Unit(benchmark::kMillisecond);

// ---- storing -----------------------------------------------------------------------------------

void BM_Store_KLMoveTo(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<DataFile*> copies;
        copies.reserve(s.files.size());
        for (DataFile* f : s.files)
            copies.push_back(AllocDataDup(f));
        auto* doc = new VTDBaseDoc(new BenchBasics);
        doc->m_storeMode = 1;
        state.ResumeTiming();
        for (DataFile* copy : copies) {
            Message record{};
            record.m_code = 35;
            record.m_args[0] = copy;
            doc->KLMoveTo(&record, 0);
        }
        state.PauseTiming();
        state.counters["entries"] = doc->GetDataFileCount();
        delete doc;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Store_KLMoveTo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Store_VectorAndHash(benchmark::State& state)
{
    Shared& s = Get();
    BenchBasics basics;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<DataFile*> copies;
        copies.reserve(s.files.size());
        for (DataFile* f : s.files)
            copies.push_back(AllocDataDup(f));
        state.ResumeTiming();
        std::vector<VTDataList*> entries;
        std::unordered_set<std::string> names;
        for (DataFile* copy : copies) {
            char name[256];
            basics.BuildName(GetSynth(copy), copy->m_pName, copy->m_pBody, name);
            if (!names.insert(name).second) {
                FreeDataFile(copy);
                continue;
            }
            auto* entry = new VTDataList;
            entry->m_pDataFile = copy;
            entries.push_back(entry);
        }
        state.PauseTiming();
        state.counters["entries"] = static_cast<double>(entries.size());
        for (VTDataList* e : entries) {
            FreeDataFile(e->m_pDataFile);
            delete e;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Store_VectorAndHash)->Unit(benchmark::kMillisecond);

// ---- sorting -----------------------------------------------------------------------------------

void BM_Sort_DBaseSort(benchmark::State& state)
{
    Shared& s = Get();
    for (auto _ : state)
        s.doc.DBaseSort(4);  // by file name
}
BENCHMARK(BM_Sort_DBaseSort)->Unit(benchmark::kMillisecond);

void BM_Sort_StableSortPairs(benchmark::State& state)
{
    Shared& s = Get();
    std::vector<VTDataList*> entries = s.doc.Entries();
    for (auto _ : state) {
        std::vector<std::pair<std::string, size_t>> pairs;
        pairs.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const DataFile* f = entries[i]->m_pDataFile;
            pairs.emplace_back(std::string(f->m_pFile), i);
        }
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<VTDataList*> sorted;
        sorted.reserve(entries.size());
        for (const auto& p : pairs)
            sorted.push_back(entries[p.second]);
        entries.swap(sorted);
    }
}
BENCHMARK(BM_Sort_StableSortPairs)->Unit(benchmark::kMillisecond);

}  // namespace
