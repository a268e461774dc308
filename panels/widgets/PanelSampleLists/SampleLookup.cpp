// The sample reference file of the set: the pass over its programs, drum kits and wave sequences,
// which reads their objects byte by byte through the set document as they lie unpacked behind
// their dump heads, and the file written beside the catalogue's cache file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "hostshim/Files.h"
#include "hostshim/MsgBox.h"
#include "hostshim/SafeFile.h"
#include "panels/frame/PanelFrame.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"
#include "panels/widgets/PanelSampleLists/SampleInfoV2.h"

using namespace Nautilus;

namespace {

constexpr unsigned kComponentHeader = 33132;
constexpr unsigned kComponentByte = 33202;

// The set's components by driver identifier: program banks (the edited program's 9903 too, and
// the banks past the first thirty), drum kits, wave sequences (the editor 9952 is none of them).
struct Range {
    int first, last;
};
constexpr Range kProgramBanks[] = {{9903, 9933}, {10435, 10454}};
constexpr Range kDrumKits[] = {{9937, 9951}};
constexpr Range kWaveSequences[] = {{9953, 9967}, {10455, 10459}};

bool IsProgramBank(int id)
{
    for (const Range& range : kProgramBanks)
        if (id >= range.first && id <= range.last)
            return true;
    return false;
}

// Program objects: the HD-1 oscillator mode and zones, the EXi slots' engines and PCM blocks.
constexpr int kOscillatorMode = 2552;
constexpr int kZones[2] = {2769, 3235};
constexpr int kZoneStride = 22;
constexpr int kZoneCount = 8;
constexpr int kExiSlots = 2558;
struct ExiSlot {
    int engine, str1, mod7;
};
// The second slot's blocks lie 1,052 bytes after the first's.
constexpr ExiSlot kExiSlotBlocks[2] = {{2851, 3443, 3369}, {3903, 4495, 4421}};
constexpr int kStr1Engine = 4;
constexpr int kMod7Engine = 7;
// Drum kits: per key eight drum samples.
constexpr int kKeys = 128;
constexpr int kKeyStride = 300;
constexpr int kKeySamples = 24;
constexpr int kDrumSamples = 8;
constexpr int kDrumSampleStride = 34;
// Wave sequences: the first and last step, each step's sample.
constexpr int kFirstStep = 27;
constexpr int kLastStep = 26;
constexpr int kStepStride = 34;
constexpr int kStepSamples = 40;
constexpr int kPatchNameLength = 24;
constexpr int kMostPrograms = 128;

}  // namespace

// The set, as the pass reads it.
struct PanelSampleLists::SetReader {
    explicit SetReader(VTDoc* set) : doc(set) {}

    VTDoc* doc;

    const Synth* Header(int id) const
    {
        return reinterpret_cast<const Synth*>(doc->SendMessage(kComponentHeader, static_cast<WPARAM>(id), 0));
    }
    int Byte(int id, int patch, int offset) const
    {
        return static_cast<int>(doc->SendMessage(kComponentByte, static_cast<WPARAM>(id),
                                                 static_cast<LPARAM>(patch) * 65536 + offset)) &
               0xFF;
    }
    // The patch's first 24 bytes, every comma an underscore; read once for the patch the walk
    // is in, whose entries name it again and again.
    const std::string& Name(int id, int patch) const
    {
        if (id == m_nameId && patch == m_namePatch)
            return m_name;
        m_name.clear();
        for (int i = 0; i < kPatchNameLength; ++i) {
            const int c = Byte(id, patch, i);
            if (c == 0)
                break;
            m_name += c == ',' ? '_' : static_cast<char>(c);
        }
        m_nameId = id;
        m_namePatch = patch;
        return m_name;
    }

    mutable int m_nameId = -1;
    mutable int m_namePatch = -1;
    mutable std::string m_name;
};

void PanelSampleLists::LogHD1SampleRef(const SetReader& set, SampleInfo& info, int driverId, int offset, int patch,
                                       const Synth* synth, int kindIndex)
{
    const int wanted = IsProgramBank(synth->m_instrumentId) ? 0 : 1;
    if ((set.Byte(driverId, patch, offset) & 3) != wanted)
        return;
    unsigned char uuid[kUuidLength];
    for (int i = 0; i < kUuidLength; ++i)
        uuid[i] = static_cast<unsigned char>(set.Byte(driverId, patch, offset + 1 + i));
    const int number = set.Byte(driverId, patch, offset + 18) + 256 * set.Byte(driverId, patch, offset + 19);
    info.AddRef(synth, patch, set.Name(driverId, patch).c_str(), uuid, number, kindIndex);
}

