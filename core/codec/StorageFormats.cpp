// Storage formats 0-23: the one place where logical parameter bytes meet SysEx data bytes.
#include "core/codec/StorageFormats.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/DataFile.h"
#include "core/codec/ByteSpan.h"

using codec::ByteSpan;
using codec::MutableByteSpan;

namespace {

// What differs between a single patch and a patch inside a bank.
struct Where {
    // Selects signed reading in format 9 and the 0x30 mark on the top group in format 21.
    bool bank = false;
    int64_t posBase = 0;  // offset of the patch data from the start of the buffer (format 23)
    // Left at 0, it makes NibbleInRange refuse every index, so a format 13 access needs it filled
    // in.
    int64_t stride = 0;   // patch stride, bounding format 13
};

// Bit 13 is the sign: 0x1FFF stays 8191, 0x2000 becomes -8192 and 0x3FFF becomes -1.
int SignExtend14(int v)
{
    return (v & 0x2000) ? v - 0x4000 : v;
}

// Any other character counts as 0, lower-case letters included; WriteAll produces upper-case
// digits only.
int HexDigit(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// 7 in 8 with the high bits first (formats 2, 17, 18); format 18 counts the high bits from bit 6.
int Get78(const ByteSpan& d, int64_t n, bool reversed)
{
    // Logical byte 9 is i = 2 of group 1: its low bits lie in data byte 11, its bit 7 in bit 2 of
    // data byte 8, or in bit 4 when reversed.
    int64_t g = n / 7;
    int i = static_cast<int>(n % 7);
    int bit = reversed ? 6 - i : i;
    return (d.At(8 * g + 1 + i) & 0x7F) | (((d.At(8 * g) >> bit) & 1) << 7);
}

void Set78(MutableByteSpan& d, int64_t n, int v, bool reversed)
{
    int64_t g = n / 7;
    int i = static_cast<int>(n % 7);
    int bit = reversed ? 6 - i : i;
    d.Put(8 * g + 1 + i, v & 0x7F);
    // The high-bits byte is shared by seven logical bytes, so only the one bit under the mask may
    // change.
    d.PutBits(8 * g, 1 << bit, ((v >> 7) & 1) << bit);
}

// Groups of `per` 7-bit data bytes followed by one byte holding their high bits: 7 in 8
// (format 19) and 4 in 5 (format 22).
int GetHighBitsLast(const ByteSpan& d, int64_t n, int per)
{
    // With per = 4, logical byte 6 is i = 2 of group 1: low bits in data byte 7, bit 7 in bit 2 of
    // data byte 9.
    int64_t g = n / per;
    int i = static_cast<int>(n % per);
    return (d.At((per + 1) * g + i) & 0x7F) | (((d.At((per + 1) * g + per) >> i) & 1) << 7);
}

// Counterpart of GetHighBitsLast. Bits of v above bit 7 are dropped, and the group's last byte is
// changed under a one-bit mask because its neighbours keep their high bits there too.
void SetHighBitsLast(MutableByteSpan& d, int64_t n, int v, int per)
{
    int64_t g = n / per;
    int i = static_cast<int>(n % per);
    d.Put((per + 1) * g + i, v & 0x7F);
    d.PutBits((per + 1) * g + per, 1 << i, ((v >> 7) & 1) << i);
}

// A bit stream over 7-bit data bytes; stream bit j lies in byte j / 7.
int StreamMask(int64_t j, bool msbFirst)
{
    // Stream bit 9 is bit 2 of its data byte, which gives mask 0x10 for MSB-first streams and 0x04
    // otherwise.
    int bit = static_cast<int>(j % 7);
    return 1 << (msbFirst ? 6 - bit : bit);
}

// Eight stream bits from `first`; MSB-first streams give the value most significant bit first.
int GetStream(const ByteSpan& d, int64_t first, bool msbFirst)
{
    // first counts bits, not bytes: formats 7 and 11 pass 8 * n, while format 12 passes n itself
    // and can start a value at any bit. Eight bits always spread over two neighbouring data bytes.
    int v = 0;
    for (int b = 0; b < 8; ++b) {
        int64_t j = first + b;
        int bit = (d.At(j / 7) & StreamMask(j, msbFirst)) ? 1 : 0;
        if (msbFirst)
            v |= bit << (7 - b);
        else
            v |= bit << b;
    }
    return v;
}

// Changes the eight bits one by one under their masks, because both data bytes also carry bits of
// neighbouring values.
void SetStream(MutableByteSpan& d, int64_t first, bool msbFirst, int v)
{
    for (int b = 0; b < 8; ++b) {
        int64_t j = first + b;
        int bit = msbFirst ? (v >> (7 - b)) & 1 : (v >> b) & 1;
        int mask = StreamMask(j, msbFirst);
        d.PutBits(j / 7, mask, bit ? mask : 0);
    }
}

// Format 13: nibbles addressed by bit. Only nibbles that start below the stride take part.
bool NibbleInRange(int64_t n, const Where& w)
{
    // n counts bits, eight to a pair of data bytes. With a stride of 100, n = 399 gives pair start
    // 98 and passes; n = 400 gives 100 and fails.
    return 2 * (n / 8) < w.stride;
}

int GetNibbles(const ByteSpan& d, int64_t n, const Where& w)
{
    if (!NibbleInRange(n, w))
        return 0;
    // Four nibbles, lowest first, form a 16-bit window, so a value can start at any bit of the
    // first pair. For n = 12 the window is data bytes 2 to 5 and the shift 4, which picks the
    // nibbles of bytes 3 and 4.
    int64_t base = 2 * (n / 8);
    int word = 0;
    for (int k = 0; k < 4; ++k)
        word |= (d.At(base + k) & 0x0F) << (4 * k);
    return (word >> (n % 8)) & 0xFF;
}

bool SetNibbles(MutableByteSpan& d, int64_t n, int v, const Where& w)
{
    if (!NibbleInRange(n, w))
        return false;
    int64_t base = 2 * (n / 8);
    int shift = static_cast<int>(n % 8);
    int word = 0;
    for (int k = 0; k < 4; ++k)
        word |= (d.At(base + k) & 0x0F) << (4 * k);
    // Replaces eight bits of the window and keeps the other eight, which belong to neighbouring
    // values. All four data bytes are then rewritten with only their low nibble set.
    word = (word & ~(0xFF << shift)) | ((v & 0xFF) << shift);
    for (int k = 0; k < 4; ++k)
        d.Put(base + k, (word >> (4 * k)) & 0x0F);
    return true;
}

// Format 15: big-endian 32-bit words, each in five 7-bit groups, least significant first.
uint32_t GetWordMR(const ByteSpan& d, int64_t w)
{
    // Five groups carry 35 bits and the last is shifted by 28, so the sum needs 64 bits; the cast
    // drops the top three.
    uint64_t word = 0;
    for (int k = 0; k < 5; ++k)
        word |= static_cast<uint64_t>(d.At(5 * w + k) & 0x7F) << (7 * k);
    return static_cast<uint32_t>(word);
}

void SetWordMR(MutableByteSpan& d, int64_t w, uint32_t word)
{
    // The fifth group receives just the top four bits of the word.
    for (int k = 0; k < 5; ++k)
        d.Put(5 * w + k, (word >> (7 * k)) & 0x7F);
}

int GetMR(const ByteSpan& d, int64_t n)
{
    // Index 0 of a word is its most significant byte. Logical byte 5 is byte 1 of word 1, so the
    // shift is 16 and the word comes from data bytes 5 to 9.
    int shift = 8 * (3 - static_cast<int>(n % 4));
    return (GetWordMR(d, n / 4) >> shift) & 0xFF;
}

void SetMR(MutableByteSpan& d, int64_t n, int v)
{
    int shift = 8 * (3 - static_cast<int>(n % 4));
    // A logical byte can straddle two 7-bit groups, so the whole word is read, changed and written
    // back; one write therefore touches five data bytes.
    uint32_t word = GetWordMR(d, n / 4);
    word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(v & 0xFF) << shift);
    SetWordMR(d, n / 4, word);
}

// Format 16: nine plain bytes, then an MSB-first 7-bit stream from data byte 18.
int64_t KzPos(int64_t n)
{
    // Holds from n = 9 on: 9 starts in data byte 18, 10 in 19 and 16 in 26, as seven logical bytes
    // fill eight data bytes.
    return (8 * n - 72) / 7 + 18;
}

int KzShift(int64_t n)
{
    // The distance of the value from the low end of the 14-bit window: 6 for n = 9, falling to 0
    // for n = 15, then starting over.
    return 6 - static_cast<int>((n - 9) % 7);
}

// Joins the two data bytes that hold logical byte n into a 14-bit window. GetKz and SetKz still
// have to apply KzShift to reach the value itself.
int KzBits(const ByteSpan& d, int64_t n)
{
    int64_t k = KzPos(n);
    return ((d.At(k) & 0x7F) << 7) | (d.At(k + 1) & 0x7F);
}

int GetKz(const ByteSpan& d, int64_t n)
{
    // The first nine bytes are kept whole, bit 7 included. The stream starts at data byte 18, so
    // data bytes 9 to 17 are never addressed by this format.
    if (n < 9)
        return d.At(n);
    return (KzBits(d, n) >> KzShift(n)) & 0xFF;
}

void SetKz(MutableByteSpan& d, int64_t n, int v)
{
    if (n < 9) {
        d.Put(n, v);
        return;
    }
    int shift = KzShift(n);
    // Clears the eight bits of this value and keeps the other six of the window, which belong to
    // the logical bytes next to it.
    int bits = (KzBits(d, n) & ~(0xFF << shift)) | ((v & 0xFF) << shift);
    int64_t k = KzPos(n);
    d.Put(k, (bits >> 7) & 0x7F);
    d.Put(k + 1, bits & 0x7F);
}

int Read(int format, const ByteSpan& d, int64_t n, const Where& w)
{
    // Division and remainder round towards zero in C++, so a negative n would give wrong groups
    // and negative shifts below.
    if (n < 0)
        return 0;
    switch (format) {
    case 1:
    case 4:
    case 23:
        // Low nibble first. Masking the upper half also removes the 0x30 that format 4 adds and
        // the position mark of format 23.
        return (d.At(2 * n) & 0x0F) | ((d.At(2 * n + 1) & 0x0F) << 4);
    case 2:
    case 17:
        return Get78(d, n, false);
    case 3:
        return (HexDigit(d.At(2 * n)) << 4) | HexDigit(d.At(2 * n + 1));
    case 5:
    case 10: {
        int v = (d.At(2 * n) & 0x7F) | ((d.At(2 * n + 1) & 0x7F) << 7);
        // The two formats differ only in sign: 7F 7F reads as -1 in format 5 and as 16383 in
        // format 10.
        return format == 5 ? SignExtend14(v) : v;
    }
    case 6:
        return ((d.At(2 * n) & 0x0F) << 4) | (d.At(2 * n + 1) & 0x0F);
    case 7:
        return GetStream(d, 8 * n, true);
    case 8:
        // The high nibble comes first and the joined byte is then mirrored: 01 00 gives 0x10,
        // which reads as 0x08.
        return FormatFlipBits(static_cast<BYTE>(((d.At(2 * n) & 0x0F) << 4) |
                                                (d.At(2 * n + 1) & 0x0F)));
    case 9: {
        int v = ((d.At(2 * n) & 0x7F) << 7) | (d.At(2 * n + 1) & 0x7F);
        // The same data bytes can read differently by place: 7F 7F is 16383 in a single patch and
        // -1 in a bank.
        return w.bank ? SignExtend14(v) : v;
    }
    case 11:
        return GetStream(d, 8 * n, false);
    case 12:
        return GetStream(d, n, false);
    case 13:
        return GetNibbles(d, n, w);
    case 14:
        // The first byte holds bits 7 to 1 and bit 6 of the second holds bit 0, so 0x81 is stored
        // as 40 40.
        return ((d.At(2 * n) & 0x7F) << 1) | ((d.At(2 * n + 1) >> 6) & 1);
    case 15:
        return GetMR(d, n);
    case 16:
        return GetKz(d, n);
    case 18:
        return Get78(d, n, true);
    case 19:
        return GetHighBitsLast(d, n, 7);
    case 20:
        // A 16-bit value in two halves, each stored as its top bit followed by its other seven
        // bits: 0x8081 is 01 00 01 01.
        return ((d.At(4 * n) & 1) << 15) | ((d.At(4 * n + 1) & 0x7F) << 8) |
               ((d.At(4 * n + 2) & 1) << 7) | (d.At(4 * n + 3) & 0x7F);
    case 21:
        // A 16-bit value split 4, 6 and 6 bits. The masks strip the mark that WriteAll adds to the
        // top group, so patch and bank data read alike.
        return ((d.At(3 * n) & 0x0F) << 12) | ((d.At(3 * n + 1) & 0x3F) << 6) |
               (d.At(3 * n + 2) & 0x3F);
    case 22:
        return GetHighBitsLast(d, n, 4);
    default:  // 0 and 24-255
        return d.At(n);
    }
}

// False when nothing could be written or a byte fell outside the buffer.
bool WriteAll(int format, MutableByteSpan& d, int64_t n, int v, const Where& w)
{
    // Formats above 23 read as plain bytes but are refused here. Functions that only ask whether a
    // byte can be read therefore map them to 0 first.
    if (n < 0 || format > 23)
        return false;
    switch (format) {
    case 0:
        d.Put(n, v);
        break;
    case 1:
        d.Put(2 * n, v & 0x0F);
        d.Put(2 * n + 1, (v >> 4) & 0x0F);
        break;
    case 2:
    case 17:
        Set78(d, n, v, false);
        break;
    case 3: {
        static const char kHex[] = "0123456789ABCDEF";
        d.Put(2 * n, kHex[(v >> 4) & 0x0F]);
        d.Put(2 * n + 1, kHex[v & 0x0F]);
        break;
    }
    case 4:
        // Low nibble first, each added to 0x30, so 0xA5 becomes 35 3A; these are not hexadecimal
        // digits as in format 3.
        d.Put(2 * n, 0x30 + (v & 0x0F));
        d.Put(2 * n + 1, 0x30 + ((v >> 4) & 0x0F));
        break;
    case 5:
    case 10:
        // Both formats store the low 14 bits. A negative value keeps its sign only in format 5: -1
        // is stored as 7F 7F and is extended again by Read.
        d.Put(2 * n, v & 0x7F);
        d.Put(2 * n + 1, (v >> 7) & 0x7F);
        break;
    case 6:
        d.Put(2 * n, (v >> 4) & 0x0F);
        d.Put(2 * n + 1, v & 0x0F);
        break;
    case 7:
        SetStream(d, 8 * n, true, v);
        break;
    case 8: {
        // Mirroring twice restores the value, so the function that Read uses also serves for
        // writing.
        int flipped = FormatFlipBits(static_cast<BYTE>(v));
        d.Put(2 * n, (flipped >> 4) & 0x0F);
        d.Put(2 * n + 1, flipped & 0x0F);
        break;
    }
    case 9:
        d.Put(2 * n, (v >> 7) & 0x7F);
        d.Put(2 * n + 1, v & 0x7F);
        break;
    case 11:
        SetStream(d, 8 * n, false, v);
        break;
    case 12:
        SetStream(d, n, false, v);
        break;
    case 13:
        if (!SetNibbles(d, n, v, w))
            return false;
        break;
    case 14:
        d.Put(2 * n, (v >> 1) & 0x7F);
        d.Put(2 * n + 1, (v & 1) << 6);
        break;
    case 15:
        SetMR(d, n, v);
        break;
    case 16:
        SetKz(d, n, v);
        break;
    case 18:
        Set78(d, n, v, true);
        break;
    case 19:
        SetHighBitsLast(d, n, v, 7);
        break;
    case 20:
        d.Put(4 * n, (v >> 15) & 1);
        d.Put(4 * n + 1, (v >> 8) & 0x7F);
        d.Put(4 * n + 2, (v >> 7) & 1);
        d.Put(4 * n + 3, v & 0x7F);
        break;
    case 21:
        // Banks mark the top group with 0x30 where single patches use 0x40.
        d.Put(3 * n, (w.bank ? 0x30 : 0x40) + ((v >> 12) & 0x0F));
        d.Put(3 * n + 1, (v >> 6) & 0x3F);
        d.Put(3 * n + 2, v & 0x3F);
        break;
    case 22:
        SetHighBitsLast(d, n, v, 4);
        break;
    case 23: {
        // Bits 4 to 6 of each data byte carry its position in the buffer modulo 8. With posBase 10
        // and n = 3 the positions are 16 and 17, so 0xA5 is written as 05 1A.
        int64_t at = 2 * n;
        d.Put(at, static_cast<int>(((w.posBase + at) % 8) << 4) | (v & 0x0F));
        d.Put(at + 1, static_cast<int>(((w.posBase + at + 1) % 8) << 4) | ((v >> 4) & 0x0F));
        break;
    }
    }
    return d.Ok();
}

// Data bytes per logical byte for the formats that keep each logical byte in a run of its
// own (bytes k * n to k * n + k - 1); 0 for the others.
int UnitBytes(int format)
{
    // A result of 0 sends Fits to a trial write, which is needed where neighbours share data bytes
    // or, as in format 13, where the stride also sets a limit.
    switch (format) {
    case 0:
        return 1;
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 14:
    case 23:
        return 2;
    case 21:
        return 3;
    case 20:
        return 4;
    default:
        return 0;
    }
}

// Whether every data byte of logical byte n lies inside d: by the run for the simple formats,
// else by a write that only checks.
bool Fits(int format, const MutableByteSpan& d, int64_t n, const Where& w)
{
    // Integer division leaves out an incomplete last run: 7 data bytes with k = 2 admit n = 0 to
    // 2.
    if (const int k = UnitBytes(format))
        return n >= 0 && n < d.Length() / k;
    // Runs the same code as a real write, so check and write agree on the addresses. The value 0
    // will do because no address depends on the value.
    MutableByteSpan probe = d.Probe();
    return WriteAll(format, probe, n, 0, w);
}

// Writes logical byte n only when all of its data bytes lie inside the buffer.
bool Write(int format, MutableByteSpan& d, int64_t n, int v, const Where& w)
{
    // WriteAll puts its bytes one after another, so without the check a value at the end of the
    // buffer could be left half written.
    return Fits(format, d, n, w) && WriteAll(format, d, n, v, w);
}

Where PatchWhere(const Synth* s)
{
    // bank and posBase keep their defaults: position marks count from the start of the data passed
    // in. The stride is needed for format 13.
    Where w;
    w.stride = s->m_patchStride;
    return w;
}

Where BankWhere(const Synth* s, unsigned patchOffset)
{
    Where w;
    w.bank = true;
    // Callers pass a span that already starts at the patch, while the marks of format 23 count
    // from the start of the bank.
    w.posBase = patchOffset;
    w.stride = s->m_patchStride;
    return w;
}

// How a run of logical bytes is moved or exchanged in one format.
struct Run {
    // With None, MoveRun and SwapRun do nothing and return 0.
    enum Kind { None, Raw, PerByte } kind = None;
    int factor = 1;   // data bytes per logical byte for Raw
    int format = 0;   // the format to read and write for PerByte
};

// Raw suits formats whose runs can be moved as whole data bytes; PerByte is for packed data whose
// neighbours share bytes. For formats 7, 11 and 12 Raw has factor 1, so the caller's indexes and
// count are data bytes there, not logical bytes.
Run PlanRun(int format, bool bank)
{
    switch (format) {
    case 0:
    case 7:
    case 11:
    case 12:
        return {Run::Raw, 1, 0};
    case 2:
        return {Run::PerByte, 1, 2};
    case 17:
        // As a single patch, format 17 is handled under number 2, since Read and WriteAll treat
        // the two alike. In a bank its bytes move unpacked.
        return bank ? Run{Run::Raw, 1, 0} : Run{Run::PerByte, 1, 2};
    case 18:
    case 19:
    case 22:
        return bank ? Run{Run::Raw, 1, 0} : Run{Run::PerByte, 1, format};
    case 15:
    case 16:
        return {Run::PerByte, 1, format};
    case 20:
        return {Run::Raw, 4, 0};
    case 21:
        return {Run::Raw, 3, 0};
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
    case 23:
        return {Run::Raw, 2, 0};
    default:
        return {};
    }
}

int MoveRun(int format, bool bank, const ByteSpan& src, MutableByteSpan dst, int64_t si,
            int64_t di, int64_t count)
{
    if (si < 0 || di < 0 || count < 0)
        return 0;
    Run run = PlanRun(format, bank);
    if (run.kind == Run::Raw) {
        int64_t bytes = count * run.factor;
        // Both ranges are checked before anything moves, so a raw move is done completely or not
        // at all.
        if (!src.Has(si * run.factor, bytes) || !dst.Has(di * run.factor, bytes))
            return 0;
        // An empty run still succeeds, and memmove is not called with what may be null pointers.
        if (bytes > 0)
            std::memmove(dst.Data() + di * run.factor, src.Data() + si * run.factor,
                         static_cast<size_t>(bytes));
        return 1;
    }
    if (run.kind == Run::PerByte) {
        // Default values are enough here: the formats that look at bank, stride or posBase are all
        // planned as Raw.
        Where w;
        // Within one buffer, copy from the far end when the destination lies behind the source.
        bool backwards = src.Data() == dst.Data() && di > si;
        bool ok = true;
        for (int64_t k = 0; k < count; ++k) {
            // Moving three bytes from 0 to 1 goes 2 to 3, 1 to 2, 0 to 1; in forward order byte 0
            // would be spread over all of them.
            int64_t i = backwards ? count - 1 - k : k;
            // Write stands before && ok so that it still runs after a failure. The remaining bytes
            // are moved and the result is 0.
            ok = Write(run.format, dst, di + i, Read(run.format, src, si + i, w), w) && ok;
        }
        return ok ? 1 : 0;
    }
    return 0;
}

int SwapRun(int format, bool bank, MutableByteSpan a, MutableByteSpan b, int64_t ai, int64_t bi,
            int64_t count)
{
    if (ai < 0 || bi < 0 || count < 0)
        return 0;
    Run run = PlanRun(format, bank);
    if (run.kind == Run::Raw) {
        int64_t bytes = count * run.factor;
        if (!a.Has(ai * run.factor, bytes) || !b.Has(bi * run.factor, bytes))
            return 0;
        // std::swap_ranges requires that the two ranges do not overlap.
        std::swap_ranges(a.Data() + ai * run.factor, a.Data() + ai * run.factor + bytes,
                         b.Data() + bi * run.factor);
        return 1;
    }
    if (run.kind == Run::PerByte) {
        Where w;
        bool ok = true;
        for (int64_t k = 0; k < count; ++k) {
            // Both values are read before either side is written, as the first write replaces one
            // of them.
            int va = Read(run.format, a, ai + k, w);
            int vb = Read(run.format, b, bi + k, w);
            // Exchange only when both sides can take the other's byte.
            MutableByteSpan probeA = a.Probe(), probeB = b.Probe();
            if (!WriteAll(run.format, probeA, ai + k, vb, w) ||
                !WriteAll(run.format, probeB, bi + k, va, w)) {
                // Only this pair is skipped, so a result of 0 can mean that other pairs were
                // exchanged.
                ok = false;
                continue;
            }
            Write(run.format, a, ai + k, vb, w);
            Write(run.format, b, bi + k, va, w);
        }
        return ok ? 1 : 0;
    }
    return 0;
}

int64_t RawSizeOfStride(int64_t stride)
{
    // A started group costs one extra byte for its high bits: stride 20 is two full groups (16
    // bytes) and 6 more, 23 in all.
    return (stride / 7) * 8 + (stride % 7 ? stride % 7 + 1 : 0);
}

int ClampInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

int RunGet(int format, const BYTE* data, int length, int n)
{
    // The default Where has stride 0, so this helper and RunSet suit fixed formats other than 13.
    return Read(format, ByteSpan(data, length), n, Where());
}

int RunSet(int format, BYTE* data, int length, int n, int value)
{
    MutableByteSpan d(data, length);
    return Write(format, d, n, value, Where()) ? 1 : 0;
}

}  // namespace

