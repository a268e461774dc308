// KLFileBitmap: pictures loaded from files and drawn part by part into drawing contexts.
#include "core/KLFileBitmap.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "hostshim/Dc.h"
#include "hostshim/Files.h"
#include "core/SmallServices.h"

// Loads a picture once, in the constructor, and draws it through one private routine. Any failure
// while loading leaves m_image empty, which the drawing calls test for. The plain, scaled and
// keyed copies end in Draw, which cuts the source to the picture; the tiled ones go through Tile,
// which makes one plain or keyed copy per tile.
KLFileBitmap::KLFileBitmap(const char* path)
{
    if (path == nullptr)
        return;
    std::string converted = path;
    Win2MacPath(converted.data(), false);
    const char* posix = converted.c_str();
    // The three-letter endings only: "jpeg" is not a "jpg".
    int format = -1;
    if (EndsWithNoCase(posix, "png"))
        format = kImageFilePng;
    else if (EndsWithNoCase(posix, "jpg"))
        format = kImageFileJpeg;
    if (format < 0)
        return;
    void* image = HsLoadImageFile(posix, format);
    if (image == nullptr)
        return;
    // The local reference is released only after the picture has been handed over; the other order
    // would pass on a released pointer.
    m_image.SetImage(image);
    HsReleaseImage(image);
}

KLFileBitmap::~KLFileBitmap() { m_image.Destroy(); }

BOOL KLFileBitmap::Draw(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                        const COLORREF* key)
{
    if (m_image.GetImage() == nullptr)
        return FALSE;
    // The cut-out is the part of the source rectangle inside the picture.
    const int left = std::max(sx, 0), top = std::max(sy, 0);
    // In a picture 100 wide, sx 90 with sw 20 leaves columns 90 to 99, and sx -5 with sw 20 leaves
    // 0 to 14. A negative width counts as 0 and fails the test below.
    const int right = std::min(sx + std::max(sw, 0), GetWidth());
    const int bottom = std::min(sy + std::max(sh, 0), GetHeight());
    if (right <= left || bottom <= top)
        return FALSE;
    if (dc == nullptr)
        return FALSE;
    return HsDrawImagePart(dc->GetCairoContext(), m_image.GetImage(), x, y, w, h, left, top,
                           right - left, bottom - top, key);
}

BOOL KLFileBitmap::BitBlt(CDC* dc, int x, int y, int w, int h, int sx, int sy, UINT)
{
    return Draw(dc, x, y, w, h, sx, sy, w, h, nullptr);
}

BOOL KLFileBitmap::StretchBlt(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                              UINT)
{
    return Draw(dc, x, y, w, h, sx, sy, sw, sh, nullptr);
}

BOOL KLFileBitmap::StretchBlt(CDC* dc, const CRect& dst, const CRect& src, UINT rop)
{
    // Left 10 and right 40 mean a width of 40, not 30.
    return StretchBlt(dc, dst.left, dst.top, dst.right, dst.bottom, src.left, src.top, src.right,
                      src.bottom, rop);
}

BOOL KLFileBitmap::BitBltTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy,
                                     COLORREF colour, UINT)
{
    // Tested before alpha, so an empty object gives FALSE rather than the TRUE of a picture with
    // alpha.
    if (m_image.GetImage() == nullptr)
        return FALSE;
    // A picture with alpha has no colour mask: nothing is drawn, which counts as done here.
    if (HsImageHasAlpha(m_image.GetImage()))
        return TRUE;
    // Drops the top byte, so that 0xFF00FF00 keys the same pixels as 0x0000FF00.
    const COLORREF key = colour & 0xFFFFFF;
    return Draw(dc, x, y, w, h, sx, sy, w, h, &key);
}

BOOL KLFileBitmap::StretchBltTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy,
                                         int sw, int sh, COLORREF colour, UINT)
{
    if (m_image.GetImage() == nullptr || HsImageHasAlpha(m_image.GetImage()))
        return FALSE;
    const COLORREF key = colour & 0xFFFFFF;
    return Draw(dc, x, y, w, h, sx, sy, sw, sh, &key);
}

BOOL KLFileBitmap::Tile(CDC* dc, int x, int y, int w, int h, int sx, int sy, const COLORREF* key)
{
    const int tileW = GetWidth(), tileH = GetHeight();
    // An empty object has size 0 and must leave before the divisions below.
    if (tileW <= 0 || tileH <= 0)
        return TRUE;
    // Rounds up to whole tiles: w 250 with tiles 100 wide gives (250 + 99) / 100 = 3 columns, the
    // last reaching 50 past the area. A width or height of 0 or less gives no tiles.
    const int columns = (w + tileW - 1) / tileW, rows = (h + tileH - 1) / tileH;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // The source offset applies to every tile while the size stays that of the whole
            // picture. With sx 20 in a picture 100 wide, Draw cuts the source to 80 columns and
            // stretches them over each 100-wide tile.
            if (key != nullptr)
                BitBltTransparent(dc, x + i * tileW, y + j * tileH, tileW, tileH, sx, sy, *key);
            else
                BitBlt(dc, x + i * tileW, y + j * tileH, tileW, tileH, sx, sy);
        }
    return TRUE;
}

BOOL KLFileBitmap::BitBltTiled(CDC* dc, int x, int y, int w, int h, int sx, int sy, UINT)
{
    return Tile(dc, x, y, w, h, sx, sy, nullptr);
}

BOOL KLFileBitmap::BitBltTiledTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy,
                                          COLORREF colour, UINT)
{
    // The colour goes on unmasked, since BitBltTransparent drops the top byte for each tile.
    return Tile(dc, x, y, w, h, sx, sy, &colour);
}

// The CBitmap argument is what separates the mask overloads from the keyed ones.
BOOL KLFileBitmap::BitBltTransparent(CDC*, int, int, int, int, int, int, UINT, CBitmap*, UINT)
{
    return FALSE;
}

BOOL KLFileBitmap::StretchBltTransparent(CDC*, int, int, int, int, int, int, int, int, UINT,
                                         CBitmap*, UINT)
{
    return FALSE;
}

BOOL KLFileBitmap::StretchBltTransparent(CDC*, const CRect&, const CRect&, UINT, CBitmap*, UINT)
{
    return FALSE;
}

void GdiPlusManagerSetPath(const char*) {}
void GdiPlusManagerAddInstance() {}
void GdiPlusManagerRemoveInstance(bool) {}
