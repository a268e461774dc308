// The scripted MIDI instrument of the MIDI tests: it reads JACK's events itself, as an instrument
// reads its MIDI input, and sends through a JACK port of its own.
#include "InstrumentEmulator.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tvtest {

namespace {

constexpr size_t kChunk = 1024;
constexpr auto kChunkGap = std::chrono::milliseconds(2);
// What the output port holds between two cycles, and how long a send waits for room in it.
constexpr size_t kOutRingBytes = 1 << 16;
constexpr auto kRoomWait = std::chrono::seconds(2);
// What the input keeps for its reader: more than the largest dump a test sends at once.
constexpr size_t kInRingBytes = 1 << 23;

bool Matches(const std::vector<int>& pattern, const Bytes& message)
{
    if (message.size() < pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != InstrumentEmulator::kAnyByte && pattern[i] != message[i])
            return false;
    }
    return true;
}

}  // namespace

// The output port: a JACK client of its own, whose cycle hands on the events Send queued.
struct InstrumentEmulator::Output {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* ring = nullptr;  // [uint32_t length][bytes] per event

    ~Output()
    {
        if (client != nullptr) {
            jack_deactivate(client);
            jack_client_close(client);
        }
        if (ring != nullptr)
            jack_ringbuffer_free(ring);
    }

    // On JACK's process thread: every whole event queued, as many as the cycle holds.
    static int OnProcess(jack_nframes_t frames, void* self)
    {
        auto& out = *static_cast<Output*>(self);
        void* buffer = jack_port_get_buffer(out.port, frames);
        jack_midi_clear_buffer(buffer);
        for (;;) {
            uint32_t length = 0;
            const size_t ready = jack_ringbuffer_read_space(out.ring);
            if (ready < sizeof length)
                break;
            jack_ringbuffer_peek(out.ring, reinterpret_cast<char*>(&length), sizeof length);
            if (ready < sizeof length + length)
                break;
            jack_midi_data_t* place = jack_midi_event_reserve(buffer, 0, length);
            if (place == nullptr)
                break;  // the rest goes in the next cycle
            jack_ringbuffer_read_advance(out.ring, sizeof length);
            jack_ringbuffer_read(out.ring, reinterpret_cast<char*>(place), length);
        }
        return 0;
    }

    // Empty when the port is open, else why not.
    std::string Open(const std::string& name, bool physical)
    {
        const auto options = JackOptions(JackNoStartServer | JackUseExactName);
        jack_status_t status{};
        client = jack_client_open(name.c_str(), options, &status);
        if (client == nullptr)
            return "no JACK client " + name + " (status " + std::to_string(status) + ")";
        ring = jack_ringbuffer_create(kOutRingBytes);
        const unsigned long flags =
            JackPortIsOutput | (physical ? JackPortIsPhysical | JackPortIsTerminal : 0);
        port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, flags, 0);
        if (ring == nullptr || port == nullptr)
            return "no JACK port " + name + ":out";
        if (jack_set_process_callback(client, OnProcess, this) != 0 || jack_activate(client) != 0)
            return "the JACK client " + name + " does not start";
        return {};
    }

    // Queues one event; false when the cycle did not make room in time.
    bool Queue(const uint8_t* bytes, size_t size)
    {
        const auto length = static_cast<uint32_t>(size);
        const auto until = std::chrono::steady_clock::now() + kRoomWait;
        while (jack_ringbuffer_write_space(ring) < sizeof length + size) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), sizeof length);
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(bytes), size);
        return true;
    }
};

bool JackServerReachable()
{
    // Asked once per process: under load libjack can hang in jack_client_close, and every
    // probe would be another chance of it. The probe client stays open until the process ends.
    static const bool reachable = [] {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        if (server == nullptr || *server == '\0')
            return false;
        return jack_client_open("tv-jack-probe", JackNoStartServer, nullptr) != nullptr;
    }();
    return reachable;
}

JackXrunWatch::~JackXrunWatch()
{
    if (m_client != nullptr)
        jack_client_close(static_cast<jack_client_t*>(m_client));
}

