// The send objects' settings pages under a display, each opened by its object's Setup as the user
// meets it: laid out from its dialog file, filled from the object, written back on OK, with the
// rules between its switches, and the library page's program names.
#include <gtk/gtk.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/VTBasics.h"
#include "hostshim/MsgBox.h"
#include "plugins/common/MfxPages.h"
#include "plugins/common/SendObjects.h"
#include "tests/studio/helpers/OpenSheet.h"
#include "tests/studio/helpers/SheetAnswer.h"

namespace {

// Opens real settings sheets and works them as a user would. A test hands Answer an object and a
// callback; the object's Setup puts up the sheet, and the callback finds controls by page index
// and id, changes or inspects them, and presses OK where the object is to be written. The test
// then reads the object's fields or opens a second sheet on it. Environment, program type, the
// sub-tab flag and the alert hook are process-wide, so TearDown puts them back or clears them;
// alerts land in boxes instead of waiting for a user.
class MfxPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        VTBasics::Environment = 0;
        VTBasics::ProgramType = 0;
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<MfxPages*>(self)->boxes.emplace_back(alert.text != nullptr ? alert.text : "");
                return 1;
            },
            this);
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, which is destroyed after the test; left in
        // place, a later alert would write through it.
        HsSetAlertHook(nullptr, nullptr);
        VTBasics::Environment = savedEnvironment;
        VTBasics::ProgramType = savedType;
        g_mfxSubTab = false;
    }
    // Runs the object's Setup with the answer on its sheet; whether it was answered.
    bool Answer(VTMFX& object, const std::function<void(const tvtest::OpenSheet&)>& answer)
    {
        return tvtest::AnswerSheet([&] { object.Setup(nullptr); },
                                   [&](CPropertySheet& sheet) { answer(tvtest::OpenSheet{&sheet}); });
    }
    // Index 0 is the kind's own page and 1 the general page, except for the root kind, whose
    // general page is 0.
    static CPropertyPage* Page(const tvtest::OpenSheet& open, int index)
    {
        return static_cast<CPropertyPage*>(open.sheet->m_pages.GetAt(index));
    }
    static void Tick(const tvtest::OpenSheet& open, int page, const char* id, bool on)
    {
        GtkWidget* box = open.WidgetOn(Page(open, page), id);
        ASSERT_NE(box, nullptr) << id;
        // GTK emits the toggled signal just when the state changes, so ticking a box that is
        // already ticked runs none of the page's rules.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), on ? TRUE : FALSE);
        tvtest::Settle(20);
    }
    static bool Ticked(const tvtest::OpenSheet& open, int page, const char* id)
    {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(open.WidgetOn(Page(open, page), id))) != 0;
    }
    static bool Sensitive(const tvtest::OpenSheet& open, int page, const char* id)
    {
        // This reads the control's own flag, not that of its parents: a page that greyed an
        // enclosing box instead would fail the checks.
        return gtk_widget_get_sensitive(open.WidgetOn(Page(open, page), id)) != 0;
    }
    static void Click(const tvtest::OpenSheet& open, int page, const char* id)
    {
        gtk_button_clicked(GTK_BUTTON(open.WidgetOn(Page(open, page), id)));
        tvtest::Settle(20);
    }
    static void Type(const tvtest::OpenSheet& open, int page, const char* id, const char* text)
    {
        GtkWidget* entry = open.WidgetOn(Page(open, page), id);
        ASSERT_TRUE(entry != nullptr && GTK_IS_ENTRY(entry)) << id;
        gtk_entry_set_text(GTK_ENTRY(entry), text);
    }

    int savedEnvironment = VTBasics::Environment;
    int savedType = VTBasics::ProgramType;
    VTBasics basics;
    std::vector<std::string> boxes;
};

