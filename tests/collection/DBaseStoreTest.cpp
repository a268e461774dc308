// The collection document: its slot order, storing (in place, sets, duplicates, same names,
// new entries with unique names) and saving.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <string>
#include <vector>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/platform/helpers/VtableSlot.h"
#include "tests/support/TempHome.h"

namespace {

using colltest::MakePatch;
using colltest::Names;
using colltest::Patch;
using colltest::RecordingView;
using colltest::Store;
using colltest::TestBasics;
using tvtest::SlotOf;

// Type 5 is the default because equal names are numbered there, which most store tests look at.
// The object is handed to the document and the tests do not delete it.
TestBasics* NewBasics(int programType = 5)
{
    auto* basics = new TestBasics;
    basics->programType = programType;
    return basics;
}

// Compares the position of each virtual method in the table with a fixed number. Adding, removing
// or reordering a virtual method ahead of one of them shifts its slot and fails the row that names
// it.
TEST(VTDBaseDoc, KeepsTheDocumentSlotOrderAndAddsOneAtTheEnd)
{
    struct Row {
        const char* name;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    };
    const Row rows[] = {
        {"SendMessage", SlotOf(&VTDBaseDoc::SendMessage), 7},
        {"GetDirty", SlotOf(&VTDBaseDoc::GetDirty), 15},
        {"GetDataFile()", SlotOf(static_cast<DataFile* (VTDBaseDoc::*)()>(&VTDBaseDoc::GetDataFile)), 17},
        {"GetDataFile(int)", SlotOf(static_cast<DataFile* (VTDBaseDoc::*)(int)>(&VTDBaseDoc::GetDataFile)), 18},
        {"GetDataFileCount", SlotOf(&VTDBaseDoc::GetDataFileCount), 21},
        {"ClearDirty", SlotOf(&VTDBaseDoc::ClearDirty), 22},
        {"CanClose", SlotOf(&VTDBaseDoc::CanClose), 23},
        {"GetDocWnd", SlotOf(&VTDBaseDoc::GetDocWnd), 28},
        {"TestForBackgroundProcessing", SlotOf(&VTDBaseDoc::TestForBackgroundProcessing), 29},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.slot, row.expected) << row.name;
    VTDBaseDoc doc(NewBasics());
    EXPECT_EQ(doc.GetDocType(), 17003);
    // A fresh document has no entries, and both ways of asking for the list answer null, not an
    // empty list object.
    EXPECT_EQ(doc.GetDataList(), nullptr);
    EXPECT_EQ(doc.DBaseBuildDataList(), nullptr);
}

// Answers every box with button `button` (0 Yes, 1 Cancel, 2 No) and counts them.
struct BoxAnswer {
    explicit BoxAnswer(int button) : button(button)
    {
        // The hook is global and holds the address of this object, so the object must stay where
        // it is while installed. The destructor takes the hook away again; two of these at once
        // would replace each other.
        HsSetAlertHook(
            [](const HsAlert&, void* context) {
                auto* self = static_cast<BoxAnswer*>(context);
                ++self->shown;
                return self->button;
            },
            this);
    }
    ~BoxAnswer() { HsSetAlertHook(nullptr, nullptr); }
    int button;
    int shown = 0;
};

// Passing the held DataFile asks for an update of that entry. The old and new lengths decide
// whether it is overwritten or a new entry is added.
TEST(KLMoveTo, UpdatesInPlaceOnlyWhenTheLengthAgrees)
{
    VTDBaseDoc doc(NewBasics());
    ASSERT_EQ(Store(doc, MakePatch({.name = "Lead"})), 1);
    DataFile* held = doc.GetDataFile(0);

    // Same length: the bytes change in place, no new entry.
    EXPECT_EQ(Store(doc, MakePatch({.name = "Lead", .fill = 0x55}), held), 1);
    ASSERT_EQ(doc.GetDataFileCount(), 1);
    // The pointer taken before the store is still good and shows the new bytes: the entry's file
    // was changed, not exchanged.
    EXPECT_EQ(held->m_pBody[3], 0x55);
    // The entry has no link, so the update does not mark one as changed.
    EXPECT_EQ(doc.Entries()[0]->m_linkChanged, 0);

    // Another length: a new entry instead.
    EXPECT_EQ(Store(doc, MakePatch({.name = "Lead", .dataLength = 20}), held), 1);
    EXPECT_EQ(doc.GetDataFileCount(), 2);
}

TEST(KLMoveTo, AnInPlaceUpdateOfALinkedEntryTellsTheOwner)
{
    class Owner : public CWnd {
    public:
        LRESULT WindowProc(UINT message, WPARAM, LPARAM l) override
        {
            if (message == 0x8000)
                codes.push_back(reinterpret_cast<Message*>(l)->m_code);
            return 0;
        }
        std::vector<int> codes;
    } owner;
    RecordingView view;
    view.owner = &owner;
    VTDBaseDoc doc(NewBasics());
    doc.SetView(&view);
    Store(doc, MakePatch({.name = "Lead"}));
    DataFile* held = doc.GetDataFile(0);
    // The link is set after the first store, so that store cannot send the link message; the
    // single code 48 expected below comes from the update.
    held->m_linkFlag = 1;
    std::strcpy(held->m_linkFile, "Lead.syx");
    EXPECT_EQ(Store(doc, MakePatch({.name = "Lead", .fill = 9}), held), 1);
    EXPECT_EQ(held->m_pBody[0], 9);
    EXPECT_EQ(doc.Entries()[0]->m_linkChanged, 1);
    EXPECT_EQ(owner.codes, std::vector<int>{48});
}

// A set arrives as a document in the third argument of a record with code 35. Type 17000 is turned
// down with 0 and adds nothing; kDocTypeSet is taken.
TEST(KLMoveTo, TakesSetsAndRefusesOtherDocuments)
{
    VTDBaseDoc doc(NewBasics());
    struct Case {
        int type;
        int answer;
        int count;
    };
    for (const Case& c : {Case{17000, 0, 0}, Case{kDocTypeSet, 1, 1}}) {
        auto* set = new VTDoc(new TestBasics, nullptr, nullptr);
        set->SetDocType(c.type);
        Message record{};
        record.m_code = 35;
        record.m_option = 1;
        record.m_args[2] = set;
        EXPECT_EQ(doc.KLMoveTo(&record, 0), c.answer) << c.type;
        EXPECT_EQ(doc.GetDataFileCount(), c.count) << c.type;
    }
    // The set's entry holds no DataFile, so code that walks the entries has to allow for null
    // there.
    EXPECT_EQ(doc.Entries()[0]->m_pDataFile, nullptr);
    EXPECT_EQ(doc.GetDataFile(), nullptr);
}

// The same patch is stored twice. With origin 7 the second store is answered 0 and dropped.
// Origins 0 and 65535 do not mark a patch as a duplicate, so both copies stay.
TEST(KLMoveTo, DropsADuplicateOfTheSameOriginPatchOnly)
{
    struct Case {
        DWORD origin;
        int second;  // answer for the second store
        int count;
    };
    for (const Case& c : {Case{7, 0, 1}, Case{0, 1, 2}, Case{65535, 1, 2}}) {
        // A new document for each origin, so the counts start from zero.
        VTDBaseDoc doc(NewBasics(0));
        EXPECT_EQ(Store(doc, MakePatch({.name = "Pad", .xParent = c.origin})), 1);
        EXPECT_EQ(Store(doc, MakePatch({.name = "Pad", .xParent = c.origin})), c.second) << c.origin;
        EXPECT_EQ(doc.GetDataFileCount(), c.count) << c.origin;
    }
}

TEST(KLMoveTo, StoreModesReplaceAskOrNumber)
{
    struct Case {
        int mode;
        int button;  // -1 no box expected
        int answer;
        std::vector<std::string> names;
        BYTE fill;  // first entry's data after the store
    };
    const Case cases[] = {
        {1, -1, 1, {"Bass"}, 2},
        {2, 0, 1, {"Bass"}, 2},           // Yes: overwrite
        {2, 2, 1, {"Bass", "Bass 1"}, 1},  // No: a numbered name in type 5
        {2, 1, 0, {"Bass"}, 1},           // Cancel: nothing stored
        {0, -1, 1, {"Bass", "Bass 1"}, 1},
    };
    for (const Case& c : cases) {
        VTDBaseDoc doc(NewBasics());
        Store(doc, MakePatch({.name = "Bass", .fill = 1}));
        // Where no box is expected the answer is set to Cancel: a box shown by mistake would then
        // both raise the count and stop the store.
        BoxAnswer box(c.button < 0 ? 1 : c.button);
        // Set after the first store, so the mode applies just to the second one, which meets the
        // name already there.
        doc.m_storeMode = c.mode;
        EXPECT_EQ(Store(doc, MakePatch({.name = "Bass", .fill = 2})), c.answer) << c.mode;
        EXPECT_EQ(box.shown, c.button < 0 ? 0 : 1) << c.mode;
        EXPECT_EQ(Names(doc), c.names) << c.mode << " " << c.button;
        // Entry 0 tells replacing from adding: 2 means that the new data went into the old entry,
        // 1 that the old entry was left alone.
        EXPECT_EQ(doc.GetDataFile(0)->m_pBody[0], c.fill) << c.mode << " " << c.button;
    }
}

TEST(KLMoveTo, NumbersANameOverItsLastCharactersWhenThereIsNoRoom)
{
    VTDBaseDoc doc(NewBasics());
    // All 16 places of the name are taken, so there is no room for " 1" as in "Bass 1". The digit
    // goes over the last character: "...NOP" becomes "...NO1", then "...NO2".
    const Patch p{.name = "ABCDEFGHIJKLMNOP", .nameInData = 16};
    for (int i = 0; i < 3; ++i)
        Store(doc, MakePatch(p));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO1",
                                                     "ABCDEFGHIJKLMNO2"}));
    // Outside type 5 names are left as they are.
    VTDBaseDoc other(NewBasics(2));
    Store(other, MakePatch(p));
    Store(other, MakePatch(p));
    EXPECT_EQ(Names(other), (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"}));
}

// A file called "New" has no name of its own yet, so the entry is named after its model. The view
// gets the final name, and the store marks the document dirty.
TEST(KLMoveTo, ANewFileTakesTheModelName)
{
    RecordingView view;
    VTDBaseDoc doc(NewBasics());
    doc.SetView(&view);
    Store(doc, MakePatch({.file = "New"}));
    EXPECT_STREQ(doc.GetDataFile(0)->m_pFile, "Demo Module");
    EXPECT_EQ(view.rows, std::vector<std::string>{"Demo Module"});
    EXPECT_EQ(view.icons, std::vector<int>{3});
    EXPECT_TRUE(doc.GetDirty());
}

// The file handed to message 33072 stays the test's: the document works on a copy, and the test
// frees its own at the end.
TEST(Store33072, RefusesModesAbove2AndFreesACopyNobodyTakes)
{
    BoxAnswer box(0);
    RecordingView view;
    VTDBaseDoc doc(NewBasics());
    DataFile* file = MakePatch({.name = "Keys"});
    // Without a window nothing is stored (the copy is freed: the leak checker sees it).
    EXPECT_EQ(doc.SendMessage(33072, 1, reinterpret_cast<LPARAM>(file)), 0);
    EXPECT_EQ(doc.GetDataFileCount(), 0);
    doc.SetView(&view);
    // Mode 3 is out of range: one box is shown and nothing is stored, although a window is there
    // now.
    EXPECT_EQ(doc.SendMessage(33072, 3, reinterpret_cast<LPARAM>(file)), 0);
    EXPECT_EQ(box.shown, 1);
    EXPECT_EQ(doc.GetDataFileCount(), 0);
    view.doc = &doc;
    doc.SendMessage(33072, 1, reinterpret_cast<LPARAM>(file));
    doc.SendMessage(33072, 0, reinterpret_cast<LPARAM>(file));  // mode 1: replaces
    EXPECT_EQ(doc.GetDataFileCount(), 1);
    // Storing the same file twice ended in one entry, and the document's store mode reads 0 again,
    // so a request does not leave its mode behind for the next store.
    EXPECT_EQ(doc.m_storeMode, 0);
    FreeDataFile(file);
}

// ---- saving ----------------------------------------------------------------------------------

class Saving : public ::testing::Test {
protected:
    void SetUp() override { folder = tvtest::MakeTempDir("coll"); }
    std::string folder;
};

TEST_F(Saving, AnEmptyCollectionIsAnEmptyList)
{
    VTDBaseDoc doc(NewBasics());
    doc.SetFile(folder.c_str(), "Empty.klc");
    EXPECT_EQ(doc.FileSave(), 1);
    // The length 12 is given because the text contains zero bytes, which would end it early. The
    // bytes are "LIST", the length 4 with its high byte first, and four spaces as the type.
    EXPECT_EQ(tvtest::ReadFileBytes(folder + "/Empty.klc"),
              std::string("LIST\0\0\0\x04    ", 12));
}

TEST_F(Saving, AFailedWriteAnswers0AndKeepsTheDirtyFlagAndTheOldFile)
{
    colltest::SilentBoxes boxes;
    VTDBaseDoc doc(NewBasics());
    doc.SetFile(folder.c_str(), "Kept.klc");
    Store(doc, MakePatch({.name = "One"}));
    ASSERT_EQ(doc.FileSave(), 1);
    // Taken after a good save, so the failed one below has an existing file that it could damage.
    const std::string before = tvtest::ReadFileBytes(folder + "/Kept.klc");
    Store(doc, MakePatch({.name = "Two"}));
    ASSERT_TRUE(doc.GetDirty());
    // A read-only folder; root writes there anyway, so a file-size limit fails it as well.
    chmod(folder.c_str(), 0500);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the write fails with an error that FileSave can answer.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (geteuid() == 0) {
        rlimit small = old;
        // Only the soft limit is lowered; the hard limit stays, so the old value can be set back
        // afterwards.
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    EXPECT_EQ(doc.FileSave(), 0);
    // Limit, signal and folder mode are put back before the remaining checks, since the first two
    // hold for the whole process and the folder has to be writable again.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    chmod(folder.c_str(), 0700);
    EXPECT_TRUE(doc.GetDirty());
    // The old bytes must be intact, which rules out a save that empties the file first and then
    // writes into it.
    EXPECT_EQ(tvtest::ReadFileBytes(folder + "/Kept.klc"), before);
}

TEST_F(Saving, ANewCollectionGoesThroughTheDialog)
{
    RecordingView view;
    VTDBaseDoc doc(NewBasics());
    doc.SetView(&view);
    // The exact name "New" marks a collection not yet saved, and that is what sends FileSave to
    // the view for a path.
    doc.SetFile(folder.c_str(), "New");
    Store(doc, MakePatch({}));
    EXPECT_EQ(doc.FileSave(), 0);  // cancelled
    EXPECT_EQ(view.askedName, "New");
    EXPECT_TRUE(doc.GetDirty());
    view.savePath = folder + "/Mine.klc";
    EXPECT_EQ(doc.FileSave(), 1);
    // The document takes the file name from the chosen path, and the window's title is renewed
    // once.
    EXPECT_STREQ(doc.m_fileName, "Mine.klc");
    EXPECT_EQ(view.titled, 1);
    EXPECT_FALSE(doc.GetDirty());
    // "new" in another case is a real name: saved directly.
    doc.SetFile(folder.c_str(), "new");
    // The save through the dialog cleared the flag, so the document is marked dirty again before
    // the next save.
    doc.SetDirty();
    EXPECT_EQ(doc.FileSave(), 1);
    EXPECT_FALSE(tvtest::ReadFileBytes(folder + "/new").empty());
}

TEST_F(Saving, StoresIntoDefaultKlcSaveAtOnceAndOnceForABatch)
{
    VTDBaseDoc doc(NewBasics());
    doc.SetFile(folder.c_str(), "Default.KLC");
    Store(doc, MakePatch({.name = "One"}));
    // No FileSave is called here: the store itself wrote the file, which cleared the flag.
    EXPECT_FALSE(doc.GetDirty());
    EXPECT_FALSE(tvtest::ReadFileBytes(folder + "/Default.KLC").empty());
    doc.BeginStoreBatch();
    Store(doc, MakePatch({.name = "Two"}));
    Store(doc, MakePatch({.name = "Three"}));
    // Still dirty after two stores, so neither has saved; EndStoreBatch writes both entries
    // together.
    EXPECT_TRUE(doc.GetDirty());
    doc.EndStoreBatch();
    EXPECT_FALSE(doc.GetDirty());
}

}  // namespace
