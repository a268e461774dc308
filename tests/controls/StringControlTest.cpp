// The String control: its record (older records among them), reading and writing the text in
// the patch and in the data file, the entry dialog's choice and result, and painting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTCommon.h"
#include "controls/VTEditLrgStringDlg.h"
#include "controls/VTStringControl.h"
#include "core/SharedDialogs.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Runs String controls against a patch buffer and a data file held by the fixture, with a callback
// that notes what the control writes. GetString and SetText pick their place from the edit
// property, the alternative ids or the offsets in the common block, and the tests set those fields
// before each call. Text bound for the patch passes through SetByteForCustom one byte at a time,
// so the log shows order and length while the patch shows the result. The log and the send counter
// run on through a test, so checks clear them or compare with an earlier count.
struct StringCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    // Logs the write before passing it on. The log also keeps writes that fall outside the patch,
    // while the base class does the storing that later reads depend on.
    void SetByteForCustom(int offset, int value) override
    {
        written.emplace_back(offset, value);
        RecordingCallback::SetByteForCustom(offset, value);
    }
    // No size is passed in, so the caller's buffer must have room for 256 bytes. The two ids go
    // into the answer, which lets a test see that they arrived in the right order.
    int GetNameString(int component, int patch, char* buffer) override
    {
        std::snprintf(buffer, 256, "Set %d/%d", component, patch);
        return 1;
    }
    int SetNameString(int component, int patch, const char* text) override
    {
        renamed = std::to_string(component) + "/" + std::to_string(patch) + " " + text;
        return 1;
    }
    std::vector<std::pair<int, int>> written;
    std::string renamed;
};

class StringControlTest : public tvtest::ControlFixture {
protected:
    // The patch has to be attached before a control reads or writes through the callback, so this
    // is done once for the whole fixture.
    StringControlTest() : strings(&file, &basics) { strings.SetDataPtr(patch); }

    std::unique_ptr<VTStringControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("STRG"));
        return std::unique_ptr<VTStringControl>(
            static_cast<VTStringControl*>(info->m_factory(strings)));
    }
    // The record without C Terminator and # Characters Large, as older programs wrote it.
    static std::vector<unsigned char> Older(VTStringControl& c)
    {
        // The record ends with the title and its zero byte, and the three bytes to remove stand
        // just before it. For "Name" the title takes 5 bytes, so the range from 8 to 5 bytes
        // before the end is erased.
        std::vector<unsigned char> bytes = tvtest::SavedRecord(c);
        const size_t title = strnlen(c.m_popupTitle, 255) + 1;
        bytes.erase(bytes.end() - static_cast<long>(title) - 3, bytes.end() - static_cast<long>(title));
        tvtest::SetRecordLength(bytes);
        return bytes;
    }
    StringCallback strings;
};

