// The bank window's dialogs under a display, answered as a person would: the randomiser, the
// audition of a new bank with its pacing and stores, the generator's graph, sort key, undo
// history, name and find; pictures of them are left in the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bank/BankDialogs.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "tests/bank/doc/helpers/BankDocSupport.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/midi/gui/helpers/DialogAnswer.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"

using banktest::BankShape;
using banktest::MakeBank;

namespace {

// The tests show an in-memory bank in a real TVTBankWindow inside a visible frame and drive its
// modal dialogs from the same thread. A DialogAnswer for the dialog's template is set up before
// the call that opens it; its lambda runs while the dialog is up, works the controls by messages
// and records what it sees. The expectations about that record follow once the call has returned.
// Message boxes go to DialogAlertAnswer, which logs and answers them, and this class supplies the
// settings and data path that the window would otherwise get from its host.
class DialogBankBasics : public VTBasics {
public:
    int MainBackup(int) override { return 1; }
    int MainAudition(int) override { return 0; }
    int MainAutoDefinePatchesAndBanks(int) override { return 0; }
    int MainBankAuditionPlayTones(int) override { return 0; }
    int MainBankAuditionVerify(int) override { return verify; }
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", dataPath.c_str());
        return 1;
    }
    // What MainBankAuditionVerify reports. At 0 the audition dialog closes without asking, at 1 it
    // puts up one message box first.
    int verify = 0;
    // Root of the stored dialog options. Show sets it before the document and window are built,
    // and a path longer than the caller's buffer is cut off by snprintf.
    std::string dataPath;
};

