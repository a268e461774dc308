// Fuzzes the Numeric control's "NUMB" record, read as it stands and with its tag put in place,
// then its texts in every style for values around its range and the input's own text typed in.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTNumericControl.h"
#include "tests/fuzz/ControlFuzzSupport.h"

namespace {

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
    for (bool tagged : {false, true}) {
        // A buffer of exactly the input's size, so that a read past it is caught.
        std::vector<unsigned char> bytes(data, data + size);
        if (tagged && size >= 4)
            std::memcpy(bytes.data(), "NUMB", 4);
        VTNumericControl numeric(*g_callback);
        numeric.Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        std::vector<unsigned char> saved(numeric.SaveSize());
        numeric.Save(saved.data(), static_cast<unsigned>(saved.size()));
        const int low = numeric.GetLowVal(nullptr);
        const int high = numeric.GetHighVal(nullptr);
        char text[256];
        char paint[80];
        for (int style = 0; style < 50; ++style) {
            numeric.m_numStyle = static_cast<BYTE>(style);
            for (int v : {low, high, 0, static_cast<int>(int64_t(low) - 1),
                          static_cast<int>(int64_t(high) + 1), INT32_MIN, INT32_MAX}) {
                numeric.NumericGetString(text, v);
                numeric.NumericGetString(paint, v, sizeof paint);
            }
        }
        const char* chars = reinterpret_cast<const char*>(data);
        const std::string typed(chars, strnlen(chars, std::min<size_t>(size, 64)));
        for (int style : {0, 1, 2, 3, 12, 14, 19, 22, 27, 33, 41, 42, 43, 44, 47}) {
            numeric.m_numStyle = static_cast<BYTE>(style);
            numeric.SetText(typed.c_str());
        }
    }
    return 0;
}
