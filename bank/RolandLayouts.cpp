// The Roland MKS-80, MKS-50 and MKS-70, a drum machine's kit banks and three further fixed
// layouts. b is the bank entry, e the single-patch data from its start, s the single patch from
// its first-patch offset.
#include <cstring>
#include <initializer_list>

#include "bank/ConvertSupport.h"
#include "bank/Converters.h"
#include "core/codec/StorageFormats.h"

using convert::Body;
using convert::LogicalFits;

namespace {

int Bit7(int v) { return (v >> 7) & 1; }

// A bank entry and the single-patch bytes one rule touches, found and checked before any write.
struct Pair {
    // Null until Locate has succeeded, so a rule must test ok before it follows either pointer.
    BYTE* b = nullptr;
    BYTE* e = nullptr;
    // Becomes true after both byte ranges were found to fit; a failed lookup therefore leaves both
    // sides unwritten.
    bool ok = false;
};

// bank entry at `entry` of `entryBytes`, single side at `editAt` of `editBytes`.
Pair Locate(DataFile* bank, uint64_t entry, uint64_t entryBytes, DataFile* edit, uint64_t editAt,
            uint64_t editBytes)
{
    Pair p;
    Body bb(bank), eb(edit);
    // Both ranges are checked together before a pointer is handed out, so a rule can index up to
    // the counts it asked for without further tests.
    if (!bb.Has(entry, entryBytes) || !eb.Has(editAt, editBytes))
        return p;
    p.b = bb.At(entry);
    p.e = eb.At(editAt);
    p.ok = true;
    return p;
}

// Offset of the single patch's first parameter byte. Several ways back to the bank use it, so
// their indices start after the header, while the matching ways out count from byte 0. With a
// 7-byte header, s[4] in BankMKS50PatchToBank is the e[11] of BankMKS50BankToPatch.
uint64_t EditPatchAt(const DataFile* edit)
{
    const Synth* s = GetSynth(edit);
    return s ? s->m_headerSize : 0;
}

// ---- MKS-80 tone blocks: 10 packed bytes t to 12 unpacked bytes u ----

void MKS80BlockOut(const BYTE* t, BYTE* u)
{
    u[0] = t[0];
    // t[4] holds two fields: bits 1 to 3 go to u[1] and bit 0 to u[10]. For t[4] = 0x0B that gives
    // u[1] = 5 and u[10] = 1.
    u[1] = (t[4] >> 1) & 7;
    u[2] = t[1];
    u[3] = t[5];
    u[4] = t[2] & 3;
    u[5] = t[6];
    u[6] = t[7];
    // t[3] carries two 2-bit fields; 0x0E splits into u[7] = 2 and u[8] = 3.
    u[7] = t[3] & 3;
    u[8] = (t[3] >> 2) & 3;
    u[9] = t[8];
    u[10] = t[4] & 1;
    u[11] = t[9];
}

// Inverse of MKS80BlockOut. The packed fields are joined without masks, so u[7] must stay within 0
// to 3 and u[10] within 0 to 1, or their upper bits run into the neighbouring field.
void MKS80BlockIn(const BYTE* u, BYTE* t)
{
    t[0] = u[0];
    t[1] = u[2];
    t[2] = u[4];
    // With u[7] = 2 and u[8] = 3 this stores 2 | 12 = 0x0E, the byte MKS80BlockOut takes apart
    // again.
    t[3] = static_cast<BYTE>(u[7] | (u[8] << 2));
    t[4] = static_cast<BYTE>(u[10] | (u[1] << 1));
    t[5] = u[3];
    t[6] = u[5];
    t[7] = u[6];
    t[8] = u[9];
    t[9] = u[11];
}

// Nibble pairs of the MKS-50: b[i] + 16 b[i + 1].
int NibblePair(const BYTE* b, int i) { return b[i] + 16 * b[i + 1]; }

// Inverse of NibblePair, low nibble first: 0x5A becomes 10, 5. Both bytes are overwritten whole,
// so flags that share the high-nibble byte have to be merged in afterwards.
void PutNibbles(BYTE* b, int value)
{
    b[0] = value & 15;
    b[1] = (value >> 4) & 15;
}

// A single patch of a storage format: logical bytes read and written through its header.
struct Logical {
    const Synth* synth;
    BYTE* data;
    int length;
    int Get(int k) const { return GetByte(synth, data, length, k); }
    // The mask drops everything above bit 7. Callers rely on it when they shift a flag into bit 7
    // without masking it first, as in e24 << 7, where e24 = 3 leaves just 0x80.
    void Set(int k, int v) const { SetByte(synth, data, length, k, v & 0xFF); }
};

// Patch n of the bank and the edit patch as logical bytes of their own formats, when `bankBytes`
// and `editBytes` of them fit.
bool LocateLogical(DataFile* bank, int n, unsigned bankBytes, DataFile* edit,
                   unsigned editBytes, Logical* b, Logical* e)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    Body bb(bank), eb(edit);
    // A negative n is refused before it can enter the offset calculation.
    if (!bs || !es || n < 0)
        return false;
    uint64_t bAt = convert::BankPatchOffset(bs, n), eAt = es->m_headerSize;
    // The zero-length Has tests come first because the subtractions are unsigned: an offset past
    // the end would wrap to a huge remaining length and let LogicalFits pass.
    if (!bb.Has(bAt, 0) || !eb.Has(eAt, 0) || !LogicalFits(bs, bb.length - bAt, bankBytes) ||
        !LogicalFits(es, eb.length - eAt, editBytes))
        return false;
    *b = {bs, bb.At(bAt), bb.LengthFrom(bAt)};
    *e = {es, eb.At(eAt), eb.LengthFrom(eAt)};
    // The two outputs are filled on this path alone; after a failure the caller's structs are as
    // they were.
    return true;
}

}  // namespace

