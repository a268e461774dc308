// Finds resource files by name, in an extra folder first (tests, TONEVAULT_RESOURCES) and then
// in the install's resource folder, so tests never write into the build tree.
#include "core/private/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "core/private/Folders.h"

namespace {

// The extra folder searched first; empty for none.
std::string g_extraFolder;
// Tests that need a resource to be missing hide the install's folder.
bool g_extraOnly = false;
std::once_flag g_readEnvironment;

}  // namespace

void HsSetResourceFolderForTests(const std::string& folder, bool only)
{
    std::call_once(g_readEnvironment, [] {});
    g_extraFolder = folder;
    g_extraOnly = only && !folder.empty();
}

std::string HsFindResourceFile(const std::string& name)
{
    std::call_once(g_readEnvironment, [] {
        if (const char* folder = std::getenv("TONEVAULT_RESOURCES"))
            g_extraFolder = folder;
    });
    std::error_code error;
    for (const std::string& folder : {g_extraFolder, g_extraOnly ? std::string() : HsResourceFolder()}) {
        if (folder.empty())
            continue;
        const std::string path = folder + "/" + name;
        if (std::filesystem::is_regular_file(path, error))
            return path;
    }
    return {};
}
