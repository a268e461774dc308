// The descrambler's tables: each is an affine map with an odd factor followed by a bit rotation,
// so each is a permutation of 0-255 and fixed for good (templates depend on them).
#include "templates/WJTables.h"

namespace {

constexpr WJTableSet MakeTables()
{
    WJTableSet set{};
    for (int k = 0; k < kWJTableCount; ++k) {
        const unsigned factor = 2u * static_cast<unsigned>(k) * 7u + 29u;  // odd
        const unsigned add = 0x5Bu + 37u * static_cast<unsigned>(k);
        const unsigned rot = 1u + static_cast<unsigned>(k) % 7u;
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned v = (b * factor + add) & 0xFF;
            set.t[k][b] = static_cast<unsigned char>(((v << rot) | (v >> (8 - rot))) & 0xFF);
        }
    }
    return set;
}

constexpr WJTableSet kTables = MakeTables();

}  // namespace

const WJTableSet& WJDescrambleTables() { return kTables; }

WJTableSet WJInvertTables(const WJTableSet& tables)
{
    WJTableSet inverse{};
    for (int k = 0; k < kWJTableCount; ++k) {
        for (int b = 0; b < 256; ++b)
            inverse.t[k][tables.t[k][b]] = static_cast<unsigned char>(b);
    }
    return inverse;
}
