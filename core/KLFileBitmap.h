// KLFileBitmap: a PNG or JPEG picture loaded from a file by a program-style path, drawn into a
// drawing context one to one, scaled, tiled or with one colour keyed out.
#pragma once

#include "hostshim/Gdi.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

class CDC;

class KLFileBitmap {
public:
    // The path (at most 511 characters are read) is converted to a POSIX path, a ".bmp" name
    // taking the PNG file of the same name; the last three letters choose the decoder, "png" or
    // "jpg" in any case. A missing file, a path that is not plain ASCII, another ending or a
    // decoding failure leave the object without a picture; nothing is shown.
    explicit KLFileBitmap(const char* path);
    virtual ~KLFileBitmap();
    KLFileBitmap(const KLFileBitmap&) = delete;
    KLFileBitmap& operator=(const KLFileBitmap&) = delete;

    // Every operation takes the destination as left, top, width, height and source pixels from
    // the picture's top-left corner. The raster operation is accepted and not used. False
    // without a picture or when the source rectangle lies wholly outside it; a source that runs
    // past the picture is cut to it and what remains fills the whole destination.
    BOOL BitBlt(CDC* dc, int x, int y, int w, int h, int sx, int sy, UINT rop = 0);
    BOOL StretchBlt(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                    UINT rop = 0);
    // Both rectangles are read as left, top, width, height (right holds the width).
    BOOL StretchBlt(CDC* dc, const CRect& dst, const CRect& src, UINT rop = 0);
    // colour is 0x00BBGGRR; its exact pixels are left out. A picture with an alpha channel
    // cannot be keyed: BitBltTransparent then draws nothing and returns TRUE,
    // StretchBltTransparent returns FALSE.
    BOOL BitBltTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy, COLORREF colour,
                           UINT rop = 0);
    BOOL StretchBltTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw,
                               int sh, COLORREF colour, UINT rop = 0);
    // Whole-picture tiles from the top-left corner, each clipped only to itself, so the last
    // column and row may reach past the area. Always TRUE.
    BOOL BitBltTiled(CDC* dc, int x, int y, int w, int h, int sx, int sy, UINT rop = 0);
    BOOL BitBltTiledTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy,
                                COLORREF colour, UINT rop = 0);
    // The mask forms draw nothing and return FALSE.
    BOOL BitBltTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy, UINT a,
                           CBitmap* mask, UINT b);
    BOOL StretchBltTransparent(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw,
                               int sh, UINT a, CBitmap* mask, UINT b);
    BOOL StretchBltTransparent(CDC* dc, const CRect& dst, const CRect& src, UINT a,
                               CBitmap* mask, UINT b);

    // 0 without a picture.
    int GetWidth() const { return m_image.GetWidth(); }
    int GetHeight() const { return m_image.GetHeight(); }

    CImage m_image;

private:
    // Draws the part of the picture the source rectangle covers into the destination.
    BOOL Draw(CDC* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
              const COLORREF* key);
    BOOL Tile(CDC* dc, int x, int y, int w, int h, int sx, int sy, const COLORREF* key);
};

// Start-up and exit call these for a graphics manager; pictures need none here, they do nothing.
void GdiPlusManagerSetPath(const char* path);
void GdiPlusManagerAddInstance();
void GdiPlusManagerRemoveInstance(bool flag);
