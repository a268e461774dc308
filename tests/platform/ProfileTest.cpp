// The INI engine: reading, lookups, changes, the bytes written, the cache and safe writing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "helpers/AlertRecorder.h"
#include "hostshim/Files.h"
#include "hostshim/Profile.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using tvtest::MakeTempDir;
using tvtest::ReadFileBytes;
using tvtest::WriteFileBytes;

namespace {

// Looks a value up through the shared cache, as the program's own calls do. The buffer is filled
// with '#' and is one byte longer than the size passed, so a terminator put in the wrong place
// makes strlen disagree with the returned length. The default "DEFAULT" lets a test tell a missing
// key from an empty value.
std::string Get(const char* section, const char* key, const std::string& file,
                const char* defaultText = "DEFAULT", DWORD size = 1024)
{
    std::vector<char> out(size + 1, '#');
    const DWORD length = GetPrivateProfileString(section, key, defaultText, out.data(), size,
                                                 file.c_str());
    EXPECT_EQ(length, std::strlen(out.data()));
    return out.data();
}

// Writes the cached file when changed, drops it from the cache and returns the file's bytes.
std::string Flushed(const std::string& file)
{
    // The flush has to come first: until then a change lives only in the cache and the file still
    // has its old bytes.
    FlushProfile(file.c_str());
    return ReadFileBytes(file);
}

// Lists one folder without going into subfolders. Directory iteration has no fixed order, hence
// the sort before names are compared. Tests use it to show that a write left neither a temporary
// file nor a second file in another letter case.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// --- Reading ----------------------------------------------------------------------------------

TEST(Profile, ReadsValuesByTheFileRules)
{
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because the row with a zero byte needs a length
        // that counts past it.
        std::string bytes;
        const char* section;
        const char* key;
        std::string expected;
    };
    const std::string longValue(298, 'v');  // "K=" and these make a line of 300 characters
    // Headers are matched by how a line begins, and sections end only at a line that also closes
    // with a bracket. So "[T] x" starts section T without ending S, and "[a]b]" answers to both
    // "a]b" and "a". Keys match up to an equals sign in the same way: the line "K=a=b" gives "a=b"
    // for K and "b" for "K=a". "Count = 3" has a space before its equals sign, so Count is not
    // found. Values are cut at the first semicolon and then lose trailing white space, which turns
    // "3 ; three ports" into "3".
    const Case cases[] = {
        {"last line without a line feed", "[S]\r\nK=v", "S", "K", "v"},
        {"a 300-character line is read whole", "[S]\r\nK=" + longValue + "\r\nN=1\r\n", "S", "K",
         longValue},
        {"the line after a long line", "[S]\r\nK=" + longValue + "\r\nN=1\r\n", "S", "N", "1"},
        {"spaces around the equals sign", "[S]\r\nCount = 3\r\n", "S", "Count", "DEFAULT"},
        {"a trailing comment", "[S]\r\nPortCount=3 ; three ports\r\n", "S", "PortCount", "3"},
        {"section letter case", "[Preferences]\r\nA=1\r\n", "preferences", "A", "1"},
        {"key letter case", "[S]\r\nWindowX=12\r\n", "S", "WINDOWX", "12"},
        {"the first entry wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"the first section wins", "[S]\nK=1\n[S]\nK=2\nJ=3\n", "S", "J", "DEFAULT"},
        {"a header line ends the section", "[S]\nA=1\n[T]\nB=2\n", "S", "B", "DEFAULT"},
        {"a header with text after it does not end a section", "[S]\nA=1\n[T] x\nB=2\n", "S",
         "B", "2"},
        {"a header with text after it starts its section", "[T] ; tail\nB=2\n", "T", "B", "2"},
        {"a section in the middle", "[A]\nx=1\n\n[B]\ny=2\n\n[C]\nz=3\n", "B", "y", "2"},
        {"trailing white space goes, leading stays", "[S]\nK=  v \t\x0b\x0c\n", "S", "K", "  v"},
        {"quotes have no meaning", "[S]\nK=\"v\"\n", "S", "K", "\"v\""},
        {"carriage returns are dropped anywhere", "[S]\nK=a\rb\r\n", "S", "K", "ab"},
        {"zero bytes are dropped", "[S]\nK=a\0b\n"s, "S", "K", "ab"},
        {"a comment line holds no key", "[S]\n;K=1\nK=2\n", "S", "K", "2"},
        {"an empty value", "[S]\nK=\n", "S", "K", ""},
        {"a value cut at its first semicolon", "[S]\nK=a;b;c\n", "S", "K", "a"},
        {"a key that begins another key", "[S]\nKey2=1\nKey=2\n", "S", "Key", "2"},
        {"a value holding an equals sign", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"a key holding an equals sign", "[S]\nK=a=b\n", "S", "K=a", "b"},
        {"a section name holding a bracket", "[a]b]\nK=1\n", "a]b", "K", "1"},
        {"a line that begins with a shorter header", "[a]b]\nK=1\n", "a", "K", "1"},
        {"a missing section", "[S]\nK=1\n", "T", "K", "DEFAULT"},
        {"an empty file", "", "S", "K", "DEFAULT"},
        {"lines of only spaces", "[S]\n   \nK=1   \n", "S", "K", "1"},
        {"tabs before the key", "[S]\n\tK=1\n", "S", "K", "DEFAULT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = MakeTempDir("read") + "/read.ini";
        WriteFileBytes(file, c.bytes);
        EXPECT_EQ(Get(c.section, c.key, file), c.expected);
        EXPECT_EQ(Get(c.section, c.key, file), c.expected) << "again, from the cache";
        // Flushing a profile that was only read must not write it, or bare line feeds and zero
        // bytes in these rows would be lost.
        FlushProfile(file.c_str());
        EXPECT_EQ(ReadFileBytes(file), c.bytes) << "reading changes nothing";
    }
}

TEST(Profile, CutsValuesAndDefaultsToTheBufferSize)
{
    const std::string file = MakeTempDir() + "/cut.ini";
    WriteFileBytes(file, "[S]\r\nK=abcdef\r\nT=ab  cd\r\n");
    // The size counts the terminator, so 4 leaves room for three characters. Defaults are cut by
    // the same rule.
    EXPECT_EQ(Get("S", "K", file, "", 4), "abc");
    EXPECT_EQ(Get("S", "missing", file, "defaults", 4), "def");
    // The first three characters are "ab " and the trim then takes the space. Trimming before the
    // cut would leave that space at the end.
    EXPECT_EQ(Get("S", "T", file, "", 4), "ab") << "cut, then trimmed";
    EXPECT_EQ(Get("S", "K", file, "", 1), "");

    // A size of 0 or a null section, key, default or buffer makes the call return 0 without
    // touching the buffer, which "keep" would reveal. Unlike the Windows function of the same
    // name, a null section or key does not ask for a list of names.
    char out[8] = "keep";
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", out, 0, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString(nullptr, "K", "d", out, 8, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString("S", nullptr, "d", out, 8, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString("S", "K", nullptr, out, 8, file.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", nullptr, 8, file.c_str()), 0u);
    EXPECT_STREQ(out, "keep");
    FlushProfile(file.c_str());
}

