// Operations of the editor document on whole patches that its messages reach: placing a patch
// of a bank, initialising an undefined patch from the instrument INI, loading a file and
// storing the patch back into its bank.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "controls/VTControl.h"
#include "controls/VTCustomInterface.h"
#include "editor/EdDocInternal.h"
#include "editor/EdDocMessages.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

using namespace eddoc;

namespace {

// The kMsgSet codes go out through ToSet and kMsgBankWindow goes straight to the owner window,
// while kRecBankStore travels as m_code inside a Message record.
constexpr int kMsgSetBankFile = 33165;
constexpr int kMsgSetTable = 33159;
constexpr int kMsgSetBundle = 33151;
constexpr int kMsgBankWindow = 33079;
constexpr BYTE kRecBankStore = 120;

bool HasTailNoCase(const char* text, const char* tail)
{
    // The length test comes first so that text + a - b can't point before the start of text. For
    // "a.klb" and ".KLB" the lengths are 5 and 4, and the comparison starts at index 1.
    const size_t a = std::strlen(text), b = std::strlen(tail);
    return a >= b && strncasecmp(text + a - b, tail, b) == 0;
}

// The type name of a data format: the unit type when set, else the data type.
std::string TypeName(const Synth* synth)
{
    // Both fields are fixed arrays that may be filled to the last byte, so strnlen bounds the read
    // where no terminator is present.
    if (synth->m_unitType[0])
        return std::string(synth->m_unitType, strnlen(synth->m_unitType, sizeof synth->m_unitType));
    return std::string(synth->m_dataType, strnlen(synth->m_dataType, sizeof synth->m_dataType));
}

}  // namespace

// The low 16 bits of position are the patch number and the rest selects the bank, so 0x00020005
// means patch 5 of bank 2. Returns 1 once the patch is placed. On 0 the file has been neither kept
// nor freed.
int VTEditDoc::EditPatchFromBank(unsigned long position, DataFile* file)
{
    const int patch = static_cast<int>(position & 0xFFFF);
    if (!file)
        return 0;
    // Outside a group the document adopts the file itself as its data, so the file must outlive
    // this call. Inside a group its contents are taken over and the file is freed below.
    if (!inGroup()) {
        MacroBeforeNewPatch();
        m_pDataFile = file;
        ResetDataPtrs();
        m_patchNumber = patch;
        m_extras.m_vars[48] = patch;
        DeleteBackupArray();
        MacroAfterNewPatch();
        return 1;
    }
    if (m_keepSyncState)
        OnStore_KeepSyncState(1);
    else if (!GetDocWnd())
        return 0;
    // Asking whether to store the current patch first comes with the editor window.
    MacroBeforeNewPatch();
    CopyDataFileProperties(file);
    const Synth* placed = GetSynth(file);
    // Copying in place needs equal data lengths and a body of at least DataLength() bytes, or
    // memcpy would read past its end. Any other file goes through the swap.
    if (m_pDataFile && placed && m_pInfo && placed->m_dataLength == m_pInfo->m_dataLength &&
        file->m_bodyLen >= static_cast<DWORD>(DataLength())) {
        const size_t length = static_cast<size_t>(DataLength());
        std::memcpy(PatchBytes(), file->m_pBody, length);
        // The unedited copy receives the same bytes, limited to its own size, so it starts out
        // matching the new patch.
        std::memcpy(m_unedited.data(), file->m_pBody, std::min(length, m_unedited.size()));
    } else {
        SwapDataFileData(file);
    }
    // A zero answer from the set keeps the previous bank file.
    if (const LRESULT bank = ToSet(kMsgSetBankFile, position >> 16, 0))
        m_pBankFile = reinterpret_cast<DataFile*>(bank);
    m_patchNumber = patch;
    m_extras.m_vars[48] = patch;
    if (m_pInfo && placed) {
        m_pInfo->m_unused302[3] = placed->m_unused302[3];  // byte 305: place by patch number
        const bool byNumber =
            (m_pBasics && m_pBasics->MainEditPatchUsingPatchNumber(-1)) || placed->m_unused302[3];
        if (byNumber && m_pInfo->m_hasDeviceId) {
            m_pInfo->m_deviceId = placed->m_deviceId;
            m_pInfo->m_deviceIdHigh = placed->m_deviceIdHigh;
        }
    }
    DeleteBackupArray();
    InitializeVariablesAndRefresh(2);
    CheckNewPatch();
    // With this flag cleared, a later InitPatch returns at once and can't overwrite the placed
    // patch.
    if (DFXtra* extra = GetXtra(m_pDataFile))
        extra->m_notDefined = 0;
    // Reset after the copy and the refresh, so that a modified mark left by those steps doesn't
    // survive.
    m_extras.m_modified = 0;
    // The file is freed only after the last read through placed, which was obtained from it. The
    // caller must not use the file after a result of 1.
    if (m_pBasics)
        m_pBasics->FreeDataFile(file);
    else
        FreeDataFile(file);
    MacroAfterNewPatch();
    return 1;
}

