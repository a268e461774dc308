// The collection window under a display, in a test frame: hosted and free layouts, the enable
// rules and texts of its commands, and its receive queue over recording services.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "collection/DBaseModule.h"
#include "collection/TVTDBase.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"
#include "core/SmallServices.h"
#include "tests/support/TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/Files.h"
#include "hostshim/FileDialog.h"
#include "midi/OtAMidi.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/platform/helpers/TestWnd.h"

namespace {

// Services that record the transfers asked of them and start each at once.
class RecordingBasics : public colltest::TestBasics {
public:
    // Records the request and returns 1 without ever reporting an end, so a queued receive stays
    // open until the test itself sends kDBaseReceiveDone. That is what lets the queue tests look
    // at the state between two transfers. The file pointer is kept only for comparing; it is not
    // owned here.
    int MidiIODataFile(CWnd*, int mode, DataFile* file, int, void*) override
    {
        transfers.emplace_back(mode, file);
        return 1;
    }
    int VariableSizeBackup(DataFile*) override { return 0; }
    int VariableSizeRecover(DataFile*) override { return 0; }
    int TrackMIDIInMode(bool) override { return 0; }
    // The three calls that name a port and the two below that do not share one log. The latter are
    // written with port -1, so a play that lost its entry's port would read "tones 0 0 -1" instead
    // of "tones 0 0 0".
    int PlayTonesPort(int mode, int channel, int port) override { return played("tones", mode, channel, port); }
    int PlayNotePort(int note, int channel, int port) override { return played("note", note, channel, port); }
    int PlayLastNotePort(int channel, int port) override { return played("last", 0, channel, port); }
    int PlayTones(int mode, int channel) override { return played("tones", mode, channel, -1); }
    int PlayNote(int note, int channel) override { return played("note", note, channel, -1); }
    // This value comes back as the mode of the tones played on a selection change: the audition
    // test expects "tones 3 4 2", where 3 is this answer and 4 and 2 are the entry's channel and
    // port.
    int MainBankAudition(int) override { return 3; }
    int MainMidiChannel(int) override { return 9; }
    // Delays go into the same list as the notes, so that a test can check that the pause comes
    // before the tones and not only that both happened.
    void CreateDelayEvent(int port, unsigned int milliseconds) override
    {
        plays.push_back("delay " + std::to_string(port) + " " + std::to_string(milliseconds));
    }
    // Keeps the pointers of the last copy only, in the order given. They are borrowed from the
    // document and must not be used once the window is gone.
    int CopyToClipboard(CWnd*, CPtrArray& files) override
    {
        copied.clear();
        for (int i = 0; i < files.GetSize(); ++i)
            copied.push_back(static_cast<DataFile*>(files.GetAt(i)));
        return 1;
    }
    // Builds one log line as "what value channel port" with single spaces, for example "note 3 4
    // 2". The expected strings in the tests depend on this exact layout.
    int played(const char* what, int value, int channel, int port)
    {
        plays.push_back(std::string(what) + " " + std::to_string(value) + " " + std::to_string(channel) + " " +
                        std::to_string(port));
        return 1;
    }
    // Mode and file of each transfer asked for: the tests see mode 1 for a receive and mode 0 for
    // the send of the selection-change audition.
    std::vector<std::pair<int, DataFile*>> transfers;
    std::vector<std::string> plays;
    std::vector<DataFile*> copied;
};

// Answers the message boxes in turn with the buttons given (0, 1 or 2), then with the first.
class Answers {
public:
    // The hook keeps the address of this object, which is why copying is deleted and why the
    // object must live as long as boxes may appear.
    explicit Answers(std::vector<int> buttons) : m_buttons(std::move(buttons))
    {
        HsSetAlertHook(
            [](const HsAlert& alert, void* context) {
                auto* self = static_cast<Answers*>(context);
                self->texts.emplace_back(alert.caption != nullptr ? alert.caption : "");
                // The caption has just been added, so its index is also the number of the box.
                // With buttons {0, 1} the first box gets 0, the second gets 1, and a third has n =
                // 2, which is past the end and gets 0.
                const size_t n = self->texts.size() - 1;
                return n < self->m_buttons.size() ? self->m_buttons[n] : 0;
            },
            this);
    }
    // Clears the hook rather than putting back an earlier one, so two of these objects should not
    // overlap: the first to go would also silence the other.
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

// Each test builds its window with Open, and the fixture's TearDown takes it down. Tests that loop
// over cases call TearDown themselves, and must then set window to null and reset the frame,
// because the test framework runs TearDown once more at the end and would otherwise delete the
// same window twice.
class CollectionWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HsInitGtk()) << "no display"; }
    // A window over `count` patches named P1..Pn; `defined` leaves them defined.
    TVTDBase* Open(int programType, int hostKind, int count, bool defined)
    {
        // The frame comes first, since it is the parent the collection window is created in and
        // asks for its host kind.
        frame = std::make_unique<FrameWnd>(hostKind);
        EXPECT_TRUE(frame->Create(nullptr, "frame", WS_VISIBLE | WS_THICKFRAME, CRect(0, 0, 900, 600), nullptr, 0));
        basics = new RecordingBasics;
        // The type has to be set before the document and window are made from these services,
        // because the layout and the command rules follow from it.
        basics->programType = programType;
        basics->environment = 0;
        auto* doc = new VTDBaseDoc(basics);
        for (int i = 0; i < count; ++i) {
            colltest::Patch p;
            // The patch description holds plain pointers into this string, so it must stay alive
            // until MakePatch has run. The first file is "P1", for i = 0.
            const std::string name = "P" + std::to_string(i + 1);
            p.file = name.c_str();
            p.name = name.c_str();
            DataFile* file = colltest::MakePatch(p);
            // The flag is stored the other way round: 0 means the patch has data. Undefined
            // patches are received without a question, defined ones bring up the reload question.
            GetXtra(file)->m_notDefined = defined ? 0 : 1;
            doc->Add(colltest::EntryOf(file));
        }
        // The test deletes only the window. The document and the services are handed on here and
        // are not deleted by the fixture, so basics must not be used after TearDown.
        window = new TVTDBase(doc, "", "Test.klc", frame.get(), nullptr, false, nullptr);
        EXPECT_TRUE(window->Create(frame.get()));
        return window;
    }
    // Takes the child down before its parent. It leaves both pointers set, so whoever calls it by
    // hand has to clear them before the next Open or the end of the test.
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
    // Runs the command's update rule: whether it enables the item, and the text it gives.
    bool Update(UINT command, std::string* shown)
    {
        // Starts as disabled, so a command without a rule would look the same as one that is
        // switched off. The two checks after the call, on the return value and on GetFnDefined,
        // tell these cases apart.
        BYTE enable = 0;
        BYTE available = 0;
        int16_t check = 0;
        char text[256] = {};
        MacCmdUI state(command, enable, available, check, text);
        EXPECT_EQ(window->MessageMap(WM_UPDATE_CMDUI, command, reinterpret_cast<LPARAM>(&state)), 1);
        EXPECT_TRUE(state.GetFnDefined());
        *shown = text;
        return enable != 0;
    }

    std::unique_ptr<FrameWnd> frame;
    // A plain pointer kept so that tests can read the recorded calls; it is valid only while the
    // window from the same Open exists.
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
        int listTop;  // below the bar, or below the single-instrument banner (24 high)
    };
    const Case cases[] = {{5, 2, true, 2, 24}, {3, 0, false, 18, kDBaseBarHeight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Open(c.type, c.hostKind, 2, true);
        EXPECT_EQ(window->Hosted(), c.hosted);
        EXPECT_EQ(window->Bar() != nullptr, !c.hosted);
        // The number of columns is found by probing its edge: the last index has a width and the
        // one after it gives -1. For two columns, index 1 must answer and index 2 must not.
        EXPECT_GE(window->List().GetColumnWidth(c.columns - 1), 0);
        EXPECT_EQ(window->List().GetColumnWidth(c.columns), -1);
        EXPECT_EQ(window->List().GetCount(), 2);
        RECT list{};
        window->List().GetWindowRect(&list);
        // GetWindowRect gives screen coordinates, so the rectangle is brought into the collection
        // window's own before its top is compared with the height of the bar or banner.
        window->ScreenToClient(&list);
        EXPECT_EQ(list.top, c.listTop);
        // The next case needs a different frame and program type, so this one is taken down fully
        // here. The two lines after it keep the fixture from doing so again.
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
    // Rows with the same command and a different selection or type are meant as pairs: Select All
    // is on with nothing selected and off once both patches are, and the type 5 texts leave out
    // the word "Collection".
    const Case cases[] = {
        {3, dbasecmd::kPrint, false, false, "Print"},  // the collection has no printout
        {5, dbasecmd::kPrint, true, false, "Print"},
        {3, dbasecmd::kFind, false, true, nullptr},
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
        {3, dbasecmd::kOpenEditor, true, false, nullptr},  // two selected: no separate editor
        {3, dbasecmd::kCopyAsText, false, false, nullptr},
        {3, dbasecmd::kCopyAsText, true, true, nullptr},
        {3, dbasecmd::kCopyToPatch, true, false, "Copy to..."},  // two selected
        {3, dbasecmd::kCopyToPatchBank, true, false, "Copy to bank..."},  // no bank named
        {3, dbasecmd::kViewList, false, true, nullptr},
        {3, dbasecmd::kViewLargeIcons, false, false, nullptr},  // the list shows columns only
        {3, dbasecmd::kPlayChord, false, true, nullptr},
        {3, dbasecmd::kPlayNoteFirst + 7, false, true, nullptr},
        {3, dbasecmd::kSettings, true, false, nullptr},
    };
    // Each row gets a new window, because selecting all in one row would change the starting state
    // of the next. Both types run with host kind 0 here, so only the type differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.command));
        Open(c.type, 0, 2, true);
        if (c.selectAll)
            SelectAll();
        std::string text;
        EXPECT_EQ(Update(c.command, &text), c.enabled);
        // A null text means that the row checks the enabled state alone.
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
        TearDown();
        window = nullptr;
        frame.reset();
    }
}

