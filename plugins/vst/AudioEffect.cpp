// The effect record, its entry functions and the dispatcher.
#include "plugins/vst/AudioEffect.h"

#include <cstring>

namespace {

// Carries a host's calls into an effect object. The host holds only the AEffect record; the static
// entry functions find the object through it, check what they pass on and call the virtual
// operations. Operation numbers reach the most derived dispatcher first, and AudioEffectX hands
// those it does not know to AudioEffect. Names and labels are built in a local buffer and then cut
// to the host's field. kClose deletes the effect together with its record, so it must be the last
// call.
AudioEffect* EffectOf(AEffect* record)
{
    return record != nullptr ? static_cast<AudioEffect*>(record->object) : nullptr;
}

// A text into a field of size bytes, cut to the field and terminated.
void CopyOut(void* out, const char* text, size_t size)
{
    // One byte is kept for the terminator: a field of 8 takes at most 7 characters. The scan stops
    // there too, so a longer text is not read to its end. size must be at least 1.
    const size_t length = strnlen(text, size - 1);
    std::memcpy(out, text, length);
    static_cast<char*>(out)[length] = 0;
}

}  // namespace

AudioEffect::AudioEffect(vst::HostCallback host, int32_t programs, int32_t parameters) : m_host(host)
{
    m_record.magic = vst::kEffectMagic;
    m_record.dispatcher = &DispatchEntry;
    m_record.process = &ProcessEntry;
    m_record.setParameter = &SetParameterEntry;
    m_record.getParameter = &GetParameterEntry;
    m_record.processReplacing = &ProcessReplacingEntry;
    // These two counts are the bounds that later program and parameter indexes are checked
    // against.
    m_record.numPrograms = programs;
    m_record.numParams = parameters;
    m_record.numInputs = 1;
    m_record.numOutputs = 2;
    m_record.ioRatio = 1.0f;
    // The link EffectOf follows back from the record. It holds this object's address, so the
    // effect must stay where it was made.
    m_record.object = this;
    m_record.version = 1;
}

AudioEffect::~AudioEffect()
{
    // The derived part of the effect is already destroyed here, so an editor's destructor must not
    // rely on it.
    delete m_editor;
    m_editor = nullptr;
}

void AudioEffect::setEditor(AEffEditor* editor)
{
    delete m_editor;
    m_editor = editor;
    // Keeps the flag in step with the pointer, so the host sees an editor announced only while one
    // is held.
    SetFlag(vst::kHasEditor, editor != nullptr);
}

void AudioEffect::SetFlag(int32_t flag, bool on)
{
    if (on)
        m_record.flags |= flag;
    else
        m_record.flags &= ~flag;
}

