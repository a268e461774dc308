// The bank window and its grid under a display, over banks made in memory: the grid's chunks,
// pages and hit test, the selection record, the enable rules, the transmit bits, the bank init
// and clipboard texts, remote commands and saving.
#include <functional>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bank/BankModule.h"
#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/InstrumentIni.h"
#include "core/KLFileBitmap.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/SharedDialogs.h"
#include "core/codec/PatchNames.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "studio/VTStudioDoc.h"
#include "tests/bank/doc/helpers/BankDocSupport.h"
#include "tests/platform/helpers/TestWnd.h"

using namespace banktest;

namespace {

// Records what the window reports to the monitor and what it writes.
class WindowBasics : public VTBasics {
public:
    // Copies the text, so a test can compare the lines after the caller's buffer has gone.
    void MonitorMsg(const char* text) override { monitor.emplace_back(text); }
    // Fixed answer in place of the base class's, so the outcome of a test does not depend on it.
    int MainAudition(int) override { return 0; }
    int MainAutoDefinePatchesAndBanks(int) override { return 0; }
    // Notes "path/name" and then lets the base class write the file, so a test sees the real
    // result as well as the attempt. The note comes first, so a write that fails is listed too.
    int DiskWrite(short mode, char* path, char* name, DataFile* file, short type) override
    {
        writes.push_back(std::string(path) + "/" + name);
        return VTBasics::DiskWrite(mode, path, name, file, type);
    }
    // Notes the export as "mode:path/name" and writes nothing; 0 is returned whatever the
    // arguments.
    int DiskMidi(char* path, char* name, DataFile*, short mode, char*, VTDataList*) override
    {
        exports.push_back(std::to_string(mode) + ":" + path + "/" + name);
        return 0;
    }

    // The window under the pointer when a drag ends: dropTarget, when set.
    int FindDropWindow(CWnd*, CWnd*, CWnd*& drop, CWnd*& outer, bool& isSelf,
                       bool& outerHoldsSelf) override
    {
        // With dropTarget set, the pointer counts as over that window and over the dragged window
        // itself: isSelf is true and the result 1. With null, nothing is found and the result is
        // 0. No real pointer position is needed either way.
        drop = dropTarget;
        outer = nullptr;
        isSelf = dropTarget != nullptr;
        outerHoldsSelf = false;
        return dropTarget != nullptr ? 1 : 0;
    }

    std::vector<std::string> monitor;
    std::vector<std::string> writes;
    std::vector<std::string> exports;
    CWnd* dropTarget = nullptr;
};

// Stands in for a menu item: the window's update rule calls it, and the test reads back what the
// rule set.
class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on != 0; }
    void SetText(const char* text) override { this->text = text; }
    // The comma expression stores the state and then returns that same state.
    int SetCheck(int state) override { return checked = state, state; }

    // Starts enabled, so a command whose rule never calls Enable counts as enabled.
    bool enabled = true;
    std::string text;
    int checked = -1;
};

// The scripted user. Both hooks get this record through their context pointer: they append what
// was asked and take their answer from it. Nothing here is cleared between questions, so the lists
// cover the whole test.
struct BankWindowAnswers {
    std::vector<std::string> shown;
    int button = 0;  // 0: the first button (OK, Yes)
    std::string buttonName;  // when set, the button of that caption
    std::vector<std::string> panels;
    std::string chosen;  // empty: cancel
};

// Records the question as "caption|text" and returns the index of the button to press. With
// buttonName "No" and buttons Yes, No the loop returns 1; with an empty name, or one that no
// button bears, the fixed index in button is used.
int BankWindowAnswer(const HsAlert& alert, void* context)
{
    auto* answers = static_cast<BankWindowAnswers*>(context);
    answers->shown.push_back(std::string(alert.caption) + "|" + alert.text);
    for (int i = 0; !answers->buttonName.empty() && i < alert.buttonCount; ++i)
        if (answers->buttonName == alert.buttons[i])
            return i;
    return answers->button;
}

// Answers the file dialog. The pointer returned belongs to answers->chosen, so that string must
// not change while the caller still reads the path.
const char* ChooseFile(const HsFilePanel& panel, void* context)
{
    auto* answers = static_cast<BankWindowAnswers*>(context);
    answers->panels.push_back(panel.title != nullptr ? panel.title : "");
    return answers->chosen.empty() ? nullptr : answers->chosen.c_str();
}

// The window, counting the commands that reach its command map.
class CountingWindow : public TVTBankWindow {
public:
    using TVTBankWindow::TVTBankWindow;
    // Notes commands that arrive as WM_COMMAND messages, then handles them as usual. Commands run
    // by a direct call to RunCommand do not pass here; those are listed in actions.
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low 16 bits of wParam are the command id; the high half can carry a notification
        // code and is masked off.
        if (message == WM_COMMAND)
            commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
        return TVTBankWindow::MessageMap(message, wParam, lParam);
    }
    // Notes the id before running it, so a command that another step of the window starts through
    // this virtual method is listed as well.
    bool RunCommand(UINT id) override
    {
        actions.push_back(id);
        return TVTBankWindow::RunCommand(id);
    }
    std::vector<UINT> commands;
    std::vector<UINT> actions;
};

