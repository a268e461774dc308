// The collection document's messages: the edge cases of the dispatcher as one table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Wnd.h"
#include "tests/collection/helpers/CollectionParts.h"

namespace {

using colltest::MakePatch;
using colltest::Patch;
using colltest::RecordingView;
using colltest::TestBasics;

// Sends messages to a collection document and checks both the answer and the state left behind.
// Record packs a code and three arguments into a Message and sends its address with 0x8000; cases
// with numbers such as 33027 call SendMessage directly, with FloatBits supplying a float argument.
// Each row of the table runs on a new Fixture, so no case sees what another changed, but the steps
// inside a case build on each other. RecordingView takes the place of the window and holds the
// selection, commands and split position that the cases read back.
LPARAM FloatBits(float value)
{
    // Copies the bits instead of converting the value: 1.0f becomes 0x3F800000, while a plain cast
    // would turn 0.5f into 0.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<LPARAM>(bits);
}

// The codes use their arguments differently, so a and c take a number or an address cast to an
// integer. The record is a local and is valid only until SendMessage returns.
LRESULT Record(VTDBaseDoc& doc, BYTE code, int64_t a, void* b, int64_t c)
{
    Message r{};
    r.m_code = code;
    r.m_args[0] = reinterpret_cast<void*>(a);
    r.m_args[1] = b;
    r.m_args[2] = reinterpret_cast<void*>(c);
    return doc.SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&r));
}

// Three patches of instruments 7, 7 and 9 ("A", "B", "C"), the first with one patch, the
// second with four.
struct Fixture {
    Fixture()
    {
        // Environment 1 is the plug-in host setting, under which ChildDoc returns null for the
        // entries.
        basics->environment = 1;
        doc.SetView(&view);
        VTDataList* chain = nullptr;
        // Points at the link to fill next, first chain itself and then the m_pNext of the entry
        // just added, so A, B and C become entries 0, 1 and 2.
        VTDataList** tail = &chain;
        const Patch parts[] = {{.name = "A", .id = 7}, {.name = "B", .id = 7, .bank = true},
                               {.name = "C", .id = 9}};
        for (const Patch& p : parts) {
            *tail = colltest::EntryOf(MakePatch(p));
            tail = &(*tail)->m_pNext;
        }
        doc.Add(chain);
        // One flag for each of the three entries, as the selection cases compare against
        // three-element vectors.
        view.selected.assign(3, false);
    }
    // Has to stay declared before doc, because members are initialised in order of declaration and
    // doc is built from it.
    TestBasics* basics = new TestBasics;
    VTDBaseDoc doc{basics};
    RecordingView view;
};

