// Collection and set files: their bytes, nested sets, linked entries and where a changed link
// may be written, damaged files, and the hand-made fixtures.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "DiskTestSupport.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffDataFile.h"
#include "core/disk/NeighbourServices.h"
#include "hostshim/Wnd.h"

namespace {

using namespace disktest;

// The owner window of the services object: it takes the nested lists of message 33075 and
// answers with a document of its own.
class OwnerWnd : public CWnd {
public:
    // The lists taken in WindowProc belong to this window from then on and go with it, so a test
    // must not free them or read them after the owner has left scope.
    ~OwnerWnd() override
    {
        for (VTDataList* list : m_lists)
            FreeAll(list);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Any message but the set one falls through to the base class, so the window otherwise
        // behaves as a plain CWnd.
        if (message != WM_VT_OPENSETFROMLIST)
            return CWnd::WindowProc(message, wParam, lParam);
        m_lists.push_back(reinterpret_cast<VTDataList*>(lParam));
        // The answer is the address of one byte of m_docs, chosen by how many lists have come: the
        // first list gets &m_docs[0], the second &m_docs[1]. Each address is a distinct non-null
        // mark to compare, not a real document, so nothing may look inside it. The array has room
        // for eight lists per owner.
        return reinterpret_cast<LRESULT>(&m_docs[m_lists.size() - 1]);
    }
    std::vector<VTDataList*> m_lists;
    char m_docs[8] = {};
};

// The list a set document holds, for the writer's message 33102.
VTDataList* g_setList = nullptr;
// The document argument is ignored, so whatever pointer an entry carries, the writer gets
// g_setList. That lets a test use a made-up document pointer.
VTDataList* SetListOf(VTDoc*) { return g_setList; }

class Collection : public DiskTest {
protected:
    void TearDown() override
    {
        // The hook is set outside the fixture object and would outlast the test. Clearing it here
        // also covers a test that stops early at a failed ASSERT, because TearDown still runs
        // then.
        SetDocDataListFn(nullptr);
        DiskTest::TearDown();
    }
    // Reads a file of the test's folder; the entries, which the test frees with FreeAll.
    bool ReadList(const char* name, VTDataList** list)
    {
        return DiskDataBaseRead(m_basics.get(), 0, Dir(), name, list);
    }
};

TEST_F(Collection, WritesAnEmptyListAndReadsItBack)
{
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "empty.kldb", nullptr, false));
    // Twelve bytes in all: the id, the length and the type of four spaces. The length is 4 because
    // it counts the type but not the eight bytes before it.
    EXPECT_EQ(Read("empty.kldb"), DiskBytes().Id("LIST").BE32(4).Id("    ").str());
    // Starts as a junk non-null pointer, so that the null found below proves the read stored it.
    VTDataList* list = reinterpret_cast<VTDataList*>(1);
    EXPECT_TRUE(ReadList("empty.kldb", &list));
    EXPECT_EQ(list, nullptr);
}

TEST_F(Collection, WritesMembersAsBankFormsAndReadsThemBack)
{
    FilePtr one = MakePatchFile(1, 4, 0x0101), two = MakePatchFile(2, 4, 0x0202);
    // Only the first 20 bytes after this form's id and length are compared below, so the x filler
    // standing for the header chunk never has to match a real Synth.
    std::string oneForm = Form("BANK", DiskBytes()
                                           .Chunk("CHNL", DiskBytes().Zeros(4).BE32(0x0101).str())
                                           .Chunk("SHDR", std::string(sizeof(Synth), 'x'))
                                           .str());
    // release() hands the files to the list, and FreeAll then frees them with it; keeping them in
    // their FilePtr as well would free them twice.
    VTDataList* list = MakeList({one.release(), two.release()});
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "two.klst", list, true));
    FreeAll(list);
    std::string bytes = Read("two.klst");
    EXPECT_EQ(bytes.substr(0, 4), "LIST");
    EXPECT_EQ(bytes.substr(4, 4), DiskBytes().BE32(static_cast<DWORD>(bytes.size() - 8)).str());
    EXPECT_EQ(bytes.substr(8, 8), "    FORM");
    // In the file the list's id, length and type take 12 bytes and the form's id and length 8, so
    // "BANK" stands at 20. In oneForm it stands at 8. The 20 bytes are "BANK" (4), the CHNL id and
    // length (8) and its data (8).
    EXPECT_EQ(bytes.substr(20, 20), oneForm.substr(8, 20));  // "BANK", CHNL with the id

    ASSERT_TRUE(ReadList("two.klst", &list));
    auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(+entries[0]->m_pDataFile->m_pShdr->m_instrumentId, 0x0101);
    EXPECT_EQ(+entries[1]->m_pDataFile->m_pShdr->m_patchCount, 2u);
    EXPECT_EQ(Part(entries[1]->m_pDataFile->m_pBody, 8), "\x01\x02\x03\x04\x05\x06\x07\x08");
    FreeAll(list);
}

