// PanelEXi's device input (program changes, dumps, names and edits made on the device), its timer,
// the bank reference text and the program name it sends.
#include "panels/hub/PanelEXi/PanelEXi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "panels/frame/NautilusSysEx.h"

using namespace nautilus::exi;
using nautilus::kNameCharacters;
using nautilus::kNameLength;
using nautilus::NameByte;

namespace {

// Turns what the device and the clock send into changes of the open program. Incoming
// system-exclusive data is classified first and then goes to one of four handlers, which replace
// the program body, the name or a single parameter. The handlers return early when the document,
// the access object or the expected data generation is not there. The timer works from due times
// kept in the panel's fields, where zero means nothing is pending.
constexpr unsigned kEditorPatchChanged = 32874;
constexpr unsigned kSetVariable = 33114;

// The device's messages by length.
constexpr unsigned long kExiDump = 5672;


// Controls of the engine-shared parameters that the device addresses outside the engines' pages.
const int kRedrawControls[6] = {22609, 22716, 24845, 24904, 32527, 32559};

}  // namespace

// ---- the gate ------------------------------------------------------------------------------------

void PanelEXi::MIDIFlow(unsigned long message, int port) { FollowShortMessage(message, port, false); }

// Clears the six pending redraw times, so that a redraw scheduled for the previous program does
// not fire on the one about to open.
void PanelEXi::BeforeProgramOpens()
{
    for (uint32_t& due : redrawDueAt)
        due = 0;
}

void PanelEXi::SysXFlow(unsigned char* data, unsigned long length, int port)
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    if (!info)
        return;
    // The channel from the synth's info is part of the classification, which is why nothing is
    // handled until that info exists.
    switch (Classify(data, length, port, info->m_channel)) {
    case DeviceMessage::kExiDump:
        ExiDump(data, length);
        break;
    case DeviceMessage::kHd1Dump:
        Hd1Dump(data, length);
        break;
    case DeviceMessage::kName:
        NameFromDevice(data);
        break;
    case DeviceMessage::kParameter:
        ParameterChange(data);
        break;
    default:
        break;
    }
}

// ---- dumps and names -----------------------------------------------------------------------------

void PanelEXi::ExiDump(const unsigned char* data, unsigned long length)
{
    // The dump is taken only for data generations 1 to 3, a body of exactly 5672 bytes and a
    // document of type kProgramEditor or 0. The SetMessage call comes last in the condition, so it
    // is sent only when the other checks have passed, and a nonzero answer also stops the dump.
    VTCallback* callback = Callback();
    DataFile* file = callback ? callback->GetDataFile() : nullptr;
    if (dataVersion < 1 || dataVersion > 3 || !file || !file->m_pShdr || !file->m_pBody)
        return;
    const int type = file->m_pShdr->m_instrumentId;
    if ((type != kProgramEditor && type != 0) || file->m_bodyLen != kExiDump || !InSet() ||
        SetMessage(kSetVariable, 5, 0) != 0)
        return;
    // Both navigation values are read before the body is replaced and the editor is told of it,
    // because they are put back afterwards. Position packs two numbers: 0x00030012 restores 0x12
    // (18) from the low byte and 3 from bits 16 to 23.
    const long position = Navigate(5);
    const long state = Navigate(10);
    std::memcpy(file->m_pBody, data, length);
    EditorMessage(kEditorPatchChanged, 0, 0);
    Navigate(0, static_cast<int>(state), 0, -1, -1);
    Navigate(0, static_cast<int>(position & 0xFF), 0, static_cast<int>(position >> 16 & 0xFF));
    callback->DrvListBlockSysXProcessing(0);
}

void PanelEXi::Hd1Dump(const unsigned char* data, unsigned long length)
{
    VTCallback* callback = Callback();
    DataFile* file = callback ? callback->GetDataFile() : nullptr;
    // This path starts at data generation 2, one later than ExiDump, and does not accept document
    // type 0.
    if (dataVersion < 2 || dataVersion > 3 || !file || !file->m_pShdr || !file->m_pBody)
        return;
    if (file->m_pShdr->m_instrumentId != kProgramEditor || file->m_bodyLen != kExiDump)
        return;
    // The body is filled before the template switch, so the dump is already in the document when
    // the other editor takes over.
    std::memcpy(file->m_pBody, data, length);
    SwitchToHD1Editor();
    callback->DrvListBlockSysXProcessing(0);
}

