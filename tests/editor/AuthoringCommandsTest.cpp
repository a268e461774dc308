// The template-authoring commands of a windowless editor over controls made by their types'
// factories: renumbering and shifting ids with the references that follow them, the control
// clipboard's numbers and host parameter numbers, the position and size templates, rescaling,
// the processors' order, keyboard and wheel steps, and saving that writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DemoBasics.h"
#include "TempHome.h"
#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "controls/VTTextControl.h"
#include "core/DataFile.h"
#include "core/EdExtras.h"
#include "core/InstrumentIni.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Menu.h"
#include "templates/ControlProcessors.h"
#include "templates/VTSmallDialogs.h"
#include "templates/VTTemplate.h"
#include "templates/VTWndo.h"
#include "tests/platform/helpers/AlertRecorder.h"

namespace {

// The demo instrument's services with the instrument folder the test chooses.
class FolderBasics : public tvtest::DemoBasics {
public:
    // With no folder chosen, the demo instrument's own path is the answer. Otherwise success rests
    // on what snprintf returns, which is the full length of the folder's name, so a name cut short
    // by a small buffer still counts as success.
    int MainGetInstrPath(char* buffer, int size) override
    {
        if (folder.empty())
            return tvtest::DemoBasics::MainGetInstrPath(buffer, size);
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", folder.c_str()) > 0;
    }
    // Read at each call, so a test can set it after the panel is built, as the saving tests do.
    std::string folder;
};

// An editor document of the demo program without its template, in the program type the test
// gives, with a windowless editor window; controls are added by type.
struct Panel {
    // The initialisers run in the order the members are declared: the file is made from basics and
    // the document from both. The window needs the finished document, so it is made in the body
    // and then handed to the callback.
    explicit Panel(int programType = 4)
        : basics(new FolderBasics), file(tvtest::DemoProgramFile(*basics)), doc(basics, file)
    {
        doc.m_ownsDataFile = 1;
        window = std::make_unique<TVTEdit>(&extras, &doc, nullptr);
        doc.Callback()->SetWindow(window.get(), window.get());
        // Passing -1 reads the program type without setting it. The type is shared by the whole
        // process, since one temporary VTBasics sets it and another reads it back. Panels must
        // therefore end in the reverse order of their making, each putting back the type it found.
        savedType = VTBasics(nullptr).MainProgramType(-1);
        VTBasics(nullptr).MainProgramType(programType);
        // The layer-override question is the clipboard's own test.
        savedAsked = LayerOverrideAsked;
        // Marked as already asked, so a paste in these tests never stops for an answer. The test
        // of the question itself sets this back to 0 after its panels are made.
        LayerOverrideAsked = 1;
    }
    // The clipboard's controls made here leave it with the document.
    ~Panel()
    {
        // The window is destroyed before the document, because it is declared later. Taking it off
        // the callback first keeps the document from holding a pointer to a dead window while it
        // closes.
        doc.Callback()->SetWindow(nullptr, nullptr);
        LayerOverrideAsked = savedAsked;
        VTBasics(nullptr).MainProgramType(savedType);
    }
    // Builds the control through the factory registered for its type, then overwrites id, place,
    // size and selection. The type must be a registered one, as the lookup's result is used
    // unchecked. The id is cut to 16 bits and the geometry to short.
    VTControl* Add(int type, int id, int left = 0, int top = 0, bool selected = false, int width = 20,
                   int height = 20)
    {
        ControlInfo* info = FindControlInfoById(type);
        VTControl* control = info->m_factory(*doc.Callback());
        control->m_id = static_cast<WORD>(id);
        control->m_left = static_cast<short>(left);
        control->m_top = static_cast<short>(top);
        control->m_width = static_cast<short>(width);
        control->m_height = static_cast<short>(height);
        control->m_selected = selected ? 1 : 0;
        doc.m_controls.Add(control);
        // The index by id is rebuilt after each addition, once the id is final, so that lookups
        // such as GetControlByID find the new control.
        doc.BuildControlsByID();
        return control;
    }
    VTCommon& Main(VTControl* control) { return *control->GetCommon(-1); }
    // Sets the selection flags directly and leaves the current control alone. An empty list
    // deselects everything.
    void SelectOnly(std::initializer_list<VTControl*> controls)
    {
        for (int i = 0; i < doc.m_controls.GetSize(); ++i)
            doc.m_controls.GetAt(i)->m_selected = 0;
        for (VTControl* c : controls)
            c->m_selected = 1;
    }
    // Sorted, because the order of the document's array can change when controls are moved or
    // pasted, while the tests care which ids exist.
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (int i = 0; i < doc.m_controls.GetSize(); ++i)
            ids.push_back(doc.m_controls.GetAt(i)->m_id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    FolderBasics* basics;
    DataFile* file;
    VTEditDoc doc;
    EdExtras extras;
    // Declared after doc and extras, so it is destroyed before them. The window was given pointers
    // to both.
    std::unique_ptr<TVTEdit> window;
    int savedType = 5;
    BYTE savedAsked = 0;
};

constexpr int kKnob = 7;
constexpr int kText = 8;

}  // namespace

TEST(AuthoringIds, RenumberingKeepsReferencesOnTheSameControls)
{
    Panel p;
    VTControl* a = p.Add(kKnob, 10, 0, 0, true);
    VTControl* b = p.Add(kKnob, 11, 0, 40, true);
    VTControl* watcher = p.Add(kKnob, 12, 0, 80);
    // The count says how many entries of m_updateIds are in use. Here a refers to b, b refers to
    // a, and the unselected watcher refers to both, so one renumbering has to correct references
    // in selected and unselected controls alike.
    p.Main(a).m_updateCount = 1;
    p.Main(a).m_updateIds[0] = 11;
    p.Main(b).m_updateCount = 1;
    p.Main(b).m_updateIds[0] = 10;
    p.Main(watcher).m_updateCount = 2;
    p.Main(watcher).m_updateIds[0] = 10;
    p.Main(watcher).m_updateIds[1] = 11;
    // In array order a goes from 10 to 20 and b from 11 to 21. So a's reference 11 becomes 21, b's
    // 10 becomes 20, and the watcher's pair 10, 11 becomes 20, 21, while its own id stays 12.
    p.window->RenumberSelected(20, false);
    EXPECT_EQ(p.Main(a).m_updateIds[0], b->m_id);
    EXPECT_EQ(p.Main(b).m_updateIds[0], a->m_id);
    EXPECT_EQ(p.Main(watcher).m_updateIds[0], a->m_id);
    EXPECT_EQ(p.Main(watcher).m_updateIds[1], b->m_id);
    EXPECT_EQ(watcher->m_id, 12);
    EXPECT_EQ(std::vector<int>({a->m_id, b->m_id}), (std::vector<int>{20, 21}));
    // In reverse array order the last selected takes the base.
    p.window->RenumberSelected(200, true);
    // b now holds 200 and a 201. The references are compared with the controls' current ids rather
    // than with fixed numbers, so they must have followed the swap in order.
    EXPECT_EQ(std::vector<int>({b->m_id, a->m_id}), (std::vector<int>{200, 201}));
    EXPECT_EQ(p.Main(a).m_updateIds[0], b->m_id);
    EXPECT_EQ(p.Main(b).m_updateIds[0], a->m_id);
}

TEST(AuthoringIds, RangeReferencesWidenOnlyOutward)
{
    const struct {
        int renumbered;
        int low, high;
    } cases[] = {{90, 90, 120}, {115, 100, 120}, {130, 100, 130}, {100, 100, 120}};
    // The target starts at 110, inside the range 100 to 120. Moving it to 90 pulls the lower bound
    // down to 90 and moving it to 130 pushes the upper bound up to 130. At 115, or exactly on the
    // bound at 100, it is still covered and the range stays as it was.
    for (const auto& c : cases) {
        Panel p;
        VTControl* target = p.Add(kKnob, 110, 0, 0, true);
        VTControl* range = p.Add(kKnob, 50, 0, 40);
        // A count of 16 makes the first two entries the lower and upper bound of a range of ids,
        // instead of a list of single ids.
        p.Main(range).m_updateCount = 16;
        p.Main(range).m_updateIds[0] = 100;
        p.Main(range).m_updateIds[1] = 120;
        p.window->RenumberSelectedControl(target, c.renumbered);
        EXPECT_EQ(p.Main(range).m_updateIds[0], c.low) << c.renumbered;
        EXPECT_EQ(p.Main(range).m_updateIds[1], c.high) << c.renumbered;
        EXPECT_EQ(target->m_id, c.renumbered);
    }
}

TEST(AuthoringIds, ShiftsWrapInSixteenBits)
{
    Panel p;
    VTControl* moved = p.Add(kKnob, 5, 0, 0, true);
    VTControl* other = p.Add(kKnob, 12, 0, 40);
    p.Main(other).m_updateCount = 1;
    p.Main(other).m_updateIds[0] = 5;
    // 5 - 10 is -5, which as an unsigned 16-bit id is 65536 - 5 = 65531. The unselected control
    // keeps its id 12, but its reference to 5 must wrap to the same 65531 or it would point at
    // nothing.
    p.window->ShiftSelectedIds(-10);
    EXPECT_EQ(moved->m_id, 65531);
    EXPECT_EQ(p.Main(other).m_updateIds[0], 65531);
    EXPECT_EQ(other->m_id, 12);

    // The whole-panel shift moves every id and non-zero old id.
    other->m_oldId = 0;
    // One old id is zero and one is not, to tell the two rules apart: 0 means no old id and stays
    // 0, while 7 - 10 wraps to 65533.
    moved->m_oldId = 7;
    p.window->ShiftAllControlIds(-10);
    EXPECT_EQ(other->m_id, 2);
    EXPECT_EQ(other->m_oldId, 0);
    EXPECT_EQ(moved->m_oldId, 65533);
    // The reference moves along with the control it names, from 65531 to 65521.
    EXPECT_EQ(p.Main(other).m_updateIds[0], 65521);
}

TEST(AuthoringIds, ShowingARangeHidesTheRest)
{
    Panel p;
    VTControl* zero = p.Add(kKnob, 0);
    VTControl* one = p.Add(kKnob, 1, 30);
    // Both ends of the range are included, and id 0 is an ordinary id here, not a sign for "no
    // limit".
    p.window->ShowIDRange(0, 0);
    EXPECT_EQ(zero->m_hidden, 0);
    EXPECT_NE(one->m_hidden, 0);
    // The second range must also bring back what the first one hid: control 1 becomes visible
    // again while control 0 disappears.
    p.window->ShowIDRange(1, 5);
    EXPECT_NE(zero->m_hidden, 0);
    EXPECT_EQ(one->m_hidden, 0);
}

TEST(AuthoringClipboard, PasteKeepsFreeNumbersAndUnusedHostNumbers)
{
    Panel source;
    source.window->m_wjMode = true;
    VTControl* a = source.Add(kKnob, 40, 10, 10, true);
    VTControl* b = source.Add(kKnob, 41, 50, 10, true);
    // Host numbers 3 and 4 are non-zero, because 0 stands for a control without a host number.
    source.Main(a).m_vstId = 3;
    source.Main(b).m_vstId = 4;
    source.window->WJEditCopy();
    ASSERT_EQ(CutControls().size(), 2u);
    EXPECT_EQ(source.Ids(), (std::vector<int>{40, 41}));  // copying uses up no numbers

    // In the source window both numbers and host numbers are taken: new ones, no host number.
    source.window->WJPaste(0, nullptr);
    ASSERT_EQ(source.doc.m_controls.GetSize(), 4);
    std::vector<int> ids = source.Ids();
    // Duplicates collapse in a set, so four entries mean that the pasted pair took ids used
    // neither by the originals nor by each other.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 4u);
    for (int i = 0; i < 4; ++i) {
        VTControl* c = source.doc.m_controls.GetAt(i);
        if (c != a && c != b) {
            // The pasted controls arrive selected, ready to be moved as a group.
            EXPECT_EQ(c->GetSelected(), 1);
            EXPECT_EQ(source.Main(c).m_vstId, 0);
        }
    }
    // The clipboard keeps its controls: a second paste gives four more distinct numbers.
    source.window->WJPaste(0, nullptr);
    ids = source.Ids();
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 6u);

