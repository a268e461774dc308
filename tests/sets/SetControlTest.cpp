// The set component control and its instruments: grouping and layout size, hit tests, the
// instrument picture, the group arrow, instance names, presses and drags, menus and the list
// interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "sets/ComponentList.h"
#include "sets/SetInstrument.h"
#include "sets/VTGroupCustomCtl.h"
#include "studio/VTStudioDoc.h"
#include "tests/sets/helpers/SetParts.h"
#include "tests/sets/helpers/SetRows.h"

namespace {

using setstest::RecordingWindow;
using setstest::Row;
using setstest::Rows;

// A drawing context over a transparent picture, read back pixel by pixel.
class Canvas {
public:
    // The context draws straight into the bitmap's image, so At can read the pixels without a copy
    // step. m_bitmap is declared first and is therefore destroyed after the context that uses its
    // image.
    Canvas(int width, int height)
    {
        m_bitmap.CreateCompatibleBitmap(nullptr, width, height);
        m_dc.AttachSurface(m_bitmap.Record()->bmImage);
    }
    CDC& Dc() { return m_dc; }
    // "clear", or the colour as "r,g,b".
    // Into the test-output folder, for people to look at.
    void Save(const char* name)
    {
        // Does nothing unless TV_TEST_OUTPUT names a folder, so a normal run writes no pictures.
        if (const char* folder = std::getenv("TV_TEST_OUTPUT"))
            HsSaveImagePng(m_bitmap.Record()->bmImage, (std::string(folder) + "/" + name).c_str());
    }
    // Alpha is tested before colour, so a pixel nobody drew on reads "clear" and cannot be
    // mistaken for black. Text makes a failed comparison readable.
    std::string At(int x, int y)
    {
        BYTE rgba[4] = {};
        if (!HsGetImagePixel(m_bitmap.Record()->bmImage, x, y, rgba))
            return "outside";
        if (rgba[3] == 0)
            return "clear";
        return std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," +
               std::to_string(rgba[2]);
    }

private:
    CBitmap m_bitmap;
    CDC m_dc;
};

// Deals the types out in turn. Ten rows over three types give four of the first and three of each
// other type. The types list must not be empty, since its size is the divisor.
std::vector<Row> RowsOfTypes(int count, const std::vector<const char*>& types)
{
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row r;
        r.type = types[i % types.size()];
        rows.push_back(r);
    }
    return rows;
}

struct Services {
    Services() : basics(AllocVTBasics(nullptr)) {}
    ~Services() { delete basics; }
    VTBasics* basics;
};

}  // namespace

TEST(SetInstrument, GroupsByTypeNameWhenTheRowsDoNotFit)
{
    // A screen whose height less the menu bar is 300: (300 - 102) / 30 = 6 rows fit.
    SetScreenMetrics screen;
    screen.screenWidth = 1000;
    screen.screenHeight = 325;
    screen.menuBarHeight = 25;
    screen.titleBarHeight = 28;
    struct Case {
        const char* what;
        int components;
        BYTE noAutoLayout;
        int byType, groups, layoutHeight, windowHeight;
    };
    // Six rows need 102 + 6 * 30 = 282 and stay under 300. Seven need 312, so they are grouped;
    // three groups need only 192, and the height asked for, 200, stands. Without auto layout the
    // window is that 200 plus the title bar's 28.
    const Case cases[] = {
        {"ten rows are grouped", 10, 0, 1, 3, 200, 300},
        {"six rows fit", 6, 0, 0, 0, 282, 300},
        {"seven rows do not", 7, 0, 1, 3, 200, 300},
        {"without auto layout nothing is grouped", 10, 1, 0, 0, 200, 228},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Row> list = RowsOfTypes(c.components, {"Patch", "Multi", "Drum"});
        // Only the first row carries the flag, and that alone decides for the whole instrument.
        list[0].noAutoLayout = c.noAutoLayout;
        Rows rows(list);
        Instrument instrument(nullptr, "Lead", nullptr);
        for (auto& e : rows.entries)
            instrument.AddComponent(e.get());
        instrument.SetLayoutSize(400, 200, screen);
        EXPECT_EQ(instrument.byType, c.byType);
        EXPECT_EQ(instrument.componentLists.size(), size_t(c.groups));
        EXPECT_EQ(instrument.layoutHeight, c.layoutHeight);
        EXPECT_EQ(instrument.windowHeight, c.windowHeight);
        // The rows begin at 70 and are 30 high each. Three groups end at 160, while ten ungrouped
        // rows end at 370.
        EXPECT_EQ(instrument.GetBottom(), 70 + 30 * (c.byType ? c.groups : c.components));
    }
}

