// The MIDI system over a JACK server through libjack: a client for each port in use, the process
// cycle that moves its events, the device list, and the reports of ports that come and go.
//
// Each port has a client of its own, named after the program. The port is registered before
// the client is activated and leaves with the client: jack2 walks a client's port list on its
// notification thread without a lock, so ports added to or taken from an active client can
// crash it. Separate clients also keep the graph free of loops, which a device whose input and
// output share a client would otherwise close through a client of ours holding both ends.
// While no port is in use, one client without ports lists the devices and hears of changes.
#include "midi/private/JackMidi.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <jack/thread.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/private/Log.h"
#include "midi/private/MidiBytes.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a connection is tried while no server answers: each try costs libjack a few
// milliseconds (it sets up and takes down its shared state and metadata store).
constexpr auto kRetryGap = std::chrono::seconds(1);
// How often while a jack2 server's socket is missing: a try could only fail, unless this
// libjack keeps its sockets elsewhere.
constexpr auto kNoSocketRetryGap = std::chrono::seconds(30);
// What an output port holds between two cycles: far more than the paced SysEx sends put there
// in one.
constexpr size_t kOutRingBytes = 1 << 16;
// What an input port holds between its cycle and the thread that hands it on: seconds of SysEx
// at any speed a device sends.
constexpr size_t kInRingBytes = 1 << 22;
// How long a send waits for room in the port, and a close for what is queued to go out: many
// cycles of any server.
constexpr auto kDrainWait = std::chrono::milliseconds(300);
// How a refused connection to a server whose socket is there is tried again: about two seconds.
constexpr int kBusyServerTries = 8;
constexpr auto kBusyServerPause = std::chrono::milliseconds(250);
// Room a cycle's MIDI buffer keeps for its own bookkeeping and the event's header.
constexpr size_t kBufferOverhead = 64;

// Guards the clients below. Never destroyed: driver threads may outlive static teardown.
std::mutex& JackLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Set at process exit: clients are left to the process's end.
std::atomic<bool> g_leaving{false};
// How many times the server has stopped under the program's clients.
std::atomic<unsigned> g_serversLost{0};
// When the first of the program's clients was told that their server stopped. The next
// connection waits for the notification threads of the dead clients to settle: libjack's first
// connection after a stop closes the dead clients of the process, cancelling their notification
// threads, and one still busy with the stopping server's last reports then holds a lock of
// libjack forever (every later call of libjack in the process waits on it).
std::atomic<Clock::rep> g_lostAt{0};
// How long the next connection waits at most for threads that do not settle.
constexpr auto kReportsWait = std::chrono::seconds(10);
// How long a close waits at most for the client to take the news of the program's other
// clients coming and going (a client the server put out of the graph hears nothing more).
constexpr auto kNewsWait = std::chrono::seconds(2);

// ---- libjack's notification threads ----
//
// libjack cancels a client's notification thread wherever it is when the client is closed. The
// thread takes the news of a client coming or going (its own arrival among them, and every
// client already there) under a lock of the process: cancelled there, it leaves the lock held.
// So a close waits until the thread is waiting for its server's next word. The threads libjack
// starts are started here, to know which one is a client's.

struct JackThread {
    std::atomic<pid_t> tid{0};  // 0 until the thread runs
};

// The last thread libjack started on this thread: during a connection, the new client's
// notification thread (libjack's message thread, when it starts one, comes first).
thread_local std::shared_ptr<JackThread> t_lastStarted;

struct JackThreadStart {
    void* (*routine)(void*);
    void* arg;
    std::shared_ptr<JackThread> thread;
};

void* RunJackThread(void* arg)
{
    auto* start = static_cast<JackThreadStart*>(arg);
    void* (*routine)(void*) = start->routine;
    void* routineArg = start->arg;
    start->thread->tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
    delete start;
    return routine(routineArg);
}

int StartJackThread(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg)
{
    auto started = std::make_shared<JackThread>();
    auto* start = new JackThreadStart{routine, arg, started};
    const int rc = pthread_create(thread, attr, RunJackThread, start);
    if (rc != 0) {
        delete start;
        return rc;
    }
    t_lastStarted = std::move(started);
    return 0;
}

