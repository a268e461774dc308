// nautilusbuild: writes the Nautilus instrument module's generated files at build time.
//   nautilusbuild <Instruments folder>
// Into the folder: the module INI "Nautilus.ini", the SysEx descriptors "SysX Descriptors/
// ID<n>.ini"; into "Nautilus/": one driver file per editor and bank, the drivers' SysEx maps
// "SysXMap.ID<n>.bin" and the set "Nautilus.kls" holding a new copy of every driver. The banks
// are the device's full size, mostly zeros: they are made here rather than kept in the sources.
// Exit status 0 on success, 1 with a message otherwise.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/NautilusLayout.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"
#include "studio/StudioSupport.h"

namespace {

using nautilus::layout::Driver;
using nautilus::layout::Kind;
namespace layout = nautilus::layout;

constexpr const char* kModule = "Nautilus";
constexpr BYTE kKorg = 0x42;
constexpr size_t kSwitchFlags = 115;
constexpr int kProgramKind = 0;
constexpr size_t kProgramFormatByte = 2552;
constexpr BYTE kExiFormat = 3;

const Kind& KindOf(const Driver& d) { return *layout::FindKind(d.kind); }

std::string FileName(const Driver& d) { return d.model + (d.IsEditor() ? ".nae" : ".nab"); }

void Text(char* field, size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width - 1, text.size()));
}

// The driver's header: its data are the device's dump messages, the object's bytes behind the
// head (core/codec/NautilusLayout.h).
Synth Header(const Driver& d)
{
    const Kind& k = KindOf(d);
    const bool editor = d.IsEditor();
    const DWORD object = static_cast<DWORD>(layout::ObjectLength(k));
    Synth s = {};
    Text(s.m_make, sizeof s.m_make, "Korg");
    Text(s.m_model, sizeof s.m_model, d.model);
    s.m_patchCount = static_cast<DWORD>(d.patches);
    if (editor) {
        s.m_dataLength = static_cast<DWORD>(layout::EditLength(k));
        s.m_headerSize = static_cast<DWORD>(layout::kEditHead);
        s.m_paramOffset = 0;
        s.m_patchStride = object;
    } else {
        s.m_dataLength = static_cast<DWORD>(d.patches * k.slot);
        s.m_headerSize = 0;
        s.m_paramOffset = static_cast<DWORD>(layout::kBankHead);
        s.m_patchStride = static_cast<DWORD>(k.slot);
    }
    s.m_paramCount = object;
    s.m_storageFormat = layout::kStorageFormat;
    s.m_bankStorageFormat = layout::kStorageFormat;
    // The name is the object's first 24 bytes; the global data have none.
    s.m_nameLength = 24;
    s.m_nameOffset = 0;
    s.m_namesInNamePart = d.kind == layout::kGlobalKind ? 1 : 0;
    // Requests carry the global channel in the low nibble of byte 2, as every device message.
    // The device has one channel for both: the MIDI channel (the one a panel's messages and
    // acknowledges are given) follows the SysEx channel (the one the hub and the dumps use).
    s.m_hasChannel = 1;
    s.m_channelPos = 2;
    reinterpret_cast<BYTE*>(&s)[studio::kSynthMidiFollowsSysEx] = 1;
    if (editor && d.kind != layout::kGlobalKind) {
        const BYTE request[] = {0xF0, kKorg, 0x30, 0x00, 0x01, 0x5D, layout::kEditRequest,
                                static_cast<BYTE>(d.kind), 0xF7};
        s.m_requestLength = sizeof request;
        std::memcpy(s.m_request, request, sizeof request);
        s.m_requestHasChannel = 1;
        s.m_requestChannelPos = 2;
    }
    s.m_keepsDefinedBits = d.patches > 1 ? 1 : 0;
    s.m_startUndefined = d.patches > 1 ? 1 : 0;
    s.m_receiveFlags = 2;
    s.m_manufacturerId = kKorg;
    s.m_instrumentId = static_cast<WORD>(d.id);
    s.m_secondId = static_cast<WORD>(d.editor);
    s.m_maxDeviceLow = static_cast<BYTE>(d.patches > 1 ? std::min(d.patches - 1, 255) : 0);
    s.m_setup191 = 15;
    Text(s.m_folder, sizeof s.m_folder, kModule);
    Text(s.m_romExtension, sizeof s.m_romExtension, editor ? "nae" : "nab");
    // A program bank's type names its programs' format; a new one holds EXi programs.
    Text(s.m_dataType, sizeof s.m_dataType, editor ? "Editor" : d.kind == 0 ? "EXi" : "Bank");
    Text(s.m_unitType, sizeof s.m_unitType, "Naut");
    s.m_instrumentKind = editor ? 0 : 2;
    if (editor)
        Text(s.m_defn, sizeof s.m_defn, std::string(kModule) + "/" + d.model + ".klt");
    else
        Text(s.m_defn, sizeof s.m_defn, kModule);
    return s;
}

