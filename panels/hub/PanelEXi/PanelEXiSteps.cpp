// PanelEXi's step-sequencer edits over the 32 steps' controls, and the developer's walk over the
// engine pages.
#include "panels/hub/PanelEXi/PanelEXi.h"

#include <cstdlib>

#include "controls/VTCommon.h"
#include "hostshim/Threads.h"

namespace {

// Edits a 32-step sequence directly in the editor's controls, which are the only store of the
// steps apart from a one-step clipboard. An edit reads control values, computes new ones and
// writes them back, taking its position from variable 300 and its scale from variable 301. Insert,
// cut and paste share the clipboard and the same step-moving helper or range check. The last
// method walks the engine pages and has the callback test their layers and controls.
constexpr int kSteps = 32;
// A step owns three controls, two numbers apart, and the next step begins six later: step 0 has
// 40378, 40380 and 40382, step 31 has 40564, 40566 and 40568.
constexpr int ValueControl(int step) { return 40378 + 6 * step; }
constexpr int DurationControl(int step) { return 40380 + 6 * step; }
constexpr int MultiplierControl(int step) { return 40382 + 6 * step; }
constexpr int kScaleControl = 41329;

// Both ends count as inside. Smoothing and scaling leave steps with values outside this range
// untouched.
bool InRange(int value) { return value >= -100 && value <= 100; }

// The copied step, shared by every editor of the loaded library: value, duration, multiplier.
struct Step {
    int value, duration, multiplier;
};
// Until a step is copied, a paste writes these values.
Step g_clipboard = {0, 6, 0};

}  // namespace

// Only the values are reset, including those outside -100 to 100; durations and multipliers stay.
void PanelEXi::StepClear()
{
    for (int step = 0; step < kSteps; ++step)
        SetControl(ValueControl(step), 0);
}

void PanelEXi::StepSmooth()
{
    // Finds the first step with a usable value to seed the running average; with none, nothing is
    // changed.
    int start = 0;
    while (start < kSteps && !InRange(ControlValue(ValueControl(start))))
        ++start;
    if (start == kSteps)
        return;
    int previous = ControlValue(ValueControl(start));
    for (int step = start; step < kSteps; ++step) {
        const int v = ControlValue(ValueControl(step));
        if (!InRange(v))
            continue;
        // The average uses the already smoothed predecessor, and the result is cut toward zero.
        // Values 50, 100, 0 become 50, 80 (60 + 20) and 32 (0 + 32). A skipped step leaves
        // previous alone, so smoothing carries on across it.
        previous = static_cast<int>(0.6 * v + 0.4 * previous);
        SetControl(ValueControl(step), previous);
    }
    if (VTCallback* callback = Callback())
        callback->InvalidateVisible();
}

void PanelEXi::StepScale()
{
    const int s = Var(301);
    for (int step = 0; step < kSteps; ++step) {
        const int v = ControlValue(ValueControl(step));
        if (!InRange(v))
            continue;
        const long product = static_cast<long>(v) * s;
        // The scale is in percent and the result is held to -100 to 100. At 150, a value of 50
        // gives 7500 and so 75, while 80 gives 12000 and is held at 100.
        SetControl(ValueControl(step), product < -10099 ? -100 : product > 9999 ? 100 : static_cast<int>(product / 100));
    }
}

void PanelEXi::MoveStep(int from, int to)
{
    SetControl(ValueControl(to), ControlValue(ValueControl(from)));
    SetControl(DurationControl(to), ControlValue(DurationControl(from)));
    SetControl(MultiplierControl(to), ControlValue(MultiplierControl(from)));
}

void PanelEXi::StepInsert()
{
    const int k = Var(300);
    if (k < 0 || k >= kSteps)
        return;
    // Runs from the end downward so that each step is read before it is overwritten. With k = 29,
    // step 30 goes to 31 and 29 to 30, then the clipboard fills 29; the former step 31 is lost.
    for (int step = kSteps - 1; step > k; --step)
        MoveStep(step - 1, step);
    StepPaste();
}

void PanelEXi::StepCopy()
{
    const int k = Var(300);
    if (k < 0 || k >= kSteps)
        return;
    g_clipboard = {ControlValue(ValueControl(k)), ControlValue(DurationControl(k)), ControlValue(MultiplierControl(k))};
}

void PanelEXi::StepCut()
{
    const int k = Var(300);
    if (k < 0 || k >= kSteps)
        return;
    // The copy must come first, because the loop overwrites step k. The loop runs upward for the
    // same reason that insertion runs downward. Step 31 is not written and keeps its contents.
    StepCopy();
    for (int step = k; step < kSteps - 1; ++step)
        MoveStep(step + 1, step);
}

void PanelEXi::StepPaste()
{
    const int k = Var(300);
    if (k < 0 || k >= kSteps)
        return;
    SetControl(ValueControl(k), g_clipboard.value);
    SetControl(DurationControl(k), g_clipboard.duration);
    SetControl(MultiplierControl(k), g_clipboard.multiplier);
}

