// When a change reaches the instrument: the comm modes of a block against a click without a
// change, a three-step drag and release, and a value from the plug-in host, through a control,
// the editor's service object and the binding.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EditorHarness.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"

namespace {

using tvtest::EditorHarness;
using tvtest::MacroRun;

// A control with one block, stored at patch offset 5.
class OneBlockControl : public VTControl {
public:
    explicit OneBlockControl(VTCallback& callback)
        : VTControl(callback), m_block(std::make_unique<VTCommon>(this, &callback))
    {
        m_id = 20;
        m_block->m_retrieveOffset = 5;
        m_block->m_storeOffset = 5;
        m_block->m_min = 0;
        m_block->m_max = 127;
        m_block->m_vstId = 1;
        static BYTE transmit[] = {0x10, 0xFF};
        VTCommon::DupBuffer(m_block->m_pTransmit, m_block->m_transmitLength, transmit,
                            sizeof transmit);
    }
    int GetNumCommon() override { return 1; }
    VTCommon* GetCommon(int n) override { return n == 0 || n == -1 ? m_block.get() : nullptr; }
    VTCommon& Block() { return *m_block; }

private:
    std::unique_ptr<VTCommon> m_block;
};

enum Kind { Click, Drag, Host };

struct Counts {
    int transmits;
    int patchSends;
    int auditions;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "{transmits " << c.transmits << ", patch sends " << c.patchSends
               << ", auditions " << c.auditions << "}";
}

Counts Perform(int commMode, int var40, Kind gesture)
{
    EditorHarness h;
    h.basics.MainMouseSens(0);
    h.basics.MainMouseEdit(0);  // horizontal drags
    h.cb().SetVVar(40, var40);
    auto* control = new OneBlockControl(h.cb());
    h.templ.m_controls.Add(control);
    VTCommon& block = control->Block();
    block.m_commMode = static_cast<BYTE>(commMode);
    h.patch()[5] = 60;
    h.basics.macro = [](const MacroRun&) { return 0; };

    CPoint point(10, 10);
    if (gesture == Host) {
        block.VstSetValue(0.25f);
    } else {
        control->LButtonDown(0, point);
        for (int step = 0; gesture == Drag && step < 3; ++step) {
            point.x += 1;
            control->MouseMove(0x02, point);
        }
        control->LButtonUp(0, point);
    }
    EXPECT_EQ(h.patch()[5], gesture == Click ? 60 : gesture == Drag ? 63 : 32);

    Counts counts = {};
    for (const MacroRun& run : h.basics.MacroRuns())
        counts.transmits += run.code == block.m_pTransmit;
    counts.patchSends = static_cast<int>(h.basics.CountActions("SendDataFile"));
    counts.auditions = static_cast<int>(h.basics.CountActions("PlayPort"));
    return counts;
}

TEST(CommModes, DecideWhatReachesTheInstrumentAndWhen)
{
    struct Case {
        int mode;
        int var40;
        Kind gesture;
        Counts expected;
    };
    const Case cases[] = {
        // A click without a change only auditions.
        {0, 0, Click, {0, 0, 1}},
        {1, 0, Click, {0, 0, 1}},
        {2, 0, Click, {0, 0, 1}},
        {3, 2, Click, {0, 0, 1}},
        {4, 0, Click, {0, 0, 1}},
        // Three steps and a release.
        {0, 0, Drag, {3, 0, 1}},
        {1, 0, Drag, {1, 0, 1}},
        {2, 0, Drag, {0, 1, 1}},
        {3, 2, Drag, {0, 1, 1}},  // V40 says bulk
        {3, 1, Drag, {1, 0, 1}},  // V40 says on release
        {4, 0, Drag, {4, 0, 1}},
        // A host value is sent at once where changes are, and never auditioned.
        {0, 0, Host, {1, 0, 0}},
        {1, 0, Host, {0, 0, 0}},
        {2, 0, Host, {0, 0, 0}},
        {3, 2, Host, {0, 0, 0}},
        {4, 0, Host, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " V40 " << c.var40 << " gesture "
                                        << c.gesture);
        EXPECT_EQ(Perform(c.mode, c.var40, c.gesture), c.expected);
    }
}

}  // namespace
