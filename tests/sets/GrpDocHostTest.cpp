// The set document between a host and its components: host parameters routed by the range each
// component holds, patches copied between components, the whole-set send's flag, and saving
// through the window that linked the set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/VTDoc.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FreeFunctions.h"
#include "sets/VTGrpDoc.h"
#include "templates/VTAutomationData.h"
#include "tests/sets/helpers/FakeSetWindow.h"
#include "tests/sets/helpers/SetComponents.h"

namespace {

using setstest::FakeSetWindow;
using setstest::MakeChain;
using setstest::Part;
using Call = std::tuple<int, WPARAM, LPARAM>;

// A child document that records what it is sent.
class ChildDoc : public VTDoc {
public:
    explicit ChildDoc(int type) : VTDoc(nullptr, nullptr, nullptr) { SetDocType(type); }
    LRESULT SendMessage(int message, WPARAM w, LPARAM l) override
    {
        calls.emplace_back(message, w, l);
        if (message == 0x8000) {
            const auto* r = reinterpret_cast<const Message*>(l);
            codes.push_back(r->m_code);
            patchArg = reinterpret_cast<intptr_t>(r->m_args[2]);
            FreeDataFile(static_cast<DataFile*>(r->m_args[0]));  // it takes the copy
        }
        return answer;
    }
    std::vector<Call> calls;
    std::vector<int> codes;
    intptr_t patchArg = 0;
    LRESULT answer = 0;
};

class RecordingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        got.push_back(message);
        if (message == 0x8000)
            record = *reinterpret_cast<const Message*>(l);
        return answer;
    }
    std::vector<UINT> got;
    Message record{};
    LRESULT answer = 0;
};

// A bank (60) and two programs whose editors hold host parameters 0 to 9 (61) and 10 to 19 (62);
// their child documents are recorders while a test runs.
class SetHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(doc.Add(MakeChain({Part{60, true, "Lead", 4}, Part{61}, Part{62}})));
        for (int i = 0; i < 3; ++i) {
            VTDataList* entry = doc.dataLists[i];
            kept[i] = entry->m_pChildDoc;
            entry->m_pChildDoc = &children[i];
            entry->m_pEditorWnd = &editors[i];
        }
        doc.dataLists[1]->m_paramFirst = 0;
        doc.dataLists[1]->m_paramEnd = 10;
        doc.dataLists[2]->m_paramFirst = 10;
        doc.dataLists[2]->m_paramEnd = 20;
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i) {
            doc.dataLists[i]->m_pChildDoc = kept[i];
            doc.dataLists[i]->m_pEditorWnd = nullptr;
        }
    }
    ChildDoc children[3] = {ChildDoc(kDocTypeBank), ChildDoc(kDocTypeEditor), ChildDoc(kDocTypeEditor)};
    RecordingWnd editors[3];
    VTDoc* kept[3] = {};
    VTGrpDoc doc{AllocVTBasics(nullptr)};
};

TEST_F(SetHost, HostParametersReachTheComponentHoldingThem)
{
    children[2].answer = 9;
    struct Case {
        int message;
        WPARAM w;
        LRESULT answer;
        int child;  // -1 none
        Call call;
    };
    const Case cases[] = {
        {33027, 12, 0, 2, {33027, 12, 5}},
        {33027, 20, 0, -1, {}},  // the range ends before its end
        {33028, 12, 9, 2, {33028, 2, 5}},  // relative to the component's first parameter
        {33028, 0, 0, 1, {33028, 0, 5}},
        {33029, 12, 9, 2, {33029, 12, 5}},
        {33063, (62 << 16) | 3, 0, 2, {33128, 3, 5}},
        {33063, (99 << 16) | 3, 0, -1, {}},
        {33030, 1, 0, -1, {}},  // the selected component is the bank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.w);
        for (ChildDoc& child : children)
            child.calls.clear();
        EXPECT_EQ(doc.SendMessage(c.message, c.w, 5), c.answer);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(children[i].calls, i == c.child ? std::vector<Call>{c.call} : std::vector<Call>{}) << i;
    }
    // A component whose range the host has not assigned (-1) holds no parameter.
    doc.dataLists[1]->m_paramFirst = doc.dataLists[1]->m_paramEnd = -1;
    children[1].calls.clear();
    doc.SendMessage(33029, 0, 5);
    EXPECT_TRUE(children[1].calls.empty());
}

