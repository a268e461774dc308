// The Audio Unit instrument's link object (see AuLink.h).
#include "plugins/au/AuLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "controls/VTCommon.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/Profile.h"
#include "hostshim/Utf8.h"
#include "hostshim/Wnd.h"
#include "plugins/au/AuUnit.h"
#include "plugins/common/PluginApp.h"
#include "sets/VTGrpDoc.h"
#include "shell/ShellMessages.h"
#include "templates/VTTemplate.h"

namespace {

// Joins one Audio Unit instance to the host add-in: it decides which parameter IDs the host sees,
// answers for their names, ranges and values, passes on MIDI and transport, and owns the editor
// window. An ID holds the instrument type in its upper 16 bits and the parameter number in its
// lower 16. Host queries go through Lists, which has the ID list built on first use under
// m_listLock, and then to a template or a bank. Editor changes run the other way, from the client
// window through AuCallback and EditorEvent to the host. m_viewOpen ties the two sides, as
// transport events reach the window while it is set.
constexpr size_t kNameCut = 10;  // a bank's names from its name part are this long at most

// The client window's callback for editor changes (message 32881).
void AuCallback(void* link, int code, void* event)
{
    if (link != nullptr && event != nullptr)
        static_cast<AUVTLink*>(link)->EditorEvent(code, static_cast<VTHostEvent*>(event));
}

// The pointer comes back through void*, so it must have been given as an AUVTLink*, as processTime
// does; with two base classes, a pointer to one of the bases could carry another address.
void Clock(void* link, int kind, double beat) { static_cast<AUVTLink*>(link)->MIDITimeInfo(kind, beat); }

}  // namespace

AUVTLink::AUVTLink(const char* name, const char* path, TonevaultAU* au)
    : AUTonevaultPluginHostAddin(name, au), ::MIDITimeInfo(), m_au(au)
{
    HsCopyCut(m_name, sizeof m_name, name != nullptr ? name : "");
    HsCopyCut(m_path, sizeof m_path, path != nullptr ? path : "");
    // Path "/opt/tv" and name "Synth" give "/opt/tv/Synth.ini"; a longer result is cut at 255
    // characters. DecideParameterCount reads its figures from here.
    std::snprintf(m_iniPath, sizeof m_iniPath, "%s/%s.ini", m_path, m_name);
    // The qualified name is needed because this class's own GetInstrumentInfoIni(char*) hides the
    // add-in's form without arguments.
    HsCopyCut(m_infoIniPath, sizeof m_infoIniPath, AUTonevaultPluginHostAddin::GetInstrumentInfoIni());
    m_client.SetAUCallback(&AuCallback, this);
    m_client.SetPluginHost(this);
    m_lastPosition = 0;
    // Set last: CreateAUEditorForCocoa waits on this flag from what may be another thread, and
    // must find the callback and the host already connected.
    m_ready = true;
}

// WM_CLOSE runs through AUClientWindow::WindowProc into ClientClosing, so it has to be sent while
// the link's members still exist.
AUVTLink::~AUVTLink()
{
    // The host may still hold the view: the window closes, the view stays the host's.
    if (m_client.m_hWnd != nullptr)
        m_client.SendMessage(WM_CLOSE, 0, 0);
    SetClientWindow(nullptr);
    if (VTBasics* basics = GetBasics())
        basics->SingleInstanceRemove(m_name);
}

// The copy has no length limit of its own, so out needs room for 256 bytes, the size of
// m_infoIniPath.
void AUVTLink::GetInstrumentInfoIni(char* out)
{
    if (out != nullptr)
        std::strcpy(out, m_infoIniPath);
}

// ---- Parameters ---------------------------------------------------------------------------------