int GetByte(const Synth* synth, const BYTE* data, int length, int n)
{
    if (!synth)
        return 0;
    // data must already point at the parameter data, since n counts from there and no header or
    // patch offset is added.
    return Read(synth->m_storageFormat, ByteSpan(data, length), n, PatchWhere(synth));
}

int SetByteFormatted(const Synth* synth, BYTE* data, int length, int n, int value)
{
    if (!synth)
        return 0;
    MutableByteSpan d(data, length);
    // Gives 0 and changes nothing when the logical byte does not fit completely, and also for
    // formats above 23.
    return Write(synth->m_storageFormat, d, n, value, PatchWhere(synth)) ? 1 : 0;
}

bool HasByte(const Synth* synth, const BYTE* data, int length, int n)
{
    if (!synth)
        return false;
    const int format = synth->m_storageFormat > 23 ? 0 : synth->m_storageFormat;
    // Fits never writes.
    return Fits(format, MutableByteSpan(const_cast<BYTE*>(data), length), n, PatchWhere(synth));
}

bool GetWholeByteFormatted(const Synth* synth, const BYTE* data, int length, int n, int* value)
{
    if (!synth)
        return false;
    // Formats 24-255 read as plain bytes.
    const int format = synth->m_storageFormat > 23 ? 0 : synth->m_storageFormat;
    const Where where = PatchWhere(synth);
    MutableByteSpan d(const_cast<BYTE*>(data), length);
    // On failure *value is left as it was, which lets the caller tell a stored 0 from a byte out
    // of reach.
    if (!Fits(format, d, n, where))
        return false;
    *value = Read(synth->m_storageFormat, d, n, where);
    return true;
}

