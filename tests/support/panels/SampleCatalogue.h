// The device emulator's sample catalogue for the tests of PanelSampleLists, and the comparison
// of the library's catalogue (reached through the object's GetSampleInfo) with it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "midi/NautilusDevice.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"

namespace tvtest {

inline std::array<uint8_t, 16> FactoryUuidOf(int bankValue)
{
    return {'K', 'O', 'R', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'S', 0, static_cast<uint8_t>(bankValue & ~1)};
}

// A device with the ROM, EXs 1 under its factory UUID, a library under a UUID of its own, the
// user sample bank ("Smp: User", the RAM), a library of type 4 (nothing to ask for) and an entry
// under the old RAM UUID (skipped): each asked-for library with `samples` samples in each kind it
// has, every other one loaded, numbered from `first` in steps of 3.
inline SampleCatalogue DemoSamples(int samples = 5, int first = 2)
{
    auto bank = [&](const std::string& prefix, int offsetBase) {
        std::vector<CatalogueSample> bank;
        for (int i = 0; i < samples; ++i)
            bank.push_back({first + 3 * i, prefix + " " + std::to_string(i), (offsetBase + i) % 128, i % 2 == 0});
        return bank;
    };
    SampleCatalogue catalogue;
    catalogue.libraries.push_back({FactoryUuidOf(0), 0, "ROM", "ROM Samples", 0, true,
                                   {{1, bank("Piano", 0)}, {2, bank("Strings", 10)}, {3, bank("Kick", 20)}}});
    catalogue.libraries.push_back({FactoryUuidOf(4), 1, "EXs1", "EXs1 Concert Grand", 1, true,
                                   {{1, bank("Grand", 30)}, {2, bank("Grand St", 40)}}});
    catalogue.libraries.push_back({{0x11, 0x93, 0x25, 0x87, 0xC0, 0x01, 0x02, 0x03, 0x84, 0x85, 0x86, 0x07, 0x08,
                                    0x09, 0x0A, 0xF2},
                                   1, "Vint", "Vintage Keys", 7, false,
                                   {{1, bank("Tine", 50)}, {4, bank("Brush", 60)}}});
    catalogue.libraries.push_back({{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D,
                                    0x2E, 0x2F, 0x30},
                                   2, "User", "Smp: User", 0, true, {{1, bank("Sampled", 70)}}});
    catalogue.libraries.push_back({{0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                    0x3E, 0x3F, 0x40},
                                   4, "Demo", "Demo Songs", 9, true, {{1, bank("Never", 80)}}});
    catalogue.libraries.push_back({FactoryUuidOf(2), 0, "RAM", "Old RAM", 0, true, {}});
    return catalogue;
}

// Whether a library is asked for its samples: not of type 4, not under the old RAM UUIDs.
inline bool Asked(const CatalogueLibrary& library)
{
    const auto ram = FactoryUuidOf(2);
    const bool oldRam = std::equal(ram.begin(), ram.end() - 1, library.uuid.begin()) && (library.uuid[15] & 0xFE) == 2;
    return library.type != 4 && !oldRam;
}

// Where the library's catalogue differs from the device's; empty when it holds exactly the
// libraries and the banks of every kind of each asked-for library, with their samples.
inline std::string CatalogueDifference(const Nautilus::SampleInfoV2& info, const SampleCatalogue& device)
{
    std::string out;
    auto note = [&](const std::string& what) { out += what + "\n"; };
    size_t listed = 0;
    size_t banks[4] = {};
    for (const CatalogueLibrary& library : device.libraries) {
        const auto ram = FactoryUuidOf(2);
        if (std::equal(ram.begin(), ram.end() - 1, library.uuid.begin()) && (library.uuid[15] & 0xFE) == 2)
            continue;
        if (listed >= info.m_libraries.size()) {
            note("library missing: " + library.longName);
            continue;
        }
        const auto& held = info.m_libraries[listed];
        if (held.uuid != library.uuid || std::string(held.shortName) != library.shortName ||
            std::string(info.m_exsNames.GetAt(static_cast<int>(listed))) != library.longName ||
            held.type != library.type || (info.m_exsLoaded.GetAt(static_cast<int>(listed)) != 0) != library.loaded)
            note("library differs: " + library.longName);
        ++listed;
        if (!Asked(library))
            continue;
        for (int kind = 1; kind <= 4; ++kind) {
            const auto it = library.banks.find(kind);
            const std::vector<CatalogueSample> none;
            const std::vector<CatalogueSample>& samples = it == library.banks.end() ? none : it->second;
            const size_t at = banks[kind - 1]++;
            if (at >= info.m_banks[kind - 1].size()) {
                note("bank missing: " + library.longName + " kind " + std::to_string(kind));
                continue;
            }
            const Nautilus::SampleBank& bank = *info.m_banks[kind - 1][at];
            const std::string ending = kind % 2 == 0 ? " stereo" : " mono";
            if (std::memcmp(bank.m_uuid, library.uuid.data(), 16) != 0 ||
                std::string(bank.m_longName) != library.longName + ending)
                note("bank differs: " + library.longName + " kind " + std::to_string(kind));
            if (bank.m_names.GetSize() != static_cast<int>(samples.size()) ||
                bank.m_references.GetSize() != static_cast<int>(samples.size())) {
                note("sample count differs: " + library.longName + " kind " + std::to_string(kind));
                continue;
            }
            bool anyLoaded = false;
            for (size_t i = 0; i < samples.size(); ++i) {
                const int n = static_cast<int>(i);
                anyLoaded = anyLoaded || samples[i].loaded;
                if (std::string(bank.m_names.GetAt(n)) != samples[i].name ||
                    bank.m_numbers.GetAt(n) != static_cast<DWORD>(samples[i].number) ||
                    bank.m_startOffsets.GetAt(n) != static_cast<DWORD>(samples[i].startOffset) ||
                    (bank.m_loaded.GetAt(n) != 0) != samples[i].loaded)
                    note("sample differs: " + samples[i].name);
            }
            if ((bank.m_noneLoaded == 0) != anyLoaded)
                note("none-loaded flag differs: " + library.longName + " kind " + std::to_string(kind));
        }
    }
    if (listed != info.m_libraries.size())
        note("libraries: " + std::to_string(info.m_libraries.size()) + " held, " + std::to_string(listed) + " on the device");
    for (int kind = 0; kind < 4; ++kind)
        if (banks[kind] != info.m_banks[kind].size())
            note("banks of kind " + std::to_string(kind + 1) + ": " + std::to_string(info.m_banks[kind].size()) +
                 " held, " + std::to_string(banks[kind]) + " on the device");
    return out;
}

}  // namespace tvtest