unsigned AUVTLink::DecideParameterCount()
{
    // A flag of its own marks the decision, since 0 is a valid count. Later changes to the ini
    // file or the automation state no longer alter it.
    if (m_countDecided)
        return m_parameterCount;
    if (GetAutomation().isActive()) {
        m_parameterCount = static_cast<unsigned>(GetAutomation().m_pluginIds.GetSize());
    } else {
        // The clamp comes before the cast: a result of -1 would otherwise turn into 4294967295
        // parameters.
        m_parameterCount = static_cast<unsigned>(std::max(
            0, AudioUnitParameterCount(m_name, GetPrivateProfileInt("Instrument", "VstMax", 0, m_iniPath),
                                       GetPrivateProfileInt("Instrument", "ZDVstMax", 0, m_iniPath),
                                       GetPrivateProfileInt("Instrument", "AutomationManagerRequired", 0, m_iniPath))));
    }
    m_countDecided = true;
    return m_parameterCount;
}

// Meant to be called twice: with a null list and count 0 to learn the length, then with room for
// that many IDs. A list given together with count 0 receives every ID, so it must be large enough.
void AUVTLink::GetParameterList(unsigned* list, unsigned& count)
{
    std::lock_guard<std::mutex> hold(m_listLock);
    // The decided count matters here just for being zero or not; the length told to the host is
    // that of the list built below. On zero, count keeps the caller's value.
    if (DecideParameterCount() == 0) {
        // Nothing to automate: the editor's changes stay with the editor.
        m_client.SetAUCallback(nullptr, nullptr);
        return;
    }
    if (m_parameterIds.empty()) {
        BuildTemplateList();
        // The automation list keeps its own order, which is why Lists searches it from end to end.
        if (GetAutomation().isActive()) {
            const CDWordArray& ids = GetAutomation().m_pluginIds;
            for (int i = 0; i < ids.GetSize(); ++i)
                m_parameterIds.push_back(ids.GetAt(i));
        } else {
            const CPtrArray& templates = GetTemplates();
            CDWordArray ids;
            for (int i = 0; i < templates.GetSize(); ++i) {
                auto* templ = static_cast<VTTemplate*>(templates.GetAt(i));
                const Synth* info = templ->GetInfo();
                if (info != nullptr)
                    templ->BuildParameterList(ids, info->m_instrumentId);
            }
            for (int i = 0; i < ids.GetSize(); ++i)
                m_parameterIds.push_back(ids.GetAt(i));
            // Lists relies on this order for its binary search.
            std::sort(m_parameterIds.begin(), m_parameterIds.end());
        }
    }
    // A count above 0 is taken as the caller's room and stays as it is: with room for 10 and 4 IDs
    // known, 4 are copied.
    if (count == 0)
        count = static_cast<unsigned>(m_parameterIds.size());
    if (list != nullptr)
        std::copy_n(m_parameterIds.begin(), std::min<size_t>(count, m_parameterIds.size()), list);
}

// Callers must not hold m_listLock: GetParameterList takes it to build the list, and a std::mutex
// cannot be taken twice by one thread. With a decided count of zero the list stays empty and every
// ID is refused.
bool AUVTLink::Lists(unsigned id)
{
    unsigned count = 0;
    GetParameterList(nullptr, count);
    std::lock_guard<std::mutex> hold(m_listLock);
    if (GetAutomation().isActive())
        return std::find(m_parameterIds.begin(), m_parameterIds.end(), id) != m_parameterIds.end();
    return std::binary_search(m_parameterIds.begin(), m_parameterIds.end(), id);
}

// Called with m_listLock held. Null means that the type has no template, which lets the callers
// try the ID as a bank selector.
VTTemplate* AUVTLink::TemplateOfType(unsigned type)
{
    const CPtrArray& templates = GetTemplates();
    for (int i = 0; i < templates.GetSize(); ++i) {
        auto* templ = static_cast<VTTemplate*>(templates.GetAt(i));
        if (templ->GetInfo() != nullptr && templ->GetInfo()->m_instrumentId == type)
            return templ;
    }
    return nullptr;
}