int BankGetByte(const Synth* synth, const BYTE* bank, int length, unsigned patchOffset, int n)
{
    if (!synth || n < 0)
        return 0;
    ByteSpan all(bank, length);
    // In format 2, patch offset 100 with n = 0 is byte 2 of group 14, thus data byte 115. In the
    // other formats the offset counts data bytes.
    int format = synth->m_storageFormat;
    // The whole bank is one 7-in-8 stream; the patch offset counts logical bytes.
    if (format == 2)
        return Read(2, all, static_cast<int64_t>(patchOffset) + n, Where());
    return Read(format, all.From(patchOffset), n, BankWhere(synth, patchOffset));
}

bool BankHasByte(const Synth* synth, const BYTE* bank, int length, unsigned patchOffset, int n)
{
    if (!synth || n < 0)
        return false;
    // Fits never writes.
    MutableByteSpan all(const_cast<BYTE*>(bank), length);
    const int format = synth->m_storageFormat > 23 ? 0 : synth->m_storageFormat;
    // Has to choose the address the same way as BankGetByte and BankSetByte, or the answer would
    // concern a different byte.
    if (format == 2)
        return Fits(2, all, static_cast<int64_t>(patchOffset) + n, Where());
    return Fits(format, all.From(patchOffset), n, BankWhere(synth, patchOffset));
}

