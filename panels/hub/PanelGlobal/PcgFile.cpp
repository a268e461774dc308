/*
 * Turns the bytes of a PCG file into patches in the caller's banks, and those banks back into such
 * bytes. Reading has two passes: Check walks the nested chunks and collects their positions in a
 * Plan, then ReadBank and ReadGlobal copy the data, banks before globals. The Plan points into the
 * caller's bytes and owns none of them, so they must stay in place until Read returns. Writing
 * appends chunks to one vector and fills in each size and checksum once the contents are there.
 * DriverOf links the two directions: the reader maps a chunk's index to a driver with it, and
 * IndexOf inverts it by trial for the writer.
 */
#include "panels/hub/PanelGlobal/PcgFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "panels/hub/PanelGlobal/BankBytes.h"

namespace nautilus::pcg {

namespace {

// 16 bytes of file identification followed by the 12-byte header of the PCG1 chunk, whose size
// field is therefore at 20.
constexpr size_t kFileHeader = 28;
constexpr size_t kChunkHeader = 12;  // identifier, size, format, flag, 0
// The 12-byte chunk header plus three 32-bit numbers: item count, item size and bank index.
constexpr size_t kBankHeader = 24;
constexpr int kHD1ItemSize = 3700;

// The top byte is made unsigned before the shift, because shifting a byte of 128 or more by 24
// would overflow a signed int.
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
unsigned Get16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
bool Is(const unsigned char* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}
// Overwrites four bytes that are already in the vector; used for sizes known only after the
// contents have been appended.
void PutAt32(std::vector<unsigned char>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}
void PutId(std::vector<unsigned char>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The byte sum modulo 256: bytes 200 and 100 add up to 300 and give 44.
unsigned char Sum(const unsigned char* p, size_t n)
{
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += p[i];
    return static_cast<unsigned char>(sum);
}

// One bank chunk of the file, checked to lie inside it.
struct BankChunk {
    int type;
    // Four characters and a terminating zero, which comes from the zeroed BankChunk in WalkInner.
    char id[5];
    unsigned format;
    unsigned char checksum;
    uint32_t count;
    uint32_t itemSize;
    // The bank's number as the file counts it, not a driver id; DriverOf translates it.
    uint32_t index;
    const unsigned char* counted;  // the count and what follows (checksummed)
    const unsigned char* items;
};

struct GlobalChunk {
    unsigned format;
    const unsigned char* data;
    size_t size;
};

// The checked file: its bank chunks and global chunk in file order.
struct Plan {
    std::vector<BankChunk> banks;
    std::vector<GlobalChunk> globals;
};

// The type of an inner bank chunk inside a top-level chunk, or -1 when it is not that kind's.
int InnerType(const unsigned char* outer, const unsigned char* inner)
{
    // Both program identifiers give type 0. ReadBank tells them apart later by the identifier kept
    // in the BankChunk.
    if (Is(outer, "PRG1") && (Is(inner, "PBK1") || Is(inner, "MBK1")))
        return 0;
    if (Is(outer, "CMB1") && Is(inner, "CBK1"))
        return 1;
    if (Is(outer, "DKT1") && Is(inner, "DBK1"))
        return 2;
    if (Is(outer, "WSQ1") && Is(inner, "WBK1"))
        return 3;
    if (Is(outer, "STL1") && Is(inner, "SBK1"))
        return 5;
    if (Is(outer, "ARP1") && Is(inner, "ABK1"))
        return 6;
    return -1;
}

// A chunk's bounds: identifier, size s, then s + 4 bytes; false when it does not fit.
bool ChunkAt(const unsigned char* p, size_t left, size_t* whole)
{
    // The size field may be read only once a whole header is known to be there.
    if (left < kChunkHeader)
        return false;
    // Added in 64 bits, since a size of 0xFFFFFFFF plus 12 would wrap to 11 in 32 bits and pass
    // the test. The result is at least 12, so the loops that step by it move forward on each turn.
    const uint64_t size = uint64_t(Get32(p + 4)) + kChunkHeader;
    if (size > left)
        return false;
    *whole = static_cast<size_t>(size);
    return true;
}

// Walks the inner chunks of a top-level (or set-list) chunk; false on a bad descriptor.
bool WalkInner(const unsigned char* outer, const unsigned char* p, size_t size, Plan& plan)
{
    size_t at = kChunkHeader;
    while (at < size) {
        size_t whole = 0;
        // The limit is what is left of the parent, so an inner chunk cannot reach into the
        // parent's neighbour.
        if (!ChunkAt(p + at, size - at, &whole))
            return false;
        const unsigned char* inner = p + at;
        // Set lists lie one level deeper than the other banks: SLS1 holds STL1, which holds SBK1.
        // The inner call has STL1 as its outer chunk, so the recursion stops after one step.
        if (Is(outer, "SLS1") && Is(inner, "STL1")) {
            if (!WalkInner(inner, inner, whole, plan))
                return false;
        } else if (const int type = InnerType(outer, inner); type >= 0) {
            // A shorter chunk would make whole - kBankHeader wrap to a huge number in the test
            // below, and the three numbers would be read past its end.
            if (whole < kBankHeader)
                return false;
            BankChunk bank = {};
            bank.type = type;
            std::memcpy(bank.id, inner, 4);
            bank.format = Get16(inner + 8);
            bank.checksum = inner[11];
            bank.count = Get32(inner + 12);
            bank.itemSize = Get32(inner + 16);
            bank.index = Get32(inner + 20);
            // The items must lie inside the chunk before anything is read from them.
            if (uint64_t(bank.count) * bank.itemSize > whole - kBankHeader)
                return false;
            bank.counted = inner + 12;
            bank.items = inner + kBankHeader;
            plan.banks.push_back(bank);
        }
        // An inner chunk of another kind is stepped over without an error, whereas Check refuses
        // an unknown top-level chunk.
        at += whole;
    }
    return true;
}

// Returns 0 or an error number for ErrorText. Each size test comes before the bytes it covers are
// read, so a file cut short at any point is refused with the number of the step it failed.
int Check(const unsigned char* bytes, size_t size, Plan& plan)
{
    if (size < 4 || !Is(bytes, "KORG"))
        return 1;
    if (size < 5 || bytes[4] != 0xDD)
        return 2;
    if (size < 7 || bytes[6] != 2)
        return 3;
    if (size < 20 || !Is(bytes + 16, "PCG1"))
        return 4;
    // The declared size is compared with what follows the header, by subtraction, so no sum can
    // overflow. Bytes after the declared end are ignored.
    if (size < kFileHeader || Get32(bytes + 20) > size - kFileHeader)
        return 6;
    const size_t end = kFileHeader + Get32(bytes + 20);
    size_t at = kFileHeader;
    while (at < end) {
        size_t whole = 0;
        if (!ChunkAt(bytes + at, end - at, &whole))
            return 6;
        const unsigned char* chunk = bytes + at;
        if (Is(chunk, "GLB1")) {
            plan.globals.push_back({Get16(chunk + 8), chunk + kChunkHeader, whole - kChunkHeader});
        } else if (Is(chunk, "SLS1") || Is(chunk, "PRG1") || Is(chunk, "CMB1") || Is(chunk, "DKT1") ||
                   Is(chunk, "WSQ1") || Is(chunk, "ARP1")) {
            if (!WalkInner(chunk, chunk, whole, plan))
                return 6;
        } else if (!Is(chunk, "DIV1") && !Is(chunk, "INI1") && !Is(chunk, "INI2") && !Is(chunk, "DPI1")) {
            // DIV1, INI1, INI2 and DPI1 are passed over unread; any other unknown identifier
            // refuses the whole file.
            return 6;
        }
        at += whole;
    }
    return 0;
}

// A set bit means undefined. Patch 10 is bit 2 of byte 1, so defining it clears mask 4 there.
// Returns false, changing nothing, when the bank has no bit map or the map is too short.
bool PatchDefinedBit(DataFile* file, int patch, bool defined)
{
    if (!file->m_pBdef || static_cast<DWORD>(patch / 8) >= file->m_bdefLen)
        return false;
    const BYTE bit = static_cast<BYTE>(1 << (patch % 8));
    file->m_pBdef[patch / 8] = static_cast<BYTE>(defined ? file->m_pBdef[patch / 8] & ~bit
                                                         : file->m_pBdef[patch / 8] | bit);
    return true;
}

void MarkAllUndefined(DataFile* file)
{
    for (DWORD p = 0; p < file->m_pShdr->m_patchCount; ++p)
        PatchDefinedBit(file, static_cast<int>(p), false);
}

using Convert = std::vector<unsigned char> (*)(const unsigned char*, size_t);

// Items from `first` on into the bank; returns the next item not taken.
uint32_t FillBank(DataFile* file, int driver, const BankChunk& c, uint32_t first, Convert convert,
                  Banks& banks)
{
    const Synth* s = file->m_pShdr;
    const uint32_t patches = s->m_patchCount;
    // `first` must not exceed the item count, or the unsigned subtraction would wrap. With 1,300
    // items and a bank of 1,024 patches, a start at 0 takes 1,024 and returns 1,024, the start for
    // a following bank.
    const uint32_t taken = std::min(c.count - first, patches);
    for (uint32_t i = 0; i < taken; ++i) {
        const unsigned char* item = c.items + size_t(first + i) * c.itemSize;
        const PatchSpan span = PatchData(file, static_cast<int>(i));
        if (convert) {
            const std::vector<unsigned char> grown = convert(item, c.itemSize);
            // The length is limited to the bank's patch size, so a longer item is cut instead of
            // running into the next patch.
            WriteRaw(span, grown.data(), std::min<size_t>(grown.size(), s->m_paramCount));
        } else {
            WriteRaw(span, item, std::min<size_t>(c.itemSize, s->m_paramCount));
        }
        // Done before PatchRead, so the receiver of that call finds the patch already marked as
        // defined.
        PatchDefinedBit(file, static_cast<int>(i), true);
        banks.PatchRead(driver, static_cast<int>(i));
    }
    if (taken > 0 && file->m_pXtra)
        file->m_pXtra->m_notDefined = 0;
    return first + taken;
}

void ReadBank(const BankChunk& c, Banks& banks)
{
    // The sum covers the count, item size and index (12 bytes) and the items. A mismatch skips
    // this one bank with a monitor message; the other banks are still read.
    if (Sum(c.counted, size_t(c.count) * c.itemSize + 12) != c.checksum) {
        banks.Monitor("PCG Import error! Csum calculation error.");
        return;
    }
    const int driver = DriverOf(c.type, c.index);
    DataFile* file = banks.File(driver);
    if (!file || !file->m_pShdr)
        return;
    Convert convert = nullptr;
    const char* refused = nullptr;
    switch (c.type) {
    case 0:
        // The data type is stored with the bank because Write later picks the chunk identifier and
        // the item size by it.
        std::snprintf(file->m_pShdr->m_dataType, sizeof file->m_pShdr->m_dataType, "%s",
                      Is(reinterpret_cast<const unsigned char*>(c.id), "MBK1") ? "EXi" : "HD-1");
        // `refused` does not stop the reading. The bank is filled as usual, and then the user is
        // told and the patches are marked undefined.
        if (c.format <= 5)
            refused = Is(reinterpret_cast<const unsigned char*>(c.id), "MBK1")
                          ? "EXi Programs must be in format 6 or higher.\nPlease resave the PCG file on the Nautilus"
                          : "HD-1 Programs must be format 6 or higher.\nPlease resave the PCG file on the Nautilus";
        break;
    case 1:
        if (c.format != 4)
            refused = "Combinations must be in format 4 or higher.\nPlease resave the PCG file on the Nautilus";
        break;
    case 2:
        if (c.format == 2)
            convert = UpdateDrums;
        else if (c.format != 3)
            refused = "Drumkits must be in format 2 or higher.\nPlease resave the PCG file on the Nautilus";
        break;
    case 3:
        if (c.format == 0)
            convert = UpdateWavesequence;
        break;
    default:
        break;
    }
    const uint32_t next = FillBank(file, driver, c, 0, convert, banks);
    // An arpeggio chunk can hold more patterns than driver 10001 has room for; the rest continue
    // in 10002, starting at the first item not taken.
    if (c.type == 6 && driver == 10001 && next < c.count)
        if (DataFile* more = banks.File(10002); more && more->m_pShdr)
            FillBank(more, 10002, c, next, nullptr, banks);
    // Must come after FillBank, which marks each patch it writes as defined and would undo this.
    if (refused) {
        banks.Notice(refused);
        MarkAllUndefined(file);
    }
}

// A global chunk goes into patch 0 of the global editor's own file. Format 0 is passed over, and
// the copy is limited to the smaller of chunk and patch.
void ReadGlobal(const GlobalChunk& g, Banks& banks)
{
    DataFile* own = banks.Global();
    if (g.format == 0 || !own || !own->m_pShdr)
        return;
    WriteRaw(PatchData(own, 0), g.data, std::min<size_t>(own->m_pShdr->m_paramCount, g.size));
    if (own->m_pXtra)
        own->m_pXtra->m_notDefined = 0;
}

// ---- writing ------------------------------------------------------------------------------

size_t ItemSize(const DataFile* file)
{
    // HD-1 programs are written with a fixed item size; other banks use their own patch size.
    return std::strcmp(file->m_pShdr->m_dataType, "HD-1") == 0 ? kHD1ItemSize : file->m_pShdr->m_paramCount;
}

// The bank index that DriverOf maps back to the driver.
uint32_t IndexOf(int type, int driver)
{
    // The low indexes are tried first. DriverOf answers an unknown index with the first bank of
    // the type, so index 0 is found for that bank before any other index that falls back to it.
    for (uint32_t index : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 0x8000u})
        if (DriverOf(type, index) == driver)
            return index;
    // 34 covers the longest user range, that of the programs: driver 10435 is found at 0x20000 +
    // 14.
    for (uint32_t n = 0; n < 34; ++n)
        if (DriverOf(type, 0x20000 + n) == driver)
            return 0x20000 + n;
    return 0;
}

// `files` must not be empty, and its banks must share one item size, as the first bank's is used
// for all of them. Their patches are joined into one chunk.
void WriteBankChunk(std::vector<unsigned char>& out, const char* id, unsigned format, uint32_t index,
                    const std::vector<const DataFile*>& files)
{
    const size_t itemSize = ItemSize(files[0]);
    uint32_t count = 0;
    for (const DataFile* f : files)
        count += f->m_pShdr->m_patchCount;
    const size_t start = out.size();
    PutId(out, id);
    // The size counts the three numbers after the 12-byte header as well as the items, hence the
    // 12.
    Put32(out, static_cast<uint32_t>(size_t(count) * itemSize + 12));
    out.insert(out.end(), {uint8_t(format >> 8), uint8_t(format), 0, 0});
    Put32(out, count);
    Put32(out, static_cast<uint32_t>(itemSize));
    Put32(out, index);
    for (const DataFile* f : files)
        for (DWORD p = 0; p < f->m_pShdr->m_patchCount; ++p) {
            const size_t at = out.size();
            out.resize(at + itemSize);
            ReadRaw(PatchData(f, static_cast<int>(p)), 0, out.data() + at, itemSize);
        }
    // Byte 11 of the header was written as 0 and is filled in now. The range is the one ReadBank
    // sums.
    out[start + 11] = Sum(out.data() + start + 12, out.size() - start - 12);
}

// A top-level chunk around what `body` writes.
template <typename Body>
void WriteOuter(std::vector<unsigned char>& out, const char* id, unsigned format, Body body)
{
    // A position is kept and not a pointer, because appending may move the vector's storage.
    const size_t start = out.size();
    PutId(out, id);
    Put32(out, 0);
    out.insert(out.end(), {uint8_t(format >> 8), uint8_t(format), 4, 0});
    body();
    // The size leaves out the chunk's own header. Nested calls work because an inner chunk is
    // complete before the outer size is taken.
    PutAt32(out, start + 4, static_cast<uint32_t>(out.size() - start - kChunkHeader));
}

// One row of Write's table. `type` is the number DriverOf understands, and the order of `drivers`
// is the order of the banks in the file.
struct Kind {
    const char* outer;
    const char* inner;
    unsigned format;
    int type;
    std::vector<int> drivers;
};

// Both ends are included: Span(9888, 9901) gives 14 ids.
std::vector<int> Span(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

const char* ErrorText(int error)
{
    static const char* const kTexts[] = {"Invalid PCG header",
                                          "Not a Nautilus PCG file",
                                          "Can only import Nautilus PCG files",
                                          "Nautilus PCG1 not found",
                                          "Memory allocation failure",
                                          "Invalid block descriptor encountered"};
    // Error numbers start at 1 and the texts at 0. Any other number, 0 included, gives an empty
    // text.
    return error >= 1 && error <= 6 ? kTexts[error - 1] : "";
}

int DriverOf(int type, unsigned index)
{
    // Wraps to a large number for an index below 0x20000, so it is used only together with isUser.
    const unsigned user = index - 0x20000;
    const bool isUser = index >= 0x20000;
    switch (type) {
    // Programs need four ranges: 0 to 4 give 9903 to 9907, 0x8000 gives 9908, user 0 to 13 give
    // 9909 to 9922, and user 14 to 33 give 10435 to 10454. So 0x20000 + 20 becomes 10441. Other
    // indexes fall back to 9903.
    case 0:
        if (index <= 4)
            return 9903 + static_cast<int>(index);
        if (index == 0x8000)
            return 9908;
        if (isUser && user <= 13)
            return 9909 + static_cast<int>(user);
        if (isUser && user <= 33)
            return 10435 + static_cast<int>(user - 14);
        return 9903;
    case 1:
        if (index <= 6)
            return 9888 + static_cast<int>(index);
        if (isUser && user <= 6)
            return 9895 + static_cast<int>(user);
        return 9888;
    case 2:
        if (isUser && user <= 13)
            return 9938 + static_cast<int>(user);
        return 9937;
    case 3:
        if (isUser && user <= 13)
            return 9954 + static_cast<int>(user);
        if (isUser && user <= 18)
            return 10455 + static_cast<int>(user - 14);
        return 9953;
    case 5:
        return 9886;
    // 10002 is not a result here; ReadBank fills it with what 10001 cannot hold.
    case 6:
        return index == 1 ? 10003 : 10001;
    default:
        return 0;
    }
}

namespace {

// 16-byte sample identifier of an entry that had none.
constexpr unsigned char kDefaultUUID[16] = {'K', 'O', 'R', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'S', 0, 0};
constexpr size_t kOldEntry = 18;
// The old entry plus the 16 bytes of the inserted identifier.
constexpr size_t kNewEntry = 34;

// Grows each 18-byte entry to 34: byte 0, the identifier at 1 to 16, old byte 1 at 17, old
// bytes 2 to 17 at 18 to 33.
void GrowEntry(const unsigned char* old, unsigned char* grown)
{
    grown[0] = old[0];
    std::memcpy(grown + 1, kDefaultUUID, sizeof kDefaultUUID);
    grown[17] = old[1];
    std::memcpy(grown + 18, old + 2, 16);
}

std::vector<unsigned char> Grow(const unsigned char* old, size_t size, size_t head, int groups,
                                int entries, size_t tail)
{
    // The layout is a head, then groups of entries with a tail after each group. For a drum kit
    // that is 24 + 128 * (8 * 18 + 28) = 22,040 bytes, which grow to 24 + 128 * (8 * 34 + 28) =
    // 38,424.
    const size_t oldSize = head + size_t(groups) * (entries * kOldEntry + tail);
    std::vector<unsigned char> source(old, old + std::min(size, oldSize));
    // A short item is filled up with zeros and a long one was cut above, so the loops can walk the
    // fixed layout without further tests.
    source.resize(oldSize, 0);
    std::vector<unsigned char> grown(head + size_t(groups) * (entries * kNewEntry + tail));
    std::memcpy(grown.data(), source.data(), head);
    const unsigned char* in = source.data() + head;
    unsigned char* out = grown.data() + head;
    for (int g = 0; g < groups; ++g) {
        for (int e = 0; e < entries; ++e, in += kOldEntry, out += kNewEntry)
            GrowEntry(in, out);
        std::memcpy(out, in, tail);
        in += tail;
        out += tail;
    }
    return grown;
}

}  // namespace

std::vector<unsigned char> UpdateDrums(const unsigned char* kit, size_t size)
{
    return Grow(kit, size, 24, 128, 8, 28);
}

// One group of 64 entries without a tail: 40 + 64 * 18 = 1,192 bytes grow to 40 + 64 * 34 = 2,216.
std::vector<unsigned char> UpdateWavesequence(const unsigned char* sequence, size_t size)
{
    return Grow(sequence, size, 40, 1, 64, 0);
}

int Read(const unsigned char* bytes, size_t size, Banks& banks)
{
    Plan plan;
    if (const int error = Check(bytes, size, plan); error != 0)
        return error;
    // Banks are taken in file order, so of two chunks for one driver the later one overwrites the
    // earlier.
    for (const BankChunk& bank : plan.banks)
        ReadBank(bank, banks);
    for (const GlobalChunk& global : plan.globals)
        ReadGlobal(global, banks);
    return 0;
}

std::vector<unsigned char> Write(Banks& banks)
{
    std::vector<unsigned char> out;
    PutId(out, "KORG");
    out.insert(out.end(), {0xDD, 0x00, 0x02, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0});
    PutId(out, "PCG1");
    // A placeholder for the size at byte 20, which the end of this function fills in.
    Put32(out, 0);
    out.insert(out.end(), {0x00, 0x00, 0x04, 0x00});
    auto present = [&](int driver) -> const DataFile* {
        const DataFile* f = banks.File(driver);
        return f && f->m_pShdr ? f : nullptr;
    };
    if (const DataFile* setList = present(9886))
        WriteOuter(out, "SLS1", 0, [&] {
            WriteOuter(out, "STL1", 0, [&] { WriteBankChunk(out, "SBK1", 0, 0, {setList}); });
        });
    // The formats written here are ones ReadBank accepts without converting or refusing, so a
    // written file reads straight back.
    const Kind kinds[] = {
        {"PRG1", "PBK1", 6, 0, Join(Span(9903, 9922), Span(10435, 10454))},
        {"CMB1", "CBK1", 4, 1, Span(9888, 9901)},
        {"DKT1", "DBK1", 3, 2, Span(9937, 9951)},
        {"WSQ1", "WBK1", 1, 3, Join(Span(9953, 9967), Span(10455, 10459))},
    };
    for (const Kind& kind : kinds)
        WriteOuter(out, kind.outer, kind.format, [&] {
            for (int driver : kind.drivers)
                if (const DataFile* f = present(driver)) {
                    // A program bank's identifier depends on its data type, not on its driver; any
                    // type but "EXi" is written as PBK1.
                    const bool exi = kind.type == 0 && std::strcmp(f->m_pShdr->m_dataType, "EXi") == 0;
                    WriteBankChunk(out, exi ? "MBK1" : kind.inner, kind.format, IndexOf(kind.type, driver), {f});
                }
        });
    WriteOuter(out, "ARP1", 1, [&] {
        // Patterns 0 to 2,047 are one chunk, as the device holds them.
        if (const DataFile* first = present(10001)) {
            std::vector<const DataFile*> both = {first};
            if (const DataFile* second = present(10002))
                both.push_back(second);
            WriteBankChunk(out, "ABK1", 1, 0, both);
        }
        if (const DataFile* user = present(10003))
            WriteBankChunk(out, "ABK1", 1, 1, {user});
    });
    if (const DataFile* own = banks.Global(); own && own->m_pShdr) {
        const size_t start = out.size();
        const size_t size = own->m_pShdr->m_paramCount;
        PutId(out, "GLB1");
        Put32(out, static_cast<uint32_t>(size));
        // Format 2; ReadGlobal ignores a global chunk of format 0.
        out.insert(out.end(), {0, 2, 0, 0});
        out.resize(start + kChunkHeader + size);
        ReadRaw(PatchData(own, 0), 0, out.data() + start + kChunkHeader, size);
        out[start + 11] = Sum(out.data() + start + kChunkHeader, size);
    }
    // Counts what follows the 28-byte header, the number Check compares with the file's length.
    PutAt32(out, 20, static_cast<uint32_t>(out.size() - kFileHeader));
    return out;
}

}  // namespace nautilus::pcg
