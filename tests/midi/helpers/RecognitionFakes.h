// Stand-ins for what SysEx recognition meets around it: a studio of instruments and drivers, a
// descriptor that records what it is offered, and windows that answer the destination protocol.
// Shared by the recognition tests and the recognition fuzzer (no test framework here).
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SysExMap.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "midi/Recognition.h"
#include "tests/platform/helpers/TestWnd.h"

namespace recogtest {

using Bytes = std::vector<BYTE>;

// A data file with a header of instrument id `type`, an extension and a BODY of `body` bytes.
inline DataFile* MakeDataFile(WORD type, DWORD body = 64)
{
    DataFile* file = AllocDataFile();
    Synth s;
    std::memset(&s, 0, sizeof s);
    s.m_instrumentId = type;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth), &s);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
    if (body != 0)
        AllocChunk(&file->m_pBody, &file->m_bodyLen, body);
    return file;
}

// Accepts the messages its test says and records every offer and copy.
class RecordingDescriptor : public SysXDescriptor {
public:
    explicit RecordingDescriptor(std::function<bool(const Bytes&)> accepts)
        : m_accepts(std::move(accepts))
    {
    }
    bool Validate(DataFile* file, const unsigned char* message, int length) override
    {
        Bytes bytes(message, message + length);
        m_offered.push_back(bytes);
        m_validatedWith.push_back(file);
        return m_accepts(bytes);
    }
    bool Copy(DataFile* file, const unsigned char* message, unsigned length) override
    {
        m_copied.emplace_back(message, message + length);
        m_copiedInto.push_back(file);
        return true;
    }
    bool LoadIni(int, int, const char*) override { return false; }
    bool ReadBin(const unsigned char*, int) override { return false; }
    void WriteBin(unsigned char*) override {}
    int GetSize() override { return 0; }

    std::function<bool(const Bytes&)> m_accepts;
    std::vector<Bytes> m_offered;
    std::vector<DataFile*> m_validatedWith;
    std::vector<Bytes> m_copied;
    std::vector<DataFile*> m_copiedInto;
};

// Messages of manufacturer id `id`: F0 id ... F7.
inline std::function<bool(const Bytes&)> MakerIs(BYTE id)
{
    return [id](const Bytes& m) { return m.size() >= 3 && m[0] == 0xF0 && m[1] == id; };
}

// A window whose run-time class name the test chooses; it notes each message record (0x8000)
// as it arrives, since the record lives only while it is sent.
class NamedWnd : public tvtest::TestWnd {
public:
    struct Record {
        int code;
        uintptr_t argument;  // m_args[0]
    };
    explicit NamedWnd(const char* name) : m_name(name) {}
    CRuntimeClass* GetRuntimeClass() override
    {
        m_class.m_lpszClassName = m_name;
        return &m_class;
    }
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER) {
            const auto* record = reinterpret_cast<const Message*>(lParam);
            m_records.push_back({record->m_code, reinterpret_cast<uintptr_t>(record->m_args[0])});
        }
        return TestWnd::MessageMap(message, wParam, lParam);
    }
    // The sub-codes of the records received, in order.
    std::vector<int> RecordCodes() const
    {
        std::vector<int> codes;
        for (const Record& r : m_records)
            codes.push_back(r.code);
        return codes;
    }
    const char* m_name;
    CRuntimeClass m_class{};
    std::vector<Record> m_records;
};

// A studio whose instruments and drivers the test builds; it owns the nodes, the templates,
// and every data file handed to its windows.
class FakeStudio : public VTInputStudio {
public:
    FakeStudio() { SetVTInputStudio(this); }
    ~FakeStudio() override
    {
        SetVTInputStudio(nullptr);
        for (DataFile* file : m_held)
            FreeDataFile(file);
        for (auto& node : m_nodes)
            if (node->m_pDataFile != nullptr)
                FreeDataFile(node->m_pDataFile);
    }
    FakeStudio(const FakeStudio&) = delete;
    FakeStudio& operator=(const FakeStudio&) = delete;

    VTDrvList* AddInstrument(const char* name)
    {
        VTDrvList* node = NewNode();
        std::strncpy(node->m_displayName, name, sizeof node->m_displayName - 1);
        VTDrvList** link = &m_first;
        while (*link != nullptr)
            link = &(*link)->m_next;
        *link = node;
        return node;
    }

    // A driver of data type `type`; the descriptor, when given, is its map's only one.
    VTDrvList* AddDriver(VTDrvList* instrument, WORD type, SysXDescriptor* descriptor)
    {
        VTDrvList* node = NewNode();
        node->m_pDataFile = MakeDataFile(type);
        if (descriptor != nullptr)
            node->m_sysexMap.m_descriptors.Add(descriptor);
        VTDrvList** link = &instrument->m_drivers;
        while (*link != nullptr)
            link = &(*link)->m_next;
        *link = node;
        return node;
    }

