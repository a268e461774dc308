// Data-file updates on load: the updater libraries of the instrument modules, the host object
// they work through, and the table of renumbered instrument ids.
#include "core/DataFileUpdate.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/Paths.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"

namespace {

// The updater libraries of a module, tried in this order; the second is formatted with the
// services object's instrument name.
constexpr const char* kFirstUpdater = "DataFileUpdateInterface";
// Holds exactly one %s, because the snprintf call that fills it in passes one argument, the
// instrument name. A name of "Example" gives "Example Updater", and the folder and ".so" are added
// later.
constexpr const char* kSecondUpdater = "%s Updater";

// The table rows fill this by position, new id first and old id second. Both are WORDs, so a row
// with the two swapped still compiles and would renumber in the wrong direction.
struct IdCorrection {
    WORD newId;
    WORD oldId;
    const char* name;    // the text at Synth offset 0
    const char* second;  // the text at Synth offset 16; null matches any
};

// Instrument ids that older modules gave to data formats since renumbered. Rows are tried in
// order; the first match wins.
constexpr IdCorrection kIdCorrections[] = {
    {8483, 78, "Korg DS-8", nullptr},
    {8484, 80, "Korg DS-8", nullptr},
    {8485, 1319, "Alesis QS8", "Program (Mix 1)"},
    {8486, 1319, "Alesis QS8", "Program (Mix 2)"},
    {8487, 1319, "Alesis QS8", "Program (Mix 3)"},
    {8488, 1319, "Alesis QS8", "Program (Mix 4)"},
    {8489, 1319, "Alesis QS8", "Program (Mix 5)"},
    {8490, 1319, "Alesis QS8", "Program (Mix 6)"},
    {8491, 1319, "Alesis QS8", "Program (Mix 7)"},
    {8492, 1319, "Alesis QS8", "Program (Mix 8)"},
    {8493, 1319, "Alesis QS8", "Program (Mix 9)"},
    {8494, 1319, "Alesis QS8", "Program (Mix 10)"},
    {8495, 1319, "Alesis QS8", "Program (Mix 11)"},
    {8496, 1319, "Alesis QS8", "Program (Mix 12)"},
    {8497, 1319, "Alesis QS8", "Program (Mix 13)"},
    {8498, 1319, "Alesis QS8", "Program (Mix 14)"},
    {8499, 1319, "Alesis QS8", "Program (Mix 15)"},
    {8500, 1319, "Alesis QS8", "Program (Mix 16)"},
    {8501, 68, "Kawai K4", nullptr},
    {8502, 839, "Roland GM-70", nullptr},
    {8503, 152, "Roland GR-50", "Patch (alt1)"},
    {8504, 152, "Roland GR-50", "Patch (alt2)"},
    {8505, 152, "Roland GR-50", nullptr},
    {8506, 439, "Roland GR-50", nullptr},
    {8507, 440, "Roland GR-50", nullptr},
    {8508, 439, "Roland GR-50", "Tone Bank (alt1)"},
    {8509, 439, "Roland GR-50", "Tone Bank (alt2)"},
    {8510, 440, "Roland GR-50", nullptr},
    {8519, 388, "Yamaha SY-TG77", nullptr},
    {8520, 259, "Yamaha SY-TG77", nullptr},
    {8521, 3294, "Korg Karma 2", nullptr},
    {8522, 3293, "Korg Karma 2", nullptr},
    {8523, 3507, "Korg Karma 2", nullptr},
    {8524, 3508, "Korg Karma 2", nullptr},
    {8525, 3493, "Korg Karma 2", nullptr},
    {8526, 3492, "Korg Karma 2", nullptr},
    {8527, 3297, "Korg Karma 2", nullptr},
    {8528, 3298, "Korg Karma 2", nullptr},
    {8529, 3299, "Korg Karma 2", nullptr},
    {8530, 1022, "Korg A4 Guitar", nullptr},
    {8531, 1023, "Korg A4 Guitar", nullptr},
    {8532, 580, "Korg i30", nullptr},
    {8535, 2419, "Roland SH-32", nullptr},
    {8536, 2420, "Roland SH-32", nullptr},
    {8537, 3694, "Roland SH-32", nullptr},
    {8538, 3695, "Roland SH-32", nullptr},
    {8539, 3696, "Roland SH-32", nullptr},
    {8540, 3697, "Roland SH-32", nullptr},
    {8541, 2421, "Roland SH-32", nullptr},
    {8542, 2422, "Roland SH-32", nullptr},
    {8543, 2423, "Roland SH-32", nullptr},
    {8544, 2424, "Roland SH-32", nullptr},
    {8545, 3692, "Roland SH-32", nullptr},
    {8546, 3693, "Roland SH-32", nullptr},
    {8547, 3689, "Roland SH-32", nullptr},
    {8548, 3690, "Roland SH-32", nullptr},
    {8549, 3691, "Roland SH-32", nullptr},
    {8550, 3686, "Roland SH-32", nullptr},
    {8551, 3688, "Roland SH-32", nullptr},
    {8552, 3687, "Roland SH-32", nullptr},
    {8553, 2425, "Roland SH-32", nullptr},
    {8593, 2145, "Akai DP88", nullptr},
    {8594, 2146, "Akai DP88", nullptr},
    {8596, 2800, "Alesis A6", nullptr},
    {8597, 2801, "Alesis A6", nullptr},
    {8598, 2802, "Alesis A6", nullptr},
    {8599, 5438, "Alesis A6", nullptr},
    {8600, 2803, "Alesis A6", nullptr},
    {8601, 2804, "Alesis A6", nullptr},
    {8602, 2805, "Alesis A6", nullptr},
    {8603, 2806, "Alesis A6", nullptr},
    {8604, 2807, "Alesis A6", nullptr},
    {8605, 2808, "Alesis A6", nullptr},
    {8606, 2809, "Alesis A6", nullptr},
    {8607, 2810, "Alesis A6", "Card Program Bank 5"},
    {8608, 2810, "Alesis A6", "Card Program Bank 6"},
    {8609, 2811, "Alesis A6", nullptr},
    {8610, 2812, "Alesis A6", nullptr},
    {8612, 1751, "Alesis QSeries", nullptr},
    {8613, 856, "ART Multiverb 2", nullptr},
    {8628, 846, "Digitech GSP21", nullptr},
    {8629, 846, "Digitech GSP256", nullptr},
    {8630, 3390, "Doepfer SK2000", nullptr},
    {8631, 3389, "Doepfer SK2000", nullptr},
    {8632, 1553, "Emu Orbit", nullptr},
    {8633, 1554, "Emu Orbit", nullptr},
    {8634, 1556, "Emu Orbit", nullptr},
    {8635, 1557, "Emu Orbit", nullptr},
    {8636, 1558, "Emu Orbit", nullptr},
    {8637, 1559, "Emu Orbit", nullptr},
    {8638, 42, "Ensoniq EPS", nullptr},
    {8639, 1755, "Ensoniq MR Rack", nullptr},
    {8641, 3011, "Ensoniq VFX", nullptr},
    {8642, 3007, "Ensoniq VFX/SD", nullptr},
    {8651, 1750, "Korg SG", nullptr},
    {8652, 1921, "Korg iS50", nullptr},
    {8653, 2900, "Korg Karma", nullptr},
    {8654, 2901, "Korg Karma", nullptr},
    {8655, 2902, "Korg Karma", nullptr},
    {8656, 2903, "Korg Karma", nullptr},
    {8657, 2904, "Korg Karma", nullptr},
    {8658, 2905, "Korg Karma", nullptr},
    {8662, 5825, "Yamaha XG", nullptr},
    {8663, 5826, "Yamaha XG", nullptr},
    {8778, 1965, "Yamaha XG", nullptr},
    {8779, 1966, "Yamaha XG", nullptr},
    {8780, 1967, "Yamaha XG", "XG Drums(3) Ch12"},
    {8781, 1967, "Yamaha XG", "XG Drums(4) Ch26"},
    {8782, 1968, "Yamaha XG", nullptr},
    {8664, 5827, "Yamaha MU128", nullptr},
    {8665, 5828, "Yamaha MU128", nullptr},
    {8666, 100, "MIDI Solutions", nullptr},
    {8667, 1227, "Korg SDD-3300", nullptr},
    {8668, 2520, "SansAmp PSA-1", nullptr},
    {8669, 2521, "SansAmp PSA-1", nullptr},
    {8770, 2522, "SansAmp PSA-1", nullptr},
    {8670, 1020, "Korg Trinity", nullptr},
    {8671, 1027, "Korg Trinity", nullptr},
    {8679, 2061, "Yamaha FS1R", nullptr},
    {8680, 2836, "Korg Wavestatn", nullptr},
    {8681, 2837, "Korg Wavestatn", nullptr},
    {8682, 2838, "Korg Wavestatn", nullptr},
    {8683, 2839, "Korg Wavestatn", nullptr},
    {8685, 2840, "Korg Wavestatn", nullptr},
    {8684, 419, "Korg WaveStn AD", nullptr},
    {8686, 3623, "Yamaha Motif", nullptr},
    {8687, 3624, "Korg WaveStn SR", nullptr},
    {8688, 3000, "Oberheim M-1000", nullptr},
    {8689, 3001, "Oberheim M-1000", nullptr},
    {8690, 3002, "Oberheim M-1000", nullptr},
    {8691, 3003, "Oberheim M-1000", nullptr},
    {8692, 3004, "Oberheim M-1000", nullptr},
    {8693, 3005, "Oberheim M-1000", nullptr},
    {8694, 3006, "Oberheim M-1000", nullptr},
    {8695, 3007, "Oberheim M-1000", nullptr},
    {8696, 1655, "Kurzweil K2000", nullptr},
    {8697, 1609, "Kurzweil K2500", nullptr},
    {8698, 1611, "Kurzweil K2500", nullptr},
    {8699, 1613, "Kurzweil K2500", nullptr},
    {8700, 1615, "Kurzweil K2500", nullptr},
    {8701, 1617, "Kurzweil K2500", nullptr},
    {8702, 1619, "Kurzweil K2500", nullptr},
    {8703, 1621, "Kurzweil K2500", nullptr},
    {8704, 1623, "Kurzweil K2500", nullptr},
    {8705, 1607, "Kurzweil K2500", nullptr},
    {8706, 1958, "Kurzweil K2500", nullptr},
    {8707, 1959, "Kurzweil K2500", nullptr},
    {8708, 1183, "Lexicon LXP-1", nullptr},
    {8709, 2110, "Oberheim Cyclone", nullptr},
    {8710, 2102, "Tascam TSR-8", nullptr},
    {8711, 3261, "Waldorf Q", nullptr},
    {8712, 3260, "Waldorf Q", nullptr},
    {8713, 3264, "Waldorf Q", nullptr},
    {8714, 3265, "Waldorf Q", nullptr},
    {8715, 3266, "Waldorf Q", nullptr},
    {8716, 3267, "Waldorf Q", nullptr},
    {8717, 3268, "Waldorf Q", nullptr},
    {8718, 3269, "Waldorf Q", nullptr},
    {8719, 3263, "Waldorf Q", nullptr},
    {8720, 3270, "Waldorf Q", nullptr},
    {8721, 3271, "Waldorf Q", nullptr},
    {8732, 3257, "Novation SNova", nullptr},
    {8733, 3258, "Novation SNova", nullptr},
    {8734, 3259, "Novation SNova", nullptr},
    {8735, 3260, "Novation SNova", nullptr},
    {8736, 3261, "Novation SNova", nullptr},
    {8737, 3262, "Novation SNova", nullptr},
    {8738, 3263, "Novation SNova", nullptr},
    {8739, 3264, "Novation SNova", nullptr},
    {8740, 3265, "Novation SNova", nullptr},
    {8743, 0, "Peavey PC-1600", "Global"},
    {8771, 3104, "Peavey PC-1600", nullptr},
    {8744, 3338, "Quasi Quasar", nullptr},
    {8745, 3339, "Quasi Quasar", nullptr},
    {8746, 3340, "Quasi Quasar", nullptr},
    {8747, 3341, "Quasi Quasar", nullptr},
    {8748, 3342, "Quasi Quasar", nullptr},
    {8749, 3343, "Quasi Quasar", nullptr},
    {8750, 3344, "Quasi Quasar", nullptr},
    {8751, 3345, "Quasi Quasar", nullptr},
    {8757, 3273, "Waldorf MicroQ", nullptr},
    {8758, 3274, "Waldorf MicroQ", nullptr},
    {8759, 3276, "Waldorf MicroQ", nullptr},
    {8760, 3275, "Waldorf MicroQ", nullptr},
    {8769, 3280, "Waldorf MicroQ", nullptr},
    {8792, 3272, "Waldorf MicroQ", nullptr},
    {8761, 3303, "Yamaha SY55", nullptr},
    {8762, 3304, "Yamaha SY55", nullptr},
    {8763, 3305, "Yamaha SY55", nullptr},
    {8764, 1289, "Alesis QuadraSyn+", nullptr},
    {8765, 2712, "Emu MPS", nullptr},
    {8766, 1404, "Emu MPS", nullptr},
    {8767, 1555, "Emu Proteus", nullptr},
    {8768, 10, "Emu Proteus", nullptr},
    {8772, 234, "Yamaha YS200", nullptr},
    {8773, 1960, "Yamaha SW1000XG", nullptr},
    {8774, 1961, "Yamaha SW1000XG", nullptr},
    {8775, 1962, "Yamaha SW1000XG", nullptr},
    {8776, 1963, "Yamaha SW1000XG", nullptr},
    {8777, 1964, "Yamaha SW1000XG", nullptr},
    {8783, 1969, "Yamaha SW1000XG", nullptr},
    {8784, 4796, "Roland XP-50/80", nullptr},
    {8785, 4785, "Roland XP", nullptr},
    {8786, 4784, "Roland XP", nullptr},
    {8787, 4797, "Roland JV/XP", nullptr},
    {8788, 5821, "Yamaha 02R", nullptr},
    {8789, 5822, "Yamaha 02R", nullptr},
    {8790, 5823, "Yamaha 02R", nullptr},
    {8791, 5824, "Yamaha 02R", nullptr},
    {8793, 1551, "Waldorf 4Pole", nullptr},
    {8794, 2000, "Yamaha MU80", nullptr},
    {8795, 1818, "Roland VM-3100", nullptr},
    {8796, 1819, "Roland VM-3100", nullptr},
    {8797, 1820, "Roland VM-3100", nullptr},
    {8798, 5157, "Roland JX-305", nullptr},
    {8799, 1993, "Yamaha 01v", nullptr},
    {8800, 1994, "Yamaha 01v", nullptr},
    {8801, 1995, "Yamaha 01v", nullptr},
    {8802, 1996, "Yamaha 01v", nullptr},
    {8803, 1997, "Yamaha 01v", nullptr},
    {8804, 2693, "TCH Voice One", nullptr},
    {8805, 4795, "Roland JV-1080", nullptr},
    {8807, 3486, "Roland Fantom-S", "System"},
    {8808, 3487, "Roland Fantom-S", "Setup"},
};
// Catches a row lost or doubled while the table is edited. Change the number together with the
// table.
static_assert(std::size(kIdCorrections) == 224);

// Which instrument ids the table renumbers, one bit each: nearly every file read has none of
// them, and is passed over with one test.
struct RenumberedIds {
    // One bit for each value a WORD can hold: 1024 words of 64 bits, 8 KB. The initialiser matters
    // because the constructor only sets bits and relies on the rest being zero.
    uint64_t bits[65536 / 64] = {};
    constexpr RenumberedIds()
    {
        // Old id 78 sets bit 14 of word 1 (78 = 64 + 14). Rows that share an old id, such as the
        // sixteen for 1319, set the same bit again without harm. One row has old id 0, so that id
        // counts as held too.
        for (const IdCorrection& row : kIdCorrections)
            bits[row.oldId / 64] |= uint64_t{1} << (row.oldId % 64);
    }
    // A WORD divided by 64 is at most 1023, so the index stays inside the array without a check. A
    // set bit says that some row has this old id, not that the make and model match as well.
    constexpr bool Holds(WORD id) const { return (bits[id / 64] >> (id % 64) & 1) != 0; }
};
// Being constexpr, the bitmap is built from the table at compile time, so the two can't drift
// apart and no start-up code has to run before the first file is read.
constexpr RenumberedIds kRenumbered;

// The text of a header from `offset` on. A make that fills its 16 bytes runs on into the model,
// as the names of the table expect ("Alesis QuadraSyn+"); the record's end bounds it.
std::string HeaderText(const Synth* s, size_t offset)
{
    // The callers use offset 0 for the make and 16 for the model. The 17 characters of "Alesis
    // QuadraSyn+" fill the first 16 bytes and put the "+" at offset 16, so reading past the field
    // is what makes that row match.
    const char* text = reinterpret_cast<const char*>(s) + offset;
    return std::string(text, strnlen(text, sizeof(Synth) - offset));
}

// Takes 64-bit values so that the sum of two large ints can't overflow before it is compared. With
// length 16, at 10 and count 6 pass, and at 11 and count 6 fail. A count of 0 passes even when at
// equals length, so a caller that reads a byte there needs a count of 1.
bool InRange(int64_t at, int64_t count, DWORD length)
{
    return at >= 0 && count >= 0 && at + count <= static_cast<int64_t>(length);
}

// A return of 0 from OpenFile is taken as the file being there; other results count as missing.
bool LibraryExists(const std::string& path) { return OpenFile(path.c_str(), nullptr, 1) == 0; }

// Logical byte `index` of the file's data at `to` takes the bits of `mask` from value.
int MergeLogical(DataFile* file, int to, int index, int value, int mask)
{
    // The current header of the file describes the layout, so header changes an updater makes
    // before a copy apply to that copy.
    const Synth* s = GetSynth(file);
    if (s == nullptr || file->m_pBody == nullptr || !InRange(to, 0, file->m_bodyLen))
        return kUpdateOutside;
    // With to equal to the body length the remaining length is 0, and the write then depends on
    // SetByte refusing the index.
    BYTE* data = file->m_pBody + to;
    // The body length is a DWORD but GetByte and SetByte take an int, so a longer remainder is
    // capped instead of turning negative.
    const int length = static_cast<int>(std::min<DWORD>(file->m_bodyLen - to, INT_MAX));
    const int old = GetByte(s, data, length, index);
    // Bits outside the mask keep their old value: old 0x5A, value 0x0F and mask 0x0F give 0x5F. A
    // mask of -1 replaces the whole logical byte, including bits above the eighth.
    return SetByte(s, data, length, index, (old & ~mask) | (value & mask)) == 1 ? kUpdateDone
                                                                              : kUpdateOutside;
}

}  // namespace

