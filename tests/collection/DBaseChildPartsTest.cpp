// The parts that the entries' child documents make at first use go with them: 1,000 entries are
// opened, each child document edited so that it makes its variables, layer states and recall
// buffers, and the collection closed. The sanitizer build's leak check, at the end of the
// process, fails the run when any part stays behind.
#include <gtest/gtest.h>

#include <string>

#include "collection/VTDBaseDoc.h"
#include "core/DataFile.h"
#include "core/disk/VTDataList.h"
#include "editor/VTCallback.h"
#include "editor/VTEditDoc.h"
#include "helpers/CollectionParts.h"

using colltest::EntryOf;
using colltest::MakePatch;
using colltest::TestBasics;

namespace childparts {

constexpr int kEntries = 1000;
constexpr int kMsgBuffer = 33142;


TEST(DBaseChildParts, EveryPartMadeAtFirstUseIsFreedWithItsDocument)
{
    auto* basics = new TestBasics;
    basics->environment = 0;  // child documents for every entry
    basics->programType = 2;
    auto* doc = new VTDBaseDoc(basics);
    VTDataList* chain = nullptr;
    VTDataList** tail = &chain;
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = "Patch " + std::to_string(i);
        *tail = EntryOf(MakePatch({.name = name.c_str(), .id = 7, .bank = i % 100 == 0}));
        tail = &(*tail)->m_pNext;
    }
    ASSERT_TRUE(doc->Add(chain));
    int edited = 0;
    for (VTDataList* entry : doc->Entries()) {
        ASSERT_NE(doc->ChildDoc(entry), nullptr);
        auto* editor = dynamic_cast<VTEditDoc*>(entry->m_pChildDoc);
        if (editor == nullptr)
            continue;
        ASSERT_FALSE(editor->m_extras.m_vars.Made());
        editor->m_extras.m_vars[100] = 1;
        editor->LayerShowHide(0, 12);
        editor->MasterLayerShowHide(0, 2);
        editor->Callback()->setLayerVisible(9, false);
        editor->SendMessage(kMsgBuffer, 3, 1);  // save recall buffer 3
        editor->CreateBackup();
        editor->OwnSkin();
        ++edited;
    }
    EXPECT_EQ(edited, kEntries - kEntries / 100);
    delete doc;
}

}  // namespace childparts