    // VTInputStudio
    VTDrvList* GetInstrDrvList() override { return m_first; }
    DWORD GetQuietUntil(int port) override
    {
        auto it = m_quiet.find(port);
        return it == m_quiet.end() ? 0 : it->second;
    }
    void ClearQuietUntil(int port) override
    {
        m_quiet.erase(port);
        m_cleared.push_back(port);
    }
    DataFile* DrvLoadMidi(int mode, VTDrvList* driver) override
    {
        Observe();
        m_loadModes.push_back(mode);
        if (!m_loadSucceeds)
            return nullptr;
        DataFile* file = AllocDataDup(driver->m_pDataFile);
        if (m_shapeLoaded)
            m_shapeLoaded(file);
        return file;
    }
    void CreateNewSetInArray(CPtrArray& components, VTDrvList* instrument) override
    {
        Observe();
        if (!m_setTypes.empty()) {
            for (WORD type : m_setTypes)
                components.Add(MakeDataFile(type));
            return;
        }
        for (VTDrvList* d = instrument->m_drivers; d != nullptr; d = d->m_next)
            if (d->m_setMember != 0)
                components.Add(AllocDataDup(d->m_pDataFile));
    }
    CWnd* OpenSetWindow(CWnd*) override
    {
        Observe();
        return m_setWindow;
    }
    CWnd* OpenBankWindow(DataFile* file, CWnd*) override { return Open(m_bankWindow, file); }
    CWnd* OpenPatchEditor(DataFile* file, CWnd*) override { return Open(m_patchWindow, file); }

    // The answers.
    bool m_loadSucceeds = true;
    std::function<void(DataFile*)> m_shapeLoaded;  // shapes each file DrvLoadMidi makes
    // The types of a new Set's components; empty: one per set-member driver.
    std::vector<WORD> m_setTypes;
    CWnd* m_setWindow = nullptr;
    CWnd* m_bankWindow = nullptr;
    CWnd* m_patchWindow = nullptr;
    std::map<int, DWORD> m_quiet;
    // What happened.
    std::vector<int> m_cleared;
    std::vector<int> m_loadModes;
    std::vector<DataFile*> m_held;  // files now held by the windows
    // The two placing preferences as the studio saw them while it was asked.
    VTBasics* m_watched = nullptr;
    std::vector<std::pair<int, int>> m_preferencesSeen;

private:
    VTDrvList* NewNode()
    {
        m_nodes.push_back(std::make_unique<VTDrvList>());
        return m_nodes.back().get();
    }
    CWnd* Open(CWnd* window, DataFile* file)
    {
        Observe();
        if (window != nullptr)
            m_held.push_back(file);
        else
            FreeDataFile(file);
        return window;
    }
    void Observe()
    {
        if (m_watched != nullptr)
            m_preferencesSeen.emplace_back(m_watched->MainAutoLoadTempElements(-1),
                                           m_watched->MainAutoDefinePatchesAndBanks(-1));
    }

    VTDrvList* m_first = nullptr;
    std::vector<std::unique_ptr<VTDrvList>> m_nodes;
};

// A Set window: takes (or refuses) the components of message 32974 into the studio's keeping.
class FakeSetWnd : public NamedWnd {
public:
    explicit FakeSetWnd(FakeStudio& studio) : NamedWnd("TVTGrp")
    {
        onMessage = [this, &studio](tvtest::TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message != WM_VT_SETADDDATAFILES)
                return 0;
            auto* components = reinterpret_cast<CPtrArray*>(lParam);
            m_offered = components->GetSize();
            if (!m_takes)
                return 0;
            for (int i = 0; i < components->GetSize(); ++i) {
                studio.m_held.push_back(static_cast<DataFile*>((*components)[i]));
                m_components.push_back(static_cast<DataFile*>((*components)[i]));
            }
            return 1;
        };
    }
    bool m_takes = true;
    int m_offered = -1;
    std::vector<DataFile*> m_components;
};

// The owner of the processor: answers the tracking count (33059) and, when a destination is
// set, the destination query (sub-code 148) for it.
class OwnerWnd : public tvtest::TestWnd {
public:
    OwnerWnd()
    {
        onMessage = [this](tvtest::TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message == WM_VT_GETMIDIINMODE)
                return m_tracking;
            if (message != WM_USER)
                return 0;
            auto* record = reinterpret_cast<Message*>(lParam);
            if (record->m_code != kMsgIsMidiXDestination)
                return 0;
            m_asked.emplace_back(static_cast<int>(reinterpret_cast<uintptr_t>(record->m_args[0])),
                                 static_cast<const char*>(record->m_args[1]));
            if (m_onAsked)
                m_onAsked();
            if (m_destination == nullptr)
                return 0;
            record->m_args[1] = m_destinationFile;
            record->m_args[2] = m_destination;
            return 1;
        };
    }
    int m_tracking = 0;
    CWnd* m_destination = nullptr;
    DataFile* m_destinationFile = nullptr;
    std::function<void()> m_onAsked;
    std::vector<std::pair<int, std::string>> m_asked;  // type and instrument name
};

}  // namespace recogtest
