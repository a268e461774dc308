// The settings sheet under a display, opened through the services object and answered as a
// person would (choices in its lists, OK or Cancel): what OK writes into the data file, what
// Cancel leaves, and a picture of each page in the test output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "gtk/private/NativeWidgets.h"
#include "gtk/private/Segments.h"
#include "hostshim/App.h"
#include "hostshim/Dialog.h"
#include "studio/VTSettingsSheet.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/studio/helpers/OpenSheet.h"
#include "tests/studio/helpers/SheetAnswer.h"

namespace {

// Two IN and three OUT ports, and the patch-bay setting as the test wants it.
class PortBasics : public VTBasics {
public:
    int MidiInPortsCount() override { return 2; }
    void InGetPortName(int port, char* name) override { Name(name, "In", port, 2); }
    // Once the port dialog has run, "Out C" has moved from port 2 to port 0 and is spelled "out
    // c". This lets a test tell a match by name from a match by number. Any other port then
    // reaches Name with a count of 0 and gets an empty name.
    void OutGetPortName(int port, char* name) override
    {
        if (outPortsChosen && port >= 0 && port < 2)
            std::snprintf(name, 256, "%s", port == 0 ? "out c" : "Out A");
        else
            Name(name, "Out", port, outPortsChosen ? 0 : 3);
    }
    int MidiOutPortsCount() override { return outPortsChosen ? 2 : 3; }
    // The OUT port dialog: the user keeps "Out C" and "Out A", in that order.
    int MidiOutPorts(CWnd*) override { return outPortsChosen = true, 1; }
    // The tests set this to 1 when they open the patch-bay page.
    int PatchBayMode(int) override { return patchBay; }
    // 4 is the ordinary program and 5 the single-instrument editor, where the properties page has
    // no tag keys.
    int MainProgramType(int) override { return programType; }
    int patchBay = 0;
    int programType = 4;
    bool outPortsChosen = false;

private:
    // Writes "In A", "In B" and so on for ports 0 to count - 1 and an empty name for any other, so
    // a stale port number never leaves old text in the buffer. The buffer must hold 256
    // characters.
    static void Name(char* name, const char* kind, int port, int count)
    {
        if (port >= 0 && port < count)
            std::snprintf(name, 256, "%s %c", kind, 'A' + port);
        else
            name[0] = 0;
    }
};

using tvtest::OpenSheet;

// Holds one data file with a synth record and the two port name parts. A test adjusts the record,
// lets Run open and answer the sheet, and then compares the record and the text parts. The
// settings service and the port names both come from basics, so its fields must be set before Run.
class SettingsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so without a display no sheet is
        // opened.
        ASSERT_TRUE(HsInitGtk()) << "no display";
        file = AllocDataFile();
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof(Synth)));
        Synth* s = file->m_pShdr;
        std::strcpy(s->m_make, "Acme");
        std::strcpy(s->m_model, "JX-8");
        // Port numbers count from 0 and agree with the names stored below: 1 is "In B" and 2 is
        // "Out C".
        s->m_portIn = 1;
        s->m_portOut = 2;
        s->m_channelPos = 5;
        // Together these give the SysEx channel range 0 to 15, which fills its list with 16 rows.
        s->m_setup190 = 0;
        s->m_setup191 = 15;
        // The SysEx channel. The MIDI channel is m_auditionChannel on the next line; the page
        // shows them in separate lists.
        s->m_channel = 3;
        s->m_auditionChannel = 2;
        ASSERT_TRUE(AllocChunk(&file->m_pMpin, &file->m_mpinLen, 256));
        ASSERT_TRUE(AllocChunk(&file->m_pMpot, &file->m_mpotLen, 256));
        std::strcpy(file->m_pMpin, "In B");
        std::strcpy(file->m_pMpot, "Out C");
    }
    void TearDown() override { FreeDataFile(file); }

    // Fetched anew on each call, because MidiPageCases replaces the data file and a kept pointer
    // would then dangle.
    Synth* S() { return file->m_pShdr; }

    // Opens the sheet through the services object and answers it once it shows; the result.
    int Run(unsigned pages, const std::function<void(const OpenSheet&)>& answer, int patch = 0,
            CPtrArray* midiDrivers = nullptr, CPtrArray* patchDrivers = nullptr)
    {
        // -1 is neither the 1 of OK nor the 0 of Cancel, so a sheet that never ran cannot pass for
        // either.
        int result = -1;
        EXPECT_TRUE(tvtest::AnswerSheet(
            [&] {
                // pages is a set of bits: 0x01 MIDI, 0x02 patch bay, 0x04 info and 0x08
                // properties. patch is the patch whose texts are shown first, and -1 means that
                // none was chosen. The two driver lists, when given, add pages of their own.
                result = basics.StatRequest(nullptr, file, &basics, pages, patch, midiDrivers, patchDrivers, nullptr);
            },
            [&](CPropertySheet& sheet) { answer(OpenSheet{&sheet}); }));
        return result;
    }

    PortBasics basics;
    DataFile* file = nullptr;
};

