// A small plug-in host for the tests: a transport that advances block by block, a render thread
// that feeds the plug-in its MIDI and asks it for audio in real time, and the interface through
// which the host drives one plug-in instance, whatever its standard (VstInstance.h is the VST
// 2.4 one). The host's own window for an editor is in HostWindow.h.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pluginhost {

// The transport as the plug-in sees it during one block.
struct TimeSnapshot {
    double sampleRate = 48000;
    double samplePos = 0;  // follows the musical position; it jumps back at a cycle's end
    double ppqPos = 0;     // quarter notes
    double tempo = 120;
    double cycleStart = 0;
    double cycleEnd = 0;
    bool playing = false;
    bool changed = false;  // playing started or stopped since the block before
    bool cycle = false;
    bool musical = true;   // the host knows the musical position
};

// The host's transport: the test's thread starts, stops, locates and loops it; the render
// thread reads it for each block and advances it after the block. Safe from any thread.
class Transport {
public:
    void Play();
    void Stop();
    void Locate(double quarters);
    void SetTempo(double bpm);
    void SetSampleRate(double rate);
    // A cycle from start to end (quarter notes) while on.
    void SetCycle(bool on, double start, double end);
    // A host without musical position: the plug-in gets the sample position alone.
    void SetMusicalPosition(bool known);
    // Stops by itself after count more blocks played, wherever the render thread then is.
    void StopAfter(long count);

    // The render thread: the state of the block about to be rendered.
    TimeSnapshot Current() const;
    // The render thread: a block of frames was rendered with the state Current gave, whose
    // change mark the plug-in has now seen.
    void Advance(int frames, const TimeSnapshot& rendered);
    // Blocks rendered so far.
    long Blocks() const { return m_blocks.load(); }

private:
    mutable std::mutex m_lock;
    TimeSnapshot m_state;
    long m_stopAfter = 0;
    std::atomic<long> m_blocks{0};
};

// One MIDI message of up to three bytes.
using MidiMessage = std::array<uint8_t, 3>;

// What a host drives. Render and SendMidi run on the render thread, the rest on the host's
// main (user interface) thread.
class Instance {
public:
    virtual ~Instance() = default;

    virtual void SendMidi(const std::vector<MidiMessage>& messages) = 0;
    virtual void Render(float** outputs, int channels, int frames, const TimeSnapshot& time) = 0;

    virtual int ParameterCount() = 0;
    virtual float GetParameter(int index) = 0;
    virtual void SetParameter(int index, float value) = 0;
    virtual bool SaveState(std::vector<uint8_t>* state) = 0;
    virtual bool RestoreState(const std::vector<uint8_t>& state) = 0;

    // The size the editor asks for; false without an editor.
    virtual bool EditorSize(int* width, int* height) = 0;
    // window: the host's X11 window for the editor.
    virtual bool OpenEditor(unsigned long window) = 0;
    virtual void CloseEditor() = 0;
    // Time for the editor, as a host gives it from its own loop.
    virtual void IdleEditor() = 0;
};

// The render thread: a block of blockSize frames every blockSize / rate seconds, the MIDI
// queued since the block before going first.
class Host {
public:
    Host(Instance& instance, Transport& transport, int blockSize = 64);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void Start();
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // Reaches the plug-in at the next block.
    void QueueMidi(uint8_t status, uint8_t data1, uint8_t data2);
    // Waits until count more blocks were rendered; false on time-out.
    bool WaitBlocks(long count, int timeoutMs);
    // Output samples that were not 0, of all blocks so far.
    long NonSilentSamples() const { return m_nonSilent.load(); }

private:
    void Run();

    Instance& m_instance;
    Transport& m_transport;
    int m_blockSize;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_midiLock;
    std::vector<MidiMessage> m_midi;
    std::atomic<long> m_nonSilent{0};
};

}  // namespace pluginhost
