// Checksum types 0-18 and FormatNewFile.
#include "core/codec/Checksums.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>

#include "core/DataFile.h"
#include "core/codec/ByteSpan.h"
#include "core/codec/StorageFormats.h"

using codec::MutableByteSpan;

namespace {

constexpr int kVoiceSize = 574;
constexpr int kVoicesPerBank = 4;
// Type 18 gives up on a message whose F7 does not come before this byte of the buffer.
constexpr int64_t kMessageScanLimit = 60000;

int64_t SumBytes(const MutableByteSpan& q, int64_t from, int64_t count)
{
    int64_t sum = 0;
    for (int64_t i = 0; i < count; ++i)
        sum += q.At(from + i);
    return sum;
}

// Which bytes of a voice count singly and which start a (high, low) pair.
enum class Role : uint8_t { Single, PairHigh, PairLow, Skip };

// Marks the whole block as single bytes, then overlays the pairs. Pair starts count from the
// block's own start, and both bytes of a pair must lie inside the block, since the array index is
// not checked.
void MarkBlock(std::array<Role, kVoiceSize>& roles, int at, int size,
               std::initializer_list<int> pairStarts)
{
    for (int i = 0; i < size; ++i)
        roles[at + i] = Role::Single;
    for (int p : pairStarts) {
        roles[at + p] = Role::PairHigh;
        roles[at + p + 1] = Role::PairLow;
    }
}

std::array<Role, kVoiceSize> MakeVoiceRoles()
{
    std::array<Role, kVoiceSize> roles;
    // Bytes that no block claims stay Skip, which keeps the checksum bytes out of their own sum.
    // The blocks below adjoin: each starts where the one before it ends, up to byte 571.
    roles.fill(Role::Skip);
    const std::initializer_list<int> blockI = {0, 11, 14, 17, 19};
    const std::initializer_list<int> blockA = {1, 4, 6, 8, 15, 17, 19};
    const std::initializer_list<int> blockB = {0, 2, 5, 7, 9, 15, 19, 21, 23, 31, 35, 37, 39};
    MarkBlock(roles, 0, 21, blockI);
    MarkBlock(roles, 21, 27, blockA);
    MarkBlock(roles, 48, 47, blockB);
    MarkBlock(roles, 95, 27, blockA);
    MarkBlock(roles, 122, 47, blockB);
    roles[169] = Role::Single;
    roles[170] = Role::Single;
    for (int g = 0; g < 100; ++g)
        MarkBlock(roles, 171 + 4 * g, 4, {0});
    // Byte 571 is not summed; 572 and 573 hold the checksum.
    return roles;
}

// The roles of the 574 voice bytes.
const std::array<Role, kVoiceSize> g_voiceRoles = MakeVoiceRoles();

void VoiceChecksum(MutableByteSpan& v)
{
    const auto& roles = g_voiceRoles;
    int64_t sum = 0;
    // PairLow needs no branch, because its value is added together with its PairHigh.
    for (int i = 0; i < kVoiceSize; ++i) {
        if (roles[i] == Role::Single)
            sum += v.At(i);
        else if (roles[i] == Role::PairHigh)
            sum += v.At(i) * 128 + v.At(i + 1);
    }
    // The stored value brings the sum to a multiple of 256, split into its top bit and its low
    // seven. A sum of 300 gives 212, stored as 1 and 84.
    int k = static_cast<int>(-sum) & 0xFF;
    v.Put(572, k >> 7);
    v.Put(573, k & 0x7F);
}

bool Voices(MutableByteSpan q, int count)
{
    // The room for all voices is checked first, so a short buffer is left unchanged rather than
    // half updated.
    if (!q.Has(0, static_cast<int64_t>(kVoiceSize) * count))
        return false;
    for (int i = 0; i < count; ++i) {
        MutableByteSpan voice = q.From(static_cast<int64_t>(kVoiceSize) * i);
        VoiceChecksum(voice);
    }
    return true;
}

// Type 8: a fixed 92-byte layout of single bytes and (high, low) pairs.
int64_t SumType8(const MutableByteSpan& q)
{
    int64_t sum = SumBytes(q, 0, 35) + SumBytes(q, 51, 8) + q.At(91);
    for (int i = 35; i < 51; i += 2)
        sum += q.At(i) * 128 + q.At(i + 1);
    for (int i = 59; i < 91; i += 2)
        sum += q.At(i) * 128 + q.At(i + 1);
    return sum;
}

// Words of an object in storage format 15, addressed by logical byte offset.
class MRObject {
public:
    explicit MRObject(MutableByteSpan data) : m_data(data) {}