TEST_F(Collection, RefusesSingleFileFormsAsMembers)
{
    FilePtr one = MakePatchFile();
    VTDataList* list = MakeList({one.release()});
    // The second argument is 0 here and 1 in the tests that read their files back. With 0 the
    // member's form type is SYN9 instead of BANK, which the reader turns down with an alert.
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 0, Dir(), "syn9.kldb", list, false));
    FreeAll(list);
    EXPECT_EQ(Read("syn9.kldb").substr(20, 4), "SYN9");
    list = nullptr;
    EXPECT_FALSE(ReadList("syn9.kldb", &list));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(Alerts("Please choose or drop a Bank or Patch File."), 1);
}

TEST_F(Collection, WritesANestedSetAndReadsItOnlyWhereSetsCanOpen)
{
    FilePtr inner = MakePatchFile(1, 2, 0x0303);
    g_setList = MakeList({inner.release()});
    SetDocDataListFn(&SetListOf);
    FilePtr outer = MakePatchFile(1, 2, 0x0404);
    VTDataList* list = MakeList({outer.release()});
    auto* setEntry = new VTDataList;
    // Any non-null address serves as the document, since SetListOf never looks at it. What matters
    // is that the entry has a child document and no data file.
    setEntry->m_pChildDoc = reinterpret_cast<VTDoc*>(&setEntry);
    list->m_pNext = setEntry;
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "nested.kldb", list, false));
    FreeAll(list);
    // The nested list hangs on g_setList alone and is not reachable from the outer list, so it
    // needs its own FreeAll.
    FreeAll(g_setList);
    g_setList = nullptr;
    std::string bytes = Read("nested.kldb");
    // The search starts at 4 to step over the outer list's own id at offset 0.
    size_t nested = bytes.find("LIST", 4);
    ASSERT_NE(nested, std::string::npos);
    EXPECT_EQ(bytes.substr(nested + 8, 8), "    FORM");
    // The nested set is the last member, so its length must reach the end of the file: everything
    // after its own id and length.
    EXPECT_EQ(bytes.substr(nested + 4, 4),
              DiskBytes().BE32(static_cast<DWORD>(bytes.size() - nested - 8)).str());

    OwnerWnd owner;
    m_basics->m_ownerWnd = &owner;
    // The first row is the only one where a set can open: environment 0, program type 0 and an
    // owner window. Each later row changes just one of these, and the set is then left out while
    // the ordinary member still loads.
    struct Case {
        const char* name;
        int environment;
        int programType;
        bool owned;
        size_t entries;
    } cases[] = {
        {"application", 0, 0, true, 2},
        {"single-instrument editor", 0, 5, true, 1},
        {"plug-in", 2, 0, true, 1},
        {"no owner window", 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These two are static and so shared by the whole process; the last row puts both back to
        // 0.
        VTBasics::Environment = c.environment;
        VTBasics::ProgramType = c.programType;
        m_basics->m_ownerWnd = c.owned ? &owner : nullptr;
        // The owner keeps its lists from row to row, so each row compares with the count before
        // its read. The same number is the index of the document byte the next list will be given.
        size_t held = owner.m_lists.size();
        ASSERT_TRUE(ReadList("nested.kldb", &list));
        auto entries = Entries(list);
        ASSERT_EQ(entries.size(), c.entries);
        EXPECT_EQ(+entries[0]->m_pDataFile->m_pShdr->m_instrumentId, 0x0404);
        if (c.entries == 2) {
            ASSERT_EQ(owner.m_lists.size(), held + 1);
            // An opened set comes back as an entry without a data file, carrying only the document
            // the owner answered with; the set's own members went to the owner.
            EXPECT_EQ(entries[1]->m_pDataFile, nullptr);
            EXPECT_EQ(entries[1]->m_pChildDoc, reinterpret_cast<VTDoc*>(&owner.m_docs[held]));
            VTDataList* set = owner.m_lists.back();
            EXPECT_EQ(set->m_pDataFile->m_pShdr->m_instrumentId, 0x0303);
        } else {
            EXPECT_EQ(owner.m_lists.size(), held);
        }
        FreeAll(list);
    }
    // m_basics belongs to the fixture and outlives the local owner, so the pointer is dropped
    // before the window is destroyed.
    m_basics->m_ownerWnd = nullptr;
}

