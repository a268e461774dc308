// Builders of small data files for the core tests.
#include "CoreFixtures.h"

#include <cstring>

namespace coretest {

Synth MakeSynth(int storageFormat)
{
    Synth s;
    // Clears the padding as well as the fields, so two headers made alike are equal byte for byte.
    std::memset(&s, 0, sizeof(s));
    s.m_storageFormat = static_cast<BYTE>(storageFormat);
    return s;
}

FilePtr MakeFile(DWORD bodyLength)
{
    FilePtr file(AllocDataFile());
    Synth s = MakeSynth(0);
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth), &s);
    // With length 0 no BODY is allocated, and its pointer and length stay as AllocDataFile left
    // them.
    if (bodyLength)
        AllocChunk(&file->m_pBody, &file->m_bodyLen, bodyLength);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    return file;
}

FilePtr MakeBank(int id, int count, DWORD stride, bool keepsBits)
{
    FilePtr file = MakeFile(static_cast<DWORD>(count) * stride);
    // The header is changed in place inside the file, which still owns it.
    Synth* s = file->m_pShdr;
    s->m_instrumentId = static_cast<WORD>(id);
    s->m_patchCount = static_cast<DWORD>(count);
    s->m_patchStride = stride;
    s->m_dataLength = file->m_bodyLen;
    s->m_keepsDefinedBits = keepsBits ? 1 : 0;
    if (keepsBits) {
        // One bit a patch, rounded up to whole bytes: 8 patches give 15 / 8 = 1 byte, 9 give 16 /
        // 8 = 2.
        DWORD bits = (static_cast<DWORD>(count) + 7) / 8;
        AllocChunk(&file->m_pBdef, &file->m_bdefLen, bits);
        AllocChunk(&file->m_pTdef, &file->m_tdefLen, bits);
    }
    return file;
}

}  // namespace coretest
