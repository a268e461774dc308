// A bank of the device's set for fuzzers and benchmarks: a data file in memory with its patch
// count, slot size and raw patch size (packed after the 12-byte dump head, storage format 17),
// every patch defined.
#pragma once

#include <vector>

#include "core/DataFile.h"

namespace tvtest {

struct NautilusBank {
    NautilusBank(int id, int count, int slot, int raw = 0)
        : body(static_cast<size_t>(count * slot)), bdef(static_cast<size_t>(count / 8 + 1))
    {
        synth.m_instrumentId = static_cast<WORD>(id);
        synth.m_patchCount = static_cast<DWORD>(count);
        synth.m_patchStride = static_cast<DWORD>(slot);
        synth.m_paramCount = static_cast<DWORD>(raw);
        synth.m_paramOffset = raw > 0 ? 12 : 0;
        synth.m_storageFormat = 17;
        synth.m_keepsDefinedBits = 1;
        file.m_pShdr = &synth;
        file.m_pBody = body.data();
        file.m_bodyLen = static_cast<DWORD>(body.size());
        file.m_pBdef = bdef.data();
        file.m_bdefLen = static_cast<DWORD>(bdef.size());
        file.m_pXtra = &xtra;
    }
    Synth synth = {};
    DFXtra xtra = {};
    DataFile file = {};
    std::vector<unsigned char> body;
    std::vector<unsigned char> bdef;
};

}  // namespace tvtest
