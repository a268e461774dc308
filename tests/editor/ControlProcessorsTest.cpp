// The control processors over the demo template (one control of each type): which change
// their fields, which change nothing, and the rules of the conditional ones.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "DemoBasics.h"
#include "controls/VTBitmapControl.h"
#include "controls/VTCharStrControl.h"
#include "controls/VTKnobControl.h"
#include "controls/VTNumericControl.h"
#include "controls/VTSliderGraphicControl.h"
#include "controls/VTTextControl.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/EdExtras.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "templates/ControlProcessors.h"

namespace {

// The demo template loaded into a document, with a windowless editor window over it.
struct Demo {
    Demo() : basics(new tvtest::DemoBasics), file(tvtest::DemoProgramFile(*basics)), doc(basics, file)
    {
        doc.m_ownsDataFile = 1;
        doc.LoadTemplate(nullptr);
        window = std::make_unique<TVTEdit>(&extras, &doc, nullptr);
    }
    // Every control's record.
    std::vector<std::vector<unsigned char>> Records()
    {
        std::vector<std::vector<unsigned char>> records;
        for (int i = 0; i < doc.m_controls.GetSize(); ++i) {
            VTControl* c = doc.m_controls.GetAt(i);
            std::vector<unsigned char> bytes(c->SaveSize());
            c->Save(bytes.data(), static_cast<unsigned>(bytes.size()));
            records.push_back(std::move(bytes));
        }
        return records;
    }
    VTControl* OfType(int type)
    {
        for (int i = 0; i < doc.m_controls.GetSize(); ++i)
            if (doc.m_controls.GetAt(i)->m_type == type)
                return doc.m_controls.GetAt(i);
        return nullptr;
    }

    tvtest::DemoBasics* basics;
    DataFile* file;
    VTEditDoc doc;
    EdExtras extras;
    std::unique_ptr<TVTEdit> window;
};

// Puts the fields the processors write at values none of them writes, keeping what their
// conditions read (fonts, bitmap types, limits, layers).
void Scramble(VTEditDoc& doc)
{
    for (int i = 0; i < doc.m_controls.GetSize(); ++i) {
        VTControl& c = *doc.m_controls.GetAt(i);
        c.m_frameStyle = 3;
        c.m_createHidden = c.m_createHidden ? 0 : 1;
        c.m_excludeFromWindowSize = 0;
        std::strcpy(c.m_name, "mIXED name\r2");
        for (int b = 0; b < c.GetNumCommon(); ++b) {
            VTCommon* k = c.GetCommon(b);
            if (k == nullptr)
                continue;
            k->m_updateCount = 3;
            k->m_defaultW = 400;
            k->m_controller = 9;
            k->m_bitMask = 0x1234;
            k->m_nrpnLsb = k->m_nrpnMsb = 9;
            k->m_pens[0] = k->m_pens[1] = k->m_pens[2] = k->m_pens[3] = 9;
        }
        if (auto* t = dynamic_cast<VTTextControl*>(&c)) {
            t->m_textColor = 1;
            t->m_hAlign = 2;
            t->m_backColor = 5;
        }
        if (auto* s = dynamic_cast<VTCharStrControl*>(&c)) {
            s->m_background = 2;
            s->m_style = 3;
            s->m_dropIcon = 0;
        }
        if (auto* k = dynamic_cast<VTKnobControl*>(&c)) {
            k->m_transparencyStyle = 2;
            k->m_transparentColor = 5;
        }
        if (auto* n = dynamic_cast<VTNumericControl*>(&c)) {
            n->m_drawIcon = 0;
            n->m_encirclePen = 5;
        }
        if (auto* g = dynamic_cast<VTSliderGraphicControl*>(&c))
            g->m_direction = 2;
    }
}

struct AllControlsOn {
    explicit AllControlsOn(int on = 1) : saved(AllControls) { AllControls = on; }
    ~AllControlsOn() { AllControls = saved; }
    int saved;
};

// The processors whose function does nothing.
const std::set<int> kNoEffect = {23, 27, 28, 29, 30, 37, 38, 39, 40, 42, 43, 44, 65, 66, 67, 68, 69, 70, 71};
// Conditional processors whose condition no control of the demo template meets as it ships
// (their rules have cases of their own below); 76 only copies to the type's clipboard.
const std::set<int> kNothingToDoOnTheDemo = {24, 45, 60, 76, 79};

}  // namespace

