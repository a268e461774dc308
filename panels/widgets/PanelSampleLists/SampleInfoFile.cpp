// The catalogue's cache file "SampleInfo.bin" in the data folder's "Korg Nautilus" folder, so that
// the sample pop-ups work before the device has answered. Written whole through the safe save;
// read with every count and text bounded by the bytes left, so that a cut or foreign file gives
// a partial catalogue whose complete flag stays clear.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/SafeFile.h"
#include "panels/frame/PanelFrame.h"
#include "panels/widgets/PanelSampleLists/CacheBytes.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"

namespace Nautilus {

namespace {

constexpr char kMagic[] = "KRONOSSI";
constexpr const char* kListTags[3] = {"WSBL", "STR1", "DRM "};
// Least bytes of a bank record (empty names, no samples) and of a sample.
constexpr size_t kLeastBank = 4 + 2 * kUuidLength + 1 + 1 + 1 + 1 + 4;
constexpr size_t kLeastSample = 4 + 1 + 4 + 4 + 4;
static_assert(sizeof(DWORD) == 4, "a sample's numbers are read as they stand in the file");
// A file larger than any catalogue is read only this far.
constexpr long kMostBytes = 64L << 20;

VTBasics* BasicsOf(VTAccess* access)
{
    VTCallback* callback = panelframe::CallbackOf(access);
    return callback ? callback->GetVTBasics() : nullptr;
}

void PutUuids(std::vector<unsigned char>& out, const std::vector<Uuid>& uuids)
{
    cache::PutU32(out, static_cast<uint32_t>(uuids.size()));
    for (const Uuid& uuid : uuids)
        cache::PutBytes(out, uuid.data(), uuid.size());
}

bool ReadUuids(cache::Reader& in, std::vector<Uuid>& uuids)
{
    uint32_t count = 0;
    if (!in.Count(count, kUuidLength))
        return false;
    uuids.resize(count);
    for (Uuid& uuid : uuids)
        in.Bytes(uuid.data(), uuid.size());
    return true;
}

// A part's texts, as many as the count that comes first; false when they are not all there.
bool ReadTexts(cache::Reader& in, size_t expected, std::vector<CString>& texts)
{
    uint32_t count = 0;
    if (!in.Count(count, 1) || count != expected)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        CString text;
        if (!in.Text(text))
            return false;
        texts.push_back(text);
    }
    return true;
}

// What a reading got, part by part, before it goes into the catalogue.
struct CacheParts {
    std::vector<std::array<unsigned char, kPackedUuidLength>> packed;
    std::vector<Uuid> uuids;
    std::vector<CString> shortNames;
    std::vector<unsigned char> types;
    std::vector<Uuid> lists[3];
    std::vector<std::unique_ptr<SampleBank>> banks[kKindCount];
    std::vector<CString> longNames;
};

// Reads the parts in order; true only when every one was read. A part of the libraries whose
// count differs from the first one's is taken as damage.
bool ReadParts(cache::Reader& in, CacheParts& parts)
{
    uint32_t count = 0;
    if (!in.Tag("KRON") || !in.Tag("OSSI") || !in.Tag("EXID") || !in.Count(count, kPackedUuidLength))
        return false;
    parts.packed.resize(count);
    for (auto& packed : parts.packed)
        in.Bytes(packed.data(), packed.size());
    const size_t libraries = count;
    std::vector<Uuid> uuids;
    if (!in.Tag("UUID") || !ReadUuids(in, uuids) || uuids.size() != libraries)
        return false;
    parts.uuids = std::move(uuids);
    if (!in.Tag("SHRT") || !ReadTexts(in, libraries, parts.shortNames))
        return false;
    if (!in.Tag("TYPE") || !in.Count(count, 1) || count != libraries)
        return false;
    parts.types.resize(count);
    in.Bytes(parts.types.data(), count);
    for (int list = 0; list < 3; ++list)
        if (!in.Tag(kListTags[list]) || !ReadUuids(in, parts.lists[list]))
            return false;
    std::vector<Uuid> index[kKindCount];
    if (!in.Tag("INDX"))
        return false;
    for (auto& kind : index)
        if (!in.Tag("IDX ") || !ReadUuids(in, kind))
            return false;
    if (!in.Tag("SLST"))
        return false;
    for (int kind = 0; kind < kKindCount; ++kind) {
        // The n-th UUID of a kind's index belongs to its n-th record.
        if (!in.Tag("LST ") || !in.Count(count, kLeastBank) || count != index[kind].size())
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            auto bank = std::make_unique<SampleBank>();
            if (!bank->Read(in))
                return false;
            parts.banks[kind].push_back(std::move(bank));
        }
    }
    return in.Tag("LONG") && ReadTexts(in, libraries, parts.longNames);
}

}  // namespace