bool JackXrunWatch::Open(const std::string& clientName)
{
    auto* client = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
    if (client == nullptr)
        return false;
    m_client = client;
    // Three periods: well past the jitter of a server that runs in time.
    const double period = double(jack_get_buffer_size(client)) / jack_get_sample_rate(client);
    m_late = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(3 * period));
    return jack_set_xrun_callback(client, OnXrun, this) == 0 &&
           jack_set_process_callback(client, OnCycle, this) == 0 && jack_activate(client) == 0;
}

int JackXrunWatch::OnXrun(void* self)
{
    ++static_cast<JackXrunWatch*>(self)->m_count;
    return 0;
}

int JackXrunWatch::OnCycle(uint32_t, void* self)
{
    auto* watch = static_cast<JackXrunWatch*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (watch->m_lastCycle != std::chrono::steady_clock::time_point{} && now - watch->m_lastCycle > watch->m_late)
        ++watch->m_count;
    watch->m_lastCycle = now;
    return 0;
}

JackServerLock::JackServerLock()
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    const std::string name = std::string("tonevault-midi-tests-") + (server ? server : "default");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace.
    const size_t length = std::min(name.size(), sizeof address.sun_path - 2);
    std::memcpy(address.sun_path + 1, name.data(), length);
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
            m_socket = fd;
            return;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

JackServerLock::~JackServerLock()
{
    if (m_socket >= 0)
        close(m_socket);
}

InstrumentEmulator::InstrumentEmulator(std::string name, bool physical)
    : m_name(std::move(name)), m_physical(physical)
{
}

InstrumentEmulator::~InstrumentEmulator()
{
    // Input first: no callback may run into a half-destroyed emulator.
    CloseInput();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    std::lock_guard<std::mutex> hold(m_sendLock);
    m_out.reset();
}

void InstrumentEmulator::CloseInput()
{
    std::lock_guard<std::mutex> hold(m_inputLock);
    if (m_inClient == nullptr)
        return;
    auto* client = static_cast<jack_client_t*>(m_inClient);
    jack_deactivate(client);
    jack_client_close(client);
    m_inClient = nullptr;
    m_inPort = nullptr;
    if (m_reader.joinable()) {
        m_readerQuit = true;
        m_inQueued.release();
        m_reader.join();
    }
    if (m_inRing != nullptr)
        jack_ringbuffer_free(static_cast<jack_ringbuffer_t*>(m_inRing));
    m_inRing = nullptr;
}

bool InstrumentEmulator::Open()
{
    {
        auto out = std::make_unique<Output>();
        const std::string why = out->Open(m_name + "-tx", m_physical);
        if (!why.empty()) {
            std::fprintf(stderr, "instrument emulator: %s\n", why.c_str());
            return false;
        }
        std::lock_guard<std::mutex> hold(m_sendLock);
        m_out = std::move(out);
    }
    // Read event by event: an instrument acts on the bytes as they come, before an F7.
    const std::string client = m_name + "-rx";
    const auto options = JackOptions(JackNoStartServer | JackUseExactName);
    auto* in = jack_client_open(client.c_str(), options, nullptr);
    if (in == nullptr) {
        std::fprintf(stderr, "instrument emulator: no JACK client %s\n", client.c_str());
        return false;
    }
    m_inClient = in;
    m_inRing = jack_ringbuffer_create(kInRingBytes);
    if (m_inRing == nullptr) {
        CloseInput();
        return false;
    }
    m_reader = std::thread([this] { Read(); });
    const unsigned long flags =
        JackPortIsInput | (m_physical ? JackPortIsPhysical | JackPortIsTerminal : 0);
    m_inPort = jack_port_register(in, "in", JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (m_inPort == nullptr || jack_set_process_callback(in, OnProcess, this) != 0) {
        CloseInput();
        return false;
    }
    m_worker = std::thread([this] { Work(); });
    if (jack_activate(in) != 0) {
        std::fprintf(stderr, "instrument emulator: %s does not start\n", client.c_str());
        CloseInput();
        return false;
    }
    return true;
}

bool InstrumentEmulator::ConnectTo(const InstrumentEmulator& other)
{
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (m_out == nullptr)
        return false;
    return jack_connect(m_out->client, OutputPortName().c_str(), other.InputPortName().c_str()) == 0 &&
           jack_connect(m_out->client, other.OutputPortName().c_str(), InputPortName().c_str()) == 0;
}

void InstrumentEmulator::AddHook(std::vector<int> pattern, Hook hook)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_hooks.push_back({std::move(pattern), std::move(hook)});
}

