// Yamaha MODX and Montage performances: a bank slot holds the bare run of bulk messages, the
// single-performance file every message at a fixed position, one area per part.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bank/ConvertSupport.h"
#include "bank/Converters.h"
#include "core/VTBasics.h"
#include "core/codec/Checksums.h"

using convert::Body;

namespace {

constexpr int kFrame = 13;          // a header or footer message
constexpr int kCommonEnd = 3827;    // the performance footer's position in the edit file
constexpr int kCommonBytes = kCommonEnd - kFrame;
// Offset 46 lies inside the part's first message, which starts at 13. MODXPatchToPatchBank skips a
// part whose byte here is zero, so a cleared or default-filled area is not written to the bank.
constexpr int kInUse = 46;          // part-relative: nonzero for parts stored back
constexpr int kSoundBlock = 3212;   // part-relative: the first sound block
constexpr int kDrumKeys = 73, kDrumKeyBytes = 60;
constexpr BYTE kModelModx = 7, kModelMontage = 2;

enum Extra : BYTE { kNoExtra, kHeaderBefore, kFooterAfter };

// One message type and its place in the edit file. Kind 0 is a common block, 1 a block each part
// has, 2 and 3 two alternative sets of sound blocks, 4 the drum keys. pos is absolute and, for
// kinds 1 to 3, that of part 0. length serves only the packing direction; it is 0 for kinds 0 and
// 4, whose sizes come from kCommonBytes and kDrumKeyBytes.
struct MapEntry {
    short pos;
    BYTE high, middle, kind, length;
    Extra extra;
};

// The order of insertion matters: MODXPatchToPatchBank picks the part blocks by index and writes
// them in this order. Entries 0 to 58 are the common blocks, 59 to 133 kinds 1 to 3, and 134 the
// drum keys.
std::vector<MapEntry> BuildMap()
{
    std::vector<MapEntry> map;
    auto add = [&](int pos, int high, int middle, int kind, int length, Extra extra = kNoExtra) {
        map.push_back({static_cast<short>(pos), static_cast<BYTE>(high),
                       static_cast<BYTE>(middle), static_cast<BYTE>(kind),
                       static_cast<BYTE>(length), extra});
    };
    // Middle counts eight per row: i = 10 gives address 0x30 0x12 at position 643. The run ends at
    // 2029, where kCommon begins.
    for (int i = 0; i < 32; ++i)
        add(13 + 63 * i, 0x30, (i / 8) * 0x10 + i % 8, 0, 0);
    static const short kCommon[] = {2029, 2136, 2220, 2305, 2386, 2467, 2501, 2586, 2612, 2631,
                                    2708, 2736, 2777, 2918, 2935, 2976, 3012, 3153, 3283};
    for (int i = 0; i < 19; ++i)
        add(kCommon[i], 0x30, 0x40 + i, 0, 0);
    // The last of these starts at 3764 and is 63 bytes long, so it ends at 3827, exactly where the
    // performance footer stands.
    for (int i = 0; i < 8; ++i)
        add(3323 + 63 * i, 0x30, 0x60 + i, 0, 0);
    add(4013, 0x31, 0x00, 1, 134, kHeaderBefore);
    static const short kPartPos[] = {4147, 4224, 4305, 4386, 4438, 4468};
    static const BYTE kPartLen[] = {77, 81, 81, 52, 30, 105};
    for (int i = 0; i < 6; ++i)
        add(kPartPos[i], 0x31, 0x10 * (i + 1), 1, kPartLen[i]);
    // Here the high byte moves on after eight blocks: i = 10 gives 0x33 0x20 at 5203.
    for (int i = 0; i < 32; ++i)
        add(4573 + 63 * i, 0x32 + i / 8, 0x10 * (i % 8), 1, 63);
    for (int i = 0; i < 8; ++i)
        add(6589 + 39 * i, 0x36, 0x10 * i, 1, 39);
    add(6901, 0x37, 0x00, 1, 141);
    add(7042, 0x38, 0x00, 1, 130);
    add(7172, 0x38, 0x10, 1, 40);
    for (int i = 0; i < 8; ++i)
        add(7212 + 116 * i, 0x41, 0x10 * i, 2, 116);
    for (int i = 0; i < 8; ++i)
        add(8140 + 83 * i, 0x42, 0x10 * i, 2, 83, i == 7 ? kFooterAfter : kNoExtra);
    // Kinds 3 and 4 start at 7212 like kind 2, because a part holds just one of the three sound
    // layouts in that space.
    add(7212, 0x48, 0x00, 3, 99);
    for (int i = 0; i < 8; ++i)
        add(7311 + 60 * i, 0x49, 0x10 * i, 3, 60, i == 7 ? kFooterAfter : kNoExtra);
    add(7212, 0x50, 0x00, 4, 0, kFooterAfter);
    return map;
}

const std::vector<MapEntry>& Map()
{
    static const std::vector<MapEntry> map = BuildMap();
    return map;
}

BYTE ModelByte(const DataFile* bank)
{
    const DFXtra* x = GetXtra(bank);
    return x && std::strncmp(x->m_instrumentName, "Yamaha Montage", 14) == 0 ? kModelMontage
                                                                               : kModelModx;
}

// A 13-byte header (kind 0x0E) or footer (0x0F) with its checksum.
void WriteFrame(BYTE* at, BYTE kind, BYTE high, BYTE low, BYTE model)
{
    const BYTE frame[kFrame] = {0xF0, 0x43, 0x00, 0x7F, 0x1C, 0x00, 0x04, model,
                                kind, high, low,  0x00, 0xF7};
    std::memcpy(at, frame, kFrame);
    // The sum covers the four bytes from offset 7 (model, kind, high, low) and goes to offset 11,
    // so the frame must be complete before this call.
    CSum(at, kFrame, 0, 0, 7, 4, 11);
}

// Bytes 5 and 6 hold the count in base 128; the 9 adds the seven bytes up to the count, the
// checksum and the closing 0xF7. A 13-byte frame has count 4. The result is at least 9, so a walk
// by this length moves forward.
uint64_t MessageLength(const BYTE* m) { return 128ull * m[5] + m[6] + 9; }

uint64_t PartStart(int p) { return kModxPartBase + uint64_t(kModxPartSize) * p; }

// The default part file, at most one part area long; empty when it cannot be read.
std::vector<BYTE> ReadDefaultPart()
{
    char folder[256] = {};
    VTBasics basics;
    basics.MainGetInstrPath(folder, sizeof folder);
    std::string path = std::string(folder) + "/Yamaha MODX/Init.AWM.MODX.syx";
    std::vector<BYTE> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        bytes.resize(kModxPartSize);
        // The second resize trims the buffer to what was really read; a file longer than one part
        // area is cut at 7,700 bytes.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    return bytes;
}

// Part p from the default part file: its number in the header, the footer and every message's
// address, not in use.
void FillFromDefault(BYTE* edit, const std::vector<BYTE>& part, int p)
{
    BYTE* area = edit + PartStart(p);
    const uint64_t length = part.size();
    std::memcpy(area, part.data(), length);
    std::memset(area + length, 0, kModxPartSize - length);
    if (length > 10)
        area[10] = static_cast<BYTE>(p);
    // The footer's last three bytes are the part number, the checksum and 0xF7.
    if (length >= 3)
        area[length - 3] = static_cast<BYTE>(p);
    std::memset(area + 24, 0, 20);
    area[kInUse] = 0;
    // The bound stops the walk before the 13-byte footer, whose number is already set. In the
    // messages between, the part is the low half of byte 9, so p is merged in with an OR.
    for (uint64_t at = kFrame; at + kFrame < length && area[at] == 0xF0;) {
        area[at + 9] |= static_cast<BYTE>(p);
        at += MessageLength(area + at);
    }
}

// Copies one slot message into the edit file by the map; false when it matches no entry or would
// pass its area. `received` gets the part a part block belongs to.
bool PlaceMessage(const BYTE* m, uint64_t length, BYTE* edit, BYTE model, bool* received)
{
    const BYTE high = m[8], middle = m[9];
    for (const MapEntry& entry : Map()) {
        uint64_t to = 0, areaStart = 0, areaEnd = 0;
        int part = -1;
        if (entry.kind == 0) {
            if (high != entry.high || middle != entry.middle)
                continue;
            to = entry.pos;
            areaStart = kFrame;
            areaEnd = kCommonEnd;
        } else if (entry.kind == 4) {
            if ((high & 0xF0) != entry.high)
                continue;
            part = high & 0x0F;
            to = PartStart(part) + kSoundBlock + uint64_t(kDrumKeyBytes) * middle;
        } else {
            if (high != entry.high || (middle & 0xF0) != entry.middle)
                continue;
            // For the other part blocks the low half of middle is the part: 0x31 0x23 matches the
            // entry 0x31 0x20 and lands in part 3, at 4224 + 23100 = 27324.
            part = middle & 0x0F;
            to = entry.pos + uint64_t(kModxPartSize) * part;
        }
        if (part >= 0) {
            areaStart = PartStart(part);
            areaEnd = areaStart + kModxPartSize;
        }
        const uint64_t before = entry.extra == kHeaderBefore ? kFrame : 0;
        const uint64_t after = entry.extra == kFooterAfter ? kFrame : 0;
        // The room includes the frame written beside the message. Testing to against areaEnd first
        // keeps the unsigned subtraction from wrapping, and a drum key number too high for the
        // area is turned away here.
        if (to < areaStart + before || to > areaEnd || length + after > areaEnd - to)
            return false;
        std::memcpy(edit + to, m, length);
        edit[to + 7] = model;
        if (before)
            WriteFrame(edit + to - kFrame, 0x0E, 0x52, static_cast<BYTE>(part), model);
        // Each drum key writes a footer behind itself, which the next key then overwrites, so keys
        // must arrive in ascending order; the last one's footer remains.
        if (after)
            WriteFrame(edit + to + length, 0x0F, 0x52, static_cast<BYTE>(part), model);
        // Drum keys alone do not mark a part as received; without a kind 1 to 3 block, the default
        // part replaces the whole area.
        if (entry.kind >= 1 && entry.kind <= 3)
            received[part] = true;
        return true;
    }
    return false;
}

}  // namespace

