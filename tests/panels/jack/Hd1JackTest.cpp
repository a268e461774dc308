// The HD-1 program editor in the running program with the device emulated over the test
// command's JACK server: a program picked on the device (bank select and program change) opens
// on the HD-1 template; an edit made on the device, and a run of edits of one parameter, move
// its control and send nothing back; a zone identifier from the device becomes that zone's
// bank identifier; the program name goes out.
#include <gtest/gtest.h>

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
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/ProgramEditorWindows.h"

namespace hd1_jack {

constexpr WORD kProgramEditor = 9902;

size_t ParameterChanges(tvtest::InstrumentEmulator& emulator)
{
    size_t found = 0;
    for (const tvtest::Bytes& message : emulator.Received())
        if (message.size() == 16 && message[6] == 0x43)
            ++found;
    return found;
}

// The editor's HD-1 library: control 1999 answering the HD-1 data version.
VTCustomControl* Hd1Panel(TVTEdit* editor)
{
    auto* panel = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, 1999));
    VTCustomInterface* library = panel != nullptr ? panel->GetCustomInterface() : nullptr;
    return library != nullptr && library->Fn(115, 0, 0, 0, 0) == 3 ? panel : nullptr;
}

}  // namespace hd1_jack

TEST(Hd1OverJack, AProgramPickedOnTheDeviceOpensOnTheHd1Template)
{
    using namespace hd1_jack;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvhd1pick"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    const tvtest::NautilusOwner owner;
    struct Case {
        int msb, lsb, program;
        WORD bank;
        const char* name;
    };
    const Case cases[] = {{0, 0, 3, 9903, "Velvet Strings"}, {0, 2, 9, 9905, "Bell Choir"}};
    std::vector<std::string> opened;
    bool hd1Template = false;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, kProgramEditor);
        if (set == nullptr || program == nullptr)
            return;
        TVTEdit* global = tvtest::ShowGlobalSettled(session, set);
        // The device dumps its HD-1 programs to the set's banks.
        for (const Case& c : cases) {
            tvtest::Bytes object = tvtest::NautilusObject(tvtest::kNautilusProgramObject, c.name);
            object[2552] = 0;
            session.Emulator().Send(device->ObjectDump(0, c.lsb, c.program, object));
        }
        tvtest::Pump([&] {
            for (const Case& c : cases)
                if (global->m_pDoc->Callback()->GetBankValEx(c.bank, c.program, 0) != c.name[0])
                    return false;
            return true;
        }, 10000);
        TVTEdit* editor = tvtest::ProgramEditorByDeviceMode(session, *device, set, global, program);
        if (editor == nullptr)
            return;
        const auto nameInEditor = [&] { return tvtest::ProgramName(editor); };
        for (const Case& c : cases) {
            for (const tvtest::Bytes& message : device->ProgramChange(c.msb, c.lsb, c.program))
                session.Emulator().Send(message);
            auto picked = [&] {
                const Synth* bank = GetSynth(editor->m_pDoc->m_pBankFile);
                return bank != nullptr && bank->m_instrumentId == c.bank && editor->m_pDoc->GetEdExtras()->m_vars[48] == c.program &&
                       nameInEditor() == c.name && Hd1Panel(editor) != nullptr;
            };
            tvtest::Pump(picked, 10000);
            const Synth* bank = GetSynth(editor->m_pDoc->m_pBankFile);
            opened.push_back(std::to_string(bank != nullptr ? bank->m_instrumentId : 0) + " " +
                             std::to_string(editor->m_pDoc->GetEdExtras()->m_vars[48]) + " " + nameInEditor());
        }
        // The HD-1 template: its library and the velocity zones' controls.
        hd1Template = Hd1Panel(editor) != nullptr && tvtest::ControlOf(editor, 3391) != nullptr;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"9903 3 Velvet Strings", "9905 9 Bell Choir"}));
    EXPECT_TRUE(hd1Template);
    session.Close();
}

