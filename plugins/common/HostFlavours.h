// The host add-in in its three flavours, one per plug-in standard: VST 2.4 (run environment 2),
// Audio Unit (6) and VST3 (5). Each passes host parameter changes to the set in its own form
// and answers its host's questions about the parameters.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "hostshim/Arrays.h"
#include "hostshim/Threads.h"
#include "plugins/common/HostAddin.h"
#include "plugins/common/MidiTimeInfo.h"

class AudioEffectX;
class TonevaultAU;
class VSTStream;

class VSTTonevaultPluginHostAddin : public TonevaultPluginHostAddin {
public:
    // buildTemplates non-zero: the templates and host parameter ids are made at once.
    VSTTonevaultPluginHostAddin(const char* instrumentName, AudioEffectX* effect, int buildTemplates,
                                MakeSetDocument makeSet = nullptr);
    ~VSTTonevaultPluginHostAddin() override;

    void SetDataList(VTDataList* list, bool notify) override;  // 7
    void SetVstMinMax() override;                              // 8
    void MidiEventToHost(unsigned int) override {}             // 9
    void AssignVstMinMax(VTDataList* entry) override;          // 10
    virtual void MidiEventToHostSend() {}                      // 11

    // Every component of the set takes its ids from the arrays; with notify each open editor is
    // told its first id (33025).
    void AssignVstMinMax(bool notify);

    // A new chunk, kept until the next save (the host copies it): its length, 0 when none.
    long Save(unsigned char** chunk, signed char unused, bool unused2);
    // 0 for a null chunk, else whether it was taken.
    long Load(unsigned char* chunk, long length, bool unused);
    int SavePreset() { return 0; }
    int LoadPreset() { return 0; }

    // Host parameter index and value 0.0 to 1.0; ignored while the editor reports a change.
    void SetParameter(CWnd* window, long index, float value);
    float GetParameter(CWnd* window, long index);
    bool GetParameterName(CWnd* window, long index, char* text);
    void vstGetParameterName(int index, char* text);
    void vstGetParameterDisplay(int index, char* text);
    int vstGetParameterProperties(int index, _VTParamInfo* info);

    void SetIgnoreHostParameters(bool ignore) { m_ignoreHostParameters = ignore ? 1 : 0; }
    AudioEffectX* GetEffect() const { return m_effect; }

private:
    unsigned char* m_lastChunk = nullptr;
    std::atomic<BYTE> m_ignoreHostParameters{0};
    AudioEffectX* m_effect;
    // By component: type id, first id and end (one past the last id).
    CDWordArray m_typeIds;
    CDWordArray m_firstIds;
    CDWordArray m_endIds;
    CRITICAL_SECTION m_rangesLock{};
    CDWordArray m_spare;
};

class AUTonevaultPluginHostAddin : public TonevaultPluginHostAddin {
public:
    AUTonevaultPluginHostAddin(const char* instrumentName, TonevaultAU* unit,
                               MakeSetDocument makeSet = nullptr);
    ~AUTonevaultPluginHostAddin() override;

    void Automation(unsigned long, long) override {}  // 6

    // 1 with a new chunk (new[], the caller's) and its length, else 0. While a chunk given to
    // RestoreState waits for the set, a copy of it.
    int SaveState(unsigned char** chunk, long& length);
    // 1 when taken, or held until the set is free; 0 when refused (told).
    int RestoreState(unsigned char* chunk, long length);
    // Applies a chunk held while the set was busy, once it is free: true when none is held
    // after the call. Runs on the main thread (the held chunk's timer calls it).
    bool ApplyHeldState();
    bool HoldsState() const { return !m_heldChunk.empty(); }

    void SetParameter(CWnd* window, long index, float value);
    // 1 with the value, 0 when neither the list nor the set knows the parameter.
    int GetParameter(CWnd* window, long index, float* value);

    void SetEchoSuppression(bool on) { m_echoSuppression = on ? 1 : 0; }
    TonevaultAU* GetUnit() const { return m_unit; }

private:
    class HeldStateTimer;
    bool SetBusy();
    // Takes a checked chunk's settings and set.
    int Restore(StateRead& read);

    std::atomic<BYTE> m_echoSuppression{0};
    TonevaultAU* m_unit;
    std::vector<unsigned char> m_heldChunk;
    bool m_heldSettingsOk = false;
    std::unique_ptr<HeldStateTimer> m_heldTimer;
};

// VST3: its own parameter index that is never passed on, and the MIDI it gives the host.
class VST3TonevaultPluginHostAddin : public TonevaultPluginHostAddin, public MIDITimeInfo {
public:
    explicit VST3TonevaultPluginHostAddin(const char* instrumentName, MakeSetDocument makeSet = nullptr);
    ~VST3TonevaultPluginHostAddin() override;

    void MidiEventToHost(unsigned int message) override;  // 9
    virtual int Load(VSTStream*) { return 0; }           // 11
    virtual int Save(VSTStream*) { return 0; }           // 12
    virtual void SetParameter(int index, double value);  // 13
    virtual double GetParameter(int index);              // 14
    virtual int LoadLibraryForUnitID(unsigned int) { return 0; }  // 15

    void SetReservedParameter(int index) { m_reservedParameter = index; }
    // The MIDI messages waiting for the host, taken in order.
    std::vector<unsigned int> TakeMidiToHost();

private:
    int m_reservedParameter = 0;
    CDWordArray m_spare1;
    CDWordArray m_spare2;
    std::mutex m_midiLock;
    CPtrArray m_midiToHost;     // 4-byte buffers
    CDWordArray m_midiLengths;  // 4 each
    std::atomic<bool> m_midiBusy{false};
};
