// The graphic objects a drawing context selects: pens, brushes, fonts and regions over one
// base class, bitmaps, CImage, image lists and the stock records. Main thread only.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"

class CDC;
class CBitmap;

// Styles (the layer's own values).
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_NULL = 5;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_HOLLOW = 1;
constexpr UINT BS_NULL = BS_HOLLOW;

// GetStockObject ids.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;

// CombineRgn: the one mode that intersects when clipping; any other value unites.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;

// ---- records ---------------------------------------------------------------------------------

struct tagLOGBRUSH {
    UINT lbStyle;       // BS_SOLID or BS_HOLLOW
    COLORREF lbColor;
    uint64_t lbHatch;   // a pattern image, or 0
};
static_assert(sizeof(tagLOGBRUSH) == 16);

// What CreatePenIndirect takes; lopnWidth.y is not read.
struct tagLOGPEN {
    UINT lopnStyle;
    tagPOINT lopnWidth;
    COLORREF lopnColor;
};
static_assert(sizeof(tagLOGPEN) == 16);

// The pen record: allocated with room for elpNumEntries dash entries after the header.
// Drawing reads only style, width and colour.
struct tagEXTLOGPEN {
    DWORD elpPenStyle;  // PS_SOLID or PS_NULL
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    uint64_t elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
};
static_assert(sizeof(tagEXTLOGPEN) == 32);

struct tagLOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
    // The platform font the record was made with, or null. Platform fonts live as long as
    // the process, so copying the pointer is safe.
    void* lfPlatformFont;
};
static_assert(sizeof(tagLOGFONT) == 72);
using LOGFONT = tagLOGFONT;

struct tagBITMAP {
    LONG bmType;        // 0 for every bitmap the layer makes
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmImage;      // the image, owned by the record; null when there is none
    CBitmap* bmOwner;
};
static_assert(sizeof(tagBITMAP) == 40);
using BITMAP = tagBITMAP;

// One shape of a region.
struct HsRgnShape {
    enum Kind : LONG { kRect = 0, kRoundRect = 1, kPolygon = 2, kEllipse = 3, kSeparator = 4 };
    LONG kind;
    LONG values[6];  // left, top, right, bottom, then corner width and height
    CHsArray<tagPOINT> points;  // polygons only
};

// ---- objects ---------------------------------------------------------------------------------

class HS_API CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;
};

class HS_API CPalette {
public:
    CPalette() = default;
    ~CPalette() = default;
};

class HS_API CGdiObject {
public:
    enum Kind : int32_t { kPen = 0, kBitmap = 1, kBrush = 2, kRegion = 3, kFont = 4 };

    CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    // Takes the record. A stock record or a drawing context's temporary record is only ever
    // borrowed: DeleteObject then forgets it instead of freeing it.
    BOOL Attach(void* record);
    void* Detach();
    BOOL DeleteObject();

    void* m_pRecord = nullptr;  // malloc'd, or a borrowed system record
    int32_t m_kind = kPen;
    int32_t m_system = 0;
};

class HS_API CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour);
    // A width below 1 is reported on the standard error stream and replaced by 1.
    CPen(int style, int width, const tagLOGBRUSH* brush, int count = 0,
         const DWORD* entries = nullptr);

    BOOL CreatePen(int style, int width, COLORREF colour);
    BOOL CreatePen(int style, int width, const tagLOGBRUSH* brush, int count = 0,
                   const DWORD* entries = nullptr);
    BOOL CreatePenIndirect(tagLOGPEN* pen);
    int GetExtLogPen(tagEXTLOGPEN* pen);

    tagEXTLOGPEN* Record() const { return static_cast<tagEXTLOGPEN*>(m_pRecord); }
};

class HS_API CBrush : public CGdiObject {
public:
    CBrush();
    explicit CBrush(COLORREF colour);
    explicit CBrush(CBitmap* bitmap);

    BOOL CreateSolidBrush(COLORREF colour);
    BOOL GetLogBrush(tagLOGBRUSH* brush);
    operator void*() const { return m_pRecord; }

    tagLOGBRUSH* Record() const { return static_cast<tagLOGBRUSH*>(m_pRecord); }
};

class HS_API CFont : public CGdiObject {
public:
    CFont();

    // Each returns whether the platform knows the face (its record is made either way).
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight,
                    BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                    BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                    const char* face);
    BOOL CreateFontIndirect(const tagLOGFONT* font);
    BOOL CreatePointFont(int tenths, const char* face, CDC* dc = nullptr);
    // Puts the platform font for the record's face and absolute height into the record.
    static BOOL CreateNSFont(tagLOGFONT* font);
    // Puts the given platform font into the record and fills the record from it.
    static void SetNSFont(tagLOGFONT* font, void* platformFont);
    // Copies the record with a null platform font; 72, or 0 without a record.
    int GetLogFont(tagLOGFONT* font);

    tagLOGFONT* Record() const { return static_cast<tagLOGFONT*>(m_pRecord); }
};

class HS_API CRgn : public CGdiObject {
public:
    CRgn();
    ~CRgn() override;

