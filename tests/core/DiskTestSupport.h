// Helpers of the disk-file tests: byte strings spelled out chunk by chunk, small data files, a
// services object with its folders, and files in the test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/VTDataList.h"
#include "tests/core/helpers/CoreFixtures.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace disktest {

// Bytes built in file order.
class DiskBytes {
public:
    DiskBytes& Id(const char* id)
    {
        m_bytes.append(id, 4);
        return *this;
    }
    DiskBytes& BE32(DWORD v)
    {
        for (int shift : {24, 16, 8, 0})
            m_bytes += static_cast<char>(v >> shift);
        return *this;
    }
    DiskBytes& LE32(DWORD v)
    {
        for (int shift : {0, 8, 16, 24})
            m_bytes += static_cast<char>(v >> shift);
        return *this;
    }
    DiskBytes& BE16(WORD v)
    {
        m_bytes += static_cast<char>(v >> 8);
        m_bytes += static_cast<char>(v);
        return *this;
    }
    DiskBytes& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    DiskBytes& Zeros(size_t n)
    {
        m_bytes.append(n, '\0');
        return *this;
    }
    // A big-endian chunk: id, length, bytes, and a pad byte after an odd length.
    DiskBytes& Chunk(const char* id, const std::string& body)
    {
        Id(id).BE32(static_cast<DWORD>(body.size())).Raw(body);
        if (body.size() & 1)
            m_bytes += '\0';
        return *this;
    }
    const std::string& str() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// A "FORM" of the given type around the chunks.
inline std::string Form(const char* type, const std::string& chunks, const char* id = "FORM")
{
    return DiskBytes().Id(id).BE32(static_cast<DWORD>(chunks.size() + 4)).Id(type).Raw(chunks).str();
}

// A "LIST" of the given type around the members.
inline std::string List(const char* type, const std::string& members)
{
    return DiskBytes().Id("LIST").BE32(static_cast<DWORD>(members.size() + 4)).Id(type).Raw(members).str();
}

// The bytes of a header written big-endian: zeros with the given 32-bit fields.
inline std::string SynthBytes(std::initializer_list<std::pair<int, DWORD>> fields32 = {})
{
    std::string s(sizeof(Synth), '\0');
    for (auto [at, v] : fields32) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (24 - 8 * i));
    }
    return s;
}

using coretest::FileDeleter;
using coretest::FilePtr;

inline FilePtr NewFile() { return FilePtr(AllocDataFile()); }

// A data file with a header of `count` patches of `stride` bytes (logical bytes too) and a BODY
// holding bytes 1, 2, 3, ... The header's byte 191 is set, so that reading changes nothing.
inline FilePtr MakePatchFile(DWORD count = 1, DWORD stride = 6, WORD id = 0x1234)
{
    FilePtr f = NewFile();
    AllocChunk(&f->m_pShdr, &f->m_shdrLen, sizeof(Synth));
    Synth* s = f->m_pShdr;
    std::strcpy(s->m_make, "Acme");
    std::strcpy(s->m_model, "Tone 1");
    s->m_patchCount = count;
    s->m_patchStride = stride;
    s->m_paramCount = stride;
    s->m_dataLength = count * stride;
    s->m_instrumentId = id;
    s->m_setup191 = 15;
    AllocChunk(&f->m_pBody, &f->m_bodyLen, count * stride);
    for (DWORD i = 0; i < f->m_bodyLen; ++i)
        f->m_pBody[i] = static_cast<BYTE>(i + 1);
    return f;
}

// A zero-filled part of n bytes that begins with text.
template <class T>
void SetPart(T** part, DWORD* length, DWORD n, const std::string& text)
{
    AllocChunk(part, length, n);
    std::memcpy(*part, text.data(), std::min<size_t>(text.size(), n));
}

inline std::string Part(const void* p, DWORD n)
{
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
}

// Frees every entry of a list read by the disk code, with its data file.
inline void FreeAll(VTDataList* list)
{
    while (list) {
        VTDataList* next = list->m_pNext;
        FreeDataFile(list->m_pDataFile);
        delete list;
        list = next;
    }
}

inline std::vector<VTDataList*> Entries(VTDataList* list)
{
    std::vector<VTDataList*> out;
    for (; list; list = list->m_pNext)
        out.push_back(list);
    return out;
}

// A list owning the given data files, in order.
inline VTDataList* MakeList(std::vector<DataFile*> files)
{
    VTDataList* head = nullptr;
    VTDataList** tail = &head;
    for (DataFile* f : files) {
        auto* e = new VTDataList;
        e->m_pDataFile = f;
        *tail = e;
        tail = &e->m_pNext;
    }
    return head;
}

// Each test: a folder of its own, a services object, the application's environment, and the
// message boxes answered and recorded.
class DiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = tvtest::MakeTempDir("disk");
        m_basics = std::make_unique<VTBasics>(nullptr);
        m_savedEnvironment = VTBasics::Environment;
        m_savedProgramType = VTBasics::ProgramType;
        VTBasics::Environment = 0;
        VTBasics::ProgramType = 0;
        std::snprintf(VTBasics::DataPath, sizeof VTBasics::DataPath, "%s/data", m_dir.c_str());
        m_basics->SetVTIni((m_dir + "/VT.ini").c_str());
    }
    void TearDown() override
    {
        VTBasics::Environment = m_savedEnvironment;
        VTBasics::ProgramType = m_savedProgramType;
        VTBasics::DataPath[0] = 0;
        DiskSuspendErrors = false;
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    std::string Read(const std::string& name) const { return tvtest::ReadFileBytes(Path(name)); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        tvtest::WriteFileBytes(Path(name), bytes);
    }
    const char* Dir() const { return m_dir.c_str(); }
    // The alerts whose text holds `text`.
    int Alerts(const std::string& text) { return m_alerts.CountShowing(text); }

    std::string m_dir;
    std::unique_ptr<VTBasics> m_basics;
    tvtest::AlertRecorder m_alerts;
    int m_savedEnvironment = 0;
    int m_savedProgramType = 0;
};

}  // namespace disktest
