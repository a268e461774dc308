// The pieces of the catalogue's cache file: four-character tags, 32-bit counts in the machine's
// order, bytes, and texts as a length byte and that many characters. The reader never reads
// past the bytes it was given; every read answers false once they run out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "hostshim/CString.h"

namespace Nautilus::cache {

inline void PutBytes(std::vector<unsigned char>& out, const void* data, size_t n)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + n);
}
inline void PutTag(std::vector<unsigned char>& out, const char* tag) { PutBytes(out, tag, 4); }
inline void PutU32(std::vector<unsigned char>& out, uint32_t value) { PutBytes(out, &value, sizeof value); }
inline void PutByte(std::vector<unsigned char>& out, unsigned char value) { out.push_back(value); }
// A text longer than a length byte holds is written cut to 255 characters.
inline void PutText(std::vector<unsigned char>& out, const char* text)
{
    const size_t length = text ? std::min<size_t>(std::strlen(text), 255) : 0;
    out.push_back(static_cast<unsigned char>(length));
    PutBytes(out, text, length);
}

class Reader {
public:
    Reader(const unsigned char* data, size_t length) : m_at(data), m_end(data + length) {}

    size_t Left() const { return static_cast<size_t>(m_end - m_at); }
    bool Bytes(void* out, size_t n)
    {
        if (n > Left())
            return false;
        if (n > 0)
            std::memcpy(out, m_at, n);
        m_at += n;
        return true;
    }
    bool Tag(const char* tag)
    {
        if (Left() < 4 || std::memcmp(m_at, tag, 4) != 0)
            return false;
        m_at += 4;
        return true;
    }
    bool U32(uint32_t& value) { return Bytes(&value, sizeof value); }
    bool Byte(unsigned char& value) { return Bytes(&value, 1); }
    bool Text(CString& text)
    {
        unsigned char length = 0;
        if (!Byte(length) || length > Left())
            return false;
        char buffer[256];
        Bytes(buffer, length);
        buffer[length] = 0;
        text = buffer;
        return true;
    }
    // A count of entries of at least `least` bytes each: false when the bytes left cannot hold
    // that many.
    bool Count(uint32_t& count, size_t least)
    {
        return U32(count) && count <= Left() / least;
    }

private:
    const unsigned char* m_at;
    const unsigned char* m_end;
};

}  // namespace Nautilus::cache