TEST_F(SettingsSheet, TheMidiPageShowsTheRecordAndOkWritesTheChoices)
{
    // What the sheet shows is copied into these while it is open, since its pages and windows
    // cannot be used after Run returns.
    std::vector<std::string> in, out, sysex;
    std::string title;
    bool patchHidden = false;
    const int result = Run(0x01, [&](const OpenSheet& open) {
        auto* midi = open.Find<VTSettingsMidi>();
        // ASSERT leaves only this callback, not the test, so the checks after Run still take
        // place.
        ASSERT_NE(midi, nullptr);
        EXPECT_EQ(open.sheet->m_pages.GetSize(), 1);
        title = open.sheet->m_pWindow->m_title;
        in = open.Rows(midi->m_in);
        out = open.Rows(midi->m_out);
        sysex = open.Rows(midi->m_sysex);
        EXPECT_EQ(midi->m_in.GetCurSel(), 1);
        // The OUT list starts with "unassigned", so port 2 stands on row 3. The IN list has no
        // such row, and port 1 is row 1.
        EXPECT_EQ(midi->m_out.GetCurSel(), 3);
        EXPECT_EQ(midi->m_sysex.GetCurSel(), 3);
        EXPECT_EQ(midi->m_channel.GetCurSel(), 2);
        EXPECT_EQ(midi->m_bModified, 0);
        patchHidden = !gtk_widget_get_visible(open.Widget("114"));
        tvtest::SavePicture(open.Window(), "studio-settings-midi");
        // "116" is the IN port list, "4" the OUT port list, "5" the SysEx channel and "113" the
        // MIDI channel. The sheet's buttons are "1" for OK, "2" for Cancel and "3" for Apply.
        open.Choose("116", 0);
        open.Choose("4", 0);  // unassigned
        open.Choose("5", 7);
        open.Choose("113", 9);
        EXPECT_EQ(midi->m_bModified, 1);
        open.Press("1");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(title, "Settings (for Acme JX-8)");
    EXPECT_EQ(in, (std::vector<std::string>{"In A", "In B"}));
    EXPECT_EQ(out, (std::vector<std::string>{"unassigned", "Out A", "Out B", "Out C"}));
    // Byte 297 is 0: channels are shown plus one.
    ASSERT_EQ(sysex.size(), 16u);
    EXPECT_EQ(sysex.front(), "1");
    EXPECT_EQ(sysex.back(), "16");
    EXPECT_TRUE(patchHidden);  // the format has no patch byte
    EXPECT_EQ(S()->m_portIn, 0);
    // No port is stored as 255, and the saved name is emptied with it.
    EXPECT_EQ(S()->m_portOut, 255);
    EXPECT_STREQ(file->m_pMpin, "In A");
    EXPECT_STREQ(file->m_pMpot, "");
    EXPECT_EQ(S()->m_channel, 7);
    EXPECT_EQ(S()->m_auditionChannel, 9);
}

// How the lists show the record and what OK stores from one choice, case by case.
struct MidiCase {
    const char* what;
    // Changes the fresh record before the sheet opens.
    std::function<void(Synth*)> record;
    // Null means that nothing is chosen and OK is pressed on what the page showed.
    const char* list;  // the list chosen in
    int row;
    // Runs after OK but before the page is gone, so it can compare the stored record with the
    // lists.
    std::function<void(const Synth*, const VTSettingsMidi&)> check;
};

TEST_F(SettingsSheet, MidiPageCases)
{
    const MidiCase cases[] = {
        {"lost ports show no choice and OK keeps them",
         [](Synth* s) { s->m_portIn = 3; s->m_portOut = 9; }, nullptr, 0,
         [](const Synth* s, const VTSettingsMidi& page) {
             // The IN list has no row for a lost port and shows no choice, while the OUT list
             // falls back to its first row. Neither was picked by the user, so OK must not write
             // them over the stored 3 and 9.
             EXPECT_EQ(page.m_in.GetCurSel(), -1);
             EXPECT_EQ(page.m_out.GetCurSel(), 0);  // "unassigned"
             EXPECT_EQ(s->m_portIn, 3);
             EXPECT_EQ(s->m_portOut, 9);
         }},
        {"a lost OUT port the user then picks is stored",
         [](Synth* s) { s->m_portOut = 9; }, "4", 1,
         [](const Synth* s, const VTSettingsMidi&) { EXPECT_EQ(s->m_portOut, 0); }},
        {"byte 297 shows SysEx channels as stored",
         [](Synth* s) {
             // The range 2 to 9 fills the list, so row 4 stands for channel 2 + 4 = 6. Storing the
             // row itself would give 4.
             s->m_channelsFromZero = 1;
             s->m_setup190 = 2;
             s->m_setup191 = 9;
         },
         "5", 4, [](const Synth* s, const VTSettingsMidi&) { EXPECT_EQ(s->m_channel, 6); }},
        {"byte 304 links the SysEx channel to the MIDI channel",
         [](Synth* s) { reinterpret_cast<BYTE*>(s)[304] = 1; }, "113", 4,
         [](const Synth* s, const VTSettingsMidi& page) {
             // Row 4 of the MIDI channel list is stored in both channels, and the SysEx list is
             // disabled because it no longer decides anything.
             EXPECT_EQ(s->m_auditionChannel, 4);
             EXPECT_EQ(s->m_channel, 4);
             EXPECT_FALSE(page.m_sysex.IsWindowEnabled());
         }},
        {"a channel above 15 is held at 15 in the record",
         [](Synth* s) { s->m_auditionChannel = 40; }, nullptr, 0,
         [](const Synth* s, const VTSettingsMidi& page) {
             EXPECT_EQ(s->m_auditionChannel, 15);
             EXPECT_EQ(page.m_channel.GetCurSel(), 15);
         }},
        {"the patch range runs from lowest to highest",
         [](Synth* s) {
             // The top of the range is 20 + 1 * 256 = 276, so 10 to 276 makes 267 rows, and row
             // 100 is patch 10 + 100 = 110.
             s->m_hasDeviceId = 1;
             s->m_minDeviceLow = 10;
             s->m_maxDeviceLow = 20;
             s->m_maxDeviceHigh = 1;  // 276
             s->m_deviceId = 12;
         },
         "114", 100, [](const Synth* s, const VTSettingsMidi& page) {
             EXPECT_EQ(page.m_patch.GetCount(), 267);
             EXPECT_EQ(s->m_deviceId | s->m_deviceIdHigh << 8, 110);
         }},
        {"without a SysEx range the list stays empty and the channel as it was",
         [](Synth* s) { s->m_setup191 = 0; }, "113", 6,
         [](const Synth* s, const VTSettingsMidi& page) {
             // An empty list has no row to store, so OK must leave the SysEx channel at 3 while
             // the MIDI channel chosen beside it is still written.
             EXPECT_EQ(page.m_sysex.GetCount(), 0);
             EXPECT_EQ(s->m_channel, 3);
             EXPECT_EQ(s->m_auditionChannel, 6);
         }},
    };
    for (const MidiCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Frees the last case's data file and builds a new one, so no case sees another's changes.
        // The fixture has already run SetUp once, hence this order.
        TearDown();
        SetUp();
        c.record(S());
        // OK applies at once; the page is checked while the sheet is still open.
        EXPECT_EQ(Run(0x01,
                      [&](const OpenSheet& open) {
                          auto* page = open.Find<VTSettingsMidi>();
                          ASSERT_NE(page, nullptr);
                          if (c.list != nullptr)
                              open.Choose(c.list, c.row);
                          open.Press("1");
                          c.check(S(), *page);
                      }),
                  1);
    }
}

TEST_F(SettingsSheet, CancelLeavesTheDataFileAsItWas)
{
    S()->m_patchBayBits = 0x81;
    basics.patchBay = 1;
    // Without this part the info page disables its notes, and there would be no text to type over.
    ASSERT_TRUE(AllocChunk(&file->m_pComm, &file->m_commLen, 256));
    std::strcpy(file->m_pComm, "Warm");
    // A copy of the whole record, so the comparison also catches a byte that a page changes merely
    // by being opened.
    std::vector<BYTE> before(reinterpret_cast<BYTE*>(S()), reinterpret_cast<BYTE*>(S()) + sizeof(Synth));
    const int result = Run(0x07, [&](const OpenSheet& open) {
        // Edits on two different pages: Cancel has to discard the port and channel of the MIDI
        // page as well as the notes of the info page.
        open.Choose("4", 1);
        open.Choose("113", 11);
        open.Type("110", "Cold");
        open.Press("2");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(before.data(), S(), sizeof(Synth)), 0);
    EXPECT_STREQ(file->m_pComm, "Warm");
    EXPECT_STREQ(file->m_pMpot, "Out C");
}

TEST_F(SettingsSheet, ThePatchBayPageWritesItsListsAndKeepsOtherFlagBits)
{
    basics.patchBay = 1;
    S()->m_patchBayBits = 0x80 | 0x04;  // revert on, an unknown bit
    S()->m_patchBayPort = 1;
    S()->m_patchBayChannel = 0xF0;      // -16: held at 0
    S()->m_patchBay = 7;
    // The part that receives the name of the chosen patch-bay port.
    ASSERT_TRUE(AllocChunk(&file->m_pMpby, &file->m_mpbyLen, 256));
    bool enabledAtStart = true, enabledAfterOn = false;
    std::vector<std::string> ports;
    const int result = Run(0x03, [&](const OpenSheet& open) {
        auto* bay = open.Find<VTSettingsPatchBay>();
        ASSERT_NE(bay, nullptr);
        ports = open.Rows(bay->m_port);
        // The stored byte 0xF0 is -16 when read as signed and would match no row, so the page
        // shows channel 0.
        EXPECT_EQ(bay->m_channel.GetCurSel(), 0);
        EXPECT_EQ(bay->m_controller.GetCurSel(), 7);
        // The on bit is clear in the record, so the lists start disabled although they are already
        // filled.
        enabledAtStart = bay->m_port.IsWindowEnabled() != 0;
        // Changing the button's state makes GTK emit its signal, so the page reacts as it would to
        // a click and enables the lists.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(open.Widget("111")), TRUE);
        enabledAfterOn = bay->m_port.IsWindowEnabled() != 0;
        open.ShowPage(1);
        tvtest::SavePicture(open.Window(), "studio-settings-patch-bay");
        open.Choose("119", 2);
        open.Choose("121", 9);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(open.Widget("122")), TRUE);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(open.Widget("123")), FALSE);
        open.Press("1");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ports, (std::vector<std::string>{"1. Out A", "2. Out B", "3. Out C"}));
    EXPECT_FALSE(enabledAtStart);
    EXPECT_TRUE(enabledAfterOn);
    EXPECT_EQ(S()->m_patchBayPort, 2);
    EXPECT_STREQ(file->m_pMpby, "Out C");
    EXPECT_EQ(S()->m_patchBayChannel, 9);
    // The controller list was not touched, so its value comes through OK unchanged.
    EXPECT_EQ(S()->m_patchBay, 7);
    // The two boxes switched on add 0x01 and 0x02, and the one switched off clears 0x04. 0x80 has
    // no box in this test and must survive, so 0x84 becomes 0x83.
    EXPECT_EQ(S()->m_patchBayBits, 0x80 | 0x01 | 0x02);
}

}  // namespace

// A bank of three patches named in the NAME part, with its file name, long names and authors.
class BankSettings : public SettingsSheet {
protected:
    void SetUp() override
    {
        // The base class allocates the file and its synth record, so it must run before anything
        // is added here.
        SettingsSheet::SetUp();
        Synth* s = S();
        s->m_keepsDefinedBits = 1;
        s->m_namesInNamePart = 1;
        s->m_patchCount = 3;
        // Names lie 33 bytes apart, long names and authors 256, so patch n's text starts at n * 33
        // or n * 256. The third patch has no name, and the first and third have no long name.
        ASSERT_TRUE(AllocChunk(&file->m_pName, &file->m_nameLen, 3 * 33));
        std::strcpy(file->m_pName, "Brass Section Big");
        std::strcpy(file->m_pName + 33, "Pad");
        ASSERT_TRUE(AllocChunk(&file->m_pFile, &file->m_fileLen, 32));
        std::strcpy(file->m_pFile, "Horns.syx");
        ASSERT_TRUE(AllocChunk(&file->m_pLnam, &file->m_lnamLen, 3 * 256));
        std::strcpy(file->m_pLnam + 256, "Soft Pad");
        ASSERT_TRUE(AllocChunk(&file->m_pAuth, &file->m_authLen, 3 * 256));
    }
};

TEST_F(BankSettings, TheTextPagesEditTheFileNameAndThePatchChosenInTheList)
{
    std::vector<std::string> patches;
    bool notesEnabled = true;
    const int result = Run(0x0C, [&](const OpenSheet& open) {
        auto* properties = open.Find<VTSettingsProperties>();
        auto* info = open.Find<VTSettingsInfo>();
        ASSERT_TRUE(properties != nullptr && info != nullptr);
        notesEnabled = info->m_notes.IsWindowEnabled() != 0;
        tvtest::SavePicture(open.Window(), "studio-settings-info");
        for (int i = 0; i < properties->m_patches.GetCount(); ++i) {
            CString line;
            properties->m_patches.GetText(i, line);
            patches.emplace_back(static_cast<const char*>(line));
        }
        // For a bank this field holds the file name. The info page of a single patch shows the
        // patch's own name in it.
        open.Type("109", "Brass.syx");
        // The second patch, chosen in the list.
        properties->m_patches.SetCurSel(1);
        // Choosing a row from code sends no notification in the Windows list model, so the message
        // a click would cause is sent by hand: the control's number in the low word, the event in
        // the high word.
        properties->SendMessage(WM_COMMAND, 2061 | LBN_SELCHANGE << 16, 0);
        open.Type("112", "Kim");
        // Apply writes the texts and keeps the sheet open. The Cancel that follows returns 0 but
        // cannot take them back.
        open.Press("3");  // Apply
        open.ShowPage(1);
        tvtest::SavePicture(open.Window(), "studio-settings-properties");
        open.Press("2");
    });
    // Applied, then closed with Cancel ("Close").
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(notesEnabled);  // no COMM part
    // A name is cut to 10 characters, so "Brass Section Big" appears as "Brass Sect". A patch
    // without a name shows just its number.
    EXPECT_EQ(patches, (std::vector<std::string>{"1 Brass Sect", "2 Pad", "3"}));
    EXPECT_STREQ(file->m_pFile, "Brass.syx");
    // The new file name must not spill into the name of the first patch.
    EXPECT_STREQ(file->m_pName, "Brass Section Big");
    EXPECT_STREQ(file->m_pAuth, "");
    EXPECT_STREQ(file->m_pAuth + 256, "Kim");
    // The first patch's empty long name took its name when the page filled it.
    EXPECT_STREQ(file->m_pLnam, "Brass Section Big");
    EXPECT_STREQ(file->m_pLnam + 256, "Soft Pad");
}

// An empty long name shows the patch name, written only when the page is applied.
TEST_F(BankSettings, AnEmptyLongNameShowsThePatchNameAndCancelLeavesItEmpty)
{
    std::string shown;
    // No patch chosen by the caller (-1): the first patch's texts.
    EXPECT_EQ(Run(0x08,
                  [&](const OpenSheet& open) {
                      // "117" is the long name field. The record's own long name is empty here, so
                      // the text can only be the patch name.
                      shown = gtk_entry_get_text(GTK_ENTRY(open.Widget("117")));
                      open.Press("2");
                  },
                  -1),
              0);
    EXPECT_EQ(shown, "Brass Section Big");
    EXPECT_STREQ(file->m_pLnam, "");
}

// Texts typed for several patches are all kept until Apply, which writes those and no other.
TEST_F(BankSettings, ApplyWritesTheEditsOfEveryPatchTypedFor)
{
    // The last argument of Run is 1, so the sheet opens on the second patch and "Ann" is typed for
    // that one. "Bo" goes to the third, whose author starts at 2 * 256.
    EXPECT_EQ(Run(0x08,
                  [](const OpenSheet& open) {
                      auto* properties = open.Find<VTSettingsProperties>();
                      ASSERT_NE(properties, nullptr);
                      open.Type("112", "Ann");
                      properties->m_patches.SetCurSel(2);
                      properties->SendMessage(WM_COMMAND, 2061 | LBN_SELCHANGE << 16, 0);
                      open.Type("112", "Bo");
                      // Back to the second patch: its text is still there.
                      properties->m_patches.SetCurSel(1);
                      properties->SendMessage(WM_COMMAND, 2061 | LBN_SELCHANGE << 16, 0);
                      EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(open.Widget("112"))), "Ann");
                      open.Press("1");
                  },
                  1),
              1);
    // The first patch was never edited, so its author stays empty.
    EXPECT_STREQ(file->m_pAuth, "");
    EXPECT_STREQ(file->m_pAuth + 256, "Ann");
    EXPECT_STREQ(file->m_pAuth + 2 * 256, "Bo");
    EXPECT_STREQ(file->m_pLnam, "");  // the first patch was never shown
    EXPECT_STREQ(file->m_pLnam + 256, "Soft Pad");
}

