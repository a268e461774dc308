// The Yamaha DX and TX families: a bank dump keeps several parameters to a byte, a single-patch
// dump one parameter per byte. Pack functions add the shifted fields; values in range give the
// same bytes as a bitwise OR.
#include <cstring>

#include "bank/Converters.h"
#include "core/codec/StorageFormats.h"

// The size is one more than the highest index TXBankToPatch writes for the same variant: 92, 133,
// 155 and 182 are the last bytes filled. Variant 3 shares the size of 2, and everything from 4 up
// gets 183. A new block in the unpack needs a matching change here.
int TXVoiceUnpacked(int variant)
{
    if (variant >= 4)
        return 183;
    if (variant >= 2)
        return 156;
    return variant == 1 ? 134 : 93;
}

// Expands 128 packed bytes into 155, one field to a byte; every byte of e from 0 to 154 is
// written. The two buffers must not overlap, because the output runs ahead of the input: the
// second group is read at 17 but written at 21.
void DXBankToPatch(const BYTE* b, BYTE* e)
{
    for (int k = 0; k < 6; ++k) {
        const BYTE* o = b + 17 * k;
        BYTE* u = e + 21 * k;
        std::memcpy(u, o, 11);
        // Two fields share this byte, the lower in bits 0-1 and the upper in bits 2-3. For
        // example, 9 gives u[11] = 1 and u[12] = 2.
        u[11] = o[11] & 3;
        u[12] = (o[11] >> 2) & 3;
        u[13] = o[12] & 7;
        u[14] = o[13] & 3;
        u[15] = (o[13] >> 2) & 7;
        // The upper field of o[12] goes to the end of the group, away from its neighbour u[13];
        // the pack has to fetch it from there.
        u[16] = o[14];
        u[17] = o[15] & 1;
        u[18] = (o[15] >> 1) & 31;
        u[19] = o[16];
        u[20] = (o[12] >> 3) & 15;
    }
    std::memcpy(e + 126, b + 102, 9);
    e[135] = b[111] & 7;
    e[136] = (b[111] >> 3) & 1;
    std::memcpy(e + 137, b + 112, 4);
    e[141] = b[116] & 1;
    e[142] = (b[116] >> 1) & 7;
    e[143] = (b[116] >> 4) & 15;
    std::memcpy(e + 144, b + 117, 11);
}

// Inverse of DXBankToPatch, writing all 128 bytes of b. The shifted fields are added without
// masks, so each must already fit its width, or it spills into the next one: u[11] = 4 with u[12]
// = 1 gives 8, which unpacks as 0 and 2.
void DXPatchToBank(const BYTE* e, BYTE* b)
{
    for (int k = 0; k < 6; ++k) {
        const BYTE* u = e + 21 * k;
        BYTE* o = b + 17 * k;
        std::memcpy(o, u, 11);
        o[11] = static_cast<BYTE>(u[11] + (u[12] << 2));
        o[12] = static_cast<BYTE>(u[13] + (u[20] << 3));
        o[13] = static_cast<BYTE>(u[14] + (u[15] << 2));
        o[14] = u[16];
        o[15] = static_cast<BYTE>(u[17] + (u[18] << 1));
        o[16] = u[19];
    }
    std::memcpy(b + 102, e + 126, 9);
    b[111] = static_cast<BYTE>(e[135] + (e[136] << 3));
    std::memcpy(b + 112, e + 137, 4);
    // Three fields in bits 0, 1-3 and 4-7. With 1, 4 and 3 the sum is 1 + 8 + 48 = 57, and the
    // unpack gets the same three values back.
    b[116] = static_cast<BYTE>(e[141] + (e[142] << 1) + (e[143] << 4));
    std::memcpy(b + 117, e + 144, 11);
}

