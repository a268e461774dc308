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

constexpr unsigned kEditorPatchChanged = 32874;
constexpr unsigned kEditorRedrawVisible = 33051;
constexpr unsigned kEditorActivate = 33244;
constexpr unsigned kSetVariable = 33114;
constexpr int kBankCommand = 33572;

// The device's messages by length.
constexpr unsigned long kAckLength = 9;
constexpr unsigned long kExiDump = 5672;
constexpr unsigned long kHd1Dump = 4239;
constexpr unsigned long kParameterLength = 16;
constexpr unsigned char kAck = 0x24;
constexpr unsigned char kParameter = 0x43;
constexpr unsigned char kEditDump = 0x75;


// Controls of the engine-shared parameters that the device addresses outside the engines' pages.
const int kRedrawControls[6] = {22609, 22716, 24845, 24904, 32527, 32559};

}  // namespace

// ---- the gate ------------------------------------------------------------------------------------

void PanelEXi::MIDIFlow(unsigned long message, int port) { FollowShortMessage(message, port, false); }

void PanelEXi::BeforeProgramOpens()
{
    for (uint32_t& due : redrawDueAt)
        due = 0;
}

void PanelEXi::SysXFlow(unsigned char* data, unsigned long length, int port)
{
    VTCallback* callback = Callback();
    const Synth* info = callback ? callback->GetInfo() : nullptr;
    if (!data || !info || length < kAckLength)
        return;
    if (InSet() && !ProgramMode())
        return;
    if (port != info->m_portIn || !nautilus::HasHeader(data, length, info->m_channel) || data[length - 1] != 0xF7)
        return;
    const unsigned char function = data[nautilus::kFunctionByte];
    if (length == kAckLength && function == kAck) {
        suppressDeviceInput = false;
        return;
    }
    if (suppressDeviceInput)
        return;
    if (function == kEditDump && data[7] == 0x00 && (data[8] == 0x06 || data[8] == 0x03)) {
        // Either version byte: the length tells an EXi program from an HD-1 one.
        if (length == kExiDump)
            ExiDump(data, length);
        else if (length == kHd1Dump)
            Hd1Dump(data, length);
        return;
    }
    if (length == kNameLength && function == kEditDump && data[7] == 0x13 && data[8] == 0x00) {
        NameFromDevice(data);
        return;
    }
    if (length == kParameterLength && function == kParameter)
        ParameterChange(data);
}

// ---- dumps and names -----------------------------------------------------------------------------

void PanelEXi::ExiDump(const unsigned char* data, unsigned long length)
{
    VTCallback* callback = Callback();
    DataFile* file = callback ? callback->GetDataFile() : nullptr;
    if (dataVersion < 1 || dataVersion > 3 || !file || !file->m_pShdr || !file->m_pBody)
        return;
    const int type = file->m_pShdr->m_instrumentId;
    if ((type != kProgramEditor && type != 0) || file->m_bodyLen != kExiDump || !InSet() ||
        SetMessage(kSetVariable, 5, 0) != 0)
        return;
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
    if (dataVersion < 2 || dataVersion > 3 || !file || !file->m_pShdr || !file->m_pBody)
        return;
    if (file->m_pShdr->m_instrumentId != kProgramEditor || file->m_bodyLen != kExiDump)
        return;
    std::memcpy(file->m_pBody, data, length);
    SwitchToHD1Editor();
    callback->DrvListBlockSysXProcessing(0);
}

void PanelEXi::NameFromDevice(const unsigned char* data)
{
    if (!m_pAccess)
        return;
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
    int a = data[7] & 0x7F, b = data[8] & 0x7F, c = data[9] & 0x7F;
    const int d = data[10] & 0x7F, e = data[11] & 0x7F;
    int value = nautilus::Signed21(data[12], data[13], data[14]);
    if (a == 15 && b == 0 && c == 0 && ((d >= 12 && d <= 18) || d == 49)) {
        EditorMessage(kEditorActivate, 0, reinterpret_cast<intptr_t>("Activate from: EXi(1)"));
        int control = 0;
        if (d == 12 && e <= 5)
            control = 36180 - e;
        else if (d == 13 && e <= 5)
            control = 36364 - 2 * e;
        else if (d == 49 && e <= 5)
            control = 36290 - 2 * e;
        else if (d == 15 || d == 16) {
            CallFn(4499, 23, 0, e);
            control = d == 15 ? 36326 : 36327;
        }
        if (control) {
            m_pAccess->SetControlVal(control, value);
            if (VTControl* shown = Control(control))
                shown->Invalidate(false);
        }
        return;
    }
    if (a == 29 && b == 0 && c == 1 && d < 3) {
        value += 128;
        c = 0;
    }
    if (a == 6 || a == 7)
        LoadEffects();
    const long position = Navigate(5);
    const unsigned addressY = static_cast<unsigned>(a | b << 8 | c << 16);
    const unsigned addressZ = static_cast<unsigned>(d | e << 8);
    const std::vector<Addressed>* matches = AddressedBy(callback->GetControls(), addressY, addressZ);
    VTCommon* last = nullptr;
    for (size_t i = 0; matches && i < matches->size(); ++i) {
        VTControl* control = (*matches)[i].control;
        VTCommon* block = (*matches)[i].block;
        int shown = value;
        if (block->GetMapCount() > 0)
            shown = callback->GetMappedValue(block, value, nullptr);
        VTBasics* basics = Basics();
        if (basics)
            basics->SetBlockMidi(true);
        callback->MidiMacroABuf(block, 0);
        control->SetVal(shown, false, nullptr, 0, false, false, true);
        if (basics)
            basics->SetBlockMidi(false);
        if (control->GetHide())
            EditorMessage(kEditorRedrawVisible, 0, 0);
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
    lastTimerTick = static_cast<uint32_t>(tick);
    UpdateBankReference();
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
    if (redrawAtTick && redrawAtTick < tick) {
        VTCallback* callback = Callback();
        if (TVTEdit* window = callback ? callback->GetWnd() : nullptr)
            window->Invalidate(true);
        redrawAtTick = 0;
    }
}

int PanelEXi::OnEvent(int event, long* a, long*, long*)
{
    // The host hands the event's values in the pointers themselves: a is the command.
    if (event == 2 && (reinterpret_cast<uintptr_t>(a) & 0xFFFF) == kBankCommand) {
        bankReferenceDirty = true;
        UpdateBankReference();
    }
    return 0;
}
