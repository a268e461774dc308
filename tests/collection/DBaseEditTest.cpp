// Editing the collection: cut, copy, paste, delete and shift with the shared cut list, sorting,
// finding by tag, loading and linking entries, the imports and the parent/child copy.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "collection/CutList.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/support/TempHome.h"
#include "sets/MoveInfo.h"

namespace {

using colltest::MakePatch;
using colltest::Names;
using colltest::Patch;
using colltest::RecordingView;
using colltest::TestBasics;

// One collection for one test, with an entry per patch in the order given. The cut list is shared
// by the whole process, so the destructor empties it; otherwise entries cut in one test could be
// pasted in the next.
struct Collection {
    explicit Collection(const std::vector<Patch>& parts, int environment = 1)
    {
        // Set before the first Add, so that every entry is added under the environment the test
        // asked for.
        basics->environment = environment;
        for (const Patch& p : parts)
            doc.Add(colltest::EntryOf(MakePatch(p)));
    }
    ~Collection() { DBaseFreeCutDataList(); }
    // Makes the selection exactly these rows by clearing the old flags first. The rows are
    // positions at the time of the call and are not range-checked, so they must be picked anew
    // after a cut, paste or sort.
    void Select(std::initializer_list<int> rows)
    {
        for (VTDataList* entry : doc.Entries())
            entry->m_selected = 0;
        for (int row : rows)
            doc.Entries()[static_cast<size_t>(row)]->m_selected = 1;
    }
    // Must stay declared before doc: members are initialised in the order of declaration, and
    // doc's initialiser reads this pointer.
    TestBasics* basics = new TestBasics;
    VTDBaseDoc doc{basics};
};

std::vector<Patch> Abc()
{
    return {{.name = "A"}, {.name = "B"}, {.name = "C"}, {.name = "D"}};
}

TEST(CutPaste, CutEntriesPasteInReverseAndTwice)
{
    Collection c(Abc());
    c.Select({0, 1, 2});
    c.doc.Cut();
    EXPECT_EQ(Names(c.doc), std::vector<std::string>{"D"});
    EXPECT_EQ(CutList().GetSize(), 3);
    c.doc.Paste();
    // The list was cut as A, B, C and lands behind D as C, B, A.
    EXPECT_EQ(Names(c.doc), (std::vector<std::string>{"D", "C", "B", "A"}));
    c.doc.Paste();
    EXPECT_EQ(Names(c.doc), (std::vector<std::string>{"D", "C", "B", "A", "C", "B", "A"}));
    // Pasting does not use up the cut list, which is why the second paste adds the same three
    // entries again.
    EXPECT_EQ(CutList().GetSize(), 3);
    // Pasted entries are copies: the cut list's own data is never shared.
    EXPECT_NE(c.doc.GetDataFile(1), static_cast<VTDataList*>(CutList().GetAt(0))->m_pDataFile);
    // A copy leaves the collection alone and replaces what the cut list held.
    c.Select({0});
    c.doc.Copy();
    EXPECT_EQ(c.doc.GetDataFileCount(), 7);
    EXPECT_EQ(CutList().GetSize(), 1);
}

TEST(CutPaste, ADeleteInDefaultKlcSavesAtOnce)
{
    const std::string folder = tvtest::MakeTempDir("del");
    Collection c(Abc());
    c.doc.SetFile(folder.c_str(), "default.klc");
    c.Select({1});
    // The argument stands for the answer to the question before a delete: IDNO leaves all four
    // entries, IDYES removes the selected B.
    c.doc.doClear(IDNO);
    EXPECT_EQ(c.doc.GetDataFileCount(), 4);
    c.doc.doClear(IDYES);
    EXPECT_EQ(Names(c.doc), (std::vector<std::string>{"A", "C", "D"}));
    // The collection is no longer dirty although an entry has just gone, because the delete wrote
    // default.klc itself. Reading the file back proves that the three remaining entries are on
    // disk, not only in memory.
    EXPECT_FALSE(c.doc.GetDirty());
    VTDataList* read = nullptr;
    ASSERT_TRUE(DiskDataBaseRead(c.basics, 1, folder.c_str(), "default.klc", &read));
    int count = 0;
    for (VTDataList* e = read; e != nullptr; e = e->m_pNext)
        ++count;
    EXPECT_EQ(count, 3);
    // The chain read from disk belongs to the test, not to the collection, so it is freed here.
    DBaseFreeData(read);
}

TEST(CutPaste, ShiftMovesOneSelectedEntryWithinTheList)
{
    struct Case {
        std::initializer_list<int> selected;
        int step;
        std::vector<std::string> names;
    };
    // The first three cases change nothing: the first entry cannot go up, the last cannot go down,
    // and a selection of two is not moved. In the last two, B changes places with its neighbour C
    // or A.
    const Case cases[] = {
        {{0}, -1, {"A", "B", "C", "D"}},
        {{3}, 1, {"A", "B", "C", "D"}},
        {{1, 2}, 1, {"A", "B", "C", "D"}},
        {{1}, 1, {"A", "C", "B", "D"}},
        {{1}, -1, {"B", "A", "C", "D"}},
    };
    for (const Case& k : cases) {
        // Each case gets a new collection, so that the expected order always starts from A, B, C,
        // D.
        Collection c(Abc());
        c.Select(k.selected);
        if (k.step < 0)
            c.doc.ShiftUpInList();
        else
            c.doc.ShiftDownInList();
        // The lookup by id is checked as well as the order, because several entries answer to id 7
        // and the first one in the list must be found. After B moves up, that is B and no longer
        // A.
        EXPECT_EQ(Names(c.doc), k.names);
        // Lookups follow the new order.
        EXPECT_EQ(c.doc.FindById(7), c.doc.Entries()[0]);
    }
}

// ---- sorting -----------------------------------------------------------------------------------

TEST(DBaseSort, EveryKeyOrdersTheDataFilesAroundASet)
{
    struct Case {
        int key;
        std::vector<std::string> names;
    };
    // Instruments Zeta, Alpha, Zeta; models M2, M3, M1; sizes 5, 5, 1; times 30, 10, 20;
    // file names "b", "", "a". The set stays second.
    const Case cases[] = {
        {0, {"B", "<set>", "A", "C"}},
        {1, {"C", "<set>", "A", "B"}},
        {2, {"C", "<set>", "A", "B"}},
        {3, {"B", "<set>", "C", "A"}},
        {4, {"B", "<set>", "C", "A"}},
    };
    // Keys 0 to 4 sort by instrument, model, size, time and file name. Equal values keep their
    // earlier order: under key 0, B's "Alpha" comes first, then A and C, both "Zeta". Under key 2,
    // C has size 1, followed by A and B with 5 each. An empty file name sorts before "a", which
    // puts B first under key 4.
    for (const Case& k : cases) {
        TestBasics* basics = new TestBasics;
        // Environment 0 gives the entries child documents, which the check after the sort needs in
        // order to compare each document with its entry's data.
        basics->environment = 0;
        VTDBaseDoc doc(basics);
        const Patch parts[] = {{.name = "A", .dataLength = 5, .file = "b"},
                               {.name = "B", .dataLength = 5, .file = ""},
                               {.name = "C", .dataLength = 1, .file = "a"}};
        const char* makes[] = {"Zeta", "Alpha", "Zeta"};
        const char* models[] = {"M2", "M3", "M1"};
        const DWORD times[] = {30, 10, 20};
        for (int i = 0; i < 3; ++i) {
            DataFile* file = MakePatch(parts[i]);
            std::strcpy(GetXtra(file)->m_instrumentName, makes[i]);
            std::strcpy(GetSynth(file)->m_model, models[i]);
            GetSynth(file)->m_lastReceiveTime = times[i];
            doc.Add(colltest::EntryOf(file));
            // Adding the set straight after A puts it at index 1. It has a child document but no
            // data file, so it has no keys to sort by and the data files are ordered around it.
            if (i == 0) {
                auto* set = new VTDataList;
                set->m_pChildDoc = new VTDoc(new TestBasics, nullptr, nullptr);
                doc.Add(set);
            }
        }
        doc.Entries()[0]->m_selected = 1;
        // Held as a pointer, since the index of A changes with the key while the entry object
        // itself must survive the sort.
        VTDataList* selected = doc.Entries()[0];
        doc.DBaseSort(k.key);
        EXPECT_EQ(Names(doc), k.names) << k.key;
        // Whole entries moved: flags and child documents went with their data.
        EXPECT_EQ(selected->m_selected, 1);
        // The set is passed over here because it has no data file to compare.
        for (VTDataList* entry : doc.Entries())
            if (entry->m_pDataFile != nullptr && entry->m_pChildDoc != nullptr) {
                EXPECT_EQ(entry->m_pChildDoc->GetDataFile(), entry->m_pDataFile) << k.key;
            }
        // IndexOf must agree with a plain search through the list, so a position remembered from
        // before the sort would show up here.
        EXPECT_EQ(doc.IndexOf(selected), std::find(doc.Entries().begin(), doc.Entries().end(), selected) -
                                             doc.Entries().begin());
    }
}

// ---- find by tag ---------------------------------------------------------------------------------

TEST(FindByTag, SlotsAnySlotAndEveryDataFile)
{
    Collection c({{.name = "P0"}, {.name = "P1"}, {.name = "P2"}, {.name = "P3"}});
    const char* tags[4][2] = {{"Bass", ""}, {"", "Bass"}, {"Bass2", ""}, {"Lead", ""}};
    for (int i = 0; i < 4; ++i) {
        DataFile* file = c.doc.GetDataFile(i);
        // 128 bytes hold eight tags of 16 bytes each, in slots 0 to 7. Slot 3 therefore starts at
        // byte 48.
        AllocChunk(&file->m_pFind, &file->m_findLen, 128);
        std::strcpy(file->m_pFind, tags[i][0]);
        std::strcpy(file->m_pFind + 16 * 3, tags[i][1]);
        // P3 gets another data type than the "Demo" that the searches ask for, so it must stay out
        // of every result, even when its tag "Lead" matches.
        std::strcpy(GetSynth(file)->m_dataType, i == 3 ? "Other" : "Demo");
        // The tags and the type were written straight into the data file, so the collection has to
        // be told that the entry changed.
        c.doc.EntryChanged(c.doc.Entries()[static_cast<size_t>(i)]);
    }
    struct Case {
        const char* tag;
        int slot;
        std::vector<std::string> names;
    };
    // Slots 0 to 7 look at that slot alone, so "Bass" in slot 0 finds P0 and in slot 3 finds P1.
    // Slot 8 ignores the tag and returns every data file of the asked type. Other values, such as
    // -1, 9 and 99, search all the slots. Tags match as a whole: "Bas" finds nothing, and "Bass"
    // does not find "Bass2".
    const Case cases[] = {
        {"Bass", 0, {"P0"}},
        {"Bass", 3, {"P1"}},
        {"Bass", -1, {"P0", "P1"}},
        {"Bass", 9, {"P0", "P1"}},
        {"Bass2", 99, {"P2"}},
        {"Bas", 0, {}},
        {"x", 8, {"P0", "P1", "P2"}},
        {"Lead", 0, {}},
    };
    for (const Case& k : cases) {
        CStringArray names;
        CPtrArray entries;
        // The record only points at the two arrays, which the search fills in. All three are
        // locals, which is enough because SendMessage returns after the message has been handled.
        DBaseFindRecord record{k.tag, k.slot, &names, "Demo", &entries};
        c.doc.SendMessage(33069, 0, reinterpret_cast<LPARAM>(&record));
        std::vector<std::string> got;
        for (int i = 0; i < names.GetSize(); ++i)
            got.push_back(static_cast<const char*>(names.GetAt(i)));
        EXPECT_EQ(got, k.names) << k.tag << " " << k.slot;
        // Names and entries are filled side by side, so index i means the same hit in both.
        EXPECT_EQ(entries.GetSize(), names.GetSize());
    }
}

// ---- loading, linking, saving entries --------------------------------------------------------

TEST(Links, SetFilesLoadAsSetsSysExUnlinkedDataFilesAsLinks)
{
    const std::string folder = tvtest::MakeTempDir("links");
    Collection c({});
    // A set file of two patches, a SysEx file and a data file.
    VTDataList* chain = colltest::EntryOf(MakePatch({.name = "S1"}));
    // The second patch gets another id than the first, so the set file holds two distinct entries.
    chain->m_pNext = colltest::EntryOf(MakePatch({.name = "S2", .id = 8}));
    ASSERT_TRUE(DiskDataBaseWrite(c.basics, 1, folder.c_str(), "Two.KLS", chain, true));
    DBaseFreeData(chain);
    // The length is passed because the third byte is zero; without it the string would end after
    // two bytes. F0 and F7 are the start and end bytes of a SysEx message.
    tvtest::WriteFileBytes(folder + "/Raw.syx", std::string("\xF0\x7E\x00\x06\x01\xF7", 6));
    DataFile* data = MakePatch({.name = "Solo"});
    ASSERT_TRUE(c.basics->DiskWrite(1, const_cast<char*>(folder.c_str()), const_cast<char*>("Solo.DAT"), data, 0));
    FreeDataFile(data);
    // A link is asked for in all three calls, but only the data file becomes one. The set file is
    // loaded as a single entry whose child document holds its two patches, and the SysEx file is
    // loaded as plain data.
    EXPECT_TRUE(c.doc.DiskLoadOrLink(true, (folder + "/Two.KLS").c_str()));
    EXPECT_TRUE(c.doc.DiskLoadOrLink(true, (folder + "/Raw.syx").c_str()));
    EXPECT_TRUE(c.doc.DiskLoadOrLink(true, (folder + "/Solo.DAT").c_str()));
    // Stops the test here if an entry is absent, since the lines below index all three.
    ASSERT_EQ(c.doc.GetDataFileCount(), 3);
    EXPECT_EQ(c.doc.Entries()[0]->m_pDataFile, nullptr);
    ASSERT_NE(c.doc.Entries()[0]->m_pChildDoc, nullptr);
    EXPECT_EQ(c.doc.Entries()[0]->m_pChildDoc->GetDataFileCount(), 2);
    EXPECT_EQ(c.doc.GetDataFile(1)->m_linkFlag, 0);
    EXPECT_EQ(c.doc.GetDataFile(2)->m_linkFlag, 1);
    EXPECT_STREQ(c.doc.GetDataFile(2)->m_linkFile, "Solo.DAT");
    // One linked entry among the three is enough to make the collection resolvable.
    EXPECT_TRUE(c.doc.IsResolvable());
    // Resolving turns the link into an ordinary entry: the file name is cleared, while the data,
    // here still named "Solo", stays in the collection.
    c.doc.ResolveLinks();
    EXPECT_FALSE(c.doc.IsResolvable());
    EXPECT_STREQ(c.doc.GetDataFile(2)->m_linkFile, "");
    EXPECT_EQ(c.doc.GetDataFile(2)->m_pName[0], 'S');
}

TEST(Links, SaveLinkLinksOnlyAfterAWrite)
{
    colltest::SilentBoxes boxes;
    const std::string folder = tvtest::MakeTempDir("save");
    Collection c({{.name = "Keep"}});
    c.Select({0});
    DataFile* file = c.doc.GetDataFile(0);
    // The folder does not exist, so the write fails. The entry must not become a link then,
    // because it would point to a file that was never written.
    EXPECT_FALSE(c.doc.DiskSaveOrLink(true, "/nonexistent-folder/x/Keep.DAT"));
    EXPECT_EQ(boxes.shown, 1);  // the writer's own report
    EXPECT_EQ(file->m_linkFlag, 0);
    EXPECT_STREQ(file->m_linkFile, "");
    // With the first argument false the file is written, but the entry stays unlinked.
    EXPECT_TRUE(c.doc.DiskSaveOrLink(false, (folder + "/Plain.DAT").c_str()));
    EXPECT_EQ(file->m_linkFlag, 0);
    // What was saved reads back as the program's windows read a data file...
    DataFile* back = AllocDataFile();
    EXPECT_TRUE(c.basics->DiskRead(1, const_cast<char*>("Plain.DAT"), const_cast<char*>(folder.c_str()),
                                   const_cast<char*>(""), back, 0));
    EXPECT_EQ(c.doc.PatchName(back), "Keep");
    FreeDataFile(back);
    // ...and loads again as an entry, with its extension record.
    EXPECT_TRUE(c.doc.DiskLoadOrLink(false, (folder + "/Plain.DAT").c_str()));
    // The next lines read entry 1, so a failed load has to end the test here.
    ASSERT_EQ(c.doc.GetDataFileCount(), 2);
    EXPECT_EQ(c.doc.PatchName(c.doc.GetDataFile(1)), "Keep 1");  // numbered beside "Keep"
    EXPECT_NE(GetXtra(c.doc.GetDataFile(1)), nullptr);
    EXPECT_TRUE(c.doc.DiskSaveOrLink(true, (folder + "/Keep.DAT").c_str()));
    // The write succeeded this time, so the entry is now a link, and it keeps only the file name
    // without the folder.
    EXPECT_EQ(file->m_linkFlag, 1);
    EXPECT_STREQ(file->m_linkFile, "Keep.DAT");
}

// ---- imports -----------------------------------------------------------------------------------

TEST(Imports, DeleteOnlyFilesOfTheTemporaryFolder)
{
    colltest::SilentBoxes boxes;
    Collection c({});
    // The user's own file stays, whatever the import made of it.
    const std::string mine = tvtest::MakeTempDir("mine");
    const std::string home = tvtest::TempHome() + "/Documents";
    // The result is ignored because the folder may already exist; the write that follows needs it
    // to be there.
    mkdir(home.c_str(), 0700);
    const std::string user = home + "/Bundle.klb";
    tvtest::WriteFileBytes(user, "not a bundle");
    // The content is no bundle, so neither importer can make entries from it. Both are run on the
    // same path to show that the file also survives a failed import.
    c.doc.ImportKLBFile(user.c_str());
    c.doc.ImportKLXFile(user.c_str());
    EXPECT_EQ(tvtest::ReadFileBytes(user), "not a bundle");
    // A file of the program's temporary folder goes once imported.
    const char* tmp = std::getenv("TMPDIR");
    // Building a std::string from a null pointer is undefined, so the test ends here when TMPDIR
    // is not set.
    ASSERT_NE(tmp, nullptr);
    const std::string temporary = std::string(tmp) + "/Bundle.klb";
    tvtest::WriteFileBytes(temporary, "not a bundle");
    c.doc.ImportKLBFile(temporary.c_str());
    // An empty result stands for the deleted file. The delete happens although the import itself
    // brought nothing in.
    EXPECT_EQ(tvtest::ReadFileBytes(temporary), "");
    EXPECT_EQ(c.doc.GetDataFileCount(), 0);
    (void)mine;
}

// ---- parent/child copy -------------------------------------------------------------------------

// The owner answers the set window; the set window copies entries into "banks" and records
// the moves it is asked to apply.
class FakeSetWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        switch (message) {
        case 33135:
            // A new object for each request. The fake keeps no pointer to it, so it belongs to
            // whoever asked.
            return reinterpret_cast<LRESULT>(new MoveInfo);
        case 33082:
            copied.push_back(reinterpret_cast<VTDataList*>(l));
            // Returns the number of entries copied so far, so the first copy answers 1 and no copy
            // is answered with 0, the reply to unhandled messages.
            return static_cast<LRESULT>(copied.size());
        case 33175: {
            std::string line;
            // Each call becomes one line of text, parent names first, with a space after every
            // name. A parent without a name still leaves its mark, as in "P: C:Prog ".
            for (int i = 0; i < reinterpret_cast<MoveInfo*>(w)->GetCount(); ++i)
                line += "P:" + std::string(reinterpret_cast<MoveInfo*>(w)->names[i]) + " ";
            for (int i = 0; i < reinterpret_cast<MoveInfo*>(l)->GetCount(); ++i)
                line += "C:" + std::string(reinterpret_cast<MoveInfo*>(l)->names[i]) + " ";
            applied.push_back(line);
            return 0;
        }
        default:
            return 0;
        }
    }
    // Points at the collection's own entries and owns none of them, which lets the tests compare
    // addresses.
    std::vector<VTDataList*> copied;
    std::vector<std::string> applied;
};

