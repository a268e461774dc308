// The sample reference pass beside a plain baseline (target: within 10x): selector 59 of the
// sample catalogue over the module's shipped set (40 program banks, 15 drum-kit banks and 20
// wave-sequence banks, every patch using samples), reading each byte through the set document's
// message 33202, against the same walk reading the same bytes straight from the banks' memory,
// where they lie packed seven into eight behind each dump's head.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "sets/VTGrpDoc.h"
#include "bench/SampleReplies.h"
#include "tests/support/panels/GlobalEditorCallback.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Measures what it costs to find where samples are used across a whole set. SetHost loads the
// shipped set into a document and ties a sample catalogue to it through the editor's basics; Fill
// then writes sample uses into the banks in memory and feeds the catalogue a small ROM library.
// ReferencePass times the catalogue's own search, and StraightBaseline times StraightWalk, which
// decodes the slots itself with SlotByte. Each benchmark builds and fills its own SetHost, so both
// start from the same contents. Fill reaches the banks through the document, so the set must have
// loaded first.
constexpr size_t kHead = 12;  // a bank slot's dump head before the packed object

// Both ends belong to the range: 9903 to 9922 is 20 banks, and with 10435 to 10454 the programs
// make 40.
struct Range {
    int first, last;
};
constexpr Range kPrograms[] = {{9903, 9922}, {10435, 10454}};
constexpr Range kKits[] = {{9937, 9951}};
constexpr Range kWaves[] = {{9953, 9967}, {10455, 10459}};

class BenchBasics : public VTBasics {
public:
    BenchBasics(std::string instruments, std::string data) : m_instruments(std::move(instruments)), m_data(std::move(data)) {}
    VTBasics* DupBasics() override
    {
        // The copy gets the two paths through its constructor and the base class's state through
        // InitBasics.
        auto* copy = new BenchBasics(m_instruments, m_data);
        InitBasics(copy);
        return copy;
    }
    int MainGetInstrPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", m_instruments.c_str());
        return 1;
    }
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", m_data.c_str());
        return 1;
    }
    void MonitorMsg(const char*) override {}

private:
    std::string m_instruments;
    std::string m_data;
};

// A bank slot's data byte, straight from its packed form: group g of seven bytes is eight
// packed bytes, the first holding the seven top bits.
inline int SlotByte(const unsigned char* slot, int index)
{
    // Index 2558 is 365 * 7 + 3, so its group starts at 12 + 365 * 8 = 2932; the low seven bits
    // lie in byte 2936 and the top bit is bit 3 of byte 2932.
    const unsigned char* group = slot + kHead + static_cast<size_t>(index / 7) * 8;
    const int at = index % 7;
    return group[1 + at] | (group[0] >> at & 1) << 7;
}

// The inverse of SlotByte, keeping only the low eight bits of value. Writing 0x85 at index 9
// stores 0x05 in byte 23 of the slot and sets bit 2 of byte 20.
inline void PutSlotByte(unsigned char* slot, int index, int value)
{
    unsigned char* group = slot + kHead + static_cast<size_t>(index / 7) * 8;
    const int at = index % 7;
    group[1 + at] = static_cast<unsigned char>(value & 0x7F);
    // The old top bit is cleared before the new one goes in, and the group's other six top bits
    // stay as they were.
    group[0] = static_cast<unsigned char>((group[0] & ~(1 << at)) | (value >> 7 & 1) << at);
}

