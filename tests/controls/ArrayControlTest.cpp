// The Array control: its record, elements reached through the element variable, shapes,
// drawing strokes, the off-grid scale and painting.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTArrayControl.h"
#include "controls/VTCommon.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Values per element: the V-variable 5 picks the element.
struct ElementCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    // Make sets m_elementVariable to 5, so the control picks an element by writing variable 5
    // here, and the data calls below then act on that index. Writes to other variables are
    // ignored, so a wrong variable number would leave index where it was.
    void SetVVar(int n, int value) override
    {
        if (n == 5)
            index = value;
    }
    // Indexing the map inserts a 0 for an element not seen before. Reading therefore never fails,
    // but it can make the map non-empty without any write, which the drag test has to allow for.
    int GetData(VTCommon*) override { return elements[index]; }
    void SetData(VTCommon*, int value, bool) override { elements[index] = value; }
    void SetDataOnly(VTCommon*, int value, bool) override { elements[index] = value; }
    // Reads elements 0 to n - 1 through the same inserting lookup, so untouched elements come back
    // as 0 and the result has n values.
    std::vector<int> Elements(int n)
    {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(elements[i]);
        return out;
    }
    std::map<int, int> elements;
    int index = 0;
};

// The callback is built on the file and basics of the base fixture. As a member of the derived
// class it is constructed after them and destroyed before them.
class ArrayControlTest : public tvtest::ControlFixture {
protected:
    ArrayControlTest() : cells(&file, &basics) {}
    // Creates the control through the factory registered for its four-letter tag. The cast is
    // unchecked, so the tag must belong to the array control. The caller owns the result, and the
    // element values live in cells, not in the control.
    std::unique_ptr<VTArrayControl> Make(int count, int min, int max)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("ARRY"));
        auto array = std::unique_ptr<VTArrayControl>(
            static_cast<VTArrayControl*>(info->m_factory(cells)));
        array->m_elementVariable = 5;
        array->m_elementCount = static_cast<DWORD>(count);
        array->m_pCommon->m_min = min;
        array->m_pCommon->m_max = max;
        return array;
    }
    ElementCallback cells;
};

TEST_F(ArrayControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    // The fields mix remainders and single bits of the seed, so over 28 seeds they take many
    // combinations. The largest seed, 27, still fits each BYTE field: the element width becomes 27
    // * 3 + 1 = 82.
    for (int seed = 0; seed < 28; ++seed) {
        SCOPED_TRACE(seed);
        auto array = Make(seed * 100 + 1, 0, 127);
        array->m_pixelsPerElement = static_cast<BYTE>(seed + 1);
        array->m_backgroundType = static_cast<BYTE>(seed % 3);
        array->m_displayStyle = static_cast<BYTE>(seed % kArrayStyleCount);
        array->m_transparent = static_cast<BYTE>(seed >> 1 & 1);
        array->m_rounding = static_cast<BYTE>(seed >> 2 & 1);
        array->m_usePopup = static_cast<BYTE>(seed >> 3 & 1);
        array->m_elementWidth = static_cast<BYTE>(seed * 3 + 1);
        // The three colour bytes grow at different rates, so swapped bytes would show. Seed 27
        // gives 0x1B3651.
        array->m_transparentColor = 0x10203u * static_cast<unsigned>(seed);
        // Runs from 64 down to -206, so negative centres are covered too.
        array->m_centerValue = 64 - seed * 10;
        std::snprintf(array->m_backgroundName, 256, "back%d.png", seed);
        std::snprintf(array->m_elementName, 256, "el%d.png", seed);
        std::snprintf(array->m_editedName, 256, "%s", seed % 2 ? "ed.png" : "");
        array->m_offGridMin = static_cast<BYTE>(seed & 1);
        array->m_offGridMax = static_cast<BYTE>(seed >> 1 & 1);
        std::snprintf(array->m_outOfRange, 256, "%s", seed % 3 ? "?" : "");
        array->m_selectedPosId = static_cast<WORD>(seed * 7);
        array->m_offsetCorrection = -seed;
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*array);
        auto loaded = Make(1, 0, 127);
        // Load gets a copy, so nothing it does to its buffer can change the bytes that the second
        // save is compared with.
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
    }
}