// ---- Host object --------------------------------------------------------------------------------

VTDataFileUpdateInterface::VTDataFileUpdateInterface(VTBasics* basics, DataFile* file)
    : m_basics(basics), m_file(file)
{
}

// Releases the block that SetFileSize took over from the file. The new block belongs to the file
// and outlives this object.
VTDataFileUpdateInterface::~VTDataFileUpdateInterface() { FreeMem(m_oldData, m_oldLength); }

// Returns 0 when the file has no Synth header, which a caller can't tell apart from a stored id of
// 0.
int VTDataFileUpdateInterface::GetID()
{
    const Synth* s = GetSynth(m_file);
    return s != nullptr ? s->m_instrumentId : 0;
}

// The header field is a WORD, so only the low 16 bits are kept: 70000 would be stored as 4464.
void VTDataFileUpdateInterface::SetID(int id)
{
    if (Synth* s = GetSynth(m_file))
        s->m_instrumentId = static_cast<WORD>(id);
}

// Gives the file a new body and keeps the previous one as the source for the copy methods. It has
// to run before them, since they return kUpdateNoOldData without that source.
int VTDataFileUpdateInterface::SetFileSize(int length)
{
    // One resize per host object: a second one would overwrite m_oldData and lose the original
    // block. The separate flag is needed because a file without a body leaves m_oldData null even
    // after a successful call.
    if (m_resized)
        return kUpdateNoOldData;
    if (m_file == nullptr || length < 0)
        return kUpdateOutside;
    // The block is rounded up to an even size: a length of 101 gives 102 bytes, and 100 stays 100.
    // Adding in DWORD also lets the largest int be rounded up without overflow.
    const DWORD size = static_cast<DWORD>(length) + (length & 1);
    BYTE* block = nullptr;
    if (size != 0) {
        block = reinterpret_cast<BYTE*>(AllocMem(size));
        // Nothing has been changed yet at this point, so a failed allocation leaves the file with
        // its old body and the updater may call again.
        if (block == nullptr)
            return kUpdateNoMemory;
    }
    m_resized = true;
    // Ownership of the old block passes to this object here, and the destructor frees it.
    m_oldData = m_file->m_pBody;
    m_oldLength = m_file->m_bodyLen;
    m_file->m_pBody = block;
    m_file->m_bodyLen = size;
    // The header gets the length as asked for, not the rounded one, so m_dataLength can be one
    // less than m_bodyLen.
    if (Synth* s = GetSynth(m_file))
        s->m_dataLength = static_cast<DWORD>(length);
    return kUpdateDone;
}

