// The Audio Unit instrument (see AuUnit.h) and its entry points.
#include "plugins/au/AuUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"
#include "plugins/au/AuLink.h"
#include "plugins/common/PluginApp.h"
#include "plugins/common/StateChunk.h"

namespace {

// Presents the instrument to the host as an Audio Unit component. The factory makes a component
// record, opening it puts a TonevaultAU into the record's storage, and Lookup hands out the
// routines that the host then calls. Each routine finds the unit through Guarded, which turns
// exceptions into statuses, and the unit passes the work to its AUVTLink. That link is made by
// OneTimeInit, which Initialize, a view library request and a state restore all run; until then,
// or after a failed start, the unit answers without it. Render gives out silence and serves to
// carry the host's transport to the link.
constexpr int kAudioUnitEnvironment = 6;
constexpr const char* kViewLibraryName = "TonevaultAUView.so";
constexpr const char* kViewFactoryName = "TonevaultAU_ViewFactory";
constexpr const char* kUnitName = "Tonevault";
constexpr const char* kVersionKey = "version";
constexpr const char* kNameKey = "name";

// Shared by all units of the loaded library: each unit's OneTimeInit starts it and reads the
// instrument's name and path from it.
CTonevaultAUApp theApp;
// Units are made one at a time, as a host's open calls may come from several threads.
std::mutex g_initLock;

bool Global(uint32_t scope) { return scope == kTvAuScopeGlobal; }

}  // namespace

// Does no starting work, so opening a unit stays cheap and m_link is null until OneTimeInit. The
// component and the host are not owned.
TonevaultAU::TonevaultAU(TvAuComponent* component, TvAuHost* host) : m_component(component), m_host(host) {}

// The link's destructor still closes its window, so it goes before the unit's other members. After
// a failed start the pointer is null and nothing happens.
TonevaultAU::~TonevaultAU() { delete m_link; }

// Logs calls that arrive before the start or after it failed. GetParameter, the MIDI calls and
// Render still answer kTvAuNoErr then, so the log is the sign of the missing link.
void TonevaultAU::NoLink(const char* function) const
{
    NSLogC((std::string("TonevaultAU::") + function + " error! no link").c_str());
}

TvAuStatus TonevaultAU::Initialize() { return OneTimeInit(); }

// Runs once per unit. A second caller waits at the lock until the first has finished, and so finds
// the link in place if the start succeeded.
TvAuStatus TonevaultAU::OneTimeInit()
{
    std::lock_guard<std::mutex> hold(g_initLock);
    // The flag is set before the outcome is known, so a failed start is not tried again for this
    // unit.
    if (m_started.exchange(true))
        return kTvAuNoErr;
    // A failed start still answers kTvAuNoErr: the unit stays open with m_link null, which lets it
    // keep a song's state in m_keptState.
    if (!PluginStart(theApp, theApp, kAudioUnitEnvironment))
        return kTvAuNoErr;
    // The display, when there is one: without it the instrument runs without an editor.
    HsInitGtk();
    // The link receives this unit because EditorEvent later needs its host and its component.
    m_link = new AUVTLink(theApp.GetInstrumentName(), theApp.GetInstrumentPath(), this);
    return kTvAuNoErr;
}

// ---- Properties ---------------------------------------------------------------------------------