TEST_F(ArrayControlTest, ARecordEndingAfterTheSelectedPosIdKeepsTheLaterDefaults)
{
    auto array = Make(16, 0, 127);
    array->m_selectedPosId = 44;
    array->m_offsetCorrection = 3;
    array->m_offGridMin = 1;
    std::strcpy(array->m_outOfRange, "out");
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*array);
    // Cuts the ten bytes behind the selected position id: four for the offset correction, one for
    // each of the two off-grid flags, and the three letters of "out" with one byte more. A longer
    // text above would need a larger cut here.
    bytes.resize(bytes.size() - (4 + 2 + 4));
    // The length in the header must match the shortened data, so that the record reads as a
    // complete but shorter one.
    tvtest::SetRecordLength(bytes);
    auto loaded = Make(1, 0, 127);
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded->m_elementCount, 16u);
    EXPECT_EQ(loaded->m_selectedPosId, 44);
    EXPECT_EQ(loaded->m_offsetCorrection, 0);
    EXPECT_EQ(loaded->m_offGridMin, 0);
    EXPECT_STREQ(loaded->m_outOfRange, "");
    std::vector<unsigned char> other = tvtest::SavedRecord(*array);
    // The third letter of the tag changes, so the record no longer belongs to this control. Load
    // must then leave the object alone: the id stays 0 although the record holds 44.
    other[2] = 'x';
    auto untouched = Make(1, 0, 127);
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_selectedPosId, 0);
    std::vector<unsigned char> full = tvtest::SavedRecord(*array);
    // Tries each prefix from no bytes at all up to the whole record. The header keeps the full
    // length, so it claims more than the buffer holds, and Load must stop at the size it is given.
    // Nothing is compared; the loads only have to return.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        Make(1, 0, 1)->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(ArrayControlTest, ShapesWriteRampsAndTheirMirroredForms)
{
    // The before values are put into the elements ahead of the shape; an empty list leaves them
    // unset, which reads as 0.
    struct Case {
        const char* name;
        int shape, count, min, max;
        std::vector<int> before, after;
    };
    // Steps are truncated: over five elements 127 * 1 / 4 gives 31 and 127 * 3 / 4 gives 95. The
    // falling ramp is the rising one read backwards, hence 95 in second place and not 127 - 31 =
    // 96. With six elements each half is a ramp of three, so the peak appears twice; with five the
    // middle element is the single peak.
    const Case cases[] = {
        {"ramp up", 0, 5, 0, 127, {}, {0, 31, 63, 95, 127}},
        {"ramp down", 1, 5, 0, 127, {}, {127, 95, 63, 31, 0}},
        {"up/down, even", 2, 6, 0, 100, {}, {0, 50, 100, 100, 50, 0}},
        {"down/up, even", 3, 6, 0, 100, {}, {100, 50, 0, 0, 50, 100}},
        {"up/down, odd: the middle is the peak", 2, 5, 0, 100, {}, {0, 50, 100, 50, 0}},
        {"up/down over three", 2, 3, 0, 100, {}, {0, 100, 0}},
        {"down/up, odd", 3, 5, 0, 100, {}, {100, 50, 0, 50, 100}},
        {"up/down over two: no room for a peak", 2, 2, 0, 100, {}, {0, 0}},
        {"down/up over two", 3, 2, 0, 100, {}, {100, 100}},
        {"first to last", 6, 3, 0, 127, {10, 0, 20}, {10, 15, 20}},
        {"min", 4, 3, 5, 9, {}, {5, 5, 5}},
        {"max", 5, 3, 5, 9, {}, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one callback. Without the clear, a shape that reads existing elements,
        // such as first to last, would start from the previous case's values.
        cells.elements.clear();
        for (size_t i = 0; i < c.before.size(); ++i)
            cells.elements[static_cast<int>(i)] = c.before[i];
        auto array = Make(c.count, c.min, c.max);
        array->InitShape(c.shape);
        EXPECT_EQ(cells.Elements(c.count), c.after);
    }
}

TEST_F(ArrayControlTest, ADragWritesEveryElementOnTheWayAndTheFirstClickOnlySelects)
{
    auto array = Make(16, 0, 127);
    array->m_width = 16 * 4;
    array->m_height = 128;
    array->m_pixelsPerElement = 4;
    array->m_elementWidth = 3;
    // At four pixels per element x is 9, and 9 / 4 picks element 2. The extra pixel keeps the
    // point inside the three drawn pixels and out of the gap.
    CPoint first(2 * 4 + 1, 10);
    array->LButtonDown(0, first);
    array->LButtonUp(0, first);
    // An untouched map and a map of zeros both count as no edit, because merely reading an element
    // inserts a 0.
    EXPECT_TRUE(cells.elements.empty() || cells.Elements(16) == std::vector<int>(16, 0))
        << "the first click selects";
    // Once the callback names this control as the current one, the same press edits instead of
    // selecting.
    cells.current = array.get();
    array->LButtonDown(0, first);
    // x = 37 falls in element 9. One move jumps over elements 3 to 8, so the control has to fill
    // them itself, and element 2 is overwritten with the new height as well.
    CPoint end(9 * 4 + 1, 64);
    array->MouseMove(0, end);
    array->LButtonUp(0, end);
    const std::vector<int> values = cells.Elements(16);
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ(values[static_cast<size_t>(i)], 64) << "element " << i;
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[10], 0);

    // Toggle style: a press flips the element between low and high.
    array->m_displayStyle = 9;
    // After the clear element 3 reads as 0, the low value, so the press must take it to the
    // maximum of 127.
    cells.elements.clear();
    CPoint three(3 * 4 + 1, 5);
    array->LButtonDown(0, three);
    EXPECT_EQ(cells.elements[3], 127);
    array->LButtonUp(0, three);
    // Windows reports the second press of a fast pair as a double click and not as another
    // button-down, so this handler has to toggle too.
    array->LButtonDblClk(0, three);
    EXPECT_EQ(cells.elements[3], 0) << "a double click flips it back";
}

