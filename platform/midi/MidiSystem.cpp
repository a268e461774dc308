// Start and end of the MIDI system: the choice between the ALSA sequencer and a JACK server,
// the device lists with their names, and the port watch's waits for devices that come and go.
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/private/Log.h"
#include "hostshim/Utf8.h"
#include "midi/private/AlsaMidi.h"
#include "midi/private/JackMidi.h"
#include "midi/private/MidiBytes.h"
#include "midi/private/MidiSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class SystemState { NotStarted, Running, Failed, Ended };

// Guards the state below. Never destroyed: driver threads may outlive static teardown.
std::mutex& SystemLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

SystemState g_state = SystemState::NotStarted;
HsMidiDriver g_driver = HsMidiDriver::None;

constexpr const char* kNoName = "<no ascii name>";
constexpr const char* kSequencer = "/dev/snd/seq";
// What a wait falls back to when it cannot be woken.
constexpr DWORD kUnwakeableWaitMs = 2000;

// Written to wake the port watch's wait: a change was reported, or the watch is to stop.
int WakeDescriptor()
{
    static const int descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return descriptor;
}

// TONEVAULT_MIDI_API="alsa" or "jack" chooses; otherwise ALSA when its sequencer is there,
// else JACK (which finds a server that starts later, too).
HsMidiDriver ChosenDriver(bool* forced)
{
    *forced = false;
    const char* chosen = std::getenv("TONEVAULT_MIDI_API");
    if (chosen != nullptr && *chosen != '\0') {
        if (strcasecmp(chosen, "jack") == 0) {
            *forced = true;
            return HsMidiDriver::Jack;
        }
        if (strcasecmp(chosen, "alsa") == 0) {
            *forced = true;
            return HsMidiDriver::Alsa;
        }
        HsLog("MIDI: TONEVAULT_MIDI_API=\"%s\" is neither \"alsa\" nor \"jack\"; ignored", chosen);
    }
    // Asking first keeps ALSA's own complaint about a missing device out of the log.
    return access(kSequencer, R_OK | W_OK) == 0 ? HsMidiDriver::Alsa : HsMidiDriver::Jack;
}

// Caller holds the system lock. Without any MIDI system this says so once and goes on: the
// device lists are empty until a JACK server starts.
void StartLocked()
{
    bool forced = false;
    HsMidiDriver driver = ChosenDriver(&forced);
    std::string alsaMissing;
    if (driver == HsMidiDriver::Alsa) {
        if (HsAlsaStart()) {
            g_driver = HsMidiDriver::Alsa;
            g_state = SystemState::Running;
            return;
        }
        if (forced) {
            HsLog("no MIDI system: the ALSA sequencer (%s) cannot be opened", kSequencer);
            g_state = SystemState::Failed;
            return;
        }
        alsaMissing = std::string("the ALSA sequencer (") + kSequencer + ") cannot be opened";
    } else if (!forced) {
        alsaMissing = std::string("no ALSA sequencer (") + kSequencer + ")";
    }
    g_driver = HsMidiDriver::Jack;
    g_state = SystemState::Running;
    std::string why;
    if (!HsJackStart(&why))
        HsLog("no MIDI system: %s%sno JACK server \"%s\" running%s; devices appear when one starts",
              alsaMissing.c_str(), alsaMissing.empty() ? "" : " and ",
              HsJackServerName().c_str(), why.c_str());
}

void CopyName(const std::string& name, char* out)
{
    HsCopyCut(out, MAXPNAMELEN, name.empty() ? kNoName : name.c_str());
}

