// Big-endian cursors over the bytes of a control record: a writer that never passes the end of
// its buffer, and a reader that reads only what the record holds.
#pragma once

#include <cstring>

#include "hostshim/Types.h"

namespace record {

// The bytes Writer::Text writes for a text.
inline unsigned TextSize(const char* text) { return 1 + static_cast<unsigned>(strnlen(text, 255)); }
// The same for a table of texts.
template <size_t N>
unsigned TextsSize(const char (&texts)[N][256])
{
    unsigned size = 0;
    for (const char* text : texts)
        size += TextSize(text);
    return size;
}

class Writer {
public:
    Writer(unsigned char* buffer, unsigned size)
        : m_p(buffer), m_end(buffer ? buffer + size : buffer)
    {
    }

    void Bytes(const void* data, unsigned n)
    {
        if (n == 0 || static_cast<unsigned>(m_end - m_p) < n) {
            m_p = n == 0 ? m_p : m_end;
            return;
        }
        std::memcpy(m_p, data, n);
        m_p += n;
    }
    void Byte(unsigned v)
    {
        unsigned char b = static_cast<unsigned char>(v);
        Bytes(&b, 1);
    }
    void Word(unsigned v)
    {
        unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        Bytes(b, 2);
    }
    void Long(unsigned v)
    {
        unsigned char b[4] = {static_cast<unsigned char>(v >> 24),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        Bytes(b, 4);
    }
    // A length byte and the characters, at most 255.
    void Text(const char* text)
    {
        unsigned n = static_cast<unsigned>(strnlen(text, 255));
        Byte(n);
        Bytes(text, n);
    }
    unsigned char* At() const { return m_p; }

private:
    unsigned char* m_p;
    unsigned char* m_end;
};

class Reader {
public:
    Reader(const unsigned char* data, unsigned size)
        : m_p(data), m_end(data ? data + size : data)
    {
    }

    unsigned Left() const { return static_cast<unsigned>(m_end - m_p); }
    bool Has(unsigned n) const { return Left() >= n; }
    // Copies n bytes when the record holds them; false (nothing read) otherwise.
    bool Bytes(void* out, unsigned n)
    {
        if (!Has(n))
            return false;
        std::memcpy(out, m_p, n);
        m_p += n;
        return true;
    }
    unsigned Byte(unsigned fallback = 0)
    {
        unsigned char b;
        return Bytes(&b, 1) ? b : fallback;
    }
    unsigned Word(unsigned fallback = 0)
    {
        unsigned char b[2];
        return Bytes(b, 2) ? (b[0] << 8 | b[1]) : fallback;
    }
    unsigned Long(unsigned fallback = 0)
    {
        unsigned char b[4];
        return Bytes(b, 4) ? (unsigned(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]) : fallback;
    }
    const unsigned char* At() const { return m_p; }
    void Skip(unsigned n) { m_p += n < Left() ? n : Left(); }
    // A length byte and the characters the record holds of them into out (256 bytes),
    // terminated; false (out untouched) when not even the length byte is left.
    bool Text(char* out)
    {
        if (!Has(1))
            return false;
        const unsigned length = Byte();
        const unsigned n = length < Left() ? length : Left();
        Bytes(out, n);
        out[n] = 0;
        return true;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
};

inline unsigned PeekLong(const unsigned char* p)
{
    return unsigned(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

}  // namespace record
