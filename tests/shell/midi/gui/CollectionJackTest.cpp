// The collection pane of the running program against the demo instrument emulated over the test
// command's JACK server, under a display: View > Collection, then Get From Instrument with
// nothing selected loads the studio's program and bank into the pane and receives each of them
// in turn, so that the pane holds what the instrument holds; the window is pictured after. Get
// again with both selected asks before reloading each, and Yes brings what the instrument now
// holds; started again, the program's pane shows both as it kept them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "collection/TVTDBase.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "shell/MainFrame.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/gui/helpers/RoadStart.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::Bytes;
using tvtest::DemoInstrument;

namespace {

constexpr int kPaneWaitMs = 30000;

// Whether the bytes hold the run of bytes.
bool Holds(const Bytes& bytes, const Bytes& run)
{
    return !run.empty() && std::search(bytes.begin(), bytes.end(), run.begin(), run.end()) != bytes.end();
}

}  // namespace

TEST(CollectionOverJack, GetWithNothingSelectedReceivesTheProgramAndTheBank)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvcollection"), "");
    auto instrument = std::make_shared<DemoInstrument>(0);
    const Bytes memory = tvtest::RoadMemory(*instrument, "Kept");
    instrument->SetMemory(memory);
    tvtest::Attach(session.Emulator(), instrument);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);

    bool paneShown = false;
    bool ended = false;
    bool reloaded = false;
    size_t added = 0;
    std::vector<Bytes> bodies;
    Bytes bankAfterReload;
    const Bytes changed = tvtest::RoadMemory(*instrument, "Anew");
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        ASSERT_TRUE(tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame))) << "the new set's receive did not end";
        auto* pane = dynamic_cast<TVTDBase*>(tvtest::ShowCollection(frame, kPaneWaitMs / 4));
        paneShown = pane != nullptr;
        ASSERT_NE(pane, nullptr);
        const size_t before = pane->m_doc->Entries().size();
        pane->RunCommand(dbasecmd::kSelectAll);
        pane->RunCommand(dbasecmd::kDeselectAll);
        pane->SendMessage(WM_COMMAND, dbasecmd::kReceive, 0);
        const auto done = [&] {
            const std::vector<VTDataList*>& entries = pane->m_doc->Entries();
            if (entries.size() < before + 2 || pane->Receiving() || !pane->ReceiveQueue().empty())
                return false;
            return std::all_of(entries.begin() + static_cast<long>(before), entries.end(),
                               [](VTDataList* e) { return DBaseEntryDefined(e); });
        };
        ended = tvtest::Pump(done, kPaneWaitMs);
        tvtest::Pump([] { return false; }, 300);
        tvtest::SavePicture(HsNativeOf(frame.m_pWindow)->window, "tonevault-collection-received");
        const std::vector<VTDataList*>& entries = pane->m_doc->Entries();
        added = entries.size() - before;
        for (size_t i = before; i < entries.size(); ++i)
            bodies.push_back(tvtest::BodyOf(entries[i]->m_pDataFile));
        if (!ended || added < 2)
            return;

        // Both defined now: Get with both selected asks before each reload; Yes receives again.
        instrument->SetMemory(changed);
        pane->RunCommand(dbasecmd::kSelectAll);
        VTDataList* bank = entries.back();
        pane->SendMessage(WM_COMMAND, dbasecmd::kReceive, 0);
        reloaded = tvtest::Pump([&] {
            return !pane->Receiving() && pane->ReceiveQueue().empty() &&
                   Holds(tvtest::BodyOf(bank->m_pDataFile), Bytes(changed.begin(), changed.begin() + 16));
        }, kPaneWaitMs);
        bankAfterReload = tvtest::BodyOf(bank->m_pDataFile);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(paneShown) << "View > Collection showed no pane";
    EXPECT_TRUE(ended) << "the queued receives did not end";
    EXPECT_EQ(added, 2u) << "the program and the bank of the demo instrument";
    // What the instrument holds arrived: the bank's first and last patch names, and the
    // program's edit buffer as a patch of its own.
    const Bytes firstName(memory.begin(), memory.begin() + 16);
    const size_t lastPatch = (DemoInstrument::kPatches - 1) * DemoInstrument::kPatchBytes;
    const Bytes lastName(memory.begin() + static_cast<long>(lastPatch), memory.begin() + static_cast<long>(lastPatch) + 16);
    const bool bankArrived = std::any_of(bodies.begin(), bodies.end(), [&](const Bytes& body) {
        return Holds(body, firstName) && Holds(body, lastName);
    });
    EXPECT_TRUE(bankArrived) << "no entry holds the instrument's bank";
    EXPECT_TRUE(std::all_of(bodies.begin(), bodies.end(), [](const Bytes& body) { return !body.empty(); }));
    // Started again, the pane reads what it kept in "Default.klc" when the program ended.
    size_t keptEntries = 0;
    bool bankKept = false;
    const tvtest::ProgramRun again = tvtest::RunProgram([&](CMainFrame& frame) {
        ASSERT_TRUE(tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame)));
        auto* pane = dynamic_cast<TVTDBase*>(tvtest::ShowCollection(frame, kPaneWaitMs / 4));
        ASSERT_NE(pane, nullptr);
        keptEntries = pane->m_doc->Entries().size();
        for (VTDataList* entry : pane->m_doc->Entries())
            bankKept = bankKept || Holds(tvtest::BodyOf(entry->m_pDataFile), Bytes(changed.begin(), changed.begin() + 16));
    });
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(keptEntries, 2u);
    EXPECT_TRUE(bankKept) << "the received bank was not kept";

    EXPECT_TRUE(reloaded) << "the defined bank was not received again after Yes";
    EXPECT_TRUE(Holds(bankAfterReload, Bytes(changed.begin(), changed.begin() + 16)));
    // The only boxes: the reload question for each defined entry.
    ASSERT_EQ(run.alerts.size(), 2u) << (run.alerts.empty() ? "" : run.alerts.front());
    for (const std::string& alert : run.alerts)
        EXPECT_NE(alert.find("is already defined.\nAre you sure you want to reload?"), std::string::npos) << alert;
    session.Close();
}
