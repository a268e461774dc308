// An off-screen picture with a drawing context over it, for the controls' pixel probes; saved
// for people when the run collects pictures (TV_TEST_OUTPUT).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace tvtest {

constexpr COLORREF Rgb(int r, int g, int b) { return COLORREF(r | g << 8 | b << 16); }

struct Picture {
    Picture(int w, int h, COLORREF background) : width(w), height(h)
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
    void Save(const char* name) const
    {
        const char* folder = std::getenv("TV_TEST_OUTPUT");
        if (folder && folder[0])
            EXPECT_TRUE(HsSaveImagePng(image, (std::string(folder) + "/" + name).c_str()));
    }
    int width, height;
    void* image = nullptr;
    CBitmap bitmap;
    CDC dc;
};

}  // namespace tvtest
