// The Audio-Unit-like side of the test host.
#include "AuInstance.h"

#include <dlfcn.h>

#include <cstring>

namespace pluginhost {

namespace {

// The data handed out points into the stored entry, not a copy, so it stays good only until that
// key is set again or the dictionary goes. For a missing key the answer is 0 and both outputs keep
// their values.
int DictionaryGet(const TvAuDictionary* dictionary, const char* key, const uint8_t** data, uint32_t* length)
{
    const auto& entries = static_cast<const AuDictionary*>(dictionary)->entries;
    const auto found = entries.find(key);
    if (found == entries.end())
        return 0;
    *data = found->second.data();
    *length = static_cast<uint32_t>(found->second.size());
    return 1;
}

int DictionarySet(TvAuDictionary* dictionary, const char* key, const uint8_t* data, uint32_t length)
{
    // The bytes are copied, so the caller's buffer may go afterwards. An existing entry is
    // replaced whole, and a new key is created by the index.
    static_cast<AuDictionary*>(dictionary)->entries[key].assign(data, data + length);
    return 1;
}

const TvAuDictionaryOps kDictionaryOps = {&DictionaryGet, &DictionarySet};

// Load stores the instance as the host record's context; the static host routines find their
// object through it.
AuInstance* InstanceOf(TvAuHost* host) { return static_cast<AuInstance*>(host->context); }

}  // namespace

// Without the table the receiver of the base record could not reach the entries, which it sees
// only through these two operations.
AuDictionary::AuDictionary() { ops = &kDictionaryOps; }

// Brings a unit up in a fixed order: load the file, find the factory, fill the host record, open,
// hand over the transport callbacks, then initialise if asked. A step that fails with a text in
// error gives null, and the instance's destructor undoes what was reached.
std::unique_ptr<AuInstance> AuInstance::Load(const std::string& path, Transport& transport, std::string* error,
                                             bool initialise)
{
    // RTLD_NOW makes an unresolved symbol fail here, with a text from dlerror, instead of at some
    // later call.
    void* file = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (file == nullptr) {
        *error = std::string("cannot load: ") + dlerror();
        return nullptr;
    }
    auto factory = reinterpret_cast<TvAuFactoryProc>(dlsym(file, "TonevaultAUFactory"));
    if (factory == nullptr) {
        *error = "no TonevaultAUFactory";
        return nullptr;
    }
    std::unique_ptr<AuInstance> instance(new AuInstance);
    // The time is set before the unit can call back, so a question about tempo or transport asked
    // before the first Render finds the current snapshot.
    instance->m_time = transport.Current();
    // The host record is a member of the heap object, so the address given to Open stays the same
    // when the unique_ptr is moved to the caller.
    instance->m_host.context = instance.get();
    instance->m_host.AudioUnitSetParameter = &HostSetParameter;
    instance->m_host.AUEventListenerNotify = &HostNotify;
    TvAuComponent* unit = factory();
    if (unit == nullptr || unit->Open == nullptr || unit->Lookup == nullptr) {
        *error = "the factory gave no component record";
        return nullptr;
    }
    if (const TvAuStatus status = unit->Open(unit, &instance->m_host); status != kTvAuNoErr) {
        *error = "open failed: " + std::to_string(status);
        return nullptr;
    }
    // Stored only once Open has succeeded, because the destructor closes whatever unit is held
    // here. A failed initialise below therefore still closes the unit.
    instance->m_unit = unit;
    TvAuHostCallbacks callbacks{instance.get(), &BeatAndTempo, &TransportState};
    instance->SetProperty(kTvAuPropertyHostCallbacks, &callbacks, sizeof callbacks);
    // With initialise false the unit is returned open but uninitialised, and the caller runs
    // Initialize itself.
    if (initialise) {
        if (const TvAuStatus status = instance->Initialize(); status != kTvAuNoErr) {
            *error = "initialise failed: " + std::to_string(status);
            return nullptr;
        }
    }
    return instance;
}

AuInstance::~AuInstance()
{
    // The view was made from the unit, so it is released while the unit is still open.
    ReleaseView();
    if (m_unit != nullptr)
        m_unit->Close(m_unit);
}

TvAuStatus AuInstance::Initialize() { return Routine<TvAuInitializeProc>(kTvAuInitializeSelect)(m_unit); }

// The element comes before the scope here, while the unit's routine takes the scope first; the
// call swaps them.
TvAuStatus AuInstance::PropertyInfo(uint32_t id, uint32_t element, uint32_t* size, int* writable, uint32_t scope)
{
    return Routine<TvAuGetPropertyInfoProc>(kTvAuGetPropertyInfoSelect)(m_unit, id, scope, element, size, writable);
}

TvAuStatus AuInstance::Property(uint32_t id, uint32_t element, void* data, uint32_t* size, uint32_t scope)
{
    return Routine<TvAuGetPropertyProc>(kTvAuGetPropertySelect)(m_unit, id, scope, element, data, size);
}

TvAuStatus AuInstance::SetProperty(uint32_t id, const void* data, uint32_t size, uint32_t scope)
{
    return Routine<TvAuSetPropertyProc>(kTvAuSetPropertySelect)(m_unit, id, scope, 0, data, size);
}

// Asks for the size first and then for the ids. Sizes are in bytes: 12 bytes make room for three
// ids.
TvAuStatus AuInstance::ParameterList(std::vector<uint32_t>* ids)
{
    ids->clear();
    uint32_t size = 0;
    int writable = 0;
    if (const TvAuStatus status = PropertyInfo(kTvAuPropertyParameterList, 0, &size, &writable); status != kTvAuNoErr)
        return status;
    ids->resize(size / sizeof(uint32_t));
    if (ids->empty())
        return kTvAuNoErr;
    const TvAuStatus status = Property(kTvAuPropertyParameterList, 0, ids->data(), &size);
    // The unit may write back a smaller size than it announced. If 12 bytes were announced and 8
    // come back, the list is cut to two ids, leaving no zero padding at its end.
    ids->resize(size / sizeof(uint32_t));
    return status;
}

TvAuStatus AuInstance::ParameterInfo(uint32_t id, TvAuParameterInfo* info)
{
    uint32_t size = sizeof *info;
    // The parameter's id travels as the element of the property.
    return Property(kTvAuPropertyParameterInfo, id, info, &size);
}

TvAuStatus AuInstance::ValueStrings(uint32_t id, std::vector<std::string>* names)
{
    names->clear();
    const TvAuStrings* strings = nullptr;
    uint32_t size = sizeof strings;
    const TvAuStatus status = Property(kTvAuPropertyParameterValueStrings, id, &strings, &size);
    // The names are copied into strings of our own. Success with a null record leaves the list
    // empty.
    if (status == kTvAuNoErr && strings != nullptr)
        names->assign(strings->strings, strings->strings + strings->count);
    return status;
}

TvAuStatus AuInstance::GetParameterById(uint32_t id, float* value, uint32_t scope)
{
    return Routine<TvAuGetParameterProc>(kTvAuGetParameterSelect)(m_unit, id, scope, 0, value);
}

TvAuStatus AuInstance::SetParameterById(uint32_t id, float value, uint32_t scope)
{
    return Routine<TvAuSetParameterProc>(kTvAuSetParameterSelect)(m_unit, id, scope, 0, value, 0);
}

TvAuStatus AuInstance::SaveDictionary(AuDictionary* dictionary)
{
    // The property's value is the pointer to the dictionary, so its address and the size of a
    // pointer are passed. The entries are expected to arrive in the caller's dictionary through
    // its set operation.
    TvAuDictionary* at = dictionary;
    uint32_t size = sizeof at;
    return Property(kTvAuPropertyClassInfo, 0, &at, &size);
}

TvAuStatus AuInstance::RestoreDictionary(AuDictionary& dictionary)
{
    TvAuDictionary* at = &dictionary;
    return SetProperty(kTvAuPropertyClassInfo, &at, sizeof at);
}

void AuInstance::AddListener(Listener listener)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_listeners.push_back(std::move(listener));
}

