// The VST 2.4 side of the test host.
#include "VstInstance.h"

#include <dlfcn.h>

#include <cstring>

namespace pluginhost {

namespace {

using Entry = AEffect* (*)(vst::HostCallback);

// Goes from the effect the plug-in passes to the host object Load stored in its user field. A
// plug-in may call with a null effect while its entry is still running, and then the result is
// null.
VstInstance* InstanceOf(AEffect* effect)
{
    return effect != nullptr ? static_cast<VstInstance*>(effect->user) : nullptr;
}

}  // namespace

std::unique_ptr<VstInstance> VstInstance::Load(const std::string& path, Transport& transport, std::string* error)
{
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of at some
    // later call. RTLD_LOCAL keeps the symbols of one plug-in from serving another that exports
    // the same names.
    void* file = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (file == nullptr) {
        *error = std::string("cannot load: ") + dlerror();
        return nullptr;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(file, "VSTPluginMain"));
    if (entry == nullptr) {
        *error = "no VSTPluginMain";
        return nullptr;
    }
    AEffect* effect = entry(&HostCallback);
    if (effect == nullptr) {
        *error = "VSTPluginMain gave no effect";
        return nullptr;
    }
    // Checked before an instance exists, because even its destructor calls through the record's
    // dispatcher.
    if (effect->magic != vst::kEffectMagic) {
        *error = "not an effect record";
        return nullptr;
    }
    std::unique_ptr<VstInstance> instance(new VstInstance(effect));
    // Must come before kOpen: callbacks made while the effect opens can reach Answer only through
    // this pointer.
    effect->user = instance.get();
    const TimeSnapshot time = transport.Current();
    instance->Dispatch(vst::kOpen);
    // Rate and block size are told while the effect is still off; kMainsChanged with 1 then
    // switches it on. Render passes its frame count on without comparing it with the 64 given
    // here.
    instance->Dispatch(vst::kSetSampleRate, 0, 0, nullptr, static_cast<float>(time.sampleRate));
    instance->Dispatch(vst::kSetBlockSize, 0, 64);
    instance->Dispatch(vst::kMainsChanged, 0, 1);
    return instance;
}

VstInstance::VstInstance(AEffect* effect) : m_effect(effect) {}

VstInstance::~VstInstance()
{
    // The effect is switched off before it is closed, the reverse of Load. After kClose m_effect
    // points to nothing usable, so no call may follow.
    Dispatch(vst::kMainsChanged, 0, 0);
    // The effect deletes itself.
    Dispatch(vst::kClose);
}

intptr_t VstInstance::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

std::string VstInstance::Text(int32_t opcode, int32_t index) const
{
    char text[256];
    // The filler shows up a missing terminator: "Gain" written without one comes back followed by
    // 251 bytes of 0x7F. The zero in the last byte ends the string in any case.
    std::memset(text, 0x7F, sizeof text);
    text[sizeof text - 1] = 0;
    Dispatch(opcode, index, 0, text);
    return text;
}

std::vector<VstInstance::HostCall> VstInstance::HostCalls() const
{
    std::lock_guard<std::mutex> hold(m_callsLock);
    // The copy is made under the lock, so a caller can walk it while the plug-in adds more calls.
    return m_calls;
}

void VstInstance::ClearHostCalls()
{
    std::lock_guard<std::mutex> hold(m_callsLock);
    m_calls.clear();
}

void VstInstance::SendMidi(const std::vector<MidiMessage>& messages)
{
    // Sized in full before any address is taken, so the pointers put into the slots stay valid.
    std::vector<VstMidiEvent> events(messages.size());
    // The list's record holds room for two pointers; the rest follow it.
    std::vector<unsigned char> list(sizeof(VstEvents) + messages.size() * sizeof(VstEvent*));
    auto* header = reinterpret_cast<VstEvents*>(list.data());
    header->numEvents = static_cast<int32_t>(messages.size());
    // Through a pointer: the record's array of two is only where the list starts.
    VstEvent** slots = header->events;
    for (size_t i = 0; i < messages.size(); ++i) {
        VstMidiEvent& event = events[i];
        event.type = vst::kMidiEventType;
        event.byteSize = sizeof event;
        for (int b = 0; b < 3; ++b)
            event.midiData[b] = static_cast<char>(messages[i][static_cast<size_t>(b)]);
        slots[i] = reinterpret_cast<VstEvent*>(&event);
    }
    // The events and their list are locals: the effect has to copy what it wants to keep beyond
    // this call.
    Dispatch(vst::kProcessEvents, 0, 0, header);
}

void VstInstance::Render(float** outputs, int channels, int frames, const TimeSnapshot& time)
{
    // Cleared first so that nothing of the previous block is left; filled before processReplacing,
    // during which the plug-in asks for it.
    m_time = {};
    m_time.sampleRate = time.sampleRate;
    m_time.samplePos = time.samplePos;
    m_time.ppqPos = time.ppqPos;
    m_time.tempo = time.tempo;
    m_time.cycleStartPos = time.cycleStart;
    m_time.cycleEndPos = time.cycleEnd;
    m_time.timeSigNumerator = 4;
    m_time.timeSigDenominator = 4;
    // The cycle positions are copied in every case but count only with kCyclePosValid. Playing
    // with a musical position and no cycle, for example, gives tempo, playing and ppq flags.
    m_time.flags = vst::kTempoValid | (time.changed ? vst::kTransportChanged : 0) |
                   (time.playing ? vst::kTransportPlaying : 0) |
                   (time.cycle ? vst::kTransportCycleActive | vst::kCyclePosValid : 0) |
                   (time.musical ? vst::kPpqPosValid : 0);
    float* inputs[1] = {nullptr};
    (void)channels;
    m_effect->processReplacing(m_effect, inputs, outputs, frames);
}

bool VstInstance::SaveState(std::vector<uint8_t>* state)
{
    void* chunk = nullptr;
    // Index 0 asks for the whole bank, and RestoreState sends it back under the same index. The
    // memory stays the effect's, so the bytes are copied out at once; on failure *state is
    // untouched.
    const intptr_t size = Dispatch(vst::kGetChunk, 0, 0, &chunk);
    if (size <= 0 || chunk == nullptr)
        return false;
    state->assign(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    return true;
}

bool VstInstance::RestoreState(const std::vector<uint8_t>& state)
{
    // The dispatcher takes a writable pointer, so the effect gets a copy and the caller's bytes
    // cannot change.
    std::vector<uint8_t> copy = state;
    Dispatch(vst::kSetChunk, 0, static_cast<intptr_t>(copy.size()), copy.data());
    return true;
}

bool VstInstance::EditorSize(int* width, int* height)
{
    ERect* rect = nullptr;
    // The flag is tested first, so an effect without an editor is never asked. Width and height
    // are written only on success.
    if ((m_effect->flags & vst::kHasEditor) == 0 || Dispatch(vst::kEditGetRect, 0, 0, &rect) == 0 ||
        rect == nullptr)
        return false;
    *width = rect->right - rect->left;
    *height = rect->bottom - rect->top;
    return true;
}

bool VstInstance::OpenEditor(unsigned long window)
{
    // The window's number itself travels in the pointer argument; it is not an address to follow.
    return Dispatch(vst::kEditOpen, 0, 0, reinterpret_cast<void*>(window)) != 0;
}

void VstInstance::CloseEditor() { Dispatch(vst::kEditClose); }

void VstInstance::IdleEditor() { Dispatch(vst::kEditIdle); }

intptr_t VstInstance::Answer(int32_t opcode, int32_t index, intptr_t value, float opt)
{
    switch (opcode) {
    case vst::kGetTime:
        // Counted even when the answer is 0, so a test can see that the plug-in asked and was
        // refused.
        ++m_timeRequests;
        return m_answerTime.load() ? reinterpret_cast<intptr_t>(&m_time) : 0;
    case vst::kAutomate:
    case vst::kBeginEdit:
    case vst::kEndEdit: {
        std::lock_guard<std::mutex> hold(m_callsLock);
        // Only automation carries a value; begin and end of an edit are recorded with 0.
        m_calls.push_back({opcode, index, opcode == vst::kAutomate ? opt : 0});
        return 1;
    }
    default:
        return 0;
    }
}

intptr_t VstInstance::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    // Answered before the instance is looked up, since plug-ins ask for the version inside
    // VSTPluginMain, before user is set.
    if (opcode == vst::kHostVersion)
        return vst::kInterfaceVersion;
    VstInstance* instance = InstanceOf(effect);
    return instance != nullptr ? instance->Answer(opcode, index, value, opt) : 0;
}

}  // namespace pluginhost