struct SetHost {
    SetHost()
    {
        const fs::path set = fs::path(TV_NAUTILUS_SET);
        // The process id keeps benchmarks running at the same time out of each other's folder,
        // which the destructor deletes.
        data = (fs::temp_directory_path() / ("samplerefs-bench-" + std::to_string(getpid()))).string();
        fs::create_directories(data);
        // For a set at /a/b/c the instruments path is /a, while the read below gets the folder
        // /a/b and the file name c.
        basics = new BenchBasics(set.parent_path().parent_path().string(), data);
        // Set before the read, so that an alert raised while loading is answered with 0 and does
        // not hold up the benchmark.
        HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
        VTDataList* list = nullptr;
        read = DiskDataBaseRead(basics, 0, set.parent_path().c_str(), set.filename().c_str(), &list);
        doc = std::make_unique<VTGrpDoc>(basics);
        // list is handed to the document only after a successful read. read ends up true only if
        // both steps worked, and the benchmarks test it before they touch a bank.
        read = read && doc->Add(list);
        synth.m_instrumentId = 9884;
        file.m_pShdr = &synth;
        file.m_pBody = body;
        file.m_bodyLen = sizeof body;
        file.m_pXtra = &xtra;
        editorBasics = std::make_unique<BenchBasics>("", data);
        // This link is how the catalogue in the editor reaches the set's banks; without it the
        // reference pass would have no document to ask.
        editorBasics->m_grpDoc = doc.get();
        callback = std::make_unique<tvtest::GlobalEditorCallback>(&file, editorBasics.get());
        control = std::make_unique<VTControl>(*callback);
        access = std::make_unique<VTAccess>(control.get());
        lists.m_pAccess = access.get();
    }
    ~SetHost()
    {
        // The document goes first, while the silent alert hook is still in place and the data
        // folder still exists.
        doc.reset();
        HsSetAlertHook(nullptr, nullptr);
        fs::remove_all(data);
    }
    // Null when the set has no entry for the id or the entry has no data file, so callers test the
    // result before calling Slot.
    DataFile* Bank(int id) const
    {
        VTDataList* entry = doc->GetDataListForID(static_cast<WORD>(id));
        return entry != nullptr ? entry->m_pDataFile : nullptr;
    }
    // Finds a patch at the bank's header size plus patch times the stride, both taken from the
    // bank's own header. The patch number is not checked and must be below m_patchCount. The
    // result is the start of the slot's dump head, which SlotByte and PutSlotByte skip themselves.
    unsigned char* Slot(DataFile* bank, int patch) const
    {
        const size_t head = bank->m_pShdr->m_headerSize;
        const size_t stride = bank->m_pShdr->m_patchStride;
        return bank->m_pBody + head + stride * static_cast<size_t>(patch);
    }

    std::string data;
    BenchBasics* basics;  // the set document's
    std::unique_ptr<VTGrpDoc> doc;
    bool read = false;
    Synth synth = {};
    DFXtra xtra = {};
    unsigned char body[64] = {};
    DataFile file = {};
    std::unique_ptr<BenchBasics> editorBasics;
    std::unique_ptr<tvtest::GlobalEditorCallback> callback;
    std::unique_ptr<VTControl> control;
    std::unique_ptr<VTAccess> access;
    PanelSampleLists lists;
};

// An entry holds its flags at 0, the UUID at 1 to 16 and the number at 18 and 19, low byte first;
// byte 17 is left alone. Entry reads the same layout back.
void PutEntry(unsigned char* slot, int at, int flags, const Nautilus::Uuid& uuid, int number)
{
    PutSlotByte(slot, at, flags);
    for (int i = 0; i < 16; ++i)
        PutSlotByte(slot, at + 1 + i, uuid[static_cast<size_t>(i)]);
    PutSlotByte(slot, at + 18, number & 0xFF);
    PutSlotByte(slot, at + 19, number >> 8);
}

