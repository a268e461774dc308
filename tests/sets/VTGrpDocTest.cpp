// The set document without its window: slot order, the component list and its child documents,
// replacing components, the modified state, closing and the answer to the collection files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "sets/TVTGrp.h"
#include "sets/VTGrpDoc.h"
#include "tests/platform/helpers/VtableSlot.h"
#include "tests/sets/helpers/FakeSetWindow.h"

namespace {

using setstest::FakeSetWindow;
using tvtest::SlotOf;

// Two different IDs, because the set finds and matches its components by ID.
constexpr WORD kBankId = 7002;
constexpr WORD kPatchId = 7001;
// Fewer than the 8 bits of one defined-bits byte, so that a test can clear bits which belong to no
// patch.
constexpr DWORD kPatches = 4;

// A component of the given type: a bank (with defined bits when asked) or a single patch.
DataFile* GrpDocComponent(WORD id, bool bank, WORD secondId = 0)
{
    // Builds header, body and a zeroed extra part, so m_notDefined starts at 0. There is no
    // defined-bits part; a test that needs one adds it. The caller owns the file until a set takes
    // it.
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    std::strcpy(synth.m_model, bank ? "Demo Bank" : "Demo Program");
    synth.m_instrumentId = id;
    synth.m_secondId = secondId;
    synth.m_keepsDefinedBits = bank ? 1 : 0;
    synth.m_patchCount = bank ? kPatches : 1;
    synth.m_patchStride = 8;
    // 32 bytes for a bank of 4 patches, 8 for a single patch.
    synth.m_dataLength = synth.m_patchCount * 8;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, synth.m_dataLength);
    DFXtra xtra{};
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    return file;
}

// Makes one new entry per file in the given order, and null for an empty list. A null file still
// gets an entry, which is how a test makes an entry without data. The set that receives the chain
// takes over entries and files.
VTDataList* Chain(const std::vector<DataFile*>& files)
{
    VTDataList* head = nullptr;
    VTDataList** tail = &head;
    for (DataFile* file : files) {
        *tail = new VTDataList;
        (*tail)->m_pDataFile = file;
        tail = &(*tail)->m_pNext;
    }
    return head;
}

// Gives each test a fresh, empty set without a window; tests that need a window attach one
// themselves.
class SetDoc : public ::testing::Test {
protected:
    VTGrpDoc doc{AllocVTBasics(nullptr)};
};

// The expected table position beside the one found, with the name for the trace.
struct SlotCase {
    std::ptrdiff_t slot;
    std::ptrdiff_t actual;
    const char* name;
};

// The cast to the full signature picks one overload, without which InitBasics, which has slots 40
// and 41, would be ambiguous.
#define SLOT(slot, result, name, ...) \
    { slot, SlotOf(static_cast<result (VTGrpDoc::*)(__VA_ARGS__)>(&VTGrpDoc::name)), #name }

// Code that calls through the table depends on these positions. A virtual method added, removed or
// moved among them shifts the later ones, and the trace names the first that is off.
TEST(VTGrpDocSlots, FollowTheDocumentSlots)
{
    const SlotCase cases[] = {
        SLOT(7, LRESULT, SendMessage, int, WPARAM, LPARAM),
        SLOT(15, int, GetDirty),
        SLOT(28, CWnd*, GetDocWnd),
        SLOT(29, void, spacer1),
        SLOT(30, void, spacer2),
        SLOT(31, void, spacer3),
        SLOT(32, void, spacer4),
        SLOT(33, void, spacer5),
        SLOT(34, void, spacer6),
        SLOT(35, void, spacer7),
        SLOT(36, void, spacer8),
        SLOT(37, void, spacer9),
        SLOT(38, bool, Add, VTDataList*),
        SLOT(39, VTDataList*, GrpBuildDataList),
        SLOT(40, void, InitBasics),
        SLOT(41, void, InitBasics, VTDataList*),
        SLOT(42, char*, GetSetName, char*),
        SLOT(43, bool, GrpSend),
        SLOT(44, bool, AddDataFiles, CPtrArray*, bool),
        SLOT(45, bool, GetIsSynchronized),
        SLOT(46, bool, CreateChildDocs),
        SLOT(47, bool, CopyFrom, VTGrpDoc*, bool),
        SLOT(48, void, ClearList),
        SLOT(49, bool, AddOnly, VTDataList*),
        SLOT(50, bool, SetDataList, VTDataList*),
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.slot);
    }
}

