// Start and end of the MIDI system over RtMidi, the choice between ALSA and JACK, and the
// device lists with their names.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/private/Log.h"
#include "hostshim/Midi.h"
#include "midi/private/MidiBytes.h"
#include "midi/private/MidiSystem.h"

namespace {

enum class SystemState { NotStarted, Running, Failed, Ended };

// Guards the state below; held while the probes list ports, since RtMidi objects are not
// safe to share between threads. Never destroyed: driver threads may outlive static teardown.
std::mutex& SystemLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

SystemState g_state = SystemState::NotStarted;
RtMidi::Api g_api = RtMidi::UNSPECIFIED;
// Clients that only list ports; they never connect.
RtMidiIn* g_probeIn = nullptr;
RtMidiOut* g_probeOut = nullptr;
HsMidiErrors* g_probeErrors = nullptr;

constexpr const char* kNoName = "<no ascii name>";

// TONEVAULT_MIDI_API="alsa" or "jack" chooses; otherwise ALSA when its sequencer can be
// opened, else JACK (which finds a server that starts later, too).
RtMidi::Api ChosenApi(bool* forced)
{
    *forced = false;
    const char* chosen = std::getenv("TONEVAULT_MIDI_API");
    if (chosen != nullptr && *chosen != '\0') {
        if (strcasecmp(chosen, "jack") == 0) {
            *forced = true;
            return RtMidi::UNIX_JACK;
        }
        if (strcasecmp(chosen, "alsa") == 0) {
            *forced = true;
            return RtMidi::LINUX_ALSA;
        }
        HsLog("MIDI: TONEVAULT_MIDI_API=\"%s\" is neither \"alsa\" nor \"jack\"; ignored", chosen);
    }
    // Asking first keeps ALSA's own complaint about a missing device out of the log.
    return access("/dev/snd/seq", R_OK | W_OK) == 0 ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

bool MakeProbes(RtMidi::Api api)
{
    try {
        auto in = std::make_unique<RtMidiIn>(api, kHsMidiClientName);
        in->setErrorCallback(HsMidiOnError, g_probeErrors);
        auto out = std::make_unique<RtMidiOut>(api, kHsMidiClientName);
        out->setErrorCallback(HsMidiOnError, g_probeErrors);
        g_probeIn = in.release();
        g_probeOut = out.release();
        return true;
    } catch (const RtMidiError& error) {
        HsLog("MIDI: RtMidi over %s did not start: %s", RtMidi::getApiDisplayName(api).c_str(),
              error.what());
        return false;
    }
}

// Caller holds the system lock.
void StartLocked()
{
    g_probeErrors = new HsMidiErrors;
    g_probeErrors->context = "MIDI device list";
    g_probeErrors->quietRepeats = true;
    bool forced = false;
    RtMidi::Api api = ChosenApi(&forced);
    bool started = MakeProbes(api);
    if (!started && !forced && api == RtMidi::LINUX_ALSA) {
        api = RtMidi::UNIX_JACK;
        started = MakeProbes(api);
    }
    if (!started) {
        HsLog("MIDIClientCreate failed");
        g_state = SystemState::Failed;
        return;
    }
    g_api = api;
    g_state = SystemState::Running;
    HsTrace("MIDI: devices through RtMidi over %s", RtMidi::getApiDisplayName(api).c_str());
}

constexpr int kListAttempts = 5;

// The probe's ports in the driver's order, less the layer's own. Caller holds the system lock.
std::vector<HsMidiPort> ReadPorts(RtMidi& probe)
{
    std::vector<HsMidiPort> ports;
    const bool alsa = g_api == RtMidi::LINUX_ALSA;
    const unsigned count = probe.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string driverName = probe.getPortName(i);
        if (driverName.empty())
            continue;  // gone since it was counted
        std::string name = HsMidiDeviceName(driverName, alsa);
        if (HsMidiIsOwnPort(name))
            continue;
        ports.push_back({std::move(name), std::move(driverName)});
    }
    return ports;
}

void CopyName(const std::string& name, char* out)
{
    const char* text = name.empty() ? kNoName : name.c_str();
    const size_t full = std::strlen(text);
    size_t length = std::min(full, size_t(MAXPNAMELEN - 1));
    // Cut at a character boundary, not inside a UTF-8 sequence.
    while (length > 0 && length < full && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

MMRESULT GetCaps(bool input, UINT_PTR device, char* name)
{
    if (name == nullptr)
        return MMSYSERR_INVALPARAM;
    const std::vector<HsMidiPort> ports = HsMidiListPorts(input);
    if (device >= ports.size()) {
        CopyName({}, name);
        return MMSYSERR_ERROR;
    }
    CopyName(ports[device].name, name);
    return MMSYSERR_NOERROR;
}

MMRESULT CopyErrorText(const char* fixed, char* text, UINT size)
{
    if (text == nullptr || size == 0)
        return MMSYSERR_INVALPARAM;
    const size_t length = std::min(std::strlen(fixed), size_t(size - 1));
    std::memcpy(text, fixed, length);
    text[length] = '\0';
    return MMSYSERR_NOERROR;
}

}  // namespace

void HsMidiOnError(RtMidiError::Type type, const std::string& text, void* userData)
{
    auto* errors = static_cast<HsMidiErrors*>(userData);
    if (type == RtMidiError::DEBUG_WARNING)
        return;
    errors->failed = true;
    if (errors->quietRepeats) {
        if (text == errors->lastText)
            return;
        errors->lastText = text;
    }
    HsLog("%s: %s", errors->context.c_str(), text.c_str());
}

bool HsMidiStarted()
{
    std::lock_guard<std::mutex> hold(SystemLock());
    if (g_state == SystemState::NotStarted)
        StartLocked();
    return g_state == SystemState::Running;
}

RtMidi::Api HsMidiApi()
{
    std::lock_guard<std::mutex> hold(SystemLock());
    return g_api;
}

std::vector<HsMidiPort> HsMidiListPorts(bool input)
{
    if (!HsMidiStarted())
        return {};
    std::lock_guard<std::mutex> hold(SystemLock());
    RtMidi* probe = input ? static_cast<RtMidi*>(g_probeIn) : static_cast<RtMidi*>(g_probeOut);
    if (probe == nullptr)
        return {};
    // RtMidi reads the ports one by one, so a port that comes or goes meanwhile shifts the
    // others; a list counts once the next read agrees with it.
    std::vector<HsMidiPort> ports = ReadPorts(*probe);
    for (int attempt = 1; attempt < kListAttempts; ++attempt) {
        std::vector<HsMidiPort> again = ReadPorts(*probe);
        if (again == ports)
            break;
        ports = std::move(again);
    }
    // By name, so that the numbering does not follow the order in which the driver met the
    // devices (ALSA's client numbers change with the order of plugging in).
    std::stable_sort(ports.begin(), ports.end(),
                     [](const HsMidiPort& a, const HsMidiPort& b) { return a.name < b.name; });
    return ports;
}

bool HsMidiFindPort(RtMidi& midi, const std::string& driverName, unsigned* index)
{
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (midi.getPortName(i) == driverName) {
            *index = i;
            return true;
        }
    }
    return false;
}

void initCoreMIDI()
{
    HsMidiStarted();
    // The network MIDI session has no counterpart here.
}

void destroyCoreMIDI()
{
    HsMidiCloseAllInputs();
    HsMidiCloseAllOutputs();
    std::lock_guard<std::mutex> hold(SystemLock());
    delete g_probeIn;
    delete g_probeOut;
    g_probeIn = nullptr;
    g_probeOut = nullptr;
    g_state = SystemState::Ended;
}

void HsMidiLeaveAtExit()
{
    std::lock_guard<std::mutex> hold(SystemLock());
    g_state = SystemState::Ended;
}

UINT midiOutGetNumDevs()
{
    return UINT(HsMidiListPorts(false).size());
}

UINT midiInGetNumDevs()
{
    return UINT(HsMidiListPorts(true).size());
}

MMRESULT midiOutGetDevCaps(UINT_PTR device, tagMIDIOUTCAPS* caps, UINT)
{
    return GetCaps(false, device, caps != nullptr ? caps->szPname : nullptr);
}

MMRESULT midiInGetDevCaps(UINT_PTR device, tagMIDIINCAPS* caps, UINT)
{
    return GetCaps(true, device, caps != nullptr ? caps->szPname : nullptr);
}

MMRESULT midiInGetErrorText(MMRESULT, char* text, UINT size)
{
    return CopyErrorText("no MIDI IN Error text available", text, size);
}

MMRESULT midiOutGetErrorText(MMRESULT, char* text, UINT size)
{
    return CopyErrorText("no MIDI OUT Error text available", text, size);
}