class Owner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        // The one message the collection's view owner has to answer; the set window travels as a
        // pointer in the result.
        return message == 33057 ? reinterpret_cast<LRESULT>(set) : 0;
    }
    CWnd* set = nullptr;
};

class CompactView : public RecordingView {
public:
    bool Compact() override { return true; }
};

class PreferenceBasics : public TestBasics {
public:
    int MainShowParentChildRelationships(int) override { return showRelations; }
    // The preference that switches the whole parent/child copy; at 0 nothing is copied.
    int showRelations = 1;
};

// Entry i names child slot 0 as `child` in bank `bank`; its own bank id is `own`.
void Names(VTDataList* entry, const char* child, DWORD bank, DWORD own)
{
    DFXtra* xtra = GetXtra(entry->m_pDataFile);
    VTDBaseDoc::SetChildPatchName(entry, 0, child);
    // Child and parent are matched by two things, the name and this number. Combi stores "Prog"
    // with 2, and Prog carries 2 in its own m_parent, so Combi finds it.
    xtra->m_childValues[0] = bank;
    xtra->m_parent = own;
}

// A collection in a compact list whose owner names a fake set window.
struct ParentChildFixture {
    // Builds the path from the collection to the fake: the view knows its owner, and the owner
    // answers with the set window.
    ParentChildFixture()
    {
        owner.set = &setWnd;
        view.owner = &owner;
        doc.SetView(&view);
    }
    PreferenceBasics* basics = new PreferenceBasics;
    VTDBaseDoc doc{basics};
    FakeSetWindow setWnd;
    Owner owner;
    CompactView view;
};

