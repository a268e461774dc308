// The desktop-file menu and the tag rename over a data folder: which files are read, which are
// written, and which are left as they were (links it cannot load, read-only files, link loops).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/private/Menu.h"
#include "hostshim/Menu.h"
#include "shell/DiskStructure.h"
#include "tests/core/DiskTestSupport.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffDataFile.h"

namespace {

using namespace disktest;
namespace fs = std::filesystem;

// A single-patch data file carrying the tags, each in its own 16-byte entry.
FilePtr TaggedFile(std::initializer_list<const char*> tags)
{
    FilePtr file = MakePatchFile(1, 6);
    AllocChunk(&file->m_pFind, &file->m_findLen, 128);
    int at = 0;
    for (const char* tag : tags) {
        std::strncpy(file->m_pFind + at, tag, 15);
        at += 16;
    }
    return file;
}

std::vector<std::string> Tags(const DataFile* file)
{
    std::vector<std::string> tags;
    for (DWORD at = 0; file->m_pFind != nullptr && at + 16 <= file->m_findLen; at += 16)
        if (file->m_pFind[at] != '\0')
            tags.emplace_back(file->m_pFind + at);
    return tags;
}

fs::file_time_type Stamp(const std::string& path) { return fs::last_write_time(path); }

class TagRename : public DiskTest {
protected:
    void SetUp() override
    {
        DiskTest::SetUp();
        m_data = Path("data");
        fs::create_directories(m_data);
    }
    // Renames old to new under the data folder; the number of files rewritten.
    int Rename(const char* oldTag, const char* newTag)
    {
        DiskStructureUpdate update(nullptr, m_data.c_str(), 0, oldTag, newTag, m_basics.get());
        update.Create();
        const int rewritten = update.ProcessFiles();
        m_leftAlone = update.LeftAlone();
        return rewritten;
    }
    void WriteSingle(const std::string& folder, const char* name, std::initializer_list<const char*> tags)
    {
        FilePtr file = TaggedFile(tags);
        ASSERT_TRUE(DiskWrite(m_basics.get(), 1, folder.c_str(), name, file.get(), kTypeDataFile));
    }
    std::vector<std::string> SingleTags(const std::string& folder, const char* name)
    {
        FilePtr file = NewFile();
        EXPECT_TRUE(DiskRead(m_basics.get(), 1, name, folder.c_str(), "", file.get()));
        return Tags(file.get());
    }

    std::string m_data;
    std::vector<std::string> m_leftAlone;
};

}  // namespace

TEST(TagReplace, ReplacesWholeEntriesInAnyLetterCaseOnly)
{
    const struct {
        std::vector<const char*> tags;
        const char* oldTag;
        bool changed;
        std::vector<std::string> after;
    } cases[] = {
        {{"bass", "Lead"}, "BASS", true, {"Synth", "Lead"}},
        {{"Bass2"}, "Bass", false, {"Bass2"}},
        {{"Pad", "PAD"}, "pad", true, {"Synth", "Synth"}},
        {{}, "Bass", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldTag);
        FilePtr file = MakePatchFile();
        AllocChunk(&file->m_pFind, &file->m_findLen, 128);
        for (size_t i = 0; i < c.tags.size(); ++i)
            std::strcpy(file->m_pFind + 16 * i, c.tags[i]);
        EXPECT_EQ(ReplaceDataFileTag(file.get(), c.oldTag, "Synth"), c.changed);
        EXPECT_EQ(Tags(file.get()), c.after);
    }
    // No tag part, or one shorter than an entry: nothing to replace.
    FilePtr bare = MakePatchFile();
    EXPECT_FALSE(ReplaceDataFileTag(bare.get(), "Bass", "Synth"));
    AllocChunk(&bare->m_pFind, &bare->m_findLen, 8);
    std::strcpy(bare->m_pFind, "Bass");
    EXPECT_FALSE(ReplaceDataFileTag(bare.get(), "Bass", "Synth"));
    // A new tag longer than an entry holds is cut to 15 characters.
    FilePtr longer = TaggedFile({"Bass"});
    EXPECT_TRUE(ReplaceDataFileTag(longer.get(), "bass", "Sixteen letters!"));
    EXPECT_EQ(Tags(longer.get()), std::vector<std::string>{"Sixteen letters"});
}

