// Saving a file so that a failure never loses the old one: the bytes go to a new file in the
// same folder, which then takes the old file's place in one rename.
#pragma once

#include <cstddef>
#include <string>

#include "hostshim/Types.h"

class HS_API HsSafeFile {
public:
    HsSafeFile() = default;
    ~HsSafeFile();  // a save that was not committed is abandoned
    HsSafeFile(const HsSafeFile&) = delete;
    HsSafeFile& operator=(const HsSafeFile&) = delete;

    // Starts saving to a POSIX path. A symbolic link stays a link (its target is replaced)
    // and the old file's permissions are kept. False when the new file cannot be made.
    bool Begin(const char* posixPath);
    // The new file's descriptor while a save runs, else -1.
    int Descriptor() const { return m_descriptor; }
    // Appends bytes; false once any write has failed.
    bool Write(const void* data, size_t length);
    // Flushes the new file to disk and puts it in the old one's place; false (and the old
    // file untouched) when anything failed.
    bool Commit();
    // Drops the new file; the old one stays as it was.
    void Abort();

private:
    std::string m_target;
    std::string m_temporary;
    int m_descriptor = -1;
    bool m_failed = false;
};

// The whole save in one call.
HS_API bool HsWriteFileSafely(const char* posixPath, const void* data, size_t length);