TEST(ParentChild, CopiesChildrenNestedFirstAndEndsCycles)
{
    ParentChildFixture f;
    VTDBaseDoc& doc = f.doc;
    FakeSetWindow& setWnd = f.setWnd;
    PreferenceBasics* basics = f.basics;
    for (const char* name : {"Combi", "Prog", "Drums", "Other"})
        doc.Add(colltest::EntryOf(MakePatch({.name = name})));
    const auto& e = doc.Entries();
    Names(e[0], "Prog", 2, 1);   // Combi -> Prog
    Names(e[1], "Drums", 3, 2);  // Prog -> Drums
    Names(e[2], "Combi", 1, 3);  // Drums -> Combi: a cycle
    Names(e[3], "", 0, 2);       // same bank as Prog, another name: not a child
    // The names and numbers were written directly into the data files after the entries had been
    // added, so lookups by them have to be refreshed before the copy.
    doc.KeysChanged();
    e[0]->m_selected = 1;

    // First with the preference off: the selected entry has a child, yet nothing may reach the set
    // window.
    basics->showRelations = 0;
    doc.CopyParentsWithChildren(&setWnd, 5);
    EXPECT_TRUE(setWnd.copied.empty());

    basics->showRelations = 1;
    doc.CopyParentsWithChildren(&setWnd, 5);
    // From Combi the copy reaches Prog, then Drums, and there meets Combi again and stops. The
    // parent is not copied itself, and Other is left out because its name differs, which leaves
    // two entries.
    ASSERT_EQ(setWnd.copied.size(), 2u);
    EXPECT_EQ(setWnd.copied[0], e[1]);
    EXPECT_EQ(setWnd.copied[1], e[2]);
    // The program's own moves (its drum kit) go first, then the combination's.
    EXPECT_EQ(setWnd.applied, (std::vector<std::string>{"P:Prog C:Drums ", "P: C:Prog "}));
}