// Callers hold AddinLock during the walk and for as long as they use the data file returned.
DataFile* AUVTLink::BankOfType(unsigned type)
{
    VTGrpDoc* doc = GetDoc();
    if (doc == nullptr)
        return nullptr;
    for (VTDataList* entry = doc->GrpBuildDataList(); entry != nullptr; entry = entry->m_pNext) {
        const Synth* synth = GetSynth(entry->m_pDataFile);
        if (synth != nullptr && synth->m_instrumentId == type && IsBankFile(entry->m_pDataFile))
            return entry->m_pDataFile;
    }
    return nullptr;
}

// ID 0x00050003 asks for parameter 3 of type 5, and 0x00050000 can be the bank selector of type 5
// if no template has that type.
int AUVTLink::GetParameterInfo(unsigned id, char* name, int& min, int& max, int& def)
{
    // The empty name is what tells TonevaultAU::GetParameterInfo that the ID is unknown; it does
    // not look at the return value.
    name[0] = 0;
    // Only a listed ID reaches a template; a bank selector is (type << 16) | 0.
    const bool listed = Lists(id);
    std::lock_guard<std::mutex> hold(m_listLock);
    VTTemplate* templ = TemplateOfType(id >> 16);
    if (templ != nullptr && listed) {
        size_t used = 0;
        // With several templates loaded, equal parameter names would be hard to tell apart, so the
        // model goes in front, as in "Model: Cutoff".
        if (GetTemplates().GetSize() > 1) {
            // One byte more than the field, zeroed beforehand, so that a model name filling the
            // whole field still ends in a terminator.
            char model[sizeof(Synth::m_model) + 1] = {};
            std::memcpy(model, templ->GetInfo()->m_model, sizeof(Synth::m_model));
            used = static_cast<size_t>(std::snprintf(name, 256, "%s: ", model));
        }
        return templ->GetParameterInfo(static_cast<int>(id & 0xFFFF), name + used, min, max, def);
    }
    // A type with a template has no bank selector, and a selector's lower half must be 0.
    if (templ != nullptr || (id & 0xFFFF) != 0)
        return 0;
    EnterCriticalSection(AddinLock());
    DataFile* bank = BankOfType(id >> 16);
    const Synth* synth = GetSynth(bank);
    if (synth != nullptr) {
        char model[sizeof(Synth::m_model) + 1] = {};
        std::memcpy(model, synth->m_model, sizeof(Synth::m_model));
        std::snprintf(name, 256, "%s", model);
        // -1 stands for no patch selected: a bank of 128 patches gives the range -1 to 127,
        // matching the 129 texts of GetParameterValueStrings.
        min = -1;
        max = static_cast<int>(synth->m_patchCount) - 1;
        def = -1;
    }
    LeaveCriticalSection(AddinLock());
    // Outside the lock the pointer is just compared with null, no longer followed.
    return synth != nullptr ? -1 : 0;
}