TEST_F(Collection, LoadsLinkedEntriesAndWritesThemBackToTheirFilesOnly)
{
    FilePtr target = MakePatchFile(1, 4, 0x0505);
    ASSERT_TRUE(DiskWrite(m_basics.get(), 1, Dir(), "linked.syx", target.get(), kTypeDataFile));
    Write("victim.txt", "someone's notes");
    FilePtr link = NewFile();
    std::strcpy(link->m_linkDir, Dir());
    std::strcpy(link->m_linkFile, "linked.syx");
    // The flag makes the writer store the directory and file name in place of the data, which is
    // why this entry can be an otherwise empty file.
    link->m_linkFlag = 1;
    VTDataList* list = MakeList({link.release()});
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "links.kldb", list, false));
    FreeAll(list);

    ASSERT_TRUE(ReadList("links.kldb", &list));
    ASSERT_EQ(Entries(list).size(), 1u);
    DataFile* loaded = list->m_pDataFile;
    EXPECT_EQ(loaded->m_linkFlag, 1);
    EXPECT_EQ(+loaded->m_pShdr->m_instrumentId, 0x0505);

    // An edit of the linked entry goes to the file the link was loaded from.
    loaded->m_pBody[0] = 0x7F;
    // This mark tells the collection writer to save the entry's data to its linked file too; a
    // successful save clears it.
    list->m_linkChanged = 1;
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "links.kldb", list, false));
    EXPECT_EQ(list->m_linkChanged, 0);
    FilePtr check = NewFile();
    ASSERT_TRUE(DiskRead(m_basics.get(), 1, "linked.syx", Dir(), "", check.get()));
    EXPECT_EQ(check->m_pBody[0], 0x7F);
    // The collection still holds the link, not the data.
    EXPECT_NE(Read("links.kldb").find("XFIL"), std::string::npos);

    // A link pointed at any other path is never written there.
    std::strcpy(loaded->m_linkFile, "victim.txt");
    // Only the file name differs from the loaded link. The write must still report success, since
    // the collection itself is saved, but the mark stays at 1 because the linked data went
    // nowhere.
    list->m_linkChanged = 1;
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "links.kldb", list, false));
    EXPECT_EQ(Read("victim.txt"), "someone's notes");
    EXPECT_EQ(list->m_linkChanged, 1);
    EXPECT_EQ(Alerts("The linked file was not saved"), 1);
    // The mark is still 1 from the refused save, so this write tries the link again, now with a
    // name that does not exist yet. No file may be created for it.
    std::strcpy(loaded->m_linkFile, "created.syx");
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "links.kldb", list, false));
    EXPECT_FALSE(std::filesystem::exists(Path("created.syx")));
    FreeAll(list);
}

TEST_F(Collection, LeavesOutLinksThatAreNotFoundWithOneWarning)
{
    FilePtr present = MakePatchFile(1, 4, 0x0606);
    VTDataList* list = MakeList({present.release()});
    for (const char* name : {"gone1.syx", "gone2.syx"}) {
        auto* e = new VTDataList;
        e->m_pDataFile = AllocDataFile();
        std::strcpy(e->m_pDataFile->m_linkDir, "/nowhere");
        std::strcpy(e->m_pDataFile->m_linkFile, name);
        e->m_pDataFile->m_linkFlag = 1;
        // Entries is taken anew on each pass, so back() is the current tail and the second link is
        // hung after the first.
        Entries(list).back()->m_pNext = e;
    }
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "gone.kldb", list, false));
    FreeAll(list);
    ASSERT_TRUE(ReadList("gone.kldb", &list));
    EXPECT_EQ(Entries(list).size(), 1u);
    // Two links are missing but the count is 1: the reader warns once per file, and the read still
    // succeeds with what it found.
    EXPECT_EQ(Alerts("Warning! 1 or more linked files were not found"), 1);
    FreeAll(list);
}

