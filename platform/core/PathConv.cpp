// Path conversion and comparison, the layer's current folder, and the case-insensitive name match
// that lets the program's case-blind file names find their files on Linux.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "core/private/PathConv.h"
#include "hostshim/Files.h"
#include "hostshim/Utf8.h"

namespace {

// The current folder set by SetCurrentDirectory, already converted; empty when none is set.
// Heap-held and never freed, so that calls made while the process exits still find it.
struct CurrentFolder {
    std::mutex mutex;
    std::string path;
};
CurrentFolder& g_current()
{
    static CurrentFolder* folder = new CurrentFolder;
    return *folder;
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name but for letter case; the first in byte order
// when several do, so that the choice does not depend on the folder's listing order. Empty when
// there is none.
std::string FindOtherCase(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || best > entry->d_name))
            best = entry->d_name;
    }
    closedir(dir);
    return best;
}

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

}  // namespace

void Win2PosixPath(char* path, bool isDirectory)
{
    if (path == nullptr)
        return;
    // There is no classic Macintosh path form on Linux: a colon path ("a:b:c") becomes "a/b/c",
    // the same replacement as for a path that begins with a slash.
    const bool colonPath = path[0] == '/' || std::strchr(path, ':') != nullptr;
    for (char* p = path; *p != 0; ++p) {
        if (*p == '\\' || (colonPath && *p == ':'))
            *p = '/';
    }
    const size_t length = std::strlen(path);
    if (length >= 5 && strnicmp(path + length - 4, ".bmp", 4) == 0)
        std::memcpy(path + length - 4, ".png", 4);
}

void Win2MacPath(char* path, bool isDirectory) { Win2PosixPath(path, isDirectory); }

int macstricmp(const char* a, const char* b)
{
    return strnicmp(a, b, static_cast<unsigned long>(-1));
}

int macstricmp(char* a, char* b) { return strnicmp(a, b, static_cast<unsigned long>(-1)); }
int macstricmp(char* a, const char* b) { return strnicmp(a, b, static_cast<unsigned long>(-1)); }
int macstricmp(const char* a, char* b) { return strnicmp(a, b, static_cast<unsigned long>(-1)); }

int strnicmp(const char* a, const char* b, unsigned long count)
{
    if (count == 0)
        return 0;
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : a == nullptr ? -1 : 1;
    for (unsigned long i = 0; i < count; ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0)
            return Sign(ca - cb);
    }
    return 0;
}

unsigned char* ctop(char* text)
{
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    if (text == nullptr)
        return bytes;
    const size_t length = std::strlen(text);
    std::memmove(bytes + 1, bytes, length);
    bytes[0] = static_cast<unsigned char>(length % 256);
    return bytes;
}

char* ptoc(unsigned char* text)
{
    auto* chars = reinterpret_cast<char*>(text);
    if (text == nullptr)
        return chars;
    const size_t length = text[0];
    std::memmove(text, text + 1, length);
    text[length] = 0;
    return chars;
}

BOOL SetCurrentDirectory(const char* path)
{
    std::string converted = path != nullptr ? path : "";
    Win2PosixPath(converted.data(), true);
    CurrentFolder& current = g_current();
    std::lock_guard<std::mutex> hold(current.mutex);
    current.path = std::move(converted);
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD size, char* buffer)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::string path = HsCurrentFolder();
    if (path.empty()) {
        char working[4096];
        if (getcwd(working, sizeof working) != nullptr)
            path = working;
    }
    return static_cast<DWORD>(HsCopyCut(buffer, size, path));
}

std::string HsCurrentFolder()
{
    CurrentFolder& current = g_current();
    std::lock_guard<std::mutex> hold(current.mutex);
    return current.path;
}

std::string HsConvertPath(const char* path, bool isDirectory, bool bareNamesInCurrentFolder)
{
    if (path == nullptr)
        return {};
    std::string converted;
    if (bareNamesInCurrentFolder && std::strpbrk(path, "/:\\") == nullptr) {
        converted = HsCurrentFolder();
        if (!converted.empty())
            converted += '/';
    }
    converted += path;
    Win2PosixPath(converted.data(), isDirectory);
    return converted;
}

std::string HsMatchCase(const std::string& path)
{
    if (path.empty() || PathExists(path))
        return path;
    // Every folder above one that exists as written exists too: only the names below the
    // deepest such folder are looked for in another case. (A missing settings file is looked
    // for at every reading, and each folder asked for costs a call into the system.)
    size_t start = path[0] == '/' ? 1 : 0;
    for (size_t slash = path.find_last_of('/'); slash != std::string::npos && slash > 0;
         slash = path.find_last_of('/', slash - 1)) {
        if (PathExists(path.substr(0, slash))) {
            start = slash + 1;
            break;
        }
    }
    std::string matched = path.substr(0, start);
    bool missing = false;  // a component was not found: the rest is kept as given
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string name = path.substr(start, slash - start);
        if (!name.empty()) {
            std::string candidate = matched + name;
            if (!missing && !PathExists(candidate)) {
                const std::string other = FindOtherCase(matched, name);
                if (other.empty())
                    missing = true;
                else
                    candidate = matched + other;
            }
            matched = std::move(candidate);
            if (slash < path.size())
                matched += '/';
        }
        start = slash + 1;
    }
    return matched;
}
