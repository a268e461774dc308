// Merging a sub-template's controls into a loaded template: where each goes in drawing order,
// whether it shows, and its finishing on the main thread.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/VTControl.h"
#include "core/VTBasics.h"
#include "editor/VTEditDoc.h"
#include "templates/VTTemplate.h"
#include "tests/templates/helpers/TemplateFiles.h"

namespace {

using tvtest::LoadedControl;

// A style of -1 stands for an empty entry in the merged list, and 2 and 3 mark foreground
// controls.
struct Placed {
    int id, left, top, style;
};

// Answers with an editor document whose layer 5 is hidden, or with none.
struct DocumentCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    VTDoc* GetEditDoc() override { return editDoc; }
    // Null stands for a callback without an editor document.
    VTDoc* editDoc = nullptr;
};

class TemplateMergeTest : public tvtest::ControlFixture {
protected:
    // The control comes from new and is handed to a template by the caller. The default layer, 1,
    // suits the cases that do not look at hiding.
    LoadedControl* Make(VTCallback& cb, const Placed& p, int layer = 1)
    {
        auto* control = new LoadedControl(cb);
        control->m_id = static_cast<WORD>(p.id);
        control->m_left = static_cast<short>(p.left);
        control->m_top = static_cast<short>(p.top);
        control->m_style = static_cast<BYTE>(p.style);
        control->m_layer = static_cast<WORD>(layer);
        return control;
    }
    // Reads the ids by array position, which is the order the merge has to get right.
    static std::vector<int> Order(VTTemplate& t)
    {
        std::vector<int> ids;
        for (int i = 0; i < t.m_controls.GetSize(); ++i)
            ids.push_back(t.m_controls.GetAt(i)->m_id);
        return ids;
    }
};

TEST_F(TemplateMergeTest, MergedControlsTakeTheirPlaceInDrawingOrder)
{
    // The template's controls stand by descending left edge, as a load leaves them.
    const std::vector<Placed> existing = {{1, 300, 10, 0}, {2, 200, 10, 0}, {3, 100, 10, 0}};
    struct Case {
        const char* what;
        std::vector<Placed> merged;
        std::vector<int> order;
    };
    // Traces against lefts 300, 200 and 100: 250 stops at control 2 and goes before it. In the
    // two-control case 150 goes before control 3, and the scan for 400 resumes behind it, so 400
    // lands there too instead of first. After an append nothing is left to scan, so even a
    // foreground control goes last.
    const Case cases[] = {
        {"further right goes before", {{10, 250, 0, 0}}, {1, 10, 2, 3}},
        {"left of all is appended", {{10, 50, 0, 0}}, {1, 2, 3, 10}},
        {"same left, higher up, goes before", {{10, 200, 5, 0}}, {1, 10, 2, 3}},
        {"same left, lower down, goes after", {{10, 200, 15, 0}}, {1, 2, 10, 3}},
        {"a foreground control goes first", {{10, 50, 0, 2}}, {10, 1, 2, 3}},
        {"each scan starts after the previous insertion",
         {{10, 150, 0, 0}, {11, 400, 0, 0}},
         {1, 2, 10, 11, 3}},
        {"once appended, the rest follow at the end",
         {{10, 50, 0, 0}, {11, 400, 0, 3}},
         {1, 2, 3, 10, 11}},
        {"empty entries are passed over", {{0, 0, 0, -1}, {10, 250, 0, 0}}, {1, 10, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTTemplate t;
        for (const Placed& p : existing)
            t.m_controls.Add(Make(*callback, p));
        // The id table is built from the existing controls before the merge, as it would be after
        // a load.
        t.BuildControlsByID();
        std::vector<VTControl*> merged;
        for (const Placed& p : c.merged)
            merged.push_back(p.style < 0 ? nullptr : Make(*callback, p));
        t.MergeControls(*callback, merged);
        // The merge takes over the whole list, null entries included, and leaves the caller's
        // vector empty.
        EXPECT_TRUE(merged.empty());
        EXPECT_EQ(Order(t), c.order);
    }
}

TEST_F(TemplateMergeTest, HiddenAsTheDocumentsLayerAndFinishedWhenAsked)
{
    VTEditDoc document(new VTBasics);
    // Layer 4 is shown and layer 5 hidden, so the cases differ by the document's setting and not
    // by the layer merely being unknown.
    document.LayerShowHide(1, 4);
    document.LayerShowHide(0, 5);
    struct Case {
        bool withDocument;
        int layer;
        int hidden;
    };
    // The last case uses the hidden layer without a document: with nothing to ask, the control
    // stays visible.
    const Case cases[] = {{true, 4, 0}, {true, 5, 1}, {false, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << (c.withDocument ? "" : " no document"));
        DocumentCallback cb(&file, &basics);
        cb.editDoc = c.withDocument ? &document : nullptr;
        VTTemplate t;
        t.m_controls.Add(Make(cb, {1, 100, 0, 0}));
        // With 1 as the highest id the table has two entries, 0 and 1. That makes id 1 fit and id
        // 9 fall outside.
        t.BuildControlsByID();
        // An id inside the table is entered; one beyond it is not made room for.
        LoadedControl* inside = Make(cb, {1, 50, 0, 0}, c.layer);
        LoadedControl* beyond = Make(cb, {9, 40, 0, 0}, c.layer);
        std::vector<VTControl*> merged = {inside, beyond};
        t.MergeControls(cb, merged);
        EXPECT_EQ(inside->GetHide(), c.hidden);
        EXPECT_EQ(inside->initialised, 1);
        // The merged control replaces the existing one that had the same id, so a lookup now gives
        // the newcomer.
        EXPECT_EQ(t.GetControlByID(1), inside);
        // Still two entries: merging id 9 has not enlarged the table.
        EXPECT_EQ(t.m_controlsById.size(), 2u);
    }
}

}  // namespace
