// PanelGlobal's handling of the device's messages, the built library in a set of small banks
// of every dump kind, with the name-request cycle running. The fuzz bytes follow the device
// header; an F7 closes the message. Hashes, hash lists and name replies are among them.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "core/DataFile.h"
#include "core/VTDoc.h"
#include "editor/VTControlArray.h"
#include "hostshim/Arrays.h"
#include "tests/fuzz/ControlFuzzSupport.h"
#include "tests/support/panels/NautilusBank.h"

namespace {

// Stands in for the group document: it owns the banks and answers two messages about them, while
// other messages get 0.
struct FuzzSet : VTDoc {
    FuzzSet() : VTDoc(nullptr, nullptr, nullptr)
    {
        // The first number of each row is also the map key, so it must stay unique: a repeated one
        // would replace the earlier bank.
        const int banks[][4] = {{9903, 2, 5675, 4900}, {9909, 1, 4242, 3700}, {9888, 1, 6459, 5600},
                                {9935, 1, 12493, 0},    {9937, 1, 43927, 0},    {9953, 2, 2546, 2200},
                                {9968, 2, 50, 30},      {10001, 2, 649, 560},   {10002, 2, 649, 560},
                                {10003, 1, 649, 560},   {9934, 1, 16, 0},       {9886, 2, 64, 40}};
        for (const auto& b : banks)
            files[b[0]] = std::make_unique<tvtest::NautilusBank>(b[0], b[1], b[2], b[3]);
    }
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == 33167) {
            // The caller's array receives pointers in ascending key order, 9886 first and 10003
            // last. The set keeps ownership, so the array must not outlive it.
            for (auto& [id, bank] : files)
                reinterpret_cast<CPtrArray*>(lParam)->Add(&bank->file);
            return 0;
        }
        if (message != 33165)
            return 0;
        auto it = files.find(static_cast<int>(wParam));
        // A key without a bank, such as 9904, gives 0; 9903 gives the address of that bank's file.
        return it == files.end() ? 0 : reinterpret_cast<LRESULT>(&it->second->file);
    }
    std::map<int, std::unique_ptr<tvtest::NautilusBank>> files;
};

// Connects the panel to the fuzz data: document queries reach the set, and file, header and body
// queries reach the global file. Control lookups find nothing, and values set or sent are dropped.
class FuzzCallback : public VTCallback {
public:
    FuzzCallback(DataFile* file) : VTCallback(nullptr, nullptr, nullptr, file, nullptr), own(file) {}
    bool inGroup() override { return true; }
    VTDoc* GetGrpDoc() override { return &set; }
    Synth* GetInfo() override { return own->m_pShdr; }
    DataFile* GetDataFile() override { return own; }
    unsigned char* GetDataPtr() override { return own->m_pBody; }
    VTControlArray* GetControls() override { return &array; }
    VTControl* GetControl(int) override { return nullptr; }
    VTControl* GetControlEx(int, int) override { return nullptr; }
    int GetData(VTCommon*) override { return 0; }
    void SetData(VTCommon*, int, bool) override {}
    void SetDataOnly(VTCommon*, int, bool) override {}
    int SendDataPort(unsigned char*, int) override { return 0; }
    int GetByteForCustom(int) override { return 0; }
    void SetByteForCustom(int, int) override {}
    DataFile* own;
    FuzzSet set;
    VTControlArray array;
};

struct Host {
    Host()
    {
        tvfuzz::ControlFuzzCallback();
        // Sized before its address goes into the file; a later resize could move the bytes and
        // leave m_pBody dangling. One patch with a stride of 28300 fills the body exactly.
        global.resize(28300);
        synth.m_instrumentId = 9884;
        synth.m_patchCount = 1;
        synth.m_patchStride = static_cast<DWORD>(global.size());
        file.m_pShdr = &synth;
        file.m_pBody = global.data();
        file.m_bodyLen = static_cast<DWORD>(global.size());
        file.m_pXtra = &xtra;
        // Each of these is built from the one before, and the members are declared in the same
        // order, so they are destroyed in reverse.
        callback = std::make_unique<FuzzCallback>(&file);
        control = std::make_unique<VTControl>(*callback);
        access = std::make_unique<VTAccess>(control.get());
        library = dlopen(TV_PANEL_GLOBAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            std::abort();
        factory = reinterpret_cast<GetCustomInterfaceFn>(dlsym(library, "GetCustomInterface"));
    }
    // A new hub whose name cycle has just begun.
    void Restart()
    {
        // On the first input this deletes a null pointer, which does nothing. Only the panel is
        // replaced; the global bytes, banks and control carry over between inputs.
        delete panel;
        panel = factory();
        panel->m_pAccess = access.get();
        panel->Fn(29, 0, 0, 0, 0);
    }
    GetCustomInterfaceFn factory = nullptr;
    std::vector<unsigned char> global;
    Synth synth = {};
    DFXtra xtra = {};
    DataFile file = {};
    std::unique_ptr<FuzzCallback> callback;
    std::unique_ptr<VTControl> control;
    std::unique_ptr<VTAccess> access;
    void* library = nullptr;
    VTCustomInterface* panel = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept, so the library is loaded once per process.
    static Host host;
    host.Restart();
    std::vector<unsigned char> message = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D};
    // The bytes go in unmasked, so status bytes, even an early F7, can occur inside. Input 01 02
    // makes a message of 6 + 2 + 1 = 9 bytes, and empty input one of 7.
    message.insert(message.end(), data, data + size);
    message.push_back(0xF7);
    host.panel->SysXFlow(message.data(), message.size(), 0);
    return 0;
}