    // Each appends its shape; earlier shapes stay.
    BOOL CreateRectRgn(int l, int t, int r, int b);
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
    BOOL CreateEllipticRgn(int l, int t, int r, int b);
    BOOL CreatePolygonRgn(const tagPOINT* points, int count, int mode);
    // Each leaves the one rectangle.
    BOOL CreateRectRgnIndirect(const tagRECT* rect);
    void SetRectRgn(int l, int t, int r, int b);
    // This region takes a's shapes, a separator for RGN_AND, then b's; a and b end up empty.
    BOOL CombineRgn(CRgn* a, CRgn* b, int mode);
    BOOL RectInRegion(const tagRECT* rect);
    void ClearCommandList();
    BOOL DeleteObject();

    CPtrArray m_shapes;  // HsRgnShape*, owned
};

class HS_API CBitmap : public CGdiObject {
public:
    CBitmap();
    ~CBitmap() override;

    // The PNG resource "Bitmap_<id>.png" of the resource folder. True also when it is
    // missing (the record then has no image); false when it cannot be decoded.
    BOOL LoadBitmap(unsigned id);
    BOOL LoadBitmap(const char* id);  // the pointer's value is the number
    // A transparent black 32-bit image; false when it cannot be made (w or h below 1).
    BOOL CreateCompatibleBitmap(CDC* dc, int w, int h);
    BOOL CreateBitmap(int w, int h, UINT planes, UINT bits, const void* data);
    BOOL GetBitmap(tagBITMAP* bitmap);
    // The record on the layer's one temporary CBitmap, which never frees it.
    static CBitmap* FromHandle(void* record);

    tagBITMAP* Record() const { return static_cast<tagBITMAP*>(m_pRecord); }
};

// An image drawn straight into a drawing context (the void* of CDC::GetCairoContext).
class HS_API CImage {
public:
    CImage() = default;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    ~CImage() { Destroy(); }

    // The owner hands its image here; the CImage keeps its own reference.
    void SetImage(void* image);
    void* GetImage() const { return m_image; }

    BOOL BitBlt(void* ctx, int x, int y, UINT rop = 0);
    BOOL BitBlt(void* ctx, const tagPOINT& at, UINT rop = 0)
    {
        return BitBlt(ctx, at.x, at.y, rop);
    }
    BOOL AlphaBlend(void* ctx, int x, int y, BYTE unused, BYTE alpha);
    BOOL AlphaBlend(void* ctx, const tagPOINT& at, BYTE unused, BYTE alpha)
    {
        return AlphaBlend(ctx, at.x, at.y, unused, alpha);
    }
    BOOL BitBlt(void* ctx, int x, int y, int w, int h, int xs, int ys, UINT rop = 0);
    BOOL BitBlt(void* ctx, const tagRECT& dst, const tagPOINT& src, UINT rop = 0);
    BOOL AlphaBlend(void* ctx, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                    BYTE unused, BYTE alpha);
    BOOL AlphaBlend(void* ctx, const tagRECT& dst, const tagRECT& src, BYTE unused, BYTE alpha);
    void Destroy();
    int GetWidth() const;
    int GetHeight() const;

private:
    void* m_image = nullptr;  // one reference held
};

// ---- image lists -----------------------------------------------------------------------------

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

HS_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Appends the image handle (not copied, not owned); returns 0.
HS_API int ImageList_Add(HIMAGELIST list, void* image, void* mask);
HS_API BOOL ImageList_Destroy(HIMAGELIST list);

class HS_API CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList();

    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();

    HIMAGELIST m_hImageList = nullptr;
};

// ---- stock records and image handles ---------------------------------------------------------

// A stock brush (tagLOGBRUSH*), pen (tagEXTLOGPEN*) or font (tagLOGFONT*) record, in one
// static per kind that the next call of that kind overwrites; null after a message for
// unknown ids.
HS_API void* GetStockObject(int id);

// For checks and diagnostics of an image handle (a bitmap record's or a CImage's image):
// the red, green, blue and alpha of one pixel, not premultiplied; false outside the image.
HS_API BOOL HsGetImagePixel(void* image, int x, int y, BYTE rgba[4]);
// Writes the image as a PNG file; false when it cannot be written.
HS_API BOOL HsSaveImagePng(void* image, const char* path);

// ---- pictures read from files ------------------------------------------------------------------

constexpr int kImageFilePng = 0;
constexpr int kImageFileJpeg = 1;
// Decodes the PNG or JPEG file at a POSIX path into a new image handle holding one reference,
// which the caller gives back with HsReleaseImage; null when the file is missing or cannot be
// decoded. A picture without an alpha channel keeps an opaque pixel format.
HS_API void* HsLoadImageFile(const char* path, int format);
HS_API void HsReleaseImage(void* image);
// Whether the image carries an alpha channel.
HS_API BOOL HsImageHasAlpha(void* image);
// Draws the ws x hs part of the image at (xs, ys) scaled into the rectangle x, y, w, h of a
// context (a CDC's GetCairoContext), clipped to that rectangle, at the context's alpha; with a
// key colour (0x00BBGGRR) its exact pixels are left out. The context's own state is kept.
// FALSE without a context or an image.
HS_API BOOL HsDrawImagePart(void* context, void* image, int x, int y, int w, int h, int xs,
                            int ys, int ws, int hs, const COLORREF* key);

class CWnd;
// Writes what a top-level window shows now (its menu bar and content, without the window
// manager's frame) as a PNG file; FALSE without a shown window or when it cannot be written.
HS_API BOOL HsSaveWindowPng(CWnd* wnd, const char* path);
