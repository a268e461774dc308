// Path conversion, the file calls, CFile, file and folder operations, special folders and
// libraries.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "TempHome.h"
#include "core/private/Folders.h"
#include "helpers/AlertRecorder.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"

namespace fs = std::filesystem;
using tvtest::MakeTempDir;
using tvtest::ReadFileBytes;
using tvtest::TempHome;
using tvtest::WriteFileBytes;

namespace {

// The layer's own access and creation codes of CreateFile.
constexpr DWORD kWrite = 1, kRead = 2, kReadWrite = 3;
// With kCreate, CreateFile makes a missing file and empties one that exists. With kOpenExisting it
// fails on a missing file and keeps the contents of one it finds.
constexpr DWORD kCreate = 1, kOpenExisting = 2;

// The conversion edits its text in place, so it works on a copy. The copy keeps the input's size,
// which fits because each expected text is as long as its input: separators are swapped one for
// one, and ".bmp" and ".png" are both four characters.
std::string Converted(const std::string& path, bool isDirectory = false)
{
    std::string text = path;
    Win2PosixPath(text.data(), isDirectory);
    return text;
}

// Restores the layer's current folder (none) when a test ends.
struct CurrentFolderGuard {
    // Runs even when a failed ASSERT leaves the test early, so a folder set by one test can't
    // decide where the next one resolves bare names.
    ~CurrentFolderGuard() { SetCurrentDirectory(""); }
};

// Polls up to 500 times, 10 ms apart, so it gives up after about five seconds. It reports that the
// path exists and says nothing about whether its contents are complete.
bool WaitFor(const std::string& path)
{
    for (int i = 0; i < 500; ++i) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

// --- Path conversion and comparison ---------------------------------------------------------

TEST(Files, ConvertsProgramPathsToPosixPaths)
{
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    // Backslashes and colons both become slashes, one for one, so "C:\x" gets two in a row and
    // reads "C//x". A final ".bmp" in either letter case becomes ".png" when the text has at least
    // five characters: "a.BMP" has five and changes, ".BMP" has four and stays.
    const Case cases[] = {
        {"backslashes after a POSIX folder", "/Users/x\\Data\\a.bmp", "/Users/x/Data/a.png"},
        {"relative path stays relative", "Data\\Sub/file.txt", "Data/Sub/file.txt"},
        {"colon path", "a:b:c", "a/b/c"},
        {"colon path with backslashes", "a:b\\c", "a/b/c"},
        {"colons after a POSIX folder", "/home/u/Tonevault:Orvane:Instruments",
         "/home/u/Tonevault/Orvane/Instruments"},
        {"only .bmp stays (fewer than 5 characters)", ".BMP", ".BMP"},
        {"five characters ending in .BMP", "a.BMP", "a.png"},
        {".bmp inside a name stays", "Data\\a.bmpx", "Data/a.bmpx"},
        {"plain name", "file.txt", "file.txt"},
        {"empty", "", ""},
        {"drive-style colon", "C:\\x\\y", "C//x/y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Converted(c.input), c.expected);
        // The directory flag makes no difference for these inputs, and Win2MacPath below must
        // follow the same rules as Win2PosixPath.
        EXPECT_EQ(Converted(c.input, true), c.expected);
        // A fresh copy of the input is needed because Win2MacPath also writes into the text it is
        // given.
        std::string mac = c.input;
        Win2MacPath(mac.data(), false);
        EXPECT_EQ(mac, c.expected);
    }
}

TEST(Files, ComparesWithoutRegardToCase)
{
    struct Case {
        const char* a;
        const char* b;
        unsigned long count;  // for strnicmp
        int expected;         // macstricmp
        int expectedCounted;  // strnicmp
    };
    // Results are exactly -1, 0 or 1, not just a sign. A null text sorts before any other and
    // equals another null. A count of 0 makes strnicmp give 0 even for "x" and "y", a count of 2
    // sees just "ab" of "abc" and "abd", and a count past both ends stops at the terminators.
    const Case cases[] = {
        {"abc", "ABC", 3, 0, 0},       {"abc", "abd", 2, -1, 0},   {"b", "A", 1, 1, 1},
        {"ab", "abc", 5, -1, -1},      {"abc", "ab", 5, 1, 1},     {nullptr, "a", 1, -1, -1},
        {nullptr, nullptr, 1, 0, 0},   {"a", nullptr, 1, 1, 1},    {"x", "y", 0, -1, 0},
        {"Patch.INI", "patch.ini", 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "null") + " / " + (c.b ? c.b : "null"));
        EXPECT_EQ(macstricmp(c.a, c.b), c.expected);
        EXPECT_EQ(strnicmp(c.a, c.b, c.count), c.expectedCounted);
    }
}

TEST(Files, TurnsTextsIntoLengthPrefixedTextsAndBack)
{
    // Large enough for the 300 characters and terminator copied in further down, with some room
    // left over.
    char text[320] = "Tonevault";
    unsigned char* counted = ctop(text);
    EXPECT_EQ(counted[0], 9);
    EXPECT_EQ(std::memcmp(counted + 1, "Tonevault", 9), 0);
    EXPECT_STREQ(ptoc(counted), "Tonevault");

    std::string long_(300, 'x');
    std::memcpy(text, long_.c_str(), long_.size() + 1);
    // The length is kept in a single byte, so it wraps for long texts: 300 - 256 leaves 44.
    EXPECT_EQ(ctop(text)[0], 300 % 256);
}

// --- The current folder and CreateFile ------------------------------------------------------

TEST(Files, CreateFileOfABareNameOpensItInTheCurrentFolder)
{
    CurrentFolderGuard guard;
    const std::string base = MakeTempDir("cwd");
    fs::create_directories(base + "/b");
    // The folder is given with a backslash and must read back with slashes, so the conversion
    // happens before it is stored.
    ASSERT_TRUE(SetCurrentDirectory((base + "\\b").c_str()));

    char current[512];
    // The returned length leaves out the terminator.
    EXPECT_EQ(GetCurrentDirectory(sizeof current, current), (base + "/b").size());
    EXPECT_EQ(std::string(current), base + "/b");

    HANDLE file = CreateFile("bare.txt", kWrite, 0, nullptr, kCreate, 0, nullptr);
    ASSERT_NE(file, nullptr);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "hello", 5, &done, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(ReadFileBytes(base + "/b/bare.txt"), "hello");
    // A relative path here is resolved by the process's own working folder. The file must be
    // missing there, so SetCurrentDirectory may not move the working folder; the layer keeps its
    // own and puts it in front of bare names.
    EXPECT_FALSE(fs::exists("bare.txt"));
}

TEST(Files, GetCurrentDirectoryGivesTheWorkingFolderWhenNoneIsSet)
{
    CurrentFolderGuard guard;
    // An empty text clears the layer's folder, and GetCurrentDirectory then falls back to the
    // process's working folder.
    SetCurrentDirectory("");
    char current[4096];
    const DWORD length = GetCurrentDirectory(sizeof current, current);
    EXPECT_EQ(std::string(current), fs::current_path().string());
    EXPECT_EQ(length, std::strlen(current));
    // A null buffer gives 0, even when the size passed is large.
    EXPECT_EQ(GetCurrentDirectory(sizeof current, nullptr), 0u);

    // Four bytes hold three characters and the terminator. The return value is the length of the
    // cut text, not the size a full copy would need.
    char small[4];
    EXPECT_EQ(GetCurrentDirectory(sizeof small, small), 3u);
    EXPECT_EQ(std::strlen(small), 3u);
}

TEST(Files, FileCallsReadWriteSeekAndMeasure)
{
    const std::string path = MakeTempDir() + "/data.bin";
    HANDLE file = CreateFile(path.c_str(), kReadWrite, 0, nullptr, kCreate, 0, nullptr);
    ASSERT_NE(file, nullptr);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));