// Tag keys of the patch shown: made outside the single-instrument editor and written on Apply.
TEST_F(BankSettings, TagKeysAreWrittenOnApplyAndAbsentInTheSingleInstrumentEditor)
{
    // Each patch has 128 bytes here, room for 8 keys of 16 bytes, which are the page's m_keys[0]
    // to m_keys[7]. The second patch's first key is thus at 128 and its second at 128 + 16.
    ASSERT_TRUE(AllocChunk(&file->m_pFind, &file->m_findLen, 3 * 128));
    std::strcpy(file->m_pFind + 128, "Warm");
    for (const int programType : {4, 5}) {
        SCOPED_TRACE(programType);
        basics.programType = programType;
        // Starts as the opposite of what is expected, so the check below fails if the callback
        // never ran.
        bool made = programType != 4;
        std::string first;
        EXPECT_EQ(Run(0x08,
                      [&](const OpenSheet& open) {
                          auto* properties = open.Find<VTSettingsProperties>();
                          ASSERT_NE(properties, nullptr);
                          made = properties->m_keys[0] != nullptr && properties->m_keys[7] != nullptr;
                          if (made)
                              first = static_cast<const char*>(properties->m_keys[0]->Key());
                          // The first key hands a key to the second, as in tag-and-category mode.
                          properties->SendMessage(TVTKey::kMsgSetNeighbourKey, 1,
                                                  reinterpret_cast<LPARAM>("Bright"));
                          if (made)
                              tvtest::SavePicture(open.Window(), "studio-settings-tag-keys");
                          open.Press("1");
                      },
                      1),
                  1);
        EXPECT_EQ(made, programType == 4);
        if (programType == 4) {
            EXPECT_EQ(first, "Warm");
        }
        EXPECT_STREQ(file->m_pFind + 128, "Warm");
        EXPECT_STREQ(file->m_pFind + 128 + 16, programType == 4 ? "Bright" : "");
        // The data file is shared by both rounds. A "Bright" left over from the first would make
        // the second fail.
        std::memset(file->m_pFind + 128 + 16, 0, 16);
    }
}