// Fixture for the tests that need a real window: one frame for the whole test, and inside it a
// document and a window that Open replaces as often as a test asks. Alerts and file dialogs are
// answered from m_answers, so no test waits for a user.
class BankWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When this fails the test body is skipped but TearDown still runs, so it has to cope with
        // no window and no document.
        ASSERT_TRUE(HsInitGtk()) << "no display";
        VTBasics::ProgramType = 5;
        m_instruments = MakeInstrumentFolder();
        // The shipped button pictures.
        std::snprintf(VTBasics::ResourcePath, sizeof VTBasics::ResourcePath, "%s",
                      TV_RESOURCE_SOURCE_DIR);
        // The frame comes before any bank window, because Open passes it as the parent and as the
        // last constructor argument.
        ASSERT_TRUE(m_frame.Create(nullptr, "Bank", WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
        // Installed before the first Open, so even a question raised while a window is being made
        // gets an answer.
        HsSetAlertHook(BankWindowAnswer, &m_answers);
        HsSetFilePanelHook(ChooseFile, &m_answers);
    }

    void TearDown() override
    {
        // What the bank posted to its owner (the frame) is delivered while the frame lives.
        for (int i = 0; i < 20; ++i)
            PeekMessage(nullptr, nullptr, 0, 0, 0);
        // The bank window goes before the frame that holds it, and the hooks are removed last, so
        // an alert raised while closing would still be answered by m_answers.
        Close();
        m_frame.DestroyWindow();
        HsSetAlertHook(nullptr, nullptr);
        HsSetFilePanelHook(nullptr, nullptr);
        VTBasics::ProgramType = m_programType;
    }

    // A window over a bank of the shape, every patch defined, embedded in the frame; prepare
    // changes the bank before its document is made.
    void Open(BankShape shape, const std::function<void(DataFile*)>& prepare = {})
    {
        // A test may call Open several times; the former window and document go first. References
        // into the old window, such as its grid, are dead after this.
        Close();
        DataFile* bank = MakeBank(shape);
        // A set bit in this table marks an undefined patch, so all zeros means that all are
        // defined. It is cleared before prepare runs, so prepare can set bits of its own: 1 << 3
        // in byte 0 makes patch 3 undefined.
        std::memset(bank->m_pBdef, 0, bank->m_bdefLen);
        if (prepare)
            prepare(bank);
        m_basics = new WindowBasics;
        m_doc = new VTBankDoc(m_basics, bank, nullptr, nullptr);
        m_window = new CountingWindow(m_doc, m_folder.c_str(), nullptr, nullptr, nullptr, nullptr,
                                     &m_frame, nullptr, nullptr, nullptr, nullptr, &m_frame);
        ASSERT_TRUE(m_window->Create(&m_frame));
        // A fixed size inside the 900 by 700 frame, so the grid has room before a test sets a size
        // of its own.
        m_window->MoveWindow(0, 0, 880, 680);
    }

    void Close()
    {
        // The window works on the document it was given, so it is destroyed and deleted first. The
        // pointers are reset, so a second call, or one before any Open, does nothing.
        if (m_window != nullptr) {
            m_window->DestroyWindow();
            delete m_window;
            m_window = nullptr;
        }
        delete m_doc;
        m_doc = nullptr;
    }

    // Makes exactly these patches the selection. Index -1 addresses the whole grid, so the first
    // call clears it. AssignBankStat then rebuilds the document's selection record from the grid;
    // without it the record would still describe the former selection.
    void Select(const std::vector<int>& patches)
    {
        m_window->grid.SetSel(-1, 0);
        for (int p : patches)
            m_window->grid.SetSel(p, 1);
        m_window->AssignBankStat();
    }

    // Runs the command's update rule against a recording item and returns the state it left. The
    // expectation also fails the test when the window does not know the command at all, which
    // would otherwise look like "enabled".
    bool Enabled(UINT command)
    {
        RecordingCmdUI ui;
        EXPECT_TRUE(m_window->UpdateCommand(command, &ui)) << command;
        return ui.enabled;
    }

    // Patch n holds the letter 'A' + n in each of its 8 bytes, its name the first 4 of them.
    void Letters(int count)
    {
        // The name length and offset are set here, so the grid can show names: patch 1 is then
        // named "BBBB". The offsets below assume patches of 8 bytes, the stride the tests open
        // their banks with.
        Synth* synth = m_doc->synth;
        synth->m_nameLength = 4;
        synth->m_nameOffset = 0;
        for (int n = 0; n < count; ++n)
            std::memset(m_doc->firstPatch + n * 8, 'A' + n, 8);
    }

    // The first byte of patches 0 to count - 1 ('-' for 0); "" when a patch's bytes differ.
    std::string Order(int count)
    {
        // Gives the order of the patches as one string: after Letters it is "ABCDEFGHIJ" for 10
        // patches, and with patch 3 cleared "ABC-EFGHIJ". The empty result for a mixed patch makes
        // a partly moved one fail any comparison, instead of passing by its first byte.
        std::string order;
        for (int n = 0; n < count; ++n) {
            const BYTE* patch = m_doc->firstPatch + n * 8;
            if (std::any_of(patch, patch + 8, [&](BYTE b) { return b != patch[0]; }))
                return "";
            order += patch[0] == 0 ? '-' : static_cast<char>(patch[0]);
        }
        return order;
    }

    // Reads the grid itself and not the document's selection record, so it shows what is really
    // marked on screen.
    std::vector<int> Selected()
    {
        std::vector<int> selected;
        for (int n = 0; n < m_window->grid.GetCount(); ++n)
            if (m_window->grid.GetSel(n))
                selected.push_back(n);
        return selected;
    }

    // Sends a remote command as the window would receive it: the target id and the word in a
    // string array, the number carried in a pointer-sized argument. SendMessage returns after the
    // message is handled, so the array and the record can live on this stack.
    LRESULT Remote(const char* id, const char* word, int argument)
    {
        CStringArray parts;
        parts.Add(id);
        parts.Add(word);
        Message record{};
        // The code field is a byte, so -107 is stored as 149; the cast makes that conversion
        // explicit.
        record.m_code = static_cast<BYTE>(-107);
        record.m_args[0] = &parts;
        record.m_args[1] = reinterpret_cast<void*>(static_cast<intptr_t>(argument));
        return m_window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    }

    // Being a member, the frame outlives every Open and Close of a test.
    tvtest::TestWnd m_frame;
    VTBasics m_first;
    std::string m_instruments;
    std::string m_folder = "";
    BankWindowAnswers m_answers;
    WindowBasics* m_basics = nullptr;
    VTBankDoc* m_doc = nullptr;
    CountingWindow* m_window = nullptr;
    // Initialised when the fixture is constructed, before SetUp changes the program type to 5, so
    // TearDown puts back the value found at the start.
    int m_programType = VTBasics::ProgramType;
};

}  // namespace

// ---- Grid ---------------------------------------------------------------------------------------

TEST(BankGridChunks, CellsPerChunkDivideTheBankIntoAtMostSixteen)
{
    struct Case {
        int count;
        int synthValue;
        int cells;
    };
    // Without a header value the size follows from the count: 32 patches give 16 cells, so 2
    // chunks, 100 give 10, so 10 chunks, and a bank of 3 is one chunk of 3. A header value sets
    // the size, but the count still limits it: 12 gives 12 cells for 64 patches and 5 for a bank
    // of 5.
    const Case cases[] = {{128, 0, 16}, {100, 0, 10}, {32, 0, 16}, {17, 0, 8},
                          {3, 0, 3},    {1, 0, 1},    {64, 12, 12}, {5, 12, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(VTBankGrid::CellsPerChunk(c.count, c.synthValue), c.cells)
            << c.count << " patches, header value " << c.synthValue;
}

TEST_F(BankWindow, PagesAreLabelledByTheirFirstAndLastPatch)
{
    Open({.count = 256, .stride = 8, .voiceBytes = 8});
    VTBankGrid& grid = m_window->grid;
    // 256 patches at 16 cells make 16 chunks. The page numbers below rest on both values, so the
    // test stops here if either is different.
    ASSERT_EQ(grid.cellsPerChunk, 16);
    ASSERT_EQ(grid.chunkCount, 16);
    // Just room for two chunks across and two down: the few extra pixels are too little for a
    // third, and the height includes the row of tabs. A page then holds 4 chunks, or 64 patches,
    // and 16 chunks make 4 pages.
    grid.MoveWindow(0, 32, 2 * grid.chunkWidth + 10, 2 * grid.chunkHeight + grid.tabHeight + 5);
    ASSERT_EQ(grid.chunksAcross * grid.chunksDown, 4);
    ASSERT_EQ(grid.pageCount, 4);
    ASSERT_EQ(grid.pageList.GetCount(), 4);
    char first[32];
    char last[32];
    // Page 3, counted from 0, starts at patch 3 * 64 = 192 and ends at 255. The expected label is
    // built with the synth's own numbering, so the test does not fix how patches are numbered.
    MakeNumberStr(m_doc->synth, first, sizeof first, 192);
    MakeNumberStr(m_doc->synth, last, sizeof last, 255);
    CString label;
    grid.pageList.GetLBText(3, label);
    EXPECT_EQ(std::string(label), std::string(first) + " - " + last);
    EXPECT_EQ(grid.pageTabs.GetItemCount(), 4);
}

TEST_F(BankWindow, TabsShowOnlyWhenEveryPageHasEightyPixels)
{
    Open({.count = 256, .stride = 8, .voiceBytes = 8});
    VTBankGrid& grid = m_window->grid;
    // Pages one chunk each: 16 pages need more than 1,280 pixels.
    grid.MoveWindow(0, 32, grid.chunkWidth + 10, grid.chunkHeight + grid.tabHeight + 5);
    // 16 pages at 80 pixels need 1,280, and the grid is one chunk and 10 pixels wide, so the list
    // takes the place of the tabs.
    ASSERT_EQ(grid.pageCount, 16);
    EXPECT_FALSE(grid.pageTabs.IsWindowVisible());
    EXPECT_TRUE(grid.pageList.IsWindowVisible());
    // Open deletes the window that the reference above points into, so the new grid needs a
    // reference of its own.
    Open({.count = 32, .stride = 8, .voiceBytes = 8});
    VTBankGrid& small = m_window->grid;
    // 32 patches make 2 chunks of 16. One page shows both, and one page needs 80 of the 400
    // pixels, so the tabs are used and the list is hidden.
    small.MoveWindow(0, 32, 400, small.chunkHeight + small.tabHeight + 5);
    ASSERT_EQ(small.pageCount, 1);
    EXPECT_TRUE(small.pageTabs.IsWindowVisible());
    EXPECT_FALSE(small.pageList.IsWindowVisible());
}

TEST_F(BankWindow, HitTestFindsCellsAndNothingOnTheInnerBorders)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    const VTBankGrid& grid = m_window->grid;
    // The height of one row, the character height and 3 pixels more; row n of the first chunk
    // starts at chunkBorderY + n * cell.
    const int cell = grid.charHeight + 3;
    // One pixel inside row 0, then one pixel inside row 3: the result is the patch index.
    EXPECT_EQ(grid.HitTest(CPoint(grid.chunkBorderX + 20, grid.chunkBorderY + 1)), 0);
    EXPECT_EQ(grid.HitTest(CPoint(grid.chunkBorderX + 20, grid.chunkBorderY + 3 * cell + 1)), 3);
    // The first pixel beyond the cells on the right, then at the bottom, then the last one before
    // them on the left. Each must give -1, since an error of one pixel at an edge would select a
    // neighbouring or missing patch.
    EXPECT_EQ(grid.HitTest(CPoint(grid.chunkWidth - grid.chunkBorderX, grid.chunkBorderY + 1)), -1);
    EXPECT_EQ(grid.HitTest(CPoint(grid.chunkBorderX + 20, grid.chunkHeight - grid.chunkBorderY)), -1);
    EXPECT_EQ(grid.HitTest(CPoint(grid.chunkBorderX - 1, grid.chunkBorderY + 1)), -1);
}

// Several plug-in instances share a process: a click on the grid first points the grid's own
// services at the studio services' main window, so its dialogs go to this instance's window.
TEST_F(BankWindow, AClickInAPluginHostTakesTheStudiosMainWindow)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    VTBankGrid& grid = m_window->grid;
    tvtest::TestWnd instance;
    VTBasics studio(nullptr);
    studio.m_ownerWnd = &instance;
    // The studio document is global, so its services are saved here and put back at the end. The
    // replacement lives on this stack and must not stay behind in it.
    VTBasics* savedStudio = StudioDoc.m_services;
    StudioDoc.m_services = &studio;
    const int savedEnvironment = VTBasics::Environment;
    // Mouse messages pack the point into one value, y in the high 16 bits and x in the low 16. The
    // point is in row 0 of the first chunk.
    const LPARAM inFirstCell = (grid.chunkBorderY + 1) << 16 | (grid.chunkBorderX + 20);
    // Environment 0 has to run first: its pass expects the owner window to stay as it was, while
    // the pass with 2 replaces it for good.
    for (int environment : {0, 2}) {
        SCOPED_TRACE(environment);
        VTBasics::Environment = environment;
        CWnd* before = grid.basics->m_ownerWnd;
        // The button is pressed and released on the same cell, a click without a drag. The click
        // must still select patch 0 in both environments.
        grid.SendMessage(WM_LBUTTONDOWN, 0, inFirstCell);
        grid.SendMessage(WM_LBUTTONUP, 0, inFirstCell);
        EXPECT_EQ(grid.basics->m_ownerWnd, environment == 0 ? before : &instance);
        EXPECT_EQ(grid.GetSel(0), 1);
    }
    VTBasics::Environment = savedEnvironment;
    StudioDoc.m_services = savedStudio;
}

