// CDC over Cairo and Pango: binding, state, selection, lines and shapes, fills, regions and
// clipping, text, blits, and the free drawing and printing functions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <strings.h>
#include <vector>

#include "core/private/Log.h"
#include "gtk/private/DcImpl.h"
#include "hostshim/Dc.h"
#include "hostshim/Utf8.h"
#include "hostshim/MsgBox.h"

namespace {

// The key under which a cairo_t carries its HsContextState.
cairo_user_data_key_t g_stateKey;

// The token GetColorSpaceRef hands out.
int g_deviceRgb;

void FreeState(void* state) { delete static_cast<HsContextState*>(state); }

HsRgba Rgba(COLORREF colour)
{
    return {(colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
            ((colour >> 16) & 0xFF) / 255.0, 1.0};
}

void SetSource(cairo_t* cr, const HsRgba& colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a * alpha);
}

void AddRect(cairo_t* cr, double l, double t, double r, double b)
{
    cairo_rectangle(cr, l, t, r - l, b - t);
}

void AddEllipse(cairo_t* cr, double l, double t, double r, double b)
{
    const double w = std::fabs(r - l), h = std::fabs(b - t);
    if (w == 0 || h == 0)
        return;
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_new_sub_path(cr);
    cairo_translate(cr, (l + r) / 2, (t + b) / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_set_matrix(cr, &saved);
}

// Corners rounded to radius; a radius beyond half the smaller side would fold the outline.
void AddRoundedRect(cairo_t* cr, double l, double t, double r, double b, double radius)
{
    radius = std::min(radius, std::min(std::fabs(r - l), std::fabs(b - t)) / 2);
    if (radius <= 0) {
        AddRect(cr, l, t, r, b);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, r - radius, t + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r - radius, b - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, l + radius, b - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, l + radius, t + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

double CornerRadius(double w, double h) { return 0.75 * std::min(w, h); }

// One region shape as a sub-path; grow is FrameRgn's offset of half the line width.
void AddShape(cairo_t* cr, const HsRgnShape& shape, double grow = 0)
{
    const LONG* v = shape.values;
    switch (shape.kind) {
    case HsRgnShape::kRect:
        cairo_rectangle(cr, v[0] + grow, v[1] + grow, v[2] - v[0] + grow, v[3] - v[1] + grow);
        break;
    case HsRgnShape::kRoundRect:
        AddRoundedRect(cr, v[0], v[1], v[2], v[3], CornerRadius(v[4], v[5]));
        break;
    case HsRgnShape::kPolygon:
        for (size_t i = 0; i < shape.points.size(); ++i) {
            const double x = shape.points[i].x + grow, y = shape.points[i].y + grow;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        break;
    case HsRgnShape::kEllipse:
        AddEllipse(cr, v[0] + grow, v[1] + grow, v[2] + 2 * grow, v[3] + 2 * grow);
        break;
    default:
        break;
    }
}

void ShowMessage(const char* text, const char* caption, UINT type)
{
    MessageBox(nullptr, text, caption, type);
}

// Cairo reports failures as a context status rather than by throwing: a context that falls
// into an error state draws nothing more, which is logged once, when it happens.
class DrawGuard {
public:
    DrawGuard(cairo_t* cr, const char* operation)
        : m_cr(cr), m_operation(operation),
          m_wasFine(cr != nullptr && cairo_status(cr) == CAIRO_STATUS_SUCCESS)
    {
    }
    ~DrawGuard()
    {
        if (m_wasFine && cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
            HsLog("%s: the drawing context stopped drawing (%s)", m_operation,
                  cairo_status_to_string(cairo_status(m_cr)));
    }

private:
    cairo_t* m_cr;
    const char* m_operation;
    bool m_wasFine;
};

template <typename T>
T* Previous(T* object, void* record, T* temporary)
{
    if (object != nullptr && record != nullptr && HsGdiObjectAlive(object) &&
        object->m_pRecord == record)
        return object;
    temporary->Attach(record);
    return temporary;
}

int16_t FontCodeOf(const char* face)
{
    if (strcasecmp(face, "Arial Bold") == 0)
        return 2002;
    if (std::strncmp(face, "Arial", 5) == 0)
        return 2001;
    if (strcasecmp(face, "Verdana Bold") == 0)
        return 7204;
    if (std::strncmp(face, "Verdana", 7) == 0)
        return 7203;
    return 0;
}

}  // namespace

// ---- per-context state -----------------------------------------------------------------------

HsContextState::~HsContextState()
{
    if (layout != nullptr)
        g_object_unref(layout);
}

HsContextState* HsStateOf(cairo_t* cr)
{
    auto* state = static_cast<HsContextState*>(cairo_get_user_data(cr, &g_stateKey));
    if (state != nullptr)
        return state;
    state = new HsContextState;
    if (cairo_set_user_data(cr, &g_stateKey, state, FreeState) != CAIRO_STATUS_SUCCESS) {
        // A context in an error state keeps no user data; it draws nothing anyway.
        delete state;
        static HsContextState* inert = new HsContextState;
        return inert;
    }
    return state;
}

// ---- WinColor --------------------------------------------------------------------------------

void WinColor::SetColor(COLORREF colour, void*)
{
    const HsRgba c = Rgba(colour);
    m_red = c.r;
    m_green = c.g;
    m_blue = c.b;
    m_alpha = 1;
}

COLORREF WinColor::GetColor() const
{
    return static_cast<COLORREF>(m_red * 255) | static_cast<COLORREF>(m_green * 255) << 8 |
           static_cast<COLORREF>(m_blue * 255) << 16;
}

void WinColor::SetRGBColor(const RGBColor& colour, void*)
{
    m_red = colour.red / 65535.0;
    m_green = colour.green / 65535.0;
    m_blue = colour.blue / 65535.0;
    m_alpha = 1;
}

void WinColor::GetRGBColor(RGBColor& colour) const
{
    colour.red = static_cast<uint16_t>(m_red * 65535);
    colour.green = static_cast<uint16_t>(m_green * 65535);
    colour.blue = static_cast<uint16_t>(m_blue * 65535);
}

void WinColor::MakeTransparent(void*) { m_red = m_green = m_blue = m_alpha = 0; }

void* GetColorSpaceRef() { return &g_deviceRgb; }

// ---- binding ---------------------------------------------------------------------------------

CDC::CDC()
    : m_pImpl(new CDCImpl), m_kind(0), m_textAlign(14), m_rop2(0), m_stretchMode(0),
      m_bkMode(0), m_mapMode(0), m_textColor(0), m_bkColor(0xFFFFFF), m_pLogFont(nullptr),
      m_pFont(nullptr), m_pLogBrush(nullptr), m_pBrush(nullptr), m_pLogPen(nullptr),
      m_pPen(nullptr), m_fontCode(0), m_curX(0), m_curY(0), m_textWinColor(0),
      m_bkWinColor(0xFFFFFF)
{
    m_clearWinColor.MakeTransparent();
    HsDcCreated(this);
}

CDC::~CDC()
{
    CDC::DeleteDC();
    delete m_pImpl;
    HsDcDestroyed(this);
}

BOOL CDC::Attach(void* context)
{
    if (context == nullptr || context == reinterpret_cast<void*>(1))
        return FALSE;
    auto* cr = static_cast<cairo_t*>(context);
    cairo_reference(cr);
    Detach();
    m_pImpl->cr = cr;
    m_pImpl->state = HsStateOf(cr);
    HsGState& g = m_pImpl->state->g;
    if (HsFont* font = HsFindFont("Arial", 8))
        g.font = font;
    g.textInk = g.fill = g.stroke = HsRgba{};
    g.lineWidth = 1;
    cairo_set_line_width(cr, 1);
    m_bkMode = 1;
    return TRUE;
}

BOOL CDC::AttachSurface(void* surface)
{
    if (surface == nullptr)
        return FALSE;
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(surface));
    const BOOL attached = Attach(cr);
    cairo_destroy(cr);  // the DC holds the only reference now
    return attached;
}

void* CDC::Detach()
{
    void* context = m_pImpl->cr;
    if (m_pImpl->cr != nullptr)
        cairo_destroy(m_pImpl->cr);
    m_pImpl->cr = nullptr;
    m_pImpl->state = nullptr;
    if (m_pImpl->image != nullptr) {
        context = m_pImpl->image;
        cairo_surface_destroy(m_pImpl->image);
        m_pImpl->image = nullptr;
    }
    return context;
}

CDC* CDC::FromHandle(void* context)
{
    static CDC* temporary = new CDC;
    temporary->Attach(context);
    return temporary;
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    Detach();
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    Detach();
    return TRUE;
}

HDC CDC::GetSafeHdc() const
{
    if (m_kind == 1)
        return reinterpret_cast<HDC>(m_pImpl->image);
    return HsHdcOf(m_pImpl->cr);
}

void* CDC::GetCairoContext() const { return m_pImpl->cr; }

// ---- state -----------------------------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF colour)
{
    const COLORREF previous = m_textColor;
    m_textColor = colour;
    m_textWinColor.SetColor(colour);
    if (m_pImpl->state != nullptr)
        m_pImpl->state->g.textInk = Rgba(colour);
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour)
{
    const COLORREF previous = m_bkColor;
    m_bkColor = colour;
    m_bkWinColor.SetColor(colour);
    return previous;
}

UINT CDC::SetTextAlign(UINT align)
{
    const UINT previous = m_textAlign;
    m_textAlign = align;
    return previous;
}

int CDC::SetBkMode(int mode) { return m_bkMode = mode; }
int CDC::SetROP2(int mode) { return m_rop2 = mode; }
int CDC::SetStretchBltMode(int mode) { return m_stretchMode = mode; }
int CDC::SetMapMode(int mode) { return m_mapMode = mode; }

void CDC::SetAlphaTransparency(int t)
{
    if (m_pImpl->state != nullptr)
        m_pImpl->state->g.alpha = 1 - t / 255.0;
}

// ---- selection -------------------------------------------------------------------------------

CPen* CDC::SelectObject(CPen* pen)
{
    if (pen == nullptr || pen->m_pRecord == nullptr)
        return nullptr;
    // Read before Previous may re-use the temporary wrapper that is being selected.
    auto* record = pen->Record();
    CPen* previous = Previous(m_pPen, m_pLogPen, HsTempPen());
    m_pLogPen = record;
    m_pPen = pen;
    HsGdiObjectSelected(pen);
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (brush == nullptr || brush->m_pRecord == nullptr)
        return nullptr;
    auto* record = brush->Record();
    CBrush* previous = Previous(m_pBrush, m_pLogBrush, HsTempBrush());
    m_pLogBrush = record;
    m_pBrush = brush;
    HsGdiObjectSelected(brush);
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (font == nullptr || font->m_pRecord == nullptr)
        return nullptr;
    auto* record = font->Record();
    CFont* previous = Previous(m_pFont, m_pLogFont, HsTempFont());
    m_pLogFont = record;
    m_pFont = font;
    HsGdiObjectSelected(font);

    char face[sizeof record->lfFaceName];
    std::memcpy(face, record->lfFaceName, sizeof face);
    face[sizeof face - 1] = '\0';
    m_fontCode = FontCodeOf(face);
    if (m_pImpl->state != nullptr) {
        // The record's own platform font is made from the same face and height; use it when
        // it is, and look the face up otherwise.
        const double size = std::abs(record->lfHeight);
        auto* platform = static_cast<HsFont*>(record->lfPlatformFont);
        if (platform == nullptr || platform->size != size ||
            strcasecmp(platform->name.c_str(), face[0] != '\0' ? face : "Arial") != 0)
            platform = HsFindFont(face, size);
        if (platform != nullptr)
            m_pImpl->state->g.font = platform;
    }
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (bitmap == nullptr || bitmap->m_pRecord == nullptr)
        return nullptr;
    DeleteDC();
    const tagBITMAP* record = bitmap->Record();
    if (record->bmType == 0 && record->bmImage != nullptr)
        m_pImpl->image = cairo_surface_reference(static_cast<cairo_surface_t*>(record->bmImage));
    m_kind = 1;
    return nullptr;
}

int CDC::SelectObject(CRgn* rgn) { return rgn != nullptr && rgn->m_pRecord != nullptr ? 1 : 0; }

void* CDC::SelectObject(void*) { return nullptr; }

CGdiObject* CDC::SelectStockObject(int index)
{
    if (tagLOGBRUSH* brush = HsStockBrush(index)) {
        CBrush* previous = Previous(m_pBrush, m_pLogBrush, HsTempBrush());
        m_pLogBrush = brush;
        return previous;
    }
    if (tagEXTLOGPEN* pen = HsStockPen(index)) {
        CPen* previous = Previous(m_pPen, m_pLogPen, HsTempPen());
        m_pLogPen = pen;
        return previous;
    }
    ShowMessage("CDC::SelectStockObject out of range selection", "KLError", 1);
    return nullptr;
}

CFont* CDC::GetCurrentFont()
{
    tagLOGFONT* copy = HsTempFontRecord();
    if (m_pLogFont != nullptr) {
        *copy = *m_pLogFont;
    } else {
        *copy = tagLOGFONT{};
        std::strcpy(copy->lfFaceName, "Arial");
        copy->lfHeight = 12;
        copy->lfWidth = 8;
        copy->lfWeight = 500;
    }
    HsTempFont()->Attach(copy);
    return HsTempFont();
}

// ---- pens and brushes ------------------------------------------------------------------------

namespace {

// A pen of width 0 draws the thinnest line there is: one pixel.
double PenWidth(const tagEXTLOGPEN* pen)
{
    return std::max(1.0, static_cast<double>(static_cast<int32_t>(pen->elpWidth)));
}

// Sets the stroke colour and width from the selected pen record.
void ApplyPen(CDC& dc, HsGState& g)
{
    const tagEXTLOGPEN* pen = dc.m_pLogPen;
    if (pen == nullptr)
        return;
    if (pen->elpPenStyle == PS_NULL) {
        g.stroke = {0, 0, 0, 0};
        return;
    }
    if (pen->elpPenStyle != PS_SOLID)
        std::fprintf(stderr,
                     "CDC::ApplyPen() Internal error! undefined pen style = %ld. Setting Pen "
                     "to PS_SOLID\n",
                     static_cast<long>(pen->elpPenStyle));
    dc.m_penWinColor.SetColor(pen->elpColor);
    g.stroke = Rgba(pen->elpColor);
    g.lineWidth = PenWidth(pen);
}

// Sets the fill colour from the selected brush record; a hollow brush leaves it as it is.
void ApplyBrush(CDC& dc, HsGState& g)
{
    const tagLOGBRUSH* brush = dc.m_pLogBrush;
    if (brush == nullptr || brush->lbStyle == BS_HOLLOW)
        return;
    if (brush->lbStyle == BS_SOLID) {
        dc.m_brushWinColor.SetColor(brush->lbColor);
        g.fill = Rgba(brush->lbColor);
        return;
    }
    char text[80];
    std::snprintf(text, sizeof text, "CDC::SelectObject() - undefined BRUSH style = %d",
                  static_cast<int>(brush->lbStyle));
    ShowMessage(text, "KL Core", 1);
}

void Fill(cairo_t* cr, const HsGState& g, bool preserve = false)
{
    SetSource(cr, g.fill, g.alpha);
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
}

void Stroke(cairo_t* cr, const HsGState& g)
{
    SetSource(cr, g.stroke, g.alpha);
    cairo_set_line_width(cr, g.lineWidth);
    cairo_stroke(cr);
}

// ---- shapes kept in the display server -------------------------------------------------------
//
// A panel draws the same shapes again and again (a knob's track and its value's arc, a value's
// rounded box, at each paint and in every control of its size): each shape's picture, once
// made, stays in the server under what it was drawn from, and is laid over the window from
// there.

// The whole pixels that cover the extents a drawing reports.
struct PixelBox {
    int left, top, width, height;
};

bool g_keepDrawings = true;
constexpr size_t kKeptShapes = 512;
constexpr size_t kKeptShapeBytes = size_t{8} << 20;

struct KeptShapes {
    std::mutex lock;  // a template's loading threads may draw too
    // The key's curve's picture, where it lies, its size in bytes and when it was last drawn.
    struct Entry {
        cairo_surface_t* surface;
        PixelBox box;
        size_t bytes;
        uint64_t used;
    };
    std::unordered_map<std::string, Entry> pictures;
    size_t bytes = 0;
    uint64_t clock = 0;
};

KeptShapes& Shapes()
{
    static KeptShapes* shapes = new KeptShapes;  // kept as long as the process runs
    return *shapes;
}

template <typename T>
void AppendBytes(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Everything a shape's picture is drawn from: the server, the kind of drawing, the path as the
// context holds it (none for a shape named by its own numbers), and the colour and the style.
// Where the picture lies and its size follow from these, so a shape drawn again needs no
// measuring.
std::string ShapeKey(cairo_t* cr, const cairo_path_t* path, char kind, const HsRgba& colour,
                     double lineWidth, double alpha, cairo_device_t* display)
{
    std::string key(1, kind);
    const int data = path != nullptr ? path->num_data : 0;
    key.reserve(96 + sizeof(cairo_path_data_t) * static_cast<size_t>(std::max(0, data)));
    AppendBytes(key, display);
    for (int v : {static_cast<int>(cairo_get_line_cap(cr)),
                  static_cast<int>(cairo_get_line_join(cr)),
                  static_cast<int>(cairo_get_antialias(cr)),
                  static_cast<int>(cairo_get_fill_rule(cr))})
        AppendBytes(key, v);
    for (double v : {lineWidth, colour.r, colour.g, colour.b, colour.a, alpha,
                     cairo_get_miter_limit(cr), cairo_get_tolerance(cr)})
        AppendBytes(key, v);
    for (int i = 0; i < data; i += path->data[i].header.length) {
        const cairo_path_data_t& header = path->data[i];
        AppendBytes(key, static_cast<int>(header.header.type));
        for (int j = 1; j < header.header.length; ++j) {
            AppendBytes(key, path->data[i + j].point.x);
            AppendBytes(key, path->data[i + j].point.y);
        }
    }
    return key;
}

// The kept picture, one reference for the caller, and where it lies; null when none is kept.
cairo_surface_t* KeptShape(const std::string& key, PixelBox& box)
{
    KeptShapes& shapes = Shapes();
    const std::lock_guard<std::mutex> hold(shapes.lock);
    const auto found = shapes.pictures.find(key);
    if (found == shapes.pictures.end())
        return nullptr;
    found->second.used = ++shapes.clock;
    box = found->second.box;
    return cairo_surface_reference(found->second.surface);
}

// Keeps the picture (its reference handed over) lying at box; past the limits, the least
// recently drawn half goes.
void KeepShape(std::string key, cairo_surface_t* surface, const PixelBox& box)
{
    KeptShapes& shapes = Shapes();
    const std::lock_guard<std::mutex> hold(shapes.lock);
    const size_t bytes = size_t{4} * static_cast<size_t>(box.width) * static_cast<size_t>(box.height);
    const KeptShapes::Entry entry{surface, box, bytes, ++shapes.clock};
    const bool added = shapes.pictures.try_emplace(std::move(key), entry).second;
    if (!added) {
        cairo_surface_destroy(surface);
        return;
    }
    shapes.bytes += bytes;
    if (shapes.pictures.size() <= kKeptShapes && shapes.bytes <= kKeptShapeBytes)
        return;
    std::vector<uint64_t> uses;
    uses.reserve(shapes.pictures.size());
    for (const auto& entry : shapes.pictures)
        uses.push_back(entry.second.used);
    std::nth_element(uses.begin(), uses.begin() + static_cast<ptrdiff_t>(uses.size() / 2),
                     uses.end());
    const uint64_t oldest = uses[uses.size() / 2];
    for (auto it = shapes.pictures.begin(); it != shapes.pictures.end();) {
        if (it->second.used < oldest) {
            shapes.bytes -= it->second.bytes;
            cairo_surface_destroy(it->second.surface);
            it = shapes.pictures.erase(it);
        } else {
            ++it;
        }
    }
}

bool WholeTranslation(const cairo_matrix_t& m)
{
    return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
           m.y0 == std::floor(m.y0);
}

PixelBox Covering(double x1, double y1, double x2, double y2)
{
    const int left = static_cast<int>(std::floor(x1));
    const int top = static_cast<int>(std::floor(y1));
    return {left, top, static_cast<int>(std::ceil(x2)) - left,
            static_cast<int>(std::ceil(y2)) - top};
}

// Lays the shape's picture (its reference handed over) over the context in place of the path,
// which the drawing uses up, leaving the shape's colour as the source as the plain draw does.
void LayOver(cairo_t* cr, cairo_surface_t* picture, const PixelBox& box, const HsRgba& colour,
             double alpha)
{
    cairo_new_path(cr);
    cairo_set_source_surface(cr, picture, box.left, box.top);
    cairo_paint(cr);
    cairo_surface_destroy(picture);
    SetSource(cr, colour, alpha);
}

// A stroke on a window's drawing, which lies in the display server: there an antialiased curve
// is drawn by reading its pixels back first, a wait for each. Drawn in a picture of its own
// here and laid over the window in one go; other targets, operators other than painting over,
// dashes and scaled drawing take the plain stroke.
void StrokeCurve(cairo_t* cr, const HsGState& g)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool own = cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE &&
                     cairo_get_operator(cr) == CAIRO_OPERATOR_OVER && cairo_get_dash_count(cr) == 0 &&
                     WholeTranslation(m);
    if (!own) {
        Stroke(cr, g);
        return;
    }
    cairo_set_line_width(cr, g.lineWidth);
    cairo_surface_t* target = cairo_get_group_target(cr);
    std::string key;
    // Looked for before the stroke is measured: measuring costs more than drawing it again.
    if (g_keepDrawings && cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_XLIB) {
        cairo_path_t* path = cairo_copy_path(cr);
        key = ShapeKey(cr, path, 's', g.stroke, g.lineWidth, g.alpha, cairo_surface_get_device(target));
        cairo_path_destroy(path);
        PixelBox at{};
        if (cairo_surface_t* kept = KeptShape(key, at)) {
            LayOver(cr, kept, at, g.stroke, g.alpha);
            return;
        }
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    const PixelBox box = Covering(x1, y1, x2, y2);
    const auto [left, top, width, height] = box;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        Stroke(cr, g);
        return;
    }
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* pc = cairo_create(picture);
    cairo_translate(pc, -left, -top);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_append_path(pc, path);
    cairo_path_destroy(path);
    cairo_set_line_cap(pc, cairo_get_line_cap(cr));
    cairo_set_line_join(pc, cairo_get_line_join(cr));
    cairo_set_miter_limit(pc, cairo_get_miter_limit(cr));
    cairo_set_antialias(pc, cairo_get_antialias(cr));
    cairo_set_tolerance(pc, cairo_get_tolerance(cr));
    Stroke(pc, g);
    cairo_destroy(pc);
    if (!key.empty()) {
        // Sent to the server once, as the plain draw would send it, and kept there.
        cairo_surface_t* copy =
            cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, width, height);
        if (cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS) {
            cairo_t* cc = cairo_create(copy);
            cairo_set_operator(cc, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cc, picture, 0, 0);
            cairo_paint(cc);
            cairo_destroy(cc);
            cairo_surface_destroy(picture);
            picture = copy;
            KeepShape(std::move(key), cairo_surface_reference(copy), box);
        } else {
            cairo_surface_destroy(copy);
        }
    }
    LayOver(cr, picture, box, g.stroke, g.alpha);
}

// Whether the path is whole-pixel rectangles only, which the server fills as they are.
bool Rectilinear(const cairo_path_t* path)
{
    double x = 0, y = 0;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& header = path->data[i];
        if (header.header.type == CAIRO_PATH_CURVE_TO)
            return false;
        if (header.header.type == CAIRO_PATH_CLOSE_PATH)
            continue;
        const double px = path->data[i + 1].point.x, py = path->data[i + 1].point.y;
        if (px != std::floor(px) || py != std::floor(py))
            return false;
        if (header.header.type == CAIRO_PATH_LINE_TO && px != x && py != y)
            return false;
        x = px;
        y = py;
    }
    return true;
}

// Whether a fill on this context may be kept as a picture in the server.
bool KeepsFills(cairo_t* cr)
{
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return g_keepDrawings && cairo_surface_get_type(cairo_get_group_target(cr)) == CAIRO_SURFACE_TYPE_XLIB &&
           cairo_get_operator(cr) == CAIRO_OPERATOR_OVER && WholeTranslation(m);
}

// A fill of a shape other than whole-pixel rectangles on a window's drawing: the client cuts it
// into trapezoids and the server fills them, at every draw. Filled once in a picture of the
// server's, as the window itself would be, and kept for the same shape drawn again. The key is
// the shape's, or empty to have it made from the path.
void FillShape(cairo_t* cr, const HsGState& g, std::string key = {})
{
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (!KeepsFills(cr)) {
        Fill(cr, g);
        return;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The path's bounds hold the fill, and cost no cutting into trapezoids as the fill's own do.
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    const PixelBox box = Covering(x1, y1, x2, y2);
    const auto [left, top, width, height] = box;
    cairo_path_t* path = cairo_copy_path(cr);
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || Rectilinear(path)) {
        cairo_path_destroy(path);
        Fill(cr, g);
        return;
    }
    if (key.empty())
        key = ShapeKey(cr, path, 'f', g.fill, 0, g.alpha, cairo_surface_get_device(target));
    PixelBox kept{};  // the box above: it follows from the key
    cairo_surface_t* picture = KeptShape(key, kept);
    if (picture == nullptr) {
        picture = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, width, height);
        if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(picture);
            cairo_path_destroy(path);
            Fill(cr, g);
            return;
        }
        cairo_t* pc = cairo_create(picture);
        cairo_set_operator(pc, CAIRO_OPERATOR_CLEAR);
        cairo_paint(pc);
        cairo_set_operator(pc, CAIRO_OPERATOR_OVER);
        cairo_translate(pc, -left, -top);
        cairo_append_path(pc, path);
        cairo_set_fill_rule(pc, cairo_get_fill_rule(cr));
        cairo_set_antialias(pc, cairo_get_antialias(cr));
        cairo_set_tolerance(pc, cairo_get_tolerance(cr));
        Fill(pc, g);
        cairo_destroy(pc);
        KeepShape(std::move(key), cairo_surface_reference(picture), box);
    }
    cairo_path_destroy(path);
    LayOver(cr, picture, box, g.fill, g.alpha);
}

// A shape named by what its path is built from (its kind's letter and numbers), looked for
// before the path is built: for a shape drawn again, building its path and making its key from
// the path cost more than laying its kept picture over. build adds the shape's path.
template <typename Build>
void FillNamedShape(cairo_t* cr, const HsGState& g, char kind, const std::vector<double>& numbers,
                    Build&& build)
{
    cairo_new_path(cr);
    if (!KeepsFills(cr)) {
        build();
        Fill(cr, g);
        return;
    }
    // The drawing's state as a path's key holds it, then the numbers in place of the path.
    std::string key = ShapeKey(cr, nullptr, kind, g.fill, 0, g.alpha,
                               cairo_surface_get_device(cairo_get_group_target(cr)));
    for (double v : numbers)
        AppendBytes(key, v);
    PixelBox at{};
    if (cairo_surface_t* kept = KeptShape(key, at)) {
        LayOver(cr, kept, at, g.fill, g.alpha);
        return;
    }
    build();
    FillShape(cr, g, std::move(key));
}

// A width-2 outline on the rectangle's edge, clipped to the rectangle: exactly its border
// pixels. The context's own colours and line width stay as they were.
void Frame(cairo_t* cr, const tagRECT& rect, const HsRgba& colour, double alpha)
{
    cairo_save(cr);
    cairo_new_path(cr);
    AddRect(cr, rect.left, rect.top, rect.right, rect.bottom);
    cairo_clip_preserve(cr);
    SetSource(cr, colour, alpha);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

bool HsKeepDrawings(bool on)
{
    const bool was = g_keepDrawings;
    g_keepDrawings = on;
    return was;
}

// ---- lines and shapes ------------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y)
{
    m_curX = x;
    m_curY = y;
    if (m_pImpl->state == nullptr)
        return CPoint();
    HsGState& g = m_pImpl->state->g;
    const CPoint previous(static_cast<int>(g.textX), static_cast<int>(g.textY));
    g.textX = x;
    g.textY = y;
    cairo_new_path(m_pImpl->cr);
    cairo_move_to(m_pImpl->cr, x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    cairo_t* cr = m_pImpl->cr;
    const int cx = m_curX, cy = m_curY;
    m_curX = x;
    m_curY = y;
    if (cr == nullptr || m_pLogPen == nullptr)
        return TRUE;
    DrawGuard guard(cr, "CDC::LineTo");
    HsGState& g = m_pImpl->state->g;
    ApplyPen(*this, g);
    // Lines along an axis cover whole pixels from the start up to, not including, the end, so
    // lines joined end to start draw no pixel twice; wider pens grow to the right and down.
    const int w = static_cast<int>(g.lineWidth);
    const double grow = w > 1 ? w - 1 : 0;
    const double half = w % 2 != 0 ? 0.5 : 0;
    const double back = (w + 1) / 2;
    double x0 = cx, y0 = cy, x1 = x, y1 = y;
    if (x == cx && std::abs(y - cy) > 1) {
        x0 = x1 = cx + half;
        if (cy < y) {
            y0 = cy;
            y1 = y + grow;
        } else {
            y0 = cy + back;
            y1 = y + back - grow;
        }
    } else if (y == cy && std::abs(x - cx) > 1) {
        y0 = y1 = cy + half;
        if (cx < x) {
            x0 = cx;
            x1 = x + grow;
        } else {
            x0 = cx + back;
            x1 = x + back - grow;
        }
    }
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    Stroke(cr, g);
    return TRUE;
}

BOOL CDC::Rectangle(const tagRECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    if (m_pBrush != nullptr)
        FillRect(rect, m_pBrush);
    if (m_pLogPen != nullptr && m_pImpl->cr != nullptr) {
        DrawGuard guard(m_pImpl->cr, "CDC::Rectangle");
        Frame(m_pImpl->cr, *rect, Rgba(m_pLogPen->elpColor), m_pImpl->state->g.alpha);
    }
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return TRUE;
    DrawGuard guard(cr, "CDC::Ellipse");
    HsGState& g = m_pImpl->state->g;
    ApplyBrush(*this, g);
    cairo_new_path(cr);
    AddEllipse(cr, l, t, r, b);
    const bool stroke = m_pLogPen != nullptr && m_pLogPen->elpPenStyle == PS_SOLID;
    // Drawn as the other curves are: a plain antialiased draw on a window reads its pixels
    // back from the server first.
    cairo_path_t* outline = stroke ? cairo_copy_path(cr) : nullptr;
    // A hollow brush sets no colour: its ellipse is its outline alone.
    if (m_pLogBrush != nullptr && m_pLogBrush->lbStyle == BS_HOLLOW)
        cairo_new_path(cr);
    else
        FillShape(cr, g);
    if (outline != nullptr) {
        ApplyPen(*this, g);
        cairo_new_path(cr);
        cairo_append_path(cr, outline);
        cairo_path_destroy(outline);
        StrokeCurve(cr, g);
    }
    return TRUE;
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h)
{
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return TRUE;
    DrawGuard guard(cr, "CDC::RoundRect");
    HsGState& g = m_pImpl->state->g;
    const double radius = CornerRadius(w, h);
    const tagEXTLOGPEN* pen = m_pLogPen;
    const int p = pen != nullptr ? static_cast<int32_t>(pen->elpWidth) : 0;
    const bool outline = pen != nullptr && pen->elpPenStyle != PS_NULL && p > 0;
    const bool hollow = m_pLogBrush != nullptr && m_pLogBrush->lbStyle == BS_HOLLOW;

    if (hollow && outline) {
        cairo_new_path(cr);
        AddRoundedRect(cr, l, t, r, b, radius);
        AddRoundedRect(cr, l, t, r - p + 1, b - p + 1, radius);
        ApplyPen(*this, g);
        Stroke(cr, g);
        return TRUE;
    }
    const auto fill = [&](double left, double top, double right, double bottom) {
        FillNamedShape(cr, g, 'R', {left, top, right, bottom, radius},
                       [&] { AddRoundedRect(cr, left, top, right, bottom, radius); });
    };
    int inset = 0;
    if (outline) {
        // The pen's colour fills the whole shape; the brush then fills the inside.
        g.fill = Rgba(pen->elpColor);
        fill(l, t, r, b);
        inset = p;
    }
    if (m_pLogBrush != nullptr && !hollow) {
        ApplyBrush(*this, g);
        fill(l + inset, t + inset, r - inset, b - inset);
    }
    cairo_new_path(cr);
    return TRUE;
}

BOOL CDC::RoundRect(const tagRECT* rect, tagPOINT corner)
{
    if (rect == nullptr)
        return FALSE;
    return RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y);
}

BOOL CDC::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return TRUE;
    DrawGuard guard(cr, "CDC::Arc");
    HsGState& g = m_pImpl->state->g;
    const double radius = std::min(std::abs(r - l), std::abs(b - t)) / 2.0;
    const double cx = l + radius, cy = t + radius;
    ApplyPen(*this, g);
    cairo_new_path(cr);
    // Decreasing angles with y running down: the arc runs counter-clockwise on screen.
    cairo_arc_negative(cr, cx, cy, radius, std::atan2(y1 - cy, x1 - cx),
                       std::atan2(y2 - cy, x2 - cx));
    StrokeCurve(cr, g);
    return TRUE;
}

BOOL CDC::Arc(const tagRECT* rect, tagPOINT start, tagPOINT end)
{
    if (rect == nullptr)
        return FALSE;
    return Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return 0;
    DrawGuard guard(cr, "CDC::SetPixel");
    HsGState& g = m_pImpl->state->g;
    g.fill = Rgba(colour);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, 1, 1);
    Fill(cr, g);
    return 0;
}