TEST_F(StringControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    for (int seed = 0; seed < 30; ++seed) {
        SCOPED_TRACE(seed);
        auto text = Make();
        text->m_numChars = static_cast<BYTE>(seed * 7);
        text->m_voiceType = static_cast<BYTE>(seed % kStringVoiceTypeCount);
        text->m_rounding = static_cast<BYTE>(seed & 1);
        text->m_fontSelect = static_cast<BYTE>(seed % 8);
        text->m_useSkinColours = static_cast<BYTE>(seed >> 1 & 1);
        text->m_justification = static_cast<BYTE>(seed % 3);
        text->m_backgroundStyle = static_cast<BYTE>((seed + 1) % 3);
        text->m_bitmapFont = static_cast<BYTE>(seed % 3);
        text->m_bitmapNumber = static_cast<BYTE>(seed + 3);
        text->m_cTerminator = static_cast<BYTE>(seed >> 2 & 1);
        text->m_transparentColor = 0x30405u * static_cast<unsigned>(seed);
        // Reaches 29 * 166 = 4814 at most, which must stay within the large limit, because loading
        // reduces anything larger and the bytes would no longer match.
        text->m_numCharsLarge = static_cast<WORD>(seed * 166);
        text->m_altDrvId = static_cast<WORD>(seed * 2000);
        text->m_altCtlId = static_cast<WORD>(65535 - seed);
        text->m_editProperty = static_cast<BYTE>(seed % 18);
        // The cast keeps the low byte: seed 28 gives 252, and seed 29 gives 261, stored as 5.
        text->m_notifyMacro = static_cast<BYTE>(seed * 9);
        // The length goes up in nines to 252 at seed 28 and falls back to 5 at seed 29, so titles
        // from empty to nearly full are saved.
        const std::string title(static_cast<size_t>(seed * 9 % 256), static_cast<char>('A' + seed % 26));
        std::snprintf(text->m_popupTitle, sizeof text->m_popupTitle, "%s", title.c_str());
        text->m_pCommon->m_retrieveOffset = static_cast<unsigned>(seed);
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*text);
        // The record's length depends on the bitmap font: 2 adds five bytes, 1 adds one and 0 adds
        // none. The remainder by 3 above makes the seeds go through all three layouts.
        const unsigned extra = text->m_bitmapFont == 2 ? 5 : text->m_bitmapFont ? 1 : 0;
        // title.size() leaves out the closing zero, so that byte is part of the fixed 18.
        EXPECT_EQ(bytes.size(), 8 + kControlChunkFixedSize + text->m_pCommon->SaveSize() + 18 +
                                    extra + title.size());
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
        EXPECT_STREQ(loaded->m_popupTitle, text->m_popupTitle);
    }
}

TEST_F(StringControlTest, OlderRecordsReadTheirTitleAndLengthsStayInRange)
{
    // In an older record the title starts where a newer one has the flag and the large count.
    // These lengths test that distinction: with its zero, "" takes one byte, "N" two and "XY"
    // exactly the three bytes that are absent.
    for (const char* title : {"", "N", "Name", "XY", "Program Name Entry"}) {
        SCOPED_TRACE(title);
        auto text = Make();
        std::strcpy(text->m_popupTitle, title);
        text->m_notifyMacro = 4;
        std::vector<unsigned char> older = Older(*text);
        auto loaded = Make();
        loaded->Load(older.data(), static_cast<unsigned>(older.size()));
        EXPECT_STREQ(loaded->m_popupTitle, title);
        EXPECT_EQ(loaded->m_cTerminator, 0);
        EXPECT_EQ(loaded->m_numCharsLarge, 0);
        // With the large count at zero, GetNumChars falls back to the ordinary count, which is 11
        // in a fresh control.
        EXPECT_EQ(loaded->GetNumChars(), 11);
        EXPECT_EQ(loaded->m_notifyMacro, 4);
    }
    // A length beyond what the row allows is kept within it.
    auto text = Make();
    text->m_numCharsLarge = 65535;
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*text);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    // The field itself accepts 65535 and the record carries it; the reduction takes place in Load.
    EXPECT_EQ(loaded->m_numCharsLarge, kStringLargeLimit);
}

