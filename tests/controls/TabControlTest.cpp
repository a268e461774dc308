// The tab control's "TAB " record, its slots, clicks and enable list, and its highlight.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTTabControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::PanelPicture;
using tvtest::Rgb;
using tvtest::SavedRecord;

using TabControlTestBitmap = tvtest::PictureBitmap;

// Drives a real tab control through its record, mouse and paint calls, then checks its fields, the
// callback or the painted pixels. TabCallback is the host the control talks to: its FreeBitmap
// does nothing, so a bitmap owned by a test stays with the test, and its list 7 supplies titles
// for two slots. The fixture's Make builds a four-slot tab bound to that callback. Value reaches
// the number the control edits, which tests set before a click and read after it.
struct TabCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    void FreeBitmap(KLFileBitmap*) override {}
    void ReadFromEditorIni(int list, int entry, char* buffer) override
    {
        // The size is not passed in, so a caller must provide room for 256 bytes.
        std::snprintf(buffer, 256, "%s", list == 7 && entry < 2 ? "ini" : "");
    }
};

class TabControlTest : public tvtest::ControlFixture {
protected:
    // Range 0-3, four titles, horizontal, 100 wide with a 2-pixel frame.
    std::unique_ptr<VTTabControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("TAB "));
        auto tab = std::unique_ptr<VTTabControl>(static_cast<VTTabControl*>(info->m_factory(tabs)));
        tab->m_pCommon->m_max = 3;
        for (int i = 0; i < 4; ++i)
            std::snprintf(tab->m_titles[i], 256, "T%d", i + 1);
        tab->m_direction = 1;
        // Less the frame on both sides, 96 pixels remain, so each of the four slots is 24 wide:
        // 2-25, 26-49, 50-73 and 74-97.
        tab->m_width = 100;
        tab->m_height = 20;
        tab->m_frameStyle = 1;  // 2 pixels
        return tab;
    }
    // Returns a reference into the callback's values, keyed by the control's common block, so a
    // test can both preset and read the value.
    int& Value(VTTabControl& tab) { return tabs.values[tab.m_pCommon]; }
    // Presses and releases at one point halfway down the 20-pixel height. A click the control
    // ignores gives back the value set before it.
    int ClickAt(VTTabControl& tab, int x)
    {
        CPoint at(x, 10);
        tab.LButtonDown(0, at);
        tab.LButtonUp(0, at);
        return Value(tab);
    }
    // As a fixture member it outlives the controls, which are locals of the test bodies and hold
    // on to it.
    TabCallback tabs{&file, &basics};
};

