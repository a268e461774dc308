// Bounded views of byte buffers for the codecs: reads outside the buffer give 0 and writes
// outside are dropped and remembered, so that bad indices never reach memory.
#pragma once

#include <cstdint>

#include "hostshim/Types.h"

namespace codec {

class ByteSpan {
public:
    ByteSpan(const BYTE* data, int64_t length)
        : m_data(data), m_length(data && length > 0 ? length : 0)
    {
    }

    int At(int64_t i) const { return i >= 0 && i < m_length ? m_data[i] : 0; }
    bool Has(int64_t at, int64_t count) const
    {
        return at >= 0 && count >= 0 && at <= m_length && count <= m_length - at;
    }
    int64_t Length() const { return m_length; }
    const BYTE* Data() const { return m_data; }
    // The bytes from `at` on; empty when `at` lies outside.
    ByteSpan From(int64_t at) const
    {
        return Has(at, 0) ? ByteSpan(m_data + at, m_length - at) : ByteSpan(nullptr, 0);
    }

protected:
    const BYTE* m_data;
    int64_t m_length;
};

class MutableByteSpan : public ByteSpan {
public:
    MutableByteSpan(BYTE* data, int64_t length) : ByteSpan(data, length) {}

    BYTE* Data() const { return const_cast<BYTE*>(m_data); }
    // Stores the low 8 bits of v.
    void Put(int64_t i, int v)
    {
        if (i < 0 || i >= m_length)
            m_ok = false;
        else if (!m_probe)
            Data()[i] = static_cast<BYTE>(v);
    }
    // Replaces the bits of `mask` by those of v.
    void PutBits(int64_t i, int mask, int v) { Put(i, (At(i) & ~mask) | (v & mask)); }
    // False once a write fell outside the buffer.
    bool Ok() const { return m_ok; }
    MutableByteSpan From(int64_t at) const
    {
        return Has(at, 0) ? MutableByteSpan(Data() + at, m_length - at)
                          : MutableByteSpan(nullptr, 0);
    }
    // A copy that reads the same bytes but only checks its writes, so that a caller can learn
    // whether a whole write fits before making it.
    MutableByteSpan Probe() const
    {
        MutableByteSpan probe(*this);
        probe.m_probe = true;
        probe.m_ok = true;
        return probe;
    }

private:
    bool m_ok = true;
    bool m_probe = false;
};

}  // namespace codec