TvAuStatus TonevaultAU::GetPropertyInfo(uint32_t id, uint32_t scope, uint32_t, uint32_t* size, int* writable)
{
    uint32_t bytes = 0;
    int canWrite = 0;
    switch (id) {
    case kTvAuPropertyLink: bytes = sizeof(AUVTLink*); break;
    case kTvAuPropertyViewLibrary: bytes = sizeof(TvAuViewLibrary); break;
    case kTvAuPropertyClassInfo: bytes = sizeof(TvAuDictionary*); canWrite = 1; break;
    case kTvAuPropertyHostCallbacks: bytes = sizeof(TvAuHostCallbacks); canWrite = 1; break;
    case kTvAuPropertyParameterInfo: bytes = sizeof(TvAuParameterInfo); break;
    case kTvAuPropertyParameterValueStrings: bytes = sizeof(const TvAuStrings*); break;
    case kTvAuPropertyParameterList: {
        // Count 0 with no list asks the link for the length alone; 12 parameters make 48 bytes.
        uint32_t count = 0;
        if (Global(scope))
            GetParameterList(scope, nullptr, &count);
        bytes = count * sizeof(uint32_t);
        break;
    }
    // An unknown property is refused before the scope is looked at, so it gives
    // kTvAuErrInvalidProperty in any scope.
    default: return kTvAuErrInvalidProperty;
    }
    // Outside the global scope there are no parameters, which is a valid answer for the list and
    // an error for the other properties.
    if (!Global(scope))
        return id == kTvAuPropertyParameterList ? kTvAuNoErr : kTvAuErrInvalidScope;
    if (size != nullptr)
        *size = bytes;
    if (writable != nullptr)
        *writable = canWrite;
    return kTvAuNoErr;
}

// On entry size holds the room at data, and each case checks it before writing there. Here the
// scope is tested ahead of the ID, unlike in GetPropertyInfo.
TvAuStatus TonevaultAU::GetProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size)
{
    if (data == nullptr || size == nullptr)
        return kTvAuErrInvalidPropertyValue;
    if (!Global(scope)) {
        if (id == kTvAuPropertyParameterList) {
            *size = 0;
            return kTvAuNoErr;
        }
        return kTvAuErrInvalidScope;
    }
    const auto fits = [&](size_t bytes) { return *size >= bytes; };
    switch (id) {
    case kTvAuPropertyLink: {
        if (!fits(sizeof(AUVTLink*)))
            return kTvAuErrInvalidPropertyValue;
        // The value handed over is the pointer itself, which is null as long as OneTimeInit has
        // made no link. The view library uses it to reach the link's virtual operations.
        AUVTLink* link = m_link;
        std::memcpy(data, &link, sizeof link);
        *size = sizeof link;
        return kTvAuNoErr;
    }
    case kTvAuPropertyViewLibrary:
        if (!fits(sizeof(TvAuViewLibrary)))
            return kTvAuErrInvalidPropertyValue;
        *size = sizeof(TvAuViewLibrary);
        return ViewLibrary(static_cast<TvAuViewLibrary*>(data));
    case kTvAuPropertyClassInfo: {
        // The host passes its own dictionary in: data holds a pointer to it on entry, and
        // SaveState fills that dictionary in place of anything being written to data.
        TvAuDictionary* dictionary = nullptr;
        if (!fits(sizeof dictionary))
            return kTvAuErrInvalidPropertyValue;
        std::memcpy(&dictionary, data, sizeof dictionary);
        return SaveState(dictionary);
    }
    case kTvAuPropertyParameterList: {
        // Starts at 0 because GetParameterList leaves count alone when there is no link; the list
        // is then empty and needs no room.
        uint32_t count = 0;
        GetParameterList(scope, nullptr, &count);
        // The host's room is checked against the list before anything is written.
        if (!fits(static_cast<size_t>(count) * sizeof(uint32_t)))
            return kTvAuErrInvalidPropertyValue;
        // count now holds the exact length and acts as the limit for the copy.
        TvAuStatus status = GetParameterList(scope, static_cast<uint32_t*>(data), &count);
        *size = count * sizeof(uint32_t);
        return status;
    }
    case kTvAuPropertyParameterInfo:
        if (!fits(sizeof(TvAuParameterInfo)))
            return kTvAuErrInvalidPropertyValue;
        // The element carries the parameter's ID for this property and for the value strings.
        return GetParameterInfo(scope, element, static_cast<TvAuParameterInfo*>(data));
    case kTvAuPropertyParameterValueStrings: {
        if (!fits(sizeof(const TvAuStrings*)))
            return kTvAuErrInvalidPropertyValue;
        const TvAuStrings* strings = nullptr;
        const TvAuStatus status = GetParameterValueStrings(scope, element, &strings);
        // Copied on failure too, so the host then reads a null pointer and not an old one.
        std::memcpy(data, &strings, sizeof strings);
        return status;
    }
    case kTvAuPropertyHostCallbacks: {
        if (!fits(sizeof(TvAuHostCallbacks)))
            return kTvAuErrInvalidPropertyValue;
        // The same lock guards SetProperty and Render, so the host gets one whole set of
        // callbacks.
        std::lock_guard<std::mutex> hold(m_callbacksLock);
        std::memcpy(data, &m_callbacks, sizeof m_callbacks);
        return kTvAuNoErr;
    }
    default: return kTvAuErrInvalidProperty;
    }
}

