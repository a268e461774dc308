// The value and byte binding of VTCallback: reading and storing a block's value, conversions,
// number maps, the block's Transmit, retrieve, store and Activate operations, macro runs,
// library functions, the macro variables and dirty marking.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/VTBasics.h"
#include "core/codec/Checksums.h"
#include "core/codec/StorageFormats.h"
#include "editor/EdDocuments.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Wnd.h"
#include "templates/VTTemplate.h"

namespace {

// The function pairs of a block, in the order of VTCommon::m_functionIds.
enum BlockPair { kRetrievePair, kStorePair, kTransmitPair, kActivatePair };

// The field width of each n-bit signed conversion, 0 for the others.
constexpr int kSignedBits[18] = {0, 0, 6, 7, 0, 0, 10, 0, 5, 4, 2, 9, 3, 11, 12, 13, 14, 15};

constexpr int kEnvVst = 2;
constexpr int kCallbackBindingEnvVst3 = 5;
constexpr int kCallbackBindingEnvAudioUnit = 6;
constexpr int kCallbackBindingEnvAax = 7;

int SignExtend(int value, int bits)
{
    const unsigned sign = 1u << (bits - 1);
    return (static_cast<unsigned>(value) & sign) ? static_cast<int>(static_cast<unsigned>(value) | ~(sign - 1))
                                                 : value;
}

int PackSigned(int value, int bits)
{
    if (value >= 0)
        return value;
    const unsigned sign = 1u << (bits - 1);
    return static_cast<int>((static_cast<unsigned>(value) & (sign - 1)) | sign);
}

bool HasMacro(const unsigned char* macro, DWORD length) { return macro && length > 0; }

// The plug-in hosts that are told of a stored value (NotifyHost); no one else listens.
bool HostListens(int environment)
{
    return environment == kEnvVst || environment == kCallbackBindingEnvVst3 ||
           environment == kCallbackBindingEnvAax;
}

// The conversions of a stored value to the shown one and back, by conversion type; the virtual
// slots and the binding's own reads and stores share them.
inline int ConvertGet(int type, int value)
{
    switch (type) {
    case 1:
        return static_cast<signed char>(value & 0xFF);
    case 4:
        return static_cast<signed char>(value & 0xFF) / 2;
    case 5:
        return static_cast<int>(0u - static_cast<unsigned>(value));
    case 7:
        return static_cast<short>(value & 0xFFFF);
    default:
        return type < 18 && kSignedBits[type] ? SignExtend(value, kSignedBits[type]) : value;
    }
}

inline int ConvertSet(int type, int value)
{
    switch (type) {
    case 1:
        return static_cast<signed char>(value & 0xFF);
    case 4:
        return static_cast<int>((static_cast<unsigned>(value) * 2) & 0xFF);
    case 5:
        return static_cast<int>(0u - static_cast<unsigned>(value));
    case 7:
        return static_cast<short>(value & 0xFFFF);
    default:
        return type < 18 && kSignedBits[type] ? PackSigned(value, kSignedBits[type]) : value;
    }
}

// The index of value in the block's number map, -1 when it is not there. Eight entries are
// compared at a time without a branch each: how far a search goes costs fewer mispredictions.
inline int MapIndex(const VTCommon& block, int value)
{
    const int count = block.GetMapCount();
    const int* map = block.m_pMap;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        unsigned hits = 0;
        for (int k = 0; k < 8; ++k)
            hits |= static_cast<unsigned>(map[i + k] == value) << k;
        if (hits != 0)
            return i + std::countr_zero(hits);
    }
    for (; i < count; ++i) {
        if (map[i] == value)
            return i;
    }
    return -1;
}

// Kept out of the reading and storing paths: it runs only for a bad offset.
[[gnu::noinline, gnu::cold]] void TraceOutside(const char* what, int offset, int length)
{
    char line[96];
    std::snprintf(line, sizeof line, "VTCallback: %s at unit %d outside the %d-byte patch", what,
                  offset, length);
    HsDebugTrace(line);
}

// GetUnit and SetUnit, in line in the binding's reads and stores.
inline int ReadUnit(const Synth* synth, const unsigned char* data, int length, int offset)
{
    int value = 0;
    if (synth && data && !GetWholeByte(synth, data, length, offset, &value))
        TraceOutside("read", offset, length);
    return value;
}

inline bool WriteUnit(const Synth* synth, unsigned char* data, int length, int offset, int value)
{
    if (!synth || !data)
        return false;
    // The codec writes a unit whole or not at all.
    if (::SetByte(synth, data, length, offset, value) != 0)
        return true;
    if (!HasByte(synth, data, length, offset))
        TraceOutside("write", offset, length);
    return false;
}

