// The set window's commands and menu states over a least window without a display: the texts of
// the transmit items without an output port, the ids whose state the window leaves alone, the
// link texts, the refusals of a delivered data file (each frees the file exactly once), moves
// that are refused, where a new data file comes from, and whether the set may close.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/MinimalSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

using setstest::MakeChain;
using setstest::MakeComponent;
using setstest::MinimalSetWindow;
using setstest::Part;

// Basics whose answers a test sets beforehand: hostLink decides whether GetOPTData answers null,
// saveAnswer is what the save question gets, and questions counts how often it was asked, so no
// dialog has to be answered.
class CommandBasics : public VTBasics {
public:
    CommandBasics() : VTBasics(nullptr) {}
    // The object itself serves as a pointer that is not null. It is not option data, so nothing
    // may read fields through it.
    void* GetOPTData() override { return hostLink ? this : nullptr; }
    int VerifySave(CWnd*, char*) override { return ++questions, saveAnswer; }
    bool hostLink = false;
    // In the closing test 2 keeps the set open, 3 closes without saving and 4 saves first. The
    // default 2 makes an unexpected question show up as a refused close.
    int saveAnswer = 2;
    int questions = 0;
};

// What an update handler did to its item.
class RecordingUI : public CCmdUI {
public:
    // Every call is kept, so an empty list means the handler never touched the state, and a second
    // call would show as a second entry.
    void Enable(BOOL on) override { enables.push_back(on != 0); }
    int SetCheck(int state) override { return check = state, 0; }
    void SetText(const char* value) override { text = value; }
    std::vector<bool> enables;
    // -1 means SetCheck was not called, as distinct from 0, an item explicitly unticked.
    int check = -1;
    std::string text;
};

// A window that records the data files offered to it as record code 35.
class Receiver : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == 0x8000)
            if (auto* record = reinterpret_cast<Message*>(lParam); record != nullptr && record->m_code == 35) {
                // The pointer is noted but not freed: a file that was delivered still belongs to
                // the test.
                offered.push_back(record->m_args[0]);
                // A value unlike the 0 for other messages and the -1 of a refusal, so the test can
                // see that the window passes the receiver's answer back.
                return 7;
            }
        return 0;
    }
    std::vector<void*> offered;
};

// A main window that takes what the set hands the collection clipboard (33076): a pointer array
// of entries, each owning its set document.
class ClipboardFrame : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != 33076)
            return 0;
        auto* entries = reinterpret_cast<CPtrArray*>(lParam);
        // A null array skips the loop and is still answered with 1.
        for (int i = 0; entries != nullptr && i < entries->GetSize(); ++i) {
            auto* entry = static_cast<VTDataList*>(entries->GetAt(i));
            auto* set = dynamic_cast<VTGrpDoc*>(entry->m_pChildDoc);
            // The size is read before the document is deleted below. An entry without a child
            // document, or with one of another type, counts as -1.
            components.push_back(set != nullptr ? static_cast<int>(set->dataLists.size()) : -1);
            // The document goes before the entry, since its pointer is read from the entry. The
            // array itself is not deleted here.
            delete entry->m_pChildDoc;
            delete entry;
        }
        return 1;
    }
    std::vector<int> components;  // of each entry's set, -1 for an entry without one
};

// Fixture with a document and a window over it. Tests fill the document with Build, choose a
// component through window.list, then send commands or ask for item states and look at the texts,
// answers and alerts that result.
class SetCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Alerts are collected as "caption|text" and answered with 0. The lambda captures nothing,
        // so the fixture reaches it through the self pointer; TearDown must remove the hook before
        // that pointer goes stale.
        HsSetAlertHook(
            [](const HsAlert& alert, void* self) {
                static_cast<SetCommands*>(self)->alerts.emplace_back(std::string(alert.caption) + "|" + alert.text);
                return 0;
            },
            this);
        // Both are static and outlast the fixture, so their old values are kept for TearDown.
        // Tests may therefore change ProgramType without putting it back.
        savedProgramType = VTBasics::ProgramType;
        savedEnvironment = VTBasics::Environment;
        VTBasics::ProgramType = 5;
        VTBasics::Environment = 0;
    }
    void TearDown() override
    {
        HsSetAlertHook(nullptr, nullptr);
        VTBasics::ProgramType = savedProgramType;
        VTBasics::Environment = savedEnvironment;
        // The window is declared after the document and so is destroyed first; without this the
        // document would be left pointing at a window that is gone.
        doc.SetWnd(nullptr);
    }

    // Fills the document from the parts, in order, so that part n becomes dataLists[n]. It ends
    // with nothing selected and the window attached; a test that needs a selection makes it
    // afterwards.
    void Build(std::initializer_list<Part> parts)
    {
        ASSERT_TRUE(doc.Add(MakeChain(parts)));
        window.list.Select(-1);
        doc.SetWnd(&window);
    }

    // Sends an update for one item through CommandMap, with a fresh recorder each time so that no
    // earlier state leaks in. The handler's return value is dropped; a test that needs it calls
    // CommandMap itself.
    RecordingUI Update(UINT id)
    {
        RecordingUI ui;
        window.CommandMap(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(&ui));
        return ui;
    }

    // The order of these three members matters: the document is built from the basics and the
    // window from the document.
    CommandBasics* basics = new CommandBasics;
    VTGrpDoc doc{basics};
    MinimalSetWindow window{doc};
    std::vector<std::string> alerts;
    int savedProgramType = 0;
    int savedEnvironment = 0;
};

