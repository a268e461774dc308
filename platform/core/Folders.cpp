// The special folders of the user and the machine, mapped onto the XDG base directories, and the
// install's resource folder.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/private/Folders.h"
#include "hostshim/Files.h"
#include "hostshim/Utf8.h"

namespace {

enum FolderId {
    kPreferences,
    kUserPreferences,
    kDocuments,
    kFonts,
    kApplications,
    kApplicationSupport,
    kApplicationSupportSystem,
    kFolderCount
};

// Each special folder once found; empty until then. Heap-held and never freed, so that calls
// made while the process exits (the profile manager's last write) still find it.
struct FolderCache {
    std::mutex mutex;
    std::string paths[kFolderCount];
};
FolderCache& g_folders()
{
    static FolderCache* cache = new FolderCache;
    return *cache;
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return WithoutTrailingSlashes(home);
    char buffer[4096];
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return WithoutTrailingSlashes(found->pw_dir);
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative values are invalid
// and ignored, as the XDG rules say), else the default under the home folder.
std::string XdgFolder(const char* variable, const char* defaultUnderHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return WithoutTrailingSlashes(value);
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + defaultUnderHome;
}

// base + sub, created with its parents when missing; empty when base is unknown or the folder
// cannot be made.
std::string Made(const std::string& base, const char* sub)
{
    if (base.empty())
        return {};
    const std::string folder = base + sub;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) ? folder : std::string();
}

std::string FindFolder(FolderId id)
{
    switch (id) {
    case kPreferences:
        return "/etc/xdg/Tonevault";
    case kUserPreferences:
        return Made(XdgFolder("XDG_CONFIG_HOME", "/.config"), "/Tonevault");
    case kDocuments:
        return Made(HomeFolder(), "/Documents");
    case kFonts:
        return Made(XdgFolder("XDG_DATA_HOME", "/.local/share"), "/fonts");
    case kApplications:
        return "/usr/share/applications";
    case kApplicationSupport:
        return Made(XdgFolder("XDG_DATA_HOME", "/.local/share"), "/Tonevault");
    case kApplicationSupportSystem:
        return HsResourceFolder();
    case kFolderCount:
        break;
    }
    return {};
}

int CopyFolder(FolderId id, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    std::string path;
    {
        FolderCache& cache = g_folders();
        std::lock_guard<std::mutex> hold(cache.mutex);
        if (cache.paths[id].empty())
            cache.paths[id] = FindFolder(id);
        path = cache.paths[id];
    }
    return static_cast<int>(HsCopyCut(buffer, static_cast<size_t>(size), path));
}

}  // namespace

std::string HsExecutableFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string executable(path, static_cast<size_t>(length));
    const size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return {};
    return executable.substr(0, slash);
}

std::string HsResourceFolder()
{
    const std::string folder = HsExecutableFolder();
    if (folder.empty())
        return {};
    // The build tree mirrors the install (bin/, lib/, share/tonevault/), so the same rule finds
    // the resources of an installed program and of one run from the build tree.
    const size_t slash = folder.rfind('/');
    return folder.substr(0, slash == std::string::npos ? 0 : slash) + "/share/tonevault";
}

int GetPreferencesPath(char* buffer, int size) { return CopyFolder(kPreferences, buffer, size); }
int GetUserPreferencesPath(char* buffer, int size)
{
    return CopyFolder(kUserPreferences, buffer, size);
}
int GetDocumentsPath(char* buffer, int size) { return CopyFolder(kDocuments, buffer, size); }
int GetFontsPath(char* buffer, int size) { return CopyFolder(kFonts, buffer, size); }
int GetApplicationsPath(char* buffer, int size) { return CopyFolder(kApplications, buffer, size); }
int GetApplicationSupportPath(char* buffer, int size)
{
    return CopyFolder(kApplicationSupport, buffer, size);
}
int GetApplicationSupportPathSystem(char* buffer, int size)
{
    return CopyFolder(kApplicationSupportSystem, buffer, size);
}
