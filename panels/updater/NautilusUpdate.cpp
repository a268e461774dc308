#include "panels/updater/NautilusUpdate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/DataFile.h"
#include "core/DataFileUpdate.h"
#include "core/VTBasics.h"
#include "core/codec/NautilusLayout.h"
#include "hostshim/MsgBox.h"
#include "studio/StudioSupport.h"

namespace nautilus::update {

namespace {

namespace layout = nautilus::layout;

constexpr BYTE kEarlierFormat = 0;
// The global data's first bytes: the bank switches' flags, which the earlier layout kept plain.
constexpr size_t kSwitchFlags = 115;
constexpr const char* kCaption = "Nautilus";

bool Named(const char* field, size_t width, const char* text)
{
    const size_t length = std::strlen(text);
    return length < width && std::strncmp(field, text, width) == 0;
}

// The start of an object dump as the device sent it.
bool DumpHead(const BYTE* at, size_t room)
{
    return room >= layout::kBankHead && at[0] == 0xF0 && at[1] == 0x42 && (at[2] & 0xF0) == 0x30 &&
           at[3] == 0x00 && at[4] == 0x01 && at[5] == 0x5D && at[6] == layout::kObjectDump;
}

bool Defined(const DataFile* file, DWORD patch)
{
    return !(file->m_pBdef && patch / 8 < file->m_bdefLen && (file->m_pBdef[patch / 8] >> (patch % 8) & 1));
}

std::string FileName(const DataFile* file)
{
    if (!file->m_pFile || file->m_fileLen == 0)
        return "(unnamed)";
    return std::string(file->m_pFile, strnlen(file->m_pFile, file->m_fileLen));
}

// Whether the data are the earlier layout of the driver, whole.
bool Earlier(const DataFile* file, const layout::Driver& d, const layout::Kind& k)
{
    const Synth* s = file->m_pShdr;
    if (s->m_storageFormat != kEarlierFormat || s->m_headerSize != 0 || s->m_paramOffset != 0 || !file->m_pBody)
        return false;
    if (d.IsEditor()) {
        // The earlier global editor was already the editor's length; the others the bank's.
        const size_t length = d.kind == layout::kGlobalKind ? layout::EditLength(k) : k.slot;
        return s->m_dataLength == length && file->m_bodyLen >= length;
    }
    return s->m_patchStride == k.slot && s->m_patchCount <= static_cast<DWORD>(d.patches) &&
           uint64_t{s->m_patchCount} * k.slot <= file->m_bodyLen;
}

// The device has one channel for both: the MIDI channel follows the SysEx channel, which the
// hub and the dumps use. A file saved before the module said so takes its SysEx channel for both.
void OneChannel(Synth* s)
{
    reinterpret_cast<BYTE*>(s)[studio::kSynthMidiFollowsSysEx] = 1;
    s->m_auditionChannel = static_cast<BYTE>(s->m_channel & 0x0F);
}

// The current layout's header (what the driver carries too, should the studio lack it).
void Header(VTDataFileUpdateInterface& host, const layout::Driver& d, const layout::Kind& k)
{
    Synth* s = host.m_file->m_pShdr;
    const int object = static_cast<int>(layout::ObjectLength(k));
    if (d.IsEditor()) {
        host.SetHeaderSize(static_cast<int>(layout::kEditHead));
        host.SetVoiceOfs(0);
        host.SetVoiceSize(object);
        if (d.kind != layout::kGlobalKind) {
            const BYTE request[] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, layout::kEditRequest,
                                    static_cast<BYTE>(d.kind), 0xF7};
            std::memcpy(s->m_request, request, sizeof request);
            s->m_requestLength = sizeof request;
        }
    } else {
        host.SetHeaderSize(0);
        host.SetVoiceOfs(static_cast<int>(layout::kBankHead));
        host.SetVoiceSize(static_cast<int>(k.slot));
    }
    host.SetVoiceBytes(object);
    OneChannel(s);
    s->m_patchCount = static_cast<DWORD>(d.patches);
    s->m_storageFormat = layout::kStorageFormat;
    s->m_bankStorageFormat = layout::kStorageFormat;
    s->m_namesInNamePart = d.kind == layout::kGlobalKind ? 1 : 0;
    s->m_nameLength = 24;
    s->m_nameOffset = 0;
    if (!d.IsEditor() && d.kind == 0 && !Named(s->m_dataType, sizeof s->m_dataType, "EXi") &&
        !Named(s->m_dataType, sizeof s->m_dataType, "HD-1"))
        std::snprintf(s->m_dataType, sizeof s->m_dataType, "%s", "EXi");
}

// Every object of the file new and empty: what a refused file holds.
bool Fresh(VTDataFileUpdateInterface& host, const layout::Driver& d, const layout::Kind& k)
{
    const size_t slot = d.IsEditor() ? layout::EditLength(k) : k.slot;
    std::vector<BYTE> empty(slot);
    for (int p = 0; p < d.patches; ++p) {
        layout::WriteEmptyObject(empty.data(), d, k, p);
        if (host.copyBuffer(static_cast<int>(p * slot), empty.data(), static_cast<int>(slot)) != kUpdateDone)
            return false;
    }
    return true;
}

bool ConvertEditor(VTDataFileUpdateInterface& host, const std::vector<BYTE>& flags, const layout::Kind& k)
{
    const int shift = static_cast<int>(layout::kBankHead - layout::kEditHead);
    if (k.kind == layout::kGlobalKind) {
        // The global dump's packed data were already behind a 9-byte head; the switches' flags
        // become the object's first bytes, as the template reads them now.
        const int data = static_cast<int>(layout::EditLength(k) - layout::kEditHead - 1);
        return flags.size() == kSwitchFlags &&
               host.copyBlock(static_cast<int>(layout::kEditHead), static_cast<int>(layout::kEditHead), data) ==
                   kUpdateDone &&
               host.copyFormatBuffer(static_cast<int>(layout::kEditHead), 0, 0, flags.data(),
                                     static_cast<int>(kSwitchFlags)) ==
                   kUpdateDone;
    }
    // The editor held the bank's dump form: its data move up by the heads' difference.
    const int first = static_cast<int>(k.dump - layout::kBankHead - 1);
    if (host.copyBlock(static_cast<int>(layout::kEditHead), static_cast<int>(layout::kBankHead), first) !=
        kUpdateDone)
        return false;
    if (k.kind != layout::kSongKind)
        return true;
    const int second = static_cast<int>(layout::kSongSecondDump - layout::kBankHead - 1);
    const int from = static_cast<int>(layout::kSongSecondAt + layout::kBankHead);
    return host.copyBlock(from - shift, from, second) == kUpdateDone;
}

bool ConvertBank(VTDataFileUpdateInterface& host, DWORD earlierCount, const layout::Kind& k)
{
    const DataFile* file = host.m_file;
    const size_t slot = k.slot;
    for (DWORD p = 0; p < earlierCount; ++p) {
        if (!Defined(file, p))
            continue;
        const size_t at = p * slot;
        const BYTE* earlier = host.m_oldData + at;
        int done;
        if (DumpHead(earlier, slot)) {
            // A dump as the device sent it: already the current slot.
            done = host.copyBlock(static_cast<int>(at), static_cast<int>(at), static_cast<int>(slot));
        } else {
            // The earlier import wrote the object's packed bytes from the slot's first byte: they
            // go behind the slot's head.
            const int data = static_cast<int>(k.dump - layout::kBankHead - 1);
            done = host.copyBlock(static_cast<int>(at + layout::kBankHead), static_cast<int>(at), data);
        }
        if (done != kUpdateDone)
            return false;
    }
    return true;
}

void Box(const char* format, const std::string& name)
{
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str());
    MessageBox(nullptr, text, kCaption, MB_OK);
}