[[gnu::noinline]] void MonitorAutomation(VTBasics& basics, const VTCommon& block, float value)
{
    const char* name = block.m_hostName;
    if (!name[0] && block.m_pControl)
        name = block.m_pControl->m_name;
    char line[320];
    std::snprintf(line, sizeof line, "Write VST Automation: %s value=%.3f", name,
                  static_cast<double>(value));
    basics.MonitorMsg(line);
}

}  // namespace

// ---- Units of the patch ---------------------------------------------------------------------------

int VTCallback::GetUnit(const Synth* synth, const unsigned char* data, int length, int offset)
{
    return ReadUnit(synth, data, length, offset);
}

bool VTCallback::SetUnit(const Synth* synth, unsigned char* data, int length, int offset,
                         int value)
{
    return WriteUnit(synth, data, length, offset, value);
}

int VTCallback::PatchLength(const unsigned char* data)
{
    if (!data || !m_pSynth || m_pSynth->m_dataLength <= m_pSynth->m_headerSize)
        return 0;
    size_t length = m_pSynth->m_dataLength - m_pSynth->m_headerSize;
    // Inside the edited data the body's own end bounds it too.
    const BYTE* body = m_pDataFile ? m_pDataFile->m_pBody : nullptr;
    if (body && data >= body && data <= body + m_pDataFile->m_bodyLen)
        length = std::min<size_t>(length, static_cast<size_t>(body + m_pDataFile->m_bodyLen - data));
    return static_cast<int>(std::min<size_t>(length, INT32_MAX));
}

// The edited patch's length, measured when the binding is given another patch, data pointer,
// header or data file (SetDataPtr, SetInfo, SetDataFile), and again when the header's data
// length or header size changed under it: a resize (the editor document's SetFileSize), a
// receive of variable-size data or a macro. Another body comes with another data pointer.
inline int VTCallback::EditedPatchLength()
{
    PatchSpan& span = m_span;
    if (span.m_data != m_pData || m_pSynth == nullptr ||
        span.m_dataLength != m_pSynth->m_dataLength || span.m_headerSize != m_pSynth->m_headerSize) {
        span.m_data = m_pData;
        span.m_dataLength = m_pSynth ? m_pSynth->m_dataLength : 0;
        span.m_headerSize = m_pSynth ? m_pSynth->m_headerSize : 0;
        span.m_length = PatchLength(m_pData);
    }
    return span.m_length;
}

int VTCallback::GetByteForCustom(int offset)
{
    return GetUnit(m_pSynth, m_pData, PatchLength(m_pData), offset);
}

void VTCallback::SetByteForCustom(int offset, int value)
{
    if (SetUnit(m_pSynth, m_pData, PatchLength(m_pData), offset, value))
        KeepChecksum();
}

// A bare buffer is taken to hold one patch of the instrument.
int VTCallback::GetByte(unsigned char* data, int offset) { return GetByte(m_pSynth, data, offset); }

void VTCallback::SetByte(unsigned char* data, int offset, int value)
{
    SetByte(m_pSynth, data, offset, value);
}

int VTCallback::GetByte(Synth* synth, unsigned char* data, int offset)
{
    return GetUnit(synth, data, GetBytesFromVoiceBytes(synth), offset);
}

void VTCallback::SetByte(Synth* synth, unsigned char* data, int offset, int value)
{
    SetUnit(synth, data, GetBytesFromVoiceBytes(synth), offset, value);
}

// ---- Reading and storing --------------------------------------------------------------------------

inline int VTCallback::ReadSource(VTCommon* block, int length)
{
    if (block->m_functionIds[0] != 0)
        return ExecuteFn(block, block->m_functionIds[0], block->m_functionIds[1], block->m_defaultW,
                         0, block->m_defaultY, block->m_defaultZ);
    if (block->m_useRetrieveMacro && HasMacro(block->m_pRetrieve, block->m_retrieveLength))
        return MidiMacroRBuf(block, 0, m_pData);
    return ReadUnit(m_pSynth, m_pData, length, static_cast<int>(block->m_retrieveOffset));
}

int VTCallback::GetData(VTCommon* block)
{
    if (!block || !m_pSynth || !m_pData || !m_pExtras)
        return 0;
    int value = ReadSource(block, EditedPatchLength());
    if (block->m_bitMask != 0)
        value = ((static_cast<unsigned>(value) & block->m_bitMask) >> (block->m_shift % 32)) & 0xFFFF;
    // The conversions and maps are this object's own: no dispatch.
    if (block->m_convert != 0)
        value = ConvertGet(block->m_convert, value);
    if (block->GetMapCount() > 0)
        value = MapIndex(*block, value);
    return value;
}

