// Opening a patch in an editor: the document, and who holds the window.
#include <gtest/gtest.h>

#include <algorithm>

#include "EditorHarness.h"
#include "core/DataFile.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"

using tvtest::TestWnd;

namespace {

// A patch file the open takes over, with a definition name unless told otherwise.
DataFile* NewPatch(const char* definition = "Demo/Patch.klt")
{
    tvtest::PatchFile made;
    DataFile* file = made.file;
    made.file = AllocDataFile();  // the holder frees a blank one instead
    SetDefn(GetSynth(file), definition);
    return file;
}

// Keeps the record codes a frame gets (the records live only while they are sent); answers 0.
struct Frame : TestWnd {
    Frame()
    {
        onMessage = [this](TestWnd&, UINT message, WPARAM, LPARAM lParam) {
            if (message == 0x8000)
                codes.push_back(reinterpret_cast<Message*>(lParam)->m_code);
            return 0;
        };
    }
    int Codes(BYTE code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<BYTE> codes;
};

}  // namespace

TEST(EditModule, CreatesAWindowlessDocumentWithItsOwnServices)
{
    tvtest::PatchFile data;
    tvtest::EditorBasics basics;
    std::unique_ptr<VTEditDoc> doc(CreateVTEditDoc(nullptr, data.file, &basics, nullptr, nullptr));
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->GetBasics(), nullptr);
    EXPECT_NE(doc->GetBasics(), &basics);  // a duplicate or a new one: the document's own
    EXPECT_EQ(doc->GetDataFile(), data.file);
    EXPECT_EQ(doc->GetDocWnd(), nullptr);
}

TEST(EditModule, WithoutAChildFrameNothingIsShownAndTheFileIsFreed)
{
    Frame frame;  // answers 0: no child frame
    EXPECT_EQ(VTPatchEdit(NewPatch(), nullptr, nullptr, &frame), nullptr);
    EXPECT_EQ(frame.Codes(kMsgNewChildFrame), 1);
    EXPECT_EQ(VTPatchEdit(NewPatch(), nullptr, nullptr, nullptr), nullptr);  // no frame at all
    // Without a definition name no frame is asked for.
    EXPECT_EQ(VTPatchEdit(NewPatch(""), nullptr, nullptr, &frame), nullptr);
    EXPECT_EQ(frame.Codes(kMsgNewChildFrame), 1);
}

TEST(EditModule, AHostWindowGetsTheEditorWithoutAFrame)
{
    Frame frame, host;
    CWnd* window = VTPatchEdit(NewPatch(), nullptr, nullptr, &frame, nullptr, nullptr, nullptr, 0,
                               nullptr, &host);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame.Codes(kMsgNewChildFrame), 0);
    auto* edit = static_cast<TVTEdit*>(window);
    ASSERT_NE(edit->m_pDoc, nullptr);
    EXPECT_EQ(edit->m_pDoc->GetDocWnd(), window);
    delete edit->m_pDoc;  // it owns the file handed over with a host
    delete edit;
}
