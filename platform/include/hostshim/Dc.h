// CDC, the drawing context every window, control and panel paints through, with CPaintDC,
// WinColor and the free drawing and printing functions. Main thread only.
#pragma once

#include "hostshim/CString.h"
#include "hostshim/Gdi.h"
#include "hostshim/Geometry.h"
#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

// An HDC is the toolkit's drawing context (a cairo_t) behind an opaque handle; for a memory DC
// GetSafeHdc gives the selected bitmap's image instead.

// Text alignment bits (the layer's own values). Without TA_TOP or TA_BOTTOM, y is the baseline.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 0x01;     // ends one pixel left of x
constexpr UINT TA_TOP = 0x04;
constexpr UINT TA_CENTER = 0x10;
constexpr UINT TA_UPDATECP = 0x20;
constexpr UINT TA_BOTTOM = 0x40;

// DrawText flags (the layer's own values).
constexpr UINT DT_LEFT = 0;
constexpr UINT DT_TOP = 0;
constexpr UINT DT_RIGHT = 0x04;
constexpr UINT DT_CENTER = 0x08;
constexpr UINT DT_BOTTOM = 0x20;
constexpr UINT DT_VCENTER = 0x40;
constexpr UINT DT_CALCRECT = 0x80;
constexpr UINT DT_WORDBREAK = 0x200;  // several lines, wrapped at the rectangle's width

// ExtTextOut options.
constexpr UINT ETO_CLIPPED = 1;
constexpr UINT ETO_OPAQUE = 2;

struct tagTEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    char tmFirstChar;
    char tmLastChar;
    char tmDefaultChar;
    char tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = tagTEXTMETRIC;

// Three 16-bit channels, 0 to 65535.
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// A colour held ready for drawing, components 0 to 1. Cairo takes components directly, so
// the colour-space arguments are accepted and not needed.
class HS_API WinColor {
public:
    WinColor() = default;
    explicit WinColor(COLORREF colour, void* space = nullptr) { SetColor(colour, space); }

    void SetColor(COLORREF colour, void* space = nullptr);
    COLORREF GetColor() const;
    void SetRGBColor(const RGBColor& colour, void* space = nullptr);
    void GetRGBColor(RGBColor& colour) const;
    void MakeTransparent(void* space = nullptr);
    void CreateColorRef(void* space = nullptr) {}

    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    double m_alpha = 1;
};

// The shared device RGB colour space: a token, since Cairo always draws in device RGB.
HS_API void* GetColorSpaceRef();

class CDCImpl;

class HS_API CDC {
public:
    CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Virtual operations in their fixed slot order; new virtuals are only ever appended.
    virtual ~CDC();                                                               // 00, 01
    virtual BOOL CreateCompatibleDC(CDC* dc);                                     // 02
    virtual BOOL DeleteDC();                                                      // 03
    virtual COLORREF SetTextColor(COLORREF colour);                               // 04
    virtual CGdiObject* SelectStockObject(int index);                             // 05
    virtual COLORREF SetBkColor(COLORREF colour);                                 // 06
    virtual int SetMapMode(int mode);                                             // 07
    // count below 1: up to the first zero byte.
    virtual BOOL TextOut(int x, int y, const char* text, int count);              // 08
    // count 0: up to the first zero byte; spacing is not used.
    virtual BOOL ExtTextOut(int x, int y, UINT options, const tagRECT* rect, const char* text,
                            UINT count, int* spacing);                            // 09
    // count below 0: up to the first zero byte.
    virtual int DrawText(const char* text, int count, tagRECT* rect, UINT flags); // 10
    virtual int SelectClipRgn(CRgn* rgn);                                         // 11
    virtual int IntersectClipRect(int l, int t, int r, int b);                    // 12
    virtual int IntersectClipRect(const tagRECT* rect);                           // 13
    virtual int GetClipBox(CRect* rect);                                          // 14

    // Binding. Attach takes a cairo_t (as void*) and holds a reference until Detach; the
    // handle values 0 and 1 are refused.
    BOOL Attach(void* context);
    // Binds a new drawing context on a cairo image surface (as void*), for drawing into
    // an off-screen picture.
    BOOL AttachSurface(void* surface);
    void* Detach();
    static CDC* FromHandle(void* context);
    HDC GetSafeHdc() const;
    // The bound cairo_t, or null (also for a memory DC).
    void* GetCairoContext() const;