TvAuStatus TonevaultAU::SetProperty(uint32_t id, uint32_t scope, uint32_t, const void* data, uint32_t size)
{
    if (!Global(scope))
        return kTvAuErrInvalidScope;
    switch (id) {
    case kTvAuPropertyClassInfo: {
        TvAuDictionary* dictionary = nullptr;
        // The size is that of a pointer, 8 bytes on a 64-bit system, and not that of the
        // dictionary behind it.
        if (data == nullptr || size < sizeof dictionary)
            return kTvAuErrInvalidPropertyValue;
        std::memcpy(&dictionary, data, sizeof dictionary);
        return RestoreState(dictionary);
    }
    case kTvAuPropertyHostCallbacks: {
        // Starts zeroed: null data removes all callbacks, and a shorter record leaves the
        // remaining ones null, which Render tests before calling.
        TvAuHostCallbacks callbacks{};
        if (data != nullptr)
            std::memcpy(&callbacks, data, std::min<size_t>(size, sizeof callbacks));
        // The set is complete before the lock is taken, so Render can copy the old set or the new
        // one but no mixture.
        std::lock_guard<std::mutex> hold(m_callbacksLock);
        m_callbacks = callbacks;
        return kTvAuNoErr;
    }
    // Known properties that can't be written get a different status from unknown ones.
    case kTvAuPropertyLink:
    case kTvAuPropertyViewLibrary:
    case kTvAuPropertyParameterList:
    case kTvAuPropertyParameterInfo:
    case kTvAuPropertyParameterValueStrings: return kTvAuErrInvalidPropertyValue;
    default: return kTvAuErrInvalidProperty;
    }
}

TvAuStatus TonevaultAU::ViewLibrary(TvAuViewLibrary* library)
{
    // The host may ask for the view before Initialize, and the path read below comes from the
    // application that this starts.
    OneTimeInit();
    // Cleared first, so a failure below leaves empty texts in the host's record.
    std::memset(library, 0, sizeof *library);
    const char* own = theApp.GetCFPluginBundle();
    const char* slash = own != nullptr ? std::strrchr(own, '/') : nullptr;
    if (slash == nullptr) {
        NSLogC("TonevaultAU: no path for the view library");
        return kTvAuErrFileNotFound;
    }
    // The added 1 keeps the slash: "/usr/lib/au/Unit.so" gives "/usr/lib/au/TonevaultAUView.so".
    // The view library must therefore lie in the same folder as the plug-in.
    const std::string path = std::string(own, static_cast<size_t>(slash - own) + 1) + kViewLibraryName;
    // A path as long as the field would leave no byte for the terminator. Cutting it would name
    // another file, so it is refused.
    if (path.size() >= sizeof library->path) {
        NSLogC("TonevaultAU: the view library's path is too long");
        return kTvAuErrFileNotFound;
    }
    std::snprintf(library->path, sizeof library->path, "%s", path.c_str());
    std::snprintf(library->factory, sizeof library->factory, "%s", kViewFactoryName);
    HsDebugTrace(library->path);
    return kTvAuNoErr;
}

