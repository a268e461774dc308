// Sending a set and its name exports: which components go out and are marked synchronised,
// what the exporters are handed by instrument, and the export panel's kinds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"
#include "tests/sets/helpers/SetParts.h"

namespace {

namespace fs = std::filesystem;
using setstest::AddParts;
using setstest::FakeSetWindow;
using setstest::IdOf;
using setstest::Part;
using setstest::RecordingWindow;

// One call of an exporter: where, what type, and the IDs of the chain it was handed.
struct ExportCall {
    std::string folder;
    std::string file;
    int type;
    // The IDs are copied while the call runs, so a test can compare them after the caller has
    // changed or freed its chain.
    std::vector<WORD> chain;
    // Null when the exporter was handed a whole chain. The tests read it to tell a set's export
    // from that of one component.
    const DataFile* single;
};

// Follows m_pNext from the head and keeps the order, so a test checks both which components are in
// the chain and how they are arranged. A null list gives an empty vector.
std::vector<WORD> ChainIds(const VTDataList* list)
{
    std::vector<WORD> ids;
    for (; list != nullptr; list = list->m_pNext)
        ids.push_back(IdOf(list->m_pDataFile));
    return ids;
}

// Stands in for the services that VTGrpDoc calls. Each override writes its arguments to a list and
// returns a fixed answer, so a send or an export runs through the document's own code while no
// exporter here writes a file.
class SendBasics : public VTBasics {
public:
    explicit SendBasics(CWnd* frame) : VTBasics(frame) {}

    // The ID is recorded before the result is decided, so transmitted holds the attempts, failed
    // ones included. The answer is 1 only for mode 0 and an ID that is not in failing, which lets
    // a test make single components fail.
    int MidiIODataFile(CWnd*, int mode, DataFile* file, int, void*) override
    {
        transmitted.push_back(IdOf(file));
        if (sendActive != nullptr)
            activeDuring.push_back(*sendActive);
        return mode == 0 && failing.count(IdOf(file)) == 0 ? 1 : 0;
    }
    // Folder and file name are copied into strings, because the caller may pass buffers that
    // change after the call. The type is kept, as this is the one exporter whose type the tests
    // compare.
    int DiskMidi(char* folder, char* file, DataFile* single, short type, char*, VTDataList* list) override
    {
        exports.push_back({folder, file, type, ChainIds(list), single});
        return 0;
    }
    // Kept apart from exports so that a test can tell the export that follows a send from one that
    // was asked for. The type argument is not recorded, so the 0 stored here says nothing about
    // it.
    int DiskMidiAuto(char* folder, char* file, DataFile* single, short, char*, VTDataList* list) override
    {
        autos.push_back({folder, file, 0, ChainIds(list), single});
        return 0;
    }
    // The target is a whole path and lands in the folder field, while the title lands in file. The
    // call has no type argument, so 8 is filled in here, and 9 in the XML twin below, to match the
    // types that DiskMidi gets.
    int DiskMidiCubaseInstrument(char* target, char* title, DataFile*, char*, VTDataList* list) override
    {
        userFiles.push_back({target, title, 8, ChainIds(list), nullptr});
        return 0;
    }
    int DiskMidiXMLInstrument(char* target, char* title, DataFile*, char*, VTDataList* list) override
    {
        userFiles.push_back({target, title, 9, ChainIds(list), nullptr});
        return 0;
    }
    int MainCubaseNameServer(int) override { return cubaseServer; }
    int MainXMLNameServer(int) override { return xmlServer; }
    int MainCubaseFilesCount(int) override { return static_cast<int>(serverFiles.size()); }
    // Hands out the string's own buffer, which stays valid only while serverFiles is unchanged.
    // The index is not checked, so callers have to stay below MainCubaseFilesCount.
    char* MainCubaseFiles(int i) override { return serverFiles[static_cast<size_t>(i)].data(); }