TEST_F(BankWindow, AnArrowWithNothingSelectedSelectsTheFirstPatch)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    for (UINT key : {kCmdGridDown, kCmdGridUp, kCmdGridLeft, kCmdGridRight}) {
        // Cleared for each key, since the key before it has left patch 0 selected.
        m_window->grid.SetSel(-1, 0);
        m_window->grid.SendMessage(WM_COMMAND, key, 0);
        EXPECT_EQ(m_window->grid.GetSelCount(), 1) << key;
        EXPECT_EQ(m_window->grid.GetSel(0), 1) << key;
    }
    // The loop ended with patch 0 selected, so this time Down really moves, to patch 1.
    m_window->grid.SendMessage(WM_COMMAND, kCmdGridDown, 0);
    EXPECT_EQ(m_window->grid.GetSel(1), 1);
}

// ---- Selection record and enable rules ----------------------------------------------------------

TEST_F(BankWindow, TheSelectionRecordSpansTheSelectedPatches)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    // Two patches with a gap between them show that the record keeps two things: first, last and
    // count describe the span, 7 - 3 + 1 = 5 patches, while the bits mark just the two selected
    // ones.
    Select({3, 7});
    const BankStat& stat = *m_doc->bankStat;
    EXPECT_EQ(stat.selected, 1);
    EXPECT_EQ(stat.first, 3);
    EXPECT_EQ(stat.last, 7);
    EXPECT_EQ(stat.count, 5);
    // One bit for each patch, 128 bytes for 1,024 patches. Patches 3 and 7 both fall into byte 0,
    // which becomes 0x88; the other bytes must be zero.
    BYTE expected[128] = {};
    expected[0] = (1 << 3) | (1 << 7);
    EXPECT_EQ(std::memcmp(stat.bits, expected, sizeof expected), 0);
    Select({});
    // Field by field: the record's padding bytes are not its contents.
    const BankStat none{};
    EXPECT_EQ(stat.selected, none.selected);
    EXPECT_EQ(stat.first, none.first);
    EXPECT_EQ(stat.last, none.last);
    EXPECT_EQ(stat.count, none.count);
    EXPECT_EQ(std::memcmp(stat.bits, none.bits, sizeof none.bits), 0);
}

TEST_F(BankWindow, PatchesPastTheBitSetAreSpannedButNotRecordedInIt)
{
    Open({.count = 1100, .stride = 8, .voiceBytes = 8});
    // Taken before the selection, to be compared afterwards: a bit written beyond the record could
    // change this pointer.
    Synth* synth = m_doc->synth;
    // The bit set ends at patch 1,023. Patch 1000 is bit 0 of byte 125 and is recorded; 1050 and
    // 1099 would need bytes 131 and 137, beyond the 128 there are, so they count just towards last
    // and count: 1099 - 1000 + 1 = 100.
    Select({1000, 1050, 1099});
    const BankStat& stat = *m_doc->bankStat;
    EXPECT_EQ(stat.first, 1000);
    EXPECT_EQ(stat.last, 1099);
    EXPECT_EQ(stat.count, 100);
    EXPECT_EQ(stat.bits[1000 / 8], 1 << (1000 % 8));
    // What follows the record in the document is untouched.
    EXPECT_EQ(m_doc->synth, synth);
}

TEST_F(BankWindow, EnableRulesFollowTheProgramType)
{
    struct Case {
        UINT command;
        std::vector<int> selection;
        bool type5;
        bool type3;
    };
    // Copy, Clear and Name need a selection. Rotate and Invert are enabled here with two patches
    // and in program type 3 alone. A new command belongs in this table with both of its answers.
    const Case cases[] = {
        {bankcmd::kCopy, {1}, true, true},
        {bankcmd::kCopy, {}, false, false},
        {bankcmd::kClear, {1}, true, true},
        {bankcmd::kRotateUp, {1, 2}, false, true},
        {bankcmd::kInvert, {1, 2}, false, true},
        {bankcmd::kRotateDown, {1}, false, false},
        {bankcmd::kTonesChord, {}, false, true},
        {bankcmd::kEditMode, {}, true, true},
        {bankcmd::kSettings, {}, true, true},
        {bankcmd::kSelectAll, {}, true, true},
        {bankcmd::kName, {1}, true, true},
        {bankcmd::kName, {}, false, false},
        // The random operations need an instrument of kind 2.
        {bankcmd::kMix, {1, 2}, false, false},
        {bankcmd::kMixAll, {1, 2}, false, false},
        {bankcmd::kBlend, {1, 2}, false, false},
        {bankcmd::kGenerate, {1, 2, 3, 4}, false, false},
        {bankcmd::kMorph, {1, 2}, false, false},
        {bankcmd::kSort, {}, true, true},
        {bankcmd::kAutoName, {}, false, true},
        // No backups: nothing to undo.
        {bankcmd::kUndo, {}, false, false},
        {bankcmd::kFind, {}, false, true},
        {bankcmd::kFindAgain, {}, false, false},
    };
    // One window serves both types. The program type changes under it, so the rules have to read
    // it at each query and not once when the window is made.
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    for (int type : {5, 3}) {
        VTBasics::ProgramType = type;
        for (const Case& c : cases) {
            m_window->grid.SetSel(-1, 0);
            for (int p : c.selection)
                m_window->grid.SetSel(p, 1);
            // The rules are asked right after this, so the record must match the patches just
            // selected.
            m_window->AssignBankStat();
            EXPECT_EQ(Enabled(c.command), type == 5 ? c.type5 : c.type3)
                << "command " << c.command << " in program type " << type;
        }
    }
}

