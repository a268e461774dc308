// The control array's drawing order (position, layer groups, foreground first), its redraw
// requests with and without a window, and the overlap flag used when a control is cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "EditorHarness.h"
#include "controls/VTControl.h"
#include "editor/VTControlArray.h"

namespace {

using tvtest::EditorHarness;

// A control that counts the redraw requests it gets.
class ControlArrayCountingControl : public VTControl {
public:
    ControlArrayCountingControl(VTCallback& callback, const char* label) : VTControl(callback), label(label) {}
    // Neither override calls the base class, so the counters show just the requests that arrived
    // and nothing is painted.
    void Invalidate(bool) override { ++invalidated; }
    void InvalidateQueue(VTCommon*, bool) override { ++queued; }
    // This is a copy of the text. The loops below pass a pointer into a string that dies with each
    // pass, while Order reads the labels afterwards.
    std::string label;
    int invalidated = 0;
    int queued = 0;
};

// Make narrows these ints to the control's own field types, so x and y must fit a short, layer a
// WORD and style a BYTE.
struct Spec {
    const char* label;
    int x, y;
    int layer;
    int style;  // 2 and 3 are foreground
};

struct ArrayFixture {
    explicit ArrayFixture(bool owned, int layerOrder = 0)
    {
        h.templ.m_wndo.m_layerOrder = static_cast<BYTE>(layerOrder);
        // A null owner stands for an array without a window, a state in which layer groups and
        // redraw requests are expected to have no effect.
        h.templ.m_controls.SetOwner(owned ? h.window.get() : nullptr);
    }
    // The destructor body runs before the member h is destroyed, so the array is cleared while the
    // harness's callback and window still exist.
    ~ArrayFixture() { h.templ.m_controls.DeleteAll(); }
    // The control is not yet in the array. The caller has to add it, which lets a test choose the
    // order of arrival.
    ControlArrayCountingControl* Make(const Spec& s)
    {
        auto* control = new ControlArrayCountingControl(h.cb(), s.label);
        control->m_left = static_cast<short>(s.x);
        control->m_top = static_cast<short>(s.y);
        control->m_layer = static_cast<WORD>(s.layer);
        control->m_style = static_cast<BYTE>(s.style);
        return control;
    }
    // Lists the labels from index 0 upwards, separated by spaces. The unchecked cast holds only
    // while each control in the array comes from Make.
    std::string Order() const
    {
        std::string out;
        for (int i = 0; i < array().GetSize(); ++i)
            out += (out.empty() ? "" : " ") + static_cast<ControlArrayCountingControl*>(array().GetAt(i))->label;
        return out;
    }
    // Lets the const Order reach the array. Casting const away is valid as long as no ArrayFixture
    // is itself declared const.
    VTControlArray& array() const { return const_cast<EditorHarness&>(h).templ.m_controls; }
    EditorHarness h;
};

TEST(ControlArray, SortedAddsFollowPositionLayerAndForegroundOrder)
{
    struct Case {
        const char* name;
        bool owned;
        int layerOrder;
        std::vector<Spec> controls;  // added one by one, sorting on
        const char* expected;
    };
    // Take "position order within a layer": setting 1 puts layer 0 first, and inside it 0b at x 40
    // goes before 0a at x 20. Then layer 1 follows with 1b at 30 before 1a at 10. The "ends of
    // every range" cases use the extreme values of each field, where negating or packing a
    // coordinate carelessly would overflow. With layers downwards, mid and lo share layer 65535
    // and x -32768, so the smaller y puts mid first.
    const Case cases[] = {
        {"x descending, then y ascending", false, 0,
         {{"a", 10, 10, 0, 0}, {"b", 50, 10, 0, 0}, {"c", 50, 5, 0, 0}}, "c b a"},
        {"layers upwards under setting 1", true, 1,
         {{"L3", 90, 0, 3, 0}, {"L0", 10, 0, 0, 0}, {"L1", 50, 0, 1, 0}}, "L0 L1 L3"},
        {"layers downwards under setting 2", true, 2,
         {{"L3", 10, 0, 3, 0}, {"L0", 90, 0, 0, 0}, {"L1", 50, 0, 1, 0}}, "L3 L1 L0"},
        {"position order within a layer", true, 1,
         {{"1a", 10, 0, 1, 0}, {"0a", 20, 0, 0, 0}, {"1b", 30, 0, 1, 0}, {"0b", 40, 0, 0, 0}},
         "0b 0a 1b 1a"},
        {"no layer groups without a window", false, 1,
         {{"L3", 90, 0, 3, 0}, {"L0", 10, 0, 0, 0}, {"L1", 50, 0, 1, 0}}, "L3 L1 L0"},
        {"no layer groups under another setting", true, 3,
         {{"L3", 90, 0, 3, 0}, {"L0", 10, 0, 0, 0}}, "L3 L0"},
        {"foreground first, in position order", false, 0,
         {{"e1", 90, 0, 0, 0}, {"f1", 10, 0, 0, 2}, {"bg", 70, 0, 0, 1}, {"f2", 50, 0, 0, 3}},
         "f2 f1 e1 bg"},
        {"foreground first over layer groups", true, 1,
         {{"e0", 50, 0, 0, 0}, {"f9", 10, 0, 9, 2}, {"e1", 90, 0, 1, 0}}, "f9 e0 e1"},
        {"the ends of every range, layers downwards", true, 2,
         {{"hi", 32767, -32768, 0, 0}, {"lo", -32768, 32767, 65535, 0}, {"mid", -32768, -32768, 65535, 0},
          {"right", 32767, 0, 65535, 0}},
         "right mid lo hi"},
        {"the ends of every range, layers upwards", true, 1,
         {{"top", -32768, 0, 65535, 0}, {"bottom", 32767, 32767, 0, 0}, {"fg", -32768, 32767, 65535, 3}},
         "fg bottom top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArrayFixture f(c.owned, c.layerOrder);
        for (const Spec& s : c.controls)
            f.array().Add(f.Make(s));
        EXPECT_EQ(f.Order(), c.expected);
    }
}

// An Add into a sorted array places the control without a full sort: the result must be the
// one a full sort gives, whatever the order of arrival.
TEST(ControlArray, AddingOneByOneEqualsOneSort)
{
    for (int layerOrder : {0, 1, 2}) {
        SCOPED_TRACE(layerOrder);
        // Both arrays have a window, so the layer setting takes part in the comparison.
        ArrayFixture one(true, layerOrder), all(true, layerOrder);
        all.array().SetSort(false);
        // The fixed seed gives the same 300 controls for each layer setting and on each run, so a
        // failure can be repeated.
        unsigned seed = 12345;
        for (int i = 0; i < 300; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The shifts leave at most 28 bits, so the casts cannot turn negative and the
            // remainders stay within 0 to 39 and 0 to 3. Styles 2 and 3 mix foreground controls
            // in.
            const Spec s{"", static_cast<int>(seed >> 8) % 40, static_cast<int>(seed >> 16) % 40,
                         static_cast<int>(seed >> 4) % 4, static_cast<int>(seed >> 20) % 4};
            const std::string label = std::to_string(i);
            one.array().Add(one.Make({label.c_str(), s.x, s.y, s.layer, s.style}));
            all.array().Add(all.Make({label.c_str(), s.x, s.y, s.layer, s.style}));
        }
        // If an Add had turned sorting back on, the second array would no longer test one full
        // sort.
        EXPECT_EQ(all.array().m_sortOnAdd, 0);
        all.array().Sort();
        EXPECT_EQ(one.Order(), all.Order());
    }
}

// Sorting keeps the order of equal places, in a short list as in one too long for a control's
// place and its index to share one 64-bit word.
TEST(ControlArray, SortKeepsTheOrderOfEqualPlacesAtEveryLength)
{
    for (const int count : {300, 20000}) {
        SCOPED_TRACE(count);
        ArrayFixture f(false);
        f.array().SetSort(false);
        // Made as a template's loader makes them: their ids come from the file, so making one
        // does not look through all made before it for a free id.
        f.h.cb().SetFileLoading(true);
        // The key states the expected order apart from the array's code: foreground as 0 before 1,
        // then x negated so that larger values come first, then y. The layer is left out because
        // it is 0 throughout.
        std::vector<std::pair<std::tuple<int, int, int>, std::string>> expected;
        for (int i = 0; i < count; ++i) {
            // There are only 5 x values, 4 y values and 2 styles, so 40 places. Already at 300
            // controls each place is shared by at least five, and ties are everywhere.
            const Spec s{"", (i * 7) % 5, (i * 3) % 4, 0, i % 3 == 0 ? 2 : 0};
            const std::string label = std::to_string(i);
            f.array().Add(f.Make({label.c_str(), s.x, s.y, s.layer, s.style}));
            expected.push_back({{s.style == 2 ? 0 : 1, -s.x, s.y}, label});
        }
        f.h.cb().SetFileLoading(false);
        f.array().Sort();
        // Only the key is compared. Comparing the labels as well would put "10" before "2" and
        // hide the order of arrival.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string order;
        for (const auto& [key, label] : expected)
            order += (order.empty() ? "" : " ") + label;
        EXPECT_EQ(f.Order(), order);
    }
}

TEST(ControlArray, SortPlacesMovedControlsAndTurnsSortingBackOn)
{
    ArrayFixture f(false);
    ControlArrayCountingControl* a = f.Make({"a", 10, 0, 0, 0});
    f.array().Add(a);
    f.array().Add(f.Make({"b", 50, 0, 0, 0}));
    EXPECT_EQ(f.Order(), "b a");
    f.array().SetSort(false);
    EXPECT_EQ(f.array().Add(f.Make({"c", 90, 0, 0, 0})), 2);  // appended, not sorted
    EXPECT_EQ(f.Order(), "b a c");
    // Writing the field does not reorder the array, so the control stays at index 1 until Sort
    // runs.
    a->m_left = 200;  // moved by authoring
    // Sort returns true because something moved: b at 50, a at 200 and c at 90 become a, c, b.
    EXPECT_TRUE(f.array().Sort());
    EXPECT_EQ(f.Order(), "a c b");
    EXPECT_EQ(f.array().m_sortOnAdd, 1);
    EXPECT_FALSE(f.array().Sort());  // nothing left to move
}

TEST(ControlArray, RedrawRequestsNeedAWindowAndSkipHiddenControls)
{
    for (bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        ArrayFixture f(owned);
        ControlArrayCountingControl* shown = f.Make({"shown", 10, 0, 0, 0});
        ControlArrayCountingControl* hidden = f.Make({"hidden", 20, 0, 0, 0});
        hidden->SetHide(1);
        f.array().Add(shown);
        f.array().Add(hidden);
        f.array().InvalidateAll();
        f.array().InvalidateVisible(true);
        // The two calls are judged together: between them a shown control gets one queued and one
        // direct request, and without a window neither.
        EXPECT_EQ(shown->queued, owned ? 1 : 0);
        EXPECT_EQ(shown->invalidated, owned ? 1 : 0);
        EXPECT_EQ(hidden->queued + hidden->invalidated, 0);
    }
}

TEST(ControlArray, OverlappingShownControlsRedrawTheirBacking)
{
    ArrayFixture f(false);
    ControlArrayCountingControl* cut = f.Make({"cut", 10, 10, 0, 0});
    ControlArrayCountingControl* over = f.Make({"over", 20, 20, 0, 0});
    ControlArrayCountingControl* hidden = f.Make({"hidden", 15, 15, 0, 0});
    ControlArrayCountingControl* apart = f.Make({"apart", 100, 100, 0, 0});
    for (ControlArrayCountingControl* c : {cut, over, hidden, apart}) {
        // With 20 by 20 controls, cut spans 10 to 30 on both axes. That meets over from 20 and
        // hidden from 15, but not apart from 100.
        c->m_width = c->m_height = 20;
        c->m_imageDirty = 0;
        f.array().Add(c);
    }
    hidden->SetHide(1);
    f.array().SetDrawBitmapForIntersectingControls(cut);
    EXPECT_EQ(over->m_imageDirty, 1);
    // The hidden control overlaps too, so its 0 comes from being hidden. The cut control does not
    // mark itself.
    EXPECT_EQ(cut->m_imageDirty + hidden->m_imageDirty + apart->m_imageDirty, 0);
}

}  // namespace