    // In another panel a free number and an unused host number are kept.
    Panel other;
    VTControl* holder = other.Add(kKnob, 41, 200, 200);
    // The holder has the id of one copy and the host number of the other, so the two checks are
    // seen to be independent. Copy 40 keeps its id but loses host number 3, and copy 41 gets a new
    // id but keeps host number 4.
    other.Main(holder).m_vstId = 3;
    other.window->WJPaste(0, nullptr);
    ASSERT_EQ(other.doc.m_controls.GetSize(), 3);
    VTControl* p40 = other.doc.m_controls.GetControlByID(40);
    ASSERT_NE(p40, nullptr);
    EXPECT_EQ(other.Main(p40).m_vstId, 0);  // 3 is the holder's
    int kept = 0;
    for (int i = 0; i < 3; ++i) {
        VTControl* c = other.doc.m_controls.GetAt(i);
        if (c != holder && c != p40) {
            EXPECT_NE(c->m_id, 41);
            EXPECT_EQ(other.Main(c).m_vstId, 4);
            ++kept;
        }
    }
    // Makes sure that the loop really met the second pasted control; without this count its checks
    // could be skipped unnoticed.
    EXPECT_EQ(kept, 1);
}

TEST(AuthoringClipboard, PasteAtAPointMovesTheTopLeftControlThere)
{
    Panel p;
    p.window->m_wjMode = true;
    p.Add(kKnob, 40, 30, 20, true);
    p.Add(kKnob, 41, 10, 50, true);
    p.window->WJEditCopy();
    // The paste point is in window coordinates, so the horizontal scroll of 5 is added to reach
    // panel coordinates: 100 + 5 = 105, with 200 for the top.
    p.window->m_dragFrameStart = CPoint(100, 200);
    p.window->m_scrollX = 5;
    // The upper control, 40, lands on the point at 105, 200, although 41 lies further left.
    // Control 41 was 20 to the left of it and 30 below, and keeps that distance: 105 - 20 = 85 and
    // 200 + 30 = 230.
    p.window->WJPaste(2, nullptr);
    std::vector<std::pair<int, int>> places;
    // The selection picks out the pasted controls. The originals were selected for the copy, so
    // the two expected places also show that the paste deselected them.
    for (int i = 0; i < p.doc.m_controls.GetSize(); ++i)
        if (VTControl* c = p.doc.m_controls.GetAt(i); c->GetSelected())
            places.emplace_back(c->m_left, c->m_top);
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{85, 230}, {105, 200}}));
}

