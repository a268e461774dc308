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
    // For null the assignment is skipped, so the string stays as the default constructor leaves
    // it, with no buffer and GetAllocSize() 0.
    CString s;
    if (text != nullptr)
        s = text;
    return s;
}

// One edit and the state it must leave. The text alone cannot tell the two empty forms apart, so
// the buffer is checked separately.
struct EditCase {
    const char* name;
    const char* start;  // null: no buffer
    std::function<int(CString&)> edit;
    const char* expectText;  // what the conversion reads
    int expectLength;        // GetLength()
    // What the edit itself returns: the new length for Insert and Delete, the number of hits for
    // Remove and Replace, and a plain 0 from the lambdas around calls whose result is not looked
    // at.
    int expectResult;
    bool expectBuffer;
};

}  // namespace

TEST(CString, EditsGiveTheLayersResults)
{
    // Replace works from the end. In "aaa" the pattern "aa" is first found at 1, which gives "ab";
    // from the left it would be "ba". Replaced text can match again: "aab" with "ab" to "b"
    // becomes "ab", then "b", and counts 2. Positions and counts beyond the text are cut to it.
    // Deleting or removing everything frees the buffer, while appending nothing to a string
    // without a buffer creates one.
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
        // The conversion reads as "" even without a buffer, never as null, so callers may pass it
        // on as a C string.
        EXPECT_STREQ(static_cast<const char*>(s), c.expectText);
        EXPECT_EQ(s.GetLength(), c.expectLength);
        EXPECT_EQ(s.GetAllocSize() != 0, c.expectBuffer);
    }
}

TEST(CString, EmptyTextHasTwoForms)
{
    // A string without a buffer is empty but not equal to "": it equals a null pointer instead.
    // Code that means either form must use IsEmpty or GetLength.
    CString none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none == "");
    EXPECT_TRUE(none != "");
    EXPECT_TRUE(none == static_cast<const char*>(nullptr));

    CString fromEmpty("");
    // The constructor given "" allocates nothing, but appending "" creates a one-byte buffer
    // holding just the terminator, and from then on the string equals "".
    EXPECT_EQ(fromEmpty.GetAllocSize(), 0);
    fromEmpty.Append("");
    EXPECT_EQ(fromEmpty.GetAllocSize(), 1);
    EXPECT_TRUE(fromEmpty == "");

    // Assigning "" differs from constructing with it: the string now has a buffer and so compares
    // equal to "".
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
    // SetAt writes the zero but leaves the stored size alone, so the text reads as "abc" while
    // GetLength still counts 6.
    s.SetAt(3, 0);
    EXPECT_STREQ(static_cast<const char*>(s), "abc");
    EXPECT_EQ(s.GetLength(), 6);
    const CString& readOnly = s;
    EXPECT_EQ(readOnly[4], 'e');  // the read-only index uses the stored size
    // Read-only indexing answers 0 outside the text, both at the length itself and below 0,
    // instead of reading beyond the buffer.
    EXPECT_EQ(readOnly[6], 0);
    EXPECT_EQ(readOnly[-1], 0);

    // A copy goes by the stored size, not by the first zero, so the bytes behind the zero come
    // along.
    CString copy(s);
    EXPECT_EQ(copy.GetLength(), 6);
    EXPECT_EQ(copy[5], 'f');

    s.Append("x");  // appending measures to the first zero and rebuilds
    EXPECT_STREQ(static_cast<const char*>(s), "abcx");
    EXPECT_EQ(s.GetLength(), 4);

    // The text becomes 'a', 0, 'c', 'x'. AppendChar measures to that zero, so 'y' lands at index 1
    // and the old tail is dropped, leaving "ay" with length 2.
    s[1] = 0;  // through the writable index
    s.AppendChar('y');
    EXPECT_STREQ(static_cast<const char*>(s), "ay");
    EXPECT_EQ(s.GetLength(), 2);

    CString replaced("a-b-c");
    // Both dashes become zeros and the size stays 5, but the next append measures only the leading
    // "a", which gives "az".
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
    // From index 5 one byte gives "e" although 'x' follows, so the string must add its own
    // terminator. Six bytes from index 0 store 'a' to 'd', a zero and 'e': the text reads "abcd"
    // and the length is 6. Two bytes from index 4 begin with the zero, so the text is "" with
    // length 2. A null source or a length of 0 or less leaves no buffer.
    const Case cases[] = {
        {0, 3, "abc", 3, true}, {5, 1, "e", 1, true}, {0, 0, "", 0, false}, {0, -1, "", 0, false}, {-1, 4, "", 0, false},
        // A zero among the bytes is kept: the text reads to it, the length counts past it.
        {0, 6, "abcd", 6, true}, {4, 2, "", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + ", length " + std::to_string(c.length));
        // The -1 case passes a real null pointer together with a positive length, which must not
        // be read.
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
    // This compares addresses: Right answers a pointer into the string's own buffer, not a copy,
    // so the result must be used before the string changes.
    EXPECT_EQ(s.Right(2), static_cast<const char*>(s) + 2);
    EXPECT_STREQ(s.Right(10), "abcd");
    EXPECT_STREQ(CString().Right(3), "");

    CString abc("abc");
    // The result is the position in the string, 2 for 'c', and not the position within the set of
    // characters.
    EXPECT_EQ(abc.FindOneOf("xc"), 2);
    EXPECT_EQ(abc.FindOneOf("xyz"), -1);
    EXPECT_EQ(abc.FindOneOf(nullptr), -1);
    EXPECT_EQ(abc.Find(""), 0);
    EXPECT_EQ(abc.Find("z"), -1);
    // The search starts at 1, but the result still counts from the start of the text.
    EXPECT_EQ(abc.Find("c", 1), 2);
    EXPECT_EQ(CString().Find("a"), -1);
    // LoadString answers 0 here and leaves the present text as it was.
    EXPECT_EQ(abc.LoadString(7), 0);
    EXPECT_STREQ(static_cast<const char*>(abc), "abc");
}