TEST_F(CollectionWindow, OneSelectedPatchRules)
{
    struct Case {
        int type;
        UINT command;
        bool enabled;
        const char* text;
    };
    // These rows share commands with the table for two selected patches. Opening a separate
    // editor, the settings and Copy to are off there and on here for type 3, so the number of
    // selected entries is what decides.
    const Case cases[] = {
        {3, dbasecmd::kOpenEditor, true, nullptr},
        {5, dbasecmd::kOpenEditor, false, nullptr},  // no frames for separate editors there
        {3, dbasecmd::kSettings, true, nullptr},
        {3, dbasecmd::kCopyToPatch, true, "Copy to Demo Demo Module Editor"},
        {5, dbasecmd::kCopyToPatch, true, "Copy to Demo Module Editor"},
        {3, dbasecmd::kDiskSave, true, nullptr},
        {3, dbasecmd::kSaveLink, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.command));
        Open(c.type, 0, 2, true);
        // Selects the second row and not the first, so that a rule that looked at the first entry
        // regardless of the selection would have a chance to show.
        window->List().SetSel(1, true);
        std::string text;
        EXPECT_EQ(Update(c.command, &text), c.enabled);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
        TearDown();
        window = nullptr;
        frame.reset();
    }
}

TEST_F(CollectionWindow, SaveWritesTheEntryAndSaveLinkMakesItALink)
{
    colltest::SilentBoxes boxes;
    const std::string folder = tvtest::MakeTempDir("dbase-entry-save");
    // DataPath is shared by the whole process, so its full buffer is set aside here and copied
    // back at the end; later tests would otherwise find the temporary folder in it.
    char savedData[sizeof VTBasics::DataPath];
    std::memcpy(savedData, VTBasics::DataPath, sizeof savedData);
    Open(3, 0, 2, true);
    std::snprintf(VTBasics::DataPath, sizeof VTBasics::DataPath, "%s", folder.c_str());
    // With no folder of its own the entry falls back to the data path, which is what the check of
    // panel.folder relies on.
    GetSynth(window->m_doc->GetDataFile(1))->m_folder[0] = 0;
    window->List().SetSel(1, true);
    window->ListBoxSelChange();
    struct Panel {
        std::string answer;  // empty: Cancel
        std::string title, folder, name;
    } panel;
    // The hook receives the address of a local, so it has to be removed before this function ends.
    // It notes what the panel was asked to show and then plays the user's answer.
    HsSetFilePanelHook(
        [](const HsFilePanel& shown, void* context) -> const char* {
            auto* p = static_cast<Panel*>(context);
            p->title = shown.title != nullptr ? shown.title : "";
            p->folder = shown.initialFolder != nullptr ? shown.initialFolder : "";
            p->name = shown.fileName != nullptr ? shown.fileName : "";
            // Null stands for Cancel. Otherwise the pointer leads into panel.answer, which must
            // stay unchanged until the command that opened the panel has returned.
            return p->answer.empty() ? nullptr : p->answer.c_str();
        },
        &panel);
    DataFile* file = window->m_doc->GetDataFile(1);

    window->SendMessage(WM_COMMAND, dbasecmd::kDiskSave, 0);  // cancelled
    EXPECT_EQ(panel.title, "Save Data As...");
    EXPECT_EQ(panel.folder, folder);
    EXPECT_EQ(panel.name, "P2");
    EXPECT_FALSE(TFileName((folder + "/P2.DAT").c_str()).Exists());

    panel.answer = folder + "/P2.DAT";
    window->SendMessage(WM_COMMAND, dbasecmd::kDiskSave, 0);
    EXPECT_TRUE(TFileName(panel.answer.c_str()).Exists());
    EXPECT_EQ(file->m_linkFlag, 0) << "Save leaves the entry as it was";

    panel.answer = folder + "/Linked.DAT";
    window->SendMessage(WM_COMMAND, dbasecmd::kSaveLink, 0);
    EXPECT_TRUE(TFileName(panel.answer.c_str()).Exists());
    EXPECT_EQ(file->m_linkFlag, 1);
    // The link holds the file name alone, without the folder that the panel returned.
    EXPECT_STREQ(file->m_linkFile, "Linked.DAT");
    EXPECT_EQ(window->m_doc->GetDataFile(0)->m_linkFlag, 0) << "only the selected entry";
    HsSetFilePanelHook(nullptr, nullptr);
    std::memcpy(VTBasics::DataPath, savedData, sizeof savedData);
}

