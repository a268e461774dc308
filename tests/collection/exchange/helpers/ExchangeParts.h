// Banks, services objects and file helpers for the tests of the exchange formats.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"

namespace extest {

// The settings the writers read, fixed for a test.
class TestBasics : public VTBasics {
public:
    // The answers come from public members, so a test can change a setting between two calls on
    // the same object.
    int MainProgramType(int) override { return programType; }
    int MainModalPatchNameFiles(int) override { return modal; }
    int MainCreateProToolsMidnamFiles(int) override { return 0; }
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    int MainGetInstrPath(char* buffer, int size) override
    {
        // snprintf cuts a path that is too long for the buffer and still ends it with a zero.
        std::snprintf(buffer, size_t(size), "%s", instrPath.c_str());
        return 1;
    }
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, size_t(size), "%s", dataPath.c_str());
        return 1;
    }
    int MainGetResourcePath(char* buffer, int size) override
    {
        std::snprintf(buffer, size_t(size), "%s", resourcePath.c_str());
        return 1;
    }

    int programType = 3;
    int modal = 0;
    std::vector<std::string> monitor;
    // A path that is not expected to exist, so a test that needs instrument files has to set its
    // own folder here.
    std::string instrPath = "/nonexistent";
    std::string dataPath = tvtest::TempHome();
    std::string resourcePath = "/nonexistent";
};

struct BankSpec {
    int patches = 4;
    DWORD stride = 16;
    // Stored as the patch change style, which decides whether the lists print select numbers.
    BYTE method = 1;
    // Signed, so that a test can give -1, as the Reaper test does for the LSB.
    signed char msb = 0;
    signed char lsb = 0;
    BYTE programsPerBank = 0;
    // The distance between the programs of neighbouring patches: at step 2, patch 63 is program
    // 126.
    BYTE step = 0;
    BYTE programOffset = 0;
    BYTE numberStyle = 0;
    const char* make = "Demo";
    const char* model = "Bank";
    const char* dataType = "Bank";
    const char* unitType = "";
    const char* instrument = "Demo Synth";
    BYTE kind = 2;  // data class: a bank
    bool rom = false;
    std::vector<std::string> names;  // "Patch i" for those not given
};

// Builds a complete bank in memory from the spec. The caller owns the result and ends it with
// FreeDataFile, unless it goes into a Chain.
inline DataFile* MakeBank(const BankSpec& spec)
{
    DataFile* file = AllocDataFile();
    // Starts as zeros, so header fields that the spec does not cover are 0.
    Synth synth{};
    std::snprintf(synth.m_make, sizeof synth.m_make, "%s", spec.make);
    std::snprintf(synth.m_model, sizeof synth.m_model, "%s", spec.model);
    // strncpy keeps a text exactly as long as the field whole, without an ending zero, where
    // snprintf above would drop its last character.
    std::strncpy(synth.m_dataType, spec.dataType, sizeof synth.m_dataType);
    std::strncpy(synth.m_unitType, spec.unitType, sizeof synth.m_unitType);
    synth.m_instrumentId = 700;
    synth.m_patchCount = DWORD(spec.patches);
    synth.m_patchStride = spec.stride;
    // The body is allocated from this product, so header and body agree: 4 patches of 16 bytes
    // give 64.
    synth.m_dataLength = spec.stride * DWORD(spec.patches);
    synth.m_namesInNamePart = 1;
    synth.m_patchChangeStyle = spec.method;
    synth.m_bankSelectMsb = spec.msb;
    synth.m_bankSelectLsb = spec.lsb;
    synth.m_programsPerBank = spec.programsPerBank;
    synth.m_programMultiplier = spec.step;
    synth.m_programOffset = spec.programOffset;
    synth.m_numberStyle = spec.numberStyle;
    synth.m_instrumentKind = spec.kind;
    synth.m_romData = spec.rom ? 1 : 0;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, synth.m_dataLength);
    std::memset(file->m_pBody, 0, file->m_bodyLen);
    // Each patch has a place of 33 bytes, 32 characters and a zero, so patch i's name starts at 33
    // * i.
    AllocChunk(&file->m_pName, &file->m_nameLen, DWORD(33 * spec.patches));
    std::memset(file->m_pName, 0, file->m_nameLen);
    for (int i = 0; i < spec.patches; ++i) {
        // The fallback goes by position: a name given as empty stays empty, and only patches past
        // the end of the list become "Patch i".
        const std::string name = size_t(i) < spec.names.size() ? spec.names[size_t(i)]
                                                               : "Patch " + std::to_string(i);
        // Copies at most 32 characters, so the 33rd byte stays the zero set by the memset and ends
        // even a full name.
        std::strncpy(file->m_pName + 33 * i, name.c_str(), 32);
    }
    DFXtra xtra{};
    std::snprintf(xtra.m_instrumentName, sizeof xtra.m_instrumentName, "%s", spec.instrument);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    return file;
}

// A chain of entries over the data files; the entries free themselves, not the files.
class Chain {
public:
    // Takes over the files as well as making the entries: a test must not free a file it has put
    // in a Chain.
    explicit Chain(std::vector<DataFile*> files) : m_files(std::move(files))
    {
        for (DataFile* file : m_files) {
            m_entries.push_back(new VTDataList);
            m_entries.back()->m_pDataFile = file;
            // Links the entry before the new one, so the chain keeps the order of the given files.
            if (m_entries.size() > 1)
                m_entries[m_entries.size() - 2]->m_pNext = m_entries.back();
        }
    }
    ~Chain()
    {
        for (VTDataList* entry : m_entries)
            delete entry;
        // The entries leave their files alone, so these are freed separately.
        for (DataFile* file : m_files)
            FreeDataFile(file);
    }
    // A copy would delete the same entries and files a second time.
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // Null for an empty chain.
    VTDataList* Head() { return m_entries.empty() ? nullptr : m_entries.front(); }

private:
    std::vector<DataFile*> m_files;
    std::vector<VTDataList*> m_entries;
};

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line counts even without a newline, while a newline at the very end adds no
        // empty line: "a\n\nb\n" gives "a", "" and "b".
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Answers every alert with the given button (IDYES, IDNO, IDOK) and counts them.
class AlertAnswer {
public:
    // The hook gets this object's address as its context, so the object must stay in place while
    // registered; that is why copying is off and the destructor unregisters.
    explicit AlertAnswer(int button) : m_button(button) { HsSetAlertHook(&Hook, this); }
    ~AlertAnswer() { HsSetAlertHook(nullptr, nullptr); }
    AlertAnswer(const AlertAnswer&) = delete;
    AlertAnswer& operator=(const AlertAnswer&) = delete;
    int count = 0;
    std::vector<std::string> texts;

private:
    static int Hook(const HsAlert& alert, void* context)
    {
        auto* self = static_cast<AlertAnswer*>(context);
        ++self->count;
        // Caption and text are joined with a bar, so a test can check both in one string.
        self->texts.emplace_back(std::string(alert.caption) + "|" + alert.text);
        // Buttons of a Yes/No alert: Yes first.
        return self->m_button == IDNO && alert.buttonCount > 1 ? 1 : 0;
    }
    int m_button;
};

}  // namespace extest
