// The reference texts of the device's parent/child library over the shipped Nautilus set, as a
// bank window asks for them, with every combination and song defined: the text of one program
// (who uses it among 1,792 combinations, 200 songs and 128 set lists of 128 slots, and the
// arpeggios it uses) and of one arpeggio pattern (who uses it among the combinations and the
// 5,120 programs), beside a baseline that reads the same bytes through the same callback in the
// same order and writes no text. The target is to stay within twice the baseline: the texts are
// the byte reads, nothing more of note.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bank/BankServices.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "midi/Transport.h"
#include "sets/ParentChild.h"
#include "sets/SetServices.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "studio/StudioServices.h"

namespace {

// Loads the shipped set once into a real set window, fills its combinations and songs through the
// library's callback, and shares the result among the benchmarks by way of Ready. BM_Text times
// the library's GetNamesFor for a program or a pattern. The two baselines make their reads through
// the same callback, using Byte and Word, and gather matches in a vector instead of text. The
// offsets below serve both Define and the baselines, so a change to one shifts what is written and
// what is looked for together.
constexpr int kProgramBank = 9903;
constexpr int kProgram = 5;
constexpr int kArpBank = 10003;
constexpr int kArp = 7;
constexpr unsigned kTimbreAt = 2632;
constexpr unsigned kTimbreSize = 188;
constexpr unsigned kBlockAt = 2440;
constexpr unsigned kCombiBlock = 44;
constexpr unsigned kProgramBlock = 28;
constexpr unsigned kSlotSize = 543;

class Basics : public VTBasics {
public:
    explicit Basics(std::string instruments) : VTBasics(nullptr), instruments(std::move(instruments)) {}
    int MainGetInstrPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", instruments.c_str());
        return 1;
    }
    int MainProgramType(int) override { return 3; }
    std::string instruments;
};

struct ShippedSet {
    ShippedSet()
    {
        // The services are installed before the set is read and its window made.
        InstallMidiTransport();
        InstallStudioServices();
        InstallBankServices();
        InstallSetServices();
        const std::filesystem::path path(TV_NAUTILUS_SET_PATH);
        // The instruments folder is two levels above the set file: for /a/b/c.kls it is /a.
        auto* basics = new Basics(path.parent_path().parent_path().string());
        VTDataList* list = nullptr;
        // On failure the constructor leaves library null, which Ready turns into a skipped
        // benchmark.
        if (!DiskDataBaseRead(basics, 0, path.parent_path().c_str(), path.filename().c_str(), &list))
            return;
        auto* doc = new VTGrpDoc(basics);
        doc->Add(list);
        window = std::make_unique<TVTGrp>(doc, "", "Nautilus.kls", nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                          false, nullptr);
        window->AddAllDataFiles(doc->GrpBuildDataList());
        // The library is opened once the data files are in the window; library and callback are
        // then borrowed from the window, which has to outlive their use.
        window->OpenParentChildDll();
        library = window->parentChildDll;
        callback = window->parentChildCallback;
        if (library != nullptr)
            Define();
    }
    void Put(int id, int patch, unsigned offset, int value)
    {
        callback->SetByte(callback->GetDataFileFor(id), patch, offset, value);
    }
    void PutWord(int id, int patch, unsigned offset, int value)
    {
        // Low byte first: 2060 is stored as 12 and then 8, and Word puts it together again as 12 +
        // 256 x 8.
        Put(id, patch, offset, value & 0xFF);
        Put(id, patch, offset + 1, value >> 8);
    }
    void Name(int id, int patch, const char* name)
    {
        // Names fill a fixed 24 bytes padded with blanks, so nothing of an older name is left
        // behind. The combination names made below have 23 characters and get one blank.
        for (unsigned i = 0; i < 24; ++i)
            Put(id, patch, i, i < std::strlen(name) ? name[i] : ' ');
    }
    // Every combination and song: a name, 16 timbres on INT banks (program 5 of INT-A in about
    // one in forty), a user arpeggio in each block.
    void Define()
    {
        char name[32];
        auto define = [&](int id, int patch, int seed) {
            std::snprintf(name, sizeof name, "Combination %05d %05d", id, patch);
            Name(id, patch, name);
            for (unsigned k = 0; k < 16; ++k) {
                // Bank 0 falls to timbres 0, 6 and 12, so program 5 of that bank turns up when the
                // seed modulo 128 is 5, 115 or 97: 3 patches in 128.
                Put(id, patch, kTimbreAt + kTimbreSize * k, (seed + 3 * static_cast<int>(k)) % 128);
                Put(id, patch, kTimbreAt + kTimbreSize * k + 1, static_cast<int>(k) % 6);
            }
            for (unsigned b = 0; b < 4; ++b) {
                // The wanted pattern, 2053 + 7 = 2060, lands in one of the four blocks for seeds 4
                // to 7 and 1028 to 1031. Bit 0x10 of the fourth byte must be set as well, since
                // the baselines ignore a block without it.
                PutWord(id, patch, kBlockAt + kCombiBlock * b, 2053 + (seed + static_cast<int>(b)) % 1024);
                Put(id, patch, kBlockAt + kCombiBlock * b + 3, 0x10);
            }
        };
        // 14 banks of 128 give seeds 0 to 1791, running on from one bank to the next.
        for (int id = 9888; id <= 9901; ++id)
            for (int c = 0; c < 128; ++c)
                define(id, c, (id - 9888) * 128 + c);
        for (int s = 0; s < 200; ++s)
            define(9935, s, s);
        // Ties the two measured patches together: the program's first block refers to the pattern,
        // so each has the other to find.
        Name(kProgramBank, kProgram, "Program");
        PutWord(kProgramBank, kProgram, kBlockAt, 2053 + kArp);
        Put(kProgramBank, kProgram, kBlockAt + 3, 0x10);
        Name(kArpBank, kArp, "Pattern");
    }