void InstrumentEmulator::SetStreamHook(StreamHook hook)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_streamHook = std::move(hook);
}

void InstrumentEmulator::AnswerDeviceInquiry(const Identity& identity)
{
    AddHook({0xF0, 0x7E, kAnyByte, 0x06, 0x01, 0xF7}, [identity](const Bytes& request) {
        const uint8_t target = request[2];
        if (target != identity.deviceId && target != 0x7F)
            return std::vector<Reply>{};
        Bytes answer = {0xF0, 0x7E, identity.deviceId, 0x06, 0x02};
        answer.insert(answer.end(), identity.manufacturer.begin(), identity.manufacturer.end());
        answer.push_back(uint8_t(identity.family & 0x7F));
        answer.push_back(uint8_t((identity.family >> 8) & 0x7F));
        answer.push_back(uint8_t(identity.member & 0x7F));
        answer.push_back(uint8_t((identity.member >> 8) & 0x7F));
        answer.insert(answer.end(), identity.version, identity.version + 4);
        answer.push_back(0xF7);
        return std::vector<Reply>{{answer, 0}};
    });
}

void InstrumentEmulator::EchoAll(bool on)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_echo = on;
}

void InstrumentEmulator::DropReply(size_t n)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_fault = {true, m_repliesSent + n, true, 0};
}

void InstrumentEmulator::DelayReply(size_t n, int delayMs)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_fault = {true, m_repliesSent + n, false, delayMs};
}

void InstrumentEmulator::CutReply(size_t n, size_t keep)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_fault = {true, m_repliesSent + n, false, 0, keep};
}

void InstrumentEmulator::VanishInReply(size_t n, size_t keep)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_fault = {true, m_repliesSent + n, false, 0, keep, true};
}

bool InstrumentEmulator::Gone() { return m_gone; }

// Both clients go, so their ports leave the server's list as an unplugged device's do.
void InstrumentEmulator::ClosePorts()
{
    CloseInput();
    std::lock_guard<std::mutex> hold(m_sendLock);
    m_out.reset();
    m_gone = true;
}

bool InstrumentEmulator::WaitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_toAnswer.empty() && !m_answering; });
}

void InstrumentEmulator::Send(const Bytes& bytes)
{
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (m_out == nullptr)
        return;
    for (size_t sent = 0; sent < bytes.size(); sent += kChunk) {
        if (sent > 0)
            std::this_thread::sleep_for(kChunkGap);
        if (!m_out->Queue(bytes.data() + sent, std::min(kChunk, bytes.size() - sent))) {
            std::fprintf(stderr, "instrument emulator: JACK took nothing from %s\n",
                         OutputPortName().c_str());
            return;
        }
    }
}

std::vector<Bytes> InstrumentEmulator::Received()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_received;
}

std::vector<std::chrono::steady_clock::time_point> InstrumentEmulator::ReceivedTimes()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_receivedTimes;
}

bool InstrumentEmulator::WaitForReceived(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= count; });
}

void InstrumentEmulator::ClearReceived()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_received.clear();
    m_receivedTimes.clear();
}

// On JACK's process thread.
int InstrumentEmulator::OnProcess(uint32_t frames, void* self)
{
    auto* emulator = static_cast<InstrumentEmulator*>(self);
    auto* ring = static_cast<jack_ringbuffer_t*>(emulator->m_inRing);
    void* buffer = jack_port_get_buffer(static_cast<jack_port_t*>(emulator->m_inPort), frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    // An event's time is the moment the cycle brought it, read off the clock the tests read:
    // never before it was sent. (The server's own time of the cycle is when the cycle was due,
    // which on a busy machine comes before the cycle ran and before what it carries was sent.
    // The senders write at the start of a cycle, so the frame in the cycle adds nothing.)
    const int64_t time = std::chrono::steady_clock::now().time_since_epoch().count();
    bool queued = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
            continue;
        const auto length = static_cast<uint32_t>(event.size);
        if (jack_ringbuffer_write_space(ring) < sizeof length + sizeof time + length) {
            std::fprintf(stderr, "instrument emulator: an event of %u bytes found no room\n", length);
            continue;
        }
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), sizeof length);
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&time), sizeof time);
        jack_ringbuffer_write(ring, reinterpret_cast<const char*>(event.buffer), length);
        queued = true;
    }
    if (queued)
        emulator->m_inQueued.release();
    return 0;
}