// Like the three setters after it, this changes one header field and moves no data. The updater
// has to put the bytes where the new layout expects them through the copy methods.
void VTDataFileUpdateInterface::SetVoiceSize(int size)
{
    if (Synth* s = GetSynth(m_file))
        s->m_patchStride = static_cast<DWORD>(size);
}

// Does not resize the body; the length passed to SetFileSize has to allow for the header already.
void VTDataFileUpdateInterface::SetHeaderSize(int size)
{
    if (Synth* s = GetSynth(m_file))
        s->m_headerSize = static_cast<DWORD>(size);
}

// Stored in m_paramCount, separately from the stride that SetVoiceSize writes; neither setter
// adjusts the other.
void VTDataFileUpdateInterface::SetVoiceBytes(int count)
{
    if (Synth* s = GetSynth(m_file))
        s->m_paramCount = static_cast<DWORD>(count);
}

// Stored as given, with no check against the stride or the body length.
void VTDataFileUpdateInterface::SetVoiceOfs(int offset)
{
    if (Synth* s = GetSynth(m_file))
        s->m_paramOffset = static_cast<DWORD>(offset);
}

// The raw copies check both ranges: an updater's offsets are not trusted to fit the data.

int VTDataFileUpdateInterface::copyBlock(int to, int from, int length)
{
    // A non-null m_oldData also proves that m_file is not null, since SetFileSize rejects a null
    // file before it stores the block. That is why the lines below use m_file without a test.
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    // InRange also rejects a negative length, which would otherwise become a huge size_t in the
    // memcpy.
    if (!InRange(from, length, m_oldLength) || !InRange(to, length, m_file->m_bodyLen))
        return kUpdateOutside;
    // Source and target are separate blocks, so they can't overlap and memcpy is enough.
    std::memcpy(m_file->m_pBody + to, m_oldData + from, static_cast<size_t>(length));
    return kUpdateDone;
}

