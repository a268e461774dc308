// Fuzzes the library import: the bytes are a library file; every device of the map has a fake
// module whose shape (patch size, storage format, where the name lies) the device's id chooses.
// Every read must stay inside the bytes given and every write inside the new data files
// (AddressSanitizer).
#include <cstdint>
#include <cstring>
#include <vector>

#include "collection/exchange/SoundDiverImport.h"
#include "core/DataFile.h"

namespace {

DataFile* Module(int id)
{
    static const BYTE kFormats[] = {0, 5, 16, 1, 2, 9};
    DataFile* file = AllocDataFile();
    Synth synth{};
    synth.m_instrumentId = WORD(id);
    synth.m_secondId = WORD(id);
    synth.m_patchCount = 1 + id % 3;
    synth.m_patchStride = DWORD(8 + id % 120);
    synth.m_dataLength = synth.m_patchStride * synth.m_patchCount;
    synth.m_headerSize = DWORD(id % 4);
    synth.m_storageFormat = kFormats[id % 6];
    synth.m_namesInNamePart = id % 2;
    synth.m_nameLength = DWORD(id % 17);
    synth.m_nameOffset = id % 5;
    synth.m_usesPatchBits = BYTE(id % 3 == 0);
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, synth.m_dataLength + synth.m_headerSize);
    AllocChunk(&file->m_pName, &file->m_nameLen, 33);
    AllocChunk(&file->m_pComm, &file->m_commLen, 64);
    AllocChunk(&file->m_pBdef, &file->m_bdefLen, 2);
    DFXtra xtra{};
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<DataFile*> kept;
    Synth format{};
    format.m_patchCount = 40;
    SDImportHooks hooks;
    hooks.newDataFile = Module;
    hooks.infoWithId = [&](int id) { return id % 2 == 0 ? &format : nullptr; };
    hooks.store = [&](DataFile* file, bool& keep) {
        kept.push_back(file);
        keep = true;
        return kept.size() < 200;
    };
    hooks.ask = [](const std::string&) { return 4; };
    {
        SDImportLibrary import(hooks);
        import.ImportBytes(data, size);
    }
    for (DataFile* file : kept)
        FreeDataFile(file);
    return 0;
}
