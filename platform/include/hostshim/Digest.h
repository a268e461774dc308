// SHA-256 digests of files and bytes, as lower-case hexadecimal text.
#pragma once

#include <cstddef>
#include <string>

#include "hostshim/Types.h"

// The digest of the bytes.
HS_API std::string HsSha256Hex(const void* data, size_t length);
// The digest of a file (a POSIX path); empty when it cannot be read.
HS_API std::string HsSha256FileHex(const char* posixPath);