// A mask of 0xFF leaves no target bit standing, which makes this a plain one-byte copy with the
// checks of copyBits.
int VTDataFileUpdateInterface::copyByte(int to, int from) { return copyBits(to, from, 0xFF); }

int VTDataFileUpdateInterface::copyBits(int to, int from, unsigned char mask)
{
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    if (!InRange(from, 1, m_oldLength) || !InRange(to, 1, m_file->m_bodyLen))
        return kUpdateOutside;
    BYTE& target = m_file->m_pBody[to];
    // Takes the masked bits from the old byte and keeps the others: target 0xA5, old byte 0x3C and
    // mask 0x0F give 0xAC.
    target = static_cast<BYTE>((target & ~mask) | (m_oldData[from] & mask));
    return kUpdateDone;
}

// Here bit is the position in the new byte and shift the position in the old one. With shift 5 and
// bit 0, an old byte of 0x20 turns a target of 0x80 into 0x81.
int VTDataFileUpdateInterface::copyBit(int to, int bit, int from, int shift)
{
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    // Checked before the shifts below, because a negative shift count is undefined in C++ and a
    // position above 7 lies outside the byte.
    if (bit < 0 || bit > 7 || shift < 0 || shift > 7)
        return kUpdateOutside;
    if (!InRange(from, 1, m_oldLength) || !InRange(to, 1, m_file->m_bodyLen))
        return kUpdateOutside;
    const bool set = (m_oldData[from] >> shift) & 1;
    BYTE& target = m_file->m_pBody[to];
    target = static_cast<BYTE>(set ? target | (1 << bit) : target & ~(1 << bit));
    return kUpdateDone;
}