std::vector<std::pair<uint32_t, float>> AuInstance::HostSets() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sets;
}

HsHostView* AuInstance::RequestView(std::string* error)
{
    // One view is kept per instance. A failed attempt leaves this null, so the next request tries
    // again from the start.
    if (m_view != nullptr)
        return m_view;
    TvAuViewLibrary library{};
    uint32_t size = sizeof library;
    if (const TvAuStatus status = Property(kTvAuPropertyViewLibrary, 0, &library, &size); status != kTvAuNoErr) {
        *error = "no view library: " + std::to_string(status);
        return nullptr;
    }
    void* file = dlopen(library.path, RTLD_NOW | RTLD_LOCAL);
    if (file == nullptr) {
        *error = std::string("cannot load the view library: ") + dlerror();
        return nullptr;
    }
    auto factory = reinterpret_cast<TvAuViewFactoryProc>(dlsym(file, library.factory));
    if (factory == nullptr) {
        *error = std::string("no ") + library.factory;
        return nullptr;
    }
    m_view = factory(m_unit);
    if (m_view == nullptr)
        *error = "the factory gave no view";
    return m_view;
}

void AuInstance::ReleaseView()
{
    if (m_view == nullptr)
        return;
    HsHostView* view = m_view;
    // Cleared before the release, so a nested ReleaseView during that call returns at once instead
    // of releasing twice.
    m_view = nullptr;
    view->ops->release(view);
}

void AuInstance::SendMidi(const std::vector<MidiMessage>& messages)
{
    auto event = Routine<TvAuMidiEventProc>(kTvAuMidiEventSelect);
    for (const MidiMessage& message : messages)
        event(m_unit, message[0], message[1], message[2], 0);
}

