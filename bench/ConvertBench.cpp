// Converting every voice of a 32-voice DX bank to a single-voice edit buffer and back into its
// slot, beside BankTransferBytes moving the same 32 patches out and back in as they are. The
// target is to stay within five times the plain move.
#include <benchmark/benchmark.h>

#include "bank/Converters.h"
#include "core/DataFile.h"
#include "core/codec/StorageFormats.h"

namespace {

constexpr int kVoices = 32, kPacked = 128;

DataFile* NewFile(WORD id, DWORD length, DWORD stride, DWORD patches)
{
    DataFile* f = AllocDataFile();
    AllocChunk(&f->m_pShdr, &f->m_shdrLen, sizeof(Synth));
    f->m_pShdr->m_instrumentId = id;
    f->m_pShdr->m_headerSize = 6;
    f->m_pShdr->m_patchStride = stride;
    f->m_pShdr->m_patchCount = patches;
    f->m_pShdr->m_dataLength = length;
    f->m_pShdr->m_manufacturerId = 0x43;
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    AllocChunk(&f->m_pBdef, &f->m_bdefLen, 4);
    AllocChunk(&f->m_pBody, &f->m_bodyLen, length);
    for (DWORD i = 0; i < length; ++i)
        f->m_pBody[i] = static_cast<BYTE>((i * 7) & 0x0F);  // every field in range
    return f;
}

struct Files {
    DataFile* bank = NewFile(215, 6 + kVoices * kPacked + 2, kPacked, kVoices);
    DataFile* edit = NewFile(224, 6 + kDXVoiceUnpacked + 2, 0, 1);
    ~Files()
    {
        FreeDataFile(bank);
        FreeDataFile(edit);
    }
};

void ConvertBank(benchmark::State& state)
{
    Files f;
    for (auto _ : state) {
        for (short n = 0; n < kVoices; ++n) {
            BankYamahaBankToEd(f.bank, f.edit, n);
            BankYamahaBankFromEd(f.edit, f.bank, n);
        }
        benchmark::DoNotOptimize(f.bank->m_pBody[6]);
    }
}
BENCHMARK(ConvertBank);

void TransferBank(benchmark::State& state)
{
    Files f;
    const Synth* s = f.bank->m_pShdr;
    BYTE* bank = f.bank->m_pBody + 6;
    BYTE* edit = f.edit->m_pBody + 6;
    const int bankLength = kVoices * kPacked, editLength = kDXVoiceUnpacked;
    for (auto _ : state) {
        for (unsigned n = 0; n < kVoices; ++n) {
            BankTransferBytes(s, bank, bankLength, edit, editLength, kPacked * n, 0, kPacked);
            BankTransferBytes(s, edit, editLength, bank, bankLength, 0, kPacked * n, kPacked);
        }
        benchmark::DoNotOptimize(bank[0]);
    }
}
BENCHMARK(TransferBank);

}  // namespace
