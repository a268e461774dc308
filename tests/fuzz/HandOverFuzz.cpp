// Fuzzes the reader of the hand-over message: the bytes are what a later start sent over the
// socket. An accepted message holds only absolute UTF-8 paths within the limits, and building
// the message again from them gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostshim/HandOver.h"
#include "hostshim/Utf8.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "hand-over fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> paths;
    if (!HsParseHandOver(data, size, &paths))
        return 0;
    Check(paths.size() <= kHsHandOverMaxPaths, "path count");
    for (const std::string& path : paths) {
        Check(!path.empty() && path[0] == '/', "absolute");
        Check(path.size() <= kHsHandOverMaxPath, "length");
        Check(path.find('\0') == std::string::npos && HsIsUtf8(path), "UTF-8");
    }
    const std::string again = HsHandOverMessage(paths);
    Check(again.size() == size && std::memcmp(again.data(), data, size) == 0, "round trip");
    return 0;
}
