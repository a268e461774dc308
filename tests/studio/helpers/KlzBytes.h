// Module archive bytes made in memory, for the archive tests and the install benchmark: gzip
// streams, little-endian counts and the entries of the ".klz" layout.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace klztest {

// The data as one gzip stream.
inline std::string Gzip(const std::string& data)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string Le32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                       static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// One entry: the name's length byte, the name, the data's length and the (packed) data.
inline std::string Entry(const std::string& name, const std::string& packed)
{
    return std::string(1, static_cast<char>(name.size())) + name +
           Le32(static_cast<uint32_t>(packed.size())) + packed;
}

}  // namespace klztest
