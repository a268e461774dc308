// One DataFile as an IFF form: the chunk writer, the form writer (data and link forms) and the
// form reader with its checks, byte-order fixes and completion.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/DataFile.h"
#include "core/Memory.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/IffInternal.h"
#include "hostshim/Profile.h"

namespace {

// Set while the library writer writes its shared form.
bool g_sharedForm = false;

constexpr DWORD kForm = MakeId("FORM");
constexpr DWORD kProp = MakeId("PROP");
constexpr DWORD kMrof = MakeId("MROF");  // "FORM" written little-endian
constexpr DWORD kBank = MakeId("BANK");

// The most patches and data bytes a header may describe. The parts completed after reading are
// sized from these fields, so a damaged header must not make the reader allocate gigabytes; the
// largest banks of real instruments stay far below both.
constexpr DWORD kMaxPatches = 16384;
constexpr DWORD kMaxDataLength = 32 * 1024 * 1024;

// Window values of the extension above this are damaged and get a usable default.
constexpr short kMaxWindowValue = 2000;

struct OutChunk {
    const char* id;
    const void* bytes;
    DWORD length;
};

// The bytes of a text part as the files store it: the text, its zero and a pad byte when
// needed, never reading past the part.
std::vector<BYTE> TextChunk(const char* text, DWORD partLength)
{
    size_t n = text ? strnlen(text, partLength) : 0;
    std::vector<BYTE> out((n + 2) & ~size_t{1}, 0);
    if (n)
        std::memcpy(out.data(), text, n);
    return out;
}

bool HasText(const char* text, DWORD partLength)
{
    return text && partLength && text[0] != 0;
}

DWORD FormTypeForSingleFile(VTBasics* basics)
{
    int v = 0;
    if (basics)
        v = GetPrivateProfileInt("Tonevault", "SaveAsV5", 0, basics->GetVTIni(nullptr));
    if (v == 0 || v == 10)
        return MakeId("SYN9");
    if (v >= 2 && v <= 9) {
        char type[5] = {'S', 'Y', 'N', static_cast<char>('0' + v - 1), 0};
        return MakeId(type);
    }
    return MakeId("SYTH");
}

int WriteLinkForm(HANDLE out, DWORD formId, const DataFile* data)
{
    std::vector<BYTE> dir = TextChunk(data->m_linkDir, sizeof(data->m_linkDir) - 1);
    std::vector<BYTE> file = TextChunk(data->m_linkFile, sizeof(data->m_linkFile) - 1);
    BYTE patch[2] = {static_cast<BYTE>(static_cast<WORD>(data->m_linkPatch) >> 8),
                     static_cast<BYTE>(data->m_linkPatch)};
    DWORD length = static_cast<DWORD>(dir.size() + file.size() + 30);
    if (WriteBE32(out, formId) || WriteBE32(out, length) || WriteBE32(out, kBank) ||
        WriteFormSection(out, "XDIR", dir.data(), static_cast<DWORD>(dir.size())) ||
        WriteFormSection(out, "XFIL", file.data(), static_cast<DWORD>(file.size())) ||
        WriteFormSection(out, "XBNK", patch, 2))
        return kDiskWriteError;
    return kDiskOk;
}

bool ChildNamesUsed(const DFXtra* x)
{
    for (const auto& name : x->m_childNames) {
        if (name[0])
            return true;
    }
    for (const auto& name : x->m_childNamesMore) {
        if (name[0])
            return true;
    }
    return false;
}

// ---- Reading -----------------------------------------------------------------------------------

DWORD SwapId(DWORD id) { return id >> 24 | (id >> 8 & 0xFF00) | (id << 8 & 0xFF0000) | id << 24; }

BlockGroup* MakePartGroup(const BYTE* bytes, long size, bool kept);

// Where a form's bytes come from: straight from the file's bytes when it is held whole, so that a
// chunk header or a part costs no call into the file layer, else through its buffered reads.
class FormSource {
public:
    explicit FormSource(HANDLE in) : m_in(in) { m_mapped = DiskMappedBytes(in, &m_map); }
    FormSource(const FormSource&) = delete;
    FormSource& operator=(const FormSource&) = delete;

