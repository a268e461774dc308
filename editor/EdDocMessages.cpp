// The editor document's messages on controls and layout, patch data, variables, tables and
// files, the set, the bank, the window and the host, and the record codes beyond the plain
// ones. Indexes and paths that macros, templates and libraries hand in are checked here before
// they reach memory or the file system.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "controls/VTNumericControl.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/codec/StorageFormats.h"
#include "editor/EdDocMessages.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"
#include "hostshim/Wnd.h"
#include "macro/HostOps.h"

namespace {

constexpr int kRecordMessage = 0x8000;
constexpr int kDocTypeSetDoc = 17012;
constexpr int kTypeNumeric = 0;
constexpr int kTypeCustom = 26;
constexpr int kEnvAudioUnit = 6;
constexpr int kEnvAax = 7;
constexpr int kEnvVst3 = 5;
constexpr const char* kCaption = "Editor Window";

intptr_t Arg(const Message* record, int n) { return reinterpret_cast<intptr_t>(record->m_args[n]); }

void SetArg(Message* record, int n, intptr_t value)
{
    record->m_args[n] = reinterpret_cast<void*>(value);
}

int Low16(uint64_t value) { return static_cast<int>(value & 0xFFFF); }
int High16(uint64_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }

// The binding of a control: its first parameter block.
VTCommon* Binding(VTControl* control) { return control ? control->GetCommon(0) : nullptr; }

float FloatOf(LPARAM lParam)
{
    const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(lParam) & 0xFFFFFFFF);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A name joined to a folder: a relative path, which may begin with the separator the join would
// otherwise add.
bool JoinableName(const char* name)
{
    return MacroPathAllowed(name && name[0] == '\\' ? name + 1 : name);
}

bool PosixFileExists(const char* path)
{
    struct stat info = {};
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Resizes a binding's number map to count entries, keeping the leading ones (0 frees it).
void ResizeMap(VTCommon* binding, int count)
{
    if (!binding || count < 0)
        return;
    CDWordArray values;
    binding->GetMap(values);
    values.SetSize(count);
    binding->SetMap(values);
}

}  // namespace

// ---- Helpers -----------------------------------------------------------------------------------

VTControl* VTEditDoc::ControlAtIndex(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_controlsById.size()))
        return nullptr;
    return m_controlsById[static_cast<size_t>(index)];
}

LRESULT VTEditDoc::ToSet(UINT message, WPARAM wParam, LPARAM lParam)
{
    VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
    return set ? set->SendMessage(static_cast<int>(message), wParam, lParam) : 0;
}

// The entry of a string list as a path below the data folder; false when it is empty or would
// leave the folder.
bool VTEditDoc::EntryPath(int list, int key, char* out)
{
    char entry[256] = {};
    m_multiStringList.GetEntry(list, key, entry, "");
    if (!entry[0])
        return false;
    if (!JoinableName(entry)) {
        Monitor("Refused a file name that leaves the data folder");
        return false;
    }
    std::snprintf(out, 256, "%s", entry);
    return true;
}

void VTEditDoc::MacroBeforeNewPatch()
{
    ExecuteMacro(m_wndo.m_optionValue[0]);
    if (m_wndo.m_beforePlaceFn && m_pCallback)
        m_pCallback->ExecuteFn(m_wndo.m_beforePlaceFn, m_wndo.m_beforePlaceArg, 0, 0, 0, 0);
}

void VTEditDoc::MacroAfterNewPatch()
{
    ExecuteMacro(m_wndo.m_optionValue[1]);
    if (m_wndo.m_afterPlaceFn && m_pCallback)
        m_pCallback->ExecuteFn(m_wndo.m_afterPlaceFn, m_wndo.m_afterPlaceArg, 0, 0, 0, 0);
}

int VTEditDoc::ExecuteMacro(int n)
{
    if (n <= 0 || n > 255 || !m_pBasics || !m_pCallback)
        return 0;
    unsigned char program[] = {0x22, 0, 0, 0, static_cast<unsigned char>(n), 7};
    return m_pCallback->MidiMacroA(program, 0);
}

void VTEditDoc::CopyDataFileProperties(DataFile* from)
{
    DataFile* to = m_pDataFile;
    if (!from || !to)
        return;
    auto copyText = [](char* dest, DWORD destLength, const char* source, DWORD sourceLength) {
        if (!dest || !source || destLength == 0 || sourceLength == 0)
            return;
        const DWORD n = std::min(destLength - 1, static_cast<DWORD>(strnlen(source, sourceLength)));
        std::memcpy(dest, source, n);
        dest[n] = 0;
    };
    copyText(to->m_pName, to->m_nameLen, from->m_pName, from->m_nameLen);
    if (to->m_pFind && from->m_pFind)
        std::memcpy(to->m_pFind, from->m_pFind, std::min(to->m_findLen, from->m_findLen));
    copyText(to->m_pComm, to->m_commLen, from->m_pComm, from->m_commLen);
    copyText(to->m_pAuth, to->m_authLen, from->m_pAuth, from->m_authLen);
    copyText(to->m_pCprt, to->m_cprtLen, from->m_pCprt, from->m_cprtLen);
    copyText(to->m_pSong, to->m_songLen, from->m_pSong, from->m_songLen);
    copyText(to->m_pMscn, to->m_mscnLen, from->m_pMscn, from->m_mscnLen);
    copyText(to->m_pBand, to->m_bandLen, from->m_pBand, from->m_bandLen);
    copyText(to->m_pLnam, to->m_lnamLen, from->m_pLnam, from->m_lnamLen);
}

void VTEditDoc::MidiSend()
{
    if (m_pBasics && m_pDataFile)
        m_pBasics->MidiIODataFile(GetDocWnd(), 0, m_pDataFile, 1, nullptr);
    m_quietSend = 0;
}

int VTEditDoc::GetDriverParmValue(int a, int b)
{
    VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
    if (!set)
        return 0;
    Message record = {};
    record.m_code = 79;
    SetArg(&record, 0, a);
    SetArg(&record, 1, b);
    if (!set->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record)))
        return 0;
    return static_cast<int>(Arg(&record, 2));
}

int VTEditDoc::CustomControlOnEvent(int event, unsigned long a, unsigned long b, unsigned long c)
{
    for (VTControl* control : m_customControls) {
        VTCustomInterface* library = CustomLibraryOf(control);
        if (!library)
            continue;
        if (const int answer = library->OnEvent(event, reinterpret_cast<long*>(a),
                                                reinterpret_cast<long*>(b),
                                                reinterpret_cast<long*>(c)))
            return answer;
    }
    return 0;
}

// ---- Placing a data file (record code 35) ------------------------------------------------------