TEST_F(MfxPages, EachKindShowsItsPageAndTheGeneralPageFromTheirDialogFiles)
{
    struct Kind {
        std::unique_ptr<VTMFX> object;
        const char* caption;
        std::vector<const char*> own;  // the controls of the kind's page
    };
    Kind kinds[] = {
        {std::make_unique<PatchMFX>(nullptr, &basics), "Patch Plug-in Preferences",
         {"111", "101", "102", "112", "103", "105", "104", "106", "107", "108", "109", "110"}},
        {std::make_unique<BankMFX>(nullptr, &basics), "Bank Plug-in Preferences",
         {"111", "101", "102", "112", "103", "105", "104", "106", "107", "108", "109", "110"}},
        {std::make_unique<DBaseMFX>(nullptr, &basics), "Set Settings",
         {"112", "101", "102", "113", "103", "105", "104", "109", "111", "106", "107", "108", "110",
          "11002", "11003", "11004", "11005"}},
        {std::make_unique<LibMFX>(nullptr, &basics), "Library Plug-in Preferences",
         {"115", "117", "101", "110", "102", "111", "116", "118", "106", "114", "107", "103", "105",
          "104", "108", "112"}},
    };
    // Several ids, such as 101 and 102, occur on both pages, so a control is known by page and id
    // together.
    const std::vector<const char*> general = {"101", "102", "103", "106", "115", "116", "117",
                                              "118", "119", "108", "109", "11000"};
    for (Kind& kind : kinds) {
        SCOPED_TRACE(kind.caption);
        // A failed ASSERT in the callback leaves the callback alone, not the test; the outer
        // ASSERT_TRUE tells just whether the sheet was answered.
        ASSERT_TRUE(Answer(*kind.object, [&](const tvtest::OpenSheet& open) {
            EXPECT_STREQ(open.sheet->m_strCaption, kind.caption);
            ASSERT_EQ(open.sheet->m_pages.GetSize(), 2);
            for (const char* id : kind.own)
                EXPECT_NE(open.WidgetOn(Page(open, 0), id), nullptr) << id;
            open.ShowPage(1);
            tvtest::Settle(50);
            for (const char* id : general)
                EXPECT_NE(open.WidgetOn(Page(open, 1), id), nullptr) << id;
        }));
    }
    // The root kind: the general page alone.
    VTMFX root(&basics);
    ASSERT_TRUE(Answer(root, [&](const tvtest::OpenSheet& open) {
        EXPECT_STREQ(open.sheet->m_strCaption, "VST Plug-in Preferences");
        EXPECT_EQ(open.sheet->m_pages.GetSize(), 1);
        tvtest::SavePicture(open.Window(), "mfx-general-page");
    }));
}

TEST_F(MfxPages, TypedNumbersAndTimesAreStoredAsTheSettingsAsk)
{
    struct Case {
        int page;  // 0 the patch page, 1 the general page
        const char* id;
        const char* typed;
        std::function<int(const PatchMFX&)> stored;
        int expected;
    };
    const auto size1 = [](const PatchMFX& o) { return static_cast<int>(o.m_mfx.size1); };
    const auto size2 = [](const PatchMFX& o) { return static_cast<int>(o.m_mfx.size2); };
    const auto program = [](const PatchMFX& o) { return static_cast<int>(o.m_ptch.program); };
    // A size has a floor of 100: 50 becomes 100, 250 stays, and text without a number gives 100. A
    // program is cut to one byte before it is capped at 127: 200 fits the byte and is capped to
    // 127, while 300 wraps to 300 - 256 = 44 and passes under the cap. Capping first would give
    // 127 for 300.
    const Case cases[] = {
        {1, "101", "50", size1, 100},   {1, "101", "250", size1, 250}, {1, "102", "size", size2, 100},
        {0, "105", "200", program, 127}, {0, "105", "300", program, 44}, {0, "105", "12", program, 12},
        {0, "105", "none", program, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.typed);
        PatchMFX object(nullptr, &basics);
        // No case expects 9, so a program that OK failed to write could not pass.
        object.m_ptch.program = 9;
        ASSERT_TRUE(Answer(object, [&](const tvtest::OpenSheet& open) {
            open.ShowPage(c.page);
            tvtest::Settle(30);
            Type(open, c.page, c.id, c.typed);
            open.Press("1");
        }));
        EXPECT_EQ(c.stored(object), c.expected);
    }
    // At most 9 characters of a time text are taken; the send position follows it.
    PatchMFX object(nullptr, &basics);
    ASSERT_TRUE(Answer(object, [&](const tvtest::OpenSheet& open) {
        // Eleven characters are typed; the first nine end after the first digit of the last field,
        // so 999 becomes 9.
        Type(open, 0, "109", "3:2:240:999");
        open.Press("1");
    }));
    EXPECT_STREQ(object.m_ptch.timeText, "3:2:240:9");
    EXPECT_DOUBLE_EQ(object.SendBeats(), CalcVSTTimeText("3:2:240:9"));
}

TEST_F(MfxPages, TickingOneSwitchClearsAndGreysThoseItExcludes)
{
    struct Case {
        bool set;  // the set page, else the bank page
        const char* ticked;
        std::vector<const char*> greyed;
    };
    // On the set page 103 and 109 exclude each other and both exclude 110 and 111; on the bank
    // page 103 excludes 106 and 107, and 107 excludes 103 in turn.
    const Case cases[] = {
        {true, "103", {"109", "111", "110"}},
        {true, "109", {"103", "111", "110"}},
        {false, "103", {"106", "107"}},
        {false, "107", {"103"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set ? "set " : "bank ") + c.ticked);
        std::unique_ptr<BankMFX> object = c.set ? std::make_unique<DBaseMFX>(nullptr, &basics)
                                                : std::make_unique<BankMFX>(nullptr, &basics);
        ASSERT_TRUE(Answer(*object, [&](const tvtest::OpenSheet& open) {
            // The switches to be excluded are ticked first; otherwise finding them clear below
            // would prove nothing.
            for (const char* id : c.greyed)
                Tick(open, 0, id, true);
            Tick(open, 0, c.ticked, true);
            for (const char* id : c.greyed) {
                EXPECT_FALSE(Ticked(open, 0, id)) << id;
                EXPECT_FALSE(Sensitive(open, 0, id)) << id;
            }
            Tick(open, 0, c.ticked, false);
            for (const char* id : c.greyed)
                EXPECT_TRUE(Sensitive(open, 0, id)) << id;
            // Opened with the switch on, the page starts with the rule applied.
            Tick(open, 0, c.ticked, true);
            open.Press("1");
        }));
        // A second sheet on the same object: the tick has to come from what OK stored, and no
        // toggle by the user has run the rule yet.
        ASSERT_TRUE(Answer(*object, [&](const tvtest::OpenSheet& open) {
            EXPECT_TRUE(Ticked(open, 0, c.ticked));
            for (const char* id : c.greyed)
                EXPECT_FALSE(Sensitive(open, 0, id)) << id;
        }));
    }
}