TEST_F(SetCommands, TransmitItemsAskForAnOutputPortWhenNoneIsOpen)
{
    Build({Part{1}, Part{2, true, "Lead", 4}});
    struct Case {
        UINT id;
        int selected;
        bool hostLink;
        const char* text;
    };
    // Neither the selection (-1 is none) nor the host link may change the text; just the id does,
    // 401 adding "Set".
    const Case cases[] = {
        {400, -1, false, "Enable MIDI OUT Ports to Transmit"},
        {400, 0, false, "Enable MIDI OUT Ports to Transmit"},
        {400, 1, true, "Enable MIDI OUT Ports to Transmit"},
        {401, -1, false, "Enable MIDI OUT Ports to Transmit Set"},
        {401, 1, true, "Enable MIDI OUT Ports to Transmit Set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " selected " + std::to_string(c.selected));
        window.list.Select(c.selected);
        basics->hostLink = c.hostLink;
        const RecordingUI ui = Update(c.id);
        EXPECT_EQ(ui.text, c.text);
        // One entry, false: the item is disabled, and by a single call.
        EXPECT_EQ(ui.enables, std::vector<bool>{false});
    }
}

TEST_F(SetCommands, ItemsWithoutAStateOfTheirOwnAreLeftEnabled)
{
    Build({Part{1}});
    window.list.Select(0);
    std::vector<UINT> ids = {771, 777, 1011, 33591, 33609};
    // Adds the thirteen ids 407 to 419 to the five above.
    for (UINT id = 407; id <= 419; ++id)
        ids.push_back(id);
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        RecordingUI ui;
        EXPECT_EQ(window.CommandMap(WM_UPDATE_CMDUI, id, reinterpret_cast<LPARAM>(&ui)), 0);
        EXPECT_TRUE(ui.enables.empty());
    }
}

TEST_F(SetCommands, ACommandWithANotificationCodeIsNotACommand)
{
    Build({Part{1}});
    // The high word of the parameter holds the notification code, here 1, and the low word the id.
    // The next line sends the same id with code 0 and is handled, so the code alone causes the
    // refusal.
    EXPECT_EQ(window.CommandMap(WM_COMMAND, (1u << 16) | 418, 0), 0);
    EXPECT_EQ(window.CommandMap(WM_COMMAND, 418, 0), 1);
}

TEST_F(SetCommands, ItemTextsNameTheSelectedComponent)
{
    Build({Part{1}, Part{2, true, "Lead", 4}});
    // Makes the second component a linked file while the first stays stored in the set, which
    // gives item 33590 its two different texts below.
    doc.dataLists[1]->m_pDataFile->m_linkFlag = 1;
    struct Case {
        int programType;
        int selected;
        UINT id;
        const char* text;
    };
    // The first two rows differ just in the program type: with 1 the text also names the
    // instrument, "from Lead". Rows with -1 check the texts shown when nothing is selected.
    const Case cases[] = {
        {5, 0, 35782, "Get Demo Program"},
        {1, 0, 35782, "Get Demo Program from Lead"},
        {5, -1, 35782, "Select a component to load"},
        {5, 1, 782, "Save Demo Bank..."},
        {5, 1, 781, "Save Demo Bank and Link..."},
        {5, 0, 776, "Load Demo Program and Link..."},
        {5, 0, 33590, "Lead Demo Program is stored in the Set"},
        {5, 1, 33590, "Lead Demo Bank is a Linked File."},
        {5, -1, 33590, "No link info available"},
        {5, 1, 758, "Bank\tCtrl+E"},
        {5, 0, 758, "Editor\tCtrl+E"},
        {5, 0, 57603, "&Save Set"},
        {5, 0, 57604, "Save Set &As..."},
        {5, 0, 57607, "Print"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " selected " + std::to_string(c.selected));
        VTBasics::ProgramType = c.programType;
        window.list.Select(c.selected);
        EXPECT_EQ(Update(c.id).text, c.text);
    }
}