    // 0 when `count` bytes were read into out.
    int Read(void* out, DWORD count)
    {
        if (!m_mapped)
            return ReadTest(m_in, out, count);
        if (!Holds(count))
            return -1;
        // Bytes handed out as parts before are theirs now: read again, they come from the file.
        if (m_map.group != nullptr && *m_map.position < *m_map.keptUpTo) {
            if (DiskReadFileAt(m_in, *m_map.position, out, count) != 0)
                return -1;
            *m_map.position += count;
            return 0;
        }
        std::memcpy(out, m_map.bytes + *m_map.position, count);
        *m_map.position += count;
        return 0;
    }
    int ReadBE32(DWORD* value)
    {
        if (!m_mapped)
            return ::ReadBE32(m_in, value);
        if (!Holds(4))
            return -1;
        *value = GetBE32(m_map.bytes + *m_map.position);
        *m_map.position += 4;
        return 0;
    }
    // A chunk header: two values, 0 when both were read.
    int ReadBE32Pair(DWORD* first, DWORD* second)
    {
        if (!m_mapped)
            return ::ReadBE32(m_in, first) != 0 ? -1 : ::ReadBE32(m_in, second);
        if (!Holds(8))
            return -1;
        const BYTE* at = m_map.bytes + *m_map.position;
        *first = GetBE32(at);
        *second = GetBE32(at + 4);
        *m_map.position += 8;
        return 0;
    }
    int Skip(DWORD count)
    {
        if (count == 0)
            return 0;
        if (!m_mapped)
            return DiskSeek(m_in, static_cast<long>(count), 1) >= 0 ? 0 : -1;
        *m_map.position += static_cast<long>(count);
        return 0;
    }
    long Position() { return m_mapped ? *m_map.position : DiskSeek(m_in, 0, 1); }
    // The next `count` bytes as a part kept where they lie in the file's bytes, or null when
    // they cannot be (a file mapped or read through a buffer, bytes handed out before, bytes not
    // on the part's alignment).
    BYTE* Keep(DWORD count, std::size_t align)
    {
        if (m_map.group == nullptr || !Holds(count) || *m_map.position < *m_map.keptUpTo)
            return nullptr;
        BYTE* part = const_cast<BYTE*>(m_map.bytes) + *m_map.position;
        if (reinterpret_cast<std::uintptr_t>(part) % align != 0)
            return nullptr;
        GroupHold(m_map.group, reinterpret_cast<char*>(part), count);
        *m_map.position += static_cast<long>(count);
        *m_map.keptUpTo = *m_map.position;
        return part;
    }
    long Size() { return m_mapped ? m_map.size : DiskFileLength(m_in); }
    // A block of `size` bytes for a part read from the file, from the file's group while that has
    // room, else alone; the first `filled` bytes are the caller's to overwrite.
    char* Block(DWORD size, DWORD filled)
    {
        if (!m_groupAsked) {
            m_group = DiskPartGroup(m_in, &MakePartGroup);
            m_groupAsked = true;
        }
        if (char* block = GroupBlock(m_group, size, filled))
            return block;
        return AllocMemToFill(size, filled);
    }

private:
    bool Holds(DWORD count) const
    {
        const long at = *m_map.position;
        return at <= m_map.size && static_cast<long>(count) <= m_map.size - at;
    }