const std::vector<const char*>* AUVTLink::GetParameterValueStrings(unsigned id)
{
    auto texts = std::make_unique<std::vector<std::string>>();
    // Asked before m_listLock is taken below, because Lists takes that lock itself.
    const bool listed = Lists(id);
    {
        std::lock_guard<std::mutex> hold(m_listLock);
        VTTemplate* templ = TemplateOfType(id >> 16);
        if (templ != nullptr) {
            if (!listed)
                return nullptr;
            CStringArray strings;
            templ->GetParameterValueStrings(static_cast<int>(id & 0xFFFF), strings);
            for (int i = 0; i < strings.GetSize(); ++i)
                texts->emplace_back(static_cast<const char*>(strings.GetAt(i)));
        } else if ((id & 0xFFFF) == 0) {
            EnterCriticalSection(AddinLock());
            DataFile* bank = BankOfType(id >> 16);
            const Synth* synth = GetSynth(bank);
            if (synth != nullptr) {
                // This text belongs to value -1, so patch i is found at index i + 1.
                texts->emplace_back("unselected");
                for (unsigned i = 0; i < synth->m_patchCount; ++i) {
                    char name[256] = {};
                    GetDoc()->GetPatchName(bank, name, static_cast<int>(i));
                    std::string text = name;
                    // "Grand Piano 1" becomes "Grand Pian".
                    if (synth->m_namesInNamePart != 0 && text.size() > kNameCut)
                        text.resize(kNameCut);
                    texts->push_back(text);
                }
            }
            LeaveCriticalSection(AddinLock());
        }
    }
    if (texts->empty())
        return nullptr;
    // The pointers are taken once the texts are complete, since a growing vector would move its
    // strings. Moving the unique_ptr afterwards leaves the strings where they are.
    auto array = std::make_unique<std::vector<const char*>>();
    for (const std::string& text : *texts)
        array->push_back(text.c_str());
    std::lock_guard<std::mutex> hold(m_stringsLock);
    // Each call adds a new pair of lists. Growth here moves just the owning pointers, so arrays
    // handed out earlier stay valid.
    m_valueStrings.push_back(std::move(texts));
    m_valueStringArrays.push_back(std::move(array));
    return m_valueStringArrays.back().get();
}

// On false, value keeps what the caller put there.
bool AUVTLink::GetParameter(unsigned id, float& value)
{
    if (!Lists(id))
        return false;
    float stored = 0;
    if (AUTonevaultPluginHostAddin::GetParameter(nullptr, static_cast<long>(id), &stored) == 0)
        return false;
    value = stored;
    return true;
}

// True says that the ID is listed and the value was passed on, not that the add-in took it.
bool AUVTLink::SetParameter(unsigned id, float value)
{
    if (!Lists(id))
        return false;
    AUTonevaultPluginHostAddin::SetParameter(nullptr, static_cast<long>(id), value);
    return true;
}

// ---- State, MIDI and transport ------------------------------------------------------------------

int AUVTLink::SaveState(unsigned char** data, long& length)
{
    // The buffer passes to the caller, which frees it with delete[], as TonevaultAU::SaveState
    // does.
    return AUTonevaultPluginHostAddin::SaveState(data, length);
}

int AUVTLink::RestoreState(unsigned char* data, long length)
{
    return AUTonevaultPluginHostAddin::RestoreState(data, length);
}

void AUVTLink::HandleMidiEvent(unsigned status, unsigned channel, unsigned data1, unsigned data2)
{
    // Status 0x90, channel 2, note 60 and velocity 100 pack into 0x643C92, with the status in the
    // lowest byte.
    MidiEvent(((status | channel) & 0xFF) | (data1 & 0xFF) << 8 | (data2 & 0xFF) << 16);
}

void AUVTLink::HandleSysEx(const unsigned char*, unsigned) {}

// The cycle bounds and the tempo are not used. m_lastPosition is a member because it has to last
// from one render block to the next; Clock brings the resulting events back to MIDITimeInfo.
void AUVTLink::processTime(bool playing, bool changed, double sample, bool cycling, double, double,
                           double beat, double)
{
    HostTransport time;
    time.playing = playing;
    time.changed = changed;
    time.cycling = cycling;
    time.positioned = true;
    time.samplePosition = sample;
    time.beat = beat;
    TransportStep(time, m_lastPosition, &Clock, this);
}

// Events are dropped while no editor is open, as the client window is their receiver.
void AUVTLink::MIDITimeInfo(int event, double beat)
{
    if (m_viewOpen.load())
        TimeEvent(event, beat, &m_client, this);
}

// ---- Editor -------------------------------------------------------------------------------------

