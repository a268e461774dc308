// An instrument of our Audio-Unit-like interface (plugins/au/AuAbi.h) in the test host: its file
// loaded with dlopen, a component record made by its factory and opened with the host's
// services (a parameter setter and the listeners it notifies), initialised, its transport asked
// through the host's callbacks, its state saved into and restored from a dictionary of the
// host's, and its editor's view asked of the view library that property 31 names.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "plugins/au/AuAbi.h"

namespace pluginhost {

// The host's dictionary: byte values under keys.
class AuDictionary : public TvAuDictionary {
public:
    AuDictionary();
    std::map<std::string, std::vector<uint8_t>> entries;
};

class AuInstance : public Instance {
public:
    // Loads the file, makes a record with its factory and opens it; with initialise, also
    // initialises the unit. Null with the reason in *error when any step fails.
    static std::unique_ptr<AuInstance> Load(const std::string& path, Transport& transport, std::string* error,
                                            bool initialise = true);
    // Releases a view still held, then closes the unit (the file stays loaded).
    ~AuInstance() override;

    TvAuComponent* Unit() const { return m_unit; }
    TvAuStatus Initialize();
    TvAuStatus PropertyInfo(uint32_t id, uint32_t element, uint32_t* size, int* writable,
                            uint32_t scope = kTvAuScopeGlobal);
    TvAuStatus Property(uint32_t id, uint32_t element, void* data, uint32_t* size, uint32_t scope = kTvAuScopeGlobal);
    TvAuStatus SetProperty(uint32_t id, const void* data, uint32_t size, uint32_t scope = kTvAuScopeGlobal);
    // The parameter list as a host asks it: its size first, then the list.
    TvAuStatus ParameterList(std::vector<uint32_t>* ids);
    TvAuStatus ParameterInfo(uint32_t id, TvAuParameterInfo* info);
    // The value names; empty with the status when there are none.
    TvAuStatus ValueStrings(uint32_t id, std::vector<std::string>* names);
    TvAuStatus GetParameterById(uint32_t id, float* value, uint32_t scope = kTvAuScopeGlobal);
    TvAuStatus SetParameterById(uint32_t id, float value, uint32_t scope = kTvAuScopeGlobal);
    TvAuStatus SaveDictionary(AuDictionary* dictionary);
    TvAuStatus RestoreDictionary(AuDictionary& dictionary);

    // Listeners the host registered; each is told every event the unit notifies.
    using Listener = std::function<void(const TvAuEvent& event)>;
    void AddListener(Listener listener);
    // The parameter changes the unit made through the host's setter, in order.
    std::vector<std::pair<uint32_t, float>> HostSets() const;
    // Whether the host answers the unit's transport questions.
    void AnswerTransport(bool answer) { m_answerTransport = answer; }

    // The editor's view from the view library: null, with the reason, when there is none.
    HsHostView* RequestView(std::string* error);
    // Answers the view that RequestView made, as the host's own; null when none.
    HsHostView* View() const { return m_view; }
    // The host lets go of its view.
    void ReleaseView();

    void SendMidi(const std::vector<MidiMessage>& messages) override;
    void Render(float** outputs, int channels, int frames, const TimeSnapshot& time) override;
    int ParameterCount() override;
    float GetParameter(int index) override;
    void SetParameter(int index, float value) override;
    // The value under "TonevaultXRData".
    bool SaveState(std::vector<uint8_t>* state) override;
    bool RestoreState(const std::vector<uint8_t>& state) override;
    // The view's size; a view is asked for when none is held.
    bool EditorSize(int* width, int* height) override;
    bool OpenEditor(unsigned long window) override;
    void CloseEditor() override { ReleaseView(); }
    // The platform's loop is the plug-in's own; the test's loop runs it.
    void IdleEditor() override {}

private:
    AuInstance() = default;
    template <typename Proc>
    Proc Routine(int32_t selector) const
    {
        return reinterpret_cast<Proc>(m_unit->Lookup(selector));
    }
    static TvAuStatus HostSetParameter(TvAuHost* host, TvAuComponent* unit, uint32_t id, uint32_t scope,
                                       uint32_t element, float value, uint32_t offset);
    static TvAuStatus HostNotify(TvAuHost* host, void* listener, void* sender, const TvAuEvent* event);
    static TvAuStatus TransportState(void* self, int* playing, int* changed, double* sample, int* cycling,
                                     double* cycleStart, double* cycleEnd);
    static TvAuStatus BeatAndTempo(void* self, double* beat, double* tempo);

    TvAuHost m_host{};
    TvAuComponent* m_unit = nullptr;
    TimeSnapshot m_time;  // the block's transport, on the render thread
    std::atomic<bool> m_answerTransport{true};
    std::vector<uint32_t> m_ids;
    mutable std::mutex m_lock;
    std::vector<Listener> m_listeners;
    std::vector<std::pair<uint32_t, float>> m_sets;
    HsHostView* m_view = nullptr;
};

}  // namespace pluginhost
