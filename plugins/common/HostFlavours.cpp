// The host add-in's flavours: parameter changes and questions per host, the VST flavour's host
// parameter id ranges, and the Audio Unit flavour's state with the chunk it holds while the set
// is busy.
#include "plugins/common/HostFlavours.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/DataFile.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "sets/VTGrpDoc.h"
#include "templates/VTTemplate.h"

namespace {

// Translates each host's calls into the shared add-in's terms: parameter changes are posted to the
// MIDI and automation thread, while value questions go to the set document as messages that fill
// the caller's buffer. The VST flavour records per instrument id which span of host parameter ids
// it has, and gives the spans back to components after a list change, so recording must precede
// assigning. The Audio Unit flavour checks a state chunk at once but holds it while the set window
// is busy; a timer or the next save then applies it. The VST3 flavour queues MIDI for the host
// until it is collected.
constexpr UINT kHostValue = 33028;
constexpr UINT kHostName = 33029;
constexpr UINT kAudioUnitValue = 33064;
constexpr UINT kShiftHostIds = 33025;
constexpr int kVstEnvironment = 2;
constexpr int kVst3Environment = 5;
constexpr int kAudioUnitEnvironment = 6;
constexpr int kToggleType = 1;  // the toggle control's type
constexpr UINT kHeldStateTimerId = 1;
constexpr UINT kHeldStateTimerMs = 250;

// Carries a float unrounded through an integer message argument: 1.0f travels as 0x3F800000. The
// receiver has to copy the bits back, since a plain cast would give a huge number.
LPARAM FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<LPARAM>(bits);
}

// The range is half open and a negative first id means the component has none. With first 100 and
// end 150, id 149 belongs to it and 150 does not.
bool HoldsId(const VTDataList* entry, long id)
{
    return entry->m_paramFirst >= 0 && id >= entry->m_paramFirst && id < entry->m_paramEnd;
}

}  // namespace

// ---- VST ----------------------------------------------------------------------------------------

VSTTonevaultPluginHostAddin::VSTTonevaultPluginHostAddin(const char* instrumentName,
                                                         AudioEffectX* effect, int buildTemplates,
                                                         MakeSetDocument makeSet)
    : TonevaultPluginHostAddin(instrumentName, kVstEnvironment, nullptr, makeSet), m_effect(effect)
{
    // Made before the templates are built, so the lock exists for whatever reaches the range
    // methods from there.
    InitializeCriticalSection(&m_rangesLock);
    if (buildTemplates != 0)
        BuildTemplateList();
}

VSTTonevaultPluginHostAddin::~VSTTonevaultPluginHostAddin()
{
    // The set's callbacks end with the threads, before the ranges they read go.
    StopTimerThread();
    StopMidiAndAutomationThread();
    DeleteCriticalSection(&m_rangesLock);
    delete[] m_lastChunk;
    m_lastChunk = nullptr;
}

// The chunk stays the add-in's: the host may read it until the next Save or the destructor deletes
// it. A failed save gives a null chunk and length 0.
long VSTTonevaultPluginHostAddin::Save(unsigned char** chunk, signed char, bool)
{
    // Cleared before the new chunk is made, so the member does not point at freed memory if making
    // it fails.
    delete[] m_lastChunk;
    m_lastChunk = nullptr;
    unsigned int length = 0;
    m_lastChunk = GetPluginData(length);
    if (chunk != nullptr)
        *chunk = m_lastChunk;
    return m_lastChunk != nullptr ? static_cast<long>(length) : 0;
}

long VSTTonevaultPluginHostAddin::Load(unsigned char* chunk, long length, bool)
{
    // A negative length would turn into a huge unsigned one in the cast below.
    if (chunk == nullptr || length < 0)
        return 0;
    return SetPluginData(chunk, static_cast<unsigned int>(length));
}