void CDC::DrawFocusRect(const tagRECT* rect)
{
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr || rect == nullptr)
        return;
    DrawGuard guard(cr, "CDC::DrawFocusRect");
    cairo_new_path(cr);
    AddRect(cr, rect->left - 1, rect->top - 1, rect->right + 1, rect->bottom + 1);
    Stroke(cr, m_pImpl->state->g);
}

// ---- fills, frames, regions and clipping -----------------------------------------------------

void CDC::FillRect(const tagRECT* rect, CBrush* brush)
{
    cairo_t* cr = m_pImpl->cr;
    if (rect == nullptr || brush == nullptr || brush->m_pRecord == nullptr || cr == nullptr)
        return;
    DrawGuard guard(cr, "CDC::FillRect");
    HsGState& g = m_pImpl->state->g;
    g.fill = Rgba(brush->Record()->lbColor);
    cairo_new_path(cr);
    AddRect(cr, rect->left, rect->top, rect->right, rect->bottom);
    Fill(cr, g);
}

void CDC::FrameRect(const tagRECT* rect, CBrush* brush)
{
    cairo_t* cr = m_pImpl->cr;
    if (rect == nullptr || brush == nullptr || brush->m_pRecord == nullptr || cr == nullptr)
        return;
    DrawGuard guard(cr, "CDC::FrameRect");
    Frame(cr, *rect, Rgba(brush->Record()->lbColor), m_pImpl->state->g.alpha);
}

