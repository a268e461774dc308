// MIDI input devices: one connection per open device, whose messages reach the caller's callback
// as short messages and whole SysEx messages.
#include <algorithm>
#include <memory>
#include <mutex>

#include "core/private/Log.h"
#include "hostshim/Midi.h"
#include "midi/private/MidiBytes.h"
#include "midi/private/MidiSystem.h"

struct HMIDIIN__ final : HsMidiSink {
    MIDIINPROC m_callback = nullptr;
    DWORD_PTR m_instance = 0;
    HsMidiErrors m_errors;
    // The stream's state between packets; touched only on the driver thread of this port.
    HsMidiInStream m_stream;
    // The kinds of fault logged so far: the first of each kind is, the rest only counted.
    bool m_faultLogged[kHsMidiInFaultKinds] = {};
    std::unique_ptr<HsMidiInLink> m_link;

    ~HMIDIIN__() override
    {
        // Ends the driver's callbacks before the members they use go.
        m_link.reset();
        for (size_t kind = 0; kind < kHsMidiInFaultKinds; ++kind) {
            if (m_stream.faults[kind] > 1)
                HsLog("%s: dropped %zu times in all: %s", m_errors.context.c_str(),
                      m_stream.faults[kind], HsMidiInFaultText(kind));
        }
    }

    // A line for each kind of fault the first time it is met.
    void LogNewFaults()
    {
        for (size_t kind = 0; kind < kHsMidiInFaultKinds; ++kind) {
            if (m_stream.faults[kind] == 0 || m_faultLogged[kind])
                continue;
            m_faultLogged[kind] = true;
            HsLog("%s: dropped %s (more are counted till the port closes)",
                  m_errors.context.c_str(), HsMidiInFaultText(kind));
        }
    }

    void ShortMessage(DWORD message) override
    {
        m_callback(this, MIM_DATA, m_instance, message, 0);
    }

    void SysExMessage(BYTE* data, size_t size) override
    {
        tagMIDIHDR header{};
        header.dwBytesRecorded = DWORD(size);
        header.dwBufferLength = DWORD(size);
        header.lpData = data;
        m_callback(this, MIM_LONGDATA, m_instance, reinterpret_cast<DWORD_PTR>(&header), 0);
    }
};

namespace {

// The transport's port table has 256 entries.
constexpr size_t kMaxOpenInputs = 256;

// Guards the list of open inputs.
std::mutex& InputsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<std::unique_ptr<HMIDIIN__>>& Inputs()
{
    static auto* inputs = new std::vector<std::unique_ptr<HMIDIIN__>>;
    return *inputs;
}

// Connections may have driver threads of their own (under ALSA, one each); this keeps the
// callback's calls one at a time, as if a single receive thread made them all.
std::mutex& DeliveryLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// One received event, on the driver's thread: never touches windows or GTK.
void OnMidiIn(const unsigned char* data, size_t size, void* userData)
{
    auto* port = static_cast<HMIDIIN__*>(userData);
    try {
        if (port->m_callback == nullptr) {
            HsLog("MyMIDICallbackProc - refCon == 0 - Cancelling Operation!");
            return;
        }
        std::lock_guard<std::mutex> hold(DeliveryLock());
        HsMidiParsePacket(data, size, port->m_stream, *port);
        port->LogNewFaults();
    } catch (...) {
        HsLog("MIDI IN: a message of %s was dropped: the input callback threw",
              port->m_errors.context.c_str());
    }
}

}  // namespace

MMRESULT midiInOpen(HMIDIIN* handle, UINT device, MIDIINPROC callback, DWORD_PTR instance,
                    DWORD)
{
    if (handle != nullptr)
        *handle = nullptr;
    if (!HsMidiStarted()) {
        HsLog("midiInOpen failure - MIDIClient not assigned");
        return MMSYSERR_ERROR;
    }
    {
        std::lock_guard<std::mutex> hold(InputsLock());
        if (Inputs().size() >= kMaxOpenInputs) {
            HsLog("midiInOpen: device %u not opened: %zu inputs are open already", device,
                  kMaxOpenInputs);
            return MMSYSERR_ERROR;
        }
    }
    const std::vector<HsMidiPort> ports = HsMidiListPorts(true);
    if (device >= ports.size()) {
        HsLog("midiInOpen error - MIDIPortConnectSource failed");
        return MMSYSERR_ERROR;
    }

    auto port = std::make_unique<HMIDIIN__>();
    port->m_callback = callback;
    port->m_instance = instance;
    port->m_errors.context = "MIDI IN \"" + ports[device].name + "\"";
    // A device that fails keeps failing (a stopped server): its error is logged once.
    port->m_errors.quietRepeats = true;
    port->m_link = HsMidiConnectInput(ports[device], OnMidiIn, port.get(), port->m_errors);
    if (port->m_link == nullptr) {
        HsLog("midiInOpen error - MIDIPortConnectSource failed");
        HsLog("midiInOpen: %s not opened (gone, or in use by another program?)",
              port->m_errors.context.c_str());
        return MMSYSERR_ERROR;
    }

    std::lock_guard<std::mutex> hold(InputsLock());
    if (Inputs().size() >= kMaxOpenInputs) {
        HsLog("midiInOpen: device %u not opened: %zu inputs are open already", device,
              kMaxOpenInputs);
        return MMSYSERR_ERROR;
    }
    if (handle != nullptr)
        *handle = port.get();
    Inputs().push_back(std::move(port));
    return MMSYSERR_NOERROR;
}

MMRESULT midiInClose(HMIDIIN handle)
{
    if (handle == nullptr)
        return MMSYSERR_NOERROR;
    std::unique_ptr<HMIDIIN__> port;
    {
        std::lock_guard<std::mutex> hold(InputsLock());
        auto& inputs = Inputs();
        auto found = std::find_if(inputs.begin(), inputs.end(),
                                  [&](const auto& open) { return open.get() == handle; });
        if (found == inputs.end()) {
            HsLog("midiInClose error - request to close port which is already closed");
            return MMSYSERR_NOERROR;
        }
        port = std::move(*found);
        inputs.erase(found);
    }
    // Outside the list lock: closing waits for a running callback, which must not wait for us.
    port.reset();
    return MMSYSERR_NOERROR;
}

bool HsMidiInLost(HMIDIIN handle)
{
    std::lock_guard<std::mutex> hold(InputsLock());
    for (const auto& open : Inputs()) {
        if (open.get() == handle)
            return open->m_link->Lost();
    }
    return false;
}

bool HsMidiAnyInputLost()
{
    std::lock_guard<std::mutex> hold(InputsLock());
    return std::any_of(Inputs().begin(), Inputs().end(),
                       [](const auto& open) { return open->m_link->Lost(); });
}

void HsMidiCloseAllInputs()
{
    std::vector<std::unique_ptr<HMIDIIN__>> closing;
    {
        std::lock_guard<std::mutex> hold(InputsLock());
        closing.swap(Inputs());
    }
    closing.clear();
}

MMRESULT midiInPrepareHeader(HMIDIIN, tagMIDIHDR* header, UINT)
{
    if (header == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT midiInUnprepareHeader(HMIDIIN, tagMIDIHDR*, UINT)
{
    return MMSYSERR_NOERROR;
}

MMRESULT midiInAddBuffer(HMIDIIN, tagMIDIHDR*, UINT)
{
    return MMSYSERR_NOERROR;
}

MMRESULT midiInReset(HMIDIIN)
{
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStart(HMIDIIN)
{
    return MMSYSERR_NOERROR;
}

MMRESULT midiInStop(HMIDIIN)
{
    return MMSYSERR_NOERROR;
}
