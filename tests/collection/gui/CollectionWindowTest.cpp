// The collection window under a display, in a test frame: hosted and free layouts, the enable
// rules and texts of its commands, and its receive queue over recording services.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "collection/TVTDBase.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/MsgBox.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// Services that record the transfers asked of them and start each at once.
class RecordingBasics : public colltest::TestBasics {
public:
    int MidiIODataFile(CWnd*, int mode, DataFile* file, int, void*) override
    {
        transfers.emplace_back(mode, file);
        return 1;
    }
    int VariableSizeBackup(DataFile*) override { return 0; }
    int VariableSizeRecover(DataFile*) override { return 0; }
    int TrackMIDIInMode(bool) override { return 0; }
    std::vector<std::pair<int, DataFile*>> transfers;
};

// Answers the message boxes in turn with the buttons given (0, 1 or 2), then with the first.
class Answers {
public:
    explicit Answers(std::vector<int> buttons) : m_buttons(std::move(buttons))
    {
        HsSetAlertHook(
            [](const HsAlert& alert, void* context) {
                auto* self = static_cast<Answers*>(context);
                self->texts.emplace_back(alert.caption != nullptr ? alert.caption : "");
                const size_t n = self->texts.size() - 1;
                return n < self->m_buttons.size() ? self->m_buttons[n] : 0;
            },
            this);
    }
    ~Answers() { HsSetAlertHook(nullptr, nullptr); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;
    std::vector<std::string> texts;

private:
    std::vector<int> m_buttons;
};

// A parent that answers the host-kind question as a hosting pane does (2) or not (0).
class FrameWnd : public tvtest::TestWnd {
public:
    explicit FrameWnd(int kind) { answers[32870] = kind; }
};

class CollectionWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    // A window over `count` patches named P1..Pn; `defined` leaves them defined.
    TVTDBase* Open(int programType, int hostKind, int count, bool defined)
    {
        frame = std::make_unique<FrameWnd>(hostKind);
        EXPECT_TRUE(frame->Create(nullptr, "frame", WS_VISIBLE | WS_THICKFRAME, CRect(0, 0, 900, 600), nullptr, 0));
        basics = new RecordingBasics;
        basics->programType = programType;
        basics->environment = 0;
        auto* doc = new VTDBaseDoc(basics);
        for (int i = 0; i < count; ++i) {
            colltest::Patch p;
            const std::string name = "P" + std::to_string(i + 1);
            p.file = name.c_str();
            p.name = name.c_str();
            DataFile* file = colltest::MakePatch(p);
            GetXtra(file)->m_notDefined = defined ? 0 : 1;
            doc->Add(colltest::EntryOf(file));
        }
        window = new TVTDBase(doc, "", "Test.klc", frame.get(), nullptr, false, nullptr);
        EXPECT_TRUE(window->Create(frame.get()));
        return window;
    }
    void TearDown() override
    {
        if (window != nullptr) {
            window->DestroyWindow();
            delete window;
        }
        if (frame != nullptr)
            frame->DestroyWindow();
    }
    void SelectAll() { window->RunCommand(dbasecmd::kSelectAll); }

    std::unique_ptr<FrameWnd> frame;
    RecordingBasics* basics = nullptr;  // the document's
    TVTDBase* window = nullptr;
};

TEST_F(CollectionWindow, HostedPaneHasNoBarAndTwoColumnsTheFreeWindowEighteen)
{
    struct Case {
        int type;
        int hostKind;
        bool hosted;
        int columns;
    };
    const Case cases[] = {{5, 2, true, 2}, {3, 0, false, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type, c.hostKind, 2, true);
        EXPECT_EQ(window->Hosted(), c.hosted);
        EXPECT_EQ(window->Bar() != nullptr, !c.hosted);
        EXPECT_GE(window->List().GetColumnWidth(c.columns - 1), 0);
        EXPECT_EQ(window->List().GetColumnWidth(c.columns), -1);
        EXPECT_EQ(window->List().GetCount(), 2);
        RECT list{};
        window->List().GetWindowRect(&list);
        window->ScreenToClient(&list);
        EXPECT_EQ(list.top, c.hosted ? 0 : kDBaseBarHeight);
        TearDown();
        window = nullptr;
        frame.reset();
    }
}

