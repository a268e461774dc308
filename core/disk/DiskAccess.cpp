// Opening, buffering, committing and closing the program's files, the disk error table and its
// reports, the saved folder, and the file type codes.
#include "core/disk/DiskAccess.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Wnd.h"

bool DiskSuspendErrors = false;
int DiskQuietErrors::s_depth = 0;

namespace {

constexpr const char* kErrorTexts[] = {
    "File not found.\n",                                  // 1
    "File read error.\n",                                 // 2
    "Please choose or drop a Tonevault SysEx File.\n",    // 3
    "Please choose or drop a Bank or Patch File.\n",      // 4
    "Directory not found.\n",                             // 5
    "Insufficient memory.\n",                             // 6
    "File write error.\n",                                // 7
    "File creation error.\n",                             // 8
    "Save cancelled.\n",                                  // 9
    "Please select a Driver file.\n",                     // 10
    nullptr,                                              // 11: none of its own
    "Please choose or drop a Set or Collection file!\n",  // 12
    "Invalid Data/Driver for this Editor.\n",             // 13
    "Please choose or drop a Library file.\n",            // 14
    "Please choose or drop a Desktop file.\n",            // 15
    "Please choose or drop another MIDI file.\n",         // 16
    "Unknown Error.\n",                                   // 17
};
static_assert(std::size(kErrorTexts) == kDiskUnknown);

struct TypeCode {
    const char* code;
    bool own;
};
constexpr TypeCode kTypeCodes[] = {
    {"KLDA", true}, {"KLDR", true}, {"KLDB", true}, {"KLTM", true},  {"KLCV", true},
    {"KLDL", true}, {"KLCF", true}, {"KLST", true}, {"KLLB", true},  {"KLDT", true},
    {"KLIN", true}, {"SYSX", false}, {"TEXT", false}, {"Midi", false}, {"PICT", false},
    {"KLHP", true}, {"KLZ ", true},
};
static_assert(std::size(kTypeCodes) == 17);

// Reads and writes go through a buffer of this size, so that the many small chunk headers of a
// library cost no system call each.
constexpr size_t kBufferSize = 64 * 1024;

// A file opened by DiskOpenWrite or DiskOpenRead. A file being written is a temporary file
// beside its target; the descriptor's position is always the end of what the buffer holds.
struct OpenDiskFile {
    int fd = -1;
    bool writing = false;
    std::unique_ptr<HsSafeFile> save;  // writing: the save fd belongs to
    bool failed = false;     // writing: a buffered write could not reach the disk
    std::vector<BYTE> buffer;
    size_t bufferLength = 0;
    long bufferStart = 0;  // reading: the file position of buffer[0]
    long position = 0;     // reading: the logical position, within the buffered window
    long size = 0;         // reading: the file's size when it was opened
    // Reading: the whole file in memory (no buffer then), read into a block group of its own
    // (`whole`) or else mapped, and the group its other parts are carved from.
    const BYTE* map = nullptr;
    BlockGroup* whole = nullptr;
    long keptUpTo = 0;  // the bytes before this were handed out as parts kept where they lie
    long passed = 0;  // the mapped bytes before this are given back (DiskPassedBytes)
    BlockGroup* group = nullptr;
    bool groupAsked = false;
};

std::mutex g_filesLock;
// The files opened here, by handle.
std::unordered_map<HANDLE, std::unique_ptr<OpenDiskFile>> g_files;
// The folder DiskDirectoryFix saved, made current again when an operation ends.
std::string g_savedDirectory;
// The id of the last form or list opened.
DWORD g_lastId = 0;

HANDLE ToHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

// Changed with every file registered or taken, so that a thread knows its last answer is stale.
std::atomic<uint64_t> g_filesGeneration{0};

// A reader asks for the same file before every chunk it reads: the last answer is kept.
thread_local HANDLE t_lastFile = nullptr;
thread_local OpenDiskFile* t_lastEntry = nullptr;
thread_local uint64_t t_lastGeneration = ~uint64_t{0};

[[gnu::noinline]] OpenDiskFile* FindAnew(HANDLE file)
{
    std::lock_guard<std::mutex> hold(g_filesLock);
    auto it = g_files.find(file);
    t_lastFile = file;
    t_lastEntry = it == g_files.end() ? nullptr : it->second.get();
    t_lastGeneration = g_filesGeneration.load(std::memory_order_relaxed);
    return t_lastEntry;
}

// Inline where it is the last answer, as it is for every chunk but a file's first.
inline OpenDiskFile* Find(HANDLE file)
{
    if (file == t_lastFile && g_filesGeneration.load(std::memory_order_acquire) == t_lastGeneration)
        return t_lastEntry;
    return FindAnew(file);
}

std::unique_ptr<OpenDiskFile> Take(HANDLE file)
{
    std::lock_guard<std::mutex> hold(g_filesLock);
    auto it = g_files.find(file);
    if (it == g_files.end())
        return nullptr;
    std::unique_ptr<OpenDiskFile> taken = std::move(it->second);
    g_files.erase(it);
    g_filesGeneration.fetch_add(1, std::memory_order_release);
    return taken;
}

void Register(std::unique_ptr<OpenDiskFile> entry)
{
    HANDLE handle = ToHandle(entry->fd);
    std::lock_guard<std::mutex> hold(g_filesLock);
    g_files[handle] = std::move(entry);
    g_filesGeneration.fetch_add(1, std::memory_order_release);
}

// Files up to this size are read whole into a block group of their own, whose memory stays for
// the next file when it is given back (a fresh mapping per file costs its pages' faults and table
// entries at every load, more than the read), and where the parts keep the bytes they were read
// as. A file held whole is held once, its parts mostly where they lie; a larger file is mapped and
// its parts copied.
constexpr long kReadWhole = 1L << 30;

bool WriteAllBytes(int fd, const BYTE* bytes, size_t count)
{
    while (count > 0) {
        ssize_t put = write(fd, bytes, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// Reads up to count bytes; the number read, or -1 on an error.
long ReadSome(int fd, BYTE* bytes, size_t count)
{
    size_t got = 0;
    while (got < count) {
        ssize_t n = read(fd, bytes + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}

bool Flush(OpenDiskFile& f)
{
    if (f.bufferLength > 0) {
        if (!f.failed && !WriteAllBytes(f.fd, f.buffer.data(), f.bufferLength))
            f.failed = true;
        f.bufferLength = 0;
    }
    return !f.failed;
}

// The path the descriptor is open on, resolved: the file a case-blind or linked name found.
std::string PathOfDescriptor(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return {};
    return std::string(path, static_cast<size_t>(n));
}

// The program-style name as the layer's CreateFile would take it, made absolute.
std::string ConvertedPath(const char* name)
{
    std::string path;
    if (std::strpbrk(name, "/:\\") == nullptr) {
        char current[4096];
        GetCurrentDirectory(sizeof current, current);
        path = current;
        if (!path.empty())
            path += '/';
    }
    path += name;
    Win2PosixPath(path.data(), false);
    if (path.empty() || path[0] != '/') {
        char working[4096];
        if (getcwd(working, sizeof working))
            path = std::string(working) + "/" + path;
    }
    return path;
}

// Opens an existing file or folder for reading as CreateFile finds it; null, without a log line,
// when there is none.
HANDLE OpenExisting(const char* name)
{
    std::string path = ConvertedPath(name);
    if (OpenFile(path.c_str(), nullptr, 1) != 0)
        return nullptr;
    return CreateFile(path.c_str(), 0, 0, nullptr, 0, 0, nullptr);
}

// Where a save of name must land: the existing file (found as the layer finds it, in any letter
// case), or a new name in the existing folder. Empty when there is no such folder or the name is
// a folder.
std::string SaveTarget(const char* name)
{
    if (HANDLE h = OpenExisting(name)) {
        int fd = static_cast<int>(reinterpret_cast<intptr_t>(h));
        std::string path;
        struct stat existing;
        if (fstat(fd, &existing) == 0 && S_ISREG(existing.st_mode))
            path = PathOfDescriptor(fd);
        CloseHandle(h);
        return path;
    }
    std::string path = ConvertedPath(name);
    size_t slash = path.rfind('/');
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    std::string base = path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..")
        return {};
    HANDLE h = OpenExisting(folder.c_str());
    if (!h)
        return {};
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(h));
    struct stat st;
    std::string resolved;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        resolved = PathOfDescriptor(fd);
    CloseHandle(h);
    if (resolved.empty())
        return {};
    return (resolved == "/" ? "" : resolved) + "/" + base;
}

// Ends a file being written: on success its bytes replace the target, otherwise the temporary
// file goes and the target stays as it was. False when the commit failed.
bool FinishWrite(OpenDiskFile& f, bool commit)
{
    if (commit && Flush(f))
        return f.save->Commit();
    f.save->Abort();
    return false;
}

// Closes a file of this layer or any other handle; false when a file being written could not
// be committed.
bool CloseAny(HANDLE file, bool commit)
{
    std::unique_ptr<OpenDiskFile> f = Take(file);
    if (!f) {
        CloseHandle(file);
        return true;
    }
    if (f->writing)
        return FinishWrite(*f, commit);
    if (f->whole != nullptr)
        EndBlockGroup(f->whole);
    else if (f->map != nullptr)
        munmap(const_cast<BYTE*>(f->map), static_cast<size_t>(f->size));
    EndBlockGroup(f->group);
    close(f->fd);
    return true;
}

const char* LooksLike()
{
    if (g_lastId == MakeId("FORM"))
        return "File looks like a Bank or Patch";
    if (g_lastId == MakeId("LIST"))
        return "File looks like a Set, Library, or Collection";
    return "File looks like an unknown type";
}

// A path as the user reads it: the program's backslash separators are slashes, as in the file
// the layer opened, and a name with a folder of its own stands alone.
std::string ShownPath(const char* directory, const char* name)
{
    std::string path = directory != nullptr ? directory : "";
    const std::string file = name != nullptr ? name : "";
    if (!file.empty() && (file[0] == '/' || file[0] == '\\'))
        path.clear();
    if (!path.empty() && !file.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    path += file;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void Report(int code, const char* directory, const char* name)
{
    if (DiskQuietErrors::Active())
        return;
    char text[256];
    if (code < 1)
        std::snprintf(text, sizeof text, "unknown error");
    else if (code == 10 || code == 12 || code == 14 || code == 15)
        std::snprintf(text, sizeof text, "%s!\n%s", LooksLike(), DiskErrorText(code));
    else
        std::snprintf(text, sizeof text, "%s", DiskErrorText(code));
    CWnd* parent = CWnd::FromHandlePermanent(GetMainWndHandle());
    std::string message;
    if (DiskSuspendErrors) {
        const std::string file = code == kDiskNoDirectory ? ShownPath(directory, nullptr)
                                                           : ShownPath(nullptr, name);
        message = "FILE ERROR\n" + file + "\n" + text + "\n";
        MessageBox(parent, message.c_str(), "Tonevault", 17);
        return;
    }
    message = "Attempting to access the file:\n    " + ShownPath(directory, name) +
              "\n\nCaused the following error:\n    " + text;
    MessageBox(parent, message.c_str(), "File Error", 1);
}

}  // namespace

const char* DiskErrorText(int code)
{
    if (code < 1)
        return "unknown error";
    if (code > kDiskUnknown || !kErrorTexts[code - 1])
        code = kDiskUnknown;
    return kErrorTexts[code - 1];
}

int DiskOpenWrite(const char* name, HANDLE* file, int typeIndex)
{
    *file = nullptr;
    if (!name || !*name)
        return kDiskCreateError;
    // The type code goes nowhere on this platform; files carry no type.
    DWORD type;
    bool own;
    GetMacFileTypeAndCreator(typeIndex, &type, &own);
    const std::string target = SaveTarget(name);
    if (target.empty())
        return kDiskCreateError;
    // The save keeps the old file's permissions and, where allowed, its owner.
    auto save = std::make_unique<HsSafeFile>();
    if (!save->Begin(target.c_str()))
        return kDiskCreateError;
    const int fd = save->Descriptor();
    auto entry = std::make_unique<OpenDiskFile>();
    entry->fd = fd;
    entry->writing = true;
    entry->save = std::move(save);
    entry->buffer.resize(kBufferSize);
    Register(std::move(entry));
    *file = ToHandle(fd);
    return kDiskOk;
}

bool DiskSaveWhole(const char* name, const void* data, size_t length, int)
{
    // Files carry no type code on this platform.
    const std::string target = name != nullptr && *name ? SaveTarget(name) : std::string();
    return !target.empty() && HsWriteFileSafely(target.c_str(), data, length);
}

int DiskWriteOpen(HANDLE* file, const char* directory, const char* name, int typeIndex)
{
    DiskDirectoryFix(directory, 1);
    return DiskOpenWrite(name, file, typeIndex);
}

namespace {

int OpenRead(const char* name, HANDLE* file, long readWholeUpTo)
{
    *file = nullptr;
    if (!name || !*name)
        return kDiskNotFound;
    HANDLE h = OpenExisting(name);
    if (!h)
        return kDiskNotFound;
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(h));
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        CloseHandle(h);
        return kDiskNotFound;
    }
    auto entry = std::make_unique<OpenDiskFile>();
    entry->fd = fd;
    entry->size = static_cast<long>(st.st_size);
    // In memory whole: each part is then copied once, from the file's bytes into its own memory.
    if (entry->size > 0 && entry->size <= readWholeUpTo) {
        const size_t size = static_cast<size_t>(entry->size);
        BlockGroup* group = NewBlockGroup(size);
        auto* bytes = reinterpret_cast<BYTE*>(GroupFill(group, size));
        const long got = bytes != nullptr ? ReadSome(fd, bytes, size) : -1;
        // A file cut short since it was looked at is what was read of it.
        if (got >= 0)
            entry->size = got;
        if (got > 0) {
            entry->whole = group;
            entry->map = bytes;
        } else {
            EndBlockGroup(group);
            if (lseek(fd, 0, SEEK_SET) != 0) {
                CloseHandle(h);
                return kDiskNotFound;
            }
        }
    }
    // Else mapped whole, its pages read in at once; failing that, read through the buffer.
    if (entry->map == nullptr && entry->size > 0) {
        void* map = mmap(nullptr, static_cast<size_t>(entry->size), PROT_READ,
                         MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map != MAP_FAILED)
            entry->map = static_cast<const BYTE*>(map);
    }
    if (entry->map == nullptr)
        entry->buffer.resize(kBufferSize);
    Register(std::move(entry));
    *file = h;
    return kDiskOk;
}

}  // namespace

int DiskOpenRead(const char* name, HANDLE* file, void*) { return OpenRead(name, file, kReadWhole); }

int DiskOpenReadPassing(const char* name, HANDLE* file)
{
    return OpenRead(name, file, kReadWhole);
}

void DiskClose(HANDLE file)
{
    if (file)
        CloseAny(file, true);
}

long DiskSeek(HANDLE file, long offset, int origin)
{
    OpenDiskFile* f = Find(file);
    if (!f) {
        DWORD at = SetFilePointer(file, static_cast<LONG>(offset), nullptr,
                                  static_cast<DWORD>(origin));
        return at == 0xFFFFFFFFu ? -1 : static_cast<long>(at);
    }
    if (f->writing) {
        if (!Flush(*f))
            return -1;
        int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
        off_t at = lseek(f->fd, offset, whence);
        return at < 0 ? -1 : static_cast<long>(at);
    }
    long target = offset;
    if (origin == 1) {
        target = f->position + offset;
    } else if (origin == 2 && f->map != nullptr) {
        target = f->size + offset;
    } else if (origin == 2) {
        struct stat st;
        if (fstat(f->fd, &st) != 0)
            return -1;
        target = static_cast<long>(st.st_size) + offset;
    }
    if (target < 0)
        return -1;
    if (f->map != nullptr) {
        f->position = target;
        return target;
    }
    if (target >= f->bufferStart && target <= f->bufferStart + static_cast<long>(f->bufferLength)) {
        f->position = target;
        return target;
    }
    if (lseek(f->fd, target, SEEK_SET) < 0)
        return -1;
    f->bufferStart = target;
    f->bufferLength = 0;
    f->position = target;
    return target;
}

long DiskFileLength(HANDLE file)
{
    OpenDiskFile* f = Find(file);
    // A file being read is measured once, when it is opened: the readers ask before every form.
    if (f && !f->writing)
        return f->size;
    int fd = f ? f->fd : static_cast<int>(reinterpret_cast<intptr_t>(file));
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    long size = static_cast<long>(st.st_size);
    if (f && f->writing) {
        off_t at = lseek(f->fd, 0, SEEK_CUR);
        if (at >= 0)
            size = std::max(size, static_cast<long>(at) + static_cast<long>(f->bufferLength));
    }
    return size;
}

std::string DiskResolvedPath(const char* path)
{
    if (!path || !*path)
        return {};
    HANDLE h = OpenExisting(path);
    if (!h)
        return {};
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(h));
    struct stat st;
    std::string resolved;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        resolved = PathOfDescriptor(fd);
    CloseHandle(h);
    return resolved;
}

int DiskDirectoryFix(const char* directory, int flag, const char*)
{
    if (flag) {
        char current[4096];
        GetCurrentDirectory(sizeof current, current);
        g_savedDirectory = current;
        // Without a folder only the save happens: a null would clear the layer's folder.
        if (directory)
            SetCurrentDirectory(directory);
    } else {
        SetCurrentDirectory(g_savedDirectory.c_str());
    }
    return 0;
}

std::string DiskSavedDirectory() { return g_savedDirectory; }

void DiskSetSavedDirectory(const std::string& directory) { g_savedDirectory = directory; }

int ReadTest(HANDLE file, void* buffer, DWORD count)
{
    if (count == 0)
        return 0;
    OpenDiskFile* f = Find(file);
    if (!f) {
        DWORD done = 0;
        return ReadFile(file, buffer, count, &done, nullptr) && done == count ? 0 : -1;
    }
    BYTE* out = static_cast<BYTE*>(buffer);
    if (f->writing) {
        // Reading back what is being written: the buffer goes to the file first.
        if (!Flush(*f))
            return -1;
        return ReadSome(f->fd, out, count) == static_cast<long>(count) ? 0 : -1;
    }
    if (f->map != nullptr) {
        if (f->position > f->size || static_cast<long>(count) > f->size - f->position)
            return -1;
        std::memcpy(out, f->map + f->position, count);
        f->position += static_cast<long>(count);
        return 0;
    }
    size_t wanted = count;
    long end = f->bufferStart + static_cast<long>(f->bufferLength);
    size_t ready = static_cast<size_t>(end - f->position);
    size_t first = std::min(ready, wanted);
    std::memcpy(out, f->buffer.data() + (f->position - f->bufferStart), first);
    f->position += static_cast<long>(first);
    out += first;
    wanted -= first;
    if (wanted == 0)
        return 0;
    // The buffer is used up; the descriptor stands at its end, which is the position.
    f->bufferStart = f->position;
    f->bufferLength = 0;
    if (wanted >= kBufferSize) {
        long got = ReadSome(f->fd, out, wanted);
        if (got < 0)
            return -1;
        f->position += got;
        f->bufferStart = f->position;
        return static_cast<size_t>(got) == wanted ? 0 : -1;
    }
    long got = ReadSome(f->fd, f->buffer.data(), kBufferSize);
    if (got < 0)
        return -1;
    f->bufferLength = static_cast<size_t>(got);
    size_t take = std::min(wanted, f->bufferLength);
    std::memcpy(out, f->buffer.data(), take);
    f->position += static_cast<long>(take);
    return take == wanted ? 0 : -1;
}

void DiskPassedBytes(HANDLE file)
{
    // Given back in steps of this many bytes at least: each step is one system call.
    constexpr long kStep = 8L << 20;
    OpenDiskFile* f = Find(file);
    if (f == nullptr || f->writing || f->map == nullptr || f->whole != nullptr ||
        f->position - f->passed < kStep)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const long upTo = std::min(f->position, f->size) / page * page;
    if (upTo > f->passed && madvise(const_cast<BYTE*>(f->map) + f->passed, static_cast<size_t>(upTo - f->passed),
                                    MADV_DONTNEED) == 0)
        f->passed = upTo;
}

bool DiskMappedBytes(HANDLE file, DiskMappedRead* read)
{
    OpenDiskFile* f = Find(file);
    if (f == nullptr || f->writing || f->map == nullptr)
        return false;
    *read = {f->map, f->size, &f->position, f->whole, &f->keptUpTo};
    return true;
}

int DiskReadFileAt(HANDLE file, long at, void* out, DWORD count)
{
    OpenDiskFile* f = Find(file);
    if (f == nullptr || f->writing || at < 0)
        return -1;
    auto* bytes = static_cast<BYTE*>(out);
    for (DWORD got = 0; got < count;) {
        const ssize_t n = pread(f->fd, bytes + got, count - got, static_cast<off_t>(at) + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        got += static_cast<DWORD>(n);
    }
    return 0;
}

BlockGroup* DiskPartGroup(HANDLE file, BlockGroup* (*make)(const BYTE* bytes, long size, bool kept))
{
    OpenDiskFile* f = Find(file);
    if (f == nullptr || f->writing)
        return nullptr;
    if (!f->groupAsked) {
        f->groupAsked = true;
        if (f->map != nullptr && make != nullptr)
            f->group = make(f->map, f->size, f->whole != nullptr);
    }
    return f->group;
}

int WriteTest(HANDLE file, const void* buffer, DWORD count)
{
    if (count == 0)
        return 0;
    OpenDiskFile* f = Find(file);
    if (!f || !f->writing) {
        DWORD done = 0;
        return WriteFile(file, buffer, count, &done, nullptr) && done == count ? 0 : -1;
    }
    if (f->failed)
        return -1;
    const BYTE* bytes = static_cast<const BYTE*>(buffer);
    if (f->bufferLength + count > kBufferSize && !Flush(*f))
        return -1;
    if (count >= kBufferSize) {
        if (!WriteAllBytes(f->fd, bytes, count)) {
            f->failed = true;
            return -1;
        }
        return 0;
    }
    std::memcpy(f->buffer.data() + f->bufferLength, bytes, count);
    f->bufferLength += count;
    return 0;
}

int DiskAccessClose(HANDLE file, int& code, const char* directory, const char* name)
{
    bool neverOpened = code == kDiskNotFound || code == kDiskNoDirectory ||
                       code == kDiskCreateError || code == kDiskCancelled;
    // A file of this layer is always ended here, so that no temporary file stays behind.
    if (file && (!neverOpened || Find(file))) {
        if (!CloseAny(file, code == kDiskOk))
            code = kDiskWriteError;
    }
    // A failed read never removes the user's file, whatever its name: the error is reported.
    if (code != kDiskOk && code != kDiskCancelled && code != kDiskFiltered) {
        if (code > kDiskUnknown)
            code = kDiskUnknown;
        Report(code, directory, name);
    }
    if (directory)
        SetCurrentDirectory(g_savedDirectory.c_str());
    return code;
}

void DiskSetLastId(DWORD id) { g_lastId = id; }

DWORD DiskLastId() { return g_lastId; }

void FileAppendPath(char* path, const char* name)
{
    if (!path || !name || !*name)
        return;
    size_t length = std::strlen(path);
    size_t nameLength = std::strlen(name);
    bool separator = length > 0 && path[length - 1] != '/' && path[length - 1] != ':' &&
                     path[length - 1] != '\\';
    // The separator still fits: the combined length is at most 254.
    if (length + nameLength + 1 >= 256)
        return;
    if (separator)
        path[length++] = '/';
    std::memcpy(path + length, name, nameLength + 1);
}

DataFile* CreateMidiXFile(const char* directory, const char* name)
{
    DataFile* templ = AllocDataFile();
    if (!templ)
        return nullptr;
    DataFile* file = nullptr;
    if (AllocChunk(&templ->m_pShdr, &templ->m_shdrLen, sizeof(Synth)) &&
        AllocChunk(&templ->m_pComm, &templ->m_commLen, 256) &&
        AllocChunk(&templ->m_pFind, &templ->m_findLen, 256) &&
        AllocChunk(&templ->m_pFile, &templ->m_fileLen, 256)) {
        Synth* s = templ->m_pShdr;
        std::strcpy(s->m_model, "MIDIX (SysEx)");
        std::strcpy(s->m_folder, "GenDrive");
        std::memcpy(s->m_romExtension, "1hM", 4);
        file = AllocDataDup(templ);
    }
    FreeDataFile(templ);
    if (!file)
        return nullptr;
    DiskDirectoryFix(directory, 1);
    HANDLE in = nullptr;
    int code = DiskOpenRead(name, &in);
    bool ok = false;
    if (code == kDiskOk) {
        long size = DiskFileLength(in);
        if (size > 0 && size < 0x7FFFFFFF &&
            AllocChunk(&file->m_pBody, &file->m_bodyLen, static_cast<DWORD>(size))) {
            file->m_pShdr->m_dataLength = static_cast<DWORD>(size);
            ok = ReadTest(in, file->m_pBody, static_cast<DWORD>(size)) == 0 &&
                 AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof(DFXtra));
        }
    }
    // Read problems end in null, not in a report.
    int quiet = kDiskOk;
    if (code == kDiskOk)
        DiskAccessClose(in, quiet, directory, name);
    else if (directory)
        DiskDirectoryFix(nullptr, 0);
    if (!ok) {
        FreeDataFile(file);
        return nullptr;
    }
    return file;
}

int DiskCheck(const char*) { return 0; }

int SetMacFileType(const char*, int) { return 0; }

int InstrFoldersFindAndSetMacFileType(const char*, int) { return 1; }

void GetMacFileTypeAndCreator(int index, DWORD* code, bool* ownFile)
{
    TypeCode type = kTypeCodes[0];
    bool own;
    if (index & 0x8000) {
        type = kTypeCodes[15];
        own = false;
    } else {
        if (index >= 0 && index < static_cast<int>(std::size(kTypeCodes)))
            type = kTypeCodes[index];
        own = type.own;
    }
    if (code)
        *code = MakeId(type.code);
    if (ownFile)
        *ownFile = own;
}
