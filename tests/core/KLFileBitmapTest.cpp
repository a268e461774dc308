// KLFileBitmap: which files load, and how parts of a picture are drawn one to one, scaled,
// tiled and with a colour keyed out.
#include <gtest/gtest.h>

#include <string>

#include "TempHome.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "core/KLFileBitmap.h"

namespace {

std::string Fixture(const char* name) { return std::string(TV_FIXTURE_DIR) + "/shell/" + name; }

// A transparent canvas with a drawing context over it.
class Canvas {
public:
    Canvas(int width, int height)
    {
        m_bitmap.CreateCompatibleBitmap(nullptr, width, height);
        m_dc.AttachSurface(m_bitmap.Record()->bmImage);
    }

    CDC* Dc() { return &m_dc; }

    // "red", "green", "blue", "white", "clear" (alpha 0) or the components.
    std::string At(int x, int y)
    {
        BYTE rgba[4] = {};
        if (!HsGetImagePixel(m_bitmap.Record()->bmImage, x, y, rgba))
            return "outside";
        if (rgba[3] == 0)
            return "clear";
        struct Name {
            BYTE r, g, b;
            const char* name;
        };
        for (const Name& n : {Name{255, 0, 0, "red"}, Name{0, 255, 0, "green"}, Name{0, 0, 255, "blue"},
                              Name{255, 255, 255, "white"}})
            if (rgba[0] == n.r && rgba[1] == n.g && rgba[2] == n.b)
                return n.name;
        return std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]);
    }

private:
    CBitmap m_bitmap;
    CDC m_dc;
};

}  // namespace

TEST(KLFileBitmap, LoadsByTheEndingOfTheName)
{
    const std::string folder = tvtest::MakeTempDir("pictures");
    const std::string png = tvtest::ReadFileBytes(Fixture("quadrants.png"));
    for (const char* name : {"pic.png", "pic.jpeg", "pic.gif", "p\xc3\xaf" "c.png"})
        tvtest::WriteFileBytes(folder + "/" + name, png);
    struct Case {
        std::string path;
        int width;
    };
    const Case cases[] = {
        {folder + "/pic.png", 40},
        {folder + "/PIC.PNG", 40},          // another letter case finds the file
        {folder + "/pic.BMP", 40},          // a ".bmp" name is the PNG of the same name
        {folder + "\\pic.png", 40},         // program-style separators
        {folder + "/pic.jpeg", 0},          // only the three-letter ending is a JPEG
        {folder + "/pic.gif", 0},
        {folder + "/p\xc3\xaf" "c.png", 40}, // a UTF-8 name
        {folder + "/missing.png", 0},
        {folder + "/pic.jpg", 0},           // no such file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        KLFileBitmap picture(c.path.c_str());
        EXPECT_EQ(picture.GetWidth(), c.width);
        EXPECT_EQ(picture.GetHeight(), c.width != 0 ? 20 : 0);
    }
}

TEST(KLFileBitmap, StretchScalesTheSourceAndBitBltCutsIt)
{
    KLFileBitmap picture(Fixture("quadrants.png").c_str());
    Canvas stretched(20, 10);
    EXPECT_TRUE(picture.StretchBlt(stretched.Dc(), 0, 0, 20, 10, 0, 0, 40, 20));
    EXPECT_EQ(stretched.At(4, 2), "red");
    EXPECT_EQ(stretched.At(15, 2), "blue");
    EXPECT_EQ(stretched.At(4, 8), "green");
    EXPECT_EQ(stretched.At(15, 8), "white");

    Canvas cut(20, 10);
    EXPECT_TRUE(picture.BitBlt(cut.Dc(), 0, 0, 20, 10, 0, 0));
    EXPECT_EQ(cut.At(1, 1), "red");
    EXPECT_EQ(cut.At(18, 8), "red");

    // The rectangle form reads right and bottom as width and height.
    Canvas rects(20, 10);
    EXPECT_TRUE(picture.StretchBlt(rects.Dc(), CRect(0, 0, 20, 10), CRect(20, 10, 20, 10)));
    EXPECT_EQ(rects.At(10, 5), "white");
}

TEST(KLFileBitmap, SourcePastThePictureIsCutAndFillsTheDestination)
{
    KLFileBitmap picture(Fixture("quadrants.png").c_str());
    Canvas canvas(20, 20);
    // Columns 30 to 39 remain of the 20-wide source: blue above white, stretched to 20 wide.
    EXPECT_TRUE(picture.BitBlt(canvas.Dc(), 0, 0, 20, 20, 30, 0));
    EXPECT_EQ(canvas.At(2, 4), "blue");
    EXPECT_EQ(canvas.At(17, 4), "blue");
    EXPECT_EQ(canvas.At(2, 15), "white");

    Canvas untouched(20, 20);
    EXPECT_FALSE(picture.BitBlt(untouched.Dc(), 0, 0, 20, 20, 50, 0));
    EXPECT_FALSE(picture.StretchBlt(untouched.Dc(), 0, 0, 20, 20, 0, 30, 10, 10));
    EXPECT_EQ(untouched.At(5, 5), "clear");
}