// The MIDI page's patch list beside the text pages, which disable their texts the file lacks
// (one of them shares the list's number, 114): the list stays enabled, and is drawn so.
TEST_F(BankSettings, ThePatchListStaysEnabledBesideTheTextPages)
{
    // With this flag the MIDI page shows its patch list, here with the values 0 to 15.
    S()->m_hasDeviceId = 1;
    S()->m_minDeviceLow = 0;
    S()->m_maxDeviceLow = 15;
    bool listEnabled = false, labelEnabled = false;
    EXPECT_EQ(Run(0x0D,
                  [&](const OpenSheet& open) {
                      auto* midi = open.Find<VTSettingsMidi>();
                      ASSERT_NE(midi, nullptr);
                      open.Choose("114", 3);
                      // The number 114 occurs on two pages, so the widget is looked up on the MIDI
                      // page itself. gtk_widget_is_sensitive also takes the parents into account,
                      // so a disabled page would be noticed too.
                      listEnabled = gtk_widget_is_sensitive(open.WidgetOn(midi, "114"));
                      labelEnabled = gtk_widget_is_sensitive(open.WidgetOn(midi, "108"));
                      tvtest::SavePicture(open.Window(), "studio-settings-midi-patch");
                      open.Press("2");
                  }),
              0);
    EXPECT_TRUE(listEnabled);
    EXPECT_TRUE(labelEnabled);
}