int MODXPatchBankToPatch(DataFile* bank, DataFile* edit, int n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    Body bb(bank), eb(edit);
    if (!bs || !es || n < 0)
        return 0;
    const uint64_t slot = uint64_t(n) * bs->m_patchStride, slotEnd = slot + bs->m_patchStride;
    if (!bb.Has(slot, bs->m_patchStride) || !eb.Has(0, kModxEditSize))
        return 0;
    const BYTE model = ModelByte(bank);
    BYTE* e = eb.data;
    const uint64_t clearEnd = std::min<uint64_t>(es->m_dataLength, eb.length);
    // Clearing comes before any placing, so areas that receive nothing stay zero and count as not
    // in use.
    if (clearEnd > kFrame)
        std::memset(e + kFrame, 0, clearEnd - kFrame);
    WriteFrame(e, 0x0E, 0x53, 0x00, model);
    WriteFrame(e + kCommonEnd, 0x0F, 0x53, 0x00, model);

    bool received[kModxParts] = {};
    // The walk needs 11 readable bytes for the length and address, and stops at the first byte
    // that does not start a message, such as zero padding. PlaceMessage's result is ignored: a
    // message without a map entry, like the lead-in written by MODXPatchToPatchBank, is simply
    // dropped.
    for (uint64_t at = slot; at + 11 <= slotEnd && bb.data[at] == 0xF0;) {
        const BYTE* m = bb.data + at;
        const uint64_t length = MessageLength(m);
        // A message that runs past the slot ends the walk: nothing of it is taken.
        if (length > slotEnd - at)
            break;
        at += length;
        if (m[8] != 0x0E && m[8] != 0x0F)
            PlaceMessage(m, length, e, model, received);
    }
    if (std::all_of(received, received + kModxParts, [](bool r) { return r; }))
        return 1;
    const std::vector<BYTE> part = ReadDefaultPart();
    for (int p = 0; p < kModxParts; ++p) {
        if (!received[p] && !part.empty())
            FillFromDefault(e, part, p);
    }
    return 1;
}