void CDC::EraseRect(const tagRECT* rect)
{
    cairo_t* cr = m_pImpl->cr;
    if (rect == nullptr || cr == nullptr)
        return;
    DrawGuard guard(cr, "CDC::EraseRect");
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    AddRect(cr, rect->left, rect->top, rect->right, rect->bottom);
    cairo_fill(cr);
    cairo_restore(cr);
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    if (rgn == nullptr || brush == nullptr || brush->m_pRecord == nullptr)
        return FALSE;
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return TRUE;
    DrawGuard guard(cr, "CDC::FillRgn");
    HsGState& g = m_pImpl->state->g;
    g.fill = Rgba(brush->Record()->lbColor);
    std::vector<double> numbers;
    for (void* item : rgn->m_shapes) {
        const auto& shape = *static_cast<const HsRgnShape*>(item);
        numbers.push_back(shape.kind);
        numbers.insert(numbers.end(), std::begin(shape.values), std::end(shape.values));
        numbers.push_back(static_cast<double>(shape.points.size()));
        for (const tagPOINT& point : shape.points) {
            numbers.push_back(point.x);
            numbers.push_back(point.y);
        }
    }
    // One path of every shape: with the non-zero rule overlapping shapes fill as their union.
    FillNamedShape(cr, g, 'G', numbers, [&] {
        for (void* shape : rgn->m_shapes)
            AddShape(cr, *static_cast<HsRgnShape*>(shape));
    });
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int w, int)
{
    if (rgn == nullptr || brush == nullptr || brush->m_pRecord == nullptr)
        return FALSE;
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return TRUE;
    DrawGuard guard(cr, "CDC::FrameRgn");
    HsGState& g = m_pImpl->state->g;
    cairo_new_path(cr);
    for (void* shape : rgn->m_shapes)
        AddShape(cr, *static_cast<HsRgnShape*>(shape), w / 2.0);
    g.stroke = Rgba(brush->Record()->lbColor);
    g.lineWidth = w;
    Stroke(cr, g);
    g.lineWidth = 1;
    return TRUE;
}