// Every program an EXi program with STR-1 and MOD-7, every kit's keys and every wave sequence's
// 64 steps naming a sample; the catalogue holds the ROM's banks.
void Fill(SetHost& host)
{
    const Nautilus::Uuid rom = Nautilus::FactoryUuid(0);
    for (const Range& range : kPrograms)
        for (int id = range.first; id <= range.last; ++id)
            if (DataFile* bank = host.Bank(id)) {
                std::snprintf(bank->m_pShdr->m_dataType, sizeof bank->m_pShdr->m_dataType, "%s", "EXi");
                for (int patch = 0; patch < static_cast<int>(bank->m_pShdr->m_patchCount); ++patch) {
                    unsigned char* slot = host.Slot(bank, patch);
                    // StraightWalk goes on only with programs whose low two bits here are 3.
                    PutSlotByte(slot, 2558, 3);
                    // Engine 4 in the first place and 7 in the second, so that both branches of
                    // StraightWalk are taken; their sample blocks are then at 3443 and 4421.
                    PutSlotByte(slot, 2851, 4);
                    PutSlotByte(slot, 3903, 7);
                    // The low four bits switch on all four samples of a block. The UUIDs and
                    // numbers behind them are not filled in here, except that the top half of this
                    // byte, the start of the first UUID, becomes 0.
                    PutSlotByte(slot, 3443, 0x0F);
                    PutSlotByte(slot, 4421, 0x0F);
                }
            }
    for (const Range& range : kKits)
        for (int id = range.first; id <= range.last; ++id)
            if (DataFile* bank = host.Bank(id))
                for (int patch = 0; patch < static_cast<int>(bank->m_pShdr->m_patchCount); ++patch)
                    for (int key = 0; key < 128; key += 2)
                        PutEntry(host.Slot(bank, patch), 300 * key + 24, 1, rom, key);
    for (const Range& range : kWaves)
        for (int id = range.first; id <= range.last; ++id)
            if (DataFile* bank = host.Bank(id))
                for (int patch = 0; patch < static_cast<int>(bank->m_pShdr->m_patchCount); ++patch) {
                    unsigned char* slot = host.Slot(bank, patch);
                    // Byte 27 is the first step and byte 26 the last, so 0 and 63 make the walk
                    // visit all 64 steps written below.
                    PutSlotByte(slot, 27, 0);
                    PutSlotByte(slot, 26, 63);
                    for (int step = 0; step < 64; ++step)
                        PutEntry(slot, 34 * step + 40, 1, rom, step);
                }
    // The catalogue: the ROM's mono multisamples and drum samples, 128 each.
    Bytes installed;
    benchsamples::AddLibrary(installed, rom, 0, "ROM", "ROM Samples");
    Bytes samples;
    for (int s = 0; s < 128; ++s) {
        // The number's high byte is always 0, as the numbers end at 127. With the 24-character
        // name and the last byte, a sample takes 27 bytes.
        samples.insert(samples.end(), {0, static_cast<unsigned char>(s)});
        std::string name = "Sample " + std::to_string(s);
        name.resize(24, ' ');
        samples.insert(samples.end(), name.begin(), name.end());
        samples.push_back(0);
    }
    for (const Bytes& m : {benchsamples::Reply(0, nullptr, installed), benchsamples::Reply(1, &rom, samples),
                           benchsamples::Reply(3, &rom, samples)}) {
        // Set again for each reply, since none of them was asked for by a request.
        host.lists.GetSampleInfo()->m_waiting = 1;
        host.lists.SysXFlow(const_cast<unsigned char*>(m.data()), m.size(), 0);
    }
}

void ReferencePass(benchmark::State& state)
{
    SetHost host;
    if (!host.read) {
        state.SkipWithError("the shipped set did not load");
        return;
    }
    Fill(host);
    for (auto _ : state)
        host.lists.Fn(59, 0, 0, 0, 0);
    const auto& bank = host.lists.GetSampleInfo()->m_banks[2];
    // Sample 2 is one that Fill names, at key 2 of every kit. The test for an empty bank list
    // comes first because bank[0] would not exist.
    if (bank.empty() || bank[0]->m_references[2].IsEmpty())
        state.SkipWithError("no references were made");
}

// One use of a sample as the walk finds it.
struct Use {
    // patch is the index within its bank; the bank's id is not kept.
    std::array<unsigned char, 16> uuid;
    int number;
    int patch;
};

// Only the low two bits of the flags decide whether the entry counts; if they differ from wanted,
// nothing is added and the other 19 bytes are not decoded.
void Entry(const unsigned char* slot, int at, int wanted, int patch, std::vector<Use>& uses)
{
    if ((SlotByte(slot, at) & 3) != wanted)
        return;
    Use use = {{}, SlotByte(slot, at + 18) | SlotByte(slot, at + 19) << 8, patch};
    for (int i = 0; i < 16; ++i)
        use.uuid[static_cast<size_t>(i)] = static_cast<unsigned char>(SlotByte(slot, at + 1 + i));
    uses.push_back(use);
}

