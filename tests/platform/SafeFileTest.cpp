// Safe saves: the old file survives every failure, links stay links, permissions are kept, and
// no temporary is left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "hostshim/SafeFile.h"

namespace fs = std::filesystem;

TEST(SafeFile, ReplacesTheOldFileOnlyWhenComplete)
{
    std::string dir = tvtest::MakeTempDir("safe");
    std::string path = dir + "/data.bin";
    tvtest::WriteFileBytes(path, "old contents");
    chmod(path.c_str(), 0600);

    {
        HsSafeFile abandoned;
        ASSERT_TRUE(abandoned.Begin(path.c_str()));
        EXPECT_TRUE(abandoned.Write("partial", 7));
    }  // never committed
    EXPECT_EQ(tvtest::ReadFileBytes(path), "old contents");

    ASSERT_TRUE(HsWriteFileSafely(path.c_str(), "new", 3));
    EXPECT_EQ(tvtest::ReadFileBytes(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string link = dir + "/link.bin";
    fs::create_symlink(path, link);
    ASSERT_TRUE(HsWriteFileSafely(link.c_str(), "via link", 8));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(tvtest::ReadFileBytes(path), "via link");

    // Only the two files are left: no temporary stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

namespace {

// Saves the bytes; with `failHalfway` a file-size limit makes the write fail halfway, as a full
// disk would.
bool SaveFailingHalfway(const std::string& path, const std::string& bytes, HsFlush flush, bool failHalfway)
{
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (failHalfway) {
        struct rlimit small = old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    const bool saved = HsWriteFileSafely(path.c_str(), bytes.data(), bytes.size(), flush);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    return saved;
}

}  // namespace

TEST(SafeFile, AFailedWriteKeepsTheOldFile)
{
    std::string dir = tvtest::MakeTempDir("safe");
    std::string path = dir + "/big.bin";
    tvtest::WriteFileBytes(path, "keep me");

    std::string big(100000, 'x');
    bool saved = SaveFailingHalfway(path, big, HsFlush::kDurable, true);

    EXPECT_FALSE(saved);
    EXPECT_EQ(tvtest::ReadFileBytes(path), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder that does not exist: nothing is made.
    EXPECT_FALSE(HsWriteFileSafely((dir + "/missing/x.bin").c_str(), "x", 1));
}

namespace {

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The catalogue cache's save skips the flushes to the disk; it must still replace the file whole
// or leave the old one, and leave no temporary, exactly as the durable save does.
TEST(SafeFile, EitherFlushReplacesWholeOrKeepsTheOldFile)
{
    struct Case {
        const char* name;
        HsFlush flush;
        bool failHalfway;
    };
    const Case cases[] = {
        {"durable save", HsFlush::kDurable, false},
        {"unflushed save", HsFlush::kNone, false},
        {"durable save, disk full", HsFlush::kDurable, true},
        {"unflushed save, disk full", HsFlush::kNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = tvtest::MakeTempDir("safe");
        const std::string path = dir + "/SampleInfo.bin";
        tvtest::WriteFileBytes(path, "old catalogue");
        chmod(path.c_str(), 0600);
        const std::string bytes(100000, 'n');
        const bool saved = SaveFailingHalfway(path, bytes, c.flush, c.failHalfway);

        EXPECT_EQ(saved, !c.failHalfway);
        EXPECT_EQ(tvtest::ReadFileBytes(path), c.failHalfway ? "old catalogue" : bytes);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"SampleInfo.bin"}));

        // A folder that does not exist: nothing is made, whichever the flush.
        EXPECT_FALSE(HsWriteFileSafely((dir + "/missing/x.bin").c_str(), "x", 1, c.flush));
        EXPECT_EQ(Names(dir), (std::vector<std::string>{"SampleInfo.bin"}));
    }
}

TEST(SafeFile, TemporariesAreNamedAfterTheirTargetAndLeftOnesGo)
{
    const std::string dir = tvtest::MakeTempDir("safe");
    const std::string path = dir + "/data.bin";
    tvtest::WriteFileBytes(path, "old");
    // Left by saves that were killed: of this target, of another target.
    tvtest::WriteFileBytes(dir + "/.data.bin.tvsave-Ab12Cd", "stale");
    tvtest::WriteFileBytes(dir + "/.other.bin.tvsave-Ef34Gh", "another's");
    // A live save of the same target holds its own.
    HsSafeFile live;
    ASSERT_TRUE(live.Begin(path.c_str()));
    std::vector<std::string> during = Names(dir);
    ASSERT_EQ(during.size(), 3u);
    EXPECT_EQ(during[0].rfind(".data.bin.tvsave-", 0), 0u);
    EXPECT_EQ(during[0].size(), std::string(".data.bin.tvsave-").size() + 6);

    ASSERT_TRUE(HsWriteFileSafely(path.c_str(), "new", 3));
    EXPECT_EQ(tvtest::ReadFileBytes(path), "new");
    // The stale one of this target is gone; the live one and the other target's stay.
    std::vector<std::string> after = Names(dir);
    EXPECT_EQ(after, (std::vector<std::string>{during[0], ".other.bin.tvsave-Ef34Gh", "data.bin"}));
    ASSERT_TRUE(live.Write("live", 4));
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(tvtest::ReadFileBytes(path), "live");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{".other.bin.tvsave-Ef34Gh", "data.bin"}));
}

// A folder the saving user may not write to. The superuser may write anywhere, so as root the
// save runs in a child that has given up root for nobody (uid 65534), in the folder it was
// given while still root.
TEST(SafeFile, AReadOnlyFolderKeepsTheOldFileAndTellsTheCaller)
{
    const std::string dir = tvtest::MakeTempDir("safe");
    tvtest::WriteFileBytes(dir + "/data.bin", "keep me");
    chmod((dir + "/data.bin").c_str(), 0644);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(10);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(11);
        HsSafeFile file;
        const bool begun = file.Begin("data.bin");
        const bool saved = begun && file.Write("new", 3) && file.Commit();
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(dir.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved; 10, 11: could not become the saving user";
    EXPECT_EQ(tvtest::ReadFileBytes(dir + "/data.bin"), "keep me");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"data.bin"}));
}
