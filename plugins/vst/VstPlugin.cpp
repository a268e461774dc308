// The VST instrument: its entry point, the effect and the editor (see VstPlugin.h).
#include "plugins/vst/VstPlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"
#include "plugins/common/PluginApp.h"
#include "shell/ShellMessages.h"

// Joins a VST 2.4 host to the add-in object behind the instrument. VSTPluginMain starts the
// application, asks the host for its version and returns the record of a new Plugin; the host's
// later calls reach the Plugin methods, many of which hand them on to m_addin. Editor changes
// travel the other way, through the two callbacks to AutomateParameter and VstCmd and from there
// to the host. Audio outputs are only cleared, while each block is used to follow the transport.
// The editor window must be closed before the add-in it refers to is destroyed.
std::atomic<int> VTInstantiations{0};

namespace {

constexpr int kVstEnvironment = 2;
// The transport the effect asks the host for: changed, playing, cycle and musical position.
constexpr int32_t kTimeRequest = vst::kTransportChanged | vst::kTransportPlaying |
                                 vst::kTransportCycleActive | vst::kPpqPosValid;
constexpr BYTE kRecAutomationCallback = 123;
constexpr const char* kDefaultEffectName = "VT XR 10 Instrument Virtualizer";
constexpr const char* kDefaultProduct = "Tonevault 12 Unknown Instrument";
constexpr const char* kVendor = "Orvane Inc.";
constexpr const char* kMainIniName = "TonevaultVst.ini";
const char* const kCanDo[] = {"sendVstEvents",       "sendVstMidiEvent",   "receiveVstEvents",
                              "receiveVstMidiEvent", "receiveVstTimeInfo", "bypass"};

// The application object of the build, and the effect made last.
CTonevaultVSTiApp theApp;
Plugin* g_currentEffect = nullptr;

// A negative maximum counts as no parameters, so -1 gives 0. The constructor uses this for the
// base, the add-in and m_parameterCount alike, which keeps the three in agreement.
int32_t ParameterCount(int vstMax) { return std::max(vstMax, 0); }

// size bytes of out hold text cut to them, terminated.
void CopyText(char* out, size_t size, const std::string& text)
{
    // size must be at least 1, because size - 1 would wrap round for 0. With size 24, a text of 30
    // characters keeps its first 23 and the terminator goes to out[23].
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = 0;
}

// strchr also finds the terminator of the text it searches, so without the second test a zero
// character would pass for a vowel.
bool IsLowerVowel(char c) { return std::strchr("aeiou", c) != nullptr && c != 0; }

}  // namespace

std::string ShortenedName(const char* name, size_t limit)
{
    std::string text = name != nullptr ? name : "";
    // Erasing at i - 1 moves only characters already visited, so the backward walk skips none.
    // "Resonance" with limit 7 loses e, a and o and becomes "Resnnc". A name that runs out of
    // vowels can still be too long, so callers cut the result as well.
    for (size_t i = text.size(); i > 0 && text.size() >= limit; --i)
        if (IsLowerVowel(text[i - 1]))
            text.erase(i - 1, 1);
    return text;
}

// Keeps the end because long names often differ there: "Filter Cutoff" with count 6 gives
// "Cutoff".
std::string LastCharacters(const std::string& text, size_t count)
{
    return text.size() <= count ? text : text.substr(text.size() - count);
}

// ---- Callbacks ----------------------------------------------------------------------------------

void VstAutomationCallback(int64_t plugin, int index, float value)
{
    // The effect's address arrives as an integer; it is the pointer Editor::open stores in
    // m_args[2] of its record.
    if (plugin != 0)
        reinterpret_cast<Plugin*>(plugin)->AutomateParameter(index, value);
}

void VstCmdCallback(void* plugin, int command, void* data)
{
    if (plugin != nullptr)
        static_cast<Plugin*>(plugin)->VstCmd(command, data);
}

