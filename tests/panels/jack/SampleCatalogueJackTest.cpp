// The sample catalogue in the running program, with the device emulated over the test command's
// JACK server, under a display: for a user whose program edits the Nautilus and finds it by
// auto-sense at start, opening the shipped set with File > Open and showing its global editor
// runs one whole pass of catalogue requests once the bank hashes and formats are known,
// under the hub's wait; the device's notice of changed load states asks for those again; a
// device that does not answer leaves warnings in the MIDI monitor and the wait ends by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/VTControl.h"
#include "controls/VTCustomControl.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "sets/VTGrpDoc.h"
#include "hostshim/App.h"
#include "hostshim/Gdi.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/MonitorTap.h"
#include "midi/NautilusDevice.h"
#include "shell/MainFrame.h"
#include "studio/VTStudioDoc.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/NautilusOwner.h"
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/SampleCatalogue.h"
#include "panels/widgets/PanelSampleLists/PanelSampleLists.h"

namespace {

constexpr int kCatalogueControl = 8;
constexpr int kWaitLayer = 15;
constexpr int kWaitNotice = 235;
constexpr int kReceiveAll = 194;  // the first of the transfer buttons the lock holds

// The catalogue's requests among what the device received (second protocol), by sub-code; and
// where the first of them came among the device's other requests.
std::vector<int> CatalogueRequests(tvtest::InstrumentEmulator& emulator)
{
    std::vector<int> subs;
    for (const tvtest::Bytes& message : emulator.Received())
        if (message.size() == 28 && message[6] == 0x32)
            subs.push_back(message[7]);
    return subs;
}

std::vector<uint8_t> Functions(tvtest::InstrumentEmulator& emulator)
{
    std::vector<uint8_t> functions;
    for (const tvtest::Bytes& message : emulator.Received())
        if (message.size() > 7 && message[0] == 0xF0)
            functions.push_back(message[6]);
    return functions;
}

bool SavePicture(CWnd* window, const char* name)
{
    const char* folder = std::getenv("TV_TEST_OUTPUT");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
    return HsSaveWindowPng(window, path.c_str()) != 0;
}

// The global editor of the shipped set, opened as a user opens it, and its catalogue.
struct CatalogueRun {
    TVTEdit* editor = nullptr;
    PanelSampleLists* lists = nullptr;
    bool sensed = false;
    bool Open(CMainFrame& frame)
    {
        // The instrument was found at start: the set's hub knows the device is there.
        VTDrvList* instrument = StudioDoc.GetInstrDrvList();
        sensed = instrument != nullptr && std::string(instrument->m_displayName) == "Nautilus" &&
                 instrument->m_autoSensed != 0;
        TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
        if (set == nullptr)
            return false;
        editor = tvtest::ShowEditorOf(set, tvtest::kNautilusGlobal);
        auto* control = dynamic_cast<VTCustomControl*>(tvtest::ControlOf(editor, kCatalogueControl));
        lists = control != nullptr ? static_cast<PanelSampleLists*>(control->GetCustomInterface()) : nullptr;
        return lists != nullptr;
    }
    Nautilus::SampleInfoV2& Catalogue() const { return *static_cast<Nautilus::SampleInfoV2*>(lists->GetSampleInfo()); }
    bool Waiting() const { return editor->m_pDoc->GetLayerState(kWaitLayer) != 0; }
};

struct PassSeen {
    bool opened = false;
    bool sensed = false;
    bool waitShown = false;
    bool transferLocked = false;
    std::string waitText;
    bool pictureSaved = false;
    bool complete = false;
    bool waitEnded = false;
    bool transferFreed = false;
    std::vector<uint8_t> functions;
    std::vector<int> requests;
    std::string difference;
    std::vector<int> again;
    std::string differenceAgain;
};

}  // namespace

