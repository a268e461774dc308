// The set document's numbered messages: answers read from the components, the slots and values
// it keeps, what it asks of a live window, and the messages the shell sends.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/NeighbourServices.h"
#include "core/disk/VTDataList.h"
#include "sets/VTGrpDoc.h"
#include "tests/sets/helpers/FakeSetWindow.h"

namespace {

using setstest::FakeSetWindow;

// Header values of one test component. The patch size is the distance between patches in the body,
// and secondId is a further identifier, 0 where the component has none.
struct Spec {
    WORD id;
    bool bank;
    BYTE kind;             // header byte 279
    const char* typeText;  // header byte 342
    DWORD patchSize;
    DWORD dataLength;
    WORD secondId;
};

// Builds a component whose body is as long as its header claims. A bank gets 4 patches and the
// mark for keeping defined bits, a single gets 1 patch. The lengths leave room for all patches:
// the bank needs 4 * 32 = 128 of its 140 bytes.
DataFile* GrpDocMessagesComponent(const Spec& spec, const char* instrument = "Lead")
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    synth.m_instrumentId = spec.id;
    synth.m_secondId = spec.secondId;
    synth.m_keepsDefinedBits = spec.bank ? 1 : 0;
    synth.m_instrumentKind = spec.kind;
    std::strcpy(synth.m_dataType, spec.typeText);
    synth.m_patchStride = spec.patchSize;
    synth.m_dataLength = spec.dataLength;
    synth.m_patchCount = spec.bank ? 4 : 1;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, spec.dataLength);
    DFXtra xtra{};
    std::strcpy(xtra.m_instrumentName, instrument);
    AllocChunk(&file->m_pXtra, &file->m_xtraLen, sizeof xtra, &xtra);
    return file;
}

// Three components: a multi, a program and a bank, two of them of type text "Prog".
class SetMessages : public ::testing::Test {
protected:
    // The tail pointer refers to the link to fill next, so the chain keeps the order of the specs.
    // Tests rely on it: 11, 12 and 13 sit at indexes 0, 1 and 2.
    void SetUp() override
    {
        VTDataList* chain = nullptr;
        VTDataList** tail = &chain;
        for (const Spec& spec : {Spec{11, false, 3, "Prog", 64, 70, 111}, Spec{12, false, 1, "Prog", 32, 40, 0},
                                 Spec{13, true, 2, "Bank", 32, 140, 0}}) {
            *tail = new VTDataList;
            (*tail)->m_pDataFile = GrpDocMessagesComponent(spec);
            tail = &(*tail)->m_pNext;
        }
        ASSERT_TRUE(doc.Add(chain));
    }

    LRESULT Send(int message, WPARAM w = 0, LPARAM l = 0) { return doc.SendMessage(message, w, l); }

    VTGrpDoc doc{AllocVTBasics(nullptr)};
};

TEST_F(SetMessages, AnswerFromTheComponents)
{
    struct Case {
        int message;
        WPARAM w;
        LRESULT expected;
    };
    // The answer for a missing component depends on the message: sizes and lengths (33118, 33119)
    // give -1, while identifiers and pointers give 0. 33206 takes an index instead of an
    // identifier, so 2 finds 13 and 9 finds nothing.
    const Case cases[] = {
        {33118, 11, 64}, {33118, 99, -1}, {33119, 13, 140}, {33119, 99, -1},
        {33181, 11, 111}, {33181, 99, 0}, {33206, 2, 13}, {33206, 9, 0},
        {33213, 0, 12},  // kind 1 before kind 3 before any other
        {33124, 11, 0}, {33132, 99, 0}, {33165, 99, 0}, {33197, 99, 0},
        {0x8123, 11, 0}, {40000, 0, 0},  // unknown numbers end here with 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.w);
        EXPECT_EQ(Send(c.message, c.w), c.expected);
    }
    // Pointers travel as the numeric result. 33124 answers for the bank 13 but gave 0 for the
    // single 11 above, whereas 33165 answers for the single 12.
    EXPECT_EQ(Send(33124, 13), reinterpret_cast<LRESULT>(doc.GetDataFile(2)));
    EXPECT_EQ(Send(33165, 12), reinterpret_cast<LRESULT>(doc.GetDataFile(1)));
    EXPECT_EQ(Send(33132, 11), reinterpret_cast<LRESULT>(GetSynth(doc.GetDataFile(0))));
    EXPECT_EQ(Send(33197, 13), reinterpret_cast<LRESULT>(doc.GetDataListForID(13)->m_pChildDoc));
    EXPECT_EQ(Send(33195), reinterpret_cast<LRESULT>(doc.GetDataList()));
}