// Reads a block of four samples packed without gaps: four on/off bits, four 16-byte UUIDs, then
// four 14-bit numbers. The four leading bits shift all that follows by half a byte.
void Pcm(const unsigned char* slot, int at, int patch, std::vector<Use>& uses)
{
    const int flags = SlotByte(slot, at) & 0x0F;
    uint64_t numbers = 0;
    // Eight bytes, lowest first, hold all four numbers: the last one ends at bit 4 + 14 * 4 = 60.
    for (int i = 0; i < 8; ++i)
        numbers |= static_cast<uint64_t>(SlotByte(slot, at + 64 + i)) << (8 * i);
    for (int t = 0; t < 4; ++t) {
        if ((flags >> t & 1) == 0)
            continue;
        // Sample 0 has bits 4 to 17 and sample 1 bits 18 to 31; the mask 0x3FFF keeps 14 bits.
        Use use = {{}, static_cast<int>(numbers >> (4 + 14 * t) & 0x3FFF), patch};
        // Each UUID byte takes its low half from the top of one byte and its high half from the
        // bottom of the next: 0x3F followed by 0x02 gives 0x23.
        for (int i = 0; i < 16; ++i)
            use.uuid[static_cast<size_t>(i)] = static_cast<unsigned char>(
                (SlotByte(slot, at + 16 * t + i + 1) & 0x0F) << 4 | SlotByte(slot, at + 16 * t + i) >> 4);
        uses.push_back(use);
    }
}

// The same walk over the same bytes, read from the banks' memory.
void StraightWalk(const SetHost& host, std::vector<Use>& uses)
{
    // Keeps the capacity, so once the first round has grown the vector, later rounds do not
    // allocate for it.
    uses.clear();
    for (const Range& range : kPrograms)
        for (int id = range.first; id <= range.last; ++id)
            if (const DataFile* bank = host.Bank(id))
                for (int patch = 0; patch < static_cast<int>(bank->m_pShdr->m_patchCount) && patch < 128; ++patch) {
                    const unsigned char* slot = host.Slot(const_cast<DataFile*>(bank), patch);
                    if ((SlotByte(slot, 2558) & 3) != 3)
                        continue;
                    // Each triple is the engine's byte, then the block's place for engine 4 and
                    // for engine 7. The second triple is the first moved on by 1052: 2851 becomes
                    // 3903, 3443 becomes 4495 and 3369 becomes 4421. Other engines add no uses.
                    for (const auto& s : {std::array<int, 3>{2851, 3443, 3369}, std::array<int, 3>{3903, 4495, 4421}}) {
                        const int engine = SlotByte(slot, s[0]);
                        if (engine == 4)
                            Pcm(slot, s[1], patch, uses);
                        else if (engine == 7)
                            Pcm(slot, s[2], patch, uses);
                    }
                }
    for (const Range& range : kKits)
        for (int id = range.first; id <= range.last; ++id)
            if (const DataFile* bank = host.Bank(id))
                for (int patch = 0; patch < static_cast<int>(bank->m_pShdr->m_patchCount); ++patch)
                    for (int key = 0; key < 128; ++key)
                        for (int s = 0; s < 8; ++s)
                            Entry(host.Slot(const_cast<DataFile*>(bank), patch), 300 * key + 24 + 34 * s, 1, patch, uses);
    for (const Range& range : kWaves)
        for (int id = range.first; id <= range.last; ++id)
            if (const DataFile* bank = host.Bank(id))
                for (int patch = 0; patch < static_cast<int>(bank->m_pShdr->m_patchCount); ++patch) {
                    const unsigned char* slot = host.Slot(const_cast<DataFile*>(bank), patch);
                    // The last step is included; if the first lies after the last, the patch adds
                    // nothing.
                    for (int step = SlotByte(slot, 27); step <= SlotByte(slot, 26); ++step)
                        Entry(slot, 34 * step + 40, 1, patch, uses);
                }
}

void StraightBaseline(benchmark::State& state)
{
    SetHost host;
    if (!host.read) {
        state.SkipWithError("the shipped set did not load");
        return;
    }
    Fill(host);
    std::vector<Use> uses;
    for (auto _ : state) {
        StraightWalk(host, uses);
        benchmark::DoNotOptimize(uses.data());
    }
    // An empty result would mean the walk had timed only skipped entries, so it is reported as an
    // error.
    if (uses.empty())
        state.SkipWithError("no uses were found");
}

}  // namespace

// Both report in milliseconds, so the ratio between them can be read off directly.
BENCHMARK(ReferencePass)->Unit(benchmark::kMillisecond);
BENCHMARK(StraightBaseline)->Unit(benchmark::kMillisecond);
