// The data-file operations of the services object: completing records, patch names, variable-size
// data, tags, ports, device-settings records and the storage-format forwarders.
#include "core/DataFileServices.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/Memory.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/codec/PatchNames.h"
#include "core/codec/StorageFormats.h"
#include "hostshim/Files.h"
#include "core/LayerServices.h"

namespace {

constexpr DWORD kNameEntry = 33;      // NAME: 32 characters and a zero per patch
constexpr DWORD kTagsPerPatch = 128;  // FIND: 8 tags of 16 bytes
constexpr DWORD kTagSize = 16;
// The longest name in characters; one byte less than the buffer size, so that the terminator fits.
constexpr int kNameMax = VTBasics::kPatchNameSize - 1;

// Sizes of parts are even; 0 stands for a size that a 32-bit length cannot hold.
DWORD Even(uint64_t size) { return size + (size & 1) > 0xFFFFFFFEu ? 0 : DWORD(size + (size & 1)); }

// Lengths are handed to the codecs as int; a larger value is cut to INT_MAX and so cannot turn
// negative.
int ClampToInt(uint64_t value) { return static_cast<int>(std::min<uint64_t>(value, INT_MAX)); }

// The bank data of a file: BODY from the first patch (Synth 46) on.
struct Bank {
    // A null pointer with length 0 stands for a file without patch data.
    BYTE* data = nullptr;
    int length = 0;
};

Bank BankOf(const DataFile* file, const Synth* s)
{
    // A BODY no longer than the header holds no patch data. The test must precede the unsigned
    // subtraction below, which would wrap. With a header of 10, a BODY of 10 gives an empty bank
    // and one of 74 gives 64 bytes.
    if (file->m_pBody == nullptr || s->m_headerSize >= file->m_bodyLen)
        return {};
    return {file->m_pBody + s->m_headerSize, ClampToInt(file->m_bodyLen - s->m_headerSize)};
}

// The slots below carry no lengths: their data are bounded by the Synth data length (42), the
// size of a complete BODY. Bank data start at the first patch, so they lack the header bytes.
int DataLength(const Synth* s) { return ClampToInt(s->m_dataLength); }
int BankLength(const Synth* s)
{
    // Compared before subtracting, because a data length of 10 with a header of 16 would otherwise
    // wrap to a huge length instead of giving 0.
    return s->m_dataLength > s->m_headerSize ? ClampToInt(s->m_dataLength - s->m_headerSize) : 0;
}

// The data offset of patch `index` in bank data; false when it does not fit 32 bits.
bool PatchOffset(const Synth* s, int64_t index, unsigned* offset)
{
    if (index < 0)
        return false;
    // Computed in 64 bits so that an overflow is seen and not wrapped. Index 2, stride 100 and
    // parameter offset 6 give 206, which BankRealOfs then converts. Index 70000 with stride 70000
    // gives 4,900,000,000, above UINT_MAX, and is refused.
    const uint64_t logical = static_cast<uint64_t>(index) * s->m_patchStride + s->m_paramOffset;
    if (logical > UINT_MAX)
        return false;
    *offset = BankRealOfs(s, static_cast<unsigned>(logical));
    return true;
}

// Cuts trailing spaces in place, and no other white space. A text of spaces alone becomes empty.
void TrimRight(char* text)
{
    size_t k = std::strlen(text);
    while (k > 0 && text[k - 1] == ' ')
        text[--k] = 0;
}

// Needs max + 1 bytes in out. The text may lack a terminator within its first max bytes, as a full
// fixed-size field does, because strnlen stops there. The two areas must not overlap.
void CopyCut(char* out, const char* text, size_t max)
{
    const size_t length = strnlen(text, max);
    std::memcpy(out, text, length);
    out[length] = 0;
}

// A text part as a C string of at most length - 1 characters, copied into out (256 bytes).
void PartText(const char* part, DWORD length, char* out)
{
    out[0] = 0;
    // The length test keeps the subtraction from wrapping at 0. A part of 1 byte gives an empty
    // text, and a part longer than kPortNameSize gives its first kPortNameSize - 1 characters.
    if (part != nullptr && length > 0)
        CopyCut(out, part, std::min<DWORD>(length, kPortNameSize) - 1);
}

// Writes text into a text part, cut to its length - 1 characters.
void SetPartText(char* part, DWORD length, const char* text)
{
    // A missing or empty part drops the text silently. A part of 8 bytes takes 7 characters and
    // the zero; bytes behind the zero keep their old content.
    if (part == nullptr || length == 0)
        return;
    CopyCut(part, text, length - 1);
}

// Resizes an existing part to `size` bytes, keeping min(old, new) bytes and filling the rest
// with `fill`. A failed allocation keeps the old part.
template <class T>
void ResizePart(T*& part, DWORD& length, DWORD size, BYTE fill)
{
    // A size of 0 is what Even returns for an overflow, so the old part stays as it is. A missing
    // part is the business of NewPart.
    if (part == nullptr || length == size || size == 0)
        return;
    char* block = AllocMem(size);
    if (block == nullptr)
        return;
    std::memset(block, fill, size);
    // The fill above covers the whole block first, so only the grown tail keeps it: going from 64
    // to 128 bytes keeps 64 old bytes and leaves 64 filled ones.
    std::memcpy(block, part, std::min(length, size));
    // The old block is freed with its old length, so this must run before length is changed.
    FreeMem(part, length);
    part = reinterpret_cast<T*>(block);
    length = size;
}

// Allocates a missing part of `size` bytes filled with `fill`; false when that fails.
template <class T>
bool NewPart(T*& part, DWORD& length, DWORD size, BYTE fill)
{
    // Size 0, the overflow mark of Even, counts as a failure. On failure part and length keep
    // their values.
    char* block = size != 0 ? AllocMem(size) : nullptr;
    if (block == nullptr)
        return false;
    std::memset(block, fill, size);
    part = reinterpret_cast<T*>(block);
    length = size;
    return true;
}

// A bank-select value of Synth 289 or 290 as the instrument INI names it: -3 and -2 derive it
// from the device value, other codes below -1 give 0.
int BankSelectValue(const Synth* s, signed char code)
{
    // The two device bytes form one number, and this code takes the seven bits above its lowest
    // seven. High byte 1 and low byte 0x85 make 0x185 = 389, and 389 >> 7 gives 3.
    if (code == -3)
        return (((s->m_deviceIdHigh << 8) | s->m_deviceId) >> 7) & 0x7F;
    // The lowest seven bits of the same number: 0x85 gives 5, and 3 * 128 + 5 is 389 again.
    if (code == -2)
        return s->m_deviceId & 0x7F;
    if (code < -1)
        return 0;
    // -1 passes through unchanged, so a section name can contain "MSB-1".
    return code;
}

// The text after the first space of an INI entry; null when there is no space.
const char* AfterSpace(const char* entry)
{
    // Only the first space splits the entry: "0 Grand Piano" gives "Grand Piano". An entry that
    // ends in its first space gives an empty text, not null, and callers treat the two
    // differently.
    const char* space = std::strchr(entry, ' ');
    return space != nullptr ? space + 1 : nullptr;
}

bool SameName(const char* a, const char* b) { return macstricmp(a, b) == 0; }

}  // namespace

