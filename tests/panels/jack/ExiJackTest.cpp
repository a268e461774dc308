// The EXi program editor in the running program with the device emulated over the test
// command's JACK server: an edit made on the device moves its control and nothing goes back, the
// program name the editor sends is followed by nothing until the device's acknowledge, and a
// program picked on the device (bank select and program change) opens in the editor.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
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
#include "tests/support/panels/NautilusObjects.h"
#include "tests/support/panels/NautilusOwner.h"
#include "tests/support/panels/NautilusJackWalk.h"

namespace exi_jack {

constexpr WORD kProgramEditor = 9902;

std::vector<tvtest::Bytes> ParameterChanges(tvtest::InstrumentEmulator& emulator)
{
    std::vector<tvtest::Bytes> found;
    for (const tvtest::Bytes& message : emulator.Received())
        if (message.size() == 16 && message[6] == 0x43)
            found.push_back(message);
    return found;
}

struct Seen {
    bool programShown = false;
    bool exiTemplate = false;
    int stepValue = 0;
    size_t sentBack = 99;
    tvtest::Bytes name;
    long gapMs = -1;
};

}  // namespace exi_jack

TEST(ExiOverJack, DeviceEditsAndTheNameGoingOut)
{
    using namespace exi_jack;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvexi"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, kProgramEditor);
        if (set == nullptr || program == nullptr)
            return;
        // The program in the editor is an EXi one.
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 3);
        TVTEdit* global = tvtest::ShowGlobalSettled(session, set);
        // The device's program mode brings the program editor forward.
        TVTEdit* editor = tvtest::ProgramEditorByDeviceMode(session, *device, set, global, program);
        seen.programShown = editor != nullptr;
        auto* panel = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999));
        VTCustomInterface* library = panel != nullptr ? panel->GetCustomInterface() : nullptr;
        seen.exiTemplate = library != nullptr && tvtest::ControlOf(editor, 40396) != nullptr;
        if (!seen.exiTemplate)
            return;
        // Step 4's value edited on the device: its control moves, nothing goes back.
        tvtest::Pump([] { return false; }, 500);
        session.Emulator().WaitIdle(5000);
        session.Emulator().ClearReceived();
        VTControl* step = tvtest::ControlOf(editor, 40396);
        session.Emulator().Send(device->Edit({27, 0, 0, 3, 0}, -40));
        tvtest::Pump([&] { return step != nullptr && step->GetData() == -40; }, 10000);
        seen.stepValue = step != nullptr ? step->GetData() : 0;
        tvtest::Pump([] { return false; }, 500);
        seen.sentBack = ParameterChanges(session.Emulator()).size();

        // The name goes out; a change sent right after it waits for the device's acknowledge.
        device->reportDelayMs = 150;
        session.Emulator().ClearReceived();
        panel = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999));
        library = panel != nullptr ? panel->GetCustomInterface() : nullptr;
        if (library == nullptr)
            return;
        for (int i = 0; i < 24; ++i)
            panel->m_access.SetVal(i, i < 8 ? "Glass EP"[i] : ' ');
        library->Fn(69, 0, 0, 0, 0);
        tvtest::Bytes next = {0xF0, 0x42, 0x30, 0x00, 0x01, 0x5D, 0x43, 27, 0, 0, 9, 0, 0, 0, 1, 0xF7};
        panel->m_access.TransmitMidi(next.data(), static_cast<unsigned>(next.size()));
        std::vector<std::chrono::steady_clock::time_point> at;
        tvtest::Pump([&] {
            at.clear();
            seen.name.clear();
            const std::vector<tvtest::Bytes> received = session.Emulator().Received();
            const auto times = session.Emulator().ReceivedTimes();
            for (size_t i = 0; i < received.size() && i < times.size(); ++i) {
                if (received[i].size() == 38 && received[i][6] == 0x75) {
                    seen.name = received[i];
                    at.push_back(times[i]);
                } else if (received[i] == next && !at.empty()) {
                    at.push_back(times[i]);
                }
            }
            return at.size() == 2;
        }, 5000);
        if (at.size() == 2)
            seen.gapMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(at[1] - at[0]).count());
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.programShown);
    ASSERT_TRUE(seen.exiTemplate);
    EXPECT_EQ(seen.stepValue, -40);
    EXPECT_EQ(seen.sentBack, 0u);
    ASSERT_EQ(seen.name.size(), 38u);
    EXPECT_EQ(std::string(seen.name.begin() + 10, seen.name.begin() + 17), "Glass E");
    EXPECT_GE(seen.gapMs, 140);
    session.Close();
}