// Names kept in the patch bytes are read from them for the patch list.
TEST_F(SettingsSheet, ABanksPatchListReadsNamesFromItsData)
{
    Synth* s = S();
    s->m_keepsDefinedBits = 1;
    s->m_patchCount = 2;
    // Patch n's name starts at 2 + n * 8 and is 6 bytes long: bytes 2 to 7 are "String", without
    // the last letter of "Strings", and bytes 10 to 15 are "Choir ", shown without the blank.
    s->m_patchStride = 8;
    s->m_nameLength = 6;
    s->m_headerSize = 2;
    // The 18 bytes are the 2 of the header and two patches of 8. The zero that ends the literal
    // counts as the last one.
    ASSERT_TRUE(AllocChunk(&file->m_pBody, &file->m_bodyLen, 18, "\xF0\x01Strings Choir  "));
    std::vector<std::string> patches;
    EXPECT_EQ(Run(0x08,
                  [&](const OpenSheet& open) {
                      auto* properties = open.Find<VTSettingsProperties>();
                      ASSERT_NE(properties, nullptr);
                      for (int i = 0; i < properties->m_patches.GetCount(); ++i) {
                          CString line;
                          properties->m_patches.GetText(i, line);
                          patches.emplace_back(static_cast<const char*>(line));
                      }
                  }),
              0);
    // The sheet is only read and no button is pressed, so the result is 0 as with Cancel.
    EXPECT_EQ(patches, (std::vector<std::string>{"1 String", "2 Choir"}));
}