// ---- Completing a record ------------------------------------------------------------------------

DWORD TagPartLength(const DataFile* file)
{
    const Synth* s = GetSynth(file);
    const bool keepsBits = s != nullptr && s->m_keepsDefinedBits != 0;
    // At least one patch is counted, so a record without patches or without defined bits still has
    // room for one set of tags: 128 bytes, against 8192 for 64 patches.
    const uint64_t n = keepsBits ? std::max<uint64_t>(s->m_patchCount, 1) : 1;
    return Even(n * kTagsPerPatch);
}

// Adds missing parts and fits existing ones to the sizes the Synth header asks for. Mode 1 skips
// creating a BODY and the text parts, and mode 2 skips the port names. False means a null file or
// that a required new part could not be allocated; parts added before that stay in the file. A
// failed resize is not reported, as the old part is kept.
bool VTBasics::AddDataFileComponents(DataFile* file, int mode, char* instrument)
{
    if (file == nullptr)
        return false;
    Synth* s = GetSynth(file);
    const bool keepsBits = s != nullptr && s->m_keepsDefinedBits != 0;
    const uint64_t patches = s != nullptr ? s->m_patchCount : 0;
    // The number of texts and tag sets, which differs from patches: a record without defined bits
    // has one of each, whatever its patch count.
    const uint64_t n = keepsBits ? std::max<uint64_t>(patches, 1) : 1;

    // 1. BODY.
    if (s != nullptr && file->m_pBody != nullptr && (s->m_receiveFlags & 2) != 0) {
        // An existing BODY is fitted only when receive flag bit 2 is set. With the bit clear its
        // length is left alone; VariableSizeBackup works on just those records.
        const DWORD want = Even(s->m_dataLength);
        if (want != 0 && want != file->m_bodyLen) {
            // When this allocation fails the old BODY stays and the call goes on, unlike the
            // creation of a missing BODY below.
            if (char* block = ::AllocMem(want)) {
                const DWORD dataLength = s->m_dataLength;
                // Bounded by both lengths: shrinking a BODY of 200 bytes to a data length of 101
                // copies 101 bytes into a block of 102.
                std::memcpy(block, file->m_pBody, std::min(dataLength, file->m_bodyLen));
                ::FreeMem(file->m_pBody, file->m_bodyLen);
                file->m_pBody = reinterpret_cast<BYTE*>(block);
                file->m_bodyLen = want;
            }
        }
    } else if (s != nullptr && file->m_pBody == nullptr && mode != 1 && s->m_dataLength != 0) {
        if (!NewPart(file->m_pBody, file->m_bodyLen, Even(s->m_dataLength), 0))
            return false;
    }

    // 2. NAME.
    if (s != nullptr && s->m_namesInNamePart != 0 && patches != 0) {
        // 3 patches need 99 bytes, made even as 100; 128 patches need 4224.
        const DWORD size = Even(patches * kNameEntry);
        if (file->m_pName != nullptr)
            ResizePart(file->m_pName, file->m_nameLen, size, 0);
        else if (!NewPart(file->m_pName, file->m_nameLen, size, 0))
            return false;
    }

    // 3. XTRA.
    if (file->m_pXtra == nullptr) {
        // Only a new XTRA is filled in; an existing one keeps its instrument name, defined state
        // and time, even when instrument is given.
        if (!NewPart(file->m_pXtra, file->m_xtraLen, static_cast<DWORD>(sizeof(DFXtra)), 0))
            return false;
        DFXtra* x = file->m_pXtra;
        // The block is zeroed, so without an instrument the name stays empty, and step 8 then has
        // no INI file to look for.
        if (instrument != nullptr)
            CopyCut(x->m_instrumentName, instrument, sizeof(x->m_instrumentName) - 1);
        // keepsBits is true only with a Synth, so testing it first guards the access to s. The
        // setting is asked only when the Synth does not use patch bits.
        const bool defined =
            keepsBits && (s->m_usesPatchBits != 0 || MainAutoDefinePatchesAndBanks(-1) == 1);
        x->m_notDefined = defined ? 0 : 1;
        x->m_saveTime = GetTime32();
    }

    // 4 and 5. BDEF (new patches not defined) and TDEF (new patches transmitted).
    if (keepsBits && patches != 0) {
        // One bit per patch, rounded up to whole bytes and then to an even size: 10 patches take 2
        // bytes, 17 take 3 and so 4.
        const DWORD size = Even((patches + 7) / 8);
        if (file->m_pBdef != nullptr)
            ResizePart(file->m_pBdef, file->m_bdefLen, size, 0xFF);
        else if (!NewPart(file->m_pBdef, file->m_bdefLen, size, 0xFF))
            return false;
        if (file->m_pTdef != nullptr)
            ResizePart(file->m_pTdef, file->m_tdefLen, size, 0);
        else if (!NewPart(file->m_pTdef, file->m_tdefLen, size, 0))
            return false;
    }

    // 6. Text parts; their failures do not count.
    if (mode != 1) {
        // An empty text of one patch is the shared empty block until something writes it.
        const DWORD text = Even(n * kTextPerPatch);
        EnsureTextPart(&file->m_pAuth, &file->m_authLen, text);
        EnsureTextPart(&file->m_pCprt, &file->m_cprtLen, text);
        EnsureTextPart(&file->m_pSong, &file->m_songLen, text);
        EnsureTextPart(&file->m_pMscn, &file->m_mscnLen, text);
        EnsureTextPart(&file->m_pBand, &file->m_bandLen, text);
        EnsureTextPart(&file->m_pLnam, &file->m_lnamLen, text);
        EnsureTextPart(&file->m_pComm, &file->m_commLen, text);
        AllocChunk(&file->m_pFind, &file->m_findLen, TagPartLength(file));
    }

    // 7. Port names: an unnamed port gets the name of the header's port, shared.
    if (mode != 2) {
        // The references make changes of pointer and length land in the file record itself.
        struct Port {
            char*& part;
            DWORD& length;
            bool in;
            BYTE number;
        };
        // Without a Synth the number 0 is only a filler, since the lookup below is skipped and the
        // name stays empty.
        for (const Port& p : {Port{file->m_pMpin, file->m_mpinLen, true, BYTE(s ? s->m_portIn : 0)},
                              Port{file->m_pMpot, file->m_mpotLen, false, BYTE(s ? s->m_portOut : 0)},
                              Port{file->m_pMpby, file->m_mpbyLen, false, BYTE(s ? s->m_patchBayPort : 0)}}) {
            char name[kPortNameSize];
            name[0] = 0;
            // Decided before EnsureTextPart touches the part, so a name already in the file is
            // never replaced by that of the header's port.
            const bool unnamed = p.part == nullptr || p.part[0] == 0;
            if (s != nullptr && unnamed) {
                if (p.in)
                    InGetPortName(p.number, name);
                else
                    OutGetPortName(p.number, name);
            }
            if (p.part == nullptr) {
                EnsureTextPart(&p.part, &p.length, kPortNameSize, name);
                continue;
            }
            EnsureTextPart(&p.part, &p.length, kPortNameSize);
            // The part may still be a shared block, so OwnPart comes before the write. With no
            // name found nothing is written.
            if (s != nullptr && p.part != nullptr && p.part[0] == 0 && name[0] != 0)
                SetPartText(OwnPart(p.part, p.length), p.length, name);
        }
    }

    // 8. Default names of ROM banks from "<definition>\<instrument>.ini".
    const DFXtra* x = GetXtraHead(file);
    // keepsBits comes first because it implies a Synth, which the later tests read. The names are
    // an optional extra, so each early end from here on still returns true.
    if (!keepsBits || file->m_pBody == nullptr || x == nullptr || x->m_instrumentName[0] == 0 ||
        s->m_romData == 0 || s->m_patchChangeStyle == 0 || s->m_patchChangeStyle == 5 ||
        s->m_patchChangeStyle == 6 || s->m_defn[0] == 0)
        return true;
    char defn[80];
    GetDefn(s, defn, sizeof defn);
    char name[sizeof x->m_instrumentName];
    CopyCut(name, x->m_instrumentName, sizeof name - 1);
    // Both names come from the file; only plain names may lead into the instrument folder.
    if (!IsPlainName(defn) || !IsPlainName(name))
        return true;
    char folder[256];
    MainGetInstrPath(folder, sizeof folder);
    char ini[600];
    std::snprintf(ini, sizeof ini, "%s/%s/%s.ini", folder, defn, name);
    char section[40];
    // Codes 0 and 3 give the section "MSB0:LSB3"; the special codes -3 and -2 are turned into
    // values first.
    std::snprintf(section, sizeof section, "MSB%d:LSB%d", BankSelectValue(s, s->m_bankSelectMsb),
                  BankSelectValue(s, s->m_bankSelectLsb));
    const Bank bank = BankOf(file, s);
    const int nameLength = ClampToInt(s->m_nameLength);
    // A stride of 0 puts every patch at one place: its name is written once.
    const uint64_t count = s->m_patchStride != 0 ? patches : std::min<uint64_t>(patches, 1);
    for (uint64_t i = 0; i < count; ++i) {
        unsigned offset = 0;
        // Ends at the first patch that starts outside the BODY, so a file shorter than its header
        // claims gets names only for the patches present. An empty bank ends the loop at once.
        if (!PatchOffset(s, static_cast<int64_t>(i), &offset) ||
            offset >= static_cast<unsigned>(bank.length))
            break;
        char key[24];
        char entry[256] = {};
        std::snprintf(key, sizeof key, "%llu", static_cast<unsigned long long>(i));
        InstrumentIniString(section, key, "", entry, sizeof entry, ini);
        // An entry that is missing or has no space leaves the name in the BODY as it was. The key
        // is the plain patch index, without the program offset that LoadPatchNames adds.
        if (const char* text = AfterSpace(entry))
            BankWriteString(s, bank.data, bank.length, text, nameLength, offset, s->m_nameOffset,
                            s->m_nameEncoding);
    }
    return true;
}