// The section for this instrument and data type wins over the general "Patch Init" section. The
// early returns leave the patch marked undefined, so a later call can try again; force skips only
// the automatic-define setting.
void VTEditDoc::InitPatch(int force)
{
    DFXtra* extra = GetXtra(m_pDataFile);
    if (!extra || !extra->m_notDefined || !m_pInfo || !m_pBasics)
        return;
    if (!force && !m_pBasics->MainAutoDefinePatchesAndBanks(-1))
        return;
    char ini[300] = {};
    if (!BuildIniFile(ini, true))
        return;
    const int type = m_pInfo->m_instrumentId;
    const int logical = static_cast<int>(m_pInfo->m_paramCount);
    BYTE* patch = m_extras.m_pPatch;
    char section[128];
    // Type 7 with data type "Voice" gives "Patch Init 7 Voice". The precision of 12 bounds the
    // read of the data type field.
    std::snprintf(section, sizeof section, "Patch Init %d %.12s", type, m_pInfo->m_dataType);
    auto key = [](const char* format, int i) {
        char text[24];
        std::snprintf(text, sizeof text, format, i);
        return std::string(text);
    };
    if (GetPrivateProfileInt(section, "Enable", 0, ini) == 1) {
        const int version = GetPrivateProfileInt(section, "Version", 1, ini);
        const int editor = GetPrivateProfileInt(section, "EditorID", 0, ini);
        const int control = GetPrivateProfileInt(section, "ControlID", 0, ini);
        const int table = GetPrivateProfileInt(section, "TableID", 0, ini);
        const int count = GetPrivateProfileInt(section, "Count", 0, ini);
        // A table takes precedence over Count and Version, but another editor's table can be used
        // only in a group; otherwise the keys below decide.
        if (editor && control && table && (editor == type || inGroup())) {
            // A table of the editor's own panel library, or of another editor of the set.
            const unsigned char* values = nullptr;
            if (editor == type)
                values = static_cast<const unsigned char*>(GetTablePointer(control, table));
            else
                values = reinterpret_cast<const unsigned char*>(
                    ToSet(kMsgSetTable, static_cast<WPARAM>(editor),
                          static_cast<LPARAM>(table) << 16 | static_cast<LPARAM>(control)));
            if (!values)
                return;
            // The table holds one byte per parameter and must have at least logical entries. A
            // zero entry leaves the parameter as it is.
            for (int i = 0; i < logical; ++i)
                if (values[i])
                    m_pBasics->SetByte(m_pInfo, patch, i, values[i]);
        } else if (count == 0) {
            return;
        } else if (version == 2) {
            // Version 2 writes raw patch bytes by position, without SetByte. A missing key stores
            // 0, and the cast keeps the low eight bits, so 300 becomes 44.
            for (int i = 0; i < DataLength(); ++i)
                PatchBytes()[i] =
                    static_cast<BYTE>(GetPrivateProfileInt(section, key("%d", i).c_str(), 0, ini));
        } else {
            // Entries are pairs: 0I=12 with 0V=64 sets parameter 12 to 64. A missing or
            // out-of-range index is skipped, and so is a value of 0.
            for (int i = 0; i < count; ++i) {
                const int index = GetPrivateProfileInt(section, key("%dI", i).c_str(), -1, ini);
                const int value = GetPrivateProfileInt(section, key("%dV", i).c_str(), 0, ini);
                if (index >= 0 && index < logical && value)
                    m_pBasics->SetByte(m_pInfo, patch, index, value);
            }
        }
    } else if (GetPrivateProfileInt("Patch Init", "Enable", 0, ini) == 1) {
        for (int i = 0; i < logical; ++i) {
            // The default of -1 marks a missing key, so here, unlike in the pairs above, an
            // explicit 0 is written.
            const int value = GetPrivateProfileInt("Patch Init", key("%d", i).c_str(), -1, ini);
            if (value != -1)
                m_pBasics->SetByte(m_pInfo, patch, i, value);
        }
    }
    // This is also reached when neither section is enabled: the patch then counts as defined with
    // its bytes unchanged.
    extra->m_notDefined = 0;
    Dirty();
    InitializeVariablesAndRefresh(9);
    m_controls.InvalidateAll();
    m_pBasics->MidiPatchBay(m_pInfo);
    m_pBasics->MidiSendDataFile(m_pDataFile, 0, 0, nullptr);
}