int BankSetByte(const Synth* synth, BYTE* bank, int length, unsigned patchOffset, int n,
                int value)
{
    if (!synth || n < 0)
        return 0;
    MutableByteSpan all(bank, length);
    int format = synth->m_storageFormat;
    if (format == 2)
        return Write(2, all, static_cast<int64_t>(patchOffset) + n, value, Where()) ? 1 : 0;
    // Write takes the span by non-const reference, so the part from the patch on needs a variable
    // of its own.
    MutableByteSpan patch = all.From(patchOffset);
    return Write(format, patch, n, value, BankWhere(synth, patchOffset)) ? 1 : 0;
}

unsigned BankRealOfs(const Synth* synth, unsigned logicalOffset)
{
    // Interval 0 means a bank without gaps and must not reach the division below.
    if (!synth || synth->m_bankSkipInterval == 0)
        return logicalOffset;
    uint64_t o = logicalOffset;
    // Adds one gap for each full interval passed: with interval 1000 and gap 10, offset 999 stays,
    // 1000 becomes 1010 and 2500 becomes 2520.
    uint64_t real = o + (o / synth->m_bankSkipInterval) * synth->m_bankSkipSize;
    return static_cast<unsigned>(std::min<uint64_t>(real, UINT_MAX));
}

int MovBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest, int destLength,
             int sourceIndex, int destIndex, int count)
{
    if (!synth)
        return 0;
    // Passing false for bank makes formats 17, 18, 19 and 22 go through their packing byte by
    // byte.
    return MoveRun(synth->m_storageFormat, false, ByteSpan(source, sourceLength),
                   MutableByteSpan(dest, destLength), sourceIndex, destIndex, count);
}