// The program type of every services object for a test's life.
class TestServicesOfType {
public:
    // The old type is saved in the initializer, before the body overwrites it, and the destructor
    // puts it back even when an ASSERT leaves the test early.
    explicit TestServicesOfType(int type) : m_saved(VTBasics::ProgramType) { VTBasics::ProgramType = type; }
    ~TestServicesOfType() { VTBasics::ProgramType = m_saved; }
    TestServicesOfType(const TestServicesOfType&) = delete;
    TestServicesOfType& operator=(const TestServicesOfType&) = delete;

private:
    int m_saved;
};

// The main window of the program type with child frames (3): code 80 makes a child frame, which
// shows the window handed to it over its whole client area.
class ChildFrameMaker : public tvtest::TestWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message number is tested first because only then is lParam known to be a record; the
        // && keeps the cast from being read through for other messages.
        if (message == WM_USER && reinterpret_cast<const Message*>(lParam)->m_code == 80) {
            // The menu is noted before the refusal below, so it is recorded whether or not a frame
            // is given.
            menu = reinterpret_cast<const Message*>(lParam)->m_args[0];
            if (!giveFrames)
                return 0;
            // The vector holds pointers, so when it grows the windows stay where they are. The
            // address returned below and the parent links remain valid until frames is cleared.
            frames.push_back(std::make_unique<tvtest::TestWnd>());
            tvtest::TestWnd& frame = *frames.back();
            frame.onMessage = [](tvtest::TestWnd& self, UINT m, WPARAM, LPARAM l) {
                // This message carries the window to be hosted in lParam. Stretching it over the
                // client area is this frame's part of the deal; the test counts that it arrives
                // once.
                if (m == 32868) {
                    CRect client;
                    self.GetClientRect(&client);
                    reinterpret_cast<CWnd*>(l)->MoveWindow(&client, TRUE);
                }
                return 0;
            };
            if (!frame.Create(nullptr, "", 1, CRect(0, 0, 300, 200), this, 0))
                return 0;
            return reinterpret_cast<LRESULT>(&frame);
        }
        return TestWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::unique_ptr<tvtest::TestWnd>> frames;
    bool giveFrames = true;
    void* menu = nullptr;
};

