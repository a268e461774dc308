// Saves through a temporary file beside the target and one rename.
#include "hostshim/SafeFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kMark = ".tvsave-";
constexpr size_t kRandomChars = 6;
// A name must stay within 255 bytes with the dot, the mark and the random characters.
constexpr size_t kLongestBase = 255 - 1 - 8 - kRandomChars;

// A file-size limit would otherwise end the program at the write that passes it; ignored, the
// write fails and the save is dropped like any other.
void IgnoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGXFSZ, SIG_IGN);
    });
}

// Removes the temporaries of `base` in `folder` that no save holds: their lock is free once the
// process that made them has ended.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base)
{
    const std::string prefix = HsSafeFileTemporaryPrefix(base);
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kRandomChars || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = folder + name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held, named;
        // The same file still under that name, and nobody's: a live save keeps its lock until
        // the name is gone by its rename.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// Flushes a folder's entries to disk. Some file systems cannot flush a folder at all; there the
// rename is as durable as they make it.
bool SyncFolder(const std::string& folder)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    close(fd);
    return ok;
}

}  // namespace

std::string HsSafeFileTemporaryPrefix(const std::string& name)
{
    return "." + name.substr(0, kLongestBase) + kMark;
}

HsSafeFile::~HsSafeFile() { Abort(); }

bool HsSafeFile::Begin(const char* posixPath)
{
    Abort();
    if (posixPath == nullptr || posixPath[0] == 0)
        return false;
    IgnoreFileSizeSignal();
    m_target = posixPath;
    struct stat st;
    // Through a symbolic link to the file it names, so the link stays a link.
    if (lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(m_target.c_str(), nullptr)) {
            m_target = real;
            free(real);
        }
    }
    const bool exists = stat(m_target.c_str(), &st) == 0;
    const size_t slash = m_target.rfind('/');
    m_folder = slash == std::string::npos ? "" : m_target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    RemoveStaleTemporaries(m_folder, base);
    // Another save may find a new file stale in the moment before its lock is taken; then the
    // name is gone and a new one is made.
    for (int attempt = 0; attempt < 3 && m_descriptor < 0; ++attempt) {
        m_temporary = m_folder + HsSafeFileTemporaryPrefix(base) + std::string(kRandomChars, 'X');
        int fd = mkostemp(m_temporary.data(), O_CLOEXEC);
        if (fd < 0)
            break;
        if (fd == 0) {
            // 0 reads as "no file" to the handle users of the layer above.
            fd = fcntl(0, F_DUPFD_CLOEXEC, 1);
            close(0);
            if (fd < 0) {
                unlink(m_temporary.c_str());
                break;
            }
        }
        struct stat held, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
            lstat(m_temporary.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            m_descriptor = fd;
        } else {
            close(fd);
        }
    }
    if (m_descriptor < 0) {
        m_temporary.clear();
        return false;
    }
    if (exists) {
        fchmod(m_descriptor, st.st_mode & 07777);
        if (fchown(m_descriptor, st.st_uid, st.st_gid) != 0) {
            // Not permitted for another user's file: the save then belongs to us.
        }
    } else {
        fchmod(m_descriptor, 0644);
    }
    m_failed = false;
    return true;
}

bool HsSafeFile::Write(const void* data, size_t length)
{
    if (m_descriptor < 0 || m_failed)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t done = ::write(m_descriptor, bytes, length);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            m_failed = true;
            return false;
        }
        bytes += done;
        length -= static_cast<size_t>(done);
    }
    return true;
}

bool HsSafeFile::Commit(HsFlush flush)
{
    if (m_descriptor < 0)
        return false;
    const bool durable = flush == HsFlush::kDurable;
    // The rename happens while the lock is held, so no other save takes the file for stale.
    const bool ok = !m_failed && (!durable || fsync(m_descriptor) == 0) &&
                    rename(m_temporary.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        Abort();
        return false;
    }
    m_temporary.clear();
    const bool closed = close(m_descriptor) == 0;
    m_descriptor = -1;
    return (!durable || SyncFolder(m_folder)) && closed;
}

void HsSafeFile::Abort()
{
    // The name goes before the lock, so no other save meets it free.
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
}

bool HsWriteFileSafely(const char* posixPath, const void* data, size_t length, HsFlush flush)
{
    HsSafeFile file;
    return file.Begin(posixPath) && file.Write(data, length) && file.Commit(flush);
}