// The reader: what the input cycle queued, in order.
void InstrumentEmulator::Read()
{
    auto* ring = static_cast<jack_ringbuffer_t*>(m_inRing);
    Bytes event;
    for (;;) {
        m_inQueued.acquire();
        for (;;) {
            uint32_t length = 0;
            int64_t time = 0;
            const size_t ready = jack_ringbuffer_read_space(ring);
            if (ready < sizeof length)
                break;
            jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), sizeof length);
            if (ready < sizeof length + sizeof time + length)
                break;
            jack_ringbuffer_read_advance(ring, sizeof length);
            jack_ringbuffer_read(ring, reinterpret_cast<char*>(&time), sizeof time);
            event.resize(length);
            jack_ringbuffer_read(ring, reinterpret_cast<char*>(event.data()), length);
            Arrived(event.data(), event.size(),
                    std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(time)));
        }
        if (m_readerQuit)
            return;
    }
}

// Only queues; answers go out from the worker, which may wait. A SysEx message that comes in
// pieces is joined again: it is one message until an event ends with its F7. A status byte
// that starts an event ends a message whose F7 never came (lost with a missed server cycle),
// as on an instrument: joined to what follows, it would hold back the next message too.
void InstrumentEmulator::Arrived(const uint8_t* bytes, size_t size,
                                 std::chrono::steady_clock::time_point time)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_toAnswer.push_back({Bytes(bytes, bytes + size), false});
        if (bytes[0] >= 0x80 && bytes[0] != 0xF7 && bytes[0] < 0xF8)
            m_partial.clear();
        const bool sysEx = !m_partial.empty() || bytes[0] == 0xF0;
        m_partial.insert(m_partial.end(), bytes, bytes + size);
        if (!sysEx || m_partial.back() == 0xF7) {
            Bytes message = std::exchange(m_partial, {});
            m_received.push_back(message);
            m_receivedTimes.push_back(time);
            m_toAnswer.push_back({std::move(message), true});
        }
    }
    m_changed.notify_all();
}

void InstrumentEmulator::Work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [&] { return m_quit || !m_toAnswer.empty(); });
        if (m_quit)
            return;
        Incoming incoming = std::move(m_toAnswer.front());
        m_toAnswer.pop_front();
        const bool echo = m_echo;
        const StreamHook stream = m_streamHook;
        m_answering = true;
        lock.unlock();
        if (stream) {
            if (!incoming.whole) {
                for (const Reply& reply : stream(incoming.bytes))
                    SendReply(reply);
            }
        } else if (incoming.whole) {
            if (echo)
                Send(incoming.bytes);
            else
                Answer(incoming.bytes);
        }
        lock.lock();
        m_answering = false;
        m_changed.notify_all();
    }
}

void InstrumentEmulator::Answer(const Bytes& request)
{
    if (request.empty() || request[0] != 0xF0)
        return;
    Hook hook;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const HookEntry& entry : m_hooks) {
            if (Matches(entry.pattern, request)) {
                hook = entry.hook;
                break;
            }
        }
    }
    if (!hook)
        return;
    for (const Reply& reply : hook(request))
        SendReply(reply);
}

void InstrumentEmulator::SendReply(const Reply& reply)
{
    int delayMs = reply.delayMs;
    size_t keep = reply.bytes.size();
    bool vanish = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const size_t number = m_repliesSent++;
        if (m_fault.armed && m_fault.replyNumber == number) {
            m_fault.armed = false;
            if (m_fault.drop)
                return;
            delayMs += m_fault.delayMs;
            keep = std::min(keep, m_fault.keep);
            vanish = m_fault.vanish;
        }
    }
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (keep == reply.bytes.size())
        Send(reply.bytes);
    else if (keep > 0)
        Send(Bytes(reply.bytes.begin(), reply.bytes.begin() + long(keep)));
    if (vanish) {
        // The kept bytes leave the port before it closes: one server cycle is 5.3 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ClosePorts();
    }
}

}  // namespace tvtest