// Both 11 and 12 carry "Prog", and the later one wins. The whole text must match, so "Pro" finds
// nothing, and a null text is answered with 0.
TEST_F(SetMessages, TypeTextFindsTheLastMatchingSinglePatch)
{
    EXPECT_EQ(Send(33203, 0, reinterpret_cast<LPARAM>("Prog")), 12);
    EXPECT_EQ(Send(33203, 0, reinterpret_cast<LPARAM>("Bank")), 0);  // banks never match
    EXPECT_EQ(Send(33203, 0, reinterpret_cast<LPARAM>("Pro")), 0);
    EXPECT_EQ(Send(33203, 0, 0), 0);
}

TEST_F(SetMessages, KeepsValuesInBoundedSlots)
{
    struct Case {
        WPARAM slot;
        int value;
        LRESULT readBack;
    };
    // Slots run from 0 to 255. A write outside them is ignored and a read gives -1; WPARAM(-1)
    // becomes the largest unsigned value and has to be caught by the same upper limit. The -7
    // shows that negative values keep their sign on the way through.
    for (const Case& c : {Case{0, 5, 5}, Case{255, -7, -7}, Case{256, 9, -1}, Case{WPARAM(-1), 9, -1}}) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(Send(33115, c.slot, static_cast<LPARAM>(c.value)), 0);
        EXPECT_EQ(Send(33114, c.slot), c.readBack);
    }
    // This value is kept apart from the slots and has its own pair of messages, one to store and
    // one to read.
    Send(33104, 42);
    EXPECT_EQ(Send(33105), 42);
    // The first argument becomes the component to start with, the second its value.
    Send(33171, 12, 99);
    EXPECT_EQ(doc.startComponentId, 12);
    EXPECT_EQ(doc.startValue, 99);
    // 32972 marks the set as modified and 33207 takes the mark back.
    Send(32972);
    EXPECT_EQ(doc.GetDirty(), 1);
    Send(33207);
    EXPECT_EQ(doc.GetDirty(), 0);
    EXPECT_EQ(Send(32975), 1);
}

TEST_F(SetMessages, TheShellsMessages)
{
    // Lives only as long as this test body, while the set belongs to the fixture; the window must
    // therefore be unlinked before the end.
    FakeSetWindow window;
    doc.SetWnd(&window);

    // 33087 stores the place, cut to its 256 characters, and refreshes the title.
    const std::string longName(400, 'n');
    EXPECT_EQ(Send(33087, reinterpret_cast<WPARAM>("/sets"), reinterpret_cast<LPARAM>(longName.c_str())), 0);
    EXPECT_STREQ(doc.fileRecord.folder, "/sets");
    // Of the 400 letters 255 remain, because the last of the 256 places holds the terminator.
    EXPECT_EQ(std::strlen(doc.fileRecord.name), 255u);
    EXPECT_EQ(window.calls.back(), "title");

    // 33218 names the first component's studio instrument.
    char name[256] = "unchanged";
    // The second argument is the caller's buffer, which the set fills with the instrument name
    // from the component's extra part.
    Send(33218, 0, reinterpret_cast<LPARAM>(name));
    EXPECT_STREQ(name, "Lead");

    // 33102 the chain, also through the core's installed function.
    auto* chain = reinterpret_cast<VTDataList*>(Send(WM_VT_GETDATALIST));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->m_pNext->m_pNext->m_pDataFile, doc.GetDataFile(2));
    EXPECT_EQ(DocDataList(&doc), chain);

    // 33075 adds a chain and has the window show it; 32974 adds an array and clears the slots.
    window.calls.clear();
    auto* more = new VTDataList;
    more->m_pDataFile = GrpDocMessagesComponent(Spec{14, false, 1, "Perf", 8, 8, 0});
    // Stored before the chain goes in, so that reading 0 from slot 3 afterwards shows that adding
    // a chain resets the slots.
    Send(33115, 3, 77);
    EXPECT_EQ(Send(WM_VT_OPENSETFROMLIST, 0, reinterpret_cast<LPARAM>(more)), 0);
    EXPECT_EQ(doc.GetDataFileCount(), 4);
    EXPECT_EQ(Send(33114, 3), 0);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"components", "menu", "editors", "bar?"}));
    CPtrArray files;
    files.Add(GrpDocMessagesComponent(Spec{15, false, 1, "Perf", 8, 8, 0}));
    // Unlike the chain message, which answers 0, this one reports success with 1.
    EXPECT_EQ(Send(32974, 1, reinterpret_cast<LPARAM>(&files)), 1);
    EXPECT_EQ(doc.GetDataFileCount(), 5);

    // 32977 asks the window; without a live window the set may go.
    window.mayClose = 0;
    EXPECT_EQ(Send(32977), 0);
    window.live = false;
    EXPECT_EQ(Send(32977), 1);
    doc.SetWnd(nullptr);
}

}  // namespace