TEST(CollectionFrame, TheFreeWindowOpensInAChildFrameOfTheOwner)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    colltest::SilentBoxes boxes;
    { VTBasics first; }  // the first services object clears the process-wide settings
    // Comes after the temporary services object above, whose clearing of the settings would
    // otherwise wipe out the type set here.
    TestServicesOfType type(3);
    InstallDBaseWindow();
    ChildFrameMaker owner;
    ASSERT_TRUE(owner.Create(nullptr, "main", WS_VISIBLE | WS_THICKFRAME, CRect(0, 0, 1200, 800), nullptr, 0));

    auto* window = static_cast<TVTDBase*>(VTDBase(kDBaseNew, nullptr, &owner, nullptr, nullptr));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(owner.frames.size(), 1u);
    tvtest::TestWnd& frame = *owner.frames[0];
    EXPECT_EQ(window->GetParent(), &frame);
    EXPECT_EQ(frame.Count(32868), 1);
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_NE(owner.menu, nullptr) << "the frame gets the module's menu";
    EXPECT_NE(window->Bar(), nullptr);
    EXPECT_EQ(window->List().GetColumnWidth(17), 320) << "18 columns";
    // Placed as the window's first place says (no active child frame here to make room beside).
    const DBaseRect first = DBaseInitialRect(0, DBaseScreenNow(), nullptr);
    RECT placed{};
    frame.GetWindowRect(&placed);
    // The first place is given relative to the owner, while GetWindowRect answers in screen
    // coordinates, so the two can be compared only after this step.
    owner.ScreenToClient(&placed);
    EXPECT_EQ(placed.left, first.x);
    EXPECT_EQ(placed.top, first.y);
    EXPECT_EQ(placed.right - placed.left, first.width);
    EXPECT_EQ(placed.bottom - placed.top, first.height);

    // An owner without child frames (the single-instrument main frame): no window.
    owner.giveFrames = false;
    EXPECT_EQ(VTDBase(kDBaseNew, nullptr, &owner, nullptr, nullptr), nullptr);

    // The order runs from the inside out: the collection window, then the child frame that is its
    // parent, then the owner of that frame.
    window->DestroyWindow();
    delete window;
    owner.frames.clear();
    owner.DestroyWindow();
}