TEST(DBaseMessages, EdgeCases)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> run;
    };
    const Case cases[] = {
        {"code 31: the later entry names; an index beyond the first's count ends the walk",
         [](Fixture& f) {
             char name[64] = "untouched";
             // A and B share id 7. Index 2 lies beyond A's single patch, so the walk ends there
             // and never reaches B, although B has four.
             EXPECT_EQ(Record(f.doc, 31, 7, name, 2), 0);
             EXPECT_STREQ(name, "untouched");
             // Index 0 fits both entries, so the walk goes on past A and the name from B is the
             // one left in the buffer.
             EXPECT_EQ(Record(f.doc, 31, 7, name, 0), 1);
             EXPECT_STREQ(name, "B");
         }},
        {"code 50: the first entry of the id; 0 for id 0 or none",
         [](Fixture& f) {
             EXPECT_EQ(Record(f.doc, 50, 7, nullptr, 0), reinterpret_cast<LRESULT>(f.doc.GetDataFile(0)));
             EXPECT_EQ(Record(f.doc, 50, 0, nullptr, 0), 0);
             EXPECT_EQ(Record(f.doc, 50, 8, nullptr, 0), 0);
         }},
        {"code 136: only the first matching entry changes; index 5 is not found",
         [](Fixture& f) {
             // 0x13 is stored as 3, its low four bits. B has the same id but must keep channel 0.
             EXPECT_EQ(Record(f.doc, 136, 7, reinterpret_cast<void*>(2), 0x13), 1);
             EXPECT_EQ(GetSynth(f.doc.GetDataFile(0))->m_auditionChannel, 3);
             EXPECT_EQ(GetSynth(f.doc.GetDataFile(1))->m_auditionChannel, 0);
             int value = -1;
             // Code 79 reads back what code 136 set for the same id and index, and writes it
             // through the pointer in the third argument.
             EXPECT_EQ(Record(f.doc, 79, 7, reinterpret_cast<void*>(2), reinterpret_cast<intptr_t>(&value)), 1);
             EXPECT_EQ(value, 3);
             EXPECT_EQ(Record(f.doc, 79, 7, reinterpret_cast<void*>(5), reinterpret_cast<intptr_t>(&value)), 0);
         }},
        {"code 48: a linked entry of another length keeps its data and changed flag",
         [](Fixture& f) {
             DataFile* given = MakePatch({.name = "A", .dataLength = 16, .fill = 0x22});
             for (int i : {0, 2}) {
                 DataFile* file = f.doc.GetDataFile(i);
                 file->m_linkFlag = 1;
                 std::strcpy(file->m_linkDir, "/d");
                 std::strcpy(file->m_linkFile, "f.syx");
                 f.doc.Entries()[static_cast<size_t>(i)]->m_linkChanged = 1;
             }
             DataFile* other = f.doc.GetDataFile(2);
             // Entries 0 and 2 carry the same link, so the 20-byte body is what sets entry 2 apart
             // from the 16 bytes given.
             AllocChunk(&other->m_pBody, &other->m_bodyLen, 20);
             // The answer is 1 even though one of the two linked entries was passed over.
             EXPECT_EQ(Record(f.doc, 48, reinterpret_cast<intptr_t>(given), const_cast<char*>("/d"),
                              reinterpret_cast<intptr_t>("f.syx")), 1);
             EXPECT_EQ(f.doc.GetDataFile(0)->m_pBody[0], 0x22);
             EXPECT_EQ(f.doc.Entries()[0]->m_linkChanged, 0);
             EXPECT_EQ(other->m_pBody[0], 0);
             EXPECT_EQ(f.doc.Entries()[2]->m_linkChanged, 1);
             FreeDataFile(given);
         }},
        {"33073: key 0 empties; an existing key answers 1; removing a missing key changes nothing",
         [](Fixture& f) {
             EXPECT_EQ(f.doc.SendMessage(33073, 5, 50), 0);
             // The map keeps key and value side by side in one vector, so the second message for
             // key 5 replaces 50 with 51 in place and adds no pair.
             EXPECT_EQ(f.doc.SendMessage(33073, 5, 51), 1);
             // A value of 0 asks for removal; key 6 is not there, so the pair for 5 stays.
             EXPECT_EQ(f.doc.SendMessage(33073, 6, 0), 0);
             EXPECT_EQ(f.doc.m_idMap, (std::vector<DWORD>{5, 51}));
             f.doc.SendMessage(33073, 0, 0);
             EXPECT_TRUE(f.doc.m_idMap.empty());
         }},
        {"33027 index 1: value 0.0015 selects row 1 alone, 0 selects row 0",
         [](Fixture& f) {
             // Starts with rows 0 and 2 selected, so the check shows that the old rows are cleared
             // as well as row 1 set.
             f.view.selected = {true, false, true};
             f.doc.SendMessage(33027, 1, FloatBits(0.0015f));
             EXPECT_EQ(f.view.selected, (std::vector<bool>{false, true, false}));
             f.doc.SendMessage(33027, 1, FloatBits(0.0f));
             EXPECT_EQ(f.view.selected, (std::vector<bool>{true, false, false}));
             // One notice for each of the two messages, however many rows changed.
             EXPECT_EQ(f.view.selChanged, 2);
         }},
        {"33027 index 2: toggles the pane only when it has another state",
         [](Fixture& f) {
             f.doc.SendMessage(33027, 2, FloatBits(0.5f));
             EXPECT_TRUE(f.view.sent.empty());
             f.doc.SendMessage(33027, 2, FloatBits(1.0f));
             EXPECT_EQ(f.view.sent, std::vector<UINT>{WM_COMMAND});
             // The case sets the pane's state by hand. The next 1.0 then finds it shown already
             // and sends nothing, while 0.0 asks for the other state and sends the second command.
             f.view.paneShown = true;
             f.doc.SendMessage(33027, 2, FloatBits(1.0f));
             f.doc.SendMessage(33027, 2, FloatBits(0.0f));
             EXPECT_EQ(f.view.sent.size(), 2u);
         }},
        {"33027 index 3: nothing below 250 wide; 450 wide at 0.5 splits at 300",
         [](Fixture& f) {
             f.view.paneShown = true;
             // One below the limit of 250, so the split position keeps its -1.
             f.view.width = 249;
             f.doc.SendMessage(33027, 3, FloatBits(0.5f));
             EXPECT_EQ(f.view.splitPos, -1);
             f.view.width = 450;
             f.doc.SendMessage(33027, 3, FloatBits(0.5f));
             EXPECT_EQ(f.view.splitPos, 300);
             // The flag must be back at 0 once the message has been handled.
             EXPECT_EQ(f.doc.m_applyingHostValue, 0);
         }},
        {"33029: the collection's own parameter names",
         [](Fixture& f) {
             char name[64] = {};
             EXPECT_EQ(f.doc.SendMessage(33029, 2, reinterpret_cast<LPARAM>(name)), 1);
             EXPECT_STREQ(name, "Collection Split Mode");
             EXPECT_EQ(f.doc.SendMessage(33029, 4, reinterpret_cast<LPARAM>(name)), 0);
         }},
        {"code 70 skips \"New\" and \"new\"; code 44 gives folder and name",
         [](Fixture& f) {
             for (const char* name : {"New", "new"}) {
                 f.doc.SetFile("/nowhere", name);
                 // Marked dirty after the name is set, so a document that is still dirty shows
                 // that code 70 did not save it.
                 f.doc.SetDirty();
                 Record(f.doc, 70, 0, nullptr, 0);
                 EXPECT_TRUE(f.doc.GetDirty()) << name;
             }
             char folder[256], file[256];
             // Reads back the last SetFile of the loop above, hence new and not New.
             Record(f.doc, 44, reinterpret_cast<intptr_t>(folder), file, 0);
             EXPECT_STREQ(folder, "/nowhere");
             EXPECT_STREQ(file, "new");
         }},
        {"inside a plug-in host: no child documents, every entry closable",
         [](Fixture& f) {
             for (VTDataList* entry : f.doc.Entries())
                 EXPECT_EQ(f.doc.ChildDoc(entry), nullptr);
             EXPECT_EQ(f.doc.CanClose(), 1);
             EXPECT_EQ(f.doc.SendMessage(32769, 0, 0), 0);
         }},
        {"an empty collection: no current entry, no save through the owner",
         [](Fixture& f) {
             f.doc.ClearAll();
             EXPECT_EQ(f.doc.GetDataList(), nullptr);
             EXPECT_EQ(f.doc.DBaseBuildDataList(), nullptr);
             f.doc.m_ownerLink.m_sequence = 1;
             EXPECT_FALSE(f.doc.FileSaveToSeq());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.run(f);
    }
}

}  // namespace
