// Property sheets under a display: the sheet's size from its largest page, a tab per page
// labelled with the page's identifier, switching pages, Apply and OK applying only the changed
// pages, Cancel applying nothing, and "Close" after CancelToClose.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/private/Resources.h"
#include "core/private/View.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/Segments.h"
#include "helpers/GdkInput.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "hostshim/PropertySheet.h"

namespace {

// Message that ScriptedSheet posts to itself to start its scenario.
constexpr UINT kRun = WM_USER + 21;

// A page layout of the given size whose content has the given GtkBuilder id.
std::string PageUi(const char* id, int width, int height)
{
    // The id is pasted into an XML attribute unescaped, so it must not hold quotes or other markup
    // characters. The two sizes become the window's default size, from which the sheet's own size
    // is expected to follow.
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkWindow" id="window">
    <property name="default-width">)") + std::to_string(width) + R"(</property>
    <property name="default-height">)" + std::to_string(height) + R"(</property>
    <child>
      <object class="GtkFixed" id=")" + id + R"(">
        <property name="visible">True</property>
        <child><object class="GtkEntry" id="2101"><property name="visible">True</property></object>
          <packing><property name="x">10</property><property name="y">10</property></packing></child>
      </object>
    </child>
  </object>
</interface>
)";
}

class CountingPage : public CPropertyPage {
public:
    using CPropertyPage::CPropertyPage;
    int applied = 0;
    // Set in OnApply when the parent sheet still had its window, which tells applying before the
    // sheet ends from applying after it.
    bool sheetWasOpen = false;

    BOOL OnApply() override
    {
        ++applied;
        // The cast gives null for a parent that is not a property sheet, and sheetWasOpen then
        // keeps its value.
        if (auto* sheet = dynamic_cast<CPropertySheet*>(m_pParentWnd))
            sheetWasOpen = sheet->m_pWindow != nullptr;
        return CPropertyPage::OnApply();
    }
};

// A sheet that runs a scenario from inside its modal loop, once its pages are in place.
class ScriptedSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;
    std::function<void(ScriptedSheet&)> scenario;

    BOOL OnInitDialog() override
    {
        // Posted, not called: the message waits for the modal loop, so the scenario starts after
        // OnInitDialog has returned and can press buttons that end that loop.
        PostMessage(kRun);
        return CPropertySheet::OnInitDialog();
    }
    int MessageMap(UINT message, WPARAM, LPARAM) override
    {
        // 0 leaves a message unhandled; only kRun is answered here.
        if (message != kRun)
            return 0;
        if (scenario)
            scenario(*this);
        return 1;
    }

    GtkWidget* Widget(const char* id) const { return tvtest::FindWidget(HsNativeOf(m_pWindow)->window, id); }
    HsSegments* Tabs() const { return HsSegmentsOfView(m_hTab); }
    // Buttons are found by their command number as text: "1" is OK, "2" Cancel, "3" Apply and "5"
    // Help.
    void Press(const char* id) const { gtk_button_clicked(GTK_BUTTON(Widget(id))); }
    bool ApplyOn() const { return gtk_widget_get_sensitive(Widget("3")); }
};

class PropertySheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        const std::string folder = tvtest::MakeTempDir("res");
        // The file name carries the page's number, so CountingPage(4401) is laid out from
        // DLG_4401.ui. The three sizes differ so that the largest page can be told from the
        // others.
        tvtest::WriteFileBytes(folder + "/DLG_4401.ui", PageUi("MIDI", 400, 300));
        tvtest::WriteFileBytes(folder + "/DLG_4402.ui", PageUi("___object_9___", 300, 200));
        tvtest::WriteFileBytes(folder + "/DLG_4403.ui", PageUi("1234", 350, 250));
        HsSetResourceFolderForTests(folder);
    }
    void TearDown() override { HsSetResourceFolderForTests(""); }

    // Members are built before SetUp runs, so the pages exist before their layout files do; the
    // files are in place by the time a test calls DoModal.
    CountingPage midi{4401};
    CountingPage display{4402};
    CountingPage paths{4403};
};

TEST_F(PropertySheets, TabsSwitchPagesAndApplyTouchesOnlyChangedPages)
{
    ScriptedSheet sheet("Preferences");
    for (CPropertyPage* page : {&midi, &display, &paths})
        sheet.AddPage(page);
    // The checks inside the scenario count for nothing if it never runs, so this flag is tested
    // after DoModal.
    bool ran = false;
    sheet.scenario = [&](ScriptedSheet& self) {
        ran = true;
        // The largest page is 400 by 300.
        EXPECT_EQ(self.m_pWindow->m_width, 440);
        EXPECT_EQ(self.m_pWindow->m_height, 420);
        EXPECT_EQ(self.m_pWindow->m_title, "Preferences");
        ASSERT_NE(self.Tabs(), nullptr);
        // Only "MIDI" is used as it stands. The other two identifiers are replaced by "Pg " and
        // the page's zero-based index, so the second page reads "Pg 1".
        EXPECT_EQ(self.Tabs()->m_labels, (std::vector<std::string>{"MIDI", "Pg 1", "Pg 2"}));
        EXPECT_EQ(self.Tabs()->m_selected, 0);
        EXPECT_TRUE(midi.IsWindowVisible());
        EXPECT_FALSE(display.IsWindowVisible());
        EXPECT_FALSE(self.ApplyOn());
        EXPECT_FALSE(gtk_widget_get_visible(self.Widget("5")));
        tvtest::SavePicture(HsNativeOf(self.m_pWindow)->window, "property-sheet");

        gtk_button_clicked(GTK_BUTTON(self.Tabs()->m_buttons[2]));
        EXPECT_FALSE(midi.IsWindowVisible());
        EXPECT_TRUE(paths.IsWindowVisible());

        // Apply with nothing changed is answered and does nothing.
        self.Press("3");
        // The third page is showing at this point, so a page that is not in front can also switch
        // Apply on.
        display.SetModified(true);
        EXPECT_TRUE(self.ApplyOn());
        self.Press("3");
        EXPECT_EQ(display.applied, 1);
        EXPECT_EQ(display.m_bModified, 0);
        EXPECT_FALSE(self.ApplyOn());
        // The earlier Apply cleared the modified mark, so pressing again must leave the count at
        // 1.
        self.Press("3");
        EXPECT_EQ(display.applied, 1);

        // Help answers without doing anything.
        EXPECT_EQ(self.SendMessage(WM_COMMAND, 5, 0), 1);

        // Leaves a change pending on purpose: ending the sheet through button 2 must drop it, even
        // when that button reads "Close".
        midi.SetModified(true);
        midi.CancelToClose();
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(self.Widget("2"))), "Close");
        self.Press("2");
    };
    // DoModal returns the number of the button that ended the sheet, and the new label does not
    // alter it.
    EXPECT_EQ(sheet.DoModal(), 2);
    EXPECT_TRUE(ran);
    EXPECT_EQ(midi.applied, 0);
    EXPECT_EQ(paths.applied, 0);
    // The page and sheet objects outlive their windows, so the handles have to be cleared once the
    // sheet has ended.
    EXPECT_EQ(midi.m_hWnd, nullptr);
    EXPECT_EQ(sheet.m_pWindow, nullptr);
    EXPECT_EQ(sheet.m_hApply, nullptr);
}