intptr_t AudioEffect::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const
{
    // The callback takes a writable record, while this method is const so that const callers such
    // as getTimeInfo can use it.
    return m_host != nullptr ? m_host(const_cast<AEffect*>(&m_record), opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The effect changes first, so a host that reads the parameter back during the callback finds
    // the new value. The index is not checked on this path.
    setParameter(index, value);
    CallHost(vst::kAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // The host's fields are read and written through local buffers of their size.
    char text[vst::kVendorTextSize] = {};
    switch (opcode) {
    case vst::kOpen:
        open();
        return 0;
    case vst::kClose:
        // Called while the object is still whole, so an override can use all its members. The
        // deletion that follows requires an effect made with new.
        close();
        // The host lets go of the record: the effect goes with it.
        delete this;
        // The object is gone: the answer is a constant because no member may be touched any more.
        return 1;
    case vst::kSetProgram:
        // Compared at full width before the cast, so a large value cannot be cut down to a valid
        // program number.
        if (value >= 0 && value < m_record.numPrograms)
            setProgram(static_cast<int32_t>(value));
        return 0;
    case vst::kGetProgram:
        return getProgram();
    case vst::kSetProgramName:
        if (ptr != nullptr) {
            CopyOut(text, static_cast<const char*>(ptr), vst::kProgramNameSize);
            setProgramName(text);
        }
        return 0;
    case vst::kGetProgramName:
        if (ptr == nullptr)
            return 0;
        // The buffer starts zeroed, so an override that writes nothing gives the host an empty
        // name.
        getProgramName(text);
        CopyOut(ptr, text, vst::kProgramNameSize);
        return 0;
    case vst::kGetParameterLabel:
    case vst::kGetParameterDisplay:
    case vst::kGetParameterName:
        if (ptr == nullptr || !ParameterIndex(index))
            return 0;
        if (opcode == vst::kGetParameterLabel)
            getParameterLabel(index, text);
        else if (opcode == vst::kGetParameterDisplay)
            getParameterDisplay(index, text);
        else
            getParameterName(index, text);
        CopyOut(ptr, text, vst::kParameterTextSize);
        return 0;
    case vst::kSetSampleRate:
        // A rate of zero, a negative one or a NaN fails this comparison, and the old rate stays.
        if (opt > 0)
            setSampleRate(opt);
        return 0;
    case vst::kSetBlockSize:
        if (value > 0 && value <= INT32_MAX)
            setBlockSize(static_cast<int32_t>(value));
        return 0;
    case vst::kMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case vst::kEditGetRect:
        if (m_editor == nullptr || ptr == nullptr)
            return 0;
        // The host receives a pointer to the rectangle, not a copy, so the editor must keep it
        // alive after the call.
        return m_editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case vst::kEditOpen:
        return m_editor != nullptr && m_editor->open(ptr) ? 1 : 0;
    case vst::kEditClose:
        if (m_editor != nullptr)
            m_editor->close();
        return 0;
    case vst::kEditIdle:
        if (m_editor != nullptr)
            m_editor->idle();
        return 0;
    case vst::kGetChunk:
        if (ptr == nullptr)
            return 0;
        *static_cast<void**>(ptr) = nullptr;
        // The pointer was cleared first, so an effect without a chunk leaves null beside the size
        // 0. A nonzero index asks for the preset form.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case vst::kSetChunk:
        // The size must fit the int32_t that setChunk takes; an empty chunk is refused before the
        // effect sees it.
        if (ptr == nullptr || value <= 0 || value > INT32_MAX)
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    char text[vst::kVendorTextSize] = {};
    switch (opcode) {
    case vst::kProcessEvents: {
        auto* events = static_cast<VstEvents*>(ptr);
        // An empty list is passed on; only a missing list or a negative count stops here.
        if (events == nullptr || events->numEvents < 0)
            return 0;
        return processEvents(events);
    }
    case vst::kGetProgramNameIndexed:
        if (ptr == nullptr || index < 0 || index >= m_record.numPrograms)
            return 0;
        // The program comes in index and the category in value. Without an answer the host's field
        // stays untouched.
        if (!getProgramNameIndexed(static_cast<int32_t>(value), index, text))
            return 0;
        CopyOut(ptr, text, vst::kProgramNameSize);
        return 1;
    case vst::kGetOutputProperties:
        if (ptr == nullptr || index < 0 || index >= m_record.numOutputs)
            return 0;
        return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case vst::kGetPlugCategory:
        return getPlugCategory();
    case vst::kSetBypass:
        return setBypass(value != 0);
    case vst::kGetEffectName:
    case vst::kGetVendorString:
    case vst::kGetProductString: {
        if (ptr == nullptr)
            return 0;
        bool answered = false;
        // Vendor and product texts share this field size; the effect name replaces it with its own
        // below.
        size_t size = vst::kVendorTextSize;
        if (opcode == vst::kGetEffectName) {
            answered = getEffectName(text);
            size = vst::kEffectNameSize;
        } else if (opcode == vst::kGetVendorString) {
            answered = getVendorString(text);
        } else {
            answered = getProductString(text);
        }
        if (!answered)
            return 0;
        CopyOut(ptr, text, size);
        return 1;
    }
    case vst::kGetVendorVersion:
        return getVendorVersion();
    case vst::kCanDo:
        if (ptr == nullptr)
            return 0;
        // The host's text, read within a field of its own.
        CopyOut(text, static_cast<const char*>(ptr), vst::kVendorTextSize);
        // The answer goes back as it is, so -1 for a plain no stays distinct from 0 for not known.
        return canDo(text);
    case vst::kGetParameterProperties:
        if (ptr == nullptr || !ParameterIndex(index))
            return 0;
        return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case vst::kGetVstVersion:
        return vst::kInterfaceVersion;
    default:
        // This may be kClose, which deletes the object, so nothing may run after the call but the
        // return.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t mask) const
{
    // The host answers with an address in the integer result, so 0, also given when there is no
    // callback, becomes null.
    return reinterpret_cast<VstTimeInfo*>(CallHost(vst::kGetTime, 0, mask));
}

bool AudioEffectX::beginEdit(int32_t index) const { return CallHost(vst::kBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(int32_t index) const { return CallHost(vst::kEndEdit, index) != 0; }

// ---- Entry functions ----------------------------------------------------------------------------

intptr_t AudioEffect::DispatchEntry(AEffect* record, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt)
{
    AudioEffect* effect = EffectOf(record);
    return effect != nullptr ? effect->dispatcher(opcode, index, value, ptr, opt) : 0;
}

// Leaves the outputs as they are. The record's process slot still holds a function, so a host that
// calls it does not jump through null.
void AudioEffect::ProcessEntry(AEffect*, float**, float**, int32_t) {}

void AudioEffect::ProcessReplacingEntry(AEffect* record, float** inputs, float** outputs, int32_t frames)
{
    AudioEffect* effect = EffectOf(record);
    // inputs is passed on unchecked and frames may be 0, so an override must cope with both.
    if (effect != nullptr && outputs != nullptr && frames >= 0)
        effect->processReplacing(inputs, outputs, frames);
}

void AudioEffect::SetParameterEntry(AEffect* record, int32_t index, float value)
{
    AudioEffect* effect = EffectOf(record);
    if (effect != nullptr && effect->ParameterIndex(index))
        effect->setParameter(index, value);
}

float AudioEffect::GetParameterEntry(AEffect* record, int32_t index)
{
    AudioEffect* effect = EffectOf(record);
    // An index out of range gives 0, which the host cannot tell from a parameter that stands at 0.
    return effect != nullptr && effect->ParameterIndex(index) ? effect->getParameter(index) : 0.0f;
}