// ---- Parameters ---------------------------------------------------------------------------------

TvAuStatus TonevaultAU::GetParameterList(uint32_t scope, uint32_t* list, uint32_t* count)
{
    // Both early returns leave count as it was, so callers set it to 0 beforehand and read an
    // empty list.
    if (!Global(scope))
        return kTvAuNoErr;
    if (m_link == nullptr) {
        NoLink("GetParameterList");
        return kTvAuNoErr;
    }
    // A separate variable, as the link takes a reference to unsigned; it goes in as the room and
    // comes back as the length.
    unsigned length = *count;
    m_link->GetParameterList(list, length);
    *count = length;
    return kTvAuNoErr;
}

TvAuStatus TonevaultAU::GetParameterInfo(uint32_t scope, uint32_t id, TvAuParameterInfo* info)
{
    if (!Global(scope) || m_link == nullptr)
        return kTvAuErrInvalidParameter;
    char name[256] = {};
    int min = 0;
    int max = 0;
    int def = 0;
    m_link->GetParameterInfo(id, name, min, max, def);
    // The name decides, as the link returns 1 for a parameter and -1 for a bank selector but fills
    // the name for both.
    if (name[0] == 0)
        return kTvAuErrInvalidParameter;
    std::memset(info, 0, sizeof *info);
    std::snprintf(info->name, sizeof info->name, "%s", name);
    info->unit = kTvAuUnitIndexed;
    // A range given in reverse, such as 127 to 0, is put in order here; std::clamp below needs its
    // lower bound not to exceed the upper one.
    info->minValue = static_cast<float>(std::min(min, max));
    info->maxValue = static_cast<float>(std::max(min, max));
    // A default of 200 in a range of 0 to 127 becomes 127, while a bank selector's -1 lies within
    // its range and stays.
    info->defaultValue = std::clamp(static_cast<float>(def), info->minValue, info->maxValue);
    info->flags = kTvAuParameterReadable | kTvAuParameterWritable | kTvAuParameterHasName;
    return kTvAuNoErr;
}

TvAuStatus TonevaultAU::GetParameterValueStrings(uint32_t scope, uint32_t id, const TvAuStrings** strings)
{
    *strings = nullptr;
    if (!Global(scope))
        return kTvAuNoErr;
    if (m_link == nullptr)
        return kTvAuErrInvalidParameter;
    const std::vector<const char*>* texts = m_link->GetParameterValueStrings(id);
    if (texts == nullptr)
        return kTvAuErrInvalidParameter;
    std::lock_guard<std::mutex> hold(m_recordsLock);
    // The record just points at the link's texts, which last as long as the link. The host
    // receives the record's address, so m_stringRecords must not move its elements when it grows.
    m_stringRecords.push_back({static_cast<uint32_t>(texts->size()), texts->data()});
    *strings = &m_stringRecords.back();
    return kTvAuNoErr;
}

TvAuStatus TonevaultAU::GetParameter(uint32_t id, uint32_t scope, uint32_t, float* value)
{
    if (value == nullptr)
        return kTvAuErrInvalidPropertyValue;
    if (!Global(scope))
        return kTvAuErrInvalidScope;
    if (m_link == nullptr) {
        NoLink("GetParameter");
        return kTvAuNoErr;
    }
    // The value goes through a local, so for an ID the link does not answer, the host's variable
    // stays unchanged and the status is still kTvAuNoErr.
    float known = 0;
    if (m_link->GetParameter(id, known))
        *value = known;
    return kTvAuNoErr;
}

// The element and the sample offset are ignored: the value takes effect at once. EditorEvent's
// call to the host comes back through here as well.
TvAuStatus TonevaultAU::SetParameter(uint32_t id, uint32_t scope, uint32_t, float value, uint32_t)
{
    if (Global(scope) && m_link != nullptr && m_link->SetParameter(id, value))
        return kTvAuNoErr;
    if (Global(scope) && m_link == nullptr)
        NoLink("SetParameter");
    // The unit keeps no parameters of its own: an ID outside the link's list is refused.
    return Global(scope) ? kTvAuErrInvalidParameter : kTvAuErrInvalidScope;
}

