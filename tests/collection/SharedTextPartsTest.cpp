// Entries completed as the reader completes them hold their empty texts and port names in
// shared read-only blocks. Every writer takes a part of its own first: a write through any path
// reaches the entry written and no other, and freeing the entries frees only their own parts.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/DataFileServices.h"
#include "core/Memory.h"
#include "core/disk/VTDataList.h"
#include "editor/VTEditDoc.h"
#include "helpers/CollectionParts.h"
#include "studio/StudioSupport.h"

using colltest::EntryOf;
using colltest::MakePatch;
using colltest::TestBasics;

namespace sharedparts {

constexpr int kEntries = 3;

// Pairs a part with its length through member pointers, so one loop can check the same rule on
// each listed field of any data file.
struct TextPart {
    const char* id;
    char* DataFile::*part;
    DWORD DataFile::*length;
};
const TextPart kParts[] = {
    {"AUTH", &DataFile::m_pAuth, &DataFile::m_authLen}, {"CPRT", &DataFile::m_pCprt, &DataFile::m_cprtLen},
    {"SONG", &DataFile::m_pSong, &DataFile::m_songLen}, {"MSCN", &DataFile::m_pMscn, &DataFile::m_mscnLen},
    {"BAND", &DataFile::m_pBand, &DataFile::m_bandLen}, {"LNAM", &DataFile::m_pLnam, &DataFile::m_lnamLen},
    {"COMM", &DataFile::m_pComm, &DataFile::m_commLen}, {"MPIN", &DataFile::m_pMpin, &DataFile::m_mpinLen},
    {"MPOT", &DataFile::m_pMpot, &DataFile::m_mpotLen}, {"MPBY", &DataFile::m_pMpby, &DataFile::m_mpbyLen},
};

// Every text part's bytes, by part.
std::vector<std::string> Snapshot(const DataFile* file)
{
    // Takes the full length of a part, so a stray write behind the terminator shows up too. A null
    // part gives an empty string and compares equal to one of length zero.
    std::vector<std::string> bytes;
    for (const TextPart& t : kParts)
        bytes.emplace_back(file->*t.part != nullptr ? std::string(file->*t.part, file->*t.length) : std::string());
    return bytes;
}

// Reads the part as text, bounded by its length in case no terminator is there. A null part or an
// unknown id gives "<absent>", which keeps it apart from an empty text.
std::string Text(const DataFile* file, const char* id)
{
    for (const TextPart& t : kParts)
        if (std::strcmp(t.id, id) == 0 && file->*t.part != nullptr)
            return std::string(file->*t.part, strnlen(file->*t.part, file->*t.length));
    return "<absent>";
}

// A collection of patches completed as the reader completes a member, each with its editor.
struct Collection {
    Collection()
    {
        basics->environment = 0;
        VTDataList* chain = nullptr;
        // Points at the link to fill next, so entries are appended and entry i is the one named
        // "Patch i".
        VTDataList** tail = &chain;
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = "Patch " + std::to_string(i);
            DataFile* file = MakePatch({.name = name.c_str()});
            basics->AddDataFileComponents(file, 0, nullptr);
            *tail = EntryOf(file);
            tail = &(*tail)->m_pNext;
        }
        doc = new VTDBaseDoc(basics);
        doc->Add(chain);
    }
    ~Collection() { delete doc; }
    DataFile* File(int i) const { return doc->Entries()[static_cast<size_t>(i)]->m_pDataFile; }
    // Gives null when the child document is not an editor.
    VTEditDoc* Editor(int i) const { return dynamic_cast<VTEditDoc*>(doc->ChildDoc(doc->Entries()[static_cast<size_t>(i)])); }

    TestBasics* basics = new TestBasics;
    VTDBaseDoc* doc = nullptr;
};

// A patch of the same format with one text part filled.
DataFile* PatchWith(const char* id, const char* text)
{
    // The caller owns the returned file. An id that is not in the table leaves it completed but
    // without the text.
    DataFile* file = MakePatch({});
    TestBasics basics;
    basics.AddDataFileComponents(file, 0, nullptr);
    for (const TextPart& t : kParts)
        if (std::strcmp(t.id, id) == 0) {
            // The completed part is a shared read-only block, so it is dropped and replaced by a
            // 256-byte part of the file's own before the copy. The text and its terminator must
            // fit in that.
            FreeChunk(file->*t.part, file->*t.length);
            AllocChunk(&(file->*t.part), &(file->*t.length), 256);
            std::strcpy(file->*t.part, text);
        }
    return file;
}

