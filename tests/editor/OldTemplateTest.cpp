// Older editor definitions ("FORM" files) become template controls: the binding kind chooses
// the type, texts become Text controls, pictures and boxes Bitmap controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EditorHarness.h"
#include "TempHome.h"
#include "controls/VTBitmapControl.h"
#include "controls/VTCommon.h"
#include "controls/VTNumericControl.h"
#include "controls/VTSliderGraphicControl.h"
#include "controls/VTTextControl.h"
#include "templates/OldTemplate.h"
#include "tests/platform/helpers/AlertRecorder.h"
#include "tests/support/KldFile.h"

namespace {

using tvtest::KldChunk;
using tvtest::KldRec;

// A slider gadget (binding kind 3, id 33), then the list's head: a numeric gadget (id 44) with
// a text of pens 0 and 2 and a picture, and one box.
std::string OldEditor()
{
    return tvtest::KldForm(
        KldChunk("WNDO", {KldRec(116).W(4, 400).W(6, 150).B(10, 0x0E).B(11, 0xFF).W(114, 9)}) +
        KldChunk("GADG", {KldRec(64).W(8, 10).W(10, 20).W(12, 30).W(14, 40).W(58, 33).L(60, 1),
                          KldRec(64).L(0, 1).W(8, 100).W(10, 5).W(12, 60).W(14, 12).W(20, 3).L(22, 1)
                              .L(38, 1).W(58, 44).L(60, 2)}) +
        KldChunk("EDIT", {KldRec(178).B(0, 3).B(138, 4).L(68, 99),
                          KldRec(146).B(0, 0).L(68, 127).B(18, 5).L(84, 1).L(138, 7).W(144, 0x8003)}) +
        KldChunk("ITXT", {KldRec(28).B(0, 0).B(1, 2).W(4, 3).W(6, 4).L(16, 1)}) +
        KldChunk("STRG", {std::string("Cutoff") + '\0'}) +
        KldChunk("EDAT", {std::string("\x01\x02\x03", 3)}) +
        KldChunk("IMAG", {KldRec(36).W(4, 19).W(6, 9).L(10, 1)}) +
        KldChunk("XTRA", {KldRec(26).B(0, 2).B(1, 3).W(2, 200).W(4, 30).W(6, 50).W(8, 25).B(12, 4)}) +
        KldChunk("MACR", {std::string("\x0E\xFF", 2)}) +
        KldChunk("BMAP", {std::string("knob.png") + std::string(24, '\0')}));
}

class OldTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = tvtest::MakeTempDir("oldtmpl") + "/editor.kld";
        std::ofstream(path, std::ios::binary) << OldEditor();
    }
    void TearDown() override { h.templ.m_controls.DeleteAll(); }

    template <typename T>
    std::vector<T*> All()
    {
        std::vector<T*> found;
        for (int i = 0; i < h.templ.m_controls.GetSize(); ++i)
            if (auto* c = dynamic_cast<T*>(h.templ.m_controls.GetAt(i)))
                found.push_back(c);
        return found;
    }

    tvtest::EditorHarness h{false};
    std::string path;
};

}  // namespace

TEST_F(OldTemplates, GadgetsBecomeControlsOfTheirBindingsKind)
{
    tvtest::AlertRecorder alerts;
    ASSERT_TRUE(ConvertOldTemplate(h.templ, h.cb(), path.c_str(), false));
    EXPECT_EQ(h.templ.m_wndo.m_width, 400);
    EXPECT_EQ(h.templ.m_wndo.m_height, 300);  // the reader doubles heights
    EXPECT_EQ(h.templ.m_wndo.m_number, 9);
    EXPECT_EQ(h.templ.m_wndo.m_initMacro[0], 0x0E);

    const auto sliders = All<VTSliderGraphicControl>();
    ASSERT_EQ(sliders.size(), 1u);
    EXPECT_EQ(sliders[0]->m_id, 33);
    EXPECT_EQ(sliders[0]->m_oldId, 33);
    EXPECT_EQ(sliders[0]->m_direction, 0);  // bit 2 of the flags: Up/Down
    EXPECT_EQ(sliders[0]->m_frameStyle, 1);
    EXPECT_EQ(sliders[0]->GetCommon(-1)->m_max, 99);

    const auto numbers = All<VTNumericControl>();
    ASSERT_EQ(numbers.size(), 1u);
    VTNumericControl* n = numbers[0];
    EXPECT_EQ(n->m_id, 44);
    EXPECT_STREQ(n->m_name, "Cutoff");
    EXPECT_EQ(n->m_numStyle, 3);
    EXPECT_EQ(n->m_showSign, 1);
    EXPECT_EQ(n->m_displayOffset, 7);
    EXPECT_EQ(n->m_frameStyle, 0);
    const VTCommon* block = n->GetCommon(-1);
    EXPECT_EQ(block->m_pens[0], 5);
    ASSERT_EQ(block->m_mapLength, 12u);  // three 8-bit entries, each now 32 bits
    EXPECT_EQ(block->m_pMap[2], 3);

    const auto texts = All<VTTextControl>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts[0]->m_text, "Cutoff");
    EXPECT_EQ(texts[0]->m_textColor, 7);
    EXPECT_EQ(texts[0]->m_backColor, 2);
    EXPECT_EQ(texts[0]->m_oldId, 44);
    EXPECT_EQ(texts[0]->m_left, 103);

    const auto pictures = All<VTBitmapControl>();
    ASSERT_EQ(pictures.size(), 2u);  // the gadget's picture and the box
    for (const VTBitmapControl* p : pictures)
        EXPECT_EQ(p->m_xRounding + p->m_yRounding, 0);
    EXPECT_EQ(h.templ.m_macroLengths[0], 2u);
    EXPECT_EQ(h.templ.m_extras.m_bitmapCount, 1);
    EXPECT_TRUE(alerts.Alerts().empty());
}