    HANDLE m_in;
    bool m_mapped = false;
    DiskMappedRead m_map;
    BlockGroup* m_group = nullptr;
    bool m_groupAsked = false;
};

// The state of one form being read.
struct FormReader {
    FormSource& in;
    bool little;   // a file written in little-endian order: ids and lengths as stored
    DWORD length;  // the form length
    DWORD used;    // bytes of the form consumed, from the form type on
};

int ReadValue(FormReader& r, DWORD* value)
{
    if (r.in.ReadBE32(value) != 0)
        return -1;
    if (r.little)
        *value = SwapId(*value);
    return 0;
}

// A chunk's id and length.
int ReadChunkHeader(FormReader& r, DWORD* id, DWORD* length)
{
    if (r.in.ReadBE32Pair(id, length) != 0)
        return -1;
    if (r.little) {
        *id = SwapId(*id);
        *length = SwapId(*length);
    }
    return 0;
}

// How a chunk of a data form is held: the least size of its part's block, or one of these.
constexpr DWORD kTransient = 0xFFFFFFFE;  // read, used and let go
constexpr DWORD kSkipped = 0xFFFFFFFF;    // not read

DWORD PartMinimum(DWORD id, DWORD length, bool little)
{
    switch (id) {
    case MakeId("TRAN"):
    case MakeId("RECV"):
    case MakeId("AUDI"):
    case MakeId("BDEF"):
    case MakeId("TDEF"):
    case MakeId("AUTH"):
    case MakeId("CPRT"):
    case MakeId("SONG"):
    case MakeId("MSCN"):
    case MakeId("BAND"):
    case MakeId("LNAM"):
    case MakeId("BODY"):
    case MakeId("NAME"): return 0;
    case MakeId("MPIN"):
    case MakeId("MPOT"):
    case MakeId("MPBY"): return 256;
    // Read into a whole header, so that the byte swap never reaches past the block.
    case MakeId("SHDR"): return little ? 0 : sizeof(Synth);
    case MakeId("COMM"): return length <= 255 ? 256 : 0;
    case MakeId("FIND"): return length <= 127 ? 128 : 0;
    case MakeId("FILE"): return length <= 255 ? 256 : 0;
    // An extension without child names is kept as its zero-filled head (GetXtra grows it when
    // asked); a longer one is read into a whole zeroed one, so the byte swap of the child values
    // and every later use stay inside it.
    case MakeId("XTRA"): return length <= kXtraHeadSize ? kXtraHeadSize : sizeof(DFXtra);
    case MakeId("CHNL"):
    case MakeId("XDIR"):
    case MakeId("XFIL"):
    case MakeId("XBNK"): return kTransient;
    default: return kSkipped;
    }
}

DWORD BlockSize(DWORD length, DWORD minimum) { return VTMod(std::max(VTMod(length), minimum)); }

// ---- One allocation for a file's parts ---------------------------------------------------------

constexpr int kMaxWalkDepth = 10;

// A part whose block is just its chunk's bytes: kept where it lies in a file read whole, when
// on its alignment.
bool KeptAsItLies(DWORD length, DWORD minimum) { return length > 0 && BlockSize(length, minimum) == length; }

// The extension is a record of aligned fields; the other parts are bytes, texts and the packed
// header.
std::size_t PartAlign(DWORD id) { return id == MakeId("XTRA") ? alignof(DFXtra) : 1; }

// The room the parts of the forms between at and end take (but those kept where they lie), and
// the data-file record of each form that a list holds.
size_t SpaceOf(const BYTE* bytes, size_t at, size_t end, int depth, bool inList, bool kept)
{
    size_t total = 0;
    while (depth < kMaxWalkDepth && at + 12 <= end) {
        const DWORD id = GetBE32(bytes + at);
        const bool little = id == kMrof;
        const DWORD length = little ? SwapId(GetBE32(bytes + at + 4)) : GetBE32(bytes + at + 4);
        const size_t body = at + 8;
        const size_t stop = length > end - body ? end : body + length;
        if (id == kList) {
            total += SpaceOf(bytes, body + 4, stop, depth + 1, true, kept);
        } else if (id == kForm || id == kProp || little) {
            if (inList)
                total += GroupSpace(sizeof(DataFile));
            // The extension's head a member gets when its form has none, and the tag part of
            // one patch.
            bool extension = false;
            bool tags = false;
            for (size_t c = body + 4; c + 8 <= stop;) {
                DWORD chunk = GetBE32(bytes + c);
                DWORD size = GetBE32(bytes + c + 4);
                if (little) {
                    chunk = SwapId(chunk);
                    size = SwapId(size);
                }
                // A chunk longer than its form is refused by the reader: it takes no room.
                if (size > stop - c - 8)
                    break;
                const DWORD minimum = PartMinimum(chunk, size, little);
                const bool asItLies = kept && KeptAsItLies(size, minimum) &&
                                      reinterpret_cast<std::uintptr_t>(bytes + c + 8) % PartAlign(chunk) == 0;
                if (size > 0 && minimum < kTransient && !asItLies)
                    total += GroupSpace(BlockSize(size, minimum));
                extension = extension || (chunk == MakeId("XTRA") && size > 0);
                tags = tags || (chunk == MakeId("FIND") && size > 0);
                c += 8 + size + ((size & 1) && stop - c - 8 - size > 0 ? 1 : 0);
            }
            if (!extension)
                total += GroupSpace(kXtraHeadSize);
            if (!tags)
                total += GroupSpace(TagPartLength(nullptr));
        } else {
            break;
        }
        at = stop;
    }
    return total;
}

BlockGroup* MakePartGroup(const BYTE* bytes, long size, bool kept)
{
    // A damaged file of many tiny chunks that each ask for a large block must not make one huge
    // allocation: past this the parts are allocated one by one, each replacing the last.
    const size_t most = 8 * static_cast<size_t>(size) + 65536;
    // A large file's group needs no sizing pass (a whole read of the file before its parts are
    // read): its pages count only as the parts fill them.
    if (BlockGroup* group = NewBlockGroupUpTo(most))
        return group;
    return NewBlockGroup(std::min(SpaceOf(bytes, 0, static_cast<size_t>(size), 0, false, kept), most));
}

// A block of `size` bytes for a part read from the file, from its group while that has room.
char* FileBlock(HANDLE in, DWORD size, DWORD filled)
{
    if (char* block = GroupBlock(DiskPartGroup(in, &MakePartGroup), size, filled))
        return block;
    return AllocMemToFill(size, filled);
}

// Reads `length` chunk bytes into a new zero-filled block of at least `minimum` bytes, rounded
// up to even, from the file's group while that has room, or keeps them where they lie when they
// are the whole block and on the part's alignment; the pad byte is left to the caller.
// kDiskOk, kDiskReadError or kDiskNoMemory (the bytes are then skipped).
int ReadBlock(FormSource& in, DWORD length, DWORD minimum, std::size_t align, BYTE** block, DWORD* blockLength)
{
    *block = nullptr;
    *blockLength = 0;
    const DWORD size = BlockSize(length, minimum);
    if (KeptAsItLies(length, minimum)) {
        if (BYTE* kept = in.Keep(length, align)) {
            *block = kept;
            *blockLength = length;
            return kDiskOk;
        }
    }
    BYTE* bytes = reinterpret_cast<BYTE*>(in.Block(size, length));
    if (!bytes)
        return in.Skip(length) == 0 ? kDiskNoMemory : kDiskReadError;
    if (in.Read(bytes, length) != 0) {
        FreeMem(bytes, size);
        return kDiskReadError;
    }
    *block = bytes;
    *blockLength = size;
    return kDiskOk;
}

template <class T>
void Install(T*& part, DWORD& partLength, BYTE* block, DWORD blockLength)
{
    // A part read twice: the first goes.
    if (part != nullptr)
        FreeChunk(part, partLength);
    part = reinterpret_cast<T*>(block);
    partLength = blockLength;
}

void ReadLinkText(char* field, const BYTE* block, DWORD length)
{
    size_t n = strnlen(reinterpret_cast<const char*>(block), std::min<DWORD>(length, 255));
    std::memcpy(field, block, n);
    std::memset(field + n, 0, 256 - n);
}

// The NAME part as c entries of 33 bytes when it holds fewer: entry i is the text at
// i * (old length / c).
void RebuildNames(DataFile* data, DWORD count)
{
    DWORD oldLength = data->m_nameLen;
    if (count == 0 || count > kMaxPatches || oldLength >= 33 * count)
        return;
    char* names = AllocMem(VTMod(33 * count));
    if (!names)
        return;
    DWORD stride = oldLength / count;
    DWORD width = std::min<DWORD>(stride, 32);
    for (DWORD i = 0; i < count && width > 0; ++i) {
        const char* from = data->m_pName + i * stride;
        std::memcpy(names + 33 * i, from, strnlen(from, width));
    }
    Install(data->m_pName, data->m_nameLen, reinterpret_cast<BYTE*>(names), VTMod(33 * count));
}

bool TagFilterPasses(const DataFile* data, const char* filter)
{
    if (!filter || !*filter)
        return true;
    std::string_view tags(data->m_pFind, strnlen(data->m_pFind, data->m_findLen));
    return tags.find(filter) != std::string_view::npos;
}

void FixWindowValue(short& value, short replacement)
{
    if (value > kMaxWindowValue)
        value = replacement;
}

// One chunk of a data form; the chunk header has been read.
int ReadChunk(FormReader& r, DataFile* data, bool asMember, const char* filter, DWORD id,
              DWORD length)
{
    FormSource& in = r.in;
    const bool essential = id == MakeId("SHDR") || id == MakeId("BODY");
    if (length == 0)
        return essential ? kDiskReadError : kDiskOk;
    const DWORD minimum = PartMinimum(id, length, r.little);
    if (minimum == kSkipped)
        return in.Skip(length) == 0 ? kDiskOk : kDiskReadError;
    BYTE* block = nullptr;
    DWORD size = 0;
    // A part used at once and let go is read here, as far as it is used (a link text at most).
    BYTE transient[264];
    auto read = [&]() -> int {
        if (minimum == kTransient) {
            // Past the bytes read only a short channel part's first word is read.
            std::memset(transient, 0, 8);
            const DWORD take = std::min<DWORD>(length, sizeof transient);
            if (in.Read(transient, take) != 0 || in.Skip(length - take) != 0)
                return kDiskReadError;
            block = transient;
            return kDiskOk;
        }
        int rc = ReadBlock(in, length, minimum, PartAlign(id), &block, &size);
        // A part that cannot be held is passed over unless the form is nothing without it.
        if (rc == kDiskNoMemory && !essential)
            rc = kDiskOk;
        return rc;
    };
    int rc = kDiskOk;
    // The parts that are read as they are.
    auto raw = [&](auto*& part, DWORD& partLength) {
        if ((rc = read()) == kDiskOk && block)
            Install(part, partLength, block, size);
        return rc;
    };
    switch (id) {
    case MakeId("TRAN"): return raw(data->m_pTran, data->m_tranLen);
    case MakeId("RECV"): return raw(data->m_pRecv, data->m_recvLen);
    case MakeId("AUDI"): return raw(data->m_pAudi, data->m_audiLen);
    case MakeId("BDEF"): return raw(data->m_pBdef, data->m_bdefLen);
    case MakeId("TDEF"): return raw(data->m_pTdef, data->m_tdefLen);
    case MakeId("AUTH"): return raw(data->m_pAuth, data->m_authLen);
    case MakeId("CPRT"): return raw(data->m_pCprt, data->m_cprtLen);
    case MakeId("SONG"): return raw(data->m_pSong, data->m_songLen);
    case MakeId("MSCN"): return raw(data->m_pMscn, data->m_mscnLen);
    case MakeId("BAND"): return raw(data->m_pBand, data->m_bandLen);
    case MakeId("LNAM"): return raw(data->m_pLnam, data->m_lnamLen);
    case MakeId("MPIN"):
    case MakeId("MPOT"):
    case MakeId("MPBY"): {
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        if (id == MakeId("MPIN"))
            Install(data->m_pMpin, data->m_mpinLen, block, size);
        else if (id == MakeId("MPOT"))
            Install(data->m_pMpot, data->m_mpotLen, block, size);
        else
            Install(data->m_pMpby, data->m_mpbyLen, block, size);
        return kDiskOk;
    }
    case MakeId("SHDR"):
        if (r.little) {
            if ((rc = read()) != kDiskOk)
                return rc;
            Install(data->m_pShdr, data->m_shdrLen, block, size);
            if (DiskMSFixSynth(data) != 0)
                return kDiskNoMemory;
            DiskSynthFix(data->m_pShdr);
        } else {
            if ((rc = read()) != kDiskOk)
                return rc;
            FlipSynth(reinterpret_cast<Synth*>(block), static_cast<int>(length));
            Install(data->m_pShdr, data->m_shdrLen, block, size);
            if (length < sizeof(Synth))
                DiskSynthFix(data->m_pShdr);
        }
        if (data->m_pShdr->m_paramCount == 0)
            data->m_pShdr->m_paramCount = data->m_pShdr->m_patchStride;
        if (data->m_pShdr->m_patchCount > kMaxPatches ||
            data->m_pShdr->m_dataLength > kMaxDataLength)
            return kDiskReadError;
        return kDiskOk;
    case MakeId("BODY"):
        if ((rc = read()) == kDiskOk)
            Install(data->m_pBody, data->m_bodyLen, block, size);
        return rc;
    case MakeId("COMM"):
        if ((rc = read()) == kDiskOk && block)
            Install(data->m_pComm, data->m_commLen, block, size);
        return rc;
    case MakeId("FIND"):
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        if (length <= 127)
            block[15] = 0;
        Install(data->m_pFind, data->m_findLen, block, size);
        return TagFilterPasses(data, filter) ? kDiskOk : kDiskFiltered;
    case MakeId("FILE"):
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        // The file name is a text wherever it is used: it always ends within its part.
        block[length <= 255 ? 255 : size - 1] = 0;
        Install(data->m_pFile, data->m_fileLen, block, size);
        return kDiskOk;
    case MakeId("NAME"):
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        Install(data->m_pName, data->m_nameLen, block, size);
        if (const Synth* s = GetSynth(data))
            RebuildNames(data, s->m_patchCount);
        return kDiskOk;
    case MakeId("CHNL"):
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        std::memcpy(data->m_chnl, block, 4);
        if (asMember && length >= 8)
            data->m_instrumentId = GetBE32(block + 4);
        return kDiskOk;
    case MakeId("XTRA"): {
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        auto* x = reinterpret_cast<DFXtra*>(block);
        FlipDFXtra(x, static_cast<int>(std::min<DWORD>(length, sizeof(DFXtra))));
        FixWindowValue(x->m_winLeft, 20);
        FixWindowValue(x->m_winTop, 20);
        FixWindowValue(x->m_winWidth, 400);
        FixWindowValue(x->m_winHeight, 400);
        FixWindowValue(x->m_bankLayout, 40);
        Install(data->m_pXtra, data->m_xtraLen, block, size);
        return kDiskOk;
    }
    case MakeId("XDIR"):
    case MakeId("XFIL"):
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        ReadLinkText(id == MakeId("XDIR") ? data->m_linkDir : data->m_linkFile, block, length);
        data->m_linkFlag = 1;
        return kDiskOk;
    case MakeId("XBNK"):
        if ((rc = read()) != kDiskOk || !block)
            return rc;
        data->m_linkPatch = static_cast<short>(length >= 2 ? block[0] << 8 | block[1] : 0);
        data->m_linkFlag = 1;
        return kDiskOk;
    default:
        break;
    }
    return in.Skip(length) == 0 ? kDiskOk : kDiskReadError;
}

// The parts a member or a library form gets after reading.
void Complete(VTBasics* basics, FormSource& in, DataFile* data, bool asMember, int mode)
{
    // The extension a member gets stays a head until something asks for the whole (GetXtra).
    if ((asMember || mode == 1) && !data->m_pXtra) {
        if (char* head = in.Block(kXtraHeadSize, 0)) {
            data->m_pXtra = reinterpret_cast<DFXtra*>(head);
            data->m_xtraLen = kXtraHeadSize;
            data->m_pXtra->m_createdByReader = 1;
        }
    }
    if (!(asMember || mode == 1 || mode == 2) || !basics)
        return;
    // The tag part the completion adds to a form without one comes from the file's group too.
    if (mode != 1 && !data->m_pFind) {
        const DWORD length = TagPartLength(data);
        if (char* tags = length != 0 ? in.Block(length, 0) : nullptr) {
            data->m_pFind = tags;
            data->m_findLen = length;
        }
    }
    basics->AddDataFileComponents(data, mode, nullptr);
    if ((mode == 0 || mode == 1) && GetSynth(data)) {
        const DWORD patches = GetSynth(data)->m_patchCount;
        UpdateDataFileOnLoad(basics, data);
        basics->DrvUpdateDataFile(data);
        // An update that changed the number of patches: the per-patch parts follow it (new
        // patches not defined).
        if (GetSynth(data)->m_patchCount != patches)
            basics->AddDataFileComponents(data, mode, nullptr);
    }
}

int ReadFormBody(VTBasics* basics, HANDLE file, DataFile* data, bool asMember, const char* filter,
                 int mode, DWORD id)
{
    FormSource in(file);
    if (id == 0 && in.ReadBE32(&id) != 0)
        return kDiskReadError;
    DiskSetLastId(id == kMrof || id == kProp ? kForm : id);
    FormReader r{in, false, 0, 4};
    if (id == kMrof)
        r.little = true;
    else if (id == kList)
        return kDiskNotBankOrPatch;
    else if (id != kForm && id != kProp)
        return kDiskNotSysEx;
    DWORD type;
    if (ReadValue(r, &r.length) != 0 || ReadValue(r, &type) != 0)
        return kDiskReadError;
    // The form must lie within the file: a cut file is found here, before anything is allocated.
    long at = in.Position();
    long size = in.Size();
    if (at < 0 || size < 0 || (r.length > 4 && r.length - 4 > static_cast<DWORD>(size - at)))
        return kDiskReadError;
    if (!data->m_pWork)
        data->m_workLen = r.length;
    if (asMember) {
        if (type != kBank)
            return kDiskNotBankOrPatch;
    } else {
        bool syn = (type & 0xFFFFFF00u) == (MakeId("SYN0") & 0xFFFFFF00u) &&
                   (type & 0xFF) >= '1' && (type & 0xFF) <= '9';
        if (!syn && type != MakeId("SYTH"))
            return kDiskNotDriver;
    }
    while (r.used < r.length) {
        DWORD left = r.length - r.used;
        DWORD chunkId, length;
        if (left < 8 || ReadChunkHeader(r, &chunkId, &length) != 0)
            return kDiskReadError;
        if (length > left - 8)
            return kDiskReadError;
        int rc = ReadChunk(r, data, asMember, filter, chunkId, length);
        if (rc != kDiskOk)
            return rc;
        DWORD pad = (length & 1) && left - 8 - length > 0 ? 1 : 0;
        if (pad && in.Skip(1) != 0)
            return kDiskReadError;
        r.used += 8 + length + pad;
    }
    Complete(basics, in, data, asMember, mode);
    return kDiskOk;
}

}  // namespace

