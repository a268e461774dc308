// The studio's module tools without a display: the folder copy, the make and model split and
// the supported-instrument list written from a template.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/StudioTestSupport.h"
#include "TempHome.h"
#include "core/KLFileBitmap.h"
#include "studio/StudioModule.h"
#include "studio/StudioWindow.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders and replaces the file if it exists, so tests can lay out a
// tree by file paths alone.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class StudioTools : public studiotest::StudioTest {};

}  // namespace

TEST(StudioFolderCopy, CopiesAllButPicturesAndLinks)
{
    const fs::path root = tvtest::MakeTempDir("copy");
    const fs::path source = root / "from";
    Write(source / "a.bmp", "picture");
    Write(source / "b.ini", "[Instrument]");
    // In a subfolder and with its extension in capitals, so the picture test must ignore case and
    // hold at every depth.
    Write(source / "sub" / "c.BMP", "picture");
    Write(source / "sub" / "d.syx", "data");
    // The whole name is shorter than ".bmp", so comparing the last four characters must cope with
    // a shorter name.
    Write(source / "e.b", "short");
    Write(root / "outside.txt", "secret");
    fs::create_symlink(root / "outside.txt", source / "link.txt");
    // The link leads back to the folder that holds both source and target. Following it would copy
    // the tree into itself again and again.
    fs::create_directory_symlink(root, source / "loop");
    const fs::path target = root / "to";
    EXPECT_TRUE(TVTDrvLstWnd::RecursiveFolderCopy(source.c_str(), target.c_str()));
    EXPECT_TRUE(fs::exists(target / "b.ini"));
    EXPECT_TRUE(fs::exists(target / "sub" / "d.syx"));
    EXPECT_TRUE(fs::exists(target / "e.b"));
    EXPECT_FALSE(fs::exists(target / "a.bmp"));
    EXPECT_FALSE(fs::exists(target / "sub" / "c.BMP"));
    EXPECT_FALSE(fs::exists(target / "link.txt"));
    EXPECT_FALSE(fs::exists(target / "loop"));
    EXPECT_FALSE(TVTDrvLstWnd::RecursiveFolderCopy((root / "missing").c_str(), (root / "x").c_str()));
}

TEST(StudioWebPages, MakesAndModelsSplitByTheMakeList)
{
    struct Case {
        const char* name;
        const char* make;
        const char* model;
    };
    // Makes of two words must be matched whole, or "Akai Pro MPC" would split after "Akai". The
    // make takes the list's spelling, so "tc electronic" becomes "TC Electronic", and a name that
    // is only a make leaves the model empty.
    for (const Case& c : {Case{"Akai Pro MPC", "Akai Pro", "MPC"}, Case{"tc electronic G-Major", "TC Electronic", "G-Major"},
                          Case{"Roland JV-1080", "Roland", "JV-1080"}, Case{"Moog", "Moog", ""}}) {
        CString make;
        CString model;
        GetMakeAndModel(c.name, make, model);
        EXPECT_STREQ(make, c.make) << c.name;
        EXPECT_STREQ(model, c.model) << c.name;
    }
    // The ampersands of the new entities must not be escaped a second time.
    EXPECT_STREQ(HtmlEscape("<b>&\"'"), "&lt;b&gt;&amp;&quot;&#39;");
}

