// The MIDI system over the ALSA sequencer: RtMidi connections for the devices in use, the
// device lists, and the announce port that tells the port watch of ports that come and go.
#include "midi/private/AlsaMidi.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>

#include "core/private/Log.h"
#include "midi/private/MidiBytes.h"

namespace {

// Guards the watch and the list's error record. Never destroyed: driver threads may outlive
// static teardown.
std::mutex& AlsaLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// The list's errors: a failing sequencer is logged once, not at every look.
HsMidiErrors& ListErrors()
{
    static auto* errors = [] {
        auto* made = new HsMidiErrors;
        made->context = "MIDI device list";
        made->quietRepeats = true;
        return made;
    }();
    return *errors;
}

struct AnnounceWatch {
    snd_seq_t* seq = nullptr;
    int client = -1;
    bool tried = false;
    bool ended = false;
};
AnnounceWatch g_watch;  // under AlsaLock

constexpr int kListAttempts = 5;

// The RtMidi error callback, installed right after construction so that RtMidi reports through
// it instead of throwing; userData is an HsMidiErrors.
void OnRtMidiError(RtMidiError::Type type, const std::string& text, void* userData)
{
    if (type == RtMidiError::DEBUG_WARNING)
        return;
    HsMidiReport(*static_cast<HsMidiErrors*>(userData), text);
}

// The object's ports in RtMidi's order, less the program's own.
std::vector<HsMidiPort> ReadPorts(RtMidi& lister)
{
    std::vector<HsMidiPort> ports;
    const unsigned count = lister.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string driverName = lister.getPortName(i);
        if (driverName.empty())
            continue;  // gone since it was counted
        std::string name = HsMidiDeviceName(driverName, true);
        if (HsMidiIsOwnPort(name))
            continue;
        ports.push_back({std::move(name), std::move(driverName)});
    }
    return ports;
}

// The index of the port with this driver name in the object's own list.
bool FindPort(RtMidi& midi, const std::string& driverName, unsigned* index)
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

// Connects the object to the device; false when it is gone or RtMidi reported why not.
bool OpenPort(RtMidi& midi, const HsMidiPort& device, const char* portName, HsMidiErrors& errors)
{
    unsigned index = 0;
    if (!FindPort(midi, device.driverName, &index))
        return false;
    errors.failed = false;
    midi.openPort(index, portName);
    return midi.isPortOpen() && !errors.failed;
}

class AlsaInLink final : public HsMidiInLink {
public:
    AlsaInLink(HsMidiReceiveFn receive, void* user) : m_receive(receive), m_user(user) {}
    // Closing the RtMidi object ends its callbacks.
    ~AlsaInLink() override = default;

    static void OnMessage(double, std::vector<unsigned char>* message, void* self)
    {
        auto* link = static_cast<AlsaInLink*>(self);
        link->m_receive(message->data(), message->size(), link->m_user);
    }

    HsMidiReceiveFn m_receive;
    void* m_user;
    std::unique_ptr<RtMidiIn> m_in;
};

class AlsaOutLink final : public HsMidiOutLink {
public:
    explicit AlsaOutLink(HsMidiErrors& errors) : m_errors(errors) {}

    bool Send(const unsigned char* data, size_t size) override
    {
        m_errors.failed = false;
        m_out->sendMessage(data, size);
        return !m_errors.failed;
    }

    HsMidiErrors& m_errors;
    std::unique_ptr<RtMidiOut> m_out;
};

// Caller holds AlsaLock. A sequencer client only while it reads: none stays without ports.
template <typename Lister>
std::vector<HsMidiPort> ListWith()
{
    std::unique_ptr<Lister> lister;
    try {
        lister = std::make_unique<Lister>(RtMidi::LINUX_ALSA, kHsMidiClientName);
    } catch (const RtMidiError& error) {
        HsMidiReport(ListErrors(), error.what());
        return {};
    }
    lister->setErrorCallback(OnRtMidiError, &ListErrors());
    // RtMidi reads the ports one by one, so a port that comes or goes meanwhile shifts the
    // others; a list counts once the next read agrees with it.
    std::vector<HsMidiPort> ports = ReadPorts(*lister);
    for (int attempt = 1; attempt < kListAttempts; ++attempt) {
        std::vector<HsMidiPort> again = ReadPorts(*lister);
        if (again == ports)
            break;
        ports = std::move(again);
    }
    return ports;
}

