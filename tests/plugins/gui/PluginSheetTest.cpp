// An instrument's settings sheet inside a plug-in host, under a display: it ends with the send
// settings page over the plug-in's send object, which the services' main window gives; OK writes
// the boxes and fields into that object. The program on its own shows no such page.
#include <gtk/gtk.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "plugins/common/PluginMfxPage.h"
#include "plugins/common/SendObjects.h"
#include "studio/VTSettingsSheet.h"
#include "tests/studio/helpers/OpenSheet.h"
#include "tests/studio/helpers/SheetAnswer.h"

namespace {

// The plug-in client window as the sheet asks it: its send object (33056).
class ClientWindow : public CWnd {
public:
    // Hands the object's address back as the message result, so the sheet works on the fixture's
    // own send object and not on a copy. Other messages take the base class's way.
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == kAskSendObject)
            return reinterpret_cast<LRESULT>(send);
        return CWnd::WindowProc(message, w, l);
    }
    // Not owned: SetUp points it at the fixture's member, which lives as long as the window does.
    DBaseMFX* send = nullptr;
};

class PluginSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        file = AllocDataFile();
        // The header chunk must exist before the make is written, since the copy goes straight
        // through m_pShdr.
        ASSERT_TRUE(AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth)));
        std::strcpy(file->m_pShdr->m_make, "Acme");
        client.send = &send;
        basics.m_ownerWnd = &client;
        // The page maker is set for the whole process, so TearDown takes it out again; otherwise a
        // later test's sheet could still get the page.
        SetSettingsPluginPageMaker(&MakePluginMfxPage);
    }
    void TearDown() override
    {
        SetSettingsPluginPageMaker(nullptr);
        VTBasics::Environment = savedEnvironment;
        FreeDataFile(file);
    }

    // Read when the fixture is built, before a test body changes the static, so TearDown can put
    // back the value the process had.
    int savedEnvironment = VTBasics::Environment;
    ClientWindow client;
    VTBasics basics;
    DBaseMFX send{nullptr, nullptr};
    DataFile* file = nullptr;
};

TEST_F(PluginSheet, TheSendSettingsPageEndsTheSheetAndOkWritesTheSendObject)
{
    VTBasics::Environment = 2;
    send.m_bankBlock.program = 5;
    int pages = 0;
    std::string time;
    // The first function opens the sheet and the second works on it while it is open. A failed
    // ASSERT in the second leaves only that function, so what the later checks need is carried out
    // in pages and time.
    const bool answered = tvtest::AnswerSheet(
        [&] { basics.StatRequest(nullptr, file, &basics, 0x01, 0, nullptr, nullptr, nullptr); },
        [&](CPropertySheet& sheet) {
            const tvtest::OpenSheet open{&sheet};
            pages = sheet.m_pages.GetSize();
            auto* page = open.Find<PluginMfxPage>();
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(static_cast<CPropertyPage*>(sheet.m_pages.GetAt(pages - 1)), page) << "the last page";
            open.ShowPage(pages - 1);
            tvtest::Settle(100);
            tvtest::SavePicture(open.Window(), "plugin-settings-send-page");
            // Read before the field is overwritten below, so the check after the sheet sees the
            // time a fresh send object shows.
            time = gtk_entry_get_text(GTK_ENTRY(open.WidgetOn(page, "107")));
            EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(open.WidgetOn(page, "105"))), "5");
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(open.WidgetOn(page, "101")), TRUE);   // on start
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(open.WidgetOn(page, "112")), FALSE);  // on load
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(open.WidgetOn(page, "2040")), TRUE);  // to the set
            // Above the range on purpose: 200 typed here must come back as program 127.
            gtk_entry_set_text(GTK_ENTRY(open.WidgetOn(page, "105")), "200");
            gtk_entry_set_text(GTK_ENTRY(open.WidgetOn(page, "107")), "3:2:240");
            open.Press("1");
        });
    ASSERT_TRUE(answered);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(time, "1:1:0");
    EXPECT_EQ(send.m_dbas.onStart, 1);
    EXPECT_EQ(send.m_dbas.onLoad, 0);
    // This checked box is stored as 255, while the on start box is stored as 1.
    EXPECT_EQ(send.m_mfx.routeToSet, 255);
    EXPECT_EQ(send.m_bankBlock.program, 127);
    EXPECT_STREQ(send.m_dbas.timeText, "3:2:240");
}

TEST_F(PluginSheet, TheProgramOnItsOwnShowsNoSendSettings)
{
    VTBasics::Environment = 0;
    int pages = 0;
    EXPECT_TRUE(tvtest::AnswerSheet(
        [&] { basics.StatRequest(nullptr, file, &basics, 0x01, 0, nullptr, nullptr, nullptr); },
        [&](CPropertySheet& sheet) {
            pages = sheet.m_pages.GetSize();
            tvtest::OpenSheet{&sheet}.Press("2");
        }));
    EXPECT_EQ(pages, 1);
    // A new send object has onLoad at 1, and cancelling with "2" leaves it so. This also makes the
    // unchecking in the test above a real change.
    EXPECT_EQ(send.m_dbas.onLoad, 1);
}

}  // namespace
