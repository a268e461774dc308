// Fuzzes the records of the panel's own controls ("KNOB" and the others of its kind): the first
// byte chooses the tag, which is put in place over the rest. What loads must save, and load and
// save again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTControl.h"
#include "tests/fuzz/ControlFuzzSupport.h"

namespace {

VTCallback* g_callback = nullptr;
const char* const kTags[] = {"KNOB", "BTTN", "TEXT", "LEVL"};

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
    if (size < 1 || size > 1 << 20)
        return 0;
    const char* tag = kTags[data[0] % (sizeof kTags / sizeof kTags[0])];
    ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>(tag));
    // A buffer of exactly the record's size, so that a read past it is caught.
    std::vector<unsigned char> bytes(data + 1, data + size);
    if (bytes.size() >= 4)
        std::memcpy(bytes.data(), tag, 4);
    std::unique_ptr<VTControl> first(info->m_factory(*g_callback));
    first->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::vector<unsigned char> saved = Saved(*first);
    std::unique_ptr<VTControl> second(info->m_factory(*g_callback));
    second->Load(saved.data(), static_cast<unsigned>(saved.size()));
    if (Saved(*second) != saved)
        std::abort();
    return 0;
}