// ---- The effect ---------------------------------------------------------------------------------

Plugin::Plugin(vst::HostCallback host, const char* instrument, int vstMax)
    : AudioEffectX(host, 1, ParameterCount(vstMax)),
      m_addin(instrument, this, ParameterCount(vstMax)),
      m_parameterCount(ParameterCount(vstMax))
{
    // The id starts at 0 and takes the first four bytes of the code as they lie in memory;
    // FlipLong then works on it before setUniqueID.
    unsigned int id = 0;
    std::memcpy(&id, m_addin.GetAUCode(), sizeof id);
    if (VTBasics* basics = m_addin.GetBasics()) {
        basics->FlipLong(id);
        // The instance's own settings file, beside the main INI.
        std::string ini = basics->GetVTIni(nullptr);
        // For "/a/b/main.ini" cut is 4, so the first five characters, "/a/b/", stay in front of
        // the new name. A path without a slash leaves the bare name.
        const size_t cut = ini.rfind('/');
        ini = (cut == std::string::npos ? std::string() : ini.substr(0, cut + 1)) + kMainIniName;
        basics->SetVTIni(ini.c_str());
    } else {
        // A constructor has no result to report failure with, so the flag is left for
        // VSTPluginMain, which deletes the effect when it is set.
        m_outOfMemory = true;
    }
    setUniqueID(static_cast<int32_t>(id));
    // The Editor's constructor takes the address of m_addin, which as a member is already built
    // here. Its window is only made in open().
    setEditor(new Editor(this));
    setNumInputs(0);
    setNumOutputs(2);
    canProcessReplacing(true);
    isSynth(true);
    programsAreChunks(true);
    // Counted on the out-of-memory path too, since the destructor takes one off without a
    // condition.
    ++VTInstantiations;
    m_lastPosition = 0;
}

Plugin::~Plugin()
{
    --VTInstantiations;
    // Cleared only while it still names this effect; an instance made later has put its own
    // address there and must keep it.
    if (g_currentEffect == this)
        g_currentEffect = nullptr;
    // The editor's window is bound to the add-in, which goes before the base.
    if (getEditor() != nullptr && getEditor()->isOpen())
        getEditor()->close();
    setEditor(nullptr);
    if (VTBasics* basics = m_addin.GetBasics())
        basics->SingleInstanceRemove(theApp.GetInstrumentName());
}

void Plugin::setProgramName(const char* name) { m_programName = name; }

void Plugin::getProgramName(char* name)
{
    CopyText(name, vst::kProgramNameSize, static_cast<const char*>(m_programName));
}

bool Plugin::getProgramNameIndexed(int32_t, int32_t, char* text)
{
    CopyText(text, vst::kProgramNameSize, "plug-in Set");
    return true;
}

void Plugin::setParameter(int32_t index, float value)
{
    // Dropped while AutomateParameter is running, so a host that answers an automated value with
    // setParameter does not apply it a second time.
    if (!m_addin.IgnoresHostParameters())
        m_addin.SetParameter(nullptr, index, value);
}

float Plugin::getParameter(int32_t index) { return m_addin.GetParameter(nullptr, index); }

void Plugin::getParameterName(int32_t index, char* text)
{
    char name[256] = {};
    m_addin.vstGetParameterName(index, name);
    // Vowels are dropped first. If 32 or more characters remain, the last 31 are kept, which
    // leaves room for the terminator.
    CopyText(text, vst::kParameterTextSize,
             LastCharacters(ShortenedName(name, vst::kParameterTextSize), vst::kParameterTextSize - 1));
}

void Plugin::getParameterDisplay(int32_t index, char* text)
{
    char display[256] = {};
    m_addin.vstGetParameterDisplay(index, display);
    CopyText(text, vst::kParameterTextSize, display);
}