// Writes bytes supplied by the updater instead of old data. It still requires the old block, so
// the body can't be overwritten this way before SetFileSize has put the original aside.
int VTDataFileUpdateInterface::copyBuffer(int to, const unsigned char* bytes, int length)
{
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    // A null pointer is accepted with a length of 0, and the length test before the memcpy then
    // keeps the null pointer out of it.
    if ((bytes == nullptr && length != 0) || !InRange(to, length, m_file->m_bodyLen))
        return kUpdateOutside;
    if (length > 0)
        std::memcpy(m_file->m_pBody + to, bytes, static_cast<size_t>(length));
    return kUpdateDone;
}

// Passes on the same file this host works on; a host without a services object does nothing.
void VTDataFileUpdateInterface::PerformDrvAutoUpdate()
{
    // The automatic-update setting is always on here, so nothing is switched around the call.
    if (m_basics != nullptr)
        m_basics->DrvUpdateDataFile(m_file);
}

// The logical-byte copies read through GetByte (0 outside the data) and write through SetByte,
// which drops a write outside the data and says so.

int VTDataFileUpdateInterface::copyFormatBlock(int to, int from, int toIndex, int fromIndex,
                                               int count)
{
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    // A count of 0 or less copies nothing and returns kUpdateDone. With toIndex 10, fromIndex 4
    // and count 3, logical bytes 4, 5 and 6 go to 10, 11 and 12. The 64-bit counter lets the next
    // test see an index above INT_MAX before it is narrowed.
    for (int64_t k = 0; k < count; ++k) {
        if (toIndex + k > INT_MAX || fromIndex + k > INT_MAX)
            return kUpdateOutside;
        // A source position outside the old data reads as 0, so it writes zeros and is not
        // reported as an error. Only the target side can make this loop fail.
        const int value = GetSrcByte(from, static_cast<int>(fromIndex + k));
        // A failure stops the copy here, but the logical bytes written before it stay written.
        if (MergeLogical(m_file, to, static_cast<int>(toIndex + k), value, -1) != kUpdateDone)
            return kUpdateOutside;
    }
    return kUpdateDone;
}

