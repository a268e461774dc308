// A scripted MIDI instrument for the MIDI tests: its own JACK clients with an input and an
// output port, a queue of what it received, and answers from a table of hooks or from an
// instrument that reads its input as it comes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace tvtest {

using Bytes = std::vector<uint8_t>;

// Whether JACK_DEFAULT_SERVER names a server that answers.
bool JackServerReachable();

// Counts the cycles the JACK server reports as missed (xruns) and those that came late. Around
// a missed cycle the server may drop or repeat MIDI events between clients; after a late one
// (a busy machine kept the server from running) it runs the cycles it owes back to back, and
// events sent during the wait arrive closer together than they were sent. So an exchange that
// saw either proves nothing about the clients.
class JackXrunWatch {
public:
    JackXrunWatch() = default;
    ~JackXrunWatch();
    JackXrunWatch(const JackXrunWatch&) = delete;
    JackXrunWatch& operator=(const JackXrunWatch&) = delete;

    bool Open(const std::string& clientName);
    int Count() const { return m_count; }

private:
    static int OnXrun(void* self);
    static int OnCycle(uint32_t frames, void* self);

    void* m_client = nullptr;  // jack_client_t
    std::atomic<int> m_count{0};
    // A cycle that starts this long after the one before came late.
    std::chrono::steady_clock::duration m_late{};
    std::chrono::steady_clock::time_point m_lastCycle{};  // the process thread's alone
};

// Held by one test process at a time among those that share the JACK server, so that one
// test's ports do not come and go under another's scans. An abstract socket name, so nothing
// is written to disk, and the system frees it when a process dies holding it.
class JackServerLock {
public:
    // Waits up to 5 minutes.
    JackServerLock();
    ~JackServerLock();
    JackServerLock(const JackServerLock&) = delete;
    JackServerLock& operator=(const JackServerLock&) = delete;
    bool Held() const { return m_socket >= 0; }

private:
    int m_socket = -1;
};

class InstrumentEmulator {
public:
    // In a hook pattern: any byte matches.
    static constexpr int kAnyByte = -1;

    struct Reply {
        Bytes bytes;
        int delayMs = 0;  // waited before this reply goes out
    };
    // The replies to a request that matched the hook's pattern; none is a valid answer.
    using Hook = std::function<std::vector<Reply>(const Bytes& request)>;
    // The replies to the bytes of one event as it came off the wire, before the pieces of a
    // SysEx message are joined: an instrument that reads its input byte by byte, as some
    // families' handshakes need, since they answer in the middle of a message.
    using StreamHook = std::function<std::vector<Reply>(const Bytes& bytes)>;

    struct Identity {
        uint8_t deviceId = 0x10;         // answers requests for this id and for 7F (all)
        Bytes manufacturer = {0x7D};     // the id for non-commercial use
        uint16_t family = 0x0123;
        uint16_t member = 0x0001;
        uint8_t version[4] = {0x01, 0x00, 0x00, 0x00};
    };

    // name must be unique among the JACK clients; the ports are "<name>-rx:in" (messages to
    // the instrument) and "<name>-tx:out" (messages from it). A physical emulator's ports are
    // marked as a hardware interface's are (JackPortIsPhysical), as an instrument on a MIDI
    // cable is seen through JACK; otherwise they are another program's ports.
    explicit InstrumentEmulator(std::string name, bool physical = true);
    ~InstrumentEmulator();
    InstrumentEmulator(const InstrumentEmulator&) = delete;
    InstrumentEmulator& operator=(const InstrumentEmulator&) = delete;

    // Makes the client and its ports; false when JACK does not answer.
    bool Open();
    std::string InputPortName() const { return m_name + "-rx:in"; }
    std::string OutputPortName() const { return m_name + "-tx:out"; }
    // Joins this emulator's output to other's input and other's output to this input, as a
    // cable each way: two open emulators talk to each other without the program.
    bool ConnectTo(const InstrumentEmulator& other);

