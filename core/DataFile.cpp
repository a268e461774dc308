// Allocation, copying, release and byte order of DataFile, Synth and DFXtra records.
#include "core/DataFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>

#include "core/Memory.h"

namespace {

// Called first by FreeDataFile; set by the program so that its windows forget the file.
DataFileReleaseNotify g_releaseNotify = nullptr;
// MakeDiskSafe's result, overwritten by each call.
char g_diskSafeName[256];

// The part sizes that AllocDataNew makes.
constexpr DWORD kNamePerPatch = 33;

// Indexed by instrument id less kFirstLabelledId, so the order is fixed: id 5826 gives "I-A", 5832
// gives "GM" and 5843 gives "U-A".
constexpr const char* kBankLabels[] = {
    "I-A",  "I-B",  "I-C",  "I-D",  "I-E",  "I-F",  "GM",   "g(1)", "g(2)", "g(3)", "g(4)",
    "g(5)", "g(6)", "g(7)", "g(8)", "g(9)", "g(d)", "U-A",  "U-B",  "U-C",  "U-D",  "U-E",
    "U-F",  "U-G",  "U-AA", "U-BB", "U-CC", "U-DD", "U-EE", "U-FF", "U-GG",
};
constexpr int kFirstLabelledId = 5826;
// Ties the table to the id range 5826 to 5856, which needs exactly 31 labels; adding or dropping
// one stops the build.
static_assert(sizeof(kBankLabels) / sizeof(kBankLabels[0]) == 5856 - kFirstLabelledId + 1);

// The one body behind the four AllocChunk overloads. It builds the new block before it releases
// the old one, so the old bytes can be carried over, and it writes pointer and length together so
// that they keep describing the same block.
bool AllocChunkRaw(void** part, DWORD* length, DWORD n, const void* source)
{
    if (n == 0)
        return false;
    // A shared block of the same length becomes the part's own: the caller may write into it.
    if (*part && *length == n && !IsSharedBlock(*part))
        return true;
    // The rounded size is what gets allocated and recorded: a request for 33 bytes leaves a length
    // of 34. The largest request wraps to 0 here, which the next test catches.
    DWORD size = n + (n & 1);
    if (size < n)  // n was 0xFFFFFFFF
        return false;
    void* old = *part;
    DWORD oldLength = *length;
    char* block = AllocMem(size);
    *part = block;
    if (!block) {
        // The old block is lost to the caller once the part is cleared; release it here.
        FreeMem(old, oldLength);
        *length = 0;
        return false;
    }
    if (old) {
        // Growing keeps all the old bytes and shrinking cuts them off at the new size; the smaller
        // of the two sizes keeps the copy inside both blocks.
        std::memcpy(block, old, std::min(size, oldLength));
        FreeMem(old, oldLength);
    }
    *length = size;
    // Only the requested count: an odd-sized source has no byte behind it. A shared part of
    // that length keeps its bytes, as one of its own would have.
    if (source && !(old && oldLength == n))
        std::memcpy(block, source, n);
    return true;
}

// Takes pointer and length by reference and resets both, so a second call on the same part finds
// nothing to free and the part reads as absent.
template <class T>
void FreeChunkRaw(T*& part, DWORD& length)
{
    if (part)
        FreeMem(part, length);
    part = nullptr;
    length = 0;
}

// Allocates `length` bytes for the copy's part and copies them when asked. An absent source
// part leaves the copy's part absent.
template <class T>
bool DupPart(const T* sourcePart, DWORD sourceLength, T*& part, DWORD& length, bool copy)
{
    // Success, not failure: the copy comes zeroed from AllocDataFile, so its pointer and length
    // already say absent.
    if (!sourcePart || sourceLength == 0)
        return true;
    if (IsSharedBlock(sourcePart)) {
        // Read-only: the copy shares the block, or the empty one when it gets no contents.
        const char* shared = copy ? reinterpret_cast<const char*>(sourcePart) : SharedTextBlock("");
        // The cast only fits the field's type. The block stays read-only, and a writer has to go
        // through OwnPart before changing the copy's text, or it would change the text of every
        // record sharing the block.
        part = reinterpret_cast<T*>(const_cast<char*>(shared));
        length = sourceLength;
        return true;
    }
    char* block = AllocMem(sourceLength);
    if (!block)
        return false;
    // Without contents the part keeps its full length and the zeros it was allocated with, so the
    // copy has the same shape as the source.
    if (copy)
        std::memcpy(block, sourcePart, sourceLength);
    part = reinterpret_cast<T*>(block);
    length = sourceLength;
    return true;
}

// The nine text parts, AUTH to MPBY, in record order.
struct TextPart {
    char* DataFile::*pointer;
    DWORD DataFile::*length;
};
// The order matters to AllocDataNew, which takes the first six entries as the texts sized per
// patch and makes the two port names after them separately.
constexpr TextPart kTextParts[] = {
    {&DataFile::m_pAuth, &DataFile::m_authLen}, {&DataFile::m_pCprt, &DataFile::m_cprtLen},
    {&DataFile::m_pSong, &DataFile::m_songLen}, {&DataFile::m_pMscn, &DataFile::m_mscnLen},
    {&DataFile::m_pBand, &DataFile::m_bandLen}, {&DataFile::m_pLnam, &DataFile::m_lnamLen},
    {&DataFile::m_pMpin, &DataFile::m_mpinLen}, {&DataFile::m_pMpot, &DataFile::m_mpotLen},
    {&DataFile::m_pMpby, &DataFile::m_mpbyLen},
};

// Copies part by part and stops at the first failure, leaving what was already made in d;
// AllocDataDup1 then frees the half-built record. The work block and m_pSelection are not passed
// on to the copy.
bool DupParts(const DataFile* s, DataFile* d, bool withContents)
{
    const Synth* synth = GetSynth(s);
    // The bit sets are copied even without contents when the header keeps them. Otherwise blocks
    // of the same length are made but stay zero.
    bool keepsBits = synth && synth->m_keepsDefinedBits;
    if (!DupPart(s->m_pShdr, s->m_shdrLen, d->m_pShdr, d->m_shdrLen, true) ||
        !DupPart(s->m_pTran, s->m_tranLen, d->m_pTran, d->m_tranLen, true) ||
        !DupPart(s->m_pRecv, s->m_recvLen, d->m_pRecv, d->m_recvLen, true) ||
        !DupPart(s->m_pAudi, s->m_audiLen, d->m_pAudi, d->m_audiLen, true) ||
        !DupPart(s->m_pXtra, s->m_xtraLen, d->m_pXtra, d->m_xtraLen, true) ||
        !DupPart(s->m_pBdef, s->m_bdefLen, d->m_pBdef, d->m_bdefLen, keepsBits) ||
        !DupPart(s->m_pTdef, s->m_tdefLen, d->m_pTdef, d->m_tdefLen, keepsBits) ||
        !DupPart(s->m_pComm, s->m_commLen, d->m_pComm, d->m_commLen, withContents) ||
        !DupPart(s->m_pFind, s->m_findLen, d->m_pFind, d->m_findLen, withContents) ||
        !DupPart(s->m_pName, s->m_nameLen, d->m_pName, d->m_nameLen, withContents) ||
        !DupPart(s->m_pFile, s->m_fileLen, d->m_pFile, d->m_fileLen, withContents))
        return false;
    // A BODY announced by its length alone is still allocated, zero-filled.
    if (s->m_bodyLen) {
        d->m_pBody = reinterpret_cast<BYTE*>(AllocMem(s->m_bodyLen));
        if (!d->m_pBody)
            return false;
        d->m_bodyLen = s->m_bodyLen;
        if (withContents && s->m_pBody)
            std::memcpy(d->m_pBody, s->m_pBody, s->m_bodyLen);
    }
    // Unlike the parts above, texts are left absent when no contents are wanted, and AllocDataNew
    // relies on that to make them at its own sizes. Shared blocks are passed on by pointer, others
    // get a block of their own.
    if (withContents) {
        for (const TextPart& t : kTextParts) {
            if (IsSharedBlock(s->*t.pointer)) {
                d->*t.pointer = s->*t.pointer;
                d->*t.length = s->*t.length;
            } else if (s->*t.length &&
                       !AllocChunk(&(d->*t.pointer), &(d->*t.length), s->*t.length, s->*t.pointer)) {
                return false;
            }
        }
    }
    return true;
}

// Allocates the part with `size` bytes unless it exists already; size 0 needs nothing.
template <class T>
bool EnsurePart(T*& part, DWORD& length, uint64_t size)
{
    if (part || size == 0)
        return true;
    // The limit is the largest even DWORD, so rounding up in AllocChunkRaw cannot wrap. Sizes
    // arrive as 64-bit values so that a product such as name width times patch count is tested
    // before it is narrowed.
    if (size > 0xFFFFFFFEu)
        return false;
    return AllocChunk(&part, &length, static_cast<DWORD>(size));
}

// Reverses the byte order of the 2- or 4-byte field at offset: every header read or written
// passes here some thirty times, so each is one swap instruction.
void SwapAt(BYTE* base, int offset, int width)
{
    // The field is copied out and back with memcpy because packed offsets such as 42 are not
    // aligned for a 4-byte access. A width other than 4 is handled as 2.
    if (width == 4) {
        uint32_t value;
        std::memcpy(&value, base + offset, 4);
        value = __builtin_bswap32(value);
        std::memcpy(base + offset, &value, 4);
    } else {
        uint16_t value;
        std::memcpy(&value, base + offset, 2);
        value = __builtin_bswap16(value);
        std::memcpy(base + offset, &value, 2);
    }
}

// Copies up to the first zero, the source width or destWidth - 1 characters, whichever comes
// first, and then terminates. The source therefore needs no terminator within its width, but
// destWidth must be at least 1. Bytes behind the terminator are left as they were.
void CopyText(char* dest, int destWidth, const char* source, int sourceWidth)
{
    int n = 0;
    while (n < sourceWidth && n < destWidth - 1 && source[n])
        ++n;
    std::memcpy(dest, source, n);
    dest[n] = 0;
}

// A text field as a C string, or "" when it is not terminated within its width.
const char* FieldText(const char* field, int width)
{
    return std::memchr(field, 0, width) ? field : "";
}

}  // namespace