// ---- sample bank records ------------------------------------------------------------------------

void SampleBank::Write(std::vector<unsigned char>& out) const
{
    const int count = m_names.GetSize();
    size_t size = 4 + 2 * kUuidLength + 2 + cache::Cursor::TextSize(m_shortName) + cache::Cursor::TextSize(m_longName) + 4;
    for (const CString& name : m_names)
        size += 4 + cache::Cursor::TextSize(name) + 12;
    const size_t at = out.size();
    out.resize(at + size);
    cache::Cursor put(out.data() + at);
    put.Tag("SBNK");
    put.Bytes(m_uuid, kUuidLength);
    put.Bytes(m_lookupUuid, kUuidLength);
    put.Byte(static_cast<unsigned char>(m_type));
    put.Byte(m_noneLoaded ? 1 : 0);
    put.Text(m_shortName);
    put.Text(m_longName);
    put.U32(static_cast<uint32_t>(count));
    const auto field = [](const CDWordArray& list, int i) { return i < list.GetSize() ? list[static_cast<size_t>(i)] : 0; };
    for (int i = 0; i < count; ++i) {
        put.Tag("SMPL");
        put.Text(m_names[static_cast<size_t>(i)]);
        put.U32(field(m_numbers, i));
        put.U32(field(m_loaded, i));
        put.U32(field(m_startOffsets, i));
    }
}

bool SampleBank::Read(cache::Reader& in)
{
    unsigned char type = 0;
    unsigned char noneLoaded = 0;
    uint32_t count = 0;
    if (!in.Tag("SBNK") || !in.Bytes(m_uuid, kUuidLength) || !in.Bytes(m_lookupUuid, kUuidLength) ||
        !in.Byte(type) || !in.Byte(noneLoaded) || !in.Text(m_shortName) || !in.Text(m_longName) ||
        !in.Count(count, kLeastSample))
        return false;
    m_type = type;
    m_noneLoaded = noneLoaded != 0;
    // Every list as long as the count, filled in place (their reference texts stay empty); the
    // names made from the file's bytes as they come.
    m_names.clear();
    m_names.reserve(count);
    m_numbers.resize(count);
    m_loaded.resize(count);
    m_startOffsets.resize(count);
    m_references.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A sample's bytes tested once: its tag, the name's length, the name, three numbers.
        const unsigned char* at = in.At();
        const size_t left = in.Left();
        if (left < kLeastSample || std::memcmp(at, "SMPL", 4) != 0 || left - kLeastSample < at[4]) {
            m_names.resize(count);
            return false;
        }
        const int length = at[4];
        m_names.emplace_back(reinterpret_cast<const char*>(at + 5), length);
        at += 5 + length;
        std::memcpy(&m_numbers[i], at, 4);
        std::memcpy(&m_loaded[i], at + 4, 4);
        std::memcpy(&m_startOffsets[i], at + 8, 4);
        in.Skip(kLeastSample + static_cast<size_t>(length));
    }
    return true;
}

// ---- the file -----------------------------------------------------------------------------------

std::string SampleInfoV2::CachePath(VTAccess* access, std::string* folder)
{
    VTBasics* basics = BasicsOf(access);
    char data[257] = {};
    if (!basics || !basics->MainGetDataPath(data, 256) || !data[0])
        return {};
    const std::string device = std::string(data) + "/Korg Nautilus";
    if (folder)
        *folder = device;
    return device + "/SampleInfo.bin";
}

