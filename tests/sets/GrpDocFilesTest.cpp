// Saving a set: when the save panel opens, where it starts, what a failed or cancelled save
// leaves, and that the file written reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "sets/VTGrpDoc.h"

namespace {

namespace fs = std::filesystem;

// Builds a single patch with an 8-byte body, matching m_dataLength. The folder text matters to the
// panel test, which expects the save panel to start in its first part.
DataFile* Patch(WORD id, const char* folderText)
{
    DataFile* file = AllocDataFile();
    Synth synth{};
    std::strcpy(synth.m_make, "Demo");
    std::strcpy(synth.m_model, "Demo Program");
    std::strcpy(synth.m_folder, folderText);
    synth.m_instrumentId = id;
    synth.m_patchCount = 1;
    synth.m_dataLength = 8;
    AllocChunk(&file->m_pShdr, &file->m_shdrLen, sizeof synth, &synth);
    AllocChunk(&file->m_pBody, &file->m_bodyLen, 8);
    return file;
}

// Answers every save panel with `answer` (empty: Cancel) and every alert with its first button.
class SetFiles : public ::testing::Test {
protected:
    // Each test works in a folder named after itself, so tests don't see one another's files. Both
    // hooks get the fixture as context because they are plain functions without a this pointer.
    void SetUp() override
    {
        folder = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files of an earlier run would let the checks for existing files pass without a save.
        fs::remove_all(folder);
        fs::create_directories(folder);
        HsSetFilePanelHook(&SetFiles::Answer, this);
        // The comma expression counts the alert, then yields 0, the index of the first button.
        HsSetAlertHook([](const HsAlert&, void* self) { return ++static_cast<SetFiles*>(self)->alerts, 0; },
                       this);
        auto* entry = new VTDataList;
        entry->m_pDataFile = Patch(7001, "Demo/Programs");
        ASSERT_TRUE(doc.Add(entry));
    }
    // The hooks hold a pointer to this fixture and would outlive it, so they are taken out before
    // it is destroyed.
    void TearDown() override
    {
        HsSetFilePanelHook(nullptr, nullptr);
        HsSetAlertHook(nullptr, nullptr);
    }

    // Records what the panel was asked, then answers. The returned pointer refers to the fixture's
    // string and stays valid until a test assigns answer again; null stands for Cancel.
    static const char* Answer(const HsFilePanel& panel, void* context)
    {
        auto* self = static_cast<SetFiles*>(context);
        // A null folder is recorded as empty text, since a std::string can't be built from null.
        self->panels.push_back(panel.initialFolder != nullptr ? panel.initialFolder : "");
        self->titles.push_back(panel.title != nullptr ? panel.title : "");
        return self->answer.empty() ? nullptr : self->answer.c_str();
    }

    // Gives the set a place directly, as if it had been saved there before, without opening a
    // panel.
    void Name(const char* name)
    {
        std::strcpy(doc.fileRecord.folder, folder.c_str());
        std::strcpy(doc.fileRecord.name, name);
    }