int VTCallback::GetDataBackup(VTCommon* block)
{
    if (!m_pExtras || !m_pExtras->m_pBackup)
        return 0;
    // The Retrieve macro reads the copy too.
    unsigned char* patch = m_pData;
    m_pData = m_pExtras->m_pBackup;
    const int value = GetData(block);
    m_pData = patch;
    return value;
}

void VTCallback::StoreThroughCode(VTCommon* block, int value)
{
    // Functions and macros may change any byte: compare the whole data before and after.
    BYTE* body = m_pDataFile ? m_pDataFile->m_pBody : nullptr;
    const size_t length = body ? std::min<size_t>(m_pSynth->m_dataLength, m_pDataFile->m_bodyLen) : 0;
    std::vector<BYTE> before;
    const bool compare = body && !m_pExtras->m_modified && m_privateDirty == 0;
    if (compare)
        before.assign(body, body + length);
    if (block->m_functionIds[2] != 0)
        ExecuteFn(block, block->m_functionIds[2], block->m_functionIds[3], block->m_defaultW,
                  value, block->m_defaultY, block->m_defaultZ);
    else if (HasMacro(block->m_pStore, block->m_storeLength))
        MidiMacroSBuf(block, value);
    if (compare && std::memcmp(before.data(), body, length) != 0)
        SetDirty(true);
}

void VTCallback::KeepChecksum()
{
    if (!HasStoredChecksum(m_pSynth))
        return;
    BYTE* body = m_pDataFile != nullptr ? m_pDataFile->m_pBody : nullptr;
    // Only the data file's own patch: not a copy the data pointer was set to.
    if (body == nullptr || m_pData != body + m_pSynth->m_headerSize)
        return;
    const size_t length = std::min<size_t>(m_pSynth->m_dataLength, m_pDataFile->m_bodyLen);
    StoreChecksum(m_pSynth, body, static_cast<int>(std::min<size_t>(length, INT32_MAX)));
}

void VTCallback::SetDataOnly(VTCommon* block, int value, bool noHostNotify)
{
    if (!block || !m_pSynth || !m_pData || !m_pExtras)
        return;
    const int length = EditedPatchLength();
    if (value >= 0 && value < block->GetMapCount())
        value = block->m_pMap[value];
    if (block->m_convert != 0)
        value = ConvertSet(block->m_convert, value);
    if (block->m_bitMask != 0) {
        // The shifted value is masked again, so that a value wider than the field leaves the
        // neighbouring bits alone.
        const unsigned mask = block->m_bitMask;
        const unsigned current = static_cast<unsigned>(ReadSource(block, length));
        value = static_cast<int>((current & ~mask) |
                                 ((static_cast<unsigned>(value) << (block->m_shift % 32)) & mask));
    }
    if (block->m_functionIds[2] != 0 || block->m_useStoreMacro) {
        StoreThroughCode(block, value);
        KeepChecksum();
    } else if (WriteUnit(m_pSynth, m_pData, length, static_cast<int>(block->m_storeOffset),
                         static_cast<short>(value & 0xFFFF))) {
        if (HasStoredChecksum(m_pSynth))  // most headers ask for none: no call then
            KeepChecksum();
        SetDirty(true);
    }
    // Told only to whoever listens: the host automation a plug-in host installed, and what
    // reaches the editor window (its value tip, a plug-in host's notices through it).
    if (m_hostAutomation || m_pEdit)
        TellListeners(block, noHostNotify);
}

void VTCallback::TellListeners(VTCommon* block, bool noHostNotify)
{
    const int environment = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
    if (!noHostNotify && HostListens(environment))
        NotifyHost(block, environment);
    if (m_pEdit && m_pEdit->IsValueTipShowing() && block->m_pControl != m_pCurrent &&
        !GetDelayRender())
        m_pEdit->HideValueTip();
    if (!m_hostEcho && environment == kCallbackBindingEnvAudioUnit)
        block->NotifyAudioUnitEvent(0, static_cast<float>(GetData(block)));
}