TEST(CString, TrimsOneByteKindAtATime)
{
    // Each kind of byte gets one pass, line ends before spaces. In " \r\nabc" the space still
    // covers the line end when those passes run; it is removed last and "\r\n" stays. In "  abc
    // \n" the newline goes first, which lets the space pass reach the blank behind it. A tab at
    // the end is not removed and keeps the blank before it.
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
        // The stored size must shrink with the text, or a later length check would count bytes
        // that were trimmed off.
        EXPECT_EQ(s.GetLength(), static_cast<int>(strlen(c.expect)));
    }
    // Unlike Delete and Remove, which free the buffer once nothing is left, Trim keeps one.
    CString spaces("   ");
    spaces.Trim();
    EXPECT_EQ(spaces.GetAllocSize(), 1);  // "" with a one-byte buffer

    CString dashes("--a--");
    // These calls build on each other: the left dashes go, a zero as the kind to trim changes
    // nothing, then the right dashes go.
    EXPECT_STREQ(dashes.TrimLeft('-'), "a--");
    EXPECT_STREQ(dashes.Trim(static_cast<char>(0)), "a--");
    EXPECT_STREQ(dashes.TrimRight('-'), "a");
}

TEST(CString, SelfReferencingEditsAreSafe)
{
    CString s("abcdef");
    // Right points into the buffer that the assignment overwrites, so the source bytes must
    // survive until they have been copied.
    s = s.Right(3);
    EXPECT_STREQ(static_cast<const char*>(s), "def");
    // The appended text is the string's own buffer. If growing replaces that buffer, the old bytes
    // must still be readable while both halves are built.
    s.Append(static_cast<const char*>(s));
    EXPECT_STREQ(static_cast<const char*>(s), "defdef");
    // Opening the gap shifts the very bytes the argument points at. The "ef" has to be taken as it
    // was before the shift: "d" + "ef" + "efdef".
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
        // The letters cycle, so a lost, doubled or misplaced character during the many growth
        // steps shows up in the comparison.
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
    // Ten characters remain, so '!' must land at index 10 and make the length 11, not go behind
    // the 100000 characters the string held before.
    s.Delete(0, 99990);
    s.AppendChar('!');
    EXPECT_STREQ(static_cast<const char*>(s), (expected.substr(99990) + "!").c_str());
    EXPECT_EQ(s.GetLength(), 11);
}

