// The text control's "TEXT" record, its colours under the skin styles, its clicks outside
// template authoring and its line breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTTextControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"

namespace {

using Picture = tvtest::PanelPicture;
using tvtest::Rgb;

// Checks the text control by loading and saving records, calling its colour rule directly,
// clicking it and measuring what it paints. Make gets a control from the factory registered for
// the tag and binds it to the fixture's callback, whose current member shows which control a click
// made current. Saved turns a control into bytes, so two controls can be compared by their whole
// records instead of field by field.
class TextControlTest : public tvtest::ControlFixture {
protected:
    std::unique_ptr<VTTextControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("TEXT"));
        return std::unique_ptr<VTTextControl>(
            static_cast<VTTextControl*>(info->m_factory(*callback)));
    }
    // The buffer is sized by SaveSize, so that must agree with what Save writes.
    static std::vector<unsigned char> Saved(VTControl& c)
    {
        std::vector<unsigned char> bytes(c.SaveSize());
        c.Save(bytes.data(), static_cast<unsigned>(bytes.size()));
        return bytes;
    }
};

TEST_F(TextControlTest, RecordsByBitmapFontAndOlderOnes)
{
    auto text = Make();
    EXPECT_EQ(text->m_type, 8);
    EXPECT_EQ(text->m_style, 1);
    EXPECT_STREQ(text->m_text, "Text");
    EXPECT_EQ(text->GetNumCommon(), 0);
    struct Case {
        int bitmapFont;
        unsigned extra;
    };
    std::vector<size_t> sizes;
    // The bitmap font setting decides how much is saved at the end: nothing more for 0, one byte
    // for 1 and five for 2.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 5}}) {
        SCOPED_TRACE(c.bitmapFont);
        auto one = Make();
        one->SetText("Filter");
        one->m_bitmapFont = static_cast<BYTE>(c.bitmapFont);
        one->m_bitmapNumber = 7;
        one->m_transparentColor = 0x123456;
        one->m_multiLine = 1;
        one->m_vAlign = 2;
        std::vector<unsigned char> bytes = Saved(*one);
        // The 8 covers the tag and the length field, and the 6 is the letters of Filter.
        EXPECT_EQ(bytes.size(), one->VTControl::SaveSize() + 8 + 1 + 6 + 9 + c.extra);
        auto loaded = Make();
        loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(Saved(*loaded), bytes);
        sizes.push_back(bytes.size());
    }
    EXPECT_EQ(sizes[2] - sizes[1], 4u) << "bitmap font 1 is 4 bytes shorter than 2";

    // An old record ending after Rounding: MultiLine and the bitmap font stay off.
    auto full = Make();
    full->m_multiLine = 1;
    full->m_rounding = 1;
    std::vector<unsigned char> bytes = Saved(*full);
    // With the bitmap font at 0, MultiLine and the font setting are the last two bytes, so this
    // leaves rounding as the final field.
    bytes.resize(bytes.size() - 2);
    const unsigned length = static_cast<unsigned>(bytes.size()) - 8;
    // Writes the length, which leaves out the 8-byte header, with the high byte first: 300 would
    // become 0, 0, 1, 44.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    auto old = Make();
    old->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(old->m_rounding, 1);
    EXPECT_EQ(old->m_multiLine, 0);
    EXPECT_EQ(old->m_bitmapFont, 0);

    std::vector<unsigned char> other = Saved(*full);
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    // The record holds rounding 1, so 0 shows that a wrong tag stops the load before any field is
    // taken.
    EXPECT_EQ(untouched->m_rounding, 0);
    const std::vector<unsigned char> whole = Saved(*full);
    // The length field is not adjusted, so the cuts claim more than they hold; each load only has
    // to return.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        std::vector<unsigned char> part(whole.begin(), whole.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(TextControlTest, SkinStylesRecolourTheText)
{
    struct Case {
        int colour, style, drawn;
    };
    // The result depends on colour and style together: style 3 turns 7 into 15 but leaves 4 alone,
    // while style 6 turns 4 into 1 but leaves 7 alone.
    for (const Case& c : {Case{7, 0, 7}, Case{7, 3, 15}, Case{7, 6, 7}, Case{4, 6, 1},
                          Case{4, 9, 15}, Case{4, 13, 15}, Case{4, 14, 15}, Case{4, 3, 4}})
        EXPECT_EQ(VTTextControl::StyledTextColour(c.colour, c.style), c.drawn)
            << "colour " << c.colour << ", style " << c.style;
}

TEST_F(TextControlTest, AClickOutsideTemplateAuthoringOnlyMakesItCurrent)
{
    auto text = Make();
    CPoint at(2, 2);
    text->LButtonDown(0, at);
    EXPECT_EQ(callback->current, text.get());
    EXPECT_EQ(text->m_selected, 0);
    // Cleared so that the second click can show that it leaves the callback alone.
    callback->current = nullptr;
    text->m_style = 0;
    text->LButtonDown(0, at);
    EXPECT_EQ(callback->current, nullptr) << "an edit-style text does nothing";
}

TEST_F(TextControlTest, ABackslashNBreaksTheLineOnlyWithMultiLine)
{
    auto text = Make();
    text->m_width = 60;
    text->m_height = 40;
    // The C++ escape gives four characters: A, a backslash, n and B.
    text->SetText("A\\nB");
    // Paints on black and returns the distance between the highest and lowest rows holding a pixel
    // whose red byte exceeds 0x80. A blank picture gives -1 - 40 = -41, which the check for more
    // than 0 catches.
    auto inkRows = [&](int multiLine) {
        text->m_multiLine = static_cast<BYTE>(multiLine);
        Picture p(60, 40, Rgb(0, 0, 0));
        text->Paint(p.dc);
        int top = 40, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if ((p.At(x, y) & 0xFF) > 0x80) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top;
    };
    const int oneLine = inkRows(0);
    const int twoLines = inkRows(1);
    EXPECT_GT(oneLine, 0);
    EXPECT_GT(twoLines, oneLine + 6) << "two lines stand taller";
    char out[3];
    text->GetString(out, sizeof out);
    // The buffer has no terminator, so it must be compared by length. It also shows that the
    // stored text keeps the backslash and n; the break is made in painting.
    EXPECT_EQ(std::memcmp(out, "A\\n", 3), 0) << "no room for the terminator: none written";
}

}  // namespace