TEST_F(OldTemplates, RoundedBackgroundsRoundPicturesAndBoxes)
{
    ASSERT_TRUE(ConvertOldTemplate(h.templ, h.cb(), path.c_str(), true));
    const auto pictures = All<VTBitmapControl>();
    ASSERT_EQ(pictures.size(), 2u);
    for (const VTBitmapControl* p : pictures) {
        EXPECT_EQ(p->m_xRounding, 12);
        EXPECT_EQ(p->m_yRounding, 12);
    }
    const VTBitmapControl* box = pictures[0]->m_left == 200 ? pictures[0] : pictures[1];
    EXPECT_EQ(box->m_bitmapType, 2);
    EXPECT_EQ(box->m_borderThickness, 3);
    EXPECT_EQ(box->m_foreColor, 4);
    EXPECT_EQ(box->m_height, 50);  // doubled by the reader
}

TEST_F(OldTemplates, AnUnreadableFileConvertsNothing)
{
    tvtest::AlertRecorder alerts;
    std::ofstream(path, std::ios::binary) << "FORM\0\0\0\x08KLD3";
    EXPECT_FALSE(ConvertOldTemplate(h.templ, h.cb(), (path + ".missing").c_str(), false));
    EXPECT_EQ(h.templ.m_controls.GetSize(), 0);
}

// A gadget's texts form a chain: the first names the control, each becomes one Text control,
// and a chain that leads back to its start ends there.
TEST_F(OldTemplates, EachTextOfACircularChainConvertsOnce)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << tvtest::KldForm(
        KldChunk("WNDO", {KldRec(116).W(4, 200).W(6, 100)}) +
        KldChunk("GADG", {KldRec(64).W(8, 10).W(10, 10).W(12, 30).W(14, 10).L(38, 1).W(58, 7).L(60, 1)}) +
        KldChunk("EDIT", {KldRec(146).B(0, 0).L(68, 127)}) +
        KldChunk("ITXT", {KldRec(28).B(0, 1).W(4, 2).L(16, 1).L(24, 2), KldRec(28).B(0, 1).W(4, 40).L(16, 2).L(24, 1)}) +
        KldChunk("STRG", {std::string("Vol") + '\0', std::string("Level") + '\0'}));
    ASSERT_TRUE(ConvertOldTemplate(h.templ, h.cb(), path.c_str(), false));
    const auto numbers = All<VTNumericControl>();
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_STREQ(numbers[0]->m_name, "Vol");
    std::vector<std::string> words;
    for (const VTTextControl* text : All<VTTextControl>())
        words.push_back(std::string(text->m_text) + "@" + std::to_string(text->m_left));
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"Level@50", "Vol@12"}));
}

// A gadget's picture index past the file's pictures names none, however large: read as a
// signed number, one from 2^31 up would look small.
TEST_F(OldTemplates, APictureIndexPastThePicturesNamesNone)
{
    for (const DWORD index : {2u, 0x80000000u, 0xFFFFFFFBu}) {
        SCOPED_TRACE(index);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << tvtest::KldForm(
            KldChunk("WNDO", {KldRec(116).W(4, 200).W(6, 100)}) +
            KldChunk("GADG", {KldRec(64).W(8, 10).W(10, 10).W(12, 30).W(14, 10).W(20, 3).L(22, index).W(58, 7).L(60, 1)}) +
            KldChunk("EDIT", {KldRec(146).B(0, 0).L(68, 127)}) +
            KldChunk("IMAG", {KldRec(36).W(4, 19).W(6, 9).L(10, 1)}));
        ASSERT_TRUE(ConvertOldTemplate(h.templ, h.cb(), path.c_str(), false));
        EXPECT_TRUE(All<VTBitmapControl>().empty());
        h.templ.m_controls.DeleteAll();
    }
}

