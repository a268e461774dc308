// MIDI output devices: one connection per open device, short messages sent at once, and SysEx
// sent by a thread per device in chunks paced at the device's speed.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/private/Log.h"
#include "hostshim/Midi.h"
#include "midi/private/MidiBytes.h"
#include "midi/private/MidiSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measured over JACK: one 64 KB event is lost (a cycle's port buffer overflows), while 1 KB
// chunks at least 2 ms apart arrive intact. Every speed stays within that.
constexpr size_t kLargestChunk = 1024;
constexpr auto kShortestGap = std::chrono::milliseconds(2);
// A chunk holds about this long a stretch of bytes at the set speed, so slow devices get a
// steady trickle rather than bursts.
constexpr UINT kChunksPerSecond = 100;
// How long unprepare waits for a running send to let go of its header.
constexpr auto kReleaseWait = std::chrono::seconds(1);

size_t ChunkSize(UINT speed)
{
    return std::clamp<size_t>(speed / kChunksPerSecond, 1, kLargestChunk);
}

Clock::duration TimeFor(size_t bytes, UINT speed)
{
    return std::chrono::microseconds(uint64_t(bytes) * 1000000u / speed);
}

}  // namespace

struct HMIDIOUT__ {
    HsMidiErrors m_errors;
    std::atomic<UINT> m_speed{MIDI_DEFAULT_SYSEX_SPEED};

    // One writer at a time into the connection: short messages come from any thread.
    std::mutex m_sendLock;
    std::unique_ptr<HsMidiOutLink> m_out;

    // The SysEx queue, guarded by m_queueLock, and its thread.
    std::mutex m_queueLock;
    std::condition_variable m_wake;      // work queued, quit, or the running send withdrawn
    std::condition_variable m_released;  // the running send let go of its header
    std::deque<tagMIDIHDR*> m_queue;
    tagMIDIHDR* m_current = nullptr;
    std::atomic<bool> m_cancelCurrent{false};
    std::atomic<bool> m_quit{false};
    std::thread m_thread;

    ~HMIDIOUT__()
    {
        Stop();
        m_out.reset();
    }

    // Sends bytes as one event; false when the driver reported an error.
    bool Send(const BYTE* data, size_t size)
    {
        std::lock_guard<std::mutex> hold(m_sendLock);
        return m_out->Send(data, size);
    }

    void Start() { m_thread = std::thread([this] { SendLoop(); }); }

    // Ends the thread; the running header and all queued ones are marked done.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    bool Interrupted() const { return m_quit || m_cancelCurrent; }

