// Small services: splitting and cleaning file names, folder trees, TFileName, byte-order flips,
// the clocks and SysEx pacing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "TempHome.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"

namespace {

namespace fs = std::filesystem;

// The two versions differ in the colon: "a:b.syx" is split by the free function but is a plain
// name for the object. In "a:b/c.syx" both cut at the slash, because only the last separator
// counts.
TEST(SmallServicesNames, SplitAtTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* folder;  // process-wide: "/", ":" and "\" separate
        const char* name;
        const char* objectFolder;  // services object: only "/" and "\"
        const char* objectName;
    };
    const Case cases[] = {
        {"a:b/c.syx", "a:b", "c.syx", "a:b", "c.syx"},
        {"a:b.syx", "a", "b.syx", "", "a:b.syx"},
        {"C:\\Data\\bank.syx", "C:\\Data", "bank.syx", "C:\\Data", "bank.syx"},
        {"plain.syx", "", "plain.syx", "", "plain.syx"},
        {"/home/x/", "/home/x", "", "/home/x", ""},
    };
    VTBasics basics;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The buffers start with junk, so a part that is empty must really be written as an empty
        // string.
        char folder[256] = "junk";
        char name[256] = "junk";
        GenSplitFileName(c.path, folder, name);
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(name, c.name);
        basics.GenSplitFileName(c.path, folder, name);
        EXPECT_STREQ(folder, c.objectFolder);
        EXPECT_STREQ(name, c.objectName);
    }

    // Each part is cut to 255 bytes, on a character boundary: no half "\xC3\xBC" is left.
    const std::string longPath = std::string(300, 'f') + "/" + std::string(254, 'n') + "\xC3\xBC";
    // The name is 254 + 2 = 256 bytes. A cut at 255 would keep only the first byte of the last
    // character, so that byte goes too and 254 remain.
    char folder[256];
    char name[256];
    GenSplitFileName(longPath.c_str(), folder, name);
    EXPECT_EQ(std::string(folder), std::string(255, 'f'));
    EXPECT_EQ(std::string(name), std::string(254, 'n'));
}

// The text is cut in place, so it has to be a writable array. The separator is at index 5, and the
// result 4 is the index of the last character kept. Without a separator it is -1 and the text
// stays whole.
TEST(SmallServicesNames, FolderUpCutsAtTheLastSeparator)
{
    char path[] = "a/b\\c:d";
    EXPECT_EQ(FolderUp(path), 4);
    EXPECT_STREQ(path, "a/b\\c");
    char bare[] = "name";
    EXPECT_EQ(FolderUp(bare), -1);
    EXPECT_STREQ(bare, "name");
}