// The OUT port dialog run from the page: the list is filled again and the port of the same
// name, in any case, stays chosen.
TEST_F(SettingsSheet, ThePortButtonKeepsThePortOfTheSameName)
{
    std::vector<std::string> after;
    EXPECT_EQ(Run(0x01,
                  [&](const OpenSheet& open) {
                      auto* midi = open.Find<VTSettingsMidi>();
                      ASSERT_NE(midi, nullptr);
                      // Runs the OUT port dialog, which switches PortBasics over to its two chosen
                      // ports. The page then has to fill its list again.
                      open.Press("1008");
                      after = open.Rows(midi->m_out);
                      // "Out C" was port 2 on row 3 and is now port 0 on row 1. Keeping the old
                      // number would have pointed past the end of the new list.
                      EXPECT_EQ(midi->m_out.GetCurSel(), 1);
                      open.Press("1");
                  }),
              1);
    EXPECT_EQ(after, (std::vector<std::string>{"unassigned", "out c", "Out A"}));
    EXPECT_EQ(S()->m_portOut, 0);
    // The stored name takes the spelling of the port list in use, not the old one.
    EXPECT_STREQ(file->m_pMpot, "out c");
}

// A synth record of a driver template with its model, patch range and patch.
DataFile* Driver(const char* model, BYTE channel, int lowest, int highest, int patch)
{
    DataFile* driver = AllocDataFile();
    AllocChunk(&driver->m_pShdr, &driver->m_shdrLen, sizeof(Synth));
    Synth* s = driver->m_pShdr;
    std::strcpy(s->m_model, model);
    s->m_auditionChannel = channel;
    // Only the low bytes are set, so the range and the patch must lie within 0 to 255. The caller
    // frees the result.
    s->m_minDeviceLow = static_cast<BYTE>(lowest);
    s->m_maxDeviceLow = static_cast<BYTE>(highest);
    s->m_deviceId = static_cast<BYTE>(patch);
    return driver;
}