    // The last argument picks the origin: 0 is the start, 1 the current position and 2 the end.
    // The call returns the new position counted from the start.
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, 0), 4u);
    // Preset to a value that can't be right, so the zero checked below proves that GetFileSize
    // wrote the high half.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    // Moving by 0 from the current position just reads it. It must still be 4, or the read below
    // would not start at the digit '4'.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 1), 4u) << "GetFileSize keeps the position";
    char buffer[8] = {};
    ASSERT_TRUE(ReadFile(file, buffer, 3, &done, nullptr));
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(std::string(buffer, 3), "456");
    // Two bytes back from the end of a 10-byte file is 8, wherever the read before it stopped.
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, 2), 8u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 2), 10u);
    EXPECT_EQ(SetFilePointer(file, 1, nullptr, 7), 1u) << "other methods seek from the start";
    CloseHandle(file);

    HANDLE writeOnly = CreateFile(path.c_str(), kWrite, 0, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_NE(writeOnly, nullptr);
    EXPECT_FALSE(ReadFile(writeOnly, buffer, 1, &done, nullptr));
    // A failed read stores all ones in the count. A caller that ignores the result and uses the
    // count would take it for a huge length, not for zero.
    EXPECT_EQ(done, 0xFFFFFFFFu);
    CloseHandle(writeOnly);
}

TEST(Files, CreateFileFailsWithANullHandle)
{
    const std::string dir = MakeTempDir();
    // Failure is a null handle here, not the INVALID_HANDLE_VALUE of Windows, so callers must
    // compare with nullptr.
    EXPECT_EQ(CreateFile((dir + "/missing.txt").c_str(), kRead, 0, nullptr, kOpenExisting, 0,
                         nullptr),
              nullptr);
    EXPECT_EQ(CreateFile((dir + "/no/such/folder.txt").c_str(), kWrite, 0, nullptr, kCreate, 0,
                         nullptr),
              nullptr);
    // Creating a file makes none of the folders on its path.
    EXPECT_FALSE(fs::exists(dir + "/no"));
}

