// Components made by hand for the set's sending, export, bundle, bank-file and import tests,
// and a window that records what it is sent.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Wnd.h"
#include "sets/VTGrpDoc.h"

namespace setstest {

struct Part {
    WORD id = 1;
    const char* instrument = "Lead";
    bool bank = false;
    DWORD dataLength = 16;
    BYTE fill = 0;        // every data byte
    BYTE romData = 0;     // header byte 286
    BYTE notDefined = 0;  // extension byte 52
    BYTE setFlag = 0;     // extension byte 12
    const char* folder = "";  // header byte 206
};

inline DataFile* MakePart(const Part& p)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    std::strncpy(synth.m_folder, p.folder, sizeof synth.m_folder - 1);
    synth.m_instrumentId = p.id;
    synth.m_keepsDefinedBits = p.bank ? 1 : 0;
    synth.m_patchCount = p.bank ? 4 : 1;
    synth.m_patchStride = p.bank ? p.dataLength / 4 : p.dataLength;
    synth.m_dataLength = p.dataLength;
    synth.m_romData = p.romData;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, p.dataLength);
    std::memset(file->m_pBody, p.fill, file->m_bodyLen);
    DFXtra xtra{};
    std::strncpy(xtra.m_instrumentName, p.instrument, sizeof xtra.m_instrumentName - 1);
    xtra.m_notDefined = p.notDefined;
    xtra.m_setFlag = p.setFlag;
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    if (p.bank)
        AllocChunk(&file->m_pBdef, &file->m_bdefLen, 2);
    return file;
}

// Adds the parts to the set as components, in order; the entries.
inline std::vector<VTDataList*> AddParts(VTGrpDoc& doc, const std::vector<Part>& parts)
{
    std::vector<VTDataList*> entries;
    for (const Part& p : parts) {
        auto* entry = new VTDataList;
        entry->m_pDataFile = MakePart(p);
        doc.Add(entry);
        entries.push_back(entry);
    }
    return entries;
}

inline WORD IdOf(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr ? synth->m_instrumentId : 0;
}

// Records every message; `answer` gives the result.
class RecordingWindow : public CWnd {
public:
    struct Sent {
        UINT message;
        WPARAM w;
        LPARAM l;
    };
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        sent.push_back({message, w, l});
        return answer ? answer(message, w, l) : 0;
    }
    int Count(UINT message) const
    {
        int n = 0;
        for (const Sent& s : sent)
            n += s.message == message ? 1 : 0;
        return n;
    }

    std::vector<Sent> sent;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> answer;
};

}  // namespace setstest
