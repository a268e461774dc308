// File panels without a window: which dropped names a view takes, the names copies get, patches
// saved under plain names, and views asked for again.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/private/DropList.h"
#include "shell/VTFileLocal.h"
#include "tests/core/DiskTestSupport.h"

namespace {

using namespace disktest;
namespace fs = std::filesystem;

// Gives every test a panel over an empty temporary folder with one current view, "Synth Files",
// that takes syx and mid names. Files to be dropped are first written to a second folder outside
// the panel, then passed to the panel as a drop list or as a patch object. Results are read from
// two sides: the names really present in the folder, and the entries the view keeps in memory.
class FilePanel : public DiskTest {
protected:
    void SetUp() override
    {
        // Runs first because the paths and the basics object used below come from the base
        // fixture.
        DiskTest::SetUp();
        m_folder = Path("panel");
        m_outside = Path("outside");
        fs::create_directories(m_folder);
        fs::create_directories(m_outside);
        m_views.m_folder = m_folder.c_str();
        m_views.m_viewBasics = m_basics.get();
        m_name = "Synth Files";
        m_extensions.Add("syx");
        m_extensions.Add("mid");
        // The folder, the basics and the extension list are filled in before the view is
        // requested, since the view works with the panel's folder and these extensions.
        m_views.CreateFileView({&m_name, &m_extensions});
    }
    // Looks up the current view on each call, so after another view is created or selected it
    // refers to that one.
    VTFileView& View() { return *m_views.CurrentView(); }
    // A file outside the folder, as the desktop would drop it.
    std::string Outside(const char* name, const std::string& bytes = "bytes")
    {
        tvtest::WriteFileBytes(m_outside + "/" + name, bytes);
        return m_outside + "/" + name;
    }
    void Drop(std::vector<std::string> paths)
    {
        HsDropList list;
        list.paths = std::move(paths);
        m_views.HandleDropFiles(&list);
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        // Directory iteration has no defined order; the sort below makes the result comparable
        // with a fixed list.
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_folder, m_outside;
    VTLocalFileView m_views;
    CString m_name;
    CStringArray m_extensions;
};

}  // namespace

TEST_F(FilePanel, TakesOnlyNamesWithOneOfItsExtensions)
{
    // A name needs a stem, a dot and a listed extension at its very end, in any letter case:
    // ".syx" has no stem, "Padsyx" has no dot, and "Pad.syx.txt" ends in the wrong extension.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Pad.SYX", true}, {"song.mid", true}, {"syx", false}, {".syx", false},
        {"Pad.syx.txt", false}, {"Padsyx", false}, {"x.MiD", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(View().IsValidFilename(c.name), c.valid) << c.name;
    // A view without extensions takes nothing.
    CStringArray none;
    VTFileView bare("Bare", nullptr, nullptr, &m_views.m_folder, none);
    EXPECT_FALSE(bare.IsValidFilename("Pad.syx"));

    // Names are judged one by one: the two refused files do not stop the first from being copied,
    // and its letter case is kept.
    Drop({Outside("Pad.SYX"), Outside("syx"), Outside("notes.txt")});
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"Pad.SYX"});
}

TEST_F(FilePanel, CopiesGetNamesNoFileOfTheFolderHasAndNeverReplaceOne)
{
    tvtest::WriteFileBytes(m_folder + "/Lead.syx", "mine");
    const std::string dropped = Outside("Lead.syx", "dropped");
    // Lead.syx is taken, so the first drop becomes Lead_1.syx; the second finds both names taken
    // and becomes Lead_2.syx.
    Drop({dropped});
    Drop({dropped});
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Lead.syx", "Lead_1.syx", "Lead_2.syx"}));
    EXPECT_EQ(tvtest::ReadFileBytes(m_folder + "/Lead.syx"), "mine");
    EXPECT_EQ(tvtest::ReadFileBytes(m_folder + "/Lead_2.syx"), "dropped");

    tvtest::WriteFileBytes(m_folder + "/Name", "x");
    // Without an extension the number goes at the end of the name.
    EXPECT_STREQ(View().GetUniqueFilename("Name"), "Name_1");
    EXPECT_STREQ(View().GetUniqueFilename("Fresh.mid"), "Fresh.mid");
    EXPECT_STREQ(View().GetUniqueFilename("a.b.syx"), "a.b.syx");
    tvtest::WriteFileBytes(m_folder + "/a.b.syx", "x");
    // The number goes before the last dot only, so the earlier dot stays part of the stem: a.b
    // becomes a.b_1.
    EXPECT_STREQ(View().GetUniqueFilename("a.b.syx"), "a.b_1.syx");
}