namespace {

// Whether the text lies inside the object itself rather than on the heap.
bool HeldInside(const CString& s)
{
    // The conversion gives the address of the text, which is then tested against the bytes the
    // object itself occupies.
    const char* text = s;
    const char* object = reinterpret_cast<const char*>(&s);
    return text >= object && text < object + sizeof s;
}

// Built with the stored length, so zeros within the text and the bytes behind them take part in
// comparisons.
std::string Bytes(const CString& s) { return std::string(static_cast<const char*>(s), static_cast<size_t>(s.GetLength())); }

}  // namespace

// Up to 15 bytes stay in the object, more go to the heap; growing and shrinking across that
// line must keep every byte, the terminator and the stored size.
TEST(CString, KeepsItsTextAcrossTheInObjectLimit)
{
    // The cases below keep pointers into these strings, so they must stay alive and unchanged
    // until the loop is done.
    const std::string a14(14, 'a'), a15(15, 'a'), a16(16, 'a'), a17(17, 'a');
    // This one has 15 characters, not 14: it is what a15 becomes once its first byte is
    // overwritten with 'b'.
    const std::string b14 = 'b' + a14;
    struct Case {
        const char* name;
        std::function<CString()> make;
        std::string expectBytes;  // GetLength() bytes from the conversion
        const char* expectText;   // read to the first zero
        // The stored size plus one for the terminator, so 16 for 15 characters. It does not show
        // spare room: after a deletion from 17 to 5 characters it is 6.
        int expectAllocSize;
        // Shrinking does not always bring the text back into the object. Deleting from 17 to 5
        // characters, or putting "short" over 16, leaves it on the heap; "short" over 400, or a
        // trim from 303 to 3, moves it inside.
        bool expectInside;
    };
    // The limit counts stored bytes, zeros included: 15 letters and a zero make 16 bytes and go to
    // the heap, while 14 letters and a zero still fit. Appending "abcdefgh" to itself makes 16 and
    // crosses the line. With a zero set at 14, the append measures 14 characters, so 'b' becomes
    // the 15th and the text stays inside.
    const Case cases[] = {
        {"15 characters", [&] { return CString(a15.c_str()); }, a15, a15.c_str(), 16, true},
        {"16 characters", [&] { return CString(a16.c_str()); }, a16, a16.c_str(), 17, false},
        {"17 characters", [&] { return CString(a17.c_str()); }, a17, a17.c_str(), 18, false},
        {"AppendChar up to 15", [] { CString s; for (int i = 0; i < 15; ++i) s.AppendChar('a'); return s; },
         a15, a15.c_str(), 16, true},
        {"AppendChar past 15", [] { CString s; for (int i = 0; i < 17; ++i) s.AppendChar('a'); return s; },
         a17, a17.c_str(), 18, false},
        {"+= from 15 to 16", [&] { CString s(a15.c_str()); s += "a"; return s; }, a16, a16.c_str(), 17, false},
        {"+= of nothing at 15", [&] { CString s(a15.c_str()); s += ""; return s; }, a15, a15.c_str(), 16, true},
        {"+= char from 15", [&] { CString s(a15.c_str()); s += 'a'; return s; }, a16, a16.c_str(), 17, false},
        {"own text appended past 15", [] { CString s("abcdefgh"); s.Append(s); return s; },
         "abcdefghabcdefgh", "abcdefghabcdefgh", 17, false},
        {"own text inserted within 15", [] { CString s("abcdef"); s.Insert(3, s.Right(2)); return s; },
         "abcefdef", "abcefdef", 9, true},
        {"Insert grows past 15", [] { CString s("bcdefghijklmno"); s.Insert(0, "xa"); return s; },
         "xabcdefghijklmno", "xabcdefghijklmno", 17, false},
        {"Delete shrinks below 16", [&] { CString s(a17.c_str()); s.Delete(0, 12); return s; }, "aaaaa", "aaaaa", 6, false},
        {"short text over a long one", [] { CString s(std::string(400, 'z').c_str()); s = "short"; return s; },
         "short", "short", 6, true},
        {"short text over a 16", [&] { CString s(a16.c_str()); s = "short"; return s; }, "short", "short", 6, false},
        {"long text over a short one", [&] { CString s("short"); s = a17.c_str(); return s; }, a17, a17.c_str(), 18, false},
        {"trimmed, still past 15", [] { CString s("   abcdefghijklmnopq   "); s.Trim(); return s; },
         "abcdefghijklmnopq", "abcdefghijklmnopq", 18, false},
        {"trimmed from a long one", [] { std::string t = std::string(300, ' ') + "abc"; CString s(t.c_str()); s.Trim(); return s; },
         "abc", "abc", 4, true},
        {"zero as the 16th byte", [&] { std::string b = a15 + '\0'; return CString(b.data(), 16); },
         a15 + '\0', a15.c_str(), 17, false},
        {"zero as the 15th byte", [&] { std::string b = a14 + '\0'; return CString(b.data(), 15); },
         a14 + '\0', a14.c_str(), 16, true},
        {"zero set at 14 then appended", [&] { CString s(a15.c_str()); s.SetAt(14, 0); s.AppendChar('b'); return s; },
         a14 + 'b', "aaaaaaaaaaaaaab", 16, true},
        {"written through the index", [&] { CString s(a15.c_str()); s[0] = 'b'; return s; },
         b14, b14.c_str(), 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString s = c.make();
        EXPECT_EQ(Bytes(s), c.expectBytes);
        EXPECT_STREQ(static_cast<const char*>(s), c.expectText);
        EXPECT_EQ(s.GetAllocSize(), c.expectAllocSize);
        EXPECT_EQ(HeldInside(s), c.expectInside);
        EXPECT_FALSE(s.IsEmpty());
    }
}

// Copies and moves of every kind of string: without buffer, an empty buffer, in the object, on
// the heap, with a zero inside.
TEST(CString, CopiesAndMovesEveryKind)
{
    // 9 + 1 + 9 = 19 bytes, past the 15 that fit in the object, although the text reads as only
    // nine characters.
    const std::string withZero = std::string(9, 'x') + '\0' + std::string(9, 'y');
    struct Case {
        const char* name;
        // Called twice for each case, because the moves further down empty their source and the
        // original is still needed for comparison.
        std::function<CString()> make;
    };
    const Case cases[] = {
        {"no buffer", [] { return CString(); }},
        {"empty buffer", [] { CString s; s.Append(""); return s; }},
        {"5 in the object", [] { return CString("short"); }},
        {"15 in the object", [] { return CString("fifteen chars!!"); }},
        {"16 on the heap", [] { return CString("sixteen chars!!!"); }},
        {"40 on the heap", [] { return CString(std::string(40, 'h').c_str()); }},
        {"zero inside, in the object", [] { return CString("ab\0cd", 5); }},
        {"zero inside, on the heap", [&] { return CString(withZero.data(), static_cast<int>(withZero.size())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString original = c.make();
        const bool hasBuffer = original.GetAllocSize() != 0;
        // A copy of a one-byte buffer has no buffer; every other copy has the same size.
        const int copiedSize = original.GetAllocSize() > 1 ? original.GetAllocSize() : 0;

        CString copied(original);
        // Starts with 26 characters, past the in-object limit, so the assignment has to replace a
        // heap text with every kind, including one without a buffer.
        CString assigned("previous text that is long");
        assigned = original;
        for (const CString* copy : {&copied, &assigned}) {
            EXPECT_EQ(Bytes(*copy), Bytes(original));
            EXPECT_EQ(copy->GetAllocSize(), copiedSize);
        }
        // Strings of length 0 have no byte to change. For the others none starts with '#', so a
        // difference proves that the copy does not share the original's bytes.
        if (copied.GetLength() > 0) {
            copied.SetAt(0, '#');  // the copy has its own bytes
            EXPECT_NE(Bytes(copied), Bytes(original));
        }

        CString source = c.make();
        CString moved(std::move(source));
        EXPECT_EQ(Bytes(moved), Bytes(original));
        // A move hands over the exact form: an empty one-byte buffer arrives with size 1, where a
        // copy would have none.
        EXPECT_EQ(moved.GetAllocSize(), original.GetAllocSize());
        EXPECT_EQ(source.GetAllocSize(), 0);  // NOLINT(bugprone-use-after-move): left empty
        EXPECT_STREQ(static_cast<const char*>(source), "");

        CString target("previous text that is long");
        target = std::move(moved);
        EXPECT_EQ(Bytes(target), Bytes(original));
        EXPECT_EQ(target.GetAllocSize(), original.GetAllocSize());
        EXPECT_EQ(moved.GetAllocSize(), 0);  // NOLINT(bugprone-use-after-move): left empty
        EXPECT_TRUE(moved.IsEmpty());
        // IsEmpty goes by the first byte, so a string is empty without a buffer or with a zero in
        // front, whichever way it got there.
        EXPECT_EQ(target.IsEmpty(), !hasBuffer || static_cast<const char*>(original)[0] == 0);

        // Assigned to itself, and moved onto itself, it stays as it is.
        CString& alias = target;
        // Assigning to itself must not apply the copy rule, which would drop a one-byte buffer:
        // that case keeps size 1. The move onto itself must likewise not empty the string as it
        // does any other source.
        target = alias;
        target = std::move(alias);
        EXPECT_EQ(Bytes(target), Bytes(original));
        EXPECT_EQ(target.GetAllocSize(), original.GetAllocSize());
    }
}

// An array that grows moves its strings; short texts travel with them.
TEST(CString, ShortTextsSurviveAGrowingArray)
{
    CStringArray names;
    // Every third name is too long for the object and lives on the heap, so both kinds are moved
    // side by side as the array grows.
    for (int i = 0; i < 1000; ++i)
        names.Add(("Sample " + std::to_string(i) + (i % 3 == 0 ? " with a longer name" : "")).c_str());
    // The new first entry pushes every string up by one, and removing index 1 takes out "Sample
    // 0". From 1 on, index i holds "Sample i" again and the size is back at 1000.
    names.InsertAt(0, "first");
    names.RemoveAt(1);
    const CStringArray copy(names);
    ASSERT_EQ(copy.GetSize(), 1000);
    EXPECT_STREQ(static_cast<const char*>(copy[0]), "first");
    for (int i = 1; i < 1000; ++i)
        EXPECT_EQ(std::string(copy[i]), "Sample " + std::to_string(i) + (i % 3 == 0 ? " with a longer name" : ""));
}

TEST(CString, ConvertsBetweenAsciiAndUtf16)
{
    unsigned char wide[16];
    // Filled with a nonzero pattern, so the zeros found afterwards must have been written by the
    // conversion.
    memset(wide, 0xAA, sizeof wide);
    // The size is in bytes: three characters and a terminator take 8 of the 16, and the rest must
    // be cleared as well.
    ASSERT_TRUE(ASCIIToUniCode("Hi!", wide, sizeof wide));
    const uint16_t* units = reinterpret_cast<const uint16_t*>(wide);
    EXPECT_EQ(units[0], 'H');
    EXPECT_EQ(units[2], '!');
    EXPECT_EQ(units[3], 0);
    EXPECT_EQ(wide[15], 0);  // zero-filled

    unsigned char untouched[4] = {1, 2, 3, 4};
    // 0xE9 is outside ASCII, so the conversion fails, and it must not have written the characters
    // before it either.
    EXPECT_FALSE(ASCIIToUniCode("caf\xe9", untouched, sizeof untouched));
    EXPECT_EQ(untouched[0], 1);

    const uint16_t text[] = {'a', '\\', 0xE9, 0x263A, 0};
    char out[32];
    EXPECT_EQ(UniCodeToASCII(reinterpret_cast<const unsigned char*>(text), out, sizeof out), 0);
    EXPECT_STREQ(out, "a\\\\\\351\\u263a");

    char small[4];
    UniCodeToASCII(reinterpret_cast<const unsigned char*>(text), small, sizeof small);
    // Only the terminator is checked: the text is cut to the buffer and must end within its four
    // bytes. Where exactly it is cut is left open.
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
    // Append answers the index of the first added element, here 2, and not the new size.
    EXPECT_EQ(two.Append(three), 2);
    ASSERT_EQ(two.GetSize(), 5);
    EXPECT_EQ(two[3].GetAllocSize(), 0);  // an empty text is stored without buffer
    EXPECT_STREQ(static_cast<const char*>(two[4]), "e");

    CStringArray copy;
    copy.Add("old");
    // Copy replaces the contents: "old" is gone and the size is that of the source.
    copy.Copy(three);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_STREQ(static_cast<const char*>(copy[0]), "c");

    CStringArray target;
    target.Add("1");
    target.Add("4");
    // From "1", "4" the first insertion puts two copies of "x" at 1, giving "1", "x", "x", "4".
    // The next puts the whole array at 3, so "4" moves to the end, at index 6.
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