TEST(AuthoringClipboard, CutTakesTheSelectedOutInReverseOrderAndClearDeletes)
{
    Panel p;
    p.window->m_wjMode = true;
    VTControl* a = p.Add(kKnob, 40, 0, 0);
    p.Add(kKnob, 41, 0, 40);
    VTControl* c = p.Add(kKnob, 42, 0, 80);
    p.doc.Callback()->SetCurrentGadget(a);  // selects a alone
    // Set directly, because making c the current control as well would leave a unselected.
    c->m_selected = 1;
    p.window->OnEditCut();
    EXPECT_EQ(p.Ids(), (std::vector<int>{41}));
    // The pointers themselves are compared: a cut moves the very same objects to the clipboard,
    // the last in the array first, where a copy leaves the originals in the document.
    EXPECT_EQ(CutControls(), (std::vector<VTControl*>{c, a}));
    // The cut control a was the current one, so the callback must let go of it or it would go on
    // pointing at a control outside the document.
    EXPECT_EQ(p.doc.Callback()->GetCurrentGadget(), nullptr);
}

TEST(AuthoringClipboard, DuplicateStepsPlacesAndBlockValues)
{
    Panel p;
    VTControl* source = p.Add(kKnob, 40, 10, 20);
    p.Main(source).m_defaultW = 100;
    // Duplicate works from the current control; this one was added without being selected.
    p.doc.Callback()->SetCurrentGadget(source);
    // The third step is the one that reaches m_defaultW. The other four are 0, so their values
    // stay as in the source.
    const int steps[5] = {0, 0, 5, 0, 0};
    // The nth copy lies 30 x n to the right of 10 and holds 100 + 5 x n: 40 with 105, 70 with 110,
    // 100 with 115. The first copy is already one step away, so none covers the source.
    p.window->Duplicate(3, CPoint(10, 20), CPoint(30, 0), steps);
    std::vector<std::pair<int, int>> made;
    for (int i = 0; i < p.doc.m_controls.GetSize(); ++i)
        if (VTControl* c = p.doc.m_controls.GetAt(i); c != source)
            made.emplace_back(c->m_left, p.Main(c).m_defaultW);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::pair<int, int>>{{40, 105}, {70, 110}, {100, 115}}));
    EXPECT_EQ(source->m_left, 10);
}

