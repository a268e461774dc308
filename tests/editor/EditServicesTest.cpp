// The service object's decisions: ids within "ID Limit", kerning tables, the value menu, child
// links in labels, and which help files open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorHarness.h"
#include "controls/VTControl.h"
#include "editor/EdServices.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"

namespace {

namespace fs = std::filesystem;

// Hands back an empty folder: whatever an earlier run left under that name is deleted first. Each
// test therefore needs a name of its own, as a second call with the same name wipes the files of
// the first.
std::string TempFolder(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp ? tmp : "/tmp") / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

// Replaces the whole file through a stream, outside the profile manager, so the manager is flushed
// for this path before and after. The temporary stream closes at the end of its statement, so the
// text is on disk before the second flush.
void WriteIni(const std::string& path, const char* text)
{
    GetProfileManager()->FlushProfile(path.c_str());
    std::ofstream(path, std::ios::trunc) << text;
    GetProfileManager()->FlushProfile(path.c_str());
}

class IdControl : public VTControl {
public:
    IdControl(VTCallback& callback, int id) : VTControl(callback) { m_id = static_cast<WORD>(id); }
};

// Records the alerts shown while it lives.
struct Alerts {
    // The hook takes a plain function, so the lambda captures nothing and gets the object back
    // through the context pointer. The object must stay where it was built while the hook is set.
    Alerts()
    {
        HsSetAlertHook(
            [](const HsAlert& alert, void* context) {
                static_cast<Alerts*>(context)->texts.push_back(std::string(alert.caption) + "|" +
                                                               alert.text);
                return 0;
            },
            this);
    }
    // Clears the hook instead of restoring an earlier one, so two recorders must not overlap: the
    // end of the inner one would silence the outer.
    ~Alerts() { HsSetAlertHook(nullptr, nullptr); }
    std::vector<std::string> texts;
};

}  // namespace

// The next id is the lowest free one from the minimum up: with 100, 101 and 103 taken, the gap at
// 102 is filled. A minimum of 0 yields 10. With a maximum of 101 and both ids taken, 102 is still
// returned, but one alert is shown.
TEST(EditServices, IdsStartAtTheIdLimitMinimum)
{
    const std::string folder = TempFolder("ids");
    struct Case {
        const char* ini;
        std::vector<int> taken;
        int next;
        size_t alerts;
    };
    const Case cases[] = {
        {"[ID Limit]\nmin=100\n", {}, 100, 0},
        {"[ID Limit]\nmin=100\n", {100}, 101, 0},
        {"[ID Limit]\nmin=100\n", {100, 101, 103}, 102, 0},
        {"[ID Limit]\nmin=0\n", {}, 10, 0},
        {"[ID Limit]\nmin=100\nmax=101\n", {100, 101}, 102, 1},  // still given, with a word
    };
    int n = 0;
    for (const Case& c : cases) {
        tvtest::EditorHarness h;
        // One file per case (ids0.ini, ids1.ini and so on), so no case can pick up the limits of
        // another.
        const std::string ini = folder + "/ids" + std::to_string(n++) + ".ini";
        WriteIni(ini, c.ini);
        std::snprintf(h.templ.m_instrIniPath, EdPathText::kSize, "%s", ini.c_str());
        for (int id : c.taken)
            h.templ.m_controls.Add(new IdControl(h.cb(), id));
        // Set up after the controls are added, so the count covers the id request alone.
        Alerts alerts;
        EXPECT_EQ(h.cb().GetNextId(), c.next) << c.ini;
        EXPECT_EQ(alerts.texts.size(), c.alerts) << c.ini;
    }
    // A requested id outside a range with a maximum is refused.
    tvtest::EditorHarness h;
    const std::string ini = folder + "/range.ini";
    WriteIni(ini, "[ID Limit]\nmin=100\nmax=200\n");
    std::snprintf(h.templ.m_instrIniPath, EdPathText::kSize, "%s", ini.c_str());
    // The result is dropped, and as the recorder does not exist yet, an alert shown here would not
    // be counted below.
    h.cb().GetNextId();
    Alerts alerts;
    // 300 lies above the maximum of 200. The following request falls back to 100, the lowest free
    // id, and the two calls together show exactly one alert.
    h.cb().SetId(300);
    EXPECT_EQ(h.cb().GetNextId(), 100);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("outside the specified limits"), std::string::npos);
}