// Converting into the template the callback serves (as the editor does), each new control
// takes the first id free in that template from the callback's next id on; a gadget's own
// id replaces the one it was given, which is then free again.
TEST_F(OldTemplates, NewControlsTakeTheIdsFreeInTheTemplate)
{
    h.cb().SetFileLoading(true);
    for (const int id : {10, 11, 13, 200}) {
        auto* present = new VTTextControl(h.cb());
        present->m_id = static_cast<WORD>(id);
        h.templ.m_controls.Add(present);
    }
    h.cb().SetFileLoading(false);
    std::vector<std::string> gadgets, texts, strings;
    for (const auto& [id, word] : std::vector<std::pair<int, std::string>>{{12, "A"}, {5, "B"}, {16, "C"}}) {
        const auto n = static_cast<DWORD>(gadgets.size());
        gadgets.push_back(KldRec(64).L(0, n).W(12, 30).W(14, 10).L(38, n + 1).W(58, static_cast<WORD>(id)).L(60, n + 1));
        texts.push_back(KldRec(28).B(0, 1).L(16, n + 1));
        strings.push_back(word + '\0');
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << tvtest::KldForm(
        KldChunk("WNDO", {KldRec(116).W(4, 200).W(6, 100)}) + KldChunk("GADG", gadgets) +
        KldChunk("EDIT", std::vector<std::string>(3, KldRec(146).B(0, 0))) + KldChunk("ITXT", texts) +
        KldChunk("STRG", strings) + KldChunk("XTRA", {KldRec(26).B(0, 2).W(6, 20).W(8, 20)}));
    ASSERT_TRUE(ConvertOldTemplate(h.templ, h.cb(), path.c_str(), false));

    std::vector<std::string> ids;
    for (const VTNumericControl* n : All<VTNumericControl>())
        ids.push_back(std::string(n->m_name) + "=" + std::to_string(n->m_id));
    for (const VTTextControl* t : All<VTTextControl>())
        ids.push_back("text " + std::string(t->m_text) + "=" + std::to_string(t->m_id));
    for (const VTBitmapControl* b : All<VTBitmapControl>())
        ids.push_back("box=" + std::to_string(b->m_id));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"A=12", "B=5", "C=16", "box=18", "text A=14", "text B=15",
                                             "text C=17", "text Text=10", "text Text=11", "text Text=13",
                                             "text Text=200"}));
}

// A common block shorter than its fields (a damaged file's last record): a field the block's
// end cuts reads as 0, those before it keep their values.
TEST(OldCommonBlocks, AFieldCutByTheBlocksEndReadsAsZero)
{
    std::string bytes(138, '\0');
    const auto put = [&bytes](int at, DWORD value, int size) { std::memcpy(&bytes[at], &value, size); };
    put(52, 7, 4);          // input offset
    put(64, DWORD(-5), 4);  // minimum
    put(68, 300, 4);        // maximum
    put(88, 4, 1);          // bit mask
    put(89, 9, 1);          // active controller
    put(90, 0x0102, 2);     // old mode: its low byte
    struct Case {
        int length;
        int min, max, bitMask, controller, oldMode;
    };
    for (const Case& c : std::vector<Case>{{138, -5, 300, 4, 9, 2},
                                           {92, -5, 300, 4, 9, 2},
                                           {91, -5, 300, 4, 9, 0},
                                           {89, -5, 300, 4, 0, 0},
                                           {70, -5, 0, 0, 0, 0},
                                           {66, 0, 0, 0, 0, 0}}) {
        VTCommon block(nullptr, nullptr);
        EdExtras extras;
        OldCommonToNewCommon(&block, reinterpret_cast<const BYTE*>(bytes.data()), c.length, &extras);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(block.m_inputOffset, 7);
        EXPECT_EQ(block.m_min, c.min);
        EXPECT_EQ(block.m_max, c.max);
        EXPECT_EQ(block.m_bitMask, c.bitMask);
        EXPECT_EQ(block.m_activeController, c.controller);
        EXPECT_EQ(block.m_oldMode, c.oldMode);
    }
}