namespace convert {

// Tells whether count logical bytes, once expanded to the stored form of this synth's format, fit
// into the available bytes. It gets the stored size by asking GetBytesFromVoiceBytes about a patch
// of exactly that many parameters.
bool LogicalFits(const Synth* synth, uint64_t available, unsigned count)
{
    // A copy, because the two counts are replaced for the question and the file's own description
    // must keep its values.
    Synth probe = *synth;
    probe.m_paramCount = count;
    probe.m_patchStride = count;
    int raw = GetBytesFromVoiceBytes(&probe);
    // A negative size counts as not fitting.
    return raw >= 0 && static_cast<uint64_t>(raw) <= available;
}

}  // namespace convert

// Entries are 62 bytes apart, with 7 more bytes after each group of four: n = 5 gives 310 + 7 =
// 317. The rules use entry bytes 5 to 66, which are 62 bytes, so entry 1 at 62 has its first used
// byte at 67, directly behind entry 0's last.
uint64_t MKS80EntryOffset(int n) { return 62ull * n + 7ull * (n / 4); }

// Entries are 64 bytes apart and each full group of four adds the bank's skip size, so n = 5 lies
// at the header plus 320 plus one skip. The caller must have checked bank for null.
uint64_t MKS50EntryOffset(const Synth* bank, int n)
{
    return uint64_t{bank->m_headerSize} + 64ull * n + uint64_t{bank->m_bankSkipSize} * (n / 4);
}

// ---- MKS-80 ---------------------------------------------------------------------------------------

int BankMKS80BankToPatch(DataFile* bank, DataFile* edit, int n)
{
    if (n < 0)
        return 0;
    // 67 is the end of the second packed block (57 + 10), and 45 the end of the second unpacked
    // one (33 + 12).
    Pair p = Locate(bank, MKS80EntryOffset(n), 67, edit, 0, 45);
    if (!p.ok)
        return 0;
    // The bank stores these three values once, while the editor has them in front of each of its
    // two blocks, so both places are filled.
    p.e[7] = p.e[30] = p.b[44];
    // The editor's value is 21 above the stored one: 19 in the bank shows as 40.
    p.e[8] = p.e[31] = static_cast<BYTE>(p.b[45] + 21);
    p.e[9] = p.e[32] = p.b[46];
    MKS80BlockOut(p.b + 47, p.e + 10);
    MKS80BlockOut(p.b + 57, p.e + 33);
    return 1;
}

// Way back for BankMKS80BankToPatch. The three shared values are taken from the second place,
// bytes 30 to 32; the copies at 7 to 9 are not read.
int BankMKS80PatchToBank(DataFile* edit, DataFile* bank, int n)
{
    Pair p = Locate(bank, MKS80EntryOffset(n), 67, edit, 0, 45);
    if (!p.ok)
        return 0;
    p.b[44] = p.e[30];
    // Undoes the offset of 21, so 40 is stored as 19.
    p.b[45] = static_cast<BYTE>(p.e[31] - 21);
    p.b[46] = p.e[32];
    MKS80BlockIn(p.e + 10, p.b + 47);
    MKS80BlockIn(p.e + 33, p.b + 57);
    return 1;
}

// Unpacks the tone part of an entry, bytes 5 to 43, in front of the patch part that begins at 44.
// Bytes 5 to 37 hold one value each; 38 to 43 hold several small fields each. The editor's first 7
// bytes stay untouched.
int BankMKS80BankToTone(DataFile* bank, DataFile* edit, int n)
{
    if (n < 0)
        return 0;
    Pair p = Locate(bank, MKS80EntryOffset(n), 44, edit, 0, 55);
    if (!p.ok)
        return 0;
    const BYTE* b = p.b;
    BYTE* e = p.e;
    std::memcpy(e + 7, b + 5, 2);
    std::memcpy(e + 10, b + 7, 4);
    e[16] = b[11];
    std::memcpy(e + 18, b + 12, 2);
    e[22] = static_cast<BYTE>(b[14] + 36);
    // The two ends of the range map to 0 and 100, and the values between are shifted by 35: 1
    // becomes 36 and 49 becomes 84.
    e[26] = static_cast<BYTE>(b[15] == 0 ? 0 : b[15] == 50 ? 100 : b[15] + 35);
    e[27] = b[16];
    std::memcpy(e + 29, b + 17, 4);
    std::memcpy(e + 35, b + 21, 7);
    std::memcpy(e + 44, b + 28, 5);
    std::memcpy(e + 50, b + 33, 5);
    // From here on, small fields are split out of shared bytes. b[38] = 0x0E gives e[9] = 2 and
    // e[14] = 3.
    e[9] = b[38] & 3;
    e[14] = (b[38] >> 2) & 3;
    e[15] = b[39] & 1;
    e[20] = (b[39] >> 1) & 1;
    e[17] = (b[39] >> 2) & 3;
    e[21] = b[40] & 3;
    e[25] = (b[40] >> 2) & 3;
    // b[41] is four separate one-bit switches, bits 0 to 3.
    e[33] = b[41] & 1;
    e[34] = (b[41] >> 1) & 1;
    e[43] = (b[41] >> 2) & 1;
    e[49] = (b[41] >> 3) & 1;
    e[23] = b[42] & 3;
    e[28] = (b[42] >> 2) & 3;
    e[24] = b[43] & 3;
    e[42] = (b[43] >> 2) & 1;
    return 1;
}