    // Reads four logical bytes, most significant first. GetByteMR turns each logical offset into
    // its stored place, so callers never deal with the packed layout.
    uint32_t Word(int o) const
    {
        uint32_t w = 0;
        for (int k = 0; k < 4; ++k)
            w = (w << 8) | static_cast<uint32_t>(GetByteMR(Data(), Length(), o + k));
        return w;
    }
    int Byte(int o) const { return GetByteMR(Data(), Length(), o); }
    void SetWord(int o, uint32_t w)
    {
        for (int k = 0; k < 4; ++k)
            SetByteMR(m_data.Data(), Length(), o + k, (w >> (24 - 8 * k)) & 0xFF);
    }
    void SetBytes(int o, std::initializer_list<int> bytes)
    {
        for (int b : bytes)
            SetByteMR(m_data.Data(), Length(), o++, b);
    }
    // The array type admits only four-character literals, the fifth element being the terminator.
    void SetTag(int o, const char (&tag)[5])
    {
        SetBytes(o, {tag[0], tag[1], tag[2], tag[3]});
    }

private:
    const BYTE* Data() const { return m_data.Data(); }
    int Length() const { return static_cast<int>(std::min<int64_t>(m_data.Length(), INT_MAX)); }
    MutableByteSpan m_data;
};

// Clears every F7 among the first `count` bytes of q with the two bytes before it, then stores
// the 16-bit sum of those bytes behind them, followed by F7.
void SealObject(MutableByteSpan& whole, int64_t start, int64_t count)
{
    // Clearing must come before the sum, since it changes summed bytes. The two bytes cleared
    // before an F7 can lie ahead of start, which is why the function takes the whole buffer and
    // tests against its beginning.
    for (int64_t i = 0; i < count; ++i) {
        if (whole.At(start + i) == 0xF7) {
            whole.Put(start + i, 0);
            if (start + i - 1 >= 0)
                whole.Put(start + i - 1, 0);
            if (start + i - 2 >= 0)
                whole.Put(start + i - 2, 0);
        }
    }
    int s = static_cast<int>(SumBytes(whole, start, count) & 0xFFFF);
    // Seven bits go into each byte, low part first, so 14 bits of the sum are kept: 0x1234 is
    // stored as 34 24, then F7. The caller must have checked for three bytes behind the range.
    whole.Put(start + count, s & 0x7F);
    whole.Put(start + count + 1, (s >> 7) & 0x7F);
    whole.Put(start + count + 2, 0xF7);
}

// The 412 logical bytes of a drum object in stored form, five bytes for every four: 412 / 4 * 5 =
// 515.
constexpr int kDrumSealed = 515;
constexpr int64_t kEffectsByte = 3948;
constexpr int64_t kLayersByte = 3949;

bool RebuildObject(MutableByteSpan& b, int64_t start)
{
    if (start < 5)
        return false;
    // The size is kept twice, in the word five stored bytes ahead of the object and in the
    // object's first word. Both views share one buffer, and start must be at least 5 for the first
    // to exist.
    MRObject before(b.From(start - 5));
    MRObject obj(b.From(start));
    bool flag = b.At(2) == 0x10 && b.At(3) == 1;
    if ((obj.Word(0) & 0xFFFF) == 0x019C) {
        if (!b.Has(start, kDrumSealed + 3) || !b.Has(6, 1))
            return false;
        b.Put(6, flag ? 1 : 3);
        before.SetWord(0, 412);
        obj.SetWord(0, 412);
        obj.SetTag(4, "DRM1");
        if (!flag)
            obj.SetBytes(24, {0x26, 0x23, 0x40, 0x06});
        SealObject(b, start, kDrumSealed);
        return true;
    }
    int layers = 0;
    // Byte 79 + 4 * j is the low byte of layer j's offset word, and the first zero ends the count.
    // Testing the low byte is enough: no offset 140 + 180 * j with j below 16 has a zero there.
    while (layers < 16 && obj.Byte(79 + 4 * layers) != 0)
        ++layers;
    layers = std::max(layers, 1);
    const int table = 140 + 180 * layers;
    int effects = b.At(kEffectsByte);
    if ((obj.Word(16) & 0xFF) != 0)
        effects = 1;
    // Rounded up to whole words, then converted to stored length. Two layers with effects give a
    // table at 500, a size of 606 raised to 608, and 760 stored bytes.
    int size = effects ? table + 106 : table;
    size = (size + 3) / 4 * 4;
    const int64_t sealed = static_cast<int64_t>(size + 3) / 4 * 5;
    if (!b.Has(start, sealed + 3) || !b.Has(kEffectsByte, 2))
        return false;
    b.Put(kLayersByte, layers);
    b.Put(kEffectsByte, effects);
    b.Put(6, 1);
    before.SetWord(0, size);
    obj.SetWord(0, size);
    obj.SetTag(4, "PRG1");
    obj.SetWord(8, 24);
    obj.SetTag(12, flag ? "OFST" : "OFTT");
    obj.SetWord(16, effects ? table : 0);
    obj.SetWord(20, 32);
    obj.SetWord(24, 68);
    obj.SetWord(32, 36);
    obj.SetTag(36, "PGP1");
    obj.SetWord(68, 72);
    // Unused entries are zeroed so that the layer count above stops at the right place when the
    // object is rebuilt again.
    for (int j = 0; j < 16; ++j)
        obj.SetWord(76 + 4 * j, j < layers ? 140 + 180 * j : 0);
    for (int j = 0; j < layers; ++j) {
        int o = 140 + 180 * j;
        obj.SetWord(o, 180);
        obj.SetTag(o + 4, "LYR1");
        obj.SetTag(o + 104, "ENV1");
        obj.SetTag(o + 124, "ENV1");
        obj.SetTag(o + 144, "ENV1");
        obj.SetTag(o + 164, "LFO1");
    }
    if (effects) {
        obj.SetWord(table, 106);
        obj.SetTag(table + 4, "IFX1");
    }
    // Sealing comes last, because the sum covers the sizes, offsets and tags just written.
    SealObject(b, start, sealed);
    return true;
}

constexpr int kExtraBlockSize = 806;

bool MultiBlock(MutableByteSpan& q)
{
    int entries = q.At(51);
    if (entries < 2)
        entries = 2;
    // At least two entries are assumed, so the smallest base is 86 * 2 + 82 = 254. Each entry
    // whose two test bytes are 4 and 0 adds a block of 806 bytes: one such entry puts the end at
    // 1060, and 1061 bytes are needed with the closing F7.
    const int64_t base = 86LL * entries + 82;
    if (!q.Has(0, base))
        return false;
    int extras = 0;
    for (int k = 0; k < entries; ++k) {
        if (q.At(110 + 86LL * k) == 4 && q.At(111 + 86LL * k) == 0)
            ++extras;
    }
    const int64_t end = base + static_cast<int64_t>(kExtraBlockSize) * extras;
    if (!q.Has(0, end + 1))
        return false;
    q.Put(51, entries);
    q.Put(39, 0);
    // Values from F0 up are cleared before the checksums are taken, as they lie inside the summed
    // bytes.
    for (int64_t i = 0; i < end; ++i) {
        if (q.At(i) >= 0xF0)
            q.Put(i, 0);
    }
    q.Put(end, 0xF7);
    // Byte 0 holds the checksum of the rest of the base part and is left out of its own sum; each
    // extra block below does the same with its first byte. A sum of 100 gives 137, stored as 9.
    q.Put(0, static_cast<int>((SumBytes(q, 1, base - 1) + 37) & 0x7F));
    for (int e = 0; e < extras; ++e) {
        int64_t at = base + static_cast<int64_t>(kExtraBlockSize) * e;
        q.Put(at, static_cast<int>((SumBytes(q, at + 1, kExtraBlockSize - 1) + 37) & 0x7F));
    }
    return true;
}

bool Messages(MutableByteSpan& b)
{
    const int64_t limit = std::min(b.Length(), kMessageScanLimit);
    int64_t at = 0;
    // Messages must follow one another directly; the first byte that is not F0 ends the walk. A
    // message without an F7 in reach is left as it is, and the result is still true.
    while (at < b.Length() && b.At(at) == 0xF0) {
        int64_t end = at + 1;
        while (end < limit && b.At(end) != 0xF7)
            ++end;
        if (end >= limit)
            break;
        // The checksum sits just before the F7, and the first seven bytes of the message are not
        // summed. Data 10 20 (hex) sum to 30, so 50 is stored.
        int64_t csum = end - 1;
        int64_t sum = 0;
        for (int64_t i = at + 7; i < csum; ++i)
            sum += b.At(i);
        b.Put(csum, static_cast<int>(-sum) & 0x7F);
        at = end + 1;
    }
    return true;
}

int ToInt(DWORD v)
{
    // Too large a value becomes -1, which CSum refuses as a start or count and which fails the
    // bounds check as a store position.
    return v > INT_MAX ? -1 : static_cast<int>(v);
}

}  // namespace

