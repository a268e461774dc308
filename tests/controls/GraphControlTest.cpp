// The graph control's "GRPH" record (a point count above ten is damage), the points' layout,
// dragging rates and levels, host names, and a graph without points.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTGraphControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;
using tvtest::SavedRecord;

class GraphControlTest : public tvtest::ControlFixture {
protected:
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

    // Older records end before the point picture, "No Grid", the links or the grab style.
    struct Cut {
        unsigned drop;
        int grab, noGrid;
        WORD link;
    };
    for (const Cut& c : {Cut{8, 1, 1, 0x1234}, Cut{9, 1, 0, 0x1234}, Cut{49, 1, 0, 0},
                         Cut{50, 2, 0, 0}}) {
        std::vector<unsigned char> part(bytes.begin(), bytes.end() - c.drop);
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
        if (damage == 0)
            bad[0] = 'X';
        else
            bad[16 + full->VTControl::SaveSize() - 8] = 11;
        auto untouched = Make();
        untouched->Load(bad.data(), static_cast<unsigned>(bad.size()));
        EXPECT_EQ(untouched->m_points, 0) << damage;
        EXPECT_EQ(untouched->m_name[0], 0) << damage;
    }
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(GraphControlTest, PointsStandByRateAndLevel)
{
    auto graph = Make(4);
    for (int k = 0; k < 4; ++k) {
        callback->values[graph->m_blocks[2 * k]] = 127;     // maximal rates
        callback->values[graph->m_blocks[2 * k + 1]] = 0;   // lowest levels
    }
    short table[21][2] = {};
    graph->NewGraphCalc(table, 180, 50);  // seg (180 - 15 - 8) / 3 = 52
    EXPECT_EQ(table[1][0], 57);
    EXPECT_EQ(table[2][0], 114);
    EXPECT_EQ(table[0][1], 43 + 2) << "level 0 on the bottom line";
    graph->m_relative[1] = 1;
    graph->NewGraphCalc(table, 180, 50);
    EXPECT_EQ(table[1][0], 5) << "relative: a large rate is a short distance";
    // Fixed levels stand at their higher bound's percentage.
    graph->m_freedom[2] = 1;
    graph->m_blocks[5]->m_max = 100;
    graph->NewGraphCalc(table, 180, 50);
    EXPECT_EQ(table[2][1], 45);
    graph->m_blocks[5]->m_max = 0;
    graph->NewGraphCalc(table, 180, 50);
    EXPECT_EQ(table[2][1], 2);
    graph->m_freedom[2] = 0;
    EXPECT_EQ(graph->GetCommon(4), nullptr) << "a point without freedom has no bindings";
    EXPECT_EQ(graph->GetCommon(5), nullptr);
    EXPECT_EQ(graph->GetCommon(-1), graph->m_blocks[0]);
}

TEST_F(GraphControlTest, TheShiftKeysKeepOneDirectionOfADrag)
{
    auto graph = Make(4);
    graph->m_width = 200;
    graph->m_height = 60;
    for (int k = 0; k < 4; ++k)
        callback->values[graph->m_blocks[2 * k]] = 64;
    graph->NewGraphCalc(graph->m_table, 196, 56);
    struct Drag {
        bool left, right, rateMoves, levelMoves;
    };
    for (const Drag& d : {Drag{false, true, false, true}, Drag{true, false, true, false},
                          Drag{false, false, true, true}}) {
        callback->values[graph->m_blocks[2]] = 64;
        callback->values[graph->m_blocks[3]] = 64;
        graph->NewGraphKeys(graph->m_table[1][0] + 1, graph->m_table[1][1] - 2, 0, d.left, d.right);
        ASSERT_EQ(graph->m_selected, 1);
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
    callback->values[graph->m_blocks[1]] = 127;
    callback->values[graph->m_blocks[2]] = 64;
    callback->values[graph->m_blocks[4]] = 100;
    tvtest::PanelPicture drawn(200, 50, Rgb(0, 0, 0));
    graph->Paint(drawn.dc);
    drawn.Save("graph-control.png");
    EXPECT_LT(drawn.Count(Rgb(255, 255, 255), 0, 0, 200, 50), 200 * 50 - 100)
        << "the line and the three handles";
}

}  // namespace
