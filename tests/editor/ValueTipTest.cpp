// The value tooltip's text and place, and the document's work around its window: the menu a
// program type gets, the instrument INI path, the exit macro, releasing the editor and storing
// the frame's placement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DocFixture.h"
#include "core/DataFile.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditModule.h"
#include "editor/VTShowValue.h"

using tvtest::DocFixture;

namespace {

// A control of a chosen type and tooltip level with one binding and a fixed value text.
class TipControl : public VTControl {
public:
    TipControl(VTCallback& callback, int type, int level, const char* name, const char* value)
        : VTControl(callback), m_block(std::make_unique<VTCommon>(this, &callback)),
          m_level(level), m_value(value)
    {
        m_type = static_cast<WORD>(type);
        std::snprintf(m_name, sizeof m_name, "%s", name);
    }
    // There is one block only, so a positive index gives null.
    VTCommon* GetCommon(int n) override { return n <= 0 ? m_block.get() : nullptr; }
    // The level under which the tip appears: a control of level 2 stays silent at preference 1,
    // one of level 1 shows at 1 and 2.
    int ShowPopup() override { return m_level; }
    void GetString(char* out, int size) override { std::snprintf(out, size, "%s", m_value); }
    int GetPopupStyle() override { return 0; }
    void Invalidate(bool) override {}
    VTCommon& Block() { return *m_block; }

private:
    std::unique_ptr<VTCommon> m_block;
    int m_level;
    // Not owned: the string must outlive the control, which the literals passed in these tests do.
    const char* m_value;
};

constexpr int kKnob = 7;
constexpr int kNumeric = 0;
constexpr int kStringList = 4;
constexpr int kText = 8;

struct TipFixture : DocFixture {
    TipControl& Add(int id, int type, int level, const char* name, const char* value)
    {
        auto* control = new TipControl(*doc.Callback(), type, level, name, value);
        // The id is what another control's m_updateIds refers to, so it has to be set for a
        // Numeric to be found.
        control->m_id = static_cast<WORD>(id);
        doc.m_controls.Add(control);
        return *control;
    }
    // The text at a level, or "-" when the control shows none.
    std::string Text(VTControl& control, int level, bool help = false)
    {
        char out[512];
        // The buffer is read only when ComposeValueText reports a text; after false its content is
        // not looked at.
        return ComposeValueText(&control, level, help, out, sizeof out) ? out : "-";
    }
};

}  // namespace