    std::set<WORD> failing;
    const BYTE* sendActive = nullptr;  // the set's groupSendActive, read at every transfer
    std::vector<BYTE> activeDuring;
    std::vector<WORD> transmitted;
    std::vector<ExportCall> exports;
    std::vector<ExportCall> autos;
    std::vector<ExportCall> userFiles;
    int cubaseServer = 0;
    int xmlServer = 0;
    std::vector<std::string> serverFiles;
};

class SetSending : public ::testing::Test {
protected:
    // Runs before each test: gives the set a folder and a file name, then replaces the file panel
    // and the alerts by hooks, so that no test waits for a user.
    void SetUp() override
    {
        folder = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
                 ("send-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The folder is named after the test and survives it. Files left from an earlier run would
        // count as taken and shift the numbered names that the export tests expect.
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::strcpy(doc.fileRecord.folder, folder.c_str());
        std::strcpy(doc.fileRecord.name, "Gig.kls");
        // The lambda captures nothing, because the hook takes a plain function with a context
        // pointer, and the fixture comes back through self. An empty answer returns null, which
        // stands for a cancelled panel.
        HsSetFilePanelHook(
            [](const HsFilePanel& panel, void* self) -> const char* {
                auto* test = static_cast<SetSending*>(self);
                test->panels.push_back(panel);
                test->panelNames.emplace_back(panel.fileName != nullptr ? panel.fileName : "");
                return test->answer.empty() ? nullptr : test->answer.c_str();
            },
            this);
        HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
    }
    // The panel hook holds a pointer to this fixture and has to go before the fixture does. The
    // document's window is a local of the test body and is already destroyed here, so the document
    // must drop it before its own destructor runs.
    void TearDown() override
    {
        HsSetFilePanelHook(nullptr, nullptr);
        HsSetAlertHook(nullptr, nullptr);
        doc.SetWnd(nullptr);
    }

    RecordingWindow frame;
    // The fixture has no delete for it, as it is handed to doc. The order of the members matters:
    // frame has to exist before basics takes its address, and basics before doc is built on it.
    SendBasics* basics = new SendBasics(&frame);
    VTGrpDoc doc{basics};
    fs::path folder;
    std::string answer;
    std::vector<HsFilePanel> panels;
    std::vector<std::string> panelNames;
};

// Components 2, 3 and 4 each carry one flag that keeps them from being sent. Component 5 is tried
// and fails, so it appears among the transfers but stays unmarked, which leaves marks on 1 and 6.
TEST_F(SetSending, OnlyComponentsWithDataGoOutAndOnlySentOnesAreSynchronised)
{
    const auto entries = AddParts(doc, {{.id = 1},
                                        {.id = 2, .romData = 1},
                                        {.id = 3, .notDefined = 1},
                                        {.id = 4, .setFlag = 1},
                                        {.id = 5},
                                        {.id = 6, .bank = true}});
    basics->failing = {5};
    doc.GrpSend();
    EXPECT_EQ(basics->transmitted, (std::vector<WORD>{1, 5, 6}));
    const std::vector<BYTE> marks = {1, 0, 0, 0, 0, 1};
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->m_synchronized, marks[i]) << "component " << i + 1;
    EXPECT_EQ(frame.Count(33065), 2);  // the frame hears of what went out only
    ASSERT_EQ(basics->autos.size(), 1u);
    EXPECT_EQ(basics->autos[0].single, nullptr);
    // The export that follows the send takes the whole set, including components that were skipped
    // or failed.
    EXPECT_EQ(basics->autos[0].chain, (std::vector<WORD>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(basics->exports.empty());
}

TEST_F(SetSending, ASetWithNothingDefinedSendsNothingButStillExports)
{
    AddParts(doc, {{.id = 1, .notDefined = 1}, {.id = 2, .romData = 1}});
    doc.GrpSend();
    EXPECT_TRUE(basics->transmitted.empty());
    EXPECT_EQ(basics->autos.size(), 1u);
}

// Instrument names are grouped without regard to case: "lead" joins "Lead", and the first spelling
// names the file. Three components therefore give two calls, with the chains 1, 3 and 2.
TEST_F(SetSending, NameServersGetOneFilePerInstrument)
{
    AddParts(doc, {{.id = 1, .instrument = "Lead"}, {.id = 2, .instrument = "Pad"}, {.id = 3, .instrument = "lead"}});
    basics->cubaseServer = 1;
    basics->serverFiles = {"", (folder / "server.txt").string()};
    doc.GrpSend();
    ASSERT_EQ(basics->userFiles.size(), 2u);
    EXPECT_EQ(basics->userFiles[0].file, "Lead (KL).txt");
    EXPECT_EQ(basics->userFiles[0].chain, (std::vector<WORD>{1, 3}));
    EXPECT_EQ(basics->userFiles[1].file, "Pad (KL).txt");
    EXPECT_EQ(basics->userFiles[1].folder, (folder / "server.txt").string());
}

TEST_F(SetSending, OneComponentIsMarkedOnlyWhenItsTransferStarted)
{
    FakeSetWindow window;
    doc.SetWnd(&window);
    const auto entries = AddParts(doc, {{.id = 1}, {.id = 2}});
    basics->failing = {2};
    doc.MidiSendDataFile(entries[0]);
    doc.MidiSendDataFile(entries[1]);
    EXPECT_EQ(entries[0]->m_synchronized, 1);
    EXPECT_EQ(entries[1]->m_synchronized, 0);
    // Two exports for two calls: the failed transfer of component 2 does not hold back its export.
    ASSERT_EQ(basics->autos.size(), 2u);
    EXPECT_EQ(IdOf(basics->autos[1].single), 2);

    // A component with an open editor sends itself.
    RecordingWindow editor;
    entries[1]->m_pEditorWnd = &editor;
    doc.groupSendActive = 1;
    doc.MidiSendDataFile(entries[1]);
    ASSERT_EQ(editor.sent.size(), 2u);
    EXPECT_EQ(editor.sent[0].message, 33184u);
    EXPECT_EQ(editor.sent[1].message, 202u);
    EXPECT_EQ(editor.sent[1].w, 400u);
    // The editor is a local and the document outlives it, so the entry has to let go of it before
    // the test ends.
    entries[1]->m_pEditorWnd = nullptr;
}

// The whole-set send runs between 33163 and 33164: every transfer sees groupSendActive.
TEST_F(SetSending, WholeSetSendIsMarkedActiveAroundItsTransfers)
{
    AddParts(doc, {{.id = 1}, {.id = 2, .bank = true}});
    // The fake reads the flag through this pointer inside each transfer, since after GrpSend
    // returns the flag is 0 again and could no longer show what held during the send.
    basics->sendActive = &doc.groupSendActive;
    doc.GrpSend();
    EXPECT_EQ(basics->activeDuring, (std::vector<BYTE>{1, 1}));
    EXPECT_EQ(doc.groupSendActive, 0);
}

// Sub-code 108 (argC an ID) and window command 118/20/6 (argB an ID, live window) send through
// MidiSendDataFile: the component goes out and is marked.
TEST_F(SetSending, MessagesSendComponentsThroughTheSendCode)
{
    FakeSetWindow window;
    doc.SetWnd(&window);
    const auto entries = AddParts(doc, {{.id = 1}, {.id = 2}});
    struct Case {
        const char* name;
        BYTE code;
        intptr_t a, b, c;
        std::vector<WORD> sent;
    };
    // The values a, b and c go into m_args[0] to m_args[2]. For 108 the ID is c, so 2 sends
    // component 2. For 118 the ID is b, between 20 and 6. ID 9 is not in the set and sends
    // nothing.
    const Case cases[] = {
        {"108", 108, 0, 0, 2, {2}},
        {"108 unknown ID", 108, 0, 0, 9, {}},
        {"118/20/6", 118, 20, 1, 6, {1}},
        {"118/20/6 unknown ID", 118, 20, 9, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document and its fake serve all the cases, so the record and the marks are reset, or
        // an earlier case's component would still count.
        basics->transmitted.clear();
        for (VTDataList* entry : entries)
            entry->m_synchronized = 0;
        Message r{};
        r.m_code = c.code;
        r.m_args[0] = reinterpret_cast<void*>(c.a);
        r.m_args[1] = reinterpret_cast<void*>(c.b);
        r.m_args[2] = reinterpret_cast<void*>(c.c);
        EXPECT_EQ(doc.SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&r)), 0);
        EXPECT_EQ(basics->transmitted, c.sent);
        // With an unknown ID c.sent is empty and each mark is expected to stay 0. Otherwise only
        // the component that was sent may carry 1.
        for (VTDataList* entry : entries)
            EXPECT_EQ(entry->m_synchronized, c.sent.size() == 1 && IdOf(entry->m_pDataFile) == c.sent[0] ? 1 : 0);
    }
}

// With two instruments each gets its own file and the given file name is not used. Lead.txt and
// Lead1.txt exist, so the next free name is Lead2.txt. The slash in "Pad/Str" cannot stand in a
// file name and becomes a hyphen.
TEST_F(SetSending, ExportsByInstrumentTakeFreeNumberedNames)
{
    AddParts(doc, {{.id = 1, .instrument = "Lead"}, {.id = 2, .instrument = "Pad/Str"}, {.id = 3, .instrument = "Lead"}});
    std::ofstream(folder / "Lead.txt") << "taken";
    std::ofstream(folder / "Lead1.txt") << "taken";
    char name[] = "Gig";
    char file[] = "ignored.txt";
    std::string where = folder.string();
    doc.WriteCubaseScript(where.data(), file, name, nullptr, false, false);
    ASSERT_EQ(basics->exports.size(), 2u);
    EXPECT_EQ(basics->exports[0].file, "Lead2.txt");
    EXPECT_EQ(basics->exports[0].chain, (std::vector<WORD>{1, 3}));
    EXPECT_EQ(basics->exports[0].type, 8);
    EXPECT_EQ(basics->exports[1].file, "Pad-Str.txt");
    EXPECT_EQ(basics->exports[1].chain, (std::vector<WORD>{2}));
    EXPECT_EQ(basics->exports[1].folder, folder.string());
}

// Both parts keep the helper's default instrument, so the set counts as one instrument and the
// given file name is used as it is. The last argument set to true selects type 9 instead of 8.
TEST_F(SetSending, OneInstrumentExportsToTheGivenFile)
{
    AddParts(doc, {{.id = 1}, {.id = 2}});
    char name[] = "Gig";
    char file[] = "Chosen.midnam";
    std::string where = folder.string();
    doc.WriteCubaseScript(where.data(), file, name, nullptr, false, true);
    ASSERT_EQ(basics->exports.size(), 1u);
    EXPECT_EQ(basics->exports[0].file, "Chosen.midnam");
    EXPECT_EQ(basics->exports[0].type, 9);
    EXPECT_EQ(basics->exports[0].chain, (std::vector<WORD>{1, 2}));
}

TEST_F(SetSending, ExportPanelKindsReachTheirExporter)
{
    AddParts(doc, {{.id = 1, .instrument = "Lead"}, {.id = 2, .instrument = "Lead"}});
    struct Case {
        int kind;
        const char* extension;
        int type;
    };
    // The type does not follow from the kind by a fixed step: kind 2 gives 3, kind 3 gives 7 and
    // kind 4 gives 4. A new kind needs its own row.
    const Case cases[] = {{0, "mid", 1},        {1, "syx", 2},    {2, "txt", 3},  {3, "txt", 7},
                          {4, "ini", 4},        {5, "ins", 5},    {6, "txt", 8},  {7, "midnam", 9},
                          {8, "ReaBank", 11},   {9, "Logic", 12}, {10, "xml", 13}, {11, "dev", 14}};
    answer = (folder / "out.file").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        basics->exports.clear();
        panels.clear();
        doc.SendMessage(33217, static_cast<WPARAM>(c.kind), 0);
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_STREQ(panels[0].defaultExtension, c.extension);
        EXPECT_STREQ(panels[0].title, "Save Data As...");
        ASSERT_EQ(basics->exports.size(), 1u);
        EXPECT_EQ(basics->exports[0].type, c.type);
        EXPECT_EQ(basics->exports[0].file, "out.file");
        EXPECT_EQ(basics->exports[0].chain, (std::vector<WORD>{1, 2}));
    }
    // The folder of the chosen path is stored in the settings, so the value read back is the
    // folder without "out.file".
    char value[256] = {};
    char section[] = "Patchscript";
    GetPrivateProfileString(section, "Path", "", value, sizeof value, basics->GetVTIni(section));
    EXPECT_EQ(std::string(value), folder.string());

