// Fuzzes the snippet parser: the first byte is the block's value count, the rest the text. The
// values are always as many as the block holds, and what they are written as reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/VTBlockCopy.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "snippet fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int count = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<int> values = ParseSnippet(text.c_str(), count);
    Check(values.size() == static_cast<size_t>(count), "not one value per unit of the block");
    const CString written = FormatSnippet(values);
    Check(ParseSnippet(written, count) == values, "a written snippet reads back otherwise");
    return 0;
}