TEST(Profile, ReadsNumbersFromTheStartOfTheValue)
{
    struct Case {
        const char* value;
        int expected;
    };
    // The default -7 comes back only when the value does not begin like a number, as with "abc" or
    // nothing at all. A sign alone is enough of a beginning, so "-" and "- 5" give 0. Digits are
    // read as decimal up to the first other character: "0x10" stops at the x and gives 0, and
    // "007" is 7.
    const Case cases[] = {
        {"3", 3},     {"abc", -7},  {"12abc", 12}, {"-", 0},    {"-5", -5},  {"+7", 7},
        {"  42", 42}, {"", -7},     {"0x10", 0},   {"3 ; c", 3}, {"- 5", 0}, {"007", 7},
    };
    const std::string file = MakeTempDir() + "/int.ini";
    std::string bytes = "[N]\r\n";
    // Each row gets its own key, numbered by its place: "12abc" is the third row and becomes
    // K2=12abc.
    for (size_t i = 0; i < std::size(cases); ++i)
        bytes += "K" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    WriteFileBytes(file, bytes);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("value ") + cases[i].value);
        EXPECT_EQ(GetPrivateProfileInt("N", ("K" + std::to_string(i)).c_str(), -7, file.c_str()),
                  cases[i].expected);
    }
    EXPECT_EQ(GetPrivateProfileInt("N", "missing", -7, file.c_str()), -7);
    // K0 exists in section N, so this also shows that a key is not taken from another section.
    EXPECT_EQ(GetPrivateProfileInt("missing", "K0", 9, file.c_str()), 9);
    FlushProfile(file.c_str());
}

// --- Writing ----------------------------------------------------------------------------------

