// PanelSampleLists's handling of the device's catalogue replies, in the built library, hosted by
// a global editor of a set and waiting for a reply before each message. The first fuzz byte
// chooses the protocol (bit 0: the first); the rest are messages separated by F7, each the bytes
// after the header F0 42 30 00 01 5D and function 31, its sub-code first.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/VTDoc.h"
#include "editor/VTControlArray.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfo.h"
#include "tests/fuzz/ControlFuzzSupport.h"
#include "tests/support/panels/GlobalEditorCallback.h"

namespace {

struct FuzzSet : VTDoc {
    FuzzSet() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int, WPARAM, LPARAM) override { return 0; }
};

class FuzzCallback : public tvtest::GlobalEditorCallback {
public:
    explicit FuzzCallback(DataFile* file) : GlobalEditorCallback(file, nullptr) {}
    VTDoc* GetGrpDoc() override { return &set; }
    VTDoc* GetDoc() override { return &set; }
    VTControlArray* GetControls() override { return &array; }
    VTControl* GetControlEx(int, int) override { return nullptr; }
    FuzzSet set;
    VTControlArray array;
};

struct Host {
    Host()
    {
        tvfuzz::ControlFuzzCallback();
        synth.m_instrumentId = 9884;
        synth.m_patchCount = 1;
        file.m_pShdr = &synth;
        file.m_pBody = body;
        file.m_bodyLen = sizeof body;
        file.m_pXtra = &xtra;
        callback = std::make_unique<FuzzCallback>(&file);
        control = std::make_unique<VTControl>(*callback);
        access = std::make_unique<VTAccess>(control.get());
        void* library = dlopen(TV_SAMPLE_LISTS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            std::abort();
        auto factory = reinterpret_cast<GetCustomInterfaceFn>(dlsym(library, "GetCustomInterface"));
        for (int version : {3, 1}) {
            auto* lists = static_cast<PanelSampleLists*>(factory());
            lists->m_version = version;
            lists->m_pAccess = access.get();
            lists->Initialize();
            panels.emplace_back(lists);
        }
    }
    Synth synth = {};
    DFXtra xtra = {};
    unsigned char body[64] = {};
    DataFile file = {};
    std::unique_ptr<FuzzCallback> callback;
    std::unique_ptr<VTControl> control;
    std::unique_ptr<VTAccess> access;
    std::vector<std::unique_ptr<PanelSampleLists>> panels;  // the second and the first protocol
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    if (size == 0)
        return 0;
    PanelSampleLists* lists = host.panels[data[0] & 1].get();
    Nautilus::SampleInfo* catalogue = lists->GetSampleInfo();
    // An empty list of libraries first, so that the catalogue does not grow from input to input.
    const std::vector<unsigned char> empty = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, 0x00, 0, 0, 0, 0, 0, 0, 0,
                                              0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0,
                                              0,    0xF7};
    std::vector<unsigned char> message;
    const auto feed = [&](const std::vector<unsigned char>& m) {
        catalogue->m_waiting = 1;
        lists->SysXFlow(const_cast<unsigned char*>(m.data()), m.size(), 0);
    };
    feed(empty);
    for (size_t i = 1; i <= size; ++i) {
        if (i < size && data[i] != 0xF7) {
            message.push_back(data[i]);
            continue;
        }
        std::vector<unsigned char> m = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31};
        m.insert(m.end(), message.begin(), message.end());
        m.push_back(0xF7);
        feed(m);
        message.clear();
    }
    // What the editors ask of the catalogue.
    for (int selector : {30, 32, 34, 25})
        lists->Fn(selector, 0, 0, 0, 0);
    for (long value = 0; value < 8; ++value)
        for (int selector : {51, 52, 53, 54, 56, 57})
            lists->Fn(selector, value, 3, value & 1, 0);
    lists->Fn(31, 0, 1, 0, 0);
    lists->Fn(0, 0, 0, 0, 0);
    catalogue->RequestQueueRemoveAll();
    catalogue->m_requestQueue.RemoveAll();
    return 0;
}
