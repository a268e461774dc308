// Fuzzes the Unisyn bank import. The first bytes choose a row of the format table and the shape
// of every data set of its module (patches, patch size, values, storage format, data length);
// the rest follows the row's type code as the file's length word and data. Every read must stay
// inside the bytes given and every write inside the components (AddressSanitizer), and no
// component may change its data length.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DiskFuzzSupport.h"
#include "core/DataFile.h"
#include "core/VTDrvList.h"
#include "core/disk/VTDataList.h"
#include "sets/UnisynImport.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

namespace {

// The data sets the special layouts fill.
constexpr WORD kLayoutIds[] = {662, 659, 468, 470, 466, 557, 559, 657, 492,
                               787, 789, 785, 2054, 253, 270, 179, 1233};

struct Shape {
    bool bank;
    DWORD patches;
    DWORD stride;
    DWORD values;
    DWORD length;
    BYTE format;
    DWORD headerSize;
};

DataFile* Template(WORD id, const Shape& s)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::snprintf(synth.m_model, sizeof synth.m_model, "Set %d", id);
    synth.m_instrumentId = id;
    synth.m_keepsDefinedBits = s.bank ? 1 : 0;
    synth.m_patchCount = s.patches;
    synth.m_patchStride = s.stride;
    synth.m_paramCount = s.values;
    synth.m_dataLength = s.length;
    synth.m_storageFormat = s.format;
    synth.m_headerSize = s.headerSize;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    diskfuzz::SetUp("unisyn");
    StudioDoc.m_services = diskfuzz::Basics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    size_t rows = 0;
    const unisynFormat* table = UnisynFormats(&rows);
    const unisynFormat& row = table[data[0] % rows];
    const Shape shape = {(data[1] & 1) != 0,
                         data[2] % 9u,
                         data[3],
                         data[4],
                         static_cast<DWORD>(data[5] | (data[6] & 0x0F) << 8),
                         static_cast<BYTE>(data[7] % 24),
                         static_cast<DWORD>((data[1] >> 1) & 0x0F)};

    VTDrvList instrument;
    std::snprintf(instrument.m_displayName, sizeof instrument.m_displayName, "%s", row.module);
    std::vector<WORD> ids(std::begin(kLayoutIds), std::end(kLayoutIds));
    for (WORD i = 0; i < row.count; ++i)
        if (row.items[i].id > 0 && row.items[i].id < 65536)
            ids.push_back(static_cast<WORD>(row.items[i].id));
    VTDrvList** tail = &instrument.m_drivers;
    for (WORD id : ids) {
        auto* driver = new VTDrvList;
        driver->m_pDataFile = Template(id, shape);
        *tail = driver;
        tail = &driver->m_next;
    }
    *StudioDoc.GetInstrDrvListAddr() = &instrument;

    std::vector<BYTE> file(row.code, row.code + std::strlen(row.code));
    file.resize(4, 0);
    file.insert(file.end(), data + 8, data + size);
    unisynImport import(nullptr, "");
    import.LoadBytes(file.data(), file.size());
    if (import.data.size() > size)
        abort();
    import.FindMatch();
    if (VTGrpDoc* set = import.TakeSet()) {
        for (VTDataList* entry : set->dataLists) {
            const Synth* synth = GetSynth(entry->m_pDataFile);
            if (entry->m_pDataFile->m_bodyLen != ((synth->m_dataLength + 1) & ~1u))
                abort();
        }
        delete set;
    }

    *StudioDoc.GetInstrDrvListAddr() = nullptr;
    for (VTDrvList* driver = instrument.m_drivers; driver != nullptr;) {
        VTDrvList* next = driver->m_next;
        FreeDataFile(driver->m_pDataFile);
        driver->m_pDataFile = nullptr;
        delete driver;
        driver = next;
    }
    instrument.m_drivers = nullptr;
    return 0;
}