TEST(ControlProcessors, EachChangesTheDemoTemplateUnlessItHasNoEffect)
{
    ASSERT_EQ(sizeof ProcessorsStr / sizeof *ProcessorsStr, static_cast<size_t>(kProcessorCount));
    AllControlsOn all;
    for (int n = 0; n < kProcessorCount; ++n) {
        SCOPED_TRACE(ProcessorsStr[n]);
        // Over the template as it ships, and again over its fields scrambled.
        bool changed = false;
        for (bool scrambled : {false, true}) {
            Demo demo;
            ASSERT_GT(demo.doc.m_controls.GetSize(), 29);
            if (scrambled)
                Scramble(demo.doc);
            const auto before = demo.Records();
            demo.window->ExecuteControlProcessor(n, false);
            changed = changed || demo.Records() != before;
        }
        EXPECT_EQ(changed, kNoEffect.count(n) == 0 && kNothingToDoOnTheDemo.count(n) == 0) << n;
    }
}

TEST(ControlProcessors, WithTheBoxClearOnlySelectedControlsChange)
{
    AllControlsOn selectedOnly(0);
    Demo demo;
    const auto before = demo.Records();
    demo.window->ExecuteControlProcessor(13, false);
    EXPECT_EQ(demo.Records(), before);
    VTControl* one = demo.doc.m_controls.GetAt(3);
    ASSERT_NE(one->GetCommon(-1), nullptr);
    one->SetSelected(1);
    demo.window->ExecuteControlProcessor(13, false);
    EXPECT_EQ(one->GetCommon(-1)->m_max, 128);
    EXPECT_NE(demo.doc.m_controls.GetAt(4)->GetCommon(-1)->m_max, 128);
}

TEST(ControlProcessors, ConditionalRules)
{
    AllControlsOn all;
    Demo demo;
    // 4: a Bitmap at top 10 stays there and grows by 20.
    VTControl* bitmap = demo.OfType(9);
    ASSERT_NE(bitmap, nullptr);
    bitmap->m_top = 10;
    const short height = bitmap->m_height;
    demo.window->ExecuteControlProcessor(4, false);
    EXPECT_EQ(bitmap->m_top, 10);
    EXPECT_EQ(bitmap->m_height, height + 20);

    // 64 keeps a name's first line; 18 title-cases.
    std::strcpy(bitmap->m_name, "Osc\r\nPitch");
    demo.window->ExecuteControlProcessor(64, false);
    EXPECT_STREQ(bitmap->m_name, "Osc");
    std::strcpy(bitmap->m_name, "fILTER cutOFF");
    demo.window->ExecuteControlProcessor(18, false);
    EXPECT_STREQ(bitmap->m_name, "Filter Cutoff");

    // 60 and 80: NRPN numbers from a default of 1 to 16383 of a control's only block.
    VTControl* single = nullptr;
    for (int i = 0; i < demo.doc.m_controls.GetSize() && single == nullptr; ++i)
        if (demo.doc.m_controls.GetAt(i)->GetNumCommon() == 1)
            single = demo.doc.m_controls.GetAt(i);
    ASSERT_NE(single, nullptr);
    VTCommon& k = *single->GetCommon(-1);
    struct Case {
        int processor;
        int z, w;
        BYTE lsb, msb;
    } const cases[] = {
        {60, 300, 0, (300 & 0x7F) + 1, (300 >> 7) + 1},
        {80, 0, 16383, 0x7F + 1, 0x7F + 1},
        {60, 0, 5, 0, 0},
        {80, 0, 16384, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.processor);
        k.m_defaultZ = c.z;
        k.m_defaultW = c.w;
        k.m_nrpnLsb = k.m_nrpnMsb = k.m_activeNrpnLsb = k.m_activeNrpnMsb = 0;
        demo.window->ExecuteControlProcessor(c.processor, false);
        EXPECT_EQ(k.m_nrpnLsb, c.lsb);
        EXPECT_EQ(k.m_nrpnMsb, c.msb);
        EXPECT_EQ(k.m_activeNrpnLsb, c.lsb);
        EXPECT_EQ(k.m_activeNrpnMsb, c.msb);
    }
}

// The plug-in builds' processor 81 (no name, no place in the dialog) clears the old ids.
TEST(ControlProcessors, PluginBuildsHaveOneMoreThatClearsTheOldIds)
{
    AllControlsOn all;
    for (int environment : {0, 2}) {
        SCOPED_TRACE(environment);
        Demo demo;
        demo.basics->environment = environment;
        for (int i = 0; i < demo.doc.m_controls.GetSize(); ++i)
            demo.doc.m_controls.GetAt(i)->m_oldId = static_cast<WORD>(100 + i);
        demo.window->ExecuteControlProcessor(kProcessorCount, false);
        for (int i = 0; i < demo.doc.m_controls.GetSize(); ++i)
            EXPECT_EQ(demo.doc.m_controls.GetAt(i)->m_oldId, environment == 0 ? 100 + i : 0) << i;
    }
}
