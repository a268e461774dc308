// Pictures read from files by path: PNG and JPEG decoding, which of them carry an alpha
// channel, and drawing a part of one into a context.
#include <gtest/gtest.h>

#include <string>

#include "TempHome.h"
#include "gtk/private/WrapGtk.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace {

// Writes a picture of one colour with GdkPixbuf in the given format ("jpeg" or "png").
std::string SavePicture(const char* name, const char* type, bool alpha, guint32 rgba)
{
    const std::string path = tvtest::MakeTempDir("image") + "/" + name;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 6, 4);
    gdk_pixbuf_fill(pixbuf, rgba);
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), type, nullptr, nullptr));
    g_object_unref(pixbuf);
    return path;
}

}  // namespace

TEST(ImageFile, DecodesPngAndJpegAndTellsWhichHaveAlpha)
{
    struct Case {
        const char* name;
        const char* type;
        int format;
        bool alpha;
    };
    const Case cases[] = {
        {"solid.jpg", "jpeg", kImageFileJpeg, false},
        {"solid.png", "png", kImageFilePng, false},
        {"clear.png", "png", kImageFilePng, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = SavePicture(c.name, c.type, c.alpha, 0x2040E0FF);
        void* image = HsLoadImageFile(path.c_str(), c.format);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(HsImageHasAlpha(image) != 0, c.alpha);
        BYTE rgba[4] = {};
        ASSERT_TRUE(HsGetImagePixel(image, 2, 2, rgba));
        // JPEG is lossy: near the colour.
        EXPECT_NEAR(rgba[0], 0x20, 6);
        EXPECT_NEAR(rgba[1], 0x40, 6);
        EXPECT_NEAR(rgba[2], 0xE0, 6);
        HsReleaseImage(image);
    }
    // A PNG read as a JPEG, and a missing file, give nothing.
    const std::string png = SavePicture("other.jpg", "png", false, 0xFFFFFFFF);
    void* wrong = HsLoadImageFile(png.c_str(), kImageFileJpeg);
    EXPECT_EQ(wrong, nullptr);
    HsReleaseImage(wrong);
    EXPECT_EQ(HsLoadImageFile("/nowhere/none.png", kImageFilePng), nullptr);
    EXPECT_EQ(HsLoadImageFile(nullptr, kImageFilePng), nullptr);
}

TEST(ImageFile, DrawsAPartScaledOrWithAColourKeyedOut)
{
    const std::string path = SavePicture("part.png", "png", false, 0x00FF00FF);
    void* image = HsLoadImageFile(path.c_str(), kImageFilePng);
    ASSERT_NE(image, nullptr);
    CBitmap canvas;
    ASSERT_TRUE(canvas.CreateCompatibleBitmap(nullptr, 20, 20));
    CDC dc;
    ASSERT_TRUE(dc.AttachSurface(canvas.Record()->bmImage));
    // Green keyed out draws nothing; drawn plainly the 2 x 2 part fills 10 x 10.
    const COLORREF green = 0x00FF00;
    EXPECT_TRUE(HsDrawImagePart(dc.GetCairoContext(), image, 0, 0, 10, 10, 0, 0, 2, 2, &green));
    BYTE rgba[4] = {};
    ASSERT_TRUE(HsGetImagePixel(canvas.Record()->bmImage, 5, 5, rgba));
    EXPECT_EQ(rgba[3], 0);
    EXPECT_TRUE(HsDrawImagePart(dc.GetCairoContext(), image, 0, 0, 10, 10, 0, 0, 2, 2, nullptr));
    ASSERT_TRUE(HsGetImagePixel(canvas.Record()->bmImage, 9, 9, rgba));
    EXPECT_EQ(rgba[1], 255);
    ASSERT_TRUE(HsGetImagePixel(canvas.Record()->bmImage, 10, 10, rgba));
    EXPECT_EQ(rgba[3], 0);
    EXPECT_FALSE(HsDrawImagePart(nullptr, image, 0, 0, 10, 10, 0, 0, 2, 2, nullptr));
    EXPECT_FALSE(HsDrawImagePart(dc.GetCairoContext(), nullptr, 0, 0, 10, 10, 0, 0, 2, 2, nullptr));
    HsReleaseImage(image);
}
