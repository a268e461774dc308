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
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Profile.h"
#include "hostshim/Threads.h"

namespace {

constexpr const char* kModule = "Nautilus";
constexpr BYTE kKorg = 0x42;
constexpr BYTE kHead[] = {0xF0, kKorg, 0x30, 0x00, 0x01, 0x5D};
constexpr BYTE kObjectDump = 0x73;
constexpr BYTE kObjectRequest = 0x72;
constexpr BYTE kCurrentObject = 0x7F;  // the bank byte of the object being edited

struct Driver {
    int id;
    std::string model;      // the instrument header's model: the bank's or editor's name
    std::string file;       // driver file name
    int patches;            // 1 for an editor
    int slot;               // bytes per patch
    int kind = -1;          // object kind of its dumps (-1: none)
    int bank = -1;          // device bank number of a bank driver
    int editor = 0;         // a bank's editor driver
    std::string templateName;  // an editor's template, beside the drivers
};

std::string Letters(int n)  // 0 A, 1 B, ...
{
    return std::string(1, static_cast<char>('A' + n));
}

// The device's bank names: INT-A.. for 0 to 15, USER-A.. for 64 to 70, USER-AA.. for 71 to 77,
// then USER- and the number for 78 and above.
std::string BankName(int bank)
{
    if (bank < 64)
        return "INT-" + Letters(bank);
    if (bank <= 70)
        return "USER-" + Letters(bank - 64);
    if (bank <= 77)
        return "USER-" + Letters(bank - 71) + Letters(bank - 71);
    return "USER-" + std::to_string(bank);
}

std::vector<Driver> Drivers()
{
    std::vector<Driver> d;
    auto editor = [&](int id, const char* name, int slot, int kind) {
        d.push_back({id, name, std::string(name) + ".nae", 1, slot, kind, -1, 0,
                     std::string(kModule) + "/" + name + ".klt"});
    };
    auto bank = [&](int id, const std::string& name, int patches, int slot, int kind, int number,
                    int owner) {
        d.push_back({id, name, name + ".nab", patches, slot, kind, number, owner, ""});
    };
    editor(9884, "Global", 28246, -1);
    editor(9885, "Set List", 79492, 13);
    editor(9887, "Combination", 6459, 1);
    editor(9902, "Program", 5675, 0);
    editor(9934, "Song", 12493, 2);
    editor(9936, "Drum Kit", 43927, 4);
    editor(9952, "Wave Sequence", 2546, 5);
    editor(10000, "Arpeggio Pattern", 649, 25);
    for (int i = 0; i < 14; ++i) {
        const int number = i < 7 ? i : 64 + i - 7;
        bank(9888 + i, "Combinations " + BankName(number), 128, 6459, 1, number, 9887);
    }
    for (int i = 0; i < 40; ++i) {
        const int number = i < 6 ? i : 64 + i - 6;
        const int id = i < 20 ? 9903 + i : 10435 + i - 20;
        bank(id, "Programs " + BankName(number), 128, 5675, 0, number, 9902);
    }
    for (int i = 0; i < 15; ++i) {
        const int number = i == 0 ? 0 : 63 + i;
        bank(9937 + i, "Drum Kits " + BankName(number), 16, 43927, 4, number, 9936);
    }
    for (int i = 0; i < 20; ++i) {
        const int number = i == 0 ? 0 : 63 + i;
        const int id = i < 15 ? 9953 + i : 10455 + i - 15;
        bank(id, "Wave Sequences " + BankName(number), 32, 2546, 5, number, 9952);
    }
    bank(9886, "Set Lists", 16, 79492, 13, 0, 9885);
    bank(9935, "Songs", 16, 12493, 2, 0, 9934);
    bank(9968, "Drum Track Patterns", 1000, 50, 14, 0, 0);
    bank(10001, "Arpeggio Patterns INT", 1024, 649, 25, 0, 10000);
    bank(10002, "Arpeggio Patterns INT 2", 1024, 649, 25, 0, 10000);
    bank(10003, "Arpeggio Patterns USER", 1024, 649, 25, 64, 10000);
    return d;
}

void Text(char* field, size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width - 1, text.size()));
}