TEST_F(SetHost, HostAutomationFollowsTheSetsListWhileItIsActive)
{
    struct Case {
        const char* what;
        WPARAM w;
        int child;  // -1 none
    };
    // Without a list: the high 16 bits name a component with a child, the range picks the
    // target (the whole number must lie in it).
    doc.dataLists[2]->m_paramFirst = (61 << 16) | 10;
    doc.dataLists[2]->m_paramEnd = (61 << 16) | 20;
    // The list: entry n is (type ID << 16 | VST id) of host parameter n.
    const DWORD list[] = {(62 << 16) | 5, (61 << 16) | 7, (99 << 16) | 1};
    const Case byRange[] = {
        {"range", (61 << 16) | 12, 2},
        {"no such component", (99 << 16) | 12, -1},
    };
    const Case byList[] = {
        {"first entry", 0, 2},
        {"second entry", 1, 1},
        {"entry of a missing component", 2, -1},
        {"past the list", 3, -1},
    };
    auto run = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        for (ChildDoc& child : children)
            child.calls.clear();
        EXPECT_EQ(doc.SendMessage(33062, c.w, 5), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(children[i].calls, (i == c.child ? std::vector<Call>{{33062, c.w, 5}} : std::vector<Call>{}))
                << i;
    };
    for (const Case& c : byRange)
        run(c);
    for (DWORD entry : list)
        doc.automation.m_pluginIds.Add(entry);
    ASSERT_TRUE(doc.automation.isActive());
    for (const Case& c : byList)
        run(c);
}

TEST(SetAutomation, APlugInSetLoadsItsFirstInstrumentsList)
{
    VTBasics* basics = AllocVTBasics(nullptr);
    char previous[256] = {};
    basics->MainGetDataPath(previous, sizeof previous);
    std::string data = std::filesystem::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
                       "SetAutomation";
    std::filesystem::create_directories(data);
    basics->MainSetDataPath(data.data());
    VTAutomationData saved;
    saved.Set(basics, "Lead");
    saved.m_names.Add("Cutoff");
    saved.m_ids.Add(3);
    saved.m_pluginIds.Add((61 << 16) | 0);
    saved.SaveAutomation();

    // The standalone program has no host to automate it (the environment is the process's).
    basics->MainEnvironment(0);
    VTGrpDoc standalone(AllocVTBasics(nullptr));
    ASSERT_TRUE(standalone.Add(MakeChain({Part{61}})));
    basics->MainEnvironment(2);
    VTGrpDoc empty(AllocVTBasics(nullptr));
    empty.LoadAutomationManager();
    VTGrpDoc plugIn(AllocVTBasics(nullptr));
    const bool added = plugIn.Add(MakeChain({Part{61}, Part{62, false, "Other"}}));
    basics->MainEnvironment(0);
    basics->MainSetDataPath(previous);
    delete basics;

    EXPECT_FALSE(standalone.automation.isActive());
    EXPECT_FALSE(empty.automation.isActive());
    ASSERT_TRUE(added);
    ASSERT_EQ(plugIn.automation.m_pluginIds.GetSize(), 1);
    EXPECT_EQ(plugIn.automation.m_pluginIds[0], DWORD{61 << 16});
    EXPECT_STREQ(static_cast<const char*>(plugIn.automation.m_names[0]), "Cutoff");
}

