// The multi-bitmap control's "MBMP" record, the picture a value shows and where, and when a
// click may select it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTMultiBitmapControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::PanelPicture;
using tvtest::Rgb;
using tvtest::SavedRecord;

using TestBitmap = tvtest::PictureBitmap;

// Answers a multi-bitmap control's requests for pictures from a small numbered list, and notes
// each number asked for. The tests set a control's range, offset and value, paint it into an
// in-memory panel, then check the numbers asked for and single pixels. The callback also holds the
// values, keyed by the control's m_pCommon, and the authoring flag that decides whether a click
// may select.
struct ListCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    KLFileBitmap* GetBitmap(int n) override
    {
        // The number is noted before the lookup, so a request for a picture that is not in the
        // list still counts.
        asked.push_back(n);
        auto it = list.find(n);
        return it == list.end() ? nullptr : it->second;
    }
    bool GetWJMode() override { return authoring; }
    // The list does not own its bitmaps, so each one must outlive the painting that uses it.
    std::map<int, KLFileBitmap*> list;
    std::vector<int> asked;
    bool authoring = false;
};

class MultiBitmapControlTest : public tvtest::ControlFixture {
protected:
    std::unique_ptr<VTMultiBitmapControl> Make()
    {
        // The tag picks the factory, and the unchecked cast below relies on it naming this control
        // type.
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("MBMP"));
        return std::unique_ptr<VTMultiBitmapControl>(
            static_cast<VTMultiBitmapControl*>(info->m_factory(bitmaps)));
    }
    ListCallback bitmaps{&file, &basics};
};

TEST_F(MultiBitmapControlTest, RecordsRoundTripWithTheColourInMemoryOrder)
{
    auto full = Make();
    full->m_offset = -7;
    full->m_transparentColor = 0xC0C0C0;
    full->m_position = 4;
    full->m_showSelected = 1;
    full->m_tableMap = 3;
    const std::vector<unsigned char> bytes = SavedRecord(*full);
    ASSERT_EQ(bytes.size(), full->VTControl::SaveSize() + full->m_pCommon->SaveSize() + 20);
    // The colour sits in the four bytes that end four before the record's end. With 0x00C0C0C0 the
    // position of the zero byte shows the order: last means the low byte was written first.
    const std::vector<unsigned char> colour(bytes.end() - 8, bytes.end() - 4);
    EXPECT_EQ(colour, (std::vector<unsigned char>{0xC0, 0xC0, 0xC0, 0x00}));
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(loaded->m_offset, -7);
    EXPECT_EQ(loaded->m_transparentColor, 0xC0C0C0u);
    EXPECT_EQ(SavedRecord(*loaded), bytes);

    // The table map is the record's final byte, so dropping one byte removes just that field and
    // show-selected must still load.
    std::vector<unsigned char> old(bytes.begin(), bytes.end() - 1);
    tvtest::SetRecordLength(old);
    auto older = Make();
    older->Load(old.data(), static_cast<unsigned>(old.size()));
    EXPECT_EQ(older->m_showSelected, 1);
    EXPECT_EQ(older->m_tableMap, 0) << "older records have no table map";

    std::vector<unsigned char> other = bytes;
    // The tag becomes "MBXP", so the saved offset of -7 must not reach the control.
    other[2] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_offset, 0);
    // Loads each prefix, from nothing up to the whole record, without correcting the length in the
    // header. No field is checked; Load just has to return when the data ends early, even inside
    // the header or with an empty buffer.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(MultiBitmapControlTest, TheValuePlusTheOffsetChoosesThePicture)
{
    auto mbmp = Make();
    struct Case {
        int min, max, offset, value, picture;
    };
    // The picture number is value - min + offset: 2 - 0 + 10 = 12, 5 - 5 + 0 = 0 and 1 - 0 - 5 =
    // -4. GetData leaves the minimum in, so the second case gives 5 there but picture 0.
    for (const Case& c : {Case{0, 3, 10, 2, 12}, Case{5, 8, 0, 5, 0}, Case{0, 3, -5, 1, -4}}) {
        mbmp->m_pCommon->m_min = c.min;
        mbmp->m_pCommon->m_max = c.max;
        mbmp->m_offset = c.offset;
        bitmaps.values[mbmp->m_pCommon] = c.value;
        EXPECT_EQ(mbmp->PictureNumber(), c.picture);
        EXPECT_EQ(mbmp->GetData(), c.value + c.offset) << "other code sees the offset included";
        bitmaps.asked.clear();
        PanelPicture panel(20, 20, 0);
        // The list is still empty, so GetBitmap returns null here and Paint has to cope with that.
        mbmp->Paint(panel.dc);
        EXPECT_EQ(bitmaps.asked, c.picture < 0 ? std::vector<int>{} : std::vector<int>{c.picture})
            << "a negative number asks for nothing";
    }

    // "Lower Left": a 10 x 10 picture in a 50 x 40 control with a 2-pixel frame.
    PanelPicture red(10, 10, Rgb(200, 0, 0));
    TestBitmap picture(red);
    bitmaps.list[3] = &picture;
    mbmp->m_offset = 0;
    mbmp->m_pCommon->m_min = 0;
    // With minimum and offset both 0, the value 3 asks for picture 3, the one just listed.
    bitmaps.values[mbmp->m_pCommon] = 3;
    mbmp->m_position = 4;
    mbmp->m_frameStyle = 1;
    mbmp->m_width = 50;
    mbmp->m_height = 40;
    // Over a panel's grey, which the control leaves showing around its picture.
    constexpr COLORREF kPanel = Rgb(112, 112, 112);
    PanelPicture panel(50, 40, kPanel);
    mbmp->PaintControl(panel.dc, panel.dc, 50, 40);
    panel.Save("multi-bitmap-control.png");
    // Inside the 2-pixel frame the picture spans x 2 to 11 and y 28 to 37, since 40 - 2 - 10 = 28.
    // Two opposite corners are tested, then the pixels just left of and just above the first.
    EXPECT_EQ(panel.At(2, 28), Rgb(200, 0, 0));
    EXPECT_EQ(panel.At(11, 37), Rgb(200, 0, 0));
    EXPECT_EQ(panel.At(1, 28), kPanel);
    EXPECT_EQ(panel.At(2, 27), kPanel);
}

TEST_F(MultiBitmapControlTest, OnlyAuthoringOrShowSelectedLetsAClickSelect)
{
    auto mbmp = Make();
    CPoint at(1, 1);
    struct Case {
        bool authoring;
        int showSelected;
        int selected;
    };
    for (const Case& c : {Case{false, 0, 0}, Case{false, 1, 1}, Case{true, 0, 1}}) {
        bitmaps.authoring = c.authoring;
        mbmp->m_showSelected = static_cast<BYTE>(c.showSelected);
        // The control is reused, so the selection of the previous case has to be cleared. Naming
        // VTControl calls the base version directly, whatever the derived class does.
        mbmp->VTControl::SetSelected(0);
        mbmp->LButtonDown(0, at);
        EXPECT_EQ(mbmp->GetSelected(), c.selected) << c.authoring << c.showSelected;
    }
    // A known value is stored first, so that a change made by the release would show.
    bitmaps.values[mbmp->m_pCommon] = 5;
    mbmp->LButtonUp(0, at);
    EXPECT_TRUE(bitmaps.transmits.empty()) << "a click never changes or sends the value";
    EXPECT_EQ(bitmaps.values[mbmp->m_pCommon], 5);
}

}  // namespace