    int Byte(DataFile* file, int patch, unsigned offset)
    {
        // The value stays -1 if the callback writes nothing. A timbre's flag test then sees the
        // top bit set and passes it over.
        int64_t value = -1;
        callback->GetByte(file, patch, offset, &value);
        return static_cast<int>(value);
    }
    int Word(DataFile* file, int patch, unsigned offset)
    {
        return Byte(file, patch, offset) + 256 * Byte(file, patch, offset + 1);
    }

    std::unique_ptr<TVTGrp> window;
    ParentChildDll* library = nullptr;
    ParentChildCallback* callback = nullptr;
};

// The set, or null (and the benchmark skipped) when its library did not load.
ShippedSet* Ready(benchmark::State& state)
{
    // Built by whichever benchmark asks first, before its timed loop, and kept for the later ones.
    static ShippedSet set;
    if (set.library == nullptr)
        state.SkipWithError("the shipped set's library did not load");
    return set.library != nullptr ? &set : nullptr;
}

void BM_Text(benchmark::State& state, int id, int patch)
{
    ShippedSet* set = Ready(state);
    if (set == nullptr)
        return;
    // The zeroed buffer is reused in every round; the label is measured after the loop, from the
    // last text written.
    std::vector<char> text(50000);
    for (auto _ : state) {
        set->library->GetNamesFor(id, patch, text.data());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(std::to_string(std::strlen(text.data())) + " characters");
}
BENCHMARK_CAPTURE(BM_Text, Program, kProgramBank, kProgram)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Text, Arpeggio, kArpBank, kArp)->Unit(benchmark::kMillisecond);

