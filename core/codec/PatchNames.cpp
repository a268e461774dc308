// Name encodings 0-34 (writer and reader), the data-file name and the patch-number formatter.
#include "core/codec/PatchNames.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/DataFile.h"
#include "core/codec/ByteSpan.h"
#include "core/codec/StorageFormats.h"

using codec::ByteSpan;
using codec::MutableByteSpan;

namespace {

// Character tables, index 0 first. Literals keep their terminating zero where the table has
// one as an entry (T176 ends in a zero; TS reads its terminator at index 65).
constexpr std::string_view kT0 = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890-";
constexpr std::string_view kT64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -";
constexpr std::string_view kT128 = " !#&-`0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kT176Chars[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "+=()*&^%$#@!~`{}[]| :;?/,.           ";
constexpr std::string_view kT176(kT176Chars, sizeof(kT176Chars));
constexpr std::string_view kTE = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!\"#$%&'*+-./:;=?";
constexpr std::string_view kT13 = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";
constexpr char kTSChars[] = " -0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!";
constexpr std::string_view kTS(kTSChars, sizeof(kTSChars));
// Several entries are spaces. IndexIn returns the first match, so a space is always written as 0,
// while the codes of the later spaces still read as a space.
constexpr std::string_view kT18 = " !&'[]*+,-./ 0123456789 :;=? ABCDEFGHIJKLMNOPQRSTUVWXYZ ||  ";
// Exactly 32 entries, one for each 5-bit code. The space at 31 doubles as the code for characters
// the table lacks.
constexpr std::string_view kV32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345 ";
constexpr std::string_view kT30 =
    " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz!#$%&()*?@";
constexpr std::string_view kT34 = "[]\"$%#<>*+-,/=?";

// The codecs index these tables with fixed limits (& 0x3F, & 31, 72, 36 to 50), so a table that
// changes its length must fail here rather than be read past its end.
static_assert(kT0.size() == 64 && kT64.size() == 64 && kT128.size() == 42);
static_assert(kT176.size() == 100 && kTE.size() == 53 && kT13.size() == 41);
static_assert(kTS.size() == 66 && kT18.size() == 60 && kV32.size() == 32);
static_assert(kT30.size() == 73 && kT34.size() == 15);

constexpr int kMaxEncoding31 = 20;
constexpr int kDataFileNameMax = 32;

// Folds ASCII letters without the locale; other values, including 128-255, pass unchanged.
int Upper(int c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Index of c among the first `entries` entries of the table, or -1.
int IndexIn(std::string_view table, int c, size_t entries = std::string_view::npos)
{
    // The default npos becomes the table's own size here. A smaller `entries` leaves out the
    // table's tail, which encodings 6 and 17 use.
    size_t limit = std::min(entries, table.size());
    for (size_t i = 0; i < limit; ++i) {
        // c is a character as 0-255, so the entry is widened as unsigned to compare on the same
        // scale.
        if (static_cast<unsigned char>(table[i]) == c)
            return static_cast<int>(i);
    }
    return -1;
}

// A table entry; values beyond the table read as a space.
char FromTable(std::string_view table, int v)
{
    return v >= 0 && static_cast<size_t>(v) < table.size() ? table[v] : ' ';
}

// The name bytes of one patch: logical bytes through the storage format, raw bytes directly.
class NameBytes {
public:
    // `writable` is null for reading, which turns the setters into no-ops. For writing it is the
    // same buffer as `bank`, so the encodings that keep some bits of a byte read what was stored
    // just before.
    NameBytes(const Synth* synth, const BYTE* bank, BYTE* writable, int length,
              unsigned patchOffset, int64_t nameOffset)
        : m_synth(synth), m_bank(bank), m_writable(writable), m_length(length),
          m_patch(patchOffset), m_name(nameOffset)
    {
    }

    // Logical byte `at` of the patch, not counted from the name offset.
    int GetAt(int64_t at) const
    {
        // BankGetByte takes an int position, so one that is negative or above INT_MAX reads as 0
        // instead of being cut to a wrong address.
        return InRange(at) ? BankGetByte(m_synth, m_bank, m_length, m_patch, static_cast<int>(at))
                           : 0;
    }
    void SetAt(int64_t at, int v)
    {
        if (InRange(at) && m_writable)
            BankSetByte(m_synth, m_writable, m_length, m_patch, static_cast<int>(at), v);
    }
    // Byte i of the name.
    int Get(int64_t i) const { return GetAt(m_name + i); }
    void Set(int64_t i, int v) { SetAt(m_name + i, v); }

    // Data byte `at` counted from the start of the patch, not through the storage format.
    int RawAt(int64_t at) const { return ByteSpan(m_bank, m_length).At(m_patch + at); }
    void SetRawAt(int64_t at, int v)
    {
        // The raw accessors add the patch offset themselves and skip the storage format, so `at`
        // is a position in the stored bytes, not a logical one.
        if (m_writable) {
            MutableByteSpan raw(m_writable, m_length);
            raw.Put(m_patch + at, v);
        }
    }
    int Raw(int64_t i) const { return RawAt(m_name + i); }
    void SetRaw(int64_t i, int v) { SetRawAt(m_name + i, v); }
    int64_t NameOffset() const { return m_name; }

private:
    static bool InRange(int64_t at) { return at >= 0 && at <= INT_MAX; }

    const Synth* m_synth;
    const BYTE* m_bank;
    BYTE* m_writable;
    int m_length;
    unsigned m_patch;
    int64_t m_name;
};

// A negative name offset counts back from the last F7 of the patch, or from its end.
int64_t ResolveNameOffset(const Synth* synth, const BYTE* bank, int length, unsigned patchOffset,
                          int nameOffset)
{
    if (nameOffset >= 0)
        return nameOffset;
    // Example: with a stride of 100, an F7 at position 99 and a name offset of -10, the name
    // starts at 89. Without an F7 it starts at 100 - 10 = 90.
    ByteSpan all(bank, length);
    int64_t stride = synth->m_patchStride;
    // The search stays within the bytes left in the buffer, as the last patch may be shorter than
    // the stride. It runs backwards so that the last F7 wins over earlier ones.
    int64_t last = std::min<int64_t>(stride, all.Length() - patchOffset) - 1;
    for (int64_t j = last; j >= 0; --j) {
        if (all.At(patchOffset + j) == 0xF7)
            return j + nameOffset;
    }
    return stride + nameOffset;
}

// Encoding 3 writes a 6-bit code per character.
int Encode3(int c)
{
    // The codes are the positions in kT0, which the reader uses: 'A' (65) gives 1, 'a' (97) gives
    // 27, '1' (49) gives 53. '0' follows '9' in that table, hence its own case. Characters without
    // a code become 0, a space.
    if (c == '-')
        return 63;
    if (c == '0')
        return 62;
    if (c >= '1' && c <= '9')
        return c + 4;
    if (c >= 'A' && c <= 'Z')
        return c - 64;
    if (c >= 'a' && c <= 'z')
        return c - 70;
    return 0;
}

// Digits take codes 0-9, letters 10-35 and the signs of kT34 36-50. Lower case is folded first, so
// it reads back as upper case.
int Encode34(int c)
{
    c = Upper(c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    int k = IndexIn(kT34, c);
    // Characters with no code are written as a value that reads back as a space.
    return k >= 0 ? 36 + k : 126;
}

// Inverse of Encode34. Codes above 50 and negative values give a space, which also keeps the index
// into kT34 between 0 and 14.
char Decode34(int v)
{
    if (v >= 0 && v <= 9)
        return static_cast<char>('0' + v);
    if (v >= 10 && v <= 35)
        return static_cast<char>('A' + v - 10);
    if (v >= 36 && v <= 50)
        return kT34[v - 36];
    return ' ';
}

// Encoding 9: two groups of 8 seven-bit characters, each packed MSB first into 7 bytes that are
// stored raw as two nibbles, high first, from twice the name offset.
void Write9(NameBytes& b, const std::string& t)
{
    // Each data byte takes two raw bytes here, so a name offset counted in data bytes is doubled.
    int64_t base = 2 * b.NameOffset();
    for (int g = 0; g < 2; ++g) {
        uint64_t bits = 0;
        // Reads 16 characters whatever the caller's n is; BankWriteString pads the text far enough
        // for that.
        for (int k = 0; k < 8; ++k)
            bits = (bits << 7) | (static_cast<unsigned char>(t[8 * g + k]) & 0x7F);
        // Eight 7-bit characters make 56 bits, that is 7 bytes. A group starting with "AB"
        // (1000001, 1000010) has 10000011 as its first byte, stored as the nibbles 8 and 3.
        for (int j = 0; j < 7; ++j) {
            int byte = static_cast<int>((bits >> (8 * (6 - j))) & 0xFF);
            b.SetRawAt(base + 14 * g + 2 * j, byte >> 4);
            b.SetRawAt(base + 14 * g + 2 * j + 1, byte & 0x0F);
        }
    }
}

// Rebuilds the 56 bits of each group and cuts them into characters again. The result has 16
// characters even when fewer are wanted; ReadName cuts it to n.
std::string Read9(const NameBytes& b)
{
    std::string out;
    int64_t base = 2 * b.NameOffset();
    for (int g = 0; g < 2; ++g) {
        uint64_t bits = 0;
        for (int j = 0; j < 7; ++j) {
            int byte = ((b.RawAt(base + 14 * g + 2 * j) & 0x0F) << 4) |
                       (b.RawAt(base + 14 * g + 2 * j + 1) & 0x0F);
            bits = (bits << 8) | static_cast<uint64_t>(byte);
        }
        for (int k = 0; k < 8; ++k)
            out += static_cast<char>((bits >> (7 * (7 - k))) & 0x7F);
    }
    return out;
}

// Encoding 20: eight 5-bit codes in logical bytes 0-5, from bit 5 of byte 0 on; the two top
// bits of byte 0 and the six low bits of byte 5 belong to something else.
constexpr uint64_t kMask40 = (uint64_t(1) << 40) - 1;

// The six logical bytes as one 48-bit number, byte 0 at the top. Writer and reader share it so
// that both see the codes in bits 45 to 6.
uint64_t Read20Bits(const NameBytes& b)
{
    uint64_t w = 0;
    for (int k = 0; k < 6; ++k)
        w = (w << 8) | static_cast<uint64_t>(b.Get(k) & 0xFF);
    return w;
}

// Takes 8 characters whatever n is. GetVSChar returns 0-31 for any character, zero padding
// included, so no code can spill into its neighbour.
void Write20(NameBytes& b, const std::string& t)
{
    uint64_t codes = 0;
    for (int k = 0; k < 8; ++k)
        codes = (codes << 5) | static_cast<uint64_t>(GetVSChar(t[k]));
    // Clears the 40 code bits alone and puts the new ones in. The first code lands in bits 5-1 of
    // byte 0, and the second starts in bit 0 of that byte.
    uint64_t w = (Read20Bits(b) & ~(kMask40 << 6)) | (codes << 6);
    for (int k = 0; k < 6; ++k)
        b.Set(k, static_cast<int>((w >> (8 * (5 - k))) & 0xFF));
}

// The & 31 keeps each index inside the 32 entries of kV32, so no bit pattern needs a check.
std::string Read20(const NameBytes& b)
{
    uint64_t codes = (Read20Bits(b) >> 6) & kMask40;
    std::string out;
    for (int k = 0; k < 8; ++k)
        out += kV32[(codes >> (5 * (7 - k))) & 31];
    return out;
}

// Encoding 27: the characters as a least-significant-first bit stream cut into 7-bit raw bytes.
void Write27(NameBytes& b, const std::string& t, int n)
{
    // Ten characters are 80 bits: 11 full 7-bit bytes and 3 bits over. An 'A' (0x41) puts its low
    // seven bits into raw byte 0 and its top bit into bit 0 of raw byte 1.
    int64_t bits = 8LL * n;
    auto streamBit = [&](int64_t j) { return (static_cast<unsigned char>(t[j / 8]) >> (j % 8)) & 1; };
    int64_t full = bits / 7;
    for (int64_t j = 0; j < full; ++j) {
        int v = 0;
        for (int k = 0; k < 7; ++k)
            v |= streamBit(7 * j + k) << k;
        b.SetRaw(j, v);
    }
    int rest = static_cast<int>(bits % 7);
    if (rest) {
        int v = 0;
        for (int k = 0; k < rest; ++k)
            v |= streamBit(7 * full + k) << k;
        // The last byte is used in part, so its upper bits are kept: with 3 bits over, the mask is
        // 0xF8.
        b.SetRaw(full, (b.Raw(full) & (0xFF << rest) & 0xFF) | v);
    }
}

// Collects the character bit by bit: bit k of character i is stream bit 8i + k, found in raw byte
// j / 7 at bit j % 7. Bit 7 is dropped at the end.
char Read27(const NameBytes& b, int64_t i)
{
    int c = 0;
    for (int k = 0; k < 8; ++k) {
        int64_t j = 8 * i + k;
        c |= ((b.Raw(j / 7) >> (j % 7)) & 1) << k;
    }
    return static_cast<char>(c & 0x7F);
}

// Encoding 31 keeps its name from logical byte 5 + 2 x (logical byte 2), zero-terminated.
int64_t Base31(const NameBytes& b)
{
    // Byte 2 is counted from the start of the patch, not from the name offset, so encoding 31
    // ignores that offset. A value of 4 puts the name at 13.
    return 5 + 2 * static_cast<int64_t>(b.GetAt(2));
}

// Counts the stored characters up to the zero, at most n and at most 20, so a name without a
// terminator ends there too.
int Length31(const NameBytes& b, int n)
{
    int64_t base = Base31(b);
    int limit = std::min(n, kMaxEncoding31);
    int i = 0;
    while (i < limit && b.GetAt(base + i) != 0)
        ++i;
    return i;
}

// Encoding 24 keeps the name at logical byte 8 of a drum object ("DRM1") and at 40 otherwise.
int64_t Base24(const NameBytes& b)
{
    // The tag is looked up at logical bytes 4-7 of the patch, so the name offset plays no part in
    // encoding 24.
    bool drum = b.GetAt(4) == 'D' && b.GetAt(5) == 'R' && b.GetAt(6) == 'M' && b.GetAt(7) == '1';
    return drum ? 8 : 40;
}

// Tells whether a zero byte ends the name. For other instruments a zero is shown as a space and
// the reading goes on.
bool StopsAtZero(const Synth* synth)
{
    return synth->m_storageFormat == 2 ||
           (synth->m_instrumentId >= 4010 && synth->m_instrumentId <= 4013);
}

// Plain reading, one character from each logical byte. `dest` must hold n + 1 characters, as the
// terminator goes to dest[n] when no zero ends the name early.
void DefaultRead(const Synth* synth, const NameBytes& b, int64_t from, char* dest, int n)
{
    bool stops = StopsAtZero(synth);
    int i = 0;
    for (; i < n; ++i) {
        int v = b.GetAt(from + i) & 0xFF;
        if (v == 0 && stops)
            break;
        // 127 and 0 both stand for a blank here; a 0 gets this far just for the instruments whose
        // names do not stop at it.
        dest[i] = (v == 127 || v == 0) ? ' ' : static_cast<char>(v);
    }
    dest[i] = 0;
}

// Expects the text as BankWriteString prepares it: at least n characters plus zero padding, since
// some encodings read a fixed 8 or 16 characters or one beyond n. Bits and bytes that an encoding
// does not own are read first and put back.
void WriteName(const Synth* synth, NameBytes& b, const std::string& t, int n, int encoding)
{
    // Goes through unsigned char so that characters above 127 stay positive for the shifts and
    // table searches below.
    auto ch = [&](int64_t i) { return static_cast<int>(static_cast<unsigned char>(t[i])); };
    switch (encoding) {
    case 3:
        for (int i = 0; i < n; ++i)
            b.SetRaw(i, Encode3(ch(i)));
        break;
    case 4:
        // The characters sit in every second logical byte; the bytes between them are left alone.
        for (int i = 0; i < n; ++i)
            b.Set(2 * i, ch(i));
        break;
    case 5:
    case 33:
        for (int i = 0; i < n; ++i)
            b.Set(i, Upper(ch(i)));
        break;
    case 6:
        for (int i = 0; i < n; ++i) {
            // The search stops before entry 63 because '-' and unknown characters get 63 anyway.
            // The two top bits of the stored byte are kept.
            int k = IndexIn(kT64, ch(i), 63);
            b.Set(i, (b.Get(i) & 0xC0) | (k >= 0 ? k : 63));
        }
        break;
    case 7:
        // Low nibble first: 'A' (0x41) is stored as 1, 4. Encodings 26 and 32 store the high
        // nibble first.
        for (int i = 0; i < n; ++i) {
            b.Set(2 * i, ch(i) & 0x0F);
            b.Set(2 * i + 1, ch(i) >> 4);
        }
        break;
    case 8:
    case 10:
    case 11:
    case 13:
    case 18: {
        std::string_view table = encoding == 8 ? kT128 : encoding == 10 ? kT176
                               : encoding == 11 ? kTE : encoding == 13 ? kT13 : kT18;
        // The tables of encodings 8 and 11 have no lower-case letters, so the text is folded
        // before the search; otherwise those letters would be lost as entry 0.
        bool upper = encoding == 8 || encoding == 11;
        for (int i = 0; i < n; ++i) {
            int k = IndexIn(table, upper ? Upper(ch(i)) : ch(i));
            b.Set(i, k >= 0 ? k : 0);
        }
        break;
    }
    case 9:
        Write9(b, t);
        break;
    case 12:
        for (int i = 0; i < n; ++i)
            b.Set(i, ch(i) | (b.Get(i) & 0x80));
        break;
    case 14:
        // The characters are seven logical bytes apart and stored less 32, so 'A' becomes 33.
        // Control characters become 0, a space, and bit 7 of the stored byte is kept.
        for (int i = 0; i < n; ++i) {
            int c = ch(i) & 0x7F;
            b.Set(7 * i, (c > 32 ? c - 32 : 0) | (b.Get(7 * i) & 0x80));
        }
        break;
    case 15:
        for (int i = 0; i < n; ++i)
            b.Set(i, ch(i) - 32);
        break;
    case 16:
        for (int i = 0; i < n; ++i)
            b.SetRaw(i, ch(i));
        break;
    case 17:
        for (int i = 0; i < n; ++i) {
            // The limit of 65 leaves the table's terminator out of the search. '!' (entry 64) is
            // stored as 0, the code of a space, and a character not in the table as 65.
            int k = IndexIn(kTS, ch(i), 65);
            b.Set(i, k == 64 ? 0 : k < 0 ? 65 : k);
        }
        break;
    case 19:
        for (int i = 0; i < n; ++i)
            b.Set(8 * i, (ch(i) & 0x80) ? 0 : ch(i));
        break;
    case 20:
        Write20(b, t);
        break;
    case 21:
        // Digits are stored as 0-9, other characters as they are. The reader tells them apart by
        // the value: 0-9 is a digit.
        for (int i = 0; i < n; ++i)
            b.Set(i, (ch(i) >= '0' && ch(i) <= '9') ? ch(i) - '0' : ch(i));
        break;
    case 22:
        // This text is not padded with spaces, so a short one meets a zero, which is stored as the
        // terminator. "AB" with n = 8 writes three bytes and leaves five as they were; a text of n
        // characters gets no terminator.
        for (int i = 0; i < n; ++i) {
            b.Set(i, ch(i));
            if (ch(i) == 0)
                break;
        }
        break;
    case 23:
        // Seven characters in each group of eight logical bytes; the eighth byte is skipped.
        // Character 7 therefore goes to byte 8.
        for (int i = 0; i < n; ++i)
            b.Set((i / 7) * 8 + i % 7, ch(i));
        break;
    case 24: {
        int64_t base = Base24(b);
        for (int i = 0; i < n; ++i)
            b.SetAt(base + i, ch(i));
        break;
    }
    case 25:
        // Two characters share one value, the first in the low byte and the second in the high
        // byte, seven bits each: "AB" gives 0x4241. With an odd n the last character is not
        // written.
        for (int i = 0; i < n / 2; ++i)
            b.Set(i, ((ch(2 * i + 1) * 256) & 0x7FFF) | (ch(2 * i) & 0x7F));
        break;
    case 26:
    case 32:
        for (int i = 0; i < n; ++i) {
            b.Set(2 * i, ch(i) >> 4);
            b.Set(2 * i + 1, ch(i) & 0x0F);
        }
        break;
    case 27:
        Write27(b, t, n);
        break;
    case 28:
        // Three bytes for each character: the constant 0x40, the two top bits and the six low
        // bits. 'A' (0x41) gives 0x40, 1, 1.
        for (int i = 0; i < n; ++i) {
            b.Set(3 * i, 0x40);
            b.Set(3 * i + 1, (ch(i) >> 6) & 0x3F);
            b.Set(3 * i + 2, ch(i) & 0x3F);
        }
        break;
    case 29:
        // Two characters in three bytes, 4 + 4 and then 2 + 6 bits after the 0x40 marker. "AB"
        // (0x41, 0x42) gives 0x44, 5, 2. With an odd n the second character of the last pair is
        // the zero padding.
        for (int i = 0; i < n; i += 2) {
            int c0 = ch(i), c1 = ch(i + 1);
            int64_t k = 3 * (i / 2);
            b.Set(k, 0x40 + (c0 >> 4));
            b.Set(k + 1, ((c0 * 4) & 0x3F) + ((c1 >> 6) & 3));
            b.Set(k + 2, c1 & 0x3F);
        }
        break;
    case 30:
        // Two 7-bit table positions over four bytes, while a pair advances by three. Positions 70
        // and 5 give 1 in the low two bits of the first byte, then 6, 0 and 20.
        for (int i = 0; i < n; i += 2) {
            int f0 = std::max(IndexIn(kT30, ch(i)), 0);
            int f1 = std::max(IndexIn(kT30, ch(i + 1)), 0);
            int64_t k = 3 * (i / 2);
            // The fourth byte is the first byte of the next pair.
            b.Set(k, (b.Get(k) & 0xFC) | (f0 >> 6));
            // The second position is split 3 + 4: its upper bits go into the third byte, its low
            // four into bits 2-5 of the fourth. The low two bits there belong to the next pair,
            // and the next pair's 0xFC mask keeps these four in turn.
            b.Set(k + 1, f0 & 0x3F);
            b.Set(k + 2, f1 >> 4);
            b.Set(k + 3, (b.Get(k + 3) & 0x03) | ((f1 * 4) & 0x3F));
        }
        break;
    case 31: {
        // The stored name's length decides how much is written, so a longer text is cut and a
        // shorter one padded with spaces. The terminator is not moved.
        int64_t base = Base31(b);
        int length = Length31(b, kMaxEncoding31);
        for (int i = 0; i < length; ++i)
            b.SetAt(base + i, ch(i));
        break;
    }
    case 34:
        // Eight characters stored in reverse, the first one in byte 7, whatever n is.
        for (int i = 0; i < 8; ++i)
            b.Set(7 - i, Encode34(ch(i)));
        break;
    default:  // 0, 1, 2 and 35-255
        for (int i = 0; i < n; ++i)
            b.Set(i, ch(i));
        break;
    }
}

// Reads into dest, which holds n + 1 characters.
void ReadName(const Synth* synth, const NameBytes& b, char* dest, int n, int encoding)
{
    // Cuts the collected text to n, since encodings 9, 20 and 34 give a fixed length and the
    // paired ones may give one character too many. A shorter text ends where it ends.
    auto fill = [&](const std::string& s) {
        int k = std::min(n, static_cast<int>(s.size()));
        std::memcpy(dest, s.data(), k);
        dest[k] = 0;
    };
    std::string out;
    switch (encoding) {
    case 3:
        for (int i = 0; i < n; ++i)
            out += FromTable(kT0, b.Raw(i));
        break;
    case 4:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(b.Get(2 * i));
        break;
    case 5:
        for (int i = 0; i < n; ++i) {
            // Values below 32 are letters counted from 64, so 1 reads as 'A'. The writer stores
            // plain upper-case characters, which read back unchanged.
            int v = b.Get(i);
            out += static_cast<char>(v < 32 ? v + 64 : v);
        }
        break;
    case 6:
        for (int i = 0; i < n; ++i)
            out += kT64[b.Get(i) & 0x3F];
        break;
    case 7:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((b.Get(2 * i + 1) << 4) | b.Get(2 * i));
        break;
    case 8:
    case 10:
    case 11:
    case 13:
    case 17:
    case 18: {
        std::string_view table = encoding == 8 ? kT128 : encoding == 10 ? kT176
                               : encoding == 11 ? kTE : encoding == 13 ? kT13
                               : encoding == 17 ? kTS : kT18;
        for (int i = 0; i < n; ++i)
            out += FromTable(table, b.Get(i));
        break;
    }
    case 9:
        out = Read9(b);
        break;
    case 12:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(b.Get(i) & 0x7F);
        break;
    case 14:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((b.Get(7 * i) & 0x7F) + 32);
        break;
    case 15:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(b.Get(i) + 32);
        break;
    case 16:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(b.Raw(i));
        break;
    case 19:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(b.Get(8 * i));
        break;
    case 20:
        out = Read20(b);
        break;
    case 21:
        for (int i = 0; i < n; ++i) {
            int v = b.Get(i);
            out += v <= 9 && v >= 0 ? static_cast<char>('0' + v) : v == 127 ? ' '
                                                                       : static_cast<char>(v);
        }
        break;
    case 22:
        for (int i = 0; i < n; ++i) {
            int v = b.Get(i);
            if (v == 0)
                break;
            out += static_cast<char>(v);
        }
        break;
    case 23:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(b.Get((i / 7) * 8 + i % 7));
        break;
    case 24:
        // DefaultRead fills and terminates `dest` itself, so this case returns instead of going on
        // to fill, which would overwrite it with the empty `out`.
        DefaultRead(synth, b, Base24(b), dest, n);
        return;
    case 25:
        for (int i = 0; i < n / 2; ++i) {
            // One value holds two characters, the first in the low byte. A half below 32, such as
            // an unused zero, is shown as a space.
            int v = b.Get(i);
            int lo = v & 0xFF, hi = (v >> 8) & 0xFF;
            out += static_cast<char>(lo < 32 ? ' ' : lo);
            out += static_cast<char>(hi < 32 ? ' ' : hi);
        }
        break;
    case 26:
    case 32:
        for (int i = 0; i < n; ++i) {
            // Encoding 32 takes just the low nibble of the second byte; encoding 26 takes the byte
            // as it is.
            int low = encoding == 26 ? b.Get(2 * i + 1) : b.Get(2 * i + 1) & 0x0F;
            out += static_cast<char>((b.Get(2 * i) << 4) | low);
        }
        break;
    case 27:
        for (int i = 0; i < n; ++i)
            out += Read27(b, i);
        break;
    case 28:
        for (int i = 0; i < n; ++i)
            out += static_cast<char>(((b.Get(3 * i + 1) * 64) + b.Get(3 * i + 2)) & 0x7F);
        break;
    case 29:
        for (int i = 0; i < n; i += 2) {
            int64_t k = 3 * (i / 2);
            // Undoes the 4 + 4 and 2 + 6 split. The marker and the neighbour's bits move above bit
            // 7 and fall away in the cast to char: 0x44, 5, 2 give 0x441 and 0x142, that is 'A'
            // and 'B'.
            int b0 = b.Get(k), b1 = b.Get(k + 1), b2 = b.Get(k + 2);
            out += static_cast<char>(b0 * 16 + ((b1 >> 2) & 0x0F));
            out += static_cast<char>(b1 * 64 + (b2 & 0x3F));
        }
        break;
    case 30:
        for (int i = 0; i < n; i += 2) {
            int64_t k = 3 * (i / 2);
            // The & 0xFF drops the bits of the first byte that belong to the pair before it,
            // leaving bits 6 and 7 of the position.
            int f0 = ((b.Get(k) * 64) & 0xFF) + b.Get(k + 1);
            int f1 = ((b.Get(k + 2) * 16) & 0xFF) + ((b.Get(k + 3) >> 2) & 0x0F);
            // The table ends at entry 72, while the packed bits can hold larger values; those read
            // as a space.
            out += f0 > 72 ? ' ' : kT30[f0];
            out += f1 > 72 ? ' ' : kT30[f1];
        }
        break;
    case 31: {
        int64_t base = Base31(b);
        int length = Length31(b, n);
        for (int i = 0; i < length; ++i)
            out += static_cast<char>(b.GetAt(base + i));
        break;
    }
    case 34:
        for (int i = 0; i < 8; ++i)
            out += Decode34(b.Get(7 - i));
        break;
    default:  // 0, 1, 2, 33 and 35-255
        DefaultRead(synth, b, b.NameOffset(), dest, n);
        return;
    }
    fill(out);
}

// The style byte's letters: 'A' plus a value.
char Letter(int v)
{
    return static_cast<char>('A' + v);
}

}  // namespace

// Prepares the text so that WriteName needs no length checks: cut to n, padded with spaces, then
// with zeros behind. The order matters, as the zeros must come after the space padding to stay
// outside the name.
void BankWriteString(const Synth* synth, BYTE* bank, int length, const char* text, int n,
                     unsigned patchOffset, int nameOffset, int encoding)
{
    if (!synth || !bank || n <= 0)
        return;
    // No encoding puts more than two characters into a data byte; characters past that land
    // outside the buffer.
    n = static_cast<int>(std::min<int64_t>(n, 2LL * std::max(length, 0) + 16));
    // A missing text writes a blank name rather than leaving the old one.
    if (!text)
        text = "";
    // strnlen looks at no more than n characters, so a text that fills its field needs no
    // terminator.
    std::string t(text, strnlen(text, static_cast<size_t>(n)));
    if (encoding != 22)
        t.resize(static_cast<size_t>(n), ' ');
    // Encoding 31 overwrites the stored name's length, which may exceed n.
    if (encoding == 31)
        t.resize(std::max<size_t>(t.size(), kMaxEncoding31), ' ');
    // Past n the text reads as zeros: the fixed-width encodings take 8 or 16 characters and
    // the paired ones look one character ahead.
    t.resize(std::max<size_t>(t.size(), static_cast<size_t>(n) + 2) + 16, 0);
    // The same buffer serves for reading and writing, which the encodings that keep neighbouring
    // bits depend on.
    NameBytes b(synth, bank, bank, length, patchOffset,
                ResolveNameOffset(synth, bank, length, patchOffset, nameOffset));
    WriteName(synth, b, t, n, encoding);
}

// Leaves an empty string in `dest` when there is no synth or n is not positive, so callers can
// show the result unchecked.
void BankDispString(const Synth* synth, const BYTE* bank, int length, char* dest, int destSize,
                    int n, unsigned patchOffset, int nameOffset, int encoding)
{
    if (!dest || destSize <= 0)
        return;
    dest[0] = 0;
    if (!synth || n <= 0)
        return;
    // One place stays free for the terminator, which ReadName puts at dest[n] at the latest.
    n = std::min(n, destSize - 1);
    NameBytes b(synth, bank, nullptr, length, patchOffset,
                ResolveNameOffset(synth, bank, length, patchOffset, nameOffset));
    ReadName(synth, b, dest, n, encoding);
}

// Reads the plain characters whatever the header's encoding is. Unlike BankDispString it does not
// resolve a negative name offset from the end of the patch; positions before the patch read as 0.
void BankDispCreateStr(const Synth* synth, const BYTE* bank, int length, unsigned patchOffset,
                       int nameOffset, char* dest, int destSize, int n)
{
    if (!dest || destSize <= 0)
        return;
    dest[0] = 0;
    if (!synth || n <= 0)
        return;
    n = std::min(n, destSize - 1);
    NameBytes b(synth, bank, nullptr, length, patchOffset, nameOffset);
    DefaultRead(synth, b, nameOffset, dest, n);
}

unsigned SinglePatchOffset(const Synth* synth)
{
    return synth != nullptr ? BankRealOfs(synth, synth->m_paramOffset) : 0;
}

// A name stored with the file comes first; without one, the name is decoded from the data by the
// synth's header. `dest` is left empty when neither can be had.
void DFGetName(char* dest, int destSize, const DataFile* file, int index, const Synth* synth)
{
    if (!dest || destSize <= 0)
        return;
    dest[0] = 0;
    if (!file)
        return;
    if (file->m_pName && file->m_nameLen) {
        // The stored name may lack a terminator, so its own length bounds the copy along with the
        // 32 characters and the room in `dest`.
        int limit = std::min({kDataFileNameMax, destSize - 1, static_cast<int>(std::min<DWORD>(
                                                                   file->m_nameLen, INT_MAX))});
        int k = 0;
        while (k < limit && file->m_pName[k])
            ++k;
        std::memcpy(dest, file->m_pName, k);
        dest[k] = 0;
        return;
    }
    if (!synth)
        synth = GetSynth(file);
    if (!synth || synth->m_nameLength == 0 || !file->m_pBody)
        return;
    ByteSpan body(file->m_pBody, file->m_bodyLen);
    // The name's position is counted from behind the file's header, so the header is cut off
    // before the patch offset is applied.
    ByteSpan data = body.From(synth->m_headerSize);
    const DWORD nameLength = synth->m_nameLength;  // a copy: the header is packed
    int n = static_cast<int>(std::min<DWORD>(nameLength, INT_MAX));
    BankDispString(synth, data.Data(), static_cast<int>(std::min<int64_t>(data.Length(), INT_MAX)),
                   dest, destSize, n, SinglePatchOffset(synth), synth->m_nameOffset, synth->m_nameEncoding);
    size_t k = std::strlen(dest);
    // Decoded names are padded with spaces to their fixed length; the padding is removed here. A
    // name stored with the file keeps its spaces.
    while (k > 0 && dest[k - 1] == ' ')
        dest[--k] = 0;
}

// Position in kV32 after folding to upper case: 'b' gives 1, '5' gives 30. Characters the table
// lacks, such as '0' or '9', give 31, the space.
int GetVSChar(char character)
{
    int k = IndexIn(kV32, Upper(static_cast<unsigned char>(character)));
    return k >= 0 ? k : 31;
}

// Formats the patch number by the header's number style and returns the length of the text in
// `dest`, without the terminator. The styles split x into banks, groups and places; most parts
// count from 1.
int MakeNumberStr(const Synth* synth, char* dest, int destSize, int index)
{
    if (!dest || destSize <= 0)
        return 0;
    dest[0] = 0;
    if (!synth)
        return 0;
    // The sum is cut to a signed 16-bit number before it is split up.
    const int x = static_cast<short>(index + synth->m_firstNumber);
    const int64_t count = synth->m_patchCount;
    const int encoding = synth->m_nameEncoding;
    // Read as signed, so style bytes 128-255 turn negative and take the default format.
    const int style = static_cast<signed char>(synth->m_numberStyle);
    int written = 0;
    auto put = [&](auto... args) { written = std::snprintf(dest, destSize, args...); };
    switch (style) {
    case 0:
        // Style 0 leaves the format to the name encoding and the patch count. Encodings 2 and 3
        // show banks of 64: x = 70 gives "B-17".
        if (encoding == 2 || encoding == 3) {
            put("%c-%d%d", x < 64 ? 'A' : 'B', (x % 64) / 8 + 1, x % 8 + 1);
        } else if (count == 100 || encoding == 1 || encoding == 5 || encoding == 9 ||
                   encoding == 14 || encoding == 22) {
            // These show the number as it is, the last branch adds 1; the width follows the patch
            // count.
            put(count <= 100 ? "%2d" : "%3d", x);
        } else {
            put(count >= 100 ? "%3d" : "%2d", x + 1);
        }
        break;
    case 1:
        // The bank letter is needed just above 64 patches. With it, x = 70 gives "B123"; without
        // it, x = 20 gives "221".
        if (count > 64)
            put("%c%d%d%d", Letter(x / 64), (x % 64) / 16 + 1, (x % 16) / 4 + 1, x % 4 + 1);
        else
            put("%d%d%d", x / 16 + 1, (x % 16) / 4 + 1, x % 4 + 1);
        break;
    case 2:
        put("%d%d", (x % 64) / 8 + 1, x % 8 + 1);
        break;
    case 3:
        put("%c%2.2d", Letter(x / 64), x % 64 + 1);
        break;
    case 4:
        put("%d%c", x / 4 + 1, Letter(x % 4));
        break;
    case 5:
        put("%2.2d-%d", x / 4 + 1, x % 4 + 1);
        break;
    case 6:
        put("%c%2.2d", Letter(x / 16), x % 16 + 1);
        break;
    case 7:
        put("%2.2d-%2.2d", x / 16 + 1, x % 16 + 1);
        break;
    case 8:
        put("%c%2.2d", Letter(x / 12), x % 12 + 1);
        break;
    case 9:
        put("%c-%d%d", Letter(x / 64), (x % 64) / 8 + 1, x % 8 + 1);
        break;
    case 10:
        // The first part counts from 0 here and the second from 1, so x = 7 gives "01-3".
        put("%2.2d-%d", x / 5, x % 5 + 1);
        break;
    case 11:
        // The letter is the group of 16 within its bank of 64: x = 100 gives 6 - 4 = 2, so
        // "2C-05".
        put("%d%c-%2.2d", x / 64 + 1, Letter(x / 16 - 4 * (x / 64)), x % 16 + 1);
        break;
    case 12:
        // The highest number decides the width: 100 patches from 0 end at 99 and take two digits,
        // from 1 they end at 100 and take three.
        put(count + synth->m_firstNumber - 1 < 100 ? "%2.2d" : "%3.3d", x);
        break;
    case 13:
        put("%d-%d%d", x / 64 + 1, (x % 64) / 8 + 1, x % 8 + 1);
        break;
    case 14:
        put("[%.2d] %d-%d", x / 16 + 1, (x % 16) / 4 + 1, x % 4 + 1);
        break;
    case 15:
        put("[%.2d] %c-%d", x / 32 + 1, Letter((x % 32) / 8), x % 8 + 1);
        break;
    case 16:
        put("%c%.2d", Letter(x / 16), x % 16 + 1);
        break;
    case 17:
    case 18:
        // Both styles share the split and differ in the letter before the last digit: x = 70 gives
        // "B02-D3" in style 17 and "B02-A3" in style 18.
        put("%c%.2d-%c%d", Letter(x / 64), (x % 64) / 4 + 1, style == 17 ? 'D' : 'A', x % 4 + 1);
        break;
    case 19:
        put("%.2d.%.2d", x / 16 + 1, x % 16 + 1);
        break;
    case 20:
        put("%.1d:%.1d:%.1d", x / 64 + 1, (x % 64) / 8 + 1, x % 8 + 1);
        break;
    case 21:
        // The decimal digits one by one, not grouped: x = 1234 gives "1:2:3:4".
        put("%.1d:%.1d:%.1d:%.1d", x / 1000, (x % 1000) / 100, (x % 100) / 10, x % 10);
        break;
    case 22:
        // Nested groups of 512, 64 and 8: x = 600 gives "2:2:4:1".
        put("%.1d:%.1d:%.1d:%.1d", x / 512 + 1, (x % 512) / 64 + 1, (x % 64) / 8 + 1, x % 8 + 1);
        break;
    case 23:
        put("%.1d:%.1d:%.1d", x / 40 + 1, (x % 40) / 8 + 1, x % 8 + 1);
        break;
    case 24:
        put("%.1d-%.2d", x / 100, x % 100);
        break;
    case 25:
        put("%c:%.1d:%.1d", Letter(x / 64), (x % 64) / 8 + 1, x % 8 + 1);
        break;
    default:  // 26-127 and negative styles
        put(count >= 100 ? "%3d" : "%2d", x + 1);
        break;
    }
    if (written < 0)
        return 0;
    // snprintf returns the length the full text would have had, so the result is cut to what fits
    // in `dest`.
    return std::min(written, destSize - 1);
}