// One data set of the driver: a new, empty copy as the set and the studio make it.
struct Made {
    Synth synth;
    std::vector<BYTE> body, names, defined, file;
    DFXtra xtra = {};
    DataFile data = {};
};

// Logical byte n of packed data in the device's bit order.
void PutPacked(BYTE* data, size_t n, BYTE value)
{
    BYTE& top = data[n / 7 * 8];
    const int bit = static_cast<int>(n % 7);
    top = static_cast<BYTE>((top & ~(1 << bit)) | (value >> 7) << bit);
    data[n / 7 * 8 + 1 + n % 7] = value & 0x7F;
}

void Make(const Driver& d, Made& m, bool member)
{
    const Kind& k = KindOf(d);
    m.synth = Header(d);
    m.body.assign(m.synth.m_dataLength, 0);
    // Each object starts as the device's message of an empty object, so a new patch sends as one.
    const size_t slot = d.IsEditor() ? m.body.size() : k.slot;
    for (int p = 0; p < d.patches; ++p)
        layout::WriteEmptyObject(m.body.data() + static_cast<size_t>(p) * slot, d, k, p);
    // The program editor's new program is an EXi one, as a new program bank's are: the low
    // three bits of its byte 2552 say so, and the editor opens on the EXi template.
    if (d.IsEditor() && d.kind == kProgramKind)
        PutPacked(m.body.data() + layout::kEditHead, kProgramFormatByte, kExiFormat);
    if (d.kind == layout::kGlobalKind) {
        // The global data's first bytes are where the bank switches keep their flags, all
        // selected but the six from 61 on, as the hub starts them.
        for (size_t flag = 0; flag < kSwitchFlags; ++flag)
            PutPacked(m.body.data() + layout::kEditHead, flag, flag >= 61 && flag <= 66 ? 0 : 1);
    }
    m.file.assign(256, 0);
    std::snprintf(reinterpret_cast<char*>(m.file.data()), 256, "%s", FileName(d).c_str());
    DataFile& f = m.data;
    f.m_pShdr = &m.synth;
    f.m_shdrLen = sizeof m.synth;
    f.m_pBody = m.body.data();
    f.m_bodyLen = static_cast<DWORD>(m.body.size());
    if (m.synth.m_namesInNamePart) {
        m.names.assign(static_cast<size_t>(d.patches) * 33, 0);
        std::snprintf(reinterpret_cast<char*>(m.names.data()), 33, "%s", d.model.c_str());
        f.m_pName = reinterpret_cast<char*>(m.names.data());
        f.m_nameLen = static_cast<DWORD>(m.names.size());
    }
    f.m_pFile = reinterpret_cast<char*>(m.file.data());
    f.m_fileLen = static_cast<DWORD>(m.file.size());
    if (d.patches > 1) {
        m.defined.assign(static_cast<size_t>((d.patches + 7) / 8), 0xFF);
        f.m_pBdef = m.defined.data();
        f.m_bdefLen = static_cast<DWORD>(m.defined.size());
    }
    if (member) {
        Text(m.xtra.m_instrumentName, sizeof m.xtra.m_instrumentName, kModule);
        m.xtra.m_notDefined = d.patches > 1 ? 1 : 0;
        // The device mode the navigation bar keeps in the global editor's settings: a new set
        // is in the global mode, the bar's own start, so that opening it changes no mode.
        if (d.kind == layout::kGlobalKind)
            m.xtra.m_unused89[0] = 4;
        f.m_pXtra = &m.xtra;
        f.m_xtraLen = sizeof m.xtra;
    }
}