TEST_F(SetCommands, InstrumentItemsTickTheCurrentInstrument)
{
    Build({Part{1}});
    // Item ids count from 2001 for index 0, so instrument 1 ticks 2002. Item 2001 is expected to
    // be unticked explicitly, 0 and not the recorder's -1.
    window.list.instrument = 1;
    EXPECT_EQ(Update(2001).check, 0);
    EXPECT_EQ(Update(2002).check, 1);
    EXPECT_EQ(Update(2002).enables, std::vector<bool>{true});
}

TEST_F(SetCommands, ALetterFindsTheFirstComponentNamedWithItInEitherCase)
{
    Build({Part{1}, Part{2}, Part{3}});
    // Two names begin with the same letter in different case. Both 'b' and 'B' must find index 1,
    // the earlier one; a search that minded case would answer 2 for 'B'.
    std::strcpy(GetSynth(doc.dataLists[1]->m_pDataFile)->m_model, "bass");
    std::strcpy(GetSynth(doc.dataLists[2]->m_pDataFile)->m_model, "Brass");
    const std::pair<UINT, int> cases[] = {{'b', 1}, {'B', 1}, {'d', 0}, {'z', -1}};
    for (const auto& [letter, index] : cases)
        EXPECT_EQ(window.OnCharToItem(letter), index) << char(letter);
}

