// PanelSampleLists on the bench: the library loaded from its built file as control 8 of a
// recording global editor (9884, input port 2) in a set, beside a recording library as the hub
// (control 11). Macro runs are recorded with the request record they send (variables 100 to
// 119); the clock the library's timer sees is the test's; the data folder is the test's own.
// The device emulator answers the requests as the instrument's macros would send them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi/NautilusDevice.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"
#include "tests/support/TempHome.h"
#include "tests/support/panels/NautilusHost.h"

namespace tvtest {

class CatalogueBasics : public NautilusBasics {
public:
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", dataPath.c_str());
        return 1;
    }
    std::string dataPath;
};

// The set window: busy (message 33172) while `busy`.
struct BusySetWindow : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 33172)
            return busy ? 1 : 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    bool busy = false;
};

// A macro run with the request record it found in the variables.
struct CatalogueRequest {
    int macro;
    int w, x, y;
    Bytes record;
};

class CatalogueCallback : public NautilusCallback {
public:
    using NautilusCallback::NautilusCallback;
    VTDoc* GetDoc() override { return &document; }
    CWnd* GetSetWindow() override { return inSet ? &busyWindow : nullptr; }
    int MidiMacroWXYZ(unsigned char* macro, int w, int x, int y, int z) override
    {
        Bytes record;
        for (int i = 100; i < 120; ++i)
            record.push_back(static_cast<uint8_t>(vars[i]));
        requests.push_back({macro[4], w, x, y, record});
        return macroAnswer;
    }
    BusySetWindow busyWindow;
    std::vector<CatalogueRequest> requests;
    int macroAnswer = 0;
};

class SampleListsHost : public ::testing::Test {
public:
    static constexpr int kPort = 2;

    SampleListsHost()
    {
        synth.m_instrumentId = 9884;
        synth.m_portIn = kPort;
        synth.m_patchCount = 1;
        own.m_pShdr = &synth;
        own.m_pBody = data.data();
        own.m_bodyLen = static_cast<DWORD>(data.size());
        own.m_pXtra = &xtra;
        // The program runs as the single-instrument editor, which keeps no cache file.
        basics.programType = 5;
        basics.dataPath = MakeTempDir("data");
        basics.m_editMacros = macroTable;
        callback = std::make_unique<CatalogueCallback>(&own, &basics);
        hostControl = std::make_unique<TestControl>(*callback, 1);
        hostControl->m_id = 8;
        access = std::make_unique<VTAccess>(hostControl.get());
        hubControl = std::make_unique<LibraryControl>(*callback, 11, &hub);
        callback->controls[11] = hubControl.get();
        library.emplace(TV_SAMPLE_LISTS_LIBRARY);
    }
    ~SampleListsHost() override
    {
        panel.reset();
        library.reset();
    }

    // A new library object of the given version, initialised as the host does.
    PanelSampleLists* Start(int version = 3)
    {
        panel.reset(library->Make());
        auto* lists = static_cast<PanelSampleLists*>(panel.get());
        if (lists) {
            lists->m_version = version;
            lists->m_pAccess = access.get();
            lists->Initialize();
        }
        return lists;
    }
    // The cache file's path.
    std::string CacheFile() const { return basics.dataPath + "/Korg Nautilus/SampleInfo.bin"; }
    // The library unloaded and loaded again, as at the program's next start; the records of
    // requests and hub calls start anew.
    void Reload()
    {
        panel.reset();
        library.reset();
        callback->requests.clear();
        hub.calls.clear();
        library.emplace(TV_SAMPLE_LISTS_LIBRARY);
    }
    PanelSampleLists* Panel() const { return static_cast<PanelSampleLists*>(panel.get()); }
    Nautilus::SampleInfo* Catalogue() const { return Panel()->GetSampleInfo(); }
    Nautilus::SampleInfoV2* Catalogue2() const { return static_cast<Nautilus::SampleInfoV2*>(Catalogue()); }

    void Clock(unsigned long now) { panel->OnTimer(now); }
    void Feed(Bytes message, int port = kPort) { panel->SysXFlow(message.data(), message.size(), port); }
    long Fn(int selector, long a = 0, long b = 0, long c = 0, long d = 0) { return panel->Fn(selector, a, b, c, d); }
    // The hub's lock calls (selector 63), by their length.
    std::vector<long> Locks() const
    {
        std::vector<long> locks;
        for (const auto& [selector, a] : hub.calls)
            if (selector == 63)
                locks.push_back(a);
        return locks;
    }