int SwapBytes(const Synth* synth, BYTE* a, int aLength, BYTE* b, int bLength, int aIndex,
              int bIndex, int count)
{
    if (!synth)
        return 0;
    return SwapRun(synth->m_storageFormat, false, MutableByteSpan(a, aLength),
                   MutableByteSpan(b, bLength), aIndex, bIndex, count);
}

int BankMovBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest,
                 int destLength, unsigned sourceOffset, unsigned destOffset, unsigned count,
                 bool unused)
{
    if (!synth)
        return 0;
    // Uses the bank's own storage format. With bank set, formats 17, 18, 19 and 22 move as plain
    // data bytes, so offsets and count are data bytes for them.
    return MoveRun(synth->m_bankStorageFormat, true, ByteSpan(source, sourceLength),
                   MutableByteSpan(dest, destLength), sourceOffset, destOffset, count);
}

int BankSwapBytes(const Synth* synth, BYTE* a, int aLength, BYTE* b, int bLength,
                  unsigned aOffset, unsigned bOffset, unsigned count)
{
    if (!synth)
        return 0;
    return SwapRun(synth->m_bankStorageFormat, true, MutableByteSpan(a, aLength),
                   MutableByteSpan(b, bLength), aOffset, bOffset, count);
}

int BankTransferBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest,
                      int destLength, unsigned sourceOffset, unsigned destOffset, unsigned count)
{
    if (!synth)
        return 0;
    ByteSpan src(source, sourceLength);
    MutableByteSpan dst(dest, destLength);
    int bankFormat = synth->m_bankStorageFormat;
    int patchFormat = synth->m_storageFormat;
    // Moves one patch as a whole, each side addressed from its own offset.
    auto movePatch = [&](int64_t n) {
        // A range of length 0 tests the offset alone, before From cuts the span there.
        if (!src.Has(sourceOffset, 0) || !dst.Has(destOffset, 0))
            return 0;
        // Both sides start at index 0 of their own span, so each patch begins with a fresh group
        // of the packed format whatever its offset.
        return MoveRun(patchFormat, false, src.From(sourceOffset), dst.From(destOffset), 0, 0, n);
    };
    int64_t n = count;
    // A bank in format 0 moves plain data bytes, so the count of logical bytes is first turned
    // into the data bytes the patch format needs for it.
    if (bankFormat == 0) {
        switch (patchFormat) {
        case 18:
        case 19:
            return movePatch(n);
        case 7:
        case 11:
        case 12:
        case 16:
            // Eight bits per logical byte in 7-bit data bytes, rounded up: 10 become 86 / 7 = 12.
            n = (8 * n + 6) / 7;
            break;
        case 15:
            // Five data bytes for four logical bytes, rounded up: 10 become 53 / 4 = 13.
            n = (5 * n + 3) / 4;
            break;
        case 20:
            n *= 4;
            break;
        case 21:
            n *= 3;
            break;
        case 1:
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
        case 13:
        case 14:
        case 23:
            n *= 2;
            break;
        default:  // 0, 2, 17, 22 and 24-255 move the count as it is
            break;
        }
    }
    // Only the two start offsets are corrected for the gaps; the run itself moves as one unbroken
    // stretch.
    if (bankFormat == 0 || bankFormat == 2)
        return MoveRun(bankFormat, true, src, dst, BankRealOfs(synth, sourceOffset),
                       BankRealOfs(synth, destOffset), n);
    if (bankFormat == 17 || bankFormat == 22)
        return movePatch(n);
    return 0;
}