    void SendLoop()
    {
        std::unique_lock<std::mutex> lock(m_queueLock);
        for (;;) {
            m_wake.wait(lock, [&] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                break;
            tagMIDIHDR* header = m_queue.front();
            m_queue.pop_front();
            m_current = header;
            m_cancelCurrent = false;
            SendPaced(lock, header->sendRequest);
            header->dwFlags |= MHDR_DONE;
            m_current = nullptr;
            m_released.notify_all();
        }
        for (tagMIDIHDR* header : m_queue)
            header->dwFlags |= MHDR_DONE;
        m_queue.clear();
    }

    // Chunk k goes out when the bytes before it have had their time at the speed, never
    // sooner than kShortestGap after the chunk before; the send ends when the last chunk's
    // time has passed. Waits on m_wake, so a quit or a withdrawal cuts them short; a message
    // cut short is ended with F7.
    void SendPaced(std::unique_lock<std::mutex>& lock, HsMidiSendRequest& request)
    {
        const UINT speed = m_speed;
        const size_t chunkSize = ChunkSize(speed);
        const Clock::time_point start = Clock::now();
        Clock::time_point next = start;
        size_t sent = 0;
        while (sent < request.bytesToSend) {
            if (m_wake.wait_until(lock, next, [&] { return Interrupted(); })) {
                // The receiver would take whatever follows as part of the message.
                if (sent > 0 && request.data[sent - 1] != 0xF7) {
                    static constexpr BYTE kEnd = 0xF7;
                    lock.unlock();
                    Send(&kEnd, 1);
                    lock.lock();
                }
                return;
            }
            const size_t chunk = std::min(chunkSize, size_t(request.bytesToSend) - sent);
            lock.unlock();
            const bool ok = Send(request.data + sent, chunk);
            lock.lock();
            if (!ok) {
                HsLog("midiOutLongMsg: %s: SysEx cut short after %zu of %u bytes",
                      m_errors.context.c_str(), sent, request.bytesToSend);
                return;
            }
            sent += chunk;
            request.bytesSent = UINT(sent);
            next = std::max(start + TimeFor(sent, speed), Clock::now() + kShortestGap);
        }
        m_wake.wait_until(lock, next, [&] { return Interrupted(); });
    }
};

namespace {

// Guards the list of open outputs. Users hold a reference while they call, so a close on
// another thread never pulls the connection from under a send.
std::mutex& OutputsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<std::shared_ptr<HMIDIOUT__>>& Outputs()
{
    static auto* outputs = new std::vector<std::shared_ptr<HMIDIOUT__>>;
    return *outputs;
}

std::shared_ptr<HMIDIOUT__> FindOutput(HMIDIOUT handle)
{
    if (handle == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(OutputsLock());
    for (const auto& open : Outputs()) {
        if (open.get() == handle)
            return open;
    }
    return nullptr;
}

// The message's bytes, status first; 0 when its status starts no short message.
int ShortBytes(DWORD message, BYTE bytes[3])
{
    for (int k = 0; k < 3; ++k)
        bytes[k] = BYTE(message >> (8 * k));
    return HsMidiShortLength(bytes[0]);
}

}  // namespace

MMRESULT midiOutOpen(HMIDIOUT* handle, UINT device, DWORD_PTR, DWORD_PTR, DWORD)
{
    if (handle != nullptr)
        *handle = nullptr;
    if (!HsMidiStarted()) {
        HsLog("midiOutOpen: device %u not opened: the MIDI system did not start", device);
        return MMSYSERR_ERROR;
    }
    const std::vector<HsMidiPort> ports = HsMidiListPorts(false);
    if (device >= ports.size())
        return MMSYSERR_ERROR;

    auto output = std::make_shared<HMIDIOUT__>();
    output->m_errors.context = "MIDI OUT \"" + ports[device].name + "\"";
    // A device that fails keeps failing (a stopped server): its error is logged once.
    output->m_errors.quietRepeats = true;
    output->m_out = HsMidiConnectOutput(ports[device], output->m_errors);
    if (output->m_out == nullptr) {
        HsLog("midiOutOpen: %s not opened (gone, or in use by another program?)",
              output->m_errors.context.c_str());
        return MMSYSERR_ERROR;
    }
    output->Start();

    std::lock_guard<std::mutex> hold(OutputsLock());
    if (handle != nullptr)
        *handle = output.get();
    Outputs().push_back(std::move(output));
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT handle)
{
    std::shared_ptr<HMIDIOUT__> output;
    {
        std::lock_guard<std::mutex> hold(OutputsLock());
        auto& outputs = Outputs();
        auto found = std::find_if(outputs.begin(), outputs.end(),
                                  [&](const auto& open) { return open.get() == handle; });
        if (found == outputs.end())
            return MMSYSERR_INVALHANDLE;
        output = std::move(*found);
        outputs.erase(found);
    }
    output->Stop();
    return MMSYSERR_NOERROR;
}

bool HsMidiOutLost(HMIDIOUT handle)
{
    const auto output = FindOutput(handle);
    return output != nullptr && output->m_out->Lost();
}

bool HsMidiAnyOutputLost()
{
    std::lock_guard<std::mutex> hold(OutputsLock());
    return std::any_of(Outputs().begin(), Outputs().end(),
                       [](const auto& open) { return open->m_out->Lost(); });
}

void HsMidiCloseAllOutputs()
{
    std::vector<std::shared_ptr<HMIDIOUT__>> closing;
    {
        std::lock_guard<std::mutex> hold(OutputsLock());
        closing.swap(Outputs());
    }
    for (const auto& output : closing)
        output->Stop();
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message)
{
    const auto output = FindOutput(handle);
    if (output == nullptr)
        return MMSYSERR_INVALHANDLE;
    BYTE bytes[3];
    const int length = ShortBytes(message, bytes);
    if (length == 0)
        return MMSYSERR_INVALPARAM;
    return output->Send(bytes, size_t(length)) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT midiThruShortMsg(HMIDIOUT handle, DWORD message)
{
    // Shares the device's connection; a failed echo is not the caller's concern.
    const auto output = FindOutput(handle);
    if (output == nullptr)
        return MMSYSERR_INVALHANDLE;
    BYTE bytes[3];
    const int length = ShortBytes(message, bytes);
    if (length == 0)
        return MMSYSERR_INVALPARAM;
    output->Send(bytes, size_t(length));
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutLongMsg(HMIDIOUT handle, tagMIDIHDR* header, UINT)
{
    if (header == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags &= ~MHDR_DONE;
    const auto output = FindOutput(handle);
    if (output == nullptr) {
        // Nobody is to wait for a send that never starts.
        header->dwFlags |= MHDR_DONE;
        return MMSYSERR_INVALHANDLE;
    }
    header->sendRequest.destination = handle;
    header->sendRequest.data = header->lpData;
    header->sendRequest.bytesToSend = header->lpData != nullptr ? header->dwBufferLength : 0;
    header->sendRequest.bytesSent = 0;
    {
        std::lock_guard<std::mutex> hold(output->m_queueLock);
        if (output->m_quit) {
            header->dwFlags |= MHDR_DONE;
            return MMSYSERR_INVALHANDLE;
        }
        output->m_queue.push_back(header);
    }
    output->m_wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutSetMaxSysExSpeed(HMIDIOUT handle, UINT bytesPerSecond)
{
    const auto output = FindOutput(handle);
    if (output == nullptr)
        return MMSYSERR_INVALHANDLE;
    output->m_speed = bytesPerSecond != 0 ? bytesPerSecond : MIDI_DEFAULT_SYSEX_SPEED;
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutPrepareHeader(HMIDIOUT, tagMIDIHDR*, UINT)
{
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT handle, tagMIDIHDR* header, UINT)
{
    const auto output = FindOutput(handle);
    if (output == nullptr || header == nullptr)
        return MMSYSERR_NOERROR;
    std::unique_lock<std::mutex> lock(output->m_queueLock);
    auto& queue = output->m_queue;
    queue.erase(std::remove(queue.begin(), queue.end(), header), queue.end());
    if (output->m_current != header)
        return MMSYSERR_NOERROR;
    output->m_cancelCurrent = true;
    output->m_wake.notify_all();
    if (!output->m_released.wait_for(lock, kReleaseWait,
                                     [&] { return output->m_current != header; })) {
        HsLog("midiOutUnprepareHeader: %s: the running SysEx send did not stop in time",
              output->m_errors.context.c_str());
        return MIDIERR_STILLPLAYING;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT)
{
    return MMSYSERR_NOERROR;
}
