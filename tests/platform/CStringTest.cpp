// CString: the two empty forms, measuring rules, right-to-left Replace, trimming order,
// and the arrays' growth and copy results.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "hostshim/Arrays.h"
#include "hostshim/CString.h"

namespace {

// A string built from the text, or without buffer for null.
CString Make(const char* text)
{
    CString s;
    if (text != nullptr)
        s = text;
    return s;
}

struct EditCase {
    const char* name;
    const char* start;  // null: no buffer
    std::function<int(CString&)> edit;
    const char* expectText;  // what the conversion reads
    int expectLength;        // GetLength()
    int expectResult;
    bool expectBuffer;
};

}  // namespace

TEST(CString, EditsGiveTheLayersResults)
{
    const EditCase cases[] = {
        {"insert text at -1 appends", "ab", [](CString& s) { return s.Insert(-1, "x"); }, "abx", 3, 3, true},
        {"insert text past end appends", "ab", [](CString& s) { return s.Insert(99, "x"); }, "abx", 3, 3, true},
        {"insert char at 0", "ab", [](CString& s) { return s.Insert(0, 'x'); }, "xab", 3, 3, true},
        {"insert char into nothing", nullptr, [](CString& s) { return s.Insert(5, 'q'); }, "q", 1, 1, true},
        {"insert null text", "abc", [](CString& s) { return s.Insert(1, static_cast<const char*>(nullptr)); }, "abc", 3, 3, true},
        {"delete all frees", "abc", [](CString& s) { return s.Delete(0, 5); }, "", 0, 0, false},
        {"delete tail", "abc", [](CString& s) { return s.Delete(1, 5); }, "a", 1, 1, true},
        {"delete from nothing", nullptr, [](CString& s) { return s.Delete(0, 1); }, "", 0, 0, false},
        {"remove every char frees", "aaa", [](CString& s) { return s.Remove('a'); }, "", 0, 3, false},
        {"remove some", "abca", [](CString& s) { return s.Remove('a'); }, "bc", 2, 2, true},
        {"replace right to left", "aaa", [](CString& s) { return s.Replace("aa", "b"); }, "ab", 2, 1, true},
        {"replacement re-examined", "aab", [](CString& s) { return s.Replace("ab", "b"); }, "b", 1, 2, true},
        {"replace empty pattern", "aaa", [](CString& s) { return s.Replace("", "b"); }, "aaa", 3, 0, true},
        {"replace whole text", "ab", [](CString& s) { return s.Replace("ab", "xyz"); }, "xyz", 3, 1, true},
        {"replace chars", "banana", [](CString& s) { return s.Replace('a', 'o'); }, "bonono", 6, 3, true},
        {"append empty to nothing", nullptr, [](CString& s) { s.Append(""); return 0; }, "", 0, 0, true},
        {"append zero char to nothing", nullptr, [](CString& s) { s.AppendChar(0); return 0; }, "", 0, 0, true},
        {"append null", "a", [](CString& s) { s.Append(nullptr); return 0; }, "a", 1, 0, true},
        {"upper", "aBc1", [](CString& s) { s.MakeUpper(); return 0; }, "ABC1", 4, 0, true},
        {"lower", "aBc1", [](CString& s) { s.MakeLower(); return 0; }, "abc1", 4, 0, true},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        CString s = Make(c.start);
        EXPECT_EQ(c.edit(s), c.expectResult);
        EXPECT_STREQ(static_cast<const char*>(s), c.expectText);
        EXPECT_EQ(s.GetLength(), c.expectLength);
        EXPECT_EQ(s.GetAllocSize() != 0, c.expectBuffer);
    }
}

TEST(CString, EmptyTextHasTwoForms)
{
    CString none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none == "");
    EXPECT_TRUE(none != "");
    EXPECT_TRUE(none == static_cast<const char*>(nullptr));

    CString fromEmpty("");
    EXPECT_EQ(fromEmpty.GetAllocSize(), 0);
    fromEmpty.Append("");
    EXPECT_EQ(fromEmpty.GetAllocSize(), 1);
    EXPECT_TRUE(fromEmpty == "");

    none = "";
    EXPECT_TRUE(none == "");
    EXPECT_EQ(none.GetLength(), 0);

    CString held("abc");
    held = CString();
    EXPECT_EQ(held.GetLength(), 0);
    EXPECT_TRUE(held.IsEmpty());
    held = "abc";
    held = static_cast<const char*>(nullptr);
    EXPECT_EQ(held.GetLength(), 0);
    EXPECT_TRUE(held.IsEmpty());

    // A copy of a one-byte buffer has no buffer.
    CString oneByte("");
    oneByte.Append("");
    CString copy(oneByte);
    EXPECT_EQ(copy.GetAllocSize(), 0);
}