bool IsBankFile(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr && synth->m_keepsDefinedBits != 0;
}

DFXtra* GetXtra(const DataFile* file)
{
    // An extension shorter than the 96-byte head counts as absent, since even the fields before
    // the child names would not all be there.
    if (!file || !file->m_pXtra || file->m_xtraLen < kXtraHeadSize)
        return nullptr;
    if (file->m_xtraLen < sizeof(DFXtra)) {
        // The record may be held as const: a head-only block is only how its extension is kept.
        // Two threads asking at once grow it once.
        static std::mutex growing;
        std::lock_guard<std::mutex> hold(growing);
        auto* owner = const_cast<DataFile*>(file);
        // Tested again under the lock, because a thread that waited may find the block already
        // grown. AllocChunk carries the head over and replaces the pointer; if it fails, the file
        // is left without an extension.
        if (file->m_xtraLen < sizeof(DFXtra) &&
            !AllocChunk(&owner->m_pXtra, &owner->m_xtraLen, sizeof(DFXtra)))
            return nullptr;
    }
    return file->m_pXtra;
}

bool EnsureTextPartMade(char** part, DWORD* length, DWORD n, const char* text)
{
    // A present part of the wanted length is kept, shared or not, and its text is not compared
    // with the one asked for. A length of 0 falls through to AllocChunk, which refuses it.
    if (*part != nullptr)
        return (*length == n && n != 0) || AllocChunk(part, length, n);
    if (text == nullptr)
        text = "";
    if (n == kSharedBlockSize) {
        // Not every text has a shared block; a null answer leads on to a private block below.
        if (char* shared = SharedTextBlock(text)) {
            *part = shared;
            *length = n;
            return true;
        }
    }
    if (!AllocChunk(part, length, n))
        return false;
    // One byte is held back so that the zero at the end of the new block stays as the terminator:
    // a 256-byte part takes at most 255 characters.
    std::memcpy(*part, text, strnlen(text, *length - 1));
    return true;
}

