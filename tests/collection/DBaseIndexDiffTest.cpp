// The document's indexes against plain scans of its entries: after each step of a seeded run of
// stores, renames through child documents, cuts, pastes, sorts and deletes on 2,000 entries,
// every indexed answer equals the scan's.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "collection/CutList.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/Arrays.h"
#include "hostshim/CString.h"
#include "hostshim/MsgBox.h"
#include "tests/collection/helpers/CollectionParts.h"

namespace {

using colltest::MakePatch;
using colltest::TestBasics;

// Changes a large collection step by step and checks that its lookups still return the right
// entries. RandomPatch draws names, ids and tags from small sets, so many entries share a key and
// it matters which one a lookup returns. Scan works out the expected answer by walking the entries
// in order, and Compare puts the same random queries to both. One generator is passed through the
// helpers, so the order of its calls decides the whole run. A second test changes two entries
// through their child documents and searches for the old and new values.
constexpr int kEntries = 2000;

std::string Name(std::mt19937& random)
{
    // Few enough names that repeats are common.
    return "P" + std::to_string(random() % 700);
}

std::string Tag(std::mt19937& random)
{
    static const char* const kTags[] = {"Bass", "Bass2", "Lead", "Pad", "Keys", "", "Brass Section 1"};
    // Bass is a prefix of Bass2, so a lookup that matched prefixes would be caught. The last tag
    // has exactly 15 characters, the longest that still leaves room for a zero in a 16-byte slot.
    return kTags[random() % 7];
}

// A tag slot as a file may hold it: bytes behind the tag's zero, or a 16th character in place of
// the zero, which the lookups leave out as they count a tag by its first 15.
void WriteSlot(char* slot, const std::string& tag, std::mt19937& random)
{
    std::memset(slot, 0, 16);
    std::memcpy(slot, tag.data(), tag.size());
    // A 15-character tag fills bytes 0 to 14, so the X replaces its terminator. For shorter tags
    // the filler starts one past the zero: Bass keeps the zero at 4 and gets letters in 5 to 15.
    if (tag.size() == 15 && random() % 2 == 0)
        slot[15] = 'X';
    else if (random() % 3 == 0)
        for (size_t i = tag.size() + 1; i < 16; ++i)
            slot[i] = static_cast<char>('a' + random() % 26);
}

DataFile* RandomPatch(std::mt19937& random)
{
    DataFile* file = MakePatch({.name = "x", .id = static_cast<WORD>(7 + random() % 4),
                                .xParent = static_cast<DWORD>(random() % 3 == 0 ? 0 : 100 + random() % 40)});
    std::strcpy(file->m_pName, Name(random).c_str());
    AllocChunk(&file->m_pFind, &file->m_findLen, 128);
    // Eight slots of 16 bytes fill the 128-byte block. The first three draw a tag; the other five
    // are empty, though they may still get letters behind their zero.
    for (int slot = 0; slot < 8; ++slot)
        WriteSlot(file->m_pFind + 16 * slot, slot < 3 ? Tag(random) : "", random);
    // About one patch in five is of type Other, which the search for Demo in Compare has to leave
    // out.
    std::strcpy(GetSynth(file)->m_dataType, random() % 5 == 0 ? "Other" : "Demo");
    return file;
}

// The plain scans, written from the rules rather than from the indexes.
struct Scan {
    VTDBaseDoc& doc;

    std::string NameOf(VTDataList* e) { return doc.PatchName(e->m_pDataFile); }
    static WORD IdOf(VTDataList* e) { return GetSynth(e->m_pDataFile)->m_instrumentId; }
    static bool Bank(VTDataList* e) { return GetSynth(e->m_pDataFile)->m_keepsDefinedBits != 0; }

