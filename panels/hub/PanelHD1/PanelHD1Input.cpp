// PanelHD1's device input: program changes, dumps, names, zone identifiers and edits made on the
// device; its timer and the bank reference.
#include <cstring>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "panels/frame/NautilusSysEx.h"
#include "panels/hub/PanelHD1/PanelHD1.h"
#include "panels/hub/PanelHD1/PanelHD1Zones.h"

using namespace nautilus;

namespace {

constexpr unsigned kEditorPatchChanged = 32874;
constexpr unsigned kEditorActivate = 33244;
constexpr unsigned kSetVariable = 33114;
constexpr const char* kActivateText = "Activate from: HD-1";

// The device's messages by length.
constexpr unsigned long kZoneLength = 33;
// Size of one zone's identifier as stored. In the 33-byte message it comes packed in the 19 bytes
// at offsets 13 to 31, which leaves offset 32 as the last byte.
constexpr int kIdentifierBytes = 16;

// The parameter change (page 0x22) that confirms the device has left the page the editor took it
// to; byte 2 takes the channel.
constexpr unsigned char kLastMsg[12] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x43, 0x22, 0x00, 0x00, 0x02, 0x00};

bool OnLayers(int layer, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& [low, high] : ranges)
        if (layer >= low && layer <= high)
            return true;
    return false;
}

}  // namespace

// ---- the gate ------------------------------------------------------------------------------------

void PanelHD1::MIDIFlow(unsigned long message, int port)
{
    if (!inCombiEditor)
        FollowShortMessage(message, port, true);
}

void PanelHD1::SysXFlow(unsigned char* data, unsigned long length, int port)
{
    // In the combination editor the panel takes no device input, so neither short messages nor
    // system exclusive data can change its controls from here.
    if (inCombiEditor)
        return;
    // NameFromDevice and ParameterChange get no length and read at fixed offsets, so they rely on
    // Classify having settled the kind of message first.
    switch (Classify(data, length, port, -1)) {
    case DeviceMessage::kHd1Dump:
        Hd1Dump(data, length);
        break;
    case DeviceMessage::kExiDump:
        ExiDump(data, length);
        break;
    case DeviceMessage::kName:
        NameFromDevice(data);
        break;
    case DeviceMessage::kZoneIdentifier:
        EditorMessage(kEditorActivate, 0, reinterpret_cast<intptr_t>(kActivateText));
        SysXFlowUUID(data, length);
        break;
    case DeviceMessage::kParameter:
        ParameterChange(data);
        break;
    default:
        break;
    }
}

// ---- dumps and names -----------------------------------------------------------------------------

bool PanelHD1::DumpFits(unsigned long length, bool exact) const
{
    VTCallback* callback = Callback();
    DataFile* file = callback ? callback->GetDataFile() : nullptr;
    if (!file || !file->m_pShdr || !file->m_pBody || file->m_pShdr->m_instrumentId != kProgramEditor)
        return false;
    // The callers copy length bytes into the body, so it must hold at least that many. A body of
    // 4000 bytes takes a dump of 3900 when exact is false and refuses it when exact is true.
    if (exact ? file->m_bodyLen != length : file->m_bodyLen < length)
        return false;
    return InSet() && SetMessage(kSetVariable, 5, 0) == 0;
}

void PanelHD1::Hd1Dump(const unsigned char* data, unsigned long length)
{
    if (!DumpFits(length, false))
        return;
    VTCallback* callback = Callback();
    // The page is read before the dump replaces the data and is restored afterwards. Row and tab
    // come packed in one number: 0x00030002 gives row 2 from the low byte and tab 3 from bits 16
    // to 23.
    const long position = Navigate(5);
    // A dump shorter than the body replaces only its beginning; the bytes after it keep their
    // values.
    std::memcpy(callback->GetDataFile()->m_pBody, data, length);
    EditorMessage(kEditorPatchChanged, 0, 0);
    Navigate(0, static_cast<int>(position & 0xFF), 0, static_cast<int>(position >> 16 & 0xFF));
    callback->DrvListBlockSysXProcessing(0);
}

void PanelHD1::ExiDump(const unsigned char* data, unsigned long length)
{
    if (!DumpFits(length, true))
        return;
    VTCallback* callback = Callback();
    std::memcpy(callback->GetDataFile()->m_pBody, data, length);
    SwitchToEXiEditor();
    callback->DrvListBlockSysXProcessing(0);
}

void PanelHD1::NameFromDevice(const unsigned char* data)
{
    if (!m_pAccess)
        return;
    EditorMessage(kEditorActivate, 0, reinterpret_cast<intptr_t>(kActivateText));
    for (int i = 0; i < kNameCharacters; ++i)
        m_pAccess->SetVal(i, data[NameByte(i)] & 0x7F);
    Redraw(435);
    Redraw(375);
}