// Inverse of BankMKS80BankToTone over the same byte pairs. It writes entry bytes 5 to 43, so the
// patch part of the entry is kept.
int BankMKS80ToneToBank(DataFile* edit, DataFile* bank, int n)
{
    Pair p = Locate(bank, MKS80EntryOffset(n), 44, edit, 0, 55);
    if (!p.ok)
        return 0;
    BYTE* b = p.b;
    const BYTE* e = p.e;
    std::memcpy(b + 5, e + 7, 2);
    std::memcpy(b + 7, e + 10, 4);
    b[11] = e[16];
    std::memcpy(b + 12, e + 18, 2);
    b[14] = static_cast<BYTE>(e[22] - 36);
    // The ends are tested before the shift is taken off: 0 stays 0, 100 becomes 50, and 36 becomes
    // 1.
    b[15] = static_cast<BYTE>(e[26] == 0 ? 0 : e[26] == 100 ? 50 : e[26] - 35);
    b[16] = e[27];
    std::memcpy(b + 17, e + 29, 4);
    std::memcpy(b + 21, e + 35, 7);
    std::memcpy(b + 28, e + 44, 5);
    std::memcpy(b + 33, e + 50, 5);
    // The fields are joined without masks, here and in the next five lines, so each value must
    // already fit its width; e[9] = 4 would show up as a change in e[14].
    b[38] = static_cast<BYTE>(e[9] | (e[14] << 2));
    b[39] = static_cast<BYTE>(e[15] | (e[20] << 1) | (e[17] << 2));
    b[40] = static_cast<BYTE>(e[21] | (e[25] << 2));
    b[41] = static_cast<BYTE>(e[33] | (e[34] << 1) | (e[43] << 2) | (e[49] << 3));
    b[42] = static_cast<BYTE>(e[23] | (e[28] << 2));
    b[43] = static_cast<BYTE>(e[24] | (e[42] << 2));
    return 1;
}

// ---- MKS-50 ---------------------------------------------------------------------------------------

int BankMKS50BankToPatch(DataFile* bank, DataFile* edit, int n)
{
    const Synth* bs = GetSynth(bank);
    if (!bs || n < 0)
        return 0;
    // The last nibble pair read ends at entry byte 41 and the last editor byte written is 29.
    Pair p = Locate(bank, MKS50EntryOffset(bs, n), 42, edit, 0, 30);
    if (!p.ok)
        return 0;
    const BYTE* b = p.b;
    BYTE* e = p.e;
    for (int k = 0; k < 4; ++k)
        e[7 + k] = static_cast<BYTE>(NibblePair(b, 2 * k));
    // b[21] is shared: bit 0 becomes e[11], and bits 1 and 2 move up to bits 5 and 6 of e[19]
    // below. b[21] = 7 gives 1 and 0x60.
    e[11] = b[21] & 1;
    for (int k = 0; k < 4; ++k)
        e[12 + k] = static_cast<BYTE>(NibblePair(b, 8 + 2 * k));
    e[16] = static_cast<BYTE>(NibblePair(b, 18));
    e[17] = b[17];
    e[18] = b[16];
    e[19] = (b[21] << 4) & 0x60;
    for (int k = 0; k < 10; ++k)
        e[20 + k] = static_cast<BYTE>(NibblePair(b, 22 + 2 * k));
    return 1;
}

// Inverse of BankMKS50BankToPatch, with the editor's indices 7 lower because s starts behind the
// header.
int BankMKS50PatchToBank(DataFile* edit, DataFile* bank, int n)
{
    const Synth* bs = GetSynth(bank);
    if (!bs || n < 0)
        return 0;
    // The full 64 bytes are required because the last byte of the entry is written too.
    Pair p = Locate(bank, MKS50EntryOffset(bs, n), 64, edit, EditPatchAt(edit), 23);
    if (!p.ok)
        return 0;
    BYTE* b = p.b;
    const BYTE* s = p.e;
    for (int k = 0; k < 4; ++k)
        PutNibbles(b + 2 * k, s[k]);
    for (int k = 0; k < 4; ++k)
        PutNibbles(b + 8 + 2 * k, s[5 + k]);
    // These values have one nibble each in the bank, so anything above 15 is cut off.
    b[16] = s[11] & 15;
    b[17] = s[10] & 15;
    b[18] = s[9] & 15;
    b[19] = s[9] >> 4;
    // Bit 3 of the old byte is kept, s[4] fills bit 0 and s[12] bits 1 and 2. An old 8 with s[4] =
    // 1 and s[12] = 0x60 gives 8 | 1 | 6 = 15.
    b[21] = static_cast<BYTE>((b[21] & 8) | s[4] | (s[12] >> 4));
    for (int k = 0; k < 10; ++k)
        PutNibbles(b + 22 + 2 * k, s[13 + k]);
    b[63] = 1;
    return 1;
}