int CDC::SelectClipRgn(CRgn* rgn)
{
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return 1;
    DrawGuard guard(cr, "CDC::SelectClipRgn");
    cairo_new_path(cr);
    if (rgn == nullptr) {
        cairo_rectangle(cr, 0, 0, 10000, 10000);
        cairo_clip(cr);
        return 1;
    }
    // A separator ends one part; clipping to each part in turn leaves their intersection.
    for (void* item : rgn->m_shapes) {
        const auto* shape = static_cast<HsRgnShape*>(item);
        if (shape->kind == HsRgnShape::kSeparator)
            cairo_clip(cr);
        else
            AddShape(cr, *shape);
    }
    cairo_clip(cr);
    return 1;
}

int CDC::SelectClipRgn(CRgn*, int)
{
    ShowMessage("CDC::SelectClipRgn never called - not implemented", "Msg", 0);
    return 0;
}

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    cairo_t* cr = m_pImpl->cr;
    if (cr != nullptr) {
        cairo_new_path(cr);
        AddRect(cr, l, t, r, b);
        cairo_clip(cr);
    }
    return 1;
}

int CDC::IntersectClipRect(const tagRECT* rect)
{
    if (rect == nullptr)
        return 0;
    return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
}

int CDC::GetClipBox(CRect* rect)
{
    if (rect == nullptr || m_pImpl->cr == nullptr)
        return 0;
    double x1, y1, x2, y2;
    cairo_clip_extents(m_pImpl->cr, &x1, &y1, &x2, &y2);
    rect->SetRect(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                  static_cast<int>(y2));
    return 1;
}