// Tells a listening host (HostListens) of the stored value and of the end of the edit.
void VTCallback::NotifyHost(VTCommon* block, int environment)
{
    if (environment == kEnvVst || environment == kCallbackBindingEnvVst3) {
        if (m_hostAutomation && m_hostUser != 0 && block->m_vstId != 0xFFFF) {
            float value = 0;
            block->VstGetValue(&value);
            const int parameter = environment == kEnvVst ? block->m_vstId
                                                         : static_cast<int>(block->HostParameterId());
            m_hostAutomation(m_hostUser, parameter, value);
            if (m_pEdit && m_pEdit->m_pDoc && m_pEdit->m_pDoc->m_showAutomationInMonitor)
                MonitorAutomation(*m_pBasics, *block, value);
        }
    } else if (environment == kCallbackBindingEnvAax) {
        block->NotifyVstBeginEndEdit(3);
    }
    block->NotifyVstBeginEndEdit(2);
}

void VTCallback::SetData(VTCommon* block, int value, bool noHostNotify)
{
    if (m_undoArmed) {
        if (m_pEdit && m_pEdit->m_pDoc)
            m_pEdit->m_pDoc->CreateBackup();
        m_undoArmed = 0;
    }
    SetDataOnly(block, value, noHostNotify);
    if (block && block->m_updateCount > 0)
        UpdateLinkedControls(block, false);
    if (m_pEdit && block && block->m_pControl && block->m_pControl == m_pCurrent &&
        !GetDelayRender())
        m_pEdit->ShowValueTip(m_pCurrent);
}

void VTCallback::SetDirty(bool dirty)
{
    if (m_pExtras && m_privateDirty == 0)
        m_pExtras->m_modified = dirty ? 1 : 0;
    if (dirty && m_pEdit != nullptr) {
        TellCollectionChanged(m_pEdit->m_pDoc);
        m_pEdit->WakeTimers();
    }
}

// ---- Conversions and maps -------------------------------------------------------------------------

int VTCallback::NewConversionGet(VTCommon* block, int value)
{
    return ConvertGet(block ? block->m_convert : 0, value);
}

int VTCallback::NewConversionSet(VTCommon* block, int value)
{
    return ConvertSet(block ? block->m_convert : 0, value);
}

int VTCallback::GetMappedValue(VTCommon* block, int value, bool* found)
{
    if (found)
        *found = block != nullptr;
    if (!block || block->GetMapCount() == 0)
        return value;
    const int index = MapIndex(*block, value);
    if (found && index < 0)
        *found = false;
    return index;
}

int VTCallback::GetUnMapValue(VTCommon* block, int index, bool* found)
{
    if (found)
        *found = false;
    if (!block)
        return 0;
    const int count = block->GetMapCount();
    if (count == 0 || (index >= 0 && index < count)) {
        if (found)
            *found = true;
        return count == 0 ? index : block->m_pMap[index];
    }
    return index;
}

// ---- Linked controls ------------------------------------------------------------------------------

void VTCallback::UpdateLinkedControls(VTCommon* block, bool queued)
{
    if (!m_pEdit || !block || block->m_updateCount <= 0 || !m_pEdit->m_pDoc || !m_pTemplate)
        return;
    auto refresh = [queued](VTControl* control) {
        if (!control)
            return;
        if (queued)
            control->InvalidateQueue(nullptr, false);
        else
            control->Invalidate(false);
    };
    VTControlArray& controls = m_pTemplate->m_controls;
    if (block->m_updateCount == 16) {
        m_pTemplate->m_refresh = false;
        for (int range = 0; range < 2; ++range) {
            const int first = block->m_updateIds[2 * range];
            const int last = block->m_updateIds[2 * range + 1];
            if (first > last)
                continue;
            for (int i = 0; i < controls.GetSize(); ++i) {
                VTControl* control = controls.GetAt(i);
                if (control != block->m_pControl && control->m_id >= first && control->m_id <= last)
                    refresh(control);
            }
        }
        m_pTemplate->m_refresh = true;
        return;
    }
    // A block holds five update ids: larger counts refresh those five.
    const int count = std::min<int>(block->m_updateCount, 5);
    for (int i = 0; i < count; ++i)
        refresh(controls.GetControlByID(block->m_updateIds[i]));
}

// ---- Transmit, retrieve, store, Activate; macros and functions ------------------------------------

int VTCallback::RunBlockOperation(VTCommon* block, int pair, unsigned char* macro,
                                  DWORD macroLength, int value, unsigned char* data)
{
    if (!block)
        return 0;
    if (pair != kRetrievePair && block->m_functionIds[2 * pair] != 0)
        return ExecuteFn(block, block->m_functionIds[2 * pair], block->m_functionIds[2 * pair + 1],
                         block->m_defaultW, value, block->m_defaultY, block->m_defaultZ);
    if (!HasMacro(macro, macroLength) || !m_pSynth || !m_pBasics)
        return 0;
    if (!data)
        data = m_pData;
    UseOwnMacros();
    return m_pBasics->MidiMacroEdit(m_pSynth, macro, data, static_cast<unsigned>(PatchLength(data)),
                                    m_pSynth->m_channel, value, 1, VVars(), block->m_defaultW,
                                    block->m_defaultY, block->m_defaultZ);
}

