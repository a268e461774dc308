// What the drawing context and the graphic objects share inside the layer: fonts found by
// face through Pango, the per-context graphics state Cairo does not keep, and image drawing.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "gtk/private/WrapGtk.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

// ---- fonts -----------------------------------------------------------------------------------

// A platform font: a face at a size in pixels (a point is a pixel, as on a 1:1 context).
// Fonts are made once per face and size and live as long as the process, so records may copy
// the pointer freely; retaining and releasing them is a no-op. Safe from any thread.
struct HsFont {
    std::string name;  // the face name the font was asked for ("Arial Bold")
    double size = 0;
    PangoFontDescription* desc = nullptr;

    // Metrics in pixels, measured on first use; descender is negative.
    struct Metrics {
        double ascender = 0;
        double descender = 0;
        double leading = 0;
        double capHeight = 0;
        double maxAdvance = 0;
        double underlineThickness = 0;
        double italicAngle = 0;  // degrees, negative for fonts that lean right
    };
    const Metrics& GetMetrics();
    // The description as Pango writes it, made once: kept texts are found by it.
    const std::string& Described();

private:
    bool m_measured = false;
    Metrics m_metrics;
    std::once_flag m_describedOnce;
    std::string m_described;
};

// The font of that face (empty: "Arial") at the absolute size, or null when the platform
// does not know the face. "Arial" and "Arial Narrow" are Liberation Sans (Narrow), "Verdana"
// DejaVu Sans; a trailing " Bold" or " Italic" picks that style.
HsFont* HsFindFont(const char* face, double size);
// The font a description names (as a font chooser gives it), or null without a family.
HsFont* HsFontFromDescription(const PangoFontDescription* desc);

// ---- per-context graphics state --------------------------------------------------------------

struct HsRgba {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
};

// What a CoreGraphics-style context keeps in its graphics state beyond Cairo's own: separate
// fill and stroke colours, the text colour, a global alpha, the font and the text position.
struct HsGState {
    HsRgba fill;
    HsRgba stroke;
    HsRgba textInk;
    double lineWidth = 1;
    double alpha = 1;
    HsFont* font = nullptr;
    double textX = 0;
    double textY = 0;
};

// Lives on the cairo_t as user data and dies with it, so every CDC bound to one context
// (a CPaintDC and CDC::FromHandle's, say) sees the same state.
struct HsContextState {
    HsGState g;
    std::vector<HsGState> saved;  // GetClip pushes, SetClip pops (beside cairo_save/restore)
    PangoLayout* layout = nullptr;
    HsFont* layoutFont = nullptr;
    ~HsContextState();
};

// The context's state, made on first use.
HsContextState* HsStateOf(cairo_t* cr);

inline cairo_t* HsCairoOf(HDC dc) { return reinterpret_cast<cairo_t*>(dc); }
inline HDC HsHdcOf(cairo_t* cr) { return reinterpret_cast<HDC>(cr); }

// The toolkit's side of a CDC.
class CDCImpl {
public:
    cairo_t* cr = nullptr;             // kind 0: the bound context, one reference held
    cairo_surface_t* image = nullptr;  // memory DC: the selected bitmap's image, one reference
    HsContextState* state = nullptr;   // cr's state while bound
};

// ---- images ----------------------------------------------------------------------------------

// Draws the ws x hs part of image at (xs, ys) scaled into the rectangle x, y, w, h of cr,
// clipped to that rectangle, at the context's alpha. With a key colour, pixels of exactly
// that colour are left out. Returns false when there is nothing to draw from.
bool HsDrawImage(cairo_t* cr, cairo_surface_t* image, double x, double y, double w, double h,
                 double xs, double ys, double ws, double hs, const COLORREF* key = nullptr);
// Marks a picture that never changes (one read from a file): drawing it keeps, with it, its
// copy in the display server and its scaled copies at the sizes it is drawn at.
void HsKeepImageCopies(cairo_surface_t* image);
// Whether HsDrawImage uses those copies (the default) or draws from the picture itself; the
// previous setting. For comparing the two.
bool HsUseImageCopies(bool on);

// Whether what a drawing context draws again and again is kept (the default): the picture of
// an antialiased curve or of a filled shape other than whole-pixel rectangles in the display
// server, laid over the window from there, and a text's layout; else each draw makes them
// afresh. The previous setting; for comparing the two.
bool HsKeepDrawings(bool on);

// A text as UTF-8 for Pango: UTF-8 (paths, names typed) as it is, any other text in the layer's
// single-byte encoding, its bytes from 0x80 taken as Latin-1; control characters become spaces,
// so Pango never sees invalid input.
void HsToUtf8(const char* text, size_t length, std::string& out);

// ---- shared temporaries and stock records ----------------------------------------------------

// The wrappers that stand for objects selected by record alone, made once and never freed.
// Whatever record they hold is borrowed.
CFont* HsTempFont();
CBrush* HsTempBrush();
CPen* HsTempPen();
CBitmap* HsTempBitmap();
// Where CDC::GetCurrentFont copies the selected font's record.
tagLOGFONT* HsTempFontRecord();
// The stock brush records 0 to 5 and pen records 6 to 8; null for other ids.
tagLOGBRUSH* HsStockBrush(int id);
tagEXTLOGPEN* HsStockPen(int id);
// Whether the record is one of the stock records GetStockObject hands out.
bool HsIsStockRecord(const void* record);

// ---- image lists and shutdown ----------------------------------------------------------------

struct HIMAGELIST__ {
    std::vector<void*> images;  // image handles, not owned
};

// Set once the main frame begins to close: from then on DeleteObject only forgets records,
// since windows torn down later may still point at them.
void HsSetMainFrameClosing(bool closing);
bool HsMainFrameClosing();

// Drawing contexts and drawing objects alive now. A context keeps pointers to what is selected
// into it; program code often lets a selected pen or brush go out of scope, so the context asks
// here before touching the object, and an object's record being freed is taken out of every
// context that still has it selected. An object is listed from its first selection on.
void HsDcCreated(CDC* dc);
void HsDcDestroyed(CDC* dc);
void HsGdiObjectSelected(const CGdiObject* object);
bool HsGdiObjectAlive(const CGdiObject* object);
