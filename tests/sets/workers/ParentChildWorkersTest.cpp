// The reference-list and line workers of a set window against its main thread, without a
// display: the answers the workers post are handed to the window as its message loop would.
// Also built with ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "sets/ParentChild.h"
#include "tests/sets/helpers/ParentChildSet.h"
#include "TempHome.h"

namespace {

using namespace pctest;

struct Workers {
    explicit Workers(const char* slowMs = nullptr)
    {
        if (slowMs != nullptr)
            setenv("TV_TEST_PC_SLOW_MS", slowMs, 1);
        set.basics->instruments = tvtest::MakeTempDir("pcworkers") + "/I";
        InstallLibrary(set.basics->instruments, "ParentChild.so");
        set.window->OpenParentChildDll();
        ReferAll(set.File(kMultiBank));
        set.window->ParentChild_InitializeDataList();
    }
    ~Workers() { unsetenv("TV_TEST_PC_SLOW_MS"); }

    // The references of the multis: 0 uses 3 and 1 of the child bank, 2 uses 3, 3 uses 0 of the
    // other child bank.
    static void ReferAll(DataFile* multis)
    {
        Refer(multis, 0, kChildBank, {3, 1});
        Refer(multis, 2, kChildBank, {3});
        Refer(multis, 3, kOtherChildBank, {0});
    }
    // Whether the bank's window was given the line of the patch.
    bool LineSent(WORD bank, int patch)
    {
        const auto& sent = set.Window(bank).messages;
        return std::find(sent.begin(), sent.end(), std::pair<UINT, WPARAM>{33143, patch}) != sent.end();
    }