TEST_F(MfxPages, WhatThePluginsSetSheetLetsTheUserChange)
{
    // The single-instrument editor inside a VST host, its own send object.
    VTBasics::Environment = 2;
    VTBasics::ProgramType = 5;
    DBaseMFX object(nullptr, &basics);
    object.SetPluginOwned(true);
    // A value other than 0, so that an OK which stored the hidden switch as unticked would show
    // afterwards.
    object.m_dbas.wholeSet = 1;
    ASSERT_TRUE(Answer(object, [&](const tvtest::OpenSheet& open) {
        for (const char* id : {"103", "105", "104", "109", "111", "110", "108"})
            EXPECT_FALSE(gtk_widget_get_visible(open.WidgetOn(Page(open, 0), id))) << id;
        open.ShowPage(1);
        tvtest::Settle(50);
        for (const char* id : {"115", "116", "117", "118", "119", "101", "102", "106"})
            EXPECT_FALSE(Sensitive(open, 1, id)) << id;
        open.Press("1");
    }));
    EXPECT_EQ(object.m_dbas.wholeSet, 1) << "a hidden setting still holds";
    EXPECT_FALSE(g_mfxSubTab) << "the set sheet's flag ends with it";
    // A bank page shown while the set sheet runs lets its events be.
    g_mfxSubTab = true;
    // The flag is set by hand in place of a running set sheet, and the environment and program
    // type from above still apply; TearDown undoes all three.
    BankMFX bank(nullptr, &basics);
    ASSERT_TRUE(Answer(bank, [&](const tvtest::OpenSheet& open) {
        for (const char* id : {"111", "101", "102", "112", "103", "105", "108", "109"})
            EXPECT_FALSE(Sensitive(open, 0, id)) << id;
        EXPECT_TRUE(Sensitive(open, 0, "104"));
    }));
}

TEST_F(MfxPages, TheLibraryPageNamesPrograms)
{
    LibMFX object(nullptr, &basics);
    // Stored before the sheet opens, since the list is filled from the object; row 7 then reads
    // "7. Old".
    std::strcpy(object.m_lib.programNames[7], "Old");
    std::vector<std::string> rows;
    ASSERT_TRUE(Answer(object, [&](const tvtest::OpenSheet& open) {
        GtkWidget* list = open.WidgetOn(Page(open, 0), "112-view");
        ASSERT_TRUE(list != nullptr && GTK_IS_TREE_VIEW(list));
        const auto select = [&](int row) {
            // The -1 ends the index list. Rows count from 0 and equal the program number, so row 5
            // edits programNames[5]; the path belongs to the caller and is freed once the
            // selection has used it.
            GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
            gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)), path);
            gtk_tree_path_free(path);
            tvtest::Settle(30);
        };
        Click(open, 0, "119");  // Add, nothing chosen
        Click(open, 0, "120");  // Clear, nothing chosen
        select(5);
        Type(open, 0, "105", "");
        Click(open, 0, "119");
        Type(open, 0, "105", "A name longer than thirty characters");
        Click(open, 0, "119");
        select(7);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(open.WidgetOn(Page(open, 0), "105"))), "7. Old")
            << "the chosen row's text";
        Click(open, 0, "120");
        tvtest::SavePicture(open.Window(), "mfx-library-page");
        // The name entry doubles as the program number: the text left in it at OK is read as the
        // program, here 3.
        Type(open, 0, "105", "3");
        open.Press("1");
    }));
    // One box for each refused click, in click order; the accepted Add and Clear bring none.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please select a patch number for the patch name.",
                                               "Please select a patch name to remove.",
                                               "Please enter a patch name to associate with a patch number"}));
    // Names keep 30 characters: the 36 typed are cut after the first four letters of the last
    // word.
    EXPECT_STREQ(object.m_lib.programNames[5], "A name longer than thirty char");
    EXPECT_STREQ(object.m_lib.programNames[7], "");
    EXPECT_EQ(object.m_ptch.program, 3);
}

}  // namespace