TEST(ValueTip, ALevelAboveThePreferenceShowsNothing)
{
    TipFixture f;
    TipControl& knob = f.Add(1, kKnob, 1, "Cutoff", "64");
    TipControl& list = f.Add(2, kStringList, 2, "Wave", "Saw");
    TipControl& text = f.Add(3, kText, 0, "Label", "");
    TipControl& unnamed = f.Add(4, kKnob, 1, "", "3");
    TipControl& background = f.Add(5, kKnob, 1, "Back", "1");
    // Same type and level as the Cutoff knob, so the style alone accounts for the missing tip.
    background.m_style = 1;
    struct Case {
        VTControl* control;
        int level;
        const char* text;
    };
    // Level 0 in the first row silences even a level 1 knob. The Label has level 0 itself and the
    // fourth knob has no name, so both give nothing even at preference 2.
    const Case cases[] = {
        {&knob, 0, "-"},       {&knob, 1, "Cutoff = 64"}, {&knob, 2, "Cutoff = 64"},
        {&list, 1, "-"},       {&list, 2, "Wave = Saw"},  {&text, 2, "-"},
        {&unnamed, 2, "-"},    {&background, 2, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.Text(*c.control, c.level), c.text) << c.control->m_name << " " << c.level;
}

TEST(ValueTip, AKnobUpdatingANumericShowsTheNumericsText)
{
    TipFixture f;
    TipControl& knob = f.Add(1, kKnob, 1, "Attack", "12");
    f.Add(9, kNumeric, 1, "Shown", "12 ms");
    // With count 1 the first slot holds the id of the one control to update, here the Numeric with
    // id 9.
    knob.Block().m_updateCount = 1;
    knob.Block().m_updateIds[0] = 9;
    EXPECT_EQ(f.Text(knob, 1), "-");  // the Numeric shows the value already
    EXPECT_EQ(f.Text(knob, 2), "Attack = 12 ms");

    // Count 16: the ids from the first to the second are tried in order.
    knob.Block().m_updateCount = 16;
    // The range 5 to 10 takes in the Numeric's id 9, so its text "12 ms" replaces the knob's own
    // "12".
    knob.Block().m_updateIds[0] = 5;
    knob.Block().m_updateIds[1] = 10;
    EXPECT_EQ(f.Text(knob, 2), "Attack = 12 ms");
    // The range now ends at 8, short of id 9, so the knob falls back to its own value text.
    knob.Block().m_updateIds[1] = 8;
    EXPECT_EQ(f.Text(knob, 2), "Attack = 12");
}

TEST(ValueTip, HelpLineAddsTheControllerAndTheHelpText)
{
    TipFixture f;
    TipControl& knob = f.Add(1, kKnob, 1, "Cutoff", "64");
    // Level 3 depends on the help argument as well: without it the control shows nothing, although
    // level 2 would give its text.
    EXPECT_EQ(f.Text(knob, 3, false), "-");  // parameter help off
    EXPECT_EQ(f.Text(knob, 3, true), "Cutoff = 64");
    knob.Block().m_controller = 75;  // CC 74
    EXPECT_EQ(f.Text(knob, 3, true), "Cutoff = 64 :  CC #74");
    std::snprintf(knob.EditHelp(), VTControl::kHelpSize, "%s", "Filter brightness");
    EXPECT_EQ(f.Text(knob, 3, true), "Cutoff = 64 :  CC #74 - Filter brightness");
    // 0 means no controller, which is why the stored number is one above the CC number: CC 0 would
    // be stored as 1. The help text then follows the colon directly, without the dash.
    knob.Block().m_controller = 0;
    EXPECT_EQ(f.Text(knob, 3, true), "Cutoff = 64 : Filter brightness");
}

TEST(ValueTip, PlacedAboveElseBelowAndKeptInsideTheEditor)
{
    struct Case {
        CRect control;
        bool leftHand;
        CPoint at;
    };
    const tagSIZE tip{60, 20};
    const tagSIZE bounds{400, 300};
    // Above means top - 16 - tip height: 100 - 16 - 20 = 64. With top 10 that is -26, so the tip
    // goes below at 40 + 16 = 56. On the right x is held to 400 - 60 - 16 = 324. In the last row
    // below would be 280 + 16 = 296, and 296 + 20 passes 300, so y becomes 300 - 20 = 280.
    const Case cases[] = {
        {CRect(100, 100, 140, 130), false, CPoint(100, 64)},  // above, 16 clear
        {CRect(100, 10, 140, 40), false, CPoint(100, 56)},    // near the top: below
        {CRect(-30, 100, 10, 130), false, CPoint(0, 64)},     // scrolled off the left
        {CRect(380, 100, 420, 130), false, CPoint(324, 64)},  // 16 from the right edge
        {CRect(380, 100, 420, 130), true, CPoint(324, 214)},  // left hand: above the mouse
        {CRect(100, 290, 140, 330), false, CPoint(100, 254)},
        {CRect(100, 15, 140, 280), false, CPoint(100, 280)},  // below runs out: the bottom
    };
    for (const Case& c : cases) {
        // 250 is the mouse's y. It decides only the left-hand row, where 250 - 16 - 20 = 214; the
        // other rows follow from the control's rectangle.
        const CPoint at = PlaceValueTip(c.control, tip, bounds, c.leftHand, 250);
        EXPECT_EQ(at.x, c.at.x) << c.control.left << "," << c.control.top;
        EXPECT_EQ(at.y, c.at.y) << c.control.left << "," << c.control.top;
    }
}

TEST(EditorMenu, OnlyTheSingleInstrumentProgramGetsMenu101)
{
    tvtest::EditorBasics basics;
    for (int type : {0, 1, 3, 4, 5, 6}) {
        basics.MainProgramType(type);
        EXPECT_EQ(VTEditGetMenuID(&basics), type == 5 ? 101U : 55U) << type;
    }
    // With no basics there is no program type to ask, and the ordinary menu 55 is the answer.
    EXPECT_EQ(VTEditGetMenuID(nullptr), 55U);
}

TEST(EditDocWindowSide, InstrumentIniReplacesOnlyTheNamesExtension)
{
    struct Case {
        const char* definition;
        const char* ini;
    };
    // Only a dot after the last separator starts an extension. The dot in Maker.v2 belongs to a
    // folder, so .ini is added to Unit; in c.d.klt only .klt goes. Slash and backslash both count
    // as separators.
    const Case cases[] = {
        {"Demo Synth\\Demo Program.klt", "\\Demo Synth\\Demo Program.ini"},
        {"Maker.v2\\Unit", "\\Maker.v2\\Unit.ini"},
        {"a.b/c.d.klt", "\\a.b/c.d.ini"},
    };
    for (const Case& c : cases) {
        DocFixture f;
        SetDefn(f.data.synth(), c.definition);
        char ini[520];
        ASSERT_TRUE(f.doc.CreateIni(ini, sizeof ini));
        const std::string path = ini;
        // Only the end of the path is compared, as its beginning comes from the fixture's folders.
        // The + 1 skips the leading backslash, leaving the separator before the instrument's
        // folder out of the comparison.
        const std::string tail = c.ini + 1;
        // Without this check a shorter path would make the subtraction below wrap around and
        // substr throw.
        ASSERT_GE(path.size(), tail.size());
        EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << c.definition;
    }
    DocFixture none;
    // The buffer starts non-empty, so the empty string afterwards shows that a failed CreateIni
    // clears it.
    char ini[16] = "x";
    EXPECT_FALSE(none.doc.CreateIni(ini, sizeof ini));
    EXPECT_STREQ(ini, "");
}

TEST(EditDocWindowSide, ExitRunsTheMacroThenTheFunction)
{
    DocFixture f;
    std::vector<std::vector<BYTE>> programs;
    f.basics->macro = [&](const tvtest::MacroRun& run) {
        // The six bytes are copied during the call, so the checks below do not depend on the
        // program's buffer still existing.
        programs.emplace_back(run.code, run.code + 6);
        return 0;
    };
    f.doc.MacroOnExit();  // neither set: nothing
    EXPECT_TRUE(programs.empty());

    f.doc.m_wndo.m_optionNumber = 12;
    f.doc.MacroOnExit();
    ASSERT_EQ(programs.size(), 1U);
    // The option number 12 arrives as the fifth byte of the program.
    EXPECT_EQ(programs[0], (std::vector<BYTE>{0x22, 0, 0, 0, 12, 7}));
}

TEST(EditDocWindowSide, ReleasingTheEditorKeepsOrDropsTheTemplate)
{
    DocFixture f;
    f.AddMidiControl();
    f.doc.m_importedTemplates.Add("Part.klt");
    f.doc.m_templateLoaded = 1;
    f.doc.m_bitmapsCreated = 1;
    // Sets layer 7's state to 0, which the two releases below treat differently.
    f.doc.LayerShowHide(0, 7);
    f.doc.CreateBackup();
    ASSERT_EQ(f.doc.m_backups.size(), 1U);

    // Keeping the template leaves controls, bitmaps and layer states as they are, but the backups
    // are dropped all the same.
    f.doc.ReleaseEditor(true);
    EXPECT_TRUE(f.doc.m_backups.empty());
    EXPECT_EQ(f.doc.m_controls.GetSize(), 1);
    EXPECT_EQ(f.doc.m_bitmapsCreated, 1);
    EXPECT_EQ(f.doc.GetLayerState(7), 0);

    // Dropping the template empties the control and import lists, clears both flags and gives
    // layer 7 a non-zero state again.
    f.doc.ReleaseEditor(false);
    EXPECT_EQ(f.doc.m_controls.GetSize(), 0);
    EXPECT_EQ(f.doc.m_importedTemplates.GetSize(), 0);
    EXPECT_FALSE(f.doc.TemplateLoaded());
    EXPECT_EQ(f.doc.m_bitmapsCreated, 0);
    EXPECT_NE(f.doc.GetLayerState(7), 0);
}

TEST(EditDocWindowSide, PlacementNeedsAFramedWindowOutsidePlugins)
{
    DocFixture f;
    DFXtra extras{};
    f.data.file->m_pXtra = &extras;
    f.doc.SetXtra();  // no window
    EXPECT_EQ(extras.m_saveTime, 0U);
    // The extras are a local of this test and are destroyed before the fixture, so the file must
    // not keep pointing at them.
    f.data.file->m_pXtra = nullptr;
}