// What the single-instrument editor refuses: each act over the same panel changes nothing.
TEST(AuthoringClipboard, TheSingleInstrumentEditorChangesNothing)
{
    const struct {
        const char* name;
        std::function<void(Panel&)> act;
    } acts[] = {
        {"cut", [](Panel& p) { p.window->OnEditCut(); }},
        {"copy", [](Panel& p) { p.window->WJEditCopy(); }},
        {"paste", [](Panel& p) { p.window->WJPaste(0, nullptr); }},
        {"duplicate",
         [](Panel& p) {
             const int steps[5] = {};
             p.window->Duplicate(2, CPoint(0, 0), CPoint(30, 0), steps);
         }},
        {"processors", [](Panel& p) { p.window->OnControlProcessors(); }},
        {"record", [](Panel& p) { p.window->RecordTemplate(3); }},
        {"apply", [](Panel& p) { p.window->ApplyTemplate(); }},
    };
    for (const auto& a : acts) {
        // Something on the clipboard and in the templates, from a studio panel.
        Panel studio;
        // Its place at 0 and its width of 33 differ from the 10 and 20 of the control tried below,
        // so a template that was applied after all would show.
        studio.Add(kKnob, 70, 0, 0, true, 33, 44);
        studio.window->WJEditCopy();
        studio.window->RecordTemplate(3);
        // The studio panel has to stay alive beside this one, because closing its document would
        // empty the clipboard. This panel comes second because it switches the program type for
        // the whole process, after the studio has copied and recorded.
        Panel p(5);
        // Authoring is switched on, so that the refusal can come only from the program type.
        p.window->m_wjMode = true;
        VTControl* only = p.Add(kKnob, 40, 10, 10, true);
        p.doc.Callback()->SetCurrentGadget(only);
        bool opened = false;
        // Takes the place of a shown dialog and accepts it with OK. If a command got as far as its
        // dialog, it would go on to make its change as well as set the flag.
        p.window->m_authoringDialogHook = [&opened](CDialog&) {
            opened = true;
            return static_cast<intptr_t>(IDOK);
        };
        a.act(p);
        EXPECT_EQ(p.Ids(), (std::vector<int>{40})) << a.name;
        EXPECT_EQ(CutControls().size(), 1u) << a.name;
        // The template still holds the studio control's 0; a recording made here would have
        // replaced it with 10.
        EXPECT_EQ(TemplateLeft(), (std::vector<int>{0})) << a.name;
        EXPECT_EQ(only->m_left, 10) << a.name;
        EXPECT_EQ(only->m_width, 20) << a.name;
        EXPECT_FALSE(opened) << a.name;
    }
}

TEST(AuthoringTemplates, PositionsRepeatOverMoreControls)
{
    Panel p;
    std::vector<VTControl*> controls;
    for (int i = 0; i < 7; ++i)
        controls.push_back(p.Add(kKnob, 10 + i, 300 + 40 * i, 300));
    p.SelectOnly({controls[0], controls[1], controls[2]});
    // The fields are written directly, after the controls were added, so the array keeps its order
    // until a command sorts it. The three places are unlike the starting ones from 300 on, so an
    // unmoved control would be noticed.
    controls[0]->m_left = 1, controls[0]->m_top = 2;
    controls[1]->m_left = 3, controls[1]->m_top = 4;
    controls[2]->m_left = 5, controls[2]->m_top = 6;
    // Mode 1 records places without sizes, which is why the width template stays empty and
    // applying it leaves all widths at 20.
    p.window->RecordTemplate(1);
    EXPECT_TRUE(TemplateWidth().empty());
    for (VTControl* c : controls)
        c->m_selected = 1;
    // Seven controls over three places wrap round: the first place is used for controls 1, 4 and
    // 7, the other two twice each.
    p.window->ApplyTemplate();
    // Walked in array order, the seven take the three recorded places in turn.
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < p.doc.m_controls.GetSize(); ++i)
        places.emplace_back(p.doc.m_controls.GetAt(i)->m_left, p.doc.m_controls.GetAt(i)->m_top);
    // The array is sorted by place again afterwards: count the places instead.
    std::map<std::pair<int, int>, int> counts;
    for (const auto& place : places)
        ++counts[place];
    EXPECT_EQ(counts.size(), 3u);
    std::vector<int> times;
    for (const auto& [place, n] : counts) {
        EXPECT_TRUE(place == std::make_pair(1, 2) || place == std::make_pair(3, 4) || place == std::make_pair(5, 6));
        times.push_back(n);
    }
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, (std::vector<int>{2, 2, 3}));
    for (VTControl* c : controls)
        EXPECT_EQ(c->m_width, 20);
}

TEST(AuthoringTemplates, RescalingFollowsTheRecordedCharacterWidth)
{
    // Character width and grid height are globals of the process. They are put back at the end so
    // that later tests do not run with 8 x 16.
    const short savedW = SysCharW, savedH = GridHeight;
    const struct {
        WORD recordedWidth, recordedHeight;
        int width, height;
    } cases[] = {
        {7, 16, 80, 20},  // 70 x 8 / 7, 20 x 16 / 16
        {0, 16, 70, 20},  // nothing recorded: nothing to scale from
        {8, 16, 70, 20},  // the same system
    };
    for (const auto& c : cases) {
        SysCharW = 8;
        GridHeight = 16;
        Panel p;
        VTControl* control = p.Add(kKnob, 10, 0, 0, false, 70, 20);
        // The size the template was laid out with is kept in the document's window record. Width
        // and height each scale by their own ratio of current to recorded size, and a recorded 0
        // gives no ratio, so the control keeps its size.
        p.doc.m_wndo.m_charWidth = c.recordedWidth;
        p.doc.m_wndo.m_gridHeight = c.recordedHeight;
        p.window->ResizeTemplate();
        EXPECT_EQ(control->m_width, c.width) << c.recordedWidth;
        EXPECT_EQ(control->m_height, c.height) << c.recordedWidth;
    }
    SysCharW = savedW;
    GridHeight = savedH;
}