void PanelEXi::StepDouble()
{
    // A full pass checks before anything is written, so the sequence is doubled as a whole or not
    // at all. Durations 7 and 9 have no longer counterpart and need the multiplier, which may not
    // pass 32: 16 can double, 17 stops the edit.
    for (int step = 0; step < kSteps; ++step) {
        const int duration = ControlValue(DurationControl(step));
        if (ControlValue(MultiplierControl(step)) > 16 && (duration == 7 || duration == 9))
            return;
    }
    for (int step = 0; step < kSteps; ++step) {
        const int duration = ControlValue(DurationControl(step));
        // Otherwise the duration moves two places up, as 4 to 6, except that 8 goes to 9.
        if (duration == 7 || duration == 9)
            SetControl(MultiplierControl(step), ControlValue(MultiplierControl(step)) * 2);
        else
            SetControl(DurationControl(step), duration == 8 ? 9 : duration + 2);
    }
}

void PanelEXi::StepHalve()
{
    // The same all-or-nothing check: durations 0 and 1 cannot get shorter, so they need a
    // multiplier of at least 2.
    for (int step = 0; step < kSteps; ++step) {
        const int duration = ControlValue(DurationControl(step));
        if ((duration == 0 || duration == 1) && ControlValue(MultiplierControl(step)) < 2)
            return;
    }
    for (int step = 0; step < kSteps; ++step) {
        const int multiplier = ControlValue(MultiplierControl(step));
        const int duration = ControlValue(DurationControl(step));
        // The multiplier is used up first, in whole numbers (5 becomes 2); below 2 the duration
        // steps down, 9 to 8 and others by two, as 7 to 5.
        if (multiplier >= 2)
            SetControl(MultiplierControl(step), multiplier / 2);
        else
            SetControl(DurationControl(step), duration == 9 ? 8 : duration - 2);
    }
}

void PanelEXi::StepScaleRange()
{
    VTControl* scale = Control(kScaleControl);
    VTCommon* block = scale ? scale->GetCommon(-1) : nullptr;
    if (!block)
        return;
    // With variable 302 at zero the scale may run to 10000 whatever the steps hold.
    if (Var(302) == 0) {
        block->m_min = 0;
        block->m_max = 10000;
        return;
    }
    int largest = 0;
    for (int step = 0; step < kSteps; ++step) {
        const int magnitude = std::abs(ControlValue(ValueControl(step)));
        if (magnitude <= 100 && magnitude > largest)
            largest = magnitude;
    }
    // The highest scale that keeps the largest value within 100: a largest of 40 gives 250, and 40
    // at 250 percent is 100. Magnitudes above 100 are left out, as StepScale skips them. If all
    // are zero, the divisor 1 gives 10000.
    const int x = 10000 / (largest == 0 ? 1 : largest);
    // The current scale is lowered to the new limit before the block's range is narrowed.
    if (x < Var(301))
        SetControl(kScaleControl, x);
    block->m_min = 0;
    block->m_max = x;
}

// ---- the self-test -------------------------------------------------------------------------------

void PanelEXi::ExecuteTest()
{
    VTCallback* callback = Callback();
    if (!callback)
        return;
    unsigned char mode[9] = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x4E, 0x02, 0xF7};
    callback->SendDataPort(mode, sizeof mode);
    Sleep(100);
    SetVar(20, 56);
    Fn(22, 0, 0, 0, 0);
    callback->TestLayer(32);
    SetControl(40570, 1);
    SetControl(40638, 1);
    for (int k = 0; k <= 6; ++k) {
        SetControl(40590, k);
        SetControl(40614, k);
        callback->TestLayer(33 + k);
        callback->TestLayer(41 + k);
    }
    SetVar(20, 57);
    Fn(22, 0, 0, 0, 0);
    callback->TestLayer(48);
    SetControl(40658, 1);
    SetControl(40682, 1);
    for (int k = 0; k <= 6; ++k) {
        SetControl(40658, k);
        SetControl(40682, k);
        callback->TestLayer(49 + k);
        callback->TestLayer(57 + k);
    }
    struct Page {
        int selector;
        int controls[7][3];
    };
    static const Page kPages[4] = {
        {40590, {{40592, 40596}, {41457, 41458}, {41459}, {41460}, {41461}, {41462}, {40712, 41463, 41464}}},
        {40614, {{40616, 40620}, {41467, 41468}, {41469}, {41470}, {40003}, {40004}, {40728, 41472, 41473}}},
        {40658, {{40660, 40664}, {41377, 41387}, {41389}, {41391}, {41393}, {41395}, {40744, 41397, 41399}}},
        {40682, {{40684, 40688}, {41405, 41407}, {41409}, {41411}, {41413}, {41415}, {40760, 41417, 41419}}},
    };
    // Engine types 2 to 8 are kCX3 to kEP1; both engines are set to the same type in each round.
    for (int type = 2; type <= 8; ++type) {
        SetControl(40570, type);
        SetControl(40638, type);
        for (const Page& page : kPages)
            for (int value = 0; value < 7; ++value) {
                // The selector's value is also the row index. Rows are padded with zeros to three
                // entries, and the test for zero passes over the padding.
                SetControl(page.selector, value);
                for (int id : page.controls[value])
                    if (id)
                        callback->TestCtl(id);
            }
    }
    callback->TestEnd();
}