#undef SLOT

TEST_F(SetDoc, AddOnlyKeepsGoingPastAnEntryWithoutData)
{
    // The middle entry has no data file: it gets no child, the others do, and nothing is shown.
    VTDataList* chain = Chain({GrpDocComponent(kBankId, true), nullptr, GrpDocComponent(kPatchId, false)});
    // False reports that an entry failed, but nothing is undone: all three entries stay in the
    // list. The later call with a good chain returns true again, so the failure doesn't stick.
    EXPECT_FALSE(doc.AddOnly(chain));
    ASSERT_EQ(doc.dataLists.size(), 3u);
    EXPECT_NE(doc.dataLists[0]->m_pChildDoc, nullptr);
    EXPECT_EQ(doc.dataLists[1]->m_pChildDoc, nullptr);
    EXPECT_NE(doc.dataLists[2]->m_pChildDoc, nullptr);
    EXPECT_TRUE(doc.AddOnly(Chain({GrpDocComponent(kPatchId, false)})));
    EXPECT_EQ(doc.dataLists.size(), 4u);
}

// The state before anything is added: list and file lookups give null or 0, and the set can be
// closed at once because there is neither a child nor a window to ask.
TEST_F(SetDoc, StartsEmptyAsASet)
{
    EXPECT_EQ(doc.GetDocType(), kDocTypeSet);
    EXPECT_STREQ(doc.GetBasics()->m_ownerLabel, "VTGrpDoc");
    EXPECT_EQ(doc.autoLayout, 1);
    EXPECT_EQ(doc.GrpBuildDataList(), nullptr);
    EXPECT_EQ(doc.GetDataList(), nullptr);
    EXPECT_EQ(doc.GetDataFile(), nullptr);
    EXPECT_EQ(doc.GetDataFileCount(), 0);
    EXPECT_FALSE(doc.IsOneOrMoreDefined());
    EXPECT_EQ(doc.GetDirty(), 0);
    EXPECT_EQ(doc.CanClose(), 1);
}

// Checks the list, the kind of child each component gets and the ways to look one up. The second
// IDs differ from the first so that a hit through either can be told apart.
TEST_F(SetDoc, ListsComponentsInOrderWithABankDocumentForEachBank)
{
    DataFile* bank = GrpDocComponent(kBankId, true, 7100);
    DataFile* patch = GrpDocComponent(kPatchId, false, 7200);
    ASSERT_TRUE(doc.Add(Chain({bank, patch})));

    VTDataList* first = doc.GrpBuildDataList();
    ASSERT_NE(first, nullptr);
    // Has to be certain before the next line follows the pointer twice.
    ASSERT_NE(first->m_pNext, nullptr);
    EXPECT_EQ(first->m_pNext->m_pNext, nullptr);
    EXPECT_EQ(first->m_pDataFile, bank);
    ASSERT_NE(first->m_pChildDoc, nullptr);
    EXPECT_EQ(first->m_pChildDoc->GetDocType(), kDocTypeBank);
    EXPECT_EQ(first->m_pChildDoc->GetDataFile(), bank);
    // The set is both parent and owner of the child.
    EXPECT_EQ(first->m_pChildDoc->GetParentDoc(), &doc);
    EXPECT_EQ(first->m_pChildDoc->GetOwerDoc(), &doc);
    // A single patch gets an editor document; it frees the data file when the set goes.
    VTDoc* editor = first->m_pNext->m_pChildDoc;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetDocType(), kDocTypeEditor);
    EXPECT_EQ(editor->GetDataFile(), patch);
    EXPECT_EQ(editor->GetParentDoc(), &doc);

    struct Lookup {
        WORD id;
        DataFile* expected;
    };
    // Either ID leads to the same component, so 7002 and 7100 both find the bank; an ID that
    // nobody has gives null.
    for (const Lookup& c : {Lookup{kBankId, bank}, Lookup{7100, bank}, Lookup{kPatchId, patch},
                            Lookup{7200, patch}, Lookup{1234, nullptr}}) {
        SCOPED_TRACE(c.id);
        VTDataList* found = doc.GetDataListForID(c.id);
        EXPECT_EQ(found != nullptr ? found->m_pDataFile : nullptr, c.expected);
    }
    // With two components, 2 is the first index past the end; negative and far too large ones must
    // give null as well.
    for (int index : {-1, 2, 1000})
        EXPECT_EQ(doc.GetDataFile(index), nullptr) << index;
    EXPECT_EQ(doc.GetDataFile(1), patch);
    EXPECT_EQ(doc.GetIndexForDL(first->m_pNext), 1);
    EXPECT_EQ(doc.GetIndexForDL(nullptr), -1);
}

