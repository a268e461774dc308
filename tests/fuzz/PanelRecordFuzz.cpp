// Fuzzes the record of every control type the registry can make: the input read with the
// type's tag put in place, saved again, loaded from what was saved, and its value text taken.
// What loads must save, and load and save again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTControl.h"
#include "tests/fuzz/ControlFuzzSupport.h"

namespace {

VTCallback* g_callback = nullptr;

std::vector<unsigned char> Saved(VTControl& control)
{
    std::vector<unsigned char> bytes(control.SaveSize());
    control.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_callback = &tvfuzz::ControlFuzzCallback();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    tvfuzz::ForEachLoadedControl(*g_callback, data, size, [](ControlInfo& info, VTControl& control) {
        const std::vector<unsigned char> saved = Saved(control);
        std::unique_ptr<VTControl> again(info.m_factory(*g_callback));
        std::vector<unsigned char> copy = saved;
        again->Load(copy.data(), static_cast<unsigned>(copy.size()));
        if (Saved(*again) != saved)
            std::abort();
        char text[256];
        again->GetString(text, sizeof text);
    });
    return 0;
}
