// The file layer under the program's files: error texts and reports, saves that replace a file
// only when they succeed, buffered reads and seeks, file names, type codes and MIDI-X files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "DiskTestSupport.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/Files.h"

namespace {

using namespace disktest;

TEST(DiskErrors, GiveEachCodeItsText)
{
    // Codes in the table without a text, and codes above it, give "Unknown Error." with a line
    // end. Zero and negative codes give the lower-case text without one.
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {1, "File not found.\n"},
        {2, "File read error.\n"},
        {7, "File write error.\n"},
        {8, "File creation error.\n"},
        {11, "Unknown Error.\n"},  // no text of its own
        {12, "Please choose or drop a Set or Collection file!\n"},
        {16, "Please choose or drop another MIDI file.\n"},
        {17, "Unknown Error.\n"},
        {25, "Unknown Error.\n"},
        {0, "unknown error"},
        {-2, "unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(DiskErrorText(c.code), c.text);
    }
}

TEST(DiskClosing, ReportsCodesInTheirForms)
{
    // lastId is the type of the file that was actually found. For the wrong-type codes 10, 12 and
    // 14 it selects the first line of the report, such as "File looks like a Bank or Patch!" for
    // FORM.
    struct Case {
        const char* name;
        int code;
        DWORD lastId;
        bool suspend;
        int finalCode;
        const char* caption;  // null: no report
        const char* text;
    } cases[] = {
        {"success", 0, 0, false, 0, nullptr, nullptr},
        {"cancelled", 9, 0, false, 9, nullptr, nullptr},
        {"filtered", 100, 0, false, 100, nullptr, nullptr},
        {"read error", 2, 0, false, 2, "File Error",
         "Attempting to access the file:\n    D/N\n\nCaused the following error:\n    "
         "File read error.\n"},
        {"library expected, list found", 14, MakeId("LIST"), false, 14, "File Error",
         "File looks like a Set, Library, or Collection!\nPlease choose or drop a Library file.\n"},
        {"set expected, form found", 12, MakeId("FORM"), false, 12, "File Error",
         "File looks like a Bank or Patch!\nPlease choose or drop a Set or Collection file!\n"},
        {"driver expected, other found", 10, MakeId("JUNK"), false, 10, "File Error",
         "File looks like an unknown type!\nPlease select a Driver file.\n"},
        {"above the table", 25, 0, false, 17, "File Error", "Unknown Error.\n"},
        {"short form", 2, 0, true, 2, "Tonevault", "FILE ERROR\nN\nFile read error.\n\n"},
        {"short form names the folder", 5, 0, true, 5, "Tonevault",
         "FILE ERROR\nD\nDirectory not found.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvtest::AlertRecorder alerts;
        // This is a global switch to the short form of the report, so each case sets it anew.
        DiskSuspendErrors = c.suspend;
        DiskSetLastId(c.lastId);
        // DiskAccessClose takes the code by reference and may rewrite it, as it does with 25,
        // which becomes 17. The local copy keeps the case table unchanged, and both the variable
        // and the return value are checked.
        int code = c.code;
        EXPECT_EQ(DiskAccessClose(nullptr, code, "D", "N"), c.finalCode);
        EXPECT_EQ(code, c.finalCode);
        auto shown = alerts.Alerts();
        // Success, a cancelled action and code 100 end without a report, so there is no text left
        // to compare.
        if (!c.caption) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, c.caption);
        EXPECT_NE(shown[0].text.find(c.text), std::string::npos) << shown[0].text;
    }
    // Left on, the switch would shorten the reports in later tests of the same process.
    DiskSuspendErrors = false;
}

TEST(DiskClosing, ShowsPathsWithSlashes)
{
    // The long report joins folder and name. The short one shows only the name, except for
    // kDiskNoDirectory, where the folder is what matters.
    struct Case {
        const char* directory;
        const char* name;
        bool suspend;
        int code;
        const char* shown;
    } cases[] = {
        {"/home/u/Banks", "dx7bulk.syx", false, kDiskReadError, "\n    /home/u/Banks/dx7bulk.syx\n"},
        {"/home/u/Banks/", "dx7bulk.syx", false, kDiskReadError, "\n    /home/u/Banks/dx7bulk.syx\n"},
        // Folders the program joined its own way.
        {"/data/Instruments\\Demo Synth", "Demo.syx", false, kDiskNotFound,
         "\n    /data/Instruments/Demo Synth/Demo.syx\n"},
        {"/data", "Sets\\Live.kls", false, kDiskReadError, "\n    /data/Sets/Live.kls\n"},
        // A name with its own folder stands alone.
        {"/home/u", "/tmp/x.syx", false, kDiskReadError, "\n    /tmp/x.syx\n"},
        {"/home/u", nullptr, false, kDiskReadError, "\n    /home/u\n"},
        {"/data\\Gone", "x.syx", true, kDiskNoDirectory, "FILE ERROR\n/data/Gone\n"},
        {"/data", "Sets\\Live.kls", true, kDiskReadError, "FILE ERROR\nSets/Live.kls\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        tvtest::AlertRecorder alerts;
        DiskSuspendErrors = c.suspend;
        int code = c.code;
        DiskAccessClose(nullptr, code, c.directory, c.name);
        auto shown = alerts.Alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find(c.shown), std::string::npos) << shown[0].text;
        // The expected part covers only the path, so this check extends to the whole report: no
        // backslash may remain anywhere in it.
        EXPECT_EQ(shown[0].text.find('\\'), std::string::npos) << shown[0].text;
    }
    DiskSuspendErrors = false;
}

using DiskClosingInFolder = DiskTest;

TEST_F(DiskClosingInFolder, NeverRemovesTheFileOfAFailedCollectionRead)
{
    int reports = 0;
    for (const char* name : {"default.kl8", "Studio.KL9"}) {
        SCOPED_TRACE(name);
        Write(name, "not a list");
        HANDLE in = nullptr;
        // DiskOpenRead gets a bare name below, so the folder has to be made current first.
        DiskDirectoryFix(Dir(), 1);
        ASSERT_EQ(DiskOpenRead(name, &in), 0);
        int code = kDiskNotSetOrCollection;
        DiskAccessClose(in, code, Dir(), name);
        EXPECT_EQ(code, kDiskNotSetOrCollection);
        EXPECT_EQ(Read(name), "not a list");
        // Alerts counts over the whole test, so the expected number rises from 1 to 2 with the
        // second file.
        EXPECT_EQ(Alerts("Please choose or drop a Set or Collection file!"), ++reports);
    }
}

TEST_F(DiskClosingInFolder, RestoresTheSavedFolderOnlyWhenGivenOne)
{
    std::string other = tvtest::MakeTempDir("other");
    SetCurrentDirectory(other.c_str());
    // This remembers the current folder and switches to the test's own. DiskAccessClose switches
    // back only when its directory argument is not null.
    DiskDirectoryFix(Dir(), 1);
    int code = 0;
    DiskAccessClose(nullptr, code, nullptr, "x");
    char now[256];
    GetCurrentDirectory(sizeof now, now);
    EXPECT_EQ(std::string(now), m_dir);
    DiskAccessClose(nullptr, code, Dir(), "x");
    GetCurrentDirectory(sizeof now, now);
    EXPECT_EQ(std::string(now), other);
    SetCurrentDirectory(nullptr);
}

using DiskSave = DiskTest;

// Writes the bytes as a save does, ending with DiskAccessClose; the final code.
int Save(const char* dir, const char* name, const std::string& bytes)
{
    HANDLE out = nullptr;
    int code = DiskWriteOpen(&out, dir, name, kTypeDataFile);
    // Bytes are written only after a successful open. The first error is kept in code and handed
    // to DiskAccessClose, which needs it to decide whether the new contents replace the old file.
    if (code == 0 && WriteTest(out, bytes.data(), static_cast<DWORD>(bytes.size())) != 0)
        code = kDiskWriteError;
    return DiskAccessClose(out, code, dir, name);
}

// A save writes to a temporary file with ".tvsave-" in its name, so one left behind shows that a
// failed save was not cleaned up. Subfolders are not searched.
bool NoTemporaryFilesIn(const std::string& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".tvsave-") != std::string::npos)
            return false;
    }
    return true;
}

