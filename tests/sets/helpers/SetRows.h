// Components for the set component control and views: each with the data name, type name and
// code, studio instrument and instance a row reads, in entries the test frees.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "tests/sets/helpers/SetComponents.h"

namespace setstest {

struct Row {
    const char* name = "Patch";
    const char* type = "Patch";  // the grouping key
    BYTE code = 1;               // component type code
    const char* instrument = "Lead";
    BYTE instance = 0;
    BYTE noAutoLayout = 0;
    WORD id = 1;
    BYTE icon = 0;
};

inline DataFile* MakeRowFile(const Row& r)
{
    Part part;
    part.id = r.id;
    part.instrument = r.instrument;
    DataFile* file = MakeComponent(part);
    Synth* s = GetSynth(file);
    std::memset(s->m_model, 0, sizeof s->m_model);
    std::strncpy(s->m_model, r.name, sizeof s->m_model);
    std::memset(s->m_dataType, 0, sizeof s->m_dataType);
    std::strncpy(s->m_dataType, r.type, 8);
    s->m_instrumentKind = r.code;
    s->m_setup293 = r.icon;
    reinterpret_cast<BYTE*>(s)[350] = r.noAutoLayout;
    if (DFXtra* x = GetXtra(file))
        x->m_instance = r.instance;
    return file;
}

// Entries that free their data files with them.
class Rows {
public:
    Rows() = default;
    explicit Rows(const std::vector<Row>& rows)
    {
        for (const Row& r : rows)
            Add(r);
    }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows()
    {
        for (auto& e : entries)
            FreeDataFile(e->m_pDataFile);
    }
    VTDataList* Add(const Row& r)
    {
        auto entry = std::make_unique<VTDataList>();
        entry->m_pDataFile = MakeRowFile(r);
        if (!entries.empty())
            entries.back()->m_pNext = entry.get();
        entries.push_back(std::move(entry));
        return entries.back().get();
    }
    VTDataList* First() const { return entries.empty() ? nullptr : entries.front().get(); }
    VTDataList* operator[](size_t i) const { return entries[i].get(); }

    std::vector<std::unique_ptr<VTDataList>> entries;
};

}  // namespace setstest
