// The Grid control: its record, the cell layout and clicks, enabled cells, labels from the
// control or an INI list, the wheel test and painting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTGridControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Supplies labels for entries 0 to 19 of whichever list is asked for and an empty string from 20
// on, so a range ending at 19 is fully labelled and one ending at 20 has a single blank.
struct IniCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    void ReadFromEditorIni(int list, int entry, char* buffer) override
    {
        if (entry < 20)
            std::snprintf(buffer, 256, "L%d-%d", list, entry);
        else
            buffer[0] = 0;
    }
};

class GridControlTest : public tvtest::ControlFixture {
protected:
    GridControlTest() : grids(&file, &basics) {}
    // Builds the grid through the factory registered for the tag "GRID", so the cast holds only
    // while that factory makes a VTGridControl. The labels T0 to T15 matter to the click and wheel
    // tests: a cell with an empty label ignores clicks and makes the grid refuse the wheel.
    std::unique_ptr<VTGridControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("GRID"));
        auto grid = std::unique_ptr<VTGridControl>(static_cast<VTGridControl*>(info->m_factory(grids)));
        for (int i = 0; i < 16; ++i)
            std::snprintf(grid->m_tabs[i], 256, "T%d", i);
        return grid;
    }
    IniCallback grids;
};

TEST_F(GridControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    // The divisors differ so that fields vary independently: seeds 0 to 8 alone give all nine
    // pairs of display and select style. A field that is saved but not loaded, or loaded into its
    // neighbour, then shows up for some seed.
    for (int seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(seed);
        auto grid = Make();
        grid->m_direction = static_cast<BYTE>(seed & 1);
        grid->m_displayStyle = static_cast<BYTE>(seed % 3);
        grid->m_selectStyle = static_cast<BYTE>((seed / 3) % 3);
        grid->m_alignStyle = static_cast<BYTE>(seed % 3);
        grid->m_transparent = static_cast<BYTE>(seed >> 1 & 1);
        grid->m_fontSelect = static_cast<BYTE>(seed % 8);
        grid->m_hideText = static_cast<BYTE>(seed >> 2 & 1);
        grid->m_dragEditing = static_cast<BYTE>(seed >> 3 & 1);
        // Gives the three colour bytes different values without a carry between them; seed 23
        // yields 0x452E17, that is 69, 46 and 23.
        grid->m_transparentColor = 0x30201u * static_cast<unsigned>(seed);
        std::snprintf(grid->m_displayName, 256, "grid%d.png", seed);
        std::snprintf(grid->m_highlightName, 256, "hi%d.png", seed);
        // Lengths run from 0 to 207 characters, below the 256 limit, so nothing is cut. Seed 0
        // also replaces the label T0 by an empty one, which must overwrite the default on loading.
        std::snprintf(grid->m_tabs[seed % 16], 256, "%s", std::string(static_cast<size_t>(seed * 9), 'g').c_str());
        grid->m_rounding = static_cast<BYTE>(seed & 1);
        grid->m_bitmapFont = static_cast<BYTE>(seed % 3);
        grid->m_bitmapNumber = static_cast<BYTE>(seed * 5);
        grid->m_columns = static_cast<BYTE>(seed % 127 + 1);
        grid->m_rows = static_cast<BYTE>(127 - seed);
        // From seed 1 on the value needs both bytes of the WORD: 300 is 0x012C.
        grid->m_iniList = static_cast<WORD>(seed * 300);
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*grid);
        auto loaded = Make();
        // Load takes a pointer to writable bytes, so it gets a copy and the original stays fit for
        // the comparison.
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
    }
}

