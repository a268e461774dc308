/*
 * Keeps one patch open for editing: the data file's bytes, the copies taken from them, the
 * controls that show them and the MIDI traffic around them. Numbered messages enter through
 * SendMessage, which tracks nesting and runs queued ones, and Dispatch picks a handler here or
 * passes them to the window. Incoming controllers collect in m_nrpn until ProcessNRPN makes a
 * control value of them, at once or when docTimer finds the wait over. ResetDataPtrs must follow
 * an exchange of the file or its body, because other objects hold pointers into it. Outgoing dumps
 * wait in a locked schedule, automation pairs in a ring.
 */
#include "editor/VTEditDoc.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "editor/EdDocInternal.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"
#include "macro/HostOps.h"
#include "midi/InAMidi.h"
#include "midi/MidiInPort.h"
#include "midi/OtAMidi.h"

namespace {

// Characters kept of an undo label; SetUndoLabel's buffer has one more for the terminating null.
constexpr int kUndoLabelSize = 254;
// How long a data entry value from controller 6 waits for its fine part from controller 38 before
// docTimer applies it alone. Counted in the ticks of Now(), milliseconds with the system clock.
constexpr DWORD kDataEntryWait = 100;
// The fixed part of the distance between two scheduled dumps; ScheduleTransmit adds a third of the
// data length to it.
constexpr DWORD kTransmitGap = 500;

// Message numbers of the dispatcher.
constexpr int kFirstMessage = 0x8000;
constexpr int kLastMessage = 0x8201;
// Lies above kLastMessage (33281), so Dispatch has to test for it before the range check that
// would hand it to the window.
constexpr int kMsgIgnored = 49233;
constexpr int kMsgMidiFirst = 32769;
constexpr int kMsgMidiLast = 32772;
constexpr int kMsgMidiSysEx = 32774;
constexpr int kMsgAddAutomation = 33245;
constexpr int kMsgSetDirty = 33031;
constexpr int kMsgInPort = 33044;
constexpr int kMsgOutPort = 33045;
constexpr int kMsgControlValue = 33056;
constexpr int kMsgOpenUrl = 33074;
constexpr int kMsgRunMacro = 33095;
constexpr int kMsgPrivateDirty = 33096;
constexpr int kMsgPortFilter = 33105;
constexpr int kMsgRemoveControls = 33106;
constexpr int kMsgSetDataOnly = 33269;
constexpr int kMsgBuffer = 33142;
constexpr int kMsgControlRange = 33158;
constexpr int kMsgGetVar = 33166;
constexpr int kMsgLoading = 33188;
constexpr int kMsgRunMacroWXYZ = 33205;
constexpr int kMsgMoveLayer = 33218;
constexpr int kMsgPlaceLayer = 33219;
constexpr int kMsgBankType = 33240;
constexpr int kMsgRealTime = 33277;

// Record codes with a handler here.
constexpr BYTE kRecDocument = 34;
constexpr BYTE kRecSavedFile = 44;
constexpr BYTE kRecHide = 65;
constexpr BYTE kRecShow = 66;
constexpr BYTE kRecNothing = 67;
constexpr BYTE kRecShowBlock = 73;
constexpr BYTE kRecLayerShow = 82;
constexpr BYTE kRecLayerHide = 83;
constexpr BYTE kRecDeviceId = 85;
constexpr BYTE kRecMasterShow = 94;
constexpr BYTE kRecMasterHide = 95;
constexpr BYTE kRecControlValue = 100;
constexpr BYTE kRecRefresh = 121;

// The argument slots of a record carry numbers as well as addresses; this reads a slot as a number
// wide enough for either.
intptr_t EditDocArg(const Message* record, int n) { return reinterpret_cast<intptr_t>(record->m_args[n]); }

// A zero m_oldId counts as unset. Without that test, a search for id 0 would match each control
// that has no second id.
bool MatchesId(const VTControl* control, int id)
{
    return control->m_id == id || (control->m_oldId != 0 && control->m_oldId == id);
}

}  // namespace


VTEditDoc::VTEditDoc(VTBasics* basics, DataFile* file, VTDoc* parent, VTDoc* owner)
    : VTDoc(basics, parent, owner), m_pDataFile(file)
{
    SetDocType(kDocTypeEditor);
    if (basics) {
        basics->SetEditMacros(m_extras.m_pMacros.Table());
        basics->SetDoc(this);
    }
    // The template shares the services object and the callback before anything reads its INI.
    m_pBasics = basics;
    // MakeCallback hands m_pBasics, m_pDataFile and the extras to the callback, so m_pBasics has
    // to be set by now.
    if (file)
        MakeCallback();
    m_pInfo = GetSynth(file);
    m_extras.m_pDataFile = file;
    // A component without data (length 0) has no body: no patch to point at.
    if (file && m_pInfo && file->m_pBody)
        m_extras.m_pPatch = file->m_pBody + m_pInfo->m_headerSize;
    FillSynthVariables();
    ConfigMultiStringList();
    ConfigMultiTable();
    // The unedited and compare copies are still empty here, and empty copies are filled from the
    // patch even when the argument is false.
    AllocBuffers(false);
    AutoLoadTemplate();
}

// The order matters: the controls go while the callback still exists, and the template part's raw
// pointer is cleared before the callback is freed, because the base destructors run after this
// body. The data file goes last, and only when the document owns it.
VTEditDoc::~VTEditDoc()
{
    ForgetCutControlsOf(m_pCallback.get());
    m_controls.DeleteAll();
    DeleteBackupArray();
    VTTemplate::m_pCallback = nullptr;
    m_pCallback.reset();
    if (m_ownsDataFile)
        FreeDataFile(m_pDataFile);
}

// The clock member, when set, replaces the system tick count. The result is a 32-bit count that
// wraps, so times are to be compared by their signed difference, as docTimer does.
DWORD VTEditDoc::Now() const { return clock ? clock() : GetCurrentTime(); }

// The smaller of the length the header states and the length the body really has, so copies sized
// by it stay inside the body. A header that says 300 over a body of 256 bytes gives 256; no file
// or no header gives 0.
int VTEditDoc::DataLength() const
{
    if (!m_pDataFile || !m_pInfo)
        return 0;
    const DWORD length = m_pInfo->m_dataLength;  // a packed field: copied, not referenced
    return static_cast<int>(std::min(length, m_pDataFile->m_bodyLen));
}

// The start of the whole body, header included. m_extras.m_pPatch points m_headerSize bytes
// further on, so the two are not interchangeable.
BYTE* VTEditDoc::PatchBytes() const { return m_pDataFile ? m_pDataFile->m_pBody : nullptr; }

// Sets both flags because GetDirty accepts either one, and ClearDirty resets both.
void VTEditDoc::Dirty()
{
    m_dirty = 1;
    m_extras.m_modified = 1;
    TellCollectionChanged(this);
    WakeWindowTimers();
}

void VTEditDoc::WakeWindowTimers()
{
    if (m_pWindow)
        m_pWindow->WakeTimers();
}

// ---- VTDoc side -----------------------------------------------------------------------------------

void VTEditDoc::SetParentDoc(VTDoc* parent)
{
    VTDoc::SetParentDoc(parent);
    if (m_pBasics)
        m_pBasics->SetGrpDoc(parent);
    // The parent decides the answer of inGroup, so the cached one is dropped; -1 means it has to
    // be worked out again.
    m_inSetCache = -1;
}

// Null is allowed and detaches the document from its data. The file held before is not freed here.
void VTEditDoc::SetDataFile(DataFile* file)
{
    m_pDataFile = file;
    ResetDataPtrs();
}