TEST_F(DiskSave, ReplacesTheFileOnlyWhenEverythingWasWritten)
{
    Write("bank.syx", "old contents");
    EXPECT_EQ(Save(Dir(), "bank.syx", "new"), 0);
    EXPECT_EQ(Read("bank.syx"), "new");

    // The disk fills up in the middle of the save: the old file stays as it was.
    std::string big(300000, 'x');
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // The limit of 100000 bytes for a single file stands in for a full disk: the 300000 bytes of
    // the save cannot all be written.
    struct rlimit limit = saved;
    limit.rlim_cur = 100000;
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int code = Save(Dir(), "bank.syx", big);
    int fresh = Save(Dir(), "fresh.syx", big);
    // Limit and handler are put back before the checks, so that nothing the test framework writes
    // falls under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(code, kDiskWriteError);
    EXPECT_EQ(Read("bank.syx"), "new");
    // A first save that fails leaves no file behind.
    EXPECT_EQ(fresh, kDiskWriteError);
    EXPECT_FALSE(std::filesystem::exists(Path("fresh.syx")));
    EXPECT_TRUE(NoTemporaryFilesIn(m_dir));
    // One report comes from each of the two failed saves. The successful one at the start adds
    // none.
    EXPECT_EQ(Alerts("File write error."), 2);
}