    // Waits for every worker to end, then hands the window their answers.
    void Answer()
    {
        TVTGrp& window = *set.window;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            bool running = false;
            for (const auto& worker : window.referenceWorkers)
                running = running || !worker.record->finished;
            if (!running || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Workers an answer starts answer later.
        std::vector<ReferenceThreadRecord*> records;
        for (const auto& worker : window.referenceWorkers)
            records.push_back(worker.record);
        for (ReferenceThreadRecord* record : records) {
            const bool line = dynamic_cast<CreateParentChildLineThreadData*>(record) != nullptr;
            window.WindowProc(line ? 33138 : 33140, 0, reinterpret_cast<LPARAM>(record));
        }
    }
    std::vector<DWORD> Links(WORD bank, int patch)
    {
        return set.window->BankEntry(bank)->m_pLinks->List(patch);
    }

    PcSet set{{.id = kMultiBank, .multis = true},
              {.id = kChildBank, .unitType = "CH", .related = kMultiBank, .children = true},
              {.id = kOtherChildBank, .unitType = "CH", .related = kMultiBank, .children = true}};
};

TEST(ParentChildWorkers, EachChildPatchListsTheParentsThatUseIt)
{
    Workers w;
    w.set.window->WindowProc(33142, 0, 0);
    EXPECT_EQ(w.set.window->findChildrenCount, 1);
    EXPECT_EQ(w.set.window->BankEntry(kMultiBank)->m_searching, 1);
    w.Answer();
    EXPECT_EQ(w.set.window->findChildrenCount, 0);
    EXPECT_EQ(w.set.window->BankEntry(kMultiBank)->m_searching, 0);
    EXPECT_EQ(w.Links(kChildBank, 3), (std::vector<DWORD>{ParentChildReference(0, kMultiBank), ParentChildReference(2, kMultiBank)}));
    EXPECT_EQ(w.Links(kChildBank, 1), std::vector<DWORD>{ParentChildReference(0, kMultiBank)});
    EXPECT_EQ(w.Links(kOtherChildBank, 0), std::vector<DWORD>{ParentChildReference(3, kMultiBank)});
    EXPECT_TRUE(w.Links(kChildBank, 0).empty());
}

TEST(ParentChildWorkers, ARebuildAskedWhileASearchRunsWaitsForItsAnswer)
{
    Workers w("5");
    TVTGrp& window = *w.set.window;
    window.ParentChild_FindAllChildReferences();
    window.ParentChild_RemoveAllChildReferences();
    EXPECT_EQ(window.findChildrenAgain, 1);
    // A second search of the same bank waits for the first.
    window.WindowProc(33141, kMultiBank, 0);
    EXPECT_EQ(window.findChildrenCount, 1);
    w.Answer();  // the first answer starts the rebuild
    EXPECT_EQ(window.findChildrenAgain, 0);
    EXPECT_EQ(window.findChildrenCount, 1);
    w.Answer();
    EXPECT_EQ(w.Links(kChildBank, 3).size(), 2u);
}

TEST(ParentChildWorkers, DataReplacedWhileWorkersReadItIsFreedAfterTheirAnswers)
{
    // Replaced, the old data file waits for the workers; filled in (dropped onto the component),
    // the bytes are copied while no worker reads them and the incoming file goes at once.
    for (const bool fillIn : {false, true}) {
        SCOPED_TRACE(fillIn ? "filled in" : "replaced");
        Workers w("3");
        TVTGrp& window = *w.set.window;
        window.ParentChild_FindAllChildReferences();
        window.WindowProc(33137, kMultiBank, 2);
        EXPECT_EQ(window.pendingLineCount, 1);
        DataFile* fresh = MakeBank({.id = kMultiBank, .multis = true});
        Refer(fresh, 1, kChildBank, {2});
        window.GrpAddToListBoxPt2(window.BankEntry(kMultiBank), fresh, -1, fillIn);
        EXPECT_EQ(window.unusedFiles.size(), fillIn ? 0u : 1u);
        EXPECT_EQ(w.set.File(kMultiBank)->m_pBody[kPatchBytes], kChildBank);
        w.Answer();
        EXPECT_TRUE(window.unusedFiles.empty());
        EXPECT_EQ(window.pendingLineCount, 0);
        EXPECT_TRUE(w.LineSent(kMultiBank, 2));
    }
}

TEST(ParentChildWorkers, DataReadIntoTheSetStopsTheSearchesFirst)
{
    Workers w("10");
    TVTGrp& window = *w.set.window;
    window.ParentChild_FindAllChildReferences();
    window.ParentChildLineRequest(kChildBank, 1);
    auto* entry = new VTDataList;
    entry->m_pDataFile = MakeBank({.id = kMultiBank, .multis = true});
    w.set.doc->SetDataList(entry);
    // The multis are searched again; the line of the child bank that went is not asked again.
    ASSERT_EQ(window.referenceWorkers.size(), 1u);
    EXPECT_EQ(window.findChildrenCount, 1);
    EXPECT_EQ(window.pendingLineCount, 0);
    EXPECT_EQ(window.BankEntry(kMultiBank)->m_searching, 1);
    w.Answer();
    EXPECT_EQ(window.findChildrenCount, 0);
    EXPECT_EQ(window.BankEntry(kMultiBank)->m_searching, 0);
}

TEST(ParentChildWorkers, OneComponentRemovedMidSearchCancelsTheSearchesAndWhatStaysIsFoundAgain)
{
    Workers w("10");
    TVTGrp& window = *w.set.window;
    window.ParentChild_FindAllChildReferences();
    window.ParentChildLineRequest(kChildBank, 1);
    window.ParentChildLineRequest(kOtherChildBank, 0);
    // The state handed back keeps the multis and one child bank; the other child bank goes.
    auto* multis = new VTDataList;
    multis->m_pDataFile = MakeBank({.id = kMultiBank, .multis = true});
    Workers::ReferAll(multis->m_pDataFile);
    multis->m_pNext = new VTDataList;
    multis->m_pNext->m_pDataFile = MakeBank({.id = kChildBank, .unitType = "CH", .related = kMultiBank, .children = true});
    w.set.doc->SetDataList(multis);
    ASSERT_EQ(window.BankEntry(kOtherChildBank), nullptr);
    // The line of the bank that went is not asked again.
    EXPECT_EQ(window.pendingLineCount, 1);
    w.Answer();
    EXPECT_EQ(window.findChildrenCount, 0);
    EXPECT_EQ(window.pendingLineCount, 0);
    EXPECT_TRUE(window.referenceWorkers.empty());
    // The cancelled searches of what stays ran again, whole.
    EXPECT_EQ(w.Links(kChildBank, 3), (std::vector<DWORD>{ParentChildReference(0, kMultiBank), ParentChildReference(2, kMultiBank)}));
    EXPECT_EQ(w.Links(kChildBank, 1), std::vector<DWORD>{ParentChildReference(0, kMultiBank)});
    EXPECT_TRUE(w.LineSent(kChildBank, 1));
}

TEST(ParentChildWorkers, ComponentsAddedMidSearchLeaveTheWorkersAndTheirListsWhole)
{
    Workers w("2");
    TVTGrp& window = *w.set.window;
    window.ParentChild_FindAllChildReferences();
    window.ParentChildLineRequest(kChildBank, 1);
    // Enough components that the set's list grows its storage while the workers walk it.
    for (WORD id = 40; id < 72; ++id) {
        auto* entry = new VTDataList;
        entry->m_pDataFile = MakeBank({.id = id, .unitType = "XX"});
        w.set.doc->Add(entry);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    w.Answer();
    EXPECT_EQ(window.findChildrenCount, 0);
    EXPECT_EQ(w.Links(kChildBank, 3).size(), 2u);
    EXPECT_EQ(w.Links(kOtherChildBank, 0), std::vector<DWORD>{ParentChildReference(3, kMultiBank)});
}

TEST(ParentChildWorkers, ASetDestroyedMidSearchWaitsForItsWorkers)
{
    Workers w("20");
    w.set.window->ParentChild_FindAllChildReferences();
    w.set.window->ParentChildLineRequest(kChildBank, 1);
    const auto start = std::chrono::steady_clock::now();
    w.set.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
