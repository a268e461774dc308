// Texts and paths as UTF-8 bytes: the test for well-formed UTF-8, and cutting a text to fit a
// buffer measured in bytes without splitting a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hostshim/Types.h"

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no cut sequence, no
// overlong form, no surrogate, nothing above U+10FFFF. ASCII is UTF-8.
HS_API bool HsIsUtf8(std::string_view text);

// The longest prefix of at most limit bytes that ends on a character boundary: a cut never
// leaves the first bytes of a UTF-8 sequence behind. Bytes that are not UTF-8 count one each.
HS_API size_t HsUtf8Fit(std::string_view text, size_t limit);

// Copies what fits of text into a buffer of size bytes (the terminator included), cut on a
// character boundary, and terminates it; the number of bytes copied. Nothing for a null buffer
// or size 0.
HS_API size_t HsCopyCut(char* buffer, size_t size, std::string_view text);

// The text as UTF-8 to show: well-formed UTF-8 as it is (also when a full buffer cut its last
// character, which is then left out), any other text read as Latin-1, the single-byte encoding
// of the program's own texts.
HS_API std::string HsShownUtf8(std::string_view text);