bool Plugin::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    HsDebugTrace("getParameterProperties 1");
    properties->smallStepFloat = 1.0f;
    properties->largeStepFloat = 10.0f;
    properties->stepInteger = 1;
    properties->largeStepInteger = 10;
    properties->flags = vst::kParameterUsesIntegerMinMax | vst::kParameterUsesIntStep;
    _VTParamInfo info{};
    // Without information from the add-in the parameter is still reported as usable, with a
    // general range of 0 to 100.
    if (m_addin.vstGetParameterProperties(index, &info) == 0) {
        properties->minInteger = 0;
        properties->maxInteger = 100;
        return true;
    }
    // The two limits may come in either order: 127 and 0 are reported as minimum 0 and maximum
    // 127.
    properties->minInteger = std::min(info.minimum, info.maximum);
    properties->maxInteger = std::max(info.minimum, info.maximum);
    properties->category = info.hostByte1;
    properties->numParametersInCategory = info.hostByte2;
    // One byte longer than hostText and zeroed, so the copy is terminated even when the text fills
    // its field.
    char label[sizeof info.hostText + 1] = {};
    std::memcpy(label, info.hostText, sizeof info.hostText);
    CopyText(properties->categoryLabel, sizeof properties->categoryLabel, label);
    properties->displayIndex = info.hostByte3;
    // The name is read as a C string by the calls below, so its last byte is forced to be a
    // terminator.
    info.name[sizeof info.name - 1] = 0;
    CopyText(properties->label, sizeof properties->label, LastCharacters(info.name, sizeof properties->label - 1));
    CopyText(properties->shortLabel, sizeof properties->shortLabel,
             LastCharacters(ShortenedName(info.name, sizeof properties->shortLabel + 1), 7));
    if (properties->category != 0)
        properties->flags |= vst::kParameterSupportsDisplayIndex | vst::kParameterSupportsDisplayCategory;
    return true;
}

void Plugin::processReplacing(float**, float** outputs, int32_t frames)
{
    // Cleared before the transport is asked for, so the early return below leaves silence too and
    // not old buffer contents. A null channel is skipped.
    for (int channel = 0; channel < 2; ++channel)
        if (outputs[channel] != nullptr)
            std::fill(outputs[channel], outputs[channel] + frames, 0.0f);
    const VstTimeInfo* time = getTimeInfo(kTimeRequest);
    if (time == nullptr)
        return;
    TonevaultPluginHostAddin::HostTransport transport;
    // The host marks in flags which fields it filled; ppqPos means something only when its bit is
    // set, and that is passed on as positioned.
    transport.positioned = (time->flags & vst::kPpqPosValid) != 0;
    transport.playing = (time->flags & vst::kTransportPlaying) != 0;
    transport.changed = (time->flags & vst::kTransportChanged) != 0;
    transport.cycling = (time->flags & vst::kTransportCycleActive) != 0;
    transport.samplePosition = time->samplePos;
    transport.beat = time->ppqPos;
    // The lambda captures nothing and gets the effect back through self, which is the this passed
    // as last argument.
    m_addin.TransportStep(
        transport, m_lastPosition,
        [](void* self, int kind, double beat) { static_cast<Plugin*>(self)->MIDITimeInfo(kind, beat); }, this);
    m_addin.MidiEventToHostSend();
}

int32_t Plugin::processEvents(VstEvents* events)
{
    // Through a pointer: the record's array of two is only where the host's list starts.
    VstEvent* const* list = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != vst::kMidiEventType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // Going through unsigned char matters where char is signed: a status such as 0x90 would
        // otherwise turn negative and fill the upper bits. The bytes 90 3C 64 become 0x643C90,
        // status lowest.
        const auto byte = [&](int n) { return static_cast<unsigned int>(static_cast<unsigned char>(midi->midiData[n])); };
        m_addin.MidiEvent(byte(0) | byte(1) << 8 | byte(2) << 16);
    }
    return 1;
}

int32_t Plugin::getChunk(void** data, bool isPreset)
{
    return static_cast<int32_t>(m_addin.Save(reinterpret_cast<unsigned char**>(data), 1, isPreset));
}