// Returns at once when the part is absent or already private, so a writer can call it before each
// change. The shared block is only read here and not released, since other records may still point
// to it.
char* OwnPart(char*& part, DWORD& length)
{
    if (part == nullptr || !IsSharedBlock(part))
        return part;
    const char* shared = part;
    char* own = AllocMem(length);
    if (own != nullptr)
        std::memcpy(own, shared, length);
    else
        length = 0;
    // On failure this stores null beside the length of 0 set above, so the part becomes absent
    // instead of still pointing at the read-only block.
    part = own;
    return own;
}

DFXtra* GetXtraHead(const DataFile* file)
{
    if (!file || !file->m_pXtra || file->m_xtraLen < kXtraHeadSize)
        return nullptr;
    return file->m_pXtra;
}

// Differs from GetXtraHead only in the length it demands: a head-only block of 96 bytes passes
// there and gives null here, while one of 4,704 bytes passes both.
DFXtra* PeekWholeXtra(const DataFile* file)
{
    if (!file || !file->m_pXtra || file->m_xtraLen < sizeof(DFXtra))
        return nullptr;
    return file->m_pXtra;
}

// The record must start zeroed, because each null pointer and zero length in it means an absent
// part to DupPart, EnsurePart and FreeData.
DataFile* AllocDataFile()
{
    return reinterpret_cast<DataFile*>(AllocMem(sizeof(DataFile)));
}