// Unpacks a tone whose small values hide in the spare upper bits of other values' nibble pairs: a
// 7-bit value leaves bit 3 of its second byte free, and the 6-bit values at the end leave bits 2
// and 3 free.
int BankMKS50BankToTone(DataFile* bank, DataFile* edit, int n)
{
    const Synth* bs = GetSynth(bank);
    if (!bs || n < 0)
        return 0;
    Pair p = Locate(bank, MKS50EntryOffset(bs, n), 62, edit, 0, 53);
    if (!p.ok)
        return 0;
    const BYTE* b = p.b;
    BYTE* e = p.e;
    // The mask removes the foreign bit that bit 3 of the second byte adds as 128: bytes 5 and 10
    // make 165, which is 37 without it.
    auto pair7 = [&](int i) { return static_cast<BYTE>(NibblePair(b, i) & 0x7F); };
    // Three-bit values: bit 3 of the odd bytes, the first giving bit 1, the second bit 0.
    auto two = [&](int i, int j) { return static_cast<BYTE>(((b[i] >> 2) & 2) | ((b[j] >> 3) & 1)); };
    // Collects three bits from every second byte, the first being the highest. Bit 3 set in b[23]
    // and b[27] but not in b[25] gives 4 + 1 = 5.
    auto three = [&](int i) {
        return static_cast<BYTE>(((b[i] >> 1) & 4) | ((b[i + 2] >> 2) & 2) | ((b[i + 4] >> 3) & 1));
    };
    // These values are stored as one nibble in steps of 8, so a stored 5 becomes 40 and the lower
    // three bits come out as 0.
    e[27] = static_cast<BYTE>(b[0] << 3);
    e[20] = static_cast<BYTE>(b[1] << 3);
    e[30] = static_cast<BYTE>(b[2] << 3);
    e[28] = static_cast<BYTE>(b[3] << 3);
    e[42] = b[4];
    e[40] = static_cast<BYTE>(b[5] << 3);
    e[18] = pair7(6);
    e[19] = pair7(8);
    for (int k = 0; k < 4; ++k)
        e[21 + k] = pair7(10 + 2 * k);
    e[26] = pair7(18);
    e[25] = pair7(20);
    e[29] = pair7(22);
    for (int k = 0; k < 9; ++k)
        e[31 + k] = pair7(24 + 2 * k);
    // Bit 3 of b[9] is the spare bit of the pair that pair7(8) has read.
    e[17] = (b[9] >> 3) & 1;
    e[7] = two(11, 13);
    e[8] = two(15, 17);
    e[9] = two(19, 21);
    e[10] = two(35, 37);
    e[16] = two(39, 41);
    e[13] = two(43, 45);
    e[14] = two(47, 49);
    e[15] = two(51, 53);
    e[12] = three(23);
    e[11] = three(29);
    // Bits 2 and 3 of four bytes give two bits each, lowest first. 4, 8, 12 and 4 combine to 1 + 8
    // + 0x30 + 0x40 = 0x79.
    e[41] = static_cast<BYTE>(((b[55] >> 2) & 3) | (b[57] & 12) | ((b[59] << 2) & 0x30) |
                              ((b[61] >> 2) << 6));
    // Ten 6-bit values: a low nibble plus two bits of the next byte. 10 and 3 give 10 + 48 = 58;
    // the mask 0x30 leaves out the bits used for other values above.
    for (int i = 0; i < 10; ++i)
        e[43 + i] = static_cast<BYTE>(b[42 + 2 * i] + ((b[43 + 2 * i] << 4) & 0x30));
    return 1;
}

// Inverse of BankMKS50BankToTone. All plain values are written first as whole nibbles, then the
// small values are merged into the spare bits; the other order would erase them.
int BankMKS50ToneToBank(DataFile* edit, DataFile* bank, int n)
{
    const Synth* bs = GetSynth(bank);
    if (!bs || n < 0)
        return 0;
    Pair p = Locate(bank, MKS50EntryOffset(bs, n), 62, edit, EditPatchAt(edit), 46);
    if (!p.ok)
        return 0;
    BYTE* b = p.b;
    const BYTE* s = p.e;
    b[0] = (s[20] >> 3) & 15;
    b[1] = (s[13] >> 3) & 15;
    b[2] = (s[23] >> 3) & 15;
    b[3] = (s[21] >> 3) & 15;
    b[4] = s[35] & 15;
    b[5] = (s[33] >> 3) & 15;
    PutNibbles(b + 6, s[11]);
    b[8] = s[12] & 15;
    b[9] = (s[12] >> 4) & 15;
    // Editor indices for the seven pairs from b[10] on. 19 stands before 18 because the way out
    // reads the pair at 18 into e[26] and the one at 20 into e[25].
    static const int kPairs[] = {14, 15, 16, 17, 19, 18, 22};
    for (int k = 0; k < 7; ++k)
        PutNibbles(b + 10 + 2 * k, s[kPairs[k]]);
    for (int k = 0; k < 9; ++k)
        PutNibbles(b + 24 + 2 * k, s[24 + k]);
    for (int k = 0; k < 10; ++k)
        PutNibbles(b + 42 + 2 * k, s[36 + k]);
    // Bit 3 of the odd bytes carries the three-bit values, highest bit first.
    auto bits = [&](std::initializer_list<int> at, int value) {
        // The first listed byte receives the highest bit, so value 5 over {23, 25, 27} marks b[23]
        // and b[27].
        int shift = static_cast<int>(at.size()) - 1;
        for (int i : at) {
            // The bit can be set here but not cleared, which works when the nibbles written before
            // came from values below 128.
            b[i] = static_cast<BYTE>(b[i] | (((value >> shift) & 1) << 3));
            --shift;
        }
    };
    b[9] = static_cast<BYTE>(b[9] | (s[10] << 3));
    bits({11, 13}, s[0]);
    bits({15, 17}, s[1]);
    bits({19, 21}, s[2]);
    bits({23, 25, 27}, s[5]);
    bits({29, 31, 33}, s[4]);
    bits({35, 37}, s[3]);
    bits({39, 41}, s[9]);
    bits({43, 45}, s[6]);
    bits({47, 49}, s[7]);
    bits({51, 53}, s[8]);
    // s[34] is spread two bits at a time over bits 2 and 3 of four bytes; 0x79 gives 4, 8, 12 and
    // 4.
    b[55] = static_cast<BYTE>(b[55] | ((s[34] << 2) & 12));
    b[57] = static_cast<BYTE>(b[57] | (s[34] & 12));
    b[59] = static_cast<BYTE>(b[59] | ((s[34] >> 2) & 12));
    b[61] = static_cast<BYTE>(b[61] | ((s[34] >> 4) & 12));
    return 1;
}