TEST_F(StringControlTest, ShortRecordsLoadDefaultsAndAnotherTagReadsNothing)
{
    auto text = Make();
    text->m_numChars = 16;
    text->m_altDrvId = 3;
    text->m_altCtlId = 4;
    text->m_pCommon->m_retrieveOffset = 40;
    std::vector<unsigned char> bytes = tvtest::SavedRecord(*text);
    // Ends after the four bytes that follow the "CTRL" chunk.
    bytes.resize(8 + kControlChunkFixedSize + 4);
    tvtest::SetRecordLength(bytes);
    auto loaded = Make();
    // Set to a value other than the default, so the 0 below shows that Load resets a field the
    // record lacks instead of leaving it as it was.
    loaded->m_altDrvId = 9;
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(loaded->m_numChars, 16);
    EXPECT_EQ(loaded->m_altDrvId, 0);
    EXPECT_EQ(loaded->m_altCtlId, 0);
    EXPECT_EQ(loaded->m_pCommon->m_retrieveOffset, 0u) << "no binding data";

    std::vector<unsigned char> other = tvtest::SavedRecord(*text);
    other[0] = 'T';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    // The record held 16, so finding the fresh 11 shows that the wrong tag stopped the load before
    // any count was read.
    EXPECT_EQ(untouched->m_numChars, 11);

    std::vector<unsigned char> full = tvtest::SavedRecord(*text);
    // The stored length keeps its full value while the data gets shorter, so the loader has to
    // respect the size argument. It only has to return; the loaded fields are not checked.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(cut));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(StringControlTest, TypingWithATerminatorWritesTheTextAndAZeroOrCutsIt)
{
    struct Case {
        const char* typed;
        std::vector<int> bytes;
    };
    // A count of 11 includes the terminator, so ten characters at most are written. Five
    // characters are followed by a zero, while eleven are cut to ten and no zero is added.
    const Case cases[] = {
        {"ABCDE", {'A', 'B', 'C', 'D', 'E', 0}},
        {"ABCDEFGHIJK", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}},
        {"", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto text = Make();
        text->m_cTerminator = 1;
        text->m_numChars = 11;
        text->m_pCommon->m_storeOffset = 4;
        text->m_pCommon->m_commMode = 2;
        strings.written.clear();
        // The counter adds up over the cases, so one send for the whole text is measured against
        // the count before it.
        const int sends = strings.patchSends;
        EXPECT_EQ(text->SetText(c.typed), 1);
        std::vector<int> values;
        for (size_t i = 0; i < strings.written.size(); ++i) {
            EXPECT_EQ(strings.written[i].first, 4 + static_cast<int>(i));
            values.push_back(strings.written[i].second);
        }
        EXPECT_EQ(values, c.bytes);
        EXPECT_EQ(strings.patchSends, sends + 1) << "comm mode 2 sends the patch";
    }
    // Writes past the patch's end change nothing.
    auto edge = Make();
    edge->m_cTerminator = 1;
    // Two bytes remain from here: W and X fit, Y and Z fall beyond the end. X in the last byte
    // shows that the part that fits is still written.
    edge->m_pCommon->m_storeOffset = sizeof patch - 2;
    edge->SetText("WXYZ");
    EXPECT_EQ(patch[sizeof patch - 1], 'X');
}

TEST_F(StringControlTest, TheNameIsShownWithoutTrailingBlanksAndZeros)
{
    auto text = Make();
    text->m_numChars = 17;
    text->m_pCommon->m_retrieveOffset = 4;
    // Nine characters, three blanks and four zeros make up the 16 bytes. Trimming works from the
    // end, so the blank inside the name stays.
    std::memcpy(patch + 4, "Bass Lead   \0\0\0\0", 16);
    char shown[64];
    text->GetString(shown, sizeof shown);
    EXPECT_STREQ(shown, "Bass Lead");
    // Written without a terminator: padded to the name block, read back the same.
    text->m_pCommon->m_storeOffset = 4;
    text->SetText("Pad");
    text->GetString(shown, sizeof shown);
    EXPECT_STREQ(shown, "Pad");
    // This byte was the L of "Lead". A blank here shows that the padding replaced the old name and
    // did not stop after "Pad".
    EXPECT_EQ(patch[4 + 5], ' ');
}

TEST_F(StringControlTest, PropertiesTagsAndProxiesReadAndWriteTheirOwnPlaces)
{
    char author[32] = "Someone";
    char tags[16 * 8] = {};
    // Tags lie in slots of 16 bytes, and property 11 reads the third one, at offset 32. A slot
    // holds 15 characters and a zero, which is why the longer text below ends at "a very long
    // tag".
    std::strcpy(tags + 16 * 2, "warm");
    file.m_pAuth = author;
    file.m_authLen = sizeof author;
    file.m_pFind = tags;
    file.m_findLen = sizeof tags;
    auto text = Make();
    char shown[300];
    text->m_editProperty = 1;
    text->GetString(shown, sizeof shown);
    EXPECT_STREQ(shown, "Someone");
    text->SetText(std::string(40, 'z').c_str());
    EXPECT_EQ(std::string(author), std::string(31, 'z')) << "at most the part's length - 1";
    text->m_editProperty = 11;
    text->GetString(shown, sizeof shown);
    EXPECT_STREQ(shown, "warm");
    text->SetText("a very long tag text");
    EXPECT_STREQ(tags + 32, "a very long tag");
    // This property accepts no text: the write is dropped and reading gives an empty string.
    text->m_editProperty = 8;
    text->SetText("ignored");
    text->GetString(shown, sizeof shown);
    EXPECT_STREQ(shown, "");
    // The arrays are locals of this test while file belongs to the fixture and outlives them, so
    // the pointers are taken back here.
    file.m_pAuth = nullptr;
    file.m_pFind = nullptr;

    // The property must be 0 again for the alternative ids to decide where the name comes from.
    text->m_editProperty = 0;
    text->m_altDrvId = 2;
    text->m_altCtlId = 7;
    text->GetString(shown, sizeof shown);
    EXPECT_STREQ(shown, "Set 2/7");
    text->SetText("Other");
    EXPECT_EQ(strings.renamed, "2/7 Other");
}

TEST_F(StringControlTest, TheEntryDialogFollowsTheLengthAndCancelChangesNothing)
{
    auto text = Make();
    std::strcpy(text->m_popupTitle, "Program Name");
    std::unique_ptr<CDialog> small(text->MakeEntryDialog());
    auto* entry = dynamic_cast<VTEditStringDlg*>(small.get());
    // An assertion that ends the test, because the pointer is used on the next line and the cast
    // gives null for another dialog class.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_limit, 11);
    EXPECT_EQ(std::string(entry->m_explicitTitle), "Program Name");

    // A large count above zero replaces the ordinary 11 and also selects the other dialog class.
    text->m_numCharsLarge = 300;
    text->m_cTerminator = 1;
    std::unique_ptr<CDialog> large(text->MakeEntryDialog());
    auto* longEntry = dynamic_cast<VTEditLrgStringDlg*>(large.get());
    ASSERT_NE(longEntry, nullptr);
    EXPECT_EQ(longEntry->m_limit, 300);
    strings.written.clear();
    // Passes the result in directly, with no dialog shown. Of the 400 characters 300 - 1 = 299 are
    // written, the same cut as for short texts.
    text->ProcessDialog(IDOK, std::string(400, 'q').c_str());
    EXPECT_EQ(strings.written.size(), 299u) << "299 characters, no terminator";

    strings.written.clear();
    text->m_notifyMacro = 5;
    text->ProcessDialog(IDCANCEL, "Changed");
    EXPECT_TRUE(strings.written.empty());
}

TEST_F(StringControlTest, PaintingFillsWithPenBAndDrawsTheTextInPenA)
{
    tvtest::PanelPicture panel(2 * 130, 40, Rgb(0x70, 0x70, 0x70));
    std::memcpy(patch + 4, "Warm Strings    ", 16);
    for (int i = 0; i < 2; ++i) {
        auto text = Make();
        text->m_numChars = 17;
        text->m_width = 124;
        text->m_height = 30;
        text->m_pCommon->m_retrieveOffset = 4;
        text->m_pCommon->m_pens[0] = 14;  // white in the stock palette
        text->m_pCommon->m_pens[1] = 8;
        // The first picture has the flag at 1 and shows the two pens, white on blue; the second
        // has it at 0 and shows yellow on white, whatever the pens say.
        text->m_useSkinColours = static_cast<BYTE>(1 - i);
        tvtest::PanelPicture one(124, 30, Rgb(0x70, 0x70, 0x70));
        text->Paint(one.dc);
        const COLORREF back = i == 0 ? COLORREF(0xC00000) : Rgb(255, 255, 255);
        const COLORREF ink = i == 0 ? Rgb(255, 255, 255) : Rgb(255, 255, 0);
        EXPECT_EQ(one.At(1, 28), back);
        EXPECT_GT(one.Near(ink, 10, 0, 114, 30), 20) << "the text, centred";
        // No ink in the leftmost columns, which a text starting at the left edge would touch.
        EXPECT_EQ(one.Near(ink, 0, 0, 8, 30), 0);
        panel.Place(one, 3 + 130 * i, 5);
    }
    panel.Save("string-control.png");
}

}  // namespace
