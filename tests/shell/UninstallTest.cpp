// The uninstall's walk of the instruments folder: files and one level of subfolders go, a
// folder nested deeper keeps itself and its parents, links go without what they point to, and
// the home, data and root folders (or a link standing for the folder) are refused untouched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "shell/VTUninstall.h"
#include "tests/shell/helpers/ShellTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A services object whose data folder is the fixture's.
class DataFolderBasics : public VTBasics {
public:
    explicit DataFolderBasics(std::string data) : m_data(std::move(data)) {}
    int MainGetDataPath(char* buffer, int size) override
    {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", m_data.c_str());
        return static_cast<int>(m_data.size());
    }

private:
    std::string m_data;
};

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    tvtest::WriteFileBytes(path.string(), "x");
}

// Every path below root, relative to it, sorted; links are listed, never entered.
std::vector<std::string> Tree(const fs::path& root)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        names.push_back(fs::relative(it->path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

class Uninstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        tvtest::ConfigureShellPaths();
        root = tvtest::MakeTempDir("uninstall");
        instruments = root / "Instruments";
        fs::create_directories(instruments);
        Touch(root / "Data" / "Bank.syx");
        Touch(root / "outside" / "keep.txt");
    }

    // Runs the walk as the dialog's OK does; whether it went ahead.
    bool Remove(const fs::path& folder)
    {
        DataFolderBasics basics((root / "Data").string());
        VTUninstall dialog(&basics);
        return dialog.RemoveSubDir(folder.c_str());
    }

    fs::path root;
    fs::path instruments;
    tvtest::ShellAlerts alerts;
};

}  // namespace

TEST_F(Uninstall, FilesAndOneLevelOfFoldersGoDeeperFoldersStay)
{
    struct Case {
        const char* name;
        std::vector<const char*> files;  // below the instruments folder
        std::vector<std::string> left;   // below root afterwards
    };
    const std::vector<std::string> untouched = {"Data", "Data/Bank.syx", "outside", "outside/keep.txt"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), untouched.begin(), untouched.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    const Case cases[] = {
        {"flat", {"Demo.ini", ".hidden", "Demo/SysXMap.bin", "Demo/Template.dat", "Other/a"}, with({})},
        {"empty", {}, with({})},
        {"two levels deep",
         {"Demo.ini", "Deep/a", "Deep/Inner/b", "Flat/c"},
         with({"Instruments", "Instruments/Deep", "Instruments/Deep/Inner", "Instruments/Deep/Inner/b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(instruments);
        for (const char* file : c.files)
            Touch(instruments / file);
        EXPECT_TRUE(Remove(instruments));
        EXPECT_EQ(Tree(root), c.left);
        fs::remove_all(instruments);
    }
    EXPECT_TRUE(alerts.alerts.empty());
}

TEST_F(Uninstall, LinksGoAsLinksWhatTheyPointToStays)
{
    fs::create_directory_symlink(root / "outside", instruments / "Linked Folder");
    fs::create_symlink(root / "outside" / "keep.txt", instruments / "linked.txt");
    Touch(instruments / "Demo" / "a");
    fs::create_directory_symlink(root / "outside", instruments / "Demo" / "Linked Inside");
    EXPECT_TRUE(Remove(instruments));
    EXPECT_FALSE(fs::exists(fs::symlink_status(instruments)));
    EXPECT_EQ(Tree(root), (std::vector<std::string>{"Data", "Data/Bank.syx", "outside", "outside/keep.txt"}));
}

TEST_F(Uninstall, MissingFolderRemovesNothingAndDoesNotFail)
{
    EXPECT_TRUE(Remove(root / "Nowhere"));
    EXPECT_EQ(Tree(root).size(), 5u);
}

TEST_F(Uninstall, HomeDataRootAndLinkedFoldersAreRefusedUntouched)
{
    const std::string home = std::getenv("HOME");
    fs::create_directory_symlink(root / "outside", root / "Linked Instruments");
    struct Case {
        std::string folder;
        const char* why;  // a part of the refusal; empty for a folder that may be emptied
    };
    const Case cases[] = {
        {"/", "root"},
        {"/./", "root"},
        {home, "home folder"},
        {home + "/", "home folder"},
        {fs::path(home).parent_path().string(), "home folder"},
        {(root / "Data").string(), "data folder"},
        {(root / "Data" / ".." / "Data").string(), "data folder"},
        {root.string(), "data folder"},
        {(root / "Linked Instruments").string(), "symbolic link"},
        {"", "no instruments folder"},
        {instruments.string(), ""},
        {instruments.string() + "/", ""},
        {(root / "Data" / "Sub").string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string why = UninstallRefusal(c.folder.c_str(), (root / "Data").c_str());
        if (c.why[0] == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }

    // The walk itself refuses, says why and leaves everything, also behind the link.
    const std::vector<std::string> before = Tree(root);
    for (const fs::path& refused : {root / "Linked Instruments", root / "Data", root}) {
        SCOPED_TRACE(refused);
        alerts.alerts.clear();
        EXPECT_FALSE(Remove(refused));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].text.rfind("Nothing was removed: the instruments folder ", 0), 0u)
            << alerts.alerts[0].text;
    }
    EXPECT_EQ(Tree(root), before);
}