// ---- MIDI and render ----------------------------------------------------------------------------

TvAuStatus TonevaultAU::HandleMidiEvent(uint32_t status, uint32_t channel, uint32_t data1, uint32_t data2, uint32_t)
{
    // Without a link the event is dropped and the host still gets kTvAuNoErr, so playing goes on
    // after a failed start.
    if (m_link == nullptr)
        NoLink("HandleMidiEvent");
    else
        m_link->HandleMidiEvent(status, channel, data1, data2);
    return kTvAuNoErr;
}

TvAuStatus TonevaultAU::HandleSysEx(const uint8_t* data, uint32_t length)
{
    if (m_link == nullptr)
        NoLink("HandleSysEx");
    else
        m_link->HandleSysEx(data, length);
    return kTvAuNoErr;
}

// Called for each audio block. The flags and the sample time are not used; the position comes from
// the host's transport callback.
TvAuStatus TonevaultAU::Render(uint32_t*, double, uint32_t frames, TvAuBufferList* buffers)
{
    // Silence in every case: the host hears nothing of what it left in the buffers.
    if (buffers != nullptr) {
        // At most the first two buffers are cleared, however many the list holds.
        const uint32_t count = std::min<uint32_t>(buffers->count, 2);
        for (uint32_t i = 0; i < count; ++i) {
            TvAuBuffer& buffer = buffers->buffers[i];
            // The smaller of the buffer's size and the block's size is cleared: 512 frames of one
            // channel make 2048 bytes. The cast comes first so that the product is worked out in
            // size_t and not in 32 bits.
            const size_t bytes = std::min<size_t>(buffer.bytes, static_cast<size_t>(frames) * buffer.channels * sizeof(float));
            if (buffer.data != nullptr)
                std::memset(buffer.data, 0, bytes);
        }
    }
    TvAuHostCallbacks callbacks;
    {
        // The lock covers the copy alone. Host code called with it held could set its callbacks
        // again from inside and wait for itself.
        std::lock_guard<std::mutex> hold(m_callbacksLock);
        callbacks = m_callbacks;
    }
    int playing = 0;
    int changed = 0;
    int cycling = 0;
    double sample = 0;
    double cycleStart = 0;
    double cycleEnd = 0;
    // Without a transport there is no position to follow, so the block ends here. Of the
    // callback's results just -1 counts as failure.
    if (callbacks.transportState == nullptr ||
        callbacks.transportState(callbacks.hostUserData, &playing, &changed, &sample, &cycling, &cycleStart,
                                 &cycleEnd) == -1)
        return kTvAuNoErr;
    double beat = 0;
    double tempo = 0;
    // Any result but 0 is a failure here, and the values are reset because the callback may have
    // written one of them before failing.
    if (callbacks.beatAndTempo != nullptr && callbacks.beatAndTempo(callbacks.hostUserData, &beat, &tempo) != 0) {
        beat = 0;
        tempo = 0;
    }
    // The callbacks fill ints, while the link takes bool, hence the comparisons with 0.
    if (m_link == nullptr)
        NoLink("Render");
    else
        m_link->processTime(playing != 0, changed != 0, sample, cycling != 0, cycleStart, cycleEnd, beat, tempo);
    return kTvAuNoErr;
}

// ---- State --------------------------------------------------------------------------------------