LRESULT VTEditDoc::PlaceDataFile(DataFile*& file, bool error, WPARAM wParam)
{
    // The file is taken over in every case.
    struct Release {
        VTEditDoc& doc;
        DataFile*& file;
        ~Release()
        {
            if (!file)
                return;
            if (doc.m_pBasics)
                doc.m_pBasics->FreeDataFile(file);
            else
                FreeDataFile(file);
            file = nullptr;
        }
    } release{*this, file};

    if (error)
        Monitor("Error returning edited patch!");
    const Synth* from = GetSynth(file);
    if (!file || !from || !m_pInfo || !m_pDataFile)
        return 0;
    CWnd* window = GetDocWnd();
    if (from->m_manufacturerId != m_pInfo->m_manufacturerId) {
        Monitor("Error! Data from different companies!");
        if (window)
            MessageBox(window, "Error! Data from different companies!", kCaption, MB_OK);
        return 0;
    }
    const DFXtra* extra = GetXtra(m_pDataFile);
    const bool quietPlace = extra && extra->m_collectionFlag;
    if (from->m_dataLength == m_pInfo->m_dataLength && file->m_bodyLen >= m_pInfo->m_dataLength) {
        if (m_keepSyncState)
            OnStore_KeepSyncState(1);
        MacroBeforeNewPatch();
        std::memcpy(PatchBytes(), file->m_pBody, static_cast<size_t>(DataLength()));
    } else if (from->m_instrumentId == m_pInfo->m_instrumentId) {
        MacroBeforeNewPatch();
        SwapDataFileData(file);
    } else if (from->m_paramCount != m_pInfo->m_paramCount ||
               std::strncmp(from->m_dataType, m_pInfo->m_dataType, sizeof from->m_dataType) != 0) {
        const bool converted =
            m_pBasics && m_pBasics->BankToEditConvert(file, m_pDataFile, 0);
        if (!converted) {
            VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
            if (set && set->SendMessage(32975, 0, 0) == 0) {
                Message offer = {};
                offer.m_code = 35;
                SetArg(&offer, 0, reinterpret_cast<intptr_t>(file));
                if (set->SendMessage(33128, wParam, reinterpret_cast<LPARAM>(&offer))) {
                    Dirty();
                    return 1;
                }
                return 0;
            }
            Monitor("Can't move selected SysEx into this window!");
            if (window)
                MessageBox(window, "Can't move selected SysEx into this window!", kCaption, MB_OK);
            return 0;
        }
    } else {
        MacroBeforeNewPatch();
        const int bytes = GetBytesFromVoiceBytes(m_pInfo);
        const int room = DataLength() - static_cast<int>(m_pInfo->m_headerSize);
        const int there = static_cast<int>(file->m_bodyLen) - static_cast<int>(from->m_headerSize);
        const int count = std::min({bytes, room, there});
        if (count > 0)
            std::memcpy(PatchBytes() + m_pInfo->m_headerSize, file->m_pBody + from->m_headerSize,
                        static_cast<size_t>(count));
    }
    CopyDataFileProperties(file);
    const int storeMode =
        m_storeModeSet ? m_storeModeSet - 1 : m_pBasics ? m_pBasics->MainStoreIn(-1) : 0;
    if (storeMode == 0)
        ClearDirty();
    InitializeVariablesAndRefresh(2);
    CheckNewPatch();
    if (DFXtra* own = GetXtra(m_pDataFile))
        own->m_notDefined = 0;
    MacroAfterNewPatch();
    if (!quietPlace)
        MidiSend();
    m_controls.InvalidateVisible(true);
    if (storeMode)
        Dirty();
    return 1;
}

// ---- Record codes ------------------------------------------------------------------------------

bool VTEditDoc::MoreRecordCodes(Message* record, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const intptr_t a1 = Arg(record, 0), a2 = Arg(record, 1), a3 = Arg(record, 2);
    const int type = m_pInfo ? m_pInfo->m_instrumentId : -1;
    result = 0;
    switch (record->m_code) {
    case 31: {
        auto* buffer = reinterpret_cast<char*>(a2);
        if (a1 != type || !buffer)
            return true;
        if (a3) {
            VTControl* control = GetControlByID(static_cast<int>(a3));
            if (!control)
                return true;
            control->GetString(buffer, 256);
        } else if (m_pBasics && m_pDataFile) {
            m_pBasics->BuildName(m_pInfo, m_pDataFile->m_pName, PatchBytes(), buffer);
        }
        result = 1;
        return true;
    }
    case 35: {
        auto* file = static_cast<DataFile*>(record->m_args[0]);
        record->m_args[0] = nullptr;
        result = PlaceDataFile(file, a2 != 0, wParam);
        return true;
    }
    case 37:
        if (VTControl* control = GetControlByID(static_cast<int>(a1)))
            control->Refresh();
        return true;
    case 38:
        if (a1 == 2) {
            if (m_pCallback)
                m_pCallback->MidiSendDataFile();
            return true;
        }
        if (!m_pBasics || !m_pDataFile || !m_pInfo)
            return true;
        CreateBackup();
        SetUndoLabel("Reload from Instrument");
        m_pBasics->VariableSizeBackup(m_pDataFile);
        if (m_pInfo->m_usesMacros) {
            if (m_pDataFile->m_pRecv && m_pDataFile->m_recvLen) {
                const bool kurzweil = m_pInfo->m_manufacturerId == 7;
                if (kurzweil)
                    m_pBasics->SetKurzweilMode(true);
                m_pBasics->MidiMacro(m_pInfo, m_pDataFile->m_pRecv, PatchBytes(),
                                     static_cast<unsigned>(DataLength()), m_pInfo->m_channel, 0, 0);
                if (kurzweil)
                    m_pBasics->SetKurzweilMode(false);
            }
        } else {
            m_pBasics->MidiIO(1, PatchBytes(), m_pInfo);
        }
        if (m_pBasics->VariableSizeRecover(m_pDataFile))
            ResetDataPtrs();
        InitializeVariablesAndRefresh(6);
        return true;
    case 47: {
        SetArg(record, 2, m_matrix.firstSetting);
        SetArg(record, 1, m_matrix.secondSetting);
        auto* out = reinterpret_cast<int16_t*>(a1);
        for (int r = 0; out && r < m_matrix.rows; ++r) {
            int16_t sum = static_cast<int16_t>(m_matrix.base);
            for (int c = 0; c < m_matrix.columns; ++c)
                if (VTControl* control = m_matrix.At(r, c))
                    sum = static_cast<int16_t>(sum + m_matrix.Multiplier(c) * control->GetData());
            out[r] = sum;
        }
        result = m_matrix.rows;
        return true;
    }
    case 49: {
        SetArg(record, 2, type);
        const int inSet = inGroup() ? 1 : 0;
        std::memcpy(record->m_bytes + 35, &inSet, sizeof inSet);
        auto* window = dynamic_cast<TVTEdit*>(GetDocWnd());
        result = window ? reinterpret_cast<LRESULT>(window->m_pOwnerWnd) : 0;
        return true;
    }
    case 54: {
        int v = static_cast<int>(a3) - m_matrix.base;
        const int row = static_cast<int>(a1);
        if (row < 0 || row >= m_matrix.rows)
            return true;
        for (int c = m_matrix.columns - 1; c >= 0; --c) {
            const int m = m_matrix.Multiplier(c);
            VTControl* control = m_matrix.At(row, c);
            if (m == 0 || !control)
                continue;
            control->SetVal(v / m, false, nullptr, 0, true, false, false);
            v %= m;
        }
        return true;
    }
    case 71: {
        auto* buffer = reinterpret_cast<char*>(a1);
        const intptr_t size = a2;
        if (!buffer || size <= 0)
            return true;
        buffer[0] = 0;
        for (int r = 0; r < m_matrix.rows; ++r) {
            VTControl* control = m_matrix.At(r, 0);
            if (!control)
                continue;
            char text[256] = {};
            control->GetString(text, sizeof text);
            if (!text[0])
                continue;
            const size_t used = std::strlen(buffer);
            if (static_cast<intptr_t>(used + std::strlen(text) + 3) > size)
                break;
            std::snprintf(buffer + used, static_cast<size_t>(size) - used, "%s%s", text,
                          r + 1 < m_matrix.rows ? ", " : "");
        }
        result = m_matrix.firstSetting;
        return true;
    }
    case 74:
        if (VTControl* control = GetControlByID(static_cast<int>(a1)))
            control->TransmitMacro();
        return true;
    case 79:
        SetArg(record, 0, GetDriverParmValue(static_cast<int>(a1), static_cast<int>(a2)));
        result = 1;
        return true;
    case 88:
        result = ControlParameter(static_cast<int>(a1), static_cast<int>(a2), static_cast<int>(a3));
        return true;
    case 89:
        if (VTControl* control = GetControlByID(static_cast<int>(a1))) {
            for (int i = 0; i < control->GetNumCommon(); ++i) {
                VTCommon* binding = control->GetCommon(i);
                if (!binding)
                    continue;
                const int value = m_pCallback ? m_pCallback->GetData(binding) : 0;
                if (value < binding->GetLow() || value > binding->GetHigh())
                    control->SetVal(binding->m_default, false, binding, 0, true, false, false);
            }
        }
        return true;
    case 98: {
        char path[300] = {};
        if (!BuildIniFile(path, false))
            return true;
        const size_t length = std::strlen(path);
        if (length < 4)
            return true;
        std::snprintf(path + length - 4, sizeof path - (length - 4), ".var.ini");
        char key[16];
        if (a1 == 0) {
            std::snprintf(key, sizeof key, "%d", static_cast<int>(a3));
            const int value = a3 >= 0 && a3 < kEdVarCount ? m_extras.m_vars[a3] : 0;
            char text[16];
            std::snprintf(text, sizeof text, "%d", value);
            WritePrivateProfileString("Vars", key, text, path);
        } else if (a1 == 1) {
            for (int n = 0; n < kEdVarCount; ++n) {
                std::snprintf(key, sizeof key, "%d", n);
                m_extras.m_vars[n] = GetPrivateProfileInt("Vars", key, m_extras.m_vars[n], path);
            }
        }
        return true;
    }
    case 99:
        for (int i = 0; i < m_controls.GetSize(); ++i)
            m_controls.GetAt(i)->SetMIDIFocus(static_cast<int>(a1));
        return true;
    case 102:
    case 103:
    case 109:
    case 108:
        if (record->m_code == 108 && a3 == type) {
            MidiSend();
            result = 1;
            return true;
        }
        if (inGroup()) {
            result = ToSet(kRecordMessage, wParam, lParam);
        } else {
            char path[300] = {};
            result = BuildIniFile(path, true)
                         ? GetPrivateProfileInt("Errors", "ReturnValue", -1, path)
                         : -1;
        }
        return true;
    case 104:
        if (m_pCallback && m_pCallback->GetPrivateDirty()) {
            m_privateDirty = a3 != 0;
        } else {
            m_dirty = 0;
            SendMessage(33031, static_cast<WPARAM>(a3), 0);
        }
        return true;
    case 105: {
        const auto* name = reinterpret_cast<const char*>(a3);
        char own[64] = {};
        if (name && m_pBasics && m_pDataFile && m_pInfo) {
            m_pBasics->GetInstrumentName(m_pDataFile, own);
            if (std::strcmp(own, name) == 0)
                m_pInfo->m_channel = static_cast<BYTE>(a1 & 0xFF);
        }
        return true;
    }
    case 110:
        result = m_multiTable.GetEntry(static_cast<int>(a1), static_cast<int>(a2),
                                       static_cast<int>(a3));
        return true;
    case 111:
    case 136:
    case 137:
        if (inGroup()) {
            const LRESULT answer = ToSet(kRecordMessage, wParam, lParam);
            result = record->m_code == 111 ? answer : 0;
        }
        return true;
    case 112:
        if (VTControl* control = GetControlByID(static_cast<int>(a1))) {
            for (int i = 0; i < control->GetNumCommon(); ++i) {
                VTCommon* binding = control->GetCommon(i);
                if (binding && binding->m_pMap && a2 >= 0 && a2 < binding->GetMapCount())
                    binding->m_pMap[a2] = static_cast<int>(a3);
            }
        }
        return true;
    case 113: {
        VTControl* control = GetControlByID(static_cast<int>(a3));
        VTCommon* binding = Binding(control);
        result = !control ? -2 : binding && binding->m_pMap ? binding->GetMapCount() : -1;
        return true;
    }
    case 115: {
        const auto* values = reinterpret_cast<const int*>(a3);
        VTControl* control = values ? GetControlByID(values[0]) : nullptr;
        if (!control || values[3] < 0 || values[3] > kMultiMaxNumber)
            return true;
        CDWordArray map;
        map.SetSize(values[3]);
        for (int i = 0; i < values[3]; ++i)
            map[i] = static_cast<DWORD>(m_multiTable.GetEntry(values[1], values[2] + i, 0));
        for (int i = 0; i < control->GetNumCommon(); ++i)
            if (VTCommon* binding = control->GetCommon(i))
                binding->SetMap(map);
        return true;
    }
    case 118:
        if (inGroup()) {
            // Disabling the window's scroll bars comes with the window.
            result = ToSet(kRecordMessage, wParam, lParam);
        }
        return true;
    case 123:
        if (m_pCallback)
            m_pCallback->SetHostAutomation(reinterpret_cast<VTHostAutomationFn>(a1), a3);
        return true;
    case 135: {
        VTControl* control = GetControlByID(static_cast<int>(a3));
        if (a1 == type && control) {
            control->SetText(reinterpret_cast<const char*>(a2));
            result = 1;
        }
        return true;
    }
    case 153:
        if (m_pBasics && m_pDataFile)
            m_pBasics->DFUpdateMidiPorts(m_pDataFile);
        return true;
    case 155: {
        auto** files = reinterpret_cast<DataFile**>(a1);
        if (!files || !files[0])
            return true;
        Message place = {};
        place.m_code = 35;
        place.m_args[0] = files[0];
        files[0] = nullptr;
        result = SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&place));
        return true;
    }
    case 156:
        if (m_pBasics && m_pDataFile &&
            m_pBasics->UpdateTags(m_pDataFile, reinterpret_cast<char*>(a1),
                                  reinterpret_cast<char*>(a2)))
            m_extras.m_modified = 1;
        return true;
    default:
        return false;
    }
}