void CDC::SetClipRect(CRect* rect)
{
    if (rect != nullptr)
        IntersectClipRect(rect);
}

void CDC::GetClip()
{
    if (m_pImpl->cr == nullptr)
        return;
    cairo_save(m_pImpl->cr);
    m_pImpl->state->saved.push_back(m_pImpl->state->g);
}

void CDC::OffsetOrigin(int dx, int dy)
{
    if (m_pImpl->cr != nullptr)
        cairo_translate(m_pImpl->cr, dx, dy);
}

void CDC::SetClip()
{
    // An unmatched restore would put the Cairo context into an error state for good.
    if (m_pImpl->cr == nullptr || m_pImpl->state->saved.empty())
        return;
    m_pImpl->state->g = m_pImpl->state->saved.back();
    m_pImpl->state->saved.pop_back();
    cairo_restore(m_pImpl->cr);
}

BOOL CDC::ScrollDC(int, int, const tagRECT*, const tagRECT*, CRgn*, tagRECT*)
{
    ShowMessage("Currently not used and not defined in CGContext - need to use HIViewScrollRect",
                "Msg", 0);
    return 0;
}

// ---- text ------------------------------------------------------------------------------------

void HsToUtf8(const char* text, size_t length, std::string& out)
{
    out = HsShownUtf8(std::string_view(text, length));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
}