TEST(Files, CreateFileOfAnExistingFileEmptiesIt)
{
    const std::string path = MakeTempDir() + "/old.txt";
    WriteFileBytes(path, "old contents");
    // Asks for read access together with creation. The file is emptied all the same, and the
    // handle accepts writes.
    HANDLE file = CreateFile(path.c_str(), kRead, 0, nullptr, kCreate, 0, nullptr);
    ASSERT_NE(file, nullptr);
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, "new", 3, &done, nullptr)) << "created files are writable";
    CloseHandle(file);
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(Files, OpenFileIsAnExistenceTestForModesOneAndTwo)
{
    const std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/there.txt", "x");
    struct Case {
        const char* name;
        UINT mode;
        int expected;
    };
    // Modes 1 and 2 answer 0 for a file that exists and -1 for one that doesn't. Modes 0 and 3
    // give -1 even though the file is there. The name is matched without regard to case.
    const Case cases[] = {
        {"there.txt", 1, 0},   {"there.txt", 2, 0},   {"there.txt", 3, -1},
        {"there.txt", 0, -1},  {"missing.txt", 2, -1}, {"THERE.TXT", 2, 0},
    };
    // The first byte is a marker: if the call filled in the record, the check after the loop would
    // find something other than 'r'.
    char record[136] = {'r'};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(OpenFile((dir + "\\" + c.name).c_str(), record, c.mode), c.expected);
    }
    EXPECT_EQ(record[0], 'r') << "the record is not touched";
}

// Opening an existing file finds it under another letter case; creating a file whose name exists
// in another letter case writes that file.
TEST(Files, NamesDifferingOnlyInCaseFindTheExistingFile)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> before;  // files on disk
        const char* asked;
        bool create;
        bool opens;
        std::map<std::string, std::string> after;  // files on disk after writing "NEW" (or reading)
    };
    // The contents tell which way a file was opened. Opening keeps the old bytes, so writing "NEW"
    // over "old-data" leaves "NEW-data"; creating empties the file first and leaves "NEW". For the
    // twins, 'B' is 0x42 and 'b' is 0x62, so "b.INI", which matches neither exactly, finds
    // "B.ini".
    const Case cases[] = {
        {"exact name", {{"Data/Patch.ini", "old-data"}}, "Data\\Patch.ini", false, true,
         {{"Data/Patch.ini", "NEW-data"}}},
        {"other case of file and folder", {{"Data/Patch.ini", "old-data"}}, "data\\PATCH.INI",
         false, true, {{"Data/Patch.ini", "NEW-data"}}},
        {"creating an other-case twin writes the existing file", {{"Data/Patch.ini", "old-data"}},
         "Data\\patch.ini", true, true, {{"Data/Patch.ini", "NEW"}}},
        {"creating a new name in an other-case folder keeps the name", {{"Data/x", ""}},
         "DATA\\New.ini", true, true, {{"Data/x", ""}, {"Data/New.ini", "NEW"}}},
        {"the exact name wins over a twin", {{"a.ini", "lower"}, {"A.ini", "upper"}}, "a.ini",
         false, true, {{"a.ini", "NEWer"}, {"A.ini", "upper"}}},
        {"of two twins, the first in byte order", {{"b.ini", "lower"}, {"B.ini", "upper"}},
         "b.INI", false, true, {{"b.ini", "lower"}, {"B.ini", "NEWer"}}},
        {"a missing file is not opened", {{"Data/x", ""}}, "Data\\missing.ini", false, false,
         {{"Data/x", ""}}},
        {"a missing folder is not made", {}, "Nothing\\new.ini", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, since a file left by an earlier case could serve as a
        // twin in a later one.
        const std::string dir = MakeTempDir("case");
        for (const auto& [name, bytes] : c.before) {
            // For a name without a folder the parent is the case's own folder, and creating that
            // again does no harm.
            fs::create_directories(fs::path(dir + "/" + name).parent_path());
            WriteFileBytes(dir + "/" + name, bytes);
        }
        const DWORD creation = c.create ? kCreate : kOpenExisting;
        HANDLE file =
            CreateFile((dir + "\\" + c.asked).c_str(), kReadWrite, 0, nullptr, creation, 0, nullptr);
        EXPECT_EQ(file != nullptr, c.opens);
        if (file != nullptr) {
            DWORD done = 0;
            EXPECT_TRUE(WriteFile(file, "NEW", 3, &done, nullptr));
            CloseHandle(file);
        }
        // Gathers each regular file with its bytes, keyed by its path relative to the case folder.
        // Comparing the whole map also catches a stray second file that differs in case, which a
        // check of the expected file alone would miss.
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file())
                after[fs::relative(entry.path(), dir).string()] = ReadFileBytes(entry.path());
        }
        EXPECT_EQ(after, c.after);
    }
}

// --- CFile ------------------------------------------------------------------------------------

