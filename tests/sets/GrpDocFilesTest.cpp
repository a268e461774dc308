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
    void SetUp() override
    {
        folder = fs::path(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        HsSetFilePanelHook(&SetFiles::Answer, this);
        HsSetAlertHook([](const HsAlert&, void* self) { return ++static_cast<SetFiles*>(self)->alerts, 0; },
                       this);
        auto* entry = new VTDataList;
        entry->m_pDataFile = Patch(7001, "Demo/Programs");
        ASSERT_TRUE(doc.Add(entry));
    }
    void TearDown() override
    {
        HsSetFilePanelHook(nullptr, nullptr);
        HsSetAlertHook(nullptr, nullptr);
    }

    static const char* Answer(const HsFilePanel& panel, void* context)
    {
        auto* self = static_cast<SetFiles*>(context);
        self->panels.push_back(panel.initialFolder != nullptr ? panel.initialFolder : "");
        self->titles.push_back(panel.title != nullptr ? panel.title : "");
        return self->answer.empty() ? nullptr : self->answer.c_str();
    }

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

TEST_F(SetFiles, UnnamedSetsAskForAPlaceNamedOnesWriteAtOnce)
{
    struct Case {
        const char* name;
        size_t panelsShown;
    };
    for (const Case& c : {Case{"", 1}, Case{"New", 1}, Case{"Mine.kls", 0}}) {
        SCOPED_TRACE(c.name);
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

TEST_F(SetFiles, PanelStartsInTheFirstFolderOfTheComponent)
{
    char data[256] = {};
    doc.GetBasics()->MainGetDataPath(data, sizeof data);
    answer.clear();
    EXPECT_FALSE(doc.FileSaveAsWithResult());
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].rfind(data, 0), 0u) << panels[0];
    EXPECT_EQ(fs::path(panels[0]).filename(), "Demo") << panels[0];
}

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

TEST_F(SetFiles, WrittenSetReadsBack)
{
    answer = (folder / "Round.kls").string();
    ASSERT_EQ(doc.SaveAs(), 1);
    VTDataList* list = nullptr;
    ASSERT_TRUE(DiskDataBaseRead(doc.GetBasics(), 1, folder.c_str(), "Round.kls", &list));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetSynth(list->m_pDataFile)->m_instrumentId, 7001);
    EXPECT_EQ(list->m_pNext, nullptr);
    FreeListAndFiles(list);
}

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