    fs::path folder;
    std::string answer;
    std::vector<std::string> panels;
    std::vector<std::string> titles;
    int alerts = 0;
    VTGrpDoc doc{AllocVTBasics(nullptr)};
};

// An empty name and "New" both count as unnamed and open one panel each; "Mine.kls" is written
// straight into the folder of the record.
TEST_F(SetFiles, UnnamedSetsAskForAPlaceNamedOnesWriteAtOnce)
{
    struct Case {
        const char* name;
        size_t panelsShown;
    };
    for (const Case& c : {Case{"", 1}, Case{"New", 1}, Case{"Mine.kls", 0}}) {
        SCOPED_TRACE(c.name);
        // Panels are cleared for each case but titles are not, so the two titles checked after the
        // loop come from the two unnamed cases.
        panels.clear();
        Name(c.name);
        answer = (folder / "Chosen.kls").string();
        doc.fileRecord.modified = 1;
        EXPECT_EQ(doc.FileSave(), true);
        EXPECT_EQ(panels.size(), c.panelsShown);
        EXPECT_EQ(doc.fileRecord.modified, 0);
        EXPECT_TRUE(fs::exists(folder / (c.panelsShown != 0 ? "Chosen.kls" : c.name)));
    }
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Save Set As...");
}

// The component's folder text is "Demo/Programs", so the start folder must lie under the data path
// and end in "Demo".
TEST_F(SetFiles, PanelStartsInTheFirstFolderOfTheComponent)
{
    char data[256] = {};
    doc.GetBasics()->MainGetDataPath(data, sizeof data);
    // Cancelling is enough here, because the start folder is recorded before the answer is given.
    answer.clear();
    EXPECT_FALSE(doc.FileSaveAsWithResult());
    ASSERT_EQ(panels.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(panels[0].rfind(data, 0), 0u) << panels[0];
    EXPECT_EQ(fs::path(panels[0]).filename(), "Demo") << panels[0];
}

// The two failures differ in what they leave: Cancel keeps the old name, while a failed write has
// already taken over the chosen one. The set stays modified in both.
TEST_F(SetFiles, CancelOrFailedWriteKeepsTheSetModified)
{
    Name("Old.kls");
    doc.fileRecord.modified = 1;
    answer.clear();
    EXPECT_EQ(doc.SaveAs(), 0);
    EXPECT_STREQ(doc.fileRecord.name, "Old.kls");
    EXPECT_EQ(doc.GetDirty(), 1);

    // A folder that is a file cannot take the set, whoever runs the test.
    std::ofstream(folder / "blocker") << "x";
    answer = (folder / "blocker" / "Set.kls").string();
    EXPECT_EQ(doc.SaveAs(), 0);
    EXPECT_STREQ(doc.fileRecord.name, "Set.kls");
    EXPECT_EQ(doc.GetDirty(), 1);
    EXPECT_GE(alerts, 1);  // the writer says why
}

// Checks the file through the reader instead of its bytes: one component, the same identifier and
// no further entry.
TEST_F(SetFiles, WrittenSetReadsBack)
{
    answer = (folder / "Round.kls").string();
    ASSERT_EQ(doc.SaveAs(), 1);
    VTDataList* list = nullptr;
    ASSERT_TRUE(DiskDataBaseRead(doc.GetBasics(), 1, folder.c_str(), "Round.kls", &list));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetSynth(list->m_pDataFile)->m_instrumentId, 7001);
    EXPECT_EQ(list->m_pNext, nullptr);
    // The list read from disk belongs to the caller, together with its data files.
    FreeListAndFiles(list);
}

TEST_F(SetFiles, SetsOfAnyNameSaveAndReadBack)
{
    // Save Set As into folders and names with spaces and letters outside ASCII: the set keeps
    // its folder and name as chosen and reads back from them. A path longer than the program's
    // 256-byte buffers is refused, and the user is told: no file lands in a folder of another
    // name.
    const fs::path base = folder / "S\xC3\xA4tze 1";
    // Fills the path to an exact length: base, a slash and the x letters make 254 bytes, and the
    // two-byte letter brings the folder alone to 256, leaving no room for a terminator in a
    // 256-byte buffer. A cut after 255 bytes would also split that last letter in half.
    const std::string deep = (base / std::string(253 - base.string().size(), 'x')).string() +
                             "\xC3\xBC";
    const struct {
        const char* label;
        std::string folder;
        std::string name;
        bool saved;
    } cases[] = {
        {"ASCII", (base / "Sets").string(), "Bank 1.kls", true},
        {"spaces", (base / "My  Sets").string(), "Night Pad  2.kls", true},
        {"\xC3\xBC", (base / "Gr\xC3\xBC\xC3\x9F""e").string(), "M\xC3\xBCnchen.kls", true},
        {"CJK", (base / "\xE9\x9F\xB3\xE8\x89\xB2").string(), "\xE3\x83\x90\xE3\x83\xB3\xE3\x82\xAF.kls", true},
        {"too long", deep, "Cut.kls", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder exists in every case, so the refusal of the long one can't come from a
        // missing folder.
        fs::create_directories(fs::path(c.folder));
        answer = c.folder + "/" + c.name;
        alerts = 0;
        doc.fileRecord.modified = 1;
        EXPECT_EQ(doc.SaveAs(), c.saved ? 1 : 0);
        if (!c.saved) {
            EXPECT_EQ(alerts, 1);
            EXPECT_EQ(doc.GetDirty(), 1);
            // A shortened path could end up in a neighbouring folder, so everything below base is
            // searched for the file, not just the chosen place.
            for (const auto& entry : fs::recursive_directory_iterator(base))
                EXPECT_NE(entry.path().filename(), "Cut.kls") << entry.path();
            continue;
        }
        EXPECT_EQ(alerts, 0);
        // Compared byte for byte, so a doubled space or a re-encoded letter would show.
        EXPECT_STREQ(doc.fileRecord.folder, c.folder.c_str());
        EXPECT_STREQ(doc.fileRecord.name, c.name.c_str());
        VTDataList* list = nullptr;
        ASSERT_TRUE(DiskDataBaseRead(doc.GetBasics(), 1, c.folder.c_str(), c.name.c_str(), &list));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(GetSynth(list->m_pDataFile)->m_instrumentId, 7001);
        FreeListAndFiles(list);
    }
}

// Slash, colon and backslash all separate, and whichever comes first ends the result: "A:B/C"
// gives "A". Text without a separator is kept whole, and a leading separator gives empty text.
TEST(GetFirstFolder, CutsAtTheFirstSeparator)
{
    struct Case {
        const char* source;
        const char* expected;
    };
    for (const Case& c : {Case{"A/B", "A"}, Case{"A:B/C", "A"}, Case{"A\\B", "A"}, Case{"Plain", "Plain"},
                          Case{"", ""}, Case{"/lead", ""}}) {
        char out[64];
        EXPECT_STREQ(GetFirstFolder(c.source, out), c.expected) << c.source;
    }
}

}  // namespace
