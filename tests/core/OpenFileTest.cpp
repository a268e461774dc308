// Documents the program hands to the desktop (manuals, tips) open with the desktop's default
// application for their type; a missing file is reported, not passed as opened. The desktop
// here is the test's own: a text handler that notes what it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "TempHome.h"
#include "core/VTBasics.h"

namespace {

namespace fs = std::filesystem;

// Installs a handler for plain text under the private HOME, as a desktop's settings would.
std::string InstallTextHandler()
{
    const std::string data = std::getenv("XDG_DATA_HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string noted = tvtest::MakeTempDir("opened") + "/noted";
    fs::create_directories(data + "/applications");
    fs::create_directories(config);
    tvtest::WriteFileBytes(data + "/applications/tv-test-opener.desktop",
                           "[Desktop Entry]\nType=Application\nName=Test Opener\n"
                           "Exec=/bin/sh -c 'echo \"$1\" >> " + noted + "' opener %f\n"
                           "MimeType=text/plain;\n");
    tvtest::WriteFileBytes(config + "/mimeapps.list",
                           "[Default Applications]\ntext/plain=tv-test-opener.desktop\n");
    return noted;
}

// What the handler noted, once it wrote a whole line: the file exists before its line is in it.
std::string WaitForFile(const std::string& path)
{
    std::string noted;
    for (int i = 0; i < 400; ++i) {
        noted = fs::exists(path) ? tvtest::ReadFileBytes(path) : std::string();
        if (!noted.empty() && noted.back() == '\n')
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return noted;
}

TEST(OpenFileExt, OpensWithTheDefaultApplicationAndReportsWhatItCouldNot)
{
    const std::string noted = InstallTextHandler();
    const std::string folder = tvtest::MakeTempDir("manuals");
    const std::string manual = folder + "/Manual.txt";
    tvtest::WriteFileBytes(manual, "how to\n");

    VTBasics basics;
    EXPECT_EQ(basics.OpenFileExt(manual.c_str()), 1);
    EXPECT_EQ(WaitForFile(noted), manual + "\n");

    // Program-style paths name the same file.
    fs::remove(noted);
    const std::string windowsStyle = folder + "\\Manual.txt";
    EXPECT_EQ(basics.OpenFileExt(windowsStyle.c_str()), 1);
    EXPECT_EQ(WaitForFile(noted), manual + "\n");

    fs::remove(noted);
    const std::string missing = folder + "/Missing.txt";
    EXPECT_EQ(basics.OpenFileExt(missing.c_str()), 0);
    EXPECT_EQ(basics.OpenFileExt(""), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(noted));
}

}  // namespace