// The rescaling command: only while authoring in the studio, and only for a template laid out
// with another character size that is recorded.
TEST(AuthoringTemplates, TheRescalingCommandActsOnAnotherRecordedSizeWhileAuthoring)
{
    const short savedW = SysCharW, savedH = GridHeight;
    const struct {
        const char* name;
        int programType;
        bool authoring;
        WORD recordedWidth;
        bool enabled;
        int width;
    } cases[] = {
        {"laid out narrower", 4, true, 7, true, 80},
        {"the same system", 4, true, 8, false, 70},
        {"nothing recorded", 4, true, 0, false, 70},
        {"outside authoring", 4, false, 7, false, 70},
        {"the single-instrument program", 5, true, 7, false, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysCharW = 8;
        GridHeight = 16;
        Panel p(c.programType);
        VTControl* control = p.Add(kKnob, 10, 0, 0, false, 70, 20);
        p.doc.m_wndo.m_charWidth = c.recordedWidth;
        p.doc.m_wndo.m_gridHeight = 16;
        p.window->m_wjMode = c.authoring;
        BYTE enabled = 0, available = 0;
        int16_t check = 0;
        char text[256] = {};
        // The command's state comes back through the variables handed over here, so they must
        // outlive the update message. Enabled starts at 0, and a handler that does nothing counts
        // as disabled.
        MacCmdUI ui(TVTEdit::kCmdResizeTemplate, enabled, available, check, text);
        p.window->WindowProc(WM_UPDATE_CMDUI, TVTEdit::kCmdResizeTemplate, reinterpret_cast<LPARAM>(&ui));
        EXPECT_EQ(enabled != 0, c.enabled);
        // The command is sent even where the update left it disabled. The handler has to check the
        // conditions itself, since a command can arrive without the menu having been asked.
        p.window->WindowProc(WM_COMMAND, TVTEdit::kCmdResizeTemplate, 0);
        EXPECT_EQ(control->m_width, c.width);
    }
    SysCharW = savedW;
    GridHeight = savedH;
}

TEST(AuthoringProcessors, RunInListOrder)
{
    Panel p;
    auto* text = static_cast<VTTextControl*>(p.Add(kText, 10, 0, 0, true));
    const int saved = AllControls;
    // With this switch off, the processors act on selected controls alone. It is a global, so its
    // old value is put back at the end.
    AllControls = 0;
    // 2 centres in the title colour, 3 puts the text left in colour 1: 3 must come last.
    p.window->RunControlProcessors({3, 2});
    EXPECT_EQ(text->m_hAlign, 0);
    EXPECT_EQ(text->m_textColor, 1);
    // The text is at 0 after the first run. Processor 2 would centre it, so a value still at 0
    // below means that it did not run.
    text->m_selected = 0;
    p.window->RunControlProcessors({2});
    EXPECT_EQ(text->m_hAlign, 0);  // nothing selected and the switch off: nothing changes
    AllControls = saved;
}

TEST(AuthoringArrange, SizesAndAlignment)
{
    Panel p;
    VTControl* a = p.Add(kKnob, 10, 30, 5, true, 2, 3);
    VTControl* b = p.Add(kKnob, 11, 20, 9, true, 3, 2);
    // The first argument picks widths (false) or heights (true). The largest width is 3, below the
    // minimum, so both become 4.
    p.window->EqualSizes(false, 0);  // largest, but at least 4
    EXPECT_EQ(a->m_width, 4);
    EXPECT_EQ(b->m_width, 4);
    p.window->EqualSizes(true, 2);  // the current control's, 4 without one
    EXPECT_EQ(a->m_height, 4);
    // 4 - 5 would give -1; the width stops at 3 instead. This lower limit is separate from the 4
    // that equal sizes use.
    p.window->SizeControls(-5, 0);  // never below 3
    EXPECT_EQ(a->m_width, 3);
    // The left edges are 30 and 20, so a moves to 20 and b stays.
    p.window->AlignSelected(0);  // the leftmost edge without a current control
    EXPECT_EQ(a->m_left, 20);
    // With nothing selected, the alignment must leave the tops at 5 and 9.
    p.SelectOnly({});
    p.window->AlignSelected(1);
    EXPECT_EQ(a->m_top, 5);
    EXPECT_EQ(b->m_top, 9);
}

TEST(AuthoringKeys, FocusMovesToTheNearestEditableControl)
{
    Panel p(5);
    VTControl* centre = p.Add(kKnob, 10, 100, 100);
    VTControl* right = p.Add(kKnob, 11, 150, 110);
    VTControl* farRight = p.Add(kKnob, 12, 300, 100);
    VTControl* button = p.Add(12, 13, 125, 100);  // nearer, but a button
    VTControl* locked = p.Add(kKnob, 14, 0, 0);
    // It is the sole control to the left of the centre and lies above the topmost one as well.
    // Skipping it is what makes moves 2 from the centre and 0 from the top stay where they are.
    locked->m_lock = 1;
    VTControl* up = p.Add(kKnob, 15, 100, 40);
    VTCallback& callback = *p.doc.Callback();
    const struct {
        VTControl* from;
        int direction;
        VTControl* to;
    } cases[] = {
        {centre, 3, right}, {right, 3, farRight}, {farRight, 3, farRight},  // no wrap
        {centre, 0, up},    {up, 0, up},          {centre, 2, centre},     // the locked one is skipped
    };
    // Direction 0 is up, 2 is left and 3 is right. The target need not share the row: from the
    // centre, the control at 150, 110 wins over the one at 300, 100 because it is nearer.
    for (const auto& c : cases) {
        callback.SetCurrentGadget(c.from);
        p.window->FocusMove(c.direction);
        EXPECT_EQ(callback.GetCurrentGadget(), c.to) << c.from->m_id << " " << c.direction;
    }
    (void)button;
}

TEST(AuthoringKeys, PagesAndTheWheelStepValues)
{
    Panel p(5);
    VTControl* small = p.Add(kKnob, 10, 0, 0, true);
    p.Main(small).m_min = 0;
    p.Main(small).m_max = 5;
    VTCallback& callback = *p.doc.Callback();
    callback.SetCurrentGadget(small);
    callback.SetData(&p.Main(small), 2, true);
    p.window->OnCntrlPage(true);
    EXPECT_EQ(callback.GetData(&p.Main(small)), 2);  // (5 - 0 + 1) / 10 is 0
    p.Main(small).m_max = 100;
    // The page is now (100 - 0 + 1) / 10 = 10 in whole numbers, so 2 becomes 12. With the maximum
    // at 5 the page came to 0 and the value did not move.
    p.window->OnCntrlPage(true);
    EXPECT_EQ(callback.GetData(&p.Main(small)), 12);
    p.window->OnCntrlHomeEnd(true);
    EXPECT_EQ(callback.GetData(&p.Main(small)), 100);
    // A turn of the wheel steps the selected control; the left button makes it ten.
    callback.SetData(&p.Main(small), 50, true);
    // One notch of the wheel is 120, so -240 is two steps down: 50 becomes 48. The next turn is a
    // single notch up with flag 2 set, which counts as ten: 48 + 10 = 58.
    p.window->OnMouseWheel(0, -240, CPoint());
    EXPECT_EQ(callback.GetData(&p.Main(small)), 48);
    p.window->OnMouseWheel(2, 120, CPoint());
    EXPECT_EQ(callback.GetData(&p.Main(small)), 58);
}

TEST(AuthoringSave, SavingWritesNothingAndBackupsAreNumbered)
{
    Panel p;
    const std::string folder = tvtest::MakeTempDir("panels");
    p.basics->folder = folder;
    char defn[256] = {};
    // The definition name is relative to the instrument folder and may hold subfolders, hence the
    // directories made before the file is written.
    GetDefn(p.doc.Info(), defn, sizeof defn);
    const std::filesystem::path panel = std::filesystem::path(folder) / defn;
    std::filesystem::create_directories(panel.parent_path());
    std::ofstream(panel) << "panel";
    // Drops the four characters of ".klt", so that a backup's number goes between the stem and the
    // extension.
    const std::string stem = panel.string().substr(0, panel.string().size() - 4);
    // Number 000 is taken, so the next backup name has to be 001. The stream is a temporary and
    // closes at the end of the statement, which puts the file's full size into the listing.
    std::ofstream(stem + ".000.klt") << "old backup";
    // Paths are listed with their sizes, so a file that is created, removed, renamed or resized
    // changes the result.
    auto listing = [&] {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            files.push_back(entry.path().string() + ":" + std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = listing();
    EXPECT_EQ(std::string(p.window->PanelBackupName()), stem + ".001.klt");
    p.window->doTmpltSave();
    p.window->OnSavePanelBackup();
    EXPECT_EQ(listing(), before);
}

TEST(AuthoringSave, BackupNamesNeedThePanelExtension)
{
    const struct {
        const char* name;
        bool named;
    } cases[] = {{"Unit/Panel.klt", true}, {"Unit/Panel.KLT", true}, {"Unit/Panel.kltx", false}, {"Unit/Panel", false}};
    // The extension must be the very end of the name, in either case. "Panel.kltx" contains ".klt"
    // but does not end with it, so it gets no backup name.
    for (const auto& c : cases) {
        Panel p;
        p.basics->folder = tvtest::MakeTempDir("panels");
        SetDefn(p.doc.Info(), c.name);
        // Asking for the name is also what writes the message, so this call has to come before the
        // monitor lines are read.
        EXPECT_EQ(!p.window->PanelBackupName().IsEmpty(), c.named) << c.name;
        const auto lines = p.basics->MonitorLines();
        const bool told = std::find(lines.begin(), lines.end(),
                                    "No backup panel created - .klt extension not found") != lines.end();
        EXPECT_EQ(told, !c.named) << c.name;
    }
}

TEST(AuthoringInfo, ControlInformationNamesItsAssignments)
{
    Panel p;
    VTControl* control = p.Add(kKnob, 42);
    const std::string head = "Following is information necessary for\nediting the selected control.\n\nControl Id = 42\n"
                             "Min, Max Values = 0, 127\n\nOSC Addr = /VTXR/ID" +
                             std::to_string(p.doc.Info()->m_instrumentId) + "/SetVal/Ctl42";
    // The stored numbers are one higher than the ones shown, leaving 0 free for "not assigned": 75
    // is shown as CC74, MSB 3 as 2 and LSB 6 as 5. MSB and LSB are reported separately, so an LSB
    // alone gives one line.
    const struct {
        BYTE cc, msb, lsb;
        std::string tail;
    } cases[] = {
        {0, 0, 0, ""},
        {75, 0, 0, "\nResponds to CC74 input"},
        {0, 3, 6, "\nReponds to NRPN MSB 2 input\nResponds to NRPN LSB 5 input"},
        {0, 0, 6, "\nResponds to NRPN LSB 5 input"},
    };
    for (const auto& c : cases) {
        p.Main(control).m_controller = c.cc;
        p.Main(control).m_nrpnMsb = c.msb;
        p.Main(control).m_nrpnLsb = c.lsb;
        p.Main(control).m_min = 0;
        p.Main(control).m_max = 127;
        CString address;
        // The call returns the text and also fills in the address, which the next check reads.
        EXPECT_EQ(std::string(p.window->ControlInfoText(control, &address)), head + c.tail);
        EXPECT_EQ(std::string(address), "/VTXR/ID" + std::to_string(p.doc.Info()->m_instrumentId) + "/SetVal/Ctl42");
    }
}

TEST(AuthoringInfo, ThePluginDescriptionListsTheInstrumentOnce)
{
    Panel p;
    p.basics->folder = tvtest::MakeTempDir("panels");
    VTControl* knob = p.Add(kKnob, 10);
    p.Main(knob).m_vstId = 7;
    p.Main(knob).m_min = 2;
    p.Main(knob).m_max = 99;
    VTControl* background = p.Add(kKnob, 11, 40);
    // Style 1 makes it a background control, which the description passes over.
    background->m_style = 1;
    char ini[1024] = {};
    ASSERT_TRUE(p.window->GetInstrumentInfoIniStr(ini, sizeof ini));
    EXPECT_EQ(std::string(ini).substr(0, p.basics->folder.size()), p.basics->folder);
    EXPECT_TRUE(p.window->SaveTemplatePlugin());
    // Saved a second time on purpose: the instrument must be found in the list again and not added
    // once more, so the component count below stays 1.
    EXPECT_TRUE(p.window->SaveTemplatePlugin());
    const int type = p.doc.Info()->m_instrumentId;
    EXPECT_EQ(InstrumentIniInt("Components", "Count", 0, ini), 1);
    EXPECT_EQ(InstrumentIniInt("Components", "0", -1, ini), type);
    const std::string editor = "Editor " + std::to_string(type);
    EXPECT_EQ(InstrumentIniInt(editor.c_str(), "Count", 0, ini), 1);  // the background one is left out
    // In the editor's section the key is the position in the list and the value is the host
    // number. That number then names the control's own section, here ending in ":7".
    EXPECT_EQ(InstrumentIniInt(editor.c_str(), "0", 0, ini), 7);
    const std::string common = "Common " + std::to_string(type) + ":7";
    EXPECT_EQ(InstrumentIniInt(common.c_str(), "Max", 0, ini), 99);
    // The default of -1 cannot be mistaken for a stored 0, so this proves that the entry was
    // written.
    EXPECT_EQ(InstrumentIniInt(common.c_str(), "Togl", -1, ini), 0);
}

// Save Panel hands on the plug-in description (the panel itself is never written), unless the
// panel took imported templates.
TEST(AuthoringSave, SavePanelWritesThePluginDescriptionUnlessImported)
{
    for (bool imported : {false, true}) {
        SCOPED_TRACE(imported ? "imported" : "plain");
        Panel p;
        p.basics->folder = tvtest::MakeTempDir("panels");
        VTControl* knob = p.Add(kKnob, 10);
        p.Main(knob).m_vstId = 3;
        if (imported)
            p.doc.m_importedTemplates.Add("Other.klt");
        p.window->m_wjMode = true;
        char ini[1024] = {};
        ASSERT_TRUE(p.window->GetInstrumentInfoIniStr(ini, sizeof ini));
        // The recorder has to exist before the command runs, as it catches the alerts raised while
        // it is alive.
        tvtest::AlertRecorder alerts;
        p.window->WindowProc(WM_COMMAND, 137, 0);
        const std::string editor = "Editor " + std::to_string(p.doc.Info()->m_instrumentId);
        // After an import nothing is written, so both reads fall back on their defaults, 0 and -1.
        // Otherwise the one knob is listed under position 0 with its host number 3.
        EXPECT_EQ(InstrumentIniInt(editor.c_str(), "Count", 0, ini), imported ? 0 : 1);
        EXPECT_EQ(InstrumentIniInt(editor.c_str(), "0", -1, ini), imported ? -1 : 3);
        EXPECT_EQ(alerts.CountShowing("Can't save a Template after importing or layer moves"), imported ? 1 : 0);
    }
}

TEST(AuthoringInfo, TheHelpLineJoinsNameControllerAndHelp)
{
    const struct {
        BYTE cc;
        const char* help;
        const char* line;
    } cases[] = {
        {75, "Opens the filter", "Cutoff - CC #74 - Opens the filter"},
        {75, "", "Cutoff - CC #74"},
        {0, "Opens the filter", "Cutoff - Opens the filter"},
        {0, "", ""},
    };
    // The parts are joined with " - " and a missing part takes its separator along. With neither
    // controller nor help text the line is empty; the name alone is not shown.
    for (const auto& c : cases) {
        Panel p;
        VTControl* knob = p.Add(kKnob, 10);
        std::snprintf(knob->m_name, sizeof knob->m_name, "Cutoff");
        std::snprintf(knob->EditHelp(), VTControl::kHelpSize, "%s", c.help);
        p.Main(knob).m_activeController = c.cc;  // the assignment in effect, learned or loaded
        // Filled beforehand, so that the expected empty line shows the text was really cleared and
        // not just left alone.
        p.window->m_helpText = "before";
        p.window->ShowHelpForControl(knob);
        EXPECT_EQ(std::string(p.window->m_helpText), c.line) << c.line;
    }
}

// The clipboard's controls use their document's services until they are deleted: a closing
// document takes them off, so that a later paste or clear touches nothing freed.
TEST(AuthoringClipboard, AClosingDocumentTakesItsControlsOff)
{
    // Made first so that it outlives the source and can paste after the source's document has
    // closed.
    Panel target;
    {
        Panel source;
        source.Add(kKnob, 40, 0, 0, true);
        source.window->WJEditCopy();
        ASSERT_EQ(CutControls().size(), 1u);
        target.window->WJPaste(0, nullptr);
        EXPECT_EQ(target.Ids(), (std::vector<int>{40}));
        // Emptied and filled again, so that the clipboard holds a control of the source at the
        // moment its document closes.
        ClearCutControls();
        source.window->WJEditCopy();
    }
    EXPECT_TRUE(CutControls().empty());
    // Pasting from the emptied clipboard adds nothing; the target keeps the one control it got
    // before.
    target.window->WJPaste(0, nullptr);
    EXPECT_EQ(target.Ids(), (std::vector<int>{40}));
}

TEST(AuthoringInfo, TheControlTypeMenuListsTheRegisteredTypes)
{
    Panel p;
    int textAndPictures = 0;
    // Counts the types 8 and 9, the ones the menu is cut down to when the document's restriction
    // byte is set. Null entries in the list are passed over.
    for (ControlInfo* info : AppControls())
        textAndPictures += info != nullptr && (info->m_typeId == 8 || info->m_typeId == 9) ? 1 : 0;
    const struct {
        BYTE restricted;
        int items;
    } cases[] = {{0, static_cast<int>(AppControls().size())}, {1, textAndPictures}};
    for (const auto& c : cases) {
        p.doc.m_wndo.m_reserved9 = c.restricted;
        // A fresh menu for each round, as the items of the first would otherwise be counted again
        // in the second.
        CMenu menu;
        ASSERT_TRUE(p.window->BuildControlTypeMenu(menu));
        EXPECT_EQ(menu.GetMenuItemCount(), c.items) << int(c.restricted);
    }
    // Both types must be registered, exactly once each; if none were, the restricted case above
    // would expect an empty menu and say nothing.
    EXPECT_EQ(textAndPictures, 2);
}

// The layer override is asked about once a run: Cancel stops that paste, No turns the override
// off for it, Yes keeps it; later pastes are not asked.
TEST(AuthoringClipboard, TheLayerOverrideIsAskedOnce)
{
    const BYTE savedOverride = OverrideLayer;
    const int savedValue = OverrideLayerValue;
    const struct {
        int answer;  // Yes, Cancel, No
        int pasted;
        int layer;
    } cases[] = {{0, 1, 77}, {1, 0, 0}, {2, 1, 5}};
    for (const auto& c : cases) {
        Panel source;
        VTControl* original = source.Add(kKnob, 40, 0, 0, true);
        // Differs from the override's 77, so the pasted layer tells whether the override was
        // applied (77) or the control kept its own (5).
        original->m_layer = 5;
        source.window->WJEditCopy();
        Panel target;
        OverrideLayer = 1;
        OverrideLayerValue = 77;
        // Set after both panels exist, because building a panel marks the question as already
        // asked.
        LayerOverrideAsked = 0;
        {
            tvtest::AlertRecorder alerts(c.answer);
            target.window->WJPaste(0, nullptr);
            EXPECT_EQ(alerts.CountShowing("Layer override is currently ON and will force the layer to 77."), 1);
        }
        ASSERT_EQ(target.doc.m_controls.GetSize(), c.pasted) << c.answer;
        if (c.pasted != 0) {
            EXPECT_EQ(target.doc.m_controls.GetAt(0)->m_layer, c.layer) << c.answer;
        }
        // This recorder would answer Cancel. If the question came up again, the paste would stop
        // and the count below would fall one short. A first answer of Cancel also counts as asked,
        // so this paste goes through there too.
        tvtest::AlertRecorder later(1);
        target.window->WJPaste(0, nullptr);
        EXPECT_TRUE(later.Alerts().empty());
        EXPECT_EQ(target.doc.m_controls.GetSize(), c.pasted + 1);
    }
    OverrideLayer = savedOverride;
    OverrideLayerValue = savedValue;
}

// Clear and the global default changes ask first; No leaves everything as it was.
TEST(AuthoringArrange, QuestionsAnsweredNoChangeNothing)
{
    const struct {
        const char* name;
        int answer;  // 0 Yes, 1 No
        int controls;
        int defaultValue;
    } cases[] = {{"yes", 0, 1, 0}, {"no", 1, 2, 9}};
    for (const auto& c : cases) {
        Panel p;
        p.window->m_wjMode = true;
        VTControl* kept = p.Add(kKnob, 40, 0, 0);
        // Only this control is selected, so clearing removes it and leaves the other one to show
        // what happened to its default.
        p.Add(kKnob, 41, 0, 40, true);
        p.Main(kept).m_default = 9;
        tvtest::AlertRecorder alerts(c.answer);
        p.window->WJEditClear();
        // The question and the change made to the controls are both passed in. The recorder gives
        // this question the same answer as the one before it, so a No must stop both commands.
        p.window->GlobalDefaults("Are you sure you want to ZERO all default values?", TVTEdit::SetZeroDflt);
        EXPECT_EQ(p.doc.m_controls.GetSize(), c.controls) << c.name;
        EXPECT_EQ(p.Main(kept).m_default, c.defaultValue) << c.name;
        EXPECT_TRUE(CutControls().empty()) << c.name;  // cleared controls are not kept
        EXPECT_EQ(alerts.CountShowing("Are you sure you want to clear the selected controls?"), 1) << c.name;
    }
}

// Each saving command names or checks only; after an import each says why no panel is saved.
TEST(AuthoringSave, AfterAnImportEachCommandSaysSoAndNoneWrites)
{
    struct Asked {
        std::string title, folder, chosen;
    };
    const struct {
        const char* name;
        std::function<void(TVTEdit&)> run;
    } commands[] = {
        {"save", [](TVTEdit& w) { w.doTmpltSave(); }},
        {"save as", [](TVTEdit& w) { w.OnTmpltSaveAs(); }},
        {"backup", [](TVTEdit& w) { w.OnSavePanelBackup(); }},
    };
    for (const auto& command : commands) {
        for (bool imported : {false, true}) {
            Panel p;
            p.basics->folder = tvtest::MakeTempDir("panels");
            char defn[256] = {};
            GetDefn(p.doc.Info(), defn, sizeof defn);
            const std::filesystem::path panel = std::filesystem::path(p.basics->folder) / defn;
            std::filesystem::create_directories(panel.parent_path());
            std::ofstream(panel) << "panel";
            if (imported)
                p.doc.m_importedTemplates.Add("Other.klt");
            Asked asked;
            // The path the file panel will pretend the user chose. It lies beside the panel file,
            // in a folder that exists, so a save that did write could succeed and be noticed.
            asked.chosen = (panel.parent_path() / "Copy.klt").string();
            // The hook is a plain function pointer, so the lambda captures nothing and reaches the
            // record through the context. The returned text belongs to that record, which outlives
            // the command.
            HsSetFilePanelHook(
                [](const HsFilePanel& panel, void* context) -> const char* {
                    auto* a = static_cast<Asked*>(context);
                    a->title = panel.title != nullptr ? panel.title : "";
                    a->folder = panel.initialFolder != nullptr ? panel.initialFolder : "";
                    return a->chosen.c_str();
                },
                &asked);
            tvtest::AlertRecorder alerts;
            command.run(*p.window);
            // Taken off before the record goes out of scope, since the hook still holds its
            // address.
            HsSetFilePanelHook(nullptr, nullptr);
            EXPECT_EQ(alerts.CountShowing("Can't save a Template after importing or layer moves"), imported ? 1 : 0)
                << command.name;
            EXPECT_FALSE(std::filesystem::exists(asked.chosen)) << command.name;
            // Counts the files below the folder: the panel written above must remain the sole one,
            // which also rules out a backup under some other name.
            size_t files = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(p.basics->folder))
                files += entry.is_regular_file() ? 1 : 0;
            EXPECT_EQ(files, 1u) << command.name;
            // Checked with and without an import, so the file panel comes up in both cases. It
            // opens in the folder of the current panel, not in the instrument folder above it.
            if (std::string(command.name) == "save as") {
                EXPECT_EQ(asked.title, "Save Panel Editor As...");
                EXPECT_EQ(asked.folder, panel.parent_path().string());
            }
        }
    }
}
