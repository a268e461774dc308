// The bank window's generators handed to the program editors' libraries in the running program,
// with the device emulated over the test command's JACK server, under a display: two HD-1
// programs the device dumped, selected in their bank window and morphed from its button bar,
// make a new bank of programs built layer by layer by the HD-1 library, and nothing reaches the
// device meanwhile; two EXi programs of different engines are refused with the library's text in
// a box on the screen. Pictures of the new bank and of the box are left for people.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bank/BankDialogs.h"
#include "bank/BankOpsSupport.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankGrid.h"
#include "core/DataFile.h"
#include "core/TVTIconBar2.h"
#include "core/codec/StorageFormats.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "midi/InstrumentEmulator.h"
#include "midi/JackSession.h"
#include "midi/NautilusDevice.h"
#include "sets/VTGrpDoc.h"
#include "shell/MainFrame.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"
#include "tests/shell/midi/gui/EmulatorPorts.h"
#include "tests/support/panels/NautilusJackWalk.h"
#include "tests/support/panels/NautilusObjects.h"
#include "tests/support/panels/NautilusOwner.h"
#include "tests/support/panels/NautilusSetWalk.h"
#include "tests/support/panels/ScreenBox.h"

namespace program_random_jack {

using tvtest::Bytes;

constexpr int kProgramKind = 0;
constexpr WORD kProgramsIntA = 9903;
constexpr int kTypeHD1 = 0;
constexpr int kTypeEXi = 3;
constexpr int kProgramType = 2552;
// HD-1 template: the oscillator mode, a parameter of oscillator 1's first layer, and one of
// oscillator 2's, which a single-oscillator program leaves out of the plan.
constexpr int kOscillatorMode = 21;
constexpr int kFirstOscillator = 273;
constexpr int kSecondOscillator = 321;
// EXi template: EXi 1's engine type.
constexpr int kExi1Engine = 2851;

Bytes Program(const char* name, int type, std::vector<std::pair<int, int>> bytes)
{
    Bytes object = tvtest::NautilusObject(tvtest::kNautilusProgramObject, name);
    object[kProgramType] = static_cast<uint8_t>(type);
    for (const auto& [at, value] : bytes)
        object[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
    return object;
}

// Logical byte j of program n of a bank file.
int BankByte(DataFile* bank, unsigned n, int j)
{
    const Synth* s = GetSynth(bank);
    const bankops::BankSpan span = bankops::FirstPatchSpan(bank);
    if (s == nullptr || span.data == nullptr)
        return -1;
    const unsigned logical = n * s->m_patchStride + s->m_paramOffset;
    return BankGetByte(s, span.data, span.length, BankRealOfs(s, logical), j);
}

// Programs 0 and 1 of a bank window selected as a user does: a click on the first, a
// shift-click on the second; whether both are selected.
bool SelectFirstTwo(TVTBankWindow* bank)
{
    for (int p = 0; p < 2; ++p) {
        CPoint cell;
        if (!tvtest::PatchPoint(bank->grid, p, cell))
            return false;
        const WPARAM keys = p == 0 ? 0 : kKeyShift;
        const LPARAM where = static_cast<LPARAM>(cell.y) << 16 | cell.x;
        bank->grid.SendMessage(WM_LBUTTONDOWN, keys, where);
        bank->grid.SendMessage(WM_LBUTTONUP, keys, where);
    }
    return tvtest::Pump([&] { return bank->grid.GetSelCount() == 2; }, 5000);
}

// A click on a button of the bank window's bar, as the bar receives it, once the bar shows the
// button enabled; false when it does not.
bool PressBarButton(TVTBankWindow* bank, UINT command)
{
    TVTIconBar2* bar = bank->buttonBar;
    CRect rect;
    if (bar == nullptr || !bar->GetButtonRect(static_cast<int>(command), &rect))
        return false;
    const CPoint middle(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    if (!tvtest::Pump([&] { return bar->FindId(middle.x, middle.y) == static_cast<int>(command); }, 5000))
        return false;
    const LPARAM where = static_cast<LPARAM>(middle.y) << 16 | middle.x;
    bar->SendMessage(WM_LBUTTONDOWN, 0, where);
    bar->SendMessage(WM_LBUTTONUP, 0, where);
    return true;
}

// In the shipped set opened with File > Open, the device dumps `programs` to INT-A and the
// first two are selected in its bank window; the window, or null when a step failed (`failed`
// says which).
TVTBankWindow* DumpedAndSelected(tvtest::JackSession& session, tvtest::NautilusDevice& device, CMainFrame& frame,
                                 const std::vector<Bytes>& programs, std::string& failed)
{
    tvtest::WaitForSetReceive(tvtest::SetWindowOf(frame), false);
    TVTGrp* set = tvtest::OpenSetWithFileOpen(frame, TV_NAUTILUS_SET);
    TVTEdit* global = set != nullptr ? tvtest::ShowGlobalSettled(session, set) : nullptr;
    if (global == nullptr) {
        failed = "the set and its global editor";
        return nullptr;
    }
    for (size_t p = 0; p < programs.size(); ++p)
        session.Emulator().Send(device.ObjectDump(kProgramKind, 0, static_cast<int>(p), programs[p]));
    const bool stored = tvtest::Pump([&] {
        for (size_t p = 0; p < programs.size(); ++p)
            if (global->m_pDoc->Callback()->GetBankValEx(kProgramsIntA, static_cast<int>(p), 0) != programs[p][0])
                return false;
        return true;
    }, 10000);
    TVTBankWindow* bank = stored ? tvtest::ShowBank(set, kProgramsIntA) : nullptr;
    failed = !stored ? "the dumped programs stored" : bank == nullptr ? "the bank window" : "";
    if (bank != nullptr && !SelectFirstTwo(bank)) {
        failed = "two programs selected";
        return nullptr;
    }
    return bank;
}

// Until the set's own requests after the dumps are over: the hub asks the device for its
// programs' hashes (function 39), its banks' formats (60) and its samples (32) in the
// background; then three seconds in which the device hears nothing.
void UntilTheSetsRequestsAreOver(tvtest::JackSession& session)
{
    tvtest::Pump([&] {
        bool hashes = false, formats = false, samples = false;
        for (const Bytes& m : session.Emulator().Received()) {
            const int function = m.size() > 6 && m[0] == 0xF0 ? m[6] : 0;
            hashes = hashes || function == 0x39;
            formats = formats || function == 0x60;
            samples = samples || function == 0x32;
        }
        return hashes && formats && samples;
    }, 30000);
    size_t heard = session.Emulator().Received().size();
    auto last = std::chrono::steady_clock::now();
    tvtest::Pump([&] {
        const auto now = std::chrono::steady_clock::now();
        if (const size_t n = session.Emulator().Received().size(); n != heard) {
            heard = n;
            last = now;
        }
        return now - last >= std::chrono::seconds(3);
    }, 30000);
}

// The messages the device heard from `from` on, each as its first bytes in hex.
std::string HeardSince(tvtest::JackSession& session, size_t from)
{
    std::string heard;
    const std::vector<Bytes> received = session.Emulator().Received();
    for (size_t i = from; i < received.size(); ++i) {
        heard += "\n";
        for (size_t k = 0; k < received[i].size() && k < 10; ++k) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", received[i][k]);
            heard += hex;
        }
    }
    return heard;
}

struct MorphSeen {
    std::string failed;
    bool pressed = false;
    bool opened = false;
    int programs = 0;
    std::vector<int> first, second;  // the two parameters of each new program
    size_t sentDuring = 99;
    std::string sent;  // what the device heard during the run
    bool picture = true;
};

// A JACK session with the emulated device on the program's ports, the studio holding it.
struct DeviceScene {
    tvtest::JackSession session;
    std::shared_ptr<tvtest::NautilusDevice> device = std::make_shared<tvtest::NautilusDevice>(0);
    std::string opened;
    explicit DeviceScene(const char* client)
    {
        opened = session.Open(client);
        tvtest::Attach(session.Emulator(), device);
        tvtest::ConfigureShellPaths();
        tvtest::UseEmulatorPorts(session);
    }
};

}  // namespace program_random_jack

TEST(ProgramRandomOverJack, MorphOfTwoHd1ProgramsFromTheButtonBarOpensTheLibrarysBank)
{
    using namespace program_random_jack;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    DeviceScene scene("tvhd1morph");
    ASSERT_EQ(scene.opened, "");
    // The studio holds the Nautilus, whose set's banks have the program editor.
    const tvtest::NautilusOwner owner;
    MorphSeen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        // Two single-oscillator HD-1 programs: oscillator 1's parameter from 0 to 100,
        // oscillator 2's from 10 to 90.
        TVTBankWindow* bank = DumpedAndSelected(
            scene.session, *scene.device, frame,
            {Program("Morph From", kTypeHD1, {{kOscillatorMode, 0}, {kFirstOscillator, 0}, {kSecondOscillator, 10}}),
             Program("Morph To", kTypeHD1, {{kOscillatorMode, 0}, {kFirstOscillator, 100}, {kSecondOscillator, 90}})},
            seen.failed);
        if (bank == nullptr)
            return;
        UntilTheSetsRequestsAreOver(scene.session);
        const size_t before = scene.session.Emulator().Received().size();

        // The new bank opens in its window, which offers its programs to audition and store; the
        // user closes it without storing them.
        tvtest::DialogAnswer newBank(VTBankAuditionDlg::kTemplate, [&](CDialog& dialog) {
            seen.sentDuring = scene.session.Emulator().Received().size() - before;
            seen.sent = HeardSince(scene.session, before);
            auto* audition = dynamic_cast<VTBankAuditionDlg*>(&dialog);
            DataFile* made = audition != nullptr ? audition->newBank : nullptr;
            seen.opened = made != nullptr;
            const Synth* s = made != nullptr ? GetSynth(made) : nullptr;
            seen.programs = s != nullptr ? static_cast<int>(s->m_patchCount) : 0;
            for (int n = 0; n < seen.programs; ++n) {
                seen.first.push_back(BankByte(made, static_cast<unsigned>(n), kFirstOscillator));
                seen.second.push_back(BankByte(made, static_cast<unsigned>(n), kSecondOscillator));
            }
            tvtest::Pump([] { return false; }, 800);
            tvtest::SaveWindowPicture(&dialog, "tonevault-hd1-morph-new-bank", seen.picture);
            dialog.CheckDlgButton(VTBankAuditionDlg::kVerify, 0);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        seen.pressed = PressBarButton(bank, bankcmd::kMorph);
        // The run starts once the bar's click is handled and ends with the new bank, or with
        // none when it failed.
        bool started = false;
        tvtest::Pump([&] {
            started = started || bank->busy != 0;
            return newBank.Answered() || (started && bank->busy == 0 && HsRunningModalDialogs() == 0);
        }, 300000);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(seen.failed, "");
    ASSERT_TRUE(seen.pressed) << "Morph is not enabled on the bar with two programs selected";
    ASSERT_TRUE(seen.opened) << "no new bank opened";
    // As many programs as the bank holds, morphed in steps of 100 / count from 0; oscillator 2's
    // parameter is no step of the morph: a single-oscillator program's plan leaves it as the
    // starting program has it (the first half from A, the rest from B).
    ASSERT_EQ(seen.programs, 128);
    ASSERT_EQ(seen.first.size(), 128u);
    for (int n : {0, 1, 32, 63, 64, 127}) {
        const double exact = n * (100.0 / 128);
        const int whole = static_cast<int>(exact);
        EXPECT_EQ(seen.first[static_cast<size_t>(n)], whole + (exact - whole > 0.49 ? 1 : 0)) << n;
        EXPECT_EQ(seen.second[static_cast<size_t>(n)], n < 64 ? 10 : 90) << n;
    }
    EXPECT_EQ(seen.sentDuring, 0u) << "the device heard during the run:" << seen.sent;
    EXPECT_TRUE(seen.picture);
    scene.session.Close();
}

TEST(ProgramRandomOverJack, AnExiMorphOfDifferentEnginesIsRefusedInABox)
{
    using namespace program_random_jack;
    ASSERT_TRUE(HsInitGtk()) << "no display";
    DeviceScene scene("tvexirefuse");
    ASSERT_EQ(scene.opened, "");
    const tvtest::NautilusOwner owner;
    std::string failed;
    bool pressed = false, windowFree = false;
    tvtest::ScreenBox box{"tonevault-exi-morph-refused"};
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        // Two EXi programs: AL-1 and CX-3 in EXi 1.
        TVTBankWindow* bank = DumpedAndSelected(
            scene.session, *scene.device, frame,
            {Program("AL-1 Lead", kTypeEXi, {{kExi1Engine, 1}}), Program("CX-3 Organ", kTypeEXi, {{kExi1Engine, 2}})},
            failed);
        if (bank == nullptr)
            return;
        // The box shows on the screen, as a user sees it.
        tvtest::ShowOnScreen(box, [&] { pressed = PressBarButton(bank, bankcmd::kMorph); }, 60000);
        // The refused run hands the window back: its generators may run again.
        windowFree = tvtest::Pump([&] { return bank->busy == 0; }, 10000);
    });
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(failed, "");
    ASSERT_TRUE(pressed) << "Morph is not enabled on the bar with two programs selected";
    EXPECT_EQ(box.text, "EXi Randomization Error / Different selected instrument for EXi1.\n\nTo successfully "
                        "randomize, the EXi instruments must be of the same type or turned off.");
    EXPECT_TRUE(box.pictured);
    EXPECT_TRUE(windowFree);
    scene.session.Close();
}