// While the callback has private dirty on, m_privateDirty alone is the answer and ordinary edits
// do not show in it.
int VTEditDoc::GetDirty()
{
    if (m_pCallback && m_pCallback->GetPrivateDirty())
        return m_privateDirty;
    return m_dirty || m_extras.m_modified;
}

DataFile* VTEditDoc::GetDataFileCopy()
{
    if (!m_pDataFile)
        return nullptr;
    return m_pBasics ? m_pBasics->AllocDataDup(m_pDataFile) : AllocDataDup(m_pDataFile);
}

void VTEditDoc::ClearDirty()
{
    m_extras.m_modified = 0;
    m_dirty = 0;
}

// CanCloseVerified wins over both block flags; only when it gives 0 can either flag keep the
// document open.
int VTEditDoc::CanClose()
{
    if (CanCloseVerified())
        return 1;
    if (m_closeBlockedB)
        return 0;
    return m_closeBlockedA ? 0 : 1;
}

// Document ticks count only while there is no window; with one, this timer leaves the schedule and
// the data entry wait alone.
void VTEditDoc::OnTimer(unsigned int)
{
    if (!GetDocWnd())
        docTimer();
}

// The bank reference falls back to the document's own file, so that it does not go on pointing at
// a file that is being given up.
void VTEditDoc::RemoveReferencesToDF(DataFile* file)
{
    if (file && file == m_pBankFile)
        m_pBankFile = m_pDataFile;
}

// ---- Buffers and pointers -------------------------------------------------------------------------

void VTEditDoc::AllocBuffers(bool fromData)
{
    // Resizes the working copies to the current data length. With fromData the unedited and
    // compare copies are read anew from the patch; without it they keep what they held, cut or
    // padded with zeros. A copy of 100 bytes under a new length of 120 keeps its 100 and gains 20
    // zeros.
    const int length = DataLength();
    const BYTE* data = PatchBytes();
    // A recall buffer is read only once saved: an unsaved one holds nothing until then.
    for (int n = 0; n < kRecallBuffers; ++n) {
        if (m_bufferSaved[n])
            m_buffers[n].assign(static_cast<size_t>(length), 0);
        else
            m_buffers.Release(n);
    }
    auto follow = [&](std::vector<BYTE>& copy) {
        std::vector<BYTE> next(static_cast<size_t>(length), 0);
        const size_t kept = std::min(next.size(), copy.size());
        if ((fromData || copy.empty()) && data && !next.empty())
            std::memcpy(next.data(), data, next.size());
        else if (kept)
            std::memcpy(next.data(), copy.data(), kept);
        copy.swap(next);
    };
    follow(m_unedited);
    follow(m_compare);
    // This points into the storage of m_unedited, which the swap above has just replaced, so it
    // must be set again after each resize. It stays null when the copy is too short to hold the
    // header.
    m_extras.m_pBackup = m_unedited.empty() || !m_pInfo || m_pInfo->m_headerSize > m_unedited.size()
                             ? nullptr
                             : m_unedited.data() + m_pInfo->m_headerSize;
}

void VTEditDoc::MakeCallback()
{
    // The unique_ptr owns the callback and VTTemplate::m_pCallback is a second, raw pointer to the
    // same object, so both must change together. A document constructed without a file gets its
    // callback later, from ResetDataPtrs.
    m_pCallback = std::make_unique<VTCallback>(nullptr, nullptr, &m_extras, m_pDataFile, m_pBasics);
    m_pCallback->SetTemplate(this);
    VTTemplate::m_pCallback = m_pCallback.get();
}

void VTEditDoc::ResetDataPtrs()
{
    // The window keeps the file's header too: a set restored by a plug-in host frees the old
    // file, and the window's next activation read its channel and ports there.
    if (m_pWindow != nullptr)
        m_pWindow->m_pSynth = m_pDataFile != nullptr ? GetSynth(m_pDataFile) : nullptr;
    // Detaching ends here: the pointers are cleared, but the copies, the undo backups and the
    // dirty flags stay as they were.
    if (!m_pDataFile) {
        m_pInfo = nullptr;
        m_extras.m_pDataFile = nullptr;
        m_extras.m_pPatch = nullptr;
        if (m_pCallback) {
            m_pCallback->SetDataFile(nullptr);
            m_pCallback->SetDataPtr(nullptr);
            m_pCallback->SetInfo(nullptr);
        }
        return;
    }
    // The header comes first, since the patch address, DataLength and the callback's info below
    // are all taken from it.
    m_pInfo = GetSynth(m_pDataFile);
    m_extras.m_pDataFile = m_pDataFile;
    m_extras.m_pPatch = m_pInfo && m_pDataFile->m_pBody ? m_pDataFile->m_pBody + m_pInfo->m_headerSize : nullptr;
    if (!m_pCallback)
        MakeCallback();
    // The binding measures the patch against its file's body: it follows another file too (a
    // set restored by a plug-in host frees the old one).
    m_pCallback->SetDataFile(m_pDataFile);
    m_pCallback->SetDataPtr(m_pDataFile->m_pBody);
    m_pCallback->SetInfo(m_pInfo);
    const size_t length = static_cast<size_t>(DataLength());
    // With an unchanged length the unedited copy is overwritten in place, which keeps
    // m_extras.m_pBackup valid and leaves the compare copy and the undo backups alone. With
    // another length both copies are read anew and the backups, made for the former size, are
    // dropped.
    if (m_unedited.size() == length) {
        if (length)
            std::memcpy(m_unedited.data(), PatchBytes(), length);
    } else {
        AllocBuffers(true);
        DeleteBackupArray();
    }
    // Macros and control defaults run inside this call and may edit the patch, so the pointers
    // must be right before it. ClearDirty follows it, so that such start-up edits do not count as
    // the user's.
    InitializeVariablesAndRefresh(2);
    ClearDirty();
}

// Exchanges the contents of two files while the files themselves stay where they are. Calling it
// again with the same file puts both bodies back.
void VTEditDoc::SwapDataFileData(DataFile* file)
{
    if (!file || !m_pDataFile)
        return;
    std::swap(file->m_pBody, m_pDataFile->m_pBody);
    std::swap(file->m_bodyLen, m_pDataFile->m_bodyLen);
    // The stated length travels with its body, or DataLength would measure the new body with the
    // old header. If this file says 300 and the other 200, they say 200 and 300 afterwards; the
    // other header fields are not exchanged. The copy in a local is needed because a packed field
    // cannot be bound to the references std::swap takes.
    if (Synth* other = GetSynth(file); other && m_pInfo) {
        const DWORD length = other->m_dataLength;
        other->m_dataLength = m_pInfo->m_dataLength;
        m_pInfo->m_dataLength = length;
    }
    ResetDataPtrs();
}

void VTEditDoc::FillSynthVariables()
{
    EdVars& v = m_extras.m_vars;
    // Set even without a header, which the remaining entries need.
    v.Set(48, m_patchNumber);
    const Synth* s = m_pInfo;
    if (!s)
        return;
    v.Set(40, s->m_driverIndex);
    v.Set(41, static_cast<int>(s->m_dataLength));
    v.Set(42, static_cast<int>(s->m_headerSize));
    // The device id is offered in two forms: entry 43 joins the halves in steps of 128, entry 46
    // in steps of 256. A high part of 1 with a low part of 5 gives 133 in entry 43 and 261 in
    // entry 46.
    v.Set(43, (s->m_deviceIdHigh * 128) | s->m_deviceId);
    // MidiInput reads this entry, not the header, when it compares the channel of notes and
    // controllers, so a macro that changes V44 changes what is accepted.
    v.Set(44, s->m_auditionChannel);
    v.Set(46, s->m_deviceIdHigh * 256 + s->m_deviceId);
    v.Set(47, s->m_channel);
}

