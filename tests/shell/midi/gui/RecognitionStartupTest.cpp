// The program as it starts for a user, with its MIDI ports on an instrument emulator over the
// test command's JACK server, under a display: a bank dump the instrument sends unasked is
// recognised by the demo instrument's descriptors and lands in the open set's bank, a program
// dump in its program, and the quit that follows asks before the set with it goes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/SharedDialogs.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Profile.h"
#include "midi/DemoInstrument.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/shell/helpers/ShellTestSupport.h"

using tvtest::Bytes;

using tvtest::DemoInstrument;

namespace {

constexpr WORD kDemoProgram = 7001;
constexpr WORD kDemoBank = 7002;
constexpr int kPatchBytes = 64;

// A demo dump of the kind (0x10 a program, 0x12 a bank of sixteen): F0 7D 00 kind, each patch a
// 16-byte name and 48 parameter bytes, the checksum, F7.
Bytes Dump(unsigned char kind, int patches)
{
    Bytes dump = {0xF0, 0x7D, 0x00, kind};
    for (int patch = 0; patch < patches; ++patch) {
        char name[17];
        std::snprintf(name, sizeof name, "Unasked %-8d", patch + 1);
        dump.insert(dump.end(), name, name + 16);
        for (int i = 0; i < kPatchBytes - 16; ++i)
            dump.push_back(static_cast<unsigned char>((patch * 5 + i) & 0x7F));
    }
    int sum = 0;
    for (size_t i = 4; i < dump.size(); ++i)
        sum += dump[i];
    dump.push_back(static_cast<unsigned char>(-sum & 0x7F));
    dump.push_back(0xF7);
    return dump;
}

DataFile* SetComponent(CMainFrame& frame, WORD type)
{
    CWnd* set = frame.m_client.SetWindow();
    auto* list = set != nullptr ? reinterpret_cast<VTDataList*>(set->SendMessage(WM_SET_GETLIST))
                                : nullptr;
    for (; list != nullptr; list = list->m_pNext)
        if (const Synth* synth = GetSynth(list->m_pDataFile); synth && synth->m_instrumentId == type)
            return list->m_pDataFile;
    return nullptr;
}

bool Holds(const DataFile* file, const Bytes& bytes)
{
    return file != nullptr && file->m_pBody != nullptr && file->m_bodyLen >= bytes.size() &&
           std::memcmp(file->m_pBody, bytes.data(), bytes.size()) == 0;
}

}  // namespace

TEST(RecognitionAtStartUp, ADumpTheInstrumentSendsLandsInTheOpenSetAndTheQuitAsksAboutIt)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    struct Case {
        const char* what;
        Bytes dump;
        WORD component;  // the set's component that takes it
    };
    const Case cases[] = {
        {"a bank dump", Dump(0x12, 16), kDemoBank},
        {"a program dump", Dump(0x10, 1), kDemoProgram},
    };
    for (const Case& c : cases) {
        tvtest::JackSession session;
        ASSERT_EQ(session.Open("tvrecognise"), "");
        // The instrument answers the new set's receive at start-up.
        auto instrument = std::make_shared<DemoInstrument>(0);
        tvtest::Attach(session.Emulator(), instrument);
        tvtest::ConfigureShellPaths();
        tvtest::UseEmulatorPorts(session);
        bool mainHandleIsTheFrame = false;
        bool startReceiveEnded = false;
        bool heldItBefore = true;
        bool holdsIt = false;
        std::vector<std::string> asked;  // the documents the quit asked about
        std::unique_ptr<tvtest::DialogAnswer> answer;
        const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
            mainHandleIsTheFrame = frame.m_hWnd != nullptr && GetMainWndHandle() == frame.m_hWnd;
            // A new set with ports receives its components first; the dump comes after that.
            auto* set = dynamic_cast<TVTGrp*>(frame.m_client.SetWindow());
            startReceiveEnded = tvtest::WaitForSetReceive(set);
            heldItBefore = Holds(SetComponent(frame, c.component), c.dump);
            // What the start received is taken as kept, as after a save: only the dump changes
            // the set from here on.
            if (set != nullptr && set->doc != nullptr)
                set->doc->ClearDirty();
            // A dump cut by a missed cycle is not recognised: it is sent again.
            holdsIt = tvtest::UntilCleanCycles(session.Xruns(), [&] {
                session.Emulator().Send(c.dump);
                return tvtest::Pump([&] { return Holds(SetComponent(frame, c.component), c.dump); }, 10000);
            }, [](bool holds) { return holds; }, [] {});
        }, [&](CMainFrame&) {
            // The user's quit (Quit and Ctrl+Q ask the program to end): the question it asks
            // is noted and answered Don't Save.
            answer = std::make_unique<tvtest::DialogAnswer>(VerifySaveDlg::kTemplate, [&](CDialog& dialog) {
                asked.emplace_back(dynamic_cast<VerifySaveDlg&>(dialog).m_name);
                dialog.SendMessage(WM_COMMAND, VerifySaveDlg::kDiscard, 0);
            });
            PostQuitMessage(0);
        });
        answer.reset();
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_FALSE(run.quitForced) << c.what;
        EXPECT_EQ(asked, std::vector<std::string>{"New"}) << c.what << ": the quit asks once about the set that took it";
        EXPECT_TRUE(mainHandleIsTheFrame) << c.what;
        EXPECT_TRUE(startReceiveEnded) << c.what << ": the new set's receive did not end";
        EXPECT_FALSE(heldItBefore) << c.what;
        EXPECT_TRUE(holdsIt) << c.what << ": the set's component did not take it";
        session.Close();
    }
}
