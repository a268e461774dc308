// The device's second-protocol catalogue replies, for the benchmarks that fill the sample
// catalogue: the header, function 31, the sub-code, the bank's packed UUID (or zeros), four
// bytes and the data packed, then F7.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "panels/frame/NautilusSysEx.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"

namespace benchsamples {

inline std::vector<unsigned char> Reply(int sub, const Nautilus::Uuid* bank, const std::vector<unsigned char>& plain)
{
    std::vector<unsigned char> m(31 + nautilus::PackedLength(plain.size()) + 1, 0);
    const unsigned char head[8] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x31, static_cast<unsigned char>(sub)};
    std::memcpy(m.data(), head, sizeof head);
    if (bank)
        nautilus::Pack(bank->data(), 16, m.data() + 8);
    nautilus::Pack(plain.data(), plain.size(), m.data() + 31);
    m.back() = 0xF7;
    return m;
}

// The installed-library entry of one library: its UUID, type and two names of 80 bytes.
inline void AddLibrary(std::vector<unsigned char>& installed, const Nautilus::Uuid& uuid, int type,
                       const char* shortName, const char* longName)
{
    installed.insert(installed.end(), uuid.begin(), uuid.end());
    installed.push_back(static_cast<unsigned char>(type));
    for (const char* name : {shortName, longName}) {
        std::vector<unsigned char> field(80, 0);
        std::memcpy(field.data(), name, std::min<size_t>(std::strlen(name), field.size()));
        installed.insert(installed.end(), field.begin(), field.end());
    }
}

}  // namespace benchsamples