DataFile* AllocDataDup1(const DataFile* source, bool withContents)
{
    if (!source)
        return nullptr;
    DataFile* copy = AllocDataFile();
    if (!copy)
        return nullptr;
    // A link names the place the contents come from, so a copy made for its shape alone starts
    // without one.
    if (withContents) {
        std::memcpy(copy->m_linkDir, source->m_linkDir, sizeof(copy->m_linkDir));
        std::memcpy(copy->m_linkFile, source->m_linkFile, sizeof(copy->m_linkFile));
        copy->m_linkPatch = source->m_linkPatch;
        copy->m_linkFlag = source->m_linkFlag;
    }
    if (!DupParts(source, copy, withContents)) {
        // Releases whatever parts were made before the failure. The release notification also
        // runs, here for a record that no caller has seen.
        FreeDataFile(copy);
        return nullptr;
    }
    return copy;
}

DataFile* AllocDataDup(const DataFile* source)
{
    return AllocDataDup1(source, true);
}

// Takes the template's shape through AllocDataDup1 without contents, then adds the parts the
// template lacked; parts that came with the copy keep their lengths. A null template gives null,
// because the duplication has nothing to work from.
DataFile* AllocDataNew(bool autoDefinePatchesAndBanks, const DataFile* templ)
{
    const Synth* ts = GetSynth(templ);
    uint64_t count = ts ? ts->m_patchCount : 0;
    // A bank gets 256 bytes of each text for every patch, so 128 patches need 32,768; a count of 0
    // or 1, or a missing header, gives the size for one patch. The arithmetic is in 64 bits and is
    // limited further down.
    uint64_t textSize = (ts && count >= 2) ? kTextPerPatch * count : kTextPerPatch;
    DataFile* file = AllocDataDup1(templ, false);
    if (!file)
        return nullptr;
    const Synth* s = GetSynth(file);
    bool ok = true;
    if (s) {
        ok = EnsurePart(file->m_pBody, file->m_bodyLen, s->m_dataLength);
        // At 33 bytes a name, 128 patches make a NAME part of 4,224 bytes.
        if (ok && s->m_namesInNamePart)
            ok = EnsurePart(file->m_pName, file->m_nameLen, kNamePerPatch * count);
    }
    // Only a newly made extension gets the whole-file mark. One copied from the template keeps the
    // m_notDefined it came with.
    if (ok && !file->m_pXtra) {
        ok = EnsurePart(file->m_pXtra, file->m_xtraLen, sizeof(DFXtra));
        // A bank that both keeps defined bits and uses patch bits is left out, as its BDEF, filled
        // below, records the state patch by patch.
        if (ok && s && autoDefinePatchesAndBanks && s->m_startUndefined &&
            (!s->m_keepsDefinedBits || !s->m_usesPatchBits))
            file->m_pXtra->m_notDefined = 1;
    }
    if (ok && s && s->m_keepsDefinedBits) {
        // One bit per patch, rounded up to whole bytes: 128 patches take 16 bytes, while 130 take
        // 17, which AllocChunk rounds to 18.
        uint64_t bitsSize = (count + 7) / 8;
        if (!file->m_pBdef) {
            ok = EnsurePart(file->m_pBdef, file->m_bdefLen, bitsSize);
            // A set bit means not defined, so filling with ones marks each patch empty. A BDEF
            // copied from the template is not touched, and a new TDEF stays zero, meaning no patch
            // is marked as not transmitted.
            if (ok && file->m_pBdef && s->m_startUndefined)
                std::memset(file->m_pBdef, 0xFF, file->m_bdefLen);
        }
        if (ok)
            ok = EnsurePart(file->m_pTdef, file->m_tdefLen, bitsSize);
    }
    // Entries 0 to 5 are AUTH to LNAM. The size is capped at the largest even DWORD before it is
    // narrowed, so a huge patch count asks for too much memory and fails instead of wrapping to a
    // small block.
    for (int i = 0; ok && i < 6; ++i)
        ok = AllocChunk(&(file->*kTextParts[i].pointer), &(file->*kTextParts[i].length),
                        static_cast<DWORD>(std::min<uint64_t>(textSize, 0xFFFFFFFEu)));
    // Port names have one fixed size whatever the patch count. MPBY is not made here and stays
    // absent.
    if (ok)
        ok = AllocChunk(&file->m_pMpin, &file->m_mpinLen, kPortNameSize) &&
             AllocChunk(&file->m_pMpot, &file->m_mpotLen, kPortNameSize);
    if (!ok) {
        FreeDataFile(file);
        return nullptr;
    }
    return file;
}

