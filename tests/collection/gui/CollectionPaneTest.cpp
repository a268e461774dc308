// The collection in the running program: a "Default.klc" of three patches in the data folder
// shows in the pane that View > Collection opens, a store from the program lands in the file at
// once, and a picture of the window is left in the test output folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "gtk/private/NativeWidgets.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/Gdi.h"
#include "shell/MainFrame.h"
#include "shell/ShellMessages.h"
#include "tests/platform/gui/helpers/GdkInput.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace {

DataFile* Patch(const char* name, WORD id)
{
    DataFile* file = tvtest::MakeDataFile("Demo", 16, false, id);
    AllocChunk(&file->m_pName, &file->m_nameLen, 33);
    std::strncpy(file->m_pName, name, 32);
    GetSynth(file)->m_namesInNamePart = 1;
    return file;
}

int CountEntries(VTBasics* basics, const std::string& folder)
{
    VTDataList* list = nullptr;
    if (!DiskDataBaseRead(basics, 1, folder.c_str(), "Default.klc", &list))
        return -1;
    int count = 0;
    for (VTDataList* e = list; e != nullptr; e = e->m_pNext) {
        ++count;
        FreeDataFile(e->m_pDataFile);
    }
    FreeDataList(list);
    return count;
}

struct Seen {
    bool shown = false;
    int found = 0;         // entries of ids 1 to 3 the pane's collection answers by their data file
    int afterStore = -1;   // entries in the file after one store
    LRESULT hostKind = 0;  // the pane's host asked what kind of window it is, as Move To asks
    bool pictureSaved = false;
};

}  // namespace

TEST(CollectionPane, ShowsDefaultKlcAndSavesWhatIsStored)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    Seen seen;
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        VTClient& client = frame.m_client;
        char data[256] = {};
        client.m_basics->MainGetDataPath(data, sizeof data);
        const std::string folder = std::string(data) + "/Collections";
        CreateDirectory(data, nullptr);
        CreateDirectory(folder.c_str(), nullptr);
        VTDataList* chain = nullptr;
        VTDataList** tail = &chain;
        for (WORD id = 1; id <= 3; ++id) {
            *tail = new VTDataList;
            (*tail)->m_pDataFile = Patch(("Patch " + std::to_string(id)).c_str(), id);
            tail = &(*tail)->m_pNext;
        }
        ASSERT_TRUE(DiskDataBaseWrite(client.m_basics, 1, folder.c_str(), "Default.klc", chain, false));
        for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
            FreeDataFile(e->m_pDataFile);
        FreeDataList(chain);

        GtkWidget* bar = HsNativeOf(frame.m_pWindow)->menuBar;
        ASSERT_NE(bar, nullptr);
        GtkWidget* item = tvtest::FindMenuItem(bar, "Collection");
        ASSERT_NE(item, nullptr);
        // A pane made at start read the folder before the file was there: it goes, so that the
        // menu opens a new one on the file, as at the next start.
        if (client.m_dbaseHost.m_hWnd != nullptr)
            client.m_dbaseHost.SendMessage(WM_CLOSE, 0, 0);
        ASSERT_EQ(client.DBaseWindow(), nullptr);
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
        CWnd* pane = client.DBaseWindow();
        seen.shown = pane != nullptr;
        ASSERT_NE(pane, nullptr);
        for (WORD id = 1; id <= 3; ++id) {
            Message record{};
            record.m_code = 50;
            record.m_args[0] = reinterpret_cast<void*>(static_cast<intptr_t>(id));
            // The answer is the entry's data file, whole: a cut pointer would crash here.
            const auto* file = reinterpret_cast<const DataFile*>(
                pane->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)));
            const std::string name = "Patch " + std::to_string(id);
            seen.found += file != nullptr && file->m_pName != nullptr && name == file->m_pName ? 1 : 0;
        }
        // Move To lists the children of the client that answer a kind: the pane's host passes
        // the question to the pane, which answers as a collection.
        Message kind{};
        kind.m_code = 34;
        seen.hostKind = client.m_dbaseHost.SendMessage(0x8000, 1, reinterpret_cast<LPARAM>(&kind));
        tvtest::Pump([] { return false; }, 300);
        const char* output = std::getenv("TV_TEST_OUTPUT");
        const std::string path =
            std::string(output != nullptr ? output : "/tmp") + "/tonevault-collection-pane.png";
        seen.pictureSaved = HsSaveWindowPng(&frame, path.c_str()) != 0;

        // A store through the program's path (the client's 33072): the file holds it at once.
        DataFile* stored = Patch("Stored", 4);
        client.SendMessage(WM_CLIENT_DBASE72, 1, reinterpret_cast<LPARAM>(stored));
        FreeDataFile(stored);
        seen.afterStore = CountEntries(client.m_basics, folder);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.alerts.empty()) << (run.alerts.empty() ? std::string() : run.alerts.front());
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.found, 3);
    EXPECT_TRUE(seen.pictureSaved);
    EXPECT_EQ(seen.afterStore, 4);
    EXPECT_EQ(seen.hostKind, 17003);
}