LRESULT VTEditDoc::ControlParameter(int id, int operation, int value)
{
    VTControl* control = GetControlByID(id);
    if (operation >= 16 && operation <= 23) {
        static const int kSetCommands[] = {10, 11, 12, 14, 15, 16, 17, 18};
        if (!inGroup())
            return 0;
        Message record = {};
        record.m_code = 118;
        SetArg(&record, 0, kSetCommands[operation - 16]);
        SetArg(&record, 1, value);
        SetArg(&record, 2, id);
        const LRESULT answer = ToSet(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
        return operation == 18 || operation == 19 ? answer : 0;
    }
    if (operation == 15) {
        char path[300] = {};
        char key[16], text[256] = {};
        std::snprintf(key, sizeof key, "%d", value);
        if (BuildIniFile(path, true))
            GetPrivateProfileString("MessageBox", key, "", text, sizeof text, path);
        static const UINT kTypes[] = {1, 2, 4};
        if (id < 0 || id > 2)
            return 0;
        CWnd* window = GetDocWnd();
        return window ? MessageBox(window, text, kCaption, kTypes[id]) : -1;
    }
    if (!control)
        return operation == 12 ? -1 : 0;
    VTControl* other = GetControlByID(value);
    auto eachBinding = [&](auto&& fn) {
        for (int i = 0; i < control->GetNumCommon(); ++i)
            if (VTCommon* binding = control->GetCommon(i))
                fn(binding);
    };
    switch (operation) {
    case 0:
        eachBinding([&](VTCommon* b) { b->m_min = value; });
        return 0;
    case 1:
        eachBinding([&](VTCommon* b) { b->m_max = value; });
        return 0;
    case 3:
        control->SetValWithInvalidateQueue(value);
        return 0;
    case 5:
        if (other) {
            std::memcpy(other->m_name, control->m_name, sizeof other->m_name);
            std::memcpy(other->m_help, control->m_help, sizeof other->m_help);
        }
        return 0;
    case 6:
        if (other)
            other->SetPopupID(control->GetPopupID());
        return 0;
    case 8:
        control->SetPopupStyle(value);
        return 0;
    case 9:
        if (Binding(other) && Binding(control)) {
            CDWordArray map;
            Binding(control)->GetMap(map);
            Binding(other)->SetMap(map);
        }
        return 0;
    case 10:
        eachBinding([&](VTCommon* b) { ResizeMap(b, value); });
        return 0;
    case 11:
        eachBinding([&](VTCommon* b) {
            CDWordArray map;
            b->GetMap(map);
            for (int i = 0; i < map.GetSize(); ++i) {
                if (static_cast<int>(map[i]) == value) {
                    map.RemoveAt(i);
                    b->SetMap(map);
                    break;
                }
            }
        });
        return 0;
    case 12: {
        VTCommon* binding = Binding(control);
        if (!binding || !binding->m_pMap || value < 0 || value >= binding->GetMapCount())
            return -1;
        return binding->m_pMap[value];
    }
    case 13: {
        VTCommon* from = Binding(control);
        VTCommon* to = Binding(other);
        if (from && to && from->m_pMap && to->m_pMap)
            std::memcpy(to->m_pMap, from->m_pMap, std::min(from->m_mapLength, to->m_mapLength));
        return 0;
    }
    default:
        // 2, 7 and 14 work on String List, Grid and Tab fields: they come with those types.
        return 0;
    }
}

// ---- Controls, layers and layout ---------------------------------------------------------------

bool VTEditDoc::ControlMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    VTControl* byW = GetControlByID(static_cast<int>(wParam));
    VTControl* byL = GetControlByID(static_cast<int>(lParam));
    const int value = static_cast<int>(lParam);
    auto* numeric = byW && byW->m_type == kTypeNumeric ? dynamic_cast<VTNumericControl*>(byW)
                                                        : nullptr;
    // The first control with exactly one binding that matches.
    auto findBinding = [&](auto&& matches) -> LRESULT {
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            if (control->GetNumCommon() == 1 && Binding(control) && matches(*Binding(control)))
                return control->m_id;
        }
        return 0;
    };
    switch (message) {
    case 33007:
        if (m_pCallback)
            m_pCallback->Invalidate();
        return true;
    case 33048:
        result = byL ? byL->GetPopupStyle() : 0;
        return true;
    case 33049:
    case 33050:
        if (byL) {
            int low = 0, high = 0;
            byL->GetMinMax(low, high);
            result = message == 33049 ? low : high;
        }
        return true;
    case 33051:
        m_controls.InvalidateVisible(true);
        return true;
    case 33054: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return true;
        if (VTControl* first = m_matrix.At(0, 0))
            first->GetStringForValue(buffer, 256, static_cast<int>(wParam));
        else
            std::snprintf(buffer, 256, "%d", static_cast<int>(wParam));
        return true;
    }
    case 33057:
        if (byW)
            byW->SetValWithInvalidateQueue(value);
        return true;
    case 33066:
    case 33067: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (!values)
            return true;
        const int level = std::min(values[1], 255);
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            const bool hit = message == 33066 ? control == GetControlByID(values[0])
                                              : control->m_layer == values[0];
            if (hit) {
                control->m_transparency = level;
                control->Invalidate(false);
            }
        }
        return true;
    }
    case 33068:
        result = byW ? (byW->GetHide() ? 0 : 1) : 0;
        return true;
    case 33069:
    case 33070:
        if (byW) {
            byW->Invalidate(false);
            if (message == 33069) {
                byW->m_left = static_cast<short>(Low16(lParam));
                byW->m_top = static_cast<short>(High16(lParam));
            } else {
                byW->m_width = static_cast<short>(Low16(lParam));
                byW->m_height = static_cast<short>(High16(lParam));
            }
            byW->Invalidate(false);
            if (message == 33070)
                byW->OnSize();
        }
        return true;
    case 33086:
        if (byL)
            byL->Refresh();
        return true;
    case 33093:
        if (byW)
            byW->Invalidate(false);
        return true;
    case 33109: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (!values)
            return true;
        VTControl* control = ControlAtIndex(values[0]);
        if (!control || control->m_type != kTypeCustom)
            return true;
        if (VTCustomInterface* library = CustomLibraryOf(control))
            result = library->Fn(values[1], values[2], values[3], values[4], values[5]);
        else
            ReportNoLibrary(control);
        return true;
    }
    case 33110:
        OverrideLayer = 1;
        OverrideLayerValue = static_cast<int>(wParam);
        return true;
    case 33117: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        VTControl* control = values ? ControlAtIndex(values[0]) : nullptr;
        if (!control)
            return true;
        if (wParam == 2)
            control->SetPopupID(static_cast<unsigned>(values[1]));
        else if (wParam == 0)
            control->SetPopupOffset(values[1]);
        // Selector 1 sets a String List field: it comes with that type.
        return true;
    }
    case 33120:
        if (m_pCallback)
            m_pCallback->SetSelGadget(false);
        m_selection = 0;
        return true;
    case 33139:
        if (numeric)
            numeric->m_displayOffset = value;
        return true;
    case 33140:
        if (VTCommon* binding = Binding(byW))
            binding->m_noteOffset = static_cast<signed char>(value);
        return true;
    case 33141: {
        VTControl* current = m_pCallback ? m_pCallback->GetCurrentGadget() : nullptr;
        result = current ? current->m_id : 0;
        return true;
    }
    case 33143: {
        auto* window = dynamic_cast<TVTEdit*>(GetDocWnd());
        if (!window || !byW || !m_pCallback)
            return true;
        int x = 0, y = 0;
        m_pCallback->GetLocalMousePos(&x, &y);
        x += window->m_scrollX;
        y += window->m_scrollY;
        result = x >= byW->m_left && x < byW->m_left + byW->m_width && y >= byW->m_top &&
                         y < byW->m_top + byW->m_height
                     ? 1
                     : 0;
        return true;
    }
    case 33145: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (values && m_pCallback) {
            CRect rect(values[0], values[1], values[0] + values[2], values[1] + values[3]);
            m_pCallback->InvalidateRect(&rect);
        }
        return true;
    }
    case 33146: {
        const auto* values = reinterpret_cast<const int*>(lParam);
        if (VTCommon* binding = values ? Binding(GetControlByID(values[0])) : nullptr)
            for (int i = 0; i < 4; ++i)
                binding->m_pens[i] = static_cast<BYTE>(values[1 + i]);
        return true;
    }
    case 33147:
        if (numeric)
            numeric->m_bitmapNumber = static_cast<BYTE>(value);
        return true;
    case 33148:
        if (numeric)
            numeric->m_clickStep = static_cast<BYTE>(value);
        return true;
    case 33155:
        if (VTCommon* binding = Binding(byW))
            binding->m_min = value;
        return true;
    case 33156:
        if (VTCommon* binding = Binding(byW))
            binding->m_max = value;
        return true;
    case 33157:
    case 33210:
        if (!byW) {
            result = message == 33157 ? -1 : 0;
            return true;
        }
        byW->SetVal(value, false, nullptr, 0, true, message == 33210, false);
        return true;
    case 33168:
        result = reinterpret_cast<LRESULT>(byW);
        return true;
    case 33171:
        result = byW ? (byW->GetDisable() ? 0 : 1) : -1;
        return true;
    case 33172:
        if (byW)
            byW->SetDisable(lParam == 0);
        return true;
    case 33179:
        if (byW)
            byW->SetText(reinterpret_cast<const char*>(lParam));
        return true;
    case 33180:
        m_controls.InvalidateAll();
        return true;
    case 33181:
        if (VTCustomInterface* library =
                byW && byW->m_type == kTypeCustom ? CustomLibraryOf(byW) : nullptr)
            result = reinterpret_cast<LRESULT>(library->GetTableResourcePtr(value));
        return true;
    case 33182:
        if (byW) {
            char text[256] = {};
            m_multiStringList.GetEntry(Low16(lParam), High16(lParam), text, "");
            byW->SetText(text);
        }
        return true;
    case 33190:
        if (VTCommon* binding = Binding(byW); binding && m_pCallback)
            m_pCallback->MidiMacroTBuf(binding, byW->GetData());
        return true;
    case 33193:
        result = GetLayerState(static_cast<int>(std::min<WPARAM>(wParam, kLayerStates)));
        return true;
    case 33194:
        result = numeric ? numeric->m_displayOffset : 0;
        return true;
    case 33198:
    case 33199:
        result = CustomControlOnEvent(message == 33198 ? 3 : 4, wParam & 0xFFFF, wParam,
                                      static_cast<unsigned long>(lParam));
        return true;
    case 33209: {
        auto* bytes = reinterpret_cast<unsigned char*>(lParam);
        if (!bytes)
            return true;
        const BYTE focus = m_controlsMidiFocus;
        m_controlsMidiFocus = 0;
        const int port = m_pInfo ? m_pInfo->m_portIn : 0;
        for (int i = 0; i < m_controls.GetSize(); ++i)
            m_controls.GetAt(i)->SysXFlow(bytes, static_cast<unsigned>(wParam), port);
        m_controlsMidiFocus = focus;
        return true;
    }
    case 33211:
        result = byW ? byW->m_type : -1;
        return true;
    case 33213: {
        auto** pointers = reinterpret_cast<void**>(lParam);
        VTControl* control = ControlAtIndex(Low16(wParam));
        if (!control || control->m_type != kTypeCustom || !pointers)
            return true;
        if (VTCustomInterface* library = CustomLibraryOf(control))
            result = library->CreateCustomPatchList(static_cast<CustomPatchList*>(pointers[0]),
                                                    static_cast<DataFile*>(pointers[1]));
        else
            ReportNoLibrary(control);
        return true;
    }
    case 33214:
        if (m_pCallback) {
            // Each closing window takes itself out of the list; one that does not ends the loop.
            CPtrArray* windows = m_pCallback->GetSubWindowList();
            while (windows && windows->GetSize() > 0) {
                const int before = windows->GetSize();
                static_cast<CWnd*>(windows->GetAt(0))->SendMessage(204, 0, 0);
                if (windows->GetSize() >= before)
                    break;
            }
        }
        return true;
    case 33229:
        if (auto* window = dynamic_cast<TVTEdit*>(GetDocWnd()); window && byL)
            window->ShowHelpForControl(byL);
        return true;
    case 33234:
        result = m_hasCustomSkin ? 1 : 0;
        return true;
    case 33235:
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            for (int n = 0; n < control->GetNumCommon(); ++n)
                control->GetCommon(n);
        }
        return true;
    case 33239:
        result = findBinding([&](VTCommon& b) {
            return b.m_activeNrpnLsb == (wParam & 0x7F) + 1 &&
                   b.m_activeNrpnMsb == ((wParam >> 7) & 0x7F) + 1;
        });
        return true;
    case 33252:
    case 33253:
        for (int i = 0; i < m_controls.GetSize(); ++i)
            if (m_controls.GetAt(i)->m_layer == static_cast<int64_t>(wParam))
                m_controls.GetAt(i)->SetDisable(message == 33252);
        return true;
    case 33266:
    case 33267:
    case 33268: {
        const int wanted = static_cast<int>(wParam);
        result = findBinding([&](VTCommon& b) {
            return (message == 33266 ? b.m_defaultZ : message == 33267 ? b.m_defaultW
                                                                       : b.m_defaultY) == wanted;
        });
        return true;
    }
    case 33272:
        if (VTCommon* binding = Binding(byW); binding && m_pCallback) {
            bool found = false;
            const int index = m_pCallback->GetMappedValue(binding, value, &found);
            byW->SetVal(index, false, nullptr, 0, true, false, false);
        }
        return true;
    case 33271:
        if (numeric)
            numeric->m_encirclePen = static_cast<BYTE>(value);
        return true;
    case 33273:
    case 33274:
    case 33275:
    case 33276: {
        const int w = static_cast<int>(wParam);
        result = findBinding([&](VTCommon& b) {
            switch (message) {
            case 33273:
                return b.m_defaultY == w && b.m_defaultZ == value;
            case 33274:
                return b.m_defaultW == w && b.m_defaultZ == value;
            case 33275:
                return b.m_defaultW == w && b.m_defaultY == value;
            default:
                return b.m_defaultW == w && b.m_defaultY == Low16(lParam) &&
                       b.m_defaultZ == High16(lParam);
            }
        });
        return true;
    }
    case 33279:
    case 33280:
    case 33281:
        if (VTCommon* binding = Binding(byW))
            (message == 33279 ? binding->m_defaultW
                              : message == 33280 ? binding->m_defaultY : binding->m_defaultZ) = value;
        return true;
    default:
        return false;
    }
}