// Frees through FreeChunk, which needs each part's own length, so a pointer and its length must
// not be changed separately. Fields that own nothing here, such as the link names and
// m_pSelection, keep their values, and the record can be filled again.
void FreeData(DataFile* file)
{
    if (!file)
        return;
    FreeChunk(file->m_pWork, file->m_workLen);
    FreeChunk(file->m_pBody, file->m_bodyLen);
    FreeChunk(file->m_pFind, file->m_findLen);
    FreeChunk(file->m_pComm, file->m_commLen);
    FreeChunk(file->m_pShdr, file->m_shdrLen);
    FreeChunk(file->m_pName, file->m_nameLen);
    FreeChunk(file->m_pFile, file->m_fileLen);
    FreeChunk(file->m_pRecv, file->m_recvLen);
    FreeChunk(file->m_pTran, file->m_tranLen);
    FreeChunk(file->m_pAudi, file->m_audiLen);
    FreeChunk(file->m_pXtra, file->m_xtraLen);
    FreeChunk(file->m_pBdef, file->m_bdefLen);
    FreeChunk(file->m_pTdef, file->m_tdefLen);
    for (const TextPart& t : kTextParts)
        FreeChunk(file->*t.pointer, file->*t.length);
}

// The notification comes first, while the record and its parts are still intact, so the receiver
// can find and drop its references before the memory goes.
void FreeDataFile(DataFile* file)
{
    if (g_releaseNotify)
        g_releaseNotify(file);
    if (!file)
        return;
    FreeData(file);
    FreeMem(file, sizeof(DataFile));
}

void SetDataFileReleaseNotify(DataFileReleaseNotify notify)
{
    g_releaseNotify = notify;
}

// The overloads differ only in pointer type, so callers need no casts; the work is done on untyped
// bytes in AllocChunkRaw.
bool AllocChunk(BYTE** part, DWORD* length, DWORD n, const void* source)
{
    return AllocChunkRaw(reinterpret_cast<void**>(part), length, n, source);
}

bool AllocChunk(char** part, DWORD* length, DWORD n, const void* source)
{
    return AllocChunkRaw(reinterpret_cast<void**>(part), length, n, source);
}

bool AllocChunk(Synth** part, DWORD* length, DWORD n, const void* source)
{
    return AllocChunkRaw(reinterpret_cast<void**>(part), length, n, source);
}

bool AllocChunk(DFXtra** part, DWORD* length, DWORD n, const void* source)
{
    return AllocChunkRaw(reinterpret_cast<void**>(part), length, n, source);
}

void FreeChunk(BYTE*& part, DWORD& length) { FreeChunkRaw(part, length); }
void FreeChunk(char*& part, DWORD& length) { FreeChunkRaw(part, length); }
void FreeChunk(Synth*& part, DWORD& length) { FreeChunkRaw(part, length); }
void FreeChunk(DFXtra*& part, DWORD& length) { FreeChunkRaw(part, length); }

const char* GetUnitMake(const DataFile* file)
{
    // Uses the head accessor because the name lies within the first 96 bytes; GetXtra would grow
    // the extension merely to read it. An empty or unterminated name falls through to the header's
    // make.
    if (const DFXtra* x = GetXtraHead(file)) {
        const char* name = FieldText(x->m_instrumentName, sizeof(x->m_instrumentName));
        if (*name)
            return name;
    }
    if (const Synth* s = GetSynth(file))
        return FieldText(s->m_make, sizeof(s->m_make));
    return "";
}