TvAuStatus TonevaultAU::SaveState(TvAuDictionary* dictionary)
{
    // The set operation is required up front, as every entry below is written through it.
    if (dictionary == nullptr || dictionary->ops == nullptr || dictionary->ops->set == nullptr)
        return kTvAuErrInvalidPropertyValue;
    const uint32_t version = Version();
    unsigned char versionBytes[4];
    // Written lowest byte first whatever the machine's byte order: 0x01020304 is stored as 04 03
    // 02 01.
    for (int i = 0; i < 4; ++i)
        versionBytes[i] = static_cast<unsigned char>(version >> (8 * i));
    dictionary->ops->set(dictionary, kVersionKey, versionBytes, sizeof versionBytes);
    // The name goes in without its terminator, as 9 bytes. The results of these two entries are
    // not checked; the state entry decides the status.
    dictionary->ops->set(dictionary, kNameKey, reinterpret_cast<const uint8_t*>(kUnitName), std::strlen(kUnitName));
    if (m_link == nullptr) {
        // A song's state kept through a failed start goes back as it came.
        if (!m_keptState.empty() &&
            dictionary->ops->set(dictionary, TVAU_STATE_KEY, m_keptState.data(),
                                 static_cast<uint32_t>(m_keptState.size())) == 0)
            return kTvAuErrInvalidParameter;
        return kTvAuNoErr;
    }
    unsigned char* bytes = nullptr;
    long length = 0;
    // Starts as a failure, so an empty or refused state is reported as one without a branch of its
    // own.
    TvAuStatus status = kTvAuErrInvalidParameter;
    // set takes a 32-bit length, so a longer state is refused and not cut by the cast.
    if (m_link->SaveState(&bytes, length) != 0 && bytes != nullptr && length > 0 && length <= UINT32_MAX)
        status = dictionary->ops->set(dictionary, TVAU_STATE_KEY, bytes, static_cast<uint32_t>(length)) != 0
                     ? kTvAuNoErr
                     : kTvAuErrInvalidParameter;
    // The link's buffer belongs to this method, and it is freed whether or not the dictionary took
    // it; a null pointer is allowed here.
    delete[] bytes;
    return status;
}

TvAuStatus TonevaultAU::RestoreState(const TvAuDictionary* dictionary)
{
    if (dictionary == nullptr || dictionary->ops == nullptr || dictionary->ops->get == nullptr)
        return kTvAuErrInvalidPropertyValue;
    // A host may restore a song before it initializes the unit, so the link has to be made now for
    // the state to reach it.
    OneTimeInit();
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // A missing entry and an empty one get different statuses: kTvAuErrInvalidPropertyValue here,
    // kTvAuErrInvalidParameter below.
    if (dictionary->ops->get(dictionary, TVAU_STATE_KEY, &data, &length) == 0)
        return kTvAuErrInvalidPropertyValue;
    if (data == nullptr || length == 0)
        return kTvAuErrInvalidParameter;
    // Our own copy: the chunk reader never reads the host's storage, which the host may change.
    std::vector<uint8_t> chunk(data, data + length);
    if (m_link == nullptr) {
        NoLink("RestoreState");
        // SaveState writes these bytes back, so a song opened and saved while the instrument can't
        // start keeps its sound settings.
        m_keptState = std::move(chunk);
        return kTvAuNoErr;
    }
    return m_link->RestoreState(chunk.data(), static_cast<long>(chunk.size())) != 0 ? kTvAuNoErr
                                                                                     : kTvAuErrInvalidParameter;
}

// ---- The component record and the entry points --------------------------------------------------

namespace {

// The storage is null before open and after close, which gives a null unit as well.
TonevaultAU* UnitOf(TvAuComponent* component)
{
    return component != nullptr ? static_cast<TonevaultAU*>(component->storage) : nullptr;
}

// A failure inside a call answers its status and never unwinds into the host: memory that ran
// out -108, a thrown status unchanged, anything else -1.
template <typename Body>
TvAuStatus Answered(Body body)
{
    // The handlers go from the specific to the general. A new kind of failure should be thrown as
    // an int if the host is to see its status.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kTvAuErrMemFull;
    } catch (int status) {
        return status;
    } catch (...) {
        return -1;
    }
}