// Saved and read back, entries without child names hold only the head of their extension; the
// names of the others, the copy that follows them and a name given later all still work.
TEST(ParentChild, ChildNamesComeBackFromTheFileAndAHeadGrowsWhenNamed)
{
    const std::string folder = tvtest::MakeTempDir("kids");
    {
        // The writing collection lives in its own block, so it is gone before the file is read and
        // the rest of the test can only see what was saved.
        ParentChildFixture f;
        for (const char* name : {"Combi", "Prog", "Drums", "Other"})
            f.doc.Add(colltest::EntryOf(MakePatch({.name = name})));
        const auto& e = f.doc.Entries();
        Names(e[0], "Prog", 2, 1);
        Names(e[1], "Drums", 3, 2);
        Names(e[2], "Combi", 1, 3);
        Names(e[3], "", 0, 2);
        ASSERT_TRUE(DiskDataBaseWrite(f.basics, 1, folder.c_str(), "kids.klc", f.doc.DBaseBuildDataList(), false));
    }
    ParentChildFixture f;
    VTDataList* chain = nullptr;
    ASSERT_TRUE(DiskDataBaseRead(f.basics, 1, folder.c_str(), "kids.klc", &chain));
    ASSERT_TRUE(f.doc.Add(chain));
    const auto& e = f.doc.Entries();
    ASSERT_EQ(e.size(), 4u);
    // Combi has a child name and comes back with the whole record. Other has none, so only the
    // head was kept for it.
    EXPECT_EQ(e[0]->m_pDataFile->m_xtraLen, sizeof(DFXtra));
    EXPECT_EQ(e[3]->m_pDataFile->m_xtraLen, kXtraHeadSize);
    // The names lie outside the head, so this read has to answer with an empty string instead of
    // reaching past the shorter block.
    EXPECT_STREQ(VTDBaseDoc::GetChildPatchName(e[3], 0), "");
    EXPECT_EQ(e[3]->m_pDataFile->m_xtraLen, kXtraHeadSize);  // reading names grows nothing

    e[0]->m_selected = 1;
    f.basics->showRelations = 1;
    // No KeysChanged here: the child names and numbers were already in the data when the chain was
    // added.
    f.doc.CopyParentsWithChildren(&f.setWnd, 5);
    ASSERT_EQ(f.setWnd.copied.size(), 2u);
    EXPECT_EQ(f.setWnd.copied[0], e[1]);
    EXPECT_EQ(f.setWnd.copied[1], e[2]);

    // A single name makes the extension grow from its head to the full DFXtra. Pointers into the
    // old block should be fetched again afterwards, as the last check does with GetXtra.
    VTDBaseDoc::SetChildPatchName(e[3], 40, "Late");
    EXPECT_EQ(e[3]->m_pDataFile->m_xtraLen, sizeof(DFXtra));
    EXPECT_STREQ(VTDBaseDoc::GetChildPatchName(e[3], 40), "Late");
    EXPECT_EQ(GetXtra(e[3]->m_pDataFile)->m_parent, 2u);  // the head moved with it
}

TEST(ParentChild, AChildUnderAnotherNameIsNotCopied)
{
    ParentChildFixture f;
    VTDBaseDoc& doc = f.doc;
    FakeSetWindow& setWnd = f.setWnd;
    doc.Add(colltest::EntryOf(MakePatch({.name = "Combi"})));
    doc.Add(colltest::EntryOf(MakePatch({.name = "Prog 2"})));
    // The number 2 matches on both sides, but "Prog" is not "Prog 2". Both must agree, so no child
    // is found.
    Names(doc.Entries()[0], "Prog", 2, 1);
    Names(doc.Entries()[1], "", 0, 2);
    doc.KeysChanged();
    doc.Entries()[0]->m_selected = 1;
    doc.CopyParentsWithChildren(&setWnd, 1);
    EXPECT_TRUE(setWnd.copied.empty());
    // Without a copied child there are no moves to apply either, so the set window is never asked
    // to.
    EXPECT_TRUE(setWnd.applied.empty());
}

}  // namespace