// A labelled id takes precedence over the model text: id 5832 gives index 6 and so "GM". The label
// is a constant, whereas the model points into the header and lasts only as long as that does.
const char* GetUnitModel(const Synth* synth)
{
    if (!synth)
        return "";
    int id = synth->m_instrumentId;
    int last = kFirstLabelledId + static_cast<int>(std::size(kBankLabels)) - 1;
    if (id >= kFirstLabelledId && id <= last)
        return kBankLabels[id - kFirstLabelledId];
    return FieldText(synth->m_model, sizeof(synth->m_model));
}

// Cuts the text to 255 characters and treats null as empty; "A/B" becomes "A_B". Other characters
// are left alone.
const char* MakeDiskSafe(const char* text)
{
    CopyText(g_diskSafeName, sizeof(g_diskSafeName), text ? text : "", sizeof(g_diskSafeName));
    for (char& c : g_diskSafeName) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    return g_diskSafeName;
}

char* GetDefn(const Synth* synth, char* dest, int destSize)
{
    if (!dest || destSize <= 0)
        return dest;
    dest[0] = 0;
    if (!synth)
        return dest;
    // The first field holds at most 29 characters, whatever its terminator says.
    CopyText(dest, destSize, synth->m_defn, 29);
    // The continuation starts where the first part ended. CopyText leaves used at most destSize -
    // 1, so at least one byte remains for the terminator even when dest is already full.
    int used = static_cast<int>(std::strlen(dest));
    CopyText(dest + used, destSize - used, synth->m_defnMore, sizeof(synth->m_defnMore));
    return dest;
}

// Counterpart of GetDefn. Both fields are cleared before the name is read, so the name must not
// point into them, and a shorter name leaves nothing of a longer one behind.
void SetDefn(Synth* synth, const char* name)
{
    if (!synth)
        return;
    if (!name)
        name = "";
    std::memset(synth->m_defn, 0, sizeof(synth->m_defn));
    std::memset(synth->m_defnMore, 0, sizeof(synth->m_defnMore));
    size_t length = std::strlen(name);
    // Up to 29 characters fit in the first field with their terminator. A name of 40 puts 29 there
    // and 11 in the continuation, which takes at most 33, so anything past 62 characters is cut.
    if (length < 30) {
        std::memcpy(synth->m_defn, name, length);
        return;
    }
    std::memcpy(synth->m_defn, name, 29);
    CopyText(synth->m_defnMore, sizeof(synth->m_defnMore), name + 29,
             static_cast<int>(std::min<size_t>(length - 29, sizeof(synth->m_defnMore))));
}

// Works by byte offset, so these lists must follow the Synth layout: a new multi-byte field has to
// be added here too. The fields up to offset 205 are swapped without looking at the length. Going
// back needs the same length, or a different set of fields would be swapped.
void FlipSynth(Synth* synth, int length)
{
    if (!synth)
        return;
    BYTE* b = reinterpret_cast<BYTE*>(synth);
    for (int at : {42, 46, 50, 54, 58, 62, 68, 98, 102, 106, 112, 120, 180, 184, 194})
        SwapAt(b, at, 4);
    for (int at : {166, 168, 170, 198, 200, 202, 204})
        SwapAt(b, at, 2);
    // Later fields exist only in records long enough to hold them.
    struct Optional {
        int offset;
        int minLength;
    };
    // Each minimum is the offset plus 3, one byte more than the field itself needs: a length of
    // 245 covers only the field at 242, 247 also the one at 244, and 370 covers them all.
    for (Optional f : {Optional{242, 245}, {244, 247}, {246, 249}, {248, 251}, {294, 297},
                       {300, 303}, {362, 365}}) {
        if (length >= f.minLength)
            SwapAt(b, f.offset, 2);
    }
}