int CSum(BYTE* buffer, int length, int reserved, int type, int start, int count, int store)
{
    MutableByteSpan b(buffer, length);
    if (type < 0 || type > 18)
        return 0;
    // Type 18 finds its own messages, so it runs before start and count are checked.
    if (type == 18)
        return Messages(b) ? 1 : 0;
    if (start < 0 || count < 0 || !b.Has(start, 0))
        return 0;
    MutableByteSpan q = b.From(start);
    const int64_t n = count;
    // Checks that the range holds `bytes` and that `width` bytes fit at the store position.
    auto fits = [&](int64_t bytes, int width) { return q.Has(0, bytes) && b.Has(store, width); };
    switch (type) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 10: {
        if (!fits(n, 1))
            return 0;
        // One sum, stored in different forms. For a sum of 0x90, type 0 stores 70, type 3 stores
        // 35, type 5 stores 6F, and types 4 and 10 store 10 (hex).
        int64_t sum = SumBytes(q, 0, n);
        int v = type == 0 ? static_cast<int>(-sum)
              : type == 3 ? static_cast<int>(sum + 37)
              : type == 5 ? ~static_cast<int>(sum)
                          : static_cast<int>(sum);
        b.Put(store, v & 0x7F);
        return 1;
    }
    case 1: {
        // Here count is in bytes and an odd last byte is ignored, whereas types 2, 6 and 12 count
        // pairs.
        if (!fits(n / 2 * 2, 2))
            return 0;
        int64_t sum = 0;
        for (int64_t i = 0; i < n / 2; ++i)
            sum += q.At(2 * i) + 16 * q.At(2 * i + 1);
        int s = static_cast<int>(sum & 0xFF);
        b.Put(store, s & 0x0F);
        b.Put(store + 1, s >> 4);
        return 1;
    }
    case 2:
    case 6:
    case 12: {
        if (!fits(2 * n, type == 12 ? 2 : 1))
            return 0;
        int64_t sum = 0;
        // The order within a pair depends on the type: the bytes 3 and 4 add 67 for type 2, low
        // part first, but 52 for types 6 and 12.
        for (int64_t i = 0; i < n; ++i) {
            sum += type == 2 ? q.At(2 * i) + 16 * q.At(2 * i + 1)
                             : 16 * q.At(2 * i) + q.At(2 * i + 1);
        }
        int s = static_cast<int>(sum & 0xFF);
        if (type == 2) {
            b.Put(store, s & 0x7F);
        } else if (type == 6) {
            b.Put(store, -s & 0x7F);
        } else {
            b.Put(store, s >> 4);
            b.Put(store + 1, s & 0x0F);
        }
        return 1;
    }
    case 7: {
        // Stored relative to the range, unlike every other type.
        if (!q.Has(0, n / 2 * 4) || !q.Has(store, 4))
            return 0;
        uint32_t s = 0;
        // Four bytes make one 16-bit word, low byte first and the high nibble first within each
        // byte: 1 2 3 4 is 0x3412. The result is 0x5A3C less the sum, here 0x262A, stored in the
        // same order as 2 A 2 6.
        for (int64_t i = 0; i < n / 2; ++i) {
            s += (q.At(4 * i) << 4) | q.At(4 * i + 1) | (q.At(4 * i + 2) << 12) |
                 (q.At(4 * i + 3) << 8);
        }
        int k = static_cast<int>((0x5A3Cu - s) & 0xFFFF);
        q.Put(store, (k >> 4) & 0x0F);
        q.Put(store + 1, k & 0x0F);
        q.Put(store + 2, k >> 12);
        q.Put(store + 3, (k >> 8) & 0x0F);
        return 1;
    }
    case 8: {
        if (!fits(92, 2))
            return 0;
        int k = static_cast<int>(-SumType8(q)) & 0xFF;
        b.Put(store, (k >> 7) & 1);
        b.Put(store + 1, k & 0x7F);
        return 1;
    }
    case 9:
        return Voices(q, kVoicesPerBank) ? 1 : 0;
    case 11:
        return Voices(q, 1) ? 1 : 0;
    case 13: {
        if (!fits(n, 2))
            return 0;
        int s = static_cast<int>(SumBytes(q, 0, n) & 0xFFFF);
        b.Put(store, s & 0x7F);
        b.Put(store + 1, (s >> 7) & 0x7F);
        return 1;
    }
    case 14:
        return RebuildObject(b, start) ? 1 : 0;
    case 15:
        return MultiBlock(q) ? 1 : 0;
    case 16: {
        // A count of zero still covers one byte.
        int64_t m = n == 0 ? 1 : n;
        if (!fits(m, 1))
            return 0;
        int x = 0;
        for (int64_t i = 0; i < m; ++i)
            x ^= q.At(i);
        b.Put(store, x & 0x7F);
        return 1;
    }
    case 17: {
        if (!fits(3 * n, 3))
            return 0;
        uint32_t s = 0;
        // Each three bytes hold 4, 6 and 6 bits of a word: 41 02 03 (hex) is 0x1083. Its negative,
        // 0xEF7D, is stored as 4E 3D 3D.
        for (int64_t i = 0; i < n; ++i) {
            s += ((q.At(3 * i) & 0x0F) << 12) | (q.At(3 * i + 1) << 6) | q.At(3 * i + 2);
        }
        int k = static_cast<int>((0u - s) & 0xFFFF);
        // The three bytes of storage format 21 in a single patch.
        b.Put(store, 0x40 + (k >> 12));
        b.Put(store + 1, (k >> 6) & 0x3F);
        b.Put(store + 2, k & 0x3F);
        return 1;
    }
    }
    return 0;
}