void AuInstance::Render(float** outputs, int channels, int frames, const TimeSnapshot& time)
{
    // Stored before the render call because the unit's callbacks read it while rendering this
    // block.
    m_time = time;
    TvAuBufferList list{};
    list.count = static_cast<uint32_t>(std::min(channels, 2));
    // Each buffer holds one channel, its size in bytes: 512 frames of float give 2048.
    for (uint32_t i = 0; i < list.count; ++i)
        list.buffers[i] = {1, static_cast<uint32_t>(frames * sizeof(float)), outputs[i]};
    uint32_t flags = 0;
    Routine<TvAuRenderProc>(kTvAuRenderSelect)(m_unit, &flags, time.samplePos, 0, static_cast<uint32_t>(frames), &list);
}

int AuInstance::ParameterCount()
{
    // Refreshes the ids that GetParameter and SetParameter index. They don't fetch the list
    // themselves, so the count must be asked first and again after the unit's list changes.
    ParameterList(&m_ids);
    return static_cast<int>(m_ids.size());
}

float AuInstance::GetParameter(int index)
{
    float value = 0;
    // An index outside the fetched list reads as 0.
    if (index >= 0 && static_cast<size_t>(index) < m_ids.size())
        GetParameterById(m_ids[static_cast<size_t>(index)], &value);
    return value;
}

void AuInstance::SetParameter(int index, float value)
{
    if (index >= 0 && static_cast<size_t>(index) < m_ids.size())
        SetParameterById(m_ids[static_cast<size_t>(index)], value);
}

// The caller's state is replaced only on success; a refused save or a dictionary without the state
// key leaves it as it was.
bool AuInstance::SaveState(std::vector<uint8_t>* state)
{
    AuDictionary dictionary;
    if (SaveDictionary(&dictionary) != kTvAuNoErr)
        return false;
    const auto found = dictionary.entries.find(TVAU_STATE_KEY);
    if (found == dictionary.entries.end())
        return false;
    *state = found->second;
    return true;
}

bool AuInstance::RestoreState(const std::vector<uint8_t>& state)
{
    AuDictionary dictionary;
    dictionary.entries[TVAU_STATE_KEY] = state;
    return RestoreDictionary(dictionary) == kTvAuNoErr;
}

// Asking for the size creates the view when there is none yet, and OpenEditor then embeds that
// same view.
bool AuInstance::EditorSize(int* width, int* height)
{
    std::string error;
    HsHostView* view = RequestView(&error);
    if (view == nullptr)
        return false;
    view->ops->size(view, width, height);
    return true;
}

bool AuInstance::OpenEditor(unsigned long window)
{
    std::string error;
    HsHostView* view = RequestView(&error);
    return view != nullptr && view->ops->embed(view, window) != 0;
}

// Records the change for HostSets, then passes it to the unit. Values set through SetParameterById
// go straight to the unit and are not recorded.
TvAuStatus AuInstance::HostSetParameter(TvAuHost* host, TvAuComponent* unit, uint32_t id, uint32_t scope,
                                        uint32_t element, float value, uint32_t offset)
{
    AuInstance* self = InstanceOf(host);
    {
        // The lock ends before the unit is called: a notification sent from inside that call
        // enters HostNotify, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> hold(self->m_lock);
        self->m_sets.emplace_back(id, value);
    }
    return reinterpret_cast<TvAuSetParameterProc>(unit->Lookup(kTvAuSetParameterSelect))(unit, id, scope, element,
                                                                                          value, offset);
}

TvAuStatus AuInstance::HostNotify(TvAuHost* host, void*, void*, const TvAuEvent* event)
{
    AuInstance* self = InstanceOf(host);
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> hold(self->m_lock);
        // Listeners run from a copy, outside the lock, so one may add a listener or call HostSets.
        // A listener added meanwhile hears only later events.
        listeners = self->m_listeners;
    }
    for (const Listener& listener : listeners)
        listener(*event);
    return kTvAuNoErr;
}

TvAuStatus AuInstance::TransportState(void* host, int* playing, int* changed, double* sample, int* cycling,
                                      double* cycleStart, double* cycleEnd)
{
    auto* self = static_cast<AuInstance*>(host);
    // With answers switched off the outputs stay untouched and the unit gets an error status, as
    // from a host without transport information.
    if (!self->m_answerTransport.load())
        return -1;
    const TimeSnapshot& time = self->m_time;
    *playing = time.playing ? 1 : 0;
    *changed = time.changed ? 1 : 0;
    *sample = time.samplePos;
    *cycling = time.cycle ? 1 : 0;
    *cycleStart = time.cycleStart;
    *cycleEnd = time.cycleEnd;
    return 0;
}

TvAuStatus AuInstance::BeatAndTempo(void* host, double* beat, double* tempo)
{
    auto* self = static_cast<AuInstance*>(host);
    // A snapshot without musical time gives an error status instead of a beat and tempo.
    if (!self->m_time.musical)
        return -1;
    *beat = self->m_time.ppqPos;
    *tempo = self->m_time.tempo;
    return 0;
}

}  // namespace pluginhost