void PanelEXi::NameFromDevice(const unsigned char* data)
{
    if (!m_pAccess)
        return;
    // Each character is masked to seven bits and stored at parameters 0 to kNameCharacters - 1;
    // the two controls are redrawn once, after the last character.
    for (int i = 0; i < kNameCharacters; ++i)
        m_pAccess->SetVal(i, data[NameByte(i)] & 0x7F);
    Redraw(40435);
    Redraw(40107);
}

// ---- parameter changes ---------------------------------------------------------------------------

void PanelEXi::ParameterChange(const unsigned char* data)
{
    VTCallback* callback = Callback();
    if (!callback || !m_pAccess)
        return;
    // Effect parameters get the first chance at the message; the address search below runs only
    // when that call declines it.
    if (EffectParameterChange(data, "Activate from: EXi(1)", false))
        return;
    int value = 0;
    unsigned addressY = 0, addressZ = 0;
    const int a = DeviceEditAddress(data, value, addressY, addressZ);
    if (a == 6 || a == 7)
        LoadEffects();
    const long position = Navigate(5);
    const std::vector<Addressed>* matches = AddressedBy(callback->GetControls(), addressY, addressZ);
    VTCommon* last = nullptr;
    // A control on layers 32 to 63 is set and the search goes on, since further controls may share
    // its address; the first match on another layer ends it. With matches on layers 40, 50, 12 and
    // 13, the first three are set and last is the block from layer 12.
    for (size_t i = 0; matches && i < matches->size(); ++i) {
        VTControl* control = (*matches)[i].control;
        VTCommon* block = (*matches)[i].block;
        SetFromDevice(control, block, value, true);
        last = block;
        if (control->m_layer >= 32 && control->m_layer <= 63) {
            control->InvalidateQueue(nullptr, false);
            continue;
        }
        break;
    }
    if (!last)
        return;
    Navigate(0, static_cast<int>(position & 0xFF), 0, static_cast<int>(position >> 16));
    if (callback->isLayerVisible(2251) == 1)
        callback->MidiMacroABuf(last, 0);
}

// Controls on layers 0 to 80 whose Default Y or Z is set: the values the control's transmit
// macro addresses its parameter with, a to c in Y and d and e in Z.
bool PanelEXi::Addressable(VTControl* control, VTCommon* block) const
{
    return control->m_layer <= 80 && (block->m_defaultY != 0 || block->m_defaultZ != 0);
}

// ---- timer, events and the bank reference --------------------------------------------------------

void PanelEXi::OnTimer(unsigned long tick)
{
    ProgramPanel::OnTimer(tick);
    // One due time is enough to serve both engines. With times 500 and 900, tick 501 reloads both,
    // and tick 500 does nothing because the comparison is strict. Both times are then cleared
    // together, so the early one is not repeated.
    if ((engine1ReloadAt && engine1ReloadAt < tick) || (engine2ReloadAt && engine2ReloadAt < tick)) {
        VTCallback* callback = Callback();
        if (engine1ReloadAt) {
            MacroWXYZ(10, 265, MacroWXYZ(11, 265, 0, 35, 0), 35, 0);
            if (callback)
                callback->SendDelayMsg(100);
        }
        if (engine2ReloadAt) {
            MacroWXYZ(10, 1053, MacroWXYZ(11, 1053, 0, 35, 256), 35, 256);
            if (callback)
                callback->SendDelayMsg(100);
        }
        Fn(42, 0, 0, 0, 0);
        CallFn(4499, 38);
        engine1ReloadAt = engine2ReloadAt = 0;
    }
    for (int i = 0; i < 6; ++i)
        if (redrawDueAt[i] && redrawDueAt[i] < tick)
            Redraw(kRedrawControls[i]);
}
