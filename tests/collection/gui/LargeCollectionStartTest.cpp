// A user's collection of 20,000 patches: a first run writes "Default.klc" with the program's own
// writer (the demo instrument's program, each copy with its own name), the program is started
// again on it, its collection pane holds every entry, a patch found by its name opens in the
// set's program editor, and the start's time and resident memory are written to the test output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ResidentMemory.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/VTDataList.h"
#include "editor/TVTEdit.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "core/codec/PatchNames.h"
#include "hostshim/App.h"
#include "hostshim/Arrays.h"
#include "hostshim/Files.h"
#include "shell/MainFrame.h"
#include "studio/VTStudioDoc.h"
#include "tests/shell/gui/helpers/DemoSetRows.h"
#include "tests/shell/gui/helpers/ProgramRun.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace largecoll {

constexpr int kEntries = 20000;
constexpr int kMsgFindByTag = 33069;

std::string NameOf(int i) { return "Patch " + std::to_string(i); }

// Writes the collection into the data folder the program reads it from; false when it fails.
bool WriteCollection(VTBasics* basics)
{
    char data[256] = {};
    basics->MainGetDataPath(data, sizeof data);
    const std::string folder = std::string(data) + "/Collections";
    CreateDirectory(data, nullptr);
    CreateDirectory(folder.c_str(), nullptr);
    DataFile* program = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(tvtest::kDemoProgram));
    if (program == nullptr)
        return false;
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (int i = 0; i < kEntries; ++i) {
        DataFile* file = AllocDataDup(program);
        std::string name = NameOf(i);
        basics->SetPatchName(file, 0, name.data());
        *tail = new VTDataList;
        (*tail)->m_pDataFile = file;
        tail = &(*tail)->m_pNext;
    }
    FreeDataFile(program);
    const bool written = DiskDataBaseWrite(basics, 1, folder.c_str(), "Default.klc", chain, false);
    for (VTDataList* e = chain; e != nullptr; e = e->m_pNext)
        FreeDataFile(e->m_pDataFile);
    FreeDataList(chain);
    return written;
}

struct Seen {
    bool written = false;
    double startSeconds = 0;
    double residentMb = 0;
    int names = -1;        // the names the pane's collection answers for the instrument
    bool found = false;    // the entry of one name among them
    int withDocuments = -1;  // entries that have their child document after the start
    bool opened = false;   // its copy opened in the editor with its controls
};


TEST(LargeCollection, StartsWithTwentyThousandEntriesAndOpensOneByName)
{
    ASSERT_TRUE(HsInitGtk()) << "no display";
    Seen seen;
    const tvtest::ProgramRun first =
        tvtest::RunProgram([&](CMainFrame& frame) { seen.written = WriteCollection(frame.m_client.m_basics); });
    ASSERT_EQ(first.status, 0);
    ASSERT_TRUE(seen.written);

    const auto start = std::chrono::steady_clock::now();
    const tvtest::ProgramRun run = tvtest::RunProgram([&](CMainFrame& frame) {
        seen.startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seen.residentMb = tvtest::ResidentMb();
        CWnd* pane = frame.m_client.DBaseWindow();
        ASSERT_NE(pane, nullptr);
        // Every name of the demo program's entries, through the pane as the program asks it.
        CStringArray names;
        CPtrArray entries;
        char type[13] = {};
        DataFile* program = StudioDoc.DrvLoadMidi(0, StudioDoc.GetDriverWithID(tvtest::kDemoProgram));
        ASSERT_NE(program, nullptr);
        std::memcpy(type, reinterpret_cast<const char*>(GetSynth(program)) + 342, 12);
        FreeDataFile(program);
        DBaseFindRecord find{"", 8, &names, type, &entries};
        pane->SendMessage(kMsgFindByTag, 0, reinterpret_cast<LPARAM>(&find));
        seen.names = names.GetSize();
        const std::string wanted = NameOf(kEntries / 2 + 7);
        VTDataList* entry = nullptr;
        for (int i = 0; i < names.GetSize() && entry == nullptr; ++i)
            if (wanted == static_cast<const char*>(names[i]))
                entry = static_cast<VTDataList*>(entries[i]);
        // The start gave no entry its child document: each is made when first asked for.
        seen.withDocuments = 0;
        for (int i = 0; i < entries.GetSize(); ++i)
            seen.withDocuments += static_cast<VTDataList*>(entries[i])->m_pChildDoc != nullptr ? 1 : 0;
        seen.found = entry != nullptr;
        if (!seen.found)
            return;
        // Into the set's program editor, as a patch dropped on it is: the editor shows its name.
        VTDataList* component = tvtest::EntryOf(tvtest::SetWindowOf(frame), tvtest::kDemoProgram);
        tvtest::Pump(
            [&] { return component != nullptr && dynamic_cast<TVTEdit*>(component->m_pEditorWnd) != nullptr; },
            10000);
        auto* editor = component != nullptr ? dynamic_cast<TVTEdit*>(component->m_pEditorWnd) : nullptr;
        if (editor == nullptr || editor->m_pDoc == nullptr)
            return;
        Message place{};
        place.m_code = 35;
        place.m_args[0] = AllocDataDup(entry->m_pDataFile);
        editor->m_pDoc->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&place));
        char shown[64] = {};
        DFGetName(shown, sizeof shown, editor->m_pDoc->GetDataFile(), 0);
        seen.opened = wanted == shown && editor->m_pControls != nullptr && editor->m_pControls->GetSize() > 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.alerts.empty()) << (run.alerts.empty() ? std::string() : run.alerts.front());
    EXPECT_EQ(seen.names, kEntries);
    EXPECT_EQ(seen.withDocuments, 0);
    EXPECT_TRUE(seen.found);
    EXPECT_TRUE(seen.opened);

    const char* output = std::getenv("TV_TEST_OUTPUT");
    std::ofstream figures(std::string(output != nullptr ? output : "/tmp") + "/tonevault-large-collection.txt");
    figures << kEntries << " entries: start until the panes were shown " << seen.startSeconds << " s, resident "
            << seen.residentMb << " MB\n";
    std::printf("%d entries: start %.2f s, resident %.0f MB\n", kEntries, seen.startSeconds, seen.residentMb);
}

}  // namespace largecoll