// Chords are packed as 12 bytes each with no gap between groups, so the plain product with n finds
// the entry. Six nibble pairs become editor bytes 7 to 12.
int BankMKS50BankToChord(DataFile* bank, DataFile* edit, int n)
{
    const Synth* bs = GetSynth(bank);
    if (!bs || n < 0)
        return 0;
    Pair p = Locate(bank, uint64_t{bs->m_headerSize} + 12ull * n, 12, edit, 0, 13);
    if (!p.ok)
        return 0;
    for (int k = 0; k < 6; ++k)
        p.e[7 + k] = static_cast<BYTE>(NibblePair(p.b, 2 * k));
    return 1;
}

// Inverse of BankMKS50BankToChord; all 12 bytes of the entry are replaced.
int BankMKS50ChordToBank(DataFile* edit, DataFile* bank, int n)
{
    const Synth* bs = GetSynth(bank);
    if (!bs || n < 0)
        return 0;
    Pair p = Locate(bank, uint64_t{bs->m_headerSize} + 12ull * n, 12, edit, EditPatchAt(edit), 6);
    if (!p.ok)
        return 0;
    for (int k = 0; k < 6; ++k)
        PutNibbles(p.b + 2 * k, p.e[k]);
    return 1;
}

// ---- MKS-70 ---------------------------------------------------------------------------------------

int MKS70PatchBankToPatch(DataFile* bank, DataFile* edit, int n)
{
    Logical b{}, e{};
    // The highest logical indices used are 47 in the bank and 52 in the editor, hence the counts
    // 48 and 53. Editor bytes 37 and 46 are not written and keep their values.
    if (!LocateLogical(bank, n, 48, edit, 53, &b, &e))
        return 0;
    for (int k = 0; k < 18; ++k)
        e.Set(k, b.Get(k));
    // From here bit 7 of many bank bytes belongs to another value, so it is masked off and read
    // separately with Bit7.
    e.Set(18, b.Get(18) & 0x7F);
    e.Set(19, b.Get(19) & 0x7F);
    e.Set(20, (b.Get(20) & 0x7F) + 21);
    e.Set(21, (b.Get(21) & 0x7F) + 21);
    e.Set(22, b.Get(22));
    // Three single bits from three different bytes form an index from 0 to 7.
    const int i = Bit7(b.Get(18)) + 2 * Bit7(b.Get(26)) + 4 * (b.Get(47) & 1);
    // The editor holds 32 times the index, split into 7 low bits and the eighth: i = 5 gives 160,
    // so e[23] = 32 and e[52] = 1.
    e.Set(23, (32 * i) & 0x7F);
    e.Set(52, (32 * i) >> 7);
    // The flags are tested in order, b[24] before b[25]. The two bits in b[20] and b[21] count
    // when neither flag is set.
    if (Bit7(b.Get(24))) {
        e.Set(24, 0);
        e.Set(51, 2);
    } else if (Bit7(b.Get(25))) {
        e.Set(24, 0);
        e.Set(51, 1);
    } else {
        e.Set(24, 2 * Bit7(b.Get(20)) + Bit7(b.Get(21)));
        e.Set(51, 0);
    }
    for (int k = 0; k < 6; ++k)
        e.Set(25 + k, b.Get(23 + k) & 0x7F);
    e.Set(31, (b.Get(39) >> 5) & 7);
    e.Set(32, b.Get(29) & 0x7F);
    e.Set(33, Bit7(b.Get(27)));
    e.Set(34, b.Get(30) & 0x7F);
    e.Set(35, Bit7(b.Get(30)));
    e.Set(36, b.Get(31) & 1);
    e.Set(38, b.Get(32) & 0x7F);
    e.Set(39, b.Get(33) & 0x7F);
    e.Set(40, (b.Get(40) >> 5) & 7);
    e.Set(41, b.Get(34) & 0x7F);
    e.Set(42, Bit7(b.Get(32)));
    e.Set(43, b.Get(35) & 0x7F);
    e.Set(44, Bit7(b.Get(35)));
    e.Set(45, b.Get(36) & 1);
    e.Set(47, b.Get(37) & 0x7F);
    // Bit 7 of b[37] takes precedence and gives 2; otherwise bit 7 of b[38] gives 1 or 0.
    e.Set(48, Bit7(b.Get(37)) ? 2 : Bit7(b.Get(38)));
    e.Set(49, b.Get(38) & 0x7F);
    e.Set(50, Bit7(b.Get(45)));
    return 1;
}

