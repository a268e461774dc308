// Data files for the converter tests: a header with the fields the rules read and a body of the
// given size, filled with a byte pattern so that copies can be told apart.
#pragma once

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/DataFile.h"

namespace converttest {

struct FileFree {
    void operator()(DataFile* file) const { FreeDataFile(file); }
};
using FilePtr = std::unique_ptr<DataFile, FileFree>;

struct Shape {
    int id = 0;
    DWORD body = 0;         // data bytes
    DWORD patches = 1;      // Synth 50
    DWORD headerSize = 0;   // Synth 46
    DWORD stride = 0;       // Synth 54
    DWORD rawSize = 0;      // Synth 180
    DWORD leadIn = 0;       // Synth 184
    BYTE company = 0x43;    // Synth 124
    BYTE format = 0;        // Synth 135
};

// A file of the shape (an odd body size gets one byte more), its body filled with `fill` + index (or zeros), every patch undefined.
inline FilePtr MakeFile(const Shape& shape, int fill = -1)
{
    FilePtr f(AllocDataFile());
    AllocChunk(&f->m_pShdr, &f->m_shdrLen, sizeof(Synth));
    Synth* s = f->m_pShdr;
    s->m_instrumentId = static_cast<WORD>(shape.id);
    s->m_dataLength = shape.body;
    s->m_patchCount = shape.patches;
    s->m_headerSize = shape.headerSize;
    s->m_patchStride = shape.stride;
    s->m_paramCount = shape.rawSize;
    s->m_paramOffset = shape.leadIn;
    s->m_manufacturerId = shape.company;
    s->m_storageFormat = shape.format;
    if (shape.body > 0) {
        AllocChunk(&f->m_pBody, &f->m_bodyLen, shape.body);
        for (DWORD i = 0; i < f->m_bodyLen; ++i)
            f->m_pBody[i] = fill < 0 ? 0 : static_cast<BYTE>(fill + i);
    }
    AllocChunk(&f->m_pXtra, &f->m_xtraLen, sizeof(DFXtra));
    std::memset(f->m_pXtra, 0, sizeof(DFXtra));
    f->m_pXtra->m_notDefined = 1;
    AllocChunk(&f->m_pBdef, &f->m_bdefLen, (shape.patches + 7) / 8 + 1);
    std::memset(f->m_pBdef, 0xFF, f->m_bdefLen);
    return f;
}

inline std::vector<BYTE> Bytes(const DataFile* f)
{
    return std::vector<BYTE>(f->m_pBody, f->m_pBody + f->m_bodyLen);
}

inline std::vector<BYTE> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<BYTE> bytes(count);
    for (BYTE& b : bytes)
        b = static_cast<BYTE>(random());
    return bytes;
}

}  // namespace converttest