// ---- Commands -----------------------------------------------------------------------------------

TEST_F(BankWindow, TransmitBitsFollowTheSelection)
{
    // The bank keeps one transmit bit for each patch, so the commands can mark patches singly.
    Open({.count = 10, .stride = 8, .voiceBytes = 8, .perPatchBits = true});
    Select({2, 5});
    DataFile* bank = m_doc->bankFile;
    // Patch n is bit n % 8 of byte n / 8: patch 9 is bit 1 of byte 1. A set bit means that the
    // patch is not transmitted.
    auto bit = [&](int n) { return (bank->m_pTdef[n / 8] >> (n % 8)) & 1; };
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kTransmitSelected));
    // Only 2 and 5 are to be transmitted, so their bits are 0 and the other eight are 1. The
    // second command gives the exact opposite.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(bit(n), n == 2 || n == 5 ? 0 : 1) << n;
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kTransmitUnselected));
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(bit(n), n == 2 || n == 5 ? 1 : 0) << n;
    EXPECT_EQ(m_doc->GetDirty(), 1);
    Select({});
    // Turns the bits back into a selection. After the second command the clear bits are those of
    // all patches but 2 and 5, so these eight come back selected.
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kSelectTransmitted));
    std::vector<int> selected;
    for (int n = 0; n < 10; ++n)
        if (m_window->grid.GetSel(n))
            selected.push_back(n);
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 3, 4, 6, 7, 8, 9}));
}

TEST_F(BankWindow, WriteBankInitOfASilentPatchWritesAnEmptyListToTheOverlay)
{
    // The instrument's own file gets an empty [Bank] section and nothing else, so a bank init
    // section found later must come from the command.
    WriteIni(m_instruments, "Demo Synth", "Demo Bank", "[Bank]\n");
    Open({.count = 4, .stride = 8, .voiceBytes = 8});
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kWriteBankInit));
    char ini[600];
    m_doc->GetIniPath(ini);
    // The overlay is a separate file whose path is derived from the instrument's file; the command
    // has to write there.
    const std::string overlay = InstrumentIniOverlay(ini);
    const char* section = "Bank Init 7000 DemoBank";
    // The default of -1 tells a missing key from a stored 0: Count must really be written as 0,
    // and Enable as 1.
    EXPECT_EQ(GetPrivateProfileInt(section, "Enable", -1, overlay.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileInt(section, "Count", -1, overlay.c_str()), 0);
    // The module itself is left as shipped.
    EXPECT_EQ(GetPrivateProfileInt(section, "Enable", -1, ini), -1);
}

TEST_F(BankWindow, RemoteCommands)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    struct Case {
        const char* id;
        const char* word;
        int argument;
        std::vector<int> selection;  // afterwards
        const char* monitor;         // the last monitor line, or null for none
    };
    // The bank answers to ID7000; a command for ID7001 is ignored without a message. Case does not
    // matter in "select". Index 16 is the first beyond the bank. For Select, -1 means the whole
    // bank, while for the commands on a single entry it is out of range.
    const Case cases[] = {
        {"ID7001", "Select", 3, {}, nullptr},
        {"ID7000", "Select", 3, {3}, nullptr},
        {"ID7000", "select", 16, {}, "OSC Command Error: Select - Bank Entry out of range"},
        {"ID7000", "Select", -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, nullptr},
        {"ID7000", "EditEntry", -1, {}, "OSC Command Error: Edit - Bank Entry out of range"},
        {"ID7000", "ClearEntry", -1, {}, "OSC Command Error: Clear - Bank Entry out of range"},
        {"ID7000", "RestoreEntry", -1, {}, "OSC Command Error: Restore - Bank Entry out of range"},
        {"ID7000", "Wobble", 1, {}, "OSC Error: Unknown cmd for patch editor = Wobble"},
    };
    for (const Case& c : cases) {
        // Each case starts with nothing selected and an empty monitor, so a refused command must
        // leave the selection empty, and a line seen afterwards belongs to this case.
        Select({});
        m_basics->monitor.clear();
        Remote(c.id, c.word, c.argument);
        std::vector<int> selected;
        for (int n = 0; n < 16; ++n)
            if (m_window->grid.GetSel(n))
                selected.push_back(n);
        EXPECT_EQ(selected, c.selection) << c.id << " " << c.word << " " << c.argument;
        if (c.monitor == nullptr)
            EXPECT_TRUE(m_basics->monitor.empty()) << c.word;
        else
            EXPECT_EQ(m_basics->monitor, std::vector<std::string>{c.monitor}) << c.word;
    }
}

TEST_F(BankWindow, RemoteCopyRunsOnlyWithANonZeroArgument)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    Select({2});
    // Drops whatever arrived while the window was made, so the lists compared below hold the
    // effect of the remote commands alone.
    m_window->commands.clear();
    Remote("ID7000", "Copy", 0);
    EXPECT_TRUE(m_window->commands.empty());
    Remote("ID7000", "Copy", 1);
    // The copy must arrive as a single WM_COMMAND, the way a menu choice does, and without a
    // complaint on the monitor.
    EXPECT_EQ(m_window->commands, std::vector<UINT>{bankcmd::kCopy});
    EXPECT_TRUE(m_basics->monitor.empty());
}

TEST_F(BankWindow, HostCallbackAndUserDataStayPointers)
{
    Open({.count = 4, .stride = 8, .voiceBytes = 8});
    // Static, because the document keeps the address until TearDown deletes it, after this
    // function has returned.
    static int user = 0;
    // The plus sign turns the lambda into a plain function pointer, which can be cast to a pointer
    // argument and compared.
    auto callback = +[](void*, int, float) {};
    Message record{};
    record.m_code = '{';
    record.m_args[0] = reinterpret_cast<void*>(callback);
    record.m_args[2] = &user;
    m_window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&record));
    // Both values must come back unchanged. Passing them through an int on the way would cut off
    // the upper half on a 64-bit system.
    EXPECT_EQ(m_doc->automationCallback, callback);
    EXPECT_EQ(m_doc->automationUser, &user);
}

TEST_F(BankWindow, OpenIntoTheBankCopiesNoMoreThanEitherBankHolds)
{
    Open({.count = 4, .stride = 8, .voiceBytes = 8});
    DataFile* bank = m_doc->bankFile;
    // Writes a bank of the given shape to a file, its body filled with one byte, and returns the
    // path for the file dialog. The fill value shows later which bytes came from which file.
    auto write = [&](const char* name, BankShape shape, BYTE fill) {
        DataFile* other = MakeBank(shape);
        std::memset(other->m_pBody, fill, other->m_bodyLen);
        std::memset(other->m_pBdef, 0, other->m_bdefLen);
        // Copies, because DiskWrite takes writable character pointers.
        std::string folder = m_instruments;
        std::string file = name;
        EXPECT_TRUE(m_basics->DiskWrite(1, folder.data(), file.data(), other, 0));
        FreeDataFile(other);
        return m_instruments + "/" + name;
    };
    // Another instrument's bank leaves this one as it was.
    m_answers.chosen = write("Other.dsb", {.count = 4, .stride = 8, .voiceBytes = 8, .instrumentId = 7100}, 0x33);
    // The command counts as handled even when the bank is refused. The refusal shows in the rest:
    // the body is unchanged, one alert appeared and the bank is not modified.
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kOpenInto));
    EXPECT_EQ(bank->m_pBody[0], 0);
    EXPECT_EQ(m_answers.shown.size(), 1u);
    EXPECT_EQ(m_doc->GetDirty(), 0);
    // A smaller bank of this instrument fills only what it holds.
    m_answers.chosen = write("Small.dsb", {.count = 2, .stride = 8, .voiceBytes = 8}, 0x55);
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kOpenInto));
    // Two patches of 8 bytes fill bytes 0 to 15, so 15 is the last one copied and 16 the first
    // that must stay 0.
    EXPECT_EQ(bank->m_pBody[15], 0x55) << ::testing::PrintToString(m_answers.shown);
    EXPECT_EQ(bank->m_pBody[16], 0);
    EXPECT_EQ(m_doc->GetDirty(), 1);
    // A larger one gives no more than this bank holds.
    m_answers.chosen = write("Large.dsb", {.count = 8, .stride = 8, .voiceBytes = 8}, 0x66);
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kOpenInto));
    // The file holds 64 bytes and the bank 4 * 8 = 32. Byte 31 is the last that fits, and the body
    // must not grow.
    EXPECT_EQ(bank->m_pBody[31], 0x66);
    EXPECT_EQ(bank->m_bodyLen, 32u);
}