TEST_F(SetHost, PatchCopiesCheckTheDestinationPatch)
{
    // The source is the real editor document of 61, which gives a copy of its data.
    doc.dataLists[1]->m_pChildDoc = kept[1];
    struct Case {
        int destinationPatch;
        bool sent;
        intptr_t argC;
    };
    for (const Case& c : {Case{2, true, 3}, Case{-1, true, -1}, Case{3, true, 4}, Case{4, false, 0}, Case{99, false, 0}}) {
        SCOPED_TRACE(c.destinationPatch);
        children[0].codes.clear();
        const int32_t request[4] = {61, 0, 60, c.destinationPatch};
        EXPECT_EQ(doc.SendMessage(33216, 0, reinterpret_cast<LPARAM>(request)), 0);
        EXPECT_EQ(children[0].codes, c.sent ? std::vector<int>{35} : std::vector<int>{});
        if (c.sent) {
            EXPECT_EQ(children[0].patchArg, c.argC);
        }
    }
    // A bank source is not asked for a patch outside it.
    children[0].calls.clear();
    for (int32_t patch : {4, -1}) {
        const int32_t fromBank[4] = {60, patch, 62, 0};
        doc.SendMessage(33216, 0, reinterpret_cast<LPARAM>(fromBank));
    }
    EXPECT_TRUE(children[0].calls.empty());
}

TEST_F(SetHost, WholeSetSendFlagAndTheQuietTime)
{
    doc.SendMessage(33163, 0, 0);
    EXPECT_EQ(doc.groupSendActive, 1);
    doc.SendMessage(33164, 100, 0);
    EXPECT_EQ(doc.groupSendActive, 0);

    const DWORD before = GetTickCount();
    doc.SendMessage(33204, 0, 0);
    EXPECT_GE(doc.quietUntil, before + 2000);
    EXPECT_LE(doc.quietUntil, GetTickCount() + 2000);
}

TEST_F(SetHost, SavingGoesThroughTheLinkingWindowAndTellsTheEditors)
{
    FakeSetWindow window;
    RecordingWnd frame;
    window.mainFrame = &frame;
    doc.SetWnd(&window);
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") / "SetHostSave";
    std::filesystem::create_directories(folder);
    std::snprintf(doc.fileRecord.folder, sizeof doc.fileRecord.folder, "%s", folder.c_str());
    std::strcpy(doc.fileRecord.name, "Linked.kls");

    // Not linked: no record; the banks' editors hear 33021 before, every editor 33013 after.
    doc.fileRecord.modified = 1;
    EXPECT_TRUE(doc.FileSaveIt());
    EXPECT_TRUE(frame.got.empty());
    EXPECT_EQ(editors[0].got, (std::vector<UINT>{33021, 33013}));
    EXPECT_EQ(editors[1].got, std::vector<UINT>{33013});
    EXPECT_EQ(doc.fileRecord.modified, 0);

    // Linked: the frame gets the link as record 76 with the chain, and its yes counts as saved.
    doc.hostLink.m_sequence = 77;
    doc.hostLink.m_value = 3;
    doc.hostLink.m_args[2] = &frame;
    for (LRESULT answer : {0, 1}) {
        SCOPED_TRACE(answer);
        frame.got.clear();
        frame.answer = answer;
        editors[1].got.clear();
        doc.fileRecord.modified = 1;
        EXPECT_EQ(doc.FileSaveToSeq(), 0);
        EXPECT_EQ(frame.got, std::vector<UINT>{0x8000});
        EXPECT_EQ(frame.record.m_code, 76);
        const int64_t sequence = frame.record.m_sequence;
        const int64_t value = frame.record.m_value;
        EXPECT_EQ(sequence, 77);
        EXPECT_EQ(value, 3);
        EXPECT_EQ(frame.record.m_args[0], doc.dataLists[0]);
        EXPECT_EQ(frame.record.m_args[2], &frame);
        EXPECT_EQ(doc.fileRecord.modified, answer != 0 ? 0 : 1);
        EXPECT_EQ(editors[1].got, answer != 0 ? std::vector<UINT>{33013} : std::vector<UINT>{});
    }
    window.live = false;
    frame.got.clear();
    doc.FileSaveToSeq();
    EXPECT_TRUE(frame.got.empty());
    doc.SetWnd(nullptr);
}

}  // namespace
