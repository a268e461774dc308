// The panel's right-click menu as the editor builds it, under a display (menus load from the
// build's resource folder only there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorWindow.h"
#include "core/private/Menu.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "hostshim/App.h"
#include "hostshim/Menu.h"

namespace {

using tvtest::Editor;

// Builds the panel's quick menu and compares the titles found under given command numbers. Items
// flattens the menu's top level into pairs of number and title, and TitleOf searches them. The
// test does this for two program types with the same make and data type. The program type outlives
// the short-lived VTBasics objects that set it, so the fixture notes it before each test and puts
// it back afterwards.
std::vector<std::pair<int64_t, std::string>> Items(CMenu* menu)
{
    std::vector<std::pair<int64_t, std::string>> items;
    for (const HsMenuItem& item : menu->GetSafeHmenu()->items)
        items.emplace_back(item.tag, item.title);
    return items;
}

// The first match wins. A number that isn't in the menu gives "(none)", so a test can check for
// absence too.
std::string TitleOf(const std::vector<std::pair<int64_t, std::string>>& items, int64_t command)
{
    for (const auto& item : items)
        if (item.first == command)
            return item.second;
    return "(none)";
}

class EditQuickMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        // Passing -1 asks for the current type without setting one.
        m_programType = VTBasics(nullptr).MainProgramType(-1);
    }
    void TearDown() override { VTBasics(nullptr).MainProgramType(m_programType); }

    CWinApp m_app;
    // TearDown runs even if SetUp stops at the display check, and then sets this value.
    int m_programType = 5;
};

}  // namespace

TEST_F(EditQuickMenu, TheEditMenuGainsThePatchItemsNamedAsTheProgramNamesThem)
{
    const struct {
        int programType;
        const char* transmit;
        const char* get;
        const char* open;
    } cases[] = {
        {5, "Transmit Voice", "Get Voice", "Open Voice..."},
        {3, "Transmit Synthmaker Voice", "Get Voice from Synthmaker", "Open Synthmaker Voice..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programType);
        Editor editor;
        // Has to be set before BuildQuickMenu, because the titles depend on it: type 3 puts the
        // make into them, type 5 leaves it out.
        VTBasics(nullptr).MainProgramType(c.programType);
        std::snprintf(editor.doc->Info()->m_make, sizeof editor.doc->Info()->m_make, "Synthmaker");
        std::snprintf(editor.doc->Info()->m_dataType, sizeof editor.doc->Info()->m_dataType, "Voice");
        CMenu bar;
        CMenu* menu = editor.window->BuildQuickMenu(bar);
        ASSERT_NE(menu, nullptr);
        const auto items = Items(menu);
        EXPECT_EQ(TitleOf(items, 400), c.transmit);
        EXPECT_EQ(TitleOf(items, 35782), c.get);
        EXPECT_EQ(TitleOf(items, 33621), c.open);
        EXPECT_EQ(TitleOf(items, 57634), "Copy");  // the editor's own Edit menu
        EXPECT_EQ(TitleOf(items, 33571), "(none)");  // storing is for editors in a set
    }
}