// The bytes the program's text reads, in its order, and the users' patches kept in a vector.
void BM_ProgramBytesBaseline(benchmark::State& state)
{
    ShippedSet* ready = Ready(state);
    if (ready == nullptr)
        return;
    ShippedSet& set = *ready;
    std::vector<int> users;
    for (auto _ : state) {
        // Clearing keeps the capacity, so later rounds don't pay for growing the vector again.
        users.clear();
        auto scan = [&](int id, int count) {
            DataFile* file = set.callback->GetDataFileFor(id);
            for (int c = 0; file != nullptr && c < count; ++c)
                for (unsigned k = 0; k < 16; ++k) {
                    const unsigned at = kTimbreAt + kTimbreSize * k;
                    // The order of the tests decides how many bytes are read: a timbre whose flag
                    // has the top bit set costs one read, one from another bank two, and only the
                    // rest have their program read.
                    if ((set.Byte(file, c, at + 34) & 0x80) == 0 && set.Byte(file, c, at + 1) == 0 &&
                        set.Byte(file, c, at) == kProgram) {
                        users.push_back(c);
                        // A patch is noted once, however many of its timbres match, and its
                        // remaining timbres are not read.
                        break;
                    }
                }
        };
        for (int id = 9888; id <= 9901; ++id)
            scan(id, 128);
        scan(9935, 200);
        DataFile* lists = set.callback->GetDataFileFor(9886);
        // 16,384 slots are visited, the last of a list at 127 x 543 = 68,961. There is no break
        // here, so a list is noted again for each slot that matches.
        for (int i = 0; i < 128; ++i)
            for (unsigned slot = 0; slot < 128; ++slot)
                if ((set.Byte(lists, i, slot * kSlotSize + 48) & 3) == 1 &&
                    set.Byte(lists, i, slot * kSlotSize + 50) == kProgram)
                    users.push_back(i);
        DataFile* own = set.callback->GetDataFileFor(kProgramBank);
        // A program's blocks lie 28 bytes apart, not 44 as in a combination; the reference word is
        // read only where bit 0x10 is set.
        for (unsigned b = 0; b < 4; ++b)
            if ((set.Byte(own, kProgram, kBlockAt + kProgramBlock * b + 3) & 0x10) != 0)
                users.push_back(set.Word(own, kProgram, kBlockAt + kProgramBlock * b));
        benchmark::DoNotOptimize(users.data());
    }
}
BENCHMARK(BM_ProgramBytesBaseline)->Unit(benchmark::kMillisecond);

// The bytes the arpeggio's text reads, in its order.
void BM_ArpeggioBytesBaseline(benchmark::State& state)
{
    ShippedSet* ready = Ready(state);
    if (ready == nullptr)
        return;
    ShippedSet& set = *ready;
    const int ref = 2053 + kArp;
    std::vector<int> users;
    for (auto _ : state) {
        users.clear();
        for (int id = 9888; id <= 9901; ++id) {
            DataFile* file = set.callback->GetDataFileFor(id);
            // A bank without a file is passed over by the null test in the loop condition.
            for (int c = 0; file != nullptr && c < 128; ++c) {
                bool found = false;
                for (unsigned b = 0; b < 4 && !found; ++b)
                    for (unsigned e = 0; e < 2 && !found; ++e) {
                        // Each combination block holds two references 16 bytes apart, so block 1
                        // is tried at 2484 and 2500. The first match ends both loops through
                        // found.
                        const unsigned at = kBlockAt + kCombiBlock * b + 16 * e;
                        found = (set.Byte(file, c, at + 3) & 0x10) != 0 && set.Word(file, c, at) == ref;
                    }
                if (found)
                    users.push_back(c);
            }
        }
        for (int id : {9903, 9904, 9905, 9906, 9907, 9908, 9909, 9910, 9911, 9912, 9913, 9914, 9915, 9916, 9917,
                       9918, 9919, 9920, 9921, 9922, 9923, 9924, 9925, 9926, 9927, 9928, 9929, 9930, 9931, 9932,
                       9933, 10435, 10436, 10437, 10438, 10439, 10440, 10441, 10442, 10443, 10444, 10445, 10446,
                       10447, 10448, 10449, 10450, 10451, 10452, 10453, 10454}) {
            DataFile* file = set.callback->GetDataFileFor(id);
            for (int p = 0; file != nullptr && p < 128; ++p)
                for (unsigned b = 0; b < 4; ++b) {
                    const unsigned at = kBlockAt + kProgramBlock * b;
                    // One reference per block here, against two in a combination. The break keeps
                    // a program with several matching blocks from being noted twice.
                    if ((set.Byte(file, p, at + 3) & 0x10) != 0 && set.Word(file, p, at) == ref) {
                        users.push_back(p);
                        break;
                    }
                }
        }
        benchmark::DoNotOptimize(users.data());
    }
}
BENCHMARK(BM_ArpeggioBytesBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
