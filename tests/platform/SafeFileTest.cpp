// Safe saves: the old file survives every failure, links stay links, permissions are kept.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

TEST(SafeFile, AFailedWriteKeepsTheOldFile)
{
    std::string dir = tvtest::MakeTempDir("safe");
    std::string path = dir + "/big.bin";
    tvtest::WriteFileBytes(path, "keep me");

    // A file-size limit makes the write fail halfway, as a full disk would.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    std::string big(100000, 'x');
    bool saved = HsWriteFileSafely(path.c_str(), big.data(), big.size());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved);
    EXPECT_EQ(tvtest::ReadFileBytes(path), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder that does not exist: nothing is made.
    EXPECT_FALSE(HsWriteFileSafely((dir + "/missing/x.bin").c_str(), "x", 1));
}