namespace {

// The context's one layout, holding the text in the context's font: for measuring.
PangoLayout* Layout(cairo_t* cr, HsContextState& state, const char* text, size_t length)
{
    if (state.layout == nullptr)
        state.layout = pango_cairo_create_layout(cr);
    else
        pango_cairo_update_layout(cr, state.layout);
    if (state.layoutFont != state.g.font) {
        pango_layout_set_font_description(state.layout, state.g.font->desc);
        state.layoutFont = state.g.font;
    }
    thread_local std::string utf8;
    HsToUtf8(text, length, utf8);
    pango_layout_set_text(state.layout, utf8.data(), static_cast<int>(utf8.size()));
    return state.layout;
}

// Texts as drawn, laid out once: a panel draws the same labels and values at every paint and
// in every editor opened, and laying out is most of drawing a short text. Each thread keeps
// its own (Pango's objects are not shared between threads). A layout is kept for what Pango
// lays out with besides the font and text: the target's and the context's font options and
// the context's scale and turn. Updating a layout from a context lays it out again even when
// none of those changed, so a kept one is never updated.
class KeptLayouts {
public:
    KeptLayouts() : m_options(cairo_font_options_create()) {}
    ~KeptLayouts()
    {
        Clear();
        cairo_font_options_destroy(m_options);
    }

    PangoLayout* Get(cairo_t* cr, HsFont* font, const char* text, size_t length)
    {
        // The font by what it describes: a font deleted and another made may share an address.
        m_key.clear();
        if (font != nullptr)
            m_key = font->Described();
        m_key.push_back('\0');
        cairo_surface_get_font_options(cairo_get_target(cr), m_options);
        AppendBytes(m_key, cairo_font_options_hash(m_options));
        cairo_get_font_options(cr, m_options);
        AppendBytes(m_key, cairo_font_options_hash(m_options));
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        for (double v : {m.xx, m.yx, m.xy, m.yy})
            AppendBytes(m_key, v);
        std::string utf8;
        HsToUtf8(text, length, utf8);
        m_key += utf8;
        if (const auto found = m_layouts.find(m_key); found != m_layouts.end())
            return found->second;
        // Values change as knobs turn: past the limit the kept ones go and are made again.
        if (m_layouts.size() >= kKept)
            Clear();
        PangoLayout* layout = pango_cairo_create_layout(cr);
        if (font != nullptr)
            pango_layout_set_font_description(layout, font->desc);
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        m_layouts.emplace(m_key, layout);
        return layout;
    }

private:
    static constexpr size_t kKept = 512;

    void Clear()
    {
        for (auto& entry : m_layouts)
            g_object_unref(entry.second);
        m_layouts.clear();
    }