// Caller holds AlsaLock.
bool OpenWatchLocked()
{
    if (g_watch.seq != nullptr)
        return true;
    if (g_watch.tried || g_watch.ended)
        return false;
    g_watch.tried = true;
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
        HsLog("MIDI: the ALSA sequencer's announcements cannot be read; devices are looked "
              "for every 2 seconds");
        return false;
    }
    snd_seq_set_client_name(seq, kHsMidiClientName);
    // Hidden from other programs: it only listens.
    const int port = snd_seq_create_simple_port(seq, "port watch",
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0 ||
        snd_seq_connect_from(seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) {
        snd_seq_close(seq);
        HsLog("MIDI: the ALSA sequencer's announce port cannot be heard; devices are looked "
              "for every 2 seconds");
        return false;
    }
    g_watch.seq = seq;
    g_watch.client = snd_seq_client_id(seq);
    return true;
}

}  // namespace

bool HsAlsaStart()
{
    try {
        RtMidiOut probe(RtMidi::LINUX_ALSA, kHsMidiClientName);
        return true;
    } catch (const RtMidiError& error) {
        std::lock_guard<std::mutex> hold(AlsaLock());
        HsMidiReport(ListErrors(), error.what());
        return false;
    }
}

std::vector<HsMidiPort> HsAlsaListPorts(bool input)
{
    std::lock_guard<std::mutex> hold(AlsaLock());
    return input ? ListWith<RtMidiIn>() : ListWith<RtMidiOut>();
}

std::unique_ptr<HsMidiInLink> HsAlsaConnectInput(const HsMidiPort& device, HsMidiReceiveFn receive,
                                                 void* user, HsMidiErrors& errors)
{
    auto link = std::make_unique<AlsaInLink>(receive, user);
    try {
        link->m_in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kHsMidiClientName);
    } catch (const RtMidiError& error) {
        HsMidiReport(errors, error.what());
        return nullptr;
    }
    RtMidiIn& in = *link->m_in;
    in.setErrorCallback(OnRtMidiError, &errors);
    // SysEx on; clock and active sensing too, since they are delivered as short messages.
    in.ignoreTypes(false, false, false);
    in.setCallback(&AlsaInLink::OnMessage, link.get());
    if (!OpenPort(in, device, "MIDI IN Port", errors))
        return nullptr;
    return link;
}

std::unique_ptr<HsMidiOutLink> HsAlsaConnectOutput(const HsMidiPort& device, HsMidiErrors& errors)
{
    auto link = std::make_unique<AlsaOutLink>(errors);
    try {
        link->m_out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kHsMidiClientName);
    } catch (const RtMidiError& error) {
        HsMidiReport(errors, error.what());
        return nullptr;
    }
    link->m_out->setErrorCallback(OnRtMidiError, &errors);
    if (!OpenPort(*link->m_out, device, "MIDI OUT Port", errors))
        return nullptr;
    return link;
}

bool HsAlsaWatching()
{
    std::lock_guard<std::mutex> hold(AlsaLock());
    return OpenWatchLocked();
}

int HsAlsaWatchDescriptors(pollfd* fds, int room)
{
    std::lock_guard<std::mutex> hold(AlsaLock());
    if (!OpenWatchLocked() || room <= 0)
        return 0;
    const int count = std::min(snd_seq_poll_descriptors_count(g_watch.seq, POLLIN), room);
    return count > 0 ? snd_seq_poll_descriptors(g_watch.seq, fds, unsigned(count), POLLIN) : 0;
}

bool HsAlsaTakeAnnouncements()
{
    std::lock_guard<std::mutex> hold(AlsaLock());
    if (g_watch.seq == nullptr)
        return false;
    bool changed = false;
    for (;;) {
        snd_seq_event_t* event = nullptr;
        const int rc = snd_seq_event_input(g_watch.seq, &event);
        if (rc == -ENOSPC) {
            changed = true;  // announcements were lost: look again
            continue;
        }
        if (rc < 0 || event == nullptr)
            break;
        switch (event->type) {
        case SND_SEQ_EVENT_PORT_START:
        case SND_SEQ_EVENT_PORT_EXIT:
        case SND_SEQ_EVENT_PORT_CHANGE:
            changed = changed || event->data.addr.client != g_watch.client;
            break;
        default:
            break;  // clients without ports, such as a device list's, change no list
        }
    }
    return changed;
}

void HsAlsaEnd(bool close)
{
    std::lock_guard<std::mutex> hold(AlsaLock());
    g_watch.ended = true;
    if (close && g_watch.seq != nullptr)
        snd_seq_close(g_watch.seq);
    g_watch.seq = nullptr;
}