TEST_F(TagRename, RewritesOnlyTheFilesThatCarryTheTag)
{
    WriteSingle(m_data, "Carries", {"bass"});
    WriteSingle(m_data, "Other", {"Bass2"});
    fs::create_directories(m_data + "/Deeper/Still");
    WriteSingle(m_data + "/Deeper/Still", "Nested.dat", {"Lead", "BASS"});
    // A library holding the tag in one member, and a set and a collection holding it.
    FilePtr shared = MakePatchFile(1, 6);
    VTDataList* members = MakeList({TaggedFile({"Pad"}).release(), TaggedFile({"Bass"}).release()});
    ASSERT_TRUE(DiskLibraryWrite(m_basics.get(), 0, m_data.c_str(), "Lib.kll", members, shared.get()));
    FreeAll(members);
    for (const char* name : {"Set.kls", "Store.klc"}) {
        VTDataList* list = MakeList({TaggedFile({"bass"}).release()});
        ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, m_data.c_str(), name, list, false));
        FreeAll(list);
    }
    // A file without an extension whose form begins with the header, as older files do.
    const std::string older = Form("BANK", DiskBytes()
                                               .Chunk("SHDR", SynthBytes())
                                               .Chunk("FIND", std::string("BASS") + std::string(124, '\0'))
                                               .str());
    tvtest::WriteFileBytes(m_data + "/Older", older);
    // A SysEx file is never opened, whatever it holds; an .ini neither.
    WriteSingle(m_data, "Dump.syx", {"bass"});
    WriteSingle(m_data, "Notes.ini", {"bass"});
    const std::string sysex = tvtest::ReadFileBytes(m_data + "/Dump.syx");
    const auto otherStamp = Stamp(m_data + "/Other");

    EXPECT_EQ(Rename("Bass", "Low"), 6);
    EXPECT_TRUE(m_leftAlone.empty());
    EXPECT_EQ(SingleTags(m_data, "Carries"), std::vector<std::string>{"Low"});
    EXPECT_EQ(SingleTags(m_data + "/Deeper/Still", "Nested.dat"), (std::vector<std::string>{"Lead", "Low"}));
    EXPECT_EQ(SingleTags(m_data, "Other"), std::vector<std::string>{"Bass2"});
    EXPECT_EQ(SingleTags(m_data, "Older"), std::vector<std::string>{"Low"});
    EXPECT_EQ(Stamp(m_data + "/Other"), otherStamp);
    EXPECT_EQ(tvtest::ReadFileBytes(m_data + "/Dump.syx"), sysex);

    FilePtr sharedBack = NewFile();
    VTDataList* list = nullptr;
    ASSERT_TRUE(DiskLibraryRead(m_basics.get(), 0, m_data.c_str(), "Lib.kll", &list, sharedBack.get()));
    auto entries = Entries(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(Tags(entries[0]->m_pDataFile), std::vector<std::string>{"Pad"});
    EXPECT_EQ(Tags(entries[1]->m_pDataFile), std::vector<std::string>{"Low"});
    FreeAll(list);
    ASSERT_TRUE(DiskDataBaseRead(m_basics.get(), 0, m_data.c_str(), "Store.klc", &list));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Tags(list->m_pDataFile), std::vector<std::string>{"Low"});
    FreeAll(list);
    EXPECT_EQ(m_alerts.Alerts().size(), 0u);
}