// The three functions replace different sets: the first takes all reserved characters, the second
// leaves slashes and "?" but replaces ":", and the third touches only the separators.
TEST(SmallServicesNames, InvalidCharactersBecomeUnderscores)
{
    VTBasics basics;
    struct Case {
        const char* text;
        const char* fixed;     // FixInvalidFilenameCharacters
        const char* removed;   // RemoveInvalidFilenameChars
        const char* stripped;  // StripDirectoryCharacters
    };
    const Case cases[] = {
        {"a/b?c", "a_b_c", "a/b?c", "a_b?c"},
        {"Caf\xC3\xA9 \xE9t\xE9", "Caf\xC3\xA9 _t_", "Caf\xC3\xA9 _t_", "Caf\xC3\xA9 \xE9t\xE9"},  // UTF-8 stays
        {"\xE6\x9B\xB2 \xE6\x9B", "\xE6\x9B\xB2 __", "\xE6\x9B\xB2 __", "\xE6\x9B\xB2 \xE6\x9B"},  // a cut one goes
        {"\"*:<>[\\]|", "_________", "\"*_<>[\\]|", "\"*_<>[_]|"},
        {"tab\there", "tab_here", "tab_here", "tab\there"},
        {"Grand Piano 1", "Grand Piano 1", "Grand Piano 1", "Grand Piano 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each function works in place on its own copy. One byte is replaced by one underscore, so
        // the length never changes and a two-byte rest of a cut character becomes "__".
        std::string fixed = c.text;
        basics.FixInvalidFilenameCharacters(fixed.data());
        EXPECT_EQ(fixed, c.fixed);
        std::string removed = c.text;
        RemoveInvalidFilenameChars(removed.data());
        EXPECT_EQ(removed, c.removed);
        std::string stripped = c.text;
        basics.StripDirectoryCharacters(stripped.data());
        EXPECT_EQ(stripped, c.stripped);
    }
}

// Only the exact names "." and ".." are refused for their dots, so "..." and "x..y" pass. Any
// separator, an empty name or null is refused.
TEST(SmallServicesNames, PlainNamesStayInTheirFolder)
{
    for (const char* name : {"Test Synth", "a.b", "...", "x..y"})
        EXPECT_TRUE(IsPlainName(name)) << name;
    for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b", "a:b"})
        EXPECT_FALSE(IsPlainName(name)) << name;
    EXPECT_FALSE(IsPlainName(nullptr));
}

// The base folder does not exist yet either, so the call has to make it as well. All three
// separators in the relative part start a new level.
TEST(SmallServicesFiles, DirectoryTreeIsMadeBelowItsBase)
{
    VTBasics basics;
    const std::string base = tvtest::MakeTempDir("tree") + "/Data";
    EXPECT_EQ(basics.CreateDirectoryTree(const_cast<char*>(base.c_str()),
                                         const_cast<char*>("Roland\\JV:Banks/2024")),
              1);
    EXPECT_TRUE(fs::is_directory(base + "/Roland/JV/Banks/2024"));

    // A relative part that climbs out makes nothing beyond the base.
    EXPECT_EQ(basics.CreateDirectoryTree(const_cast<char*>(base.c_str()),
                                         const_cast<char*>("x/../../escaped")),
              1);
    // From Data/x the two steps up lead to the parent of Data, so "escaped" would land beside it.
    // The call answers 1 here too, so only the disk shows that nothing was made.
    EXPECT_FALSE(fs::exists(base + "/x"));
    EXPECT_FALSE(fs::exists(fs::path(base).parent_path() / "escaped"));
}

// Picture.BMP is not on the disk, but it counts as existing through Picture.png, whatever the case
// of its extension. Other.bmp has no such twin, and a .txt must be there itself.
TEST(SmallServicesFiles, TFileNameFindsThePngTwinOfABmp)
{
    const std::string folder = tvtest::MakeTempDir("tfile");
    tvtest::WriteFileBytes(folder + "/Picture.png", "png");
    tvtest::WriteFileBytes(folder + "/notes.txt", "text");
    struct Case {
        std::string name;
        bool exists;
    };
    const Case cases[] = {
        {folder + "/Picture.BMP", true},
        {folder + "/Picture.png", true},
        {folder + "/Other.bmp", false},
        {folder + "/notes.txt", true},
        {folder + "/missing.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileName file(c.name.c_str());
        EXPECT_EQ(file.Exists(), c.exists);
    }
    EXPECT_TRUE(TFileName((folder + "/notes.txt").c_str()).IsValid());
    EXPECT_FALSE(TFileName((folder + "/missing.txt").c_str()).IsValid());
}

// With no dialog to show, the answer depends on the name passed in: true for "bank.syx", false
// once it is empty.
TEST(SmallServicesSelection, DialogsAreAbsentAndTheListEmpty)
{
    char folder[256] = "";
    char name[256] = "bank.syx";
    EXPECT_TRUE(SelectFile95(nullptr, folder, name, nullptr, nullptr, nullptr, 0, 0, 0, 0));
    name[0] = 0;
    EXPECT_FALSE(SelectFile95(nullptr, folder, name, nullptr, nullptr, nullptr, 0, 0, 0, 0));
    unsigned short count = 7;
    // Any address other than null will do; it is never followed, and only shows that the call
    // really sets the list to null.
    char** list = reinterpret_cast<char**>(&count);
    FileGetFileInfo(&count, &list);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

// The signed values are chosen so that the flip moves a set top bit to the front or away from it,
// where a shift that extends the sign would spoil the result.
TEST(SmallServicesNumbers, FlipsAndClocks)
{
    VTBasics basics;
    unsigned int u = 0x11223344u;
    basics.FlipLong(u);
    EXPECT_EQ(u, 0x44332211u);
    int i = 0x01020384;
    basics.FlipLong(i);
    EXPECT_EQ(static_cast<unsigned>(i), 0x84030201u);
    unsigned short w = 0x1234;
    basics.FlipWord(w);
    EXPECT_EQ(w, 0x3412);
    short sw = static_cast<short>(0x80FF);
    basics.FlipWord(sw);
    // Without the cast the short would be promoted to a negative int and never equal 0xFF80.
    EXPECT_EQ(static_cast<unsigned short>(sw), 0xFF80);

    const auto now = static_cast<long long>(std::time(nullptr));
    // Two seconds of slack, because the clocks are read one after the other and a second may
    // change in between.
    EXPECT_LE(std::llabs(static_cast<long long>(basics.GetTime32()) - now), 2);
}

TEST(SmallServicesNumbers, SysExPacingWaitsForTheSlowerRate)
{
    VTBasics basics;
    // 60 bytes right after the start: 60000 / 3125 = 19 ms not yet passed, so it sleeps until
    // 60000 / 3000 + 1 = 21 ms after the start.
    auto begin = std::chrono::steady_clock::now();
    // The start is passed in as a tick count, so the time already gone since then counts towards
    // the wait.
    basics.SysXSleep(60, GetTickCount32());
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - begin)
                            .count();
    // The lower limit is 19 and not 21, which leaves room for rounding between the millisecond
    // ticks and the steady clock. The upper limit is wide because a busy machine may wake the
    // thread late.
    EXPECT_GE(waited, 19);
    EXPECT_LT(waited, 500);

    // Once the bytes have gone out at 3,125 bytes a second, it returns at once.
    begin = std::chrono::steady_clock::now();
    // A start 100 ms ago is well past the 19 ms that 60 bytes need, so no sleep is due, not even
    // up to the 21 ms mark.
    basics.SysXSleep(60, GetTickCount32() - 100);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - begin)
                  .count(),
              10);
}

}  // namespace