// ---- Patch names --------------------------------------------------------------------------------

void VTBasics::GetPatchName(DataFile* file, int index, char* out)
{
    // A NAME part takes precedence, and the BODY is decoded only when there is none. The buffer
    // must hold kNameEntry bytes for the first case and kPatchNameSize for the second. It is
    // emptied at the start, so each later failure yields an empty name.
    if (out == nullptr)
        return;
    out[0] = 0;
    if (file == nullptr || index < 0)
        return;
    const Synth* s = GetSynth(file);
    if (file->m_pName != nullptr && file->m_nameLen != 0) {
        // The entry must lie in the NAME part too: a header may count more patches than a
        // damaged file holds names for.
        if ((s != nullptr && static_cast<DWORD>(index) >= s->m_patchCount) ||
            (static_cast<uint64_t>(index) + 1) * kNameEntry > file->m_nameLen)
            return;
        // Entry 2 starts at byte 66 and ends before byte 99, so the check above asks for a NAME
        // part of at least 99 bytes. All 32 characters may be in use.
        CopyCut(out, file->m_pName + static_cast<size_t>(index) * kNameEntry, kNameEntry - 1);
        return;
    }
    if (s == nullptr || s->m_nameLength == 0)
        return;
    unsigned offset = 0;
    if (!PatchOffset(s, index, &offset))
        return;
    const Bank bank = BankOf(file, s);
    ::BankDispString(s, bank.data, bank.length, out, kPatchNameSize,
                   std::min(ClampToInt(s->m_nameLength), kNameMax), offset, s->m_nameOffset,
                   s->m_nameEncoding);
    // Drops the padding of a fixed-width name. Names from the NAME part returned earlier and keep
    // their trailing spaces.
    TrimRight(out);
}