std::vector<unsigned char> SampleInfoV2::CacheBytes() const
{
    std::vector<unsigned char> out;
    size_t estimate = 1024 + 300 * m_libraries.size();
    for (const auto& banks : m_banks)
        for (const auto& bank : banks)
            estimate += 100 + 48 * static_cast<size_t>(bank->Count());
    out.reserve(estimate);
    cache::PutBytes(out, kMagic, 8);
    const uint32_t libraries = static_cast<uint32_t>(m_libraries.size());
    cache::PutTag(out, "EXID");
    cache::PutU32(out, libraries);
    for (const Library& library : m_libraries)
        cache::PutBytes(out, library.packed, kPackedUuidLength);
    cache::PutTag(out, "UUID");
    cache::PutU32(out, libraries);
    for (const Library& library : m_libraries)
        cache::PutBytes(out, library.uuid.data(), kUuidLength);
    cache::PutTag(out, "SHRT");
    cache::PutU32(out, libraries);
    for (const Library& library : m_libraries)
        cache::PutText(out, library.shortName);
    cache::PutTag(out, "TYPE");
    cache::PutU32(out, libraries);
    for (const Library& library : m_libraries)
        cache::PutByte(out, library.type);
    const std::vector<Uuid>* lists[3] = {&m_waveSeqList, &m_str1List, &m_drumList};
    for (int list = 0; list < 3; ++list) {
        cache::PutTag(out, kListTags[list]);
        PutUuids(out, *lists[list]);
    }
    cache::PutTag(out, "INDX");
    for (const auto& banks : m_banks) {
        cache::PutTag(out, "IDX ");
        cache::PutU32(out, static_cast<uint32_t>(banks.size()));
        for (const auto& bank : banks)
            cache::PutBytes(out, bank->m_uuid, kUuidLength);
    }
    cache::PutTag(out, "SLST");
    for (const auto& banks : m_banks) {
        cache::PutTag(out, "LST ");
        cache::PutU32(out, static_cast<uint32_t>(banks.size()));
        for (const auto& bank : banks)
            bank->Write(out);
    }
    cache::PutTag(out, "LONG");
    cache::PutU32(out, static_cast<uint32_t>(m_exsNames.GetSize()));
    for (const CString& name : m_exsNames)
        cache::PutText(out, name);
    return out;
}

void SampleInfoV2::ReadCache(const unsigned char* data, size_t length)
{
    ClearArrays();
    m_exsKnown = 0;
    cache::Reader in(data, length);
    CacheParts parts;
    const bool whole = ReadParts(in, parts);
    // What was read stays, each library with all its parts (those not read empty) and a
    // loaded flag of 0: the file does not keep the flags.
    for (size_t i = 0; i < parts.packed.size(); ++i) {
        Library library;
        std::memcpy(library.packed, parts.packed[i].data(), kPackedUuidLength);
        if (i < parts.uuids.size())
            library.uuid = parts.uuids[i];
        if (i < parts.shortNames.size())
            library.shortName = parts.shortNames[i];
        if (i < parts.types.size())
            library.type = parts.types[i];
        m_libraries.push_back(library);
        m_exsNames.Add(i < parts.longNames.size() ? parts.longNames[i] : CString());
        m_exsLoaded.Add(0);
    }
    m_waveSeqList = std::move(parts.lists[0]);
    m_str1List = std::move(parts.lists[1]);
    m_drumList = std::move(parts.lists[2]);
    for (int kind = 0; kind < kKindCount; ++kind)
        m_banks[kind] = std::move(parts.banks[kind]);
    if (whole) {
        m_complete = 1;
        m_exsKnown = 1;
    }
}

void SampleInfoV2::Save(VTAccess* access)
{
    VTBasics* basics = BasicsOf(access);
    if (!basics || basics->MainEnvironment(-1) != 0 ||
        basics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram || !m_changed)
        return;
    std::string folder;
    const std::string path = CachePath(access, &folder);
    const std::vector<unsigned char> bytes = CacheBytes();
    if (!path.empty())
        CreateDirectory(folder.c_str(), nullptr);
    // Not flushed to the disk: the file only copies what the device holds, and one left empty
    // or cut by a power loss loads partly, so the next start asks the device again.
    if (path.empty() || !HsWriteFileSafely(path.c_str(), bytes.data(), bytes.size(), HsFlush::kNone)) {
        Monitor(access, "Failed to create Nautilus SampleInfo file");
        return;
    }
    m_changed = 0;
}

void SampleInfoV2::Load(VTAccess* access)
{
    VTBasics* basics = BasicsOf(access);
    // Before a program has started (a tool that builds the templates loads the libraries too)
    // there is no user's data folder to read.
    const int type = basics ? basics->MainProgramType(-1) : -1;
    if (type < 0 || type == VTBasics::kSingleInstrumentProgram)
        return;
    const std::string path = CachePath(access);
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        Monitor(access, "Failed to open Nautilus SampleInfo file");
        return;
    }
    // Read whole at once, as far as it goes up to the largest size any catalogue takes, into
    // room left unfilled: the read fills what is used.
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    const size_t room = static_cast<size_t>(std::clamp(size, 0L, kMostBytes));
    const std::unique_ptr<unsigned char[]> bytes(new unsigned char[room]);
    const size_t read = std::fread(bytes.get(), 1, room, file);
    std::fclose(file);
    ReadCache(bytes.get(), read);
}

}  // namespace Nautilus
