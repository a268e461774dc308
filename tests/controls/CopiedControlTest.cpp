// The designer's copy of a new control takes every saved field of a control of its type (and
// its bindings): the copy saves the same record as its source.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTGraphControl.h"
#include "controls/VTKeyboardControl.h"
#include "controls/VTMultiBitmapControl.h"
#include "controls/VTRangeControl.h"
#include "controls/VTTabControl.h"
#include "controls/VTTransparentBitmapControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

// Answers every request for a picture with null, so the file names set below, such as "f.png",
// need no files behind them.
struct NoPictures : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    KLFileBitmap* LoadBitmap(const char*) override { return nullptr; }
};

class CopiedControlTest : public tvtest::ControlFixture {
protected:
    NoPictures quiet{&file, &basics};
};

TEST_F(CopiedControlTest, ACopySavesTheRecordOfItsSource)
{
    // The tag picks the factory and the function sets fields through a static_cast to that
    // factory's type. The two must agree, because nothing checks the cast at run time.
    struct Case {
        const char* tag;
        std::function<void(VTControl&)> set;
    };
    // A value here is useful only if it differs from what a new control already holds; with an
    // equal value the records would match even if Copy skipped the field. Array entries past the
    // first, such as m_links[4], show that more than the start of an array is carried.
    const Case cases[] = {
        {"RANG",
         [](VTControl& c) {
             auto& r = static_cast<VTRangeControl&>(c);
             r.m_editStyle = 1;
             r.m_fgStyle = 2;
             std::strcpy(r.m_fgName, "f.png");
             std::strcpy(r.m_rightName, "r.png");
             r.m_grid = 6;
             r.m_direction = 1;
             r.m_pHigh->m_max = 64;
         }},
        {"KYBD",
         [](VTControl& c) {
             auto& k = static_cast<VTKeyboardControl&>(c);
             std::strcpy(k.m_names[8], "b.png");
             k.m_extraNotes = 3;
             k.m_velocityVar = 99;
         }},
        {"GRPH",
         [](VTControl& c) {
             auto& g = static_cast<VTGraphControl&>(c);
             g.m_points = 3;
             g.m_freedom[1] = 3;
             g.m_links[4] = 12;
             g.m_blocks[5]->m_max = 50;
             g.m_noGrid = 1;
         }},
        {"TAB ",
         [](VTControl& c) {
             auto& t = static_cast<VTTabControl&>(c);
             std::strcpy(t.m_titles[2], "Three");
             t.m_makeTransparent = 1;
             t.m_iniList = 4;
             t.m_pCommon->m_max = 5;
         }},
        {"MBMP",
         [](VTControl& c) {
             auto& m = static_cast<VTMultiBitmapControl&>(c);
             m.m_offset = 9;
             m.m_tableMap = 2;
             m.m_pCommon->m_min = 3;
         }},
        {"TBMP",
         [](VTControl& c) {
             auto& t = static_cast<VTTransparentBitmapControl&>(c);
             std::strcpy(t.m_fileName, "none.png");
             t.m_source = 1;
             t.m_vvar = 77;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The transparent bitmap is reached through its own getter, the other types by a lookup of
        // their tag. Tags are four characters long, which is why "TAB " ends in a space.
        ControlInfo* info = std::memcmp(c.tag, "TBMP", 4) == 0
                                ? GetInfo_TransparentBitmap()
                                : FindControlInfo(reinterpret_cast<const unsigned char*>(c.tag));
        std::unique_ptr<VTControl> source(info->m_factory(quiet));
        std::unique_ptr<VTControl> copy(info->m_factory(quiet));
        // The name stands for the fields of the base class, which every type has to copy along
        // with its own.
        std::strcpy(source->m_name, "Source");
        c.set(*source);
        copy->Copy(*source, false, false);
        // Comparing whole records covers each field the type saves without listing them here. A
        // field that is not in the record is not checked by this.
        EXPECT_EQ(tvtest::SavedRecord(*copy), tvtest::SavedRecord(*source));
    }
}

}  // namespace
