// Nautilus data files of the earlier layout, as the earlier module tool made them, for the
// updater's tests: each dump message kept as plain bytes (storage format 0, parameter offset 0),
// the slot the whole message, names in the name part.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "core/VTBasics.h"
#include "midi/InstrumentEmulator.h"

namespace tvtest {

// One data file of the earlier layout, as the earlier module tool made it: plain bytes, the
// slot the whole message, names in the name part.
struct EarlierFile {
    EarlierFile(int id, const char* model, const char* file, int patches, int slot, bool editor)
        : body(static_cast<size_t>(patches * slot)), names(static_cast<size_t>(patches * 33)), name(256)
    {
        auto text = [](char* field, size_t width, const std::string& value) {
            std::memset(field, 0, width);
            std::memcpy(field, value.data(), std::min(width - 1, value.size()));
        };
        text(synth.m_make, sizeof synth.m_make, "Korg");
        text(synth.m_model, sizeof synth.m_model, model);
        text(synth.m_folder, sizeof synth.m_folder, "Nautilus");
        text(synth.m_defn, sizeof synth.m_defn, editor ? std::string("Nautilus/") + model + ".klt" : "Nautilus");
        text(synth.m_dataType, sizeof synth.m_dataType, editor ? "Editor" : "Bank");
        synth.m_dataLength = static_cast<DWORD>(body.size());
        synth.m_patchCount = static_cast<DWORD>(patches);
        synth.m_patchStride = static_cast<DWORD>(slot);
        synth.m_paramCount = static_cast<DWORD>(slot);
        synth.m_nameLength = 24;
        synth.m_namesInNamePart = 1;
        synth.m_keepsDefinedBits = editor ? 0 : 1;
        synth.m_receiveFlags = 2;
        synth.m_manufacturerId = 0x42;
        synth.m_instrumentId = static_cast<WORD>(id);
        std::snprintf(name.data(), name.size(), "%s", file);
        data.m_pShdr = &synth;
        data.m_shdrLen = sizeof synth;
        data.m_pBody = body.data();
        data.m_bodyLen = static_cast<DWORD>(body.size());
        data.m_pName = names.data();
        data.m_nameLen = static_cast<DWORD>(names.size());
        data.m_pFile = name.data();
        data.m_fileLen = static_cast<DWORD>(name.size());
        if (!editor) {
            defined.assign(static_cast<size_t>((patches + 7) / 8), 0xFF);
            data.m_pBdef = defined.data();
            data.m_bdefLen = static_cast<DWORD>(defined.size());
        }
        data.m_pXtra = &xtra;
        data.m_xtraLen = sizeof xtra;
    }
    BYTE* Slot(int p) { return body.data() + static_cast<size_t>(p) * synth.m_patchStride; }
    void Define(int p) { defined[static_cast<size_t>(p / 8)] &= static_cast<BYTE>(~(1 << p % 8)); }

    Synth synth = {};
    DFXtra xtra = {};
    DataFile data = {};
    std::vector<BYTE> body, defined;
    std::vector<char> names, name;
};

// Bytes of an object: differing from position to position, top bits included.
inline Bytes EarlierObject(size_t length, unsigned seed)
{
    Bytes object(length);
    for (size_t i = 0; i < length; ++i)
        object[i] = static_cast<uint8_t>(i * 97 + seed);
    return object;
}

// Writes the files as the set folder/name; true when written.
inline bool WriteEarlierSet(const std::vector<std::unique_ptr<EarlierFile>>& files, const std::string& folder,
                            const std::string& name)
{
    std::vector<std::unique_ptr<VTDataList>> entries;
    for (const auto& file : files) {
        entries.push_back(std::make_unique<VTDataList>());
        entries.back()->m_pDataFile = &file->data;
        if (entries.size() > 1)
            entries[entries.size() - 2]->m_pNext = entries.back().get();
    }
    VTBasics writer;
    return !entries.empty() && DiskDataBaseWrite(&writer, 1, folder.c_str(), name.c_str(), entries.front().get(), true);
}

}  // namespace tvtest