TEST_F(CollectionWindow, EditorPaneWithoutASavedSplitLeavesAListOf84)
{
    Open(3, 0, 2, true);
    window->List().SetSel(0, true);
    window->SendMessage(WM_COMMAND, dbasecmd::kEditorPane, 0);
    EXPECT_TRUE(window->EditorPaneShown());
    // Whether the pane is shown is kept in the document, so toggling it counts as a change and the
    // document becomes dirty.
    EXPECT_EQ(window->m_doc->m_editorPane, 1);
    RECT list{};
    window->List().GetWindowRect(&list);
    EXPECT_EQ(list.right - list.left, 84);
    EXPECT_TRUE(window->m_doc->GetDirty());
    // No editor definition: the pane stays empty, and the second press hides it again.
    EXPECT_EQ(window->m_doc->Entries()[0]->m_pEditorWnd, nullptr);
    window->SendMessage(WM_COMMAND, dbasecmd::kEditorPane, 0);
    EXPECT_FALSE(window->EditorPaneShown());
    window->List().GetWindowRect(&list);
    EXPECT_GT(list.right - list.left, 84);
}

TEST_F(CollectionWindow, AuditionPlaysOnTheEntrysChannelAndPort)
{
    Open(3, 0, 2, true);
    Synth* synth = GetSynth(window->m_doc->Entries()[1]->m_pDataFile);
    // Only the second entry gets these values. The first keeps channel 0 and port 0, so the log
    // shows which entry a note was played for.
    synth->m_channel = 4;
    synth->m_portOut = 2;
    // Three OUT ports open, so that the notes have a port to go to.
    SetMidiOutOpenCount(3);
    // A local guard closes the ports again even when the ASSERT further down returns early; a
    // plain call at the end would then be skipped and later tests would see open ports.
    struct Closed {
        ~Closed() { SetMidiOutOpenCount(0); }
    } closed;
    // Nothing selected: the first entry is the current one (channel 0, port 0).
    window->SendMessage(WM_COMMAND, dbasecmd::kPlayChord, 0);
    window->List().SetSel(1, true);
    window->SendMessage(WM_COMMAND, dbasecmd::kPlaySequence, 0);
    window->SendMessage(WM_COMMAND, dbasecmd::kPlayLastNote, 0);
    window->SendMessage(WM_COMMAND, dbasecmd::kPlayNoteFirst + 3, 0);
    // The first line comes from the entry that is current without a selection. The other three
    // carry channel 4 and port 2 of the selected one, and the last has note 3 because the command
    // was the first note command plus 3.
    const std::vector<std::string> expected = {"tones 0 0 0", "tones 1 4 2", "last 0 4 2", "note 3 4 2"};
    EXPECT_EQ(basics->plays, expected);

    // The selection-change audition: setting 1 sends, pauses and plays the bank-audition tones.
    basics->plays.clear();
    basics->transfers.clear();
    basics->MainDBaseAudition(1);
    // Row -1 stands for all rows, so the list starts without a selection. ListBoxSelChange is then
    // called by hand, and exactly one transfer is expected from it.
    window->List().SetSel(-1, false);
    window->List().SetSel(1, true);
    window->ListBoxSelChange();
    ASSERT_EQ(basics->transfers.size(), 1u);
    EXPECT_EQ(basics->transfers[0].first, 0);
    EXPECT_EQ(basics->plays, (std::vector<std::string>{"delay 2 250", "tones 3 4 2"}));
}

