// UTF-8 texts and paths: well-formedness, cuts on character boundaries, the text shown.
#include "hostshim/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The length of the well-formed sequence at the start of text, 0 when there is none.
size_t SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    size_t length;
    uint32_t code;
    uint32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool HsIsUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(text.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

size_t HsUtf8Fit(std::string_view text, size_t limit)
{
    if (limit >= text.size())
        return text.size();
    // Back to the lead byte of the character the limit falls in; keep that character only
    // when it ends before the limit.
    size_t start = limit;
    while (start > 0 && limit - start < 3 && IsContinuation(text[start]))
        --start;
    if (start == limit)
        return limit;
    const size_t length = SequenceLength(text.substr(start));
    if (length == 0)
        return limit;  // not UTF-8 there: bytes count one each
    return start + length <= limit ? start + length : start;
}

size_t HsCopyCut(char* buffer, size_t size, std::string_view text)
{
    if (buffer == nullptr || size == 0)
        return 0;
    const size_t length = HsUtf8Fit(text, size - 1);
    std::memmove(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

std::string HsShownUtf8(std::string_view text)
{
    if (HsIsUtf8(text))
        return std::string(text);
    // A sequence cut at the end, as a full buffer leaves it, goes when the rest is UTF-8 with
    // letters outside ASCII; a lone letter at the end of an ASCII text is a single-byte one.
    size_t tail = text.size();
    while (tail > 0 && text.size() - tail < 3 && IsContinuation(text[tail - 1]))
        --tail;
    if (tail > 0 && static_cast<unsigned char>(text[tail - 1]) >= 0xC0) {
        const std::string_view rest = text.substr(0, tail - 1);
        const bool beyondAscii = std::any_of(rest.begin(), rest.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (beyondAscii && HsIsUtf8(rest))
            return std::string(rest);
    }
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | byte >> 6));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}
