// MIDI learn as a user meets it in the demo set, with the demo instrument emulated over the test
// command's JACK server: with Learn on and the knob current, the instrument sends controller 7
// three times, the editor asks, and Yes keeps the assignment in the user's overlay of the
// instrument INI; the shipped module file is not touched.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/VTCommon.h"
#include "controls/VTControl.h"
#include "core/EdExtras.h"
#include "core/InstrumentIni.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"

using tvtest::DemoInstrument;

namespace {

// Reads the whole file in one go. A file that cannot be opened gives an empty string, not an
// error.
std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Yes to the learn's question, No to anything else; what each alert said is kept.
int AnswerLearn(const HsAlert& alert, void* context)
{
    // Either part of an alert may be null and then counts as empty text. The two are joined with
    // nothing between them, so a search finds a phrase in whichever part holds it.
    const std::string said = std::string(alert.caption ? alert.caption : "") + (alert.text ? alert.text : "");
    static_cast<std::vector<std::string>*>(context)->push_back(said);
    // 0 answers Yes, 1 answers No.
    return said.find("Would you like to have CC#7") != std::string::npos ? 0 : 1;
}

}  // namespace

// The steps run inside the started program and copy what they find into locals declared out here.
// The checks that need the program finished come after RunProgram returns.
TEST(LearnOverJack, ThreeControllerSevensAssignTheCurrentControl)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvlearn"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    // The port names come from the session's emulator, so the session is opened first, and the INI
    // is written before the program starts.
    tvtest::UseEmulatorPorts(session);
    std::vector<std::string> asked;
    std::string shippedIni, shippedBefore, overlay, overlayText;
    // A failed ASSERT in the lambda leaves only the lambda, so the checks at the end still run. -1
    // then shows that the step was not reached, as distinct from 0 for no assignment.
    int learned = -1;
    int stored = -1;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        auto* set = dynamic_cast<TVTGrp*>(frame.m_client.SetWindow());
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(tvtest::WaitForSetReceive(set)) << "the new set's receive did not end";
        auto* list = reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST));
        int row = 0;
        // Banks come before the program in the list. Counting them gives the program's row: with
        // one bank ahead, row is 1.
        for (; list != nullptr && IsBankFile(list->m_pDataFile); list = list->m_pNext)
            ++row;
        ASSERT_NE(list, nullptr) << "the demo set has no program";
        CWnd* control = set->ChildWindowFromPoint(CPoint(60, kSetHeaderHeight + 10));
        ASSERT_NE(control, nullptr);
        // The point is packed with y in the high 16 bits and x, 60, in the low ones. y is the
        // middle of the row: for row 1, the header plus one and a half row heights.
        control->SendMessage(WM_LBUTTONDBLCLK, 0,
                             static_cast<LPARAM>(kSetHeaderHeight + row * kSetRowHeight + kSetRowHeight / 2) << 16 | 60);
        tvtest::Pump([&] { return dynamic_cast<TVTEdit*>(list->m_pEditorWnd) != nullptr; }, 10000);
        auto* editor = dynamic_cast<TVTEdit*>(list->m_pEditorWnd);
        ASSERT_NE(editor, nullptr);
        VTEditDoc* doc = editor->m_pDoc;
        char path[1024] = {};
        // Taken before Learn is switched on, so the text read here is the baseline for the
        // comparison at the end.
        ASSERT_TRUE(doc->BuildIniFile(path, true));
        shippedIni = path;
        shippedBefore = Contents(shippedIni);
        // The knob's centre, (32, 356) in an unscrolled editor. The scroll offsets turn it into a
        // window position.
        VTControl* knob = editor->IsInVTGadgetWindow(
            CPoint(tvtest::kKnobLeft + 24 - editor->m_scrollX, tvtest::kKnobTop + 24 - editor->m_scrollY), false);
        ASSERT_NE(knob, nullptr);
        VTCommon* block = knob->GetCommon(-1);
        ASSERT_NE(block, nullptr);
        doc->Callback()->SetCurrentGadget(knob);
        editor->SendMessage(WM_COMMAND, 33567, 0);  // Learn
        ASSERT_EQ(doc->m_learnMode, 1);
        // Set before the controllers are sent, so that the question meets an answer. The hook
        // keeps a pointer to asked, which outlives the program's run.
        HsSetAlertHook(&AnswerLearn, &asked);
        // Control change status with the instrument's channel in the low four bits: a channel
        // value of 2 gives 0xB2.
        const auto channel = static_cast<uint8_t>(0xB0 | (doc->GetEdExtras()->m_vars[44] & 0x0F));
        for (uint8_t value : {10, 20, 30})
            session.Emulator().Send({channel, 7, value});
        // Zero means no controller is assigned. The number is stored plus one, so controller 7
        // appears as 8.
        tvtest::Pump([&] { return block->m_activeController != 0; }, 5000);
        learned = block->m_activeController;
        char data[1024] = {};
        ASSERT_TRUE(doc->BuildIniFile(data, false));
        overlay = InstrumentIniOverlay(data);
        // The key is the knob's id in decimal. A missing entry reads as 0 and fails the check for
        // 8.
        stored = InstrumentIniInt("CC Assign", std::to_string(knob->m_id).c_str(), 0, data);
        ServiceProfile();  // the profile writes reach the disk
        overlayText = Contents(overlay);
        editor->SendMessage(WM_COMMAND, 33596, 0);  // Learn Off
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(learned, 8) << "controller 7, stored plus one";
    EXPECT_EQ(stored, 8);
    // Three controller messages must bring the question just once. Other alerts are recorded too
    // but not counted here.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& s) { return s.find("Would you like") != std::string::npos; }),
              1);
    EXPECT_NE(overlayText.find("[CC Assign]"), std::string::npos) << overlay;
    // Read again after the program has ended, so a write made while it was closing would show as
    // well.
    EXPECT_EQ(Contents(shippedIni), shippedBefore) << "the shipped module file changed";
    session.Close();
}
