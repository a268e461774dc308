// A program editor library's device input (PanelEXi, or PanelHD1 where its path is given), the
// built library in a program editor of a set whose patch is the EXi dump's length, the HD-1
// dump's, shorter or longer (the first fuzz byte chooses), with controls that answer parameter
// changes and zone identifiers. The second byte chooses the way in: SysEx (the rest follows the
// device header, an F7 closes it) or short messages of three bytes each.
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
#include "tests/fuzz/ControlFuzzSupport.h"

namespace {

#ifdef TV_PANEL_HD1_LIBRARY
const char* const kLibrary = TV_PANEL_HD1_LIBRARY;
#else
const char* const kLibrary = TV_PANEL_EXI_LIBRARY;
#endif

struct FuzzSet : VTDoc {
    FuzzSet() : VTDoc(nullptr, nullptr, nullptr) {}
    LRESULT SendMessage(int message, WPARAM, LPARAM) override
    {
        // The hub's mode control: program mode.
        if (message == 33131)
            return reinterpret_cast<LRESULT>(mode);
        return 0;
    }
    VTControl* mode = nullptr;
};

// A control with one parameter block whose value lives in the control.
struct FuzzControl : VTControl {
    FuzzControl(VTCallback& callback, int id, int layer, int y, int z) : VTControl(callback), block(this, &callback)
    {
        m_id = static_cast<WORD>(id);
        m_layer = static_cast<WORD>(layer);
        block.m_defaultY = y;
        block.m_defaultZ = z;
        block.m_min = -1048576;
        block.m_max = 1048575;
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int) override { return &block; }
    VTCommon block;
};

class FuzzCallback : public VTCallback {
public:
    explicit FuzzCallback(DataFile* file) : VTCallback(nullptr, nullptr, nullptr, file, nullptr), own(file) {}
    bool inGroup() override { return true; }
    VTDoc* GetGrpDoc() override { return &set; }
    Synth* GetInfo() override { return own->m_pShdr; }
    DataFile* GetDataFile() override { return own; }
    unsigned char* GetDataPtr() override { return own->m_pBody; }
    VTControlArray* GetControls() override { return &array; }
    VTControl* GetControl(int id) override
    {
        for (int i = 0; i < array.GetSize(); ++i)
            if (array.GetAt(i)->m_id == id)
                return array.GetAt(i);
        return nullptr;
    }
    int GetData(VTCommon* block) override { return values[block]; }
    void SetData(VTCommon* block, int value, bool) override { values[block] = value; }
    void SetDataOnly(VTCommon* block, int value, bool) override { values[block] = value; }
    int SendDataPort(unsigned char*, int) override { return 0; }
    int MidiMacroABuf(VTCommon*, int) override { return 0; }
    int MidiMacroTBuf(VTCommon*, int) override { return 0; }
    int MidiMacroWXYZ(unsigned char*, int, int, int, int) override { return 0; }
    int MidiMacroA(unsigned char*, int) override { return 0; }
    int GetByteForCustom(int offset) override
    {
        return offset >= 0 && static_cast<DWORD>(offset) < own->m_bodyLen ? own->m_pBody[offset] : 0;
    }
    void SetByteForCustom(int offset, int value) override
    {
        if (offset >= 0 && static_cast<DWORD>(offset) < own->m_bodyLen)
            own->m_pBody[offset] = static_cast<unsigned char>(value);
    }
    DataFile* own;
    FuzzSet set;
    VTControlArray array;
    std::map<VTCommon*, int> values;
};

struct Host {
    Host()
    {
        tvfuzz::ControlFuzzCallback();
        synth.m_instrumentId = 9902;
        synth.m_patchCount = 1;
        file.m_pShdr = &synth;
        file.m_pXtra = &xtra;
        callback = std::make_unique<FuzzCallback>(&file);
        mode = std::make_unique<FuzzControl>(*callback, 12, 1, 0, 0);
        callback->values[&mode->block] = 2;
        callback->set.mode = mode.get();
        // Controls at the addresses of page 29 and of the engines, on the layers the search treats
        // apart; the oscillator mode; zone 1's bank and sample of both oscillators; the bank
        // references.
        const int controls[][4] = {{50001, 40, 29, 2},  {50002, 1, 29, 2},     {50003, 70, 0x010203, 0x0405},
                                   {50004, 100, 29, 2}, {36180, 1, 0, 0},      {36326, 1, 0, 0},
                                   {40771, 1, 0, 0},    {10, 1, 0, 0},         {324, 16, 0x000C09, 0},
                                   {326, 16, 0, 0},     {912, 17, 0x000C0A, 0}, {914, 17, 0, 0},
                                   {597, 0, 0, 0}};
        for (const auto& c : controls) {
            owned.push_back(std::make_unique<FuzzControl>(*callback, c[0], c[1], c[2], c[3]));
            callback->array.Add(owned.back().get());
        }
        access = std::make_unique<VTAccess>(owned.front().get());
        library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            std::abort();
        factory = reinterpret_cast<GetCustomInterfaceFn>(dlsym(library, "GetCustomInterface"));
    }
    void Restart(size_t patchLength)
    {
        delete panel;
        patch.assign(patchLength, 0);
        file.m_pBody = patch.data();
        file.m_bodyLen = static_cast<DWORD>(patch.size());
        panel = factory();
        panel->m_pAccess = access.get();
    }
    GetCustomInterfaceFn factory = nullptr;
    std::vector<unsigned char> patch;
    Synth synth = {};
    DFXtra xtra = {};
    DataFile file = {};
    std::unique_ptr<FuzzCallback> callback;
    std::unique_ptr<FuzzControl> mode;
    std::vector<std::unique_ptr<FuzzControl>> owned;
    std::unique_ptr<VTAccess> access;
    void* library = nullptr;
    VTCustomInterface* panel = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    if (size < 2)
        return 0;
    const size_t lengths[4] = {5672, 4239, 100, 6000};
    host.Restart(lengths[data[0] & 3]);
    if (data[1] & 1) {
        for (size_t i = 2; i + 2 < size; i += 3)
            host.panel->MIDIFlow(static_cast<unsigned long>(data[i] | data[i + 1] << 8 | data[i + 2] << 16), 0);
    } else {
        std::vector<unsigned char> message = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D};
        message.insert(message.end(), data + 2, data + size);
        message.push_back(0xF7);
        host.panel->SysXFlow(message.data(), message.size(), 0);
    }
    host.panel->OnTimer(100000);
    return 0;
}
