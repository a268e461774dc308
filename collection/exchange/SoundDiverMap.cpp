// The device map of the library import: the device bytes of the other librarian's entries and
// the instrument modules whose data they hold.
#include "collection/exchange/SoundDiverImport.h"

#include <iterator>

namespace {

const _SDData kRows[] = {
    {1601, {0x3D, 0x00, 0x00}, "Access", "Virus a", "Multi"},
    {1854, {0x29, 0x00, 0x00}, "Alesis", "DM Pro", "Drum Kit"},
    {1437, {0x1F, 0x0A, 0x05}, "Alesis", "NanoBass", "Program"},
    {2, {0x2C, 0x00, 0x00}, "Casio", "CZ-101/1000", "Patch"},
    {416, {0x0C, 0x00, 0x04}, "Korg", "Wavestation", "Scale"},
    {1960, {0x32, 0x04, 0x04}, "Yamaha", "SW1000XG", "MultiPart"},
    {837, {0xFF, 0x00, 0x00}, "Roland", "GM-70", "Patch"},
    {0, {0xFF, 0x00, 0x02}, "Yamaha", "VL70-m", "Custom Voices"},
    {5813, {0xFF, 0x00, 0x00}, "Zoom", "9010", "Patch"},
    // The data the converters of their own lay out.
    {417, {0x0C, 0x00, 0x05}, "Korg", "Wavestation", "Multiset"},
    {1858, {0x29, 0x00, 0x01}, "Alesis", "DM Pro", "Drum Program"},
    {1860, {0x29, 0x00, 0x02}, "Alesis", "DM Pro", "Global"},
    {3341, {0x32, 0x04, 0x05}, "Yamaha", "MU128", "MultiPart"},
    {2461, {0xFF, 0x00, 0x00}, "E-mu", "Proteus 2000", "Preset"},
    {2463, {0xFF, 0x00, 0x01}, "E-mu", "Proteus 2000", "Multisetup"},
};

}  // namespace

const _SDData* SDDeviceMap(size_t* count)
{
    *count = std::size(kRows);
    return kRows;
}