// ---- zone identifiers ----------------------------------------------------------------------------

void PanelHD1::SysXFlowUUID(const unsigned char* data, unsigned long length)
{
    // The length is checked before any byte is read, which keeps the offsets used below, up to 31,
    // inside the message.
    if (length != kZoneLength || !m_pAccess)
        return;
    const int oscillator = data[7];
    const int zone = data[11];
    if ((oscillator != 9 && oscillator != 10) || data[8] != 12 || data[9] != 0 || data[10] != 12 || data[12] != 2 ||
        zone > 7)
        return;
    const int second = oscillator == 10;
    unsigned char identifier[kIdentifierBytes + 8] = {};
    Unpack(data + 13, 19, identifier);
    // Zones lie six parameter numbers apart. Zone 3 of the second oscillator gives 3 * 6 + 3113 =
    // 3131, and of the first 18 + 2775 = 2793; the translated address is where the 16 bytes begin.
    const int address = hd1::TranslateAddress(zone * 6 + (second ? 3113 : 2775));
    for (int i = 0; i < kIdentifierBytes; ++i)
        m_pAccess->SetVal(address + i, identifier[i]);
    const hd1::ZoneRow& row = hd1::kZones[second][zone];
    // The identifier is stored by now, so it is kept even when the bank control or its block is
    // absent and only the display update is skipped.
    VTControl* bank = Control(row.bank);
    VTCommon* block = bank ? bank->GetCommon(-1) : nullptr;
    if (!block)
        return;
    EditorMessage(kEditorActivate, 0, reinterpret_cast<intptr_t>(kActivateText));
    bank->InvalidateQueue(nullptr, false);
    CallFn(8, 17, row.sample, ControlValue(row.bank), block->m_defaultY, block->m_defaultZ);
    Redraw(row.sample);
}

// ---- parameter changes ---------------------------------------------------------------------------

// Controls outside the pages the device edits, and those with no address but the oscillator mode.
bool PanelHD1::Addressable(VTControl* control, VTCommon* block) const
{
    if (OnLayers(control->m_layer, {{69, 69}, {81, 119}, {128, 334}, {2500, 2529}, {2600, 2749}}))
        return false;
    return block->m_defaultY != 0 || block->m_defaultZ != 0 || control->m_id == 10;
}

void PanelHD1::ParameterChange(const unsigned char* data)
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    if (!info || !m_pAccess)
        return;
    if (EffectParameterChange(data, kActivateText, true))
        return;
    int value = 0;
    unsigned addressY = 0, addressZ = 0;
    const int a = DeviceEditAddress(data, value, addressY, addressZ);
    if (a == 6 || a == 7)
        LoadEffects();
    const long position = Navigate(5);
    bool matched = false;
    // Sets one control; true when the search ends there.
    auto take = [&](VTControl* control, VTCommon* block) {
        matched = true;
        SetFromDevice(control, block, value, false);
        // On layers 32 to 65 the search goes on; elsewhere the first control set ends it. With
        // matches on layers 40, 41, 10 and 12, the first three are set, the fourth is left alone
        // and the third is remembered.
        if (control->m_layer >= 32 && control->m_layer <= 65) {
            cachedParamControl = -1;
            control->InvalidateQueue(nullptr, false);
            return false;
        }
        cachedParamControl = control->m_id;
        return true;
    };
    // The index gives every match in the editor's order and is made again whenever the editor's
    // controls change, so a removed control is never touched; a run of edits of one parameter
    // moves the same controls each time.
    const std::vector<Addressed>* matches = AddressedBy(callback->GetControls(), addressY, addressZ);
    bool done = false;
    for (size_t i = 0; !done && matches && i < matches->size(); ++i)
        done = take((*matches)[i].control, (*matches)[i].block);
    // The position was taken before the controls were set, so this returns to the page shown then;
    // without a match nothing has been set and the page is left alone.
    if (matched)
        Navigate(0, static_cast<int>(position & 0xFF), 0, static_cast<int>(position >> 16 & 0xFF));
    if (restoreNavPending) {
        unsigned char expected[sizeof kLastMsg];
        std::memcpy(expected, kLastMsg, sizeof kLastMsg);
        // The channel fills the low four bits, so a channel value of 5 makes 0x35; the comparison
        // then covers all twelve bytes.
        expected[2] = static_cast<unsigned char>(0x30 | (info->m_channel & 0x0F));
        if (std::memcmp(data, expected, sizeof expected) == 0) {
            Navigate(0, savedNavRow, 0, savedNavTab);
            // Cleared after the first confirmation, so later messages with the same content do not
            // move the page again.
            restoreNavPending = false;
        }
    }
}
