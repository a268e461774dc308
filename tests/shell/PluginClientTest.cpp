// The single-instrument client inside a plug-in host: its set window shows the plug-in's own set
// document, which its parent gives, and a set file opens only with what belongs to the plug-in's
// instrument, which its parent decides; opened files stay off the recent-file list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempHome.h"
#include "core/DataFile.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "sets/GrpModule.h"
#include "sets/VTGrpDoc.h"
#include "shell/ShellMessages.h"
#include "shell/VTClient.h"
#include "tests/plugins/helpers/FakeSet.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace {

// A set file of components of these type ids; its path.
std::string SetFile(const std::string& folder, const char* name, std::initializer_list<WORD> ids)
{
    VTDataList* list = nullptr;
    VTDataList** next = &list;
    for (WORD id : ids) {
        *next = new VTDataList;
        (*next)->m_pDataFile = MakeDriverFile(id);
        next = &(*next)->m_pNext;
    }
    VTBasics basics(nullptr);
    EXPECT_TRUE(DiskDataBaseWrite(&basics, 1, folder.c_str(), name, list, true));
    FreeListAndFiles(list);
    return folder + "/" + name;
}

// The plug-in's client window as VTClient meets it: its set document, and the check that keeps
// the components of the plug-in's instrument (type id 1).
class PluginParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_PLUGIN_SETDOC)
            return reinterpret_cast<LRESULT>(doc);
        if (message == WM_PLUGIN_VERIFYLIST) {
            ++checks;
            auto** list = reinterpret_cast<VTDataList**>(l);
            VTDataList* kept = nullptr;
            VTDataList** tail = &kept;
            for (VTDataList* entry = *list; entry != nullptr;) {
                VTDataList* next = entry->m_pNext;
                entry->m_pNext = nullptr;
                if (GetSynth(entry->m_pDataFile)->m_instrumentId == 1) {
                    *tail = entry;
                    tail = &entry->m_pNext;
                } else {
                    FreeListAndFiles(entry);
                }
                entry = next;
            }
            *list = kept;
            return 0;
        }
        return CWnd::WindowProc(message, w, l);
    }
    VTGrpDoc* doc = nullptr;
    int checks = 0;
};

class RecentFiles : public CWinApp {
public:
    void AddToRecentFileList(const char* path) override { recent.emplace_back(path); }
    std::vector<std::string> recent;
};

TEST(PluginClient, ShowsThePluginsSetAndOpensOnlyFilesOfItsInstrument)
{
    tvtest::ConfigureShellPaths();
    tvtest::ShellAlerts alerts;
    const int saved = VTBasics::Environment;
    VTBasics::Environment = 2;
    RecentFiles app;
    VTGrpDoc* doc = CreateVTGrpDoc(nullptr);
    ASSERT_NE(doc, nullptr);
    PluginParent parent;
    parent.doc = doc;
    ASSERT_TRUE(parent.Create(nullptr, "plug-in", 0, CRect(0, 0, 900, 700), nullptr, 0));
    {
        VTClient client(&parent);
        ASSERT_TRUE(client.Create(nullptr, "", 3, CRect(0, 0, 900, 700), &parent, 1));
        CWnd* set = client.SetWindow();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(doc->GetDocWnd(), set) << "a set window over the plug-in's own document";

        const std::string folder = tvtest::MakeTempDir("client-sets");
        EXPECT_FALSE(client.OpenFile(SetFile(folder, "Other.kls", {7, 8}).c_str()));
        EXPECT_EQ(parent.checks, 1);
        EXPECT_EQ(alerts.Count("The editor can only open files created for this instrument.\nPlease select another file."), 1);
        EXPECT_EQ(doc->GrpBuildDataList(), nullptr) << "the set stays as it was";

        EXPECT_TRUE(client.OpenFile(SetFile(folder, "Own.kls", {7, 1}).c_str()));
        EXPECT_EQ(parent.checks, 2);
        VTDataList* list = doc->GrpBuildDataList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(GetSynth(list->m_pDataFile)->m_instrumentId, 1);
        EXPECT_EQ(list->m_pNext, nullptr);
        EXPECT_TRUE(app.recent.empty());
        client.DestroyWindow();
    }
    parent.DestroyWindow();
    delete doc;
    VTBasics::Environment = saved;
}

}  // namespace