TEST_F(CollectionWindow, CopyAsTextHandsTheSelectedDataFiles)
{
    Open(3, 0, 3, true);
    window->List().SetSel(0, true);
    window->List().SetSel(2, true);
    window->SendMessage(WM_COMMAND, dbasecmd::kCopyAsText, 0);
    // Rows 0 and 2 are selected, so the middle entry must be missing and the order must be that of
    // the list.
    const std::vector<DataFile*> expected = {window->m_doc->Entries()[0]->m_pDataFile,
                                             window->m_doc->Entries()[2]->m_pDataFile};
    EXPECT_EQ(basics->copied, expected);
}

// An owner that takes the copies sent to the instrument's editor, as the client does.
class CopyOwner : public FrameWnd {
public:
    CopyOwner() : FrameWnd(0) {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The copy belongs to the receiver of this message, so it is freed here; wParam is the
        // copy mode, 0 for the editor and 1 for its bank.
        if (message == 33029) {
            modes.push_back(static_cast<int>(wParam));
            FreeDataFile(reinterpret_cast<DataFile*>(lParam));
            return 1;
        }
        return FrameWnd::MessageMap(message, wParam, lParam);
    }
    std::vector<int> modes;
};

TEST_F(CollectionWindow, CopyToTheEditorStopsAfterABank)
{
    Open(5, 0, 0, true);
    CopyOwner owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", 0, CRect(0, 0, 50, 50), nullptr, 0));
    // Sends the copies to the local owner. It is set back to the frame before this function ends,
    // since TearDown runs later, when the local no longer exists.
    window->m_owner = &owner;
    colltest::Patch p;
    // Each names the bank it belongs to.
    const auto add = [&] {
        DataFile* file = colltest::MakePatch(p);
        GetSynth(file)->m_secondId = 8;
        window->m_doc->DBaseAddDataFile(file, nullptr);
    };
    add();
    p.bank = true;
    add();
    p.bank = false;
    add();
    SelectAll();
    // The menu item is off for more than one entry; the list's double click copies them all.
    window->SendMessage(kDBaseMsgDoubleClick, 0, 0);
    EXPECT_EQ(owner.modes, (std::vector<int>{0, 0})) << "the patch, then the bank; nothing after it";
    owner.modes.clear();
    window->SendMessage(WM_COMMAND, dbasecmd::kCopyToPatchBank, 0);
    // The same stop holds for this command: mode 1 arrives for the patch and for the bank, and the
    // third entry is not sent.
    EXPECT_EQ(owner.modes, (std::vector<int>{1, 1}));
    window->m_owner = frame.get();
    owner.DestroyWindow();
}

TEST_F(CollectionWindow, ReceivesQueuedEntriesOneAfterAnother)
{
    // The patches are undefined, so all three are queued without a reload question.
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
        // The condition is never true, so this simply runs the message loop for 50 ms. A transfer
        // started too early would be counted by the next check.
        tvtest::Wait([] { return false; }, 50);
        EXPECT_EQ(static_cast<int>(basics->transfers.size()), n) << "no transfer before the last ended";
        window->SendMessage(kDBaseReceiveDone, 0, 0);
    }
    EXPECT_TRUE(tvtest::Wait([&] { return !window->Receiving(); }));
    EXPECT_TRUE(window->ReceiveQueue().empty());
}