int MKS70PatchToPatchBank(DataFile* edit, DataFile* bank, int n)
{
    Logical b{}, e{};
    if (!LocateLogical(bank, n, 48, edit, 53, &b, &e))
        return 0;
    for (int k = 0; k < 18; ++k)
        b.Set(k, e.Get(k));
    // The index d whose 32 d is the 8-bit value of e[23] and e[52]; 0 when none is.
    const int value = (e.Get(23) | (e.Get(52) << 7)) & 0xFF;
    // 32 and 1 in the editor make 160 and so d = 5, while a value such as 33 is no multiple of 32
    // and falls back to 0.
    const int d = value % 32 == 0 ? value / 32 : 0;
    const int e24 = e.Get(24), e51 = e.Get(51), e50 = e.Get(50), e48 = e.Get(48);
    // Set keeps bit 0 of d as bit 7 here; bit 1 goes into b[26] and bit 2 into b[47]. For d = 5,
    // b[18] and b[47] carry a bit and b[26] does not.
    b.Set(18, (d << 7) | (e.Get(18) & 0x7F));
    b.Set(19, e.Get(19) & 0x7F);
    b.Set(20, ((e.Get(20) & 0x7F) - 21) | ((e24 & 2) << 6));
    b.Set(21, ((e.Get(21) & 0x7F) - 21) | (e24 << 7));
    b.Set(22, e.Get(22));
    b.Set(23, e.Get(25) | ((e24 & 4) || (e51 & 1) ? 0x80 : 0));
    b.Set(24, e.Get(26) | ((e24 & 8) || (e51 & 2) ? 0x80 : 0));
    b.Set(25, e.Get(27) | (e50 ? 0x80 : 0));
    b.Set(26, e.Get(28) | ((d & 2) << 6));
    b.Set(27, e.Get(29) | (e.Get(33) << 7));
    b.Set(28, e.Get(30));
    b.Set(29, e.Get(32));
    b.Set(30, e.Get(34) | (e.Get(35) << 7));
    b.Set(31, e.Get(36));
    b.Set(32, e.Get(38) | (e.Get(42) << 7));
    b.Set(33, e.Get(39));
    b.Set(34, e.Get(41));
    b.Set(35, e.Get(43) | (e.Get(44) << 7));
    b.Set(36, e.Get(45));
    b.Set(37, e.Get(47) | ((e48 & 2) << 6));
    b.Set(38, e.Get(49) | (e48 << 7));
    b.Set(39, e.Get(31) << 5);
    b.Set(40, e.Get(40) << 5);
    b.Set(45, e50 ? 0x80 : 0);
    b.Set(47, (d >> 2) & 1);
    return 1;
}

// ---- Drum kits ------------------------------------------------------------------------------------

namespace {

// A kit is 258 bytes inside a 272-byte entry, so the 14 bytes behind it stay untouched. Eleven
// 5-bit values start at byte 129 and take 55 bits, which fit into 7 bytes.
constexpr int kKitBytes = 258, kKitEntry = 272, kKitPacked = 129, kKitValues = 11;

}  // namespace

int DrumStationKitBankToKit(DataFile* bank, DataFile* edit, int n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es || n < 0)
        return 0;
    Pair p = Locate(bank, uint64_t{bs->m_headerSize} + uint64_t(kKitEntry) * n, kKitBytes, edit,
                    7, kKitBytes);
    Body eb(edit);
    if (!p.ok || !LogicalFits(es, eb.length - 7, kKitPacked + kKitValues))
        return 0;
    // The seven bytes are joined with the lowest first, since a 5-bit value may cross a byte
    // border: value 6 covers bits 30 to 34, in the fourth and fifth byte.
    uint64_t bits = 0;
    for (int k = 0; k < 7; ++k)
        bits |= uint64_t{p.b[kKitPacked + k]} << (8 * k);
    // The plain copy has to come before the unpacked values are set, as it covers the same
    // positions.
    std::memcpy(p.e, p.b, kKitBytes);
    for (int k = 0; k < kKitValues; ++k)
        SetByte(es, p.e, eb.LengthFrom(7), kKitPacked + k, static_cast<int>((bits >> (5 * k)) & 31));
    return 1;
}

// Inverse of DrumStationKitBankToKit: the eleven values are collected through GetByte, packed, and
// laid over the plain copy.
int DrumStationKitToKitBank(DataFile* edit, DataFile* bank, int n)
{
    const Synth* bs = GetSynth(bank);
    const Synth* es = GetSynth(edit);
    if (!bs || !es || n < 0)
        return 0;
    const uint64_t at = es->m_headerSize;
    Pair p = Locate(bank, uint64_t{bs->m_headerSize} + uint64_t(kKitEntry) * n, kKitBytes, edit,
                    at, kKitBytes);
    Body eb(edit);
    if (!p.ok || !LogicalFits(es, eb.length - at, kKitPacked + kKitValues))
        return 0;
    uint64_t bits = 0;
    for (int k = 0; k < kKitValues; ++k)
        bits |= uint64_t(GetByte(es, p.e, eb.LengthFrom(at), kKitPacked + k) & 31) << (5 * k);
    std::memcpy(p.b, p.e, kKitBytes);
    // Overwrites the copied bytes with the packed form. 55 bits are used, so bit 7 of the seventh
    // byte becomes 0.
    for (int k = 0; k < 7; ++k)
        p.b[kKitPacked + k] = static_cast<BYTE>(bits >> (8 * k));
    return 1;
}