int BankWriteBytes(const Synth* synth, const BYTE* source, int sourceLength, BYTE* dest,
                   int destLength, unsigned sourceOffset, unsigned extraSourceOffset,
                   unsigned destPatchOffset, int destIndex, unsigned count)
{
    if (!synth || destIndex < 0)
        return 0;
    ByteSpan src(source, sourceLength);
    // Added in 64 bits, because the sum of two unsigned offsets could wrap round and pass the
    // range check.
    int64_t from = static_cast<int64_t>(sourceOffset) + extraSourceOffset;
    if (!src.Has(from, count))
        return 0;
    // Plain storage allows one block move, which is done completely or not at all, unlike the loop
    // below.
    if (synth->m_storageFormat == 0) {
        MutableByteSpan dst(dest, destLength);
        int64_t to = static_cast<int64_t>(destPatchOffset) + destIndex;
        if (!dst.Has(to, count))
            return 0;
        if (count > 0)
            std::memmove(dst.Data() + to, src.Data() + from, count);
        return 1;
    }
    int ok = 1;
    // The source bytes are plain and BankSetByte encodes each one. A byte that fails turns the
    // result to 0 but does not stop the rest.
    for (unsigned k = 0; k < count; ++k) {
        int64_t index = static_cast<int64_t>(destIndex) + k;
        // Tested before the cast, as BankSetByte takes its index as int.
        if (index > INT_MAX ||
            !BankSetByte(synth, dest, destLength, destPatchOffset, static_cast<int>(index),
                         src.At(from + k)))
            ok = 0;
    }
    return ok;
}

