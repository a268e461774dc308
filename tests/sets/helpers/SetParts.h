// The set's sending, export, bundle, bank-file and import tests: components added one by one,
// and a window that records what it is sent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Wnd.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/SetComponents.h"

namespace setstest {

// Adds the parts to the set as components, in order; the entries.
inline std::vector<VTDataList*> AddParts(VTGrpDoc& doc, const std::vector<Part>& parts)
{
    std::vector<VTDataList*> entries;
    for (const Part& p : parts) {
        auto* entry = new VTDataList;
        entry->m_pDataFile = MakeComponent(p);
        doc.Add(entry);
        entries.push_back(entry);
    }
    return entries;
}

inline WORD IdOf(const DataFile* file)
{
    const Synth* synth = GetSynth(file);
    return synth != nullptr ? synth->m_instrumentId : 0;
}

// Records every message; `answer` gives the result.
class RecordingWindow : public CWnd {
public:
    struct Sent {
        UINT message;
        WPARAM w;
        LPARAM l;
    };
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        sent.push_back({message, w, l});
        return answer ? answer(message, w, l) : 0;
    }
    int Count(UINT message) const
    {
        int n = 0;
        for (const Sent& s : sent)
            n += s.message == message ? 1 : 0;
        return n;
    }

    std::vector<Sent> sent;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> answer;
};

}  // namespace setstest