TEST(Profile, WritingAKeyIntoANewFileGivesThreeLines)
{
    const std::string file = MakeTempDir() + "/new.ini";
    EXPECT_EQ(WritePrivateProfileString("Sec", "Key", "Val", file.c_str()), 0);
    EXPECT_FALSE(fs::exists(file)) << "writes stay in the cache until flushed";
    EXPECT_EQ(Get("Sec", "Key", file), "Val");
    // A new section brings an empty line in front of its header even when the file has no lines
    // yet; that empty line is the first of the three.
    EXPECT_EQ(Flushed(file), "\r\n[Sec]\r\nKey=Val\r\n");
}

TEST(Profile, ChangesTheLinesByTheWriteRules)
{
    // A null value removes the key, and a null key with a null value clears the whole section.
    struct Case {
        const char* name;
        const char* before;  // null: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;  // null: no file after flushing
    };
    // Any real change rewrites the file with CR LF after each line, the last one included. Setting
    // a key to the value it already has counts as a change, so "[A]\nx=1\n" gains carriage
    // returns; removing something that is not there does not count, and the bare line feeds stay.
    // Clearing a section takes comment lines away along with keys and leaves the empty lines,
    // which is why two of them remain before [B].
    const Case cases[] = {
        {"a new key goes before the empty line ahead of the next section",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "new", "v",
         "[A]\r\nx=1\r\nnew=v\r\n\r\n[B]\r\ny=2\r\n"},
        {"a new key goes right before a following header", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A",
         "new", "v", "[A]\r\nx=1\r\nnew=v\r\n[B]\r\ny=2\r\n"},
        {"a new key in the last section goes after the last line, empty lines and all",
         "[A]\r\nx=1\r\n\r\n\r\n", "A", "n", "v", "[A]\r\nx=1\r\n\r\n\r\nn=v\r\n"},
        {"a new key in a header-only last section", "[A]\r\n[B]", "B", "n", "v",
         "[A]\r\n[B]\r\nn=v\r\n"},
        {"a changed key keeps its place and takes the caller's case",
         "[A]\r\nKEY=1 ; old\r\nz=2\r\n", "a", "key", "9", "[A]\r\nkey=9\r\nz=2\r\n"},
        {"an unchanged value still writes the file", "[A]\nx=1\n", "A", "x", "1",
         "[A]\r\nx=1\r\n"},
        {"removing a key with an empty value removes its line", "[A]\r\nk=\r\nz=2\r\n", "A", "k",
         nullptr, "[A]\r\nz=2\r\n"},
        {"removing only the first of two entries", "[A]\r\nk=1\r\nk=2\r\n", "A", "K", nullptr,
         "[A]\r\nk=2\r\n"},
        {"clearing a section keeps its header and empty lines",
         "[A]\r\nx=1\r\n\r\n;c\r\ny=2\r\n\r\n[B]\r\nz=3\r\n", "A", nullptr, nullptr,
         "[A]\r\n\r\n\r\n[B]\r\nz=3\r\n"},
        {"a new section is appended after an empty line", "[A]\r\nx=1", "B", "k", "v",
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"a long line is written back whole",
         "[A]\r\nL=0123456789012345678901234567890123456789012345678901234567890123456789"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901"
         "2345678901234567890123456789012345678901234567890123456789012345678901234567890123"
         "45678901234567890123456789012345678901234567890123456789\r\n",
         "A", "x", "1",
         "[A]\r\nL=0123456789012345678901234567890123456789012345678901234567890123456789"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901"
         "2345678901234567890123456789012345678901234567890123456789012345678901234567890123"
         "45678901234567890123456789012345678901234567890123456789\r\nx=1\r\n"},
        {"removing a missing key changes nothing", "[A]\nx=1\n", "A", "y", nullptr,
         "[A]\nx=1\n"},
        {"removing from a missing section changes nothing", "[A]\nx=1\n", "B", "x", nullptr,
         "[A]\nx=1\n"},
        {"clearing a missing section changes nothing", "[A]\nx=1\n", "B", nullptr, nullptr,
         "[A]\nx=1\n"},
        {"removing from a missing file makes no file", nullptr, "A", "x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = MakeTempDir("write") + "/w.ini";
        if (c.before != nullptr)
            WriteFileBytes(file, c.before);
        WritePrivateProfileString(c.section, c.key, c.value, file.c_str());
        // With no file expected there are no bytes to compare, so this branch flushes and checks
        // only that the write created nothing.
        if (c.after == nullptr) {
            FlushProfile(file.c_str());
            EXPECT_FALSE(fs::exists(file));
        } else {
            EXPECT_EQ(Flushed(file), c.after);
        }
    }
}

TEST(Profile, LookupsSeeEveryChange)
{
    const std::string file = MakeTempDir() + "/seq.ini";
    WriteFileBytes(file, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    // The miss may be remembered, but the write that follows creates the section, and a remembered
    // miss must not hide it.
    EXPECT_EQ(Get("C", "z", file), "DEFAULT") << "a missing section, remembered";
    WritePrivateProfileString("C", "z", "3", file.c_str());
    EXPECT_EQ(Get("C", "z", file), "3");
    WritePrivateProfileString("A", "x", "10", file.c_str());
    EXPECT_EQ(Get("A", "x", file), "10");
    EXPECT_EQ(Get("B", "y", file), "2");
    // Inserting w moves the lines of B down by one, and removing x further on moves them up again.
    // The lookups in B and C after such changes catch a remembered line position that was not
    // moved along.
    WritePrivateProfileString("A", "w", "4", file.c_str());
    EXPECT_EQ(Get("A", "w", file), "4");
    EXPECT_EQ(Get("B", "y", file), "2");
    WritePrivateProfileString("A", "x", nullptr, file.c_str());
    EXPECT_EQ(Get("A", "x", file), "DEFAULT");
    EXPECT_EQ(Get("A", "w", file), "4");
    WritePrivateProfileString("B", nullptr, nullptr, file.c_str());
    EXPECT_EQ(Get("B", "y", file), "DEFAULT");
    EXPECT_EQ(Get("C", "z", file), "3");
    // The first empty line is from the original file. The one before [C] was added with that
    // section and outlives the clearing of B.
    EXPECT_EQ(Flushed(file), "[A]\r\nw=4\r\n\r\n[B]\r\n\r\n[C]\r\nz=3\r\n");
}

// The index of where sections and keys lie follows inserts, removals, renames and new sections
// instead of being made again: after every change, each lookup must answer what a profile reading
// the same lines afresh answers. Sections overlap ("[T] note" starts a section inside S), keys
// repeat in other letter cases and some names hold "=", "[" or "]", which the index treats apart.
TEST(Profile, TheIndexFollowsEveryChange)
{
    const std::string dir = MakeTempDir("index");
    const std::string live = dir + "/live.ini";
    const std::string copy = dir + "/copy.ini";
    // The line "k=1=x" answers two keys, k with "1=x" and "k=1" with "x", so a change through one
    // name alters what the other finds.
    WriteFileBytes(live, "[S]\r\na=1\r\ndup=1\r\nDup=2\r\nk=1=x\r\n[T] note\r\nb=2\r\n[S]\r\na=9\r\n"
                         ";comment\r\n\r\n[U]\r\nc d=3\r\n");
    const char* const sections[] = {"S", "s", "T", "U", "V", "W]x"};
    // Some of these names write lines that look like headers: key "[x" with value "x]" makes
    // "[x=x]", which opens and closes with brackets.
    const char* const keys[] = {"a", "A", "b", "dup", "DUP", "k", "k=1", "c d", "[x", "[y]", "n"};
    const char* const values[] = {"1", "2 ; note", "x]", nullptr};
    IniProfile profile(live.c_str());
    // The seed is fixed and the standard defines this generator's sequence, so a failure at some
    // step comes back at the same step in the next run.
    std::mt19937 random(7);
    auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
    for (int step = 0; step < 600; ++step) {
        const char* section = pick(sections);
        const char* key = pick(keys);
        const char* value = pick(values);
        // Now and then a whole section is emptied.
        if (random() % 25 == 0)
            key = value = nullptr;
        profile.WritePrivateProfileString(section, key, value);
        SCOPED_TRACE("step " + std::to_string(step) + ": [" + section + "] " +
                     (key ? key : "(none)") + " = " + (value ? value : "(removed)"));
        // Writing under another name gives the fresh profile exactly the lines that the live one
        // holds now. Both are IniProfile objects of their own, so the shared cache cannot answer
        // for either.
        profile.WriteProfile(copy.c_str());
        IniProfile fresh(copy.c_str());
        // All 66 pairs of section and key are asked after each change, not just the changed one,
        // because one insert can move everything below it. The default "-" keeps a missing key
        // apart from an empty value.
        for (const char* s : sections) {
            for (const char* k : keys) {
                char got[64], expected[64];
                profile.GetPrivateProfileString(s, k, "-", got, sizeof got);
                fresh.GetPrivateProfileString(s, k, "-", expected, sizeof expected);
                ASSERT_STREQ(got, expected) << "[" << s << "] " << k;
            }
        }
    }
}

TEST(Profile, FilesAndValuesOfAnyNameRoundTrip)
{
    // A folder named with spaces and letters outside ASCII holds the file, and a value names a
    // path in it. Read into a buffer that ends 41 bytes into the name, a longer name is cut on
    // a character boundary: the last whole character before the buffer's end stays.
    const std::string base = MakeTempDir();
    const struct {
        const char* label;
        std::string name;
        size_t kept;  // bytes of the name read back into the short buffer; all for npos
    } cases[] = {
        {"ASCII", "v12", std::string::npos},
        {"spaces", "a space and  two", std::string::npos},
        {"\xC3\xBC", "j\xC3\xBCrgen home", std::string::npos},
        {"CJK", "\xE9\x9F\xB3\xE8\x89\xB2 \xE3\x83\x90\xE3\x83\xB3\xE3\x82\xAF", std::string::npos},
        {"cut to fit", std::string(40, 'x') + "\xC3\xBC\xE9\x9F\xB3", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = base + "/" + c.name;
        ASSERT_TRUE(CreateDirectory(folder.c_str(), nullptr));
        const std::string file = folder + "/VT.ini";
        const std::string prefix = folder + "/S\xC3\xA4tze 1/";
        const std::string value = prefix + c.name + ".kls";
        WritePrivateProfileString("Last Set", "Path", value.c_str(), file.c_str());
        // Flushed also drops the profile from the cache, so the lookup that follows reads the
        // value back from the disk.
        EXPECT_NE(Flushed(file).find("Path=" + value + "\r\n"), std::string::npos);
        EXPECT_EQ(Get("Last Set", "Path", file), value);
        // Room for the prefix, 41 bytes of the name and the terminator. In the last row byte 41 is
        // the first half of a two-byte letter, so the cut falls back to the 40 x characters. The
        // other names are short enough to fit whole with their extension.
        const DWORD room = static_cast<DWORD>(prefix.size() + 41 + 1);
        EXPECT_EQ(Get("Last Set", "Path", file, "", room),
                  c.kept == std::string::npos ? value : prefix + c.name.substr(0, c.kept));
        FlushProfile(file.c_str());
    }
}

// --- The cache --------------------------------------------------------------------------------

TEST(Profile, AfterFlushProfileTheNextLookupReadsTheDisk)
{
    const std::string file = MakeTempDir() + "/flush.ini";
    WriteFileBytes(file, "[S]\r\nK=1\r\n");
    EXPECT_EQ(Get("S", "K", file), "1");
    WriteFileBytes(file, "[S]\r\nK=2\r\n");
    EXPECT_EQ(Get("S", "K", file), "1") << "without FlushProfile the cache answers";
    // The cached profile is unchanged, so the flush drops it without writing. Were it written, the
    // old K=1 would replace the new text on the disk.
    FlushProfile(file.c_str());
    EXPECT_EQ(Get("S", "K", file), "2");
    FlushProfile(file.c_str());
}

TEST(Profile, ServiceProfileWritesChangedFilesAndKeepsThemCached)
{
    const std::string dir = MakeTempDir();
    const std::string a = dir + "/a.ini", b = dir + "/b.ini";
    WritePrivateProfileString("S", "K", "a", a.c_str());
    WritePrivateProfileString("S", "K", "b", b.c_str());
    ServiceProfile();
    EXPECT_EQ(ReadFileBytes(a), "\r\n[S]\r\nK=a\r\n");
    EXPECT_EQ(ReadFileBytes(b), "\r\n[S]\r\nK=b\r\n");
    // This outside text serves two checks. The lookup must still give the cached "a", and the
    // second ServiceProfile must leave the text alone, which shows that the first call marked the
    // profile as written.
    WriteFileBytes(a, "[S]\r\nK=outside\r\n");
    EXPECT_EQ(Get("S", "K", a), "a") << "still cached";
    ServiceProfile();
    EXPECT_EQ(ReadFileBytes(a), "[S]\r\nK=outside\r\n") << "a clean profile is not written";
    FlushProfile(a.c_str());
    FlushProfile(b.c_str());
}

TEST(Profile, AMissingFileIsLookedForAgainAtEachLookup)
{
    // Where the file asked for comes: in its folder, with the folders above it, in a folder
    // matched in another case, and in a folder named as asked beside one in another case. The
    // folders are older than the first lookups, so that their changes are told apart.
    struct Case {
        const char* note;
        const char* before;  // a folder made before the lookups, or nullptr
        const char* asked;
        const char* written;
    };
    // On a file system that tells letter case apart, the last row ends with both "modules" and
    // "Modules", and the file lies in the one spelled as asked. The third row has only "modules",
    // and there even the file name differs in case.
    const Case cases[] = {
        {"in its folder", nullptr, "later.ini", "later.ini"},
        {"with its folders", nullptr, "Sub/Deeper/later.ini", "Sub/Deeper/later.ini"},
        {"in a folder of another case", "modules", "Modules/later.ini", "modules/LATER.ini"},
        {"in a folder named as asked", "modules", "Modules/later.ini", "Modules/later.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const std::string dir = MakeTempDir();
        if (c.before)
            fs::create_directories(dir + "/" + c.before);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const std::string file = dir + "/" + c.asked;
        EXPECT_EQ(Get("S", "K", file), "DEFAULT");
        // The second lookup meets whatever the first one remembered about the missing file; that
        // memory must give way once the file is there.
        EXPECT_EQ(Get("S", "K", file), "DEFAULT") << "still missing";
        const std::string written = dir + "/" + c.written;
        fs::create_directories(fs::path(written).parent_path());
        WriteFileBytes(written, "[S]\r\nK=here\r\n");
        EXPECT_EQ(Get("S", "K", file), "here");
        FlushProfile(file.c_str());
    }
}

TEST(Profile, AFileThatAppearsBeforeTheFirstWriteIsKept)
{
    const std::string file = MakeTempDir() + "/appears.ini";
    // This lookup leaves a profile without lines in the cache. The write below must take in the
    // file that has appeared since, or flushing would replace [Old] with nothing but the new
    // section.
    EXPECT_EQ(Get("S", "K", file), "DEFAULT");
    WriteFileBytes(file, "[Old]\r\nkeep=1\r\n");
    WritePrivateProfileString("S", "K", "v", file.c_str());
    EXPECT_EQ(Flushed(file), "[Old]\r\nkeep=1\r\n\r\n[S]\r\nK=v\r\n");
}

TEST(Profile, OneFileNamedTwoWaysIsOneCachedProfile)
{
    const std::string dir = MakeTempDir();
    const std::string slashes = dir + "/Two.ini";
    const std::string backslashes = dir + "\\Two.ini";
    const std::string otherCase = dir + "/TWO.INI";
    // Three spellings of one path: a backslash, a slash and another letter case. If each had a
    // profile of its own, the flush through one name would write only the keys set through it, and
    // A or B would be missing from the result.
    WritePrivateProfileString("S", "A", "1", backslashes.c_str());
    WritePrivateProfileString("S", "B", "2", slashes.c_str());
    EXPECT_EQ(Get("S", "A", otherCase), "1");
    EXPECT_EQ(Flushed(slashes), "\r\n[S]\r\nA=1\r\nB=2\r\n");
    // The file carries the name used by the writes, and the lookup through TWO.INI created
    // nothing.
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"Two.ini"});
}

TEST(Profile, ReadsAndRewritesAFileNamedInAnotherLetterCase)
{
    const std::string dir = MakeTempDir();
    fs::create_directories(dir + "/Modules");
    WriteFileBytes(dir + "/Modules/Patch.INI", "[S]\r\nK=1\r\n");
    // Folder, file name and separator all differ from what is on the disk. The rewrite has to land
    // in the existing Patch.INI and not in a new patch.ini beside it.
    const std::string asked = dir + "\\modules\\patch.ini";
    EXPECT_EQ(Get("S", "K", asked), "1");
    WritePrivateProfileString("S", "K", "2", asked.c_str());
    FlushProfile(asked.c_str());
    EXPECT_EQ(ReadFileBytes(dir + "/Modules/Patch.INI"), "[S]\r\nK=2\r\n");
    EXPECT_EQ(FilesIn(dir + "/Modules"), std::vector<std::string>{"Patch.INI"});
}

TEST(Profile, ABareNameIsWrittenWhereItWasRead)
{
    const std::string a = MakeTempDir("bareA"), b = MakeTempDir("bareB");
    WriteFileBytes(a + "/bare.ini", "[S]\r\nK=a\r\n");
    SetCurrentDirectory(a.c_str());
    EXPECT_EQ(Get("S", "K", "bare.ini"), "a");
    WritePrivateProfileString("S", "K", "changed", "bare.ini");
    // The current folder changes between the change and its writing. The path must have been
    // settled when the profile was read, or the text would end up in b.
    SetCurrentDirectory(b.c_str());
    ServiceProfile();
    SetCurrentDirectory("");
    EXPECT_EQ(ReadFileBytes(a + "/bare.ini"), "[S]\r\nK=changed\r\n");
    EXPECT_FALSE(fs::exists(b + "/bare.ini"));
    // Folder a is made current again so that the bare name means the same file as when it was
    // read, and the flush reaches that profile.
    SetCurrentDirectory(a.c_str());
    FlushProfile("bare.ini");
    SetCurrentDirectory("");
}

TEST(Profile, TheDefaultProfileLiesInThePreferencesFolder)
{
    char folder[4096];
    ASSERT_GT(GetUserPreferencesPath(folder, sizeof folder), 0);
    const std::string file = std::string(folder) + "/Orvane Win.ini";
    EXPECT_EQ(WriteProfileString("Win", "Count", "12"), 0);
    char out[16];
    // The returned 2 is the length of "12" without its terminator.
    EXPECT_EQ(GetProfileString("Win", "Count", "", out, sizeof out), 2u);
    EXPECT_STREQ(out, "12");
    EXPECT_EQ(GetProfileInt("Win", "Count", 5), 12);
    EXPECT_EQ(GetProfileInt("Win", "Missing", 5), 5);
    // Other tests of the same process may have written their own sections to this file.
    EXPECT_NE(Flushed(file).find("\r\n[Win]\r\nCount=12\r\n"), std::string::npos);
}

TEST(Profile, ThreadsShareTheCacheSafely)
{
    const std::string file = MakeTempDir() + "/threads.ini";
    std::vector<std::thread> threads;
    // Each thread writes 200 keys to a section of its own, but all sections lie in one profile, so
    // the threads keep moving each other's lines. ServiceProfile runs at i = 0, 50, 100 and 150
    // and so writes the file while other threads may be changing it.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &file] {
            const std::string section = "T" + std::to_string(t);
            for (int i = 0; i < 200; ++i) {
                const std::string key = "K" + std::to_string(i);
                WritePrivateProfileString(section.c_str(), key.c_str(), key.c_str(), file.c_str());
                char out[16];
                GetPrivateProfileString(section.c_str(), key.c_str(), "", out, sizeof out,
                                        file.c_str());
                if (i % 50 == 0)
                    ServiceProfile();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Flushing after the joins makes the checks below read what reached the disk, not what the
    // cache still holds.
    FlushProfile(file.c_str());
    for (int t = 0; t < 4; ++t) {
        // Steps of 37 sample six keys of each section: 0, 37, 74, 111, 148 and 185.
        for (int i = 0; i < 200; i += 37) {
            const std::string key = "K" + std::to_string(i);
            EXPECT_EQ(Get(("T" + std::to_string(t)).c_str(), key.c_str(), file), key);
        }
    }
    FlushProfile(file.c_str());
}

TEST(Profile, IniProfileKeepsTheGivenName)
{
    // The backslash stays in the name that GetProfileName returns, while GetPath gives the path
    // that the file is really written to; the bytes are therefore read back through GetPath.
    const std::string file = MakeTempDir() + "\\named.ini";
    IniProfile profile(file.c_str());
    EXPECT_STREQ(profile.GetProfileName(), file.c_str());
    EXPECT_EQ(profile.GetLineCount(), 0);
    profile.WritePrivateProfileString("S", "K", "V");
    EXPECT_TRUE(profile.IsDirty());
    profile.Write();
    EXPECT_FALSE(profile.IsDirty());
    EXPECT_EQ(ReadFileBytes(profile.GetPath()), "\r\n[S]\r\nK=V\r\n");
}

// --- Failed writes ----------------------------------------------------------------------------

TEST(Profile, WriteProfileWithoutAFileNameSaysSo)
{
    // A null name and an empty one are reported with different messages. Write uses the profile's
    // own name, which is empty here, and so gives the second message.
    IniProfile profile("");
    profile.WritePrivateProfileString("S", "K", "V");
    testing::internal::CaptureStderr();
    profile.WriteProfile(nullptr);
    profile.WriteProfile("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Write profile request for ini without a filename ptr!\n"
              "Write profile request for ini without a filename!\n");
    testing::internal::CaptureStderr();
    profile.Write();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Write profile request for ini without a filename!\n");
    const std::string elsewhere = MakeTempDir() + "/elsewhere.ini";
    // The refused writes must not have lost the lines: given a usable name, the same profile still
    // writes them.
    profile.WriteProfile(elsewhere.c_str());
    EXPECT_EQ(ReadFileBytes(elsewhere), "\r\n[S]\r\nK=V\r\n");
}

TEST(Profile, AFileThatCannotBeCreatedStaysDirtyAndIsWrittenLater)
{
    const std::string dir = MakeTempDir();
    // A plain file stands where the path needs a folder, so a.ini cannot be created whatever
    // rights the user running the test has.
    WriteFileBytes(dir + "/blocker", "a file where a folder should be");
    const std::string file = dir + "/blocker/a.ini";
    WritePrivateProfileString("S", "K", "V", file.c_str());
    testing::internal::CaptureStderr();
    ServiceProfile();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "IniProfile::WriteProfile failed to create file to write!\n  " + file + "\n");
    EXPECT_EQ(ReadFileBytes(dir + "/blocker"), "a file where a folder should be");

    fs::remove(dir + "/blocker");
    fs::create_directories(dir + "/blocker");
    // No key is set again before this call. The file can appear only because the failed write left
    // the profile dirty.
    ServiceProfile();
    EXPECT_EQ(ReadFileBytes(file), "\r\n[S]\r\nK=V\r\n");
    FlushProfile(file.c_str());
}

TEST(Profile, AWriteThatFailsHalfwayLeavesTheOldFileIntact)
{
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/big.ini";
    const std::string old = "[S]\r\nK=old\r\n";
    WriteFileBytes(file, old);
    EXPECT_EQ(Get("S", "K", file), "old");
    // A value of 256 KB is four times the size limit set below, so the write is certain to hit the
    // limit.
    WritePrivateProfileString("S", "Big", std::string(256 * 1024, 'b').c_str(), file.c_str());

    // Files may grow to 64 KB only: writing the new file fails part of the way through.
    tvtest::AlertRecorder alerts;
    struct sigaction ignore {}, previous {};
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the code under test can handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // Only the soft limit is lowered. The hard limit keeps its value, so the saved limit can be
    // put back without special rights.
    limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    FlushProfile(file.c_str());
    // The limit and the signal handling are restored before the checks, so that neither affects
    // later tests in this process.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(alerts.CountShowing("WriteProfile: error during profile write", file), 1);
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"big.ini"}) << "no temporary file is left";
}