    cairo_font_options_t* m_options;
    std::unordered_map<std::string, PangoLayout*> m_layouts;
    std::string m_key;
};

// The text laid out in the context's font, to be drawn; kept, so not to be changed.
PangoLayout* ShownLayout(cairo_t* cr, HsContextState& state, const char* text, size_t length)
{
    if (!g_keepDrawings)
        return Layout(cr, state, text, length);
    thread_local KeptLayouts kept;
    return kept.Get(cr, state.g.font, text, length);
}

double LayoutWidth(PangoLayout* layout)
{
    int width, height;
    pango_layout_get_size(layout, &width, &height);
    return width / static_cast<double>(PANGO_SCALE);
}

// Draws the layout with its first baseline at (x, baseline) in the text colour; the context's
// text position moves to the end of the text.
void ShowLayout(cairo_t* cr, HsGState& g, PangoLayout* layout, double x, double baseline,
                double width)
{
    const double top = baseline - pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_move_to(cr, x, top);
    SetSource(cr, g.textInk, g.alpha);
    pango_cairo_show_layout(cr, layout);
    cairo_new_path(cr);
    g.textX = x + width;
    g.textY = baseline;
}

double Corrected(double y, int fontCode, const HsFont::Metrics& metrics)
{
    int adjusted = 0;
    TextAdjustY(adjusted, fontCode, static_cast<int>(metrics.ascender));
    return y + adjusted;
}

size_t MeasuredLength(const char* text, long count)
{
    return count <= 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
}

// Splits at CR and LF, drops empty lines and wraps each line at the width, gathering
// characters until the text is at least that wide and then cutting at its last space (or
// before its last character when it has none).
std::vector<std::string> WrapLines(cairo_t* cr, HsContextState& state, const char* text,
                                   double width)
{
    constexpr size_t kLongestLine = 255;
    std::vector<std::string> lines;
    const char* p = text;
    while (*p != '\0') {
        const size_t length = std::strcspn(p, "\r\n");
        const std::string line(p, std::min(length, kLongestLine));
        p += length;
        while (*p == '\r' || *p == '\n')
            ++p;
        if (line.empty())
            continue;
        // The gathered text runs from start; the characters before next have been gathered.
        // A text grows no narrower as characters are added, so the first end at which it is
        // wide enough is found by halving, not by laying out every longer text in turn.
        const auto wideEnough = [&](size_t start, size_t end) {
            return LayoutWidth(Layout(cr, state, line.data() + start, end - start)) >= width;
        };
        size_t start = 0;
        size_t next = 0;
        while (next < line.size()) {
            size_t low = next + 1;
            size_t high = line.size();
            if (!wideEnough(start, high))
                break;
            while (low < high) {
                const size_t middle = low + (high - low) / 2;
                if (wideEnough(start, middle))
                    high = middle;
                else
                    low = middle + 1;
            }
            const std::string gathered = line.substr(start, low - start);
            const size_t space = gathered.rfind(' ');
            if (space != std::string::npos) {
                lines.push_back(gathered.substr(0, space));
                start += space + 1;
            } else {
                lines.push_back(gathered.substr(0, gathered.size() - 1));
                start = low - 1;
            }
            next = low;
        }
        if (start < line.size())
            lines.push_back(line.substr(start));
    }
    return lines;
}

// Draws one line at a TextOut position: x and y moved by the alignment bits.
void DrawAligned(CDC& dc, int x, int y, const char* text, size_t length)
{
    cairo_t* cr = dc.m_pImpl->cr;
    HsContextState* state = dc.m_pImpl->state;
    if (cr == nullptr || state->g.font == nullptr)
        return;
    DrawGuard guard(cr, "CDC::TextOut");
    const UINT align = dc.m_textAlign;
    double px = x, py = y;
    if (align & TA_UPDATECP) {
        px = dc.m_curX;
        py = dc.m_curY;
    }
    PangoLayout* layout = ShownLayout(cr, *state, text, length);
    const double width = LayoutWidth(layout);
    if (align & TA_CENTER)
        px -= width / 2;
    else if (align & TA_RIGHT)
        px -= width + 1;
    double baseline = py;
    if (dc.m_pLogFont != nullptr) {
        const HsFont::Metrics& metrics = state->g.font->GetMetrics();
        if (align & TA_TOP)
            baseline = Corrected(py + metrics.ascender, dc.m_fontCode, metrics);
        else if (align & TA_BOTTOM)
            baseline = Corrected(py + metrics.descender, dc.m_fontCode, metrics);
    }
    ShowLayout(cr, state->g, layout, px, baseline, width);
    if (align & TA_UPDATECP)
        dc.m_curX = static_cast<int32_t>(std::lround(px + width));
}

}  // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    if (text == nullptr)
        return FALSE;
    const size_t length = MeasuredLength(text, count);
    if (length == 0)
        return FALSE;
    DrawAligned(*this, x, y, text, length);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text)
{
    return TextOut(x, y, static_cast<const char*>(text), 0);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const tagRECT* rect, const char* text,
                     UINT count, int*)
{
    if (text == nullptr)
        return FALSE;
    const size_t length = MeasuredLength(text, static_cast<long>(count));
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return TRUE;
    if ((options & ETO_OPAQUE) && rect != nullptr) {
        CBrush background(m_bkColor);
        FillRect(rect, &background);
    }
    const bool clipped = (options & ETO_CLIPPED) && rect != nullptr;
    if (clipped) {
        cairo_save(cr);
        cairo_new_path(cr);
        AddRect(cr, rect->left, rect->top, rect->right, rect->bottom);
        cairo_clip(cr);
    }
    if (length > 0)
        DrawAligned(*this, x, y, text, length);
    if (clipped)
        cairo_restore(cr);
    return TRUE;
}

int CDC::DrawText(const char* text, int count, tagRECT* rect, UINT flags)
{
    if (rect == nullptr || text == nullptr || m_pLogFont == nullptr ||
        m_pLogFont->lfPlatformFont == nullptr)
        return 0;
    HsContextState* state = m_pImpl->state;
    HsFont* font = state != nullptr && state->g.font != nullptr
                       ? state->g.font
                       : static_cast<HsFont*>(m_pLogFont->lfPlatformFont);
    const HsFont::Metrics& metrics = font->GetMetrics();
    const size_t length =
        count < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
    const int lineHeight = static_cast<int>(font->size + metrics.leading);
    if (flags & DT_CALCRECT) {
        *rect = {0, 0, static_cast<LONG>(length * m_pLogFont->lfHeight * 6 / 10), lineHeight};
        return lineHeight;
    }
    const int result = static_cast<int>(font->size);
    cairo_t* cr = m_pImpl->cr;
    if (cr == nullptr)
        return result;
    DrawGuard guard(cr, "CDC::DrawText");
    HsGState& g = state->g;
    cairo_save(cr);
    cairo_new_path(cr);
    AddRect(cr, rect->left, rect->top, rect->right, rect->bottom);
    cairo_clip(cr);

    const double rectWidth = rect->right - rect->left;
    const auto placeX = [&](double width) {
        if (flags & DT_RIGHT)
            return rect->right - width - 1;
        if (flags & DT_CENTER)
            return rect->left + rectWidth / 2 - width / 2;
        return static_cast<double>(rect->left);
    };
    const double topBaseline = Corrected(rect->top + metrics.ascender + 1, m_fontCode, metrics);
    if (flags & DT_WORDBREAK) {
        double baseline = topBaseline;
        for (const std::string& line : WrapLines(cr, *state, text, rectWidth)) {
            PangoLayout* layout = ShownLayout(cr, *state, line.data(), line.size());
            const double width = LayoutWidth(layout);
            ShowLayout(cr, g, layout, placeX(width), baseline, width);
            baseline += lineHeight;
        }
    } else if (length > 0) {
        double baseline = topBaseline;
        if (flags & DT_BOTTOM)
            baseline = Corrected(rect->bottom + metrics.descender, m_fontCode, metrics);
        else if (flags & DT_VCENTER)
            baseline = (rect->bottom - rect->top - metrics.ascender - metrics.descender) * 0.5 +
                       metrics.capHeight + rect->top;
        PangoLayout* layout = ShownLayout(cr, *state, text, length);
        const double width = LayoutWidth(layout);
        ShowLayout(cr, g, layout, placeX(width), baseline, width);
    }
    cairo_restore(cr);
    return result;
}