// Chooses between NAME and BODY by the same test as GetPatchName, so a name is read back from
// where it was written. An index outside the NAME part is ignored.
void VTBasics::SetPatchName(DataFile* file, int index, char* name)
{
    if (file == nullptr || index < 0 || name == nullptr)
        return;
    const Synth* s = GetSynth(file);
    if (file->m_pName != nullptr && file->m_nameLen != 0) {
        if ((s != nullptr && static_cast<DWORD>(index) >= s->m_patchCount) ||
            (static_cast<uint64_t>(index) + 1) * kNameEntry > file->m_nameLen)
            return;
        char* entry = file->m_pName + static_cast<size_t>(index) * kNameEntry;
        // Clears what a longer old name would leave behind the new terminator. Since this comes
        // before the copy, name must not point into the same entry.
        std::memset(entry, 0, kNameEntry);
        CopyCut(entry, name, kNameEntry - 1);
        return;
    }
    if (s == nullptr || s->m_nameLength == 0)
        return;
    unsigned offset = 0;
    if (!PatchOffset(s, index, &offset))
        return;
    const Bank bank = BankOf(file, s);
    // The full name length is passed, without the kNameMax cut of GetPatchName, because no display
    // buffer limits it here.
    BankWriteString(s, bank.data, bank.length, name, ClampToInt(s->m_nameLength), offset,
                    s->m_nameOffset, s->m_nameEncoding);
}

