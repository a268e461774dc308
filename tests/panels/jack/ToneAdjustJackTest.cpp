// The EXi program editor's tone-adjust slots in the running program with the device emulated over
// the test command's JACK server: a slot assigned a parameter and its value turned sends the
// device macro 12's request once; the device's edit of that slot moves the value control and
// nothing goes back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusJackWalk.h"

namespace tone_adjust_jack {

constexpr WORD kProgramEditor = 9902;
constexpr UINT kValueMenu = 16000;

// The function requests of macro 12 the device received: W, X, Y and Z.
std::vector<std::vector<int>> Macro12(tvtest::InstrumentEmulator& emulator)
{
    std::vector<std::vector<int>> found;
    for (const tvtest::Bytes& m : emulator.Received())
        if (m.size() == 14 && m[6] == 0x74 && m[7] == 0 && m[8] == 12)
            found.push_back({m[9], m[10], m[11], m[12]});
    return found;
}

void Pick(TVTEdit* editor, VTControl* list, int value)
{
    editor->m_pDoc->Callback()->SetCurrentGadget(list);
    editor->SendMessage(WM_COMMAND, kValueMenu + static_cast<UINT>(value), 0);
    tvtest::Pump([] { return false; }, 300);
}

struct Seen {
    bool exiTemplate = false;
    std::vector<std::vector<int>> sent;
    int moved = 0;
    size_t sentBack = 99;
};

}  // namespace tone_adjust_jack

TEST(ToneAdjustOverJack, ASlotsValueGoesOutAndComesBack)
{
    namespace t = tone_adjust_jack;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvtoneadjust"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    t::Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, t::kProgramEditor);
        if (set == nullptr || program == nullptr)
            return;
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 3);
        TVTEdit* global = tvtest::ShowGlobalSettled(session, set);
        // The device in its program mode brings the program editor forward.
        TVTEdit* editor = tvtest::ProgramEditorByDeviceMode(session, *device, set, global, program);
        auto* panel = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999));
        VTControl* assign = tvtest::ControlOf(editor, 40192);
        VTControl* value = tvtest::ControlOf(editor, 41016);
        seen.exiTemplate = panel != nullptr && panel->GetCustomInterface() != nullptr && assign != nullptr && value != nullptr;
        if (!seen.exiTemplate)
            return;
        // AL-1 in EXi1; the page as the bar's tab shows it.
        t::Pick(editor, tvtest::ControlOf(editor, 40570), 1);
        panel->m_access.SetVar(20, 61);
        panel->m_access.ExecuteMacro(20);
        panel->GetCustomInterface()->Fn(5, 0, 0, 0, 0);
        tvtest::Pump([] { return false; }, 500);
        session.Emulator().WaitIdle(5000);
        session.Emulator().ClearReceived();
        // Slot 1 adjusts the filter cutoff (the pop-up's second entry), then its value goes to +12.
        t::Pick(editor, assign, 1);
        t::Pick(editor, value, 99 + 12);
        tvtest::Pump([&] { return !t::Macro12(session.Emulator()).empty(); }, 5000);
        tvtest::Pump([] { return false; }, 500);
        seen.sent = t::Macro12(session.Emulator());

        // The device turns the same slot (page 24, sub-kind 5, slot 0) to -30.
        session.Emulator().ClearReceived();
        VTCallback* callback = editor->m_pDoc->Callback();
        session.Emulator().Send(device->Edit({24, 0, 0, 5, 0}, -30));
        tvtest::Pump([&] { return callback->GetData(value->GetCommon(-1)) == -30; }, 10000);
        seen.moved = callback->GetData(value->GetCommon(-1));
        tvtest::Pump([] { return false; }, 500);
        seen.sentBack = t::Macro12(session.Emulator()).size();
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(seen.exiTemplate);
    EXPECT_EQ(seen.sent, (std::vector<std::vector<int>>{{29, 12, 24, 5}}));
    EXPECT_EQ(seen.moved, -30);
    EXPECT_EQ(seen.sentBack, 0u);
    session.Close();
}