    // The first entry in list order wins, and banks count here, unlike in ByIdName and
    // ByXtraIdName.
    VTDataList* ById(WORD id)
    {
        for (VTDataList* e : doc.Entries())
            if (e->m_pDataFile != nullptr && IdOf(e) == id)
                return e;
        return nullptr;
    }
    // A bank with the wanted id and name is passed over in favour of a later patch.
    VTDataList* ByIdName(WORD id, const std::string& name)
    {
        for (VTDataList* e : doc.Entries())
            if (e->m_pDataFile != nullptr && !Bank(e) && IdOf(e) == id && NameOf(e) == name)
                return e;
        return nullptr;
    }
    // An entry whose data file has no DFXtra block never matches.
    VTDataList* ByXtraIdName(DWORD parent, DWORD child, const std::string& name)
    {
        for (VTDataList* e : doc.Entries()) {
            const DFXtra* x = e->m_pDataFile != nullptr ? GetXtra(e->m_pDataFile) : nullptr;
            if (x != nullptr && !Bank(e) && x->m_parent == parent && x->m_child == child && NameOf(e) == name)
                return e;
        }
        return nullptr;
    }
    // With a null file the name alone decides; otherwise the entry must also have the instrument
    // id of that file. Banks count here too.
    bool Verify(const std::string& name, const DataFile* file)
    {
        for (VTDataList* e : doc.Entries())
            if (e->m_pDataFile != nullptr && NameOf(e) == name &&
                (file == nullptr || GetSynth(file)->m_instrumentId == IdOf(e)))
                return true;
        return false;
    }
    // Slots 0 to 7 search that slot alone, 8 takes every entry of the type whatever its tags, and
    // other values such as -1 try all eight. The result keeps the order of the entries, which
    // matters because Compare checks the two lists element by element.
    std::vector<VTDataList*> ByTag(const std::string& type, const std::string& tag, int slot)
    {
        std::vector<VTDataList*> found;
        for (VTDataList* e : doc.Entries()) {
            DataFile* f = e->m_pDataFile;
            if (f == nullptr || std::string(GetSynth(f)->m_dataType) != type)
                continue;
            bool match = slot == 8;
            // Comparing 15 characters lets a slot without a terminator still match its tag, and
            // the length test refuses a longer search tag that agrees only in its first 15. An
            // empty tag matches a slot whose first byte is zero, so with slot -1 it finds every
            // entry that RandomPatch made of the type.
            for (int s = 0; s < 8 && !match; ++s)
                if ((slot < 0 || slot > 7 || slot == s) && std::strncmp(f->m_pFind + 16 * s, tag.c_str(), 15) == 0 &&
                    tag.size() <= 15)
                    match = true;
            if (match)
                found.push_back(e);
        }
        return found;
    }
};

// Draws from the same generator as the run itself, so adding or removing a query here changes all
// the steps that follow.
void Compare(VTDBaseDoc& doc, std::mt19937& random, const char* step)
{
    SCOPED_TRACE(step);
    Scan scan{doc};
    // The run stores ids 7 to 10 only, so 6 and 11 check that an id without entries finds nothing.
    for (WORD id = 6; id <= 11; ++id)
        ASSERT_EQ(doc.FindById(id), scan.ById(id)) << id;
    for (int q = 0; q < 60; ++q) {
        const std::string name = Name(random);
        const auto id = static_cast<WORD>(7 + random() % 4);
        ASSERT_EQ(doc.FindByIdName(id, name), scan.ByIdName(id, name)) << name;
        // The 60 queries cover all parents from 100 to 139, the first twenty of them twice.
        const DWORD parent = 100 + static_cast<DWORD>(q % 40);
        ASSERT_EQ(doc.FindByXtraIdName(parent, 0, name), scan.ByXtraIdName(parent, 0, name)) << name;
        ASSERT_EQ(doc.VerifyName(name.c_str(), nullptr), scan.Verify(name, nullptr)) << name;
        DataFile* probe = MakePatch({.id = id});
        ASSERT_EQ(doc.VerifyName(name.c_str(), probe), scan.Verify(name, probe)) << name;
        FreeDataFile(probe);
    }
    // Each data file has to lead back to its own entry, which an index left stale by a cut, paste
    // or delete would get wrong.
    for (VTDataList* e : doc.Entries())
        ASSERT_EQ(doc.FindEntry(e->m_pDataFile), e);
    // Slots 0 and 2 may hold tags, 5 is always empty, 8 ignores tags and -1 searches all slots.
    for (int slot : {0, 2, 5, 8, -1}) {
        const std::string tag = Tag(random);
        CPtrArray entries;
        DBaseFindRecord record{tag.c_str(), slot, nullptr, "Demo", &entries};
        doc.SendMessage(33069, 0, reinterpret_cast<LPARAM>(&record));
        std::vector<VTDataList*> got;
        for (int i = 0; i < entries.GetSize(); ++i)
            got.push_back(static_cast<VTDataList*>(entries.GetAt(i)));
        ASSERT_EQ(got, scan.ByTag("Demo", tag, slot)) << tag << " " << slot;
    }
}

// Clears the old selection, then draws with repeats, so count is an upper limit: 30 draws that hit
// one entry twice select 29.
void Select(VTDBaseDoc& doc, std::mt19937& random, int count)
{
    for (VTDataList* e : doc.Entries())
        e->m_selected = 0;
    for (int i = 0; i < count && !doc.Entries().empty(); ++i)
        doc.Entries()[random() % doc.Entries().size()]->m_selected = 1;
}

TEST(DBaseIndexes, FollowEveryStepOfASeededRun)
{
    std::mt19937 random(25);
    auto* basics = new TestBasics;
    basics->environment = 0;  // child documents for every entry
    basics->programType = 2;  // names stay as stored
    VTDBaseDoc doc(basics);
    HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
    for (int i = 0; i < kEntries; ++i) {
        doc.m_storeMode = static_cast<int>(random() % 2);
        colltest::Store(doc, RandomPatch(random));
    }
    doc.m_storeMode = 0;
    Compare(doc, random, "store");
    for (int round = 0; round < 3; ++round) {
        // Rename through the child documents: each takes a patch of another name and other tags
        // into the entry's own data, as a drop on its editor does, and tells the collection.
        for (int i = 0; i < 40; ++i) {
            VTDataList* e = doc.Entries()[random() % doc.Entries().size()];
            // This call makes the child document if there is none yet; the lines below reach it
            // through m_pChildDoc and need it to be set.
            ASSERT_NE(doc.ChildDoc(e), nullptr);
            DataFile* file = e->m_pChildDoc->GetDataFile();
            ASSERT_EQ(file, e->m_pDataFile);
            DataFile* patch = RandomPatch(random);
            // The patch takes over the entry's instrument id, so the step can change name, tags
            // and type but not the id.
            GetSynth(patch)->m_instrumentId = GetSynth(file)->m_instrumentId;
            // Copied before the message is sent, because the patch goes to the child document with
            // it and is not read here afterwards.
            const std::string name = patch->m_pName;
            Message place{};
            place.m_code = 35;
            place.m_args[0] = patch;
            e->m_pChildDoc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&place));
            ASSERT_EQ(doc.PatchName(file), name);
        }
        Compare(doc, random, "rename");
        Select(doc, random, 30);
        doc.Cut();
        Compare(doc, random, "cut");
        doc.Paste();
        Compare(doc, random, "paste");
        doc.DBaseSort(static_cast<int>(random() % 5));
        Compare(doc, random, "sort");
        Select(doc, random, 25);
        doc.doClear(IDYES);
        Compare(doc, random, "delete");
        doc.m_storeMode = 1;
        for (int i = 0; i < 50; ++i)
            colltest::Store(doc, RandomPatch(random));
        doc.m_storeMode = 0;
        Compare(doc, random, "store again");
    }
    HsSetAlertHook(nullptr, nullptr);
    DBaseFreeCutDataList();
}