void VTEditDoc::InitializeVariablesAndRefresh(int reason)
{
    // The macros started by NewActiveWindow can send the refresh record, which leads back here;
    // the guard makes such a nested call return at once instead of clearing the variables under
    // the running macro.
    if (m_refreshGuard)
        return;
    m_refreshGuard = 1;
    // Option flag B of the global record keeps the variables; the record comes with the loader.
    m_extras.m_vars.Clear();
    // Comes after the clearing and before the macros, so that they start with the file's values in
    // place.
    FillSynthVariables();
    NewActiveWindow(reason);
    m_controls.InvalidateAll();
    UpdatePluginHostParameterListValues();
    m_refreshGuard = 0;
    m_inSetCache = -1;
}

void VTEditDoc::NewActiveWindow(int reason)
{
    // Holds the caller's reason only while the macros and defaults below run; it is 0 again on
    // return.
    m_activationReason = reason;
    // The template's own start: its init macro and function, then the macros of the control the
    // global record names.
    if (m_templateLoaded) {
        RunActBuf();
        if (m_wndo.m_number != 0)
            if (VTControl* control = m_controls.GetControlByID(m_wndo.m_number))
                control->AllMacros();
    }
    // Variable 45 is the mark CheckNewPatch leaves on a patch whose parameters are all zero. Such
    // a patch gets the controls' default values here.
    if (m_extras.m_vars.Get(45) != 0) {
        bool any = false;
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            VTControl* control = m_controls.GetAt(i);
            if (control->m_hidden != 1 && control->SetDefault(false))
                any = true;
        }
        if (any) {
            // The unedited copy takes over the defaults, so that they become the starting state
            // and not an edit. The smaller length is used because the copy may not have been
            // resized yet.
            const size_t length = std::min(m_unedited.size(), static_cast<size_t>(DataLength()));
            if (length)
                std::memcpy(m_unedited.data(), PatchBytes(), length);
            ClearDirty();
        }
        // Cleared so that the next activation does not put the defaults over later edits.
        m_extras.m_vars[45] = 0;
    }
    m_activationReason = 0;
}

// Looks for the first parameter that is not zero and leaves the mark only when there is none. A
// file with no parameters at all is not marked.
void VTEditDoc::CheckNewPatch()
{
    if (!m_pInfo || !m_pBasics || !m_extras.m_pPatch)
        return;
    const int count = static_cast<int>(m_pInfo->m_paramCount);
    for (int i = 0; i < count; ++i)
        if (m_pBasics->GetByte(m_pInfo, m_extras.m_pPatch, i) != 0)
            return;
    if (count > 0)
        m_extras.m_vars[45] = 1;
}

void VTEditDoc::SetFileSize(int size)
{
    // A size equal to the current one returns early, which spares the copies, the macros and the
    // redraw.
    if (!m_pInfo || !m_pDataFile || size < 0 || static_cast<DWORD>(size) == m_pInfo->m_dataLength)
        return;
    m_pInfo->m_dataLength = static_cast<DWORD>(size);
    if (m_pBasics)
        m_pBasics->AddDataFileComponents(m_pDataFile, 0, nullptr);
    // Resizing the copies first means that ResetDataPtrs then finds equal lengths: the compare
    // copy keeps its old bytes and the undo backups are not dropped. ResetDataPtrs is still needed
    // to take up the body's current address.
    AllocBuffers(false);
    ResetDataPtrs();
}

bool VTEditDoc::inGroup()
{
    // Three states: -1 not known yet, 0 no, 1 yes. The parent's type is looked up only in the
    // first.
    if (m_inSetCache < 0)
        m_inSetCache = GetParentDoc() && GetParentDoc()->GetDocType() == kDocTypeSet ? 1 : 0;
    return m_inSetCache == 1;
}

// ---- Backups and recall buffers -------------------------------------------------------------------

void VTEditDoc::CreateBackup()
{
    // The backup takes the label set before this call, and the label then returns to its default.
    // SetUndoLabel therefore has to come before the CreateBackup it is meant for. Without a data
    // file the entry holds a null file.
    m_backups.push_back(
        std::make_unique<BackupData>(m_pDataFile ? GetDataFileCopy() : nullptr, m_undoLabel));
    m_undoLabel = "Original Patch";
}

void VTEditDoc::DeleteBackupArray() { m_backups.clear(); }

void VTEditDoc::SetUndoLabel(const char* label)
{
    // strncpy writes no terminator when the text fills its limit; the extra zeroed byte supplies
    // it. A label of 300 characters keeps its first 254, and null gives an empty label.
    char cut[kUndoLabelSize + 1] = {};
    if (label)
        std::strncpy(cut, label, kUndoLabelSize);
    m_undoLabel = cut;
}

void VTEditDoc::BufferSave(int n)
{
    // An index out of range or a file without a body leaves the buffer and its saved mark
    // untouched.
    if (n < 0 || n >= kRecallBuffers || !PatchBytes())
        return;
    std::vector<BYTE>& buffer = m_buffers[n];
    buffer.assign(PatchBytes(), PatchBytes() + DataLength());
    m_bufferSaved[n] = true;
}

void VTEditDoc::BufferLoad(int n) { Recall(n, false); }

void VTEditDoc::BufferSwap(int n) { Recall(n, true); }

void VTEditDoc::Recall(int n, bool swap)
{
    if (!BufferSaved(n) || !PatchBytes())
        return;
    // Records the state before the recall under the label set earlier; the label made below goes
    // to the second backup at the end.
    CreateBackup();
    char label[64];
    // Buffers are numbered from 0 in the code and from 1 for the user, so index 0 reads "Recall
    // Buffer 1".
    std::snprintf(label, sizeof label, swap ? "Swap with Buffer %d" : "Recall Buffer %d", n + 1);
    SetUndoLabel(label);
    // The buffer may have been saved at another length. Only the common part is moved; patch bytes
    // beyond it keep their values.
    const size_t length = std::min(m_buffers[n].size(), static_cast<size_t>(DataLength()));
    // A swap leaves the former patch in the buffer, so a second swap brings it back; a plain
    // recall leaves the buffer as it was.
    if (swap)
        std::swap_ranges(PatchBytes(), PatchBytes() + length, m_buffers[n].begin());
    else
        std::memcpy(PatchBytes(), m_buffers[n].data(), length);
    NewActiveWindow(5);
    m_controls.InvalidateAll();
    // The dump is sent at once here and does not go through the schedule.
    if (!m_transmitSuppressed && m_pBasics)
        m_pBasics->MidiIODataFile(GetDocWnd(), 0, m_pDataFile, 1, nullptr);
    Dirty();
    // A second backup, so that the state after the recall can be returned to.
    CreateBackup();
}

// ---- Layers and controls --------------------------------------------------------------------------

int VTEditDoc::GetLayerState(int layer) const
{
    if (layer < 0 || layer >= kLayerStates)
        return 0;
    // An empty list means that no layer was ever switched, and then all count as shown.
    // LayerShowHide creates the list at the first real change.
    return m_layers.empty() || m_layers[static_cast<size_t>(layer)] ? 1 : 0;
}

int VTEditDoc::GetMasterLayerStateForLayer(int layer) const
{
    // Each master covers 32 consecutive layers, so layer 70 belongs to master 2 (layers 64 to 95).
    // Numbers out of range count as hidden.
    if (layer < 0 || layer / 32 >= kMasterLayers)
        return 0;
    return m_masterLayers.empty() || m_masterLayers[static_cast<size_t>(layer / 32)] ? 1 : 0;
}