// Turns 35 packed bytes into 49. Bits not covered by a mask are dropped, and b[25] is skipped, so
// the second block copy starts at b + 26 while e continues without a gap at 39.
void DXIIBankToExtras(const BYTE* b, BYTE* e)
{
    for (int k = 0; k < 6; ++k)
        e[k] = (b[0] >> k) & 1;
    for (int k = 0; k < 3; ++k) {
        e[6 + 2 * k] = b[1 + k] & 7;
        e[7 + 2 * k] = (b[1 + k] >> 3) & 7;
    }
    e[12] = b[4] & 3;
    e[13] = (b[4] >> 2) & 1;
    e[14] = (b[4] >> 3) & 1;
    // This field lives in b[4] with e[12] to e[14] but has a later place in e, so the indexes are
    // not in step with the packed order.
    e[19] = (b[4] >> 4) & 7;
    e[15] = b[5] & 3;
    e[16] = (b[5] >> 2) & 15;
    e[17] = b[6] & 15;
    e[18] = (b[6] >> 4) & 3;
    e[20] = b[7] & 1;
    e[21] = (b[7] >> 1) & 15;
    std::memcpy(e + 22, b + 8, 17);
    std::memcpy(e + 39, b + 26, 8);
    e[47] = b[34] & 7;
    e[48] = (b[34] >> 3) & 1;
}

// Inverse of DXIIExtrasToBank's counterpart DXIIBankToExtras. b has to hold a valid block
// beforehand, since one byte of it is left as it was.
void DXIIExtrasToBank(const BYTE* e, BYTE* b)
{
    int bits = 0;
    // Each of the six entries must be 0 or 1, as a larger one would carry into its neighbour's
    // bit. Entries 1, 0, 1, 0, 0, 0 give 1 + 4 = 5.
    for (int k = 0; k < 6; ++k)
        bits += e[k] << k;
    b[0] = static_cast<BYTE>(bits);
    for (int k = 0; k < 3; ++k)
        b[1 + k] = static_cast<BYTE>(e[6 + 2 * k] + (e[7 + 2 * k] << 3));
    b[4] = static_cast<BYTE>(e[12] + (e[13] << 2) + (e[14] << 3) + (e[19] << 4));
    b[5] = static_cast<BYTE>(e[15] + (e[16] << 2));
    b[6] = static_cast<BYTE>(e[17] + (e[18] << 4));
    b[7] = static_cast<BYTE>(e[20] + (e[21] << 1));
    std::memcpy(b + 8, e + 22, 17);
    // b[25] is not part of the unpacked block and keeps its value.
    std::memcpy(b + 26, e + 39, 8);
    b[34] = static_cast<BYTE>(e[47] + (e[48] << 3));
}

// Splits 64 bytes into 94: two halves of 16 bytes that become 30 each, then a common part from
// b[32] on. Index 8 of each half is not written, so it keeps whatever the caller put there.
void DXBankToPerformance(const BYTE* b, BYTE* e)
{
    for (int h = 0; h < 2; ++h) {
        const BYTE* p = b + 16 * h;
        BYTE* u = e + 30 * h;
        // u[0] holds the whole packed byte, while u[1] and u[2] hold fields of it. The pack
        // rebuilds the byte from those two and does not read u[0], so an edit must go to the
        // fields.
        u[0] = p[0];
        u[1] = p[0] & 31;
        u[2] = (p[0] >> 6) & 1;
        u[3] = p[1] & 15;
        u[4] = (p[1] >> 4) & 15;
        u[5] = p[2];
        u[6] = p[3] & 1;
        u[7] = (p[3] >> 1) & 1;
        for (int k = 0; k < 4; ++k) {
            u[9 + 2 * k] = p[4 + k] & 15;
            u[10 + 2 * k] = (p[4 + k] >> 4) & 15;
        }
        u[17] = p[8] & 15;
        for (int k = 0; k < 3; ++k) {
            u[18 + 2 * k] = p[9 + k] & 15;
            // A four-bit value whose top bit is stored apart, in bit 4 + k of p[8], with the low
            // three bits in p[9 + k]. For k = 1, p[8] = 0x20 and p[10] = 0x30 give 8 + 3 = 11.
            u[19 + 2 * k] = static_cast<BYTE>(((p[8] >> (1 + k)) & 8) + ((p[9 + k] >> 4) & 7));
        }
        u[24] = p[12];
        u[25] = p[13];
        u[26] = p[14] & 7;
        u[27] = (p[14] >> 3) & 1;
        u[28] = (p[14] >> 4) & 1;
        u[29] = p[15] & 63;
    }
    e[60] = b[32] & 3;
    e[61] = (b[32] >> 2) & 1;
    e[62] = (b[32] >> 3) & 15;
    std::memcpy(e + 63, b + 33, 31);
}

