// Texts and paths as UTF-8: what counts as UTF-8, cuts on character boundaries, the text shown
// for one that is not UTF-8; and the hand-over message of a later start, read as outside input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostshim/HandOver.h"
#include "hostshim/Utf8.h"

namespace {

TEST(Utf8, WellFormedTextsOnly)
{
    // The text is a std::string with its own length, so the zero byte in the last case reaches the
    // check as part of 3 bytes instead of ending the text.
    const struct {
        std::string text;
        bool utf8;
    } cases[] = {
        {"Bank 1", true},
        {"S\xC3\xA4tze \xE9\x9F\xB3\xE8\x89\xB2 \xF0\x9F\x8E\xB9", true},  // 2, 3 and 4 bytes
        {"", true},
        {"caf\xE9", false},                    // Latin-1
        {"\xC3", false},                       // cut sequence
        {"\xA4", false},                       // stray continuation byte
        {"\xC0\xAF", false},                   // overlong "/"
        {"\xED\xA0\x80", false},               // surrogate
        {"\xF4\x90\x80\x80", false},           // above U+10FFFF
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HsIsUtf8(c.text), c.utf8);
    }
}

TEST(Utf8, CutsKeepWholeCharacters)
{
    // "a" 1 byte, "ü" 2, "音" 3, "🎹" 4.
    const std::string text = "a\xC3\xBC\xE9\x9F\xB3\xF0\x9F\x8E\xB9";
    // The characters end at bytes 1, 3, 6 and 10, and the terminator takes one byte of the buffer.
    // Size 6 leaves 5 bytes, too few for the third character, so 3 bytes are copied; size 7 leaves
    // 6 and it fits.
    const struct {
        size_t size;  // the buffer, terminator included
        const char* copied;
    } cases[] = {
        {1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xBC"}, {5, "a\xC3\xBC"}, {6, "a\xC3\xBC"},
        {7, "a\xC3\xBC\xE9\x9F\xB3"}, {10, "a\xC3\xBC\xE9\x9F\xB3"},
        {11, "a\xC3\xBC\xE9\x9F\xB3\xF0\x9F\x8E\xB9"}, {64, "a\xC3\xBC\xE9\x9F\xB3\xF0\x9F\x8E\xB9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[64];
        // '#' does not occur in the text, so a byte written at or past the given size shows in the
        // loop below.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(HsCopyCut(buffer, c.size, text), std::strlen(c.copied));
        EXPECT_STREQ(buffer, c.copied);
        for (size_t i = c.size; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << "written beyond the buffer at " << i;
    }
    // Bytes that are not UTF-8 count one each: a single-byte text is cut where the limit falls.
    EXPECT_EQ(HsUtf8Fit("caf\xE9\xE9", 4), 4u);
    // A null buffer gives 0 whatever size is named.
    EXPECT_EQ(HsCopyCut(nullptr, 8, "x"), 0u);
}

TEST(Utf8, ShownTextIsAlwaysUtf8)
{
    // Valid text passes unchanged. Two bytes of an unfinished 3-byte character after valid UTF-8
    // are dropped, while a lone \xE9 after plain ASCII is read as Latin-1. In the mixed case the
    // whole text is read as Latin-1, so even its valid first character becomes three.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"/home/j\xC3\xBCrgen home/S\xC3\xA4tze 1", "/home/j\xC3\xBCrgen home/S\xC3\xA4tze 1"},
        {"Caf\xE9 \xC4", "Caf\xC3\xA9 \xC3\x84"},          // Latin-1
        {"S\xC3\xA4tze \xE9\x9F", "S\xC3\xA4tze "},         // a character cut off at the end
        {"caf\xE9", "caf\xC3\xA9"},                       // a Latin-1 letter at the end
        {"\xE9\x9F\xB3 caf\xE9 x", "\xC3\xA9\xC2\x9F\xC2\xB3 caf\xC3\xA9 x"},  // mixed: Latin-1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HsShownUtf8(c.text), c.shown);
        // Checks the table too: an expected text that is not UTF-8 itself would fail here.
        EXPECT_TRUE(HsIsUtf8(HsShownUtf8(c.text)));
    }
}

// Starts the list with a marker, so a list the parser replaced can be told from one it left alone:
// a bare greeting gives an empty list, a refused message still gives "untouched".
std::vector<std::string> Parsed(const std::string& bytes, bool* accepted)
{
    std::vector<std::string> paths = {"untouched"};
    *accepted = HsParseHandOver(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &paths);
    return paths;
}

TEST(HandOver, MessageCarriesAbsoluteUtf8PathsAndNothingElse)
{
    // The length 8 runs through the newline and leaves out the literal's closing zero, which would
    // otherwise read as an empty path.
    const std::string greeting("TVOPEN1\n", 8);
    // The slash and the letters together make exactly the greatest length accepted; one more
    // letter in the table below is refused.
    const std::string longest = "/" + std::string(kHsHandOverMaxPath - 1, 'p');
    const std::vector<std::string> many(kHsHandOverMaxPaths, "/a.syx");
    // A zero byte closes each path. So a zero straight after the greeting is an empty path,
    // "/a.kls" without one counts as cut short, and "/b.syx" with one makes a full message one
    // path too long.
    const struct {
        const char* name;
        std::string bytes;
        bool accepted;
        std::vector<std::string> paths;
    } cases[] = {
        {"raise only", greeting, true, {}},
        {"two documents", HsHandOverMessage({"/home/j\xC3\xBCrgen home/S\xC3\xA4tze 1/Set.kls", "/x/\xE9\x9F\xB3.syx"}),
         true, {"/home/j\xC3\xBCrgen home/S\xC3\xA4tze 1/Set.kls", "/x/\xE9\x9F\xB3.syx"}},
        {"longest path", HsHandOverMessage({longest}), true, {longest}},
        {"most paths", HsHandOverMessage(many), true, many},
        {"path too long", HsHandOverMessage({longest + "p"}), false, {"untouched"}},
        {"too many paths", HsHandOverMessage(many) + "/b.syx" + std::string(1, '\0'), false, {"untouched"}},
        {"relative path", HsHandOverMessage({"Set.kls"}), false, {"untouched"}},
        {"empty path", greeting + std::string(1, '\0'), false, {"untouched"}},
        {"not UTF-8", HsHandOverMessage({"/caf\xE9.kls"}), false, {"untouched"}},
        {"cut short", greeting + "/a.kls", false, {"untouched"}},
        {"other greeting", "TVOPEN2\n/a.kls" + std::string(1, '\0'), false, {"untouched"}},
        {"nothing", "", false, {"untouched"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool accepted = false;
        EXPECT_EQ(Parsed(c.bytes, &accepted), c.paths);
        EXPECT_EQ(accepted, c.accepted);
    }
    std::string oversized = HsHandOverMessage(many);
    // Brings the message to exactly one byte over the limit, whatever its length was.
    oversized.resize(kHsHandOverMaxBytes + 1, '\0');
    bool accepted = true;
    Parsed(oversized, &accepted);
    EXPECT_FALSE(accepted);
}

}  // namespace