// Mode 1 stands for a font whose listed widths are all 0, mode 2 for one with a table. The table
// is indexed by character code, so the line "65=5" is read back as element 65.
TEST(EditServices, AFontWithoutKerningStaysPlain)
{
    const std::string ini = TempFolder("kern") + "/kern.ini";
    WriteIni(ini, "[Kerning 1]\n0=0\n65=0\n[Kerning 2]\n65=5\n66=7\n");
    KernManager kern(nullptr);
    int mode = 0;
    const std::vector<int>* table = nullptr;
    kern.GetKern(1, mode, table, ini.c_str());
    EXPECT_EQ(mode, 1);
    kern.GetKern(2, mode, table, ini.c_str());
    ASSERT_EQ(mode, 2);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((*table)[65], 5);
    EXPECT_EQ((*table)[66], 7);
    // Widths written later change nothing: the font is known to be plain.
    WriteIni(ini, "[Kerning 1]\n65=4\n");
    // Reset so that the 1 expected below has to come from this call and not from the earlier ones.
    mode = 0;
    kern.GetKern(1, mode, table, ini.c_str());
    EXPECT_EQ(mode, 1);
}

// With style 0 each value gets an entry, so 0 to 199 makes 200; with style 1 the same range is
// thinned to 101. Rows depend on the screen size and the entry count: at 100, ten values form two
// columns of 5, while eleven get columns of 8, filled as 8 and 3.
TEST(EditServices, ValueMenuEntries)
{
    struct Case {
        int value, low, high, style, offset, screen;
        size_t entries;
        int rows, checked;
    };
    const Case cases[] = {
        {0, 0, 199, 1, 0, 1024, 101, 51, 0},
        {0, 0, 199, 0, 0, 1024, 200, 51, 0},
        {5, 0, 127, 0, 0, 1024, 128, 51, 5},
        {5, 1, 100, 0, 1, 1024, 100, 51, 5},  // shown less the offset
        {3, 0, 10, 0, 0, 100, 11, 8, 3},      // 11 values do not split into columns of 5
        {3, 0, 9, 0, 0, 100, 10, 5, 3},
    };
    for (const Case& c : cases) {
        const ValueMenu menu = BuildValueMenu(c.value, c.low, c.high, c.style, c.offset, c.screen);
        EXPECT_EQ(menu.values.size(), c.entries) << c.high << " style " << c.style;
        EXPECT_EQ(menu.rowsPerColumn, c.rows) << c.screen;
        EXPECT_EQ(menu.checked, c.checked) << c.value;
    }
    // Entries of the thinned menu are about 1.98 apart, so the last one, number 100, is 100 x 1.98
    // = 198 and not the upper limit of 199.
    const ValueMenu stepped = BuildValueMenu(0, 0, 199, 1, 0, 1024);
    EXPECT_NEAR(stepped.step, 1.98, 0.01);
    EXPECT_EQ(stepped.values[100], 198);
}

// A link is a caret followed directly by a number, a colon and a second number. In "Osc^x^7:1" the
// first caret has no digit after it, so the search goes on to the second; the two are not
// adjacent, so the double-caret flag stays false.
TEST(EditServices, ChildLinksInLabels)
{
    struct Case {
        const char* label;
        bool found;
        int n, m;
        bool two;
    };
    const Case cases[] = {
        {"Osc^2:5", true, 2, 5, false},
        {"Osc^^3:4", true, 3, 4, true},
        {"Osc^x^7:1", true, 7, 1, false},
        {"Osc^", false, 0, 0, false},
        {"Osc 2:5", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        int n = 0, m = 0;
        bool two = false;
        EXPECT_EQ(ParseChildLink(c.label, n, m, two), c.found) << c.label;
        // The numbers are compared only for a link that was found; the zeros in the other rows are
        // fillers.
        if (c.found) {
            EXPECT_EQ(n, c.n) << c.label;
            EXPECT_EQ(m, c.m) << c.label;
            EXPECT_EQ(two, c.two) << c.label;
        }
    }
    // A writable array, because the label is cut in place. The caret sits at index 3, which is
    // also the length of the "Osc" that remains.
    char label[] = "Osc^2:5";
    EXPECT_EQ(CutLabelAtCaretDigit(label, sizeof label), 3);
    EXPECT_STREQ(label, "Osc");
}

namespace {

// Points the program and instrument folders at places the test chooses. The strings are read at
// each call, so they may be set after construction; an empty one makes the query return 0.
class ServicesFolderBasics : public tvtest::EditorBasics {
public:
    int MainGetProgramPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", program.c_str()) > 0;
    }
    int MainGetInstrPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", instruments.c_str()) > 0;
    }
    std::string program, instruments;
};

}  // namespace