// Inverse of DXBankToPerformance. Some fields are masked here and others are added as they are;
// the unmasked ones, such as u[3] and u[17], must stay within their width.
void DXPerformanceToBank(const BYTE* e, BYTE* b)
{
    for (int h = 0; h < 2; ++h) {
        const BYTE* u = e + 30 * h;
        BYTE* p = b + 16 * h;
        p[0] = static_cast<BYTE>((u[1] & 31) + (u[2] << 6));
        p[1] = static_cast<BYTE>(u[3] + (u[4] << 4));
        p[2] = u[5];
        // Bit 0 carries u[6], which the unpack reads there; bit 3 is always set.
        p[3] = static_cast<BYTE>((u[6] & 1) + (u[7] << 1) + 8);
        for (int k = 0; k < 4; ++k)
            p[4 + k] = static_cast<BYTE>(u[9 + 2 * k] + (u[10 + 2 * k] << 4));
        // Gathers bit 3 of u[19], u[21] and u[23] into bits 4, 5 and 6. A value of 11 in u[21]
        // contributes (11 << 2) & 32 = 32 here, and its low part 3 goes to the high nibble of
        // p[10] below.
        p[8] = static_cast<BYTE>(u[17] + ((u[19] << 1) & 16) + ((u[21] << 2) & 32) +
                                 ((u[23] << 3) & 64));
        for (int k = 0; k < 3; ++k)
            p[9 + k] = static_cast<BYTE>(u[18 + 2 * k] + ((u[19 + 2 * k] << 4) & 0x70));
        p[12] = u[24];
        p[13] = u[25];
        p[14] = static_cast<BYTE>(u[26] + ((u[27] << 3) & 8) + ((u[28] << 4) & 16));
        // Bit 6 repeats bit 3 of u[4], which is also stored in p[1]. The unpack masks this copy
        // off and takes u[4] from p[1] alone.
        p[15] = static_cast<BYTE>((u[29] & 63) + ((u[4] << 3) & 64));
    }
    // Bits 3-6 carry e[62], which the unpack reads there.
    b[32] = static_cast<BYTE>((e[60] & 3) + ((e[61] << 2) & 4) + ((e[62] << 3) & 0x78));
    std::memcpy(b + 33, e + 63, 31);
}

// Each variant level adds its block to those of the lower ones, so the tests are cumulative rather
// than exclusive. It reads up to b[72], b[83], b[87] or b[93], and e needs
// TXVoiceUnpacked(variant) bytes. Gaps in e, such as 93 to 110 from variant 1 on, are left
// untouched.
void TXBankToPatch(const BYTE* b, BYTE* e, int variant)
{
    for (int k = 0; k < 4; ++k) {
        const BYTE* o = b + 10 * k;
        BYTE* u = e + 13 * k;
        std::memcpy(u, o, 6);
        // The fields of o[9] and o[6] are spread over u[6] to u[12] out of packed order, so both
        // bytes must be matched field by field with the pack.
        u[6] = (o[9] >> 3) & 7;
        u[7] = (o[6] >> 3) & 7;
        u[8] = (o[6] >> 6) & 1;
        u[9] = o[6] & 7;
        u[10] = o[7];
        u[11] = o[8];
        u[12] = o[9] & 7;
    }
    e[52] = b[40] & 7;
    e[53] = (b[40] >> 3) & 7;
    std::memcpy(e + 54, b + 41, 4);
    e[58] = (b[40] >> 6) & 1;
    e[59] = b[45] & 3;
    // The order is crossed here: e[60] comes from bits 4-6 and e[61] from bits 2-3 of the same
    // byte.
    e[60] = (b[45] >> 4) & 7;
    e[61] = (b[45] >> 2) & 3;
    e[62] = b[46];
    e[63] = (b[48] >> 3) & 1;
    e[64] = b[47];
    e[65] = b[48] & 1;
    e[66] = b[49];
    e[67] = b[50];
    e[68] = (b[48] >> 2) & 1;
    e[69] = (b[48] >> 1) & 1;
    e[70] = (b[48] >> 4) & 1;
    std::memcpy(e + 71, b + 51, 22);
    if (variant >= 1) {
        for (int k = 0; k < 4; ++k) {
            e[111 + 5 * k] = (b[73 + 2 * k] >> 3) & 1;
            e[112 + 5 * k] = b[73 + 2 * k] & 7;
            e[113 + 5 * k] = b[74 + 2 * k] & 15;
            e[114 + 5 * k] = (b[74 + 2 * k] >> 4) & 7;
            e[115 + 5 * k] = (b[73 + 2 * k] >> 4) & 3;
        }
        std::memcpy(e + 131, b + 81, 3);
    }
    if (variant >= 2) {
        e[152] = b[84];
        e[153] = b[85];
        // The two ranges change places: packed 0 to 49 become 50 to 99, and packed 51 to 100
        // become 0 to 49.
        e[154] = static_cast<BYTE>(b[86] < 50 ? b[86] + 50 : b[86] - 51);
        e[155] = b[87];
    }
    if (variant >= 4)
        std::memcpy(e + 180, b + 91, 3);
}