TEST_F(TabControlTest, RecordsRoundTripAndOlderRecordsKeepTheDefaults)
{
    struct Case {
        const char* name;
        int transparent, display, select;
    };
    for (const Case& c : {Case{"plain", 0, 1, 0}, Case{"colour and both names", 1, 0, 3},
                          Case{"blit, stretch highlight", 0, 3, 1}}) {
        SCOPED_TRACE(c.name);
        auto tab = Make();
        tab->m_makeTransparent = static_cast<BYTE>(c.transparent);
        tab->m_displayStyle = static_cast<BYTE>(c.display);
        tab->m_selectStyle = static_cast<BYTE>(c.select);
        std::strcpy(tab->m_displayName, "d.png");
        std::strcpy(tab->m_highlightName, "h.png");
        // Above 255, so a single saved byte could not bring it back.
        tab->m_iniList = 0x102;
        tab->m_bitmapNumber = 9;
        const std::vector<unsigned char> bytes = SavedRecord(*tab);
        auto loaded = Make();
        // Make has already written T1 to T4; clearing them means the title check below can pass
        // only through Load.
        std::memset(loaded->m_titles, 0, sizeof loaded->m_titles);
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_STREQ(loaded->m_titles[3], "T4");
        EXPECT_EQ(loaded->m_iniList, 0x102);
        EXPECT_EQ(SavedRecord(*loaded), bytes);
    }
    // A record ending after the rounding byte.
    auto full = Make();
    full->m_hideText = 1;
    full->m_iniList = 5;
    full->m_dragEditing = 1;
    full->m_bitmapFont = 2;
    // Make leaves rounding at 1, so finding 0 after the load proves that the last byte kept was
    // read.
    full->m_rounding = 0;
    std::vector<unsigned char> bytes = SavedRecord(*full);
    // Six bytes follow the rounding byte. The length field is rewritten after the cut so that the
    // record is short but consistent.
    bytes.resize(bytes.size() - 6);
    tvtest::SetRecordLength(bytes);
    auto old = Make();
    old->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(old->m_rounding, 0);
    EXPECT_EQ(old->m_hideText, 0);
    EXPECT_EQ(old->m_iniList, 0);
    EXPECT_EQ(old->m_dragEditing, 0);
    EXPECT_EQ(old->m_bitmapFont, 0);

    // Another title count: twelve keep the first ten, two leave the rest as they were.
    for (int count : {12, 2}) {
        auto source = Make();
        std::vector<unsigned char> record = SavedRecord(*source);
        // Counted from the end: 7 bytes of later fields, then the titles, four of 3 bytes (a
        // length and two characters) and six empty ones of 1 byte, then the count itself.
        const size_t at = record.size() - 7 - (4 * 3 + 6 * 1) - 1;  // the count byte
        ASSERT_EQ(record[at], 10);
        std::vector<unsigned char> titles;
        for (int i = 0; i < count; ++i)
            titles.insert(titles.end(), {2, 'N', static_cast<unsigned char>('a' + i)});
        std::vector<unsigned char> changed(record.begin(), record.begin() + static_cast<long>(at));
        changed.push_back(static_cast<unsigned char>(count));
        changed.insert(changed.end(), titles.begin(), titles.end());
        // The original last seven bytes follow the new titles, so rounding comes out right only if
        // Load also steps over titles eleven and twelve, which it has no slot for.
        changed.insert(changed.end(), record.end() - 7, record.end());
        tvtest::SetRecordLength(changed);
        auto other = Make();
        std::strcpy(other->m_titles[5], "kept");
        other->Load(changed.data(), static_cast<unsigned>(changed.size()));
        EXPECT_STREQ(other->m_titles[1], "Nb") << count;
        EXPECT_STREQ(other->m_titles[9], count == 12 ? "Nj" : "") << count;
        EXPECT_STREQ(other->m_titles[5], count == 12 ? "Nf" : "kept") << count;
        EXPECT_EQ(other->m_rounding, 1) << "the fields after the titles are read in place";
    }

    std::vector<unsigned char> other = SavedRecord(*full);
    // Spoils the tag. The record holds rounding 0, so the default 1 afterwards shows that Load
    // took nothing from it.
    other[3] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_rounding, 1);
    const std::vector<unsigned char> whole = SavedRecord(*full);
    // Each prefix long enough to hold the length field still claims the full size. There is no
    // expectation here: Load just has to return for every cut, from no bytes to the whole record.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(TabControlTest, AClickSelectsTheEnabledTitledSlotUnderIt)
{
    auto tab = Make();
    const CRect first = tab->SlotRect(0, 100, 20);
    EXPECT_EQ(first.left, 2);
    EXPECT_EQ(first.right, 26);
    struct Click {
        int x, value;
    };
    for (const Click& c : {Click{2, 0}, Click{25, 0}, Click{26, 1}, Click{74, 3}, Click{98, 3},
                           Click{0, 0}}) {
        // None of the cases expects 2, so an ignored click cannot pass. The points 98 and 0 lie on
        // the frame and go to the nearest slot.
        Value(*tab) = 2;
        EXPECT_EQ(ClickAt(*tab, c.x), c.value) << c.x;
    }
    tab->m_titles[1][0] = 0;
    Value(*tab) = 0;
    EXPECT_EQ(ClickAt(*tab, 30), 0) << "a slot without a title";
    EXPECT_FALSE(tab->CanMouseWheel());
    tab->m_iniList = 7;  // titles of slots 0 and 1 from the list
    EXPECT_EQ(ClickAt(*tab, 30), 1);
    // Slot 2 still has its own title T3, yet the click is refused: while a list is set, the list
    // decides which slots have titles.
    EXPECT_EQ(ClickAt(*tab, 60), 1) << "the list has no slot 2";
    tab->m_iniList = 0;
    std::strcpy(tab->m_titles[1], "T2");
    EXPECT_TRUE(tab->CanMouseWheel());

    tab->EnableTab(2, 0);
    // The enable list grows just far enough to hold slot 2, filling the slots before it with 1.
    // Slot 3 lies past its end and still counts as enabled, as the click at 80 shows.
    EXPECT_EQ(tab->m_enabled, (std::vector<BYTE>{1, 1, 0}));
    // Slot numbers out of range are dropped without growing the list.
    tab->EnableTab(201, 0);
    tab->EnableTab(-1, 0);
    EXPECT_EQ(tab->m_enabled.size(), 3u);
    Value(*tab) = 0;
    EXPECT_EQ(ClickAt(*tab, 60), 0) << "a disabled slot";
    EXPECT_EQ(ClickAt(*tab, 80), 3);

    // Drag editing follows the pointer only when enabled.
    CPoint over(30, 10);
    // The pointer is over slot 1 while the value is 3 from the last click.
    tab->MouseMove(0, over);
    EXPECT_EQ(Value(*tab), 3);
    tab->m_dragEditing = 1;
    tab->MouseMove(0, over);
    EXPECT_EQ(Value(*tab), 1);

    // A reversed range selects the value drawn in the slot.
    tab->m_pCommon->m_min = 3;
    // The slots keep their places when the range is turned round: slot 0 still gives 0, not the
    // new minimum 3.
    tab->m_pCommon->m_max = 0;
    EXPECT_EQ(ClickAt(*tab, 5), 0);
    EXPECT_EQ(ClickAt(*tab, 80), 3);
}