int VTDataFileUpdateInterface::copyFormatByte(int to, int from, int toIndex, int fromIndex)
{
    // The old-data check and the index checks come from copyFormatBlock.
    return copyFormatBlock(to, from, toIndex, fromIndex, 1);
}

int VTDataFileUpdateInterface::copyFormatBits(int to, int from, int toIndex, int fromIndex,
                                              unsigned char mask)
{
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    // Calls the four-argument overload at the end of this class. The mask has 8 bits, so in a
    // wider logical byte the bits above them keep their value.
    return copyFormatBits(to, toIndex, GetSrcByte(from, fromIndex), mask);
}

int VTDataFileUpdateInterface::copyFormatBit(int to, int from, int toIndex, int bit,
                                             int fromIndex, int shift)
{
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    // A logical byte of some formats is wider than 8 bits.
    if (bit < 0 || bit > 30 || shift < 0 || shift > 30)
        return kUpdateOutside;
    const bool set = (GetSrcByte(from, fromIndex) >> shift) & 1;
    // Value and mask share one bit, so the rest of the target is kept. With shift 9 and bit 2, a
    // source of 0x200 gives value 4 and mask 4. A source outside the old data reads as 0 and so
    // clears the target bit.
    return MergeLogical(m_file, to, toIndex, set ? 1 << bit : 0, 1 << bit);
}