TEST_F(GridControlTest, OlderRecordsEndAfterRoundingAndAnotherTagReadsNothing)
{
    auto grid = Make();
    grid->m_rounding = 1;
    grid->m_hideText = 1;
    grid->m_iniList = 7;
    grid->m_dragEditing = 1;
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*grid);
    // The hide-text flag, the INI list and the drag-editing flag lie in the last six bytes, while
    // the rounding lies before them. All four are set in the source, so a zero after loading means
    // the field was not read.
    bytes.resize(bytes.size() - 6);
    // The stored length has to agree with the shortened bytes; otherwise this would be a truncated
    // record, which the loop at the end covers, and not a complete older one.
    tvtest::SetRecordLength(bytes);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded->m_rounding, 1);
    EXPECT_EQ(loaded->m_hideText, 0);
    EXPECT_EQ(loaded->m_iniList, 0);
    EXPECT_EQ(loaded->m_dragEditing, 0);
    std::vector<unsigned char> other = tvtest::SavedRecord(*grid);
    // A lower-case letter in the tag cannot match "GRID". Rounding is 1 in the record and 0 in a
    // new grid, so it tells whether anything was read.
    other[1] = 'r';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_rounding, 0);
    std::vector<unsigned char> full = tvtest::SavedRecord(*grid);
    // The offset skips 8 leading bytes, the fixed control chunk and the common block, whose size
    // has to be asked for, and then six more bytes of the grid's own fields.
    full[8 + kControlChunkFixedSize + grid->m_pCommon->SaveSize() + 6] = 0;  // no columns
    // Tries each prefix from no bytes to the whole record, with the length field left as it was.
    // The click afterwards makes the grid look up a cell with whatever was loaded, including zero
    // columns, where a plain division would crash. Reaching the end is the only check.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        auto any = Make();
        any->Load(part.data(), static_cast<unsigned>(part.size()));
        CPoint at(10, 10);
        any->LButtonDown(0, at);
    }
}

TEST_F(GridControlTest, ClicksPickTheCellUnderThePointerInEitherDirection)
{
    auto grid = Make();
    // Four columns by two rows over 80 by 40 pixels give cells 20 pixels square, numbered 0 to 7.
    grid->m_width = 4 * 20;
    grid->m_height = 2 * 20;
    grid->m_columns = 4;
    grid->m_rows = 2;
    grid->m_pCommon->m_max = 7;
    struct Case {
        int direction, x, y, value;
    };
    // The point (45, 25) is in column 2, row 1. Direction 1 counts along the rows, 1 * 4 + 2 = 6;
    // direction 0 counts down the columns, 2 * 2 + 1 = 5. The point (79, 39) is the last pixel
    // inside the grid.
    for (const Case& c : {Case{1, 2 * 20 + 5, 20 + 5, 6}, Case{0, 2 * 20 + 5, 20 + 5, 5},
                          Case{0, 0, 0, 0}, Case{1, 79, 39, 7}}) {
        grid->m_direction = static_cast<BYTE>(c.direction);
        // A value no cell can give, so that a click which sets nothing fails even where 0 is
        // expected.
        grids.values[grid->m_pCommon] = -1;
        CPoint at(c.x, c.y);
        grid->LButtonDown(0, at);
        EXPECT_EQ(grids.values[grid->m_pCommon], c.value) << c.direction << " " << c.x << "," << c.y;
    }
    // Beyond the last value's cell: the last value.
    grid->m_pCommon->m_max = 4;
    CPoint far(79, 39);
    grid->LButtonDown(0, far);
    EXPECT_EQ(grids.values[grid->m_pCommon], 4);

    grid->m_pCommon->m_max = 7;
    grid->m_direction = 1;
    // The list of enabled cells grows only as far as the index needs, and the entries filled in
    // before it count as enabled. Index 201 is refused and leaves the size at 4.
    grid->EnableTab(3, 0);
    EXPECT_EQ(grid->m_enable, (std::vector<BYTE>{1, 1, 1, 0}));
    grid->EnableTab(201, 0);
    EXPECT_EQ(grid->m_enable.size(), 4u);
    grids.values[grid->m_pCommon] = 1;
    CPoint three(3 * 20 + 5, 5);
    grid->LButtonDown(0, three);
    EXPECT_EQ(grids.values[grid->m_pCommon], 1) << "a disabled cell ignores clicks";
    grid->m_tabs[2][0] = 0;
    CPoint two(2 * 20 + 5, 5);
    grid->LButtonDown(0, two);
    EXPECT_EQ(grids.values[grid->m_pCommon], 1) << "a cell without a label too";
    grid->MouseMove(1, two);
    CPoint one(20 + 5, 5);
    grid->MouseMove(1, one);
    EXPECT_EQ(grids.values[grid->m_pCommon], 1) << "no drag editing";
    grid->m_dragEditing = 1;
    grid->MouseMove(1, one);
    CPoint zero(5, 5);
    EXPECT_EQ(grids.values[grid->m_pCommon], 1);
    grid->MouseMove(1, zero);
    EXPECT_EQ(grids.values[grid->m_pCommon], 0);

    // Max Value below Min Value: cells run from the lower bound up, as painted.
    grid->m_pCommon->m_min = 7;
    grid->m_pCommon->m_max = 0;
    // Column 2, row 1 is cell 6 counted from the lower bound 0, whichever field holds that bound.
    // The enable list has just four entries, so a cell beyond its end counts as enabled.
    CPoint six(2 * 20 + 5, 20 + 5);
    grid->LButtonDown(0, six);
    EXPECT_EQ(grids.values[grid->m_pCommon], 6);
}