void VTEditDoc::LayerShowHide(int show, int layer)
{
    // A request for the state the layer already has ends here, without touching the controls or
    // the window's lists.
    if (layer < 0 || layer >= kLayerStates || GetLayerState(layer) == (show != 0 ? 1 : 0))
        return;
    // The list starts with all layers shown, which is what its being empty meant, so that only the
    // requested layer changes.
    if (m_layers.empty())
        m_layers.assign(kLayerStates, true);
    m_layers[static_cast<size_t>(layer)] = show != 0;
    // A layer of a hidden master keeps its bit for when the master is shown.
    if (GetMasterLayerStateForLayer(layer))
        ShowHideLayer(layer, show != 0);
    if (m_pWindow)
        m_pWindow->UpdateFgBgControlLists();
}

void VTEditDoc::MasterLayerShowHide(int show, int master)
{
    // The state is asked through the master's first layer, 64 for master 2, since the query takes
    // a layer number.
    if (master < 0 || master >= kMasterLayers ||
        GetMasterLayerStateForLayer(master * 32) == (show != 0 ? 1 : 0))
        return;
    if (m_masterLayers.empty())
        m_masterLayers.assign(kMasterLayers, true);
    m_masterLayers[static_cast<size_t>(master)] = show != 0;
    if (show) {
        ShowMasterLayerBackgroundFirst(master);
    } else {
        // Hiding acts on the controls and leaves the bits in m_layers alone, so each layer's own
        // state is still known when the master is shown again.
        for (int i = 0; i < m_controls.GetSize(); ++i)
            if (VTControl* control = m_controls.GetAt(i); control && control->m_layer / 32 == master)
                control->ShowWindow(0);
        if (m_pWindow)
            m_pWindow->PaintTheEntireBmp();
    }
    if (m_pWindow)
        m_pWindow->UpdateFgBgControlLists();
}

void VTEditDoc::GadgetShowHideBlock(int show, int first, int count)
{
    // The block runs from first to first + count - 1: first 10 with count 3 covers ids 10, 11 and
    // 12. A count of 0 matches nothing.
    auto inBlock = [&](int id) { return id >= first && id < first + count; };
    ShowHideWhere(show, [&](const VTControl* control) {
        return inBlock(control->m_id) || (control->m_oldId != 0 && inBlock(control->m_oldId));
    });
}

void VTEditDoc::GadgetShowHide(int show, int id)
{
    ShowHideWhere(show, [id](const VTControl* control) { return MatchesId(control, id); });
}

void VTEditDoc::ShowHideWhere(int show, const std::function<bool(const VTControl*)>& matches)
{
    for (int i = 0; i < m_controls.GetSize(); ++i) {
        VTControl* control = m_controls.GetAt(i);
        if (!matches(control))
            continue;
        // A control of a hidden master layer only keeps the state for when it is shown.
        if (GetMasterLayerStateForLayer(control->m_layer))
            control->ShowWindow(show);
        else
            control->SetHide(show ? 2 : 1);
    }
}

// ---- Patch operations -----------------------------------------------------------------------------

int VTEditDoc::MemCpyMacro(int* block, int quiet)
{
    // Copies a run of parameters within this patch. The block holds the source type in [0] and
    // start in [1], the target type in [3] and start in [4], and the count in [6]. Returns 1 when
    // the copy was made and 0 when it was refused.
    if (!block || !m_pInfo || !m_pBasics || !m_extras.m_pPatch)
        return 0;
    const int type = m_pInfo->m_instrumentId;
    // A type of 0 stands for this document's own; it is filled in within the caller's block, so
    // the caller sees the change.
    if (block[0] == 0)
        block[0] = type;
    if (block[3] == 0)
        block[3] = type;
    if (block[0] == type && block[3] == type) {
        // Held in 64 bits so that the sums in the range check cannot overflow: a start of
        // 2147483647 with a count of 1 is refused rather than wrapping to a negative number.
        const long long size = m_pInfo->m_paramCount;
        const long long from = block[1], to = block[4], count = block[6];
        if (from < 0 || to < 0 || count <= 0 || from + count > size || to + count > size)
            return 0;
        // The run is read completely before anything is written, so overlapping ranges copy
        // correctly. With parameters 5, 6, 7, 8, copying three from 0 to 1 gives 5, 5, 6, 7.
        std::vector<int> bytes(static_cast<size_t>(count));
        for (long long i = 0; i < count; ++i)
            bytes[static_cast<size_t>(i)] =
                m_pBasics->GetByte(m_pInfo, m_extras.m_pPatch, static_cast<int>(from + i));
        for (long long i = 0; i < count; ++i)
            m_pBasics->SetByte(m_pInfo, m_extras.m_pPatch, static_cast<int>(to + i),
                               bytes[static_cast<size_t>(i)]);
        if (!quiet) {
            // The record may live on the stack because SendMessage handles it before returning.
            Message record = {};
            record.m_code = kRecRefresh;
            SendMessage(kFirstMessage, 0, reinterpret_cast<LPARAM>(&record));
        }
        return 1;
    }
    return 0;
}

void VTEditDoc::ProcessNRPN()
{
    // The four slots hold controllers 99, 98, 6 and 38 in that order. 255 marks a slot as empty,
    // which no data byte can be, since those end at 127. Without a number or a coarse value there
    // is nothing to apply.
    if ((m_nrpn[0] == 255 && m_nrpn[1] == 255) || m_nrpn[2] == 255)
        return;
    VTControl* control = GetNRPNControl();
    VTCommon* binding = control ? control->GetCommon(0) : nullptr;
    const bool otherPort = m_pInfo && m_lastInputPort != m_pInfo->m_portIn;
    if (!binding) {
        // No control answers to this number: the fine value and the wait are dropped, so the timer
        // does not come back for them.
        m_nrpn[3] = 255;
        m_dataEntryDeadline = 0;
        m_dataEntryPending = false;
        return;
    }
    const int msb = m_nrpn[2];
    const int offset = binding->m_inputOffset;
    // In 64 bits: a block's range may span every int, which a 14-bit entry scales.
    const auto toInt = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
    };
    int low = 0, high = 0;
    control->GetMinMaxRaw(low, high);
    if (m_nrpn[3] != 255) {
        int data = msb * 128 + m_nrpn[3];
        int value;
        // In this mode the 14-bit number is the value itself, not a position in the range. From
        // 8192 up it is read as negative, 16383 as -1, except for manufacturer id 4, where it
        // stays positive.
        if (binding->m_inputMode) {
            if (data >= 8192 && !(m_pInfo && m_pInfo->m_manufacturerId == 4))
                data -= 16384;
            // The ends are handled apart from the scaling: 0/0 gives exactly m_min and 127/127
            // exactly m_max, each plus the offset. Between them the entry is scaled; with a range
            // of 0 to 127 and no offset, 64/0 is 8192, and 8192 * 128 / 16129 gives 65.
            value = data + offset;
        } else if (msb == 0 && m_nrpn[3] == 0) {
            value = toInt(int64_t{binding->m_min} + offset);
        } else if (msb == 127 && m_nrpn[3] == 127) {
            value = toInt(int64_t{binding->m_max} + offset);
        } else {
            value = toInt(int64_t{data} * (int64_t{high} - low + 1) / 16129 + low + offset);
        }
        control->CC_NRPNSetVal(binding, value, otherPort);
        // Only the fine value is used up. The coarse one stays, so another controller 38 alone can
        // refine the same setting.
        m_nrpn[3] = 255;
        m_dataEntryPending = false;
    } else if (m_dataEntryPending && m_dataEntryDeadline) {
        // Only the coarse value came: the wait ran out, or a new number is starting. A range of 0
        // to 127 maps 64 to 64; a range of -64 to 63 divides by 128, so 64 gives 63 steps above
        // -64, which is -1.
        int value;
        if (binding->m_inputMode)
            value = msb + offset;
        else if (msb == 0)
            value = toInt(int64_t{binding->m_min} + offset);
        else if (msb == 127)
            value = toInt(int64_t{binding->m_max} + offset);
        else
            value = toInt(int64_t{msb} * (int64_t{high} - low) / (low < 0 ? 128 : 127) + low +
                          offset);
        control->CC_NRPNSetVal(binding, value, otherPort);
        m_dataEntryPending = false;
    }
    // 0 means that no wait is running; docTimer tests for it.
    m_dataEntryDeadline = 0;
}