void Tell(VTDataFileUpdateInterface& host, Outcome outcome)
{
    const std::string name = FileName(host.m_file);
    if (outcome == Outcome::Refused) {
        Box("\"%s\" holds Nautilus data in the layout of an earlier version that cannot be converted.\n\n"
            "It opens with new, empty objects: receive them from the Nautilus again.",
            name);
        return;
    }
    char line[512];
    std::snprintf(line, sizeof line, "Nautilus: \"%s\" converted from an earlier version's layout", name.c_str());
    if (host.m_basics)
        host.m_basics->MonitorMsg(line);
    // Once for each services object that reads them: a set holds many such files, each named
    // in the monitor. Known by its serial: a later object may be made where an earlier one was.
    static std::uint64_t toldFor = 0;
    if (host.m_basics != nullptr && host.m_basics->m_serial != toldFor) {
        toldFor = host.m_basics->m_serial;
        Box("\"%s\" and the Nautilus data read with it were saved by an earlier version. They have been "
            "converted to the current layout; save them to keep it.\n\nThe MIDI monitor lists every file "
            "converted.",
            name);
    }
}

// Nothing of the file counts as defined data.
void Undefine(DataFile* file)
{
    if (file->m_pXtra)
        file->m_pXtra->m_notDefined = 1;
    if (file->m_pBdef)
        std::memset(file->m_pBdef, 0xFF, file->m_bdefLen);
}

}  // namespace

Outcome Update(VTDataFileUpdateInterface& host)
{
    DataFile* file = host.m_file;
    Synth* s = file ? file->m_pShdr : nullptr;
    if (!s || !Named(s->m_make, sizeof s->m_make, "Korg") || !Named(s->m_folder, sizeof s->m_folder, "Nautilus"))
        return Outcome::Untouched;
    static const std::vector<layout::Driver> kDrivers = layout::Drivers();
    const layout::Driver* d = layout::FindDriver(kDrivers, s->m_instrumentId);
    if (!d)
        return Outcome::Untouched;
    if (s->m_storageFormat == layout::kStorageFormat) {
        OneChannel(s);
        return Outcome::Untouched;
    }
    const layout::Kind& k = *layout::FindKind(d->kind);
    const bool earlier = Earlier(file, *d, k);
    const DWORD earlierCount = s->m_patchCount;
    const size_t length = d->IsEditor() ? layout::EditLength(k) : d->patches * k.slot;
    // The plain bytes of the earlier global editor: its switch flags.
    std::vector<BYTE> flags;
    if (file->m_pBody && file->m_bodyLen >= kSwitchFlags)
        flags.assign(file->m_pBody, file->m_pBody + kSwitchFlags);
    if (host.SetFileSize(static_cast<int>(length)) != kUpdateDone) {
        // No room for the current layout: nothing of the file is taken as data.
        Undefine(file);
        s->m_patchCount = 0;
        Tell(host, Outcome::Refused);
        return Outcome::Refused;
    }
    Header(host, *d, k);
    bool converted = Fresh(host, *d, k) && earlier;
    if (converted)
        converted = d->IsEditor() ? ConvertEditor(host, flags, k) : ConvertBank(host, earlierCount, k);
    if (!converted) {
        Fresh(host, *d, k);
        Undefine(file);
    }
    Tell(host, converted ? Outcome::Converted : Outcome::Refused);
    return converted ? Outcome::Converted : Outcome::Refused;
}

}  // namespace nautilus::update