TEST_F(DiskSave, RefusesToCreateWhereNoFileCanBe)
{
    std::filesystem::create_directory(Path("folder"));
    Write("plain", "a file");
    struct Case {
        std::string dir;
        const char* name;
    } cases[] = {
        {m_dir, "folder"},          // the name is a folder
        {Path("missing"), "x"},     // the folder does not exist
        {Path("plain"), "x"},       // the folder is a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir + " " + c.name);
        HANDLE out = nullptr;
        EXPECT_EQ(DiskWriteOpen(&out, c.dir.c_str(), c.name, kTypeDataFile), kDiskCreateError);
        EXPECT_EQ(out, nullptr);
        // DiskAccessClose is not called in this test, so the folder handling is ended here before
        // the next attempt.
        DiskDirectoryFix(nullptr, 0);
        EXPECT_FALSE(DiskSaveWhole((c.dir + "/" + c.name).c_str(), "y", 1, kTypeDataFile));
    }
    // The refused saves must leave what stood in their way untouched, both the plain file and the
    // folder.
    EXPECT_EQ(Read("plain"), "a file");
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder")));
}

TEST_F(DiskSave, KeepsTheOldFilesNamePermissionsAndLinks)
{
    Write("Bank.SYX", "old");
    // Owner-only access differs from what a new file usually gets, so a replacement that did not
    // take over the old permissions would be noticed.
    chmod(Path("Bank.SYX").c_str(), 0600);
    std::filesystem::create_symlink(Path("Bank.SYX"), Path("link.syx"));
    // A name in other letters finds the existing file, as reading does.
    EXPECT_EQ(Save(Dir(), "bank.syx", "one"), 0);
    EXPECT_EQ(Read("Bank.SYX"), "one");
    // A second file in the other spelling would mean that the save had created a new file and not
    // replaced the existing one.
    EXPECT_FALSE(std::filesystem::exists(Path("bank.syx")));
    struct stat st;
    ASSERT_EQ(stat(Path("Bank.SYX").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Saving through a symbolic link writes the file it points at and keeps the link.
    EXPECT_EQ(Save(Dir(), "link.syx", "two"), 0);
    // Replacing the link itself would turn it into a regular file and leave Bank.SYX with the old
    // contents.
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link.syx")));
    EXPECT_EQ(Read("Bank.SYX"), "two");
    // A whole save in one call finds its file the same way.
    EXPECT_TRUE(DiskSaveWhole(Path("bank.syx").c_str(), "three", 5, kTypeDataFile));
    EXPECT_EQ(Read("Bank.SYX"), "three");
    EXPECT_FALSE(std::filesystem::exists(Path("bank.syx")));
    ASSERT_EQ(stat(Path("Bank.SYX").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DiskSave, SeeksBackIntoWhatIsBuffered)
{
    HANDLE out = nullptr;
    ASSERT_EQ(DiskWriteOpen(&out, Dir(), "f", kTypeDataFile), 0);
    std::string body(70000, 'b');
    // The literal contains zero bytes, so its length is passed explicitly. The four zeros hold the
    // place of a value that is filled in after the rest has been written.
    ASSERT_EQ(WriteTest(out, "LIST\0\0\0\0", 8), 0);
    ASSERT_EQ(WriteTest(out, body.data(), static_cast<DWORD>(body.size())), 0);
    ASSERT_EQ(WriteTest(out, "end", 3), 0);
    // The position is 8 + 70000 + 3 = 70011. The last argument of DiskSeek selects the origin: 0
    // the start, 1 the current position, 2 the end.
    EXPECT_EQ(DiskSeek(out, 0, 1), 70011);
    EXPECT_EQ(DiskFileLength(out), 70011);
    EXPECT_EQ(DiskSeek(out, 4, 0), 4);
    ASSERT_EQ(WriteTest(out, "1234", 4), 0);
    // Overwriting four bytes near the start must not shorten the file, so its end is still at
    // 70011.
    EXPECT_EQ(DiskSeek(out, 0, 2), 70011);
    DiskClose(out);
    EXPECT_EQ(Read("f"), "LIST1234" + body + "end");
}

TEST_F(DiskSave, ReadsBackAtAnyPositionThroughTheBuffer)
{
    std::string bytes;
    // The term i / 256 makes neighbouring blocks of 256 bytes differ, which i * 7 alone would not,
    // so a read that is off by one block does not match.
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7 + i / 256);
    Write("big", bytes);
    HANDLE in = nullptr;
    DiskDirectoryFix(Dir(), 1);
    ASSERT_EQ(DiskOpenRead("big", &in), 0);
    // The first two reads end exactly at 3 + 65533 = 65536, and the one at 65530 with 20 bytes
    // crosses that position. The others go backwards, read large pieces and stop exactly at the
    // end of the 200000 bytes.
    struct Step {
        long seekTo;  // -1: read on
        DWORD count;
    } steps[] = {{-1, 3}, {-1, 65533}, {-1, 10}, {10, 4}, {65530, 20}, {-1, 70000},
                 {199990, 10}, {5, 1}, {150000, 50000}};
    long at = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(at);
        if (s.seekTo >= 0)
            at = DiskSeek(in, s.seekTo, 0);
        std::string got(s.count, '\0');
        ASSERT_EQ(ReadTest(in, got.data(), s.count), 0);
        EXPECT_EQ(got, bytes.substr(at, s.count));
        at += s.count;
        // Asking for the position must give the caller's place in the file, not how far the buffer
        // has been filled.
        EXPECT_EQ(DiskSeek(in, 0, 1), at);
    }
    char more;
    // The last step ended at byte 200000, so a single further byte already fails.
    EXPECT_EQ(ReadTest(in, &more, 1), -1);
    EXPECT_EQ(DiskSeek(in, -10, 2), 199990);
    // This offset counts from the position just reached: 199990 - 5 = 199985.
    EXPECT_EQ(DiskSeek(in, -5, 1), 199985);
    DiskClose(in);
    DiskDirectoryFix(nullptr, 0);
}

// A large file, opened to be read once through (its passed pages given back when it is mapped)
// or not, holds every byte as written, before and after pages are passed.
TEST_F(DiskSave, HoldsALargeFileWholeReadOrMapped)
{
    // The size is 17 MiB, which gives the loop below many separate pages to pass.
    std::string bytes(size_t{17} << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4099);
    Write("large", bytes);
    DiskDirectoryFix(Dir(), 1);
    for (bool passing : {false, true}) {
        SCOPED_TRACE(passing ? "read once through" : "read");
        HANDLE in = nullptr;
        ASSERT_EQ(passing ? DiskOpenReadPassing("large", &in) : DiskOpenRead("large", &in), 0);
        // held gives direct access to the bytes and to the position belonging to the open handle.
        // Writing through held.position moves the handle, which is how DiskPassedBytes learns what
        // has been read.
        DiskMappedRead held;
        ASSERT_TRUE(DiskMappedBytes(in, &held));
        ASSERT_EQ(held.size, static_cast<long>(bytes.size()));
        EXPECT_EQ(std::memcmp(held.bytes, bytes.data(), bytes.size()), 0);
        // The position advances in steps of 1 MiB, as a reader going once through the file would
        // do, with a call after each step.
        for (long at = 0; at <= held.size; at += 1L << 20) {
            *held.position = at;
            DiskPassedBytes(in);
        }
        *held.position = held.size;
        DiskPassedBytes(in);
        // Pages that were given back have to return with the same contents when they are touched
        // again.
        EXPECT_EQ(std::memcmp(held.bytes, bytes.data(), bytes.size()), 0);
        // The direct access has left the position at the end, and ordinary seeking and reading
        // must still work from there.
        EXPECT_EQ(DiskSeek(in, 100, 0), 100);
        std::string got(16, '\0');
        ASSERT_EQ(ReadTest(in, got.data(), 16), 0);
        EXPECT_EQ(got, bytes.substr(100, 16));
        DiskClose(in);
    }
    DiskDirectoryFix(nullptr, 0);
}

TEST(DiskNames, AppendOneSeparatorWhereNeeded)
{
    // A slash, a backslash or a colon at the end of the path already counts as a separator, so
    // none is added. An empty path or an empty name adds none either.
    struct Case {
        const char* path;
        const char* name;
        const char* result;
    } cases[] = {
        {"/a/b", "c.syx", "/a/b/c.syx"},
        {"/a/b/", "c.syx", "/a/b/c.syx"},
        {"Disk:Folder:", "c", "Disk:Folder:c"},
        {"C:\\Data\\", "c", "C:\\Data\\c"},
        {"", "c.syx", "c.syx"},
        {"/a", "", "/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        char path[256];
        std::strcpy(path, c.path);
        FileAppendPath(path, c.name);
        EXPECT_STREQ(path, c.result);
    }
    // Nothing is appended when the result would not fit in 256 characters.
    char path[256];
    // The limit includes the terminating zero: 250 + 1 + 5 + 1 = 257 does not fit, while 250 + 1 +
    // 4 + 1 = 256 just does.
    std::string longPath(250, 'p');
    std::strcpy(path, longPath.c_str());
    FileAppendPath(path, "12345");
    EXPECT_EQ(std::string(path), longPath);
    FileAppendPath(path, "1234");
    EXPECT_EQ(std::string(path), longPath + "/1234");
}

TEST(DiskTypes, GiveTheCodeOfEachIndex)
{
    // The indices from 0x8000 give the same code, "KLHP", whatever their low part is in these
    // cases.
    struct Case {
        int index;
        const char* code;
        bool own;
    } cases[] = {
        {0, "KLDA", true},  {2, "KLDB", true},  {7, "KLST", true},   {8, "KLLB", true},
        {11, "SYSX", false}, {13, "Midi", false}, {16, "KLZ ", true}, {0x8000, "KLHP", false},
        {0x8002, "KLHP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        DWORD code = 0;
        // Starting with the opposite of the expected value makes the check fail if the function
        // leaves the flag untouched.
        bool own = !c.own;
        GetMacFileTypeAndCreator(c.index, &code, &own);
        EXPECT_EQ(code, MakeId(c.code));
        EXPECT_EQ(own, c.own);
    }
}

using DiskMidiX = DiskTest;

TEST_F(DiskMidiX, HoldsTheFilesBytesInAMidiXDataFile)
{
    Write("dump.syx", std::string("\xF0\x41\xF7", 3));
    FilePtr f(CreateMidiXFile(Dir(), "dump.syx"));
    ASSERT_TRUE(f);
    const Synth* s = GetSynth(f.get());
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->m_model, "MIDIX (SysEx)");
    EXPECT_STREQ(s->m_folder, "GenDrive");
    EXPECT_EQ(std::string(s->m_romExtension), "1hM");
    EXPECT_EQ(+s->m_dataLength, 3u);
    // Three data bytes are held in a body of four, so only the first three are compared with the
    // file.
    EXPECT_EQ(f->m_bodyLen, 4u);
    EXPECT_EQ(Part(f->m_pBody, 3), std::string("\xF0\x41\xF7", 3));
    EXPECT_EQ(f->m_xtraLen, sizeof(DFXtra));
    EXPECT_EQ(f->m_commLen, 256u);

    Write("empty.syx", "");
    // An empty file gives null just as a missing one does, so a caller cannot tell the two apart
    // from the result.
    EXPECT_EQ(CreateMidiXFile(Dir(), "empty.syx"), nullptr);
    EXPECT_EQ(CreateMidiXFile(Dir(), "missing.syx"), nullptr);
}

}  // namespace
