// Fuzzes the control records: the "CMMN" record of a parameter block, the base record "CTRL"
// and the compact record, each read from the input as it stands and with its tag put in place.
#include <cstdint>
#include <cstring>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "editor/VTCallback.h"
#include "tests/fuzz/ControlFuzzSupport.h"

namespace {

class OneBlockControl : public VTControl {
public:
    explicit OneBlockControl(VTCallback& callback)
        : VTControl(callback), m_block(this, &callback)
    {
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int n) override { return n == 0 || n == -1 ? &m_block : nullptr; }
    VTCommon m_block;
};

VTCallback* g_callback = nullptr;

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
    // Each reader gets a buffer of exactly the input's size, so that a read past it is caught.
    for (const char* tag : {static_cast<const char*>(nullptr), "CMMN", "CTRL"}) {
        std::vector<unsigned char> bytes(data, data + size);
        if (tag && size >= 4)
            std::memcpy(bytes.data(), tag, 4);
        const unsigned length = static_cast<unsigned>(bytes.size());
        VTCommon block(nullptr, nullptr);
        block.Load(bytes.data(), length);
        std::vector<unsigned char> saved(block.SaveSize());
        block.Save(saved.data(), static_cast<unsigned>(saved.size()));
        OneBlockControl control(*g_callback);
        control.Load(bytes.data(), length);
        if (size >= 4) {
            char own[4];
            std::memcpy(own, bytes.data(), 4);
            unsigned char tail[64];
            control.QuickLoad(bytes.data(), length, own, &control.m_block, tail, sizeof tail);
        }
    }
    return 0;
}
