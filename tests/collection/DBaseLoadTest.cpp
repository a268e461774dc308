// A collection file of 1,000 entries (patches with names, tags and comments, a bank among every
// hundred) opened: no entry has its child document until asked, and the collection saved holds
// the same bytes whether none, some or all of the entries were given their documents (all of
// them had theirs from the open before they were made when asked). Closing
// it frees every entry, with or without its document: the sanitizer build's leak check, at the
// end of the process, fails the run when anything stays behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempHome.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "helpers/CollectionParts.h"

using colltest::EntryOf;
using colltest::MakePatch;
using colltest::TestBasics;

namespace dbaseload {

constexpr int kEntries = 1000;

TEST(DBaseLoad, EntriesGetTheirDocumentsWhenAskedAndTheSavedFileStaysTheSame)
{
    const std::string folder = tvtest::MakeTempDir("dbase-load");
    auto* basics = new TestBasics;
    basics->environment = 0;  // the program's own: child documents when asked
    basics->programType = 2;
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = "Patch " + std::to_string(i * 7919 % 100003);
        DataFile* file = MakePatch({.name = name.c_str(), .id = 7, .bank = i % 100 == 50, .fill = BYTE(i)});
        AllocChunk(&file->m_pFind, &file->m_findLen, 128);
        std::strcpy(file->m_pFind, i % 3 == 0 ? "Bass" : "Lead");
        std::strcpy(file->m_pFind + 16, i % 5 == 0 ? "Pad" : "");
        AllocChunk(&file->m_pComm, &file->m_commLen, 256);
        std::snprintf(file->m_pComm, 256, "Comment %d", i);
        *tail = EntryOf(file);
        tail = &(*tail)->m_pNext;
    }
    ASSERT_TRUE(DiskDataBaseWrite(basics, 1, folder.c_str(), "Original.klc", chain, false));
    for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
        FreeDataFile(e->m_pDataFile);
    FreeDataList(chain);
    const std::string original = tvtest::ReadFileBytes(folder + "/Original.klc");
    ASSERT_GT(original.size(), size_t{kEntries} * 100);

    auto* doc = new VTDBaseDoc(basics);
    chain = nullptr;
    ASSERT_TRUE(DiskDataBaseRead(basics, 6, folder.c_str(), "Original.klc", &chain));
    ASSERT_TRUE(doc->Add(chain));
    ASSERT_EQ(doc->GetDataFileCount(), kEntries);
    for (VTDataList* entry : doc->Entries())
        ASSERT_EQ(entry->m_pChildDoc, nullptr) << "opening made a child document";

    struct Step {
        const char* file;
        int every;  // entries given their document before this save: every n-th, 0 none
    };
    std::string none;
    for (const Step& step : {Step{"None.klc", 0}, Step{"Some.klc", 3}, Step{"All.klc", 1}}) {
        for (size_t i = 0; step.every != 0 && i < doc->Entries().size(); i += size_t(step.every)) {
            VTDataList* entry = doc->Entries()[i];
            VTDoc* child = doc->ChildDoc(entry);
            ASSERT_NE(child, nullptr) << i;
            EXPECT_EQ(doc->ChildDoc(entry), child) << "made once";
            EXPECT_EQ(child->GetDataFile(), entry->m_pDataFile);
        }
        doc->SetFile(folder.c_str(), step.file);
        ASSERT_EQ(doc->FileSaveIt(), 1) << step.file;
        const std::string saved = tvtest::ReadFileBytes(folder + "/" + step.file);
        if (step.every == 0)
            none = saved;
        EXPECT_TRUE(saved == none) << step.file << " differs from the save without documents";
        EXPECT_GT(saved.size(), original.size() / 2);
    }
    delete doc;
}

}  // namespace dbaseload