namespace {

// An editor or bank window of a component: what it is sent, with the code of a 0x8000 record.
class EditorWindow : public CWnd {
public:
    // Keeps the message numbers in order of arrival and returns a fixed answer, which lets a test
    // see whether the set passes an editor's answer on.
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM) override
    {
        got.push_back(message);
        (void)w;
        return answer;
    }
    LRESULT answer = 0;
    std::vector<UINT> got;
};

// For 0x8000 the second argument points to a record. Its code and first argument are copied out
// during the call, so the test needn't keep the sender's record.
class RecordWindow : public EditorWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == 0x8000) {
            const auto* record = reinterpret_cast<const Message*>(l);
            codes.push_back(record->m_code);
            argA = record->m_args[0];
        }
        // Passing every message on keeps the list of numbers and the answer working as in the base
        // class.
        return EditorWindow::WindowProc(message, w, l);
    }
    std::vector<int> codes;
    void* argA = nullptr;
};

// Components 11 and 13 get a window and 12 stays without one, so the cases can tell single, bank
// and windowless components apart.
TEST_F(SetMessages, ReachTheComponentsEditorWindows)
{
    RecordWindow multi;
    EditorWindow bank;
    doc.GetDataListForID(11)->m_pEditorWnd = &multi;
    doc.GetDataListForID(13)->m_pEditorWnd = &bank;

    struct Case {
        int message;
        WPARAM w;
        std::vector<UINT> multiGets;
        std::vector<UINT> bankGets;
    };
    // Some numbers arrive unchanged, others are translated: 33083 reaches the multi as 33077,
    // 33084 as 33078 and 33089 as 33086. For 33021 the first argument chooses the receivers: 1
    // means banks alone, 0 includes the single as well.
    const Case cases[] = {
        {33007, 0, {33007}, {33007}},
        {33021, 1, {}, {33021}},
        {33021, 0, {33021}, {33021}},
        {33083, 0, {33077}, {}},
        {33084, 0, {33078}, {}},
        {33089, 11, {33086}, {}},
        {33089, 12, {}, {}},  // no editor window: nothing
        {33219, 11, {0x8000}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.w);
        multi.got.clear();
        bank.got.clear();
        EXPECT_EQ(Send(c.message, c.w), 0);
        EXPECT_EQ(multi.got, c.multiGets);
        EXPECT_EQ(bank.got, c.bankGets);
    }
    // The codes are not cleared between cases, so this also shows that just one record was sent in
    // the whole table, the one for 33219.
    EXPECT_EQ(multi.codes, std::vector<int>{121});

    EXPECT_EQ(Send(33079, 11), reinterpret_cast<LRESULT>(&multi));
    EXPECT_EQ(Send(33162, 12), 0);
    EXPECT_EQ(Send(33125, 13), 4);  // a bank with an editor window: its patch count
    EXPECT_EQ(Send(33125, 11), 0);
    multi.answer = 6;
    // Here the component's identifier is in the second argument. The editor's own answer comes
    // back, and -1 means that no component was found.
    EXPECT_EQ(Send(33113, 1, 11), 6);
    EXPECT_EQ(Send(33113, 1, 99), -1);

    // 33108 hands a data file to the component of its type as record 35.
    DataFile* given = GrpDocMessagesComponent(Spec{11, false, 3, "Prog", 64, 70, 0});
    EXPECT_EQ(Send(33108, 0, reinterpret_cast<LPARAM>(given)), 0);
    EXPECT_EQ(multi.codes.back(), 35);
    EXPECT_EQ(multi.argA, given);
    FreeDataFile(given);  // the window in the program takes it; this one does not
    // Both windows are local to this test and end before the set does, so the entries must not
    // keep pointing to them.
    doc.GetDataListForID(11)->m_pEditorWnd = nullptr;
    doc.GetDataListForID(13)->m_pEditorWnd = nullptr;
}