TEST(Profile, AFolderInTheFilesPlaceIsLeftAlone)
{
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/folder.ini";
    // The subfolder makes the folder non-empty and shows afterwards that its contents survived the
    // failed write.
    fs::create_directories(file + "/inside");
    tvtest::AlertRecorder alerts;
    WritePrivateProfileString("S", "K", "V", file.c_str());
    FlushProfile(file.c_str());
    EXPECT_EQ(alerts.CountShowing("WriteProfile: error during profile write", file), 1);
    EXPECT_TRUE(fs::is_directory(file + "/inside"));
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"folder.ini"});
}

TEST(Profile, AWriteKeepsTheFilesPermissionsAndLinks)
{
    const std::string dir = MakeTempDir();
    const std::string target = dir + "/target.ini", link = dir + "/link.ini";
    WriteFileBytes(target, "[S]\r\nK=1\r\n");
    // Owner-only rights differ from what a new file usually gets, so a file replaced by a new one
    // without carrying the rights over would be noticed.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(target, link);
    // The write goes through the link. Replacing the link itself would leave a plain file at
    // link.ini and the old value in target.ini, and both are checked.
    WritePrivateProfileString("S", "K", "2", link.c_str());
    FlushProfile(link.c_str());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "[S]\r\nK=2\r\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// --- Fixtures -------------------------------------------------------------------------------

TEST(Profile, ReadsTheEdgeFixtureAndWritesItBackWithCrLf)
{
    const std::string original = ReadFileBytes(std::string(TV_FIXTURE_DIR) + "/ini/edge.ini");
    ASSERT_FALSE(original.empty());
    // Works on a copy, because the write below changes the line endings and the fixture must stay
    // as it is.
    const std::string file = MakeTempDir() + "/edge.ini";
    WriteFileBytes(file, original);
    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"Fuzz", "Key", "first"},        {"fuzz", "KEY", "first"},
        {"Fuzz", "x", "DEFAULT"},        {"a]b", "x", "a=b"},
        {"a", "x", "a=b"},               {"a]b", "Long", std::string(300, '0')},
        {"a]b", "Key", "DEFAULT"},       {"Last", "NoFinalLineFeed", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_EQ(Get(c.section, c.key, file), c.expected);
    }

    // The value is the one already there; setting it only marks the profile dirty so that the
    // flush writes every line again.
    WritePrivateProfileString("Last", "NoFinalLineFeed", "1", file.c_str());
    std::string expected;
    // Builds the expected bytes from the original: carriage returns are dropped wherever they
    // stand and each line feed becomes CR LF, so "a\nb\r\n" turns into "a\r\nb\r\n".
    for (char c : original) {
        if (c == '\n')
            expected += "\r\n";
        else if (c != '\r')
            expected += c;
    }
    // The last line of the fixture has no line feed, and writing gives it one.
    expected += "\r\n";
    EXPECT_EQ(Flushed(file), expected);
}
