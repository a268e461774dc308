// Raw Nautilus objects as the device holds them (unpacked, without a dump head): a program or a
// combination with its name and the programs its timbres play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvtest {

constexpr size_t kNautilusProgramObject = 4954;
constexpr size_t kNautilusCombiObject = 5640;
constexpr size_t kNautilusTimbreAt = 2632;
constexpr size_t kNautilusTimbreSize = 188;

// An object with its name (24 characters, blank-padded) and zeros.
inline std::vector<uint8_t> NautilusObject(size_t size, const std::string& name)
{
    std::vector<uint8_t> item(size, 0);
    for (size_t i = 0; i < 24; ++i)
        item[i] = static_cast<uint8_t>(i < name.size() ? name[i] : ' ');
    return item;
}

// A combination whose first timbres play the programs of bank INT-A given, the others off.
inline std::vector<uint8_t> NautilusCombination(const std::string& name, const std::vector<int>& programs)
{
    std::vector<uint8_t> item = NautilusObject(kNautilusCombiObject, name);
    for (size_t k = 0; k < 16; ++k) {
        uint8_t* timbre = item.data() + kNautilusTimbreAt + k * kNautilusTimbreSize;
        if (k < programs.size())
            timbre[0] = static_cast<uint8_t>(programs[k]);
        else
            timbre[34] = 0x80;
    }
    return item;
}

}  // namespace tvtest
