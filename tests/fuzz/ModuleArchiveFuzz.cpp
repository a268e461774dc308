// Fuzzes the module archive reader: the bytes are an archive. Every entry taken must lie within
// the archive and name a safe relative path; each entry's data is unpacked within a cap.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "studio/ModuleArchive.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "archive fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<klz::Entry> entries;
    std::string error;
    if (!klz::ReadDirectory(data, size, &entries, &error)) {
        Check(!error.empty(), "a refusal without a reason");
        return 0;
    }
    for (const klz::Entry& entry : entries) {
        Check(entry.offset <= size && entry.size <= size - entry.offset, "data outside");
        std::vector<std::string> parts;
        Check(klz::SplitEntryName(entry.name, &parts) && parts == entry.parts, "unsafe name");
        for (const std::string& part : parts)
            Check(part != ".." && part != "." && part.find('/') == std::string::npos,
                  "a part leaves the folder");
        std::string content;
        if (klz::InflateEntry(data + entry.offset, entry.size, 1 << 20, &content, &error))
            Check(content.size() <= (1u << 20), "over the cap");
    }
    return 0;
}
