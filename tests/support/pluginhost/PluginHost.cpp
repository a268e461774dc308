// The test host's transport and render thread.
#include "PluginHost.h"

#include <chrono>

namespace pluginhost {

// Keeps the musical clock and runs the thread that renders against it. For each block Host::Run
// copies the state with Transport::Current, hands over the queued MIDI, renders, and gives the
// same copy back to Advance, which moves the position on. Other threads steer through the
// transport's setters and QueueMidi; the transport state and the MIDI queue each have their own
// lock, and the block and sample counts are atomic.
void Transport::Play()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_state.playing)
        m_state.changed = true;
    m_state.playing = true;
}

void Transport::Stop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Stopping twice raises no second change mark.
    if (m_state.playing)
        m_state.changed = true;
    m_state.playing = false;
}

void Transport::Locate(double quarters)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state.ppqPos = quarters;
    // 4 quarters at 120 bpm and 48000 Hz are 2 seconds, so sample 96000.
    m_state.samplePos = quarters * 60.0 / m_state.tempo * m_state.sampleRate;
}

// The quarter position stays put; the sample position follows the new tempo at the next block
// played.
void Transport::SetTempo(double bpm)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state.tempo = bpm;
}

void Transport::SetSampleRate(double rate)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state.sampleRate = rate;
}

void Transport::SetCycle(bool on, double start, double end)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // An empty or reversed range leaves the cycle off, though its bounds are stored.
    m_state.cycle = on && end > start;
    m_state.cycleStart = start;
    m_state.cycleEnd = end;
}

void Transport::SetMusicalPosition(bool known)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state.musical = known;
}

// Only blocks rendered while playing count down; 0 means no limit.
void Transport::StopAfter(long count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopAfter = count;
}

TimeSnapshot Transport::Current() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

void Transport::Advance(int frames, const TimeSnapshot& rendered)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A start or stop that came during the block is told with the next one.
        if (rendered.changed && rendered.playing == m_state.playing)
            m_state.changed = false;
        if (m_state.playing) {
            // 64 frames at 48000 Hz and 120 bpm add about 0.00267 quarters.
            m_state.ppqPos += frames / m_state.sampleRate * m_state.tempo / 60.0;
            // The overshoot is carried over the jump: with a cycle from 0 to 4, position 4.001
            // becomes 0.001.
            if (m_state.cycle && m_state.ppqPos >= m_state.cycleEnd)
                m_state.ppqPos = m_state.cycleStart + (m_state.ppqPos - m_state.cycleEnd);
            m_state.samplePos = m_state.ppqPos * 60.0 / m_state.tempo * m_state.sampleRate;
            if (m_stopAfter > 0 && --m_stopAfter == 0) {
                m_state.playing = false;
                m_state.changed = true;
            }
        }
    }
    // Counted after the state has moved on, and while stopped too, so WaitBlocks also works with
    // the transport stopped.
    ++m_blocks;
}

Host::Host(Instance& instance, Transport& transport, int blockSize)
    : m_instance(instance), m_transport(transport), m_blockSize(blockSize)
{
}

Host::~Host() { Stop(); }

void Host::Start()
{
    if (m_thread.joinable())
        return;
    // An earlier Stop leaves this set, and the new thread would end at once.
    m_stop = false;
    m_thread = std::thread(&Host::Run, this);
}

void Host::Stop()
{
    if (!m_thread.joinable())
        return;
    // Run looks at the flag once a block, so the join can last for the current block and its
    // sleep.
    m_stop = true;
    m_thread.join();
}

void Host::QueueMidi(uint8_t status, uint8_t data1, uint8_t data2)
{
    std::lock_guard<std::mutex> hold(m_midiLock);
    m_midi.push_back({status, data1, data2});
}

// Counts from the moment of the call. With no render thread running, a positive count ends in a
// time-out.
bool Host::WaitBlocks(long count, int timeoutMs)
{
    const long until = m_transport.Blocks() + count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_transport.Blocks() < until) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Host::Run()
{
    std::vector<float> left(static_cast<size_t>(m_blockSize));
    std::vector<float> right(static_cast<size_t>(m_blockSize));
    float* outputs[2] = {left.data(), right.data()};
    std::vector<MidiMessage> midi;
    // Deadlines add up from this start, so a late block is followed by shorter sleeps instead of
    // lasting drift.
    auto next = std::chrono::steady_clock::now();
    while (!m_stop.load()) {
        const TimeSnapshot time = m_transport.Current();
        {
            std::lock_guard<std::mutex> hold(m_midiLock);
            // Swapping keeps the lock short, so QueueMidi hardly waits for the plug-in.
            midi.swap(m_midi);
        }
        if (!midi.empty()) {
            m_instance.SendMidi(midi);
            midi.clear();
        }
        // Whatever the plug-in leaves in the buffers is heard.
        left.assign(left.size(), 0.5f);
        right.assign(right.size(), 0.5f);
        m_instance.Render(outputs, 2, m_blockSize, time);
        // Both channels count: up to 128 for a block of 64 frames.
        long loud = 0;
        for (int i = 0; i < m_blockSize; ++i)
            loud += (left[i] != 0.0f) + (right[i] != 0.0f);
        m_nonSilent += loud;
        m_transport.Advance(m_blockSize, time);
        // 64 frames at 48000 Hz give 1333 microseconds, the fraction dropped.
        next += std::chrono::microseconds(static_cast<long>(m_blockSize * 1e6 / time.sampleRate));
        std::this_thread::sleep_until(next);
    }
}

}  // namespace pluginhost