// ---- Saving -------------------------------------------------------------------------------------

TEST_F(BankWindow, ABankTheProgramMadeIsAlwaysSavedThroughTheDialog)
{
    Open({.count = 4, .stride = 8, .voiceBytes = 8});
    // Folder and name are both filled in, and the dialog must open all the same.
    std::snprintf(m_doc->fileRecord.folder, 256, "%s", m_instruments.c_str());
    std::snprintf(m_doc->fileRecord.fileName, 256, "Mix");
    m_doc->fileRecord.modified = 1;
    m_answers.chosen = "";  // cancel
    // The result is 0 when the dialog is cancelled, 1 when the bank was saved, and -1 when the
    // write failed. A cancelled save writes nothing and leaves the bank modified.
    EXPECT_EQ(m_window->doFileSave(false), 0);
    EXPECT_EQ(m_answers.panels, std::vector<std::string>{"Save Bank As..."});
    EXPECT_TRUE(m_basics->writes.empty());
    EXPECT_EQ(m_doc->GetDirty(), 1);

    // Any ending but the export types is the own format.
    m_answers.chosen = m_instruments + "/Saved.any";
    EXPECT_EQ(m_window->doFileSave(false), 1);
    EXPECT_EQ(m_basics->writes, std::vector<std::string>{m_instruments + "/Saved.any"});
    // The name chosen in the dialog becomes the bank's own.
    EXPECT_EQ(std::string(m_doc->fileRecord.fileName), "Saved.any");
    EXPECT_EQ(m_doc->GetDirty(), 0);
    struct stat info {};
    // The list of writes shows just the call; this shows that the file is really there.
    EXPECT_EQ(stat((m_instruments + "/Saved.any").c_str(), &info), 0);
}

TEST_F(BankWindow, AFailedWriteKeepsTheBankModifiedAndTheWindowOpen)
{
    // A folder that cannot be written to even by root: a plain file stands in its place.
    const std::string locked = m_instruments + "/locked";
    // The temporary stream closes at the end of this statement, so the file exists before the bank
    // is opened.
    std::ofstream(locked) << "not a folder";
    Open({.count = 4, .stride = 8, .voiceBytes = 8});
    // The target becomes "locked/Bank.dsb", a path through a plain file, which the system cannot
    // open.
    std::snprintf(m_doc->fileRecord.folder, 256, "%s", locked.c_str());
    std::snprintf(m_doc->fileRecord.fileName, 256, "Bank.dsb");
    m_doc->fileRecord.modified = 1;
    // The modified flag may be cleared by a successful write and nothing else; otherwise the
    // changes would be lost on closing without a word.
    EXPECT_EQ(m_window->doFileSave(false), -1);
    EXPECT_EQ(m_doc->GetDirty(), 1);
    // Not embedded now, and closing without the question: the save fails, the window stays.
    m_doc->hosted = 0;
    m_window->skipSaveQuery = 1;
    EXPECT_EQ(m_window->CanClose(), 1);
    EXPECT_EQ(m_doc->CanCloseVerified(), 0);
    EXPECT_EQ(m_doc->GetDirty(), 1);
    // Back to the embedded state, before TearDown destroys the window.
    m_doc->hosted = 1;
}

// ---- Drops inside the bank ----------------------------------------------------------------------

TEST(BankDrops, TheDragModeAndKeysChooseSwapPasteOrInsert)
{
    struct Case {
        int mode;
        bool command;
        bool shift;
        int action;  // 0 swap, 1 paste, 2 insert
    };
    // Without keys, mode 0 swaps and mode 1 pastes, and the command key exchanges the two. Shift
    // inserts in modes 0 and 1, and mode 2 inserts with either key or none.
    const Case cases[] = {{0, false, false, 0}, {0, true, false, 1}, {0, false, true, 2},
                          {1, false, false, 1}, {1, true, false, 0}, {1, false, true, 2},
                          {2, false, false, 2}, {2, true, false, 2}, {2, false, true, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(TVTBankWindow::DropAction(c.mode, c.command, c.shift), c.action)
            << "mode " << c.mode << (c.command ? " command" : "") << (c.shift ? " shift" : "");
}

TEST_F(BankWindow, AnInsertSelectsTheRangeAndRotatesItTowardsTheDrop)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    struct Case {
        int from;
        int to;
        UINT command;
    };
    // An insert is a rotation of the patches between the two places. From 2 to 5 the range rotates
    // up, which takes patch 2 to the end; from 5 to 2 it rotates down, which takes patch 5 to the
    // front.
    for (const Case& c : {Case{2, 5, bankcmd::kRotateUp}, Case{5, 2, bankcmd::kRotateDown}}) {
        m_window->actions.clear();
        // Action 2 is the insert of the table above. Exactly one command may result from it.
        m_window->DropInside(c.from, c.to, 2);
        EXPECT_EQ(m_window->actions, std::vector<UINT>{c.command}) << c.from << " onto " << c.to;
        const BankStat& stat = *m_doc->bankStat;
        // Both directions select the same range. Bits 2 to 5 are 4 + 8 + 16 + 32 = 0x3C, so the
        // patches between are marked too.
        EXPECT_EQ(stat.first, 2);
        EXPECT_EQ(stat.last, 5);
        EXPECT_EQ(stat.bits[0], 0x3C);
    }
}

// A patch dropped on another of its bank is the source of the swap or paste: nothing had to be
// copied first, and a patch copied earlier is not the one that moves.
TEST_F(BankWindow, APatchDroppedOnAnotherSwapsOrPastesItself)
{
    struct Case {
        const char* what;
        int from, to, action;
        const char* order;  // first bytes of patches 0-9 afterwards
    };
    // The swap exchanges B and E. The paste puts C over G and keeps C in its old place.
    const Case cases[] = {{"swap", 1, 4, 0, "AECDBFGHIJ"}, {"paste", 2, 6, 1, "ABCDEFCHIJ"}};
    for (const Case& c : cases) {
        Open({.count = 16, .stride = 8, .voiceBytes = 8});
        Letters(16);
        // Patch 8, the letter I, is copied beforehand as a decoy. If the drop used it instead of
        // the dragged patch, the paste would give "ABCDEFIHIJ".
        Select({8});
        ASSERT_TRUE(m_window->RunCommand(bankcmd::kCopy)) << c.what;
        Select({c.from});
        m_window->DropInside(c.from, c.to, c.action);
        EXPECT_EQ(Order(10), c.order) << c.what;
        // The selection record follows the patch to where it was dropped.
        EXPECT_EQ(m_doc->bankStat->first, c.to) << c.what;
    }
}

// ---- Commands through the window ----------------------------------------------------------------

TEST_F(BankWindow, CommandsRunTheBankOperations)
{
    struct Case {
        const char* what;
        std::vector<int> mark;    // copied first (command Copy), when not empty
        std::vector<int> select;  // then selected
        UINT command;
        const char* order;        // first bytes of patches 0-9 afterwards
    };
    // The paste writes the two copied patches one after the other from patch 6 on. For the
    // rotations just 2 and 5 are selected, yet the whole span moves: CDEF becomes DEFC or FCDE.
    // Clear takes the selected patches alone: 3 and 7 go, and 4 to 6 stay.
    const Case cases[] = {
        {"paste", {1, 2}, {6}, bankcmd::kPaste, "ABCDEFBCIJ"},
        {"swap", {1}, {4}, bankcmd::kSwap, "AECDBFGHIJ"},
        {"invert", {}, {2, 3, 4, 5}, bankcmd::kInvert, "ABFEDCGHIJ"},
        {"rotate up", {}, {2, 5}, bankcmd::kRotateUp, "ABDEFCGHIJ"},
        {"rotate down", {}, {2, 5}, bankcmd::kRotateDown, "ABFCDEGHIJ"},
        {"clear", {}, {3, 7}, bankcmd::kClear, "ABC-EFG-IJ"},
    };
    for (const Case& c : cases) {
        // A new bank for each case, since every command here changes the order.
        Open({.count = 16, .stride = 8, .voiceBytes = 8});
        Letters(16);
        if (!c.mark.empty()) {
            Select({});
            for (int n : c.mark)
                m_window->grid.SetSel(n, 1);
            // The handler for a changed selection brings the document's record up to date, as it
            // would after a click.
            m_window->ListBoxSelChange();
            ASSERT_TRUE(m_window->RunCommand(bankcmd::kCopy)) << c.what;
        }
        Select({});
        for (int n : c.select)
            m_window->grid.SetSel(n, 1);
        m_window->ListBoxSelChange();
        // Reset just before the command, so the flag checked below was set by the command itself.
        m_doc->fileRecord.modified = 0;
        ASSERT_TRUE(m_window->RunCommand(c.command)) << c.what;
        EXPECT_EQ(Order(10), c.order) << c.what;
        EXPECT_EQ(m_doc->fileRecord.modified, 1) << c.what;
    }
    // Paste is offered once the clipboard holds a patch of this bank's type.
    ZDClipboardClear();
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    Select({1});
    // A patch is selected here, so it is the empty clipboard alone that keeps Paste disabled.
    EXPECT_FALSE(Enabled(bankcmd::kPaste));
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kCopy));
    EXPECT_TRUE(Enabled(bankcmd::kPaste));
    // The opposite case: the clipboard is filled, but there is no patch to paste onto.
    Select({});
    EXPECT_FALSE(Enabled(bankcmd::kPaste));
    // The pasted patches carry their names to the grid.
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    Letters(16);
    Select({1});
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kCopy));
    Select({9});
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kPaste));
    char text[128];
    // The row shows the number counted from 1 and then the name. Patch 9 gives "10", and the first
    // 4 bytes of the pasted patch give "BBBB".
    m_window->DisplayText(9, text);
    EXPECT_STREQ(text, "10 BBBB");
}