// ---- Layout 132 and 131: 128-byte bank entries ------------------------------------------------

int Layout132ToEdit(DataFile* bank, DataFile* edit, int n)
{
    if (n < 0)
        return 0;
    Pair p = Locate(bank, 128ull * n, 128, edit, 0, 195);
    if (!p.ok)
        return 0;
    // Eight blocks of 12 bytes, packed in the bank but 16 apart in the editor; the 4 bytes after
    // each block are left alone.
    for (int k = 0; k < 8; ++k)
        std::memcpy(p.e + 8 + 16 * k, p.b + 31 + 12 * k, 12);
    p.e[144] = p.b[127];
    // A fixed value with no place in the bank entry; Layout132FromEdit does not read it.
    p.e[162] = 0x40;
    std::memcpy(p.e + 163, p.b + 10, 21);
    std::memcpy(p.e + 185, p.b, 10);
    return 1;
}

// The four copies cover 10 + 21 + 96 + 1 = 128 bytes, so the whole entry is rewritten.
int Layout132FromEdit(DataFile* edit, DataFile* bank, int n)
{
    Pair p = Locate(bank, 128ull * n, 128, edit, 0, 195);
    if (!p.ok)
        return 0;
    std::memcpy(p.b, p.e + 185, 10);
    std::memcpy(p.b + 10, p.e + 163, 21);
    for (int k = 0; k < 8; ++k)
        std::memcpy(p.b + 31 + 12 * k, p.e + 8 + 16 * k, 12);
    p.b[127] = p.e[144];
    return 1;
}

// ---- Bit layout 9484 --------------------------------------------------------------------------

namespace {

// Unlike the rules that call Locate with offset 0, both directions built on this count editor
// bytes from behind the header.
Pair LocateBankPatch(DataFile* bank, int n, uint64_t bankBytes, DataFile* edit,
                     uint64_t editBytes)
{
    const Synth* bs = GetSynth(bank);
    if (!bs || n < 0)
        return Pair{};
    return Locate(bank, convert::BankPatchOffset(bs, n), bankBytes, edit, EditPatchAt(edit),
                  editBytes);
}

}  // namespace

int Layout9484ToEdit(DataFile* bank, DataFile* edit, int n)
{
    Pair p = LocateBankPatch(bank, n, 77, edit, 99);
    if (!p.ok)
        return 0;
    const BYTE* b = p.b;
    BYTE* e = p.e;
    auto put = [&](int k, int v) { e[k] = static_cast<BYTE>(v); };
    // The first 64 bytes are the same on both sides; the packed part begins behind them.
    std::memcpy(e, b, 64);
    for (int i = 0; i < 4; ++i) {
        // Each 2-bit field moves to bits 5 and 6, so b[64] = 0x1B, fields 3, 2 and 1, gives 0x60,
        // 0x40 and 0x20. The fourth byte joins bit 6 of b[64 + i] with one bit of b[71], from bit
        // 6 down as i grows.
        put(64 + 4 * i, (b[64 + i] << 5) & 0x60);
        put(65 + 4 * i, (b[64 + i] << 3) & 0x60);
        put(66 + 4 * i, (b[64 + i] << 1) & 0x60);
        put(67 + 4 * i, ((b[64 + i] >> 1) & 0x20) | ((b[71] << i) & 0x40));
    }
    for (int i = 0; i < 3; ++i) {
        // Here the fields are three bits wide and move to bits 4 to 6; b[71] supplies its bits 2,
        // 1 and 0.
        put(80 + 3 * i, (b[68 + i] << 4) & 0x70);
        put(81 + 3 * i, (b[68 + i] << 1) & 0x70);
        put(82 + 3 * i, ((b[68 + i] >> 1) & 0x20) | ((b[71] << (4 + i)) & 0x40));
    }
    put(89, (b[72] << 4) & 0x60);
    put(90, (b[72] << 1) & 0x70);
    // The second bit comes from bit 3 of b[76], because the seven bits of b[71] are used up by the
    // two loops.
    put(91, ((b[72] >> 1) & 0x20) | ((b[76] << 3) & 0x40));
    put(92, (b[73] << 4) & 0x70);
    put(93, (b[73] << 1) & 0x70);
    put(95, (b[74] << 4) & 0x70);
    put(96, (b[74] << 1) & 0x70);
    put(98, (b[75] << 4) & 0x70);
    return 1;
}

int Layout9484FromEdit(DataFile* edit, DataFile* bank, int n)
{
    // A negative n addresses entry 0 here, whereas Layout9484ToEdit refuses it.
    Pair p = LocateBankPatch(bank, n < 0 ? 0 : n, 77, edit, 99);
    if (!p.ok)
        return 0;
    BYTE* b = p.b;
    const BYTE* e = p.e;
    auto put = [&](int k, int v) { b[k] = static_cast<BYTE>(v); };
    std::memcpy(b, e, 64);
    // Moves the fields back down: 0x60, 0x40 and 0x20 become 3 | 8 | 0x10 = 0x1B.
    for (int i = 0; i < 4; ++i)
        put(64 + i, ((e[64 + 4 * i] >> 5) & 7) | ((e[65 + 4 * i] >> 3) & 0x1C) |
                        ((e[66 + 4 * i] >> 1) & 0x70) | ((e[67 + 4 * i] << 1) & 0x40));
    for (int i = 0; i < 3; ++i)
        put(68 + i, ((e[80 + 3 * i] >> 4) & 15) | ((e[81 + 3 * i] >> 1) & 0x78) |
                        ((e[82 + 3 * i] << 1) & 0x40));
    // Gathers bit 6 of seven editor bytes, e[67] as the highest bit and e[88] as the lowest, the
    // order in which the way out hands them round.
    put(71, (e[67] & 0x40) | ((e[71] >> 1) & 0x20) | ((e[75] >> 2) & 0x10) | ((e[79] >> 3) & 8) |
                ((e[82] >> 4) & 4) | ((e[85] >> 5) & 2) | ((e[88] >> 6) & 1));
    put(72, ((e[89] >> 4) & 15) | ((e[90] >> 1) & 0x78) | ((e[91] << 1) & 0x40));
    put(73, ((e[92] >> 4) & 15) | ((e[93] >> 1) & 0x78));
    put(74, ((e[95] >> 4) & 15) | ((e[96] >> 1) & 0x78));
    put(75, (e[98] >> 4) & 15);
    put(76, (e[91] >> 3) & 8);
    return 1;
}