TEST(Hd1OverJack, DeviceEditsZoneIdentifiersAndTheName)
{
    using namespace hd1_jack;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvhd1"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    bool hd1 = false;
    std::vector<int> values;
    size_t sentBack = 99;
    std::vector<int> identifier;
    bool bankReadsIt = false;
    tvtest::Bytes name;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, kProgramEditor);
        if (set == nullptr || program == nullptr)
            return;
        // The program in the editor is an HD-1 one.
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 0);
        TVTEdit* global = tvtest::ShowGlobalSettled(session, set);
        TVTEdit* editor = tvtest::ProgramEditorByDeviceMode(session, *device, set, global, program);
        tvtest::Pump([&] { return editor != nullptr && Hd1Panel(editor) != nullptr; }, 10000);
        VTCustomControl* panel = editor != nullptr ? Hd1Panel(editor) : nullptr;
        hd1 = panel != nullptr;
        if (!hd1)
            return;
        tvtest::Pump([] { return false; }, 500);
        session.Emulator().WaitIdle(5000);
        session.Emulator().ClearReceived();
        // The first tone-adjust slot's value (page 24, d 5, e the slot): one edit, then a run. Its
        // list runs from -99, so the control shows entry value + 99.
        VTControl* slot = tvtest::ControlOf(editor, 3211);
        for (int value : {12, -40, 12, 12}) {
            session.Emulator().Send(device->Edit({24, 0, 0, 5, 0}, value));
            tvtest::Pump([&] { return slot != nullptr && slot->GetData() == value + 99; }, 5000);
            values.push_back(slot != nullptr ? slot->GetData() : -1);
        }
        tvtest::Pump([] { return false; }, 500);
        sentBack = ParameterChanges(session.Emulator());

        // Oscillator 1's zone 2: its 16 identifier bytes from the device.
        VTControl* bank = tvtest::ControlOf(editor, 336);
        tvtest::NautilusDevice::Identifier id = {};
        for (size_t i = 0; i < id.size(); ++i)
            id[i] = static_cast<uint8_t>(0x90 + i);
        session.Emulator().Send(device->ZoneIdentifier(9, 1, id));
        auto written = [&] {
            identifier.clear();
            for (int i = 0; i < 16; ++i)
                identifier.push_back(panel->m_access.GetVal(2791 + i));
            return identifier[0] == 0x90 && identifier[15] == 0x9F;
        };
        tvtest::Pump(written, 5000);
        // The zone's bank pop-up reads the identifier it names the bank by.
        if (bank != nullptr) {
            bank->GetData();
            bankReadsIt = panel->m_access.GetVar(1200) == 0x90 && panel->m_access.GetVar(1215) == 0x9F;
        }

        // The name goes out in the device's form.
        session.Emulator().ClearReceived();
        for (int i = 0; i < 24; ++i)
            panel->m_access.SetVal(i, i < 10 ? "Choir Pads"[i] : ' ');
        panel->GetCustomInterface()->Fn(69, 0, 0, 0, 0);
        tvtest::Pump([&] {
            for (const tvtest::Bytes& message : session.Emulator().Received())
                if (message.size() == 38 && message[6] == 0x75 && message[7] == 0x13)
                    name = message;
            return !name.empty();
        }, 5000);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(hd1);
    EXPECT_EQ(values, (std::vector<int>{111, 59, 111, 111}));
    EXPECT_EQ(sentBack, 0u);
    std::vector<int> expected;
    for (int i = 0; i < 16; ++i)
        expected.push_back(0x90 + i);
    EXPECT_EQ(identifier, expected);
    EXPECT_TRUE(bankReadsIt);
    ASSERT_EQ(name.size(), 38u);
    EXPECT_EQ(std::string(name.begin() + 10, name.begin() + 17), "Choir P");
    EXPECT_EQ(std::string(name.begin() + 18, name.begin() + 21), "ads");
    session.Close();
}
