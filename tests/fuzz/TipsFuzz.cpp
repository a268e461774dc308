// Fuzzes the text a tips file shows: it ends at the file's first zero byte, every line feed
// follows a carriage return, and nothing else changes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/VTTips.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "tips fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const std::string shown = TipsText(bytes, size);
    const size_t end = strnlen(bytes, size);
    Check(shown.find('\0') == std::string::npos, "a zero byte is shown");
    std::string back;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\n')
            Check(i > 0 && shown[i - 1] == '\r', "a line feed without a carriage return");
        // Taking out the carriage returns put in gives the file's text back: a put-in one
        // stands where the file has none.
        if (shown[i] == '\r' && (back.size() >= end || bytes[back.size()] != '\r'))
            continue;
        back += shown[i];
    }
    Check(back == std::string(bytes, end), "the text differs from the file's");
    return 0;
}
