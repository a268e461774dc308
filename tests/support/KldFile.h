// Builds editor-definition files of the older format ("FORM") for tests, benchmarks and fuzz
// seeds: big-endian records in chunks.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Types.h"

namespace tvtest {

// A record of n zero bytes with big-endian fields set.
class KldRec {
public:
    explicit KldRec(size_t n) : m_bytes(n, '\0') {}
    KldRec& W(size_t at, WORD v)
    {
        m_bytes[at] = static_cast<char>(v >> 8);
        m_bytes[at + 1] = static_cast<char>(v);
        return *this;
    }
    KldRec& L(size_t at, DWORD v)
    {
        W(at, static_cast<WORD>(v >> 16));
        return W(at + 2, static_cast<WORD>(v));
    }
    KldRec& B(size_t at, BYTE v)
    {
        m_bytes[at] = static_cast<char>(v);
        return *this;
    }
    operator std::string() const { return m_bytes; }

private:
    std::string m_bytes;
};

inline std::string KldBE32(DWORD v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A chunk of records: id, length, record count, then each record's 16-bit length and bytes.
inline std::string KldChunk(const char* id, const std::vector<std::string>& records)
{
    std::string body = KldBE32(static_cast<DWORD>(records.size()));
    for (const std::string& r : records)
        body += std::string{static_cast<char>(r.size() >> 8), static_cast<char>(r.size())} + r;
    return std::string(id, 4) + KldBE32(static_cast<DWORD>(body.size())) + body;
}

inline std::string KldForm(const std::string& chunks, const char* type = "KLD3")
{
    return "FORM" + KldBE32(static_cast<DWORD>(chunks.size() + 4)) + std::string(type, 4) + chunks;
}

}  // namespace tvtest