void VSTTonevaultPluginHostAddin::SetParameter(CWnd*, long index, float value)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is dropped along
    // with values outside 0 to 1.
    if (m_ignoreHostParameters.load() != 0 || !(value >= 0.0f && value <= 1.0f))
        return;
    PostParameter(kHostParameterIndex, static_cast<WPARAM>(index), FloatBits(value));
}

float VSTTonevaultPluginHostAddin::GetParameter(CWnd*, long index)
{
    float value = 0;
    if (GetDoc() == nullptr)
        return 0;
    // The set writes the float through the pointer in lParam and answers non-zero when it knows
    // the index. An unknown parameter reads as 0, the same as a real value of 0.
    if (GetDoc()->SendMessage(kHostValue, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&value)) == 0) {
        HsDebugTrace("VSTTonevaultPluginHostAddin::GetParameter - parameter not found");
        return 0;
    }
    return value;
}

bool VSTTonevaultPluginHostAddin::GetParameterName(CWnd*, long index, char* text)
{
    if (text == nullptr)
        return false;
    if (GetDoc() != nullptr &&
        GetDoc()->SendMessage(kHostName, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) != 0)
        return true;
    // The host gets a blank name along with the false result, so the buffer needs room for two
    // characters.
    std::strcpy(text, " ");
    return false;
}

// Answers from the automation list while it is active, else from the first template with a control
// for the index. The caller's buffer must hold 256 characters; an index outside the automation
// list leaves it untouched.
void VSTTonevaultPluginHostAddin::vstGetParameterName(int index, char* text)
{
    if (text == nullptr)
        return;
    VTAutomationData& automation = GetAutomation();
    if (automation.isActive()) {
        if (index >= 0 && index < automation.m_names.GetSize())
            std::snprintf(text, 256, "%s", static_cast<const char*>(automation.m_names.GetAt(index)));
        return;
    }
    const CPtrArray& templates = GetTemplates();
    for (int i = 0; i < templates.GetSize(); ++i) {
        VTCommon* block = static_cast<VTTemplate*>(templates.GetAt(i))->GetCommonByVstID(index);
        if (block != nullptr && block->m_pControl != nullptr) {
            block->m_pControl->VstParameterName(static_cast<unsigned long>(index), text);
            return;
        }
    }
    std::strcpy(text, "unassigned");
}

// Works from live components, not templates, because the display needs the current value. The text
// stays as it was when no component with an open editor holds the index.
void VSTTonevaultPluginHostAddin::vstGetParameterDisplay(int index, char* text)
{
    if (text == nullptr || GetDoc() == nullptr)
        return;
    for (VTDataList* entry = GetDoc()->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        if (entry->m_pEditorWnd == nullptr || IsBankFile(entry->m_pDataFile) || !HoldsId(entry, index))
            continue;
        auto* editor = dynamic_cast<VTEditDoc*>(entry->m_pChildDoc);
        // The editor counts its blocks from 0, so the component's first id comes off: index 120 in
        // a range starting at 100 asks for block 20.
        VTCommon* block = editor != nullptr ? editor->GetCommonByVstID(index - entry->m_paramFirst) : nullptr;
        if (block == nullptr || block->m_pControl == nullptr || editor->Callback() == nullptr)
            return;
        const int value = editor->Callback()->GetData(block);
        block->m_pControl->GetStringForValue(text, 255, value);
        return;
    }
}