TEST(CString, EmbeddedZeroKeepsStoredSize)
{
    CString s("abcdef");
    s.SetAt(3, 0);
    EXPECT_STREQ(static_cast<const char*>(s), "abc");
    EXPECT_EQ(s.GetLength(), 6);
    const CString& readOnly = s;
    EXPECT_EQ(readOnly[4], 'e');  // the read-only index uses the stored size
    EXPECT_EQ(readOnly[6], 0);
    EXPECT_EQ(readOnly[-1], 0);

    CString copy(s);
    EXPECT_EQ(copy.GetLength(), 6);
    EXPECT_EQ(copy[5], 'f');

    s.Append("x");  // appending measures to the first zero and rebuilds
    EXPECT_STREQ(static_cast<const char*>(s), "abcx");
    EXPECT_EQ(s.GetLength(), 4);

    s[1] = 0;  // through the writable index
    s.AppendChar('y');
    EXPECT_STREQ(static_cast<const char*>(s), "ay");
    EXPECT_EQ(s.GetLength(), 2);

    CString replaced("a-b-c");
    EXPECT_EQ(replaced.Replace('-', static_cast<char>(0)), 2);
    EXPECT_EQ(replaced.GetLength(), 5);
    replaced.Append("z");
    EXPECT_STREQ(static_cast<const char*>(replaced), "az");
}

TEST(CString, TakesTheGivenBytesOfAnUnterminatedText)
{
    const char bytes[] = {'a', 'b', 'c', 'd', 0, 'e', 'x'};  // 'x' stands where no terminator is
    struct Case {
        int from;  // -1: null
        int length;
        const char* expectText;
        int expectLength;
        bool expectBuffer;
    };
    const Case cases[] = {
        {0, 3, "abc", 3, true}, {5, 1, "e", 1, true}, {0, 0, "", 0, false}, {0, -1, "", 0, false}, {-1, 4, "", 0, false},
        // A zero among the bytes is kept: the text reads to it, the length counts past it.
        {0, 6, "abcd", 6, true}, {4, 2, "", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + ", length " + std::to_string(c.length));
        CString s(c.from >= 0 ? bytes + c.from : nullptr, c.length);
        EXPECT_STREQ(static_cast<const char*>(s), c.expectText);
        EXPECT_EQ(s.GetLength(), c.expectLength);
        EXPECT_EQ(s.GetAllocSize() != 0, c.expectBuffer);
        // An append measures to the first zero, as after SetAt.
        s.Append("z");
        EXPECT_EQ(std::string(s), std::string(c.expectText) + "z");
    }
}

TEST(CString, QueriesFollowTheirRules)
{
    CString s("abcd");
    EXPECT_EQ(s.Right(2), static_cast<const char*>(s) + 2);
    EXPECT_STREQ(s.Right(10), "abcd");
    EXPECT_STREQ(CString().Right(3), "");

    CString abc("abc");
    EXPECT_EQ(abc.FindOneOf("xc"), 2);
    EXPECT_EQ(abc.FindOneOf("xyz"), -1);
    EXPECT_EQ(abc.FindOneOf(nullptr), -1);
    EXPECT_EQ(abc.Find(""), 0);
    EXPECT_EQ(abc.Find("z"), -1);
    EXPECT_EQ(abc.Find("c", 1), 2);
    EXPECT_EQ(CString().Find("a"), -1);
    EXPECT_EQ(abc.LoadString(7), 0);
    EXPECT_STREQ(static_cast<const char*>(abc), "abc");
}