// Inverse of TXBankToPatch and to be called with the same variant, since that decides which blocks
// of e are read. Packed bytes outside those blocks, such as b[88] to b[90], are not written and
// keep their values.
void TXPatchToBank(const BYTE* e, BYTE* b, int variant)
{
    for (int k = 0; k < 4; ++k) {
        const BYTE* u = e + 13 * k;
        BYTE* o = b + 10 * k;
        std::memcpy(o, u, 6);
        o[6] = static_cast<BYTE>(u[9] + (u[7] << 3) + (u[8] << 6));
        o[7] = u[10];
        o[8] = u[11];
        o[9] = static_cast<BYTE>(u[12] + (u[6] << 3));
    }
    b[40] = static_cast<BYTE>(e[52] + (e[53] << 3) + (e[58] << 6));
    std::memcpy(b + 41, e + 54, 4);
    b[45] = static_cast<BYTE>(e[59] + (e[61] << 2) + (e[60] << 4));
    b[46] = e[62];
    b[47] = e[64];
    // Five fields from scattered places in e share bits 0 to 4. Each must be 0 or 1 for the sum to
    // keep them apart.
    b[48] = static_cast<BYTE>(e[65] + (e[69] << 1) + (e[68] << 2) + (e[63] << 3) + (e[70] << 4));
    b[49] = e[66];
    b[50] = e[67];
    std::memcpy(b + 51, e + 71, 22);
    if (variant >= 1) {
        for (int k = 0; k < 4; ++k) {
            b[73 + 2 * k] = static_cast<BYTE>(e[112 + 5 * k] + (e[111 + 5 * k] << 3) +
                                              (e[115 + 5 * k] << 4));
            b[74 + 2 * k] = static_cast<BYTE>(e[113 + 5 * k] + (e[114 + 5 * k] << 4));
        }
        std::memcpy(b + 81, e + 131, 3);
    }
    if (variant >= 2) {
        b[84] = e[152];
        b[85] = e[153];
        // Undoes the exchange of ranges in the unpack: 0 becomes 51 and 99 becomes 49. For inputs
        // 0 to 99 the result is never 50.
        b[86] = static_cast<BYTE>(e[154] < 50 ? e[154] + 51 : e[154] - 50);
        b[87] = e[155];
    }
    if (variant >= 4)
        std::memcpy(b + 91, e + 180, 3);
}

// Expands 76 bytes into 110: eight groups of 8 that become 12 each, then a common part. The upper
// bit fields of p[0], p[2] and p[6] are collected at the end of each group, in u[9] to u[11].
void TXBankToPerformance(const BYTE* b, BYTE* e)
{
    for (int k = 0; k < 8; ++k) {
        const BYTE* p = b + 8 * k;
        BYTE* u = e + 12 * k;
        u[0] = p[0] & 15;
        u[1] = (p[0] >> 4) & 1;
        u[2] = p[1];
        u[3] = p[2] & 31;
        u[4] = p[3];
        u[5] = p[4];
        u[6] = p[5];
        u[7] = p[6] & 63;
        u[8] = p[7];
        u[9] = (p[0] >> 5) & 3;
        u[10] = (p[2] >> 5) & 3;
        u[11] = (p[6] >> 6) & 1;
    }
    e[96] = b[64] & 15;
    e[97] = b[65] & 1;
    // Joins two fields into one number as low + 3 * high: a high part of 2 and a low part of 1
    // give 7.
    e[98] = static_cast<BYTE>(((b[65] >> 1) & 3) + 3 * (b[64] >> 4));
    e[99] = (b[65] >> 3) & 15;
    std::memcpy(e + 100, b + 66, 10);
}