TEST(EditServices, OnlyPdfManualsOfTheProgramOrItsInstrumentsOpen)
{
    const std::string root = TempFolder("help");
    auto* basics = new ServicesFolderBasics;
    basics->program = root + "/program";
    basics->instruments = root + "/instruments";
    for (const std::string& folder : {basics->program, basics->instruments + "/Demo", root + "/other"})
        fs::create_directories(folder);
    // The files to be refused exist too, apart from Missing.pdf, so a refusal comes from the name
    // or place. Even notes.txt starts with a PDF header, which shows that the content does not
    // help it.
    for (const std::string& file : {basics->program + "/Manual.pdf", basics->program + "/notes.txt",
                                    basics->instruments + "/Demo/Synth.pdf", root + "/other/x.pdf"})
        std::ofstream(file) << "%PDF-1.4\n";
    fs::create_symlink(root + "/other/x.pdf", basics->program + "/link.pdf");

    std::vector<std::pair<std::string, int>> opened;
    // Stands in for the real viewer and keeps only the file name and page, so the expected values
    // do not depend on the temporary folder.
    SetHelpOpener([&](const char* path, int page) {
        opened.emplace_back(fs::path(path).filename().string(), page);
        return true;
    });
    tvtest::PatchFile data;
    // The definition's folder part, Demo, is what lets the bare name Synth.pdf be found under the
    // instruments folder.
    SetDefn(data.synth(), "Demo\\Synth.klt");
    VTCallback cb(nullptr, nullptr, nullptr, data.file, basics);
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"Manual.pdf", true},
        {"Synth.pdf", true},         // beside the instrument's definition
        {"notes.txt", false},
        {"../other/x.pdf", false},
        {"link.pdf", false},         // leads outside the folders
        {"/etc/passwd", false},
        {"Missing.pdf", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        cb.OpenHelpFileAtPage(c.name, 7);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.name;
        // EXPECT_EQ does not end the test, so the vector is checked again before its first element
        // is read.
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0].second, 7);
        }
    }
    // A control's PDF help: its page in the editor's help file.
    cb.SetPDFHelpFile("Manual.pdf");
    // Only control 12 gets a page. The request for 13 further down must open nothing, which leaves
    // a single entry for both calls.
    cb.AddToPDFHelp(12, 33);
    opened.clear();
    cb.PDFHelp(12);
    cb.PDFHelp(13);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<std::string, int>{"Manual.pdf", 33}));
    // The opener refers to the local vector, so it is removed before that vector goes away.
    SetHelpOpener(nullptr);
    delete basics;
}

TEST(EditServices, TemplatePicturesLoadOnlyFromInsideTheirFolders)
{
    // A 1 x 1 PNG.
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
        0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0,
        0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
        0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const std::string root = TempFolder("pictures");
    auto* basics = new ServicesFolderBasics;
    basics->instruments = root + "/instruments";
    fs::create_directories(basics->instruments + "/Demo/sub");
    // The same valid picture is put inside and outside the Demo folder, so a null result can only
    // come from the path. "sub/../../outside.png" starts in a permitted subfolder but ends one
    // level above Demo, at a file that exists.
    for (const std::string& file : {basics->instruments + "/Demo/pic.png", basics->instruments + "/Demo/sub/pic.png",
                                    basics->instruments + "/outside.png", root + "/elsewhere.png"})
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    tvtest::FakeDocument document;
    basics->SetDoc(document.AsDoc());
    tvtest::PatchFile data;
    SetDefn(data.synth(), "Demo\\Synth.klt");
    VTCallback cb(nullptr, nullptr, nullptr, data.file, basics);
    struct Case {
        std::string name;
        bool loads;
    };
    const Case cases[] = {
        {"pic.png", true},
        {"sub\\pic.png", true},
        {"../outside.png", false},
        {"sub/../../outside.png", false},
        {"..\\outside.png", false},
        {root + "/elsewhere.png", false},  // absolute names are never used as they stand
        {"", false},
    };
    for (const Case& c : cases) {
        KLFileBitmap* picture = cb.LoadBitmap(c.name.c_str());
        EXPECT_EQ(picture != nullptr, c.loads) << c.name;
        if (picture)
            cb.FreeBitmap(picture);
    }
    delete basics;
}

// The size reaches to the furthest right and bottom edges plus 4. Here the second control sets
// both: 100 + 30 + 4 = 134 and 5 + 30 + 4 = 39. The third would push the width to 514 if its
// exclusion flag were ignored.
TEST(EditServices, TheEditorTakesTheSizeOfItsControlsAndAMargin)
{
    tvtest::EditorHarness h;
    struct Placed {
        int left, top, width, height;
        bool excluded;
    };
    for (const Placed& p : {Placed{10, 10, 50, 20, false}, Placed{100, 5, 30, 30, false},
                            Placed{500, 500, 10, 10, true}}) {
        auto* control = new IdControl(h.cb(), 0);
        control->m_left = static_cast<short>(p.left);
        control->m_top = static_cast<short>(p.top);
        control->m_width = static_cast<short>(p.width);
        control->m_height = static_cast<short>(p.height);
        control->m_excludeFromWindowSize = p.excluded ? 1 : 0;
        h.templ.m_controls.Add(control);
    }
    h.cb().CalcBitmapSize();
    EXPECT_EQ(h.window->m_bitmapWidth, 134);
    EXPECT_EQ(h.window->m_bitmapHeight, 39);
}