int32_t Plugin::setChunk(void* data, int32_t size, bool isPreset)
{
    m_addin.Load(static_cast<unsigned char*>(data), size, isPreset);
    return 0;
}

bool Plugin::getEffectName(char* text)
{
    VTBasics* basics = m_addin.GetBasics();
    const char* name = basics != nullptr ? static_cast<const char*>(basics->m_instrumentName) : "";
    CopyText(text, vst::kEffectNameSize, name[0] != 0 ? name : kDefaultEffectName);
    return true;
}

bool Plugin::getProductString(char* text)
{
    VTBasics* basics = m_addin.GetBasics();
    const char* name = basics != nullptr ? basics->GetAppName() : nullptr;
    CopyText(text, vst::kVendorTextSize, name != nullptr && name[0] != 0 ? name : kDefaultProduct);
    return true;
}

bool Plugin::getVendorString(char* text)
{
    CopyText(text, vst::kVendorTextSize, kVendor);
    return true;
}

int32_t Plugin::canDo(const char* text)
{
    // The match is exact, case included. The answer is 1 for a listed text and -1 for any other.
    for (const char* known : kCanDo)
        if (std::strcmp(text, known) == 0)
            return 1;
    return -1;
}

int32_t Plugin::setBypass(bool on)
{
    // Held notes are released before SetHostMidiOff changes the state. Switching bypass off
    // releases nothing.
    if (on && m_addin.RoutesToPort() && m_addin.GetBasics() != nullptr)
        m_addin.ReleaseHeldNotes(m_addin.InstrumentOutPort());
    m_addin.SetHostMidiOff(on);
    return 0;
}

bool Plugin::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    // Two outputs exist, as set by setNumOutputs; index 0 is labelled "VT 1" and index 1 "VT 2".
    if (index < 0 || index > 1)
        return false;
    std::snprintf(properties->label, sizeof properties->label, "VT %1d", index + 1);
    properties->flags = vst::kPinIsActive | vst::kPinIsStereo;
    return true;
}

void Plugin::MIDITimeInfo(int event, double beat)
{
    Editor* editor = GetEditor();
    // A closed editor gives a null window, and the event still goes to m_transport with the
    // add-in.
    CWnd* window = editor != nullptr && editor->isOpen() ? &editor->Client() : nullptr;
    m_transport.TimeEvent(event, beat, window, &m_addin);
}

void Plugin::AutomateParameter(int index, float value)
{
    if (m_parameterCount == 0 || m_addin.IgnoresHostParameters())
        return;
    // Set around the change so that a setParameter call the host makes in reply is ignored. It
    // must be cleared on the way out, or later host automation would be dropped as well.
    m_addin.SetIgnoreHostParameters(true);
    m_addin.SetParameterListFloat(index, value);
    setParameterAutomated(index, value);
    m_addin.SetIgnoreHostParameters(false);
}

void Plugin::VstCmd(int command, void* data)
{
    if (m_parameterCount <= 0 || data == nullptr)
        return;
    int32_t index = 0;
    // The number is copied out of data, so data needs four readable bytes but no particular
    // alignment. Commands other than 0 and 1 do nothing.
    std::memcpy(&index, data, sizeof index);
    if (command == 1)
        beginEdit(index);
    else if (command == 0)
        endEdit(index);
}

// ---- The editor ---------------------------------------------------------------------------------

Editor::Editor(Plugin* effect) : AEffEditor(effect), m_plugin(effect)
{
    m_client.SetPluginHost(&effect->HostAddin());
}

Editor::~Editor()
{
    if (isOpen())
        close();
}