// Runs a routine of a unit.
template <typename Body>
TvAuStatus Guarded(TvAuComponent* component, Body body)
{
    // Looked up on every call, so a routine the host kept past close gets kTvAuErrInvalidParameter
    // as long as the record still exists.
    TonevaultAU* unit = UnitOf(component);
    if (unit == nullptr)
        return kTvAuErrInvalidParameter;
    return Answered([&] { return body(*unit); });
}

TvAuStatus InitializeRoutine(TvAuComponent* c)
{
    return Guarded(c, [](TonevaultAU& u) { return u.Initialize(); });
}
// Does nothing to the unit: the link and its state stay until close, and a later Initialize finds
// the unit already started.
TvAuStatus UninitializeRoutine(TvAuComponent* c)
{
    return Guarded(c, [](TonevaultAU&) { return TvAuStatus{kTvAuNoErr}; });
}
TvAuStatus GetPropertyInfoRoutine(TvAuComponent* c, uint32_t id, uint32_t scope, uint32_t element, uint32_t* size,
                                  int* writable)
{
    return Guarded(c, [&](TonevaultAU& u) { return u.GetPropertyInfo(id, scope, element, size, writable); });
}
TvAuStatus GetPropertyRoutine(TvAuComponent* c, uint32_t id, uint32_t scope, uint32_t element, void* data,
                              uint32_t* size)
{
    return Guarded(c, [&](TonevaultAU& u) { return u.GetProperty(id, scope, element, data, size); });
}
TvAuStatus SetPropertyRoutine(TvAuComponent* c, uint32_t id, uint32_t scope, uint32_t element, const void* data,
                              uint32_t size)
{
    return Guarded(c, [&](TonevaultAU& u) { return u.SetProperty(id, scope, element, data, size); });
}
TvAuStatus GetParameterRoutine(TvAuComponent* c, uint32_t id, uint32_t scope, uint32_t element, float* value)
{
    return Guarded(c, [&](TonevaultAU& u) { return u.GetParameter(id, scope, element, value); });
}
TvAuStatus SetParameterRoutine(TvAuComponent* c, uint32_t id, uint32_t scope, uint32_t element, float value,
                               uint32_t offset)
{
    return Guarded(c, [&](TonevaultAU& u) { return u.SetParameter(id, scope, element, value, offset); });
}
TvAuStatus RenderRoutine(TvAuComponent* c, uint32_t* flags, double sampleTime, uint32_t bus, uint32_t frames,
                         TvAuBufferList* buffers)
{
    // The unit has one output bus, number 0.
    if (bus != 0)
        return kTvAuErrInvalidParameter;
    return Guarded(c, [&](TonevaultAU& u) { return u.Render(flags, sampleTime, frames, buffers); });
}
TvAuStatus MidiEventRoutine(TvAuComponent* c, uint32_t status, uint32_t data1, uint32_t data2, uint32_t offset)
{
    return Guarded(c, [&](TonevaultAU& u) {
        // 0x92 is split into status 0x90 and channel 2, which the link joins again. A system
        // message such as 0xF8 is split into 0xF0 and 8 and comes out whole too.
        return u.HandleMidiEvent(status & 0xF0, status & 0x0F, data1, data2, offset);
    });
}
TvAuStatus SysExRoutine(TvAuComponent* c, const uint8_t* data, uint32_t length)
{
    return Guarded(c, [&](TonevaultAU& u) { return u.HandleSysEx(data, length); });
}