template <typename Caps>
MMRESULT GetCaps(bool input, UINT_PTR device, Caps* caps)
{
    if (caps == nullptr)
        return MMSYSERR_INVALPARAM;
    const std::vector<HsMidiPort> ports = HsMidiListPorts(input);
    if (device >= ports.size()) {
        CopyName({}, caps->szPname);
        caps->fDevice = false;
        return MMSYSERR_ERROR;
    }
    CopyName(ports[device].name, caps->szPname);
    caps->fDevice = ports[device].device;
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

void HsMidiReport(HsMidiErrors& errors, const std::string& text)
{
    errors.failed = true;
    if (errors.quietRepeats) {
        if (text == errors.lastText)
            return;
        errors.lastText = text;
    }
    HsLog("%s: %s", errors.context.c_str(), text.c_str());
}

bool HsMidiStarted()
{
    std::lock_guard<std::mutex> hold(SystemLock());
    if (g_state == SystemState::NotStarted)
        StartLocked();
    return g_state == SystemState::Running;
}

HsMidiDriver HsMidiChosenDriver()
{
    std::lock_guard<std::mutex> hold(SystemLock());
    return g_driver;
}

std::vector<HsMidiPort> HsMidiListPorts(bool input)
{
    if (!HsMidiStarted())
        return {};
    std::vector<HsMidiPort> ports = HsMidiChosenDriver() == HsMidiDriver::Alsa
                                        ? HsAlsaListPorts(input)
                                        : HsJackListPorts(input);
    // By name, so that the numbering does not follow the order in which the driver met the
    // devices (ALSA's client numbers change with the order of plugging in).
    std::stable_sort(ports.begin(), ports.end(),
                     [](const HsMidiPort& a, const HsMidiPort& b) { return a.name < b.name; });
    return ports;
}

std::unique_ptr<HsMidiInLink> HsMidiConnectInput(const HsMidiPort& device, HsMidiReceiveFn receive,
                                                 void* user, HsMidiErrors& errors)
{
    if (HsMidiChosenDriver() == HsMidiDriver::Alsa)
        return HsAlsaConnectInput(device, receive, user, errors);
    return HsJackConnectInput(device, receive, user, errors);
}

std::unique_ptr<HsMidiOutLink> HsMidiConnectOutput(const HsMidiPort& device, HsMidiErrors& errors)
{
    if (HsMidiChosenDriver() == HsMidiDriver::Alsa)
        return HsAlsaConnectOutput(device, errors);
    return HsJackConnectOutput(device, errors);
}

void HsMidiNoteChange()
{
    const uint64_t one = 1;
    if (WakeDescriptor() >= 0) {
        [[maybe_unused]] const ssize_t written = write(WakeDescriptor(), &one, sizeof one);
    }
}

void HsMidiWakePortWait()
{
    HsMidiNoteChange();
}

bool HsMidiReportsPortChanges()
{
    if (!HsMidiStarted())
        return false;
    return HsMidiChosenDriver() == HsMidiDriver::Alsa ? HsAlsaWatching() : HsJackConnected();
}

void HsMidiWaitForPortChange(DWORD timeoutMs)
{
    if (WakeDescriptor() < 0 && timeoutMs == INFINITE)
        timeoutMs = kUnwakeableWaitMs;
    const bool forever = timeoutMs == INFINITE;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    const bool alsa = HsMidiStarted() && HsMidiChosenDriver() == HsMidiDriver::Alsa;
    for (;;) {
        pollfd fds[9] = {};
        fds[0] = {WakeDescriptor(), POLLIN, 0};
        const int count = 1 + (alsa ? HsAlsaWatchDescriptors(fds + 1, 8) : 0);
        int waitMs = -1;
        if (!forever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            waitMs = int(std::max<int64_t>(left.count(), 0));
        }
        const int ready = poll(fds, nfds_t(count), waitMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            uint64_t value = 0;
            [[maybe_unused]] const ssize_t taken = read(fds[0].fd, &value, sizeof value);
            return;
        }
        // The sequencer also announces clients without ports, a device list's among them:
        // those end no wait.
        bool announced = false;
        for (int i = 1; i < count; ++i)
            announced = announced || (fds[i].revents & POLLIN) != 0;
        if (announced && HsAlsaTakeAnnouncements())
            return;
        if (!forever && Clock::now() >= until)
            return;
    }
}

namespace {

// Starts the system and lists the devices once, off the caller's thread. The first listing
// over JACK touches every port slot of the server's shared memory (tens of milliseconds);
// afterwards a listing is quick. Whoever asks meanwhile waits on the locks. Never destroyed,
// like the locks: joined where the system ends.
std::thread* g_starter = nullptr;
std::mutex& StarterLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

void JoinStarter()
{
    std::thread* starter = nullptr;
    {
        std::lock_guard<std::mutex> hold(StarterLock());
        std::swap(starter, g_starter);
    }
    if (starter != nullptr && starter->joinable() && starter->get_id() != std::this_thread::get_id())
        starter->join();
    delete starter;
}

}  // namespace

void initCoreMIDI()
{
    std::lock_guard<std::mutex> hold(StarterLock());
    if (g_starter != nullptr)
        return;
    g_starter = new std::thread([] {
        if (!HsMidiStarted())
            return;
        HsMidiListPorts(true);
        HsMidiListPorts(false);
    });
    // The network MIDI session has no counterpart here.
}

void destroyCoreMIDI()
{
    JoinStarter();
    {
        std::lock_guard<std::mutex> hold(SystemLock());
        g_state = SystemState::Ended;
    }
    // Ended first, so that closing the devices opens no client to hear of changes.
    HsJackEnd(true);
    HsAlsaEnd(true);
    HsMidiCloseAllInputs();
    HsMidiCloseAllOutputs();
    HsMidiNoteChange();
}

void HsMidiLeaveAtExit()
{
    JoinStarter();
    std::lock_guard<std::mutex> hold(SystemLock());
    HsJackEnd(false);
    HsAlsaEnd(false);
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
    return GetCaps(false, device, caps);
}

MMRESULT midiInGetDevCaps(UINT_PTR device, tagMIDIINCAPS* caps, UINT)
{
    return GetCaps(true, device, caps);
}

bool HsMidiConnectionsLost()
{
    return HsMidiAnyInputLost() || HsMidiAnyOutputLost();
}

MMRESULT midiInGetErrorText(MMRESULT, char* text, UINT size)
{
    return CopyErrorText("no MIDI IN Error text available", text, size);
}

MMRESULT midiOutGetErrorText(MMRESULT, char* text, UINT size)
{
    return CopyErrorText("no MIDI OUT Error text available", text, size);
}