// A missing component answers -1, which keeps it distinct from 0 for one that exists but is not
// synchronised.
TEST_F(SetMessages, SynchronisedMarkOfAComponent)
{
    EXPECT_EQ(Send(33145, 99), -1);
    EXPECT_EQ(Send(33145, 11), 0);
    doc.GetDataListForID(11)->m_synchronized = 1;
    EXPECT_EQ(Send(33145, 11), 1);
    // The mark of 12 is never set, yet it answers 1: a component left out of synchronisation has
    // nothing outstanding.
    GetSynth(doc.GetDataFile(1))->m_romData = 1;  // takes no part in synchronisation
    EXPECT_EQ(Send(33145, 12), 1);
}

}  // namespace

namespace {

// Fills the single with recognisable bytes and gives every component 8 logical bytes per patch. As
// patches are 64 or 32 bytes apart, an index of 8 still lies inside the body but outside the
// patch, which is the limit these tests look for.
class ByteCopies : public SetMessages {
protected:
    void SetUp() override
    {
        // The base set-up builds the three components that the lines below change.
        SetMessages::SetUp();
        for (int i = 0; i < 3; ++i)
            GetSynth(doc.GetDataFile(i))->m_paramCount = 8;  // logical bytes per patch
        // Each byte tells its own offset: offset 3 holds 0x13. The 70 bytes end at 0x55, so no
        // value occurs twice.
        DataFile* single = doc.GetDataFile(0);
        for (DWORD i = 0; i < single->m_bodyLen; ++i)
            single->m_pBody[i] = static_cast<BYTE>(0x10 + i);
    }
    // Returns a copy of the whole bank body, so a state taken earlier is not affected by later
    // writes. The cast is needed because GetDataFile is not a const method.
    std::vector<BYTE> Bank() const
    {
        DataFile* bank = const_cast<VTGrpDoc&>(doc).GetDataFile(2);
        return {bank->m_pBody, bank->m_pBody + bank->m_bodyLen};
    }
};

TEST_F(ByteCopies, CopyOnlyWhenEveryIndexLiesInsideBothPatches)
{
    struct Case {
        const char* name;
        GrpByteCopy copy;
        bool copies;
    };
    // A copy lists source component, start and patch, then destination component, start and patch,
    // then the count. "inside" moves 0x11 to 0x14 into patch 3 of the bank, at offsets 3 * 32 + 2
    // = 98 to 101. A start of 5 with 4 bytes would end at 9, past the limit of 8. The huge start
    // would overflow a 32-bit sum of start and count.
    const Case cases[] = {
        {"inside", {11, 1, 0, 13, 2, 3, 4}, true},
        {"count 0", {11, 1, 0, 13, 2, 3, 0}, false},
        {"negative count", {11, 1, 0, 13, 2, 3, -2}, false},
        {"negative source start", {11, -1, 0, 13, 2, 3, 4}, false},
        {"negative destination start", {11, 1, 0, 13, -2, 3, 4}, false},
        {"source past the patch", {11, 5, 0, 13, 0, 3, 4}, false},
        {"destination past the patch", {11, 0, 0, 13, 6, 3, 4}, false},
        {"destination patch = patch count", {11, 0, 0, 13, 0, 4, 4}, false},
        {"negative destination patch", {11, 0, 0, 13, 0, -1, 4}, false},
        {"second patch of a single", {11, 0, 1, 13, 0, 0, 4}, false},
        {"missing component", {99, 0, 0, 13, 0, 0, 4}, false},
        {"huge start", {11, 0x7FFFFFFF, 0, 13, 0, 0, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> before = Bank();
        // The answer is 0 whether or not anything was copied, so only the bytes can tell.
        EXPECT_EQ(Send(33088, 1, reinterpret_cast<LPARAM>(&c.copy)), 0);
        std::vector<BYTE> expected = before;
        if (c.copies)
            for (int i = 0; i < c.copy.count; ++i)
                expected[3 * 32 + c.copy.destStart + i] = static_cast<BYTE>(0x10 + c.copy.sourceStart + i);
        // Comparing the whole body also reveals writes to a wrong place, not just missing ones.
        EXPECT_EQ(Bank(), expected);
    }
}

// The second argument holds the patch in its high 16 bits and the byte index in the low ones: (2
// << 16) | 5 reads offset 2 * 32 + 5 = 69. Patch 4 of 4, index 8 of 8 and a missing component all
// give 0.
TEST_F(ByteCopies, ReadsOneByteInsideThePatch)
{
    DataFile* bank = doc.GetDataFile(2);
    bank->m_pBody[2 * 32 + 5] = 0x42;
    struct Case {
        WPARAM id;
        LPARAM at;
        LRESULT expected;
    };
    for (const Case& c : {Case{13, (2 << 16) | 5, 0x42}, Case{13, (4 << 16) | 5, 0}, Case{13, (2 << 16) | 8, 0},
                          Case{11, 3, 0x13}, Case{11, 8, 0}, Case{99, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.at);
        EXPECT_EQ(Send(33202, c.id, c.at), c.expected);
    }
}

// A reader holds the lookup while it reads many bytes and changes nothing; once it releases it,
// or any other message arrives, a change to the list shows in the next byte read.
TEST_F(ByteCopies, AHeldLookupEndsBeforeTheListChanges)
{
    // The three files differ at index 3, with 0x13 in the first, 0x53 in the second and 0x73 in
    // the replacement, so each byte read names the file it came from.
    DataFile* second = doc.GetDataFile(1);
    for (DWORD i = 0; i < second->m_bodyLen; ++i)
        second->m_pBody[i] = static_cast<BYTE>(0x50 + i);
    // Has the same identifier and needs the same 8 logical bytes; otherwise index 3 would be
    // refused instead of read.
    DataFile* replacement = GrpDocMessagesComponent({11, false, 3, "Prog", 64, 70, 0});
    GetSynth(replacement)->m_paramCount = 8;
    for (DWORD i = 0; i < replacement->m_bodyLen; ++i)
        replacement->m_pBody[i] = static_cast<BYTE>(0x70 + i);
    // These pointers are taken before any change, because the changes reorder or shorten the list
    // and an index would then mean another component.
    Synth* firstSynth = GetSynth(doc.GetDataFile(0));
    Synth* secondSynth = GetSynth(second);
    VTDataList* first = doc.dataLists[0];
    DataFile* firstFile = first->m_pDataFile;
    // One change to the list, the way back, and the byte that identifier 11 must give in between.
    // Undo has to restore everything, since each round starts from the same state.
    struct Change {
        const char* name;
        std::function<void()> apply, undo;
        LRESULT after;
    };
    // A lookup takes the first entry in list order that answers to the identifier. That is why
    // moving the second component to the front, with 11 as its second identifier, hides the first
    // one and gives 0x53. Erasing removes the entry from the list without ending it, so undo can
    // insert the same pointer again.
    const Change changes[] = {
        {"identifiers swapped in place", [&] { firstSynth->m_instrumentId = 21, secondSynth->m_instrumentId = 11; },
         [&] { firstSynth->m_instrumentId = 11, secondSynth->m_instrumentId = 12; }, 0x53},
        {"the second moved first, answering by its second identifier",
         [&] { secondSynth->m_secondId = 11, std::swap(doc.dataLists[0], doc.dataLists[1]); },
         [&] { secondSynth->m_secondId = 0, std::swap(doc.dataLists[0], doc.dataLists[1]); }, 0x53},
        {"the first's data file replaced", [&] { first->m_pDataFile = replacement; },
         [&] { first->m_pDataFile = firstFile; }, 0x73},
        {"the first removed", [&] { doc.dataLists.erase(doc.dataLists.begin()); },
         [&] { doc.dataLists.insert(doc.dataLists.begin(), first); }, 0},
    };
    struct Ending {
        const char* name;
        bool held;
        int message;
    };
    // Every ending is combined with every change. "never held" is the comparison: without a hold
    // the same changes must show in the same way.
    for (const Ending& ending : {Ending{"released", true, kHoldLookup}, Ending{"another message", true, 32975},
                                 Ending{"never held", false, 0}})
        for (const Change& change : changes) {
            SCOPED_TRACE(testing::Message() << ending.name << ", " << change.name);
            if (ending.held)
                EXPECT_EQ(Send(kHoldLookup, 1), 0);
            // Reading 11, 12 and 11 again makes a held lookup switch between components, so it
            // must not answer for the one read before.
            EXPECT_EQ(Send(33202, 11, 3), 0x13);
            EXPECT_EQ(Send(33202, 12, 3), 0x53);
            EXPECT_EQ(Send(33202, 11, 3), 0x13);
            // Comes before the change on purpose: a hold promises that the list stays as it is, so
            // it has to end first. Argument 0 releases kHoldLookup, and for 32975 its mere arrival
            // is enough.
            if (ending.held)
                Send(ending.message, 0);
            change.apply();
            EXPECT_EQ(Send(33202, 11, 3), change.after);
            change.undo();
            EXPECT_EQ(Send(33202, 11, 3), 0x13);
        }
    // Every undo has put the original file back, so the set does not hold the replacement and the
    // test frees it.
    FreeDataFile(replacement);
}

}  // namespace
