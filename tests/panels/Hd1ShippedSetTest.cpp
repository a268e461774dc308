// The shipped set's program editor on the module's HD-1 template with PanelHD1 as control 1999:
// the start-up, the pages' enabling on the template's own controls, and the switch between the
// two engines' templates in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataFile.h"
#include "editor/VTCallback.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusSet.h"

namespace {

class Hd1ShippedSet : public tvtest::NautilusSetTest {
protected:
    // The program editor on `templateName`, its library started.
    VTCustomInterface* Open(const char* templateName, int programType)
    {
        program = set.Entry(9902)->m_pDataFile;
        std::snprintf(program->m_pShdr->m_defn, sizeof program->m_pShdr->m_defn, "%s", templateName);
        tvtest::SetEditorObjectByte(program, 2552, programType);
        editor = set.Editor(9902);
        if (!editor)
            return nullptr;
        VTCustomControl* panel = set.Custom(9902, 1999);
        VTCustomInterface* library = panel ? panel->GetCustomInterface() : nullptr;
        if (!library)
            return nullptr;
        library->Fn(74, 0, 0, 0, 0);
        return library;
    }
    VTControl* Control(int id) const { return editor->m_controls.GetControlByID(id); }
    // The editor's service object, as its controls reach it.
    VTCallback* Host() const { return Control(1999)->m_pCallback; }

    DataFile* program = nullptr;
    VTEditDoc* editor = nullptr;
};

TEST_F(Hd1ShippedSet, StartsOnTheHd1TemplateAndKeepsIt)
{
    VTCustomInterface* library = Open("Nautilus/Program HD-1.klt", 0x07);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->Fn(115, 0, 0, 0, 0), 3);
    EXPECT_STREQ(program->m_pShdr->m_defn, "Nautilus/Program HD-1.klt");
    EXPECT_STREQ(program->m_pShdr->m_dataType, "HD-1");
    // The velocity zones' count of the version-3 layout.
    EXPECT_EQ(library->GetTextResourceSize(36) > 0, true);
}

TEST_F(Hd1ShippedSet, PagesFollowTheTemplatesControls)
{
    VTCustomInterface* library = Open("Nautilus/Program HD-1.klt", 0x07);
    ASSERT_NE(library, nullptr);
    VTAccess access(set.Custom(9902, 1999));
    // LFO waveform: above 11 disables the first control, 2 and 14 the second.
    struct Wave {
        int wave;
        bool first, second;
    };
    for (const Wave& w : {Wave{12, true, false}, Wave{14, true, true}, Wave{2, false, true}, Wave{0, false, false}}) {
        access.SetControlVal(396, w.wave);
        library->Fn(6, 0, 0, 0, 0);
        EXPECT_EQ(Control(406)->GetDisable(), w.first) << w.wave;
        EXPECT_EQ(Control(408)->GetDisable(), w.second) << w.wave;
    }
    // Oscillator mode: Double shows the second oscillator's layer and its drum-kit settings
    // stay off; Drums turns them on.
    struct Mode {
        int mode;
        bool layer24, kitSettings;
    };
    for (const Mode& m : {Mode{1, true, false}, Mode{0, false, false}, Mode{2, false, true}, Mode{3, true, true}}) {
        access.SetControlVal(10, m.mode);
        library->Fn(16, 0, 0, 0, 0);
        library->Fn(8, 0, 0, 0, 0);
        EXPECT_EQ(Host()->isLayerVisible(24) == 1, m.layer24) << m.mode;
        EXPECT_EQ(!Control(849)->GetDisable(), m.kitSettings) << m.mode;
    }
    // The filter routing indicators (their own hidden state; the page's layer decides the rest):
    // type 3 hides the second whatever its control reads.
    access.SetControlVal(530, 3);
    access.SetControlVal(542, 1);
    access.SetControlVal(596, 1);
    // The filter page, as the page switch shows it.
    Host()->SetVVar(20, 7);
    library->Fn(39, 0, 0, 0, 0);
    EXPECT_FALSE(Control(907)->m_hidden);
    EXPECT_TRUE(Control(909)->m_hidden);
    access.SetControlVal(530, 1);
    library->Fn(12, 0, 0, 0, 0);
    EXPECT_FALSE(Control(909)->m_hidden);
    // Pages 49 and 67 change nothing but the page layers: layer 69 alone of them is shown.
    for (int page : {49, 67}) {
        Host()->LayerShow(5);
        Host()->SetVVar(20, page);
        library->Fn(39, 0, 0, 0, 0);
        EXPECT_EQ(Host()->isLayerVisible(5), 0) << page;
        EXPECT_EQ(Host()->isLayerVisible(69), 1) << page;
    }
}

// Each library asks for the other engine's template when the program is of that engine (as a
// dump of that engine leaves it); the template changes only once the library's call has returned
// (message 33228), so the asking object is never called back while it is being replaced.
TEST_F(Hd1ShippedSet, TheOtherEnginesProgramSwitchesTheTemplateBothWays)
{
    struct Case {
        const char* from;
        int programType;
        const char* to;
        const char* engine;
        long dataVersion;  // selector 115 of the library then loaded
    };
    const Case cases[] = {
        {"Nautilus/Program HD-1.klt", 0x03, "Nautilus/Program.klt", "EXi", 0},
        {"Nautilus/Program.klt", 0x07, "Nautilus/Program HD-1.klt", "HD-1", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        VTCustomInterface* library = Open(c.from, c.programType == 0x03 ? 0x07 : 0x03);
        ASSERT_NE(library, nullptr);
        VTCustomControl* asking = set.Custom(9902, 1999);
        tvtest::SetEditorObjectByte(program, 2552, c.programType);
        EXPECT_EQ(library->Fn(49, 0, 0, 0, 0), 1);
        EXPECT_STREQ(program->m_pShdr->m_defn, c.to);
        EXPECT_STREQ(program->m_pShdr->m_dataType, c.engine);
        // The asking library's control is the editor's until the editor loads the template.
        EXPECT_EQ(editor->m_controls.GetControlByID(1999), asking);
        editor->SendMessage(33228, 0, 0);
        VTCustomControl* now = set.Custom(9902, 1999);
        ASSERT_NE(now, nullptr);
        ASSERT_NE(now->GetCustomInterface(), nullptr);
        EXPECT_EQ(now->GetCustomInterface()->Fn(115, 0, 0, 0, 0), c.dataVersion);
        // The program of its own engine keeps the template.
        EXPECT_EQ(now->GetCustomInterface()->Fn(49, 0, 0, 0, 0), 0);
    }
}

}  // namespace
