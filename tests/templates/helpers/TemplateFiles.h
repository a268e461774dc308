// Template files made by hand for the loader's tests: chunks, a checked global record, records
// of a control type that loads its base record, and a template that records its workers.
#pragma once

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "templates/VTTemplate.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace tvtest {

using Bytes = std::vector<unsigned char>;

inline void PutLong(Bytes& b, unsigned v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<unsigned char>(v >> s));
}
inline void PutWord(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}
inline void PutChunk(Bytes& b, const char* id, const Bytes& body, long length = -1)
{
    b.insert(b.end(), id, id + 4);
    PutLong(b, length < 0 ? static_cast<unsigned>(body.size()) : static_cast<unsigned>(length));
    b.insert(b.end(), body.begin(), body.end());
}

// A checked version-4 global record as stored, with the given key bytes.
inline Bytes Global(unsigned char textKey = 0, unsigned char macroKey = 0, unsigned char controlKey = 0)
{
    VTWndo w;
    w.m_random = 0;
    w.m_keys[0] = textKey;
    w.m_keys[1] = macroKey;
    w.m_keys[2] = controlKey;
    w.FlipThis();
    w.setCSum();  // the sum does not depend on byte order
    return Bytes(w.Bytes(), w.Bytes() + kWndoSize);
}

// The record of a control of the test type: "NUMB", its length, its "CTRL" chunk and a binding
// of that VST id (0xFFFF: none).
inline Bytes ControlRecord(int id, int layer = 1, int vstId = 0xFFFF)
{
    Synth synth = {};
    DataFile file = {};
    file.m_pShdr = &synth;
    VTBasics basics;
    VTCallback cb(nullptr, nullptr, nullptr, &file, &basics);
    tvtest::TestControl control(cb, 1);
    control.m_id = static_cast<WORD>(id);
    control.m_layer = static_cast<WORD>(layer);
    control.m_left = static_cast<short>(id);
    control.Block().m_vstId = static_cast<WORD>(vstId);
    Bytes record(control.QuickSaveSize(&control.Block(), 0));
    control.QuickSave(record.data(), static_cast<unsigned>(record.size()), "NUMB",
                      &control.Block(), nullptr, 0);
    return record;
}

// A control of the test type: loads its base record from a "NUMB" record.
class LoadedControl : public tvtest::TestControl {
public:
    explicit LoadedControl(VTCallback& cb) : TestControl(cb, 1) {}
    void Load(unsigned char* buffer, unsigned size) override
    {
        QuickLoad(buffer, size, "NUMB", &Block(), nullptr, 0);
    }
    void MainThreadDiskLoadInit() override { ++initialised; }
    int initialised = 0;
};

inline VTControl* MakeLoaded(VTCallback& cb) { return new LoadedControl(cb); }

inline Bytes Template(const std::vector<Bytes>& records, const Bytes& before = {})
{
    Bytes file = {'V', 'T', 'T', 'M'};
    PutChunk(file, "GLBL", Global());
    file.insert(file.end(), before.begin(), before.end());
    file.insert(file.end(), {'C', 'T', 'L', 'S'});
    PutLong(file, static_cast<unsigned>(records.size()));
    for (const Bytes& r : records)
        file.insert(file.end(), r.begin(), r.end());
    return file;
}

inline std::vector<Bytes> Records(int count)
{
    std::vector<Bytes> records;
    for (int i = 0; i < count; ++i)
        records.push_back(ControlRecord(20 + i));
    return records;
}

// Records the batches its workers are started for; the batches listed in `fail` never start.
class ProbedTemplate : public VTTemplate {
public:
    std::vector<unsigned> batches;
    std::vector<unsigned> fail;
    std::mutex lock;

protected:
    CWinThread* BeginWorker(ControlProcessingThreadData* data) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            for (unsigned first : fail) {
                if (first == data->index)
                    return nullptr;
            }
            batches.push_back(data->count);
        }
        return VTTemplate::BeginWorker(data);
    }
};

// The Numeric tag makes a LoadedControl while a fixture exists.
class TemplateLoaderTest : public tvtest::ControlFixture {
protected:
    TemplateLoaderTest()
    {
        numeric = GetInfo_Numeric();
        saved = numeric->m_factory;
        numeric->m_factory = MakeLoaded;
    }
    ~TemplateLoaderTest() override { numeric->m_factory = saved; }

    bool Load(VTTemplate& t, Bytes file)
    {
        return t.LoadTemplateBuffer(*callback, file.data(), static_cast<unsigned>(file.size()),
                                    "", nullptr, false, nullptr, true);
    }
    static int Count(VTTemplate& t) { return t.m_controls.GetSize(); }

    ControlInfo* numeric;
    VTControl* (*saved)(VTCallback&);
};

}  // namespace tvtest