// FreeDataFile on the set first asks whether a component holds the file. For one that is held the
// call does nothing, so callers may pass a file without knowing whether the set has taken it.
TEST_F(SetDoc, FreesOnlyDataFilesNoComponentHolds)
{
    DataFile* patch = GrpDocComponent(kPatchId, false);
    ASSERT_TRUE(doc.Add(Chain({patch})));
    EXPECT_TRUE(doc.VerifyDataFile(patch));
    EXPECT_FALSE(doc.VerifyDataFile(nullptr));
    doc.FreeDataFile(patch);  // still the component's: AddressSanitizer sees a later use
    EXPECT_EQ(GetSynth(doc.GetDataFile())->m_instrumentId, kPatchId);
    doc.FreeDataFile(GrpDocComponent(kBankId, true));  // nobody's: freed (a leak otherwise)
}

TEST_F(SetDoc, NewStateKeepsTheChildDocumentsOfMatchingComponents)
{
    ASSERT_TRUE(doc.Add(Chain({GrpDocComponent(kBankId, true), GrpDocComponent(kPatchId, false)})));
    // Kept as a plain pointer to show later that the same child object survived, not merely one of
    // the same kind.
    VTDoc* bankChild = doc.GetDataList()->m_pChildDoc;

    DataFile* newBank = GrpDocComponent(kBankId, true);
    DataFile* newPatch = GrpDocComponent(kPatchId, false);
    // The new chain has the patch first, yet the set keeps its old order, bank before patch: new
    // files are matched by ID and not by position.
    ASSERT_TRUE(doc.SetDataList(Chain({newPatch, newBank})));

    // The old files were freed once each; AddressSanitizer reports a double free or a leak.
    ASSERT_EQ(doc.GetDataFileCount(), 2);
    EXPECT_EQ(doc.GetDataFile(0), newBank);
    EXPECT_EQ(doc.GetDataFile(1), newPatch);
    EXPECT_EQ(doc.GetDataList()->m_pChildDoc, bankChild);
    // The surviving child must now point at the new file, as the old one is freed.
    EXPECT_EQ(bankChild->GetDataFile(), newBank);
}

TEST_F(SetDoc, NewStateWithoutMatchesReplacesEveryComponent)
{
    ASSERT_TRUE(doc.Add(Chain({GrpDocComponent(kBankId, true), GrpDocComponent(kPatchId, false)})));
    // ID 9002 matches neither component, so both old entries go and the new bank gets a child
    // document of its own.
    DataFile* other = GrpDocComponent(9002, true);
    ASSERT_TRUE(doc.SetDataList(Chain({other})));
    // The dropped bank's child document went with its entry (LeakSanitizer checks).
    ASSERT_EQ(doc.GetDataFileCount(), 1);
    EXPECT_EQ(doc.GetDataFile(), other);
    ASSERT_NE(doc.GetDataList()->m_pChildDoc, nullptr);
    EXPECT_EQ(doc.GetDataList()->m_pChildDoc->GetDataFile(), other);
    EXPECT_EQ(doc.GrpBuildDataList()->m_pNext, nullptr);
}