void VTEditDoc::ReportNoLibrary(VTControl* control)
{
    char line[300];
    Monitor("Custom Control Error");
    std::snprintf(line, sizeof line, "  Id=%d Name=%s", control->m_id, control->m_name);
    Monitor(line);
    Monitor("  No interface for control");
}

VTCustomInterface* CustomLibraryOf(VTControl* control)
{
    auto* host = control && control->m_type == kTypeCustom
                     ? dynamic_cast<VTCustomLibraryHost*>(control)
                     : nullptr;
    return host ? host->GetCustomInterface() : nullptr;
}

BYTE OverrideLayer = 0;
int OverrideLayerValue = 0;

// ---- Patch data, macros, variables, strings and files -------------------------------------------

bool VTEditDoc::ExportTableLine(int table, int mode)
{
    std::vector<int>* entries = m_multiTable.GetTable(table);
    if (!m_pBasics || !m_pInfo || !entries)
        return false;
    char folder[256] = {};
    m_pBasics->MainGetDataPath(folder, sizeof folder);
    char path[600];
    std::snprintf(path, sizeof path, "%s\\%.32s\\Export.ID%d.Table%d.csv", folder,
                  m_pInfo->m_folder, m_pInfo->m_instrumentId, table);
    Win2PosixPath(path, false);
    std::string text;
    if (FILE* old = std::fopen(path, "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, old)) > 0)
            text.append(chunk, n);
        std::fclose(old);
    }
    for (int id : *entries) {
        if (VTControl* control = GetControlByID(id)) {
            char value[256] = {};
            if (mode == 1)
                control->GetString(value, sizeof value);
            else
                std::snprintf(value, sizeof value, "%d", control->GetRawData());
            text += value;
        }
        text += ',';
    }
    text += '\n';
    return HsWriteFileSafely(path, text.data(), text.size());
}

bool VTEditDoc::DataMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    const int list = static_cast<int>(wParam);
    const int key = static_cast<int>(lParam);
    auto* values = reinterpret_cast<int*>(lParam);
    char path[300] = {};
    switch (message) {
    case 32874:
    case 33053:
        InitializeVariablesAndRefresh(0);
        return true;
    case 32917:
    case 33013:
        ClearDirty();
        m_privateDirty = 0;
        return true;
    case 32978:
        if (auto* text = reinterpret_cast<CString*>(lParam))
            result = text->LoadString(static_cast<unsigned>(wParam));
        return true;
    case 33010:
    case 33035:
        result = GetDirty() ? 1 : 0;
        return true;
    case 33012:
        result = reinterpret_cast<LRESULT>(m_pDataFile);
        return true;
    case 33022:
        SetDataFile(reinterpret_cast<DataFile*>(lParam));
        return true;
    case 33023:
        m_pDataFile = reinterpret_cast<DataFile*>(lParam);
        return true;
    case 33036:
    case 33037: {
        const size_t length = std::min(m_compare.size(), static_cast<size_t>(DataLength()));
        if (m_compare.empty() || !PatchBytes())
            return true;
        if (message == 33036) {
            std::memcpy(m_compare.data(), PatchBytes(), length);
            std::memcpy(PatchBytes(), m_unedited.data(), std::min(length, m_unedited.size()));
        } else {
            std::memcpy(PatchBytes(), m_compare.data(), length);
        }
        if (!m_transmitSuppressed && m_pBasics)
            m_pBasics->MidiIODataFile(GetDocWnd(), 0, m_pDataFile, 1, nullptr);
        return true;
    }
    case 33058: {
        const int entry = High16(static_cast<uint64_t>(lParam));
        if (entry >= 8) {
            if (CWnd* window = GetDocWnd())
                MessageBox(window, "Internal error! The Key must be in the range 0 - 7!", nullptr,
                           1);
            return true;
        }
        char text[256] = {};
        m_multiStringList.GetEntry(list, Low16(static_cast<uint64_t>(lParam)), text, "");
        if (m_pDataFile && m_pDataFile->m_pFind &&
            static_cast<DWORD>((entry + 1) * 16) <= m_pDataFile->m_findLen) {
            char* tag = m_pDataFile->m_pFind + entry * 16;
            std::memset(tag, 0, 16);
            std::strncpy(tag, text, 15);
        }
        return true;
    }
    case 33063: {
        CWnd* window = GetDocWnd();
        CWnd* parent = window ? window->GetParent() : nullptr;
        if (!parent || !values)
            return true;
        CDWordArray found;
        Message record = {};
        record.m_code = 129;
        SetArg(&record, 0, reinterpret_cast<intptr_t>(&found));
        if (!parent->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record)))
            return true;
        const int first = values[0];
        const int n = std::min(found.GetSize(), values[1] - 1);
        if (first < 0 || n < 0 || first + n >= kEdVarEntries)
            return true;
        m_extras.m_vars[first] = n;
        for (int i = 0; i < n; ++i)
            m_extras.m_vars[first + 1 + i] = static_cast<int>(found[i]);
        result = 1;
        return true;
    }
    case 33077:
        ExecuteMacro(m_wndo.m_optionValue[2]);
        return true;
    case 33078:
        ExecuteMacro(m_wndo.m_optionValue[3]);
        return true;
    case 33082:
        if (values) {
            int block[7] = {values[0], values[1], 0, values[2], values[3], 0, values[4]};
            MemCpyMacro(block, 1);
        }
        return true;
    case 33083:
        if (values)
            MemCpyMacro(values, static_cast<int>(wParam));
        return true;
    case 33087: {
        CWnd* window = GetDocWnd();
        if (!window)
            return true;
        std::string text;
        for (int i = 0; i < 3; ++i) {
            char part[512] = {};
            m_multiStringList.GetEntry(list, key + i, part, "");
            if (!part[0])
                break;
            if (i)
                text += "\n\n";
            text += part;
        }
        if (text.empty())
            text = "Error! No message found!";
        char name[64] = {};
        if (m_pBasics && m_pDataFile)
            m_pBasics->GetInstrumentName(m_pDataFile, name);
        char caption[128];
        std::snprintf(caption, sizeof caption, "%s %.26s",
                      name[0] ? name : (m_pInfo ? std::string(m_pInfo->m_make, strnlen(m_pInfo->m_make, 16)).c_str() : ""),
                      m_pInfo ? m_pInfo->m_model : "");
        m_dialogResult = MessageBox(window, text.c_str(), caption, 2) == 4 ? 1 : 0;
        if (m_afterDialogMacro) {
            ExecuteMacro(m_afterDialogMacro);
            m_afterDialogMacro = 0;
        }
        result = m_dialogResult;
        return true;
    }
    case 33091:
    case 33092: {
        char section[32];
        std::snprintf(section, sizeof section, message == 33091 ? "StringList %d" : "Table %d",
                      list);
        result = BuildIniFile(path, true) ? GetPrivateProfileInt(section, "Size", 0, path) : 0;
        return true;
    }
    case 33097:
        result = m_multiTable.GetTableIndex(list, key);
        return true;
    case 33098:
        result = m_multiTable.isInTable(list, key) ? 1 : 0;
        return true;
    case 33112: {
        const DFXtra* extra = GetXtra(m_pDataFile);
        result = extra ? extra->m_collectionFlag : 0;
        return true;
    }
    case 33114:
        result = m_closeBlockedA;
        return true;
    case 33115:
        m_colours[lParam ? 1 : 0] = static_cast<DWORD>(wParam);
        result = reinterpret_cast<LRESULT>(&m_hostParameters);
        return true;
    case 33121: {
        char entry[256];
        if (!m_pBasics || !EntryPath(list, key, entry))
            return true;
        if (!JoinableName(m_subFolder))
            return true;
        char folder[256] = {};
        m_pBasics->MainGetDataPath(folder, sizeof folder);
        std::string full = folder;
        if (m_subFolder[0]) {
            if (m_subFolder[0] != '\\')
                full += '\\';
            full += m_subFolder;
        }
        if (entry[0] != '\\')
            full += '\\';
        full += entry;
        std::vector<char> posix(full.begin(), full.end());
        posix.push_back(0);
        Win2PosixPath(posix.data(), false);
        result = (fileExists ? fileExists(posix.data()) : PosixFileExists(posix.data())) ? 1 : 0;
        return true;
    }
    case 33124: {
        char entry[256] = {};
        m_multiStringList.GetEntry(list, key, entry, "");
        // The folder is joined to the data folder later: it may not leave it.
        if (!JoinableName(entry)) {
            Monitor("Refused a file name that leaves the data folder");
            return true;
        }
        std::snprintf(m_subFolder, sizeof m_subFolder, "%s", entry);
        return true;
    }
    case 33119:
    case 33132: {
        // The window sends or holds the file named by the entry; a name that would leave the
        // folder it is joined to never reaches it.
        if (!wParam && !lParam)
            return false;
        char entry[256] = {};
        m_multiStringList.GetEntry(list, key, entry, "");
        if (JoinableName(entry) && JoinableName(m_subFolder))
            return false;
        Monitor("Refused a file name that leaves the data folder");
        return true;
    }
    case 33125:
        ExecuteMacro(m_wndo.m_loadSyncMacro);
        result = m_wndo.m_loadSyncMacro;
        return true;
    case 33134:
        result = static_cast<LRESULT>(m_syxHolder.size());
        return true;
    case 33135: {
        size_t bytes = 0;
        for (const auto& held : m_syxHolder)
            bytes += held.size();
        result = static_cast<LRESULT>(bytes);
        return true;
    }
    case 33136:
    case 33137: {
        // Element and index come from macros: outside the held messages they read nothing.
        if (wParam >= m_syxHolder.size())
            return true;
        const std::vector<BYTE>& held = m_syxHolder[wParam];
        if (message == 33136)
            result = static_cast<LRESULT>(held.size());
        else if (static_cast<uint64_t>(lParam) < held.size())
            result = held[static_cast<size_t>(lParam)];
        return true;
    }
    case 33138:
        m_syxHolder.clear();
        return true;
    case 33154: {
        const DFXtra* extra = GetXtra(m_pDataFile);
        result = extra && extra->m_notDefined ? 0 : 1;
        return true;
    }
    case 33079:
        DiskLoad(reinterpret_cast<const char*>(lParam));
        return true;
    case 33149:
        InitPatch(1);
        return true;
    case 33159:
        SetFileSize(static_cast<int>(wParam));
        return true;
    case 33160:
        if (lParam)
            m_onCommandMacros.Add(reinterpret_cast<const int*>(lParam));
        return true;
    case 33161:
        result = ExecuteMacro(static_cast<int>(wParam));
        return true;
    case 33164:
        result = m_activationReason;
        return true;
    case 33167:
        if (wParam < static_cast<WPARAM>(kEdVarEntries)) {
            m_extras.m_vars[wParam] = static_cast<int>(lParam);
            result = 1;
        }
        return true;
    case 33176:
        if (auto* buffer = reinterpret_cast<char*>(lParam))
            m_multiStringList.GetEntry(Low16(wParam), High16(wParam), buffer, "");
        return true;
    case 33184:
        m_quietSend = wParam != 0;
        return true;
    case 33186:
        result = m_closeBlockedB;
        return true;
    case 33187:
        m_closeBlockedB = wParam != 0;
        return true;
    case 33195: {
        // Loading the template first is the module's; here the control answers.
        VTControl* control = GetControlByID(static_cast<int>(wParam));
        if (!control)
            return true;
        int low = 0, high = 0;
        if (lParam == 1 || lParam == 2)
            control->GetMinMax(low, high);
        result = lParam == 0 ? control->GetData() : lParam == 1 ? low : lParam == 2 ? high : 0;
        return true;
    }
    case 33196:
        if (m_pCallback && lParam)
            result = m_pCallback->SendDataPort(reinterpret_cast<unsigned char*>(lParam),
                                               static_cast<int>(wParam));
        return true;
    case 33203:
        if (values && m_pCallback)
            result = m_pCallback->ExecuteMacro(values[0], values[1], values[2], values[3],
                                               values[4]);
        return true;
    case 33206:
        m_storeModeSet = static_cast<int>(wParam) + 1;
        return true;
    case 33212:
        if (wParam)
            m_windowValues.Add(static_cast<DWORD>(wParam));
        else
            m_windowValues.RemoveAll();
        return true;
    case 33215:
        m_windowOption = static_cast<int>(wParam) + 1;
        return true;
    case 33221:
        CreateBackup();
        return true;
    case 33222:
        SetUndoLabel(reinterpret_cast<const char*>(lParam));
        return true;
    case 33238:
        ExportTableLine(list, key);
        return true;
    case 33243:
        MidiSend();
        return true;
    case 33246:
        m_multiTable.Init(list);
        return true;
    case 33247:
    case 33248:
        if (std::vector<int>* table = m_multiTable.GetTable(list)) {
            if (message == 33247)
                table->clear();
            else
                table->push_back(key);
        }
        return true;
    case 33251: {
        char name[64] = {};
        if (!m_pBasics || !m_pDataFile)
            return true;
        m_pBasics->GetInstrumentName(m_pDataFile, name);
        const int size = static_cast<int>(SendMessage(33091, wParam, 0));
        for (int i = 0; i < size; ++i) {
            char entry[256] = {};
            m_multiStringList.GetEntry(list, i, entry, "");
            if (std::strcmp(entry, name) == 0) {
                result = i;
                break;
            }
        }
        return true;
    }
    case 33258:
        result = m_dialogResult;
        return true;
    case 33259:
        m_afterDialogMacro = static_cast<int>(wParam);
        return true;
    case 33260: {
        LRESULT total = sizeof(VTEditDoc);
        for (int i = 0; i < m_controls.GetSize(); ++i)
            total += m_controls.GetAt(i)->GetMemSize();
        for (int counter : m_counters)
            total += counter;
        result = total;
        return true;
    }
    case 33261:
        result = reinterpret_cast<LRESULT>(this);
        return true;
    case 33265:
        m_randomSetting = static_cast<int>(wParam);
        return true;
    case 33270: {
        char entry[256] = {};
        m_multiStringList.GetEntry(list, key, entry, "");
        Monitor(entry);
        return true;
    }
    case 33278: {
        if (!values || !BuildIniFile(path, true) || values[2] < 0 || values[2] > kMultiMaxNumber)
            return true;
        char section[32];
        std::snprintf(section, sizeof section, "StringList %d", values[0]);
        for (int i = 0; i < values[2]; ++i) {
            char name[16], text[32];
            std::snprintf(name, sizeof name, "%d", values[1] + i);
            if (values[4])
                std::snprintf(text, sizeof text, "^%d:%d", values[3] + i, values[4]);
            else
                std::snprintf(text, sizeof text, "^%d", values[3] + i);
            WritePrivateProfileString(section, name, text, path);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- Set, bank, window and host ------------------------------------------------------------------

void VTEditDoc::OnStore_KeepSyncState(int mode)
{
    VTDoc* set = inGroup() ? GetParentDoc() : nullptr;
    if (!set)
        return;
    Message ask = {};
    ask.m_code = 119;
    SetArg(&ask, 2, reinterpret_cast<intptr_t>(m_pBankFile));
    auto* holder = reinterpret_cast<VTDoc*>(set->SendMessage(kRecordMessage, 0,
                                                             reinterpret_cast<LPARAM>(&ask)));
    const Synth* bank = GetSynth(m_pBankFile);
    const DFXtra* extra = GetXtra(m_pDataFile);
    if (!holder || !bank || bank->m_romData || (extra && extra->m_notDefined))
        return;
    Message store = {};
    store.m_code = 120;
    SetArg(&store, 0, m_patchNumber);
    SetArg(&store, 1, mode);
    SetArg(&store, 2, reinterpret_cast<intptr_t>(m_pDataFile));
    const int keyState = (GetKeyState(1) & 0x8000) ? 1 : 0;
    std::memcpy(store.m_bytes + 35, &keyState, sizeof keyState);
    holder->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&store));
    ClearDirty();
}

