// A set document that records what the host add-in asks of it, in place of the real one.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "core/disk/VTDataList.h"
#include "midi/InAMidi.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

// One call as it arrived. What lParam points at may be gone by the time a test looks, so the parts
// that tests read are copied during the call; for other messages midi and code stay zero.
struct SetCall {
    int message;
    WPARAM wParam;
    LPARAM lParam;
    MidiInRecord midi;  // a copy, for WM_VT_MIDIIN
    BYTE code;          // the record's code, for 0x8000
};

// Its components are the set document's own list (what the document's lookups walk), without
// child documents.
class FakeSet : public VTGrpDoc {
public:
    FakeSet() : VTGrpDoc(AllocVTBasics(nullptr)) {}
    // Notes a destruction that happens while OnTimer is still running, which a test can read
    // afterwards because the flag and the counter are static and outlive the object.
    ~FakeSet() override
    {
        if (insideTimer.load())
            destroyedInsideTimer = true;
        ++destroyedCount;
        ClearList();
    }

    // Records first and answers second. The lock covers only the push, so an answer function may
    // itself call Calls() without blocking on the mutex. Without an answer function the result is
    // 0.
    LRESULT SendMessage(int message, WPARAM wParam, LPARAM lParam) override
    {
        SetCall call{message, wParam, lParam, {}, 0};
        if (message == WM_VT_MIDIIN && lParam != 0)
            call.midi = *reinterpret_cast<const MidiInRecord*>(lParam);
        if (message == 0x8000 && lParam != 0)
            call.code = reinterpret_cast<const Message*>(lParam)->m_code;
        {
            std::lock_guard<std::mutex> hold(mutex);
            calls.push_back(call);
        }
        return answer ? answer(message, wParam, lParam) : 0;
    }
    // Keeps insideTimer true for timerMs milliseconds, which widens the stretch in which a
    // destruction during a timer call would be noticed.
    void OnTimer(unsigned int) override
    {
        insideTimer = true;
        ++timers;
        if (timerMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timerMs));
        insideTimer = false;
    }
    // Takes a chain apart and appends its entries one by one, keeping the vector and the m_pNext
    // links in the same order. With X held and A->B given, the result is X->A->B. The set owns the
    // entries from here on, as ClearList frees them; a null list adds nothing.
    bool Add(VTDataList* list) override
    {
        for (VTDataList* entry = list; entry != nullptr;) {
            // Saved first, because the entry's own link is cleared before it is appended.
            VTDataList* next = entry->m_pNext;
            entry->m_pNext = nullptr;
            if (!entries.empty())
                entries.back()->m_pNext = entry;
            entries.push_back(entry);
            entry = next;
        }
        return true;
    }
    bool CreateChildDocs() override { return true; }
    void InitBasics() override {}
    void ClearList() override
    {
        std::vector<VTDataList*> gone;
        // Emptied before anything is freed, so the list never holds a pointer to a deleted entry.
        gone.swap(entries);
        for (VTDataList* entry : gone) {
            ::FreeDataFile(entry->m_pDataFile);
            delete entry;
        }
    }
    // Frees the old entries before adding the new ones, so the list given must not contain entries
    // the set already holds.
    bool SetDataList(VTDataList* list) override
    {
        ++replaced;
        ClearList();
        return Add(list);
    }

    // Returns copies taken under the lock, so a test can walk them while other threads go on
    // sending.
    std::vector<SetCall> Calls(int message)
    {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<SetCall> found;
        for (const SetCall& call : calls)
            if (call.message == message)
                found.push_back(call);
        return found;
    }

    std::mutex mutex;
    std::vector<SetCall> calls;
    // Another name for the base class's list, not a second one: a change through either is seen by
    // both.
    std::vector<VTDataList*>& entries = dataLists;
    // What SendMessage answers, when set.
    std::function<LRESULT(int, WPARAM, LPARAM)> answer;
    int replaced = 0;
    std::atomic<int> timers{0};
    std::atomic<bool> insideTimer{false};
    int timerMs = 0;
    static inline std::atomic<bool> destroyedInsideTimer{false};
    static inline std::atomic<int> destroyedCount{0};
    // The set made latest by Make, for tests that hand Make to an add-in and need the set it
    // created. Valid until that set is destroyed.
    static inline FakeSet* last = nullptr;
    static VTGrpDoc* Make(CWnd*)
    {
        last = new FakeSet;
        return last;
    }
};

// Builds a file with one patch of 8 bytes, the body being the same length as the header states. Id
// 3 gives the model "Part 3". The caller has to free it.
inline DataFile* MakeDriverFile(WORD id, BYTE portOut = 0)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    // Each format its own model: a set file read back keeps each component's format.
    std::snprintf(synth.m_model, sizeof synth.m_model, "Part %d", id);
    synth.m_instrumentId = id;
    synth.m_patchCount = 1;
    synth.m_dataLength = 8;
    synth.m_patchStride = 8;
    synth.m_portOut = portOut;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, 8);
    return file;
}

// A studio instrument of drivers of the formats above with type ids 1 to count (out port 11),
// in the studio's place while it lives.
class StudioInstrument {
public:
    StudioInstrument(const char* name, WORD count)
    {
        instrument = new VTDrvList;
        std::snprintf(instrument->m_displayName, sizeof instrument->m_displayName, "%s", name);
        // Points at the link to fill next, first the instrument's m_drivers and then each driver's
        // m_next, so the drivers end up in the order of their ids.
        VTDrvList** next = &instrument->m_drivers;
        for (WORD id = 1; id <= count; ++id) {
            auto* driver = new VTDrvList;
            driver->m_pDataFile = MakeDriverFile(id, 11);
            *next = driver;
            next = &driver->m_next;
        }
        saved = *StudioDoc.GetInstrDrvListAddr();
        *StudioDoc.GetInstrDrvListAddr() = instrument;
    }
    // Puts the earlier list back before freeing this one, so the studio never points at deleted
    // drivers. Objects whose lives overlap must therefore end in reverse order.
    ~StudioInstrument()
    {
        *StudioDoc.GetInstrDrvListAddr() = saved;
        for (VTDrvList* driver = instrument->m_drivers; driver != nullptr;) {
            VTDrvList* next = driver->m_next;
            FreeDataFile(driver->m_pDataFile);
            driver->m_pDataFile = nullptr;
            delete driver;
            driver = next;
        }
        delete instrument;
    }
    // A copy would free the same drivers a second time.
    StudioInstrument(const StudioInstrument&) = delete;
    StudioInstrument& operator=(const StudioInstrument&) = delete;

    VTDrvList* instrument = nullptr;
    VTDrvList* saved = nullptr;
};
