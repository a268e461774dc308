// A picture with a drawing context over it, for pixel probes of painted controls; saved for
// people when the run collects pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/KLFileBitmap.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace tvtest {

constexpr COLORREF Rgb(int r, int g, int b) { return COLORREF(r | g << 8 | b << 16); }

struct PanelPicture {
    PanelPicture(int w, int h, COLORREF background) : width(w), height(h)
    {
        bitmap.CreateCompatibleBitmap(nullptr, w, h);
        tagBITMAP info;
        bitmap.GetBitmap(&info);
        image = info.bmImage;
        dc.AttachSurface(image);
        const CRect all(0, 0, w, h);
        CBrush brush(background);
        dc.FillRect(&all, &brush);
    }
    COLORREF At(int x, int y) const
    {
        BYTE rgba[4] = {};
        EXPECT_TRUE(HsGetImagePixel(image, x, y, rgba));
        return Rgb(rgba[0], rgba[1], rgba[2]);
    }
    // Pixels of exactly that colour inside the rectangle.
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += At(x, y) == colour ? 1 : 0;
        return n;
    }
    // Pixels within an anti-aliased edge of that colour inside the rectangle.
    int Near(COLORREF colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const COLORREF c = At(x, y);
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(static_cast<int>(c >> shift & 0xFF) -
                                            static_cast<int>(colour >> shift & 0xFF)) <= 0x30;
                n += near ? 1 : 0;
            }
        return n;
    }
    // Copies another picture in at (x, y).
    void Place(PanelPicture& other, int x, int y)
    {
        CDC source;
        source.CreateCompatibleDC(nullptr);
        source.SelectObject(&other.bitmap);
        dc.BitBlt(x, y, other.width, other.height, &source, 0, 0, 0);
    }
    void Save(const char* name) const
    {
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        if (folder && folder[0]) {
            EXPECT_TRUE(HsSaveImagePng(image, (std::string(folder) + "/" + name).c_str()));
        }
    }
    int width, height;
    void* image = nullptr;
    CBitmap bitmap;
    CDC dc;
};

// A loaded picture file showing a panel picture, for controls that draw their pictures.
struct PictureBitmap : KLFileBitmap {
    explicit PictureBitmap(PanelPicture& picture) : KLFileBitmap("") { m_image.SetImage(picture.image); }
};

}  // namespace tvtest