namespace {

// The name of the single patch whose data after the header, `length` bytes, start at data.
void NameInData(const Synth* synth, const unsigned char* data, int length, char* out)
{
    ::BankDispString(synth, data, length, out, VTBasics::kPatchNameSize,
                   std::min(ClampToInt(synth->m_nameLength), kNameMax), SinglePatchOffset(synth),
                   synth->m_nameOffset, synth->m_nameEncoding);
    TrimRight(out);
}

}  // namespace

// A name that is not empty wins and is copied untrimmed, cut to kNameMax characters; otherwise the
// name is decoded from the data. The buffer out takes kPatchNameSize bytes and is emptied before
// anything can fail.
void BuildName(const Synth* synth, const char* name, const unsigned char* data, char* out)
{
    if (out == nullptr)
        return;
    out[0] = 0;
    if (name != nullptr && name[0] != 0) {
        CopyCut(out, name, kNameMax);
        return;
    }
    if (synth == nullptr || data == nullptr || synth->m_nameLength == 0)
        return;
    // Bounded by the Synth data length.
    NameInData(synth, data, DataLength(synth), out);
}

// Uses the first entry of the NAME part, else the name in the BODY. Without a file or a Synth it
// passes null data on, so the result is the NAME text or an empty string.
void BuildName(const Synth* synth, const DataFile* file, char* out)
{
    if (file == nullptr || synth == nullptr || (file->m_pName != nullptr && file->m_pName[0] != 0)) {
        BuildName(synth, file != nullptr ? file->m_pName : nullptr, nullptr, out);
        return;
    }
    if (out == nullptr)
        return;
    out[0] = 0;
    // The length given to the decoder comes from the Synth, not from the file, so the BODY must
    // really be that long. A data length of 100 with a BODY of 90 gives an empty name rather than
    // a read past the end.
    const bool whole = file->m_pBody != nullptr && file->m_bodyLen >= synth->m_dataLength &&
                       synth->m_dataLength > synth->m_headerSize;
    if (whole && synth->m_nameLength != 0)
        NameInData(synth, file->m_pBody + synth->m_headerSize, BankLength(synth), out);
}

void VTBasics::BuildName(Synth* synth, char* name, unsigned char* data, char* out)
{
    ::BuildName(synth, name, data, out);
}

// Fills the NAME part from the instrument's INI file: it finds the bank whose select pair equals
// that of the Synth, then reads the patches from that bank's section. When something needed is
// missing it returns quietly and the names stay as they are.
void VTBasics::LoadPatchNames(DataFile* file)
{
    const Synth* s = GetSynth(file);
    const DFXtra* x = GetXtraHead(file);
    if (s == nullptr || x == nullptr || file->m_pName == nullptr || s->m_keepsDefinedBits == 0 ||
        s->m_patchChangeStyle < 1 || s->m_patchChangeStyle > 3)
        return;
    char instrument[sizeof x->m_instrumentName];
    CopyCut(instrument, x->m_instrumentName, sizeof instrument - 1);
    char folder[256] = {};
    if (!GetInstrumentPath(instrument, folder) || folder[0] == 0 || !IsPlainName(instrument))
        return;
    char ini[600];
    std::snprintf(ini, sizeof ini, "%s%s%s.ini", folder, "/", instrument);

    // Each bank needs its own key lines: a larger count is damage, bounded by the file.
    const int banks = std::min(InstrumentIniInt("BankKey", "NumBanks", 0, ini),
                               InstrumentIniLineCount(ini));
    int msb = 0;
    int lsb = 0;
    bool found = false;
    // Stops at the first match, so msb and lsb still hold that bank's pair when the section name
    // is built.
    for (int i = 0; i < banks && !found; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "MSB%d", i);
        msb = InstrumentIniInt("BankKey", key, -1, ini);
        std::snprintf(key, sizeof key, "LSB%d", i);
        lsb = InstrumentIniInt("BankKey", key, -1, ini);
        // Both halves must agree. The stored codes are compared directly, not the values
        // BankSelectValue would derive, and a key missing from the INI reads as -1.
        found = msb == s->m_bankSelectMsb && lsb == s->m_bankSelectLsb;
    }
    if (!found)
        return;
    char section[40];
    std::snprintf(section, sizeof section, "MSB%d:LSB%d", msb, lsb);
    // Names beyond the NAME part would be dropped anyway.
    const uint64_t count = std::min<uint64_t>(s->m_patchCount, file->m_nameLen / kNameEntry);
    for (uint64_t j = 0; j < count; ++j) {
        char key[24];
        char entry[256] = {};
        // Keys count from the program offset: with an offset of 1, patch 0 is read from key "1".
        std::snprintf(key, sizeof key, "%llu",
                      static_cast<unsigned long long>(s->m_programOffset + j));
        // A patch without an entry keeps its present name.
        if (InstrumentIniString(section, key, "", entry, sizeof entry, ini) == 0)
            continue;
        // An entry without a space clears the name here, whereas AddDataFileComponents skips such
        // an entry.
        const char* text = AfterSpace(entry);
        SetPatchName(file, static_cast<int>(j), const_cast<char*>(text != nullptr ? text : ""));
    }
}

