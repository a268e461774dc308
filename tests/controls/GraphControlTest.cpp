// The graph control's "GRPH" record (a point count above ten is damage), the points' layout,
// dragging rates and levels, host names, and a graph without points.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTGraphControl.h"
#include "core/VTBasics.h"
#include "templates/ParmEdit.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;
using tvtest::SavedRecord;

class GraphControlTest : public tvtest::ControlFixture {
protected:
    // Makes a graph whose first points can move both ways: freedom 3 frees the rate and the level,
    // 1 the rate alone, 2 the level alone. Without an argument it gives an empty graph, the usual
    // target for a load.
    std::unique_ptr<VTGraphControl> Make(int points = 0)
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("GRPH"));
        auto graph = std::unique_ptr<VTGraphControl>(
            static_cast<VTGraphControl*>(info->m_factory(*callback)));
        graph->m_points = static_cast<BYTE>(points);
        for (int k = 0; k < points; ++k)
            graph->m_freedom[k] = 3;
        return graph;
    }
};

TEST_F(GraphControlTest, RecordsRoundTripAndDamagedOrOlderRecordsLoadSafely)
{
    auto full = Make(3);
    full->m_makeTransparent = 1;
    full->m_bkStyle = 1;
    std::strcpy(full->m_bkName, "env.png");
    std::strcpy(full->m_pointName, "dot.png");
    full->m_links[5] = 0x1234;
    full->m_noGrid = 1;
    full->m_grabStyle = 1;
    full->m_blocks[5]->m_max = 99;
    const std::vector<unsigned char> bytes = SavedRecord(*full);
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(loaded->m_points, 3);
    EXPECT_EQ(loaded->m_blocks[5]->m_max, 99);
    EXPECT_EQ(loaded->m_links[5], 0x1234);
    EXPECT_EQ(SavedRecord(*loaded), bytes);

    // Older records end before "No Fill", the point picture, "No Grid", the links or the grab
    // style.
    struct Cut {
        unsigned drop;
        int grab, noGrid;
        WORD link;
    };
    // Bytes are dropped from the end. 9 take away "No Fill" and the point picture "dot.png", one
    // more takes "No Grid", 40 more the links, and the last one the grab style. What is missing
    // falls back to no link, grid flag 0 and grab style 2.
    for (const Cut& c : {Cut{9, 1, 1, 0x1234}, Cut{10, 1, 0, 0x1234}, Cut{50, 1, 0, 0},
                         Cut{51, 2, 0, 0}}) {
        std::vector<unsigned char> part(bytes.begin(), bytes.end() - c.drop);
        // The length must match the shortened bytes, so that this is a complete record of an older
        // form and not a damaged one.
        tvtest::SetRecordLength(part);
        auto old = Make();
        old->Load(part.data(), static_cast<unsigned>(part.size()));
        EXPECT_EQ(old->m_grabStyle, c.grab) << c.drop;
        EXPECT_EQ(old->m_noGrid, c.noGrid) << c.drop;
        EXPECT_EQ(old->m_links[5], c.link) << c.drop;
        EXPECT_EQ(old->m_pointName[0], 0) << c.drop;
        EXPECT_EQ(old->m_rounding, 1) << c.drop;
    }

    // A wrong tag and a count above ten load nothing.
    for (int damage : {0, 1}) {
        std::vector<unsigned char> bad = bytes;
        // The point count lies behind the record's own 8 bytes of tag and length and the base
        // control's record, so its offset is 8 plus the base SaveSize, which is what 16 + size - 8
        // comes to. 11 is the first count that is refused.
        if (damage == 0)
            bad[0] = 'X';
        else
            bad[16 + full->VTControl::SaveSize() - 8] = 11;
        auto untouched = Make();
        untouched->Load(bad.data(), static_cast<unsigned>(bad.size()));
        EXPECT_EQ(untouched->m_points, 0) << damage;
        EXPECT_EQ(untouched->m_name[0], 0) << damage;
    }
    // Any prefix may be handed to Load, including none. No result is compared; each load just has
    // to return.
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(GraphControlTest, PointsStandByRateAndLevel)
{
    auto graph = Make(4);
    for (int k = 0; k < 4; ++k) {
        // Two bindings belong to a point: the even one, 2k, is its rate and the odd one, 2k + 1,
        // its level.
        callback->values[graph->m_blocks[2 * k]] = 127;     // maximal rates
        callback->values[graph->m_blocks[2 * k + 1]] = 0;   // lowest levels
    }
    short table[21][2] = {};
    graph->NewGraphCalc(table, 180, 50);  // seg (180 - 15 - 8) / 3 = 52
    // At the largest rate a point stands a whole segment and 5 pixels after the one before it: 52
    // + 5 = 57, then 2 x 57 = 114.
    EXPECT_EQ(table[1][0], 57);
    EXPECT_EQ(table[2][0], 114);
    EXPECT_EQ(table[0][1], 43 + 2) << "level 0 on the bottom line";
    graph->m_relative[1] = 1;
    graph->NewGraphCalc(table, 180, 50);
    // With the relative flag the largest rate leaves just the 5 pixels and none of the 52.
    EXPECT_EQ(table[1][0], 5) << "relative: a large rate is a short distance";
    // Fixed levels stand at their higher bound's percentage.
    graph->m_freedom[2] = 1;
    graph->m_blocks[5]->m_max = 100;
    graph->NewGraphCalc(table, 180, 50);
    // A fixed level is measured downwards from the top line: 100 percent gives 2 + 43 = 45 and 0
    // percent gives 2. A live level runs the other way, with 0 at 45.
    EXPECT_EQ(table[2][1], 45);
    graph->m_blocks[5]->m_max = 0;
    graph->NewGraphCalc(table, 180, 50);
    EXPECT_EQ(table[2][1], 2);
    graph->m_freedom[2] = 0;
    EXPECT_EQ(graph->GetCommon(4), nullptr) << "a point without freedom has no bindings";
    EXPECT_EQ(graph->GetCommon(5), nullptr);
    // An index of -1 asks for the graph's main binding, which is the first point's rate.
    EXPECT_EQ(graph->GetCommon(-1), graph->m_blocks[0]);
}

TEST_F(GraphControlTest, TheShiftKeysKeepOneDirectionOfADrag)
{
    auto graph = Make(4);
    graph->m_width = 200;
    graph->m_height = 60;
    for (int k = 0; k < 4; ++k)
        callback->values[graph->m_blocks[2 * k]] = 64;
    // The key handler looks for points in m_table, so the table must be worked out before the
    // first press. The sizes are the control's less 4 pixels.
    graph->NewGraphCalc(graph->m_table, 196, 56);
    struct Drag {
        bool left, right, rateMoves, levelMoves;
    };
    // The right Shift key holds the rate and lets the level move, the left one does the reverse,
    // and without either both move.
    for (const Drag& d : {Drag{false, true, false, true}, Drag{true, false, true, false},
                          Drag{false, false, true, true}}) {
        // Both values go back to 64 before each drag, so that a value other than 64 afterwards can
        // only come from this drag.
        callback->values[graph->m_blocks[2]] = 64;
        callback->values[graph->m_blocks[3]] = 64;
        // The third argument is the mouse step: 0 presses, 2 drags, 1 releases. The press lands 1
        // and 2 pixels beside the point, within the 3 that still catch it.
        graph->NewGraphKeys(graph->m_table[1][0] + 1, graph->m_table[1][1] - 2, 0, d.left, d.right);
        ASSERT_EQ(graph->m_selected, 1);
        // The target differs from the point in both directions, so a direction that stays at 64
        // was really held back.
        graph->NewGraphKeys(graph->m_table[1][0] + 20, 10, 2, d.left, d.right);
        EXPECT_EQ(callback->values[graph->m_blocks[2]] != 64, d.rateMoves);
        EXPECT_EQ(callback->values[graph->m_blocks[3]] != 64, d.levelMoves);
        graph->NewGraphKeys(0, 0, 1, false, false);
        EXPECT_EQ(graph->m_selected, -1);
    }
    graph->NewGraphKeys(150, 1, 0, false, false);
    EXPECT_EQ(graph->m_selected, -1) << "more than 3 pixels from every point";
}

TEST_F(GraphControlTest, HostNamesCountPointsFromZero)
{
    auto graph = Make(3);
    std::strcpy(graph->m_name, "Amp Env");
    // Binding 3 is the level of point 1, hence "L1", and binding 4 the rate of point 2, hence
    // "R2": half the index is the point, and an odd index means level.
    graph->m_blocks[3]->m_vstId = 30;
    graph->m_blocks[4]->m_vstId = 40;
    char name[256];
    ASSERT_EQ(graph->VstParameterName(30, name), 1);
    EXPECT_STREQ(name, "Amp Env L1");
    ASSERT_EQ(graph->VstParameterName(40, name), 1);
    EXPECT_STREQ(name, "Amp Env R2");
    graph->m_freedom[2] = 2;  // the rate of point 2 is not free
    EXPECT_EQ(graph->VstParameterName(40, name), 0);
}

TEST_F(GraphControlTest, AGraphWithoutPointsDrawsOnlyItsBackground)
{
    auto graph = Make(0);
    // Rounded corners would leave some pixels in the old colour, and the count below expects all
    // 200 x 50 to be white.
    graph->m_rounding = 0;
    graph->m_bkStyle = 4;  // plain white
    tvtest::PanelPicture empty(200, 50, Rgb(0, 0, 0));
    graph->Paint(empty.dc);
    EXPECT_EQ(empty.Count(Rgb(255, 255, 255), 0, 0, 200, 50), 200 * 50);

    graph = Make(3);
    graph->m_rounding = 0;
    graph->m_bkStyle = 4;
    graph->m_width = 200;
    graph->m_height = 50;
    // Unequal levels and rates spread the points out, so the line is not flat along an edge.
    callback->values[graph->m_blocks[1]] = 127;
    callback->values[graph->m_blocks[2]] = 64;
    callback->values[graph->m_blocks[4]] = 100;
    tvtest::PanelPicture drawn(200, 50, Rgb(0, 0, 0));
    graph->Paint(drawn.dc);
    drawn.Save("graph-control.png");
    // A lower bound is enough to show that something was drawn, and it does not tie the test to
    // the exact pixels of lines and handles.
    EXPECT_LT(drawn.Count(Rgb(255, 255, 255), 0, 0, 200, 50), 200 * 50 - 100)
        << "the line and the three handles";
}

// The envelope picture of the skin, as the skin would give it.
struct EnvelopeSkin : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    // Group 9 is the envelope's picture; other groups get null. The pointer is borrowed, so the
    // picture must outlive the drawing.
    KLFileBitmap* SkinBitmaps(int group, int) override { return group == 9 ? envelope : nullptr; }
    KLFileBitmap* envelope = nullptr;
};