// Every refusal of a delivered data file frees it, once; a delivery hands it on.
TEST_F(SetCommands, ADeliveredDataFileIsFreedOnceWhenRefused)
{
    Build({Part{1}, Part{2, true, "Lead", 4}});
    // Static because the callback captures nothing and could not reach an ordinary local. The
    // frees of one case would thus still be there in the next, hence the clear at the start of
    // each.
    static std::vector<DataFile*> released;
    SetDataFileReleaseNotify([](DataFile* file) { released.push_back(file); });
    Receiver editor;
    struct Case {
        const char* name;
        WORD id;
        bool bySecondId;
        bool autoLayout;
        bool selectsType;
        bool withWindow;
        bool delivered;
    };
    // The document has components 1 and 2, so 9 finds none. With auto layout a delivery takes both
    // a selected type and an editor window; by second ID the window is enough. In the last row an
    // editor is set, yet the file is refused without auto layout.
    const Case cases[] = {
        {"no such component", 9, false, false, false, true, false},
        {"auto layout, type not selected", 1, false, true, false, true, false},
        {"auto layout, no window", 1, false, true, true, false, false},
        {"auto layout, delivered", 1, false, true, true, true, true},
        {"by second ID, no window", 1, true, false, false, false, false},
        {"by second ID, delivered", 1, true, false, false, true, true},
        {"own ID, window not shown", 1, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        released.clear();
        doc.autoLayout = c.autoLayout ? 1 : 0;
        window.selectsType = c.selectsType;
        doc.dataLists[0]->m_pEditorWnd = c.withWindow ? &editor : nullptr;
        editor.offered.clear();
        // For a search by second ID the file's own ID is 5, which no component has, so a match can
        // come from the second ID alone.
        DataFile* file = MakeComponent(Part{c.bySecondId ? WORD(5) : c.id});
        if (c.bySecondId)
            GetSynth(file)->m_secondId = c.id;
        const LRESULT answer = window.SendMessage(33080, c.bySecondId ? 1 : 0, reinterpret_cast<LPARAM>(file));
        if (c.delivered) {
            EXPECT_EQ(answer, 7);
            EXPECT_EQ(editor.offered, std::vector<void*>{file});
            EXPECT_TRUE(released.empty());
            // The receiver did not take ownership, so the test frees the file, after checking that
            // the window had not.
            FreeDataFile(file);
        } else {
            EXPECT_EQ(answer, -1);
            // Comparing the whole list checks the count as well as the file: a second free would
            // add a second entry.
            EXPECT_EQ(released, std::vector<DataFile*>{file});
            EXPECT_TRUE(editor.offered.empty());
        }
    }
    // The editor is a local while the document lives on to the end of the fixture, so its pointer
    // must not stay behind.
    doc.dataLists[0]->m_pEditorWnd = nullptr;
    SetDataFileReleaseNotify(nullptr);
}

TEST_F(SetCommands, MovesOfLinkedOrEmptyComponentsAreRefused)
{
    Build({Part{1, false, "Lead", 1, 8, 8, 0, 0, 0, 0, -1, 0, 1}, Part{2, true, "Lead", 4}});
    doc.dataLists[1]->m_pDataFile->m_linkFlag = 1;
    Receiver target;

    // The order of the three calls fixes the order of the alerts checked below: the linked
    // component first, then the first component refused by each of the two kinds of move.
    window.list.Select(1);
    window.doMoveTo(&target);
    window.list.Select(0);
    window.doMoveTo(&target);
    window.grpMoveToDBase(&target);
    EXPECT_TRUE(target.offered.empty());
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_NE(alerts[0].find("can't move a linked file"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[1].find("are not defined"), std::string::npos) << alerts[1];
    EXPECT_NE(alerts[2].find("has no SysEx"), std::string::npos) << alerts[2];
}

TEST_F(SetCommands, ANewDataFilePrefersTheTypeIdOverTheAlternative)
{
    Build({Part{3}, Part{4}});
    // The first component, of type 3, now names 4 as its alternative and stands before the real
    // type 4. A search that took the first match of either kind would return it instead of
    // "Wanted".
    GetSynth(doc.dataLists[0]->m_pDataFile)->m_altInstrumentId = 4;
    std::strcpy(GetSynth(doc.dataLists[1]->m_pDataFile)->m_model, "Wanted");
    DataFile* made = window.GetNewDataFile(4);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(GetSynth(made)->m_model, "Wanted");
    FreeDataFile(made);
    made = window.GetNewDataFile(3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetSynth(made)->m_instrumentId, 3);
    FreeDataFile(made);
}

TEST_F(SetCommands, AFileWithTheToolsExtensionIsNotRead)
{
    Build({Part{1}});
    // The file is turned away silently: the answer is 0, no component is added and no alert
    // appears.
    EXPECT_EQ(window.DiskLoadOrLink(false, "/nowhere/Panel.L6T"), 0);
    EXPECT_EQ(doc.dataLists.size(), 1u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(SetCommands, ClosingAsksOnlyForAModifiedSet)
{
    Build({Part{1}});
    const std::string folder = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    // A folder that is a file takes no set, whoever runs the test.
    std::fclose(std::fopen((folder + "/blocker").c_str(), "w"));
    struct Case {
        const char* name;
        bool modified;
        bool noPrompt;
        bool borrowed;
        bool answeredBefore;  // a close asked about the set before and did not happen
        int answer;
        std::string folder;  // where Save writes the set
        int mayClose;
        int questions;
        int verified;  // the set no longer asks
    };
    // A question is due just when the set is modified, prompting is on and the document is not
    // borrowed. An earlier answer holds while the set is unchanged; in the last row a change makes
    // the set ask again, and cancelling resets the earlier answer to 0. A failed save keeps the
    // set open, like a cancel.
    const Case cases[] = {
        {"unmodified", false, false, false, false, 2, folder, 1, 0, 0},
        {"modified, cancelled", true, false, false, false, 2, folder, 0, 1, 0},
        {"modified, not saved", true, false, false, false, 3, folder, 1, 1, 1},
        {"modified, saved", true, false, false, false, 4, folder, 1, 1, 1},
        {"modified, the save fails", true, false, false, false, 4, folder + "/blocker", 0, 1, 0},
        {"closing without asking", true, true, false, false, 2, folder, 1, 0, 0},
        {"borrowed document", true, false, true, false, 2, folder, 1, 0, 0},
        {"answered before, unchanged since", false, false, false, true, 2, folder, 1, 0, 1},
        {"answered before, changed since", true, false, false, true, 2, folder, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(doc.fileRecord.folder, sizeof doc.fileRecord.folder, "%s", c.folder.c_str());
        std::snprintf(doc.fileRecord.name, sizeof doc.fileRecord.name, "%s", "Closing.kls");
        // Every case sets all of the state anew, since the document and window are shared and
        // CanClose changes closeVerified.
        doc.closeVerified = c.answeredBefore ? 1 : 0;
        doc.fileInfo->modified = c.modified ? 1 : 0;
        window.noSavePrompt = c.noPrompt ? 1 : 0;
        window.docBorrowed = c.borrowed ? 1 : 0;
        basics->saveAnswer = c.answer;
        basics->questions = 0;
        EXPECT_EQ(window.CanClose(), c.mayClose);
        EXPECT_EQ(basics->questions, c.questions);
        EXPECT_EQ(doc.CanCloseVerified(), c.verified);
    }
    // The alerts are not cleared between the cases, so the one from the failed save is still here
    // after the loop.
    EXPECT_GE(alerts.size(), 1u) << "the failed write is told";
    alerts.clear();
}

TEST_F(SetCommands, ClosingWhileReceivingWaitsForTheTransfer)
{
    Build({Part{1}});
    doc.receiveMode = 1;
    EXPECT_EQ(window.CanClose(), 0);
    // The refused close is remembered in the basics. No transfer ends in this test, so both flags
    // are put back by hand.
    EXPECT_TRUE(basics->m_closeAfterTransfer);
    doc.receiveMode = 0;
    basics->m_closeAfterTransfer = false;
}

// A component linked to a file the user chose takes its changes back to that file; a link path
// that names any other file, as a set file may carry, is refused.
TEST_F(SetCommands, OnlyAFileChosenAsLinkTakesChangesBack)
{
    Build({Part{1}});
    char folder[256];
    std::snprintf(folder, sizeof folder, "%s", std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
    // Both files are written with the same content, so the later refusal of Other.dat cannot come
    // from a missing or unreadable file.
    for (const char* name : {"Linked.dat", "Other.dat"}) {
        DataFile* file = MakeComponent(Part{2, true, "Lead", 4});
        ASSERT_NE(basics->DiskWrite(1, folder, const_cast<char*>(name), file, 0), 0);
        FreeDataFile(file);
    }
    const std::string path = std::string(folder) + "/Linked.dat";
    window.DiskLoadOrLink(true, path.c_str());
    ASSERT_EQ(doc.dataLists.size(), 2u);
    VTDataList* linked = doc.dataLists[1];
    ASSERT_NE(linked->m_pDataFile->m_linkFlag, 0);
    EXPECT_STREQ(linked->m_pDataFile->m_linkFile, "Linked.dat");

    // Changes the component in memory and marks it changed. Reading Linked.dat into a new data
    // file then proves that the byte reached the disk, not just that the flag was cleared.
    linked->m_pDataFile->m_pBody[0] = 0x55;
    linked->m_linkChanged = 1;
    EXPECT_TRUE(SaveChangedLink(basics, linked, nullptr));
    EXPECT_EQ(linked->m_linkChanged, 0);
    DataFile* reread = AllocDataFile();
    // DiskRead takes the name before the folder, the reverse of DiskWrite above.
    ASSERT_NE(basics->DiskRead(1, const_cast<char*>("Linked.dat"), folder, const_cast<char*>(""), reread, 0), 0);
    EXPECT_EQ(reread->m_pBody[0], 0x55);
    FreeDataFile(reread);

    // Other.dat lies in the same folder but was not loaded as a link. The changed flag is set
    // again because the first save cleared it, and it must survive the refusal, as the change is
    // still unsaved.
    std::snprintf(linked->m_pDataFile->m_linkFile, sizeof linked->m_pDataFile->m_linkFile, "Other.dat");
    linked->m_linkChanged = 1;
    alerts.clear();
    EXPECT_FALSE(SaveChangedLink(basics, linked, nullptr));
    EXPECT_EQ(linked->m_linkChanged, 1);
    EXPECT_EQ(alerts.size(), 1u);
}

// Copy to the collection clipboard hands the main window every new entry (a crash before: the
// window read a chain of entries as a pointer array).
TEST_F(SetCommands, CopyToTheCollectionClipboardHandsEveryEntryOver)
{
    Build({Part{1}, Part{2, true, "Lead", 4}});
    ClipboardFrame frame;
    window.mainFrame = &frame;
    EXPECT_EQ(window.CommandMap(WM_COMMAND, 33613, 0), 1);
    // The list holds one element of value 2: a single entry arrived, and its set has both
    // components.
    EXPECT_EQ(frame.components, std::vector<int>{2});
    // The frame is a local, so the window must let go of it before it is destroyed.
    window.mainFrame = nullptr;
}

}  // namespace