// Clearing a patch that multis use asks first; "No" keeps it, the others are cleared.
TEST_F(BankWindow, ClearingAUsedPatchAsks)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8},
         [](DataFile* bank) { bank->m_pShdr->m_bankOption = 1; });
    Letters(16);
    // An argument of -1 reads the preference without changing it. The value is kept here and put
    // back after the command.
    const int storeIn = m_basics->MainStoreIn(-1);
    m_basics->MainStoreIn(0);
    ASSERT_NE(m_doc->nameBuffers, nullptr);
    // The buffers hold one text for each patch, naming what uses it; this fills the one of patch
    // 2. Patch 3 has none, so it is cleared without a question.
    std::strcpy(reinterpret_cast<char*>(m_doc->nameBuffers + 2 * m_doc->nameBufferSize), "Multi 1");
    m_answers.buttonName = "No";
    Select({2, 3});
    ASSERT_TRUE(m_window->RunCommand(bankcmd::kClear));
    m_basics->MainStoreIn(storeIn);
    // One question for two patches: just the used one asks, and it names its user. After "No" the
    // C stays, while D is cleared.
    ASSERT_EQ(m_answers.shown.size(), 1u);
    EXPECT_NE(m_answers.shown[0].find("will be overwritten"), std::string::npos);
    EXPECT_NE(m_answers.shown[0].find("Multi 1"), std::string::npos);
    EXPECT_EQ(Order(5), "ABC-E");
}

// A drag inside the bank ending with Shift inserts the patch at the drop; on itself it only
// clears the selection.
TEST_F(BankWindow, ShiftDropsInsertThePatchAtTheDrop)
{
    struct Case {
        int from;
        int to;
        const char* order;
    };
    // Read through a temporary, because m_basics does not exist before the first Open.
    const int mode = VTBasics().MainBankDnDMode(-1);
    for (const Case& c : {Case{2, 5, "ABDEFCGHIJ"}, Case{5, 2, "ABFCDEGHIJ"}, Case{3, 3, "ABCDEFGHIJ"}}) {
        Open({.count = 16, .stride = 8, .voiceBytes = 8});
        Letters(16);
        m_basics->MainBankDnDMode(0);
        // The drag is made to end over the bank window itself, which makes it a drop inside the
        // bank.
        m_basics->dropTarget = m_window;
        Select({c.from});
        m_window->ListBoxSelChange();
        // Puts the window into the middle of a drag, so that releasing the button counts as a drop
        // and not as the end of a click.
        m_window->dragging = 1;
        const VTBankGrid& grid = m_window->grid;
        // A point one pixel inside the row of the target patch. All 16 patches are in the first
        // chunk, so the row number is the patch number.
        CPoint at(grid.chunkBorderX + 20, grid.chunkBorderY + c.to * (grid.charHeight + 3) + 1);
        // The point is in the grid's coordinates, but the handler expects those of the bank
        // window; the way between them goes over the screen.
        m_window->grid.ClientToScreen(&at);
        m_window->ScreenToClient(&at);
        m_window->OnLButtonUp(kKeyShift, at);
        EXPECT_EQ(Order(10), c.order) << c.from << " onto " << c.to;
        // The selection is empty after a real insert as well, and the drag has ended in all three
        // cases.
        EXPECT_TRUE(Selected().empty()) << c.from << " onto " << c.to;
        EXPECT_EQ(m_window->dragging, 0);
    }
    m_basics->MainBankDnDMode(mode);
}

// ---- Moves --------------------------------------------------------------------------------------

// A window that takes the banks moved to it and answers the set's file-name question.
struct MoveTarget : tvtest::TestWnd {
    // The handler is installed before the window is created, so messages sent during creation find
    // it. It holds this object's address, so the object must stay where it is.
    MoveTarget()
    {
        onMessage = [this](tvtest::TestWnd&, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            auto* record = reinterpret_cast<Message*>(lParam);
            if (message != WM_USER || record == nullptr)
                return 0;
            // A moved bank arrives here. Answering 1 accepts it, and the file then belongs to this
            // object.
            if (record->m_code == '#') {
                received.push_back(static_cast<DataFile*>(record->m_args[0]));
                return 1;
            }
            // The question for the set's file name: the answer goes into the caller's buffer,
            // which is taken to hold 256 characters.
            if (record->m_code == ',' && record->m_args[1] != nullptr)
                std::snprintf(static_cast<char*>(record->m_args[1]), 256, "Live Set.kls");
            return 0;
        };
        Create(nullptr, "target", 0, CRect(0, 0, 10, 10), nullptr, 0);
    }
    // Frees the accepted banks, so a test must not use them after the target has gone out of
    // scope.
    ~MoveTarget() override
    {
        for (DataFile* file : received)
            FreeDataFile(file);
        DestroyWindow();
    }
    std::vector<DataFile*> received;
};

