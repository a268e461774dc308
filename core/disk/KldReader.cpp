// Editor-definition files: reading the records of each chunk, their byte-order fix-ups, and the
// doubling of coordinates along the gadget list.
#include "core/disk/KldReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/Memory.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffInternal.h"
#include "core/disk/NeighbourServices.h"

namespace {

// Reads editor-definition forms into EdExtras and turns their fields to host byte order. ReadForm
// walks the chunks, ReadRecords splits each known one into numbered records, and every non-empty
// record is flipped before TakeRecord notes its place. DoubleCoordinates runs last, because it
// follows reference numbers that must already be in host order. The memory belongs either to the
// single records or to the kept chunks, as m_recordsOwned tells, and FreeEdExtras releases it
// accordingly. EdVars, at the end, is a separate integer store that starts with a few held pairs
// and moves to a full table on demand.
constexpr DWORD kKindIds[kKldKinds] = {
    MakeId("WNDO"), MakeId("GADG"), MakeId("EDIT"), MakeId("BORD"), MakeId("ITXT"),
    MakeId("IMAG"), MakeId("XTRA"), MakeId("BDAT"), MakeId("IDAT"), MakeId("BMAP"),
    MakeId("EDAT"), MakeId("MACR"), MakeId("STRG"),
};

// The five types are read in the same way; the type serves only as a check.
constexpr DWORD kFormTypes[] = {MakeId("KLD1"), MakeId("KLD2"), MakeId("KLD3"), MakeId("KLD4"),
                                MakeId("KLDR")};

// Slot 0 of the record list is a placeholder, so the size test in ReadRecords lets record numbers
// run from 1 to 32767.
constexpr int kMaxRecords = 32767;
constexpr int kCommonSize = 138;
// Twenty blocks of 138 bytes fill offsets 0 to 2759 of a graph record; its other fields lie after
// them.
constexpr int kGraphBlocks = 20;
constexpr int kImageSize = 36;
constexpr int kExtraSize = 26;
constexpr int kBitmapNameSize = 32;

// A field that does not fit completely in the record is left alone: with length 10, offset 8 is
// swapped and offset 9 is not. This lets the fix-ups list fixed offsets without testing for short
// records.
void Swap16(BYTE* p, int length, int at)
{
    if (at >= 0 && at + 2 <= length)
        std::swap(p[at], p[at + 1]);
}

void Swap32(BYTE* p, int length, int at)
{
    if (at >= 0 && at + 4 <= length) {
        std::swap(p[at], p[at + 3]);
        std::swap(p[at + 1], p[at + 2]);
    }
}

// Both ends are included, so 140 to 167 clears 28 bytes.
void Zero(BYTE* p, int length, int from, int to)
{
    for (int i = from; i <= to && i < length; ++i)
        p[i] = 0;
}

int Get16(const BYTE* p, int length, int at)
{
    if (at + 2 > length)
        return 0;
    short v;
    std::memcpy(&v, p + at, 2);
    return v;
}

// A field beyond the record reads as 0, which DoubleCoordinates takes as no reference. The copy
// through memcpy allows offsets that are not aligned.
DWORD Get32(const BYTE* p, int length, int at)
{
    if (at + 4 > length)
        return 0;
    DWORD v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// Doubling the unsigned bits also works for negative coordinates: -5 is stored as 65531, doubles
// to 131062 and is cut to 65526, which is -10.
void Double16(BYTE* p, int length, int at)
{
    if (at + 2 > length)
        return;
    WORD v;
    std::memcpy(&v, p + at, 2);
    v = static_cast<WORD>(v * 2);
    std::memcpy(p + at, &v, 2);
}

// The position in kKindIds is the kind number used throughout, so the table must keep the order of
// the kKld kind constants.
int KindOf(DWORD id)
{
    for (int k = 0; k < kKldKinds; ++k) {
        if (kKindIds[k] == id)
            return k;
    }
    return -1;
}

void FlipEdit(BYTE* record, int length)
{
    if (length < 1)
        return;
    // The control type is a single byte, so it can be read before anything is swapped.
    int kind = record[0];
    if (kind == 6) {
        // The values written here are already in host order. They lie between the twenty common
        // blocks and the fields of FlipGraph, so neither step swaps them back.
        FixCommonGraph(record, length);
        for (int b = 0; b < kGraphBlocks; ++b) {
            int at = b * kCommonSize;
            // A short record ends in a partial block: 200 bytes give one block of 138 and one of
            // 62.
            if (at < length)
                FlipCommon(record + at, std::min(kCommonSize, length - at));
        }
        FlipGraph(record, length);
        return;
    }
    FlipCommon(record, length);
    switch (kind) {
    case 0: FlipNumeric(record, length); break;
    case 1: FlipToggle(record, length); break;
    case 2: FlipLevel(record, length); break;
    case 3: FlipSlider(record, length); break;
    case 4: FlipCharStr(record, length); break;
    case 5: FlipString(record, length); break;
    default: break;
    }
}

// Swapping twice restores the file order, so a record must pass through here exactly once. Kinds
// without a case keep their bytes as read.
void FlipRecord(int kind, BYTE* record, int length)
{
    switch (kind) {
    case kKldWindow: FlipWndo(record, length); break;
    case kKldGadget: FlipGadget(record, length); break;
    case kKldEdit: FlipEdit(record, length); break;
    case kKldBorder: FlipBorder(record, length); break;
    case kKldText: FlipIntuiText(record, length); break;
    case kKldImage:
        // Only complete images are flipped. A record of 80 bytes holds two, matching the count
        // that TakeRecord derives, and its last 8 bytes stay as they are.
        for (int at = 0; at + kImageSize <= length; at += kImageSize)
            FlipImage(record + at, kImageSize);
        break;
    case kKldExtra:
        for (int at = 0; at + kExtraSize <= length; at += kExtraSize)
            FlipXtra(record + at, kExtraSize);
        break;
    case kKldBorderData:
    case kKldImageData:
        for (int at = 0; at + 2 <= length; at += 2)
            Swap16(record, length, at);
        break;
    default: break;
    }
}

// Where the record of each kind goes in the extras.
void TakeRecord(EdExtras* x, int kind, BYTE* record, int length)
{
    // The pointers are borrowed from the record or chunk that holds the bytes and must not be
    // freed through these fields. A later record of the same kind replaces an earlier one, so the
    // gadget head is the last gadget record.
    switch (kind) {
    case kKldGadget: x->m_pGadgetHead = record; break;
    case kKldWindow:
        x->m_pWindow = record;
        x->m_windowLength = length;
        break;
    case kKldImage:
        x->m_pImages = record;
        x->m_imagesLength = length;
        x->m_imageCount = length / kImageSize;
        break;
    case kKldExtra:
        x->m_pExtras = record;
        x->m_extrasLength = length;
        x->m_extraCount = length / kExtraSize;
        break;
    case kKldBitmap:
        // Each 32-byte entry names one bitmap.
        x->m_bitmapCount = length / kBitmapNameSize;
        for (int i = 0; i < x->m_bitmapCount; ++i) {
            const char* name = reinterpret_cast<const char*>(record + i * kBitmapNameSize);
            // A name may fill all 32 bytes without a terminator, so its length is bounded here.
            std::string text(name, strnlen(name, kBitmapNameSize));
            x->m_bitmapNames.Add(text.c_str());
        }
        break;
    default: break;
    }
}

// Shows each warning once per file: a damaged file may hold thousands of them.
struct Warnings {
    bool zeroRecord = false;
    bool unknownChunk = false;
};

// The records of one chunk, read in place from its kept buffer (chunk) or from the file.
int ReadRecords(HANDLE in, EdExtras* x, int kind, BYTE* chunk, DWORD length, Warnings& warn)
{
    DWORD count;
    if (chunk) {
        if (length < 4)
            return kDiskReadError;
        count = GetBE32(chunk);
    } else if (length < 4 || ReadBE32(in, &count) != 0) {
        return kDiskReadError;
    }
    // The start is one below the first record's number, so that references can count from 1: with
    // slots 0 to 4 in use the start is 4, and reference 1 means record 5. A second chunk of the
    // same kind replaces both start and count.
    x->m_kindStart[kind] = static_cast<int>(x->m_records.size()) - 1;
    x->m_kindCount[kind] = 0;
    DWORD used = 4;
    // A count larger than the chunk can hold is accepted as long as the records end exactly at the
    // chunk's end.
    for (DWORD i = 0; i < count && used < length; ++i) {
        if (length - used < 2)
            return kDiskReadError;
        WORD n;
        if (chunk) {
            // Each record begins with a big-endian 16-bit length; bytes 01 02 mean 258.
            n = static_cast<WORD>(chunk[used] << 8 | chunk[used + 1]);
        } else {
            BYTE b[2];
            if (ReadTest(in, b, 2) != 0)
                return kDiskReadError;
            n = static_cast<WORD>(b[0] << 8 | b[1]);
        }
        used += 2;
        // Comparing with the remainder avoids a sum that could wrap; used never exceeds length.
        if (n > length - used)
            return kDiskReadError;
        BYTE* record = nullptr;
        // An empty record is still stored, as null, because leaving it out would shift the numbers
        // of the records after it.
        if (n == 0) {
            if (!warn.zeroRecord)
                AutoFalseMsg("Warning! 0 byte chunk found!");
            warn.zeroRecord = true;
        } else if (chunk) {
            record = chunk + used;
        } else {
            record = reinterpret_cast<BYTE*>(AllocMem(n));
            if (!record)
                return kDiskNoMemory;
            if (ReadTest(in, record, n) != 0) {
                FreeMem(record, n);
                return kDiskReadError;
            }
        }
        used += n;
        // The record is not in the list yet, so a separately allocated one has to be freed here;
        // one inside a chunk goes with the chunk.
        if (static_cast<int>(x->m_records.size()) > kMaxRecords) {
            if (!chunk)
                FreeMem(record, n);
            return kDiskReadError;
        }
        x->m_records.push_back(record);
        x->m_recordLengths.push_back(n);
        ++x->m_kindCount[kind];
        if (record) {
            FlipRecord(kind, record, n);
            TakeRecord(x, kind, record, n);
        } else if (kind == kKldGadget) {
            x->m_pGadgetHead = nullptr;
        }
    }
    return kDiskOk;
}

// Doubles the vertical coordinates for the current screen, following the references from the
// gadget list head. Each record is doubled once, also when several refer to it or a chain loops.
void DoubleCoordinates(EdExtras* x, short font)
{
    std::vector<bool> done(x->m_records.size(), false);
    // Turns a reference within a kind into an overall record number. Zero and values above the
    // count give 0, which visit rejects; the unsigned comparison also catches negative values.
    auto number = [&](int kind, DWORD value) -> int {
        if (value == 0 || value > static_cast<DWORD>(x->m_kindCount[kind]))
            return 0;
        return x->m_kindStart[kind] + static_cast<int>(value);
    };
    // Hands out each record once and null afterwards, which is what ends a chain that loops back.
    // On null the length is left unchanged.
    auto visit = [&](int n, int* length) -> BYTE* {
        if (n <= 0 || n >= static_cast<int>(done.size()) || done[n] || !x->m_records[n])
            return nullptr;
        done[n] = true;
        *length = x->m_recordLengths[n];
        return x->m_records[n];
    };
    // The chain starts at the last gadget record: start 0 and count 3 give number 3, the one
    // TakeRecord left as head.
    int gadgetNumber = x->m_kindCount[kKldGadget] > 0
                           ? x->m_kindStart[kKldGadget] + x->m_kindCount[kKldGadget]
                           : 0;
    int glen = 0;
    for (BYTE* g = visit(gadgetNumber, &glen); g;) {
        Double16(g, glen, 10);
        Double16(g, glen, 14);
        int tlen = 0;
        for (BYTE* t = visit(number(kKldText, Get32(g, glen, 38)), &tlen); t;) {
            Double16(t, tlen, 6);
            if (tlen >= 12) {
                // Widening through int keeps the sign of a negative font value in the 32-bit
                // field.
                DWORD value = static_cast<DWORD>(static_cast<int>(font));
                std::memcpy(t + 8, &value, 4);
            }
            t = visit(number(kKldText, Get32(t, tlen, 24)), &tlen);
        }
        // When the low three bits at offset 20 equal 3, the reference at 22 is not followed as a
        // border.
        if ((Get16(g, glen, 20) & 7) != 3) {
            int blen = 0;
            for (BYTE* b = visit(number(kKldBorder, Get32(g, glen, 22)), &blen); b;) {
                Double16(b, blen, 2);
                int count = blen > 7 ? b[7] : 0;
                int plen = 0;
                if (BYTE* points = visit(number(kKldBorderData, Get32(b, blen, 8)), &plen)) {
                    // Points are pairs of 16-bit values, and the second of each pair is doubled:
                    // three points touch offsets 2, 6 and 10. A count beyond the record does no
                    // harm, as Double16 ignores offsets outside it.
                    for (int p = 0; p < count; ++p)
                        Double16(points, plen, 4 * p + 2);
                }
                b = visit(number(kKldBorder, Get32(b, blen, 16)), &blen);
            }
        }
        int elen = 0;
        if (BYTE* e = visit(number(kKldEdit, Get32(g, glen, 60)), &elen)) {
            // Byte 0 is there to read, since records without bytes are stored as null and never
            // visited.
            if (e[0] == 6) {
                Double16(e, elen, 2892);
                Double16(e, elen, 2896);
            }
        }
        g = visit(number(kKldGadget, Get32(g, glen, 0)), &glen);
    }
    // The window and the extra entries are not reached through gadget references, so they are
    // doubled separately, from the pointers that TakeRecord kept.
    if (x->m_pWindow)
        Double16(x->m_pWindow, x->m_windowLength, 6);
    for (int i = 0; x->m_pExtras && i < x->m_extraCount; ++i) {
        Double16(x->m_pExtras + i * kExtraSize, kExtraSize, 4);
        Double16(x->m_pExtras + i * kExtraSize, kExtraSize, 8);
    }
}

// Only forgets the contents and frees nothing, so memory that the extras own must be released
// first. This also applies to a caller who reads into the same extras again, because ReadForm
// starts here.
void ClearExtras(EdExtras* x)
{
    x->m_pGadgetHead = nullptr;
    x->m_pWindow = nullptr;
    x->m_windowLength = 0;
    x->m_pImages = nullptr;
    x->m_imagesLength = 0;
    x->m_imageCount = 0;
    x->m_pExtras = nullptr;
    x->m_extrasLength = 0;
    x->m_extraCount = 0;
    x->m_bitmapCount = 0;
    x->m_bitmapNames.RemoveAll();
    x->m_chunkCount = 0;
    std::fill(std::begin(x->m_chunks), std::end(x->m_chunks), nullptr);
    std::fill(std::begin(x->m_chunkLengths), std::end(x->m_chunkLengths), 0);
    // Slot 0 stays null so that real records are numbered from 1 and 0 can mean none.
    x->m_records.assign(1, nullptr);
    x->m_recordLengths.assign(1, 0);
    std::fill(std::begin(x->m_kindStart), std::end(x->m_kindStart), 0);
    std::fill(std::begin(x->m_kindCount), std::end(x->m_kindCount), 0);
    x->m_recordsOwned = false;
}

int ReadForm(HANDLE in, EdExtras* x, bool whole, short font)
{
    ClearExtras(x);
    // With whole chunks the records point into the chunks and must not be freed one by one.
    x->m_recordsOwned = !whole;
    DWORD id, formLength, type;
    if (ReadBE32(in, &id) != 0)
        return kDiskReadError;
    DiskSetLastId(id);
    if (id != MakeId("FORM"))
        return kDiskNotSysEx;
    if (ReadBE32(in, &formLength) != 0 || ReadBE32(in, &type) != 0)
        return kDiskReadError;
    if (std::find(std::begin(kFormTypes), std::end(kFormTypes), type) == std::end(kFormTypes))
        return kDiskNotBankOrPatch;
    long at = DiskSeek(in, 0, 1);
    long size = DiskFileLength(in);
    // The form length includes the 4 type bytes already read, so a length of 104 needs 100 more
    // bytes in the file.
    if (at < 0 || size < 0 || (formLength > 4 && formLength - 4 > static_cast<DWORD>(size - at)))
        return kDiskReadError;
    Warnings warn;
    for (DWORD used = 4; used < formLength;) {
        DWORD chunkId, length;
        // The test for 8 remaining bytes comes first, so the subtraction at the end cannot wrap.
        if (formLength - used < 8 || ReadBE32(in, &chunkId) != 0 || ReadBE32(in, &length) != 0 ||
            length > formLength - used - 8)
            return kDiskReadError;
        long start = DiskSeek(in, 0, 1);
        BYTE* chunk = nullptr;
        if (whole) {
            if (x->m_chunkCount >= static_cast<int>(std::size(x->m_chunks)))
                return kDiskReadError;
            // An empty chunk still gets one byte, so that its pointer is not null and ReadRecords
            // takes the in-memory path. The same adjusted size is recorded for FreeMem.
            chunk = reinterpret_cast<BYTE*>(AllocMem(std::max<DWORD>(length, 1)));
            if (!chunk)
                return kDiskNoMemory;
            // The chunk is registered before it is filled, so a failed read still leaves it for
            // FreeEdExtras to release.
            x->m_chunks[x->m_chunkCount] = chunk;
            x->m_chunkLengths[x->m_chunkCount] = std::max<DWORD>(length, 1);
            ++x->m_chunkCount;
            if (ReadTest(in, chunk, length) != 0)
                return kDiskReadError;
        }
        int kind = KindOf(chunkId);
        if (kind >= 0) {
            int rc = ReadRecords(in, x, kind, chunk, length, warn);
            if (rc != kDiskOk)
                return rc;
        } else if (!warn.unknownChunk) {
            AutoFalseMsg("Unrecognised Chunk Error!");
            warn.unknownChunk = true;
        }
        // Unknown chunks are unread at this point, and known ones may hold bytes after their last
        // record, so the position is set to the chunk's end. In whole mode the read has already
        // reached it.
        if (!whole && DiskSeek(in, start + static_cast<long>(length), 0) < 0)
            return kDiskReadError;
        // The next chunk follows directly, without a pad byte after an odd length.
        used += 8 + length;
    }
    DoubleCoordinates(x, font);
    return kDiskOk;
}

}  // namespace

// Calling this twice is harmless: ClearExtras resets the ownership flag and the chunk count, and
// both lists end up empty.
void FreeEdExtras(EdExtras* x)
{
    if (!x)
        return;
    if (x->m_recordsOwned) {
        for (size_t i = 0; i < x->m_records.size(); ++i)
            FreeMem(x->m_records[i], x->m_recordLengths[i]);
    }
    for (int i = 0; i < x->m_chunkCount; ++i)
        FreeMem(x->m_chunks[i], x->m_chunkLengths[i]);
    ClearExtras(x);
    x->m_records.clear();
    x->m_recordLengths.clear();
}

bool DiskDriverRead(int, const char* directory, const char* name, EdExtras* extras, short, short,
                    short whole, short font)
{
    if (!extras || !name)
        return false;
    DiskDirectoryFix(directory, 1);
    HANDLE in = nullptr;
    int code = DiskOpenRead(name, &in);
    if (code == kDiskOk)
        code = DiskDriverReadForm(in, 0, extras, whole, 0, 0, font);
    DiskAccessClose(in, code, directory, name);
    return code == kDiskOk;
}

// The record lists can throw when they grow, and that becomes an ordinary disk code here. Any
// failure releases what was read so far, so the caller has nothing to free.
int DiskDriverReadForm(HANDLE file, int, EdExtras* extras, short whole, short, short, short font)
{
    if (!extras)
        return kDiskNoMemory;
    int code;
    try {
        code = ReadForm(file, extras, whole != 0, font);
    } catch (const std::bad_alloc&) {
        code = kDiskNoMemory;
    }
    if (code != kDiskOk)
        FreeEdExtras(extras);
    return code;
}

void DiskDriverFixup(EdExtras*) {}

// Counts the minus sign with the digits and takes the wider end: -64 to 63 needs 3 and 2, so 3,
// while 0 to 9 needs 1. The block must already be flipped; values outside a short block count as
// 0.
int DiskDrvWidth(const BYTE* common, int length)
{
    if (!common)
        return 0;
    int low = static_cast<int>(Get32(common, length, 64));
    int high = static_cast<int>(Get32(common, length, 68));
    int forLow = low < -99 ? 4 : low < -9 ? 3 : low < 0 ? 2 : 0;
    int forHigh = high >= 100 ? 3 : high < 10 ? 1 : 2;
    return std::max(forLow, forHigh);
}

void FlipWndo(BYTE* r, int n)
{
    for (int at : {0, 2, 4, 6, 8, 114})
        Swap16(r, n, at);
}

// The 32-bit fields at 0, 22, 38 and 60 are the references that DoubleCoordinates follows to the
// next gadget, border, text and control.
void FlipGadget(BYTE* r, int n)
{
    Swap32(r, n, 0);
    for (int at : {8, 10, 12, 14, 16, 18, 20})
        Swap16(r, n, at);
    for (int at : {22, 30, 38, 46, 50})
        Swap32(r, n, at);
    Swap16(r, n, 58);
    Swap32(r, n, 60);
}

void FlipCommon(BYTE* b, int n)
{
    for (int at : {2, 10, 14, 22, 28, 36, 40, 44, 52, 56, 64, 68, 84, 92, 100, 104})
        Swap32(b, n, at);
    for (int at : {72, 74, 76, 78, 80, 82, 90})
        Swap16(b, n, at);
}

// Offsets count from the start of the record, so 138 is the first byte after the common block that
// FlipEdit has already flipped.
void FlipNumeric(BYTE* r, int n)
{
    Swap32(r, n, 138);
    Swap16(r, n, 144);
}

void FlipToggle(BYTE* r, int n)
{
    Swap16(r, n, 140);
    Swap16(r, n, 142);
}

void FlipLevel(BYTE*, int) {}

// The cleared range ends just before the first swapped field at 168, so the two steps do not
// overlap.
void FlipSlider(BYTE* r, int n)
{
    for (int at : {168, 170, 172, 174, 176})
        Swap16(r, n, at);
    Zero(r, n, 140, 167);
}

void FlipCharStr(BYTE* r, int n)
{
    Swap16(r, n, 140);
    Swap16(r, n, 154);
    Swap32(r, n, 142);
    Swap32(r, n, 150);
}

void FlipString(BYTE* r, int n)
{
    for (int at : {156, 158, 160})
        Swap16(r, n, at);
}

void FlipGraph(BYTE* r, int n)
{
    for (int at : {2888, 2890, 2892, 2894, 2896})
        Swap16(r, n, at);
}

void FixCommonGraph(BYTE* r, int n)
{
    if (n > 2761)
        r[2761] = 0xFF;
    Zero(r, n, 2762, 2785);
    // The last value starts at 2864, which makes forty values from 2786 to 2865; a short record
    // gets only those that fit.
    for (int at = 2786; at + 2 <= 2866 && at + 2 <= n; at += 2) {
        WORD five = 5;
        std::memcpy(r + at, &five, 2);
    }
    Zero(r, n, 2900, 3003);
}

// The point count at offset 7 is a single byte and needs no swap. The fields at 8 and 16 refer to
// the points and to the next border.
void FlipBorder(BYTE* r, int n)
{
    Swap16(r, n, 0);
    Swap16(r, n, 2);
    Swap32(r, n, 8);
    Swap32(r, n, 16);
}

void FlipIntuiText(BYTE* r, int n)
{
    Swap16(r, n, 4);
    Swap16(r, n, 6);
    for (int at : {8, 16, 24})
        Swap32(r, n, at);
}

void FlipImage(BYTE* r, int n)
{
    for (int at : {0, 2, 4, 6, 8})
        Swap16(r, n, at);
    Swap32(r, n, 10);
    Swap32(r, n, 20);
    Zero(r, n, 28, 35);
}

void FlipXtra(BYTE* r, int n)
{
    for (int at : {2, 4, 6, 8, 10})
        Swap16(r, n, at);
}

// ---- The editor's macro variables ----------------------------------------------------------------

void EdVars::Set(int n, int value)
{
    if (m_values != nullptr || n < 0 || n >= kEdVarCount) {
        Data()[n] = value;
        return;
    }
    for (int i = 0; i < m_heldCount; ++i)
        if (m_heldIndex[i] == n) {
            m_heldValue[i] = value;
            return;
        }
    if (m_heldCount == kHeld) {
        Data()[n] = value;
        return;
    }
    m_heldIndex[m_heldCount] = n;
    m_heldValue[m_heldCount++] = value;
}

// An existing table is zeroed but kept, so a pointer obtained from Data stays usable.
void EdVars::Clear()
{
    if (m_values != nullptr)
        std::fill(m_values.get(), m_values.get() + kEdVarEntries, 0);
    m_heldCount = 0;
}

// A variable that was never set reads as 0 in either form of storage.
int EdVars::Get(int n) const
{
    if (m_values != nullptr)
        return m_values[static_cast<size_t>(n)];
    for (int i = 0; i < m_heldCount; ++i)
        if (m_heldIndex[i] == n)
            return m_heldValue[i];
    return 0;
}

// Creates the table on first use. make_unique zeroes it, so only the held pairs need copying;
// after that Get and Set work on the table alone. The object keeps ownership of the returned
// pointer.
int* EdVars::Data()
{
    if (m_values == nullptr) {
        m_values = std::make_unique<int[]>(kEdVarEntries);
        for (int i = 0; i < m_heldCount; ++i)
            m_values[static_cast<size_t>(m_heldIndex[i])] = m_heldValue[i];
        m_heldCount = 0;
    }
    return m_values.get();
}
