// The shipped set's program editor on the module's EXi template: PanelEXi loads as control 1999
// and starts the editor, the engines' templates come with the engines chosen, and an HD-1
// program asks for the HD-1 template.
#include <gtest/gtest.h>

#include <string>

#include "core/DataFile.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusSet.h"

namespace {

using ExiShippedSet = tvtest::NautilusSetTest;

std::vector<std::string> Imported(VTEditDoc* editor)
{
    std::vector<std::string> names;
    for (int i = 0; i < editor->m_importedTemplates.GetSize(); ++i)
        names.emplace_back(editor->m_importedTemplates[i]);
    return names;
}

TEST_F(ExiShippedSet, AnExiProgramOpensOnTheExiTemplate)
{
    DataFile* program = set.Entry(9902)->m_pDataFile;
    tvtest::SetEditorObjectByte(program, 2552, 0x03);
    VTEditDoc* editor = set.Editor(9902);
    ASSERT_NE(editor, nullptr);
    VTCustomControl* panel = set.Custom(9902, 1999);
    ASSERT_NE(panel, nullptr);
    VTCustomInterface* library = panel->GetCustomInterface();
    ASSERT_NE(library, nullptr);
    // What the template's init macro runs (this set's services record macros, run none).
    library->Fn(74, 0, 0, 0, 0);
    EXPECT_EQ(library->Fn(56, 0, 0, 0, 0), 3);
    // The start-up ran: the scale at 100 %, the common controls imported, the template kept.
    EXPECT_EQ(panel->m_pCallback->GetVVar(301), 100);
    EXPECT_EQ(Imported(editor), (std::vector<std::string>{"Patch.Common.klt"}));
    EXPECT_STREQ(program->m_pShdr->m_defn, "Nautilus/Program.klt");
    EXPECT_STREQ(program->m_pShdr->m_dataType, "EXi");
    // Two engines: their templates come once each, with their level controls.
    VTAccess access(panel);
    access.SetControlVal(40570, 1);
    access.SetControlVal(40638, 6);
    library->Fn(42, 0, 0, 0, 0);
    library->Fn(42, 0, 0, 0, 0);
    EXPECT_EQ(Imported(editor), (std::vector<std::string>{"Patch.Common.klt", "Patch.AL-1.klt", "Patch.MOD-7.klt"}));
    EXPECT_NE(editor->m_controls.GetControlByID(21000), nullptr);
    EXPECT_NE(editor->m_controls.GetControlByID(35178), nullptr);
    EXPECT_EQ(editor->m_controls.GetControlByID(20000), nullptr);
    EXPECT_EQ(library->Fn(44, 1, 0, 0, 0), access.GetControlVal(35178));
    // The library serves the template's lists: the bus select's entries.
    EXPECT_EQ(library->GetTextResourceSize(49), 20);
}

TEST_F(ExiShippedSet, AnHd1ProgramAsksForTheHd1Template)
{
    DataFile* program = set.Entry(9902)->m_pDataFile;
    tvtest::SetEditorObjectByte(program, 2552, 0x07);
    VTEditDoc* editor = set.Editor(9902);
    ASSERT_NE(editor, nullptr);
    set.Custom(9902, 1999)->GetCustomInterface()->Fn(74, 0, 0, 0, 0);
    EXPECT_STREQ(program->m_pShdr->m_defn, "Nautilus/Program HD-1.klt");
    EXPECT_STREQ(program->m_pShdr->m_dataType, "HD-1");
    // Nothing of the EXi start-up ran; the HD-1 template comes once the library's call is done.
    EXPECT_TRUE(Imported(editor).empty());
    EXPECT_NE(editor->m_controls.GetControlByID(40378), nullptr);
    editor->SendMessage(33228, 0, 0);
    EXPECT_EQ(editor->m_controls.GetControlByID(40378), nullptr);
    EXPECT_NE(editor->m_controls.GetControlByID(1999), nullptr);
}

}  // namespace