void SetSharedFormWriting(bool on) { g_sharedForm = on; }

DWORD IFFSize(const char* text)
{
    return static_cast<DWORD>(((text ? std::strlen(text) : 0) + 2) & ~size_t{1});
}

DWORD IFFSize(DWORD n) { return VTMod(n); }

bool isBlockActive(const void* block, DWORD length)
{
    if (!block)
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(block);
    for (DWORD i = 0; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word)
            return true;
    }
    return false;
}

int ReadIff(HANDLE file, BYTE** block, DWORD* length, DWORD minimum)
{
    *block = nullptr;
    *length = 0;
    DWORD n;
    if (ReadBE32(file, &n) != 0)
        return -2;
    FormSource in(file);
    long at = in.Position();
    long size = in.Size();
    if (at < 0 || size < 0 || n > static_cast<DWORD>(std::min<long>(size - at, 0x7FFFFFF0)))
        return -2;
    // A block of unknown use is aligned as one from the heap would be.
    int rc = ReadBlock(in, n, minimum, alignof(std::max_align_t), block, length);
    if (rc == kDiskNoMemory)
        return -6;
    if (rc != kDiskOk)
        return -2;
    if ((n & 1) && at + static_cast<long>(n) < size)
        in.Skip(1);
    return static_cast<int>(n);
}