TEST_F(Collection, RefusesDamagedFiles)
{
    const std::string member = Form("BANK", DiskBytes().Chunk("BODY", "abcd").str());
    // Each row breaks one rule of the nesting. For example, a list length of 10 leaves 6 bytes
    // after the 4-byte type, too few for even the member's 8-byte id and length. The member cut
    // short still claims the two bytes it lost.
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
    } cases[] = {
        {"a form", member,
         "File looks like a Bank or Patch!\nPlease choose or drop a Set or Collection file!"},
        {"a list longer than the file", DiskBytes().Id("LIST").BE32(400).Id("    ").Raw(member).str(),
         "File read error."},
        {"a list shorter than its type", DiskBytes().Id("LIST").BE32(2).Id("    ").str(),
         "File read error."},
        {"a member past the list's end",
         DiskBytes().Id("LIST").BE32(10).Id("    ").Raw(member).str(), "File read error."},
        {"a member cut short", List("    ", member.substr(0, member.size() - 2)),
         "File read error."},
        {"a nested list past its parent",
         List("    ", DiskBytes().Id("LIST").BE32(100).Id("    ").Raw(member).str()),
         "File read error."},
        {"a member of no known kind", List("    ", DiskBytes().Id("JUNK").BE32(0).str()),
         "Please choose or drop a Tonevault SysEx File."},
    };
    OwnerWnd owner;
    // With an owner present, the bad nested list has to fail for its length and not for want of a
    // window to open it.
    m_basics->m_ownerWnd = &owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each row keeps the alerts of earlier rows out of the count.
        tvtest::AlertRecorder alerts;
        Write("bad.kldb", c.bytes);
        VTDataList* list = nullptr;
        EXPECT_FALSE(ReadList("bad.kldb", &list));
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(alerts.CountShowing(c.text), 1);
        EXPECT_EQ(Read("bad.kldb"), c.bytes);
    }
    // No list may have been handed over from a file that was then refused.
    EXPECT_TRUE(owner.m_lists.empty());
    m_basics->m_ownerWnd = nullptr;
}

TEST_F(Collection, KeepsTheOldFileWhenTheSaveFails)
{
    FilePtr small = MakePatchFile(1, 4);
    VTDataList* list = MakeList({small.release()});
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "keep.kldb", list, false));
    FreeAll(list);
    const std::string before = Read("keep.kldb");

    FilePtr big = MakePatchFile(1, 200000);
    list = MakeList({big.release()});
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limit = saved;
    // The limit of 100,000 bytes is half of the 200,000-byte body, so the write fails partway.
    // Only the soft limit is lowered, which lets the process raise it again afterwards.
    limit.rlim_cur = 100000;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
    // into an ordinary write error that the writer can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The three results are kept and checked only after the limit and the signal handler are
    // restored, so that a failed check cannot leave them in force.
    bool collection = DiskDataBaseWrite(m_basics.get(), 1, Dir(), "keep.kldb", list, false);
    bool library = DiskLibraryWrite(m_basics.get(), 0, Dir(), "keep.kldb", list, list->m_pDataFile);
    bool single = DiskWrite(m_basics.get(), 0, Dir(), "keep.kldb", list->m_pDataFile, 0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    FreeAll(list);

    EXPECT_FALSE(collection);
    EXPECT_FALSE(library);
    EXPECT_FALSE(single);
    EXPECT_EQ(Read("keep.kldb"), before);
    EXPECT_EQ(Alerts("File write error."), 3);
}

// The entries of one file share one allocation for their parts: each lives on its own, in
// whatever order the others go, changes its parts as any data file does, and keeps its data when
// the file changes after the read. The sanitizer build catches a part used after its memory went,
// and, at the end of the process, an allocation that never went.
TEST_F(Collection, EntriesOfOneFileLiveAndGoEachOnItsOwn)
{
    constexpr int kEntries = 300;
    std::vector<DataFile*> files;
    for (int i = 0; i < kEntries; ++i) {
        FilePtr f = MakePatchFile(1, 40, static_cast<WORD>(i + 1));
        // The fill byte and the id both follow from the index, so an entry given another's part
        // shows up: entry 252 is filled with 1 and has id 253.
        std::memset(f->m_pBody, i % 251, f->m_bodyLen);
        SetPart(&f->m_pName, &f->m_nameLen, 33, "Patch " + std::to_string(i));
        SetPart(&f->m_pFind, &f->m_findLen, 128, "Bass");
        files.push_back(f.release());
    }
    VTDataList* list = MakeList(files);
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "many.kldb", list, false));
    FreeAll(list);
    ASSERT_TRUE(ReadList("many.kldb", &list));
    std::vector<VTDataList*> entries = Entries(list);
    ASSERT_EQ(entries.size(), size_t{kEntries});
    // The file replaced after the read: the entries hold what was read.
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "many.kldb", nullptr, false));

    // Every third entry goes, last first; the rest change their parts.
    for (int i = kEntries - 1; i >= 0; i -= 3) {
        FreeDataFile(entries[size_t(i)]->m_pDataFile);
        // Cleared so that the loop below skips this entry and the last FreeAll does not free the
        // file again. The indexes run 299, 296 down to 2, which removes 100 of the 300.
        entries[size_t(i)]->m_pDataFile = nullptr;
    }
    for (int i = 0; i < kEntries; ++i) {
        DataFile* f = entries[size_t(i)]->m_pDataFile;
        if (f == nullptr)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(Part(f->m_pBody, 40), std::string(40, char(i % 251)));
        EXPECT_EQ(std::string(f->m_pName), "Patch " + std::to_string(i));
        EXPECT_EQ(+f->m_pShdr->m_instrumentId, i + 1);
        ASSERT_NE(GetXtra(f), nullptr);  // the extension's head grown whole
        // Grows the body from 40 to 80 bytes; the first 40 must come through the move unchanged.
        ASSERT_TRUE(AllocChunk(&f->m_pBody, &f->m_bodyLen, 80));
        EXPECT_EQ(Part(f->m_pBody, 40), std::string(40, char(i % 251)));
        // One part goes ahead of its entry, while the entry's other parts stay in use until
        // FreeAll.
        FreeChunk(f->m_pFind, f->m_findLen);
    }
    FreeAll(list);
}

