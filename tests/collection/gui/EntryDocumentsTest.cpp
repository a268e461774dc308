// An entry's child document is made when the entry is first edited, sent or exported, not when
// the collection opens: the collection window over demo programs in a test frame, its commands
// run as the menu runs them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collection/TVTDBase.h"
#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "tests/bank/helpers/DemoBank.h"
#include "tests/collection/helpers/CollectionParts.h"
#include "tests/platform/helpers/TestWnd.h"
#include "tests/support/TempHome.h"

namespace {

// Services that take a transfer without a port.
class SendingBasics : public colltest::TestBasics {
public:
    int MidiIODataFile(CWnd*, int, DataFile* file, int, void*) override
    {
        sent.push_back(file);
        return 1;
    }
    std::vector<DataFile*> sent;
};

constexpr UINT kExportStandardMidiFile = 33272;

const char* AnswerPath(const HsFilePanel&, void* context) { return static_cast<std::string*>(context)->c_str(); }

class EntryDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HsInitGtk()) << "no display";
        ASSERT_TRUE(studio.Installed());
        HsSetAlertHook([](const HsAlert&, void*) { return 0; }, nullptr);
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_VISIBLE | WS_THICKFRAME, CRect(0, 0, 1000, 480), nullptr, 0));
        basics = new SendingBasics;
        basics->programType = 3;
        basics->environment = 0;
        basics->MainDBaseAudition(0);  // a selection sends nothing by itself
        doc = new VTDBaseDoc(basics);
        for (int i = 0; i < 4; ++i) {
            DataFile* program = studio.NewProgram();
            GetXtra(program)->m_notDefined = 0;
            doc->Add(colltest::EntryOf(program));
        }
        window = new TVTDBase(doc, "", "Test.klc", &frame, nullptr, false, nullptr);
        ASSERT_TRUE(window->Create(&frame));
        window->MoveWindow(0, 0, 1000, 480, TRUE);
    }
    void TearDown() override
    {
        HsSetFilePanelHook(nullptr, nullptr);
        HsSetAlertHook(nullptr, nullptr);
        if (window != nullptr) {
            window->DestroyWindow();
            delete window;
        }
        frame.DestroyWindow();
    }
    // Which entries have their child document, in order.
    std::vector<bool> Made() const
    {
        std::vector<bool> made;
        for (VTDataList* entry : doc->Entries())
            made.push_back(entry->m_pChildDoc != nullptr);
        return made;
    }
    void SelectOnly(int row)
    {
        window->List().SetSel(-1, false);
        window->List().SetSel(row, true);
        window->ListBoxSelChange();
    }

    banktest::DemoStudio studio;
    tvtest::TestWnd frame;
    SendingBasics* basics = nullptr;
    VTDBaseDoc* doc = nullptr;
    TVTDBase* window = nullptr;
};

TEST_F(EntryDocuments, TheFirstSendEditOrExportOfAnEntryMakesItsDocument)
{
    EXPECT_EQ(Made(), (std::vector<bool>{false, false, false, false})) << "opening makes none";

    // Send, as the menu item runs it once an output port is open.
    SelectOnly(1);
    window->MidiSend();
    ASSERT_EQ(basics->sent.size(), 1u);
    EXPECT_EQ(basics->sent[0], doc->Entries()[1]->m_pDataFile);
    EXPECT_EQ(Made(), (std::vector<bool>{false, true, false, false})) << "sent";
    EXPECT_EQ(doc->Entries()[1]->m_pChildDoc->GetDataFile(), doc->Entries()[1]->m_pDataFile);

    // The editor pane on the third entry: its editor works on the entry's own document.
    SelectOnly(2);
    window->SendMessage(WM_COMMAND, dbasecmd::kEditorPane, 0);
    ASSERT_TRUE(window->EditorPaneShown());
    VTDataList* edited = doc->Entries()[2];
    ASSERT_NE(edited->m_pEditorWnd, nullptr);
    EXPECT_TRUE(edited->m_pEditorWnd->IsWindowVisible());
    EXPECT_EQ(Made(), (std::vector<bool>{false, true, true, false})) << "edited";
    window->SendMessage(WM_COMMAND, dbasecmd::kEditorPane, 0);

    const std::string folder = tvtest::MakeTempDir("entry-docs");
    std::string path = folder + "/Exported.mid";
    HsSetFilePanelHook(&AnswerPath, &path);
    SelectOnly(3);
    window->SendMessage(WM_COMMAND, kExportStandardMidiFile, 0);
    EXPECT_EQ(Made(), (std::vector<bool>{false, true, true, true})) << "exported";
    EXPECT_EQ(doc->Entries()[0]->m_pChildDoc, nullptr);

    // Entries with and without a document close alike.
    window->DestroyWindow();
    delete window;
    window = nullptr;
}

// A stored patch that overwrites the entry of its name takes the old entry's document with it:
// the editor the pane showed on that document closes, and the pane shows the stored patch.
TEST_F(EntryDocuments, AStoreOverTheEntryInTheEditorPaneClosesItsEditor)
{
    SelectOnly(0);
    window->SendMessage(WM_COMMAND, dbasecmd::kEditorPane, 0);
    ASSERT_TRUE(window->EditorPaneShown());
    VTDataList* shown = doc->Entries()[0];
    ASSERT_NE(shown->m_pEditorWnd, nullptr);
    const CWnd* oldEditor = shown->m_pEditorWnd;
    const VTDoc* oldDocument = shown->m_pChildDoc;

    // Store mode 1 overwrites the first entry of the same name without asking.
    doc->m_storeMode = 1;
    DataFile* stored = studio.NewProgram();
    GetXtra(stored)->m_notDefined = 0;
    ASSERT_EQ(doc->PatchName(stored), doc->PatchName(shown->m_pDataFile));
    ASSERT_EQ(colltest::Store(*doc, stored), 1);
    ASSERT_EQ(doc->Entries().size(), 4u);
    EXPECT_EQ(shown->m_pDataFile, stored);
    EXPECT_NE(shown->m_pEditorWnd, oldEditor) << "the editor on the overwritten document stays open";
    // The row chosen again: the pane edits the stored patch.
    SelectOnly(0);
    ASSERT_NE(shown->m_pEditorWnd, nullptr) << "the pane shows no editor";
    EXPECT_TRUE(shown->m_pEditorWnd->IsWindowVisible());
    ASSERT_NE(shown->m_pChildDoc, nullptr);
    EXPECT_NE(shown->m_pChildDoc, oldDocument);
    EXPECT_EQ(shown->m_pChildDoc->GetDataFile(), stored);

    // The pane, moved and closed, reaches no document that went (AddressSanitizer).
    window->MoveWindow(0, 0, 900, 400, TRUE);
    window->SendMessage(WM_COMMAND, dbasecmd::kEditorPane, 0);
    window->DestroyWindow();
    delete window;
    window = nullptr;
}

}  // namespace
