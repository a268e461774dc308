// Components for set tests: a data file with the header fields the set reads, and a set built
// from a list of them. One Part for every set test: the test binary holds them all.
#pragma once

#include <cstring>
#include <initializer_list>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"

namespace setstest {

struct Part {
    WORD id = 1;
    bool bank = false;
    const char* instrument = "Lead";  // studio instrument name; null: no extension record
    DWORD patches = 1;
    DWORD paramBytes = 8;             // logical bytes of one patch
    DWORD stride = 8;                 // bytes of one patch in the bank
    BYTE channel = 0;
    BYTE portIn = 0;
    BYTE portOut = 0;
    DWORD dataLength = 0;     // when set, the whole data: stride becomes dataLength / patches
    int fill = -1;            // every data byte; -1: byte i holds i
    BYTE romData = 0;         // header byte 286
    BYTE notDefined = 0;      // extension byte 52
    BYTE setFlag = 0;         // extension byte 12
    const char* folder = "";  // header byte 206
};

inline DataFile* MakeComponent(const Part& p)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    std::strcpy(synth.m_model, p.bank ? "Demo Bank" : "Demo Program");
    std::strncpy(synth.m_folder, p.folder, sizeof synth.m_folder - 1);
    synth.m_instrumentId = p.id;
    synth.m_keepsDefinedBits = p.bank ? 1 : 0;
    synth.m_patchCount = p.patches;
    synth.m_paramCount = p.paramBytes;
    synth.m_patchStride = p.dataLength != 0 ? p.dataLength / p.patches : p.stride;
    synth.m_dataLength = p.dataLength != 0 ? p.dataLength : p.patches * p.stride;
    synth.m_channel = p.channel;
    synth.m_portIn = p.portIn;
    synth.m_portOut = p.portOut;
    synth.m_romData = p.romData;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, synth.m_dataLength);
    for (DWORD i = 0; i < file->m_bodyLen; ++i)
        file->m_pBody[i] = static_cast<BYTE>(p.fill >= 0 ? p.fill : int(i));
    if (p.instrument != nullptr) {
        DFXtra xtra{};
        std::strncpy(xtra.m_instrumentName, p.instrument, sizeof xtra.m_instrumentName);
        xtra.m_notDefined = p.notDefined;
        xtra.m_setFlag = p.setFlag;
        AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    }
    return file;
}

// A chain of new entries holding the components, for VTGrpDoc::Add.
inline VTDataList* MakeChain(std::initializer_list<Part> parts)
{
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (const Part& p : parts) {
        *tail = new VTDataList;
        (*tail)->m_pDataFile = MakeComponent(p);
        tail = &(*tail)->m_pNext;
    }
    return chain;
}

}  // namespace setstest
