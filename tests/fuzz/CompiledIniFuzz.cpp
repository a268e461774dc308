// Fuzzes the compiled INI reader (".ini.bin"): string-list and table records.
#include <cstdint>
#include <vector>

#include "hostshim/Threads.h"
#include "templates/VTTemplate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    // Exactly the input's size, so that a read past it is caught; the magic put in place.
    std::vector<unsigned char> bytes = {'K', 'L', 'V', 'T', 'C', 'I', 'N', 'I'};
    bytes.insert(bytes.end(), data, data + size);
    VTTemplate templ;
    templ.ReadCompiledIniBuffer(bytes.data(), bytes.size());
    return 0;
}