int GetBytesFromVoiceBytes(const Synth* synth)
{
    if (!synth)
        return 0;
    int64_t c = synth->m_paramCount;
    switch (synth->m_storageFormat) {
    case 2:
    case 17:
        // These two formats are sized from the patch stride, the others from the parameter count.
        return ClampInt(RawSizeOfStride(synth->m_patchStride));
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
    case 23:
        return ClampInt(2 * c);
    case 7:
    case 11:
    case 12:
    case 16:
    case 18:
        return ClampInt((8 * c + 6) / 7);
    case 15:
    case 22:
        return ClampInt((5 * c + 3) / 4);
    case 19:
        // The high bits stand at the end of each group, so even a started group takes all 8 bytes:
        // 8 parameters need 16 bytes here but 10 in format 18.
        return ClampInt((c + 6) / 7 * 8);
    case 20:
        return ClampInt(4 * c);
    case 21:
        return ClampInt(3 * c);
    default:
        return ClampInt(c);
    }
}

int GetBytesFromVoiceSize(const Synth* synth)
{
    if (!synth)
        return 0;
    int format = synth->m_storageFormat;
    // For these formats the stride counts logical bytes and is converted to packed size, so 140
    // gives 160; otherwise it is returned as it stands.
    if (format == 2 || format == 17 || format == 19)
        return ClampInt(RawSizeOfStride(synth->m_patchStride));
    return ClampInt(synth->m_patchStride);
}

