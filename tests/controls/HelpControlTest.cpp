// The help button: its record, the shared and own pictures, clicks that open help (or nothing
// in the single-instrument editor and while templates are authored) and its rows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTHelpControl.h"
#include "core/KLFileBitmap.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::Rgb;

// Lets a test choose which program the control believes it runs in; the field may be changed
// between buttons.
class ProgramBasics : public VTBasics {
public:
    int MainProgramType(int) override { return program; }
    int program = 1;
};

// Help requests recorded; pictures from the resource folder of the source tree.
class HelpCallback : public tvtest::RecordingCallback {
public:
    using RecordingCallback::RecordingCallback;
    // Keeps the arguments in call order, so one tuple comparison checks both the values and which
    // field went to which parameter.
    void OpenHelpFile(const char* name, int page, int editor, int control, int selector) override
    {
        opened.emplace_back(name, page, editor, control, selector);
    }
    bool GetWJMode() override { return wj; }
    KLFileBitmap* LoadBitmap(const char* name) override
    {
        // Noted before the check for a missing picture, so failed requests are counted as well.
        loads.push_back(name);
        if (missing)
            return nullptr;
        auto* picture = new KLFileBitmap(
            (std::string(TV_FIXTURE_DIR) + "/../../resources/VTBmp/" + name).c_str());
        // The shared picture outlives the button that asked for it, so the callback remembers it
        // for the fixture to delete. Other pictures come back through FreeBitmap; the shared one
        // must not, or it would be deleted twice.
        if (std::string(name) == "HelpButton.png")
            shared.push_back(picture);
        return picture;
    }
    void FreeBitmap(KLFileBitmap* bitmap) override { delete bitmap; }
    std::vector<std::tuple<std::string, int, int, int, int>> opened;
    std::vector<std::string> loads;
    std::vector<KLFileBitmap*> shared;  // kept by the cache in the program
    bool wj = false;
    bool missing = false;
};

class HelpControlTest : public tvtest::ControlFixture {
protected:
    HelpControlTest() { help = std::make_unique<HelpCallback>(&file, &programBasics); }
    // The shared picture is held outside the fixture, so it is dropped first; otherwise the next
    // test would find a pointer to a deleted bitmap. DeleteHelpBitmaps must only let go of the
    // picture, because the loop after it does the deleting.
    ~HelpControlTest() override
    {
        DeleteHelpBitmaps();
        for (KLFileBitmap* picture : help->shared)
            delete picture;
    }
    // Each button keeps to the callback of this fixture and belongs to the caller, so it has to be
    // destroyed within the test, before the fixture goes.
    std::unique_ptr<VTHelpControl> Make()
    {
        ControlInfo* info = FindControlInfo(reinterpret_cast<const unsigned char*>("HELP"));
        return std::unique_ptr<VTHelpControl>(
            static_cast<VTHelpControl*>(info->m_factory(*help)));
    }

    // Declared ahead of the callback that is given its address, so it is destroyed after it.
    ProgramBasics programBasics;
    std::unique_ptr<HelpCallback> help;
};

TEST_F(HelpControlTest, RecordsSurviveSaveAndLoadOverATableOfFields)
{
    for (int seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE(seed);
        auto button = Make();
        EXPECT_EQ(button->m_width, 15);
        // Names of 0 to 220 characters, within the 256 limit, cover the empty name as well as long
        // ones.
        std::snprintf(button->m_bitmapFile, 256, "%s", std::string(static_cast<size_t>(seed * 20), 'b').c_str());
        std::snprintf(button->m_helpFile, 256, "Manual %d.pdf", seed);
        button->m_helpType = static_cast<BYTE>(seed & 1);
        // Starts at -5, so the sign has to survive, and reaches 10995, which takes more than one
        // byte.
        button->m_pageNumber = -5 + seed * 1000;
        button->m_helpDriver = static_cast<WORD>(seed * 300);
        button->m_helpControl = static_cast<WORD>(seed);
        // Near the top of the WORD range, where reading the value back as a signed number would
        // change it.
        button->m_helpFunction = static_cast<WORD>(65535 - seed);
        const std::vector<unsigned char> bytes = tvtest::SavedRecord(*button);
        // The strings take their actual length and not 256 bytes each. For seed 3 that is 60 for
        // the picture name, 12 for "Manual 3.pdf" and 21 fixed bytes, 93 on top of the base
        // control.
        EXPECT_EQ(bytes.size(), button->VTControl::SaveSize() + std::strlen(button->m_bitmapFile) +
                                    std::strlen(button->m_helpFile) + 21);
        auto loaded = Make();
        std::vector<unsigned char> copy = bytes;
        loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
        EXPECT_EQ(tvtest::SavedRecord(*loaded), bytes);
        EXPECT_EQ(loaded->m_helpFunction, button->m_helpFunction);
        auto copied = Make();
        copied->Copy(*button, true, false);
        EXPECT_STREQ(copied->m_helpFile, button->m_helpFile);
        EXPECT_EQ(copied->m_pageNumber, button->m_pageNumber);
    }
}