// The pointers lose their type here, so the caller must cast each back to the exact signature of
// its routine. Open and close are not in the table, as they go through TonevaultAUEntry, and give
// null.
void* Lookup(int32_t selector)
{
    switch (selector) {
    case kTvAuInitializeSelect: return reinterpret_cast<void*>(&InitializeRoutine);
    case kTvAuUninitializeSelect: return reinterpret_cast<void*>(&UninitializeRoutine);
    case kTvAuGetPropertyInfoSelect: return reinterpret_cast<void*>(&GetPropertyInfoRoutine);
    case kTvAuGetPropertySelect: return reinterpret_cast<void*>(&GetPropertyRoutine);
    case kTvAuSetPropertySelect: return reinterpret_cast<void*>(&SetPropertyRoutine);
    case kTvAuGetParameterSelect: return reinterpret_cast<void*>(&GetParameterRoutine);
    case kTvAuSetParameterSelect: return reinterpret_cast<void*>(&SetParameterRoutine);
    case kTvAuRenderSelect: return reinterpret_cast<void*>(&RenderRoutine);
    case kTvAuMidiEventSelect: return reinterpret_cast<void*>(&MidiEventRoutine);
    case kTvAuSysExSelect: return reinterpret_cast<void*>(&SysExRoutine);
    default: return nullptr;
    }
}

TvAuStatus OpenRoutine(TvAuComponent* self, TvAuHost* host);
TvAuStatus CloseRoutine(TvAuComponent* self);

}  // namespace

// The meaning of args depends on the selector: the host record for open, nothing for close, and
// for the others the place where the routine's address is written.
extern "C" __attribute__((visibility("default"))) TvAuStatus TonevaultAUEntry(int32_t selector, void* args,
                                                                            TvAuComponent* instance)
{
    if (instance == nullptr)
        return kTvAuErrInvalidParameter;
    return Answered([&]() -> TvAuStatus {
        switch (selector) {
        case kTvAuOpenSelect: {
            // Stops two opens of one record from both making a unit. OneTimeInit takes the same
            // lock, so the TonevaultAU constructor must not call it.
            std::lock_guard<std::mutex> hold(g_initLock);
            if (instance->storage != nullptr)
                return kTvAuErrInvalidParameter;
            // If the allocation throws, the storage stays null and Answered reports
            // kTvAuErrMemFull, so the host can try again.
            instance->storage = new TonevaultAU(instance, static_cast<TvAuHost*>(args));
            return kTvAuNoErr;
        }
        case kTvAuCloseSelect:
            // A record that was never opened has no unit, and deleting null does nothing. Clearing
            // the storage lets the record be opened again.
            delete UnitOf(instance);
            instance->storage = nullptr;
            return kTvAuNoErr;
        default: {
            // The music device's dispatch: the routine of the selector, at args.
            void* routine = Lookup(selector);
            // Written for an unknown selector too, so the host finds null there and no stale
            // address. With null args the call just asks whether the selector is known.
            if (args != nullptr)
                std::memcpy(args, &routine, sizeof routine);
            return routine != nullptr ? kTvAuNoErr : kTvAuErrUnknownSelector;
        }
        }
    });
}

namespace {

TvAuStatus OpenRoutine(TvAuComponent* self, TvAuHost* host) { return TonevaultAUEntry(kTvAuOpenSelect, host, self); }

TvAuStatus CloseRoutine(TvAuComponent* self)
{
    // The unit goes first, as it still refers to the record; the record itself is then freed, and
    // the host must not touch it again.
    const TvAuStatus status = TonevaultAUEntry(kTvAuCloseSelect, nullptr, self);
    delete self;
    return status;
}

}  // namespace

// Gives the host a record with no unit in it yet; that comes with Open. The record is the host's
// until Close, which deletes it.
extern "C" __attribute__((visibility("default"))) TvAuComponent* TonevaultAUFactory()
{
    // The nothrow form gives null when memory runs out, so no exception leaves this C entry point,
    // which has no Answered around it.
    auto* record = new (std::nothrow) TvAuComponent{};
    if (record == nullptr)
        return nullptr;
    record->Open = &OpenRoutine;
    record->Close = &CloseRoutine;
    record->Lookup = &Lookup;
    record->entrySymbol = TVAU_ENTRY_SYMBOL;
    record->version = TVAU_VERSION;
    record->storage = nullptr;
    return record;
}
