// The editor document's Mix: 128 patches over 500 bound controls, each value taken through the
// controls' bindings from source A or B, beside a plain loop that takes the same bytes from A
// or B by the same draws (target: within 10x). The HD-1 program editor's Morph of 128 programs
// over the same controls, as its layer plan walks them, beside the same arithmetic over arrays
// of the controls' values (target: within 10x).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "panels/hub/ProgramRandom/ProgramRandom.h"

namespace {

constexpr int kControls = 500;
constexpr int kPatches = 128;
constexpr int kHeader = 8;

DataFile* NewPatch(BYTE fill)
{
    DataFile* file = AllocDataFile();
    Synth header = {};
    header.m_dataLength = kHeader + kControls;
    header.m_headerSize = kHeader;
    header.m_paramCount = kControls;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof header, &header);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, header.m_dataLength);
    std::memset(file->m_pBody, fill, file->m_bodyLen);
    return file;
}

class ByteControl : public VTControl {
public:
    ByteControl(VTCallback& callback, int id)
        : VTControl(callback), m_block(std::make_unique<VTCommon>(this, &callback))
    {
        m_id = static_cast<WORD>(id);
        m_block->m_retrieveOffset = m_block->m_storeOffset = static_cast<DWORD>(id - 1);
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int n) override { return n == 0 || n == -1 ? m_block.get() : nullptr; }

private:
    std::unique_ptr<VTCommon> m_block;
};

// The bank the patches go to, of kPatches places: each delivered copy is freed at once.
class SinkBank : public VTDoc {
public:
    SinkBank() : VTDoc(new VTBasics(nullptr), nullptr, nullptr), m_file(NewPatch(0))
    {
        m_file->m_pShdr->m_patchCount = kPatches;
    }
    ~SinkBank() override { FreeDataFile(m_file); }
    SinkBank(const SinkBank&) = delete;
    SinkBank& operator=(const SinkBank&) = delete;
    LRESULT SendMessage(int message, WPARAM, LPARAM lParam) override
    {
        if (message == 33012)
            return reinterpret_cast<LRESULT>(m_file);
        if (message == 0x8000 && lParam != 0)
            FreeDataFile(static_cast<DataFile*>(reinterpret_cast<Message*>(lParam)->m_args[0]));
        return 0;
    }

private:
    DataFile* m_file;
};

struct Document {
    explicit Document(BYTE fill) : file(NewPatch(fill)), doc(std::make_unique<VTEditDoc>(new VTBasics(nullptr), file))
    {
        for (int id = 1; id <= kControls; ++id)
            doc->m_controls.Add(new ByteControl(*doc->Callback(), id));
        doc->BuildControlsByID();  // as a loaded template has it
    }
    ~Document()
    {
        doc.reset();
        FreeDataFile(file);
    }
    DataFile* file;
    std::unique_ptr<VTEditDoc> doc;
};

void BM_DocumentMix(benchmark::State& state)
{
    Document working(0), a(10), b(20);
    SinkBank bank;
    for (auto _ : state) {
        std::srand(1);
        void* list[] = {&bank, a.doc.get(), b.doc.get(), reinterpret_cast<void*>(intptr_t{5000}),
                        reinterpret_cast<void*>(intptr_t{kPatches}), nullptr};
        benchmark::DoNotOptimize(working.doc->SendMessage(33224, 0, reinterpret_cast<LPARAM>(list)));
    }
}
BENCHMARK(BM_DocumentMix)->Unit(benchmark::kMillisecond);

void BM_PlainMix(benchmark::State& state)
{
    std::vector<BYTE> a(kHeader + kControls, 10), b(kHeader + kControls, 20);
    for (auto _ : state) {
        std::srand(1);
        for (int i = 0; i < kPatches; ++i) {
            std::vector<BYTE> patch = i % 2 == 0 ? a : b;
            for (int c = 0; c < kControls; ++c) {
                const int x = static_cast<int>(std::rand() * 10000.0 / 2147483647.0);
                patch[static_cast<size_t>(kHeader + c)] = x >= 5000 ? b[kHeader + c] : a[kHeader + c];
            }
            benchmark::DoNotOptimize(patch.data());
        }
    }
}
BENCHMARK(BM_PlainMix)->Unit(benchmark::kMillisecond);

// Control 10 is the oscillator mode (0, Single, in every document); the others are the first
// oscillator's layer, which every mode morphs.
constexpr int kModeControl = 10;

void BM_Hd1Morph(benchmark::State& state)
{
    Document working(0), a(10), b(90);
    for (Document* d : {&working, &a, &b}) {
        VTControl* mode = d->doc->GetControlByID(kModeControl);
        d->doc->Callback()->SetDataOnly(mode->GetCommon(0), 0, false);
    }
    for (int id = kModeControl + 1; id <= kControls; ++id)
        working.doc->GetControlByID(id)->m_layer = 1;
    SinkBank bank;
    VTAccess access(working.doc->GetControlByID(1));
    for (auto _ : state) {
        void* job[] = {&bank, a.doc.get(), b.doc.get(), nullptr, reinterpret_cast<void*>(intptr_t{kPatches}),
                       nullptr};
        PanelHD1RandomMorph morph(&access, reinterpret_cast<uintptr_t>(job));
        if (morph.result != 0) {
            state.SkipWithError("the morph made no programs");
            break;
        }
    }
}
BENCHMARK(BM_Hd1Morph)->Unit(benchmark::kMillisecond);

void BM_PlainMorph(benchmark::State& state)
{
    const std::vector<int> a(kControls, 10), b(kControls, 90);
    for (auto _ : state) {
        for (int i = 0; i < kPatches; ++i) {
            std::vector<int> patch = i < kPatches / 2 ? a : b;
            for (int c = kModeControl; c < kControls; ++c) {
                (void)std::rand();
                const size_t k = static_cast<size_t>(c);
                const double x = i * (static_cast<double>(b[k] - a[k]) / kPatches) + a[k];
                const int whole = static_cast<int>(x);
                patch[k] = whole + (x - whole > 0.49 ? 1 : 0);
            }
            benchmark::DoNotOptimize(patch.data());
        }
    }
}
BENCHMARK(BM_PlainMorph)->Unit(benchmark::kMillisecond);

}  // namespace
