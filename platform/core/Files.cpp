// The Win32-style file calls over POSIX descriptors, CFile, file and folder operations, type codes
// and dynamic libraries.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/private/Folders.h"
#include "core/private/Log.h"
#include "core/private/PathConv.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Utf8.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

HANDLE ToHandle(int descriptor)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor));
}

int ToDescriptor(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

// A handle of 0 means "no file", so a descriptor must never be 0 (it can be, when the process
// was started with its standard input closed): move it to a higher number.
int AwayFromZero(int descriptor)
{
    if (descriptor != 0)
        return descriptor;
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 1);
    close(descriptor);
    return moved;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

// The path of an existing item (or the twin of another letter case) for a file or folder
// operation; empty for a null path.
std::string ExistingPath(const char* path, bool isDirectory)
{
    return path == nullptr ? std::string() : HsMatchCase(HsConvertPath(path, isDirectory, false));
}

// The whole-tree operations refuse the file system's root, whatever the caller passed.
bool IsRoot(const std::string& path)
{
    return !path.empty() && path.find_first_not_of('/') == std::string::npos;
}

// Library names as instrument modules write them mapped to this platform's: ".dylib" → ".so"
// at the end, and a folder "MacOSXCocoa" → "Linux".
std::string LinuxLibraryPath(std::string path)
{
    static const std::string kDylib = ".dylib";
    if (path.size() >= kDylib.size() &&
        path.compare(path.size() - kDylib.size(), kDylib.size(), kDylib) == 0)
        path.replace(path.size() - kDylib.size(), kDylib.size(), ".so");
    static const std::string kMacFolder = "MacOSXCocoa";
    for (size_t at = path.find(kMacFolder); at != std::string::npos;
         at = path.find(kMacFolder, at + 1)) {
        const size_t after = at + kMacFolder.size();
        if ((at == 0 || path[at - 1] == '/') && after < path.size() && path[after] == '/')
            path.replace(at, kMacFolder.size(), "Linux");
    }
    return path;
}

}  // namespace

// --- File calls over descriptors ----------------------------------------------------------------