TEST(Files, CFileReadOnAClosedFileGivesAllOnes)
{
    CFile file;
    char buffer[4];
    // On a file that isn't open, Read reports failure as all ones in an unsigned count, while Seek
    // and GetPosition give -1. Zero is kept for the end of the file.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0xFFFFFFFFu);
    EXPECT_EQ(file.Seek(0, CFile::begin), -1);
    EXPECT_EQ(file.GetPosition(), -1);
    file.Write("x", 1);  // nothing happens
    // A value of 0 in m_hFile stands for "not open".
    EXPECT_EQ(file.m_hFile, 0);
}

TEST(Files, CFileConstructorsOpenNothing)
{
    const std::string path = MakeTempDir() + "/c.txt";
    WriteFileBytes(path, "x");
    // Neither the number nor the path and flags given to a constructor open anything, even though
    // the path names a file that exists. Code that builds a CFile this way still has to call Open.
    CFile a(7);
    CFile b(path.c_str(), CFile::modeRead);
    EXPECT_EQ(a.m_hFile, 0);
    EXPECT_EQ(b.m_hFile, 0);
}

TEST(Files, CFileOpenOnAnOpenFileFailsAndLeavesItOpen)
{
    const std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/a.txt", "abc");
    WriteFileBytes(dir + "/b.txt", "xyz");
    CFile file;
    ASSERT_TRUE(file.Open((dir + "\\a.txt").c_str(), CFile::modeRead));
    // Kept to show that the refused Open below neither closes nor replaces the descriptor. Reading
    // "abc" and not "xyz" afterwards shows that it still belongs to the first file.
    const int descriptor = file.m_hFile;
    EXPECT_FALSE(file.Open((dir + "\\b.txt").c_str(), CFile::modeRead));
    EXPECT_EQ(file.m_hFile, descriptor);
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "abc");
}

TEST(Files, CFileWritesReadsSeeksAndMeasures)
{
    const std::string path = MakeTempDir() + "\\f.bin";
    {
        // The inner scope ends the writer's life before the same path is opened for reading, with
        // no call to Close.
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetPosition(), 10);
    }  // the destructor closes
    CFile file;
    // The sharing flag is combined with the access mode and must not upset it: the file still
    // opens and reads.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    EXPECT_EQ(file.Seek(3, CFile::begin), 3);
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_EQ(file.GetPosition(), 3) << "GetLength keeps the position";
    // Seek returns the new absolute position: 3 + 2 gives 5 from the current one, and 10 - 1 gives
    // 9 from the end, where the last digit is.
    EXPECT_EQ(file.Seek(2, CFile::current), 5);
    EXPECT_EQ(file.Seek(-1, CFile::end), 9);
    char last = 0;
    EXPECT_EQ(file.Read(&last, 1), 1u);
    EXPECT_EQ(last, '9');
    EXPECT_EQ(file.Read(&last, 1), 0u) << "at the end";
    file.Close();
    EXPECT_EQ(file.m_hFile, 0);
    file.Close();  // closing twice is harmless
}

TEST(Files, CFileCreatedForReadingAndWritingReadsBack)
{
    const std::string path = MakeTempDir() + "/rw.bin";
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    file.Write("abc", 3);
    // The write left the position at 3, so without going back to the start the read would find
    // nothing.
    file.Seek(0, CFile::begin);
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_STREQ(buffer, "abc");
}

TEST(Files, CFileOpenOfAMissingFileFails)
{
    CFile file;
    EXPECT_FALSE(file.Open((MakeTempDir() + "/none.txt").c_str(), CFile::modeRead));
    EXPECT_EQ(file.m_hFile, 0);
}

// The slots of CFile's virtual operations: on the Itanium ABI a pointer to a virtual member holds
// 1 + its byte offset in the vtable; slots 0 and 1 are the destructor pair.
TEST(Files, CFileVirtualSlotsKeepTheirOrder)
{
    // Turns a pointer to a virtual member into its slot number. With 8-byte pointers, Close in
    // slot 3 lies at offset 24 and its first word holds 25; (25 - 1) / 8 gives 3. The lambda is
    // generic because each member pointer has its own type, and memcpy takes the first word
    // without an invalid cast.
    auto slot = [](auto member) {
        uintptr_t raw = 0;
        static_assert(sizeof member >= sizeof raw);
        std::memcpy(&raw, &member, sizeof raw);
        return static_cast<int>((raw - 1) / sizeof(void*));
    };
    // Compiled callers reach a virtual function by its position in the table, not by name.
    // Inserting, removing or reordering virtual functions in CFile shifts these numbers and would
    // send such callers to the wrong function.
    EXPECT_EQ(slot(&CFile::Open), 2);
    EXPECT_EQ(slot(&CFile::Close), 3);
    EXPECT_EQ(slot(&CFile::Read), 4);
    EXPECT_EQ(slot(&CFile::Write), 5);
    EXPECT_EQ(slot(&CFile::GetLength), 6);
    EXPECT_EQ(slot(&CFile::Seek), 7);
    EXPECT_EQ(slot(&CFile::GetPosition), 8);
}

// --- File and folder operations ---------------------------------------------------------------

