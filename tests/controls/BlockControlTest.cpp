// The block control: its "BLCK" record, when it is inert, the block-copy menu it opens, the
// "Ferrule" preference it asks, and the shared button picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTBlockControl.h"
#include "core/KLFileBitmap.h"
#include "core/Settings.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"
#include "tests/controls/helpers/RunCallback.h"

namespace {

using tvtest::Rgb;
using tvtest::SavedRecord;

// Stands in for the host: it logs the block name of each menu request and counts the frames drawn,
// so no real menu opens.
struct MenuCallback : tvtest::RunCallback {
    using RunCallback::RunCallback;
    std::vector<std::string> menus;
    KLFileBitmap* shared = nullptr;
    int frames = 0;
    void doBlockCopyMenu(CPoint, const char* blockName, int) override { menus.push_back(blockName); }
    // Hands out the shared picture for this exact name only. The pointer is not owned, and while
    // it is null the control finds no picture at all.
    KLFileBitmap* LoadBitmap(const char* name) override
    {
        return std::strcmp(name, "BlockCopyButton.png") == 0 ? shared : nullptr;
    }
    void FrameGadget(CDC*, VTControl*) override { ++frames; }
};

class BlockControlTest : public tvtest::ControlFixture {
protected:
    // Asks for the present program type so that the destructor can put it back; the tests below
    // change it.
    BlockControlTest() : oldType(basics.MainProgramType(-1)) {}
    ~BlockControlTest() override
    {
        basics.MainProgramType(oldType);
        basics.GetConfig()->m_bytes[cfg::Ferrule] = 0;
        // The pictures are released by a free function and not by a control, so the fixture has to
        // call it for the test.
        DeleteBlockKLFileBitmaps();
    }
    // The fixed block name is what the menu test expects to find in the log.
    std::unique_ptr<VTBlockControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("BLCK"));
        std::unique_ptr<VTBlockControl> block(static_cast<VTBlockControl*>(info->m_factory(menu)));
        std::strcpy(block->m_blockName, "Filter");
        return block;
    }
    // Sets the preference byte directly, without reading a preferences file.
    void SetFerrule(bool on) { basics.GetConfig()->m_bytes[cfg::Ferrule] = on ? 1 : 0; }
    int oldType;
    MenuCallback menu{&file, &basics};
};

TEST_F(BlockControlTest, RecordsHoldBothNamesAndNoBinding)
{
    auto block = Make();
    block->m_blockName[0] = 0;
    std::vector<unsigned char> empty = SavedRecord(*block);
    // The record is eight bytes of header, the plain control part and one byte for each empty
    // name. No size of a common part is added, which is how the missing binding shows. SaveSize
    // counts the header as well, hence the 10 below.
    EXPECT_EQ(empty.size(), 8 + block->VTControl::SaveSize() + 2);
    EXPECT_EQ(block->SaveSize(), block->VTControl::SaveSize() + 10);
    std::strcpy(block->m_blockName, "Env 1");
    std::strcpy(block->m_pictureName, "env.png");
    const std::vector<unsigned char> bytes = SavedRecord(*block);
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(SavedRecord(*loaded), bytes);
    EXPECT_STREQ(loaded->m_pictureName, "env.png");
    std::vector<unsigned char> other = bytes;
    // Changes the third letter of the tag. The record carries "env.png", so an empty picture name
    // afterwards proves that nothing was read.
    other[2] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_STREQ(untouched->m_pictureName, "");
}

TEST_F(BlockControlTest, InTheSingleEditorOnlyFerruleEditorsOpenTheMenu)
{
    struct Case {
        int programType;
        bool ferrule, authoring;
        bool inert, menu;
    };
    // Type 5 is inert until the preference is on. With authoring it is live but a press selects
    // the control and opens no menu. The preference does not help type 0, and types 1 and 8 open
    // the menu without it.
    const Case cases[] = {
        {5, false, false, true, false}, {5, true, false, false, true},
        {5, true, true, false, false},  {0, true, false, true, false},
        {6, false, false, true, false}, {7, false, false, true, false},
        {1, false, false, false, true}, {8, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.programType << " ferrule " << c.ferrule
                                        << " authoring " << c.authoring);
        // Program type and preference must be set before Make, because m_inert is already decided
        // when the factory returns.
        basics.MainProgramType(c.programType);
        SetFerrule(c.ferrule);
        menu.authoring = c.authoring;
        // The callback serves all cases, so its log and counter have to start empty for each one.
        menu.menus.clear();
        menu.frames = 0;
        auto block = Make();
        EXPECT_EQ(block->m_inert, c.inert ? 1 : 0);
        CPoint p(3, 3);
        block->LButtonDown(0, p);
        EXPECT_EQ(menu.menus, c.menu ? std::vector<std::string>{"Filter"}
                                     : std::vector<std::string>{});
        tvtest::PanelPicture out(15, 15, 0);
        block->Paint(out.dc);
        // An inert block is painted without a frame; a live one asks the callback for exactly one.
        EXPECT_EQ(menu.frames, c.inert ? 0 : 1);
        if (c.authoring) {
            EXPECT_EQ(block->GetSelected(), 1);
        }
    }
}

TEST_F(BlockControlTest, TheFerrulePreferenceComesFromPreferencesIni)
{
    int n = 0;
    // The empty text covers a file without the key, which must read as off.
    for (const char* text : {"[Preferences]\nFerrule=1\n", "[Preferences]\nFerrule=0\n", ""}) {
        SCOPED_TRACE(text);
        // One folder each: read files stay cached by name.
        const std::string ini =
            std::string(::testing::TempDir()) + "/ferrule" + std::to_string(n++) + "Preferences.ini";
        std::FILE* f = std::fopen(ini.c_str(), "w");
        // Stops here if the file cannot be created, since writing through a null pointer would
        // crash the run.
        ASSERT_TRUE(f);
        std::fputs(text, f);
        std::fclose(f);
        MainLoadConfig("", ini.c_str(), false);
        // The expected answer is taken from the text itself: only the first one contains "=1".
        EXPECT_EQ(basics.isFerrule(), std::strstr(text, "=1") != nullptr);
        std::remove(ini.c_str());
    }
}

TEST_F(BlockControlTest, WithoutItsOwnPictureTheSharedButtonIsStretchedOverIt)
{
    basics.MainProgramType(1);
    tvtest::PanelPicture button(5, 5, Rgb(0x20, 0x80, 0x20));
    // Puts the picture's pixels straight into the bitmap, so no file is needed. The object lives
    // on the stack, and the callback merely points to it.
    struct Shared : KLFileBitmap {
        explicit Shared(tvtest::PanelPicture& p) : KLFileBitmap("") { m_image.SetImage(p.image); }
    } shared(button);
    menu.shared = &shared;
    auto block = Make();
    // The pictures are fetched in this step, so the shared one must be in the callback before it,
    // and Paint has to come after it.
    block->MainThreadDiskLoadInit();
    tvtest::PanelPicture out(15, 15, 0);
    block->Paint(out.dc);
    // The 5 by 5 button must cover all 225 pixels. The target starts black, so a spot left
    // unpainted lowers the count.
    EXPECT_EQ(out.Count(Rgb(0x20, 0x80, 0x20), 0, 0, 15, 15), 15 * 15);
}

}  // namespace
