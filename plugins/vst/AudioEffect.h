// The effect and editor base classes of the VST build: the effect record handed to the host,
// its entry functions, and the dispatcher that turns the host's operation numbers into the
// virtual operations an instrument overrides. What reaches an operation is already checked:
// indexes lie within their counts, pointers are not null, and texts are cut to their fields.
#pragma once

#include <cstdint>

#include "plugins/vst/VstAbi.h"

class AEffEditor;

class AudioEffect {
public:
    AudioEffect(vst::HostCallback host, int32_t programs, int32_t parameters);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &m_record; }
    // Owned from now on; null for none.
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() const { return m_editor; }
    void setUniqueID(int32_t id) { m_record.uniqueID = id; }
    void setNumInputs(int32_t count) { m_record.numInputs = count; }
    void setNumOutputs(int32_t count) { m_record.numOutputs = count; }
    void canProcessReplacing(bool on) { SetFlag(vst::kCanReplacing, on); }
    void programsAreChunks(bool on) { SetFlag(vst::kProgramChunks, on); }
    float getSampleRate() const { return m_sampleRate; }
    int32_t getBlockSize() const { return m_blockSize; }
    int32_t getNumParameters() const { return m_record.numParams; }
    // Set when a part of the effect could not be made: the entry then gives the host nothing.
    bool OutOfMemory() const { return m_outOfMemory; }

    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(int32_t index) { m_program = index; }
    virtual int32_t getProgram() { return m_program; }
    virtual void setProgramName(const char* name) {}
    // name: kProgramNameSize bytes.
    virtual void getProgramName(char* name) { name[0] = 0; }
    // text: kParameterTextSize bytes each.
    virtual void getParameterLabel(int32_t index, char* text) { text[0] = 0; }
    virtual void getParameterDisplay(int32_t index, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t index, char* text) { text[0] = 0; }
    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0; }
    virtual void setSampleRate(float rate) { m_sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { m_blockSize = size; }
    virtual void suspend() {}
    virtual void resume() {}
    // The chunk stays the effect's until the next call; its size.
    virtual int32_t getChunk(void** data, bool isPreset) { return 0; }
    virtual int32_t setChunk(void* data, int32_t size, bool isPreset) { return 0; }
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) {}

    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // The host's callback; 0 without one.
    intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0) const;
    // Sets the parameter and tells the host, which may record the change.
    void setParameterAutomated(int32_t index, float value);

protected:
    void SetFlag(int32_t flag, bool on);
    bool ParameterIndex(int32_t index) const { return index >= 0 && index < m_record.numParams; }

    AEffect m_record{};
    vst::HostCallback m_host;
    AEffEditor* m_editor = nullptr;
    float m_sampleRate = 44100;
    int32_t m_blockSize = 1024;
    int32_t m_program = 0;
    bool m_outOfMemory = false;

private:
    static intptr_t DispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                  void* ptr, float opt);
    static void ProcessEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void ProcessReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void SetParameterEntry(AEffect* effect, int32_t index, float value);
    static float GetParameterEntry(AEffect* effect, int32_t index);
};

class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    void isSynth(bool on) { SetFlag(vst::kIsSynth, on); }
    // The host's transport for the bits of mask; null when the host gives none.
    VstTimeInfo* getTimeInfo(int32_t mask) const;
    bool beginEdit(int32_t index) const;
    bool endEdit(int32_t index) const;

    // events is not null and holds at least no events.
    virtual int32_t processEvents(VstEvents* events) { return 0; }
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) { return false; }
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual int32_t getPlugCategory() { return 0; }
    virtual int32_t setBypass(bool on) { return 0; }
    // text: kEffectNameSize bytes.
    virtual bool getEffectName(char* text) { return false; }
    // text: kVendorTextSize bytes each.
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    // 1 yes, -1 no, 0 not known.
    virtual int32_t canDo(const char* text) { return 0; }
    virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties) { return false; }

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
};

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) : m_effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // parent: the host's window for the editor.
    virtual bool open(void* parent)
    {
        m_systemWindow = parent;
        return false;
    }
    virtual void close() { m_systemWindow = nullptr; }
    virtual void idle() {}
    bool isOpen() const { return m_systemWindow != nullptr; }

protected:
    AudioEffect* m_effect;
    void* m_systemWindow = nullptr;
};