void AUVTLink::EditorEvent(int code, VTHostEvent* event)
{
    TvAuHost* host = m_au != nullptr ? m_au->Host() : nullptr;
    if (host == nullptr)
        return;
    TvAuEvent told{};
    told.eventType = event->m_eventType;
    // Gesture codes 1 and 2 replace the event's own type, code 0 also sets the value, and any
    // other code passes with its type unchanged.
    if (code == 1 || code == 2) {
        told.eventType = static_cast<uint32_t>(code);
    } else if (code == 0) {
        // The value comes back through the unit's SetParameter; the add-in keeps it from the
        // editor, which has it already.
        SetEchoSuppression(true);
        if (host->AudioUnitSetParameter != nullptr)
            host->AudioUnitSetParameter(host, m_au->Component(), event->m_parameterId, kTvAuScopeGlobal, 0,
                                        event->m_value, 0);
        SetEchoSuppression(false);
        told.eventType = 0;
    }
    // The caller's event is updated as well, so it carries the same type and unit as the copy sent
    // to the listeners.
    event->m_eventType = told.eventType;
    event->m_unit = m_au->Component();
    told.unit = m_au->Component();
    told.parameterId = event->m_parameterId;
    told.scope = event->m_scope;
    told.element = event->m_element;
    if (host->AUEventListenerNotify != nullptr)
        host->AUEventListenerNotify(host, m_eventListener, this, &told);
}

HsHostView* AUVTLink::CreateAUEditorForCocoa()
{
    // With 100 steps of 100 ms the wait ends after about 10 seconds, and the method then goes on
    // even if the flag is still unset.
    for (int step = 0; step < m_readySteps && !m_ready.load(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (m_client.m_hWnd != nullptr) {
        NSLogC("AUVTLink::CreateAUEditorForCocoa - the editor's view is still with the host");
        return nullptr;
    }
    // Resources must come from the plug-in's module while the window is created, so the handle in
    // place before is put back at the end.
    const HMODULE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(PluginModuleHandle());
    HsHostView* view = nullptr;
    {
        CWnd temporary;
        if (m_client.Create(nullptr, "", 3, CRect(0, 0, EditorWidth(), EditorHeight()), &temporary, 1)) {
            // The temporary parent is destroyed at the end of this block, so the client must not
            // keep pointing to it.
            m_client.m_pParentWnd = nullptr;
            AfxSetMainWnd(&m_client);
            SetClientWindow(&m_client);
            m_client.Invalidate();
            m_client.SendMessage(WM_FRAME_EDITORSCHANGED, 0, 0);
            view = HsHostViewOf(&m_client);
            // Set after the window is complete, because from here on the render thread may pass
            // time events to it.
            m_viewOpen = view != nullptr;
        }
    }
    if (previous != nullptr)
        AfxSetResourceHandle(previous);
    return view;
}

void AUVTLink::CloseAUEditor()
{
    HsDebugTrace("AUVTLink::CloseAUEditor - removing link to NSView");
    std::fputs("VT: cleanup doc for Live\n", stderr);
    // Cleared first so that new time events stop before the window goes. The WM_CLOSE below enters
    // ClientClosing, which repeats these steps without further effect.
    m_viewOpen = false;
    SetClientWindow(nullptr);
    if (m_client.m_hWnd != nullptr)
        m_client.SendMessage(WM_CLOSE, 0, 0);
    // Another instance's window may have become the main window since, and that one must stay.
    if (AfxGetMainWnd() == &m_client)
        AfxSetMainWnd(nullptr);
    std::fputs("VT: finished cleanup for Live\n", stderr);
}

LRESULT AUClientWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The link lets go of the window before the base class handles the close, so the add-in and
    // the application hold no pointer to a closed window.
    if (message == WM_CLOSE)
        m_link.ClientClosing();
    return TonevaultPluginClient::WindowProc(message, wParam, lParam);
}

// Reached on WM_CLOSE from any sender, the host, CloseAUEditor or the destructor, so it must bear
// being run when everything is already cleared.
void AUVTLink::ClientClosing()
{
    m_viewOpen = false;
    SetClientWindow(nullptr);
    if (AfxGetMainWnd() == &m_client)
        AfxSetMainWnd(nullptr);
}