// What a child document changes reaches the lookups without anyone else telling the collection.
TEST(DBaseIndexes, ChildDocumentsTellTheirChanges)
{
    auto* basics = new TestBasics;
    basics->environment = 0;
    basics->programType = 2;
    VTDBaseDoc doc(basics);
    HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
    DataFile* bank = MakePatch({.name = "Bank", .id = 9, .bank = true});
    AllocChunk(&bank->m_pFind, &bank->m_findLen, 128);
    std::strcpy(bank->m_pFind, "Bass");
    colltest::Store(doc, bank);
    colltest::Store(doc, MakePatch({.name = "Old", .id = 7}));
    ASSERT_EQ(doc.GetDataFileCount(), 2);
    VTDataList* bankEntry = doc.Entries()[0];
    VTDataList* patchEntry = doc.Entries()[1];
    ASSERT_NE(doc.ChildDoc(bankEntry), nullptr);
    ASSERT_NE(doc.ChildDoc(patchEntry), nullptr);
    // Counts the entries that have the tag in slot 0. Each call uses a new array, so matches of an
    // earlier search are not counted again.
    auto found = [&doc](const char* tag) {
        CPtrArray entries;
        DBaseFindRecord record{tag, 0, nullptr, "", &entries};
        doc.SendMessage(33069, 0, reinterpret_cast<LPARAM>(&record));
        return entries.GetSize();
    };
    ASSERT_EQ(found("Bass"), 1);

    // The bank renames a tag (record code -100).
    Message rename{};
    // The cast turns -100 into 156, the byte value with the same bits.
    rename.m_code = static_cast<BYTE>(-100);
    rename.m_args[0] = const_cast<char*>("Bass");
    rename.m_args[1] = const_cast<char*>("Keys");
    bankEntry->m_pChildDoc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&rename));
    EXPECT_EQ(found("Bass"), 0);
    EXPECT_EQ(found("Keys"), 1);

    // The editor takes a patch of another name.
    Message place{};
    place.m_code = 35;
    // The id stays 7, so the lookups below differ in the name alone.
    place.m_args[0] = MakePatch({.name = "New", .id = 7});
    patchEntry->m_pChildDoc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&place));
    EXPECT_EQ(doc.FindByIdName(7, "Old"), nullptr);
    // The entry itself is the same as before; only its data changed, so the new name has to lead
    // to the same pointer.
    EXPECT_EQ(doc.FindByIdName(7, "New"), patchEntry);
    EXPECT_TRUE(doc.VerifyName("New", nullptr));
    HsSetAlertHook(nullptr, nullptr);
}

}  // namespace