// Gives null when the control has no library. InitPatch only reads the returned bytes and doesn't
// free them.
void* VTEditDoc::GetTablePointer(int control, int table)
{
    VTControl* custom = GetControlByID(control);
    VTCustomInterface* library = CustomLibraryOf(custom);
    return library ? library->GetTableResourcePtr(table) : nullptr;
}

// A .KLB path is handed to the set as folder and name. Any other file is read into a new DataFile,
// checked against the document's type and then placed by a record message.
void VTEditDoc::DiskLoad(const char* path)
{
    if (!path || !*path)
        return;
    if (HasTailNoCase(path, ".KLB")) {
        std::string folder(path), name;
        const size_t cut = folder.find_last_of("/\\");
        // The last slash of either kind splits the path: "C:\x\a.klb" gives "C:\x" and "a.klb".
        // Without one, the whole path is the name and the folder stays empty.
        if (cut != std::string::npos) {
            name = folder.substr(cut + 1);
            folder.resize(cut);
        } else {
            name.swap(folder);
        }
        // Both pointers refer to local strings and become invalid when this branch returns.
        ToSet(kMsgSetBundle, reinterpret_cast<WPARAM>(folder.c_str()),
              reinterpret_cast<LPARAM>(name.c_str()));
        Dirty();
        return;
    }
    if (!m_pBasics || !m_pInfo)
        return;
    std::string folder(path), name;
    const size_t cut = folder.find_last_of("/\\");
    name = cut == std::string::npos ? folder : folder.substr(cut + 1);
    folder = cut == std::string::npos ? "" : folder.substr(0, cut);
    DataFile* file = AllocDataFile();
    if (!file)
        return;
    // A failed read and a file without a Synth end alike: the new DataFile is freed and the
    // document stays unchanged.
    if (!m_pBasics->DiskRead(1, name.data(), folder.data(), const_cast<char*>(""), file, 0) ||
        !GetSynth(file)) {
        m_pBasics->FreeDataFile(file);
        return;
    }
    // A file of another type is rejected and freed even when there is no window to show the
    // message in.
    if (TypeName(GetSynth(file)) != TypeName(m_pInfo)) {
        if (CWnd* window = GetDocWnd()) {
            char instrument[64] = {};
            m_pBasics->GetInstrumentName(m_pDataFile, instrument);
            const std::string make = instrument[0]
                                         ? instrument
                                         : std::string(m_pInfo->m_make,
                                                       strnlen(m_pInfo->m_make, sizeof m_pInfo->m_make));
            char text[256];
            std::snprintf(text, sizeof text,
                          "Only files of type %s %.26s can be opened with\na file open or drop command.",
                          make.c_str(), m_pInfo->m_model);
            MessageBox(window, text, "Editor Window", MB_OK);
        }
        m_pBasics->FreeDataFile(file);
        return;
    }
    // From here the file goes to the handler of the record and is no longer freed in this method.
    Message place = {};
    place.m_code = 35;
    place.m_args[0] = file;
    SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&place));
    Dirty();
}

// Returns -1 when there is no editor window, group, owner or bank window, or when the patch is
// undefined. Otherwise the result is the bank window's own answer.
LRESULT VTEditDoc::BankStore(unsigned long destination, unsigned long patch)
{
    auto* window = dynamic_cast<TVTEdit*>(GetDocWnd());
    if (!window || !inGroup() || !window->m_pOwnerWnd)
        return -1;
    auto* bankWindow = reinterpret_cast<CWnd*>(
        window->m_pOwnerWnd->SendMessage(kMsgBankWindow, destination, 0));
    const DFXtra* extra = GetXtra(m_pDataFile);
    if (!bankWindow || !extra || extra->m_notDefined)
        return -1;
    Message store = {};
    store.m_code = kRecBankStore;
    SetArg(&store, 0, static_cast<intptr_t>(patch));
    SetArg(&store, 2, reinterpret_cast<intptr_t>(m_pDataFile));
    // The high bit of GetKeyState means the key is down, so the option is 1 while it is held and 0
    // otherwise.
    const int keyState = (GetKeyState(1) & 0x8000) ? 1 : 0;
    store.m_option = keyState;
    // SendMessage returns only after the record is handled, so the record can live on the stack.
    return bankWindow->SendMessage(kRecordMessage, 0, reinterpret_cast<LPARAM>(&store));
}