HANDLE CreateFile(const char* path, DWORD access, DWORD share, void* security, DWORD creation,
                  DWORD flags, HANDLE templateFile)
{
    if (path == nullptr)
        return nullptr;
    const std::string converted = HsConvertPath(path, false, true);
    const std::string target = HsMatchCase(converted);
    const bool create = (creation & 1) != 0;
    int descriptor;
    if (create) {
        // Write-only unless the caller asks for both: the callers that create a file and read
        // it back rely on read and write.
        const int mode = (access & 3) == 3 ? O_RDWR : O_WRONLY;
        descriptor = open(target.c_str(), mode | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else {
        const int mode = (access & 3) == 3 ? O_RDWR : (access & 3) == 1 ? O_WRONLY : O_RDONLY;
        descriptor = open(target.c_str(), mode | O_CLOEXEC);
    }
    if (descriptor >= 0)
        descriptor = AwayFromZero(descriptor);
    if (descriptor < 0) {
        // Callers probe for files that need not exist; they report what matters to them.
        HsTrace(create ? "CreateFile(ALWAYS) failed: %s" : "CreateFile(RD/WR) failed: %s",
                converted.c_str());
        return nullptr;
    }
    return ToHandle(descriptor);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped)
{
    ssize_t got;
    do
        got = read(ToDescriptor(file), buffer, count);
    while (got < 0 && errno == EINTR);
    if (done != nullptr)
        *done = got < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(got);
    return got >= 0;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped)
{
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD written = 0;
    while (written < count) {
        const ssize_t put = write(ToDescriptor(file), bytes + written, count - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (done != nullptr)
                *done = 0xFFFFFFFFu;
            return FALSE;
        }
        written += static_cast<DWORD>(put);
    }
    if (done != nullptr)
        *done = written;
    return TRUE;
}

BOOL CloseHandle(HANDLE file)
{
    // A null handle is "no file", never the standard input.
    if (ToDescriptor(file) > 0)
        close(ToDescriptor(file));
    return TRUE;
}

DWORD GetFileSize(HANDLE file, DWORD* high)
{
    const int descriptor = ToDescriptor(file);
    const off_t old = lseek(descriptor, 0, SEEK_CUR);
    const off_t end = lseek(descriptor, 0, SEEK_END);
    if (old >= 0)
        lseek(descriptor, old, SEEK_SET);
    const uint64_t size = end < 0 ? 0xFFFFFFFFu : static_cast<uint64_t>(end);
    if (high != nullptr)
        *high = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method)
{
    const int whence = method == 1 ? SEEK_CUR : method == 2 ? SEEK_END : SEEK_SET;
    return static_cast<DWORD>(lseek(ToDescriptor(file), distance, whence));
}

int OpenFile(const char* path, void* record, UINT mode)
{
    if (path == nullptr || (mode != 1 && mode != 2))
        return -1;
    return Exists(ExistingPath(path, false)) ? 0 : -1;
}

// --- CFile --------------------------------------------------------------------------------------

CFile::CFile() = default;
CFile::CFile(int descriptor) {}
CFile::CFile(const char* path, UINT mode) {}

CFile::~CFile() { Close(); }

BOOL CFile::Open(const char* path, UINT mode, CFileException* error)
{
    if (m_hFile != 0)
        return FALSE;
    const UINT access = mode & 0xF;
    const DWORD code = access == modeWrite ? 1 : access == modeReadWrite ? 3 : 2;
    const DWORD creation = (mode & modeCreate) != 0 ? 1 : 2;
    m_hFile = ToDescriptor(CreateFile(path, code, 0, nullptr, creation, 0, nullptr));
    return m_hFile != 0;
}

void CFile::Close()
{
    if (m_hFile != 0)
        close(m_hFile);
    m_hFile = 0;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (m_hFile == 0)
        return 0xFFFFFFFFu;
    DWORD done = 0;
    return ReadFile(ToHandle(m_hFile), buffer, count, &done, nullptr) ? done : 0;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (m_hFile != 0)
        WriteFile(ToHandle(m_hFile), buffer, count, nullptr, nullptr);
}

long CFile::GetLength()
{
    const long old = Seek(0, current);
    const long end = Seek(0, CFile::end);
    Seek(old, begin);
    return end;
}

long CFile::Seek(long offset, UINT from)
{
    if (m_hFile == 0)
        return -1;
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    return static_cast<long>(lseek(m_hFile, offset, whence));
}

long CFile::GetPosition()
{
    if (m_hFile == 0)
        return -1;
    return static_cast<long>(lseek(m_hFile, 0, SEEK_CUR));
}

// --- File and folder operations -----------------------------------------------------------------

BOOL MoveFile(const char* from, const char* to)
{
    const std::string source = ExistingPath(from, false);
    const std::string target = ExistingPath(to, false);
    if (!Exists(source) || target.empty() || Exists(target))
        return FALSE;
    std::error_code error;
    fs::rename(source, target, error);
    if (error == std::errc::cross_device_link) {
        // Another file system: copy, and remove the source only once the copy is complete.
        error.clear();
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 error);
        if (!error)
            fs::remove_all(source, error);
    }
    return !error;
}

BOOL CopyFile(const char* from, const char* to, BOOL failIfExists)
{
    const std::string source = ExistingPath(from, false);
    const std::string target = ExistingPath(to, false);
    if (!Exists(source) || target.empty() || Exists(target))
        return FALSE;
    std::error_code error;
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return !error;
}

BOOL DeleteFile(const char* path)
{
    const std::string item = ExistingPath(path, false);
    if (!Exists(item) || IsRoot(item))
        return FALSE;
    std::error_code error;
    fs::remove_all(item, error);
    return !error;
}

BOOL CreateDirectory(const char* path, void* security)
{
    if (path == nullptr)
        return FALSE;
    const std::string folder = ExistingPath(path, true);
    if (folder.empty())
        return FALSE;
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

BOOL RemoveDirectory(const char* path)
{
    if (path == nullptr)
        return FALSE;
    const std::string folder = ExistingPath(path, true);
    std::error_code error;
    if (IsRoot(folder) || !fs::is_directory(fs::symlink_status(folder, error)))
        return FALSE;
    fs::remove_all(folder, error);
    return !error;
}

void DirectoryCopy(const char* source, const char* folder, const char* name, void*)
{
    const std::string from = source != nullptr ? ExistingPath(source, true) : std::string();
    std::string to;
    if (folder != nullptr && name != nullptr)
        to = HsConvertPath((std::string(folder) + "/" + name).c_str(), true, false);
    std::error_code error;
    // As the file manager we stand in for, an existing destination is never merged into.
    bool copied = !from.empty() && !to.empty() && Exists(from) && !Exists(to);
    if (copied) {
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        copied = !error;
    }
    if (!copied) {
        HsLog("Tonevault internal error: in DirectoryCopy NSFileManager failed to copy the folder");
        HsLog("Source and destination folders:");
        HsLog("%s", from.c_str());
        HsLog("%s", to.c_str());
    }
}

DWORD MacFileType(const char* path)
{
    // Linux keeps no type codes; a file copied from a Mac by tools that keep them carries the
    // code in this extended attribute.
    unsigned char code[4];
    const std::string item = ExistingPath(path, false);
    if (!item.empty() && getxattr(item.c_str(), "user.mac.type", code, sizeof code) == 4)
        return static_cast<DWORD>(code[0]) << 24 | static_cast<DWORD>(code[1]) << 16 |
               static_cast<DWORD>(code[2]) << 8 | code[3];
    return 0x3F3F3F3Fu;  // "????"
}

// --- Libraries and modules ----------------------------------------------------------------------

HMODULE LoadLibrary(const char* path)
{
    if (path == nullptr)
        return nullptr;
    std::string library = HsConvertPath(path, false, false);
    library = LinuxLibraryPath(library);
    // A bare name is looked up in the loader's own search path; a path is a file to open.
    if (library.find('/') != std::string::npos)
        library = HsMatchCase(library);
    dlerror();
    // Local binding: a library's symbols never take the place of those of the program or of
    // other libraries, so two modules may define the same names.
    void* module = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        HsLog("Dylib open failure for: %s", library.c_str());
        if (const char* reason = dlerror())
            HsLog("Dylib error = %s", reason);
    }
    return module;
}

BOOL FreeLibrary(HMODULE module)
{
    if (module == nullptr)
        return FALSE;
    dlclose(module);
    return TRUE;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr || name == nullptr)
        return nullptr;
    dlerror();
    void* symbol = dlsym(module, name);
    if (symbol == nullptr) {
        if (const char* reason = dlerror()) {
            const std::string text = reason;  // the next loader call may overwrite it
            MessageBox(nullptr, text.c_str(), "Internal Error! Finding symbol...", 1);
        }
    }
    return symbol;
}

DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = 0;
    if (module == nullptr)
        return 0;
    std::string path = HsExecutableFolder() + "/";
    // A module handle points at the module's record, which begins with its registered name
    // (at most 256 bytes).
    const char* name = static_cast<const char*>(module);
    path.append(name, strnlen(name, 256));
    return static_cast<DWORD>(HsCopyCut(buffer, size, path));
}

int ExecuteScriptFile(const char* path)
{
    if (path == nullptr)
        return 1;
    // bash gets the path as one argument (after "--", so a name beginning with "-" is no
    // option) and no shell parses it, so quotes or semicolons in a path run nothing; the script
    // runs with the user's own rights.
    std::string script = HsConvertPath(path, false, false);
    char bash[] = "/bin/bash";
    char endOfOptions[] = "--";
    char* arguments[] = {bash, endOfOptions, script.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, bash, nullptr, nullptr, arguments, environ) != 0)
        return 1;
    // The caller does not wait; a detached thread collects the child's exit status so that no
    // zombie process is left.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

int FSSpecToPath(const void* fileSpec, char* path, int size)
{
    return MessageBox(nullptr, "FSSpecToPath should never be called", "Internal Error", MB_OK);
}