TEST_F(SettingsSheet, TheDriverPagesKeepAChannelAndAPatchPerDriver)
{
    // The channel page lists data files, the patch page lists driver nodes. The arrays hold only
    // pointers, so the test keeps every object alive until the sheet has closed and frees them
    // itself.
    DataFile* tone = Driver("Tone", 0, 0, 0, 0);
    DataFile* drum = Driver("Drum", 9, 0, 0, 0);
    CPtrArray midiDrivers;
    midiDrivers.Add(tone);
    midiDrivers.Add(drum);
    VTDrvList node;
    node.m_pDataFile = Driver("Tone", 0, 1, 4, 2);
    // The names are indexed by patch value, so entry 0 lies below the range 1 to 4 and is not
    // shown. 1 is "Warm" and 2 is "Cold", and values past the names appear as numbers.
    node.m_deviceIdNames = {CString(""), CString("Warm"), CString("Cold")};  // 3 and 4 unnamed
    CPtrArray patchDrivers;
    patchDrivers.Add(&node);

    std::vector<std::string> channelRows, patchRows, values;
    bool channelsEnabledAtStart = true, channelsEnabledAfterChoice = false;
    const int result = Run(
        0x01,
        [&](const OpenSheet& open) {
            // The bits ask for the MIDI page alone; the other two pages come from the two driver
            // lists.
            ASSERT_EQ(open.sheet->m_pages.GetSize(), 3);
            auto* channels = open.Find<VTSettingsCustomizeMidi>();
            auto* patches = open.Find<VTSettingsCustomizePch>();
            ASSERT_TRUE(channels != nullptr && patches != nullptr);
            // No driver is chosen yet, so there is nothing a channel could apply to.
            channelsEnabledAtStart = channels->m_channels.IsWindowEnabled() != 0;
            channels->m_drivers.SetCurSel(1);
            channels->SendMessage(WM_COMMAND, 2062 | LBN_SELCHANGE << 16, 0);
            // The page may take up the choice a little later, so the test waits for Drum's stored
            // channel 9 before it changes anything.
            EXPECT_TRUE(tvtest::Wait([&] { return channels->m_channels.GetCurSel() == 9; }));
            channelsEnabledAfterChoice = gtk_widget_get_sensitive(open.Widget("2060")) != 0;
            // Row 3 is channel 3, which the driver's line shows as "MIDI Ch: 4".
            channels->m_channels.SetCurSel(3);
            channels->SendMessage(WM_COMMAND, 2060 | CBN_SELCHANGE << 16, 0);
            // The lines are read after the change, because the page must rewrite the text of the
            // chosen driver.
            for (int i = 0; i < channels->m_drivers.GetCount(); ++i) {
                CString line;
                channels->m_drivers.GetText(i, line);
                channelRows.emplace_back(static_cast<const char*>(line));
            }
            open.ShowPage(1);
            tvtest::SavePicture(open.Window(), "studio-settings-midi-channels");

            patches->m_drivers.SetCurSel(0);
            patches->SendMessage(WM_COMMAND, 2061 | LBN_SELCHANGE << 16, 0);
            EXPECT_TRUE(tvtest::Wait([&] { return patches->m_values.GetCount() > 0; }));
            values = open.Rows(patches->m_values);
            // The list begins at the lowest value, so patch 2 of the range 1 to 4 is row 1, and
            // row 2, chosen next, stores 3.
            EXPECT_EQ(patches->m_values.GetCurSel(), 1);
            patches->m_values.SetCurSel(2);
            patches->SendMessage(WM_COMMAND, 2063 | CBN_SELCHANGE << 16, 0);
            for (int i = 0; i < patches->m_drivers.GetCount(); ++i) {
                CString line;
                patches->m_drivers.GetText(i, line);
                patchRows.emplace_back(static_cast<const char*>(line));
            }
            open.ShowPage(2);
            tvtest::SavePicture(open.Window(), "studio-settings-patches");
            open.Press("1");
        },
        0, &midiDrivers, &patchDrivers);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(channelsEnabledAtStart);
    EXPECT_TRUE(channelsEnabledAfterChoice);
    EXPECT_EQ(channelRows, (std::vector<std::string>{"Tone  (MIDI Ch: 1)", "Drum  (MIDI Ch: 4)"}));
    EXPECT_EQ(values, (std::vector<std::string>{"Warm", "Cold", "3", "4"}));
    EXPECT_EQ(patchRows, (std::vector<std::string>{"Tone  (Custom value: 3)"}));
    EXPECT_EQ(drum->m_pShdr->m_auditionChannel, 3);
    // The other driver keeps its channel, since a choice applies to the selected line only.
    EXPECT_EQ(tone->m_pShdr->m_auditionChannel, 0);
    EXPECT_EQ(node.m_pDataFile->m_pShdr->m_deviceId, 3);
    for (DataFile* driver : {tone, drum, node.m_pDataFile})
        FreeDataFile(driver);
    // Its data file was just freed, so the node must not go out of scope still pointing at it.
    node.m_pDataFile = nullptr;
}