    basics->exports.clear();
    answer.clear();
    doc.Export(0);
    EXPECT_TRUE(basics->exports.empty());
}

// The answer stays empty, so both panels are cancelled and only the proposed names count. A set
// named "new" takes the instrument's name with the colon replaced by an underscore. Any other name
// loses just its last extension, so "Gig.v2.kls" gives "Gig.v2".
TEST_F(SetSending, ExportOfANewSetProposesTheInstrumentName)
{
    AddParts(doc, {{.id = 1, .instrument = "Big:Lead"}});
    std::strcpy(doc.fileRecord.name, "new");
    doc.Export(3);
    std::strcpy(doc.fileRecord.name, "Gig.v2.kls");
    doc.Export(3);
    EXPECT_EQ(panelNames, (std::vector<std::string>{"Big_Lead", "Gig.v2"}));
}

TEST_F(SetSending, NamedExportsOfMessage33193)
{
    AddParts(doc, {{.id = 1}});
    std::string where = folder.string();
    char file[] = "f.txt";
    char name[] = "n";
    char* texts[] = {where.data(), file, name};
    const int types[] = {8, 9, 12, 11, 14};
    for (int kind = 0; kind < 5; ++kind) {
        basics->exports.clear();
        doc.SendMessage(33193, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(texts));
        ASSERT_EQ(basics->exports.size(), 1u) << kind;
        EXPECT_EQ(basics->exports[0].type, types[kind]);
    }
    // A kind past the last one and a null text array are both ignored, without an export.
    basics->exports.clear();
    doc.SendMessage(33193, 5, reinterpret_cast<LPARAM>(texts));
    doc.SendMessage(33193, 0, 0);
    EXPECT_TRUE(basics->exports.empty());
}

}  // namespace
