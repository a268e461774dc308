// Fuzzes the fills of a new working data file from a picked file: the first two bytes choose
// the format's data length and header size, the rest is the file. Each fill must stay inside
// the data and the file, and a refused fill must leave the data as it was.
#include <cstdint>
#include <cstring>
#include <vector>

#include "DiskFuzzSupport.h"
#include "core/DataFile.h"
#include "core/Memory.h"
#include "studio/StudioImport.h"

namespace {

using Fill = bool (*)(DataFile*, const BYTE*, size_t);

void Run(Fill fill, DWORD dataLength, DWORD headerSize, const uint8_t* bytes, size_t size)
{
    DataFile* file = AllocDataFile();
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth));
    file->m_pShdr->m_dataLength = dataLength;
    file->m_pShdr->m_headerSize = headerSize;
    // The data buffer is exactly as long as the format says, so any overrun is caught.
    file->m_pBody = reinterpret_cast<BYTE*>(AllocMem(dataLength != 0 ? dataLength : 1));
    file->m_bodyLen = dataLength;
    std::memset(file->m_pBody, 0x5A, dataLength);
    const std::vector<BYTE> before(file->m_pBody, file->m_pBody + dataLength);
    if (!fill(file, bytes, size) && dataLength != 0)
        diskfuzz::Check(std::memcmp(before.data(), file->m_pBody, dataLength) == 0,
                        "a refused fill changed the data");
    FreeMem(file->m_pBody, dataLength != 0 ? dataLength : 1);
    file->m_pBody = nullptr;
    file->m_bodyLen = 0;
    FreeDataFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    diskfuzz::SetUp("studioimport");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const DWORD dataLength = data[0];
    const DWORD headerSize = data[1] & 0x0F;
    for (Fill fill : {studioimport::FillFromMidiX, studioimport::FillFromSmf,
                      studioimport::FillHeaderless})
        Run(fill, dataLength, headerSize, data + 2, size - 2);
    return 0;
}