int MODXPatchToPatchBank(DataFile* edit, DataFile* bank, int n)
{
    const Synth* bs = GetSynth(bank);
    Body bb(bank), eb(edit);
    if (!bs || !GetSynth(edit) || n < 0 || !eb.Has(0, kModxEditSize))
        return 0;
    const BYTE* e = eb.data;
    auto inUse = [&](int p) { return e[PartStart(p) + kInUse] != 0; };
    // Byte 8 of the first sound block is its high address byte, which tells the layout: 0x41,
    // 0x48, or 0x50 plus the part number for drums.
    auto type = [&](int p) { return e[PartStart(p) + kSoundBlock + 8]; };
    // Which blocks of which parts go into the slot, in order: (source, length).
    std::vector<std::pair<uint64_t, uint64_t>> blocks;
    const std::vector<MapEntry>& map = Map();
    // Entries 59 to 133 are kinds 1 to 3 in BuildMap's order. With parts in the inner loop, the
    // same block of all used parts lies together in the slot.
    for (size_t i = 59; i <= 133; ++i) {
        const MapEntry& entry = map[i];
        for (int p = 0; p < kModxParts; ++p) {
            const bool wanted = inUse(p) && (entry.kind == 1 || (entry.kind == 2 && type(p) == 0x41) ||
                                             (entry.kind == 3 && type(p) == 0x48));
            if (wanted)
                blocks.emplace_back(entry.pos + uint64_t(kModxPartSize) * p, entry.length);
        }
    }
    for (int p = 0; p < kModxParts; ++p) {
        if (inUse(p) && type(p) == 0x50 + p) {
            for (int k = 0; k < kDrumKeys; ++k)
                blocks.emplace_back(PartStart(p) + kSoundBlock + uint64_t(kDrumKeyBytes) * k,
                                    kDrumKeyBytes);
        }
    }
    constexpr uint64_t kLeadIn = 17, kCommonAt = kFrame + kLeadIn;
    // The size is summed before anything is written, so a refusal leaves the slot untouched. The
    // fixed share is 30 + 3814 + 13 = 3857 bytes; a part of type 0x41 adds 3199 + 1592 = 4791.
    uint64_t total = kCommonAt + kCommonBytes + kFrame;
    for (const auto& block : blocks)
        total += block.second;
    const uint64_t slot = uint64_t(n) * bs->m_patchStride;
    if (total > bs->m_patchStride || !bb.Has(slot, total))
        return 0;

    const BYTE model = ModelByte(bank);
    const BYTE high = bs->m_request[0], low = static_cast<BYTE>(n);
    BYTE* s = bb.At(slot);
    WriteFrame(s, 0x0E, high, low, model);
    const BYTE leadIn[kLeadIn] = {0xF0, 0x43, 0x00, 0x7F, 0x1C, 0x00, 0x08, model, 0x00,
                                  0x7F, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF7};
    std::memcpy(s + kFrame, leadIn, kLeadIn);
    CSum(s + kFrame, kLeadIn, 0, 0, 7, 8, 15);
    // The common blocks lie without gaps between the edit file's header and footer, so one copy
    // takes them all.
    std::memcpy(s + kCommonAt, e + kFrame, kCommonBytes);
    uint64_t at = kCommonAt + kCommonBytes;
    for (const auto& [from, length] : blocks) {
        std::memcpy(s + at, e + from, length);
        s[at + 7] = model;
        at += length;
    }
    WriteFrame(s + at, 0x0F, high, low, model);
    return 1;
}