// The generator's editor mode, held until the test lets it end.
std::atomic<bool> g_gen4Release{false};
// Counters written by HeldGen4 on the worker thread and read by the test thread, hence atomic.
// They outlive a single test, so a test that uses them sets them back to zero first.
std::atomic<int> g_gen4Patches{0};
std::atomic<int> g_gen4Points{0};
// Takes the place of the editor's generator call. It owns the five patch files it is handed and
// frees those that are not null, then keeps the worker busy until g_gen4Release is set, which
// gives the test time to close the bank underneath it.
int HeldGen4(VTBankDoc*, DataFile** patches, const CDWordArray& xs, const CDWordArray&,
             const CDWordArray&, VTBasics*)
{
    for (int i = 0; i < 5; ++i)
        if (patches[i] != nullptr) {
            ++g_gen4Patches;
            FreeDataFile(patches[i]);
        }
    // Stored after the patch loop, so a reader that sees a nonzero point count also sees the final
    // patch count.
    g_gen4Points = static_cast<int>(xs.GetSize());
    while (!g_gen4Release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// A point in a mouse message.
LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

std::vector<std::string> g_dialogAlerts;
// Logs each alert as "caption|text" and returns the index of the button to press. With buttons
// "No" and "Yes" the answer is 1; an alert without a "Yes" gets 0, its first button.
int DialogAlertAnswer(const HsAlert& alert, void*)
{
    g_dialogAlerts.emplace_back(std::string(alert.caption) + "|" + alert.text);
    for (int i = 0; i < alert.buttonCount; ++i)
        if (std::strcmp(alert.buttons[i], "Yes") == 0)
            return i;
    return 0;
}

// Holds one frame per test and at most one document and window at a time. Open builds a plain bank
// and passes it to Show, which can also take a bank made elsewhere; both start with Close, so a
// test may call them again.
class BankDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        // ProgramType is static and would leak into later tests, so TearDown puts back the value
        // saved in m_programType.
        VTBasics::ProgramType = 3;
        m_instruments = banktest::MakeInstrumentFolder();
        std::snprintf(VTBasics::ResourcePath, sizeof VTBasics::ResourcePath, "%s",
                      TV_RESOURCE_SOURCE_DIR);
        // The data folder lies beside the instrument folder. The results of mkdir are not looked
        // at, so a folder that already exists does no harm. "Demo" has to match the m_folder that
        // Open writes into the bank, as OptionsIni reads from there.
        m_data = m_instruments + "/../Data";
        mkdir(m_data.c_str(), 0700);
        mkdir((m_data + "/Demo").c_str(), 0700);
        ASSERT_TRUE(m_frame.Create(nullptr, "Bank", WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
        g_dialogAlerts.clear();
        HsSetAlertHook(&DialogAlertAnswer, nullptr);
    }
    void TearDown() override
    {
        // Lets messages that are still queued be handled while the window and the frame they may
        // be meant for still exist.
        for (int i = 0; i < 20; ++i)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        Close();
        m_frame.DestroyWindow();
        // The hook goes last, so an alert raised while the window or frame is closing is still
        // answered instead of waiting for a person.
        HsSetAlertHook(nullptr, nullptr);
        VTBasics::ProgramType = m_programType;
    }
    // A window over a bank of the shape, every patch defined, patch n's bytes n + 1; names in a
    // NAME part with chunk.
    void Open(BankShape shape, bool chunk = true)
    {
        Close();
        DataFile* bank = MakeBank(shape);
        std::memset(bank->m_pBdef, 0, bank->m_bdefLen);
        // Patch n starts at header + n * stride: with a stride of 12, patch 2 starts 24 bytes
        // after the header and is filled with 3. Distinct bytes let a test see which patch ended
        // up where.
        for (unsigned n = 0; n < shape.count; ++n)
            std::memset(bank->m_pBody + shape.header + n * shape.stride, static_cast<int>(n + 1),
                        shape.stride);
        bank->m_pShdr->m_namesInNamePart = chunk ? 1 : 0;
        bank->m_pShdr->m_nameLength = 16;
        bank->m_pShdr->m_instrumentKind = 2;
        std::snprintf(bank->m_pShdr->m_folder, sizeof bank->m_pShdr->m_folder, "Demo");
        if (chunk)
            AllocChunk(&bank->m_pName, &bank->m_nameLen, 33 * shape.count);
        Show(bank);
    }
    // A window over bank (taken) in the frame.
    void Show(DataFile* bank)
    {
        Close();
        m_basics = new DialogBankBasics;
        m_basics->dataPath = m_data;
        m_doc = new VTBankDoc(m_basics, bank, nullptr, nullptr);
        m_window = new TVTBankWindow(m_doc, "", nullptr, nullptr, nullptr, nullptr, &m_frame, nullptr,
                                     nullptr, nullptr, nullptr, &m_frame);
        ASSERT_TRUE(m_window->Create(&m_frame));
        m_window->MoveWindow(0, 0, 880, 680);
    }
    void Close()
    {
        // The window was built on the document, so it is destroyed and deleted first. Both
        // pointers are set back to null, which makes a second call, such as the one from TearDown
        // after a test has closed the bank itself, do nothing.
        if (m_window != nullptr) {
            m_window->DestroyWindow();
            delete m_window;
            m_window = nullptr;
        }
        delete m_doc;
        m_doc = nullptr;
    }
    void Select(const std::vector<int>& patches)
    {
        // Clears the whole selection first, so the given patches are the only ones selected
        // afterwards; an empty list leaves nothing selected.
        m_window->grid.SetSel(-1, 0);
        for (int p : patches)
            m_window->grid.SetSel(p, 1);
        m_window->AssignBankStat();
    }
    void WriteModuleIni(const std::string& text)
    {
        // The profile manager is flushed for this path before the file is rewritten. That matters
        // to a test which writes the same ini twice with different contents.
        GetProfileManager()->FlushProfile((m_instruments + "/Demo Synth/Demo Bank.ini").c_str());
        banktest::WriteIni(m_instruments, "Demo Synth", "Demo Bank", text);
    }
    // The file in which the randomiser keeps its choices. It is under the data path and separate
    // from the module's ini, although both are called "Demo Bank.ini".
    std::string OptionsIni() const { return m_data + "/Demo/Demo Bank.ini"; }
    static void Picture(CDialog& dialog, const char* name)
    {
        tvtest::SavePicture(HsNativeOf(dialog.m_pWindow)->window, name);
    }
    static bool Shown(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowVisible() != 0; }
    static bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != 0; }
    static std::string Row(CListBox& list, int row)
    {
        CString text;
        list.GetText(row, text);
        return static_cast<const char*>(text);
    }
    static void Choose(CDialog& dialog, CListBox& list, int id, int row)
    {
        list.SetCurSel(row);
        // Setting the selection from code does not notify the dialog, so the message a real click
        // would cause is sent by hand: the control id in the low word, LBN_SELCHANGE in the high
        // word.
        dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(id | LBN_SELCHANGE << 16), 0);
    }
    // Keeps handling messages for the given time, so that timers and messages posted by a worker
    // thread get through. A plain sleep would hold them up.
    static void Pump(int milliseconds)
    {
        const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
        while (GetTickCount() < end)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
    }
    std::string Name(int n)
    {
        // Zeroed first, so a patch for which no name is written reads as an empty string.
        char name[96] = {};
        m_doc->GetPatchName(name, n);
        return name;
    }

    tvtest::TestWnd m_frame;
    std::string m_instruments;
    std::string m_data;
    DialogBankBasics* m_basics = nullptr;
    VTBankDoc* m_doc = nullptr;
    TVTBankWindow* m_window = nullptr;
    // Initialised when the fixture is constructed, which is before SetUp overwrites the static.
    int m_programType = VTBasics::ProgramType;
};

}  // namespace