TEST_F(HelpControlTest, AShortRecordKeepsTheDefaultsAndAnotherTagReadsNothing)
{
    auto button = Make();
    std::strcpy(button->m_helpFile, "Guide.pdf");
    button->m_pageNumber = 12;
    button->m_helpControl = 4;
    const std::vector<unsigned char> full = tvtest::SavedRecord(*button);
    // Counted from the end, 6 bytes are the three WORDs for driver, control and function, and 4
    // are the page number. The file name comes earlier and has to be kept.
    std::vector<unsigned char> bytes(full.begin(), full.end() - 6 - 4);  // ends after Help Type
    tvtest::SetRecordLength(bytes);
    auto loaded = Make();
    loaded->Load(bytes.data(), static_cast<unsigned>(bytes.size()));
    EXPECT_STREQ(loaded->m_helpFile, "Guide.pdf");
    EXPECT_EQ(loaded->m_pageNumber, 0);
    EXPECT_EQ(loaded->m_helpControl, 0);
    std::vector<unsigned char> other = full;
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_STREQ(untouched->m_helpFile, "");
    // Here the length field still promises the full record while fewer bytes are present, from
    // none upwards. Nothing is compared; Load only has to return for each prefix.
    for (size_t n = 0; n <= full.size(); ++n) {
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<long>(n));
        Make()->Load(part.data(), static_cast<unsigned>(part.size()));
    }
}

TEST_F(HelpControlTest, AClickOpensHelpExceptInTheSingleEditorAndTheDesigner)
{
    struct Case {
        int program;
        bool wj;
        bool opens;
    };
    // Programs 5 and 8 keep the button inert while 1, 4 and 9 open help. The last case is program
    // 1 again with the WJ mode on, which alone is enough to block the click.
    for (const Case& c : {Case{1, false, true}, Case{5, false, false}, Case{8, false, false},
                          Case{4, false, true}, Case{9, false, true}, Case{1, true, false}}) {
        SCOPED_TRACE(c.program);
        // Set before the button is made, so the case holds whether the control asks at creation or
        // at the click.
        programBasics.program = c.program;
        help->wj = c.wj;
        help->opened.clear();
        auto button = Make();
        std::strcpy(button->m_helpFile, "Guide.pdf");
        button->m_pageNumber = 7;
        button->m_helpDriver = 2;
        button->m_helpControl = 30;
        button->m_helpFunction = 5;
        CPoint at(3, 3);
        // Press and release together must open help once, not once each.
        button->LButtonDown(0, at);
        button->LButtonUp(0, at);
        // An assertion that ends the test, because the next check reads the first entry and needs
        // it to exist.
        ASSERT_EQ(help->opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            // Driver, control and function arrive as the editor, control and selector arguments,
            // in that order.
            EXPECT_EQ(help->opened[0], std::make_tuple(std::string("Guide.pdf"), 7, 2, 30, 5));
        }
    }
}

TEST_F(HelpControlTest, TheButtonDrawsTheSharedPictureOrNothingWhenInert)
{
    // On a panel's grey, as the editor shows it: the picture's clear corners and an inert
    // button show the panel.
    constexpr COLORREF kPanel = Rgb(112, 112, 112);
    // Room for both faces side by side with a margin of 2: 2 + 15 + 2 + 15 + 2 = 36 wide and 2 +
    // 15 + 2 = 19 high. The second face therefore goes to x 19.
    tvtest::PanelPicture picture(36, 19, kPanel);
    for (int program : {1, 5}) {
        programBasics.program = program;
        auto button = Make();
        button->m_width = 15;
        button->m_height = 15;
        // Pictures are fetched in this step and not while painting, so it has to come before
        // Paint.
        button->MainThreadDiskLoadInit();
        tvtest::PanelPicture face(15, 15, kPanel);
        button->Paint(face.dc);
        SCOPED_TRACE(program);
        if (program == 5) {
            // The face starts filled with the panel colour, so 225 matching pixels mean that the
            // inert button drew nothing visible.
            EXPECT_EQ(face.Count(kPanel, 0, 0, 15, 15), 15 * 15) << "not even a frame";
        } else {
            EXPECT_EQ(face.At(7, 3), Rgb(40, 90, 190)) << "the blue disc";
            EXPECT_EQ(face.At(7, 10), Rgb(255, 255, 255)) << "the question mark's dot";
        }
        picture.Place(face, program == 1 ? 2 : 19, 2);
    }
    picture.Save("help-button.png");
    // One request in total for the two buttons made in the loop.
    EXPECT_EQ(help->loads, std::vector<std::string>{"HelpButton.png"}) << "loaded once";

    // Its own picture wins; a missing shared picture leaves only the frame.
    DeleteHelpBitmaps();
    // Works only after the shared picture has been dropped; with it still held, the button would
    // reuse it and never meet the failed load.
    help->missing = true;
    programBasics.program = 1;
    auto button = Make();
    button->MainThreadDiskLoadInit();
    tvtest::PanelPicture empty(15, 15, Rgb(0, 0, 0));
    // Calls the inner paint step directly, with one surface for both arguments. On a black ground,
    // a full count of 225 shows that nothing was drawn over it.
    button->PaintControl(empty.dc, empty.dc, 15, 15);
    EXPECT_EQ(empty.Count(Rgb(0, 0, 0), 0, 0, 15, 15), 15 * 15);
}

}  // namespace