TEST(ExiOverJack, AProgramPickedOnTheDeviceOpensInTheEditor)
{
    using namespace exi_jack;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvexipick"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    // The studio holds the Nautilus, found by auto-sense at start, as a Nautilus owner's does.
    const tvtest::NautilusOwner owner;
    struct Case {
        int msb, lsb, program;
        WORD bank;
        const char* name;
    };
    // Programs the device dumped to the set, then picked on it: the first bank's first, its
    // last, and another bank's.
    const Case cases[] = {{0, 0, 0, 9903, "Glass Pad"}, {0, 0, 127, 9903, "Analog Brass"}, {0, 2, 5, 9905, "Sub Bass"}};
    std::vector<std::string> opened;
    bool exiTemplate = false;
    bool picture = true;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, kProgramEditor);
        if (set == nullptr || program == nullptr)
            return;
        TVTEdit* global = tvtest::ShowGlobalSettled(session, set);
        // The device dumps its EXi programs to the set's banks.
        for (const Case& c : cases) {
            tvtest::Bytes object = tvtest::NautilusObject(tvtest::kNautilusProgramObject, c.name);
            object[2552] = 3;
            session.Emulator().Send(device->ObjectDump(0, c.lsb, c.program, object));
        }
        tvtest::Pump([&] {
            for (const Case& c : cases)
                if (global->m_pDoc->Callback()->GetBankValEx(c.bank, c.program, 2552) != 3)
                    return false;
            return true;
        }, 10000);
        // The device in its program mode brings the program editor forward.
        TVTEdit* editor = tvtest::ProgramEditorByDeviceMode(session, *device, set, global, program, false);
        if (editor == nullptr)
            return;
        tvtest::Pump([] { return false; }, 500);
        const auto nameInEditor = [&] {
            auto* panel = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999));
            std::string name;
            for (int i = 0; panel != nullptr && i < 24; ++i)
                name += static_cast<char>(panel->m_access.GetVal(i));
            return name.substr(0, name.find_last_not_of(' ') + 1);
        };
        for (const Case& c : cases) {
            for (const tvtest::Bytes& message : device->ProgramChange(c.msb, c.lsb, c.program))
                session.Emulator().Send(message);
            auto picked = [&] {
                const Synth* bank = GetSynth(editor->m_pDoc->m_pBankFile);
                return bank != nullptr && bank->m_instrumentId == c.bank && editor->m_pDoc->GetEdExtras()->m_vars[48] == c.program &&
                       nameInEditor() == c.name;
            };
            tvtest::Pump(picked, 10000);
            const Synth* bank = GetSynth(editor->m_pDoc->m_pBankFile);
            opened.push_back(std::to_string(bank != nullptr ? bank->m_instrumentId : 0) + " " +
                             std::to_string(editor->m_pDoc->GetEdExtras()->m_vars[48]) + " " + nameInEditor());
        }
        // The EXi template, not the HD-1 one: its library and the step sequencer's controls.
        auto* panel = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999));
        exiTemplate = panel != nullptr && panel->GetCustomInterface() != nullptr && tvtest::ControlOf(editor, 40396) != nullptr;
        // The editor is drawn whole a few seconds after the last program loaded.
        tvtest::Pump([] { return false; }, 3500);
        tvtest::SaveWindowPicture(&frame, "tonevault-exi-device-program", picture);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"9903 0 Glass Pad", "9903 127 Analog Brass", "9905 5 Sub Bass"}));
    EXPECT_TRUE(exiTemplate);
    EXPECT_TRUE(picture);
    session.Close();
}