LRESULT VTEditDoc::HostAutomation(DWORD id, LPARAM value)
{
    VTCommon* binding = GetCommonByVstID(static_cast<int>(id));
    if (!binding || !m_pCallback)
        return 0;
    VTControl* control = binding->m_pControl;
    m_pCallback->SetHostEcho(true);
    if (control)
        control->OnActivate();
    const int environment = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
    if (environment == kEnvAudioUnit || environment == kEnvAax) {
        m_pCallback->SetDataOnly(binding, static_cast<int>(value), true);
        if (control)
            control->TransmitOnChange(binding);
        AddAutomationCmd(0, static_cast<int>(id));
        AddAutomationCmd(10, static_cast<int>(id));
    } else {
        const float level = FloatOf(value);
        if (environment == kEnvVst3 && m_showAutomationInMonitor) {
            char line[400];
            std::snprintf(line, sizeof line, "Recv VST3 Automation: %s value=%.3f",
                          binding->m_hostName[0] || !control ? binding->m_hostName
                                                             : control->m_name,
                          static_cast<double>(level));
            Monitor(line);
        }
        binding->VstSetValue(level);
    }
    if (binding->isTransmitOnRelease())
        ScheduleTransmit();
    m_pCallback->SetHostEcho(false);
    return 1;
}