TEST(Files, CopyFileCopiesAndRefusesAnExistingDestination)
{
    const std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/a.txt", "A");
    WriteFileBytes(dir + "/b.txt", "B");
    EXPECT_TRUE(CopyFile((dir + "\\a.txt").c_str(), (dir + "\\c.txt").c_str(), FALSE));
    EXPECT_EQ(ReadFileBytes(dir + "/c.txt"), "A");
    // On Windows a FALSE third argument allows overwriting. Here the copy is refused and the
    // destination keeps its bytes.
    EXPECT_FALSE(CopyFile((dir + "\\a.txt").c_str(), (dir + "\\b.txt").c_str(), FALSE));
    EXPECT_EQ(ReadFileBytes(dir + "/b.txt"), "B");
    EXPECT_FALSE(CopyFile((dir + "\\none.txt").c_str(), (dir + "\\d.txt").c_str(), FALSE));

    fs::create_directories(dir + "/tree/sub");
    WriteFileBytes(dir + "/tree/sub/f", "F");
    // A folder is copied together with everything beneath it by the same call.
    EXPECT_TRUE(CopyFile((dir + "\\tree").c_str(), (dir + "\\copy").c_str(), TRUE));
    EXPECT_EQ(ReadFileBytes(dir + "/copy/sub/f"), "F");
}

TEST(Files, MoveFileRenamesAndRefusesAnExistingDestination)
{
    const std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/a.txt", "A");
    WriteFileBytes(dir + "/b.txt", "B");
    // The refused move must leave a.txt where it is, because the successful move below needs it.
    EXPECT_FALSE(MoveFile((dir + "\\a.txt").c_str(), (dir + "\\b.txt").c_str()));
    EXPECT_EQ(ReadFileBytes(dir + "/b.txt"), "B");
    EXPECT_TRUE(MoveFile((dir + "\\a.txt").c_str(), (dir + "\\c.txt").c_str()));
    EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    EXPECT_EQ(ReadFileBytes(dir + "/c.txt"), "A");
    // Fails because the source was renamed away two steps earlier; the destination name is free.
    EXPECT_FALSE(MoveFile((dir + "\\a.txt").c_str(), (dir + "\\d.txt").c_str()));
}

TEST(Files, DeleteFileRemovesFilesAndFoldersWithTheirContents)
{
    const std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/a.txt", "A");
    fs::create_directories(dir + "/tree/sub");
    WriteFileBytes(dir + "/tree/sub/f", "F");
    EXPECT_TRUE(DeleteFile((dir + "\\a.txt").c_str()));
    EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    // A folder goes with all its contents, without having to be emptied first, so a wrong path
    // here removes a whole tree.
    EXPECT_TRUE(DeleteFile((dir + "\\tree").c_str()));
    EXPECT_FALSE(fs::exists(dir + "/tree"));
    // Deleting something already gone is reported as a failure, as is a null path.
    EXPECT_FALSE(DeleteFile((dir + "\\a.txt").c_str()));
    EXPECT_FALSE(DeleteFile(nullptr));
}