TEST(CString, TrimsOneByteKindAtATime)
{
    struct Case {
        const char* name;
        const char* text;
        int which;  // 0 Trim, 1 TrimLeft, 2 TrimRight
        const char* expect;
    } cases[] = {
        {"earlier kind stays", " \r\nabc", 0, "\r\nabc"},
        {"tab protects the end", "abc \t", 0, "abc \t"},
        {"both ends", "  abc \n", 0, "abc"},
        {"left only", "\b abc ", 1, "abc "},
        {"right only", " abc \r\n", 2, " abc"},
        {"all trimmed", "   ", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString s(c.text);
        const char* result = c.which == 0 ? s.Trim() : c.which == 1 ? s.TrimLeft() : s.TrimRight();
        EXPECT_STREQ(result, c.expect);
        EXPECT_EQ(s.GetLength(), static_cast<int>(strlen(c.expect)));
    }
    CString spaces("   ");
    spaces.Trim();
    EXPECT_EQ(spaces.GetAllocSize(), 1);  // "" with a one-byte buffer

    CString dashes("--a--");
    EXPECT_STREQ(dashes.TrimLeft('-'), "a--");
    EXPECT_STREQ(dashes.Trim(static_cast<char>(0)), "a--");
    EXPECT_STREQ(dashes.TrimRight('-'), "a");
}

TEST(CString, SelfReferencingEditsAreSafe)
{
    CString s("abcdef");
    s = s.Right(3);
    EXPECT_STREQ(static_cast<const char*>(s), "def");
    s.Append(static_cast<const char*>(s));
    EXPECT_STREQ(static_cast<const char*>(s), "defdef");
    s.Insert(1, s.Right(2));
    EXPECT_STREQ(static_cast<const char*>(s), "defefdef");
    CString& alias = s;
    s = alias;
    EXPECT_EQ(s.GetLength(), 8);
}

TEST(CString, AppendingBuildsLongTexts)
{
    CString s;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        char ch = static_cast<char>('a' + i % 26);
        s.AppendChar(ch);
        expected.push_back(ch);
    }
    EXPECT_EQ(s.GetLength(), 100000);
    EXPECT_EQ(expected, static_cast<const char*>(s));

    // With room to spare in the buffer: a zero appends nothing, and after a deletion the next
    // character goes behind what is left.
    s.AppendChar(0);
    EXPECT_EQ(s.GetLength(), 100000);
    s.Delete(0, 99990);
    s.AppendChar('!');
    EXPECT_STREQ(static_cast<const char*>(s), (expected.substr(99990) + "!").c_str());
    EXPECT_EQ(s.GetLength(), 11);
}

TEST(CString, ConvertsBetweenAsciiAndUtf16)
{
    unsigned char wide[16];
    memset(wide, 0xAA, sizeof wide);
    ASSERT_TRUE(ASCIIToUniCode("Hi!", wide, sizeof wide));
    const uint16_t* units = reinterpret_cast<const uint16_t*>(wide);
    EXPECT_EQ(units[0], 'H');
    EXPECT_EQ(units[2], '!');
    EXPECT_EQ(units[3], 0);
    EXPECT_EQ(wide[15], 0);  // zero-filled

    unsigned char untouched[4] = {1, 2, 3, 4};
    EXPECT_FALSE(ASCIIToUniCode("caf\xe9", untouched, sizeof untouched));
    EXPECT_EQ(untouched[0], 1);

    const uint16_t text[] = {'a', '\\', 0xE9, 0x263A, 0};
    char out[32];
    EXPECT_EQ(UniCodeToASCII(reinterpret_cast<const unsigned char*>(text), out, sizeof out), 0);
    EXPECT_STREQ(out, "a\\\\\\351\\u263a");

    char small[4];
    UniCodeToASCII(reinterpret_cast<const unsigned char*>(text), small, sizeof small);
    EXPECT_LT(strlen(small), sizeof small);
}

TEST(Arrays, AddAppendCopyAndInsert)
{
    CStringArray empty;
    EXPECT_EQ(empty.Add("x"), 0);

    CStringArray two, three;
    two.Add("a");
    two.Add("b");
    three.Add("c");
    three.Add("");
    three.Add("e");
    EXPECT_EQ(two.Append(three), 2);
    ASSERT_EQ(two.GetSize(), 5);
    EXPECT_EQ(two[3].GetAllocSize(), 0);  // an empty text is stored without buffer
    EXPECT_STREQ(static_cast<const char*>(two[4]), "e");

    CStringArray copy;
    copy.Add("old");
    copy.Copy(three);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_STREQ(static_cast<const char*>(copy[0]), "c");

    CStringArray target;
    target.Add("1");
    target.Add("4");
    target.InsertAt(1, "x", 2);
    target.InsertAt(3, &three);
    const char* expect[] = {"1", "x", "x", "c", "", "e", "4"};
    ASSERT_EQ(target.GetSize(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(static_cast<const char*>(target[i]), expect[i]) << i;

    CDWordArray words;
    for (DWORD i = 0; i < 5; ++i)
        words.Add(i);
    EXPECT_GE(words.capacity(), 5u);
    size_t capacity = words.capacity();
    words.RemoveAll();
    EXPECT_EQ(words.capacity(), capacity);  // clearing keeps the storage
}