int WriteFormSection(HANDLE file, const char* id, const void* bytes, DWORD length)
{
    static const BYTE kPad = 0;
    if (WriteTest(file, id, 4) != 0 || WriteBE32(file, VTMod(length)) != 0 ||
        WriteTest(file, bytes, length) != 0 || ((length & 1) && WriteTest(file, &kPad, 1) != 0))
        return kDiskNoMemory;
    return kDiskOk;
}

int DiskWriteForm(VTBasics* basics, HANDLE file, DataFile* data, bool asMember)
{
    if (!data)
        return kDiskWriteError;
    const DWORD formId = g_sharedForm ? kProp : kForm;
    if (data->m_linkFlag)
        return WriteLinkForm(file, formId, data);

    const Synth* synth = GetSynth(data);
    BYTE chnl[8] = {};
    std::memcpy(chnl, data->m_chnl, 4);
    if (synth)
        data->m_instrumentId = synth->m_instrumentId;
    if (asMember)
        PutBE32(chnl + 4, data->m_instrumentId);

    // The header and the extension go out big-endian from copies; the record stays as it is.
    std::vector<BYTE> shdr;
    if (data->m_pShdr && data->m_shdrLen) {
        shdr.assign(std::max<size_t>(data->m_shdrLen, sizeof(Synth)), 0);
        std::memcpy(shdr.data(), data->m_pShdr, data->m_shdrLen);
        FlipSynth(reinterpret_cast<Synth*>(shdr.data()), static_cast<int>(data->m_shdrLen));
    }
    std::vector<BYTE> xtra;
    DWORD xtraLength = 0;
    if (data->m_pXtra && data->m_xtraLen) {
        xtra.assign(std::max<size_t>(data->m_xtraLen, sizeof(DFXtra)), 0);
        std::memcpy(xtra.data(), data->m_pXtra, data->m_xtraLen);
        auto* x = reinterpret_cast<DFXtra*>(xtra.data());
        xtraLength = ChildNamesUsed(x) ? static_cast<DWORD>(xtra.size()) : 96;
        FlipDFXtra(x, static_cast<int>(std::min<DWORD>(xtraLength, sizeof(DFXtra))));
    }
    std::vector<BYTE> fileText = TextChunk(data->m_pFile, data->m_fileLen);
    std::vector<BYTE> mpin = TextChunk(data->m_pMpin, data->m_mpinLen);
    std::vector<BYTE> mpot = TextChunk(data->m_pMpot, data->m_mpotLen);
    std::vector<BYTE> mpby = TextChunk(data->m_pMpby, data->m_mpbyLen);

    std::vector<OutChunk> chunks;
    auto add = [&](const char* id, const void* bytes, DWORD length, bool condition) {
        if (condition && bytes)
            chunks.push_back({id, bytes, length});
    };
    auto active = [](const void* bytes, DWORD length) { return isBlockActive(bytes, length); };
    add("CHNL", chnl, asMember ? 8 : 4, true);
    add("SHDR", shdr.data(), data->m_shdrLen, !shdr.empty());
    add("COMM", data->m_pComm, data->m_commLen, active(data->m_pComm, data->m_commLen));
    add("FIND", data->m_pFind, data->m_findLen, active(data->m_pFind, data->m_findLen));
    add("NAME", data->m_pName, data->m_nameLen, data->m_nameLen > 0);
    add("FILE", fileText.data(), static_cast<DWORD>(fileText.size()),
        data->m_pFile && data->m_fileLen);
    add("TRAN", data->m_pTran, data->m_tranLen, data->m_tranLen > 0);
    add("RECV", data->m_pRecv, data->m_recvLen, data->m_recvLen > 0);
    add("AUDI", data->m_pAudi, data->m_audiLen, data->m_audiLen > 0);
    add("XTRA", xtra.data(), xtraLength, !xtra.empty());
    add("BDEF", data->m_pBdef, data->m_bdefLen, data->m_bdefLen > 0);
    add("TDEF", data->m_pTdef, data->m_tdefLen, data->m_tdefLen > 0);
    add("AUTH", data->m_pAuth, data->m_authLen, active(data->m_pAuth, data->m_authLen));
    add("CPRT", data->m_pCprt, data->m_cprtLen, active(data->m_pCprt, data->m_cprtLen));
    add("SONG", data->m_pSong, data->m_songLen, active(data->m_pSong, data->m_songLen));
    add("MSCN", data->m_pMscn, data->m_mscnLen, active(data->m_pMscn, data->m_mscnLen));
    add("BAND", data->m_pBand, data->m_bandLen, active(data->m_pBand, data->m_bandLen));
    add("LNAM", data->m_pLnam, data->m_lnamLen, active(data->m_pLnam, data->m_lnamLen));
    add("MPIN", mpin.data(), static_cast<DWORD>(mpin.size()),
        HasText(data->m_pMpin, data->m_mpinLen));
    add("MPOT", mpot.data(), static_cast<DWORD>(mpot.size()),
        HasText(data->m_pMpot, data->m_mpotLen));
    add("MPBY", mpby.data(), static_cast<DWORD>(mpby.size()),
        HasText(data->m_pMpby, data->m_mpbyLen) && synth && (synth->m_patchBayBits & 1));
    add("BODY", data->m_pBody, data->m_bodyLen, data->m_bodyLen > 0);

    uint64_t length = 4;
    for (const OutChunk& c : chunks)
        length += 8 + uint64_t{VTMod(c.length)};
    if (length > 0x7FFFFFFF)
        return kDiskWriteError;
    DWORD type = asMember ? kBank : FormTypeForSingleFile(basics);
    if (WriteBE32(file, formId) || WriteBE32(file, static_cast<DWORD>(length)) ||
        WriteBE32(file, type))
        return kDiskWriteError;
    for (const OutChunk& c : chunks) {
        if (WriteFormSection(file, c.id, c.bytes, c.length) != kDiskOk)
            return kDiskWriteError;
    }
    return kDiskOk;
}

DataFile* AllocDataFileFor(HANDLE file)
{
    return reinterpret_cast<DataFile*>(FileBlock(file, sizeof(DataFile), 0));
}

int DiskReadForm(VTBasics* basics, HANDLE file, DataFile* data, bool asMember, const char* filter,
                 int mode, DWORD id)
{
    if (!data)
        return kDiskNoMemory;
    int rc = ReadFormBody(basics, file, data, asMember, filter, mode, id);
    if (rc != kDiskOk)
        FreeData(data);
    return rc;
}