TEST(Files, CreateDirectoryMakesEveryMissingFolder)
{
    const std::string dir = MakeTempDir();
    EXPECT_TRUE(CreateDirectory((dir + "\\x\\y\\z").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(dir + "/x/y/z"));
    EXPECT_TRUE(CreateDirectory((dir + "\\x\\y").c_str(), nullptr)) << "existing is success";
    // X\Y is matched to the existing x/y without regard to case, so the call succeeds and makes no
    // second tree.
    EXPECT_TRUE(CreateDirectory((dir + "\\X\\Y").c_str(), nullptr)) << "other-case twin";
    EXPECT_FALSE(fs::exists(dir + "/X"));
    EXPECT_TRUE(CreateDirectory((dir + "\\caf\xC3\xA9 x").c_str(), nullptr)) << "a UTF-8 name";
    EXPECT_TRUE(fs::is_directory(dir + "/caf\xC3\xA9 x"));
    WriteFileBytes(dir + "/file", "");
    // A plain file that already has the name is a failure, unlike a folder that does.
    EXPECT_FALSE(CreateDirectory((dir + "\\file").c_str(), nullptr));
}

TEST(Files, PathsOfAnyNameRoundTrip)
{
    // Every file call takes UTF-8 names and spaces, in the program's path form or the POSIX
    // one; the current folder read into a buffer too small for it is cut on a character
    // boundary.
    const std::string base = MakeTempDir();
    // The last name is padded by the length of the base path, so the full folder path has the same
    // length wherever the temporary folder lies: 253 bytes, then two characters of 3 bytes each,
    // 259 in all.
    const struct {
        const char* label;
        std::string name;
    } cases[] = {
        {"ASCII", "Bank"},
        {"spaces", "My  Sets 2 "},
        {"\xC3\xBC", "S\xC3\xA4tze \xC3\xBC"},
        {"CJK", "\xE9\x9F\xB3\xE8\x89\xB2 \xE3\x83\x90\xE3\x83\xB3\xE3\x82\xAF"},
        // The current folder's 255th byte falls inside the first of two 3-byte characters.
        {"cut to fit", std::string(253 - (base.size() + 1), 'x') + "\xE9\x9F\xB3\xE8\x89\xB2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = base + "/" + c.name;
        // In POSIX form, while the folder is created and listed with backslashes, so both forms
        // must lead to the same place.
        const std::string file = folder + "/" + c.name + ".syx";
        ASSERT_TRUE(CreateDirectory((base + "\\" + c.name).c_str(), nullptr));
        EXPECT_TRUE(fs::is_directory(folder));

        HANDLE out = CreateFile(file.c_str(), 1, 0, nullptr, 1, 0, nullptr);
        ASSERT_NE(out, nullptr);
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(out, "\xF0\xF7", 2, &done, nullptr));
        CloseHandle(out);
        EXPECT_EQ(ReadFileBytes(file), "\xF0\xF7");

        WIN32_FIND_DATA found{};
        // The wildcard is part of the last path component. The result carries the bare file name
        // without its folder, and a null handle means that nothing was found.
        HANDLE listing = FindFirstFile((folder + "\\*.syx").c_str(), &found);
        ASSERT_NE(listing, nullptr);
        EXPECT_EQ(std::string(found.cFileName), c.name + ".syx");
        FindClose(listing);

        const std::string moved = folder + "/" + c.name + ".bak";
        EXPECT_TRUE(MoveFile(file.c_str(), moved.c_str()));
        // Copies the moved file back to its first name, which the move has just freed. Both files
        // then remain, so the folder is not empty when it is removed at the end.
        EXPECT_TRUE(CopyFile(moved.c_str(), file.c_str(), TRUE));
        EXPECT_EQ(ReadFileBytes(file), "\xF0\xF7");

        SetCurrentDirectory(folder.c_str());
        char current[256];
        const DWORD length = GetCurrentDirectory(sizeof current, current);
        if (folder.size() < sizeof current) {
            EXPECT_EQ(std::string(current), folder);
        } else {
            // The buffer takes 255 bytes and a terminator, but the path has 259. Bytes 254 to 256
            // are the first wide character, so cutting at 255 would split it. Both characters are
            // dropped instead, which leaves 259 - 6 = 253 bytes of valid UTF-8.
            EXPECT_EQ(std::string(current), folder.substr(0, folder.size() - 6));
            EXPECT_EQ(length, folder.size() - 6);
        }
        // Cleared before the folder is removed, so the next case doesn't start with a current
        // folder that is gone.
        SetCurrentDirectory("");

        EXPECT_TRUE(RemoveDirectory(folder.c_str()));
        EXPECT_FALSE(fs::exists(folder));
    }
}

TEST(Files, RemoveDirectoryRemovesAFolderWithEverythingInIt)
{
    const std::string dir = MakeTempDir();
    fs::create_directories(dir + "/x/y");
    WriteFileBytes(dir + "/x/y/f", "F");
    WriteFileBytes(dir + "/file", "F");
    // A plain file is refused and left in place, whereas DeleteFile accepts both files and
    // folders.
    EXPECT_FALSE(RemoveDirectory((dir + "\\file").c_str())) << "not a folder";
    EXPECT_TRUE(fs::exists(dir + "/file"));
    EXPECT_TRUE(RemoveDirectory((dir + "\\x").c_str()));
    EXPECT_FALSE(fs::exists(dir + "/x"));
    EXPECT_FALSE(RemoveDirectory((dir + "\\x").c_str()));
}

TEST(Files, MacFileTypeReadsTheKeptCodeOrGivesQuestionMarks)
{
    const std::string path = MakeTempDir() + "/typed.kld";
    WriteFileBytes(path, "x");
    // Four question marks, 0x3F each. A file without a stored type and a file that doesn't exist
    // give the same answer, so the code can't be used as an existence test.
    EXPECT_EQ(MacFileType(path.c_str()), 0x3F3F3F3Fu);
    EXPECT_EQ(MacFileType((path + ".missing").c_str()), 0x3F3F3F3Fu);
    // The type is kept as four raw bytes in an extended attribute. Some file systems refuse user
    // attributes, and then just the last check is skipped, as those above have already run.
    if (setxattr(path.c_str(), "user.mac.type", "KLDA", 4, 0) != 0)
        GTEST_SKIP() << "this file system keeps no user attributes";
    // The first character ends up in the highest byte: 'K' is 0x4B, 'L' 0x4C, 'D' 0x44 and 'A'
    // 0x41.
    EXPECT_EQ(MacFileType(path.c_str()), 0x4B4C4441u);
}

// --- Special folders --------------------------------------------------------------------------

TEST(Files, SpecialFoldersLieUnderTheXdgFolders)
{
    struct Case {
        const char* name;
        // The getters share one signature, buffer and size in and length out, so a single table
        // can drive them.
        int (*get)(char*, int);
        std::string expected;
        bool created;
    };
    const std::string home = TempHome();
    // Found relative to the executable and not at a fixed place: for an executable in /opt/x/bin
    // the parent is /opt/x, and the folder is /opt/x/share/tonevault.
    const std::string resources =
        fs::path(HsExecutableFolder()).parent_path().string() + "/share/tonevault";
    const Case cases[] = {
        {"user preferences", GetUserPreferencesPath, home + "/config/Tonevault", true},
        {"application support", GetApplicationSupportPath, home + "/data/Tonevault", true},
        {"documents", GetDocumentsPath, home + "/Documents", true},
        {"fonts", GetFontsPath, home + "/data/fonts", true},
        {"applications", GetApplicationsPath, "/usr/share/applications", false},
        {"machine preferences", GetPreferencesPath, "/etc/xdg/Tonevault", false},
        {"machine application support", GetApplicationSupportPathSystem, resources, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be read before the getter runs. A machine folder may or may not exist on the host,
        // so the test can demand just that the call doesn't change this.
        const bool existedBefore = fs::exists(c.expected);
        char buffer[4096];
        EXPECT_EQ(c.get(buffer, sizeof buffer), static_cast<int>(c.expected.size()));
        EXPECT_EQ(std::string(buffer), c.expected);
        if (c.created)
            EXPECT_TRUE(fs::is_directory(c.expected));
        else
            EXPECT_EQ(fs::exists(c.expected), existedBefore) << "machine folders are not made";

        // Six bytes hold five characters and the terminator, and the getter returns the length of
        // the cut text. A null buffer gives 0 whatever size is passed.
        char small[6];
        EXPECT_EQ(c.get(small, sizeof small), 5);
        EXPECT_EQ(std::string(small), c.expected.substr(0, 5));
        EXPECT_EQ(c.get(nullptr, 10), 0);
    }
    EXPECT_EQ(HsResourceFolder(), resources);
}

// --- Libraries and modules --------------------------------------------------------------------

TEST(Files, LoadsLibrariesAndFindsTheirSymbols)
{
    // Created before the calls so that it catches any alert they raise; a successful load and
    // lookup must raise none.
    tvtest::AlertRecorder alerts;
    HMODULE library = LoadLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    auto* cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(alerts.Alerts().empty());
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
}

TEST(Files, GetProcAddressOfAMissingSymbolShowsTheLoaderTextOnce)
{
    tvtest::AlertRecorder alerts;
    HMODULE library = LoadLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    // A missing symbol gives null and also raises an alert, so this lookup is not a silent way to
    // probe for optional functions.
    EXPECT_EQ(GetProcAddress(library, "tv_no_such_symbol"), nullptr);
    ASSERT_EQ(alerts.Alerts().size(), 1u);
    EXPECT_EQ(alerts.CountShowing("Internal Error! Finding symbol...", "tv_no_such_symbol"), 1);
    FreeLibrary(library);
}

TEST(Files, LoadLibraryMapsMacLibraryNames)
{
    // A copy of the maths library under the name and folder an instrument module gives.
    Dl_info info{};
    // Asks the loader which file holds cos, so the test needs no fixed library path. The inner
    // cast picks the double overload of std::cos, whose address would otherwise be ambiguous.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &info), 0);
    const std::string dir = MakeTempDir("lib");
    fs::create_directories(dir + "/Linux");
    fs::copy_file(info.dli_fname, dir + "/Linux/libtvcopy.so");

    // Neither this folder nor this file exists. The load succeeds when the separators are
    // converted, MacOSXCocoa becomes Linux and .dylib becomes .so, which leads to the copy made
    // above.
    HMODULE library = LoadLibrary((dir + "\\MacOSXCocoa\\libtvcopy.dylib").c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "cos"), nullptr);
    FreeLibrary(library);
    EXPECT_EQ(LoadLibrary((dir + "\\missing.dylib").c_str()), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
}

TEST(Files, GetModuleFileNameNamesTheModuleInTheProgramFolder)
{
    char record[257] = "KLCore";  // a module record begins with its registered name
    char buffer[4096] = "unchanged";
    // A null module gives 0 and also empties the buffer; the preset text shows that it was really
    // written to.
    EXPECT_EQ(GetModuleFileName(nullptr, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");

    // The name is the executable's folder joined with the text at the start of the record. No such
    // file has to exist.
    const std::string expected = HsExecutableFolder() + "/KLCore";
    EXPECT_EQ(GetModuleFileName(record, buffer, sizeof buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    // With a size of 4, three characters fit before the terminator, and that cut length is
    // returned.
    EXPECT_EQ(GetModuleFileName(record, buffer, 4), 3u);
}

TEST(Files, ExecuteScriptFileRunsTheScriptWithoutAShell)
{
    const std::string dir = MakeTempDir("script");
    // A name that a shell would take as a command substitution (making a file in HOME).
    const std::string script = dir + "/run $(cd;touch injected).sh";
    // The script finds its own folder through $0, quoted because the path contains spaces. The
    // marker lands beside the script when the whole path arrives as one argument.
    WriteFileBytes(script, "touch \"$(dirname \"$0\")/ran\"\n");
    ASSERT_TRUE(fs::exists(script));
    EXPECT_EQ(ExecuteScriptFile(script.c_str()), 0);
    // The call may return before the script has finished, so the marker is waited for. The check
    // for the unwanted file comes after it, because its absence would prove nothing before the
    // script had run.
    EXPECT_TRUE(WaitFor(dir + "/ran"));
    EXPECT_FALSE(fs::exists(TempHome() + "/injected"));
    EXPECT_EQ(ExecuteScriptFile(nullptr), 1);
}

TEST(Files, FSSpecToPathShowsAnInternalError)
{
    tvtest::AlertRecorder alerts(0);
    char path[16];
    EXPECT_EQ(FSSpecToPath(nullptr, path, sizeof path), 1);  // IDOK
    EXPECT_EQ(alerts.CountShowing("FSSpecToPath should never be called", "Internal Error"), 1);
}

TEST(Files, WritableBuffersCompareAsConstantTexts)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"b", "A", 1}, {"ab", "abc", -1}, {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // data() of a non-const string gives a char*. The three calls below therefore cover both
        // arguments writable, the first alone and the second alone, and each must give the same
        // answer as constant texts.
        std::string a = c.a;
        std::string b = c.b;
        EXPECT_EQ(macstricmp(a.data(), b.data()), c.expected);
        EXPECT_EQ(macstricmp(a.data(), c.b), c.expected);
        EXPECT_EQ(macstricmp(c.a, b.data()), c.expected);
    }
    // A typed null, so that overload resolution sees a char* argument; a bare nullptr would not
    // tell the writable form from the constant one.
    char* none = nullptr;
    std::string some = "a";
    EXPECT_EQ(macstricmp(none, some.data()), -1);
    EXPECT_EQ(macstricmp(some.data(), none), 1);
    EXPECT_EQ(macstricmp(none, none), 0);
}

TEST(Files, DirectoryCopyCopiesAFolderWithItsContents)
{
    const std::string base = MakeTempDir("dircopy");
    std::filesystem::create_directories(base + "/Source/Banks/Deep");
    tvtest::WriteFileBytes(base + "/Source/Banks/one.syx", std::string("\xF0\x01\xF7", 3));
    tvtest::WriteFileBytes(base + "/Source/Banks/Deep/two.syx", "two");
    std::filesystem::create_directories(base + "/Target");

    // Windows-style separators are converted in both paths.
    const std::string source = base + "\\Source\\Banks";
    // The third argument names the new folder inside the destination. The contents of Banks land
    // directly in Target/Copy, with no Banks level between them.
    DirectoryCopy(source.c_str(), (base + "\\Target").c_str(), "Copy", nullptr);
    EXPECT_EQ(tvtest::ReadFileBytes(base + "/Target/Copy/one.syx"), std::string("\xF0\x01\xF7", 3));
    EXPECT_EQ(tvtest::ReadFileBytes(base + "/Target/Copy/Deep/two.syx"), "two");
    // The source stays.
    EXPECT_TRUE(std::filesystem::exists(base + "/Source/Banks/one.syx"));
}

TEST(Files, DirectoryCopyCopiesASingleFile)
{
    const std::string base = MakeTempDir("dircopy");
    tvtest::WriteFileBytes(base + "/patch.syx", "data");
    // For a single file the third argument becomes the new file name, so a copy can lie beside its
    // source.
    DirectoryCopy((base + "/patch.syx").c_str(), base.c_str(), "again.syx", nullptr);
    EXPECT_EQ(tvtest::ReadFileBytes(base + "/again.syx"), "data");
}

TEST(Files, DirectoryCopyLeavesAnExistingDestinationAlone)
{
    // Both situations end in the same logged message, so the log alone doesn't tell a missing
    // source from an occupied destination.
    const struct {
        const char* name;
        bool sourceExists;
        bool destinationExists;
    } cases[] = {
        {"missing source", false, false},
        {"existing destination", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = MakeTempDir("dircopy");
        if (c.sourceExists) {
            std::filesystem::create_directories(base + "/From");
            tvtest::WriteFileBytes(base + "/From/new.txt", "new");
        }
        if (c.destinationExists) {
            std::filesystem::create_directories(base + "/To");
            tvtest::WriteFileBytes(base + "/To/old.txt", "old");
        }
        // The failure is observed through standard error, so the capture has to start before the
        // call. GetCapturedStderr ends it, and output from the checks below goes to the terminal
        // again.
        testing::internal::CaptureStderr();
        DirectoryCopy((base + "/From").c_str(), base.c_str(), "To", nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("in DirectoryCopy NSFileManager failed to copy the folder"),
                  std::string::npos);
        EXPECT_NE(log.find("Source and destination folders:"), std::string::npos);
        // An existing destination is not merged into: new.txt must not appear beside old.txt. In
        // the first case there is no To folder, so both files are absent and the next check
        // compares false with false.
        EXPECT_FALSE(std::filesystem::exists(base + "/To/new.txt"));
        EXPECT_EQ(std::filesystem::exists(base + "/To/old.txt"), c.destinationExists);
    }
}