bool Editor::getRect(ERect** rect)
{
    const TonevaultPluginHostAddin& addin = m_plugin->HostAddin();
    // ERect runs top, left, bottom, right, so height comes before width: an editor 800 wide and
    // 600 high gives {0, 0, 600, 800}. The host receives a pointer to m_rect, which stays valid as
    // long as the editor object.
    m_rect = {0, 0, static_cast<int16_t>(addin.EditorHeight()), static_cast<int16_t>(addin.EditorWidth())};
    *rect = &m_rect;
    return true;
}

bool Editor::open(void* parent)
{
    // A second open is refused while one window exists, and HsInitGtk is reached only once the
    // cheaper tests have passed.
    if (isOpen() || parent == nullptr || !HsInitGtk())
        return false;
    TonevaultPluginHostAddin& addin = m_plugin->HostAddin();
    const int width = addin.EditorWidth();
    const int height = addin.EditorHeight();
    HWND host = HsEmbedInForeignWindow(reinterpret_cast<uintptr_t>(parent), width, height);
    if (host == nullptr)
        return false;
    // Wraps the embedded window just long enough to serve as parent for Create. Both ways out
    // detach it, so the handle does not go with this local object.
    CWnd temporary;
    temporary.Attach(host);
    if (!m_client.Create(nullptr, "", 3, CRect(0, 0, width, height), &temporary, 1)) {
        temporary.Detach();
        HsEndEmbedding(host);
        return false;
    }
    temporary.Detach();
    // The host's view stays the host's: the client window has no parent object.
    m_client.m_pParentWnd = nullptr;
    AfxSetMainWnd(&m_client);
    addin.SetClientWindow(&m_client);
    Message record{};
    record.m_code = kRecAutomationCallback;
    record.m_args[0] = reinterpret_cast<void*>(&VstAutomationCallback);
    record.m_args[2] = m_plugin;
    // The record is a local, so it is sent and not posted: SendMessage returns only after the
    // receiver has handled it, while a posted pointer would outlive the record.
    m_client.Client().m_setHost.SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    m_client.SetVstCallback(&VstCmdCallback, m_plugin);
    m_client.Invalidate();
    m_client.SendMessage(WM_FRAME_EDITORSCHANGED, 0, 0);
    // Stored only after every step that can fail; close() hands m_host to HsEndEmbedding.
    m_host = host;
    m_systemWindow = parent;
    return true;
}

void Editor::close()
{
    ReleaseCapture();
    // The add-in lets go of the window before it is closed, so it holds no pointer to a window on
    // its way out.
    m_plugin->HostAddin().SetClientWindow(nullptr);
    if (m_client.m_hWnd != nullptr)
        m_client.SendMessage(WM_CLOSE, 0, 0);
    // Another instance's editor may have become the main window since, and then it must stay so.
    if (AfxGetMainWnd() == &m_client)
        AfxSetMainWnd(nullptr);
    HsEndEmbedding(m_host);
    m_host = nullptr;
    m_systemWindow = nullptr;
}

void Editor::idle()
{
    if (isOpen())
        HsRunPendingEvents(0);
}

// ---- The entry point ----------------------------------------------------------------------------

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(vst::HostCallback audioMaster)
{
    if (!PluginStart(theApp, theApp, kVstEnvironment))
        return nullptr;
    // The display, when there is one: the editor's size is fitted to its screen. Without one
    // the instrument still runs, without an editor.
    HsInitGtk();
    // No effect exists yet, so the callback gets a null one. A host that answers 0 for its version
    // is refused.
    if (audioMaster == nullptr || audioMaster(nullptr, vst::kHostVersion, 0, 0, nullptr, 0) == 0) {
        NSLogC("Error! call to audioMaster failed");
        return nullptr;
    }
    auto* effect = new Plugin(audioMaster, theApp.GetInstrumentName(), theApp.GetVstMax());
    if (effect->OutOfMemory()) {
        delete effect;
        return nullptr;
    }
    g_currentEffect = effect;
    AEffect* record = effect->getAeffect();
    if (record == nullptr)
        NSLogC("ERROR! effect->getAeffect returned 0");
    return record;
}