    // Answers received SysEx that starts with the pattern (bytes, or kAnyByte). The first hook
    // that matches answers; later ones are not asked.
    void AddHook(std::vector<int> pattern, Hook hook);
    // Hands every event to the hook instead of the pattern hooks.
    void SetStreamHook(StreamHook hook);
    // The universal device inquiry F0 7E id 06 01 F7, answered with F0 7E id 06 02, the
    // manufacturer, family and member (low byte first), the version, F7.
    void AnswerDeviceInquiry(const Identity& identity);
    // Sends back everything received, unchanged (a loop for the device tests).
    void EchoAll(bool on);
    // The reply n replies from now (0: the next) is dropped, sent delayMs late, or cut short:
    // only its first keep bytes go out, and nothing after them.
    void DropReply(size_t n);
    void DelayReply(size_t n, int delayMs);
    void CutReply(size_t n, size_t keep);
    // The reply n replies from now goes out cut to its first keep bytes, and then the emulator
    // closes its ports, as an instrument switched off in the middle of a dump.
    void VanishInReply(size_t n, size_t keep);
    // Whether the ports were closed so.
    bool Gone();
    // Waits until everything received so far has been answered; false on time-out.
    bool WaitIdle(int timeoutMs);

    // Sends bytes from the output port: one event up to 1 KB; longer ones in 1 KB chunks
    // 2 ms apart, which the receiving side joins again.
    void Send(const Bytes& bytes);

    // Every message received so far, whole, in order.
    std::vector<Bytes> Received();
    // When each of them arrived.
    std::vector<std::chrono::steady_clock::time_point> ReceivedTimes();
    // Waits until at least count messages have arrived; false on time-out.
    bool WaitForReceived(size_t count, int timeoutMs);
    void ClearReceived();

private:
    static int OnProcess(uint32_t frames, void* self);
    void Arrived(const uint8_t* bytes, size_t size, std::chrono::steady_clock::time_point time);
    void Work();
    void Answer(const Bytes& request);
    void SendReply(const Reply& reply);
    void CloseInput();
    void ClosePorts();

    struct HookEntry {
        std::vector<int> pattern;
        Hook hook;
    };
    struct Fault {
        bool armed = false;
        size_t replyNumber = 0;
        bool drop = false;
        int delayMs = 0;
        size_t keep = SIZE_MAX;  // bytes of the reply that go out
        bool vanish = false;     // the ports close after them
    };
    // An event as it arrived, or a message that the event completed.
    struct Incoming {
        Bytes bytes;
        bool whole;
    };

    struct Output;

    std::string m_name;
    bool m_physical;
    void* m_inClient = nullptr;  // jack_client_t
    void* m_inPort = nullptr;    // jack_port_t
    // The input cycle only queues what came ([uint32_t length][time][bytes]); the reader hands
    // it on: a cycle that waited for a lock missed its time, and events with it.
    void* m_inRing = nullptr;  // jack_ringbuffer_t
    std::counting_semaphore<> m_inQueued{0};
    std::atomic<bool> m_readerQuit{false};
    std::thread m_reader;
    void Read();
    std::unique_ptr<Output> m_out;
    std::mutex m_sendLock;        // also guards m_out once open
    std::mutex m_inputLock;       // guards closing the input client
    std::atomic<bool> m_gone{false};

    std::mutex m_lock;  // guards everything below
    std::condition_variable m_changed;
    std::vector<Bytes> m_received;
    std::vector<std::chrono::steady_clock::time_point> m_receivedTimes;
    Bytes m_partial;  // a SysEx message whose F7 has not come yet
    std::deque<Incoming> m_toAnswer;
    bool m_answering = false;
    std::vector<HookEntry> m_hooks;
    StreamHook m_streamHook;
    bool m_echo = false;
    Fault m_fault;
    size_t m_repliesSent = 0;
    std::atomic<bool> m_quit{false};
    std::thread m_worker;
};

// Runs an exchange over the JACK server until its outcome is right, or wrong with no missed
// server cycle meanwhile: around a missed cycle (an xrun) the server may drop or repeat events
// between clients, so a wrong outcome then says nothing about the clients. Before each new try
// retry() lets what is still on its way land and clears the ends. The last outcome is returned.
template <typename Try, typename Right, typename Retry>
auto UntilCleanCycles(JackXrunWatch& xruns, Try attempt, Right right, Retry retry)
    -> decltype(attempt())
{
    constexpr int kTries = 6;
    for (int n = 1;; ++n) {
        const int before = xruns.Count();
        auto outcome = attempt();
        if (right(outcome) || xruns.Count() == before || n == kTries)
            return outcome;
        std::fprintf(stderr, "JACK missed a cycle during try %d; trying again\n", n);
        retry();
    }
}

}  // namespace tvtest
