// The single settings dialog under a display, opened through the services object's Synth form
// of StatRequest and answered as a person would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/DataFile.h"
#include "core/TVTKey.h"
#include "core/VTBasics.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "studio/VTSettings.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/studio/helpers/SheetAnswer.h"

namespace {

// Two ports each way and the program type the test wants.
class SingleBasics : public VTBasics {
public:
    int MidiInPortsCount() override { return 2; }
    int MidiOutPortsCount() override { return 2; }
    // Port 0 gives "In A" and port 1 "In B". The bound of 256 assumes that the caller's buffer is
    // at least that long.
    void InGetPortName(int port, char* name) override { std::snprintf(name, 256, "In %c", 'A' + port); }
    void OutGetPortName(int port, char* name) override { std::snprintf(name, 256, "Out %c", 'A' + port); }
    // The argument is ignored, so a test sets programType before Run and the dialog sees that
    // value whatever it asks about.
    int MainProgramType(int) override { return programType; }
    int programType = 4;
};

// The single settings dialog showing now, or null.
VTSettings* ShownSettings()
{
    // The newest window may be a control inside the dialog, so the search climbs through the
    // parents. A dialog object without a window handle ends the search with null, as not showing
    // yet.
    for (CWnd* wnd = CWnd::getLastCreatedCWnd(); wnd != nullptr; wnd = wnd->m_pParentWnd)
        if (auto* dialog = dynamic_cast<VTSettings*>(wnd))
            return dialog->m_hWnd != nullptr ? dialog : nullptr;
    return nullptr;
}

class SingleSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        std::strcpy(synth.m_make, "Acme");
        std::strcpy(synth.m_model, "JX-8");
        synth.m_portIn = 1;
        synth.m_portOut = 0;
        synth.m_channelPos = 5;
        synth.m_setup191 = 15;
        synth.m_channel = 3;
        synth.m_auditionChannel = 2;
        std::strcpy(name, "Brass");
        std::strcpy(keys, "Warm");
    }
    // Runs the dialog through the services object; its result.
    int Run(const std::function<void(VTSettings&)>& action, bool withKeys = true)
    {
        // No answer of the dialog is expected to be -1, so a call that never returns a result
        // can't pass for OK (1) or Cancel (0).
        int result = -1;
        EXPECT_TRUE(tvtest::AnswerModal<VTSettings>(
            [&] { result = basics.StatRequest(&synth, name, nullptr, withKeys ? keys : nullptr, sizeof name, 0, 0, nullptr); },
            ShownSettings, action));
        return result;
    }
    // GTK widgets are looked up by name, so a control's number is passed as text, such as "113".
    static GtkWidget* Widget(VTSettings& dialog, const char* id)
    {
        return tvtest::FindWidget(HsNativeOf(dialog.m_pWindow)->window, id);
    }

    SingleBasics basics;
    Synth synth{};
    char name[33] = {};
    // Zeroed as a whole, so after "Warm" is copied in, the rest of the block reads as empty
    // strings.
    char keys[8 * 16] = {};
};

TEST_F(SingleSettings, OkStoresTheChoicesAndCancelAnswersNothing)
{
    // 0xF1 has bit 0 and the four top bits set, so the 0x01 expected below shows the low bit kept
    // and the upper ones gone.
    synth.m_patchBayBits = 0xF1;  // bits above 2 are cleared by OK
    std::string makeModel;
    EXPECT_EQ(Run([&](VTSettings& dialog) {
                  char text[64] = {};
                  dialog.GetDlgItemText(150, text, sizeof text);
                  makeModel = text;
                  dialog.m_out.SetCurSel(1);
                  dialog.SetDlgItemText(109, "Horns");
                  dialog.SendMessage(WM_COMMAND, IDOK, 0);
              }),
              1);
    EXPECT_EQ(makeModel, "Acme JX-8");
    EXPECT_EQ(synth.m_portOut, 1);
    EXPECT_STREQ(name, "Horns");
    EXPECT_EQ(synth.m_patchBayBits, 0x01);
    EXPECT_STREQ(keys, "Warm");

    // OK has just stored 1, the same port the next run chooses. Without this reset, a Cancel that
    // stored its choice would go unnoticed.
    synth.m_portOut = 0;
    EXPECT_EQ(Run([](VTSettings& dialog) {
                  dialog.m_out.SetCurSel(1);
                  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
              }),
              0);
    EXPECT_EQ(synth.m_portOut, 0);
}

TEST_F(SingleSettings, APortBeyondTheCountIsShownUnchosenAndKept)
{
    synth.m_portIn = 7;
    // Starts as a valid row, so the -1 expected below has to come from the dialog.
    int chosen = 0;
    EXPECT_EQ(Run([&](VTSettings& dialog) {
                  chosen = dialog.m_in.GetCurSel();
                  dialog.SendMessage(WM_COMMAND, IDOK, 0);
              }),
              1);
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(synth.m_portIn, 7);
    // Cancel answers 0 even with such a port.
    EXPECT_EQ(Run([](VTSettings&) {}), 0);
}

TEST_F(SingleSettings, ALinkedChannelChoosesTheSameSysExEntry)
{
    // The link flag is reached by its byte offset in Synth, so a change to that structure's layout
    // must be followed here.
    reinterpret_cast<BYTE*>(&synth)[304] = 1;
    int sysex = -1;
    Run([&](VTSettings& dialog) {
        // GTK emits its changed signal when the active entry alters, so the dialog reacts as it
        // would to a person's choice.
        gtk_combo_box_set_active(GTK_COMBO_BOX(Widget(dialog, "113")), 4);
        // Read before OK is sent, because the SysEx list has to follow at the moment of the choice
        // and not when the dialog stores its values.
        sysex = dialog.m_sysex.GetCurSel();
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(sysex, 4);
    EXPECT_EQ(synth.m_channel, 4);
    EXPECT_EQ(synth.m_auditionChannel, 4);
}

TEST_F(SingleSettings, TagKeysAreMadeOnlyWithKeysOutsideTheSingleInstrumentEditor)
{
    struct Case {
        const char* what;
        int programType;
        bool withKeys;
        bool made;
    };
    const Case cases[] = {{"keys in program type 4", 4, true, true},
                          {"no keys", 4, false, false},
                          {"program type 5", 5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        basics.programType = c.programType;
        // Starts as the opposite of what is expected, so a case whose action never runs fails.
        bool made = !c.made;
        int width = 0;
        Run(
            [&](VTSettings& dialog) {
                made = dialog.m_keyWnds[0] != nullptr && dialog.m_keyWnds[7] != nullptr;
                CRect window;
                // The narrow width follows from the line's right edge, 436, plus a margin of 16
                // like the one on its left: 452.
                dialog.GetWindowRect(&window);
                width = window.Width();
                if (made) {
                    EXPECT_EQ(std::string(dialog.m_keyWnds[0]->Key()), "Warm");
                }
            },
            c.withKeys);
        EXPECT_EQ(made, c.made);
        // Narrowed to the make and model line (16 to 436) and its margins; else the layout's
        // width with the keys' column.
        if (c.made)
            EXPECT_GT(width, 600);
        else
            EXPECT_EQ(width, 452);
    }
}

}  // namespace