// What identifies an editor's dump of the object being edited: the head with the channel byte
// left free, the edit-dump function and the object kind, and F7.
std::vector<std::pair<int, int>> Pattern(const Driver& d)
{
    return {{0, 0xF0}, {1, kKorg}, {3, 0x00}, {4, 0x01}, {5, 0x5D}, {6, layout::kEditDump},
            {7, d.kind}, {-1, 0xF7}};
}

// The length of an editor's dump as the device sends it: a song's first part alone.
size_t DumpLength(const Driver& d)
{
    const Kind& k = KindOf(d);
    return k.dump - (layout::kBankHead - layout::kEditHead);
}

bool HasDescriptor(const Driver& d) { return d.IsEditor() && d.kind != layout::kGlobalKind; }

// The binary map of one standard descriptor: the whole message, matched by its head, copied to
// the data's start.
std::vector<BYTE> SysExMap(const Driver& d)
{
    std::vector<BYTE> record;
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            record.push_back(static_cast<BYTE>(v >> shift));
    };
    const std::vector<std::pair<int, int>> pattern = Pattern(d);
    record.push_back(0);
    be32(static_cast<uint32_t>(DumpLength(d)));
    be32(0);
    be32(0);
    be32(0);
    record.push_back(0);
    be32(static_cast<uint32_t>(pattern.size()));
    for (const auto& [offset, value] : pattern)
        be32(static_cast<uint32_t>(offset));
    be32(static_cast<uint32_t>(pattern.size()));
    for (const auto& [offset, value] : pattern)
        record.push_back(static_cast<BYTE>(value));
    record.push_back(0);
    record.push_back(0);
    be32(0);
    if (record.size() % 2)
        record.push_back(0);
    std::vector<BYTE> out;
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<BYTE>(v >> shift));
    };
    out.insert(out.end(), {'F', 'O', 'R', 'M'});
    put32(static_cast<uint32_t>(16 + 8 + record.size()));
    out.insert(out.end(), {'S', 'Y', 'S', 'X', 'D', 'E', 'S', 'C'});
    put32(4);
    put32(1);
    out.insert(out.end(), {'D', 'A', 'T', 'A'});
    put32(static_cast<uint32_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

}  // namespace

