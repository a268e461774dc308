// Fuzzes the template loader: the chunk walk, the global record, blocks, macros, text and the
// control records on the workers, with the Numeric tag loading a base control.
#include <cstdint>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Threads.h"
#include "templates/VTTemplate.h"

namespace {

int Silent(const HsAlert&, void*) { return 0; }

class BaseControl : public VTControl {
public:
    explicit BaseControl(VTCallback& callback) : VTControl(callback) {}
    void Load(unsigned char* buffer, unsigned size) override
    {
        QuickLoad(buffer, size, "NUMB", nullptr, nullptr, 0);
    }
};

VTControl* MakeBase(VTCallback& callback) { return new BaseControl(callback); }

Synth g_synth = {};
DataFile g_file = {};
VTCallback* g_callback = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMainThread();
    HsSetAlertHook(&Silent, nullptr);
    g_file.m_pShdr = &g_synth;
    g_file.m_shdrLen = sizeof g_synth;
    g_callback = new VTCallback(nullptr, nullptr, nullptr, &g_file, nullptr);
    GetInfo_Numeric()->m_factory = MakeBase;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // Exactly the input's size, so that a read past it is caught.
    std::vector<unsigned char> bytes(data, data + size);
    VTTemplate templ;
    templ.m_startTries = 1;
    templ.LoadTemplateBuffer(*g_callback, bytes.data(), static_cast<unsigned>(bytes.size()), "",
                             nullptr, false, nullptr, true);
    return 0;
}