// The unnamed second parameter is ignored, since the values come from the caller and not from an
// old position.
int VTDataFileUpdateInterface::copyFormatBuffer(int to, int, int toIndex,
                                                const unsigned char* values, int count)
{
    if (m_oldData == nullptr)
        return kUpdateNoOldData;
    if (values == nullptr && count > 0)
        return kUpdateOutside;
    // Each value is 0 to 255 and is written with the full mask, so higher bits of a wider logical
    // byte become 0. As in copyFormatBlock, a failure leaves the earlier writes in place.
    for (int64_t k = 0; k < count; ++k) {
        if (toIndex + k > INT_MAX ||
            MergeLogical(m_file, to, static_cast<int>(toIndex + k), values[k], -1) != kUpdateDone)
            return kUpdateOutside;
    }
    return kUpdateDone;
}

// Reads the old block but decodes it with the file's current header. An updater that changes
// header fields first has its source read under the changed header too.
int VTDataFileUpdateInterface::GetSrcByte(int from, int index)
{
    const Synth* s = GetSynth(m_file);
    // Passing this test means from is not negative, so the unsigned subtraction below can't wrap
    // around.
    if (s == nullptr || m_oldData == nullptr || !InRange(from, 0, m_oldLength))
        return 0;
    return GetByte(s, m_oldData + from,
                   static_cast<int>(std::min<DWORD>(m_oldLength - from, INT_MAX)), index);
}

void VTDataFileUpdateInterface::SetInstrumentName(char* name)
{
    DFXtra* x = GetXtraHead(m_file);
    if (x == nullptr || name == nullptr)
        return;
    // The whole field is cleared first and the copy stops one byte short, so the text stays
    // terminated and no part of a longer previous name remains. For the same reason name must not
    // point into this field.
    std::memset(x->m_instrumentName, 0, sizeof x->m_instrumentName);
    std::memcpy(x->m_instrumentName, name, strnlen(name, sizeof x->m_instrumentName - 1));
}

// Unlike the other copy methods this one needs no old data, so before SetFileSize it edits the
// file's original body in place.
int VTDataFileUpdateInterface::copyFormatBits(int to, int index, int value, unsigned char mask)
{
    return MergeLogical(m_file, to, index, value, mask);
}

// Returns a pointer into the services object, not a copy, so it must not be freed or used after
// that object is gone.
const char* VTDataFileUpdateInterface::GetIniName()
{
    return m_basics != nullptr ? static_cast<const char*>(m_basics->m_instrumentName) : "";
}

// ---- Running an updater -------------------------------------------------------------------------