namespace {

bool WriteText(const std::filesystem::path& path, const std::string& text)
{
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    return WriteText(path, std::string(bytes.begin(), bytes.end()));
}

std::string ModuleIni(const std::vector<Driver>& drivers)
{
    std::string ini =
        "; The Nautilus instrument module, written by nautilusbuild. resources/README.md\n"
        "; describes its messages and macros.\n[Instrument]\nName=Nautilus\nDir=Nautilus\n";
    ini += "NumDrivers=" + std::to_string(drivers.size()) + "\n";
    for (size_t i = 0; i < drivers.size(); ++i)
        ini += "ID" + std::to_string(i) + "=" + FileName(drivers[i]) + "\n";
    ini += "NumGroups=1\nGroup0=Nautilus Set\n";
    for (size_t i = 0; i < drivers.size(); ++i)
        ini += "Group0." + std::to_string(i) + "=1\n";
    ini += "Bitmap=Nautilus.png\nInstrumentIcon=0\nAUCode=Naut\nPluginWidth=760\nPluginHeight=640\nDeviceType=1\n\n"
           "[MIDI Device]\nManufacturer=Korg\nModel=Nautilus\n\n"
           // The device answers the universal inquiry sent to all (7F) with its global channel
           // in byte 2, the maker 42 and the model's family 015D, member 0; any version.
           "[Device Inquiry]\nEnable=1\nIDSize=1\nID1=66\nLength=15\nChMin=-1\nChMax=-1\n"
           "Separation=300\nRepeats=2\nNumInquiry=1\n\n"
           "[Device Inquiry 1]\nFamily1=93\nFamily2=1\nMember1=0\nMember2=0\n";
    return ini;
}

std::string DescriptorIni(const Driver& d)
{
    const std::string id = std::to_string(d.id);
    std::string ini = "[ID Descriptor " + id + "]\nCount=1\nType=0\n\n[ID Descriptor " + id +
                      " - Msg 0]\nSize=" + std::to_string(DumpLength(d)) +
                      "\nCopyBytes=0\nSrcOffset=0\nDstOffset=0\nisVariable=0\n";
    const auto pattern = Pattern(d);
    ini += "Count=" + std::to_string(pattern.size()) + "\n";
    for (size_t i = 0; i < pattern.size(); ++i)
        ini += "Ofs" + std::to_string(i) + "=" + std::to_string(pattern[i].first) + "\nVal" +
               std::to_string(i) + "=" + std::to_string(pattern[i].second) + "\n";
    return ini;
}

int Build(const std::filesystem::path& instruments)
{
    const std::vector<Driver> drivers = layout::Drivers();
    const std::filesystem::path module = instruments / kModule;
    const std::filesystem::path descriptors = instruments / "SysX Descriptors";
    std::filesystem::create_directories(module);
    std::filesystem::create_directories(descriptors);
    if (!WriteText(instruments / "Nautilus.ini", ModuleIni(drivers))) {
        std::fprintf(stderr, "nautilusbuild: cannot write the module INI\n");
        return 1;
    }
    for (const Driver& d : drivers) {
        Made made;
        Make(d, made, false);
        if (!DiskWrite(nullptr, 0, module.c_str(), FileName(d).c_str(), &made.data, kTypeDataFile)) {
            std::fprintf(stderr, "nautilusbuild: cannot write %s\n", FileName(d).c_str());
            return 1;
        }
        if (!HasDescriptor(d))
            continue;
        const std::string id = std::to_string(d.id);
        if (!WriteBytes(module / ("SysXMap.ID" + id + ".bin"), SysExMap(d)) ||
            !WriteText(descriptors / ("ID" + id + ".ini"), DescriptorIni(d))) {
            std::fprintf(stderr, "nautilusbuild: cannot write the descriptor of %s\n", id.c_str());
            return 1;
        }
    }
    // The set: a new copy of every driver, in the module's order.
    std::vector<std::unique_ptr<Made>> members;
    std::vector<std::unique_ptr<VTDataList>> entries;
    for (const Driver& d : drivers) {
        members.push_back(std::make_unique<Made>());
        Make(d, *members.back(), true);
        entries.push_back(std::make_unique<VTDataList>());
        entries.back()->m_pDataFile = &members.back()->data;
        if (entries.size() > 1)
            entries[entries.size() - 2]->m_pNext = entries.back().get();
    }
    VTBasics basics;
    if (!DiskDataBaseWrite(&basics, 1, module.c_str(), "Nautilus.kls", entries.front().get(), true)) {
        std::fprintf(stderr, "nautilusbuild: cannot write the set\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nautilusbuild <Instruments folder>\n");
        return 1;
    }
    SetMainThread();
    const int status = Build(argv[1]);
    TermProfileManager();
    return status;
}