TEST(KLFileBitmap, KeyedColourIsExactlyThatColour)
{
    KLFileBitmap picture(Fixture("keyed.png").c_str());
    Canvas canvas(3, 1);
    EXPECT_TRUE(picture.BitBltTransparent(canvas.Dc(), 0, 0, 3, 1, 0, 0, 0x00FF00));
    EXPECT_EQ(canvas.At(0, 0), "clear");
    EXPECT_EQ(canvas.At(1, 0), "0,254,0");
    EXPECT_EQ(canvas.At(2, 0), "red");

    // The top byte of the colour is not read.
    Canvas again(3, 1);
    EXPECT_TRUE(picture.StretchBltTransparent(again.Dc(), 0, 0, 3, 1, 0, 0, 3, 1, 0xFF0000FF));
    EXPECT_EQ(again.At(2, 0), "clear");
    EXPECT_EQ(again.At(0, 0), "green");
}

TEST(KLFileBitmap, PictureWithAlphaCannotBeKeyed)
{
    KLFileBitmap picture(Fixture("alpha.png").c_str());
    ASSERT_EQ(picture.GetWidth(), 4);
    Canvas canvas(4, 4);
    EXPECT_TRUE(picture.BitBltTransparent(canvas.Dc(), 0, 0, 4, 4, 0, 0, 0xFF0000));
    EXPECT_FALSE(picture.StretchBltTransparent(canvas.Dc(), 0, 0, 4, 4, 0, 0, 4, 4, 0xFF0000));
    EXPECT_EQ(canvas.At(1, 1), "clear");
    // Drawn plainly it shows, half transparent.
    EXPECT_TRUE(picture.BitBlt(canvas.Dc(), 0, 0, 4, 4, 0, 0));
    EXPECT_NE(canvas.At(1, 1), "clear");
}

TEST(KLFileBitmap, TilesCoverTheAreaAndMayReachPastIt)
{
    KLFileBitmap tile(Fixture("tile.png").c_str());
    Canvas canvas(16, 8);
    // Ten pixels over a four-pixel tile: three columns, the last reaching two pixels past.
    EXPECT_TRUE(tile.BitBltTiled(canvas.Dc(), 0, 0, 10, 3, 0, 0));
    EXPECT_EQ(canvas.At(11, 1), "blue");
    EXPECT_EQ(canvas.At(12, 1), "clear");
    EXPECT_EQ(canvas.At(1, 3), "blue");
    EXPECT_EQ(canvas.At(1, 4), "clear");

    Canvas none(16, 8);
    EXPECT_TRUE(tile.BitBltTiled(none.Dc(), 0, 0, 0, 3, 0, 0));
    EXPECT_TRUE(tile.BitBltTiledTransparent(none.Dc(), 0, 0, 10, 0, 0, 0, 0));
    EXPECT_EQ(none.At(1, 1), "clear");
}

TEST(KLFileBitmap, MaskFormsAndMissingPicturesDrawNothing)
{
    KLFileBitmap picture(Fixture("quadrants.png").c_str());
    KLFileBitmap missing("/nowhere/none.png");
    Canvas canvas(8, 8);
    CBitmap mask;
    EXPECT_FALSE(picture.BitBltTransparent(canvas.Dc(), 0, 0, 8, 8, 0, 0, 0, &mask, 0));
    EXPECT_FALSE(picture.StretchBltTransparent(canvas.Dc(), 0, 0, 8, 8, 0, 0, 8, 8, 0, &mask, 0));
    EXPECT_FALSE(picture.StretchBltTransparent(canvas.Dc(), CRect(0, 0, 8, 8), CRect(0, 0, 8, 8), 0,
                                               &mask, 0));
    EXPECT_FALSE(missing.BitBlt(canvas.Dc(), 0, 0, 8, 8, 0, 0));
    EXPECT_FALSE(missing.StretchBlt(canvas.Dc(), 0, 0, 8, 8, 0, 0, 8, 8));
    EXPECT_FALSE(missing.BitBltTransparent(canvas.Dc(), 0, 0, 8, 8, 0, 0, 0));
    EXPECT_TRUE(missing.BitBltTiled(canvas.Dc(), 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(canvas.At(2, 2), "clear");
}
