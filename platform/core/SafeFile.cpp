// Saves through a temporary file beside the target and one rename.
#include "hostshim/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HsSafeFile::~HsSafeFile() { Abort(); }

bool HsSafeFile::Begin(const char* posixPath)
{
    Abort();
    if (posixPath == nullptr || posixPath[0] == 0)
        return false;
    m_target = posixPath;
    struct stat st;
    // Through a symbolic link to the file it names, so the link stays a link.
    if (lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(m_target.c_str(), nullptr)) {
            m_target = real;
            free(real);
        }
    }
    const mode_t mode = stat(m_target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    const size_t slash = m_target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : m_target.substr(0, slash + 1);
    // "." + the name (cut so it stays within a name's 255 bytes) + six random characters.
    const std::string base =
        (slash == std::string::npos ? m_target : m_target.substr(slash + 1)).substr(0, 200);
    m_temporary = folder + "." + base + ".XXXXXX";
    m_descriptor = mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_descriptor < 0) {
        m_temporary.clear();
        return false;
    }
    fchmod(m_descriptor, mode);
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

bool HsSafeFile::Commit()
{
    if (m_descriptor < 0)
        return false;
    bool ok = !m_failed && fsync(m_descriptor) == 0;
    ok = close(m_descriptor) == 0 && ok;
    m_descriptor = -1;
    ok = ok && rename(m_temporary.c_str(), m_target.c_str()) == 0;
    if (!ok)
        unlink(m_temporary.c_str());
    m_temporary.clear();
    return ok;
}

void HsSafeFile::Abort()
{
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool HsWriteFileSafely(const char* posixPath, const void* data, size_t length)
{
    HsSafeFile file;
    return file.Begin(posixPath) && file.Write(data, length) && file.Commit();
}