void FlipDFXtra(DFXtra* xtra, int length)
{
    if (!xtra)
        return;
    BYTE* b = reinterpret_cast<BYTE*>(xtra);
    SwapAt(b, 0, 4);
    // Offset 18 is missing on purpose, because m_bankListLayout is in host order in files too.
    for (int at : {4, 6, 8, 10, 14})
        SwapAt(b, at, 2);
    if (length >= 55)
        SwapAt(b, 54, 2);
    if (length >= 57) {
        SwapAt(b, 56, 4);
        SwapAt(b, 60, 4);
    }
    // A head of 96 bytes holds no child values. Anything longer is taken as a whole record, whose
    // 128 values lie at offsets 1120 to 1631.
    if (length > 96) {
        for (int i = 0; i < 128; ++i)
            SwapAt(b, static_cast<int>(offsetof(DFXtra, m_childValues)) + 4 * i, 4);
    }
}

// Swaps in place and also returns the new value: 0x11223344 becomes 0x44332211. Null gives 0,
// which a caller cannot tell from a stored 0.
DWORD FlipLong(DWORD* value)
{
    if (!value)
        return 0;
    *value = ((*value & 0xFFu) << 24) | ((*value & 0xFF00u) << 8) | ((*value >> 8) & 0xFF00u) |
             (*value >> 24);
    return *value;
}

void FlipWord(WORD* value)
{
    // The shift is done in int, so 0x1234 first gives 0x123412; the cast drops the extra high byte
    // and leaves 0x3412.
    if (value)
        *value = static_cast<WORD>((*value << 8) | (*value >> 8));
}

// Builds the new header in a separate zeroed block and frees the old one only after the last byte
// is taken from it. Fields that no step below fills stay zero.
int DiskMSFixSynth(DataFile* file)
{
    if (!file || !file->m_pShdr || file->m_shdrLen == 0)
        return -6;
    Synth* fresh = reinterpret_cast<Synth*>(AllocMem(sizeof(Synth)));
    if (!fresh)
        return -6;
    const BYTE* old = reinterpret_cast<const BYTE*>(file->m_pShdr);
    // Limited to the largest int so that the signed comparisons below cannot see a negative
    // length.
    const int oldLength = static_cast<int>(std::min<DWORD>(file->m_shdrLen, 0x7FFFFFFF));
    BYTE* now = reinterpret_cast<BYTE*>(fresh);
    // Bytes the old header is too short to hold stay zero.
    auto move = [&](int from, int to, int count) {
        for (int i = 0; i < count && from + i < oldLength; ++i)
            now[to + i] = old[from + i];
    };
    // The old text fields are 16 and 28 bytes wide, the new ones 16 and 26, so at most 15
    // characters of make and 25 of model survive.
    CopyText(fresh->m_make, sizeof(fresh->m_make), reinterpret_cast<const char*>(old),
             std::min(oldLength, 16));
    if (oldLength > 16)
        CopyText(fresh->m_model, sizeof(fresh->m_model), reinterpret_cast<const char*>(old + 16),
                 std::min(oldLength - 16, 28));
    // This one move carries four DWORDs, from m_dataLength to m_patchStride. The old layout has
    // gaps that the packed Synth lacks, so the distance between the offsets changes from step to
    // step: 2 here, 4 at 72 and 6 at 104. Bytes are not swapped.
    move(44, 42, 16);
    move(60, 58, 4);
    move(64, 62, 4);
    move(68, 66, 1);
    move(69, 67, 1);
    move(72, 68, 4);
    move(76, 72, 1);
    move(77, 73, 24);
    move(104, 98, 4);
    move(108, 102, 4);
    move(112, 106, 4);
    move(116, 110, 1);
    // The one byte that moves forward, from 120 to m_maxDeviceLow at 177; the steps after it go on
    // with 124 to 116.
    move(120, 177, 1);
    move(124, 116, 4);
    move(128, 120, 4);
    move(132, 124, 1);
    move(133, 125, 1);
    // Together with the next step this fills the six bytes of m_familyParams, four and then two.
    move(134, 126, 4);
    move(138, 130, 2);
    move(140, 132, 1);
    FreeMem(file->m_pShdr, file->m_shdrLen);
    file->m_pShdr = fresh;
    // Set together with the pointer, since GetSynth rejects a header whose recorded length is
    // below 370 and FreeChunk passes that length on.
    file->m_shdrLen = sizeof(Synth);
    return 0;
}

// A value other than 0 is kept, so running this again on the same header changes nothing.
void DiskSynthFix(Synth* synth)
{
    if (synth && synth->m_setup191 == 0)
        synth->m_setup191 = 15;
}
