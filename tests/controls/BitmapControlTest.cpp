// The Bitmap control: its record (with and without Frame Size), skin groups, colours and the
// drawing of its shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTBitmapControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// The flag can be switched while a test runs, so one callback serves colour and black-and-white
// painting.
struct MonoCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    bool GetBlackAndWhite() override { return mono; }
    bool mono = false;
};

class BitmapControlTest : public tvtest::ControlFixture {
protected:
    BitmapControlTest() : shapes(&file, &basics) {}
    // Each call returns a new control in its factory state, owned by the caller and bound to the
    // shared callback.
    std::unique_ptr<VTBitmapControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("BMAP"));
        return std::unique_ptr<VTBitmapControl>(static_cast<VTBitmapControl*>(info->m_factory(shapes)));
    }
    MonoCallback shapes;
};

TEST_F(BitmapControlTest, RecordsSurviveSaveAndLoadAndOlderOnesLackTheFrameSize)
{
    // The multipliers keep the BYTE fields in range, with 25 * 9 = 225 as the largest value. The
    // two roundings differ for each seed but 0, so a swap of the pair would show.
    for (int seed = 0; seed < 26; ++seed) {
        SCOPED_TRACE(seed);
        auto shape = Make();
        EXPECT_EQ(shape->m_style, 1) << "a background control";
        shape->m_bitmapType = static_cast<BYTE>(seed % kBitmapTypeCount);
        std::snprintf(shape->m_bitmapFile, 256, "picture%d.png", seed);
        shape->m_foreColor = static_cast<BYTE>(seed % 16);
        shape->m_backColor = static_cast<BYTE>((seed + 3) % 16);
        shape->m_borderThickness = static_cast<BYTE>(seed);
        shape->m_borderColor = static_cast<BYTE>(seed % 7);
        shape->m_fillPattern = static_cast<BYTE>(seed % 8);
        shape->m_value = static_cast<BYTE>(seed * 9);
        shape->m_makeTransparent = static_cast<BYTE>(seed & 1);
        shape->m_transparentColor = 0x10305u * static_cast<unsigned>(seed);
        shape->m_tiled = static_cast<BYTE>(seed >> 1 & 1);
        shape->m_xRounding = static_cast<BYTE>(seed);
        shape->m_yRounding = static_cast<BYTE>(seed * 2);
        // Never 0, so the 0 expected from the older record below cannot be mistaken for a value
        // that was read.
        shape->m_frameSize = static_cast<BYTE>(seed + 1);
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*shape);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);

        std::vector<unsigned char> older = bytes;
        // The frame size is the last byte of the record. Removing it and correcting the length
        // gives the older form, which must load 0 for it and still read the rounding just before
        // it.
        older.pop_back();
        tvtest::SetRecordLength(older);
        auto old = Make();
        old->Load(older.data(), static_cast<unsigned>(older.size()));
        EXPECT_EQ(old->m_frameSize, 0);
        EXPECT_EQ(old->m_yRounding, shape->m_yRounding);
    }
    auto shape = Make();
    std::vector<unsigned char> other = tvtest::SavedRecord(*shape);
    // Tags are compared with their case, so a small b makes this a foreign record.
    other[0] = 'b';
    // Set after the save, so the record does not hold this 9. A Load that ignored the tag would
    // put the saved value back.
    shape->m_value = 9;
    shape->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(shape->m_value, 9);
    std::vector<unsigned char> full = tvtest::SavedRecord(*shape);
    // Each prefix goes into a new control, from an empty buffer to the full record. The header
    // still claims the full length, so only the size argument tells Load where the data ends.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
    auto fresh = Make();
    fresh->PasteProperties();  // nothing copied yet: nothing changes
    EXPECT_EQ(fresh->m_foreColor, 1);
}

TEST_F(BitmapControlTest, RectanglesTakeTheSkinGroupOfTheirShape)
{
    // For shape 1 the proportions decide: wider than high gives 3, higher than wide 4 and square
    // 5. For shape 3 two squares of different size get different groups, 1 at 20 pixels and 2 at
    // 40, while 40 by 20 gives 0.
    EXPECT_EQ(VTBitmapControl::SkinGroup(1, 40, 20), 3);
    EXPECT_EQ(VTBitmapControl::SkinGroup(1, 20, 40), 4);
    EXPECT_EQ(VTBitmapControl::SkinGroup(1, 40, 40), 5);
    EXPECT_EQ(VTBitmapControl::SkinGroup(3, 40, 20), 0);
    EXPECT_EQ(VTBitmapControl::SkinGroup(3, 20, 20), 1);
    EXPECT_EQ(VTBitmapControl::SkinGroup(3, 40, 40), 2);
}

TEST_F(BitmapControlTest, ShapesPaintInTheForeAndBorderColours)
{
    struct Case {
        int type, value, border;
        int x, y;
        COLORREF inside;
    };
    // A COLORREF keeps red in its lowest byte, so 0x0000C0 is a red, and 0xC00000 further down is
    // a blue.
    const COLORREF fore = 0x0000C0;  // stock colour 6
    const COLORREF back = Rgb(0x70, 0x70, 0x70);
    // Each row samples one pixel of a 60 by 30 picture. Several types come in pairs that pin an
    // edge: type 13 is filled at row 14 but not at 15, and type 6 is drawn at x = 0 and empty in
    // the middle. For type 12 a value of 8 turns row 4 black and leaves row 20 in the fore colour.
    const Case cases[] = {
        {7, 0, 0, 30, 15, fore},       {7, 0, 3, 1, 15, back},     {12, 8, 0, 30, 4, 0x000000},
        {12, 8, 0, 30, 20, fore},      {13, 0, 0, 30, 14, fore},   {13, 0, 0, 30, 15, back},
        {17, 0, 0, 5, 15, fore},       {17, 0, 0, 55, 3, back},    {19, 0, 0, 30, 25, fore},
        {6, 0, 0, 0, 15, fore},        {6, 0, 0, 30, 15, back},    {3, 0, 0, 30, 15, fore},
    };
    // Room for four columns and three rows, exactly the twelve cases; a thirteenth needs another
    // row.
    tvtest::PanelPicture panel(4 * 66, 3 * 36, Rgb(0x70, 0x70, 0x70));
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x << "," << c.y);
        auto shape = Make();
        shape->m_bitmapType = static_cast<BYTE>(c.type);
        shape->m_foreColor = 6;
        shape->m_borderThickness = static_cast<BYTE>(c.border);
        shape->m_value = static_cast<BYTE>(c.value);
        shape->m_width = 60;
        shape->m_height = 30;
        tvtest::PanelPicture one(60, 30, back);
        shape->Paint(one.dc);
        EXPECT_EQ(one.At(c.x, c.y), c.inside);
        // Column and row come from the case number: case 5 lands in column 1, row 1, at (69, 39).
        // The picture is for viewing, and the checks are made on the single images.
        panel.Place(one, 3 + (i % 4) * 66, 3 + (i / 4) * 36);
        ++i;
    }
    panel.Save("bitmap-control.png");

    // Black and white: a fore colour above 1 draws in colour 8.
    shapes.mono = true;
    auto mono = Make();
    mono->m_bitmapType = 12;
    // Colour 5 is above 1, so black-and-white mode replaces it with colour 8, whose value is the
    // one expected below.
    mono->m_foreColor = 5;
    mono->m_width = 20;
    mono->m_height = 20;
    tvtest::PanelPicture one(20, 20, back);
    mono->Paint(one.dc);
    EXPECT_EQ(one.At(10, 10), COLORREF(0xC00000));
}

}  // namespace
