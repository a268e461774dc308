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
    if (n == 0)
        return;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, data, n);
}
inline void PutTag(std::vector<unsigned char>& out, const char* tag) { PutBytes(out, tag, 4); }
inline void PutU32(std::vector<unsigned char>& out, uint32_t value) { PutBytes(out, &value, sizeof value); }
inline void PutByte(std::vector<unsigned char>& out, unsigned char value) { out.push_back(value); }
// A text longer than a length byte holds is written cut to 255 characters.
inline void PutText(std::vector<unsigned char>& out, const CString& text)
{
    const size_t length = std::min<size_t>(static_cast<size_t>(text.GetLength()), 255);
    out.push_back(static_cast<unsigned char>(length));
    PutBytes(out, static_cast<const char*>(text), length);
}

// A short text's bytes, copied by the library's memcpy: inline, a copy whose length is only
// known to be below 256 becomes a string instruction that takes longer to start than a
// name takes to copy.
[[gnu::noinline]] inline void CopyText(unsigned char* to, const char* from, size_t n) { std::memcpy(to, from, n); }

// Writing into room already made, for records whose size is known beforehand.
class Cursor {
public:
    explicit Cursor(unsigned char* at) : m_at(at) {}
    // The bytes of a text as written: its stored length, cut to 255.
    static size_t TextLength(const CString& text)
    {
        return std::min<size_t>(text.GetAllocSize() > 1 ? static_cast<size_t>(text.GetAllocSize() - 1) : 0, 255);
    }
    static size_t TextSize(const CString& text) { return 1 + TextLength(text); }
    void Bytes(const void* data, size_t n)
    {
        std::memcpy(m_at, data, n);
        m_at += n;
    }
    void Tag(const char* tag) { Bytes(tag, 4); }
    void U32(uint32_t value) { Bytes(&value, sizeof value); }
    void Byte(unsigned char value) { *m_at++ = value; }
    void Text(const CString& text)
    {
        const size_t length = TextLength(text);
        Byte(static_cast<unsigned char>(length));
        if (length > 0)
            CopyText(m_at, text, length);
        m_at += length;
    }

private:
    unsigned char* m_at;
};

class Reader {
public:
    Reader(const unsigned char* data, size_t length) : m_at(data), m_end(data + length) {}

    size_t Left() const { return static_cast<size_t>(m_end - m_at); }
    // Where the reading stands, for a record parsed in place once its size was tested against
    // Left(); Skip then passes it.
    const unsigned char* At() const { return m_at; }
    void Skip(size_t n) { m_at += std::min(n, Left()); }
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
    // A text where it stands in the bytes: `length` characters from `text`, up to a zero.
    bool Text(const char*& text, int& length)
    {
        unsigned char n = 0;
        if (!Byte(n) || n > Left())
            return false;
        text = reinterpret_cast<const char*>(m_at);
        length = n;
        m_at += n;
        return true;
    }
    bool Text(CString& text)
    {
        const char* at = nullptr;
        int length = 0;
        if (!Text(at, length))
            return false;
        text = CString(at, length);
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
