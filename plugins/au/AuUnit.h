// The Audio Unit instrument over our own interface (AuAbi.h): a music device with no audio
// input and one output, which produces silence and carries the editor into the host. It starts
// the program once, then answers the host through its link object.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "plugins/au/AuAbi.h"

class AUVTLink;

class TonevaultAU {
public:
    TonevaultAU(TvAuComponent* component, TvAuHost* host);
    virtual ~TonevaultAU();
    TonevaultAU(const TonevaultAU&) = delete;
    TonevaultAU& operator=(const TonevaultAU&) = delete;

    TvAuStatus Initialize();
    // Starts the program and makes the link, once: a failed start is not tried again.
    TvAuStatus OneTimeInit();
    static constexpr uint32_t Version() { return TVAU_VERSION; }

    TvAuStatus GetPropertyInfo(uint32_t id, uint32_t scope, uint32_t element, uint32_t* size, int* writable);
    TvAuStatus GetProperty(uint32_t id, uint32_t scope, uint32_t element, void* data, uint32_t* size);
    TvAuStatus SetProperty(uint32_t id, uint32_t scope, uint32_t element, const void* data, uint32_t size);
    TvAuStatus GetParameter(uint32_t id, uint32_t scope, uint32_t element, float* value);
    TvAuStatus SetParameter(uint32_t id, uint32_t scope, uint32_t element, float value, uint32_t offset);
    TvAuStatus HandleMidiEvent(uint32_t status, uint32_t channel, uint32_t data1, uint32_t data2, uint32_t offset);
    TvAuStatus HandleSysEx(const uint8_t* data, uint32_t length);
    TvAuStatus Render(uint32_t* flags, double sampleTime, uint32_t frames, TvAuBufferList* buffers);
    TvAuStatus SaveState(TvAuDictionary* dictionary);
    TvAuStatus RestoreState(const TvAuDictionary* dictionary);

    AUVTLink* Link() const { return m_link; }
    TvAuComponent* Component() const { return m_component; }
    TvAuHost* Host() const { return m_host; }

private:
    TvAuStatus GetParameterList(uint32_t scope, uint32_t* list, uint32_t* count);
    TvAuStatus GetParameterInfo(uint32_t scope, uint32_t id, TvAuParameterInfo* info);
    TvAuStatus GetParameterValueStrings(uint32_t scope, uint32_t id, const TvAuStrings** strings);
    TvAuStatus ViewLibrary(TvAuViewLibrary* library);
    // Logs a call that needs the link when there is none.
    void NoLink(const char* function) const;

    AUVTLink* m_link = nullptr;
    std::atomic<bool> m_started{false};
    TvAuComponent* m_component;
    TvAuHost* m_host;
    std::mutex m_callbacksLock;
    TvAuHostCallbacks m_callbacks{};
    // A song's state that came while the unit has no link: kept and given back unchanged.
    std::vector<uint8_t> m_keptState;
    // The value-string lists handed out, one record each, kept for the unit's life.
    std::mutex m_recordsLock;
    std::deque<TvAuStrings> m_stringRecords;
};
