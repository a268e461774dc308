// The Nautilus set's references with its banks filled from the device, emulated over the test
// command's JACK server, under a display: with "Show parent/child relationships" on and the
// shipped set opened with File > Open, the programs and combinations the device dumps land in
// their banks, a program clicked in its bank window names the combinations that play it, and a
// combination the device sends again, now playing another program, moves its name along.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bank/TVTBankWindow.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/NautilusObjects.h"
#include "tests/support/panels/NautilusSetWalk.h"

namespace {

constexpr WORD kDumpedProgramBank = 9903;
constexpr WORD kDumpedCombiBank = 9888;
constexpr int kProgramKind = 0;
constexpr int kCombiKind = 1;

const char* const kDumpedPrograms[] = {"Grand Piano", "Warm Strings", "Brass Section"};
// The status lines as the bank window shows them: the patch, then its users. The shipped set's
// set lists name no program.
const std::string kBothLine = "  2 Warm Strings used by Combis: Piano Strings, Brass Stack; ";
const std::string kBrassLine = "  3 Brass Section used by Combis: Brass Stack; ";
const std::string kPianoLine = "  2 Warm Strings used by Combis: Piano Strings; ";

std::string NameIn(TVTGrp* set, WORD id, int patch)
{
    VTDataList* entry = tvtest::EntryOf(set, id);
    char name[96] = {};
    if (entry != nullptr)
        set->doc->GetPatchName(entry->m_pDataFile, name, patch);
    return name;
}

// The pointer on patch p's cell of the bank window's grid, then a click there, as the grid
// receives them: the status bar tells of the patch under the pointer.
bool ClickPatch(TVTBankWindow* bank, int p)
{
    CPoint cell;
    if (bank == nullptr || !tvtest::PatchPoint(bank->grid, p, cell))
        return false;
    const LPARAM where = static_cast<LPARAM>(cell.y) << 16 | cell.x;
    bank->grid.SendMessage(WM_MOUSEMOVE, 0, where);
    bank->grid.SendMessage(WM_LBUTTONDOWN, 0, where);
    bank->grid.SendMessage(WM_LBUTTONUP, 0, where);
    return true;
}

struct ReferencesSeen {
    bool preferenceOn = false;
    bool stored = false;
    bool bankShown = false;
    std::string bothLine;
    std::string brassLine;
    bool storedAgain = false;
    std::string pianoLine;
    std::string brassAgain;
    bool picturesSaved = true;
};

}  // namespace

TEST(NautilusReferencesOverJack, BanksTheDeviceFillsNameTheirUsersAndFollowItsChanges)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvnautrefs"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    ReferencesSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        frame.m_basics->MainShowParentChildRelationships(1);
        seen.preferenceOn = frame.m_basics->MainShowParentChildRelationships(-1) != 0;
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        if (tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal) == nullptr)
            return;
        // The device dumps three programs of INT-A and two combinations: the first plays
        // programs 1 and 2, the second programs 2 and 3.
        for (int p = 0; p < 3; ++p)
            session.Emulator().Send(device->ObjectDump(
                kProgramKind, 0, p, tvtest::NautilusObject(tvtest::kNautilusProgramObject, kDumpedPrograms[p])));
        const auto combination = [&](int c, const char* name, std::vector<int> plays) {
            session.Emulator().Send(device->ObjectDump(kCombiKind, 0, c, tvtest::NautilusCombination(name, plays)));
        };
        combination(0, "Piano Strings", {0, 1});
        combination(1, "Brass Stack", {1, 2});
        seen.stored = tvtest::Pump([&] {
            return NameIn(set, kDumpedProgramBank, 2) == "Brass Section" && NameIn(set, kDumpedCombiBank, 1) == "Brass Stack";
        }, 10000);

        TVTBankWindow* programs = tvtest::ShowBank(set, kDumpedProgramBank);
        seen.bankShown = programs != nullptr;
        ClickPatch(programs, 1);
        seen.bothLine = tvtest::StatusLineOf(frame, kBothLine);
        tvtest::Pump([] { return false; }, 300);
        tvtest::SaveWindowPicture(&frame, "tonevault-nautilus-device-program-used-by", seen.picturesSaved);
        ClickPatch(programs, 2);
        seen.brassLine = tvtest::StatusLineOf(frame, kBrassLine);

        // The second combination, edited on the device to play program 3 alone, is dumped again.
        combination(1, "Brass Stack", {2});
        VTDataList* combis = tvtest::EntryOf(set, kDumpedCombiBank);
        const Synth* s = combis != nullptr ? GetSynth(combis->m_pDataFile) : nullptr;
        seen.storedAgain = s != nullptr && tvtest::Pump([&] {
            Message read{};
            read.m_code = 102;
            read.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(tvtest::kNautilusTimbreAt));
            read.m_args[1] = reinterpret_cast<void*>(static_cast<intptr_t>(kDumpedCombiBank));
            read.m_args[2] = reinterpret_cast<void*>(static_cast<intptr_t>(1));
            return set->doc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&read)) != 0 &&
                   static_cast<int64_t>(read.m_value) == 2;
        }, 10000);
        // The users are found again after the dump is stored, which a loaded machine may finish
        // after a click: the user clicks the patch again, as its line is shown at each click.
        for (int tries = 0; tries < 20 && seen.pianoLine != kPianoLine; ++tries) {
            ClickPatch(programs, 2);
            ClickPatch(programs, 1);
            seen.pianoLine = tvtest::StatusLineOf(frame, kPianoLine, 1000);
        }
        ClickPatch(programs, 2);
        seen.brassAgain = tvtest::StatusLineOf(frame, kBrassLine);
        tvtest::Pump([] { return false; }, 300);
        tvtest::SaveWindowPicture(&frame, "tonevault-nautilus-device-combination-changed", seen.picturesSaved);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.preferenceOn);
    EXPECT_TRUE(seen.stored);
    EXPECT_TRUE(seen.bankShown);
    EXPECT_EQ(seen.bothLine, kBothLine);
    EXPECT_EQ(seen.brassLine, kBrassLine);
    EXPECT_TRUE(seen.storedAgain);
    EXPECT_EQ(seen.pianoLine, kPianoLine);
    EXPECT_EQ(seen.brassAgain, kBrassLine);
    EXPECT_TRUE(seen.picturesSaved);
    session.Close();
}