void VTEditDoc::ProcessNRPNUpDown(bool up)
{
    // Both halves of the number must be known. The step starts from the control's present raw
    // value, so 40 becomes 41 on controller 96 and 39 on controller 97.
    if (m_nrpn[0] == 255 || m_nrpn[1] == 255)
        return;
    if (VTControl* control = GetNRPNControl())
        control->CC_NRPNSetVal(control->GetCommon(0), control->GetDataRaw() + (up ? 1 : -1),
                               m_pInfo && m_lastInputPort != m_pInfo->m_portIn);
}

// ---- Dispatcher -----------------------------------------------------------------------------------

void VTEditDoc::MessageQueue(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only stores the message. It runs when the outermost SendMessage ends, or before the message
    // of the next outermost one.
    m_queue.push_back({message, wParam, lParam});
}

void VTEditDoc::ProcessMessageQueue()
{
    while (!m_queue.empty()) {
        // Taken as a copy and erased before it is sent, because its handler can queue more
        // messages and so move the storage.
        const QueuedMessage next = m_queue.front();
        m_queue.erase(m_queue.begin());
        SendMessage(static_cast<int>(next.message), next.wParam, next.lParam);
    }
}

LRESULT VTEditDoc::SendMessage(int message, WPARAM wParam, LPARAM lParam)
{
    // Lowers the count however the handler ends, and runs what was queued meanwhile once the
    // outermost call is done.
    struct myEntryCounter {
        VTEditDoc& doc;
        ~myEntryCounter()
        {
            if (--doc.m_entryCount == 0)
                doc.ProcessMessageQueue();
        }
    };
    // Only the outermost call takes in the deferred messages, in front of those already queued,
    // and runs them all before its own. A nested call goes straight to Dispatch.
    const bool outermost = m_entryCount++ == 0;
    myEntryCounter counter{*this};
    if (outermost) {
        m_queue.insert(m_queue.begin(), m_deferred.begin(), m_deferred.end());
        m_deferred.clear();
        ProcessMessageQueue();
    }
    // The result is computed before the counter's destructor runs, so messages queued meanwhile
    // cannot change what the caller receives.
    return Dispatch(message, wParam, lParam);
}

LRESULT VTEditDoc::ToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a window the answer is 0, the same as for a message that nobody handles.
    CWnd* window = GetDocWnd();
    return window ? window->SendMessage(message, wParam, lParam) : 0;
}