TEST_F(GridControlTest, LabelsAndTheWheelFollowTheTextsOrTheIniList)
{
    auto grid = Make();
    grid->m_pCommon->m_max = 15;
    EXPECT_TRUE(grid->CanMouseWheel());
    grid->m_tabs[9][0] = 0;
    EXPECT_FALSE(grid->CanMouseWheel()) << "an empty label refuses the wheel";
    grid->m_pCommon->m_max = 19;
    // Label 9 is still empty here, so the wheel is accepted only because the list replaces the
    // control's own texts.
    grid->m_iniList = 4;
    EXPECT_TRUE(grid->CanMouseWheel()) << "the INI list labels every value, beyond 16";
    char text[64];
    grid->GetStringForValue(text, sizeof text, 18);
    EXPECT_STREQ(text, "L4-18");
    grid->m_pCommon->m_max = 20;
    EXPECT_FALSE(grid->CanMouseWheel());
}

TEST_F(GridControlTest, CellsPaintTheirLabelsAndTheSelectedCellInPenD)
{
    auto grid = Make();
    grid->m_width = 160;
    grid->m_height = 60;
    grid->m_columns = 4;
    grid->m_rows = 2;
    grid->m_direction = 1;
    grid->m_displayStyle = 1;
    grid->m_pCommon->m_max = 7;
    // The pens hold palette numbers, A to D in index order. The expected colours are COLORREF
    // values with blue in the highest byte, so 0x60E0FF is red 255, green 224, blue 96.
    grid->m_pCommon->m_pens[0] = 14;
    grid->m_pCommon->m_pens[1] = 15;
    grid->m_pCommon->m_pens[2] = 0;
    grid->m_pCommon->m_pens[3] = 13;
    // With cells of 40 by 30 pixels, cell 5 covers x 40 to 79 and y 30 to 59, the area searched
    // for grey below. The selected cell 6 starts at (80, 30) and is sampled two pixels inside that
    // corner.
    grid->EnableTab(5, 0);
    grids.values[grid->m_pCommon] = 6;
    tvtest::PanelPicture one(160, 60, Rgb(0x70, 0x70, 0x70));
    grid->Paint(one.dc);
    EXPECT_EQ(one.At(2 * 40 + 2, 30 + 2), COLORREF(0x60E0FF)) << "the selected cell in pen D";
    EXPECT_EQ(one.At(2, 2), COLORREF(0x202020)) << "the others in pen B";
    EXPECT_GT(one.Near(Rgb(255, 255, 255), 0, 0, 40, 30), 5) << "a label in pen A";
    EXPECT_GT(one.Near(Rgb(0x80, 0x80, 0x80), 40, 30, 80, 60), 5) << "a disabled label in grey";
    one.Save("grid-control.png");
}

}  // namespace
