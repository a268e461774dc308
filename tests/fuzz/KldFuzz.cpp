// Fuzzes the editor-definition reader in both of its modes: records read in place in kept
// chunks, and records read one by one.
#include <cstdint>
#include <string>

#include "DiskFuzzSupport.h"
#include "core/disk/KldReader.h"

namespace {

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dir = diskfuzz::SetUp("kld");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    diskfuzz::WriteBytes(g_dir + "/in.bin", data, size);
    for (short whole : {0, 1}) {
        EdExtras extras;
        bool ok = DiskDriverRead(0, g_dir.c_str(), "in.bin", &extras, 0, 0, whole, 1);
        diskfuzz::Check(ok || extras.m_chunkCount == 0, "a failed read kept its chunks");
        FreeEdExtras(&extras);
    }
    return 0;
}