    // The request a macro run sends, as the instrument's macros 38 and 39 build it.
    static Bytes RequestMessage(const CatalogueRequest& run)
    {
        Bytes m = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D};
        if (run.macro == 38) {
            m.insert(m.end(), {0x30, static_cast<uint8_t>(run.w & 0x7F), static_cast<uint8_t>(run.x & 0x7F),
                               static_cast<uint8_t>(run.y & 0x7F)});
        } else {
            m.push_back(0x32);
            for (uint8_t b : run.record)
                m.push_back(b & 0x7F);
        }
        m.push_back(0xF7);
        return m;
    }
    // Answers each request from the device's catalogue until none is left; the requests
    // answered, in order.
    std::vector<CatalogueRequest> Converse(int most = 1000)
    {
        std::vector<CatalogueRequest> answered;
        for (int i = 0; i < most && !callback->requests.empty(); ++i) {
            const CatalogueRequest run = callback->requests.front();
            callback->requests.erase(callback->requests.begin());
            answered.push_back(run);
            for (const Bytes& reply : device.Handle(RequestMessage(run)))
                Feed(reply);
        }
        return answered;
    }

    // Replies with the device's header, function 31 and the sub-code. The first protocol's:
    // bytes 8 and 9, then the data packed; the second's: the packed UUID (zeros without one),
    // four bytes, the data packed.
    static Bytes Reply1(int sub, int b8, int b9, const Bytes& plain)
    {
        Bytes m = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, static_cast<uint8_t>(sub), static_cast<uint8_t>(b8),
                   static_cast<uint8_t>(b9)};
        AppendPacked(m, plain);
        return m;
    }
    static Bytes Reply2(int sub, const std::array<uint8_t, 16>* uuid, const Bytes& plain)
    {
        Bytes m = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, static_cast<uint8_t>(sub)};
        unsigned char packed[19] = {};
        if (uuid)
            nautilus::Pack(uuid->data(), 16, packed);
        m.insert(m.end(), packed, packed + 19);
        m.insert(m.end(), 4, 0);
        AppendPacked(m, plain);
        return m;
    }
    static void AppendPacked(Bytes& m, const Bytes& plain)
    {
        Bytes packed(nautilus::PackedLength(plain.size()));
        nautilus::Pack(plain.data(), plain.size(), packed.data());
        m.insert(m.end(), packed.begin(), packed.end());
        m.push_back(0xF7);
    }
    // Feeds each reply while the catalogue waits for one, as after a request.
    void Answer(const std::vector<Bytes>& replies)
    {
        for (const Bytes& reply : replies) {
            Catalogue()->m_waiting = 1;
            Feed(reply);
        }
    }
    static Bytes Join(const std::vector<Bytes>& parts)
    {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // The second protocol's installed-library list and one bank's samples.
    static Bytes Installed(const std::vector<Bytes>& entries) { return Reply2(0, nullptr, Join(entries)); }
    static Bytes BankInfo(int kind, const std::array<uint8_t, 16>& uuid, const std::vector<Bytes>& samples)
    {
        return Reply2(kind, &uuid, Join(samples));
    }
    bool Monitored(const std::string& line) const
    {
        return std::find(basics.monitor.begin(), basics.monitor.end(), line) != basics.monitor.end();
    }
    // A 177-byte installed-library entry and a 27-byte sample entry.
    static Bytes LibraryEntry(const std::array<uint8_t, 16>& uuid, int type, const std::string& shortName,
                              const std::string& longName)
    {
        Bytes e(uuid.begin(), uuid.end());
        e.push_back(static_cast<uint8_t>(type));
        for (const std::string* name : {&shortName, &longName})
            for (size_t i = 0; i < 80; ++i)
                e.push_back(i < name->size() ? static_cast<uint8_t>((*name)[i]) : 0);
        return e;
    }
    static Bytes SampleEntry(int number, const std::string& name, int offset)
    {
        Bytes e = {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number & 0xFF)};
        for (size_t i = 0; i < 24; ++i)
            e.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : ' ');
        e.push_back(static_cast<uint8_t>(offset));
        return e;
    }

    Synth synth = {};
    std::vector<unsigned char> data = std::vector<unsigned char>(64);
    DataFile own = {};
    DFXtra xtra = {};
    unsigned char* macroTable[256] = {};
    CatalogueBasics basics;
    std::unique_ptr<CatalogueCallback> callback;
    std::unique_ptr<TestControl> hostControl;
    std::unique_ptr<VTAccess> access;
    RecordingLibrary hub;
    std::unique_ptr<LibraryControl> hubControl;
    std::optional<PanelLibrary> library;
    std::unique_ptr<VTCustomInterface> panel;
    NautilusDevice device;
};

}  // namespace tvtest