TEST_F(TagRename, LeavesAloneWhatItCannotWriteBackWhole)
{
    // An untouched library keeps its modification time.
    FilePtr shared = MakePatchFile(1, 6);
    VTDataList* members = MakeList({TaggedFile({"Pad"}).release()});
    ASSERT_TRUE(DiskLibraryWrite(m_basics.get(), 0, m_data.c_str(), "Untouched.kll", members, shared.get()));
    FreeAll(members);
    // A collection with a link to a file that is gone: rewriting it would drop the link.
    FilePtr link = NewFile();
    std::strcpy(link->m_linkDir, m_data.c_str());
    std::strcpy(link->m_linkFile, "Gone.dat");
    link->m_linkFlag = 1;
    VTDataList* list = MakeList({TaggedFile({"Bass"}).release(), link.release()});
    ASSERT_TRUE(DiskDataBaseWrite(m_basics.get(), 1, m_data.c_str(), "Linked.klc", list, false));
    FreeAll(list);
    // A read-only data file.
    WriteSingle(m_data, "Locked", {"Bass"});
    ASSERT_EQ(chmod((m_data + "/Locked").c_str(), 0444), 0);
    // A file without an extension but with another header, and one too short to have one.
    const std::string stranger = "FORMxxxxBANKXXXX" + std::string(64, 'b');
    tvtest::WriteFileBytes(m_data + "/Stranger", stranger);
    tvtest::WriteFileBytes(m_data + "/Short", "FORM");
    // A link to the data folder itself: the walk must not follow it.
    ASSERT_EQ(symlink(m_data.c_str(), (m_data + "/Loop").c_str()), 0);

    const std::string linked = tvtest::ReadFileBytes(m_data + "/Linked.klc");
    const std::string locked = tvtest::ReadFileBytes(m_data + "/Locked");
    const auto untouched = Stamp(m_data + "/Untouched.kll");
    EXPECT_EQ(Rename("bass", "Low"), 0);
    EXPECT_EQ(tvtest::ReadFileBytes(m_data + "/Linked.klc"), linked);
    EXPECT_EQ(tvtest::ReadFileBytes(m_data + "/Locked"), locked);
    EXPECT_EQ(tvtest::ReadFileBytes(m_data + "/Stranger"), stranger);
    EXPECT_EQ(Stamp(m_data + "/Untouched.kll"), untouched);
    // Each is named, with its reason, in the walk's order.
    ASSERT_EQ(m_leftAlone.size(), 2u);
    const std::string named = m_leftAlone[0] + "\n" + m_leftAlone[1];
    EXPECT_NE(named.find("(links it could not load): " + m_data + "/Linked.klc"), std::string::npos) << named;
    EXPECT_NE(named.find("(read-only): " + m_data + "/Locked"), std::string::npos) << named;
    // Read quietly: the missing link and the strange files raise no message.
    EXPECT_EQ(m_alerts.Alerts().size(), 0u);
}

TEST_F(TagRename, TheTreeListsFoldersFirstAndNumbersFilesAcrossTheWalk)
{
    fs::create_directories(m_data + "/Sub");
    tvtest::WriteFileBytes(m_data + "/a.txt", "x");
    tvtest::WriteFileBytes(m_data + "/Sub/b.txt", "x");
    ASSERT_EQ(symlink(m_data.c_str(), (m_data + "/Sub/Up").c_str()), 0);
    DiskStructureUpdate update(nullptr, (m_data + "/").c_str(), 100, "a", "b", m_basics.get());
    EXPECT_EQ(update.Create(), 2);
    const FileStructureUpdate* first = update.Root();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_folder, 1);
    EXPECT_STREQ(first->m_name, "Sub");
    ASSERT_NE(first->m_pNext, nullptr);
    EXPECT_STREQ(first->m_pNext->m_name, "a");
    EXPECT_EQ(first->m_pNext->m_number, 101);
    // The link inside Sub is not an entry: only b.txt.
    ASSERT_NE(first->m_pChild, nullptr);
    EXPECT_STREQ(first->m_pChild->m_fileName, "b.txt");
    EXPECT_EQ(first->m_pChild->m_number, 102);
    EXPECT_EQ(first->m_pChild->m_pNext, nullptr);
}

TEST_F(TagRename, DesktopMenuListsTheDesktopFilesOfTheFolderOnly)
{
    DiskStructure menu(m_data.c_str(), 15000);
    CMenu empty;
    ASSERT_TRUE(empty.CreatePopupMenu());
    EXPECT_EQ(menu.Create(), 0);
    menu.BuildMenu(&empty);
    EXPECT_EQ(empty.GetMenuItemCount(), 0);

    tvtest::WriteFileBytes(m_data + "/Evening.klw", "desk");
    tvtest::WriteFileBytes(m_data + "/Other.kls", "set");
    fs::create_directories(m_data + "/Sub");
    tvtest::WriteFileBytes(m_data + "/Sub/Deep.klw", "desk");
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    EXPECT_EQ(menu.Create(), 1);
    menu.BuildMenu(&popup);
    ASSERT_EQ(popup.GetMenuItemCount(), 1);
    const HsMenuItem& item = popup.m_hMenu->items[0];
    EXPECT_EQ(item.tag, 15001);
    EXPECT_EQ(item.title, "Evening");
    EXPECT_EQ(std::string(menu.PathOf(15001)), m_data + "/Evening.klw");
    EXPECT_EQ(menu.PathOf(15002), nullptr);
}