TEST(SharedTextParts, CompletedEntriesShareTheirEmptyTexts)
{
    Collection c;
    for (const TextPart& t : kParts) {
        SCOPED_TRACE(t.id);
        ASSERT_NE(c.File(0)->*t.part, nullptr);
        EXPECT_EQ(c.File(0)->*t.length, 256u);
        // Compares the pointers, not the texts: two entries must hold the very same block.
        EXPECT_EQ(c.File(0)->*t.part, c.File(1)->*t.part);
        if (t.id[0] != 'M' || t.id[1] != 'P') {  // port names hold the studio's names
            EXPECT_EQ(Text(c.File(0), t.id), "");
        }
    }
    // A copy shares them too, and is freed without them.
    DataFile* copy = AllocDataDup(c.File(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_pAuth, c.File(0)->m_pAuth);
    // Freeing the copy must leave the shared blocks alone. Entries 1 and 2 still point at them,
    // and the next line reads them through both.
    FreeDataFile(copy);
    EXPECT_EQ(Snapshot(c.File(1)), Snapshot(c.File(2)));
}

TEST(SharedTextParts, AWriteReachesOnlyTheEntryWritten)
{
    struct Case {
        const char* name;
        const char* part;
        // Runs on a collection made for the case, so no write is seen by a later one.
        std::function<void(Collection&)> write;  // writes "Written" or a port name into entry 0
        const char* expected;
    };
    const Case cases[] = {
        {"the editor takes another patch's properties", "AUTH",
         [](Collection& c) {
             // The source is freed before the test reads entry 0, so the text must by then be in a
             // part that entry 0 holds itself.
             DataFile* from = PatchWith("AUTH", "Written");
             c.Editor(0)->CopyDataFileProperties(from);
             FreeDataFile(from);
         },
         "Written"},
        {"the collection updates an entry in place", "COMM",
         [](Collection& c) {
             // There is no FreeDataFile here, unlike in the case above: KLMoveTo takes over the
             // incoming file, and a free would be a second one. The incoming file goes in the
             // first argument and the entry to update in the second.
             DataFile* from = PatchWith("COMM", "Written");
             Message record{};
             record.m_args[0] = from;
             record.m_args[1] = c.File(0);
             c.doc->KLMoveTo(&record, 0);  // takes the incoming file
         },
         "Written"},
        {"the studio names a port", "MPOT",
         [](Collection& c) { studio::SetPartText(c.File(0)->m_pMpot, c.File(0)->m_mpotLen, "Out Port 2"); },
         "Out Port 2"},
        {"the device settings reach the file", "MPIN",
         [](Collection& c) {
             VTDrvParmSync sync{};
             std::strcpy(sync.m_instrumentName, "Demo");
             sync.m_id = 7;
             std::strcpy(sync.m_midiInName, "In Port 3");
             sync.m_newInstance = -1;
             c.basics->ApplyVTDrvParmSync(c.File(0), &sync);
         },
         "In Port 3"},
        {"a part reallocated to its own length is written", "LNAM",
         [](Collection& c) {
             DataFile* f = c.File(0);
             // The part is 256 bytes long already. If an unchanged size simply kept the block, the
             // strcpy below would write to shared read-only memory. A failed assertion leaves only
             // this lambda; the checks after it still run.
             ASSERT_TRUE(AllocChunk(&f->m_pLnam, &f->m_lnamLen, 256));
             std::strcpy(f->m_pLnam, "Written");
         },
         "Written"},
        {"a part grown keeps its text", "BAND",
         [](Collection& c) {
             DataFile* f = c.File(0);
             ASSERT_TRUE(AllocChunk(&f->m_pBand, &f->m_bandLen, 512));
             // Writes behind the old 256 bytes, so the text at the start must still read as empty.
             // It also proves that the added half is writable.
             std::strcpy(f->m_pBand + 256, "Tail");
         },
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Collection c;
        // Taken before the write and used as the reference for entries 1 and 2 and for the fresh
        // entry, which works because all are completed alike, port names included.
        const std::vector<std::string> others = Snapshot(c.File(1));
        k.write(c);
        EXPECT_EQ(Text(c.File(0), k.part), k.expected);
        for (int i = 1; i < kEntries; ++i)
            EXPECT_EQ(Snapshot(c.File(i)), others) << "entry " << i;
        // A new entry completed after the write still gets empty texts.
        DataFile* fresh = MakePatch({});
        c.basics->AddDataFileComponents(fresh, 0, nullptr);
        EXPECT_EQ(Snapshot(fresh), others);
        FreeDataFile(fresh);
    }
}

// Proves the protection itself: the shared block is read-only, so a forgotten OwnPart ends in a
// crash at the write instead of changing other entries unnoticed.
TEST(SharedTextParts, AWriterThatDidNotTakeItsOwnPartFaults)
{
    TestBasics basics;
    DataFile* file = MakePatch({});
    basics.AddDataFileComponents(file, 0, nullptr);
    ASSERT_TRUE(IsSharedBlock(file->m_pAuth));
    // The death test runs the statement in a child process, so the file here is unchanged and can
    // be used further.
    EXPECT_DEATH(file->m_pAuth[0] = 'x', "");
    // Replaces the pointer in the file with a block of its own; the same write then succeeds on
    // the next line.
    ASSERT_NE(OwnPart(file->m_pAuth, file->m_authLen), nullptr);
    file->m_pAuth[0] = 'x';
    EXPECT_FALSE(IsSharedBlock(file->m_pAuth));
    FreeDataFile(file);
}

}  // namespace sharedparts
