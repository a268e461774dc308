// A recording editor service object for the invisible controls: V-variables in a table, the
// editor's channel settable, and every activate run kept with the binding's W, Y and Z.
#pragma once

#include <map>
#include <vector>

#include "controls/VTCommon.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace tvtest {

struct MacroRun {
    int value, w, y, z;
    bool operator==(const MacroRun&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MacroRun& r)
{
    return out << "{" << r.value << ", w " << r.w << ", y " << r.y << ", z " << r.z << "}";
}

class RunCallback : public RecordingCallback {
public:
    using RecordingCallback::RecordingCallback;

    std::map<int, int> vvars;
    std::vector<MacroRun> runs;
    int channel = 0;
    bool authoring = false;

    int GetVVar(int n) override { return vvars[n]; }
    void SetVVar(int n, int value) override { vvars[n] = value; }
    int GetMIDIChannel() override { return channel; }
    bool GetWJMode() override { return authoring; }
    int MidiMacroABuf(VTCommon* block, int value) override
    {
        runs.push_back({value, block->m_defaultW, block->m_defaultY, block->m_defaultZ});
        return 0;
    }
    std::vector<int> Values() const
    {
        std::vector<int> values;
        for (const MacroRun& r : runs)
            values.push_back(r.value);
        return values;
    }
};

}  // namespace tvtest