// ---- Bit layout 9482 --------------------------------------------------------------------------

int Layout9482ToEdit(DataFile* bank, DataFile* edit, int n)
{
    Logical b{}, e{};
    if (!LocateLogical(bank, n, 49, edit, 53, &b, &e))
        return 0;
    for (int k = 0; k < 23; ++k)
        e.Set(k, b.Get(k) & 0x7F);
    // Two stray top bits meet here: bit 7 of b[16] becomes bit 5 and bit 7 of b[22] becomes bit 6.
    e.Set(23, ((b.Get(16) >> 2) & 0x20) | ((b.Get(22) >> 1) & 0x40));
    e.Set(24, 0);
    for (int k = 0; k < 6; ++k)
        e.Set(25 + k, b.Get(23 + k) & 0x7F);
    // A 3-bit value in two places: its upper bit is bit 7 of b[37], its lower two are bits 5 and 6
    // of b[39].
    e.Set(31, ((b.Get(37) >> 5) & 4) | ((b.Get(39) >> 5) & 3));
    e.Set(32, b.Get(29) & 0x7F);
    e.Set(33, Bit7(b.Get(21)));
    e.Set(34, b.Get(30) & 0x7F);
    e.Set(35, Bit7(b.Get(32)));
    e.Set(36, b.Get(31) & 0x7F);
    e.Set(38, b.Get(32) & 0x7F);
    e.Set(39, b.Get(33) & 0x7F);
    e.Set(40, ((b.Get(36) >> 5) & 4) | ((b.Get(40) >> 5) & 3));
    e.Set(41, b.Get(34) & 0x7F);
    e.Set(42, Bit7(b.Get(30)));
    e.Set(43, b.Get(35) & 0x7F);
    e.Set(44, Bit7(b.Get(41)));
    e.Set(45, b.Get(36) & 0x7F);
    e.Set(47, b.Get(37) & 0x7F);
    e.Set(48, Bit7(b.Get(38)) | ((b.Get(39) >> 6) & 2));
    e.Set(49, b.Get(38) & 0x7F);
    e.Set(50, (b.Get(48) >> 2) & 1);
    e.Set(51, ((b.Get(23) >> 6) & 2) | Bit7(b.Get(24)));
    e.Set(52, 0);
    return 1;
}

int Layout9482FromEdit(DataFile* edit, DataFile* bank, int n)
{
    // The way back writes the entry's stored bytes directly.
    Pair p = LocateBankPatch(bank, n < 0 ? 0 : n, 55, edit, 59);
    if (!p.ok)
        return 0;
    BYTE* b = p.b;
    const BYTE* s = p.e;
    auto put = [&](int k, int v) { b[k] = static_cast<BYTE>(v); };
    std::memcpy(b, s, 7);
    // Every eighth stored byte up to 47 is no plain copy but is set separately: 7 and 15 to zero,
    // 23, 31, 39 and 47 from single bits of other editor values.
    b[7] = 0;
    std::memcpy(b + 8, s + 7, 7);
    b[15] = 0;
    std::memcpy(b + 16, s + 14, 7);
    put(23, ((s[23] >> 3) & 4) | (s[24] & 1));
    std::memcpy(b + 24, s + 21, 2);
    std::memcpy(b + 26, s + 25, 5);
    put(31, ((s[23] >> 5) & 2) | ((s[24] << 4) & 0x20) | ((s[58] << 3) & 8));
    b[32] = s[30];
    b[33] = s[32];
    b[34] = s[34];
    b[35] = s[36];
    std::memcpy(b + 36, s + 38, 2);
    b[38] = s[41];
    put(39, ((s[35] << 4) & 0x10) | ((s[42] << 2) & 4));
    b[40] = s[43];
    b[41] = s[45];
    b[42] = s[47];
    b[43] = s[49];
    // The lower two bits of s[31] go to bits 5 and 6 beside a fixed 0x10; its third bit is stored
    // in b[47] below.
    put(44, ((s[31] << 5) & 0x60) | 0x10);
    put(45, ((s[40] << 5) & 0x60) | 0x10);
    b[46] = 0;
    put(47, ((s[44] << 6) & 0x40) | (s[31] & 4) | ((s[48] << 3) & 0x18) | ((s[40] >> 1) & 2));
    std::memset(b + 48, 0, 5);
    put(53, Bit7(s[23]) | (s[52] & 1));
    // Bit 2 is where Layout9482ToEdit looks for this value.
    put(54, s[50] << 2);
    return 1;
}