void VTBasics::ZDDataFileUpdateInterface(DataFile* file)
{
    const Synth* s = GetSynth(file);
    if (s == nullptr)
        return;
    // The module folder is named by the file's own definition name up to its first separator
    // ("Module\Template.klt" names the folder "Module"): only a plain name that stays inside
    // the instrument folder is followed; any other file loads without update.
    char defn[80];
    GetDefn(s, defn, sizeof defn);
    // A name that begins with a separator becomes empty here and is turned away by the test below.
    defn[std::strcspn(defn, "/:\\")] = 0;
    char instruments[256];
    MainGetInstrPath(instruments, sizeof instruments);
    if (defn[0] == 0 || instruments[0] == 0)
        return;
    // The instrument folder is part of the key, so the same definition name under another folder
    // is looked up afresh. The line break keeps the two parts from running together.
    const std::string key = std::string(instruments) + '\n' + defn;
    std::pair<const std::string, ModuleUpdater>* module = nullptr;
    // Needed beside the pointer because a refused name is stored with a null module: known with
    // null means refused earlier, unknown means not looked at yet.
    bool known = false;
    {
        std::lock_guard<std::mutex> hold(m_updatersLock);
        const auto it = m_updaterByName.find(key);
        if (it != m_updaterByName.end()) {
            known = true;
            module = it->second;
        }
    }
    if (!known) {
        // Resolved without holding the lock. If another thread has added the same folder
        // meanwhile, try_emplace returns the existing entry.
        const std::string resolved = PlainNameInFolder(instruments, defn);
        // Each module is looked for once: a file of a module without an updater never keeps
        // another module's files from theirs.
        std::lock_guard<std::mutex> hold(m_updatersLock);
        // Definition names that resolve to the same folder share one entry, and so one loaded
        // library. The name map keeps pointers to these entries, so an entry must not be erased
        // while a name still refers to it.
        module = resolved.empty() ? nullptr : &*m_updaters.try_emplace(resolved).first;
        m_updaterByName[key] = module;
        if (module == nullptr)
            OutputDebugString("ZDDataFileUpdateInterface: a definition name that is no plain "
                              "folder name in the instrument folder was refused");
    }
    if (module == nullptr)
        return;
    const std::string& folder = module->first;
    ModuleUpdater* updater = &module->second;
    // Set once no library was found to use, so later files of this module skip the disk search and
    // its messages.
    if (updater->unavailable)
        return;
    // Once the export is found the library stays loaded, and later files of the module go straight
    // to the call.
    if (updater->function == nullptr) {
        bool foundWithoutExport = false;
        // The second name is tried when the first library is missing or lacks the export; finding
        // the function ends the loop.
        for (int attempt = 0; attempt < 2 && updater->function == nullptr; ++attempt) {
            std::string name = kFirstUpdater;
            if (attempt == 1) {
                char second[300];
                std::snprintf(second, sizeof second, kSecondUpdater,
                              static_cast<const char*>(m_instrumentName));
                name = second;
            }
            // The module's "MacOSXCocoa" folder and ".dylib" libraries are "Linux" and ".so" here.
            const std::string path = folder + "/Linux/" + name + ".so";
            // The second attempt puts the instrument name into the path, so a name with path parts
            // could lead out of the module's folder. The first name is a constant and needs no
            // test.
            const bool plain = attempt == 0 || IsPlainName(m_instrumentName);
            if (!plain || !LibraryExists(path)) {
                if (attempt == 1) {
                    // Reached when the second name is missing or refused. The message is shown
                    // only if the first library existed without the export; a module with no
                    // updater at all stays silent.
                    updater->unavailable = true;
                    if (foundWithoutExport)
                        MessageBox(nullptr, "No DataFileUpdateInterface_fn function to call",
                                   "Tonevault", MB_OK);
                    return;
                }
                continue;
            }
            HMODULE library = LoadLibrary(path.c_str());
            if (library == nullptr) {
                MessageBox(nullptr, path.c_str(), "Failed to load dll", 1);
                // The entry is not marked unavailable, so the next file of this module tries to
                // load the library again.
                return;
            }
            // A library found without the export before is not kept.
            if (updater->library != nullptr)
                FreeLibrary(updater->library);
            // Stored before the export is looked up, so that a library without it can be freed on
            // the next attempt.
            updater->library = library;
            updater->function = GetProcAddress(library, kUpdaterExport);
            if (updater->function == nullptr) {
                MessageBox(nullptr, "Failed to find VTDataFileUpdatePlugin fn", "Tonevault",
                           MB_OK);
                foundWithoutExport = true;
            }
        }
        // True here when the second library was loaded but has no export either.
        if (updater->function == nullptr) {
            MessageBox(nullptr, "No DataFileUpdateInterface_fn function to call", "Tonevault",
                       MB_OK);
            return;
        }
    }

    // Lives for this one call: its destructor frees the old body after the updater returns, so the
    // updater must not keep the host pointer.
    VTDataFileUpdateInterface host(this, file);
    // Changes made before an exception stay in the file, and the host's destructor still runs.
    try {
        reinterpret_cast<VTDataFileUpdatePluginFn>(updater->function)(&host);
    } catch (...) {
        // A separately built library must not unwind into the disk reader.
        OutputDebugString("ZDDataFileUpdateInterface: the updater library threw");
    }
}

// ---- Renumbered ids -----------------------------------------------------------------------------

void DrvCorrectIDForCollisions(DataFile* file)
{
    Synth* s = GetSynth(file);
    if (s == nullptr)
        return;
    // Every data file read comes here: the ids are compared first, the texts only for an id
    // that the table holds.
    if (!kRenumbered.Holds(s->m_instrumentId))
        return;
    // Unrelated makes share old ids, so the texts decide: 3260 becomes 8712 for "Waldorf Q" and
    // 8735 for "Novation SNova". If no row fits, the id stays as it is.
    for (const IdCorrection& row : kIdCorrections) {
        if (s->m_instrumentId != row.oldId)
            continue;
        const std::string make = HeaderText(s, 0);
        const std::string model = HeaderText(s, 16);
        if (macstricmp(make.c_str(), row.name) != 0)
            continue;
        // A row without a second text takes whatever the specific rows above it left. For "Roland
        // GR-50" with id 152, "Patch (alt1)" gives 8503, while a model named in neither alt row
        // gives 8505.
        if (row.second != nullptr && macstricmp(model.c_str(), row.second) != 0)
            continue;
        // The new ids start at 8483, above the old ids in the table, so a file that comes here
        // again is not renumbered twice.
        s->m_instrumentId = row.newId;
        return;
    }
}