Synth Header(const Driver& d)
{
    Synth s = {};
    Text(s.m_make, sizeof s.m_make, "Korg");
    Text(s.m_model, sizeof s.m_model, d.model);
    s.m_dataLength = static_cast<DWORD>(d.patches * d.slot);
    s.m_headerSize = 0;
    s.m_patchCount = static_cast<DWORD>(d.patches);
    s.m_patchStride = static_cast<DWORD>(d.slot);
    s.m_nameLength = 24;
    s.m_nameOffset = 0;
    s.m_namesInNamePart = 1;
    // Requests carry the global channel in the low nibble of byte 2, as every device message.
    s.m_hasChannel = 1;
    s.m_channelPos = 2;
    if (d.kind >= 0 && d.patches == 1) {
        const BYTE request[] = {0xF0, kKorg, 0x30, 0x00, 0x01, 0x5D, kObjectRequest,
                                static_cast<BYTE>(d.kind), kCurrentObject, 0, 0, 0xF7};
        s.m_requestLength = sizeof request;
        std::memcpy(s.m_request, request, sizeof request);
        s.m_requestHasChannel = 1;
        s.m_requestChannelPos = 2;
    }
    s.m_keepsDefinedBits = d.patches > 1 ? 1 : 0;
    s.m_startUndefined = d.patches > 1 ? 1 : 0;
    s.m_receiveFlags = 2;
    s.m_manufacturerId = kKorg;
    s.m_paramCount = static_cast<DWORD>(d.slot);
    s.m_instrumentId = static_cast<WORD>(d.id);
    s.m_secondId = static_cast<WORD>(d.editor);
    s.m_maxDeviceLow = static_cast<BYTE>(d.patches > 1 ? std::min(d.patches - 1, 255) : 0);
    s.m_setup191 = 15;
    Text(s.m_folder, sizeof s.m_folder, kModule);
    Text(s.m_romExtension, sizeof s.m_romExtension, d.patches > 1 ? "nab" : "nae");
    Text(s.m_dataType, sizeof s.m_dataType, d.patches > 1 ? "Bank" : "Editor");
    Text(s.m_unitType, sizeof s.m_unitType, "Naut");
    s.m_instrumentKind = d.patches > 1 ? 2 : 0;
    if (!d.templateName.empty())
        Text(s.m_defn, sizeof s.m_defn, d.templateName);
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

void Make(const Driver& d, Made& m, bool member)
{
    m.synth = Header(d);
    m.body.assign(static_cast<size_t>(d.patches) * static_cast<size_t>(d.slot), 0);
    if (d.kind < 0) {
        // The global data set: its first bytes are where the bank switches keep their flags, all
        // selected but the six from 61 on, as the hub starts them.
        for (int flag = 0; flag < 115; ++flag)
            m.body[static_cast<size_t>(flag)] = flag >= 61 && flag <= 66 ? 0 : 1;
    }
    // Each object slot starts as the device's message of its object, so a new patch sends as one.
    for (int p = 0; p < d.patches && d.kind >= 0; ++p) {
        BYTE* slot = m.body.data() + static_cast<size_t>(p) * static_cast<size_t>(d.slot);
        std::memcpy(slot, kHead, sizeof kHead);
        slot[6] = kObjectDump;
        slot[7] = static_cast<BYTE>(d.kind);
        slot[8] = static_cast<BYTE>(d.patches == 1 ? kCurrentObject : d.bank);
        slot[9] = static_cast<BYTE>(p >> 7 & 0x7F);
        slot[10] = static_cast<BYTE>(p & 0x7F);
        slot[d.slot - 1] = 0xF7;
    }
    m.names.assign(static_cast<size_t>(d.patches) * 33, 0);
    for (int p = 0; p < d.patches; ++p)
        std::snprintf(reinterpret_cast<char*>(m.names.data()) + p * 33, 33, "%s",
                      d.patches > 1 ? "Init" : d.model.c_str());
    m.file.assign(256, 0);
    std::snprintf(reinterpret_cast<char*>(m.file.data()), 256, "%s", d.file.c_str());
    DataFile& f = m.data;
    f.m_pShdr = &m.synth;
    f.m_shdrLen = sizeof m.synth;
    f.m_pBody = m.body.data();
    f.m_bodyLen = static_cast<DWORD>(m.body.size());
    f.m_pName = reinterpret_cast<char*>(m.names.data());
    f.m_nameLen = static_cast<DWORD>(m.names.size());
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
        f.m_pXtra = &m.xtra;
        f.m_xtraLen = sizeof m.xtra;
    }
}

// What identifies an editor's dump of the object being edited: the head with the channel byte
// left free, the dump function, the object kind and the current-object bank byte, and F7.
std::vector<std::pair<int, int>> Pattern(const Driver& d)
{
    return {{0, 0xF0}, {1, kKorg}, {3, 0x00}, {4, 0x01}, {5, 0x5D}, {6, kObjectDump},
            {7, d.kind}, {8, kCurrentObject}, {-1, 0xF7}};
}

bool HasDescriptor(const Driver& d) { return d.patches == 1 && d.kind >= 0; }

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
    be32(static_cast<uint32_t>(d.slot));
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
        ini += "ID" + std::to_string(i) + "=" + drivers[i].file + "\n";
    ini += "NumGroups=1\nGroup0=Nautilus Set\n";
    for (size_t i = 0; i < drivers.size(); ++i)
        ini += "Group0." + std::to_string(i) + "=1\n";
    ini += "InstrumentIcon=0\nAUCode=Naut\nPluginWidth=760\nPluginHeight=640\nDeviceType=1\n\n"
           "[MIDI Device]\nManufacturer=Korg\nModel=Nautilus\n\n[Device Inquiry]\nEnable=0\n";
    return ini;
}

std::string DescriptorIni(const Driver& d)
{
    const std::string id = std::to_string(d.id);
    std::string ini = "[ID Descriptor " + id + "]\nCount=1\nType=0\n\n[ID Descriptor " + id +
                      " - Msg 0]\nSize=" + std::to_string(d.slot) +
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
    const std::vector<Driver> drivers = Drivers();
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
        if (!DiskWrite(nullptr, 0, module.c_str(), d.file.c_str(), &made.data, kTypeDataFile)) {
            std::fprintf(stderr, "nautilusbuild: cannot write %s\n", d.file.c_str());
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