TEST_F(FilePanel, CopiedDataFilesBecomeEntriesWithTheirTagsAndTexts)
{
    FilePtr file = MakePatchFile();
    SetPart(&file->m_pFind, &file->m_findLen, 128, "Bass");
    SetPart(&file->m_pAuth, &file->m_authLen, 64, "Ann");
    // Written as a data file despite its syx extension, so it is the content and not the name that
    // earns it an entry below.
    ASSERT_TRUE(DiskWrite(m_basics.get(), 1, m_outside.c_str(), "Deep.syx", file.get(), kTypeDataFile));
    Drop({m_outside + "/Deep.syx", Outside("Raw.syx", "\xF0\x7D\xF7")});
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Deep.syx", "Raw.syx"}));
    // Raw SysEx is copied but is not a data file: no entry, and no message either.
    ASSERT_EQ(View().m_files.size(), 1u);
    const VTFileInfo* info = View().m_files[0];
    EXPECT_STREQ(info->m_name, "Deep.syx");
    EXPECT_STREQ(reinterpret_cast<const char*>(info->m_tags), "Bass");
    EXPECT_STREQ(info->m_author, "Ann");
    EXPECT_EQ(m_alerts.Alerts().size(), 0u);
}

TEST_F(FilePanel, ADroppedPatchIsSavedInsideTheFolderUnderAPlainName)
{
    // Each dot of the leading ".." and each slash or backslash becomes an underscore: "../x" turns
    // into three underscores and x. Blanks stay as they are.
    const struct {
        const char* patch;
        const char* saved;
    } cases[] = {
        {"Warm Pad", "Warm Pad"},
        {"../x", "___x"},
        {"a/b\\c", "a_b_c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        FilePtr patch = MakePatchFile();
        SetPart(&patch->m_pName, &patch->m_nameLen, 34, c.patch);
        // release() gives up the test's ownership, so the patch must not be touched after this
        // call.
        m_views.DropDataFile(patch.release());
        EXPECT_TRUE(fs::exists(m_folder + "/" + c.saved));
    }
    // Where "../x" would have landed had the name been used as a path: beside the panel folder,
    // not in it.
    EXPECT_FALSE(fs::exists(Path("x")));
    EXPECT_EQ(View().m_files.size(), 3u);
    // The same name again is not replaced.
    FilePtr again = MakePatchFile();
    // "Warm Pad" exists from the first case, so this patch gets the numbered name, as a copied
    // file would.
    SetPart(&again->m_pName, &again->m_nameLen, 34, "Warm Pad");
    m_views.DropDataFile(again.release());
    EXPECT_TRUE(fs::exists(m_folder + "/Warm Pad_1"));
}

TEST_F(FilePanel, ADroppedBankIsFreedAndNothingWritten)
{
    FilePtr bank = MakePatchFile(4, 6);
    bank->m_pShdr->m_keepsDefinedBits = 1;
    // Confirms the precondition: if the file did not count as a bank, the checks below would be
    // testing the wrong path.
    ASSERT_TRUE(IsBankFile(bank.get()));
    m_views.DropDataFile(bank.release());  // the view frees it: the sanitizer checks
    EXPECT_TRUE(FolderNames().empty());
    EXPECT_TRUE(View().m_files.empty());
}

TEST_F(FilePanel, AskingAgainForAViewOnlyMakesItCurrent)
{
    CString other = "Other";
    CStringArray wav;
    wav.Add("wav");
    m_views.CreateFileView({&other, &wav});
    ASSERT_EQ(m_views.m_views.size(), 2u);
    EXPECT_EQ(m_views.m_current, 1);
    CStringArray changed;
    changed.Add("txt");
    // The name matches an existing view, so the new list is ignored: syx is still taken and txt
    // still refused, and the count of views stays at two.
    m_views.CreateFileView({&m_name, &changed});
    ASSERT_EQ(m_views.m_views.size(), 2u);
    EXPECT_EQ(m_views.m_current, 0);
    EXPECT_TRUE(View().IsValidFilename("a.syx"));
    EXPECT_FALSE(View().IsValidFilename("a.txt"));
    // An unknown name leaves the selection where it was.
    m_views.SelectFileView("Nobody");
    EXPECT_EQ(m_views.m_current, 0);
    m_views.SelectFileView("Other");
    EXPECT_EQ(m_views.m_current, 1);
    // Both views share the panel's folder.
    EXPECT_EQ(m_views.m_views[1]->m_folder, &m_views.m_folder);
}