// Up to size bytes of a small file of /proc; empty when it is gone.
std::string ReadProcFile(const std::string& path)
{
    char text[512];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    return got > 0 ? std::string(text, size_t(got)) : std::string();
}

// Whether the thread has ended, or sleeps in a read of its socket: cancelling it there
// leaves nothing held.
bool WaitsForItsServer(const JackThread* thread)
{
    const pid_t tid = thread != nullptr ? thread->tid.load() : 0;
    if (tid <= 0)
        return false;
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    const std::string stat = ReadProcFile(task + "/stat");
    if (stat.empty())
        return true;
    const size_t name = stat.rfind(')');
    if (name == std::string::npos || name + 2 >= stat.size())
        return false;
    const char state = stat[name + 2];
    if (state == 'Z' || state == 'X')
        return true;
    if (state != 'S')
        return false;
    const std::string call = ReadProcFile(task + "/syscall");
    char* end = nullptr;
    const long number = std::strtol(call.c_str(), &end, 10);
    if (end == call.c_str())
        return false;  // "running"
    return number == SYS_read || number == SYS_recvfrom || number == SYS_recvmsg;
}

// Waits a while for the thread to wait for its server.
void AwaitQuiet(const JackThread* thread)
{
    const Clock::time_point until = Clock::now() + kNewsWait;
    while (!WaitsForItsServer(thread) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Under JackLock: the program's other clients are told to expect the news of this one opened
// (+) or closed (-).
void ExpectEverywhere(char change, const std::string& name);

struct JackClient {
    JackClient() = default;
    ~JackClient()
    {
        // A client whose server stopped is never closed: once libjack has tried to connect
        // again, closing such a client crashes it. The process's end frees it.
        if (client != nullptr && !g_leaving && !Dead()) {
            AwaitNews();
            AwaitQuiet(notifier.get());
            ExpectEverywhere('-', name);
            jack_client_close(client);
        }
    }
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // The news of another client of the program opened (+) or closed (-) is on its way to this
    // one: libjack's notification thread of each client takes such news under a lock of the
    // process, and a close cancels that thread wherever it is. Cancelled with the lock held,
    // it left every later open and close of the process waiting for ever.
    void Expect(char change, const std::string& other)
    {
        std::lock_guard<std::mutex> hold(newsLock);
        ++news[change + other];
    }
    // On the notification thread, once the news is taken (the lock let go).
    void Took(char change, const char* other)
    {
        {
            std::lock_guard<std::mutex> hold(newsLock);
            const auto at = news.try_emplace(change + std::string(other), 0).first;
            // Below zero when the news came before it was expected, or is another program's.
            if (--at->second == 0)
                news.erase(at);
        }
        newsTaken.notify_all();
    }
    void AwaitNews()
    {
        std::unique_lock<std::mutex> hold(newsLock);
        newsTaken.wait_for(hold, kNewsWait, [this] {
            return std::none_of(news.begin(), news.end(), [](const auto& n) { return n.second > 0; });
        });
    }

    // The server stopped: this client's shut-down report came, or another client's did (the
    // program's clients share one server, and the reports come one by one).
    bool Dead() const { return era != g_serversLost; }
    // Its server stopped and its notification thread may still be taking the last reports.
    bool Unsettled() const { return Dead() && !WaitsForItsServer(notifier.get()); }

    jack_client_t* client = nullptr;
    std::string name;
    unsigned era = g_serversLost;  // the server this client was opened on
    std::shared_ptr<JackThread> notifier;  // libjack's notification thread of the client
    std::mutex newsLock;
    std::condition_variable newsTaken;
    std::map<std::string, int> news;  // news of other clients still to come, by change and name
};

// Under JackLock: the clients of the ports in use (owned by their links), the client without
// ports (only while there are none), and when a connection was last tried.
std::vector<JackClient*> g_portClients;
std::unique_ptr<JackClient>* g_watcher = new std::unique_ptr<JackClient>;
Clock::time_point g_lastTry;
bool g_lastTryFailed = false;
bool g_ended = false;
bool g_connected = false;  // a client was connected, and its loss has not been logged
// Under JackLock: dead clients let go while their notification threads had not settled.
std::vector<std::unique_ptr<JackClient>>* g_unsettled = new std::vector<std::unique_ptr<JackClient>>;

void ExpectEverywhere(char change, const std::string& name)
{
    for (JackClient* other : g_portClients)
        if (!other->Dead() && other->name != name)
            other->Expect(change, name);
    if (JackClient* watcher = g_watcher->get(); watcher != nullptr && !watcher->Dead() && watcher->name != name)
        watcher->Expect(change, name);
}

// libjack's last error text, for the layer's own log lines.
std::mutex g_jackTextLock;
std::string g_jackText;

void OnJackError(const char* text)
{
    std::lock_guard<std::mutex> hold(g_jackTextLock);
    g_jackText = text != nullptr ? text : "";
}

void OnJackInfo(const char*) {}

std::string LastJackError()
{
    std::lock_guard<std::mutex> hold(g_jackTextLock);
    return g_jackText.empty() ? std::string() : " (" + g_jackText + ")";
}

// Whether the server's socket is where jack2 puts it (/dev/shm/jack_<server>_<uid>_0, or
// without the uid for a server that lets every user in). Any other libjack is always tried.
bool ServerSocketSeen()
{
    static const bool jack2 = std::strncmp(jack_get_version_string(), "1.9.", 4) == 0;
    if (!jack2)
        return true;
    const std::string stem = "/dev/shm/jack_" + HsJackServerName() + "_";
    const std::string own = stem + std::to_string(getuid()) + "_0";
    const std::string shared = stem + "0";
    return access(own.c_str(), F_OK) == 0 || access(shared.c_str(), F_OK) == 0;
}

// ---- the process cycle (JACK's real-time thread: no locks, no allocation) ----

// The cycle only copies what came into a queue: handing it on takes locks and memory, and a
// cycle that waited for a lock held by an ordinary thread missed its time on a loaded machine,
// and with it what the server carried in the cycles it missed.
struct JackIn {
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* ring = nullptr;  // [uint32_t length][bytes], read by the delivery thread
    int wake = -1;                      // an eventfd the cycle writes to when it queued events
    std::atomic<unsigned> dropped{0};   // events the queue had no room for
};

struct JackOut {
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* ring = nullptr;  // [uint32_t length][bytes], written by Send
};

// Whether the ring's next [uint32_t length][bytes] record is whole (its writer may be between
// the two), and its length.
bool WholeRecord(jack_ringbuffer_t* ring, uint32_t* length)
{
    const size_t ready = jack_ringbuffer_read_space(ring);
    if (ready < sizeof *length)
        return false;
    jack_ringbuffer_peek(ring, reinterpret_cast<char*>(length), sizeof *length);
    return ready >= sizeof *length + *length;
}

int ProcessInput(jack_nframes_t frames, void* arg)
{
    auto& in = *static_cast<JackIn*>(arg);
    void* buffer = jack_port_get_buffer(in.port, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    bool queued = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
            continue;
        const auto length = static_cast<uint32_t>(event.size);
        if (jack_ringbuffer_write_space(in.ring) < sizeof length + length) {
            in.dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        jack_ringbuffer_write(in.ring, reinterpret_cast<const char*>(&length), sizeof length);
        jack_ringbuffer_write(in.ring, reinterpret_cast<const char*>(event.buffer), length);
        queued = true;
    }
    if (queued) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(in.wake, &one, sizeof one);
    }
    return 0;
}

int ProcessOutput(jack_nframes_t frames, void* arg)
{
    const auto& out = *static_cast<const JackOut*>(arg);
    void* buffer = jack_port_get_buffer(out.port, frames);
    jack_midi_clear_buffer(buffer);
    bool wrote = false;
    uint32_t length = 0;
    while (WholeRecord(out.ring, &length)) {
        jack_midi_data_t* place = jack_midi_event_reserve(buffer, 0, length);
        if (place == nullptr && wrote)
            break;  // the cycle is full: the rest goes in the next one
        jack_ringbuffer_read_advance(out.ring, sizeof length);
        if (place == nullptr) {
            // Larger than any cycle carries; Send refuses such messages, so this never waits.
            jack_ringbuffer_read_advance(out.ring, length);
            continue;
        }
        jack_ringbuffer_read(out.ring, reinterpret_cast<char*>(place), length);
        wrote = true;
    }
    return 0;
}

// ---- notifications (libjack's notification thread) ----

void OnPortRegistration(jack_port_id_t id, int registered, void* arg)
{
    auto* client = static_cast<JackClient*>(arg);
    if (registered != 0) {
        // The program's own ports and audio ports change no device list. (A port on its way
        // out has lost its name and type already, so those are always reported.)
        const jack_port_t* port = jack_port_by_id(client->client, id);
        if (port != nullptr && (HsMidiIsOwnPort(jack_port_name(port)) ||
                                std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) != 0))
            return;
    }
    HsMidiNoteChange();
}

void OnPortRename(jack_port_id_t, const char*, const char*, void*)
{
    HsMidiNoteChange();
}

void OnClientRegistration(const char* name, int registered, void* arg)
{
    if (name != nullptr)
        static_cast<JackClient*>(arg)->Took(registered != 0 ? '+' : '-', name);
}

void OnShutdown(jack_status_t, const char*, void* arg)
{
    // The first report of a server's stop counts it; the other clients' reports find it counted.
    auto* client = static_cast<JackClient*>(arg);
    unsigned era = client->era;
    if (g_serversLost.compare_exchange_strong(era, era + 1))
        g_lostAt = Clock::now().time_since_epoch().count();
    HsMidiNoteChange();
}

// ---- clients (under JackLock) ----

// Lets a client go: a live one is closed, a dead one is kept until its thread settled.
void Release(std::unique_ptr<JackClient> client)
{
    if (client != nullptr && client->Unsettled())
        g_unsettled->push_back(std::move(client));
}

// Whether the notification thread of every client of a stopped server has settled, or long
// enough has passed since the first was told.
bool ReportsIn()
{
    const auto unsettled = [](const JackClient* client) {
        return client != nullptr && client->Unsettled();
    };
    std::erase_if(*g_unsettled, [&](const auto& client) { return !unsettled(client.get()); });
    const bool settled = g_unsettled->empty() && !unsettled(g_watcher->get()) &&
                         std::none_of(g_portClients.begin(), g_portClients.end(), unsettled);
    return settled || Clock::now() - Clock::time_point(Clock::duration(g_lostAt.load())) > kReportsWait;
}

// An inactive client named after the program, with the callbacks every client of it has;
// null when no server answers. A busy server (a loaded machine) can refuse a connection and
// take the next: with patience, while its socket is there, a refused connection is tried again
// for a while before the server counts as absent.
std::unique_ptr<JackClient> OpenClient(bool patient)
{
    if (!ReportsIn())
        return nullptr;
    jack_set_thread_creator(StartJackThread);
    t_lastStarted.reset();
    jack_status_t status{};
    jack_client_t* handle = jack_client_open(kHsMidiClientName, JackNoStartServer, &status);
    for (int tries = 1; handle == nullptr && patient && tries < kBusyServerTries && ServerSocketSeen(); ++tries) {
        std::this_thread::sleep_for(kBusyServerPause);
        t_lastStarted.reset();
        handle = jack_client_open(kHsMidiClientName, JackNoStartServer, &status);
    }
    if (handle == nullptr)
        return nullptr;
    auto client = std::make_unique<JackClient>();
    client->notifier = std::move(t_lastStarted);
    client->client = handle;
    client->name = jack_get_client_name(handle);
    ExpectEverywhere('+', client->name);
    jack_set_port_registration_callback(handle, OnPortRegistration, client.get());
    jack_set_port_rename_callback(handle, OnPortRename, client.get());
    jack_set_client_registration_callback(handle, OnClientRegistration, client.get());
    jack_on_info_shutdown(handle, OnShutdown, client.get());
    return client;
}

// The client without ports, opened when none of the program's clients is connected. With
// force it is tried whatever the time since the last try.
bool OpenWatcherLocked(bool force)
{
    std::unique_ptr<JackClient>& watcher = *g_watcher;
    if (watcher != nullptr && !watcher->Dead())
        return true;
    Release(std::move(watcher));
    if (g_ended || !ReportsIn())
        return false;
    const Clock::time_point now = Clock::now();
    if (!force && g_lastTryFailed &&
        (now - g_lastTry < kRetryGap || (now - g_lastTry < kNoSocketRetryGap && !ServerSocketSeen())))
        return false;
    // The first connection of the process waits out a busy server: the program's start would
    // otherwise find no MIDI system and ask for ports it has.
    const bool first = g_lastTry == Clock::time_point{};
    g_lastTry = now;
    std::unique_ptr<JackClient> client = OpenClient(first);
    // Active without a process callback: it hears of ports but takes no part in the cycle.
    g_lastTryFailed = client == nullptr || jack_activate(client->client) != 0;
    if (g_lastTryFailed)
        return false;
    watcher = std::move(client);
    g_connected = true;
    // The devices differ from what a watch saw without a server.
    HsMidiNoteChange();
    return true;
}

// A connected client to ask the server through: a port's, else the watcher.
jack_client_t* ListerLocked()
{
    for (const JackClient* client : g_portClients) {
        if (!client->Dead())
            return client->client;
    }
    if (OpenWatcherLocked(false))
        return (*g_watcher)->client;
    if (g_connected) {
        g_connected = false;
        HsLog("MIDI: the JACK server \"%s\" has stopped; its devices appear again when it runs",
              HsJackServerName().c_str());
    }
    return nullptr;
}

bool Connect(JackClient& client, const char* from, const char* to, HsMidiErrors& errors)
{
    const int rc = jack_connect(client.client, from, to);
    if (rc == 0 || rc == EEXIST)
        return true;
    HsMidiReport(errors, std::string("JACK did not connect ") + from + " to " + to +
                             " (gone, or not a MIDI port?)" + LastJackError());
    return false;
}

// A port's client: opened with its one port registered, activated with its process callback,
// connected. Null after reporting why not.
std::unique_ptr<JackClient> OpenPortClient(bool input, JackProcessCallback process, void* arg,
                                           jack_port_t** port, const HsMidiPort& device,
                                           HsMidiErrors& errors)
{
    // A server that was connected is there: a refused connection is its being busy.
    std::unique_ptr<JackClient> client = OpenClient(g_connected);
    if (client == nullptr) {
        HsMidiReport(errors, "no JACK server is running" + LastJackError());
        return nullptr;
    }
    *port = jack_port_register(client->client, input ? "MIDI IN" : "MIDI OUT",
                               JACK_DEFAULT_MIDI_TYPE, input ? JackPortIsInput : JackPortIsOutput, 0);
    if (*port == nullptr) {
        HsMidiReport(errors, "JACK refused a new port" + LastJackError());
        return nullptr;
    }
    jack_set_process_callback(client->client, process, arg);
    if (jack_activate(client->client) != 0) {
        HsMidiReport(errors, "the JACK client did not start" + LastJackError());
        return nullptr;
    }
    const std::string own = jack_port_name(*port);
    if (!Connect(*client, input ? device.driverName.c_str() : own.c_str(),
                 input ? own.c_str() : device.driverName.c_str(), errors))
        return nullptr;
    g_portClients.push_back(client.get());
    g_connected = true;
    // Ports in use carry the reports now.
    Release(std::move(*g_watcher));
    return client;
}

// Closes a port's client; after the last one a watcher hears of changes. (Closed first: had the
// server stopped unnoticed, a watcher's failed connection would make libjack crash in the
// close.)
void ClosePortClient(std::unique_ptr<JackClient> client)
{
    std::erase(g_portClients, client.get());
    Release(std::move(client));
    if (g_portClients.empty() && !g_leaving)
        OpenWatcherLocked(true);
}

// ---- links ----

class JackInLink final : public HsMidiInLink {
public:
    JackInLink(HsMidiReceiveFn receive, void* user) : m_receive(receive), m_user(user) {}
    ~JackInLink() override
    {
        // Closing the client ends its cycle; what it queued is handed on before the thread
        // ends, and no receive call comes after.
        if (m_client != nullptr) {
            std::lock_guard<std::mutex> hold(JackLock());
            ClosePortClient(std::move(m_client));
        }
        if (m_delivery.joinable()) {
            m_stop = true;
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(m_in.wake, &one, sizeof one);
            m_delivery.join();
        }
        if (m_in.wake >= 0)
            close(m_in.wake);
        if (m_in.ring != nullptr)
            jack_ringbuffer_free(m_in.ring);
    }
    bool Lost() const override { return m_client->Dead(); }

    // The queue and its thread, before the cycle may run.
    bool Start()
    {
        m_in.ring = jack_ringbuffer_create(kInRingBytes);
        m_in.wake = eventfd(0, EFD_CLOEXEC);
        if (m_in.ring == nullptr || m_in.wake < 0)
            return false;
        m_delivery = std::thread([this] { Deliver(); });
        return true;
    }

    std::unique_ptr<JackClient> m_client;
    JackIn m_in;

private:
    // Hands on each queued event in order, on a thread of its own.
    void Deliver()
    {
        std::vector<unsigned char> event;
        for (;;) {
            uint64_t count = 0;
            if (read(m_in.wake, &count, sizeof count) < 0 && errno == EINTR)
                continue;
            uint32_t length = 0;
            while (WholeRecord(m_in.ring, &length)) {
                jack_ringbuffer_read_advance(m_in.ring, sizeof length);
                event.resize(length);
                jack_ringbuffer_read(m_in.ring, reinterpret_cast<char*>(event.data()), length);
                m_receive(event.data(), event.size(), m_user);
            }
            if (const unsigned dropped = m_in.dropped.exchange(0))
                HsLog("MIDI IN: %u events were lost: they came faster than the program took them",
                      dropped);
            if (m_stop)
                return;
        }
    }

    HsMidiReceiveFn m_receive;
    void* m_user;
    std::atomic<bool> m_stop{false};
    std::thread m_delivery;
};

class JackOutLink final : public HsMidiOutLink {
public:
    explicit JackOutLink(HsMidiErrors& errors) : m_errors(errors) {}

    ~JackOutLink() override
    {
        if (m_client != nullptr) {
            // What was sent before the close still goes out.
            const Clock::time_point until = Clock::now() + kDrainWait;
            while (!m_client->Dead() && jack_ringbuffer_read_space(m_out.ring) > 0 &&
                   Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard<std::mutex> hold(JackLock());
            ClosePortClient(std::move(m_client));
        }
        if (m_out.ring != nullptr)
            jack_ringbuffer_free(m_out.ring);
    }
    bool Lost() const override { return m_client->Dead(); }

    bool Send(const unsigned char* data, size_t size) override
    {
        if (size == 0)
            return true;
        if (m_client->Dead()) {
            HsMidiReport(m_errors, "the JACK server has stopped");
            return false;
        }
        if (m_largest != 0 && size > m_largest) {
            HsMidiReport(m_errors, "a message of " + std::to_string(size) +
                                       " bytes is more than one JACK cycle carries");
            return false;
        }
        const auto length = static_cast<uint32_t>(size);
        const size_t need = sizeof length + size;
        const Clock::time_point until = Clock::now() + kDrainWait;
        while (jack_ringbuffer_write_space(m_out.ring) < need) {
            if (m_client->Dead() || Clock::now() > until) {
                HsMidiReport(m_errors, "JACK took nothing from the port for 300 ms");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        jack_ringbuffer_write(m_out.ring, reinterpret_cast<const char*>(&length), sizeof length);
        jack_ringbuffer_write(m_out.ring, reinterpret_cast<const char*>(data), size);
        return true;
    }

    HsMidiErrors& m_errors;
    std::unique_ptr<JackClient> m_client;
    JackOut m_out;
    size_t m_largest = 0;  // bytes one event may carry; 0 when libjack does not say
};

}  // namespace

bool HsJackStart(std::string* why)
{
    // libjack prints to standard error unless told otherwise; a missing server is reported
    // once, by the system.
    jack_set_error_function(OnJackError);
    jack_set_info_function(OnJackInfo);
    std::lock_guard<std::mutex> hold(JackLock());
    if (ListerLocked() != nullptr)
        return true;
    if (why != nullptr && ServerSocketSeen())
        *why = LastJackError();
    return false;
}

std::string HsJackServerName()
{
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr && *name != '\0' ? name : "default";
}

bool HsJackConnected()
{
    std::lock_guard<std::mutex> hold(JackLock());
    const std::unique_ptr<JackClient>& watcher = *g_watcher;
    return std::any_of(g_portClients.begin(), g_portClients.end(),
                       [](const JackClient* client) { return !client->Dead(); }) ||
           (watcher != nullptr && !watcher->Dead());
}

std::vector<HsMidiPort> HsJackListPorts(bool input)
{
    std::lock_guard<std::mutex> hold(JackLock());
    jack_client_t* lister = ListerLocked();
    std::vector<HsMidiPort> ports;
    if (lister == nullptr)
        return ports;
    // A device's sources are the server's output ports, and the other way round.
    const char** names = jack_get_ports(lister, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        input ? JackPortIsOutput : JackPortIsInput);
    if (names == nullptr)
        return ports;
    for (const char** name = names; *name != nullptr; ++name) {
        std::string driverName = *name;
        std::string shown = HsMidiDeviceName(driverName, false);
        if (HsMidiIsOwnPort(shown))
            continue;
        // Another program's ports are no devices: opened only when chosen by name.
        const jack_port_t* port = jack_port_by_name(lister, *name);
        const bool physical = port != nullptr && (jack_port_flags(port) & JackPortIsPhysical) != 0;
        ports.push_back({std::move(shown), std::move(driverName), physical});
    }
    jack_free(names);
    return ports;
}

std::unique_ptr<HsMidiInLink> HsJackConnectInput(const HsMidiPort& device, HsMidiReceiveFn receive,
                                                 void* user, HsMidiErrors& errors)
{
    auto link = std::make_unique<JackInLink>(receive, user);
    if (!link->Start()) {
        HsMidiReport(errors, "no memory for the port's queue");
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(JackLock());
    link->m_client =
        OpenPortClient(true, ProcessInput, &link->m_in, &link->m_in.port, device, errors);
    if (link->m_client == nullptr)
        return nullptr;
    return link;
}

std::unique_ptr<HsMidiOutLink> HsJackConnectOutput(const HsMidiPort& device, HsMidiErrors& errors)
{
    auto link = std::make_unique<JackOutLink>(errors);
    link->m_out.ring = jack_ringbuffer_create(kOutRingBytes);
    if (link->m_out.ring == nullptr) {
        HsMidiReport(errors, "no memory for the port's queue");
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(JackLock());
    link->m_client =
        OpenPortClient(false, ProcessOutput, &link->m_out, &link->m_out.port, device, errors);
    if (link->m_client == nullptr)
        return nullptr;
    const size_t buffer = jack_port_type_get_buffer_size(link->m_client->client, JACK_DEFAULT_MIDI_TYPE);
    link->m_largest = buffer > 2 * kBufferOverhead ? buffer - kBufferOverhead : 0;
    return link;
}

void HsJackEnd(bool close)
{
    std::lock_guard<std::mutex> hold(JackLock());
    g_ended = true;
    if (!close) {
        g_leaving = true;
        return;
    }
    Release(std::move(*g_watcher));
}