TEST_F(CollectionWindow, CommandRulesAndTexts)
{
    struct Case {
        int type;
        UINT command;
        bool selectAll;
        bool enabled;
        const char* text;  // as a menu shows it (no "&", no shortcut); null: not checked
    };
    const Case cases[] = {
        {3, dbasecmd::kPrint, false, true, "Print"},
        {5, dbasecmd::kPrint, true, true, "Print"},
        {3, dbasecmd::kSave, false, true, "Save Collection"},
        {5, dbasecmd::kSave, false, false, "Save"},
        {3, dbasecmd::kSaveAs, false, true, "Save Collection As..."},
        {5, dbasecmd::kSaveAs, false, false, "Save As..."},
        {3, dbasecmd::kSelectAll, false, true, nullptr},
        {3, dbasecmd::kSelectAll, true, false, nullptr},  // all are selected already
        {3, dbasecmd::kDeselectAll, false, false, nullptr},
        {3, dbasecmd::kDeselectAll, true, true, nullptr},
        {3, dbasecmd::kClear, true, true, nullptr},
        {3, dbasecmd::kReceive, false, false, "Get From Instrument"},  // no ports here
        {3, dbasecmd::kTransmitAll, false, false, "Transmit Entire Collection"},
        {5, dbasecmd::kTransmitAll, false, false, "Transmit"},
        {3, 714, true, false, nullptr},  // the entry editors are not built
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.command));
        Open(c.type, 0, 2, true);
        if (c.selectAll)
            SelectAll();
        BYTE enable = 0;
        BYTE available = 0;
        int16_t check = 0;
        char text[256] = {};
        MacCmdUI state(c.command, enable, available, check, text);
        ASSERT_EQ(window->MessageMap(WM_UPDATE_CMDUI, c.command, reinterpret_cast<LPARAM>(&state)), 1);
        EXPECT_TRUE(state.GetFnDefined());
        EXPECT_EQ(enable != 0, c.enabled);
        if (c.text != nullptr)
            EXPECT_STREQ(text, c.text);
        TearDown();
        window = nullptr;
        frame.reset();
    }
}

TEST_F(CollectionWindow, ReceivesQueuedEntriesOneAfterAnother)
{
    Open(3, 0, 3, false);
    SelectAll();
    window->MidiRecv();
    EXPECT_EQ(window->ReceiveQueue().size(), 3u);
    // Each transfer starts on 33067, posted when the one before ended (32988).
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(tvtest::Wait([&] { return static_cast<int>(basics->transfers.size()) == n; }));
        EXPECT_EQ(basics->transfers.back().first, 1);
        EXPECT_EQ(basics->transfers.back().second, window->m_doc->Entries()[static_cast<size_t>(n - 1)]->m_pDataFile);
        tvtest::Wait([] { return false; }, 50);
        EXPECT_EQ(static_cast<int>(basics->transfers.size()), n) << "no transfer before the last ended";
        window->SendMessage(kDBaseReceiveDone, 0, 0);
    }
    EXPECT_TRUE(tvtest::Wait([&] { return !window->Receiving(); }));
    EXPECT_TRUE(window->ReceiveQueue().empty());
}

TEST_F(CollectionWindow, ReloadQuestionQueuesYesSkipsNoAndCancelStartsNothing)
{
    Open(3, 0, 3, true);
    SelectAll();
    {
        // Yes for the first, Cancel (button 1) for the second: the third is not asked.
        Answers answers({0, 1});
        window->MidiRecv();
        EXPECT_EQ(answers.texts.size(), 2u);
    }
    EXPECT_EQ(window->ReceiveQueue().size(), 1u);
    tvtest::Wait([] { return false; }, 100);
    EXPECT_TRUE(basics->transfers.empty()) << "Cancel starts nothing now";

    window->m_receiveQueue.clear();
    {
        Answers answers({2, 0, 2});  // No, Yes, No
        window->MidiRecv();
    }
    ASSERT_EQ(window->ReceiveQueue().size(), 1u);
    EXPECT_EQ(window->ReceiveQueue()[0], window->m_doc->Entries()[1]);
}

TEST_F(CollectionWindow, StoppedTransferDropsTheRestAndClosingWaitsForIt)
{
    Open(3, 0, 3, false);
    SelectAll();
    window->MidiRecv();
    ASSERT_TRUE(tvtest::Wait([&] { return basics->transfers.size() == 1; }));
    EXPECT_TRUE(window->Receiving());
    // Closing while receiving stops the transfer and waits.
    EXPECT_EQ(window->CanClose(), 1);
    EXPECT_TRUE(basics->m_closeAfterTransfer);
    basics->m_statusAnswer = 3;
    frame->calls.clear();
    window->SendMessage(kDBaseReceiveDone, 0, 0);
    EXPECT_TRUE(window->ReceiveQueue().empty());
    EXPECT_FALSE(basics->m_closeAfterTransfer);
    EXPECT_TRUE(tvtest::Wait([&] { return frame->Count(WM_CLOSE) == 1; }));
    EXPECT_EQ(basics->transfers.size(), 1u);
}