void VTEditDoc::VstSetParameter(unsigned long id, float value)
{
    VTCommon* binding = GetCommonByVstID(static_cast<int>(id & 0x7FFFFFFF));
    char line[400];
    if (!binding) {
        std::snprintf(line, sizeof line, "Read VST Automation Error: VSTID %d - no control found",
                      static_cast<int>(id));
        Monitor(line);
        return;
    }
    VTControl* control = binding->m_pControl;
    if (control)
        control->OnActivate();
    binding->VstSetValue(value);
    if (binding->isTransmitOnRelease())
        ScheduleTransmit();
    if (m_showAutomationInMonitor) {
        const char* name = binding->m_hostName[0]             ? binding->m_hostName
                           : control && control->m_name[0] ? control->m_name
                                                           : "<no name>";
        std::snprintf(line, sizeof line, "Read VST Automation: %s value=%.3f", name,
                      static_cast<double>(value));
        Monitor(line);
    }
}

bool VTEditDoc::SetAndHostMessage(int message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    CWnd* window = GetDocWnd();
    auto* editWindow = dynamic_cast<TVTEdit*>(window);
    CWnd* mainWindow = editWindow ? editWindow->m_pOwnerWnd : nullptr;
    const int type = m_pInfo ? m_pInfo->m_instrumentId : -1;
    switch (message) {
    case 32967:
    case 33021:
    case 33052:
    case 33081:
    case 33094:
    case 33175:
    case 33192:
    case 33232:
    case 33233:
    case 33242:
    case 33250:
    case 33255:
    case 33256:
    case 33257:
        return true;
    case 32968:
        m_ownsDataFile = 2;
        return true;
    case 32987:
        if (window)
            window->PostMessage(202, 35782, 0);
        return true;
    case 33009:
        if (editWindow)
            editWindow->CloseEditWindow();
        return true;
    case 33011:
        result = m_patchNumber;
        return true;
    case 33014:
        // The owner frees the file next: nothing of the document may point into it after.
        if (!inGroup()) {
            m_pDataFile = nullptr;
            ResetDataPtrs();
        }
        return true;
    case 33015:
        result = EditPatchFromBank(static_cast<unsigned long>(wParam),
                                   reinterpret_cast<DataFile*>(lParam));
        return true;
    case 33073:
        result = BankStore(static_cast<unsigned long>(wParam), static_cast<unsigned long>(lParam));
        return true;
    case 33016:
    case 33163:
        m_patchNumber = static_cast<int>(wParam);
        m_extras.m_vars[48] = m_patchNumber;
        if (message == 33016) {
            if (lParam)
                m_pBankFile = reinterpret_cast<DataFile*>(lParam);
            if (window)
                NewActiveWindow(3);
        }
        return true;
    case 33025: {
        // Only the plug-in builds shift identifiers; assigning them from an automation list
        // (shift 0) is the VST build's.
        if (!m_pBasics || m_pBasics->MainEnvironment(-1) == 0 || (wParam == 0 && lParam))
            return true;
        if (wParam)
            OffsetVstId(static_cast<int>(wParam));
        if (m_wndo.m_highVstId) {
            result = m_wndo.m_highVstId;
            return true;
        }
        bool anyId = false;
        for (int i = 0; i < m_controls.GetSize() && !anyId; ++i) {
            VTCommon* binding = Binding(m_controls.GetAt(i));
            anyId = binding && binding->m_vstId != 0xFFFF;
        }
        result = anyId ? 0 : static_cast<LRESULT>(wParam);
        return true;
    }
    case 33026: {
        VTCommon* binding = GetCommonByVstID(static_cast<int>(wParam));
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (binding && binding->m_pControl && buffer) {
            binding->m_pControl->GetString(buffer, 256);
            result = 1;
        }
        return true;
    }
    case 33027:
    case 33062:
        VstSetParameter(message == 33062 ? static_cast<uint32_t>(wParam)
                                         : static_cast<unsigned long>(wParam),
                        FloatOf(lParam));
        return true;
    case 33028: {
        VTCommon* binding = GetCommonByVstID(static_cast<int>(wParam));
        result = binding && binding->VstGetValue(reinterpret_cast<float*>(lParam)) ? 1 : 0;
        return true;
    }
    case 33029: {
        VTCommon* binding = GetCommonByVstID(static_cast<int>(wParam));
        result = binding && binding->m_pControl &&
                         binding->m_pControl->VstParameterName(wParam,
                                                               reinterpret_cast<char*>(lParam))
                     ? 1
                     : 0;
        return true;
    }
    case 33032:
        if (mainWindow && m_pBasics && m_pDataFile) {
            char name[64] = {};
            m_pBasics->GetInstrumentName(m_pDataFile, name);
            Message record = {};
            record.m_code = 105;
            SetArg(&record, 0, static_cast<intptr_t>(wParam));
            SetArg(&record, 2, reinterpret_cast<intptr_t>(name));
            mainWindow->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&record));
        }
        return true;
    case 33033:
        result = 4;
        return true;
    case 33034:
        result = m_pBasics ? m_pBasics->MainEnvironment(-1) : 0;
        return true;
    case 33039:
        result = m_pInfo ? m_pInfo->m_portIn : 0;
        return true;
    case 33040:
        result = m_pInfo ? m_pInfo->m_portOut : 0;
        return true;
    case 33041:
        result = m_pInfo ? m_pInfo->m_deviceIdHigh * 256 + m_pInfo->m_deviceId : 0;
        return true;
    case 33042:
        result = m_pInfo ? m_pInfo->m_auditionChannel : 0;
        return true;
    case 33043:
        result = m_pInfo ? m_pInfo->m_channel : 0;
        return true;
    case 33046:
        if (m_pInfo) {
            const int low = m_pInfo->m_minDeviceHigh * 256 + m_pInfo->m_minDeviceLow;
            const int high = m_pInfo->m_maxDeviceHigh * 256 + m_pInfo->m_maxDeviceLow;
            const int64_t wanted = static_cast<int64_t>(lParam);
            const int id = static_cast<int>(std::clamp<int64_t>(wanted, low, std::max(low, high)));
            m_pInfo->m_deviceId = static_cast<BYTE>(id & 0xFF);
            m_pInfo->m_deviceIdHigh = static_cast<BYTE>((id >> 8) & 0xFF);
        }
        return true;
    case 33047:
        if (m_pInfo) {
            m_pInfo->m_auditionChannel = static_cast<BYTE>(lParam & 0x0F);
            m_extras.m_vars[44] = static_cast<int>(lParam & 0x0F);
        }
        return true;
    case 33055: {
        static const UINT kCommands[] = {147,   57643, 33520, 127,   169,   33567, 33568,
                                         33569, 110,   111,   168,   33562, 1011,  33572,
                                         33571, 33584, 117,   118,   119,   120,   122,
                                         123,   124,   125,   33585};
        // 0 and 1 save through the window's file commands, which come with it.
        if (window && wParam >= 2 && wParam <= 26)
            window->SendMessage(202, kCommands[wParam - 2], 0);
        return true;
    }
    case 33059:
    case 33075:
        if (mainWindow && m_singleInstrument) {
            if (message == 33059)
                mainWindow->SendMessage(33024, wParam, 0);
            else
                mainWindow->PostMessage(33031, wParam, 0);
        }
        return true;
    case 33071:
        m_windowWord2 = static_cast<int>(wParam);
        return true;
    case 33072:
        result = window ? m_windowWord2 : 0;
        return true;
    case 33089:
        if (window && inGroup())
            ToSet(33091, wParam, lParam);
        return true;
    case 33108:
        if (m_pCallback)
            m_pCallback->StopTransmit();
        return true;
    case 33111:
        ToSet(32987, 0, 0);
        return true;
    case 33113:
        result = reinterpret_cast<LRESULT>(&m_hostParameters);
        return true;
    case 33116:
        result = lParam ? reinterpret_cast<LRESULT>(GetCommonByVstID(Low16(wParam)))
                        : reinterpret_cast<LRESULT>(GetControlByID(static_cast<int>(wParam)));
        return true;
    case 33118:
    case 33217:
        result = reinterpret_cast<LRESULT>(m_pBankFile);
        return true;
    case 33122:
        if (inGroup())
            result = ToSet(33098, 0, 0);
        return true;
    case 33123:
        result = m_pBasics && m_pBasics->MainProgramType(-1) == 5 && mainWindow
                     ? mainWindow->SendMessage(33042, 0, 0)
                     : -1;
        return true;
    case 33126:
        result = type;
        return true;
    case 33127:
        ToSet(33101, wParam, lParam);
        return true;
    case 33128:
        result = HostAutomation(static_cast<DWORD>(wParam), lParam);
        return true;
    case 33129: {
        VTCommon* binding = GetCommonByVstID(static_cast<int>(wParam));
        auto* out = reinterpret_cast<float*>(lParam);
        if (binding && out && m_pCallback) {
            *out = static_cast<float>(m_pCallback->GetData(binding));
            result = 1;
        }
        return true;
    }
    case 33130:
        if (inGroup())
            result = ToSet(33103, wParam, 0);
        return true;
    case 33151:
        if (mainWindow)
            mainWindow->SendMessage(33046, wParam, lParam);
        return true;
    case 33152:
        if (mainWindow)
            mainWindow->SendMessage(33047, wParam, reinterpret_cast<LPARAM>(m_pDataFile));
        return true;
    case 33153:
        if (mainWindow)
            result = mainWindow->SendMessage(33048, wParam, 0);
        return true;
    case 33162:
        if (inGroup())
            if (const LRESULT bank = ToSet(33124, wParam, 0))
                m_pBankFile = reinterpret_cast<DataFile*>(bank);
        return true;
    case 33165:
        result = -1;  // the window's flag word comes with the window
        return true;
    case 33169:
        result = editWindow && inGroup() ? reinterpret_cast<LRESULT>(editWindow->m_pOwnerWnd) : 0;
        return true;
    case 33170:
        result = inGroup() ? 1 : 0;
        return true;
    case 33177:
        m_docWord = static_cast<int>(wParam);
        return true;
    case 33183:
        ToSet(33160, static_cast<WPARAM>(lParam),
              static_cast<LPARAM>((static_cast<uint64_t>(wParam) << 16) |
                                  static_cast<uint64_t>(static_cast<WORD>(type))));
        return true;
    case 33185:
        if (window)
            NewActiveWindow(4);
        return true;
    case 33191:
        if (m_patchNumber == static_cast<int>(wParam) &&
            m_pBankFile == reinterpret_cast<DataFile*>(lParam)) {
            m_patchNumber = -1;
            m_pBankFile = nullptr;
        }
        return true;
    case 33197:
        if (const Synth* bank = GetSynth(m_pBankFile); inGroup() && bank && bank->m_keepsDefinedBits)
            ToSet(33169, bank->m_instrumentId, m_extras.m_vars[48]);
        return true;
    case 33200:
        m_windowWord = static_cast<int>(wParam);
        return true;
    case 33201:
        OnStore_KeepSyncState(1);
        return true;
    case 33202:
        m_keepSyncState = wParam != 0;
        return true;
    case 33208:
        result = m_pCallback && m_pCallback->GetLButtonDown() ? 1 : 0;
        return true;
    case 33220:
        m_pBankFile = reinterpret_cast<DataFile*>(lParam);
        return true;
    default:
        return false;
    }
}
