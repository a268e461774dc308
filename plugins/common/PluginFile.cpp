// The plug-in's own file, found by the address of its marker.
#include "plugins/common/PluginFile.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {
char g_ownFile[256] = {};
bool g_ownFileKnown = false;
}  // namespace

// The marker under a name local to this file: its address is this file's marker even where the
// compiler would fetch the exported name's address through a table the host's loads may fill.
extern "C" {
static void OwnMarker(const char* file) noexcept __attribute__((alias("TestForKLVTPluginBundle")));
}

extern "C" void TestForKLVTPluginBundle(const char* file)
{
    if (!g_ownFileKnown && file != nullptr) {
        std::snprintf(g_ownFile, sizeof g_ownFile, "%s", file);
        g_ownFileKnown = true;
    }
}

const char* FindOwnPluginFile()
{
    if (!g_ownFileKnown) {
        // The marker's address lies in this file's image, whichever plug-ins the host loaded;
        // the markers of other files are never called.
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&OwnMarker), &info) != 0 &&
            info.dli_fname != nullptr && info.dli_fname[0] != 0)
            TestForKLVTPluginBundle(info.dli_fname);
    }
    return g_ownFileKnown ? g_ownFile : nullptr;
}

int PluginNameFromPath(const char* path, char name[256])
{
    const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
    if (slash == nullptr) {
        name[0] = 0;
        return 0;
    }
    std::snprintf(name, 256, "%s", slash + 1);
    char* dot = std::strrchr(name, '.');
    if (dot == nullptr)
        return 0;
    *dot = 0;
    return 1;
}