// The first template whose block has a control fills the whole record and ends the search. With a
// result of 0 the record is unchanged, so the caller must not read it.
int VSTTonevaultPluginHostAddin::vstGetParameterProperties(int index, _VTParamInfo* info)
{
    if (info == nullptr)
        return 0;
    const CPtrArray& templates = GetTemplates();
    for (int i = 0; i < templates.GetSize(); ++i) {
        VTCommon* block = static_cast<VTTemplate*>(templates.GetAt(i))->GetCommonByVstID(index);
        if (block == nullptr || block->m_pControl == nullptr)
            continue;
        info->minimum = block->m_min;
        info->maximum = block->m_max;
        info->defaultValue = block->m_default;
        info->toggle = block->m_pControl->m_type == kToggleType ? 1 : 0;
        block->m_pControl->VstParameterName(static_cast<unsigned long>(index), info->name);
        info->hostValue = block->m_pluginId;
        info->hostByte1 = block->m_category;
        info->hostByte2 = block->m_categoryCount;
        std::memcpy(info->hostText, block->m_categoryLabel, sizeof info->hostText);
        info->hostByte3 = block->m_displayIndex;
        return 1;
    }
    return 0;
}

// Rebuilds the three parallel arrays from the set: the same position in each describes one
// component's instrument id, first id and end id. While the automation list is active the arrays
// keep what they had.
void VSTTonevaultPluginHostAddin::SetVstMinMax()
{
    if (GetAutomation().isActive() || GetDoc() == nullptr)
        return;
    HsCriticalLock hold(&m_rangesLock);
    m_typeIds.RemoveAll();
    m_firstIds.RemoveAll();
    m_endIds.RemoveAll();
    for (VTDataList* entry = GetDoc()->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        const Synth* synth = GetSynth(entry->m_pDataFile);
        // A component without a range is left out; its -1 would be stored as 4294967295 in the
        // unsigned arrays.
        if (synth == nullptr || IsBankFile(entry->m_pDataFile) || entry->m_paramFirst < 0)
            continue;
        m_typeIds.Add(synth->m_instrumentId);
        m_firstIds.Add(static_cast<DWORD>(entry->m_paramFirst));
        m_endIds.Add(static_cast<DWORD>(entry->m_paramEnd));
    }
}