// ---- Randomiser ----------------------------------------------------------------------------------

TEST_F(BankDialogs, TheRandomiserShowsTheModulesBlocksAndStoresTheChoiceOnOk)
{
    WriteModuleIni("[Random]\nNumBlocks=3\nBlock0Name=Oscillators\nBlock1Name=Filter\n"
                   "Block2Name=Envelopes\nBlock1Ofs0=10\nBlock1Size0=4\n");
    Open({.count = 4, .stride = 12, .voiceBytes = 12});
    std::vector<bool> shown;
    std::string first, caption;
    tvtest::DialogAnswer answer(VTBankRandomDlg::kTemplate, [&](CDialog& dialog) {
        // The ten check boxes have consecutive ids from kFirstCheck. With NumBlocks=3 the first
        // three are visible and the other seven hidden.
        for (int i = 0; i < 10; ++i)
            shown.push_back(Shown(dialog, VTBankRandomDlg::kFirstCheck + i));
        CString text;
        dialog.GetDlgItemText(VTBankRandomDlg::kFirstCheck, text);
        first = static_cast<const char*>(text);
        dialog.GetDlgItemText(VTBankRandomDlg::kCaption1, text);
        caption = static_cast<const char*>(text);
        dialog.CheckDlgButton(VTBankRandomDlg::kFirstCheck + 1, 1);
        static_cast<VTBankRandomDlg&>(dialog).slider.SetPos(700);
        Picture(dialog, "bank-randomiser");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    std::vector<BYTE> mask;
    int bias = 500;
    ASSERT_EQ(m_window->PrepareRandom(mask, 0, 1, &bias, "Warm Pad", "Bright Lead"), 1);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(first, "Oscillators");
    EXPECT_EQ(caption, "Warm Pad");
    // One byte per voice byte, 1 where the randomiser may change it. Block 1 starts at 10 and is 4
    // long, so it would cover 10 to 13, but the patch has only 12 bytes and the block is cut to 10
    // and 11.
    EXPECT_EQ(mask, (std::vector<BYTE>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(bias, 700);
    // The default of -5 tells a missing key from a stored 0: Opt0 was left unchecked and is
    // written as 0, while Opt3 was never written and gives -5.
    EXPECT_EQ(GetPrivateProfileInt("Random", "Opt1", -5, OptionsIni().c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt("Random", "Opt0", -5, OptionsIni().c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("Random", "Opt3", -5, OptionsIni().c_str()), -5)
        << "options of blocks beyond the count are not written";
    EXPECT_EQ(GetPrivateProfileInt("Random", "Bias", -5, OptionsIni().c_str()), 700);
}

TEST_F(BankDialogs, CancellingTheRandomiserWritesNothing)
{
    WriteModuleIni("[Random]\nNumBlocks=2\nBlock0Name=A\nBlock1Name=B\n");
    Open({.count = 4, .stride = 12, .voiceBytes = 12});
    tvtest::DialogAnswer answer(VTBankRandomDlg::kTemplate, [&](CDialog& dialog) {
        // The box is ticked before cancelling, so there is a changed choice that would show up in
        // the ini if Cancel stored anything.
        dialog.CheckDlgButton(VTBankRandomDlg::kFirstCheck, 1);
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    std::vector<BYTE> mask;
    int bias = 500;
    EXPECT_EQ(m_window->PrepareRandom(mask, 0, 1, &bias, nullptr, nullptr), 0);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(GetPrivateProfileInt("Random", "Opt0", -5, OptionsIni().c_str()), -5);
    EXPECT_EQ(GetPrivateProfileInt("Random", "Bias", -5, OptionsIni().c_str()), -5);

    // Without blocks and a bias place there is nothing to ask.
    WriteModuleIni("[Random]\nNumBlocks=0\n");
    // Returns 1, meaning carry on, as it does after OK; the cancelled call above gave 0. The mask
    // is still sized to the 12 voice bytes, all zero.
    EXPECT_EQ(m_window->PrepareRandom(mask, 0, 1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(mask, std::vector<BYTE>(12, 0));
}

// ---- The mix path and the audition dialog ------------------------------------------------------

TEST_F(BankDialogs, MixAsksHowThenAuditionsTheNewBank)
{
    WriteModuleIni("[Random]\nNumBlocks=1\nBlock0Name=All\n");
    Open({.count = 8, .stride = 20, .voiceBytes = 20});
    m_doc->StoreName(1, "Warm Pad");
    m_doc->StoreName(3, "Bright Lead");
    Select({1, 3});
    std::string caption1, caption2;
    tvtest::DialogAnswer random(VTBankRandomDlg::kTemplate, [&](CDialog& dialog) {
        CString text;
        dialog.GetDlgItemText(VTBankRandomDlg::kCaption1, text);
        caption1 = static_cast<const char*>(text);
        dialog.GetDlgItemText(VTBankRandomDlg::kCaption2, text);
        caption2 = static_cast<const char*>(text);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    std::vector<std::string> lines;
    bool busyWhileShown = true;
    // Set up before the command runs, because this dialog does not open inside RunCommand: the
    // randomiser comes first, then a worker builds the bank, and the audition appears when the
    // worker has ended.
    tvtest::DialogAnswer audition(VTBankAuditionDlg::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBankAuditionDlg&>(shown);
        busyWhileShown = m_window->busy != 0;
        for (int row = 0; row < dialog.list.GetCount(); ++row)
            lines.push_back(Row(dialog.list, row));
        Choose(dialog, dialog.list, VTBankAuditionDlg::kList, 2);
        Picture(dialog, "bank-audition");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kMix));
    // Pumps for up to about 4 seconds (400 times 10 ms), since the audition can open only while
    // messages are being handled. The loop stops as soon as the dialog has been answered.
    for (int i = 0; i < 400 && !audition.Answered(); ++i)
        Pump(10);
    ASSERT_TRUE(audition.Answered());
    EXPECT_EQ(caption1.substr(0, 9), "Warm Pad ") << "a NAME entry as its 32 characters";
    EXPECT_EQ(caption2.substr(0, 11), "Bright Lead");
    ASSERT_EQ(lines.size(), 8u);
    // Which of the two sources a new patch takes its name from is not fixed, so a line may hold
    // either name or be empty, but nothing else.
    for (const std::string& line : lines)
        EXPECT_TRUE(line == "Warm Pad" || line == "Bright Lead" || line.empty()) << line;
    EXPECT_FALSE(busyWhileShown) << "the worker's end clears busy before the dialog";
    EXPECT_EQ(m_window->busy, 0);
}

TEST_F(BankDialogs, AuditionsArePacedByTheTimeAPatchTakesOnTheCable)
{
    // 128-byte patches: 40 ms on a cable.
    Open({.count = 16, .stride = 128, .voiceBytes = 128});
    // The audition gets a duplicate, so the bank it plays from is separate from the document's
    // own. The duplicate is handed over and not freed here.
    DataFile* bank = m_basics->AllocDataDup(m_doc->bankFile);
    std::vector<DWORD> ticks;
    int moves = 0;
    tvtest::DialogAnswer answer(VTBankAuditionDlg::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBankAuditionDlg&>(shown);
        // The slider moves for 700 ms, and on a busy machine on until three auditions went out.
        const DWORD start = GetTickCount();
        const auto moving = [&] {
            const DWORD now = GetTickCount() - start;
            return now < 700 || (dialog.auditionTicks.size() < 3 && now < 20000);
        };
        // The position runs from 0 to 15 and round again, so every step is a real change of patch,
        // and moves counts how many positions were offered.
        for (int i = 0; moving(); i = (i + 1) % 16, ++moves) {
            dialog.slider.SetPos(i);
            dialog.SendMessage(220, SB_THUMBTRACK, 0);
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        }
        // Leaves time for an audition that is still due after the last move. The ticks are then
        // copied while the dialog is still open.
        Pump(150);
        ticks = dialog.auditionTicks;
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    m_window->AuditionNewBank(bank, "MA-");
    ASSERT_TRUE(answer.Answered());
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_LT(static_cast<int>(ticks.size()), moves) << "only positions reached at a tick";
    // A MIDI cable carries 31250 bits a second at 10 bits a byte, or 3125 bytes a second, so 128
    // bytes take 40.96 ms. A shorter gap would start a patch before the last one had gone through.
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - ticks[i - 1], 40u) << "audition " << i;
}

TEST_F(BankDialogs, StoringIntoTheBankNeedsAPlaceInIt)
{
    Open({.count = 8, .stride = 20, .voiceBytes = 20});
    DataFile* bank = m_basics->AllocDataDup(m_doc->bankFile);
    struct Case {
        const char* place;
        bool enabled;
    };
    // The bank has 8 patches, so places run from 0 to 7. The table tries both ends, one step
    // beyond each, and an empty field.
    const Case cases[] = {{"", false}, {"8", false}, {"7", true}, {"0", true}, {"-1", false}};
    std::vector<bool> enabled;
    bool storeWithoutLine = true;
    tvtest::DialogAnswer answer(VTBankAuditionDlg::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBankAuditionDlg&>(shown);
        // Place 3 is valid, but no line is selected in the list yet, so there is nothing to store
        // and the button must stay disabled.
        dialog.SetDlgItemText(VTBankAuditionDlg::kDestination, "3");
        dialog.SendMessage(WM_COMMAND, VTBankAuditionDlg::kDestination | 4 << 16, 0);
        storeWithoutLine = Enabled(dialog, VTBankAuditionDlg::kStore);
        dialog.list.SetCurSel(1);
        for (const Case& c : cases) {
            dialog.SetDlgItemText(VTBankAuditionDlg::kDestination, c.place);
            // The dialog is told of the new text by a message sent by hand, and the button is read
            // only after it has had the chance to check the place again.
            dialog.SendMessage(WM_COMMAND, VTBankAuditionDlg::kDestination | 4 << 16, 0);
            enabled.push_back(Enabled(dialog, VTBankAuditionDlg::kStoreBank));
        }
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    m_window->AuditionNewBank(bank, "MX-");
    ASSERT_TRUE(answer.Answered());
    EXPECT_FALSE(storeWithoutLine);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(enabled[i], cases[i].enabled) << "place \"" << cases[i].place << "\"";
}

TEST_F(BankDialogs, StoreAllNamesPatchesWithThePrefixAndTheirNumber)
{
    Open({.count = 8, .stride = 20, .voiceBytes = 20});
    m_doc->StoreName(7, "Brass");
    DataFile* bank = m_basics->AllocDataDup(m_doc->bankFile);
    std::string name7, name0;
    tvtest::DialogAnswer answer(VTBankAuditionDlg::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBankAuditionDlg&>(shown);
        // The zero-based number goes in as three digits ahead of the prefix's dash: "MA-" and
        // patch 7 give "MA007-", followed by the patch's own name. An unnamed patch ends at the
        // dash.
        name7 = dialog.StoreAllName(7);
        name0 = dialog.StoreAllName(0);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    m_window->AuditionNewBank(bank, "MA-");
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(name7, "MA007-Brass");
    EXPECT_EQ(name0, "MA000-");
}

TEST_F(BankDialogs, ClosingAsksOnlyWhenTheVerifyBoxIsOn)
{
    Open({.count = 4, .stride = 20, .voiceBytes = 20});
    for (int verify : {0, 1}) {
        SCOPED_TRACE(verify);
        m_basics->verify = verify;
        // Cleared in each round, so the number of alerts counted below belongs to this closing
        // alone: 0 with verify off, 1 with it on.
        g_dialogAlerts.clear();
        tvtest::DialogAnswer answer(VTBankAuditionDlg::kTemplate,
                                    [&](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDOK, 0); });
        m_window->AuditionNewBank(m_basics->AllocDataDup(m_doc->bankFile), "MX-");
        ASSERT_TRUE(answer.Answered());
        EXPECT_EQ(g_dialogAlerts.size(), static_cast<size_t>(verify));
    }
}

// ---- Generator -----------------------------------------------------------------------------------

TEST_F(BankDialogs, TheFillCheckFillsTheBankAtTheFirstClick)
{
    Open({.count = 128, .stride = 4, .voiceBytes = 4});
    // The dialog is built directly instead of through the window's command, so the test fills in
    // what it works from: the bank to write into, a mask byte per voice byte, the four corner
    // patches and their names.
    VTBankGen4 dialog(m_window);
    dialog.basics = m_basics;
    dialog.SetDataFile(m_doc->bankFile);
    dialog.newFile = m_basics->AllocDataDup(m_doc->bankFile);
    dialog.mask.assign(4, 0);
    dialog.corners[0] = 0;
    dialog.corners[1] = 1;
    dialog.corners[2] = 2;
    dialog.corners[3] = 3;
    // names is one buffer of four slots, 255 bytes each, so the corners start at 0, 255, 510 and
    // 765.
    std::snprintf(dialog.names, 255, "Top");
    std::snprintf(dialog.names + 255, 255, "Bottom");
    std::snprintf(dialog.names + 510, 255, "Left");
    std::snprintf(dialog.names + 765, 255, "Right");
    bool okAtStart = true;
    tvtest::DialogAnswer answer(VTBankGen4::kTemplate, [&](CDialog& shown) {
        auto& gen = static_cast<VTBankGen4&>(shown);
        okAtStart = Enabled(gen, IDOK);
        ASSERT_NE(gen.graph, nullptr);
        CRect area;
        gen.graph->GetClientRect(&area);
        gen.graph->SendMessage(WM_LBUTTONDOWN, 0, At(area.Width() / 4, area.Height() / 4));
        gen.graph->SendMessage(WM_LBUTTONUP, 0, At(area.Width() / 4, area.Height() / 4));
        Picture(gen, "bank-generator-point");
        gen.CheckDlgButton(VTBankGen4::kFill, 1);
        // CheckDlgButton only changes the mark. The command message is what tells the dialog that
        // the box was clicked.
        gen.SendMessage(WM_COMMAND, VTBankGen4::kFill, 0);
        // The first click above placed a single point with Fill off. This one, with Fill on, takes
        // nextPatch to 128 and ends the dialog with IDOK, although the answer never presses OK.
        gen.graph->SendMessage(WM_LBUTTONDOWN, 0, At(area.Width() / 2, area.Height() / 2));
        gen.graph->SendMessage(WM_LBUTTONUP, 0, At(area.Width() / 2, area.Height() / 2));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FALSE(okAtStart);
    EXPECT_EQ(dialog.nextPatch, 128);
    // The test allocated this bank for the dialog and frees it once the dialog has ended.
    FreeDataFile(dialog.newFile);
}

TEST_F(BankDialogs, InEditorModeOkWaitsForAPointPerPatch)
{
    Open({.count = 3, .stride = 4, .voiceBytes = 4});
    VTBankGen4 dialog(m_window);
    dialog.basics = m_basics;
    dialog.SetDataFile(m_doc->bankFile);
    dialog.editorMode = 1;
    std::vector<bool> ok;
    tvtest::DialogAnswer answer(VTBankGen4::kTemplate, [&](CDialog& shown) {
        auto& gen = static_cast<VTBankGen4&>(shown);
        CRect area;
        gen.graph->GetClientRect(&area);
        ok.push_back(Enabled(gen, IDOK));
        // One click for each of the three patches, at three different points. The third completes
        // the set and ends the dialog as OK would; the lambda sends no IDOK.
        for (int i = 1; i <= 3; ++i) {
            gen.graph->SendMessage(WM_LBUTTONDOWN, 0, At(i * 10, i * 10));
            gen.graph->SendMessage(WM_LBUTTONUP, 0, At(i * 10, i * 10));
            Pump(30);
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.Points(), 3);
    EXPECT_EQ(ok, (std::vector<bool>{false}));
    EXPECT_EQ(dialog.methods[0], 1u) << "random, the dialog's first method";
    // The values are unsigned, so the upper limit of 100 rules out a negative coordinate as well.
    EXPECT_LE(dialog.xs[0], 100u);
}

// ---- Sort, undo, name and find -------------------------------------------------------------------

TEST_F(BankDialogs, TheSortDialogListsNameThenTheModulesKeys)
{
    WriteModuleIni("[Sort]\nCount=2\nSort0Name=Category\nSort1Name=Octave\nSort1.1Ofs=2\n");
    Open({.count = 4, .stride = 12, .voiceBytes = 12});
    // Byte 2, the offset named by Sort1.1Ofs, gets 4, 3, 2, 1, so a sort by Octave has to turn the
    // whole bank round to give 1, 2, 3, 4.
    for (unsigned n = 0; n < 4; ++n)
        m_doc->firstPatch[n * 12 + 2] = static_cast<BYTE>(4 - n);
    std::vector<std::string> rows;
    tvtest::DialogAnswer answer(VTBankSortDlg::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBankSortDlg&>(shown);
        for (int row = 0; row < dialog.list.GetCount(); ++row)
            rows.push_back(Row(dialog.list, row));
        Picture(dialog, "bank-sort");
        // Row 0 is "Name", which the dialog adds itself, so row 2 is the module's second key,
        // Sort1.
        dialog.list.SetCurSel(2);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    m_window->SortAll();
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(rows, (std::vector<std::string>{"Name", "Category", "Octave"}));
    std::vector<int> keys;
    for (unsigned n = 0; n < 4; ++n)
        keys.push_back(m_doc->firstPatch[n * 12 + 2]);
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4})) << "the third line sorts by key 2 - 1";
    EXPECT_STREQ(m_doc->undoLabel, "Sorted All Patches");
    ASSERT_EQ(m_doc->backups.GetSize(), 1) << "one backup before the sort";

    // Cancelled: the bank and the backups as they were.
    tvtest::DialogAnswer cancel(VTBankSortDlg::kTemplate,
                                [&](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    m_window->SortAll();
    // The count goes from 1 to 2 although the dialog was cancelled, and backups have to be enabled
    // again afterwards.
    EXPECT_EQ(m_doc->backups.GetSize(), 2);
    EXPECT_EQ(m_doc->backupsEnabled, 1);
}

TEST_F(BankDialogs, UndoHistoryRestoresTheChosenBackup)
{
    Open({.count = 4, .stride = 12, .voiceBytes = 12});
    // The label is set before CreateBackup because the backup carries it, and the history lists it
    // as "Original Bank". The label set after the change describes the current state, which is not
    // in the list yet.
    std::snprintf(m_doc->undoLabel, sizeof m_doc->undoLabel, "Original Bank");
    m_doc->CreateBackup();
    m_doc->StoreName(0, "Changed");
    std::snprintf(m_doc->undoLabel, sizeof m_doc->undoLabel, "Renamed 1 Patches");
    std::vector<std::string> rows;
    bool okAtStart = true, okChosen = false;
    tvtest::DialogAnswer answer(VTBankUndo::kTemplate, [&](CDialog& shown) {
        auto& dialog = static_cast<VTBankUndo&>(shown);
        for (int row = 0; row < dialog.list.GetCount(); ++row)
            rows.push_back(Row(dialog.list, row));
        okAtStart = Enabled(dialog, IDOK);
        // Choose also sends the selection message, and it is on this message that the dialog
        // enables OK.
        Choose(dialog, dialog.list, VTBankUndo::kList, 0);
        okChosen = Enabled(dialog, IDOK);
        Picture(dialog, "bank-undo-history");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kUndo));
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(rows, (std::vector<std::string>{"Original Bank"}));
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okChosen);
    EXPECT_EQ(Name(0), "");
    // One backup existed before. The restore adds two, and the last carries the label checked
    // below.
    ASSERT_EQ(m_doc->backups.GetSize(), 3);
    EXPECT_STREQ(static_cast<BackupData*>(m_doc->backups[2])->label, "Post Undo Operation");
}

// A double click on a line of the sort or the undo list chooses it as OK does.
TEST_F(BankDialogs, ADoubleClickOnAListLineChoosesIt)
{
    WriteModuleIni("[Sort]\nCount=1\nSort0Name=Category\n");
    Open({.count = 4, .stride = 12, .voiceBytes = 12});
    // Gives the undo list a line to click, as the bank is freshly opened.
    m_doc->CreateBackup();
    // The two dialogs have unrelated list members, so each row brings its own accessor. The
    // accessors capture nothing and fit a plain function pointer; the openers capture the fixture
    // and need std::function.
    const struct {
        const char* name;
        UINT dialog;
        int list;
        CListBox& (*lines)(CDialog& dialog);
        std::function<void()> open;
    } cases[] = {
        {"sort", VTBankSortDlg::kTemplate, VTBankSortDlg::kList,
         [](CDialog& d) -> CListBox& { return static_cast<VTBankSortDlg&>(d).list; }, [&] { m_window->SortAll(); }},
        {"undo", VTBankUndo::kTemplate, VTBankUndo::kList,
         [](CDialog& d) -> CListBox& { return static_cast<VTBankUndo&>(d).list; },
         [&] { m_window->RunCommand(bankcmd::kUndo); }},
    };
    for (const auto& c : cases) {
        bool ended = false;
        int result = -1;
        tvtest::DialogAnswer answer(static_cast<int>(c.dialog), [&](CDialog& dialog) {
            c.lines(dialog).SetCurSel(0);
            dialog.SendMessage(WM_COMMAND, static_cast<WPARAM>(c.list | LBN_DBLCLK << 16), 0);
            ended = dialog.m_bEnded != 0;
            result = dialog.m_nResult;
            // If the double click did not end the dialog, it is cancelled here, so that the test
            // fails on its expectations instead of hanging in the modal loop.
            if (!ended)
                dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        c.open();
        ASSERT_TRUE(answer.Answered()) << c.name;
        EXPECT_TRUE(ended) << c.name;
        EXPECT_EQ(result, IDOK) << c.name;
    }
}

TEST_F(BankDialogs, NamingKeepsWhatTheNameHolds)
{
    Open({.count = 4, .stride = 12, .voiceBytes = 12});
    Select({2});
    std::string prompt;
    tvtest::DialogAnswer answer(VTNameReq::kTemplate, [&](CDialog& dialog) {
        // Eight characters more than the 32 a name holds; the surplus is dropped when the name is
        // stored.
        dialog.SetDlgItemText(VTNameReq::kText, std::string(40, 'n').c_str());
        Picture(dialog, "bank-name");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kName));
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(Name(2), std::string(32, 'n'));
    EXPECT_STREQ(m_doc->undoLabel, "Renamed 1 Patches");

    // Auto-naming asks for the base name.
    tvtest::DialogAnswer base(VTNameReq::kTemplate, [&](CDialog& dialog) {
        CString text;
        dialog.GetDlgItemText(VTNameReq::kPrompt, text);
        prompt = static_cast<const char*>(text);
        dialog.SetDlgItemText(VTNameReq::kText, "Lead");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    // With nothing selected, auto-naming applies to the whole bank. Numbers start at 1 and have
    // two digits, so patch 0 becomes "Lead01" and patch 3 "Lead04".
    Select({});
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kAutoName));
    ASSERT_TRUE(base.Answered());
    EXPECT_EQ(prompt, "Enter the base name for all patches");
    EXPECT_EQ(Name(0), "Lead01");
    EXPECT_EQ(Name(3), "Lead04");
}

TEST_F(BankDialogs, FindSelectsTheNextMatchAndRefusesLongTexts)
{
    Open({.count = 6, .stride = 12, .voiceBytes = 12});
    m_doc->StoreName(4, "Choir AAH Long Pad");
    Select({0});
    bool refused = false;
    tvtest::DialogAnswer tooLong(VTBankFind::kTemplate, [&](CDialog& dialog) {
        // Too long a text brings up an alert and leaves the dialog open, so the same lambda can go
        // on to enter a shorter one and press OK again.
        dialog.SetDlgItemText(VTBankFind::kText, std::string(80, 'x').c_str());
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        refused = !g_dialogAlerts.empty();
        // The lower-case text has to match the end of "Choir AAH Long Pad", so the search ignores
        // case and looks anywhere in the name. The selection moves from patch 0 to patch 4.
        dialog.SetDlgItemText(VTBankFind::kText, "long pad");
        Picture(dialog, "bank-find");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kFind));
    ASSERT_TRUE(tooLong.Answered());
    EXPECT_TRUE(refused);
    EXPECT_STREQ(m_window->findText, "long pad");
    EXPECT_EQ(m_window->grid.GetSelCount(), 1);
    EXPECT_EQ(m_window->grid.GetSel(4), 1);

    // No match: the selection stays.
    std::snprintf(m_window->findText, sizeof m_window->findText, "organ");
    // Searches for what is in findText without opening the dialog, which is why the test writes
    // the text there directly.
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kFindAgain));
    EXPECT_EQ(m_window->grid.GetSel(4), 1);
}

// ---- The generator's editor mode -----------------------------------------------------------------

TEST_F(BankDialogs, EditorModeDeliversThroughGen4AndABankClosedMeanwhileLeaksNothing)
{
    banktest::DemoStudio studio;
    ASSERT_TRUE(studio.Installed());
    DataFile* bank = studio.NewBank();
    ASSERT_NE(bank, nullptr);
    Show(bank);
    ASSERT_TRUE(m_window->hasEditor());
    // The four selected patches become the corners of the graph, the first of them at the top.
    // Together with the template they make the five files that HeldGen4 counts.
    Select({1, 2, 5, 7});
    // Must be false before the generator starts, or the worker could finish before the bank is
    // closed.
    g_gen4Release = false;
    g_gen4Patches = 0;
    g_gen4Points = 0;
    SetBankEditorGen4(&HeldGen4);
    tvtest::DialogAnswer random(VTBankRandomDlg::kTemplate,
                                [](CDialog& dialog) { dialog.SendMessage(WM_COMMAND, IDOK, 0); });
    std::string top;
    tvtest::DialogAnswer answer(VTBankGen4::kTemplate, [&](CDialog& shown) {
        auto& gen = static_cast<VTBankGen4&>(shown);
        CString text;
        gen.GetDlgItemText(VTBankGen4::kTopLabel, text);
        top = static_cast<const char*>(text);
        // With Fill on, the single click below supplies the points for all 16 patches and ends the
        // dialog.
        gen.CheckDlgButton(VTBankGen4::kFill, 1);
        gen.SendMessage(WM_COMMAND, VTBankGen4::kFill, 0);
        gen.graph->SendMessage(WM_LBUTTONDOWN, 0, At(5, 5));
        gen.graph->SendMessage(WM_LBUTTONUP, 0, At(5, 5));
        Picture(gen, "bank-generator");
    });
    m_window->doVTBankGen4();
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(m_window->busy, 1);
    // Waits up to about a second for the worker to reach the held part of HeldGen4. Only then are
    // the counts final and the bank closed.
    for (int i = 0; i < 500 && g_gen4Points == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(g_gen4Patches, 5) << "the template and the four corners";
    EXPECT_EQ(g_gen4Points, 16) << "one point per patch of the new bank";
    EXPECT_EQ(top, Name(1));
    // The bank goes while the worker still runs; what it posts then is freed on the way.
    Close();
    // Released only after Close, so the worker's result arrives for a window that no longer
    // exists. The pumping then gives the worker time to end and its message to be handled before
    // the hook is taken out.
    g_gen4Release = true;
    Pump(300);
    SetBankEditorGen4(nullptr);
}