    // State.
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBkColor() const { return m_bkColor; }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_textAlign; }
    // These four return the new value and are only stored.
    int SetBkMode(int mode);
    int SetROP2(int mode);
    int SetStretchBltMode(int mode);
    int GetROP2() const { return m_rop2; }
    int GetStretchBltMode() const { return m_stretchMode; }
    // t 0 opaque to 255 invisible, for everything drawn afterwards.
    void SetAlphaTransparency(int t);

    // Selection: each returns what was selected before, or the layer's temporary wrapper
    // holding the record that was selected by record only.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* rgn);
    void* SelectObject(void* object);
    CFont* GetCurrentFont();

    // Lines and shapes.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(tagPOINT p) { return MoveTo(p.x, p.y); }
    // The end point is left out, so lines joined end to start draw no pixel twice.
    BOOL LineTo(int x, int y);
    BOOL LineTo(tagPOINT p) { return LineTo(p.x, p.y); }
    BOOL Rectangle(const tagRECT* rect);
    BOOL Ellipse(int l, int t, int r, int b);
    BOOL Ellipse(const tagRECT* rect)
    {
        return rect != nullptr && Ellipse(rect->left, rect->top, rect->right, rect->bottom);
    }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h);
    BOOL RoundRect(const tagRECT* rect, tagPOINT corner);
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    BOOL Arc(const tagRECT* rect, tagPOINT start, tagPOINT end);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF SetPixel(tagPOINT p, COLORREF colour) { return SetPixel(p.x, p.y, colour); }
    COLORREF GetPixel(int, int) const { return 0; }
    COLORREF GetPixel(tagPOINT) const { return 0; }
    BOOL PolyDraw(const tagPOINT* points, const BYTE* types, int count) { return 1; }
    void InvertRect(const tagRECT* rect) {}
    BOOL DrawIcon(int x, int y, void* icon) { return 0; }
    void DrawFocusRect(const tagRECT* rect);

    // Fills, frames, regions and clipping. Right and bottom edges are left out.
    void FillRect(const tagRECT* rect, CBrush* brush);
    void FrameRect(const tagRECT* rect, CBrush* brush);
    void EraseRect(const tagRECT* rect);
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h);
    int SelectClipRgn(CRgn* rgn, int mode);
    void SetClipRect(CRect* rect);
    // Save and restore the graphics state, clip included.
    void GetClip();
    void SetClip();
    // Moves the origin of what is drawn afterwards by (dx, dy); SetClip restores it.
    void OffsetOrigin(int dx, int dy);
    BOOL ScrollDC(int dx, int dy, const tagRECT* scroll, const tagRECT* clip, CRgn* update,
                  tagRECT* updateRect);

    // Text.
    BOOL TextOut(int x, int y, const CString& text);
    int DrawText(const CString& text, tagRECT* rect, UINT flags);
    tagSIZE GetTextExtent(const char* text, int count) const;
    tagSIZE GetTextExtent(const CString& text) const;
    BOOL GetTextMetrics(tagTEXTMETRIC* metrics) const;

    // Blits from a memory DC (src) into this DC, which must not be one.
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop);
    BOOL BitBltTransparent(int x, int y, int w, int h, CDC* src, int xs, int ys, COLORREF key);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                    DWORD rop);
    BOOL StretchBltTransparent(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws,
                               int hs, COLORREF key);

    // Memory DCs.
    BOOL BeginDrawing() const;
    BOOL EndDrawing() const { return BeginDrawing(); }
    void RefreshImage() {}

    // Fields in their fixed order; the toolkit's context lives behind m_pImpl.
    CDCImpl* m_pImpl;
    int32_t m_kind;  // 0 bound to a context, 1 memory DC
    UINT m_textAlign;
    int32_t m_rop2;
    int32_t m_stretchMode;
    int32_t m_bkMode;
    int32_t m_mapMode;
    COLORREF m_textColor;
    COLORREF m_bkColor;
    tagLOGFONT* m_pLogFont;
    CFont* m_pFont;
    tagLOGBRUSH* m_pLogBrush;
    CBrush* m_pBrush;
    tagEXTLOGPEN* m_pLogPen;
    CPen* m_pPen;
    int16_t m_fontCode;  // 2001 Arial, 2002 Arial Bold, 7203 Verdana, 7204 Verdana Bold, else 0
    int32_t m_curX;
    int32_t m_curY;
    WinColor m_textWinColor;
    WinColor m_bkWinColor;
    WinColor m_penWinColor;
    WinColor m_brushWinColor;
    WinColor m_clearWinColor;
};

// The context and the rectangle being painted.
struct tagPAINTSTRUCT {
    HDC hdc;
    tagRECT rcPaint;
};
using PAINTSTRUCT = tagPAINTSTRUCT;

// Draws into the context the window is painting into (its m_hPaintDC, set while it handles
// message 226); the paint rectangle is the bounding box of that context's clip.
class HS_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    tagPAINTSTRUCT m_ps;
};

// ---- free functions --------------------------------------------------------------------------

HS_API int ReleaseDC(void* view, void* dc);
HS_API HDC CreateDC(const char* driver, const char* device, const char* output,
                    const void* mode);
HS_API int DeleteDC(HDC dc);
HS_API BOOL GetTextMetrics(HDC dc, tagTEXTMETRIC* metrics);
// Baseline correction of a text position y by font code and ascender.
HS_API void TextAdjustY(int& y, int fontCode, int ascender);
// Detaches the records from the temporary font, brush and pen wrappers.
HS_API void CDCGdiCleanup();

// Printing. Nothing prints on this platform: the page is a neutral empty format and the
// document calls only show their messages.
HS_API int GetDeviceCaps(HDC dc, int index);
HS_API int MacPageSetup();
HS_API int StartDoc(HDC dc, const void* info);
HS_API int EndDoc(HDC dc);
HS_API int StartPage(HDC dc);
HS_API int EndPage(HDC dc);
HS_API BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
HS_API int Escape(HDC dc, int escape, int count, const char* in, void* out);