void FormatNewFile(const Synth* synth, BYTE* buffer, int length)
{
    if (!synth)
        return;
    // The channel and device id go in before the checksum, since they may lie within the summed
    // range.
    MutableByteSpan b(buffer, length);
    // Roland data take their channel elsewhere (the device id), so the byte is left alone.
    if (synth->m_hasChannel && synth->m_channelPos != 0 && synth->m_manufacturerId != 0x41 &&
        b.Has(synth->m_channelPos, 1) && synth->m_channelShift < 8) {
        // Only the four channel bits change: with shift 4 and channel 3, a byte 0x25 becomes 0x35.
        int shift = synth->m_channelShift;
        b.PutBits(synth->m_channelPos, (0x0F << shift) & 0xFF, (synth->m_channel & 0x0F) << shift);
    }
    if (synth->m_hasDeviceId && synth->m_deviceIdPos != 0 && b.Has(synth->m_deviceIdPos, 1))
        b.Put(synth->m_deviceIdPos, synth->m_deviceId);
    StoreChecksum(synth, buffer, length);
}

int StoreChecksum(const Synth* synth, BYTE* buffer, int length)
{
    if (!HasStoredChecksum(synth))
        return 0;
    return CSum(buffer, length, 0, synth->m_csumType, ToInt(synth->m_csumStart),
                ToInt(synth->m_csumCount), ToInt(synth->m_csumStore));
}

int FormatSY22Voice(BYTE* voice, int length)
{
    return Voices(MutableByteSpan(voice, length), 1) ? 1 : 0;
}

int FormatSY22VoiceBank(BYTE* bank, int length)
{
    // Same work as type 9 from offset 0; a bank shorter than 4 * 574 = 2296 bytes gives 0 and
    // stays unchanged.
    return Voices(MutableByteSpan(bank, length), kVoicesPerBank) ? 1 : 0;
}