TEST_F(TabControlTest, TheSelectedSlotIsHighlighted)
{
    auto tab = Make();
    // Without a frame the slots are 25 wide, so the selected slot 2 covers x 50 to 74. The samples
    // at 74 and 76 straddle its right edge.
    tab->m_frameStyle = 0;
    tab->m_rounding = 0;
    tab->m_displayStyle = 1;
    tab->m_pCommon->m_pens[1] = 0;  // B Pen
    tab->m_pCommon->m_pens[3] = 4;  // D Pen: the selected slot
    Value(*tab) = 2;
    PanelPicture solid(100, 20, Rgb(0, 0, 0));
    tab->Paint(solid.dc);
    solid.Save("tab-control.png");
    const COLORREF back = solid.At(2, 2);
    const COLORREF mark = solid.At(52, 2);
    EXPECT_NE(back, mark);
    EXPECT_EQ(solid.At(74, 2), mark);
    EXPECT_EQ(solid.At(76, 2), back);

    // A highlight picture shows only over the selected slot.
    PanelPicture red(100, 20, Rgb(220, 0, 0));
    TabControlTestBitmap highlight(red);
    tab->m_selectStyle = 1;
    tab->m_pHighlight = &highlight;
    // Keeps title text off the sampled pixels, which lie at mid-height.
    tab->m_hideText = 1;
    PanelPicture alt(100, 20, Rgb(0, 0, 0));
    tab->Paint(alt.dc);
    EXPECT_EQ(alt.At(60, 10), Rgb(220, 0, 0));
    EXPECT_NE(alt.At(40, 10), Rgb(220, 0, 0));
    EXPECT_NE(alt.At(80, 10), Rgb(220, 0, 0));
    // The bitmap is declared after the tab and so destroyed first; the tab must not keep a pointer
    // to it.
    tab->m_pHighlight = nullptr;
}

}  // namespace
