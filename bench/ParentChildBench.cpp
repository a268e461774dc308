// A parent-multi search with a library, as a set window runs it for a child bank: four banks of
// 128 multis, 64 voices each, into a child bank of 512 patches (the matrix asked of the library,
// its inverse, and each child's text of multi names), beside a plain baseline: the same inverse
// lists in std::vector<std::vector<int>> and the same texts in std::string. The target is to
// stay within five times the baseline. Debug builds with sanitizers say little; compare release
// builds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "sets/ParentChild.h"
#include "sets/ParentChildEngine.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

// Times a full parent search against the same work on standard containers, both fed by the formula
// in Reference. Fixture chains four multi banks and one child bank into a document, opens a set
// window on it and gives the window a Library that answers from the formula. Each timed round
// creates a search, starts and runs it on the calling thread and then drops the matrix. The
// baseline fills a matrix, inverts it and joins the names.
constexpr int kMultiBanks = 4;
constexpr int kMultis = 128;
constexpr int kVoices = 64;
constexpr int kChildren = 512;
constexpr WORD kFirstMultiBank = 10;
constexpr WORD kChildBank = 20;

// Multi 1, voice 2 gives 31 + 34 = 65. As 17 and 31 are odd and 512 is a power of two, a multi
// never names a child twice, and each child ends up with exactly 64 parents.
int16_t Reference(int multi, int voice) { return static_cast<int16_t>((multi * 31 + voice * 17) % kChildren); }

class Library : public ParentChildDll {
public:
    int GetVersion() override { return 2; }
    int GetReferencedPatchesForMulti(DataFile*, int bankId, const BYTE*, int patch, int16_t* row) override
    {
        // Turns bank and patch into one running multi number: bank 12, patch 5 is 2 x 128 + 5 =
        // 261. The row must have room for 64 entries.
        const int multi = (bankId - kFirstMultiBank) * kMultis + patch;
        for (int k = 0; k < kVoices; ++k)
            row[k] = Reference(multi, k);
        return kVoices;
    }
    int GetVoiceLimit(int) override { return kVoices; }
    int GetVoicesPerMulti(int) override { return kVoices; }
};

class Basics : public VTBasics {
public:
    Basics() : VTBasics(nullptr) {}
    int MainShowParentChildRelationships(int) override { return 1; }
};

// Every parameter byte is 'A' and a name is 10 long, so the names read as the ten letters the
// baseline uses. first continues the numbering from bank to bank: 0, 128, 256, 384.
DataFile* Bank(WORD id, int patches, int first, const char* unit, WORD related)
{
    DataFile* file = setstest::MakeComponent({.id = id, .bank = true, .patches = static_cast<DWORD>(patches),
                                              .paramBytes = 16, .stride = 16, .fill = 'A'});
    Synth* s = GetSynth(file);
    s->m_indexBase = static_cast<WORD>(first);
    s->m_nameLength = 10;
    std::strncpy(s->m_unitType, unit, sizeof s->m_unitType);
    s->m_legacy202 = related;
    return file;
}

struct Fixture {
    Fixture() : doc(new VTGrpDoc(new Basics))
    {
        VTDataList* chain = nullptr;
        // tail points at the link to fill next, so the first entry needs no special case and the
        // banks keep their order, with the child bank last.
        VTDataList** tail = &chain;
        for (int b = 0; b < kMultiBanks; ++b) {
            *tail = new VTDataList;
            (*tail)->m_pDataFile = Bank(static_cast<WORD>(kFirstMultiBank + b), kMultis, b * kMultis, "MU", 0);
            tail = &(*tail)->m_pNext;
        }
        *tail = new VTDataList;
        (*tail)->m_pDataFile = Bank(kChildBank, kChildren, 0, "CH", kFirstMultiBank);
        doc->Add(chain);
        window = std::make_unique<TVTGrp>(doc, "", "Bench.kls", nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                          false, nullptr);
        window->parentChildDll = new Library;
        // One slot of kReferenceSlotSize characters for each child, in a single block that the
        // searches write to.
        names.assign(static_cast<size_t>(kChildren) * kReferenceSlotSize, 0);
    }
    VTGrpDoc* doc;
    std::unique_ptr<TVTGrp> window;
    std::vector<char> names;
};

void BM_ParentMultiSearch(benchmark::State& state)
{
    Fixture f;
    DataFile* child = f.window->BankEntry(kChildBank)->m_pDataFile;
    for (auto _ : state) {
        FindParentMultisDll search(f.window.get(), child, f.names.data(), f.window->parentChildDll);
        search.Start();
        search.Run();
        // Dropped in every round, so that no search starts with the matrix of the one before.
        f.window->RemoveMatrixData();
        benchmark::DoNotOptimize(f.names.data());
    }
}
BENCHMARK(BM_ParentMultiSearch);

void BM_VectorInverseBaseline(benchmark::State& state)
{
    std::vector<std::string> multiNames;
    for (int m = 0; m < kMultiBanks * kMultis; ++m)
        multiNames.push_back("AAAAAAAAAA");
    for (auto _ : state) {
        // The row width 64 is written out here and in the indexing below; it has to be at least
        // kVoices or rows would overlap.
        std::vector<int16_t> matrix(static_cast<size_t>(kMultiBanks) * kMultis * 64);
        for (int m = 0; m < kMultiBanks * kMultis; ++m)
            for (int k = 0; k < kVoices; ++k)
                matrix[static_cast<size_t>(m) * 64 + k] = Reference(m, k);
        std::vector<std::vector<int>> inverse(kChildren);
        for (int m = 0; m < kMultiBanks * kMultis; ++m)
            for (int k = 0; k < kVoices; ++k) {
                auto& list = inverse[static_cast<size_t>(matrix[static_cast<size_t>(m) * 64 + k])];
                // Reference yields no duplicates within a multi, so this search runs through the
                // whole list each time, up to 63 entries; it stands for the check a real matrix
                // needs.
                if (std::find(list.begin(), list.end(), m) == list.end())
                    list.push_back(m);
            }
        std::vector<std::string> texts(kChildren);
        for (int c = 0; c < kChildren; ++c)
            for (int m : inverse[static_cast<size_t>(c)]) {
                // Each name adds 12 characters with its comma and blank. After 41 names, 492 + 10
                // + 3 = 505 still passes; after 42, 504 + 13 = 517 stops, so 42 of the 64 parents
                // are written.
                if (texts[static_cast<size_t>(c)].size() + multiNames[static_cast<size_t>(m)].size() + 3 >= 510)
                    break;
                texts[static_cast<size_t>(c)] += multiNames[static_cast<size_t>(m)] + ", ";
            }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_VectorInverseBaseline);

}  // namespace