TEST_F(Collection, AFileOfManyMegabytesReadsBackWhole)
{
    // Far more bytes than the reader goes through before it lets the pages it passed go.
    constexpr int kEntries = 24;
    // 409,603 bytes, an odd length on purpose of the check: 24 such bodies come to 9,830,472 bytes
    // before any headers.
    constexpr DWORD kBody = 400 * 1024 + 3;
    std::vector<DataFile*> files;
    for (int i = 0; i < kEntries; ++i) {
        FilePtr f = MakePatchFile(1, kBody, static_cast<WORD>(i + 1));
        // The pattern repeats every 251 bytes and shifts by one from entry to entry, so data from
        // a wrong offset or a wrong entry is noticed. Byte 40 of entry 2 is (280 + 2) % 251 = 31.
        for (DWORD b = 0; b < kBody; ++b)
            f->m_pBody[b] = static_cast<BYTE>((b * 7 + static_cast<DWORD>(i)) % 251);
        files.push_back(f.release());
    }
    VTDataList* list = MakeList(files);
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, Dir(), "large.kldb", list, false));
    FreeAll(list);
    ASSERT_GT(Read("large.kldb").size(), size_t{kEntries} * kBody);

    ASSERT_TRUE(ReadList("large.kldb", &list));
    std::vector<VTDataList*> entries = Entries(list);
    ASSERT_EQ(entries.size(), size_t{kEntries});
    for (int i = 0; i < kEntries; ++i) {
        SCOPED_TRACE(i);
        const DataFile* f = entries[size_t(i)]->m_pDataFile;
        // The length read back may exceed the length written, so only the first kBody bytes are
        // compared.
        ASSERT_GE(f->m_bodyLen, kBody);
        std::string expected(kBody, 0);
        for (DWORD b = 0; b < kBody; ++b)
            expected[b] = static_cast<char>((b * 7 + static_cast<DWORD>(i)) % 251);
        // A plain truth check, because EXPECT_EQ would print both strings of some 400 KB on a
        // mismatch.
        EXPECT_TRUE(Part(f->m_pBody, kBody) == expected);
    }
    FreeAll(list);
}

TEST_F(Collection, ReadsTheHandMadeFixtures)
{
    const std::string dir = std::string(TV_FIXTURE_DIR) + "/disk";
    VTDataList* list = nullptr;
    // Called directly because ReadList looks only in the test's own folder.
    ASSERT_TRUE(DiskDataBaseRead(m_basics.get(), 0, dir.c_str(), "collection.kldb", &list));
    auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0]->m_pDataFile->m_pShdr->m_make, "Acme");
    EXPECT_EQ(+entries[0]->m_pDataFile->m_pShdr->m_instrumentId, 0x0102);
    EXPECT_STREQ(entries[0]->m_pDataFile->m_pName, "Warm");
    EXPECT_EQ(Part(entries[1]->m_pDataFile->m_pBody, 4), "\xF0\x01\x02\xF7");
    FreeAll(list);

    ASSERT_TRUE(DiskDataBaseRead(m_basics.get(), 0, dir.c_str(), "set.klst", &list));
    EXPECT_EQ(Entries(list).size(), 1u);
    FreeAll(list);

    FilePtr shared = NewFile();
    // A library read fills two things: the list with the entries, and the separate file with the
    // header they share, checked below by its model name.
    ASSERT_TRUE(DiskLibraryRead(m_basics.get(), 0, dir.c_str(), "library.kllb", &list, shared.get()));
    EXPECT_EQ(Entries(list).size(), 2u);
    EXPECT_STREQ(shared->m_pShdr->m_model, "Tone 1");
    FreeAll(list);
}

}  // namespace