LRESULT VTEditDoc::Dispatch(int message, WPARAM wParam, LPARAM lParam)
{
    // Numbers from 32768 to 33281 are handled below. Smaller ones give 0 and larger ones go to the
    // window: 1024 ends here, 33300 is passed on.
    if (message == kMsgIgnored || message < kFirstMessage)
        return 0;
    if (message > kLastMessage)
        return ToWindow(static_cast<UINT>(message), wParam, lParam);
    switch (message) {
    case kFirstMessage:
        return RecordMessage(wParam, lParam);
    case kMsgMidiFirst:
    case kMsgMidiFirst + 1:
    case kMsgMidiFirst + 2:
    case kMsgMidiLast:
    case kMsgMidiSysEx:
        return MidiInput(lParam);
    case kMsgAddAutomation:
        AddAutomationCmd(static_cast<int>(wParam & 0xFFFF), static_cast<int>(lParam));
        return 0;
    case kMsgSetDirty:
        if (m_pCallback)
            m_pCallback->SetDirty(wParam != 0);
        return 0;
    case kMsgInPort:
    case kMsgOutPort:
        return SetPort(message == kMsgOutPort, static_cast<int64_t>(lParam));
    case kMsgControlValue: {
        VTControl* control = m_controls.GetControlByID(static_cast<int>(wParam));
        VTCommon* binding = control ? control->GetCommon(0) : nullptr;
        return binding && m_pCallback ? m_pCallback->GetData(binding) : 0;
    }
    case kMsgOpenUrl:
        return OpenStringListUrl(static_cast<int>(wParam), static_cast<int>(lParam));
    case kMsgRunMacro:
        return RunMacroBlock(reinterpret_cast<int*>(lParam));
    case kMsgPrivateDirty:
        if (m_pCallback)
            m_pCallback->SetPrivateDirty(static_cast<int>(wParam));
        return 0;
    case kMsgSetDataOnly:
        SetDataOnly(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case kMsgPortFilter:
        m_portFilter = static_cast<int>(wParam);
        return 0;
    case kMsgRemoveControls:
        // Selector set: every control of that layer; else every control with that id.
        if (m_controls.DeleteWhere([&](const VTControl* control) {
                return lParam ? control->m_layer == static_cast<int64_t>(wParam)
                              : control->m_id == static_cast<int64_t>(wParam);
            }) > 0) {
            // The template's lookups by id and by layer must not keep the removed controls.
            BuildControlsByID();
            BuildLayerLists();
            if (m_pCallback)
                m_pCallback->SetCurrentGadget(nullptr);
            m_controls.InvalidateVisible(true);
        }
        return 0;
    case kMsgBuffer:
        return BufferOperation(static_cast<int>(wParam), static_cast<int>(lParam));
    case kMsgControlRange:
        return ControlRange(static_cast<int>(wParam), static_cast<int>(lParam));
    case kMsgGetVar:
        // WPARAM is unsigned, so a negative index arrives as a huge number and this one comparison
        // refuses it too.
        return wParam < static_cast<WPARAM>(kEdVarEntries) ? m_extras.m_vars.Get(static_cast<int>(wParam)) : 0;
    case kMsgLoading:
        // A count rather than a flag, so that loads can nest: after two starts and one end
        // MidiInput still drops its input. Surplus ends stop at 0.
        m_loadingCount = wParam ? m_loadingCount + 1 : std::max(0, m_loadingCount - 1);
        return 0;
    case kMsgRunMacroWXYZ:
        return RunMacroWXYZ(static_cast<int>(wParam & 0xFF), reinterpret_cast<int*>(lParam));
    case kMsgMoveLayer:
    case kMsgPlaceLayer:
        MoveLayer(static_cast<int64_t>(wParam), static_cast<DWORD>(lParam),
                  message == kMsgPlaceLayer);
        return 0;
    case kMsgBankType: {
        const Synth* bank = GetSynth(m_pBankFile);
        return bank ? bank->m_instrumentId : -1;
    }
    case kMsgRealTime:
        m_realTimePass = wParam != 0;
        // An lParam of 255 chooses the document's own input port as it is at this moment; a later
        // port change does not move it.
        m_realTimePort = lParam == 255 && m_pInfo ? m_pInfo->m_portIn : static_cast<int>(lParam);
        return 0;
    default: {
        LRESULT result = 0;
        // The groups are asked in this order and the first to return true ends the search; only
        // then is result the answer. A message that none of them takes goes to the window.
        if (ControlMessage(message, wParam, lParam, result) ||
            DataMessage(message, wParam, lParam, result) ||
            SetAndHostMessage(message, wParam, lParam, result) ||
            TemplateMessage(message, wParam, lParam, result) ||
            GeneratorMessage(message, wParam, lParam, result))
            return result;
        return ToWindow(static_cast<UINT>(message), wParam, lParam);
    }
    }
}

void VTEditDoc::Monitor(const char* text)
{
    if (m_pBasics)
        m_pBasics->MonitorMsg(text);
}

int VTEditDoc::OpenPorts(bool output)
{
    return portCount ? portCount(output) : output ? OUTNUMPORTS(nullptr) : INNUMPORTS(nullptr);
}

bool VTEditDoc::OutPortOpen() { return m_pInfo != nullptr && m_pInfo->m_portOut < OpenPorts(true); }

// The port is taken in 64 bits so that a large number is refused whole, not cut down to a small
// one that happens to be open. With two open ports, 0 and 1 are accepted. Returns 1 when set, 0
// when refused.
LRESULT VTEditDoc::SetPort(bool output, int64_t port)
{
    // A number outside the open ports would reach another device, or none: it is refused.
    const int count = OpenPorts(output);
    if (!m_pInfo || port < 0 || port >= count) {
        char line[96];
        std::snprintf(line, sizeof line, "No MIDI %s port %lld: %d open", output ? "out" : "in",
                      static_cast<long long>(port), count);
        Monitor(line);
        return 0;
    }
    (output ? m_pInfo->m_portOut : m_pInfo->m_portIn) = static_cast<BYTE>(port);
    return 1;
}

LRESULT VTEditDoc::OpenStringListUrl(int list, int key)
{
    if (key < 0)
        return 0;
    char url[256];
    m_multiStringList.GetEntry(list, key, url, "");
    if (!*url)
        return 0;
    // Only web addresses: an INI string never reaches the system opener as a file or program.
    if (!MacroUrlAllowed(url)) {
        Monitor("Only http and https addresses can be opened");
        return 0;
    }
    // The opener that replaces the system one comes after the address check, so it sees only
    // addresses that passed.
    if (urlOpener)
        return urlOpener(url) ? 1 : 0;
    return OpenWebAddressTold(m_pWindow, url, nullptr) ? 1 : 0;
}

bool VTEditDoc::VarIndexAllowed(int index)
{
    if (index >= 0 && index < kEdVarEntries)
        return true;
    char line[64];
    std::snprintf(line, sizeof line, "No macro variable V%d", index);
    Monitor(line);
    return false;
}

LRESULT VTEditDoc::RunMacroBlock(const int* values)
{
    if (!values || !m_pCallback)
        return 0;
    // The block holds the macro in [1], two pairs of variable and value in [2], [3] and [4], [5],
    // and the variable to return in [6]. A variable number of 0 in a pair means no assignment,
    // whereas 0 in [6] does read V0. The indexes are checked before the first assignment, so a
    // refused block changes no variable.
    const int macro = values[1];
    if (macro > 255 || macro < 0) {
        Monitor("Execute of a macro beyond 255 requested.\nOperation cancelled!");
        return 0;
    }
    // The variable numbers come from macros and libraries: each is checked before use.
    if ((values[2] && !VarIndexAllowed(values[2])) || (values[4] && !VarIndexAllowed(values[4])) ||
        !VarIndexAllowed(values[6]))
        return 0;
    if (values[2])
        m_extras.m_vars[values[2]] = values[3];
    if (values[4])
        m_extras.m_vars[values[4]] = values[5];
    // The call ends at its "]"; the end byte bounds the program for the run's length check.
    unsigned char program[] = {0x22, 0, 0, 0, static_cast<unsigned char>(macro), 7, 0xFF};
    m_pCallback->MidiMacroA(program, 0);
    return m_extras.m_vars[values[6]];
}

LRESULT VTEditDoc::RunMacroWXYZ(int macro, int* values)
{
    unsigned char program[] = {0x22, 0, 0, 0, static_cast<unsigned char>(macro), 0x14, 0x01, 0x07, 0xFF};
    // The four arguments come from values[1] to values[4]. They are copied out before the block is
    // freed, and a null block stands for four zeros.
    int wxyz[4] = {};
    if (values)
        std::copy(values + 1, values + 5, wxyz);
    // The sender made the block with new int[5] and leaves it to this handler.
    delete[] values;
    return m_pCallback ? m_pCallback->MidiMacroWXYZ(program, wxyz[0], wxyz[1], wxyz[2], wxyz[3])
                       : 0;
}

LRESULT VTEditDoc::BufferOperation(int n, int operation)
{
    switch (operation) {
    case 0:
        BufferLoad(n);
        return 0;
    case 1:
        BufferSave(n);
        return 0;
    case 2:
        BufferSwap(n);
        return 0;
    case 3:
        return BufferSaved(n) ? 1 : 0;
    // Copies the saved bytes without the rest of a recall: no undo backup, no macros, no redraw,
    // no dump and no dirty mark.
    case 4:
        if (BufferSaved(n) && PatchBytes())
            std::memcpy(PatchBytes(), m_buffers[n].data(),
                        std::min(m_buffers[n].size(), static_cast<size_t>(DataLength())));
        return 0;
    default:
        return 0;
    }
}

LRESULT VTEditDoc::ControlRange(int id, int selector)
{
    // Selector 0 asks for the minimum, 1 for the maximum and 2 for the present value. An unknown
    // id, a control without a binding or another selector gives -1.
    VTControl* control = m_controls.GetControlByID(id);
    VTCommon* binding = control ? control->GetCommon(0) : nullptr;
    if (!binding)
        return -1;
    switch (selector) {
    case 0:
        return binding->m_min;
    case 1:
        return binding->m_max;
    case 2:
        return control->GetData();
    default:
        return -1;
    }
}

void VTEditDoc::MoveLayer(int64_t layer, DWORD offset, bool toPosition)
{
    if (layer < 0 || layer >= eddoc::kListedLayers) {
        char line[80];
        std::snprintf(line, sizeof line, "Internal Error! Only layers below %d can be moved",
                      eddoc::kListedLayers);
        Monitor(line);
        return;
    }
    // For a relative move both halves are signed 16-bit distances: 0x0005FFFE moves 2 to the left
    // and 5 down.
    int dx = static_cast<short>(offset & 0xFFFF);
    int dy = static_cast<short>(offset >> 16);
    // For an absolute move the halves are the unsigned target of the layer's top left corner,
    // which is the smallest left and top among its controls. A layer starting at 40 with target
    // 100 moves by 60.
    if (toPosition) {
        int left = INT32_MAX, top = INT32_MAX;
        for (int i = 0; i < m_controls.GetSize(); ++i) {
            const VTControl* control = m_controls.GetAt(i);
            if (control->m_layer == layer) {
                left = std::min(left, static_cast<int>(control->m_left));
                top = std::min(top, static_cast<int>(control->m_top));
            }
        }
        // Nothing lowered the starting value, so the layer has no controls and there is nothing to
        // measure or move.
        if (left == INT32_MAX)
            return;
        dx = static_cast<int>(offset & 0xFFFF) - left;
        dy = static_cast<int>(offset >> 16) - top;
    }
    for (int i = 0; i < m_controls.GetSize(); ++i) {
        VTControl* control = m_controls.GetAt(i);
        if (control->m_layer != layer)
            continue;
        // Invalidated before and after the move, so that both the place it leaves and the place it
        // reaches are drawn again.
        control->Invalidate(false);
        // Each control stops at 0 by itself, so a move past the edge changes the distances: with
        // -30, controls at 10 and 50 land at 0 and 20.
        control->m_left = static_cast<short>(std::max(0, control->m_left + dx));
        control->m_top = static_cast<short>(std::max(0, control->m_top + dy));
        control->Invalidate(false);
    }
    m_layoutChanged = 1;
}

LRESULT VTEditDoc::RecordMessage(WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<Message*>(lParam);
    if (!record)
        return 0;
    const intptr_t a1 = EditDocArg(record, 0), a2 = EditDocArg(record, 1), a3 = EditDocArg(record, 2);
    switch (record->m_code) {
    case kRecDocument:
        // Converted to VTDoc* first, because the slot does not keep the type and a base may lie at
        // another address than this.
        record->m_args[1] = static_cast<VTDoc*>(this);
        return kDocTypeEditor;
    case kRecSavedFile:
        // Either target may be null to skip it; one that is given must have room for 256
        // characters, terminator included.
        if (a1)
            std::snprintf(reinterpret_cast<char*>(a1), 256, "%s", m_extras.m_folder.c_str());
        if (a2)
            std::snprintf(reinterpret_cast<char*>(a2), 256, "%s", m_extras.m_name.c_str());
        return 0;
    case kRecHide:
        GadgetShowHide(0, static_cast<int>(a1));
        return 0;
    case kRecShow:
        GadgetShowHide(1, static_cast<int>(a1));
        return 0;
    case kRecNothing:
        return 0;
    case kRecShowBlock:
        GadgetShowHideBlock(a3 != 0, static_cast<int>(a1), static_cast<int>(a2));
        return 0;
    case kRecLayerShow:
        LayerShowHide(1, static_cast<int>(a1));
        return 0;
    case kRecLayerHide:
        LayerShowHide(0, static_cast<int>(a1));
        return 0;
    case kRecDeviceId:
        if (m_pInfo) {
            // The third argument carries both halves, in the form of variable 46: 0x0105 sets the
            // low part to 5 and the high part to 1.
            m_pInfo->m_deviceId = static_cast<BYTE>(a3 & 0xFF);
            m_pInfo->m_deviceIdHigh = static_cast<BYTE>((a3 >> 8) & 0xFF);
        }
        return 0;
    case kRecMasterShow:
        MasterLayerShowHide(1, static_cast<int>(a1));
        return 0;
    case kRecMasterHide:
        MasterLayerShowHide(0, static_cast<int>(a1));
        return 0;
    case kRecControlValue: {
        VTControl* control = m_controls.GetControlByID(static_cast<int>(a1));
        return control ? control->GetData() : 0;
    }
    case kRecRefresh:
        InitializeVariablesAndRefresh(0);
        return 0;
    default: {
        LRESULT result = 0;
        if (MoreRecordCodes(record, wParam, lParam, result))
            return result;
        return ToWindow(kFirstMessage, wParam, lParam);
    }
    }
}

LRESULT VTEditDoc::MidiInput(LPARAM lParam)
{
    const auto* input = reinterpret_cast<const MidiInRecord*>(lParam);
    if (!input)
        return 0;
    // Noted before the filters. ProcessNRPN compares it with the document's own port and tells the
    // control when the two differ.
    m_lastInputPort = static_cast<BYTE>(input->port);
    if (m_portFilter && m_pInfo && input->port != m_pInfo->m_portIn)
        return 0;
    if (m_loadingCount != 0)
        return 0;
    const int port = static_cast<int>(input->port);
    if (input->kind == kMidiInSysEx) {
        if (!input->data)
            return 0;
        // The data begins with its length as a 32-bit number in the machine's byte order, and the
        // message follows it. memcpy reads it without asking for alignment. Disabled controls
        // receive SysEx as well.
        uint32_t length = 0;
        std::memcpy(&length, input->data, sizeof length);
        for (int i = 0; i < m_controls.GetSize(); ++i)
            m_controls.GetAt(i)->SysXFlow(input->data + sizeof length, length, port);
        return 0;
    }
    if (input->kind != kMidiInShort)
        return 0;
    const auto message = static_cast<DWORD>(input->message);
    // The status is the lowest byte and the data bytes lie above it: 0x403C90 is a note on for key
    // 60 with velocity 64.
    const int status = message & 0xFF;
    // Timing clock (0xF8) and active sensing (0xFE) arrive in a steady stream, so they are dropped
    // unless they were asked for on exactly this port.
    if ((status == 0xF8 || status == 0xFE) && !(m_realTimePass && m_realTimePort == port))
        return 0;
    for (int i = 0; i < m_controls.GetSize(); ++i)
        if (!m_controls.GetAt(i)->m_disabled)
            m_controls.GetAt(i)->MIDIFlow(message, port);
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    if ((kind == 0x90 || kind == 0x80) && channel == m_extras.m_vars[44]) {
        // A note on with velocity 0 means note off in MIDI, so it sets no value, and neither does
        // a real note off.
        if (kind == 0x90 && data2 > 0)
            for (int i = 0; i < m_controls.GetSize(); ++i)
                m_controls.GetAt(i)->NoteSetsVal(data1, data2);
    } else if (kind == 0xB0) {
        // The channel test guards learning and parameter numbers only; the controls get every
        // controller message through CCVal, whatever its channel.
        if (channel == m_extras.m_vars[44] || m_ccOmni)
            ControlChange(message);
        for (int i = 0; i < m_controls.GetSize(); ++i)
            if (!m_controls.GetAt(i)->m_disabled)
                m_controls.GetAt(i)->CCVal(message);
    }
    return 0;
}

void VTEditDoc::ControlChange(DWORD message)
{
    const int controller = (message >> 8) & 0x7F;
    const BYTE value = static_cast<BYTE>((message >> 16) & 0x7F);
    // m_learning keeps a controller that arrives while the window is still learning from starting
    // a second round. Learning does not use the message up: it goes on to the switch below.
    if (m_learnMode != 0 && !m_learning && m_pWindow && m_pCallback) {
        VTControl* current = m_pCallback->GetCurrentGadget();
        if (current && current->GetNumCommon() > 0) {
            const BYTE bytes[3] = {static_cast<BYTE>(message & 0xFF), static_cast<BYTE>(controller), value};
            m_learning = true;
            if (m_learnMode == 1)
                m_pWindow->LearnCC(current, current->GetCommon(-1), bytes);
            else if (m_learnMode == 2)
                m_pWindow->LearnNRPN(current, current->GetCommon(-1), bytes);
            m_learning = false;
        }
    }
    switch (controller) {
    case 6:
        // The coarse value is not applied yet, since controller 38 may follow with the fine part.
        // The window's timers are woken so that the wait can run out.
        m_nrpn[2] = value;
        m_dataEntryDeadline = Now() + kDataEntryWait;
        m_dataEntryPending = true;
        WakeWindowTimers();
        break;
    case 38:
        // With m_noCC38 set the fine part is ignored, and the coarse value is applied when its
        // wait ends.
        if (!m_noCC38) {
            m_nrpn[3] = value;
            ProcessNRPN();
        }
        break;
    case 96:
        ProcessNRPNUpDown(true);
        break;
    case 97:
        ProcessNRPNUpDown(false);
        break;
    case 98:
        m_nrpnChannel = static_cast<BYTE>(message & 0x0F);
        m_nrpn[1] = value;
        break;
    case 99:
        // Applies a value that still waits, while the old number is in place; after the next lines
        // it would reach another control.
        ProcessNRPN();
        m_nrpnChannel = static_cast<BYTE>(message & 0x0F);
        m_nrpn[0] = value;
        // The low half is emptied so that the new high half is not paired with the low half of the
        // previous number.
        m_nrpn[1] = 255;
        break;
    default:
        // Another controller ends the sequence: number and values are forgotten, a waiting one
        // included, so a later data entry cannot reach the old control.
        std::fill(std::begin(m_nrpn), std::end(m_nrpn), BYTE{255});
        break;
    }
}

// ---- Transmit scheduling --------------------------------------------------------------------------

void VTEditDoc::ScheduleTransmit()
{
    if (const DFXtra* extra = GetXtra(m_pDataFile); extra && extra->m_notDefined)
        return;
    const DWORD size = m_pInfo ? m_pInfo->m_dataLength : 0;
    {
        std::lock_guard<std::mutex> hold(m_scheduleLock);
        // One waiting dump is enough: it sends the bytes as they are when it falls due, so edits
        // made until then are included.
        for (const PendingTransmit& entry : m_schedule)
            if (entry.flags == 0)
                return;
        // Leaves the last dump time to finish before the next. With 3000 bytes and a last time of
        // 10000 the earliest is 10000 + 1000 + 500 = 11500; asked for at 20000, the dump is due at
        // once.
        m_lastTransmit = std::max(Now(), m_lastTransmit + size / 3 + kTransmitGap);
        m_schedule.push_back({0, m_lastTransmit});
    }
    // After the entry is in: a tick that found none and stopped is followed by this wake.
    WakeWindowTimers();
}

void VTEditDoc::docTimer()
{
    const DWORD now = Now();
    // Due entries are taken out under the lock and sent after it is released, so a slow dump does
    // not hold up ScheduleTransmit, and a call back into it during the send does not block on its
    // own lock.
    std::vector<PendingTransmit> due;
    {
        std::lock_guard<std::mutex> hold(m_scheduleLock);
        // Walks backwards, so erasing an entry does not shift those still to be looked at.
        for (size_t k = m_schedule.size(); k-- > 0;) {
            // Wrap-safe: the due time has come when it is not ahead of now.
            if (static_cast<int32_t>(now - m_schedule[k].due) >= 0) {
                due.push_back(m_schedule[k]);
                m_schedule.erase(m_schedule.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    for (const PendingTransmit& entry : due)
        if (entry.flags == 0 && m_pBasics && m_pDataFile)
            m_pBasics->MidiIODataFile(GetDocWnd(), 0, m_pDataFile, 1, nullptr);
    // The difference is signed here too: a deadline of 0xFFFFFFF0 seen at 0x00000010 gives 32, so
    // it has passed although the count wrapped.
    if (m_dataEntryPending && m_dataEntryDeadline &&
        static_cast<int32_t>(now - m_dataEntryDeadline) >= 0)
        ProcessNRPN();
}

int VTEditDoc::PendingTransmits()
{
    std::lock_guard<std::mutex> hold(m_scheduleLock);
    return static_cast<int>(m_schedule.size());
}

// ---- Automation ring ------------------------------------------------------------------------------

namespace {

// A pair in its slot: the value, the command and the low 24 bits of the pair's number plus one,
// which tell the pair from those a ring earlier or later in the same slot.
constexpr uint64_t kPairTagMask = 0xFFFFFF;

// Pair 0 gets tag 1, so a slot that still holds zero is not taken for the first pair.
uint64_t PairTag(uint64_t number) { return (number + 1) & kPairTagMask; }

// The value fills the upper 32 bits, the command the next 8 and the tag the lowest 24, so a single
// atomic store publishes all three together. Pair 0 with command 5 and value -1 is
// 0xFFFFFFFF05000001. Only the low byte of the command is kept.
uint64_t PackPair(uint64_t number, int command, int value)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(value)) << 32 |
           static_cast<uint64_t>(static_cast<BYTE>(command)) << 24 | PairTag(number);
}

// Holds the automation ring's writer flag for a scope.
class WriterHold {
public:
    explicit WriterHold(std::atomic<bool>& flag) : m_flag(flag)
    {
        // Acquire makes the previous holder's writes visible. While the flag is taken, the inner
        // loop only reads it and yields, and the exchange is tried again once it looks free. The
        // flag is not recursive: a second hold on the same thread would wait forever.
        while (m_flag.exchange(true, std::memory_order_acquire)) {
            while (m_flag.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    ~WriterHold() { m_flag.store(false, std::memory_order_release); }
    WriterHold(const WriterHold&) = delete;
    WriterHold& operator=(const WriterHold&) = delete;

private:
    std::atomic<bool>& m_flag;
};

}  // namespace

void VTEditDoc::AddAutomationCmd(int command, int value)
{
    // Without a window nothing is recorded and no ring is made.
    if (!GetDocWnd())
        return;
    const WriterHold hold(m_automationWriter);
    AutomationRing* ring = m_ring.load(std::memory_order_relaxed);
    if (ring == nullptr) {
        m_ringStore = std::make_unique<AutomationRing>();
        ring = m_ringStore.get();
        // The release store pairs with the reader's acquire load, so a reader that sees the
        // pointer also sees a constructed ring.
        m_ring.store(ring, std::memory_order_release);
    }
    // Only writers move head, one at a time.
    const uint64_t head = ring->head.load(std::memory_order_relaxed);
    // The slot is written before head moves. Writers do not wait for the reader: when the ring is
    // full this overwrites the oldest pair, and the reader notices that by the tag.
    ring->slots[head % kAutomationRing].store(PackPair(head, command, value),
                                              std::memory_order_release);
    ring->head.store(head + 1, std::memory_order_release);
}

void VTEditDoc::DropAutomationRing()
{
    // Holding the writer flag ensures that no pair is added between the count and the release. It
    // does not keep the reader out, so this must not run while another thread is in
    // TakeAutomationCmd or AutomationCount.
    const WriterHold hold(m_automationWriter);
    if (m_ringStore && AutomationCount() == 0) {
        m_ring.store(nullptr, std::memory_order_release);
        m_ringStore.reset();
    }
}

int VTEditDoc::AutomationCount()
{
    const AutomationRing* ring = m_ring.load(std::memory_order_acquire);
    if (ring == nullptr)
        return 0;
    // Tail is read before head; as both only grow, the difference cannot become negative. It is
    // capped at the ring's size, because pairs beyond that have been overwritten.
    const uint64_t tail = ring->tail.load(std::memory_order_acquire);
    const uint64_t head = ring->head.load(std::memory_order_acquire);
    return static_cast<int>(std::min<uint64_t>(head - tail, kAutomationRing));
}

// Takes the oldest pair still kept, or returns false and leaves both arguments alone. It takes no
// lock, and it is made for one reader at a time.
bool VTEditDoc::TakeAutomationCmd(int& command, int& value)
{
    AutomationRing* ring = m_ring.load(std::memory_order_acquire);
    if (ring == nullptr)
        return false;
    // Only the reader moves tail.
    uint64_t tail = ring->tail.load(std::memory_order_relaxed);
    for (;;) {
        const uint64_t pair = ring->slots[tail % kAutomationRing].load(std::memory_order_acquire);
        // How far the slot's pair lies ahead of pair `tail`, modulo 2^24.
        const uint64_t ahead = ((pair & kPairTagMask) - PairTag(tail)) & kPairTagMask;
        // The slot holds exactly the pair expected. It was copied in one load, so a writer that
        // reuses the slot after tail moves cannot change it.
        if (ahead == 0) {
            ring->tail.store(tail + 1, std::memory_order_release);
            command = static_cast<int>((pair >> 24) & 0xFF);
            value = static_cast<int>(static_cast<uint32_t>(pair >> 32));
            return true;
        }
        // The upper half of the 24-bit circle counts as behind. For pair 5 (tag 6) a slot holding
        // 0 gives 16777210, so there is nothing to take yet.
        if (ahead > kPairTagMask / 2)
            return false;  // an earlier pair: pair `tail` is not written yet
        // A later pair: the ring was full and dropped this one. The oldest kept pair lies a
        // ring behind head.
        const uint64_t head = ring->head.load(std::memory_order_acquire);
        // Skips to the oldest pair that can still be there, and by at least one, so the loop
        // always advances. In a ring of 4 slots with tail 2 and head 9 it goes on at 5. The slot
        // is then tested again, because writers may have moved on meanwhile.
        tail = std::max(tail + 1, head > kAutomationRing ? head - kAutomationRing : 0);
        ring->tail.store(tail, std::memory_order_release);
    }
}