int VTCallback::MidiMacroTBuf(VTCommon* block, int value)
{
    return block ? RunBlockOperation(block, kTransmitPair, block->m_pTransmit,
                                     block->m_transmitLength, value, nullptr)
                 : 0;
}

int VTCallback::MidiMacroRBuf(VTCommon* block, int value, unsigned char* data)
{
    return block ? RunBlockOperation(block, kRetrievePair, block->m_pRetrieve,
                                     block->m_retrieveLength, value, data)
                 : 0;
}

int VTCallback::MidiMacroSBuf(VTCommon* block, int value)
{
    return block ? RunBlockOperation(block, kStorePair, block->m_pStore, block->m_storeLength,
                                     value, nullptr)
                 : 0;
}

int VTCallback::MidiMacroABuf(VTCommon* block, int value)
{
    return block ? RunBlockOperation(block, kActivatePair, block->m_pActivate,
                                     block->m_activateLength, value, nullptr)
                 : 0;
}

// A run's calls of numbered macros reach this editor's macros, whichever editor of the services
// object was made last: its template's, else those of its editor definition.
void VTCallback::UseOwnMacros()
{
    if (!m_pBasics)
        return;
    if (m_pTemplate && !m_pTemplate->m_macros.empty())
        m_pBasics->SetEditMacros(m_pTemplate->m_macros.data());
    else if (m_pExtras)
        m_pBasics->SetEditMacros(m_pExtras->m_pMacros.Table());
}

int VTCallback::MidiMacroA(unsigned char* macro, int x)
{
    if (!macro || !m_pSynth || !m_pBasics)
        return 0;
    UseOwnMacros();
    return m_pBasics->MidiMacroA(m_pSynth, macro, m_pData, static_cast<unsigned>(PatchLength(m_pData)),
                                 m_pSynth->m_channel, x, 1, VVars(), 0);
}

int VTCallback::MidiMacroWXYZ(unsigned char* macro, int w, int x, int y, int z)
{
    if (!macro || !m_pSynth || !m_pBasics)
        return 0;
    UseOwnMacros();
    return m_pBasics->MidiMacroEdit(m_pSynth, macro, m_pData,
                                    static_cast<unsigned>(PatchLength(m_pData)), m_pSynth->m_channel,
                                    x, 1, VVars(), w, y, z);
}

int VTCallback::ExecuteMacro(int macro, int w, int x, int y, int z)
{
    // The call names the macro in one byte: other numbers would call another macro.
    if (macro < 0 || macro > 255)
        return -1;
    // The call of macro n with W to Z, then the end byte that bounds the program.
    unsigned char code[9] = {0x22, 0, 0, 0, static_cast<unsigned char>(macro), 0x14, 0x01, 0x07, 0xFF};
    return MidiMacroWXYZ(code, w, x, y, z);
}

int VTCallback::ExecuteFn(int control, int selector, int w, int x, int y, int z)
{
    int32_t record[6] = {control, selector, w, x, y, z};
    return static_cast<int>(DocSendMessage(m_pBasics ? m_pBasics->GetDoc() : nullptr,
                                           WM_VT_EXECUTEFN, 0, reinterpret_cast<LPARAM>(record)));
}

int VTCallback::ExecuteFn(VTCommon* block, int control, int selector, int w, int x, int y, int z)
{
    m_running.push_back(block);
    const int result = ExecuteFn(control, selector, w, x, y, z);
    // Remove this call's entry, wherever nested calls left theirs.
    auto entry = std::find(m_running.rbegin(), m_running.rend(), block);
    if (entry != m_running.rend())
        m_running.erase(std::next(entry).base());
    return result;
}

VTCommon* VTCallback::GetCommon() { return m_running.empty() ? nullptr : m_running.back(); }

// ---- Macro variables ------------------------------------------------------------------------------

int* VTCallback::VVars() { return m_pExtras ? m_pExtras->m_vars.Data() : nullptr; }

// V4096 is the first float entry after V4095.
int VTCallback::GetVVar(int n)
{
    return m_pExtras && n >= 0 && n <= kEdVarCount ? m_pExtras->m_vars[n] : 0;
}

void VTCallback::SetVVar(int n, int value)
{
    if (m_pExtras && n >= 0 && n <= kEdVarCount)
        m_pExtras->m_vars[n] = value;
}

int VTCallback::GetVar40() { return GetVVar(kVVarCommMode); }