TEST_F(PropertySheets, OkAppliesTheChangedPagesBeforeTheSheetEnds)
{
    ScriptedSheet sheet("Instrument");
    for (CPropertyPage* page : {&midi, &display, &paths})
        sheet.AddPage(page);
    sheet.scenario = [&](ScriptedSheet& self) {
        midi.SetModified(true);
        paths.SetModified(true);
        self.Press("1");
    };
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_EQ(midi.applied, 1);
    // OnApply found the sheet's window still there, so the pages are applied before the window is
    // taken down.
    EXPECT_TRUE(midi.sheetWasOpen);
    EXPECT_EQ(display.applied, 0);
    EXPECT_EQ(paths.applied, 1);
}

// SetModified(false) takes a page's change back: Apply goes off once no page waits, and that
// page is not applied.
TEST_F(PropertySheets, SetModifiedFalseTakesTheChangeBack)
{
    ScriptedSheet sheet("Preferences");
    for (CPropertyPage* page : {&midi, &display})
        sheet.AddPage(page);
    sheet.scenario = [&](ScriptedSheet& self) {
        midi.SetModified(true);
        display.SetModified(true);
        // Only one of the two pending changes is withdrawn, so Apply must stay on for the other
        // page.
        midi.SetModified(false);
        EXPECT_EQ(midi.m_bModified, 0);
        EXPECT_TRUE(self.ApplyOn());
        display.SetModified(false);
        EXPECT_FALSE(self.ApplyOn());
        // Sends Apply's command straight to the sheet, without going through the button, to show
        // that a withdrawn change is not applied that way either.
        self.SendMessage(WM_COMMAND, 3, 0);
        self.Press("2");
    };
    EXPECT_EQ(sheet.DoModal(), 2);
    EXPECT_EQ(midi.applied, 0);
    EXPECT_EQ(display.applied, 0);
}

TEST_F(PropertySheets, TenPagesMakeTheSheetAsWideAsItsTabs)
{
    ScriptedSheet sheet("Many");
    // The sheet is handed plain pointers, so this vector owns the pages and has to outlive
    // DoModal.
    std::vector<std::unique_ptr<CountingPage>> pages;
    for (int i = 0; i < 10; ++i) {
        pages.push_back(std::make_unique<CountingPage>(4402));
        sheet.AddPage(pages.back().get());
    }
    int tabsWidth = 0;
    int width = 0;
    int height = 0;
    sheet.scenario = [&](ScriptedSheet& self) {
        // The sizes are copied out here because m_pWindow is null once DoModal has returned.
        tabsWidth = self.Tabs()->NaturalWidth();
        width = self.m_pWindow->m_width;
        height = self.m_pWindow->m_height;
        EXPECT_EQ(self.Tabs()->m_labels[9], "Pg 9");
        self.Press("2");
    };
    EXPECT_EQ(sheet.DoModal(), 2);
    EXPECT_GT(tabsWidth, 0);
    // Ten tabs need more room than a 300-pixel page, so the tabs set the width, with 20 added. The
    // height still follows the page: 200 + 120 = 320.
    EXPECT_EQ(width, tabsWidth + 20);
    EXPECT_EQ(height, 320);
}

TEST_F(PropertySheets, AMissingPageResourceLeavesItsTabEmpty)
{
    ScriptedSheet sheet("Partial");
    // No layout file is written for 4499, so this page cannot be built.
    CountingPage missing(4499);
    sheet.AddPage(&midi);
    sheet.AddPage(&missing);
    // Has to exist before DoModal, since the alert is raised while the sheet runs.
    tvtest::AlertRecorder alerts;
    sheet.scenario = [&](ScriptedSheet& self) {
        EXPECT_EQ(self.Tabs()->Count(), 2);
        EXPECT_EQ(missing.m_hWnd, nullptr);
        // Its tab shows no page.
        gtk_button_clicked(GTK_BUTTON(self.Tabs()->m_buttons[1]));
        // Choosing the empty tab still hides the page that was showing before.
        EXPECT_FALSE(midi.IsWindowVisible());
        self.Press("1");
    };
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_EQ(alerts.CountShowing("DLG_4499"), 1);
}

}  // namespace
