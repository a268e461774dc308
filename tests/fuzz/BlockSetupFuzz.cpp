// Fuzzes the "Controls" list of a "Block Setup" file: the first two bytes are "Bytes in Block",
// the rest the list. However long the list or large the count, at most 200 numbers are read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/VTBlockSetupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int count = data[0] << 8 | data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    // One spare slot past the block's list, which must stay untouched.
    WORD ids[kBlockMaxControls + 1] = {};
    ids[kBlockMaxControls] = 0xBEEF;
    const int read = ParseBlockControls(text.c_str(), count, ids);
    if (read < 0 || read > count || read > kBlockMaxControls || ids[kBlockMaxControls] != 0xBEEF) {
        std::fprintf(stderr, "block setup fuzzer: %d numbers read for a count of %d\n", read, count);
        abort();
    }
    return 0;
}