TEST_F(CollectionWindow, AddedDataIsNotReceivedUnasked)
{
    Open(3, 0, 0, true);
    colltest::Patch p;
    DataFile* loaded = colltest::MakePatch(p);
    window->SendMessage(310, 0, reinterpret_cast<LPARAM>(loaded));
    EXPECT_EQ(window->List().GetCount(), 1);
    EXPECT_TRUE(window->ReceiveQueue().empty());
    window->SendMessage(kDBaseReceiveNext, 0, 0);
    EXPECT_TRUE(basics->transfers.empty());
}

TEST_F(CollectionWindow, FreeWindowLeavesAPicture)
{
    Open(3, 0, 2, true);
    frame->MoveWindow(0, 0, 1000, 420, TRUE);
    window->MoveWindow(0, 0, 1000, 420, TRUE);
    window->List().SetSel(0, true);
    window->ListBoxSelChange();
    ASSERT_NE(frame->m_pWindow, nullptr);
    tvtest::SavePicture(HsNativeOf(frame->m_pWindow)->window, "tonevault-collection-window");
}

// A window that takes or refuses the data files sent to it, and says what kind it is.
class TargetWnd : public tvtest::TestWnd {
public:
    TargetWnd(int kind, bool takes) : m_kind(kind), m_takes(takes) {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != 0x8000)
            return TestWnd::MessageMap(message, wParam, lParam);
        auto* record = reinterpret_cast<Message*>(lParam);
        if (record->m_code == 34)
            return m_kind;
        if (record->m_code != 35)
            return 0;
        ++received;
        if (!m_takes)
            return 0;
        // Taken: the target owns the copy now, and frees it when done.
        FreeDataFile(static_cast<DataFile*>(record->m_args[0]));
        record->m_args[0] = nullptr;
        return 1;
    }
    int received = 0;

private:
    int m_kind;
    bool m_takes;
};

TEST_F(CollectionWindow, MovesCopiesAndFreesWhatTheTargetRefuses)
{
    struct Case {
        const char* what;
        int kind;
        bool takes;
        bool linked;
        int received;
        int messages;  // boxes shown
    };
    const Case cases[] = {
        {"bank takes", 17000, true, false, 2, 0},
        {"set window refuses", 17012, false, false, 2, 0},  // the sanitizer finds a copy not freed
        {"editor", 17001, true, false, 2, 0},
        {"collection takes a linked file", 17003, true, true, 2, 0},
        // A linked file onto a bank: refused with a message; the user stops at the question.
        {"linked onto a bank", 17000, true, true, 0, 2},
        {"other", 19005, true, false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(3, 0, 2, true);
        for (VTDataList* entry : window->m_doc->Entries())
            entry->m_pDataFile->m_linkFlag = c.linked ? 1 : 0;
        TargetWnd target(c.kind, c.takes);
        ASSERT_TRUE(target.Create(nullptr, "target", WS_VISIBLE, CRect(0, 0, 50, 50), frame.get(), 0));
        SelectAll();
        Answers answers({0, 1});  // OK to the linked-file message, then No: stop
        window->doMoveTo(&target);
        EXPECT_EQ(target.received, c.received);
        EXPECT_EQ(static_cast<int>(answers.texts.size()), c.messages);
        EXPECT_EQ(window->m_doc->Entries().size(), 2u) << "the collection keeps its entries";
        target.DestroyWindow();
        TearDown();
        window = nullptr;
        frame.reset();
    }
}

TEST_F(CollectionWindow, UndefinedSelectionMovesNothing)
{
    Open(3, 0, 2, false);
    TargetWnd target(17000, true);
    ASSERT_TRUE(target.Create(nullptr, "target", WS_VISIBLE, CRect(0, 0, 50, 50), frame.get(), 0));
    SelectAll();
    Answers answers({0});
    EXPECT_EQ(window->doMoveTo(&target), -1);
    EXPECT_EQ(target.received, 0);
    ASSERT_EQ(answers.texts.size(), 1u);
    target.DestroyWindow();
}

TEST_F(CollectionWindow, AnswersItsKindToADrop)
{
    Open(3, 0, 1, true);
    Message kind{};
    kind.m_code = 34;
    EXPECT_EQ(window->SendMessage(0x8000, 1, reinterpret_cast<LPARAM>(&kind)), 17003);
    EXPECT_EQ(kind.m_args[1], nullptr) << "asked while moving: the record is left alone";
    EXPECT_EQ(window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&kind)), 17003);
    EXPECT_EQ(kind.m_args[1], window) << "on the drop: the window that takes it";
}

}  // namespace