TEST_F(CollectionWindow, ReloadQuestionQueuesYesSkipsNoAndCancelStartsNothing)
{
    // Defined patches are the ones that would be overwritten, so here each queued entry needs an
    // answer first.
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

    // The entry accepted before Cancel is still waiting; left there, it would be counted with the
    // result of the second round.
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
    // The answer has to be in place before the done message, because the window decides while
    // handling that message whether to go on with the queue.
    basics->m_statusAnswer = 3;
    // Forgets earlier messages, so that the count of WM_CLOSE below covers only what follows the
    // end of the transfer.
    frame->calls.clear();
    window->SendMessage(kDBaseReceiveDone, 0, 0);
    EXPECT_TRUE(window->ReceiveQueue().empty());
    EXPECT_FALSE(basics->m_closeAfterTransfer);
    EXPECT_TRUE(tvtest::Wait([&] { return frame->Count(WM_CLOSE) == 1; }));
    // Of the three queued entries only the first was started; the other two were dropped with the
    // queue.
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
    // Asks for the next transfer directly. With nothing in the queue it must start none, even
    // though the list now has an entry.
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
        if (record->m_code == 107)
            return rom ? 1 : 0;
        if (record->m_code != 35)
            return 0;
        // Counts offers and not successes, so a target that refuses two files still reports 2.
        ++received;
        // A refusal leaves the pointer in the record, and the copy stays with the sender, which
        // has to free it.
        if (!m_takes)
            return 0;
        // Taken: the target owns the copy now, and frees it when done.
        FreeDataFile(static_cast<DataFile*>(record->m_args[0]));
        // Cleared so that the record no longer points at the freed file.
        record->m_args[0] = nullptr;
        return 1;
    }
    int received = 0;
    bool rom = false;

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
        // Only the linked file on a bank uses these answers: the first box is the message and the
        // second the question, where No ends the move before the second entry. That makes two
        // boxes and no file received.
        Answers answers({0, 1});  // OK to the linked-file message, then No: stop
        window->doMoveTo(&target);
        EXPECT_EQ(target.received, c.received);
        EXPECT_EQ(static_cast<int>(answers.texts.size()), c.messages);
        EXPECT_EQ(window->m_doc->Entries().size(), 2u) << "the collection keeps its entries";
        // The target is a child of the frame, so it goes before TearDown destroys that frame.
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
    // Nothing was moved, which the result -1 and the single message box tell; the target is not
    // even offered a file.
    EXPECT_EQ(window->doMoveTo(&target), -1);
    EXPECT_EQ(target.received, 0);
    ASSERT_EQ(answers.texts.size(), 1u);
    target.DestroyWindow();
}

TEST_F(CollectionWindow, AnswersItsKindToADrop)
{
    Open(3, 0, 1, true);
    // The record starts zeroed, which makes the null check after the first question meaningful.
    // The same record is then used for the drop.
    Message kind{};
    kind.m_code = 34;
    EXPECT_EQ(window->SendMessage(0x8000, 1, reinterpret_cast<LPARAM>(&kind)), 17003);
    EXPECT_EQ(kind.m_args[1], nullptr) << "asked while moving: the record is left alone";
    EXPECT_EQ(window->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&kind)), 17003);
    EXPECT_EQ(kind.m_args[1], window) << "on the drop: the window that takes it";
}

TEST_F(CollectionWindow, DragCursorAndDropByTheTargetsKind)
{
    struct Case {
        const char* what;
        int kind;
        bool rom;
        int selected;
        int cursor;
        int received;
    };
    // The cursor and the drop must agree: rows with cursor 2 deliver each selected entry, rows
    // with cursor 1 deliver none. An editor takes one patch but not two, and a ROM bank takes
    // nothing.
    const Case cases[] = {
        {"bank", 17000, false, 2, 2, 2},
        {"ROM bank", 17000, true, 2, 1, 0},
        {"editor, one patch", 17001, false, 1, 2, 1},
        {"editor, two patches", 17001, false, 2, 1, 0},
        {"another collection", 17003, false, 2, 2, 2},
        {"set window", 17012, false, 2, 2, 2},
        {"other", 12345, false, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(3, 0, 2, true);
        TargetWnd target(c.kind, true);
        target.rom = c.rom;
        ASSERT_TRUE(target.Create(nullptr, "target", WS_VISIBLE, CRect(0, 0, 50, 50), frame.get(), 0));
        for (int row = 0; row < c.selected; ++row)
            window->List().SetSel(row, true);
        // Asking for the cursor must not send anything; a file offered at this point would add to
        // the count checked after the drop.
        EXPECT_EQ(window->DropCursorFor(&target), c.cursor);
        Answers answers({0});
        window->Drop(&target);
        EXPECT_EQ(target.received, c.received);
        EXPECT_EQ(window->List().GetSelCount(), 0) << "no entry stays selected after a drop";
        EXPECT_FALSE(window->m_dragArmed);
        EXPECT_EQ(answers.texts.size(), 0u);
        target.DestroyWindow();
        TearDown();
        window = nullptr;
        frame.reset();
    }
}

TEST_F(CollectionWindow, ARomBankDropIsToldOnlyWithOneEntry)
{
    // Both rounds select only the first row, so it is the number of entries in the collection, not
    // in the selection, that decides: with 1 the user is told, with 2 the drop fails silently.
    for (int entries : {1, 2}) {
        SCOPED_TRACE(entries);
        Open(3, 0, entries, true);
        TargetWnd target(17000, true);
        target.rom = true;
        ASSERT_TRUE(target.Create(nullptr, "target", WS_VISIBLE, CRect(0, 0, 50, 50), frame.get(), 0));
        window->List().SetSel(0, true);
        Answers answers({0});
        window->Drop(&target);
        EXPECT_EQ(target.received, 0);
        EXPECT_EQ(static_cast<int>(answers.texts.size()), entries == 1 ? 1 : 0);
        target.DestroyWindow();
        TearDown();
        window = nullptr;
        frame.reset();
    }
}

}  // namespace