// "No Fill": the byte that ends the record, written 0 by the program on its own and read only
// inside a plug-in host, where the envelope is then drawn as its border only.
TEST_F(GraphControlTest, NoFillEndsTheRecordAndStopsTheEnvelopeFill)
{
    auto graph = Make(3);
    graph->m_noFill = 1;
    const std::vector<unsigned char> standAlone = [&] {
        // The buffer is filled with 0xAA first. A last byte that Save left out would read 0xAA and
        // not the 0 that is expected.
        std::vector<unsigned char> bytes(graph->SaveSize(), 0xAA);
        graph->Save(bytes.data(), static_cast<unsigned>(bytes.size()));
        return bytes;
    }();
    EXPECT_EQ(standAlone.back(), 0) << "written, 0 outside a plug-in";
    // The environment is a static that other tests see as well, so it is put back at the end. The
    // checks in between are EXPECTs, which go on after a failure; an ASSERT would return early and
    // skip that.
    const int saved = VTBasics::Environment;
    const struct {
        int environment;
        BYTE last;      // the record's last byte from a graph with the flag set
        BYTE loaded;    // the flag after loading that record into a new graph
        BYTE keptOld;   // the flag of a graph (set before) loading a record without the byte
        // Environment 0 writes 0 although the graph's flag is 1, so the loaded graph has 0; 2 and
        // 6 carry the 1 through. A record without the byte leaves the flag as it was, whatever the
        // environment.
        bool row;       // the designer's row
    } cases[] = {{0, 0, 0, 1, false}, {2, 1, 1, 1, true}, {6, 1, 1, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        VTBasics::Environment = c.environment;
        std::vector<unsigned char> bytes(graph->SaveSize(), 0xAA);
        graph->Save(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(bytes.back(), c.last);
        EXPECT_EQ(bytes.size(), standAlone.size()) << "the same length in every build";
        auto loaded = Make();
        loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(loaded->m_noFill, c.loaded);
        std::vector<unsigned char> older(bytes.begin(), bytes.end() - 1);
        tvtest::SetRecordLength(older);
        auto kept = Make();
        kept->m_noFill = 1;
        kept->Load(older.data(), static_cast<unsigned>(older.size()));
        EXPECT_EQ(kept->m_noFill, c.keptOld);
        CPtrArray rows;
        // The list receives rows made on the heap and does not free them, so the loop below
        // deletes each one after looking at it.
        graph->BuildParmEditList(rows, true);
        bool row = false;
        for (int i = 0; i < rows.GetSize(); ++i) {
            auto* edit = static_cast<ParmEdit*>(rows.GetAt(i));
            if (std::strcmp(edit->m_label, "No Fill") == 0) {
                row = true;
                EXPECT_STREQ(edit->m_help, "check to stop envelope from being drawn");
            }
            delete edit;
        }
        EXPECT_EQ(row, c.row);
    }
    auto copy = Make();
    copy->Copy(*graph, false, false);
    // The copy takes the flag from the source control itself and does not depend on a record that
    // holds the byte.
    EXPECT_EQ(copy->m_noFill, 1);

    // Drawn with the flag set: as with no envelope picture in the skin.
    VTBasics::Environment = 2;
    // A plain blue picture, a colour nothing else in the drawing uses, so counting blue pixels
    // measures the fill alone.
    tvtest::PanelPicture fill(8, 8, Rgb(0, 0, 255));
    tvtest::PictureBitmap picture(fill);
    EnvelopeSkin skin(&file, &basics);
    // Builds a fresh graph for each drawing with the same points, so the three pictures differ in
    // nothing but the envelope picture and the flag.
    const auto draw = [&](KLFileBitmap* envelope, BYTE noFill) {
        skin.envelope = envelope;
        auto g = std::unique_ptr<VTGraphControl>(static_cast<VTGraphControl*>(
            FindControlInfo(reinterpret_cast<const unsigned char*>("GRPH"))->m_factory(skin)));
        g->m_points = 3;
        g->m_noFill = noFill;
        for (int k = 0; k < 3; ++k)
            g->m_freedom[k] = 3;
        skin.values[g->m_blocks[1]] = 127;
        skin.values[g->m_blocks[2]] = 64;
        skin.values[g->m_blocks[4]] = 100;
        // The points' places go into m_table before the envelope is drawn.
        g->NewGraphCalc(g->m_table, 200, 50);
        auto panel = std::make_unique<tvtest::PanelPicture>(200, 50, Rgb(0, 0, 0));
        g->NewEgGraphV8(panel->dc, 0, 0, 0, 200, 50, false);
        return panel;
    };
    const auto filled = draw(&picture, 0);
    const auto border = draw(&picture, 1);
    const auto bare = draw(nullptr, 0);
    filled->Save("graph-control-filled.png");
    border->Save("graph-control-no-fill.png");
    EXPECT_GT(filled->Count(Rgb(0, 0, 255), 0, 0, 200, 50), 500);
    EXPECT_EQ(border->Count(Rgb(0, 0, 255), 0, 0, 200, 50), 0);
    // An equal number of black background pixels shows that the flag takes away the fill and
    // leaves the line itself, just as a skin without the picture does.
    EXPECT_EQ(border->Count(Rgb(0, 0, 0), 0, 0, 200, 50), bare->Count(Rgb(0, 0, 0), 0, 0, 200, 50));
    VTBasics::Environment = saved;
}

}  // namespace
