// Fuzzes the MODX and Montage performance converter: the bytes are a bank slot, walked into the
// single-performance file (parts it lacks from a default part file the first byte may provide),
// which is then packed back into a slot of a bank the bytes also size.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "DiskFuzzSupport.h"
#include "bank/Converters.h"
#include "core/DataFile.h"

namespace {

std::string g_part;  // the default part file

DataFile* NewFile(WORD id, DWORD length, DWORD stride)
{
    DataFile* f = AllocDataFile();
    AllocChunk(&f->m_pShdr, &f->m_shdrLen, sizeof(Synth));
    f->m_pShdr->m_instrumentId = id;
    f->m_pShdr->m_patchStride = stride;
    f->m_pShdr->m_patchCount = 2;
    f->m_pShdr->m_dataLength = length;
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    AllocChunk(&f->m_pBdef, &f->m_bdefLen, 2);
    AllocChunk(&f->m_pBody, &f->m_bodyLen, length);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string home = diskfuzz::SetUp("modx");
    std::filesystem::create_directories(home + "/instruments/Yamaha MODX");
    std::snprintf(VTBasics::InstrumentPath, sizeof VTBasics::InstrumentPath, "%s/instruments",
                  home.c_str());
    g_part = home + "/instruments/Yamaha MODX/Init.AWM.MODX.syx";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const unsigned flags = data[0];
    const DWORD stride = (data[1] << 8 | data[2]) + 1;
    data += 3;
    size -= 3;
    // With bit 0 the second half of the bytes is the default part file, else there is none.
    size_t slotBytes = size;
    if (flags & 1) {
        slotBytes = size / 2;
        diskfuzz::WriteBytes(g_part, data + slotBytes, size - slotBytes);
    } else {
        std::filesystem::remove(g_part);
    }
    DataFile* bank = NewFile(9696, static_cast<DWORD>(slotBytes + 64), static_cast<DWORD>(slotBytes));
    if (slotBytes > 0)
        std::memcpy(bank->m_pBody, data, slotBytes);
    if (flags & 2)
        std::strcpy(bank->m_pXtra->m_instrumentName, "Yamaha Montage");
    DataFile* edit = NewFile(9663, kModxEditSize + (flags & 4 ? 0 : 2), 0);
    MODXPatchBankToPatch(bank, edit, 0);
    DataFile* back = NewFile(9696, 2 * stride, stride);
    MODXPatchToPatchBank(edit, back, 1);
    FreeDataFile(bank);
    FreeDataFile(edit);
    FreeDataFile(back);
    return 0;
}