TEST(SetInstrument, GroupsKeepTheOrderOfFirstMembers)
{
    // Expected groups: Patch with P1 and P2, Multi with M1, and patch with p3. Their rows lie at
    // 70, 100 and 130, in the order in which each type first appeared.
    Rows rows({{"P1", "Patch"}, {"M1", "Multi"}, {"P2", "Patch"}, {"p3", "patch"}});
    Instrument instrument(nullptr, "Lead", nullptr);
    for (auto& e : rows.entries)
        instrument.AddComponent(e.get());
    instrument.SetByType(true);
    ASSERT_EQ(instrument.componentLists.size(), 3u);  // type names compare with case
    EXPECT_EQ(instrument.componentLists[0]->components.size(), 2u);
    EXPECT_EQ(instrument.componentLists[0]->components[1]->GetName(), std::string("P2"));
    EXPECT_EQ(instrument.componentLists[2]->y, 130);
    EXPECT_EQ(instrument.componentLists[1]->shownIndex, 0);
}

TEST(SetInstrument, RowsAreHitOnTheirLeftAndTopEdgesOnly)
{
    Rows rows({{"A"}, {"B"}});
    Instrument instrument(nullptr, "Lead", nullptr);
    for (auto& e : rows.entries)
        instrument.AddComponent(e.get());
    struct Case {
        int x, y;
        const char* hit;  // null: none
    };
    // A row covers x 0 to 179 and 30 pixels of height, A from 70 to 99 and B from 100 to 129. The
    // points sit on both sides of each edge, since a slip of one pixel would select a neighbour.
    const Case cases[] = {
        {0, 70, "A"},   {179, 99, "A"}, {180, 70, nullptr}, {0, 100, "B"},
        {0, 69, nullptr}, {-1, 80, nullptr}, {10, 130, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        bool inList = false;
        VTComponent* hit = instrument.ComponentClicked(CPoint(c.x, c.y), inList);
        EXPECT_EQ(hit != nullptr ? std::string(hit->GetName()) : "none",
                  c.hit != nullptr ? c.hit : "none");
        // The flag marks a press on a group's menu part. These rows are not grouped, so it stays
        // false at every point.
        EXPECT_FALSE(inList);
    }
    // The header is the area above the first row, 180 wide and 70 high, with its right and bottom
    // edges excluded like those of the rows.
    EXPECT_TRUE(instrument.ChooseInstrumentClicked(CPoint(179, 69)));
    EXPECT_FALSE(instrument.ChooseInstrumentClicked(CPoint(180, 0)));
    EXPECT_FALSE(instrument.ChooseInstrumentClicked(CPoint(0, 70)));
}

TEST(SetInstrument, PictureIsCentredAndCutToItsBox)
{
    struct Case {
        int w, h;
        CRect want;
    };
    // The box runs from (8, 8) to (172, 61), so it is 164 by 53. A 100 by 41 picture is centred at
    // x 8 + 64 / 2 = 40 and y 8 + 12 / 2 = 14. A larger picture gets the box itself.
    const Case cases[] = {
        {200, 100, CRect(8, 8, 172, 61)},
        {100, 41, CRect(40, 14, 140, 55)},
        {164, 53, CRect(8, 8, 172, 61)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(Instrument::PictureRect(c.w, c.h), c.want);
    }

    // Drawn: the picture's own top-left part (red) fills the box and nothing lies outside it.
    Instrument instrument(nullptr, "Lead", nullptr);
    instrument.picture =
        new KLFileBitmap((std::string(TV_FIXTURE_DIR) + "/sets/picture_200x100.png").c_str());
    ASSERT_EQ(instrument.picture->GetWidth(), 200);
    Canvas canvas(180, 70);
    instrument.Draw(canvas.Dc());
    // The four corner pixels inside the box. The rectangle's right and bottom are exclusive, so
    // the last ones are 171 and 60.
    for (auto [x, y] : {std::pair{8, 8}, {171, 8}, {8, 60}, {171, 60}})
        EXPECT_EQ(canvas.At(x, y), "255,0,0") << x << "," << y;
    // One pixel beyond each side. These must stay undrawn, which shows that the larger picture was
    // cut and not merely shifted.
    for (auto [x, y] : {std::pair{7, 8}, {8, 7}, {172, 60}, {171, 61}})
        EXPECT_EQ(canvas.At(x, y), "clear") << x << "," << y;
}

TEST(SetInstrument, GroupArrowNeedsTwoMembers)
{
    FreeSetElementPictures();  // the rows' plain shapes
    // One member still makes a group row, but there is nothing to choose from, so the arrow
    // appears only with two.
    for (int members : {1, 2}) {
        SCOPED_TRACE(members);
        Rows rows(RowsOfTypes(members, {"Patch"}));
        Instrument instrument(nullptr, "Lead", nullptr);
        for (auto& e : rows.entries)
            instrument.AddComponent(e.get());
        instrument.SetByType(true);
        // Selecting the row gives it a known light grey, against which a missing arrow can be told
        // from a drawn one.
        instrument.components[0]->selected = 1;
        Canvas canvas(180, 100);
        instrument.Draw(canvas.Dc());
        // The arrow's first line runs at row top + 13 from x 166; the selected row is light grey.
        EXPECT_EQ(canvas.At(170, 83), members == 2 ? "0,0,0" : "192,192,192");
        EXPECT_EQ(canvas.At(170, 88), "192,192,192");  // below the triangle
    }
}

TEST(SetInstrument, NameCarriesTheInstanceWhenTheStudioHasSeveral)
{
    VTDrvList first;
    VTDrvList second;
    std::strcpy(first.m_displayName, "Lead");
    std::strcpy(second.m_displayName, "Lead");
    second.m_instance = 1;
    first.m_next = &second;
    // The list head is global to the studio document. It is saved because the test hangs its own
    // stack nodes there, and later tests must find the former list again.
    VTDrvList* saved = *StudioDoc.GetInstrDrvListAddr();
    struct Case {
        bool twoInStudio;
        BYTE instance;
        const char* want;
    };
    // The instance counts from 0 and the shown number from 1, so instance 1 reads "Lead (2)". With
    // only one such instrument in the studio the number is left off.
    const Case cases[] = {{false, 0, "Lead"}, {true, 1, "Lead (2)"}, {true, 0, "Lead (1)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Both links are set afresh for each case, so the list has exactly one or two nodes
        // whatever the case before left.
        second.m_next = nullptr;
        first.m_next = c.twoInStudio ? &second : nullptr;
        *StudioDoc.GetInstrDrvListAddr() = &first;
        Rows rows(std::vector<Row>{{.instance = c.instance}});
        Instrument instrument(nullptr, "Lead", nullptr);
        instrument.AddComponent(rows[0]);
        EXPECT_STREQ(instrument.GetNameAndNum(), c.want);
        char name[256];
        int number = -1;
        instrument.GetNameAndNum(name, number);
        // This overload gives the raw instance, counted from 0, even where the text shows no
        // number.
        EXPECT_EQ(number, c.instance);
    }
    *StudioDoc.GetInstrDrvListAddr() = saved;
    // Unlinks the nodes only after the global head has been restored, so the studio never sees a
    // half-dismantled list.
    first.m_next = nullptr;
}

TEST(SetInstrument, ShowInstrumentShowsAgainOnlyWithoutAutoLayout)
{
    Rows rows({{"A"}, {"B"}});
    Instrument instrument(nullptr, "Lead", nullptr);
    for (auto& e : rows.entries)
        instrument.AddComponent(e.get());
    // Without editor windows nothing was shown, so nothing comes back.
    instrument.HideInstrument();
    EXPECT_EQ(instrument.components[0]->wasShown, 0);
    instrument.autoLayout = 1;
    instrument.ShowInstrument();
    EXPECT_EQ(instrument.components[1]->wasShown, 0);
}

// ---- The control ----

class SetControl : public ::testing::Test {
protected:
    // Rows are added to both lists in the same order, so index i in the control is rows[i].
    void Fill(const std::vector<Row>& list)
    {
        for (const Row& r : list)
            ctl.AddString(rows.Add(r));
    }
    int Notices(UINT message) const { return parent.Count(message); }

    // The control comes last in this list because it uses the services, the window and the rows.
    // Members are destroyed in reverse, so these outlive it.
    Services services;
    RecordingWindow parent;
    Rows rows;
    VTGroupCustomCtl ctl{services.basics};
    void SetUp() override { ctl.notifyWnd = &parent; }
};

TEST_F(SetControl, DragStartsBeyondFourPixelsFromAPressOnTheSelectedRow)
{
    Fill({{"A"}, {"B"}});
    struct Case {
        int dx, dy;
        bool selectedFirst;
        int drags;
    };
    // The limit is counted for each axis: 5 on one axis starts a drag, while 4 on both does not.
    // In the last case the row was not selected before the press, so even 40 pixels start nothing.
    const Case cases[] = {
        {5, 0, true, 1}, {0, -5, true, 1}, {4, 4, true, 0}, {40, 40, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        ctl.SetCurSel(c.selectedFirst ? 0 : 1);
        // Drops the notices of the previous case and of SetCurSel, so the counts below belong to
        // this press alone.
        parent.sent.clear();
        ctl.OnLButtonDown(CPoint(20, 80));
        EXPECT_EQ(Notices(WM_SETCTL_SELCHANGE), 1);
        EXPECT_EQ(ctl.GetCurSel(), 0);
        ctl.OnMouseMove(CPoint(20 + c.dx, 80 + c.dy));
        ASSERT_EQ(Notices(WM_SETCTL_DRAG), c.drags);
        if (c.drags != 0) {
            // The drag notice carries 0 for a component and 1 for a whole instrument, as the
            // header test below shows.
            EXPECT_EQ(parent.sent.back().w, 0u);
        }
        ctl.OnLButtonUp();
        EXPECT_FALSE(ctl.captured);
    }
}

TEST_F(SetControl, PressInTheHeaderOfTheOnlyInstrumentDragsTheInstrument)
{
    Fill({{"A"}});
    ctl.OnLButtonDown(CPoint(20, 30));
    EXPECT_TRUE(ctl.dragArmed);
    // Ten pixels down, which is beyond the limit of four. The press was in the header, so the drag
    // is for the instrument although row A is its only component.
    ctl.OnMouseMove(CPoint(20, 40));
    ASSERT_EQ(Notices(WM_SETCTL_DRAG), 1);
    EXPECT_EQ(parent.sent.back().w, 1u);
    // Below the picture, on no row: nothing is armed.
    ctl.OnLButtonDown(CPoint(20, 60));
    EXPECT_FALSE(ctl.dragArmed);
}

TEST_F(SetControl, GroupRowOpensItsMemberMenuFromX160)
{
    Fill({{"P1", "Patch"}, {"P2", "Patch"}, {"M1", "Multi"}});
    ctl.GetCurrentInstrument()->SetByType(true);
    struct Case {
        int x;
        bool menu;
        int drags;  // after moving 10 pixels
    };
    // The menu part of a group row runs from x 160 to the row's end at 179. One pixel to the left
    // the press counts as one on the component.
    const Case cases[] = {{160, true, 0}, {179, true, 0}, {159, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ctl.SetCurSel(0);
        // The control keeps the list of the last menu press, so it is cleared here; otherwise the
        // case at 159 would still see the one from 179.
        ctl.clickedList = nullptr;
        parent.sent.clear();
        ctl.OnLButtonDown(CPoint(c.x, 75));
        EXPECT_EQ(ctl.GetCurSel(), 0);  // the shown member is selected either way
        EXPECT_EQ(ctl.clickedList != nullptr, c.menu);
        // Far enough for a drag in each case. None may come after a menu press, because that press
        // must not arm one.
        ctl.OnMouseMove(CPoint(c.x - 10, 75));
        EXPECT_EQ(Notices(WM_SETCTL_DRAG), c.drags);
        ctl.OnLButtonUp();
    }
    // The member menu's second item shows and selects the group's second member.
    ctl.OnLButtonDown(CPoint(170, 75));
    ctl.OnLButtonUp();
    // The command number less kSetCmdMember is the member's index in the clicked group, so + 1
    // means P2. The press before it is needed, as it tells the command which group is meant.
    ctl.OnCommand(kSetCmdMember + 1, 0);
    EXPECT_EQ(ctl.GetCurrentInstrument()->componentLists[0]->shownIndex, 1);
    EXPECT_EQ(ctl.GetCurSel(), 1);
}

TEST_F(SetControl, InstrumentsFollowNameAndInstance)
{
    // Name and instance together tell instruments apart. A is in the first, B and D share Bass,
    // and C has the name Lead but instance 1, so it starts a third.
    Fill({{"A", "Patch", 1, "Lead"}, {"B", "Patch", 1, "Bass"}, {"C", "Patch", 1, "Lead", 1},
          {"D", "Patch", 1, "Bass"}});
    ASSERT_EQ(ctl.instruments.size(), 3u);
    EXPECT_EQ(ctl.instruments[1]->components.size(), 2u);
    CStringArray names;
    ctl.GetInstrumentList(names);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_STREQ(names[2], "Lead");

    // The components menu numbers the current instrument's own rows.
    ctl.SetCurSel(1);
    EXPECT_EQ(ctl.GetCurrentInstrumentNum(), 1);
    parent.sent.clear();
    // The second component of Bass is D. The menu counts within the instrument, but the selection
    // counts over the whole list, where D has index 3.
    ctl.OnCommand(kSetCmdComponent + 1, 0);
    EXPECT_EQ(ctl.GetCurSel(), 3);
    EXPECT_EQ(Notices(WM_SETCTL_SELCHANGE), 1);

    // The instrument menu: hides, switches, tells the window and selects the first row.
    parent.sent.clear();
    ctl.OnCommand(kSetCmdInstrument + 2, 0);
    EXPECT_EQ(ctl.GetCurrentInstrumentNum(), 2);
    // C is the only row of the third instrument and has index 2 in the whole list. The two numbers
    // agree here by chance.
    EXPECT_EQ(ctl.GetCurSel(), 2);
    ASSERT_EQ(Notices(WM_SETCTL_INSTRUMENT), 1);
    EXPECT_EQ(parent.sent.front().w, 1u);
    EXPECT_EQ(Notices(WM_SETCTL_SELCHANGE), 1);
    // Three instruments have the numbers 0 to 2, so number 3 is refused and the command is not
    // handled.
    EXPECT_FALSE(ctl.OnCommand(kSetCmdInstrument + 3, 0));
}

TEST_F(SetControl, ListInterfaceAnswersOutsideTheListAndAfterARebuild)
{
    Fill({{"A"}, {"B", "Patch", 1, "Bass"}});
    struct Case {
        const char* what;
        int got, want;
    };
    // The calls run in this order while the array is built. GetCurSel comes last on purpose: its
    // -1 shows that the refused SetSel and SetCurSel before it selected nothing.
    const Case cases[] = {
        {"GetSel of the count", ctl.GetSel(2), -1},
        {"GetSel of -1", ctl.GetSel(-1), -1},
        {"SetSel outside", ctl.SetSel(5, true), -1},
        {"SetCurSel outside", ctl.SetCurSel(2), -1},
        {"no selection yet", ctl.GetCurSel(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(ctl.GetItemData(2), nullptr);

    // Both ends of the range are included, so two rows are selected. SetCurSel then reduces the
    // selection to its one row.
    ctl.SetSelItemRange(true, 0, 1);
    EXPECT_EQ(ctl.GetSelCount(), 2);
    EXPECT_EQ(ctl.SetCurSel(1), 1);
    EXPECT_EQ(ctl.GetSelCount(), 1);
    EXPECT_EQ(ctl.GetSelItemData(), rows[1]);
    EXPECT_TRUE(ctl.SelectDataFileType(1));
    EXPECT_FALSE(ctl.SelectDataFileType(77));

    // Rebuilt with one instrument while the second was current.
    ASSERT_EQ(ctl.GetCurrentInstrumentNum(), 0);
    // Puts the control on the second instrument directly. After the rebuild only one exists, and
    // the old index must fall back to 0 instead of reaching past the end.
    ctl.current = 1;
    ctl.ClearList();
    // ClearList empties the control, but rows still owns the component, so the same one can be
    // added again.
    ctl.AddString(rows[0]);
    EXPECT_EQ(ctl.GetCurrentInstrumentNum(), 0);
    EXPECT_EQ(ctl.GetCurrentInstrument(), ctl.instruments[0]);
    EXPECT_EQ(ctl.GetCurSel(), -1);

    // DeleteString answers 1 for a removed row. The second call finds the list empty and answers
    // 0.
    EXPECT_EQ(ctl.DeleteString(0), 1);
    EXPECT_EQ(ctl.GetCount(), 0);
    EXPECT_EQ(ctl.DeleteString(0), 0);
}

TEST_F(SetControl, DeletedMemberLeavesItsGroup)
{
    Fill({{"P1", "Patch"}, {"P2", "Patch"}});
    Instrument* instrument = ctl.GetCurrentInstrument();
    instrument->SetByType(true);
    // P2 is the shown member and is about to go. The index must return to 0 with it, or the group
    // row would refer to a member past the end of its list.
    instrument->componentLists[0]->shownIndex = 1;
    EXPECT_EQ(ctl.DeleteString(1), 1);
    EXPECT_EQ(instrument->componentLists[0]->components.size(), 1u);
    EXPECT_EQ(instrument->componentLists[0]->shownIndex, 0);
    bool inList = false;
    VTComponent* hit = instrument->ComponentClicked(CPoint(10, 80), inList);
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(hit->GetName(), "P1");
}

TEST_F(SetControl, DrawsTheColumnWithTheShippedPictures)
{
    LoadSetElementPictures(services.basics);
    ASSERT_NE(SetElementSelected, nullptr);
    ASSERT_NE(SetElementBacking, nullptr);
    char folder[512] = {};
    services.basics->MainGetResourcePath(folder, sizeof folder);
    std::vector<std::unique_ptr<KLFileBitmap>> icons;
    for (int code = 0; code < kSetTypeCount; ++code) {
        char path[600];
        std::snprintf(path, sizeof path, "%s/VTBmp/ButtonBars/Set/SEI_f%02d.png", folder, code + 1);
        // Each bitmap has its own allocation, so the address taken on the next line stays valid
        // while the vector grows. File numbers start at 01 for code 0.
        icons.push_back(std::make_unique<KLFileBitmap>(path));
        TypeBitmap[code] = &icons.back()->m_image;
    }
    Fill({{"Demo Bank", "Bank", 2}, {"Demo Program", "Patch", 1}, {"Multi 1", "Multi", 3},
          {"Drum Kit", "Drums", 15}});
    ctl.SetCurSel(1);
    CFont small;
    small.CreatePointFont(90, "Arial");
    // A global pointer to a font on this test's stack. It and the TypeBitmap entries must be null
    // again before the test returns, since later drawing would otherwise use destroyed objects.
    VTGrpSmallFont = &small;
    Canvas canvas(180, 260);
    ctl.DrawBitmap(canvas.Dc(), CRect(0, 0, 180, 260));
    canvas.Save("set-components.png");
    for (CImage*& icon : TypeBitmap)
        icon = nullptr;
    VTGrpSmallFont = nullptr;
    FreeSetElementPictures();
    // The selected row is the second one, from y 100 to 129, so this point lies inside it. The
    // four rows end at 190, which leaves y 250 for the backing.
    EXPECT_EQ(canvas.At(40, 105), "225,231,241");  // inside the selected row, left of its name
    EXPECT_EQ(canvas.At(1, 101), "64,64,64");       // the column beside its rounded corner
    EXPECT_NE(canvas.At(90, 250), "64,64,64");      // backing under the rows
}
