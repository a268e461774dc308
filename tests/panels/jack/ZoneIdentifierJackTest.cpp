// The HD-1 template in the running program with the device emulated over the test command's
// JACK server: an HD-1 program in the program editor brings the HD-1 template, and its macro 37
// sends a velocity zone's bank identifier in the form the device takes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/VTCustomControl.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/EditorObject.h"
#include "tests/support/panels/NautilusJackWalk.h"

namespace zone_jack {

std::vector<tvtest::Bytes> ZoneMessages(tvtest::InstrumentEmulator& emulator)
{
    std::vector<tvtest::Bytes> found;
    for (const tvtest::Bytes& message : emulator.Received())
        if (message.size() > 6 && message[6] == 0x44)
            found.push_back(message);
    return found;
}

struct Seen {
    bool hd1Template = false;
    std::vector<tvtest::Bytes> zones;
};

}  // namespace zone_jack

TEST(ZoneIdentifierOverJack, TheHd1TemplateSendsAZonesBankIdentifier)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvzones"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    // Bytes with and without their top bit, so that the packing shows.
    tvtest::NautilusDevice::Identifier identifier{};
    for (size_t i = 0; i < identifier.size(); ++i)
        identifier[i] = static_cast<uint8_t>(0x93 + 29 * i);
    zone_jack::Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        VTDataList* program = tvtest::EntryOf(set, tvtest::kNautilusProgramEditor);
        if (set == nullptr || program == nullptr)
            return;
        // The program in the editor is an HD-1 one: the EXi template's library hands over.
        tvtest::SetEditorObjectByte(program->m_pDataFile, 2552, 0);
        TVTEdit* global = tvtest::ShowGlobalSettled(session, set);
        // The device's program mode brings the program editor forward.
        tvtest::ProgramEditorByDeviceMode(session, *device, set, global, program);
        auto editor = [&] { return dynamic_cast<TVTEdit*>(program->m_pEditorWnd); };
        // The first zone's not-loaded indicator of the second oscillator is the HD-1 template's.
        tvtest::Pump([&] { return tvtest::ControlOf(editor(), 933) != nullptr; }, 10000);
        auto* samples = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor(), 8));
        seen.hd1Template = samples != nullptr && tvtest::ControlOf(editor(), 933) != nullptr;
        if (!seen.hd1Template)
            return;
        tvtest::Pump([] { return false; }, 500);
        session.Emulator().WaitIdle(5000);
        // Oscillator 2's zone 6: the identifier packed into variables 1216 to 1234 as the
        // library's selector 98 leaves it.
        const tvtest::Bytes packed = tvtest::Pack7(tvtest::Bytes(identifier.begin(), identifier.end()));
        for (size_t i = 0; i < packed.size(); ++i)
            samples->m_access.SetVar(1216 + static_cast<int>(i), packed[i]);
        samples->m_access.ExecuteMacroWXYZ(37, 0, 0, 10, 5 << 8);
        tvtest::Pump([&] { return !zone_jack::ZoneMessages(session.Emulator()).empty(); }, 5000);
        seen.zones = zone_jack::ZoneMessages(session.Emulator());
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(seen.hd1Template);
    ASSERT_EQ(seen.zones.size(), 1u);
    // The device takes it as the zone's identifier.
    tvtest::NautilusDevice reader(0);
    EXPECT_EQ(reader.Handle(seen.zones[0]), (std::vector<tvtest::Bytes>{reader.Report(0)}));
    ASSERT_EQ(reader.zones.size(), 1u);
    EXPECT_EQ(reader.zones[0].oscillator, 10);
    EXPECT_EQ(reader.zones[0].zone, 5);
    EXPECT_EQ(reader.zones[0].identifier, identifier);
    EXPECT_EQ(seen.zones[0], device->ZoneIdentifier(10, 5, identifier));
    session.Close();
}