TEST_F(BankWindow, MovesSendWholeBanksAndRefuseUndefinedPatches)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8, .perPatchBits = true},
         [](DataFile* bank) {
             // Patch 4 is undefined and the others are defined.
             bank->m_pBdef[0] = 1 << 4;
             bank->m_pShdr->m_bankSelect1 = 1;  // a bank of multis
             // 64 bytes, far more than "Drums" needs: the comment with the set's file name takes
             // 34 characters and the final zero, so it fits without a change of length.
             AllocChunk(&bank->m_pComm, &bank->m_commLen, 64);
             std::strcpy(bank->m_pComm, "Drums");
         });
    MoveTarget target;
    MoveTarget set;
    // A selection with an undefined patch moves nothing.
    Select({3, 4});
    // The result is -1 here and also for the whole bank that is sent below, so what the target
    // received tells the two apart.
    EXPECT_EQ(m_window->doMoveTo(&target, 0, nullptr, 0, true, false), -1);
    EXPECT_TRUE(target.received.empty());
    EXPECT_EQ(m_basics->monitor,
              (std::vector<std::string>{"One or more of the Patches in the Demo DemoBank",
                                        "  is not defined. Select only defined patches to move."}));
    // A whole bank of multis in a set names the set's file in the copy's comment, which keeps
    // its length; the bank itself is left as it was.
    m_window->setWnd = &set;
    // A whole bank goes out even though patch 4 is undefined; the check on undefined patches
    // concerns a selection.
    EXPECT_EQ(m_window->doMoveTo(&target, 1, nullptr, 0, true, false), -1);
    ASSERT_EQ(target.received.size(), 1u);
    DataFile* copy = target.received[0];
    EXPECT_STREQ(copy->m_pComm, "Drums; (uses data in Live Set.kls)");
    EXPECT_EQ(copy->m_commLen, 64u);
    EXPECT_STREQ(m_doc->bankFile->m_pComm, "Drums");
    // Without the move's own preference a bank command's move declines, for the commands to
    // pair the patches themselves.
    VTBasics preferences;
    // Read with -1 and put back below, as the preference outlasts this test's objects.
    const int relations = preferences.MainShowParentChildRelationships(-1);
    preferences.MainShowParentChildRelationships(0);
    // Patch 3 is defined, so this move is not refused for the earlier reason: -2 says that it
    // declined and sent nothing.
    Select({3});
    EXPECT_EQ(m_window->doMoveTo(&target, 0, nullptr, 0, false, false), -2);
    preferences.MainShowParentChildRelationships(relations);
    EXPECT_EQ(target.received.size(), 1u);
    // The set's window dies with this function while the bank window lives until TearDown, so the
    // pointer is cleared first.
    m_window->setWnd = nullptr;
}

// A patch dropped from outside lands on the selected patch; with the insert preference the
// patches from there on move down one place first.
TEST_F(BankWindow, ADroppedPatchOverwritesOrInsertsAtTheSelection)
{
    struct Case {
        int insertPreference;
        const char* order;
    };
    VTBasics preferences;
    const int mode = preferences.MainBankDnDExtMode(-1);
    // Without the preference Z replaces D. With it D and all after it move down one place, so D is
    // kept and stands behind Z.
    for (const Case& c : {Case{0, "ABCZEFGHIJ"}, Case{1, "ABCZDEFGHI"}}) {
        Open({.count = 16, .stride = 8, .voiceBytes = 8});
        Letters(16);
        preferences.MainBankDnDExtMode(c.insertPreference);
        DataFile* patch = MakeBank({.count = 1, .stride = 8, .voiceBytes = 8});
        std::memset(patch->m_pBdef, 0, patch->m_bdefLen);
        // The patch data starts after the bank's header, so the letter goes behind m_headerSize
        // bytes.
        std::memset(patch->m_pBody + patch->m_pShdr->m_headerSize, 'Z', 8);
        Select({3});
        m_window->ListBoxSelChange();
        Message drop{};
        drop.m_code = '#';
        drop.m_args[0] = patch;
        EXPECT_EQ(m_window->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&drop)), 4)
            << c.insertPreference;
        EXPECT_EQ(Order(10), c.order) << c.insertPreference;
        if (c.insertPreference != 0) {
            // After an insert nothing is selected.
            EXPECT_TRUE(Selected().empty());
        }
    }
    preferences.MainBankDnDExtMode(mode);
}

// An undefined patch on its own asks whether to initialise it; "Initialize" defines it.
TEST_F(BankWindow, AnUndefinedPatchOffersToBeInitialised)
{
    Open({.count = 10, .stride = 8, .voiceBytes = 8, .perPatchBits = true},
         [](DataFile* bank) { bank->m_pBdef[0] = 1 << 3; });
    Select({3});
    ASSERT_FALSE(m_window->IsDefined(3));
    std::string message;
    // QueryDefined does not return until its dialog is answered, so the answer has to come from
    // inside the dialog's own message loop. This window's timer is delivered there and presses the
    // button.
    tvtest::TestWnd timer;
    timer.onMessage = [&](tvtest::TestWnd& self, UINT message_, WPARAM, LPARAM) {
        CWnd* dialog = CWnd::getLastCreatedCWnd();
        // Until the dialog exists, the last created window is this one or none; the timer then
        // just waits for its next tick.
        if (message_ != WM_TIMER || dialog == nullptr || dialog == &timer)
            return 1;
        // Stopped before the dialog is answered, so the button is pressed once.
        self.KillTimer(1);
        char text[600] = {};
        // The text has to be read before the answer, which closes the dialog.
        dialog->GetDlgItemText(MessageBoxWithOptionYesNoDlg::kMessage, text, sizeof text);
        message = text;
        dialog->SendMessage(WM_COMMAND, MessageBoxWithOptionYesNoDlg::kYes, 0);
        return 1;
    };
    timer.Create(nullptr, "answerer", 0, CRect(0, 0, 10, 10), nullptr, 0);
    timer.SetTimer(1, 200, nullptr);
    EXPECT_EQ(m_window->QueryDefined(false), 1);
    timer.DestroyWindow();
    // A search from position 0 backwards can match at the start alone, so 0 means that the message
    // begins with this text; what follows it is not checked.
    EXPECT_EQ(message.rfind("The selected Demo Demo Bank Patch has no SysEx.\nWould you like "
                            "to initialize it?\n\nINITIALIZE",
                            0),
              0u)
        << message;
    // The answer has defined the patch, and it is still selected, so the command that asked can go
    // on with it.
    EXPECT_TRUE(m_window->IsDefined(3));
    EXPECT_EQ(m_window->grid.GetSel(3), 1);
}

// ---- Button bar ---------------------------------------------------------------------------------

TEST_F(BankWindow, TheButtonBarLaysOutItsPicturesAndSkipsDisabledButtons)
{
    Open({.count = 16, .stride = 8, .voiceBytes = 8});
    EXPECT_TRUE(m_answers.shown.empty()) << "a button picture is missing";
    TVTIconBar2* bar = m_window->buttonBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->buttons.size(), 9u);
    CRect send;
    CRect edit;
    // Asserted, because the positions below are computed from these two rectangles.
    ASSERT_TRUE(bar->GetButtonRect(bankcmd::kSendSelected, &send));
    ASSERT_TRUE(bar->GetButtonRect(bankcmd::kEditMode, &edit));
    // Each picture holds four frames; a button is one frame wide, 1 pixel from the next.
    EXPECT_EQ(send.left, TVTIconBar2::kMargin);
    EXPECT_EQ(send.Width(), bar->GetButton(bankcmd::kSendSelected)->picture->GetWidth() / 4);
    // The right edge of a rectangle is exclusive, so right + 1 leaves one free pixel between the
    // buttons.
    EXPECT_EQ(edit.left, send.right + 1);
    const CPoint middle((send.left + send.right) / 2, (send.top + send.bottom) / 2);
    // The state is set directly here, so this part does not depend on the selection. An enabled
    // button is found under the pointer and drawn with frame 0; a disabled one is not found, so it
    // cannot be clicked, and is drawn with frame 3.
    bar->EnableButton(bankcmd::kSendSelected, true);
    EXPECT_EQ(bar->FindId(middle.x, middle.y), static_cast<int>(bankcmd::kSendSelected));
    EXPECT_EQ(bar->FrameOf(*bar->GetButton(bankcmd::kSendSelected)), 0);
    bar->EnableButton(bankcmd::kSendSelected, false);
    EXPECT_EQ(bar->FindId(middle.x, middle.y), 0);
    EXPECT_EQ(bar->FrameOf(*bar->GetButton(bankcmd::kSendSelected)), 3);
    // The buttons follow their commands' update rules, as on the menu; Settings is always
    // enabled.
    m_doc->synth->m_instrumentKind = 2;
    using Test = BYTE (TVTBankWindow::*)();
    struct Case {
        std::vector<int> selection;
        UINT command;
        Test test;     // the command's enable test, which accepts the selection
        bool enabled;  // the button
    };
    // Mix and Blend take two patches and Generate four; Mix with four must stay disabled. These
    // need the instrument kind set to 2 above.
    const Case cases[] = {
        {{1, 2}, bankcmd::kMix, &TVTBankWindow::RandomizationEnable, true},
        {{1, 2}, bankcmd::kBlend, &TVTBankWindow::RandomizationEnable, true},
        {{1, 2, 3, 4}, bankcmd::kGenerate, &TVTBankWindow::Gen4Enable, true},
        {{1, 2, 3, 4}, bankcmd::kMix, nullptr, false},
        {{1}, bankcmd::kSettings, nullptr, true},
    };
    for (const Case& c : cases) {
        Select(c.selection);
        // This handler updates the buttons after a change of the selection; Select alone fills
        // just the record.
        m_window->ListBoxSelChange();
        if (c.test != nullptr) {
            EXPECT_NE((m_window->*c.test)(), 0) << "command " << c.command;
        }
        EXPECT_EQ(bar->GetButton(c.command)->enabled, c.enabled ? 1 : 0) << "command " << c.command;
        // Asks the command's own rule again, so the bar and the menu cannot drift apart without a
        // failure here.
        EXPECT_EQ(bar->GetButton(c.command)->enabled != 0, Enabled(c.command))
            << "the button and the menu disagree on " << c.command;
    }
}

