// The Slider control's platform slider: scroll reports become stored, transmitted values of the
// owner's binding; the Activate macro runs once per gesture, before the first store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTVSliderCtrl.h"
#include "tests/controls/helpers/ControlFixture.h"

namespace {

// Feeds scroll messages to the platform slider and watches what reaches the owner's binding.
// OrderCallback writes activations, stores and plays into one list, so their order can be
// compared, and still passes stores on to the recording base. The binding runs from 10 to 20,
// which keeps a position and the value it stands for apart. A gesture opens with its first report
// and lasts until code 6 or EndGesture.
struct OrderCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    int MidiMacroABuf(VTCommon*, int value) override
    {
        events.push_back("activate " + std::to_string(value));
        return 0;
    }
    void SetData(VTCommon* block, int value, bool queued) override
    {
        events.push_back("store " + std::to_string(value));
        // The base must still see the store, since the tests read its values map.
        RecordingCallback::SetData(block, value, queued);
    }
    int MidiPlayPort() override { return events.push_back("play"), 0; }
    std::vector<std::string> events;
};

class VSliderCtrlTest : public tvtest::ControlFixture {
protected:
    VSliderCtrlTest()
    {
        // The owner refers to order, which is declared first and so is destroyed last.
        owner = std::make_unique<tvtest::TestControl>(order, 1);
        block().m_min = 10;
        block().m_max = 20;
        const BYTE macro[6] = {1, 2, 3, 4, 5, 6};
        VTCommon::DupBuffer(block().m_pActivate, block().m_activateLength, macro, sizeof macro);
    }
    VTCommon& block() { return owner->Block(); }
    // The code goes in the low 16 bits and the position above them: code 5 at position 3 is
    // 0x30005.
    static WPARAM Report(UINT code, UINT position) { return position << 16 | code; }
    OrderCallback order{&file, &basics};
    std::unique_ptr<tvtest::TestControl> owner;
};

TEST_F(VSliderCtrlTest, TheFirstReportOfAGestureActivatesBeforeStoring)
{
    VTVSliderCtrl slider(*owner);
    slider.MessageMap(220, Report(5, 3), 0);
    slider.MessageMap(220, Report(5, 4), 0);
    // Position 3 counts from the minimum, so it stands for 10 + 3 = 13. The activation already
    // carries that new value, and the second report adds only a store.
    EXPECT_EQ(order.events, (std::vector<std::string>{"activate 13", "store 13", "store 14"}));
    EXPECT_EQ(order.transmits.size(), 2u) << "mode 0 sends every change";
    order.events.clear();
    // The position 0 sent along isn't stored. Closing the gesture is what makes the next report
    // activate again.
    slider.MessageMap(220, Report(6, 0), 0);  // the end of the gesture
    slider.MessageMap(220, Report(5, 5), 0);
    EXPECT_EQ(order.events, (std::vector<std::string>{"play", "activate 15", "store 15"}));

    // Release sending: the value goes at the end of the gesture only.
    block().m_commMode = 1;
    // Clears what mode 0 sent, so the list shows only release sending.
    order.transmits.clear();
    slider.MessageMap(220, Report(5, 6), 0);
    EXPECT_TRUE(order.transmits.empty());
    slider.EndGesture();
    ASSERT_EQ(order.transmits.size(), 1u);
    EXPECT_EQ(order.transmits[0].second, 16);
}

TEST_F(VSliderCtrlTest, ReportsStoreTheirValueWithinTheBounds)
{
    VTVSliderCtrl slider(*owner);
    struct Case {
        UINT message, code, position;
        int before, stored;
    };
    // Position 30 would be 40 and is held at 20. Codes 0 and 2 step up and down by one, and a step
    // up from 20 stays there. Codes 7 and 8 go to the two ends, and a vertical slider turns code 7
    // round to the maximum.
    for (const Case& c : {Case{220, 5, 30, 12, 20}, Case{220, 0, 0, 12, 13}, Case{220, 0, 0, 20, 20},
                          Case{220, 2, 0, 12, 11}, Case{220, 7, 0, 15, 10}, Case{220, 8, 0, 15, 20},
                          // Vertical positions mirror values inside 0..max-min: max - position.
                          Case{221, 5, 0, 12, 20}, Case{221, 5, 5, 12, 15},
                          Case{221, 5, 10, 12, 10}, Case{221, 5, 30, 12, 10},
                          Case{221, 7, 0, 15, 20},
                          Case{221, 0, 0, 15, 16}}) {
        order.values[&block()] = c.before;
        slider.MessageMap(c.message, Report(c.code, c.position), 0);
        EXPECT_EQ(order.values[&block()], c.stored)
            << c.message << " code " << c.code << " position " << c.position;
    }
    order.stores.clear();
    slider.MessageMap(220, Report(9, 0), 0);
    EXPECT_TRUE(order.stores.empty()) << "other codes store nothing";
}

}  // namespace