// ---- Variable-size data -------------------------------------------------------------------------

int VTBasics::VariableSizeBackup(DataFile* file)
{
    // Applies only to a defined record whose receive flag bit 2 is clear; others give 0 and
    // nothing changes. After 1, VariableSizeRecover settles the outcome once the receive has
    // ended.
    Synth* s = GetSynth(file);
    DFXtra* x = GetXtraHead(file);
    if (s == nullptr || x == nullptr || (s->m_receiveFlags & 2) != 0 || x->m_notDefined != 0)
        return 0;
    ::FreeMem(m_varBackup, m_varBackupLength);
    // The backup is the BODY block itself, not a copy. Until the next call both the file and
    // m_varBackup point to it.
    m_varBackup = reinterpret_cast<char*>(file->m_pBody);
    m_varBackupLength = file->m_bodyLen;
    // May give the file another block, so the old pointer and length had to be noted first.
    // Comparing pointers afterwards shows which case occurred.
    StudioServices().ReallocVariableSizeData(file);
    if (file->m_pBody == reinterpret_cast<BYTE*>(m_varBackup)) {
        // The file kept its block: a backup of it as well would free it under the file.
        m_varBackup = nullptr;
        m_varBackupLength = 0;
        return 1;
    }
    // Not defined until a whole reply defines it: a receive that fails or is cancelled leaves
    // the flag set, and the recovery puts the old data back.
    x->m_notDefined = 1;
    return 1;
}

int VTBasics::VariableSizeRecover(DataFile* file)
{
    Synth* s = GetSynth(file);
    DFXtra* x = GetXtraHead(file);
    // Without a backup there is nothing to undo, which also covers the case where the file kept
    // its block.
    if (m_varBackup == nullptr || x == nullptr)
        return 0;
    // The reply arrived and the new data stay, so this is the only path that returns 1. The old
    // block remains held in m_varBackup, and VariableSizeBackup frees it before taking another.
    if (x->m_notDefined == 0)
        return 1;
    // If the file points to the backup itself, freeing it would leave the file with a dead block
    // after the assignment below.
    if (reinterpret_cast<char*>(file->m_pBody) != m_varBackup)
        ::FreeMem(file->m_pBody, file->m_bodyLen);
    file->m_pBody = reinterpret_cast<BYTE*>(m_varBackup);
    file->m_bodyLen = m_varBackupLength;
    // The data length in the header must follow the restored BODY, because the byte and name
    // functions take their bounds from it.
    if (s != nullptr)
        s->m_dataLength = m_varBackupLength;
    // The file owns the block again. A pointer left here would let the next VariableSizeBackup
    // free it while in use.
    m_varBackup = nullptr;
    m_varBackupLength = 0;
    // A backup is made only of a defined record, so the restored data count as defined again.
    x->m_notDefined = 0;
    return 0;
}

// ---- Tags and ports -----------------------------------------------------------------------------

bool VTBasics::UpdateTags(DataFile* file, char* oldTag, char* newTag)
{
    // Replaces each tag equal to oldTag across all patches, not just the first one, and tells
    // whether there was any.
    if (file == nullptr || file->m_pFind == nullptr || file->m_findLen < kTagSize ||
        oldTag == nullptr)
        return false;
    bool changed = false;
    // Only whole entries are visited: a part of 40 bytes has entries at 0 and 16, and its last 8
    // bytes are ignored.
    for (DWORD at = 0; at + kTagSize <= file->m_findLen; at += kTagSize) {
        char* entry = file->m_pFind + at;
        // An entry may use all 16 bytes without a zero, so it is compared through a copy one byte
        // longer.
        char text[kTagSize + 1];
        CopyCut(text, entry, kTagSize);
        if (!SameName(text, oldTag))
            continue;
        std::memset(entry, 0, kTagSize);
        // A new tag is cut to 15 characters and its zero. A null newTag leaves the entry empty,
        // which removes the tag.
        CopyCut(entry, newTag != nullptr ? newTag : "", kTagSize - 1);
        changed = true;
    }
    return changed;
}