TEST_F(ArrayControlTest, OffGridScalesOfOneOrTwoValuesStayDefined)
{
    // Minimum and maximum are both 0, so the control has a single value, the smallest scale that
    // Paint can meet at the end of this test.
    auto array = Make(4, 0, 0);
    array->m_height = 100;
    for (int range : {1, 2, 3, 128})
        for (int flags = 0; flags < 4; ++flags) {
            // Bit 0 of flags drives the minimum and bit 1 the maximum, so 0 to 3 covers the four
            // combinations.
            array->m_offGridMin = static_cast<BYTE>(flags & 1);
            array->m_offGridMax = static_cast<BYTE>(flags >> 1);
            const int h = array->GetHeight(0, range);
            const int base = array->GetBase(0, range);
            EXPECT_GE(h, 100);
            EXPECT_GE(base, 100);
            if (range <= 2 && flags == 3) {
                EXPECT_EQ(h, 100) << "two values leave no room for both";
            }
        }
    array->m_offGridMin = 1;
    array->m_offGridMax = 0;
    // With one of three values moved off the area, the other two share its 100 pixels at 50 each,
    // so the whole scale is 150.
    EXPECT_EQ(array->GetHeight(0, 3), 150);
    EXPECT_EQ(array->GetBase(0, 3), 150) << "the lowest value one step below the area";
    tvtest::PanelPicture one(80, 100, Rgb(0, 0, 0));
    array->m_displayStyle = 1;
    array->Paint(one.dc);  // a single value with a flag set draws without a division by zero
}

TEST_F(ArrayControlTest, BarsRiseFromTheCentreInTheirPens)
{
    auto array = Make(8, 0, 127);
    array->m_width = 8 * 10;
    // 128 pixels for 128 values make one pixel per value, which lets the checks below turn a value
    // straight into a row.
    array->m_height = 128;
    array->m_pixelsPerElement = 10;
    array->m_elementWidth = 8;
    array->m_displayStyle = 1;
    array->m_backgroundType = 1;
    array->m_pCommon->m_pens[0] = 6;
    array->m_pCommon->m_pens[1] = 15;
    array->m_pCommon->m_pens[2] = 7;
    for (int i = 0; i < 8; ++i)
        cells.elements[i] = i * 16;
    tvtest::PanelPicture panel(2 * 84, 132, Rgb(0x70, 0x70, 0x70));
    tvtest::PanelPicture bars(80, 128, Rgb(0x70, 0x70, 0x70));
    array->Paint(bars.dc);
    // Backup 0: every element but the first is edited, in pen C.
    EXPECT_EQ(bars.At(74, 127 - 112 + 2), COLORREF(0x00A000)) << "element 7 reaches 112";
    EXPECT_EQ(bars.At(74, 127 - 112 - 3), COLORREF(0x202020)) << "pen B above it";
    EXPECT_EQ(bars.At(78, 120), COLORREF(0x202020)) << "the gap between elements";
    panel.Place(bars, 2, 2);
    array->m_displayStyle = 5;
    tvtest::PanelPicture wave(80, 128, Rgb(0x70, 0x70, 0x70));
    array->Paint(wave.dc);
    // A pixel count is used because the line's exact path is not part of the contract.
    EXPECT_GT(wave.Count(COLORREF(0x00A000), 0, 0, 80, 128), 40) << "the waveform";
    panel.Place(wave, 86, 2);
    panel.Save("array-control.png");
}

}  // namespace