TEST(NautilusCatalogueOverJack, OpeningTheSetRunsOnePassUnderTheWaitAndANoticeAsksForLoadStates)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvcatalogue"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    device->samples = tvtest::DemoSamples(40, 2);
    // Each answer takes a while, as the device's do: the pass lasts long enough to be seen.
    device->samples.replyDelayMs = 60;
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    const tvtest::NautilusOwner owner;
    PassSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        CatalogueRun catalogue;
        seen.opened = catalogue.Open(frame);
        seen.sensed = catalogue.sensed;
        if (!seen.opened)
            return;
        VTControl* receiveAll = tvtest::ControlOf(catalogue.editor, kReceiveAll);
        VTControl* notice = tvtest::ControlOf(catalogue.editor, kWaitNotice);
        // The wait as it shows while the catalogue asks: the notice with its dots, the
        // transfers held.
        seen.waitShown = tvtest::Pump([&] {
            char text[256] = {};
            if (notice != nullptr)
                notice->GetString(text, sizeof text);
            if (!catalogue.Waiting() || std::strchr(text, '.') == nullptr || CatalogueRequests(session.Emulator()).empty())
                return false;
            seen.transferLocked = receiveAll != nullptr && receiveAll->GetDisable();
            seen.waitText = text;
            return true;
        }, 60000);
        seen.pictureSaved = SavePicture(&frame, "tonevault-nautilus-catalogue-wait");
        seen.complete = tvtest::Pump([&] { return catalogue.lists->Fn(25, 0, 0, 0, 0) == 1; }, 60000);
        seen.waitEnded = tvtest::Pump([&] { return !catalogue.Waiting(); }, 10000);
        seen.transferFreed = receiveAll != nullptr && !receiveAll->GetDisable();
        tvtest::Pump([] { return false; }, 400);
        seen.pictureSaved = SavePicture(&frame, "tonevault-nautilus-catalogue-after") && seen.pictureSaved;
        seen.functions = Functions(session.Emulator());
        seen.requests = CatalogueRequests(session.Emulator());
        seen.difference = tvtest::CatalogueDifference(catalogue.Catalogue(), device->samples);

        // The device's notice of changed load states: the states again, no names.
        for (tvtest::CatalogueLibrary& library : device->samples.libraries)
            for (auto& [kind, bank] : library.banks)
                for (tvtest::CatalogueSample& sample : bank)
                    sample.loaded = !sample.loaded;
        session.Emulator().ClearReceived();
        session.Emulator().Send(device->CatalogueNotice(12));
        tvtest::Pump([&] { return CatalogueRequests(session.Emulator()).size() >= 16 && !catalogue.Catalogue().m_waiting; },
                     30000);
        tvtest::Pump([] { return false; }, 500);
        seen.again = CatalogueRequests(session.Emulator());
        seen.differenceAgain = tvtest::CatalogueDifference(catalogue.Catalogue(), device->samples);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(seen.sensed);
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(seen.waitShown);
    EXPECT_TRUE(seen.transferLocked);
    EXPECT_EQ(seen.waitText.rfind("   Please wait until program is configured and sample names are loaded.", 0), 0u)
        << seen.waitText;
    EXPECT_TRUE(seen.pictureSaved);
    EXPECT_TRUE(seen.complete);
    EXPECT_TRUE(seen.waitEnded);
    EXPECT_TRUE(seen.transferFreed);
    // The bank hashes (39) and the formats (60) came first, then one whole pass: the libraries,
    // those loaded, then per kind the four asked-for libraries' names and load states.
    const auto first = std::find(seen.functions.begin(), seen.functions.end(), 0x32);
    ASSERT_NE(first, seen.functions.end());
    EXPECT_NE(std::find(seen.functions.begin(), first, 0x39), first);
    EXPECT_NE(std::find(seen.functions.begin(), first, 0x60), first);
    std::vector<int> pass = {0, 5};
    for (int sub : {1, 2, 3, 4, 6, 7, 8, 9})
        pass.insert(pass.end(), 4, sub);
    EXPECT_EQ(seen.requests, pass);
    EXPECT_EQ(seen.difference, "");
    std::vector<int> states;
    for (int sub : {6, 7, 8, 9})
        states.insert(states.end(), 4, sub);
    EXPECT_EQ(seen.again, states);
    EXPECT_EQ(seen.differenceAgain, "");
    session.Close();
}

TEST(NautilusCatalogueOverJack, ASilentDeviceLeavesWarningsAndTheWaitEndsByItself)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    tvtest::JackSession session;
    ASSERT_EQ(session.Open("tvcatalogue"), "");
    auto device = std::make_shared<tvtest::NautilusDevice>(0);
    device->samples.silent = true;
    tvtest::Attach(session.Emulator(), device);
    tvtest::ConfigureShellPaths();
    tvtest::UseEmulatorPorts(session);
    const tvtest::NautilusOwner owner;
    bool opened = false;
    bool sensed = false;
    bool waited = false;
    bool ended = false;
    size_t asked = 0;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        VTBasics::AddMidiOutMonitor(tvtest::TakeMonitorLine);
        tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
        CatalogueRun catalogue;
        opened = catalogue.Open(frame);
        sensed = catalogue.sensed;
        if (!opened)
            return;
        waited = tvtest::Pump([&] { return catalogue.Waiting() && !CatalogueRequests(session.Emulator()).empty(); }, 60000);
        // Each request waits 2 s for its answer; the hub's lock outlasts the last by 4 s.
        ended = tvtest::Pump([&] { return !catalogue.Waiting(); }, 90000);
        asked = CatalogueRequests(session.Emulator()).size();
        VTBasics::RemoveMidiOutMonitor(tvtest::TakeMonitorLine);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(sensed);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(ended);
    // The libraries, loaded libraries, then the libraries again for each kind of names and load
    // states, as none was known.
    EXPECT_EQ(asked, 18u);
    const std::vector<std::string> lines = tvtest::MonitorLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Warning! Sample Info restart required"), 17);
    session.Close();
}
