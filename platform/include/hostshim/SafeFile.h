// Saving a file so that a failure never loses the old one: the bytes go to a new file in the
// same folder, which then takes the old file's place in one rename. Every save of the program
// goes through here.
//
// The new file is named after its target, "." + name + ".tvsave-" + six random characters, and
// its save holds a lock on it until the rename. A save removes the temporaries of its own target
// that no live save holds (left by a process that was killed), so none pile up.
#pragma once

#include <cstddef>
#include <string>

#include "hostshim/Types.h"

// Whether a save waits for the disk. Every file the user keeps is saved durably; a cache of what
// a device holds may skip the flushes, since losing it to a power cut only means asking the
// device again, and the flushes cost more than the save itself.
enum class HsFlush { kDurable, kNone };

class HS_API HsSafeFile {
public:
    HsSafeFile() = default;
    ~HsSafeFile();  // a save that was not committed is abandoned
    HsSafeFile(const HsSafeFile&) = delete;
    HsSafeFile& operator=(const HsSafeFile&) = delete;

    // Starts saving to a POSIX path. A symbolic link stays a link (its target is replaced)
    // and the old file's permissions (and, where allowed, owner) are kept. False when the new
    // file cannot be made.
    bool Begin(const char* posixPath);
    // The new file's descriptor while a save runs (never 0), else -1. It is open for reading
    // and writing; who writes through it directly reports a failure with Fail().
    int Descriptor() const { return m_descriptor; }
    // Appends bytes; false once any write has failed.
    bool Write(const void* data, size_t length);
    // Marks the save as failed: Commit will drop it.
    void Fail() { m_failed = true; }
    // Flushes the new file to disk, puts it in the old one's place and flushes the folder, so
    // that a save reported done survives a power loss; false (the old file untouched and the
    // new one gone) when anything before the rename failed, false too when the folder could
    // not be flushed after it. With HsFlush::kNone only the rename is done: the file is still
    // replaced whole or not at all, but a power loss soon after may leave it empty.
    bool Commit(HsFlush flush = HsFlush::kDurable);
    // Drops the new file; the old one stays as it was.
    void Abort();

private:
    std::string m_target;
    std::string m_folder;  // with its closing slash; empty for the current folder
    std::string m_temporary;
    int m_descriptor = -1;
    bool m_failed = false;
};

// The name prefix of the temporaries of a file name: "." + name + ".tvsave-".
HS_API std::string HsSafeFileTemporaryPrefix(const std::string& name);

// The whole save in one call.
HS_API bool HsWriteFileSafely(const char* posixPath, const void* data, size_t length,
                              HsFlush flush = HsFlush::kDurable);