void VSTTonevaultPluginHostAddin::AssignVstMinMax(VTDataList* entry)
{
    if (entry == nullptr || IsBankFile(entry->m_pDataFile) || GetAutomation().isActive() ||
        GetEnvironment() != kVstEnvironment)
        return;
    const Synth* synth = GetSynth(entry->m_pDataFile);
    // Reset first, so a component whose instrument has no recorded range ends with -1 and HoldsId
    // refuses every id for it.
    entry->m_paramFirst = entry->m_paramEnd = -1;
    HsCriticalLock hold(&m_rangesLock);
    for (int i = 0; synth != nullptr && i < m_typeIds.GetSize(); ++i) {
        // The first recorded range of the instrument wins, so two components of one instrument get
        // the same ids.
        if (m_typeIds.GetAt(i) != synth->m_instrumentId)
            continue;
        entry->m_paramFirst = static_cast<int>(m_firstIds.GetAt(i));
        entry->m_paramEnd = static_cast<int>(m_endIds.GetAt(i));
        if (entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->SendMessage(kShiftHostIds, static_cast<WPARAM>(entry->m_paramFirst), 0);
        return;
    }
}

// Does the same for the whole set. Banks and entries without an instrument are passed over and
// keep the range they had.
void VSTTonevaultPluginHostAddin::AssignVstMinMax(bool notify)
{
    if (GetAutomation().isActive() || GetDoc() == nullptr)
        return;
    for (VTDataList* entry = GetDoc()->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        const Synth* synth = GetSynth(entry->m_pDataFile);
        if (synth == nullptr || IsBankFile(entry->m_pDataFile))
            continue;
        entry->m_paramFirst = entry->m_paramEnd = -1;
        HsCriticalLock hold(&m_rangesLock);
        for (int i = 0; i < m_typeIds.GetSize(); ++i) {
            if (m_typeIds.GetAt(i) == synth->m_instrumentId) {
                entry->m_paramFirst = static_cast<int>(m_firstIds.GetAt(i));
                entry->m_paramEnd = static_cast<int>(m_endIds.GetAt(i));
                break;
            }
        }
        // Sent even when no range was found, with -1 as the first id, so an open editor also
        // learns that it lost its ids.
        if (notify && entry->m_pEditorWnd != nullptr && entry->m_pChildDoc != nullptr)
            entry->m_pChildDoc->SendMessage(kShiftHostIds, static_cast<WPARAM>(entry->m_paramFirst), 0);
    }
}

// The base takes the list first; the ranges are then given to the components the set holds after
// the change.
void VSTTonevaultPluginHostAddin::SetDataList(VTDataList* list, bool notify)
{
    TonevaultPluginHostAddin::SetDataList(list, notify);
    AssignVstMinMax(notify);
}

// ---- Audio Unit ---------------------------------------------------------------------------------

// Retries a held chunk on the main thread until the set is free.
class AUTonevaultPluginHostAddin::HeldStateTimer : public CWnd {
public:
    explicit HeldStateTimer(AUTonevaultPluginHostAddin& owner) : m_owner(owner) {}
    // Destroying the window here ends its timer while the owner reference is still valid.
    ~HeldStateTimer() override
    {
        if (m_hWnd != nullptr)
            DestroyWindow();
    }
    // May be called again while waiting: the window is made once and a running timer is not
    // restarted, so repeated restores do not push the next try back. If the window cannot be made,
    // SaveState still tries the held chunk.
    void Start()
    {
        if (m_hWnd == nullptr && !Create(nullptr, "", 0, CRect(0, 0, 1, 1), nullptr, 0))
            return;
        if (!m_running)
            m_running = SetTimer(kHeldStateTimerId, kHeldStateTimerMs, nullptr) != 0;
    }
    void Stop()
    {
        if (m_running)
            KillTimer(kHeldStateTimerId);
        m_running = false;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kHeldStateTimerId) {
            // True also means that nothing is held any more, for example because a newer state was
            // restored directly, so the timer stops then too.
            if (m_owner.ApplyHeldState())
                Stop();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    AUTonevaultPluginHostAddin& m_owner;
    bool m_running = false;
};

AUTonevaultPluginHostAddin::AUTonevaultPluginHostAddin(const char* instrumentName, TonevaultAU* unit,
                                                       MakeSetDocument makeSet)
    : TonevaultPluginHostAddin(instrumentName, kAudioUnitEnvironment, nullptr, makeSet), m_unit(unit)
{
}

// Defined here, where HeldStateTimer is complete, because deleting the held timer needs its full
// type.
AUTonevaultPluginHostAddin::~AUTonevaultPluginHostAddin() = default;

// Without a live set window nothing can be busy, so a restore then goes ahead at once.
bool AUTonevaultPluginHostAddin::SetBusy()
{
    CWnd* set = LiveSetWindow();
    return set != nullptr && set->SendMessage(kSetWindowBusy, 0, 0) != 0;
}

// Tries the held chunk first. If the set is still busy, the held bytes themselves are saved, so a
// save right after a restore returns the restored state and not the old set. The caller owns the
// new[] buffer; on failure it sees null and length 0.
int AUTonevaultPluginHostAddin::SaveState(unsigned char** chunk, long& length)
{
    if (chunk == nullptr)
        return 0;
    *chunk = nullptr;
    length = 0;
    ApplyHeldState();
    std::vector<unsigned char> bytes;
    if (!m_heldChunk.empty())
        bytes = m_heldChunk;
    else if (!MakeStateChunk(StatePath::AudioUnit, &bytes))
        return 0;
    *chunk = new unsigned char[bytes.size()];
    std::memcpy(*chunk, bytes.data(), bytes.size());
    length = static_cast<long>(bytes.size());
    return 1;
}

// Checks before asking whether the set is busy, so a bad chunk is refused at once and not after
// the wait. A result of 1 can mean held, not yet applied; a later chunk replaces the held one.
int AUTonevaultPluginHostAddin::RestoreState(unsigned char* chunk, long length)
{
    StateRead read;
    if (length < 0 || !CheckStateChunk(StatePath::AudioUnit, chunk, static_cast<size_t>(length), &read))
        return 0;
    if (SetBusy()) {
        // The set receives: the song's state waits for it, and stands for the state meanwhile.
        m_heldChunk.assign(chunk, chunk + length);
        m_heldSettingsOk = read.settingsOk;
        if (!m_heldTimer)
            m_heldTimer = std::make_unique<HeldStateTimer>(*this);
        m_heldTimer->Start();
        return 1;
    }
    // Drops an older chunk still waiting, which the timer would otherwise apply over this newer
    // state.
    m_heldChunk.clear();
    return Restore(read);
}

// True when nothing is left waiting, even if the chunk could not be restored; false only while the
// set is busy.
bool AUTonevaultPluginHostAddin::ApplyHeldState()
{
    if (m_heldChunk.empty())
        return true;
    if (SetBusy())
        return false;
    const std::vector<unsigned char> chunk = std::move(m_heldChunk);
    // A moved-from vector need not be empty, so it is cleared. This happens before Restore sends
    // its messages, so a nested call finds nothing to apply twice.
    m_heldChunk.clear();
    // Checked when it was given: read again without a second word on its settings.
    StateRead read;
    if (statechunk::Parse(chunk.data(), chunk.size(), &read.layout) == statechunk::Fault::None) {
        read.settingsOk = m_heldSettingsOk;
        Restore(read);
    }
    return true;
}

int AUTonevaultPluginHostAddin::Restore(StateRead& read)
{
    // A chunk without set data changes the settings and leaves the components alone.
    if (read.layout.dataLength == 0) {
        CommitSettings(read);
        return 1;
    }
    // Reads the new components in full before the old ones are freed, so a refused chunk leaves
    // the set as it was.
    if (!ReadStateSet(StatePath::AudioUnit, &read))
        return 0;
    VTDataList* list = read.list;
    // Ownership leaves the read here; otherwise its destructor would free a list the set is using.
    // From now on each path must hand the list on or free it.
    read.list = nullptr;
    VTGrpDoc* doc = GetDoc();
    if (doc == nullptr) {
        FreeListAndFiles(list);
        return 0;
    }
    CWnd* set = LiveSetWindow();
    // The window's own load path needs the host's editor open, a live set window and a zero answer
    // from it. Otherwise the list is swapped directly, under the add-in lock because the timer
    // thread steps the same components.
    if (GetClientWindow() == nullptr || set == nullptr || set->SendMessage(kSetWindowBusy, 1, 0) != 0) {
        EnterCriticalSection(AddinLock());
        FreeDataList();
        doc->Add(list);
        LeaveCriticalSection(AddinLock());
    } else {
        set->SendMessage(kSetWindowCloseEditors, 0, 0);
        set->SendMessage(kSetWindowLoadList, 0, reinterpret_cast<LPARAM>(list));
        set->SendMessage(kSetWindowFileState, 1, 0);
    }
    ComponentAutoUpdate(doc->GrpBuildDataList());
    // The update may have closed or replaced the set window, so the old pointer is compared with
    // the live one before it is used.
    if (set != nullptr && LiveSetWindow() == set && set->SendMessage(kSetWindowBusy, 0, 0) != 0)
        set->SendMessage(kSetWindowClearReceive, 0, 0);
    // The settings follow once the set is in place, and the send object's OnLoad comes last, so it
    // sees both the new settings and the new list.
    CommitSettings(read);
    RunSendObjectOnLoad(doc->GrpBuildDataList());
    return 1;
}

void AUTonevaultPluginHostAddin::SetParameter(CWnd*, long index, float value)
{
    // Stored before the suppression test, so a suppressed change is still what GetParameter
    // returns; just the post to the set is skipped.
    SetParameterListFloat(static_cast<int>(index), value);
    if (m_echoSuppression.load() != 0)
        return;
    // Signed (a bank selector's lowest value is -1), truncated; what no int holds is clamped.
    const int whole = std::isfinite(value) ? static_cast<int>(std::clamp<double>(value, INT_MIN, INT_MAX)) : 0;
    // Sends a whole number, not float bits as the other flavours do: 63.9 goes as 63, -1 stays -1,
    // 1e12 becomes 2147483647 and NaN becomes 0. The stored value keeps its fraction.
    PostParameter(kHostParameterValue, static_cast<WPARAM>(index), static_cast<LPARAM>(whole));
}

// The stored list answers first and the set is asked for ids it does not have. A null value
// pointer still gets 1 for a stored id, but 0 otherwise.
int AUTonevaultPluginHostAddin::GetParameter(CWnd*, long index, float* value)
{
    float stored = 0;
    if (GetParameterListFloat(static_cast<int>(index), stored)) {
        if (value != nullptr)
            *value = stored;
        return 1;
    }
    if (GetDoc() == nullptr || value == nullptr)
        return 0;
    return GetDoc()->SendMessage(kAudioUnitValue, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(value)) != 0
               ? 1
               : 0;
}

// ---- VST3 ---------------------------------------------------------------------------------------

VST3TonevaultPluginHostAddin::VST3TonevaultPluginHostAddin(const char* instrumentName, MakeSetDocument makeSet)
    : TonevaultPluginHostAddin(instrumentName, kVst3Environment, nullptr, makeSet)
{
}

// Messages the host did not collect are still owned here as raw buffers, which the array does not
// free itself.
VST3TonevaultPluginHostAddin::~VST3TonevaultPluginHostAddin()
{
    std::lock_guard<std::mutex> hold(m_midiLock);
    for (int i = 0; i < m_midiToHost.GetSize(); ++i)
        delete[] static_cast<unsigned char*>(m_midiToHost.GetAt(i));
    m_midiToHost.RemoveAll();
    m_midiLengths.RemoveAll();
}

void VST3TonevaultPluginHostAddin::SetParameter(int index, double value)
{
    // Changes to the reserved parameter stop here and do not reach the set.
    if (index == m_reservedParameter)
        return;
    PostParameter(kHostParameterValue, static_cast<WPARAM>(index), FloatBits(static_cast<float>(value)));
}

double VST3TonevaultPluginHostAddin::GetParameter(int index)
{
    float value = 0;
    if (GetDoc() == nullptr ||
        GetDoc()->SendMessage(kHostValue, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&value)) == 0)
        return 0;
    return value;
}

void VST3TonevaultPluginHostAddin::MidiEventToHost(unsigned int message)
{
    // The flag turns away a call that arrives while another is adding: its message is dropped, not
    // queued. The mutex below guards the arrays against TakeMidiToHost, which does not use the
    // flag.
    if (m_midiBusy.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> hold(m_midiLock);
        auto* buffer = new unsigned char[4];
        std::memcpy(buffer, &message, 4);
        m_midiToHost.Add(buffer);
        m_midiLengths.Add(4);
    }
    m_midiBusy = false;
}

// Returns the messages in the order they were added. Copying and emptying happen under one lock,
// so each message is handed out once and one added meanwhile waits for the next call.
std::vector<unsigned int> VST3TonevaultPluginHostAddin::TakeMidiToHost()
{
    std::lock_guard<std::mutex> hold(m_midiLock);
    std::vector<unsigned int> messages;
    for (int i = 0; i < m_midiToHost.GetSize(); ++i) {
        auto* buffer = static_cast<unsigned char*>(m_midiToHost.GetAt(i));
        unsigned int message = 0;
        std::memcpy(&message, buffer, 4);
        messages.push_back(message);
        delete[] buffer;
    }
    m_midiToHost.RemoveAll();
    m_midiLengths.RemoveAll();
    return messages;
}