int VTBasics::DFUpdateMidiPorts(DataFile* file)
{
    // Works in both directions for each port: a name in the file sets the port number in the Synth
    // header, while an empty part receives the name of the port already set there. Missing parts
    // are skipped and leave their number alone.
    Synth* s = GetSynth(file);
    if (s == nullptr)
        return 0;
    char name[kPortNameSize];
    if (file->m_pMpin != nullptr) {
        PartText(file->m_pMpin, file->m_mpinLen, name);
        if (name[0] != 0) {
            s->m_portIn = static_cast<BYTE>(PortInGetNum(name));
        } else {
            InGetPortName(s->m_portIn, name);
            SetPartText(OwnPart(file->m_pMpin, file->m_mpinLen), file->m_mpinLen, name);
        }
    }
    struct OutPart {
        char*& part;
        DWORD& length;
        BYTE* port;
    };
    for (const OutPart& p : {OutPart{file->m_pMpot, file->m_mpotLen, &s->m_portOut},
                             OutPart{file->m_pMpby, file->m_mpbyLen, &s->m_patchBayPort}}) {
        if (p.part == nullptr)
            continue;
        PartText(p.part, p.length, name);
        if (name[0] != 0) {
            // No matching port gives -1, stored as 255.
            *p.port = static_cast<BYTE>(PortOutGetNum(name));
        } else {
            OutGetPortName(*p.port, name);
            SetPartText(OwnPart(p.part, p.length), p.length, name);
        }
    }
    return 1;
}

int VTBasics::GetInstrumentName(DataFile* file, char* out)
{
    if (out == nullptr)
        return 0;
    out[0] = 0;
    if (file == nullptr)
        return 0;
    // No length is passed in, so out must have room for the whole text and its zero.
    std::strcpy(out, GetUnitMake(file));
    return 1;
}

// ---- Device-settings records --------------------------------------------------------------------

int VTBasics::CreateVTDrvParmSyncAndDistribute(DataFile* file)
{
    const Synth* s = GetSynth(file);
    if (s == nullptr)
        return 0;
    // Starts zeroed, so without an XTRA part the instance is 0.
    VTDrvParmSync sync{};
    // Name and instance identify the record to bApplyVTDrvParmSync, which compares them with the
    // XTRA of each record it is given. Without XTRA the make stands in for the name.
    if (const DFXtra* x = GetXtraHead(file)) {
        CopyCut(sync.m_instrumentName, x->m_instrumentName, sizeof x->m_instrumentName - 1);
        sync.m_instance = x->m_instance;
    } else {
        CopyCut(sync.m_instrumentName, s->m_make, sizeof s->m_make - 1);
    }
    sync.m_id = s->m_instrumentId;
    sync.m_secondId = s->m_secondId;
    sync.m_channel = s->m_channel;
    sync.m_auditionChannel = s->m_auditionChannel;
    sync.m_portIn = s->m_portIn;
    sync.m_portOut = s->m_portOut;
    sync.m_patchBay = s->m_patchBay;
    // Copies sizeof m_options bytes starting at m_patchBayBits. bApplyVTDrvParmSync writes them
    // back the same way, so the layouts of the two must stay in step.
    std::memcpy(sync.m_options, &s->m_patchBayBits, sizeof sync.m_options);
    // A missing part gives an empty name, which the receiving side takes as a sign to leave its
    // own text alone.
    PartText(file->m_pMpin, file->m_mpinLen, sync.m_midiInName);
    PartText(file->m_pMpot, file->m_mpotLen, sync.m_midiOutName);
    PartText(file->m_pMpby, file->m_mpbyLen, sync.m_patchBayName);
    // Negative means that the instance number is not to change.
    sync.m_newInstance = -1;
    return DistributeVTDrvParmSync(&sync);
}

int VTBasics::ApplyVTDrvParmSync(DataFile* file, VTDrvParmSync* sync)
{
    return bApplyVTDrvParmSync(file, sync) ? 1 : 0;
}