int MemMov(BYTE* dest, int destLength, const BYTE* source, int sourceLength, int count)
{
    // Format 0 makes this a plain block move: overlapping ranges are allowed, and nothing moves
    // when count exceeds either buffer.
    return MoveRun(0, false, ByteSpan(source, sourceLength), MutableByteSpan(dest, destLength), 0,
                   0, count);
}

int MemSwap(BYTE* a, int aLength, BYTE* b, int bLength, int count)
{
    return SwapRun(0, false, MutableByteSpan(a, aLength), MutableByteSpan(b, bLength), 0, 0,
                   count);
}

int MemCmp(const DataFile* a, const DataFile* b)
{
    const Synth* sa = GetSynth(a);
    const Synth* sb = GetSynth(b);
    // Files of different instruments or data lengths are not comparable. The -1 is no ordering,
    // and a real difference of -1 looks the same.
    if (!sa || !sb || sa->m_instrumentId != sb->m_instrumentId ||
        sa->m_dataLength != sb->m_dataLength)
        return -1;
    // Quick way out for identical bodies, headers included; two empty bodies are equal without
    // touching their pointers.
    if (a->m_bodyLen == b->m_bodyLen &&
        (a->m_bodyLen == 0 || (a->m_pBody && b->m_pBody &&
                               std::memcmp(a->m_pBody, b->m_pBody, a->m_bodyLen) == 0)))
        return 0;
    ByteSpan da(a->m_pBody, a->m_bodyLen);
    ByteSpan db(b->m_pBody, b->m_bodyLen);
    // Otherwise only the parameter bytes after each file's own header decide, so files that differ
    // just in the header or behind the parameters still count as equal.
    int64_t raw = GetBytesFromVoiceBytes(sa);
    for (int64_t i = 0; i < raw; ++i) {
        int va = da.At(sa->m_headerSize + i);
        int vb = db.At(sb->m_headerSize + i);
        if (va != vb)
            return va - vb;
    }
    return 0;
}

BYTE FormatFlipBits(BYTE value)
{
    BYTE out = 0;
    for (int b = 0; b < 8; ++b) {
        // Bit b moves to bit 7 - b: 0x01 becomes 0x80 and 0x06 becomes 0x60.
        if (value & (1 << b))
            out |= static_cast<BYTE>(0x80 >> b);
    }
    return out;
}

// The functions from here on fix the storage format themselves and need no Synth; n is a logical
// byte index counted from data.
int GetByteM1(const BYTE* data, int length, int n) { return RunGet(2, data, length, n); }
int SetByteM1(BYTE* data, int length, int n, int value) { return RunSet(2, data, length, n, value); }
int GetByteAlesis78(const BYTE* data, int length, int n) { return RunGet(18, data, length, n); }
int SetByteAlesis78(BYTE* data, int length, int n, int value)
{
    return RunSet(18, data, length, n, value);
}
int GetByteEX5(const BYTE* data, int length, int n) { return RunGet(19, data, length, n); }
int SetByteEX5(BYTE* data, int length, int n, int value)
{
    return RunSet(19, data, length, n, value);
}
int GetByte45(const BYTE* data, int length, int n) { return RunGet(22, data, length, n); }
int SetByte45(BYTE* data, int length, int n, int value) { return RunSet(22, data, length, n, value); }
int GetByteHR(const BYTE* data, int length, int n) { return RunGet(7, data, length, n); }
int SetByteHR(BYTE* data, int length, int n, int value) { return RunSet(7, data, length, n, value); }
int GetByteQS(const BYTE* data, int length, int n) { return RunGet(11, data, length, n); }
int SetByteQS(BYTE* data, int length, int n, int value)
{
    return RunSet(11, data, length, n, value);
}
int GetByteMR(const BYTE* data, int length, int n) { return RunGet(15, data, length, n); }
int SetByteMR(BYTE* data, int length, int n, int value)
{
    return RunSet(15, data, length, n, value);
}
int GetByteKz(const BYTE* data, int length, int n) { return RunGet(16, data, length, n); }
int SetByteKz(BYTE* data, int length, int n, int value)
{
    return RunSet(16, data, length, n, value);
}

int GetKzBits(const BYTE* data, int length, int n)
{
    // Returns the 14-bit window without the shift that GetByteKz applies, and is meaningful only
    // from n = 9, where the stream begins.
    return KzBits(ByteSpan(data, length), n);
}