namespace {

// A free window over the demo instrument's bank and program: the bank's window is made hidden
// when the collection opens, and the editor pane shows it right of the list.
TEST_F(CollectionWindow, EditorPaneShowsTheBanksOwnWindow)
{
    // Declared before the window is built because its instrument supplies the files. The test
    // takes the window down by hand at its end, while the studio still exists.
    banktest::DemoStudio studio;
    ASSERT_TRUE(studio.Installed());
    // With no buttons listed any box gets the first one, so the test cannot hang on a box; the
    // captions are kept and must be empty at the end.
    Answers answers({});
    // Repeats the steps of Open by hand, because the document needs the studio's program and bank
    // and not the plain patches made there.
    frame = std::make_unique<FrameWnd>(0);
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_VISIBLE | WS_THICKFRAME, CRect(0, 0, 1000, 480), nullptr, 0));
    basics = new RecordingBasics;
    basics->programType = 3;
    basics->environment = 0;
    auto* doc = new VTDBaseDoc(basics);
    DataFile* program = studio.NewProgram();
    GetXtra(program)->m_notDefined = 0;
    doc->Add(colltest::EntryOf(program));
    doc->Add(colltest::EntryOf(studio.NewBank()));
    window = new TVTDBase(doc, "", "Test.klc", frame.get(), nullptr, false, nullptr);
    ASSERT_TRUE(window->Create(frame.get()));
    window->MoveWindow(0, 0, 1000, 480, TRUE);
    VTDataList* bank = doc->Entries()[1];
    ASSERT_NE(bank->m_pEditorWnd, nullptr) << "every bank has its window once the collection is open";
    EXPECT_FALSE(bank->m_pEditorWnd->IsWindowVisible());
    EXPECT_EQ(bank->m_pEditorWnd->GetWindow(GW_CHILD), nullptr) << "a hidden bank window makes no widgets";
    // Only the bank is given a window on opening; the program stays without one.
    EXPECT_EQ(doc->Entries()[0]->m_pEditorWnd, nullptr);

    window->List().SetSel(1, true);
    window->SendMessage(WM_COMMAND, dbasecmd::kEditorPane, 0);
    ASSERT_TRUE(window->EditorPaneShown());
    EXPECT_TRUE(bank->m_pEditorWnd->IsWindowVisible());
    EXPECT_NE(bank->m_pEditorWnd->GetWindow(GW_CHILD), nullptr) << "shown, it has its bar and grid";
    RECT list{};
    window->List().GetWindowRect(&list);
    RECT editor{};
    bank->m_pEditorWnd->GetWindowRect(&editor);
    // Both rectangles are in screen coordinates, so they can be subtracted without conversion.
    EXPECT_EQ(editor.left - list.right, kDBaseSplitter) << "the pane starts right of the splitter";
    // Lets the loop run for 200 ms so that the newly shown pane is drawn before the picture is
    // taken.
    tvtest::Wait([] { return false; }, 200);
    tvtest::SavePicture(HsNativeOf(frame->m_pWindow)->window, "tonevault-collection-editor-pane");

    // Selecting the program hides the bank's window again.
    window->List().SetSel(1, false);
    window->List().SetSel(0, true);
    window->ListBoxSelChange();
    EXPECT_FALSE(bank->m_pEditorWnd->IsWindowVisible());
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // element to show.
    EXPECT_TRUE(answers.texts.empty()) << answers.texts.front();
    TearDown();
    window = nullptr;
    frame.reset();
}

}  // namespace
