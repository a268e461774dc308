// GeneratorFixture: a working editor document and source documents of plain one-byte controls
// over one instrument's INI, and a bank stand-in that keeps the patches the generators deliver.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "TempHome.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/VTEditDoc.h"

namespace tvtest {

constexpr int kDisplayId = 9;

// A control of one binding over one logical byte of the patch.
class ByteControl : public VTControl {
public:
    ByteControl(VTCallback& callback, int id, int offset, int min = 0, int max = 127)
        : VTControl(callback), m_block(std::make_unique<VTCommon>(this, &callback))
    {
        m_id = static_cast<WORD>(id);
        m_block->m_retrieveOffset = m_block->m_storeOffset = static_cast<DWORD>(offset);
        m_block->m_min = min;
        m_block->m_max = max;
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int n) override { return n == 0 || n == -1 ? m_block.get() : nullptr; }
    VTCommon& Block() { return *m_block; }

private:
    std::unique_ptr<VTCommon> m_block;
};

class FolderBasics : public tvtest::SendCountingBasics {
public:
    explicit FolderBasics(std::string folder) : root(std::move(folder)) {}
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", root.c_str()) > 0;
    }
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    std::string root;
    std::vector<std::string> monitor;
};

// A bank document stand-in that keeps what each delivered record carries.
class RecordingBank : public VTDoc {
public:
    RecordingBank() : VTDoc(new VTBasics, nullptr, nullptr) {}
    struct Patch {
        int number;
        BYTE flags;
        short link;
        std::vector<BYTE> bytes;  // the logical patch bytes
    };
    LRESULT SendMessage(int message, WPARAM, LPARAM lParam) override
    {
        auto* record = reinterpret_cast<Message*>(lParam);
        if (message != 0x8000 || !record || record->m_code != 35)
            return 0;
        auto* file = static_cast<DataFile*>(record->m_args[0]);
        patches.push_back({static_cast<int>(reinterpret_cast<intptr_t>(record->m_args[2])),
                           record->m_flags, file->m_linkPatch,
                           std::vector<BYTE>(file->m_pBody + kPatchHeader,
                                             file->m_pBody + file->m_bodyLen)});
        FreeDataFile(file);
        return 0;
    }
    std::vector<Patch> patches;
};

// A working document and `sources` source documents of one instrument whose INI holds `ini`;
// every document has the controls 9 (display, byte 0), 20 (byte 1) and 21 (byte 2), but
// document `without20` lacks control 20.
struct Generation {
    explicit Generation(const std::string& ini, int sources = 4, int displayMax = 7,
                        int without20 = -1)
    {
        const std::string root = tvtest::MakeTempDir("generator");
        std::filesystem::create_directories(root + "/Demo");
        tvtest::WriteFileBytes(root + "/Demo/Synth.ini", ini);
        for (int i = 0; i <= sources; ++i) {
            files.push_back(std::make_unique<tvtest::PatchFile>());
            SetDefn(files.back()->synth(), "Demo\\Synth.klt");
            docs.push_back(std::make_unique<VTEditDoc>(new FolderBasics(root), files.back()->file));
            Add(i, kDisplayId, 0, 0, displayMax);
            if (i != without20)
                Add(i, 20, 1);
            Add(i, 21, 2);
        }
    }
    ByteControl& Add(int doc, int id, int offset, int min = 0, int max = 127)
    {
        auto* control = new ByteControl(*docs[static_cast<size_t>(doc)]->Callback(), id, offset,
                                        min, max);
        docs[static_cast<size_t>(doc)]->m_controls.Add(control);
        return *control;
    }
    // The working document's services.
    FolderBasics& Basics() { return *static_cast<FolderBasics*>(Working().GetBasics()); }
    // Logical byte n of document d.
    BYTE& Byte(int d, int n) { return files[static_cast<size_t>(d)]->patch()[n]; }
    VTEditDoc& Working() { return *docs[0]; }
    VTEditDoc* Source(int n) { return docs[static_cast<size_t>(n)].get(); }

    std::vector<std::unique_ptr<tvtest::PatchFile>> files;
    std::vector<std::unique_ptr<VTEditDoc>> docs;
    RecordingBank bank;
};

inline void* Entry(intptr_t n) { return reinterpret_cast<void*>(n); }

// Mix with share 0: every listed value comes from the second source.
inline LRESULT RunMixFromB(Generation& g, int count)
{
    void* list[] = {&g.bank, g.Source(1), g.Source(2), Entry(0), Entry(count), Entry(0)};
    return g.Working().SendMessage(33224, 0, reinterpret_cast<LPARAM>(list));
}

}  // namespace tvtest