TEST_F(StudioTools, TheInstrumentListLeavesBetaModulesOutAndEscapesNames)
{
    const fs::path folder = Instruments();
    // The fixture's own modules would add rows of their own, so only the five written below may
    // remain.
    for (const fs::path& old : {folder / "Tone.ini", folder / "Broken.ini", folder / "Empty.ini"})
        fs::remove(old);
    Write(folder / "a.ini", "[Instrument]\nName=Acme Alpha\n");
    Write(folder / "b.ini", "[Instrument]\nName=Acme Beta One\nBeta=1\n");
    Write(folder / "c.ini", "[Instrument]\nName=Evil <b>&\nFerrule=1\n");
    Write(folder / "d.ini", "[Instrument]\nName=Outside Thing\nNotKL=1\n");
    // This module carries no flag, so only its name can keep it out of the list.
    Write(folder / "e.ini", "[Instrument]\nName=Acme Knob Panel\n");
    const fs::path templ = fs::path(DataFolder()) / "list.html";
    const fs::path written = fs::path(DataFolder()) / "out.html";
    // Each placeholder takes at most a quarter of the rows and one more.
    std::string columns;
    // Four pairs have room for any number of rows: with 5 rows each placeholder takes up to 5 / 4
    // + 1 = 2, which makes 8 places.
    for (int n = 0; n < 4; ++n)
        columns += "<td>[[Make]]</td><td>[[Model]]</td>\n";
    Write(templ, columns);
    WebGeneratorDlg dialog(&m_basics, nullptr, nullptr);
    // paths[0] is the template and paths[1] the file to write. strcpy does not check lengths, so
    // each path must fit its buffer.
    std::strcpy(dialog.paths[0], templ.c_str());
    std::strcpy(dialog.paths[1], written.c_str());
    ASSERT_TRUE(dialog.WriteInstrumentList(0));
    const std::string html = studiotest::FileBytes(written.string());
    // The link's folder uses the full instrument name, while its text is only the model, because
    // the make stands in its own column.
    EXPECT_NE(html.find("Instruments/Acme Alpha/index.html\">Alpha</a>"), std::string::npos) << html;
    EXPECT_EQ(html.find("Beta One"), std::string::npos);
    EXPECT_EQ(html.find("Outside"), std::string::npos);
    EXPECT_EQ(html.find("Panel"), std::string::npos);
    EXPECT_NE(html.find("Evil &lt;b&gt;&amp;"), std::string::npos) << html;
    // The raw name must not appear anywhere, not even beside an escaped copy.
    EXPECT_EQ(html.find("<b>&"), std::string::npos);
    EXPECT_NE(html.find("Lumenar_sm.png"), std::string::npos);
    EXPECT_EQ(m_alerts.CountShowing("Finished creating supported Instrument List file"), 1);

    std::strcpy(dialog.paths[0], (fs::path(DataFolder()) / "none.html").c_str());
    EXPECT_FALSE(dialog.WriteInstrumentList(0));
    EXPECT_EQ(m_alerts.CountShowing("Error! Source file will not open!"), 1);
}

TEST_F(StudioTools, TheCollectionTakesTheLargePictureWhenTheModuleHasOne)
{
    ASSERT_NE(AddTone(), nullptr);
    // A bad pointer again, so the null below proves that the call stores a result even for an
    // unknown instrument, where it returns 0.
    KLFileBitmap* picture = reinterpret_cast<KLFileBitmap*>(1);
    EXPECT_EQ(m_doc.InstrumentBitmapForCollection(0, "Nobody", &picture), 0);
    EXPECT_EQ(picture, nullptr);
    // Without a large picture the ordinary one is asked for; the module has neither.
    EXPECT_EQ(m_doc.InstrumentBitmapForCollection(0, "acme tone", &picture), 1);
    EXPECT_EQ(picture, nullptr);
    EXPECT_TRUE(m_basics.MonitorSays("Failed to find the following instrument bitmap file"));
    for (const char* name : {"Tone_ipad.png", "Tone_ipad.jpg"}) {
        // The file holds no image data and a picture object is still expected, so this checks
        // which file is found, not whether it can be decoded.
        Write(fs::path(ModuleFolder()) / name, "not really a picture");
        EXPECT_EQ(m_doc.InstrumentBitmapForCollection(0, "Acme Tone", &picture), 1) << name;
        EXPECT_NE(picture, nullptr) << name;
        delete picture;
        // Reset so that the next round cannot pass on the old, deleted pointer.
        picture = nullptr;
    }
}

TEST_F(StudioTools, EachMissingTilePictureIsReportedOnceAndLeftEmpty)
{
    const fs::path folder = fs::path(VTBasics::ResourcePath) / "VTBmp" / "ButtonBars" / "Studio";
    Write(folder / "SI UE.png", "not decoded, but there");
    // Drops whatever an earlier test loaded into the global arrays, so the load below starts from
    // nothing.
    BitmapManager(false);
    doInitBitmap(&m_basics);
    // Two arrays of kStudioPictures are loaded and just one file exists, so every picture but one
    // is reported.
    EXPECT_EQ(m_alerts.CountShowing("not found!\nPlease reinstall application"), 2 * kStudioPictures - 1);
    EXPECT_NE(StudioBmp[0], nullptr);
    for (int n = 1; n < kStudioPictures; ++n)
        EXPECT_EQ(StudioBmp[n], nullptr) << n;
    EXPECT_EQ(StudioLumenarBmp[0], nullptr);
    doInitBitmap(&m_basics);  // loaded once a cycle
    BitmapManager(true);      // keeps them
    EXPECT_EQ(m_alerts.CountShowing("not found!"), 2 * kStudioPictures - 1);
    EXPECT_NE(StudioBmp[0], nullptr);
    BitmapManager(false);
    EXPECT_EQ(StudioBmp[0], nullptr);
    doInitBitmap(&m_basics);  // the next cycle loads again
    // The total is exactly double: the second cycle reports the same pictures once more, and the
    // repeated call within the first cycle added none.
    EXPECT_EQ(m_alerts.CountShowing("not found!"), 2 * (2 * kStudioPictures - 1));
    // The arrays are global, so they are emptied again for the tests that follow.
    BitmapManager(false);
}