void PanelSampleLists::LogSTR1SampleRef(const SetReader& set, SampleInfo& info, int driverId, int offset, int patch,
                                        const Synth* synth)
{
    const int flags = set.Byte(driverId, patch, offset) & 0x0F;
    if (flags == 0)
        return;
    // Four 14-bit sample numbers from bit 4 of byte offset + 64, low bits first.
    uint64_t numbers = 0;
    for (int i = 0; i < 8; ++i)
        numbers |= static_cast<uint64_t>(set.Byte(driverId, patch, offset + 64 + i)) << (8 * i);
    const std::string& name = set.Name(driverId, patch);
    for (int slot = 0; slot < 4; ++slot) {
        if ((flags >> slot & 1) == 0)
            continue;
        // The UUIDs run from bit 4 of the block: each byte straddles two of the block's bytes.
        unsigned char uuid[kUuidLength];
        for (int i = 0; i < kUuidLength; ++i) {
            const int low = set.Byte(driverId, patch, offset + 16 * slot + i) >> 4;
            const int high = set.Byte(driverId, patch, offset + 16 * slot + i + 1) & 0x0F;
            uuid[i] = static_cast<unsigned char>(high << 4 | low);
        }
        const int number = static_cast<int>(numbers >> (4 + 14 * slot) & 0x3FFF);
        info.AddRef(synth, patch, name.c_str(), uuid, number, 0);
    }
}

void PanelSampleLists::CreateSampleLookup()
{
    VTCallback* callback = Callback();
    VTBasics* basics = callback ? callback->GetVTBasics() : nullptr;
    if (!basics)
        return;
    VTDoc* doc = basics->GetGrpDoc();
    if (!doc) {
        basics->MonitorMsg("A sample reference table can only be created in a Set");
        return;
    }
    SampleInfo& info = *GetSampleInfo();
    const SetReader set(doc);
    for (const Range& range : kProgramBanks)
        for (int id = range.first; id <= range.last; ++id) {
            const Synth* synth = set.Header(id);
            if (!synth)
                continue;
            const int patches = std::min<int>(static_cast<int>(synth->m_patchCount), kMostPrograms);
            const std::string engine(synth->m_dataType, strnlen(synth->m_dataType, sizeof synth->m_dataType));
            if (engine == "HD-1") {
                for (int patch = 0; patch < patches; ++patch) {
                    const int mode = set.Byte(id, patch, kOscillatorMode) & 7;
                    if (mode > 1)
                        continue;
                    // Oscillator 2 first when both sound.
                    for (int oscillator = mode; oscillator >= 0; --oscillator)
                        for (int z = 0; z < kZoneCount; ++z)
                            LogHD1SampleRef(set, info, id, kZones[oscillator] + kZoneStride * z, patch, synth, 0);
                }
            } else if (engine == "EXi") {
                for (int patch = 0; patch < patches; ++patch) {
                    if ((set.Byte(id, patch, kExiSlots) & 3) != 3)
                        continue;
                    for (const ExiSlot& slot : kExiSlotBlocks) {
                        const int kind = set.Byte(id, patch, slot.engine);
                        if (kind == kStr1Engine)
                            LogSTR1SampleRef(set, info, id, slot.str1, patch, synth);
                        else if (kind == kMod7Engine)
                            LogSTR1SampleRef(set, info, id, slot.mod7, patch, synth);
                    }
                }
            }
        }
    for (const Range& range : kDrumKits)
        for (int id = range.first; id <= range.last; ++id) {
            const Synth* synth = set.Header(id);
            if (!synth)
                continue;
            for (int patch = 0; patch < static_cast<int>(synth->m_patchCount); ++patch)
                for (int key = 0; key < kKeys; ++key)
                    for (int s = 0; s < kDrumSamples; ++s)
                        LogHD1SampleRef(set, info, id, kKeyStride * key + kKeySamples + kDrumSampleStride * s, patch,
                                        synth, 2);
        }
    for (const Range& range : kWaveSequences)
        for (int id = range.first; id <= range.last; ++id) {
            const Synth* synth = set.Header(id);
            if (!synth || synth->m_patchCount == 0)
                continue;
            for (int patch = 0; patch < static_cast<int>(synth->m_patchCount); ++patch) {
                const int first = set.Byte(id, patch, kFirstStep);
                const int last = set.Byte(id, patch, kLastStep);
                for (int step = first; step <= last; ++step)
                    LogHD1SampleRef(set, info, id, kStepStride * step + kStepSamples, patch, synth, 0);
            }
        }
    std::string folder;
    SampleInfoV2::CachePath(m_pAccess, &folder);
    std::string text;
    info.SaveRefs(text);
    const std::string path = folder.empty() ? std::string() : folder + "/SampleInfo.csv";
    if (!path.empty())
        CreateDirectory(folder.c_str(), nullptr);
    if (path.empty() || !HsWriteFileSafely(path.c_str(), text.data(), text.size())) {
        basics->MonitorMsg("Failed to create Nautilus sample usage file");
        return;
    }
    char message[600];
    std::snprintf(message, sizeof message, "The sample references have been created in\n\n%s", path.c_str());
    MessageBox(nullptr, message, "Korg Kronos v2 Sample Reference", MB_OK);
}
