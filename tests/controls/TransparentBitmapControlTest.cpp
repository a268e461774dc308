// The transparent bitmap's "TBMP" record, the picture it loads (only inside the template
// folder), and its blend by a fixed or V-variable opacity.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlInfo.h"
#include "controls/VTTransparentBitmapControl.h"
#include "tests/controls/helpers/ControlFixture.h"
#include "tests/controls/helpers/PanelPicture.h"
#include "tests/controls/helpers/RecordHelpers.h"

namespace {

using tvtest::PanelPicture;
using tvtest::Rgb;
using tvtest::SavedRecord;

// Exercises the transparent bitmap control against a real picture on disk. The fixture writes a
// red PNG into a temporary folder, and FolderCallback turns the names a control asks for into
// paths below that folder. A test sets a file name, has the control load it, and then paints onto
// a panel of known colour to see how much of the red comes through. The opacity comes from the
// control's own field or from the callback's vvar44.
struct FolderCallback : tvtest::RecordingCallback {
    using RecordingCallback::RecordingCallback;
    void GetFullPath(char* buffer, const char* name) override
    {
        // The buffer must hold at least 1024 bytes. The name is joined on unexamined, so a name
        // with ".." still leads to a file and turning it down is left to the control.
        std::snprintf(buffer, 1024, "%s/%s", folder.c_str(), name);
    }
    std::string folder = ::testing::TempDir() + "tbmp";
};

class TransparentBitmapControlTest : public tvtest::ControlFixture {
protected:
    TransparentBitmapControlTest()
    {
        // The folder has to exist before the picture is saved into it. This runs anew for every
        // test.
        std::filesystem::create_directories(folders.folder);
        PanelPicture red(10, 10, Rgb(255, 0, 0));
        // A constructor can't use the ASSERT macros, because they return from the function, so a
        // failed save is only recorded here.
        EXPECT_TRUE(HsSaveImagePng(red.image, (folders.folder + "/red.png").c_str()));
    }
    std::unique_ptr<VTTransparentBitmapControl> Make()
    {
        ControlInfo* info = GetInfo_TransparentBitmap();
        return std::unique_ptr<VTTransparentBitmapControl>(
            static_cast<VTTransparentBitmapControl*>(info->m_factory(folders)));
    }
    FolderCallback folders{&file, &basics};
};

TEST_F(TransparentBitmapControlTest, RecordsHoldNoBindingAndLoadOnlyWhatTheyHold)
{
    auto empty = Make();
    // The qualified call measures the base part alone, so the 15 bytes are what this control adds
    // while its file name is empty.
    EXPECT_EQ(empty->SaveSize(), empty->VTControl::SaveSize() + 15);
    EXPECT_EQ(empty->m_style, 2) << "a foreground control";
    auto full = Make();
    std::strcpy(full->m_fileName, "red.png");
    full->m_source = 1;
    full->m_staticTransparency = 9;
    // 300 needs more than one byte: cut to 8 bits it would come back as 44.
    full->m_vvar = 300;
    const std::vector<unsigned char> bytes = SavedRecord(*full);
    auto loaded = Make();
    std::vector<unsigned char> copy = bytes;
    loaded->Load(copy.data(), static_cast<unsigned>(copy.size()));
    EXPECT_EQ(loaded->m_vvar, 300u);
    EXPECT_EQ(SavedRecord(*loaded), bytes);

    // A record ending inside the V-variable keeps its default.
    std::vector<unsigned char> part(bytes.begin(), bytes.end() - 2);
    // With the length matching the shortened record, the opacity before the cut is still read,
    // while the half-present number is dropped as a whole.
    tvtest::SetRecordLength(part);
    auto older = Make();
    older->Load(part.data(), static_cast<unsigned>(part.size()));
    EXPECT_EQ(older->m_staticTransparency, 9);
    EXPECT_EQ(older->m_vvar, 0u);
    std::vector<unsigned char> other = bytes;
    other[0] = 'X';
    auto untouched = Make();
    untouched->Load(other.data(), static_cast<unsigned>(other.size()));
    EXPECT_EQ(untouched->m_fileName[0], 0);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::vector<unsigned char> head(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        Make()->Load(head.data(), static_cast<unsigned>(head.size()));
    }
}

TEST_F(TransparentBitmapControlTest, ThePictureBlendsByItsOpacity)
{
    auto tbmp = Make();
    std::strcpy(tbmp->m_fileName, "red.png");
    tbmp->MainThreadDiskLoadInit();
    // The paint checks mean nothing without the picture, so the test stops here if it didn't load.
    ASSERT_NE(tbmp->m_image.GetImage(), nullptr);
    tbmp->m_width = 10;
    tbmp->m_height = 10;
    struct Case {
        int source, fixed, vvar;
        COLORREF seen;
    };
    // On black, the red that shows equals the opacity. Source 0 takes the fixed value. Source 1
    // takes the low 8 bits of the variable, so 300 gives 44. Source 2 also ignores the fixed 255
    // and follows the variable's 0.
    for (const Case& c : {Case{0, 255, 0, Rgb(255, 0, 0)}, Case{0, 0, 0, Rgb(0, 0, 0)},
                          Case{1, 255, 300, Rgb(44, 0, 0)}, Case{2, 255, 0, Rgb(0, 0, 0)}}) {
        tbmp->m_source = static_cast<BYTE>(c.source);
        tbmp->m_staticTransparency = static_cast<BYTE>(c.fixed);
        tbmp->m_vvar = 44;  // the recording callback answers V-variable 44
        folders.vvar44 = c.vvar;
        PanelPicture panel(10, 10, Rgb(0, 0, 0));
        tbmp->Paint(panel.dc);
        const COLORREF seen = panel.At(5, 5);
        // Only the red byte is compared, and a difference of 1 is allowed for rounding in the
        // blend.
        EXPECT_NEAR(static_cast<int>(seen & 0xFF), static_cast<int>(c.seen & 0xFF), 1)
            << "source " << c.source;
    }
    CPoint at(2, 2);
    tbmp->LButtonDown(0, at);
    tbmp->LButtonUp(0, at);
    // The control has no value to set, so a click stores nothing.
    EXPECT_TRUE(folders.stores.empty());
}

TEST_F(TransparentBitmapControlTest, MissingOrOutsidePicturesKeepTheEmptyImage)
{
    // "../tbmp/red.png" leads back to the picture the fixture saved, so an empty image there comes
    // from refusing the name, not from a missing file.
    for (const char* name : {"missing.png", "/tmp/red.png", "../tbmp/red.png", ""}) {
        auto tbmp = Make();
        std::strcpy(tbmp->m_fileName, name);
        tbmp->CreateTheBitmap();
        EXPECT_EQ(tbmp->m_image.GetImage(), nullptr) << name;
        // A trace of blue sets the untouched panel apart from one painted black.
        PanelPicture panel(10, 10, Rgb(0, 0, 9));
        tbmp->Paint(panel.dc);
        EXPECT_EQ(panel.At(5, 5), Rgb(0, 0, 9)) << name;
    }
}

}  // namespace