// A single patch keeps its name in its data: the info page shows it and writes the new name
// back there, padded to its length; the notes go to the patch's COMM text.
TEST_F(SettingsSheet, TheInfoPageWritesASinglePatchsNameIntoItsData)
{
    Synth* s = S();
    // The name starts after the header and the offset, at byte 1 + 2 = 3, and fills bytes 3 to 8.
    s->m_nameLength = 6;
    s->m_nameOffset = 2;
    s->m_headerSize = 1;
    // 365 days in seconds, which is 1 January 1971 in UTC when counted from the start of 1970.
    s->m_lastReceiveTime = 86400 * 365;
    // The literal is split before "Bass" because B and a are hexadecimal digits and would
    // otherwise be read as part of \x10.
    ASSERT_TRUE(AllocChunk(&file->m_pBody, &file->m_bodyLen, 12, "\xF0\x41\x10" "Bass  \xF7\x00\x00"));
    ASSERT_TRUE(AllocChunk(&file->m_pComm, &file->m_commLen, 256));
    std::string shown, stamp;
    EXPECT_EQ(Run(0x04,
                  [&](const OpenSheet& open) {
                      auto* info = open.Find<VTSettingsInfo>();
                      ASSERT_NE(info, nullptr);
                      CString text;
                      info->GetDlgItemText(109, text);
                      shown = static_cast<const char*>(text);
                      info->GetDlgItemText(118, text);
                      stamp = static_cast<const char*>(text);
                      open.Type("109", "Organ");
                      open.Type("110", "Drawbars out");
                      open.Press("1");
                  }),
              1);
    EXPECT_EQ(shown, "Bass");
    EXPECT_NE(stamp.find("1971"), std::string::npos) << stamp;
    // "Organ" has 5 letters and gets one blank to fill the 6 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file->m_pBody) + 3, 6), "Organ ");
    // The byte right behind the name is unchanged, so the write stopped at the name's length and
    // put no ending zero there.
    EXPECT_EQ(file->m_pBody[9], 0xF7);
    EXPECT_STREQ(file->m_pComm, "Drawbars out");
}