int CDC::DrawText(const CString& text, tagRECT* rect, UINT flags)
{
    return DrawText(static_cast<const char*>(text), -1, rect, flags);
}

tagSIZE CDC::GetTextExtent(const char* text, int count) const
{
    if (m_pLogFont == nullptr) {
        const LONG length = text != nullptr ? static_cast<LONG>(std::strlen(text)) : 0;
        return {length * 12, 12};
    }
    const LONG height = m_pLogFont->lfHeight, width = m_pLogFont->lfWidth;
    if (width != 0)
        return {count * width, height};
    return {count * (height - 1) * 2 / 3, height};
}

tagSIZE CDC::GetTextExtent(const CString& text) const
{
    const LONG length = static_cast<LONG>(std::strlen(text));
    if (m_pLogFont == nullptr)
        return {length * 12, 12};
    const LONG height = m_pLogFont->lfHeight, width = m_pLogFont->lfWidth;
    return {length * (width != 0 ? width : height), height};
}

BOOL CDC::GetTextMetrics(tagTEXTMETRIC* metrics) const
{
    if (metrics == nullptr || m_pLogFont == nullptr)
        return FALSE;
    const HsContextState* state = m_pImpl->state;
    HsFont* font = state != nullptr && state->g.font != nullptr
                       ? state->g.font
                       : static_cast<HsFont*>(m_pLogFont->lfPlatformFont);
    if (font == nullptr)
        return FALSE;
    const HsFont::Metrics& m = font->GetMetrics();
    *metrics = tagTEXTMETRIC{};
    metrics->tmHeight = static_cast<LONG>(std::max(m.ascender - m.descender, font->size));
    metrics->tmAscent = static_cast<LONG>(m.ascender);
    metrics->tmDescent = static_cast<LONG>(-m.descender);
    metrics->tmInternalLeading = static_cast<LONG>(m.leading * m_pLogFont->lfHeight);
    metrics->tmMaxCharWidth = static_cast<LONG>(m.maxAdvance);
    metrics->tmAveCharWidth = static_cast<LONG>(m.maxAdvance * 7 / 10);
    metrics->tmWeight = 500;
    metrics->tmFirstChar = 0;
    metrics->tmLastChar = static_cast<char>(255);
    metrics->tmDefaultChar = ' ';
    return TRUE;
}

// ---- blits -----------------------------------------------------------------------------------

namespace {

// The checks every blit makes. False: refuse; true with draw false: accept, draw nothing.
bool BlitAllowed(const CDC& dst, const CDC* src, bool& draw)
{
    draw = false;
    if (src == nullptr || dst.m_kind == 1 || dst.m_pImpl->cr == nullptr)
        return false;
    const bool sourceBound = src->m_kind == 1 ? src->m_pImpl->image != nullptr
                                              : src->m_pImpl->cr != nullptr;
    if (!sourceBound)
        return false;
    draw = src->m_kind == 1;
    return true;
}

}  // namespace

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD)
{
    bool draw;
    if (!BlitAllowed(*this, src, draw))
        return FALSE;
    if (draw) {
        DrawGuard guard(m_pImpl->cr, "CDC::BitBlt");
        HsDrawImage(m_pImpl->cr, src->m_pImpl->image, x, y, w, h, xs, ys, w, h);
    }
    return TRUE;
}

BOOL CDC::BitBltTransparent(int x, int y, int w, int h, CDC* src, int xs, int ys, COLORREF key)
{
    bool draw;
    if (!BlitAllowed(*this, src, draw))
        return FALSE;
    if (draw) {
        DrawGuard guard(m_pImpl->cr, "CDC::BitBltTransparent");
        HsDrawImage(m_pImpl->cr, src->m_pImpl->image, x, y, w, h, xs, ys, w, h, &key);
    }
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD)
{
    bool draw;
    if (!BlitAllowed(*this, src, draw))
        return FALSE;
    if (draw) {
        DrawGuard guard(m_pImpl->cr, "CDC::StretchBlt");
        HsDrawImage(m_pImpl->cr, src->m_pImpl->image, x, y, w, h, xs, ys, ws, hs);
    }
    return TRUE;
}

BOOL CDC::StretchBltTransparent(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws,
                                int hs, COLORREF key)
{
    bool draw;
    if (!BlitAllowed(*this, src, draw))
        return FALSE;
    if (draw) {
        DrawGuard guard(m_pImpl->cr, "CDC::StretchBltTransparent");
        HsDrawImage(m_pImpl->cr, src->m_pImpl->image, x, y, w, h, xs, ys, ws, hs, &key);
    }
    return TRUE;
}

BOOL CDC::BeginDrawing() const { return m_kind == 1 && m_pImpl->image != nullptr; }

// ---- CPaintDC --------------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* wnd) : m_ps{}
{
    if (wnd == nullptr || !Attach(wnd->m_hPaintDC))
        return;
    m_ps.hdc = wnd->m_hPaintDC;
    double x1, y1, x2, y2;
    cairo_clip_extents(m_pImpl->cr, &x1, &y1, &x2, &y2);
    // Whole pixels, so that a partly covered pixel is painted too.
    m_ps.rcPaint = {static_cast<LONG>(std::floor(x1)), static_cast<LONG>(std::floor(y1)),
                    static_cast<LONG>(std::ceil(x2)), static_cast<LONG>(std::ceil(y2))};
}

CPaintDC::~CPaintDC() { Detach(); }

// ---- free functions --------------------------------------------------------------------------

int ReleaseDC(void*, void*) { return 1; }

HDC CreateDC(const char*, const char*, const char*, const void*)
{
    ShowMessage("HDC CreateDC not implemented", "KLCore", 0);
    return reinterpret_cast<HDC>(1);
}

int DeleteDC(HDC) { return 1; }

BOOL GetTextMetrics(HDC dc, tagTEXTMETRIC* metrics)
{
    if (metrics == nullptr)
        return FALSE;
    *metrics = tagTEXTMETRIC{};
    if (dc == reinterpret_cast<HDC>(1)) {
        metrics->tmHeight = 8;
        metrics->tmAveCharWidth = 4;
    }
    return TRUE;
}

void TextAdjustY(int& y, int fontCode, int ascender)
{
    if (fontCode == 7203 && (ascender == 12 || ascender == 13))
        y -= 1;
    else if (fontCode == 2002 && (ascender == 9 || ascender == 10))
        y += 1;
}

void CDCGdiCleanup()
{
    HsTempFont()->Detach();
    HsTempBrush()->Detach();
    HsTempPen()->Detach();
}

// No printer is reachable through this layer: the page format is empty and every capability
// reads 0, and the document calls below only say so.
int GetDeviceCaps(HDC, int) { return 0; }
int MacPageSetup() { return 0; }

int StartDoc(HDC, const void*)
{
    ShowMessage("StartDoc not implemented!", "MAC", 1);
    return 1;
}

int EndDoc(HDC)
{
    ShowMessage("EndDoc not implemented!", "MAC", 1);
    return 1;
}

int StartPage(HDC)
{
    ShowMessage("StartPage not implemented!", "MAC", 1);
    return 1;
}

int EndPage(HDC)
{
    ShowMessage("EndPage not implemented!", "MAC", 1);
    return 1;
}

BOOL TextOut(HDC, int, int, const char*, int)
{
    ShowMessage("TextOut not implemented!", "MAC", 1);
    return 1;
}

int Escape(HDC, int, int, const char*, void*) { return 0; }
