// SysEx descriptors and buffer maps: recognising short SysEx messages, copying them into a data
// file, and the INI and binary forms of a driver's map.
#include "core/SysExMap.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/Files.h"
#include "hostshim/Threads.h"

namespace {

// Matches incoming SysEx messages against descriptors and copies their data into the BODY of a
// data file. A BufferDescriptor owns the list, filled from an INI file, from a binary map or from
// the driver's Synth data, and WriteMap turns it back into bytes for SaveBin. Validate decides
// whether a message fits and Copy moves the bytes and clears the "not defined" marks; Copy repeats
// few of the tests, so Validate has to come first. A standard descriptor compares pattern bytes, a
// Roland one an address range. Standard descriptors also share g_base: a match with SetBase stores
// it for later ones with UseBase.
constexpr int kStandardType = 0;
constexpr int kRolandType = 1;
// Type byte, four 32-bit fields and the model byte: 1 + 16 + 1.
constexpr int kRolandRecordSize = 18;
// The fixed part of a standard record: type, Size, CopyBytes, SrcOffset, DstOffset, isVariable,
// N, M, UseBase, SetBase, NewBaseVal.
constexpr int kStandardFixedSize = 32;
// The header of a map: "FORM", length, "SYSXDESC", 4, count.
constexpr size_t kMapHeaderSize = 24;
// A four-letter tag and a 32-bit length, which does not count these eight bytes.
constexpr size_t kChunkHeaderSize = 8;
// A name message (F0 07) carries a zero-terminated name of at most 16 characters from byte 13.
constexpr size_t kNameStart = 13;
constexpr size_t kNameWidth = 16;

// The base value that descriptors with UseBase add to their destination, and the instrument id
// of the file whose message set it; process-wide.
struct SysXBase {
    DWORD m_value = 0;
    WORD m_owner = 0;
};
SysXBase g_base;

DWORD LoadBE32(const BYTE* p)
{
    // Each byte is widened before the shift: as a plain int, a first byte of 128 or more would be
    // shifted into the sign bit.
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | DWORD(p[3]);
}

void StoreBE32(BYTE* p, DWORD v)
{
    p[0] = BYTE(v >> 24);
    p[1] = BYTE(v >> 16);
    p[2] = BYTE(v >> 8);
    p[3] = BYTE(v);
}

// Takes exactly four characters and no terminator, so longer tags are appended in two halves.
void Append(std::vector<BYTE>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void AppendBE32(std::vector<BYTE>& out, DWORD v)
{
    BYTE bytes[4];
    StoreBE32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

// Address bytes as 7-bit digits, most significant first.
uint64_t Combine7(const BYTE* digits, uint64_t count)
{
    // Seven bits a digit make neighbouring addresses neighbouring numbers: 00 7F gives 127 and 01
    // 00 gives 128. Differences of two results are therefore byte distances. The digits 10 00 20
    // give 0x40020. Beyond nine digits the highest bits begin to fall out of the 64.
    uint64_t value = 0;
    for (uint64_t i = 0; i < count; ++i)
        value = (value << 7) | (digits[i] & 0x7F);
    return value;
}

// After a copy to `position` of BODY: the file is defined, and so is the patch there (or, with
// no per-patch bits, every patch).
void MarkDefined(DataFile* file, uint64_t position)
{
    if (DFXtra* x = GetXtraHead(file))
        x->m_notDefined = 0;
    // Without a map of undefined patches, clearing the flag of the file is all there is to do.
    if (file->m_pBdef == nullptr || file->m_bdefLen == 0)
        return;
    const Synth* s = GetSynth(file);
    if (s != nullptr && s->m_usesPatchBits != 0) {
        // A set bit means "not defined". With a stride of 128, position 1300 lies in patch 10, so
        // bit 2 of byte 1 is cleared. A stride of 0 stands for a single patch, and a patch beyond
        // the map is passed over.
        const uint64_t patch = s->m_patchStride != 0 ? position / s->m_patchStride : 0;
        if (patch / 8 < file->m_bdefLen)
            file->m_pBdef[patch / 8] &= static_cast<BYTE>(~(1u << (patch % 8)));
    } else {
        std::memset(file->m_pBdef, 0, file->m_bdefLen);
    }
}

// Copies `count` bytes into BODY at `dest`; refused when they would pass its end.
bool CopyIntoBody(DataFile* file, uint64_t dest, const BYTE* source, uint64_t count)
{
    // The room left is found by subtraction, because dest + count could wrap. With 100 bytes of
    // BODY and dest 90, a count of 10 fits and 11 is refused.
    if (file->m_pBody == nullptr || dest > file->m_bodyLen || count > file->m_bodyLen - dest)
        return false;
    std::memcpy(file->m_pBody + dest, source, static_cast<size_t>(count));
    return true;
}

std::string Section(int id, int message)
{
    char section[64];
    std::snprintf(section, sizeof section, "ID Descriptor %d - Msg %d", id, message);
    return section;
}

DWORD IniDword(const std::string& section, const char* key, const char* ini)
{
    // A missing key reads as 0. A negative number survives the cast as its bit pattern, so
    // CopyBytes=-2 is -2 again once LoadIni casts it back.
    return static_cast<DWORD>(InstrumentIniInt(section.c_str(), key, 0, ini));
}

// A relative path from a module INI or the studio: it may name levels below the instrument
// folder but never climb out of it.
bool StaysBelow(std::string_view relative)
{
    // Whole parts between separators are compared, so "a..b" passes and "x/../y" does not. The
    // bound includes relative.size() so that an empty last part still ends the loop in the normal
    // way.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find_first_of("/:\\", start);
        if (end == std::string_view::npos)
            end = relative.size();
        if (relative.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The binary map of the driver: the instrument folder, the module folder named by "Dir" of
// section "Instrument" of the module INI, then "SysXMap.ID<id>.bin". Empty when it cannot be
// named.
std::string MapPath(VTBasics* basics, VTDrvList* driver)
{
    if (basics == nullptr || driver == nullptr)
        return {};
    const Synth* s = GetSynth(driver->m_pDataFile);
    if (s == nullptr || !StaysBelow(static_cast<const char*>(driver->m_iniFile)))
        return {};
    char instruments[256];
    basics->MainGetInstrPath(instruments, sizeof instruments);
    const std::string ini = std::string(instruments) + "/" +
                            static_cast<const char*>(driver->m_iniFile);
    // Without a "Dir" entry this stays empty, and the map is then looked for in the instrument
    // folder itself. The value comes from a file, so it has to pass StaysBelow just like the INI
    // name.
    char dir[256] = {};
    InstrumentIniString("Instrument", "Dir", "", dir, sizeof dir, ini.c_str());
    if (!StaysBelow(dir))
        return {};
    char name[40];
    std::snprintf(name, sizeof name, "SysXMap.ID%d.bin", s->m_instrumentId);
    return std::string(instruments) + "/" + dir + "/" + name;
}

bool ReadWholeFile(const std::string& path, std::vector<BYTE>* bytes)
{
    HANDLE file = CreateFile(path.c_str(), 0, 0, nullptr, 0, 0, nullptr);
    if (file == nullptr)
        return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // 0xFFFFFFFF is the size reported on failure. A non-zero high half means 4 GB or more, which
    // one ReadFile with a 32-bit count cannot fetch.
    bool ok = high == 0 && size != 0xFFFFFFFFu;
    if (ok) {
        bytes->resize(size);
        DWORD done = 0;
        // A short read counts as failure. An empty file succeeds without a read and leaves the
        // vector empty.
        ok = size == 0 || (ReadFile(file, bytes->data(), size, &done, nullptr) && done == size);
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

const char* GetSysXDescriptorStr() { return "SysX Descriptor"; }

SysXDescriptor::~SysXDescriptor() = default;

// ---- Standard descriptor ------------------------------------------------------------------------

bool StdSysXDescriptor::Validate(DataFile* file, const unsigned char* message, int length)
{
    if (message == nullptr || length <= 0)
        return false;
    // A descriptor of fixed size wants that exact length; a variable one leaves the decision to
    // the pattern.
    if (!m_isVariable && static_cast<DWORD>(length) != m_size)
        return false;
    const Synth* s = GetSynth(file);
    // The base counts only for the instrument whose message set it; otherwise a base left by
    // another instrument would shift the destination.
    if (m_useBase && (s == nullptr || s->m_instrumentId != g_base.m_owner))
        return false;
    // Offsets and values are paired by index, and a map may hold unequal numbers of them, so the
    // shorter list sets the limit. No pairs means no match, since an empty pattern would otherwise
    // fit any message.
    const size_t entries = std::min(m_patternOffsets.size(), m_patternValues.size());
    if (entries == 0)
        return false;
    for (size_t i = 0; i < entries; ++i) {
        // 64-bit: the magnitude of the most negative offset does not fit 32 bits.
        const int64_t offset = m_patternOffsets[i];
        if ((offset < 0 ? -offset : offset) >= length)
            return false;
        // A negative offset counts from the end: in a message of 10 bytes, -1 is byte 9. The test
        // above refuses magnitudes from 10 up, so the index stays within 0 to 9.
        const int64_t at = offset >= 0 ? offset : length + offset;
        // A pattern value of 255 accepts any byte at that place.
        if (m_patternValues[i] != 255 && message[at] != m_patternValues[i])
            return false;
    }
    // Reached only after the full pattern has matched, so Validate changes shared state on
    // success: a later descriptor with UseBase depends on this call having been made.
    if (m_setBase) {
        g_base.m_value = m_newBaseVal;
        g_base.m_owner = s != nullptr ? s->m_instrumentId : 0;
    }
    return true;
}

bool StdSysXDescriptor::Copy(DataFile* file, const unsigned char* message, unsigned length)
{
    if (file == nullptr || message == nullptr || length == 0)
        return false;
    const BYTE* bytes = message;
    uint64_t size = length;
    std::vector<BYTE> padded;
    if (size > kNameStart && bytes[0] == 0xF0 && bytes[1] == 0x07) {
        const BYTE* name = bytes + kNameStart;
        const size_t room = static_cast<size_t>(size - kNameStart);
        // Bounded by what is left of the message, as the name may lack its terminator.
        const size_t nameLength = strnlen(reinterpret_cast<const char*>(name), room);
        if (nameLength > kNameWidth)
            return false;
        // A 4-letter name ends at byte 17, so 12 spaces bring the copy to 29 bytes and the
        // terminator and what follows move behind them. This gives later fields a fixed place
        // whatever the length of the name.
        if (nameLength < kNameWidth) {
            // The name padded with spaces to 16 characters; the rest follows at byte 29.
            padded.assign(bytes, bytes + kNameStart + nameLength);
            padded.resize(kNameStart + kNameWidth, ' ');
            padded.insert(padded.end(), name + nameLength, bytes + size);
            bytes = padded.data();
            size = padded.size();
        }
    }
    // A positive CopyBytes is a count, 0 means the whole message, and a negative one leaves that
    // many bytes out: -2 on 100 bytes gives 98. The size used is that of the padded message when a
    // name was padded.
    int64_t count = m_copyBytes;
    if (count < 0) {
        count += static_cast<int64_t>(size);
        if (count < 0)
            return false;
    }
    if (count == 0)
        count = static_cast<int64_t>(size);
    // Never read past the message: a count from SrcOffset on is cut at its end.
    if (m_srcOffset >= size)
        return false;
    // With 100 bytes, SrcOffset 5 and CopyBytes 0, the count of 100 is cut to 95.
    count = std::min<int64_t>(count, static_cast<int64_t>(size - m_srcOffset));
    // Summed in 64 bits, so offset plus base cannot wrap round to a small position that
    // CopyIntoBody would accept.
    const uint64_t dest = uint64_t(m_dstOffset) + (m_useBase ? g_base.m_value : 0);
    if (!CopyIntoBody(file, dest, bytes + m_srcOffset, static_cast<uint64_t>(count)))
        return false;
    MarkDefined(file, m_dstOffset);
    return true;
}

bool StdSysXDescriptor::LoadIni(int message, int id, const char* iniPath)
{
    const std::string section = Section(id, message);
    const char* ini = iniPath;
    const int count = InstrumentIniInt(section.c_str(), "Count", 0, ini);
    // Each pattern entry needs its own lines: a larger count is damage.
    if (count > InstrumentIniLineCount(ini))
        return false;
    m_size = IniDword(section, "Size", ini);
    m_copyBytes = static_cast<int32_t>(IniDword(section, "CopyBytes", ini));
    m_srcOffset = IniDword(section, "SrcOffset", ini);
    m_dstOffset = IniDword(section, "DstOffset", ini);
    m_isVariable = IniDword(section, "isVariable", ini) != 0;
    m_useBase = IniDword(section, "UseBase", ini) != 0;
    m_setBase = IniDword(section, "SetBase", ini) != 0;
    m_newBaseVal = IniDword(section, "NewBaseVal", ini);
    // Emptied first, so that loading again replaces the pattern instead of extending it.
    m_patternOffsets.clear();
    m_patternValues.clear();
    for (int j = 0; j < count; ++j) {
        char key[24];
        std::snprintf(key, sizeof key, "Ofs%d", j);
        // Offset and value are added in pairs, so the two lists are equally long after an INI
        // load. The value is cut to its low byte.
        m_patternOffsets.push_back(static_cast<int32_t>(IniDword(section, key, ini)));
        std::snprintf(key, sizeof key, "Val%d", j);
        m_patternValues.push_back(static_cast<BYTE>(IniDword(section, key, ini)));
    }
    return true;
}

bool StdSysXDescriptor::ReadBin(const unsigned char* record, int length)
{
    // Up to N, then M: 22 + 4N + 4 bytes at least.
    if (record == nullptr || length < 26)
        return false;
    const DWORD n = LoadBE32(record + 18);
    // Division keeps the test free of overflow for any n read from the file. A record of 34 bytes
    // allows at most (34 - 26) / 4 = 2 offsets. It also ensures that at does not pass length
    // below, so length - at cannot go negative.
    if (n > static_cast<DWORD>(length - 26) / 4)
        return false;
    size_t at = 22 + size_t(4) * n;
    const DWORD m = LoadBE32(record + at);
    at += 4;
    if (m > length - at)
        return false;
    // Both counts have been checked by now and no field was touched before, so a damaged record
    // leaves the descriptor as it was.
    m_size = LoadBE32(record + 1);
    m_copyBytes = static_cast<int32_t>(LoadBE32(record + 5));
    m_srcOffset = LoadBE32(record + 9);
    m_dstOffset = LoadBE32(record + 13);
    m_isVariable = record[17] != 0;
    m_patternOffsets.resize(n);
    for (DWORD i = 0; i < n; ++i)
        m_patternOffsets[i] = static_cast<int32_t>(LoadBE32(record + 22 + 4 * size_t(i)));
    m_patternValues.assign(record + at, record + at + m);
    at += m;
    // Older maps end after the pattern values: their base fields stay 0.
    m_useBase = m_setBase = false;
    m_newBaseVal = 0;
    // The two flags and the 32-bit base take 6 bytes. A single padding byte at the end of an older
    // record is too short to be mistaken for them.
    if (length - at > 5) {
        m_useBase = record[at] != 0;
        m_setBase = record[at + 1] != 0;
        m_newBaseVal = LoadBE32(record + at + 2);
    }
    return true;
}

// Writes without a bound: the record must have room for GetSize() bytes. The padding byte of an
// odd record is not written here, so the caller has to clear it, as WriteMap does.
void StdSysXDescriptor::WriteBin(unsigned char* record)
{
    record[0] = kStandardType;
    StoreBE32(record + 1, m_size);
    StoreBE32(record + 5, static_cast<DWORD>(m_copyBytes));
    StoreBE32(record + 9, m_srcOffset);
    StoreBE32(record + 13, m_dstOffset);
    record[17] = m_isVariable ? 1 : 0;
    StoreBE32(record + 18, static_cast<DWORD>(m_patternOffsets.size()));
    size_t at = 22;
    for (int32_t offset : m_patternOffsets) {
        StoreBE32(record + at, static_cast<DWORD>(offset));
        at += 4;
    }
    StoreBE32(record + at, static_cast<DWORD>(m_patternValues.size()));
    at += 4;
    if (!m_patternValues.empty())
        std::memcpy(record + at, m_patternValues.data(), m_patternValues.size());
    at += m_patternValues.size();
    record[at] = m_useBase ? 1 : 0;
    record[at + 1] = m_setBase ? 1 : 0;
    StoreBE32(record + at + 2, m_newBaseVal);
}

int StdSysXDescriptor::GetSize()
{
    const size_t size = kStandardFixedSize + 4 * m_patternOffsets.size() + m_patternValues.size();
    // Rounded up to an even size. Two pattern pairs take 32 + 8 + 2 = 42 bytes; three take 47 and
    // become 48.
    return static_cast<int>(size + (size & 1));
}

// ---- Roland descriptor --------------------------------------------------------------------------

bool RolandSysXDescriptor::Validate(DataFile*, const unsigned char* message, int length)
{
    if (message == nullptr)
        return false;
    // Header F0 41 device model 12, the address, the data, checksum and F7.
    const int64_t data = int64_t(length) - m_rolandAddressBytes - 7;
    // The 7 is five header bytes plus checksum and F7. With three address bytes a message needs at
    // least 15 bytes. The signed 64-bit difference goes below zero for short messages, so this
    // also guards the reads that follow.
    if (data < 5)
        return false;
    // The device byte at index 2 is not compared, so the match does not depend on the device
    // number.
    if (message[1] != 0x41 || message[3] != m_rolandInstrumentID || message[4] != 0x12)
        return false;
    const uint64_t address = Combine7(message + 5, m_rolandAddressBytes);
    // The end is exclusive and summed in 64 bits so that it cannot wrap. Base 0x40000 with size
    // 0x100 takes 0x400FF but not 0x40100.
    return m_rolandBaseAddress <= address &&
           address < uint64_t(m_rolandBaseAddress) + m_rolandSize;
}

bool RolandSysXDescriptor::Copy(DataFile* file, const unsigned char* message, unsigned length)
{
    if (file == nullptr || message == nullptr)
        return false;
    int64_t data = int64_t(length) - m_rolandAddressBytes - 7;
    if (data < 0)
        return false;
    const uint64_t address = Combine7(message + 5, m_rolandAddressBytes);
    if (address < m_rolandBaseAddress)
        return false;
    // Addresses of many digits pass 2^63: compared unsigned.
    const uint64_t end = uint64_t(m_rolandBaseAddress) + m_rolandSize;
    if (address > end)
        return false;
    // Data running past the range is cut at its end. For base 0x40000 and size 0x100, 32 bytes
    // sent to 0x400F0 are cut to 16.
    data = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(data), end - address));
    // The distance from the base is the distance in BODY, counted from m_rolandOffset; the address
    // 0x400F0 above lands 240 bytes after it.
    const uint64_t dest = address - m_rolandBaseAddress + m_rolandOffset;
    if (!CopyIntoBody(file, dest, message + 5 + m_rolandAddressBytes, static_cast<uint64_t>(data)))
        return false;
    MarkDefined(file, dest);
    return true;
}

bool RolandSysXDescriptor::LoadIni(int message, int id, const char* iniPath)
{
    const std::string section = Section(id, message);
    // Compared with the result of Combine7, so the INI has to give the address as that combined
    // number, not as raw address bytes. Missing keys become 0, and a size of 0 matches no message.
    m_rolandBaseAddress = IniDword(section, "RolandBaseAddress", iniPath);
    m_rolandOffset = IniDword(section, "RolandOffset", iniPath);
    m_rolandSize = IniDword(section, "RolandSize", iniPath);
    m_rolandAddressBytes = IniDword(section, "RolandAddressBytes", iniPath);
    m_rolandInstrumentID = static_cast<BYTE>(IniDword(section, "RolandInstrumentID", iniPath));
    return true;
}

bool RolandSysXDescriptor::ReadBin(const unsigned char* record, int length)
{
    // A longer record is accepted and its extra bytes are ignored.
    if (record == nullptr || length < kRolandRecordSize)
        return false;
    m_rolandBaseAddress = LoadBE32(record + 1);
    m_rolandOffset = LoadBE32(record + 5);
    m_rolandSize = LoadBE32(record + 9);
    m_rolandAddressBytes = LoadBE32(record + 13);
    m_rolandInstrumentID = record[17];
    return true;
}

void RolandSysXDescriptor::WriteBin(unsigned char* record)
{
    record[0] = kRolandType;
    StoreBE32(record + 1, m_rolandBaseAddress);
    StoreBE32(record + 5, m_rolandOffset);
    StoreBE32(record + 9, m_rolandSize);
    StoreBE32(record + 13, m_rolandAddressBytes);
    record[17] = m_rolandInstrumentID;
}

int RolandSysXDescriptor::GetSize() { return kRolandRecordSize; }

// ---- Buffer map ---------------------------------------------------------------------------------

BufferDescriptor::~BufferDescriptor() { DeleteDescriptors(); }

void BufferDescriptor::DeleteDescriptors()
{
    // The list holds plain pointers that the map owns, so they are deleted before the list is
    // emptied.
    for (int i = 0; i < m_descriptors.GetSize(); ++i)
        delete GetAt(i);
    m_descriptors.RemoveAll();
}

bool BufferDescriptor::ReadMap(const BYTE* bytes, size_t length)
{
    // Stays false until the last record has been read, so that SaveBin refuses a map that was only
    // partly loaded.
    m_loaded = false;
    if (bytes == nullptr || length < kMapHeaderSize || std::memcmp(bytes, "FORM", 4) != 0 ||
        std::memcmp(bytes + 8, "SYSXDESC", 8) != 0 || LoadBE32(bytes + 16) != 4)
        return false;
    const DWORD count = LoadBE32(bytes + 20);
    size_t at = kMapHeaderSize;
    for (DWORD i = 0; i < count; ++i) {
        // The size test further down keeps at from passing length, so this subtraction cannot
        // wrap.
        if (length - at < kChunkHeaderSize || std::memcmp(bytes + at, "DATA", 4) != 0)
            return false;
        const DWORD size = LoadBE32(bytes + at + 4);
        at += kChunkHeaderSize;
        // ReadBin takes its length as an int, hence the second limit.
        if (size > length - at || size > INT_MAX)
            return false;
        const BYTE* record = bytes + at;
        // Moved on before the record is looked at, so a skipped type still leaves at on the next
        // chunk.
        at += size;
        SysXDescriptor* descriptor = nullptr;
        if (size > 0 && record[0] == kStandardType)
            descriptor = new (std::nothrow) StdSysXDescriptor;
        else if (size > 0 && record[0] == kRolandType)
            descriptor = new (std::nothrow) RolandSysXDescriptor;
        else
            continue;  // another type: skipped, but counted
        if (descriptor == nullptr || !descriptor->ReadBin(record, static_cast<int>(size))) {
            // This descriptor is not in the list yet and must be deleted here; those added earlier
            // remain owned by the list.
            delete descriptor;
            return false;
        }
        m_descriptors.Add(descriptor);
    }
    m_loaded = true;
    return true;
}

std::vector<BYTE> BufferDescriptor::WriteMap()
{
    std::vector<BYTE> out;
    // What follows the first eight bytes: "SYSXDESC", the 4 and the count. One Roland record adds
    // 8 + 18, giving 42 in a map of 50 bytes.
    uint64_t rest = 16;
    for (int i = 0; i < GetCount(); ++i)
        rest += kChunkHeaderSize + static_cast<uint64_t>(GetAt(i)->GetSize());
    Append(out, "FORM");
    AppendBE32(out, static_cast<DWORD>(rest));
    Append(out, "SYSX");
    Append(out, "DESC");
    AppendBE32(out, 4);
    AppendBE32(out, static_cast<DWORD>(GetCount()));
    for (int i = 0; i < GetCount(); ++i) {
        SysXDescriptor* descriptor = GetAt(i);
        const int size = descriptor->GetSize();
        Append(out, "DATA");
        AppendBE32(out, static_cast<DWORD>(size));
        const size_t at = out.size();
        // Filled with zeros, which supplies the padding byte of an odd record. The address for
        // WriteBin is taken after this, since growing the vector may move its bytes.
        out.resize(at + static_cast<size_t>(size), 0);
        descriptor->WriteBin(out.data() + at);
    }
    return out;
}

bool BufferDescriptor::LoadBin(VTBasics* basics, VTDrvList* driver)
{
    const std::string path = MapPath(basics, driver);
    std::vector<BYTE> bytes;
    if (path.empty() || !ReadWholeFile(path, &bytes))
        return false;
    return ReadMap(bytes.data(), bytes.size());
}

bool BufferDescriptor::SaveBin(VTBasics* basics, VTDrvList* driver)
{
    // Keeps an empty or half-read map from replacing a good file on disk.
    if (!m_loaded)
        return false;
    const std::string path = MapPath(basics, driver);
    if (path.empty())
        return false;
    const std::vector<BYTE> bytes = WriteMap();
    // Saved whole or not at all: a map cut short is refused when it is loaded.
    return DiskSaveWhole(path.c_str(), bytes.data(), bytes.size(), kTypeDataFile);
}

bool BufferDescriptor::LoadIni(VTBasics* basics, const char*, int id)
{
    if (basics == nullptr)
        return false;
    char instruments[256];
    basics->MainGetInstrPath(instruments, sizeof instruments);
    char ini[400];
    std::snprintf(ini, sizeof ini, "%s/SysX Descriptors/ID%d.ini", instruments, id);
    char section[40];
    std::snprintf(section, sizeof section, "ID Descriptor %d", id);
    const int count = InstrumentIniInt(section, "Count", 0, ini);
    const int type = InstrumentIniInt(section, "Type", 0, ini);
    if (count <= 0)
        return false;
    // Every message and every pattern entry needs lines of its own: counts beyond the file's
    // lines are damage, refused before the old descriptors go.
    const int lines = InstrumentIniLineCount(ini);
    if (count > lines)
        return false;
    // Roland messages have no pattern entries to count.
    if (type != kRolandType) {
        int64_t entries = 0;
        // Negative counts are taken as 0, so they cannot offset large ones, and the 64-bit sum
        // cannot overflow.
        for (int i = 0; i < count; ++i)
            entries += std::max(0, InstrumentIniInt(Section(id, i).c_str(), "Count", 0, ini));
        if (entries > lines)
            return false;
    }
    // From here on the old map is gone: a failure below leaves the map marked as not loaded.
    DeleteDescriptors();
    m_loaded = false;
    for (int i = 0; i < count; ++i) {
        // One type for every message of the id; any value but Roland reads as standard.
        SysXDescriptor* descriptor = type == kRolandType
                                         ? static_cast<SysXDescriptor*>(new RolandSysXDescriptor)
                                         : new StdSysXDescriptor;
        // Added before it is loaded, so the list owns it and frees it even when LoadIni fails.
        m_descriptors.Add(descriptor);
        if (!descriptor->LoadIni(i, id, ini))
            return false;
    }
    m_loaded = true;
    return true;
}

int BufferDescriptor::CreateRolandAddressBinDescriptor(VTBasics* basics, VTDrvList* driver,
                                                       DataFile* file, char*)
{
    const Synth* s = GetSynth(file);
    // Gives 2 and changes nothing when there is no Synth or this bit of its receive flags is
    // clear.
    if (s == nullptr || (s->m_receiveFlags & 2) == 0)
        return 2;
    auto* descriptor = new RolandSysXDescriptor;
    // The request template (Synth 74 on) holds the model byte, and at 79 the address width with
    // the address itself from 81; without a width the family parameters at 126 hold 3 bytes.
    descriptor->m_rolandInstrumentID = s->m_request[0];
    const BYTE width = s->m_request[5];
    descriptor->m_rolandAddressBytes = width != 0 ? width : 3;
    const BYTE* digits = width != 0 ? &s->m_request[7] : s->m_familyParams;
    descriptor->m_rolandBaseAddress =
        static_cast<DWORD>(Combine7(digits, descriptor->m_rolandAddressBytes));
    descriptor->m_rolandOffset = 0;
    descriptor->m_rolandSize = s->m_dataLength;
    m_descriptors.Add(descriptor);
    // Has to be set before SaveBin, which refuses a map that is not loaded. The result of saving
    // is not used: the descriptor serves in memory even if the file could not be written.
    m_loaded = true;
    SaveBin(basics, driver);
    // Three bytes a millisecond, the same 3000 bytes a second that SysXSleep waits by: 30000 bytes
    // give 10 seconds.
    if (s->m_romData == 0)
        Sleep(s->m_dataLength / 3);
    return 0;
}

int BufferDescriptor::CreateIniDescriptor(VTBasics*, VTDrvList*, DataFile*, char*) { return 0; }

int BufferDescriptor::CreateRolandAddressIniDescriptor(VTBasics*, VTDrvList*, DataFile*, char*)
{
    return 0;
}

int BufferDescriptor::CreateBinDescriptor(VTBasics*, VTDrvList*, DataFile*, char*) { return 0; }