TEST_F(SetDoc, IsDefinedWhenSomeComponentHoldsData)
{
    // Describes one component and whether the set should count as defined because of it.
    struct Case {
        const char* name;
        bool patchBits;
        std::vector<BYTE> bdef;  // empty: no defined-bits part
        BYTE notDefined;
        bool expected;
    };
    // A set bit means "not defined", and patch 0 has the lowest bit. 0xF7 clears bit 3, the last
    // of the 4 patches, so that one is defined. 0x0F sets all four and clears only bits 4 to 7,
    // which must not count. With patch bits in use but no such part, nothing counts as defined.
    const Case cases[] = {
        {"all bits set", true, {0xFF}, 0, false},
        {"one bit clear", true, {0xF7}, 0, true},
        {"bit past the patch count", true, {0x0F}, 0, false},
        {"no bits part", true, {}, 0, false},
        {"patch marked not defined", false, {}, 1, false},
        {"patch defined", false, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTGrpDoc set(AllocVTBasics(nullptr));
        // Made as a single patch and then altered in the header, so that patch count and use of
        // bits can be chosen freely. This has to happen before Add, when the set first sees the
        // file.
        DataFile* file = GrpDocComponent(kBankId, false);
        file->m_pShdr->m_patchCount = kPatches;
        file->m_pShdr->m_usesPatchBits = c.patchBits ? 1 : 0;
        if (!c.bdef.empty())
            AllocChunk(&file->m_pBdef, &file->m_bdefLen, c.bdef.size(), c.bdef.data());
        file->m_pXtra->m_notDefined = c.notDefined;
        ASSERT_TRUE(set.Add(Chain({file})));
        EXPECT_EQ(set.IsOneOrMoreDefined(), c.expected);
    }
}

// The mark is written straight into the child's record, so the set isn't told; GetDirty has to ask
// its children. ClearDirty must reach them too, or the next GetDirty would find the mark again.
TEST_F(SetDoc, DirtyChildMarksTheSetModifiedUntilCleared)
{
    ASSERT_TRUE(doc.Add(Chain({GrpDocComponent(kPatchId, false), GrpDocComponent(kBankId, true)})));
    // The bank is the second component here, so asking only the first child would not be enough.
    auto* bank = dynamic_cast<VTBankDoc*>(doc.GetDataList()->m_pNext->m_pChildDoc);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(doc.GetDirty(), 0);
    bank->fileRecord.modified = 1;
    EXPECT_EQ(doc.GetDirty(), 1);
    // Read after GetDirty, which carries the child's mark into the set's own record.
    EXPECT_EQ(doc.fileInfo->modified, 1);
    doc.ClearDirty();
    EXPECT_EQ(bank->GetDirty(), 0);
    EXPECT_EQ(doc.GetDirty(), 0);
}

TEST_F(SetDoc, CloseIsRefusedByABusyChild)
{
    ASSERT_TRUE(doc.Add(Chain({GrpDocComponent(kBankId, true)})));
    auto* bank = dynamic_cast<VTBankDoc*>(doc.GetDataList()->m_pChildDoc);
    ASSERT_NE(bank, nullptr);
    bank->receiving = 1;
    EXPECT_EQ(doc.CanClose(), 0);
    // A verified close skips the question: the bank is still receiving, and the set may close all
    // the same.
    doc.SetCloseVerified(true);
    EXPECT_EQ(doc.CanClose(), 1);
}

TEST_F(SetDoc, CloseWaitsForTheWindowWorkersWhileTheLoopRuns)
{
    struct Case {
        const char* name;
        bool live;
        int pendingReads;
        int searchReads;
        int expected;
    };
    // The negative count stands for work that doesn't end, so CanClose must give up at some point
    // and refuse rather than wait forever. In the last row both counts are negative, yet closing
    // is allowed, because a window that isn't live is not waited for.
    const Case cases[] = {
        {"idle", true, 0, 0, 1},
        {"lines finish", true, 3, 0, 1},
        {"search finishes", true, 0, 5, 1},
        {"search never ends", true, 0, -1, 0},
        {"window not live", false, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSetWindow window;
        window.live = c.live;
        window.pendingReads = c.pendingReads;
        window.searchReads = c.searchReads;
        doc.SetWnd(&window);
        EXPECT_EQ(doc.CanClose(), c.expected);
        // The window lives only for one round of the loop, so the document must let go of it
        // before the round ends.
        doc.SetWnd(nullptr);
    }
}

// Mind the sense: true here means that something stands in the way of closing, the opposite of
// CanClose.
TEST_F(SetDoc, CloseIsRefusedDuringAReceive)
{
    EXPECT_FALSE(doc.CanCloseTest());
    doc.receiveMode = 1;
    EXPECT_TRUE(doc.CanCloseTest());
}

TEST_F(SetDoc, AnswersTheCollectionWithItsChainAndPassesUnknownMessagesToTheWindowOnce)
{
    FakeSetWindow window;
    doc.SetWnd(&window);
    ASSERT_TRUE(doc.Add(Chain({GrpDocComponent(kBankId, true), GrpDocComponent(kPatchId, false)})));
    // The answer is the address of the first entry passed as a number; the list still belongs to
    // the set.
    auto* list = reinterpret_cast<VTDataList*>(doc.SendMessage(WM_VT_GETDATALIST, 0, 0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_pNext->m_pDataFile, doc.GetDataFile(1));
    EXPECT_EQ(DocDataList(&doc), list);
    // A plain document has no component list, and the helper turns that into null.
    VTDoc other(nullptr, nullptr, nullptr);
    EXPECT_EQ(DocDataList(&other), nullptr);

    // An unknown number from 0x8000 up reaches the window once, unchanged; a window that hands
    // it back (as the set window does with what it does not know) gets 0, not a loop.
    window.handBack = &doc;
    // Set to a value other than 0, so that the 0 expected below can't be mistaken for the window's
    // own answer.
    window.answer = 7;
    for (int message : {0x8123, 33999, 40000}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(doc.SendMessage(message, 1, 2), 0);
    }
    EXPECT_EQ(window.messages, (std::vector<UINT>{0x8123, 33999, 40000}));
    window.handBack = nullptr;
    EXPECT_EQ(doc.SendMessage(0x8123, 1, 2), 7);  // the window's answer
    window.messages.clear();
    // 0x8000 carries a Message; one with an unknown code is answered with 0 and not passed on.
    // 0x7FFF lies just below the range that goes to the window.
    Message unknown{};
    unknown.m_code = 200;
    EXPECT_EQ(doc.SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&unknown)), 0);
    EXPECT_EQ(doc.SendMessage(0x7FFF, 1, 2), 0);
    EXPECT_TRUE(window.messages.empty());
    // A window that isn't live gets no messages, although the document still has its pointer.
    window.live = false;
    EXPECT_EQ(doc.SendMessage(0x8123, 1, 2), 0);
    EXPECT_TRUE(window.messages.empty());
    // The window is a local and ends before the fixture's document, which must not keep its
    // address.
    doc.SetWnd(nullptr);
}

}  // namespace

// The automation lock of the plug-in builds, for callers outside the document: another thread
// waits while one holds it; the program on its own makes none, and entering it waits for nothing.
TEST(VTGrpDocAutomationLock, HeldInAPluginHostOnly)
{
    // Environment is static and shared with the other tests, so it is put back at the end.
    const int saved = VTBasics::Environment;
    for (int environment : {0, 2, 6}) {
        SCOPED_TRACE(environment);
        // Must be set before the document is made, since the environment decides whether there is
        // a lock.
        VTBasics::Environment = environment;
        VTGrpDoc doc{AllocVTBasics(nullptr)};
        // Atomic because one thread writes it while the other reads it.
        std::atomic<bool> entered{false};
        doc.EnterAutomationCS();
        std::thread other([&] {
            doc.EnterAutomationCS();
            entered = true;
            doc.LeaveAutomationCS();
        });
        // Time for the other thread to get through if nothing holds it. In environment 0 it must
        // have entered by then; in 2 and 6 it must still be waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(entered.load(), environment == 0);
        // Has to come before the join: the other thread waits for this lock, and joining first
        // would never return.
        doc.LeaveAutomationCS();
        other.join();
        EXPECT_TRUE(entered.load());
    }
    VTBasics::Environment = saved;
}