// ---- A window made hidden -----------------------------------------------------------------------

namespace {

// What a bank window shows and holds, for comparing two windows; with its buttons' states when
// asked.
std::string WindowState(TVTBankWindow& window, VTBankDoc& doc, bool buttons = true)
{
    // Everything goes into one string, so a difference between two windows shows up in the failure
    // message as readable text.
    std::string state = "selected:";
    for (int n = 0; n < window.grid.GetCount(); ++n)
        if (window.grid.GetSel(n))
            state += " " + std::to_string(n);
    state += " | rows:";
    for (int n = 0; n < window.grid.GetCount(); ++n)
        state += " " + std::string(window.grid.m_names[n]);
    state += " | edit " + std::to_string(doc.editMode) + " modified " + std::to_string(doc.fileRecord.modified);
    // The length is given explicitly, so zero bytes in a patch do not cut the string short. It
    // assumes patches of 8 bytes.
    state += " | bytes " + std::string(reinterpret_cast<const char*>(doc.firstPatch), doc.synth->m_patchCount * 8);
    if (buttons && window.buttonBar != nullptr)
        for (const auto& button : window.buttonBar->buttons)
            state += " b" + std::to_string(button->enabled);
    return state;
}

}  // namespace

// A collection or a set makes its bank entries' windows hidden, hundreds at a time: such a window
// makes no widgets until first shown or first asked for something that needs them, and answers
// every message as a window made whole and then hidden does.
TEST_F(BankWindow, AWindowMadeHiddenMakesItsWidgetsWhenFirstNeededAndAnswersAsOneMadeWhole)
{
    struct Made {
        WindowBasics* basics;
        VTBankDoc* doc;
        CountingWindow* window;
    };
    // Makes two windows that differ just in how they are created: the same bank, names, letters
    // and size.
    const auto make = [&](bool hidden) {
        DataFile* bank = MakeBank({.count = 16, .stride = 8, .voiceBytes = 8});
        std::memset(bank->m_pBdef, 0, bank->m_bdefLen);
        auto* basics = new WindowBasics;
        auto* doc = new VTBankDoc(basics, bank, nullptr, nullptr);
        doc->synth->m_nameLength = 4;
        doc->synth->m_nameOffset = 0;
        for (int n = 0; n < 16; ++n)
            std::memset(doc->firstPatch + n * 8, 'A' + n, 8);
        auto* window = new CountingWindow(doc, m_folder.c_str(), nullptr, nullptr, nullptr, nullptr, &m_frame,
                                          nullptr, nullptr, nullptr, nullptr, &m_frame);
        // The hidden window is created through the base class, which leaves out the widgets that
        // the window's own Create makes. The name has to be qualified, because that Create hides
        // the one of the base class.
        const BOOL created = hidden ? window->CWnd::Create(nullptr, "", 1, CRect(0, 0, 880, 680), &m_frame, 5)
                                    : window->Create(&m_frame);
        EXPECT_TRUE(created);
        if (!hidden) {
            // The same size as the hidden window got at creation, so the two layouts can be
            // compared later.
            window->MoveWindow(0, 0, 880, 680);
            window->ShowWindow(SW_HIDE);
        }
        return Made{basics, doc, window};
    };
    // The window goes before its document, as in the fixture's Close.
    const auto close = [](Made& made) {
        made.window->DestroyWindow();
        delete made.window;
        delete made.doc;
    };
    // Each step to both windows; whether the hidden one still has no widget after it.
    struct Step {
        const char* what;
        std::function<LRESULT(Made&)> run;
        bool widgetless;
    };
    const auto send = [](UINT message, WPARAM w, LPARAM l) {
        // Captures by value, because the parameters are gone by the time the step runs.
        return [=](Made& m) { return m.window->SendMessage(message, w, l); };
    };
    // The order matters: both windows keep their state from step to step. The first eight steps
    // must be answered without widgets; the selection from the collection is the first that needs
    // them, and once made they stay.
    const Step steps[] = {
        {"modified asked", send(33010, 0, 0), true},
        {"saved", [](Made& m) { m.doc->fileRecord.modified = 1; return m.window->SendMessage(33013, 0, 0); }, true},
        {"defined asked", send(33019, 0, 0), true},
        {"parameter written", send(33027, 3, 0x3F000000), true},
        {"parameter read", send(33029, 3, 0), true},
        {"numbering asked", send(32972, 0, 0), true},
        {"selected by the document", [](Made& m) { return m.doc->SendMessage(33040, 5, 0); }, true},
        {"name changed", [](Made& m) { std::memcpy(m.doc->firstPatch + 5 * 8, "Zed!", 4); m.window->RedisplayText(5);
                                       return LRESULT{0}; }, true},
        {"selected from the collection", send(33025, 7, 0), false},
        {"shown", [](Made& m) { return LRESULT{m.window->ShowWindow(SW_SHOW)}; }, false},
    };
    Made lazy = make(true);
    Made whole = make(false);
    EXPECT_TRUE(lazy.window->WidgetsDeferred());
    // No child window at all, which is the point of making it hidden: hundreds of these must stay
    // cheap.
    EXPECT_EQ(lazy.window->GetWindow(GW_CHILD), nullptr) << "a hidden window makes no widget";
    EXPECT_EQ(lazy.window->grid.GetCount(), 16) << "its grid holds the rows without a window";
    for (const Step& step : steps) {
        // The answers are compared with each other and not with fixed numbers: the window made
        // whole is the reference.
        EXPECT_EQ(step.run(lazy), step.run(whole)) << step.what;
        EXPECT_EQ(lazy.window->GetWindow(GW_CHILD) == nullptr, step.widgetless) << step.what;
        // The hidden window has no button bar before its widgets are made, so the buttons are
        // compared from then on.
        const bool bar = lazy.window->buttonBar != nullptr;
        EXPECT_EQ(WindowState(*lazy.window, *lazy.doc, bar), WindowState(*whole.window, *whole.doc, bar)) << step.what;
    }
    CRect lazyGrid;
    CRect wholeGrid;
    // Both windows lie at the same place in the same frame, so equal screen rectangles mean that
    // the late layout came out the same.
    lazy.window->grid.GetWindowRect(&lazyGrid);
    whole.window->grid.GetWindowRect(&wholeGrid);
    EXPECT_EQ(lazyGrid, wholeGrid);
    ASSERT_NE(lazy.window->buttonBar, nullptr);
    close(lazy);
    close(whole);

    // First shown with nothing asked before: the same window as one made shown.
    lazy = make(true);
    whole = make(false);
    // Moved while it still has no widgets; they must take this size when showing the window makes
    // them.
    lazy.window->MoveWindow(0, 0, 880, 680);
    lazy.window->ShowWindow(SW_SHOW);
    whole.window->ShowWindow(SW_SHOW);
    EXPECT_FALSE(lazy.window->WidgetsDeferred());
    EXPECT_NE(lazy.window->GetWindow(GW_CHILD), nullptr);
    // Both windows have their button bars now, so the buttons are always part of this comparison.
    EXPECT_EQ(WindowState(*lazy.window, *lazy.doc), WindowState(*whole.window, *whole.doc));
    lazy.window->grid.GetWindowRect(&lazyGrid);
    whole.window->grid.GetWindowRect(&wholeGrid);
    EXPECT_EQ(lazyGrid, wholeGrid);
    close(lazy);
    close(whole);
}
