// A VST 2.4 plug-in in the test host: its file loaded with dlopen, its effect made through
// VSTPluginMain, the host's callback answered (version, transport, automation and the begin and
// end of edits, which are recorded), and the dispatcher behind the host's Instance operations.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PluginHost.h"
#include "plugins/vst/VstAbi.h"

namespace pluginhost {

class VstInstance : public Instance {
public:
    // Loads the file and makes one effect; null, with the reason in *error, when the file does
    // not load, has no entry point, or the entry gives no effect.
    static std::unique_ptr<VstInstance> Load(const std::string& path, Transport& transport,
                                             std::string* error);
    // Closes the effect (the file stays loaded, as hosts keep it).
    ~VstInstance() override;

    AEffect* Effect() const { return m_effect; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) const;
    // The text a text operation writes into a field of 256 bytes.
    std::string Text(int32_t opcode, int32_t index = 0) const;

    // What the plug-in told the host, in order: automation (opcode 0 with its value), begin
    // (43) and end (44) of edits.
    struct HostCall {
        int32_t opcode;
        int32_t index;
        float value;
    };
    std::vector<HostCall> HostCalls() const;
    void ClearHostCalls();
    // How often the plug-in asked for the transport; whether the host answers with one.
    int TimeRequests() const { return m_timeRequests.load(); }
    void AnswerTime(bool answer) { m_answerTime = answer; }

    void SendMidi(const std::vector<MidiMessage>& messages) override;
    void Render(float** outputs, int channels, int frames, const TimeSnapshot& time) override;
    int ParameterCount() override { return m_effect->numParams; }
    float GetParameter(int index) override { return m_effect->getParameter(m_effect, index); }
    void SetParameter(int index, float value) override { m_effect->setParameter(m_effect, index, value); }
    bool SaveState(std::vector<uint8_t>* state) override;
    bool RestoreState(const std::vector<uint8_t>& state) override;
    bool EditorSize(int* width, int* height) override;
    bool OpenEditor(unsigned long window) override;
    void CloseEditor() override;
    void IdleEditor() override;

    // The host's callback, as handed to every plug-in.
    static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                 void* ptr, float opt);

private:
    explicit VstInstance(AEffect* effect);
    intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, float opt);

    AEffect* m_effect;
    // Filled from the block's transport on the render thread before the plug-in asks.
    VstTimeInfo m_time{};
    std::atomic<bool> m_answerTime{true};
    std::atomic<int> m_timeRequests{0};
    mutable std::mutex m_callsLock;
    std::vector<HostCall> m_calls;
};

}  // namespace pluginhost