bool VTBasics::bApplyVTDrvParmSync(DataFile* file, VTDrvParmSync* sync)
{
    Synth* s = GetSynth(file);
    DFXtra* x = GetXtraHead(file);
    if (s == nullptr || x == nullptr || sync == nullptr)
        return false;
    char name[sizeof x->m_instrumentName];
    CopyCut(name, x->m_instrumentName, sizeof name - 1);
    char wanted[sizeof sync->m_instrumentName];
    CopyCut(wanted, sync->m_instrumentName, sizeof wanted - 1);
    // The second id lets a record match under another id: a Synth with id 7 accepts a sync with id
    // 9 and second id 7. A second id of 0 means none and must not match a Synth whose id is 0.
    const bool sameId = s->m_instrumentId == sync->m_id ||
                        (sync->m_secondId != 0 && sync->m_secondId == s->m_instrumentId);
    // Name, instance and id must all agree. This is checked before the first write, so a refused
    // record is left unchanged.
    if (!SameName(name, wanted) || x->m_instance != sync->m_instance || !sameId)
        return false;
    s->m_channel = sync->m_channel;
    s->m_auditionChannel = sync->m_auditionChannel;
    s->m_portIn = sync->m_portIn;
    s->m_portOut = sync->m_portOut;
    s->m_patchBay = sync->m_patchBay;
    std::memcpy(&s->m_patchBayBits, sync->m_options, sizeof sync->m_options);
    struct Port {
        const char* text;
        char*& part;
        DWORD& length;
    };
    for (const Port& p : {Port{sync->m_midiInName, file->m_pMpin, file->m_mpinLen},
                          Port{sync->m_midiOutName, file->m_pMpot, file->m_mpotLen},
                          Port{sync->m_patchBayName, file->m_pMpby, file->m_mpbyLen}}) {
        char text[kPortNameSize];
        CopyCut(text, p.text, kPortNameSize - 1);
        // An empty name keeps the text of the part. OwnPart comes first because the block may be
        // shared.
        if (text[0] != 0)
            SetPartText(OwnPart(p.part, p.length), p.length, text);
    }
    // Done last, after the match on the old number. From then on the record answers only to syncs
    // that carry the new instance.
    if (sync->m_newInstance >= 0)
        x->m_instance = static_cast<BYTE>(sync->m_newInstance);
    return true;
}

// ---- Abilities ----------------------------------------------------------------------------------

bool VTBasics::canReceive(Synth* synth) { return synth != nullptr && !(synth->m_cannotFlags & 1); }
// The flags are negative: a set bit takes an ability away, with 1 for receive, 2 for transmit and
// 4 for audition. A value of 5 leaves only transmit. Without a Synth each of the three is false.
bool VTBasics::canTransmit(Synth* synth) { return synth != nullptr && !(synth->m_cannotFlags & 2); }
bool VTBasics::canAudition(Synth* synth) { return synth != nullptr && !(synth->m_cannotFlags & 4); }

// ---- Storage-format forwarders ------------------------------------------------------------------

unsigned int VTBasics::BankRealOfs(Synth* synth, unsigned int offset)
{
    // The leading :: selects the free function; without it the member would call itself. The same
    // holds for the forwarders below.
    return ::BankRealOfs(synth, offset);
}

int VTBasics::BankMovBytes(Synth* synth, unsigned char* source, unsigned char* dest,
                           unsigned int sourceOffset, unsigned int destOffset, unsigned int count)
{
    if (synth == nullptr)
        return 0;
    // One length bounds both sides, so source and dest must each be bank data of this Synth,
    // starting after the header.
    const int length = BankLength(synth);
    return ::BankMovBytes(synth, source, length, dest, length, sourceOffset, destOffset, count,
                          false);
}

int VTBasics::GetByte(Synth* synth, unsigned char* data, int index)
{
    // Without a Synth the result is 0, which a caller cannot tell from a stored 0.
    return synth != nullptr ? ::GetByte(synth, data, DataLength(synth), index) : 0;
}

int VTBasics::SetByte(Synth* synth, unsigned char* data, int index, int value)
{
    return synth != nullptr ? ::SetByte(synth, data, DataLength(synth), index, value) : 0;
}

int VTBasics::BankGetByte(Synth* synth, unsigned char* bank, unsigned int patchOffset, int index)
{
    return synth != nullptr ? ::BankGetByte(synth, bank, BankLength(synth), patchOffset, index)
                            : 0;
}

int VTBasics::BankSetByte(Synth* synth, unsigned char* bank, unsigned int patchOffset, int index,
                          int value)
{
    return synth != nullptr
               ? ::BankSetByte(synth, bank, BankLength(synth), patchOffset, index, value)
               : 0;
}

// The length counts characters without the terminator, so out needs length + 1 bytes: 17 for a
// length of 16. The cap at INT_MAX - 1 keeps n + 1 from overflowing. Trailing spaces are not
// trimmed here, unlike in GetPatchName.
int VTBasics::BankDispString(Synth* synth, unsigned char* bank, char* out, unsigned int length,
                             unsigned int patchOffset, int nameOffset, unsigned char encoding)
{
    if (synth == nullptr || out == nullptr)
        return 0;
    // The caller's buffer holds the name and its terminator.
    const int n = ClampToInt(std::min<uint64_t>(length, INT_MAX - 1));
    ::BankDispString(synth, bank, BankLength(synth), out, n + 1, n, patchOffset, nameOffset,
                     encoding);
    return 1;
}