void TXPerformanceToBank(const BYTE* e, BYTE* b)
{
    for (int k = 0; k < 8; ++k) {
        const BYTE* u = e + 12 * k;
        BYTE* p = b + 8 * k;
        p[0] = static_cast<BYTE>(u[0] + (u[1] << 4) + (u[9] << 5));
        p[1] = u[2];
        p[2] = static_cast<BYTE>(u[3] + (u[10] << 5));
        p[3] = u[4];
        p[4] = u[5];
        p[5] = u[6] & 7;
        p[6] = static_cast<BYTE>(u[7] + (u[11] << 6));
        p[7] = u[8];
    }
    // e[98] is kept as a high part in the high nibble of b[64] and a low part 1-3 in bits 1-2
    // of b[65]; a low part of 0 means 0.
    const int v = e[98];
    if (v == 0) {
        b[64] = e[96];
        b[65] = static_cast<BYTE>(e[97] + (e[99] << 3));
    } else {
        // Subtracting 1 first keeps the low part in 1 to 3: v = 6 gives high 1 and low 3, and v =
        // 7 gives high 2 and low 1. The high part has one nibble, so v can be at most 48.
        b[64] = static_cast<BYTE>(e[96] + 16 * ((v - 1) / 3));
        b[65] = static_cast<BYTE>(e[97] + (e[99] << 3) + 2 * ((v - 1) % 3 + 1));
    }
    std::memcpy(b + 66, e + 100, 10);
}

// Goes through GetByte and SetByte for each access, passing the synth and both lengths, instead of
// indexing the buffers directly. Three runs of eight bytes hold bit fields; the rest is copied in
// blocks.
void TX802BankToPerformance(const Synth* s, const BYTE* b, int bLength, BYTE* e, int eLength)
{
    auto in = [&](int k) { return GetByte(s, b, bLength, k); };
    auto out = [&](int k, int v) { SetByte(s, e, eLength, k, v); };
    for (int k = 0; k < 8; ++k) {
        out(k, (in(k) >> 5) & 7);
        out(8 + k, in(k) & 31);
        out(24 + k, (in(32 + k) >> 3) & 15);
        out(40 + k, in(32 + k) & 3);
        out(80 + k, (in(32 + k) >> 2) & 1);
        out(64 + k, in(56 + k) & 63);
        out(72 + k, (in(56 + k) >> 6) & 1);
    }
    auto copy = [&](int to, int from, int count) {
        for (int k = 0; k < count; ++k)
            out(to + k, in(from + k));
    };
    copy(32, 16, 8);
    copy(96, 80, 32);
    // This takes bytes 32 to 39 whole, though the loop has already split them, along with bytes 40
    // to 47, which have no other place in e.
    copy(176, 32, 16);
    copy(192, 128, 40);
}

// Inverse of TX802BankToPerformance. The fields are added unmasked, so each must fit its width;
// the mask in out only cuts the finished sum to one byte.
void TX802PerformanceToBank(const Synth* s, const BYTE* e, int eLength, BYTE* b, int bLength)
{
    auto in = [&](int k) { return GetByte(s, e, eLength, k); };
    auto out = [&](int k, int v) { SetByte(s, b, bLength, k, v & 0xFF); };
    for (int k = 0; k < 8; ++k) {
        out(k, in(8 + k) + (in(k) << 5));
        out(32 + k, in(40 + k) + (in(80 + k) << 2) + (in(24 + k) << 3));
        out(56 + k, in(64 + k) + (in(72 + k) << 6));
    }
    auto copy = [&](int to, int from, int count) {
        for (int k = 0; k < count; ++k)
            out(to + k, in(from + k));
    };
    // Only the bytes the unpack reads are written: bytes 24-31 and 48-55 keep their values.
    copy(16, 32, 8);
    // Starts at 184, not 176: the raw copies in 176 to 183 are ignored, because bytes 32 to 39
    // were just rebuilt from their separate fields.
    copy(40, 184, 8);
    copy(80, 96, 32);
    copy(128, 192, 40);
}
