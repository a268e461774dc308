// The graphic objects: pens, brushes, fonts (faces found through Pango and fontconfig),
// regions, bitmaps from the resource folder, CImage, image lists and the stock records.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

#include "core/private/Folders.h"
#include "core/private/FreeFunctionsImpl.h"
#include "core/private/Log.h"
#include "gtk/private/DcImpl.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Utf8.h"

namespace {

// Set when the main frame begins to close.
std::atomic<bool> g_mainFrameClosing{false};

// What GetStockObject hands out: one record per kind, overwritten by the next call.
tagLOGBRUSH g_logBrush;
// HsIsStockRecord recognises these three by their addresses, so callers must be given pointers to
// them and not to copies.
tagEXTLOGPEN g_logPen;
tagLOGFONT g_logFont;

// The stock records that CDC::SelectStockObject selects: one per id, never overwritten, so a
// later GetStockObject call cannot change what a context has selected.
tagLOGBRUSH g_stockBrushes[6] = {
    {BS_SOLID, 0xFFFFFF, 0}, {BS_SOLID, 0xC0C0C0, 0}, {BS_SOLID, 0x808080, 0},
    {BS_SOLID, 0x404040, 0}, {BS_SOLID, 0x000000, 0}, {BS_HOLLOW, 0, 0},
};
// In the order of the stock ids 6, 7 and 8: white, black and no pen. HsStockPen subtracts 6, so id
// 7 reads entry 1.
tagEXTLOGPEN g_stockPens[3] = {
    {PS_SOLID, 1, 0, 0xFFFFFF, 0, 0, {0}},
    {PS_SOLID, 1, 0, 0x000000, 0, 0, {0}},
    {PS_NULL, 0, 0, 0, 0, 0, {0}},
};

// Fonts by face and size, and the families the font map knows (lower case). Heap-held and
// never freed: records keep pointing at fonts until the process ends.
struct FontCache {
    // Guards every member below, and the measuring of fonts as well. It is not recursive: code
    // that holds it must not call HsFindFont, HsFontFromDescription or GetMetrics.
    std::mutex lock;
    // Keys are "face|size" in lower case from HsFindFont and "desc|..." from
    // HsFontFromDescription.
    std::map<std::string, HsFont*> fonts;
    std::set<std::string> families;
    // Set at the first listing, so a family installed while the program runs is not noticed.
    bool listed = false;
    PangoContext* measure = nullptr;  // metrics at design values, without hinting
};
// Made at first use, so static objects of other files may ask for fonts during start-up whatever
// the order of initialisation.
FontCache& g_fonts()
{
    static FontCache* cache = new FontCache;
    return *cache;
}

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which the bytes of UTF-8 text can be.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Removes the suffix and returns true only when something is left before it: " bold" alone stays
// as it is, so a face name never becomes empty. The text must already be in lower case.
bool StripSuffix(std::string& lower, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (lower.size() <= n || lower.compare(lower.size() - n, n, suffix) != 0)
        return false;
    lower.resize(lower.size() - n);
    return true;
}

// Called with the cache locked.
void ListFamilies(FontCache& cache)
{
    if (cache.listed)
        return;
    cache.listed = true;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    for (int i = 0; i < count; ++i)
        cache.families.insert(Lower(pango_font_family_get_name(families[i])));
    // The array belongs to the caller, the families in it to the font map, so just the array is
    // freed.
    g_free(families);
}

// Called with the cache locked, as it may create the shared context. Turning off metric hinting
// keeps widths and heights from being rounded to whole pixels.
PangoContext* MeasureContext(FontCache& cache)
{
    if (cache.measure == nullptr) {
        cache.measure = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(cache.measure, options);
        cairo_font_options_destroy(options);
    }
    return cache.measure;
}

// Zeroed memory from calloc, because CGdiObject::DeleteObject releases records with free. A record
// made with new must not be put in its place.
void* Allocate(size_t size) { return std::calloc(1, size); }

}  // namespace

// ---- fonts -----------------------------------------------------------------------------------

HsFont* HsFindFont(const char* face, double size)
{
    std::string name = face != nullptr && face[0] != '\0' ? face : "Arial";
    if (!HsIsUtf8(name))
        return nullptr;
    // Heights may come in negative, so only the magnitude counts and -12 finds the same font as
    // 12.
    size = std::fabs(size);
    char key[320];
    // Three decimals tell sizes apart: "Arial" at 12 gives "arial|12.000", and 12.0001 shares that
    // entry.
    std::snprintf(key, sizeof key, "%s|%.3f", Lower(name).c_str(), size);

    FontCache& cache = g_fonts();
    std::lock_guard<std::mutex> hold(cache.lock);
    auto found = cache.fonts.find(key);
    if (found != cache.fonts.end())
        return found->second;

    std::string base = Lower(name);
    bool bold = false, italic = false;
    // Style words are peeled off the end in any order until none is left. "Arial Bold Italic"
    // loses " italic" in the first round and " bold" in the second, leaving "arial" with both
    // flags set; a third round finds nothing and ends the loop.
    for (bool more = true; more;) {
        more = false;
        if (StripSuffix(base, " bold"))
            bold = more = true;
        else if (StripSuffix(base, " italic") || StripSuffix(base, " oblique"))
            italic = more = true;
    }
    // The faces the program names, as the free metric-compatible families installed here.
    std::vector<std::string> candidates;
    bool condensed = false;
    if (base == "arial") {
        candidates = {"liberation sans"};
    } else if (base == "arial narrow") {
        // Liberation 2 ships no Narrow; fontconfig then gives the nearest width of the family.
        candidates = {"liberation sans narrow", "liberation sans"};
        condensed = true;
    } else if (base == "verdana") {
        candidates = {"dejavu sans"};
    } else {
        candidates = {base};
    }
    ListFamilies(cache);
    std::string family;
    // The first candidate that is installed wins, so the order of the list is the order of
    // preference.
    for (const std::string& candidate : candidates)
        if (cache.families.count(candidate) != 0) {
            family = candidate;
            break;
        }
    // Checked here because Pango would otherwise quietly substitute some other family, and the
    // caller could not tell.
    if (family.empty())
        return nullptr;

    auto* font = new HsFont;
    font->name = name;
    font->size = size;
    font->desc = pango_font_description_new();
    pango_font_description_set_family(font->desc, family.c_str());
    pango_font_description_set_weight(font->desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font->desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The condensed width is asked for only when the ordinary family stands in; the Narrow family
    // is already narrow.
    if (condensed && family != "liberation sans narrow")
        pango_font_description_set_stretch(font->desc, PANGO_STRETCH_CONDENSED);
    // A point is a pixel here, as on a 1:1 context; Pango would otherwise scale by the DPI.
    pango_font_description_set_absolute_size(font->desc, std::max(size, 1.0) * PANGO_SCALE);
    cache.fonts.emplace(key, font);
    return font;
}

// The font for a Pango description, such as one taken from the desktop's settings, cached by its
// text form. Null when there is no description or it names no family. The description is copied,
// so the caller keeps its own.
HsFont* HsFontFromDescription(const PangoFontDescription* desc)
{
    if (desc == nullptr || pango_font_description_get_family(desc) == nullptr)
        return nullptr;
    char* text = pango_font_description_to_string(desc);
    const std::string key = std::string("desc|") + text;
    g_free(text);

    FontCache& cache = g_fonts();
    std::lock_guard<std::mutex> hold(cache.lock);
    auto found = cache.fonts.find(key);
    if (found != cache.fonts.end())
        return found->second;
    auto* font = new HsFont;
    font->desc = pango_font_description_copy(desc);
    // Pango counts sizes in units of 1/PANGO_SCALE. A size of 10 is then set as 10 pixels,
    // following the same rule as HsFindFont; sizes below 1 are drawn as 1 while the recorded size
    // keeps the true value.
    font->size = pango_font_description_get_size(desc) / static_cast<double>(PANGO_SCALE);
    pango_font_description_set_absolute_size(font->desc, std::max(font->size, 1.0) * PANGO_SCALE);
    // The name is built with the words HsFindFont understands, so a record filled from this font
    // by CFont::SetNSFont carries its weight and slant in the face name.
    font->name = pango_font_description_get_family(desc);
    if (pango_font_description_get_weight(desc) >= PANGO_WEIGHT_BOLD)
        font->name += " Bold";
    if (pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL)
        font->name += " Italic";
    cache.fonts.emplace(key, font);
    return font;
}

// The text is made once, even when several threads ask together, and the returned reference stays
// good as long as the font does. Without a description it is empty.
const std::string& HsFont::Described()
{
    std::call_once(m_describedOnce, [&] {
        if (desc == nullptr)
            return;
        char* text = pango_font_description_to_string(desc);
        m_described = text;
        g_free(text);
    });
    return m_described;
}

// Measured on the first call and then returned from the member. It holds the font cache's lock
// because the measuring context is shared by the fonts.
const HsFont::Metrics& HsFont::GetMetrics()
{
    FontCache& cache = g_fonts();
    std::lock_guard<std::mutex> hold(cache.lock);
    if (m_measured)
        return m_metrics;
    // Set before measuring begins; the lock keeps other callers waiting until the values below are
    // filled in.
    m_measured = true;
    PangoContext* context = MeasureContext(cache);
    const double scale = PANGO_SCALE;

    PangoFontMetrics* metrics =
        pango_context_get_metrics(context, desc, pango_language_from_string("en"));
    const double ascent = pango_font_metrics_get_ascent(metrics) / scale;
    const double descent = pango_font_metrics_get_descent(metrics) / scale;
    const double height = pango_font_metrics_get_height(metrics) / scale;
    m_metrics.ascender = ascent;
    // Stored as a negative number, a depth below the baseline. With ascent 10, descent 3 and line
    // height 15, the descender is -3 and the leading 2; the leading is not allowed to go below
    // zero.
    m_metrics.descender = -descent;
    m_metrics.leading = std::max(0.0, height - ascent - descent);
    m_metrics.underlineThickness = pango_font_metrics_get_underline_thickness(metrics) / scale;
    pango_font_metrics_unref(metrics);

    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, desc);
    // Cap height: how far the ink of "H" rises above the baseline.
    pango_layout_set_text(layout, "H", 1);
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    // Both values count down from the top of the layout, so their difference is the rise above the
    // baseline: a baseline at 12 and ink starting at 3 give a cap height of 9.
    m_metrics.capHeight = (pango_layout_get_baseline(layout) - ink.y) / scale;
    // Pango has no maximum advance; the widest printable ASCII character stands for it.
    for (char c = ' '; c <= '~'; ++c) {
        pango_layout_set_text(layout, &c, 1);
        pango_layout_get_extents(layout, nullptr, &logical);
        m_metrics.maxAdvance = std::max(m_metrics.maxAdvance, logical.width / scale);
    }
    g_object_unref(layout);

    // The slant is read from the loaded font through HarfBuzz, because Pango's metrics do not
    // include it. If no font loads, the angle keeps its initial value.
    PangoFont* loaded = pango_context_load_font(context, desc);
    if (loaded != nullptr) {
        hb_font_t* hb = pango_font_get_hb_font(loaded);
        if (hb != nullptr)
            m_metrics.italicAngle = hb_style_get_value(hb, HB_STYLE_TAG_SLANT_ANGLE);
        g_object_unref(loaded);
    }
    return m_metrics;
}

// ---- shared temporaries and system records ---------------------------------------------------

CFont* HsTempFont()
{
    // One object for the whole process, never freed. It is shared, so what it holds lasts only
    // until its next user; IsTemporary knows it by its address.
    static CFont* font = new CFont;
    return font;
}
CBrush* HsTempBrush()
{
    static CBrush* brush = new CBrush;
    return brush;
}
CPen* HsTempPen()
{
    static CPen* pen = new CPen;
    return pen;
}
CBitmap* HsTempBitmap()
{
    static CBitmap* bitmap = new CBitmap;
    return bitmap;
}
tagLOGFONT* HsTempFontRecord()
{
    static tagLOGFONT record;
    return &record;
}
// Stock brushes have the ids 0 to 5 and stock pens 6 to 8; null for an id outside the range lets
// GetStockObject try one kind after the other.
tagLOGBRUSH* HsStockBrush(int id) { return id >= 0 && id < 6 ? &g_stockBrushes[id] : nullptr; }
tagEXTLOGPEN* HsStockPen(int id) { return id >= 6 && id < 9 ? &g_stockPens[id - 6] : nullptr; }

namespace {

// A temporary only borrows what is attached to it, and Attach relies on this test to keep it from
// freeing another object's record.
bool IsTemporary(const CGdiObject* object)
{
    return object == HsTempFont() || object == HsTempBrush() || object == HsTempPen() ||
           object == HsTempBitmap();
}

// Tells whether a record belongs to the layer, in which case no object may free it. Covered are
// the GetStockObject records, the permanent stock tables, system colour brushes and what the
// shared temporaries hold at this moment.
bool IsSystemRecord(const void* record)
{
    // Without this, null would match a temporary that has no record.
    if (record == nullptr)
        return false;
    const auto* bytes = static_cast<const char*>(record);
    const auto within = [bytes](const void* array, size_t size) {
        const auto* start = static_cast<const char*>(array);
        return bytes >= start && bytes < start + size;
    };
    return record == &g_logBrush || record == &g_logPen || record == &g_logFont ||
           within(g_stockBrushes, sizeof g_stockBrushes) ||
           within(g_stockPens, sizeof g_stockPens) || HsIsSysColorBrush(record) ||
           record == HsTempFontRecord() ||
           record == HsTempFont()->m_pRecord || record == HsTempBrush()->m_pRecord ||
           record == HsTempPen()->m_pRecord || record == HsTempBitmap()->m_pRecord;
}

}  // namespace

// From the moment this is set, CGdiObject::DeleteObject no longer frees records or searches the
// contexts for them.
void HsSetMainFrameClosing(bool closing) { g_mainFrameClosing = closing; }
bool HsMainFrameClosing() { return g_mainFrameClosing; }

// ---- live contexts and objects ----------------------------------------------------------------

namespace {

// Guards the two sets below. It is not recursive, so nothing called while it is held may create,
// select or destroy a context or graphic object.
std::mutex g_liveLock;
// Only objects that have been selected into a context are listed: a context asks about nothing
// else, and the many objects that are made and freed without ever being drawn with (a template's
// controls are built by the thousand) then cost no lock and no allocation.
std::unordered_set<const CGdiObject*>& LiveObjects()
{
    // Held on the heap and never freed, so that static objects destroyed at process exit can still
    // take themselves off the list.
    static auto* objects = new std::unordered_set<const CGdiObject*>;
    return *objects;
}
// The size of the set, readable without the lock, which lets the destructor of CGdiObject skip the
// lock while the set is empty.
std::atomic<size_t> g_liveObjectCount{0};
std::set<CDC*>& LiveContexts()
{
    static auto* contexts = new std::set<CDC*>;
    return *contexts;
}

// A record about to be freed leaves every context that has it selected; the context falls back
// to what a new one starts with.
void Unselect(const void* record)
{
    // The record and the object pointer are cleared together, so a context never keeps an object
    // whose record has gone. One record may be selected in several contexts, hence the walk over
    // the whole set.
    std::lock_guard<std::mutex> hold(g_liveLock);
    for (CDC* dc : LiveContexts()) {
        if (dc->m_pLogPen == record) {
            dc->m_pLogPen = nullptr;
            dc->m_pPen = nullptr;
        }
        if (dc->m_pLogBrush == record) {
            dc->m_pLogBrush = nullptr;
            dc->m_pBrush = nullptr;
        }
        if (dc->m_pLogFont == record) {
            dc->m_pLogFont = nullptr;
            dc->m_pFont = nullptr;
        }
    }
}

}  // namespace

// Contexts are entered here and removed by HsDcDestroyed. One left in the set after its end would
// be written to by the next Unselect.
void HsDcCreated(CDC* dc)
{
    std::lock_guard<std::mutex> hold(g_liveLock);
    LiveContexts().insert(dc);
}

void HsDcDestroyed(CDC* dc)
{
    std::lock_guard<std::mutex> hold(g_liveLock);
    LiveContexts().erase(dc);
}

void HsGdiObjectSelected(const CGdiObject* object)
{
    std::lock_guard<std::mutex> hold(g_liveLock);
    // Selecting the same object again changes nothing; the counter is updated only when the set
    // has grown.
    if (LiveObjects().insert(object).second)
        g_liveObjectCount.store(LiveObjects().size(), std::memory_order_relaxed);
}

// Compares the pointer without following it, so it may be asked about an object that has been
// destroyed. An object that was never selected gives false, even while it exists.
bool HsGdiObjectAlive(const CGdiObject* object)
{
    std::lock_guard<std::mutex> hold(g_liveLock);
    return LiveObjects().count(object) != 0;
}

// ---- CGdiObject ------------------------------------------------------------------------------

CGdiObject::CGdiObject() = default;

CGdiObject::~CGdiObject()
{
    // The class is named because virtual dispatch in a destructor stops at this class anyway;
    // derived classes with more to release do so in their own destructors.
    CGdiObject::DeleteObject();
    // Only a selected object is listed; while none is, a freed one needs no lock.
    if (g_liveObjectCount.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> hold(g_liveLock);
    if (LiveObjects().erase(this) != 0)
        g_liveObjectCount.store(LiveObjects().size(), std::memory_order_relaxed);
}

// Takes over a record after releasing the old one. Whether it will be freed is settled here: a
// system record, or a record given to a shared temporary, is marked as borrowed; any other now
// belongs to this object.
BOOL CGdiObject::Attach(void* record)
{
    CGdiObject::DeleteObject();
    m_system = IsTemporary(this) || IsSystemRecord(record) ? 1 : 0;
    m_pRecord = record;
    return TRUE;
}

// Gives the record up without freeing it. The caller becomes responsible for one that was owned,
// and contexts that have it selected are left as they are.
void* CGdiObject::Detach()
{
    void* record = m_pRecord;
    m_pRecord = nullptr;
    m_system = 0;
    return record;
}

// Releases the record and leaves the object empty and ready for use again; FALSE means that there
// was nothing to release. An owned record is first taken out of the contexts and then freed, in
// that order, so that no context is left pointing at freed memory.
BOOL CGdiObject::DeleteObject()
{
    if (m_pRecord == nullptr)
        return FALSE;
    // A region's content is its list of shapes, which CRgn::DeleteObject clears, so the pointer is
    // dropped here without being freed.
    if (m_kind == kRegion) {
        m_pRecord = nullptr;
        return TRUE;
    }
    // A borrowed record's image belongs to its owner; platform fonts are never released.
    if (m_kind == kBitmap && m_system == 0) {
        auto* bitmap = static_cast<tagBITMAP*>(m_pRecord);
        // The image goes before the record, as the record holds the sole pointer to it here.
        if (bitmap->bmType == 0 && bitmap->bmImage != nullptr) {
            cairo_surface_destroy(static_cast<cairo_surface_t*>(bitmap->bmImage));
            bitmap->bmImage = nullptr;
        }
    }
    // A borrowed record is merely let go. While the main frame closes, owned records stay
    // allocated and the contexts untouched; the process is about to end.
    if (m_system == 0 && !HsMainFrameClosing()) {
        Unselect(m_pRecord);
        std::free(m_pRecord);
    }
    m_pRecord = nullptr;
    m_system = 0;
    return TRUE;
}

// ---- CPen ------------------------------------------------------------------------------------

namespace {

// A zeroed pen record with room for count dash entries, replacing the pen's own record.
tagEXTLOGPEN* NewPenRecord(CPen& pen, int count)
{
    pen.CGdiObject::DeleteObject();
    // The structure already has room for one entry, so this leaves one to spare: two dashes
    // allocate the structure plus 8 bytes. Zero or a negative count adds nothing.
    const size_t entries = count > 0 ? static_cast<size_t>(count) : 0;
    auto* record = static_cast<tagEXTLOGPEN*>(Allocate(sizeof(tagEXTLOGPEN) + 4 * entries));
    pen.m_pRecord = record;
    pen.m_system = 0;
    return record;
}

}  // namespace

CPen::CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

CPen::CPen(int style, int width, const tagLOGBRUSH* brush, int count, const DWORD* entries)
{
    // Widths below 1 are raised to 1 in this constructor; the CreatePen functions store the width
    // as given.
    if (width < 1) {
        std::fprintf(stderr, "Internal Error! CPen::CPen width < 1. Setting Width to 1\n");
        width = 1;
    }
    CreatePen(style, width, brush, count, entries);
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    tagEXTLOGPEN* record = NewPenRecord(*this, 0);
    if (record == nullptr)
        return FALSE;
    record->elpPenStyle = static_cast<DWORD>(style);
    record->elpWidth = static_cast<DWORD>(width);
    record->elpColor = colour;
    return TRUE;
}

// Like the plain form, but colour, style and hatch come from a brush and a dash pattern may
// follow. Without a brush the zeroed record means colour 0, black. With a count but no entries the
// pen is created without a pattern.
BOOL CPen::CreatePen(int style, int width, const tagLOGBRUSH* brush, int count,
                     const DWORD* entries)
{
    tagEXTLOGPEN* record = NewPenRecord(*this, count);
    if (record == nullptr)
        return FALSE;
    record->elpPenStyle = static_cast<DWORD>(style);
    record->elpWidth = static_cast<DWORD>(width);
    if (brush != nullptr) {
        record->elpBrushStyle = brush->lbStyle;
        record->elpColor = brush->lbColor;
        record->elpHatch = brush->lbHatch;
    }
    if (count > 0 && entries != nullptr) {
        record->elpNumEntries = static_cast<DWORD>(count);
        // The entries run on past the one the header declares; the record was sized for them.
        std::memcpy(reinterpret_cast<char*>(record) + offsetof(tagEXTLOGPEN, elpStyleEntry),
                    entries, 4 * static_cast<size_t>(count));
    }
    return TRUE;
}

BOOL CPen::CreatePenIndirect(tagLOGPEN* pen)
{
    if (pen == nullptr)
        return FALSE;
    // The width is a point in this structure and its x alone is used.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

int CPen::GetExtLogPen(tagEXTLOGPEN*)
{
    MessageBox(nullptr, "CPen::GetExtLogPen() not defined or used in VT", "KL Core", 1);
    return 0;
}

// ---- CBrush ----------------------------------------------------------------------------------

CBrush::CBrush() { m_kind = kBrush; }

// The kind is set before the record exists, because DeleteObject chooses what to release by kind.
CBrush::CBrush(COLORREF colour)
{
    m_kind = kBrush;
    CreateSolidBrush(colour);
}

CBrush::CBrush(CBitmap* bitmap)
{
    m_kind = kBrush;
    auto* record = static_cast<tagLOGBRUSH*>(Allocate(sizeof(tagLOGBRUSH)));
    if (record == nullptr)
        return;
    record->lbStyle = BS_HOLLOW;
    // Only a bitmap record of type 1 would give a pattern, and this layer makes none.
    const tagBITMAP* bits = bitmap != nullptr ? bitmap->Record() : nullptr;
    if (bits != nullptr && bits->bmType == 1)
        record->lbHatch = reinterpret_cast<uintptr_t>(bits->bmImage);
    m_pRecord = record;
}

// A brush that owns its record is recoloured in place: the record keeps its address, so contexts
// that have it selected go on pointing at it and see the new colour. A new record is allocated
// only when there is none or when it is borrowed.
BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    // A borrowed stock record must not change under its other users.
    if (m_pRecord == nullptr || m_system != 0) {
        // Lets a borrowed record go without freeing it and clears the borrowed mark, so that the
        // record allocated next is owned and freed later.
        Detach();
        m_pRecord = Allocate(sizeof(tagLOGBRUSH));
        if (m_pRecord == nullptr)
            return FALSE;
    }
    Record()->lbStyle = BS_SOLID;
    Record()->lbColor = colour;
    return TRUE;
}

// The caller receives a copy, so changing it does not affect the brush.
BOOL CBrush::GetLogBrush(tagLOGBRUSH* brush)
{
    if (brush == nullptr || m_pRecord == nullptr)
        return FALSE;
    *brush = *Record();
    return TRUE;
}

// ---- CFont -----------------------------------------------------------------------------------

namespace {

// Releases the font's old record first, so arguments that point into that record have to be copied
// before this is called. May return null when memory is short.
tagLOGFONT* NewFontRecord(CFont& font)
{
    font.CGdiObject::DeleteObject();
    font.m_pRecord = Allocate(sizeof(tagLOGFONT));
    font.m_system = 0;
    return font.Record();
}

// Longer names are cut to fit. Clearing the field first and copying one byte less than its size
// keeps a zero at the end; a null face leaves the name empty.
void CopyFace(tagLOGFONT* record, const char* face)
{
    std::memset(record->lfFaceName, 0, sizeof record->lfFaceName);
    if (face != nullptr)
        std::strncpy(record->lfFaceName, face, sizeof record->lfFaceName - 1);
}

}  // namespace

CFont::CFont() { m_kind = kFont; }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const char* face)
{
    tagLOGFONT* record = NewFontRecord(*this);
    if (record == nullptr)
        return FALSE;
    // Sign carries no meaning in this layer: -12 and 12 are stored alike.
    record->lfHeight = std::abs(height);
    record->lfWidth = std::abs(width);
    record->lfEscapement = escapement;
    record->lfOrientation = orientation;
    record->lfWeight = weight;
    record->lfItalic = italic;
    record->lfUnderline = underline;
    record->lfStrikeOut = strikeOut;
    record->lfCharSet = charSet;
    record->lfOutPrecision = outPrecision;
    record->lfClipPrecision = clipPrecision;
    record->lfQuality = quality;
    record->lfPitchAndFamily = pitchAndFamily;
    CopyFace(record, face);
    // The result tells whether a font was found. When it was not, the record still exists with the
    // requested values but without a platform font.
    return CreateNSFont(record);
}

BOOL CFont::CreateFontIndirect(const tagLOGFONT* font)
{
    if (font == nullptr)
        return FALSE;
    // The record this may point to is freed by NewFontRecord on the next line, so the values are
    // taken out first.
    const tagLOGFONT given = *font;  // font may be this object's own record
    tagLOGFONT* record = NewFontRecord(*this);
    if (record == nullptr)
        return FALSE;
    *record = given;
    record->lfHeight = std::abs(record->lfHeight);
    record->lfWidth = std::abs(record->lfWidth);
    record->lfFaceName[sizeof record->lfFaceName - 1] = '\0';
    // The font in the given record is not trusted to match its face and height; CreateNSFont looks
    // it up again.
    record->lfPlatformFont = nullptr;
    return CreateNSFont(record);
}

BOOL CFont::CreatePointFont(int tenths, const char* face, CDC*)
{
    tagLOGFONT* record = NewFontRecord(*this);
    if (record == nullptr)
        return FALSE;
    // Tenths of a point become whole points, with the sign dropped: 120 and -120 both give 12, and
    // 125 also gives 12. The width then becomes 12 * 2 / 3 = 8.
    record->lfHeight = tenths / 10 > 0 ? tenths / 10 : tenths / -10;
    record->lfWidth = record->lfHeight * 2 / 3;
    record->lfWeight = 500;
    record->lfQuality = 232;
    CopyFace(record, face);
    return CreateNSFont(record);
}

// Connects a record with a real font. Face and height alone decide the choice, so bold and italic
// have to be part of the face name; the weight and italic fields are not consulted.
BOOL CFont::CreateNSFont(tagLOGFONT* font)
{
    if (font == nullptr)
        return FALSE;
    // Worked on as a copy so that a name filling the whole field still ends in a zero, without
    // changing the record.
    char face[sizeof font->lfFaceName];
    std::memcpy(face, font->lfFaceName, sizeof face);
    face[sizeof face - 1] = '\0';
    font->lfPlatformFont = HsFindFont(face, std::abs(font->lfHeight));
    return font->lfPlatformFont != nullptr;
}

// The reverse of CreateNSFont: describes an existing platform font in a record. With a null font
// only the pointer is stored and the other fields keep their values.
void CFont::SetNSFont(tagLOGFONT* font, void* platformFont)
{
    if (font == nullptr)
        return;
    font->lfPlatformFont = platformFont;
    auto* platform = static_cast<HsFont*>(platformFont);
    if (platform == nullptr)
        return;
    const HsFont::Metrics& metrics = platform->GetMetrics();
    // The fraction is dropped, so a font of size 12.7 is described with height 12.
    font->lfHeight = static_cast<LONG>(platform->size);
    font->lfWidth = 0;
    font->lfEscapement = 500;
    font->lfOrientation = 500;
    font->lfWeight = 500;
    font->lfItalic = static_cast<BYTE>(static_cast<int>(metrics.italicAngle));
    font->lfUnderline = static_cast<BYTE>(static_cast<int>(metrics.underlineThickness));
    font->lfStrikeOut = 0;
    font->lfCharSet = 0;
    font->lfOutPrecision = 0;
    font->lfClipPrecision = 0;
    font->lfQuality = 0;
    font->lfPitchAndFamily = 0;
    // The name may include " Bold" or " Italic"; HsFindFont reads these back when a font is
    // created from this record.
    CopyFace(font, platform->name.c_str());
}

int CFont::GetLogFont(tagLOGFONT* font)
{
    if (font == nullptr || m_pRecord == nullptr)
        return 0;
    *font = *Record();
    // The copy describes the font without referring to it; CreateFontIndirect finds the platform
    // font again from the face and height.
    font->lfPlatformFont = nullptr;
    return static_cast<int>(sizeof(tagLOGFONT));
}

// ---- CRgn ------------------------------------------------------------------------------------

namespace {

// A heap-allocated shape without points. The region it is added to owns it and deletes it in
// ClearCommandList.
HsRgnShape* NewShape(LONG kind, int l = 0, int t = 0, int r = 0, int b = 0, int w = 0, int h = 0)
{
    return new HsRgnShape{kind, {l, t, r, b, w, h}, {}};
}

}  // namespace

CRgn::CRgn() { m_kind = kRegion; }

CRgn::~CRgn()
{
    ClearCommandList();
    DeleteObject();
}

// Adds a rectangle to what the region already holds, as the other Create functions do with their
// shapes. To replace the content use SetRectRgn, which clears it first.
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b)
{
    m_shapes.Add(NewShape(HsRgnShape::kRect, l, t, r, b));
    return TRUE;
}

BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    m_shapes.Add(NewShape(HsRgnShape::kRoundRect, l, t, r, b, w, h));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b)
{
    m_shapes.Add(NewShape(HsRgnShape::kEllipse, l, t, r, b));
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const tagPOINT* points, int count, int)
{
    // A null pointer is refused only when points are expected; a count of zero gives a polygon
    // without points.
    if (points == nullptr && count > 0)
        return FALSE;
    HsRgnShape* shape = NewShape(HsRgnShape::kPolygon);
    for (int i = 0; i < count; ++i)
        shape->points.Add(points[i]);
    m_shapes.Add(shape);
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const tagRECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    // Unlike CreateRectRgn this replaces the region's shapes, because it goes through SetRectRgn.
    SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
    return TRUE;
}

void CRgn::SetRectRgn(int l, int t, int r, int b)
{
    ClearCommandList();
    CreateRectRgn(l, t, r, b);
}

// Moves the shapes of both sources into this region, which leaves the sources empty unless one of
// them is this region. The shapes themselves are not copied, so each still has exactly one owner
// afterwards.
BOOL CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    if (a == nullptr || b == nullptr)
        return FALSE;
    // Either source may be this region itself ("rgn.CombineRgn(&rgn, &other, ...)").
    CPtrArray combined;
    combined.Append(a->m_shapes);
    // For an intersection a separator marks where the shapes of a end and those of b begin. In the
    // other modes the two lists simply follow one another.
    if (mode == RGN_AND)
        combined.Add(NewShape(HsRgnShape::kSeparator));
    // With the same region given twice its shapes are taken once; listing them twice would have
    // them deleted twice later.
    if (b != a)
        combined.Append(b->m_shapes);
    // The old shapes of a third region are deleted here. If this region is a source, its shapes
    // are already in the combined list and must survive, so its list is just emptied below.
    if (this != a && this != b)
        ClearCommandList();
    // Emptied without deleting, since the shapes now belong to the combined list.
    a->m_shapes.RemoveAll();
    b->m_shapes.RemoveAll();
    m_shapes.RemoveAll();
    m_shapes.Append(combined);
    return TRUE;
}

BOOL CRgn::RectInRegion(const tagRECT*)
{
    if (m_pRecord != nullptr)
        MessageBox(nullptr, "CRgn::RectInRegion call not implemented", "Internal error", 0);
    return 0;
}

// Deletes the shapes and empties the list; the array holds plain pointers and would not delete
// them itself.
void CRgn::ClearCommandList()
{
    for (void* shape : m_shapes)
        delete static_cast<HsRgnShape*>(shape);
    m_shapes.RemoveAll();
}

// Releases the shapes before the base class drops the record. The result comes from the base
// class, so it is FALSE for a region without a record even if shapes were deleted.
BOOL CRgn::DeleteObject()
{
    ClearCommandList();
    return CGdiObject::DeleteObject();
}

// ---- CBitmap ---------------------------------------------------------------------------------

namespace {

// An empty, zeroed record in place of the old one, whose image is released with it. The zero in
// bmType marks the image as a Cairo surface that DeleteObject destroys.
tagBITMAP* NewBitmapRecord(CBitmap& bitmap)
{
    bitmap.CGdiObject::DeleteObject();
    bitmap.m_pRecord = Allocate(sizeof(tagBITMAP));
    bitmap.m_system = 0;
    return bitmap.Record();
}

// The PNG as a 32-bit image with alpha whatever the file held (Cairo decodes opaque files
// as 24-bit), so that every image of the layer has one pixel format.
cairo_surface_t* LoadPng(const std::string& path)
{
    cairo_surface_t* decoded = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports failure through the status of a surface that is never null, and even a failed
    // surface has to be destroyed.
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32)
        return decoded;
    cairo_surface_t* image = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded),
        cairo_image_surface_get_height(decoded));
    // Painting onto the transparent image converts the pixels; opaque ones arrive with full alpha.
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    return image;
}

}  // namespace

CBitmap::CBitmap() { m_kind = kBitmap; }

CBitmap::~CBitmap()
{
    if (m_pRecord != nullptr)
        DeleteObject();
}

// Loads the picture with this number from the resource folder: id 12 reads "Bitmap_12.png". The
// old content is dropped first, so a failure leaves an empty bitmap and not the earlier picture.
BOOL CBitmap::LoadBitmap(unsigned id)
{
    tagBITMAP* record = NewBitmapRecord(*this);
    if (record == nullptr)
        return FALSE;
    const std::string path = HsResourceFolder() + "/Bitmap_" + std::to_string(id) + ".png";
    struct stat info;
    // A missing file is not reported as a failure: the bitmap keeps its zeroed record, with size 0
    // by 0 and no image. FALSE is kept for a file that exists but cannot be decoded.
    if (stat(path.c_str(), &info) != 0)
        return TRUE;
    cairo_surface_t* image = LoadPng(path);
    if (image == nullptr) {
        HsLog("CBitmap::LoadBitmap: %s could not be decoded (not a PNG file?)", path.c_str());
        return FALSE;
    }
    record->bmImage = image;
    record->bmWidth = cairo_image_surface_get_width(image);
    record->bmHeight = cairo_image_surface_get_height(image);
    record->bmWidthBytes = cairo_image_surface_get_stride(image);
    record->bmPlanes = 1;
    record->bmBitsPixel = 32;
    record->bmOwner = this;
    return TRUE;
}

BOOL CBitmap::LoadBitmap(const char* id)
{
    // The pointer is a number in disguise, as in the Windows resource macros, and is not followed.
    // The text of a name would not work here.
    return LoadBitmap(static_cast<unsigned>(reinterpret_cast<uintptr_t>(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int w, int h)
{
    tagBITMAP* record = NewBitmapRecord(*this);
    if (record == nullptr)
        return FALSE;
    record->bmWidth = w;
    record->bmHeight = h;
    record->bmWidthBytes = 4 * w;
    record->bmPlanes = 1;
    record->bmBitsPixel = 32;
    record->bmOwner = this;
    // Tested after the record is filled, so a refused size can still be read back from the bitmap,
    // which has no image.
    if (w <= 0 || h <= 0)
        return FALSE;
    // Cairo clears new images to transparent black, premultiplied as asked.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return FALSE;
    }
    record->bmImage = image;
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int w, int h, UINT, UINT, const void*)
{
    // The planes, depth and initial bits are not used: the result is a transparent 32-bit image.
    return CreateCompatibleBitmap(nullptr, w, h);
}

// The copy shares the image pointer without taking a reference, so it is good only while this
// bitmap keeps its image.
BOOL CBitmap::GetBitmap(tagBITMAP* bitmap)
{
    if (bitmap == nullptr || m_pRecord == nullptr)
        return FALSE;
    *bitmap = *Record();
    return TRUE;
}

// Returns the shared temporary, so the result is valid until the next call and must not be
// deleted. The record is merely borrowed and stays with its owner.
CBitmap* CBitmap::FromHandle(void* record)
{
    CBitmap* temporary = HsTempBitmap();
    temporary->Attach(record);
    return temporary;
}

// ---- images ----------------------------------------------------------------------------------

namespace {

// Unpremultiplied components of one 32-bit pixel.
void Components(uint32_t pixel, bool hasAlpha, BYTE rgba[4])
{
    // Stored colours are already multiplied by alpha, so they are divided by it again, with half
    // of alpha added for rounding. Alpha 128 and component 64 give (64 * 255 + 64) / 128 = 128.
    // The cap at 255 catches components larger than their alpha, and alpha 0 gives black without a
    // division by zero.
    const unsigned a = hasAlpha ? pixel >> 24 : 255;
    const unsigned c[3] = {(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
    for (int i = 0; i < 3; ++i)
        rgba[i] = static_cast<BYTE>(a == 0 ? 0 : std::min(255u, (c[i] * 255 + a / 2) / a));
    rgba[3] = static_cast<BYTE>(a);
}

// Asked before pixels or image sizes are read, since Cairo offers those for image surfaces only.
bool IsImage(cairo_surface_t* image)
{
    return image != nullptr && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE;
}

// A copy of the w x h part at (xs, ys) in which every pixel of exactly the key colour is
// transparent.
cairo_surface_t* KeyedCopy(cairo_surface_t* image, int xs, int ys, int w, int h, COLORREF key)
{
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    // Replaces the pixels of the copy, alpha included, instead of blending them. The negative
    // offset brings the source point (xs, ys) to the corner of the copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, -xs, -ys);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo has to complete pending drawing before the memory is read directly, and has to be told
    // through mark_dirty once it has been changed.
    cairo_surface_flush(copy);
    unsigned char* data = cairo_image_surface_get_data(copy);
    const int stride = cairo_image_surface_get_stride(copy);
    // The key has red in its lowest byte while the pixels have blue there, so both are brought to
    // the order red, green, blue: key 0x0000FF becomes 255, 0, 0.
    const BYTE want[3] = {static_cast<BYTE>(key & 0xFF), static_cast<BYTE>((key >> 8) & 0xFF),
                          static_cast<BYTE>((key >> 16) & 0xFF)};
    for (int y = 0; data != nullptr && y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            BYTE rgba[4];
            Components(row[x], true, rgba);
            // The comparison uses colours without their alpha, so a half transparent pixel of the
            // key colour is removed too. Pixels already transparent need no change.
            if (rgba[3] != 0 && rgba[0] == want[0] && rgba[1] == want[1] && rgba[2] == want[2])
                row[x] = 0;
        }
    }
    cairo_surface_mark_dirty(copy);
    return copy;
}

// Draws the part of source at (xs, ys, ws, hs) scaled into x, y, w, h, clipped there.
void DrawPart(cairo_t* cr, cairo_surface_t* source, double x, double y, double w, double h,
              double xs, double ys, double ws, double hs, double alpha)
{
    cairo_save(cr);
    // The saved state does not include the current path; a path left over from earlier drawing
    // would otherwise become part of the clip.
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    if (w == ws && h == hs) {
        // Shifts the picture so that the wanted part lands at the target: with xs 10 and x 50 the
        // offset is 40, and source column 10 appears at 50. The clip hides the rest.
        cairo_set_source_surface(cr, source, x - xs, y - ys);
        cairo_paint_with_alpha(cr, alpha);
    } else {
        // Only the source part is sampled, its edge pixels repeated outward, so that
        // scaling does not blend in the neighbouring pixels of the picture.
        cairo_surface_t* part = cairo_surface_create_for_rectangle(source, xs, ys, ws, hs);
        cairo_translate(cr, x, y);
        // Scaling comes after moving the origin, so the factor affects the size and not the
        // position. A part 10 wide drawn 20 wide gives a factor of 2.
        cairo_scale(cr, w / ws, h / hs);
        cairo_set_source_surface(cr, part, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, alpha);
        // The context's pattern holds its own reference, so the part can be released while still
        // set as the source.
        cairo_surface_destroy(part);
    }
    cairo_restore(cr);
}

// ---- copies kept with a picture that never changes ----------------------------------------------
//
// A window's drawing lies in the display server: a picture drawn there from this side is sent
// whole at every draw, and a scaled one is scaled again at every paint (a panel's backing
// picture, stretched over the whole panel, at each open of an editor). Such a picture keeps
// its copy in the server and, for each size it is drawn at, the scaled copy, made on the
// target's own kind of surface as the plain draw would scale it.

cairo_user_data_key_t g_copiesKey;
// Read by DrawKept; switching it off leaves existing copies in place and merely bypasses them.
bool g_useCopies = true;
// A picture keeps the copies it was last drawn from, up to a number and a size: a window
// resized again and again stretches its backing to every size in turn.
constexpr size_t kKeptCopies = 24;
// That is 16 MiB, counted at 4 bytes a pixel. Copies of 1000 by 1000 take 4,000,000 bytes, so four
// stay within the limit and a fifth pushes out the one unused for longest.
constexpr size_t kKeptBytes = size_t{16} << 20;

struct ImageCopy {
    // Compared as an address to tell copies for different targets apart; no reference is taken.
    cairo_device_t* display;  // the server's, null for a copy on this side
    int xs, ys, ws, hs, w, h;  // the part scaled and its size; the whole picture unscaled
    // Owned by the ImageCopies that lists it. The struct has no destructor, so an entry dropped
    // from the list needs its surface destroyed by hand.
    cairo_surface_t* surface;
};

struct ImageCopies {
    std::mutex lock;  // a template's loading threads may draw the picture too
    std::vector<ImageCopy> copies;  // the last used first
    // Runs when Cairo drops the picture's user data, so the copies go together with the picture.
    ~ImageCopies()
    {
        for (ImageCopy& copy : copies)
            cairo_surface_destroy(copy.surface);
    }
};

// True for a whole number small enough to be turned into an int: 3.0 passes, 3.5 and 2000000 do
// not.
bool Whole(double v) { return v == std::floor(v) && std::fabs(v) < 1e6; }

// The copy of the part of image at (xs, ys, ws, hs) as w x h for target, made when missing;
// null when there is none to make.
cairo_surface_t* CopyFor(ImageCopies& kept, cairo_surface_t* image, cairo_surface_t* target,
                         int xs, int ys, int ws, int hs, int w, int h)
{
    // Null for an image surface. Together with the part and the size it identifies a copy, so one
    // picture can serve the screen and memory images side by side. The caller holds the lock, and
    // must keep it until it has drawn, since a later call may destroy the returned surface.
    cairo_device_t* display = cairo_surface_get_device(target);
    for (size_t i = 0; i < kept.copies.size(); ++i) {
        const ImageCopy& c = kept.copies[i];
        if (c.display == display && c.xs == xs && c.ys == ys && c.ws == ws && c.hs == hs &&
            c.w == w && c.h == h) {
            // Moves the entry found to the front and the ones before it back by one: with A, B, C
            // a hit on C gives C, A, B. The end of the list is thus the copy unused for longest.
            std::rotate(kept.copies.begin(), kept.copies.begin() + static_cast<ptrdiff_t>(i),
                        kept.copies.begin() + static_cast<ptrdiff_t>(i) + 1);
            return kept.copies.front().surface;
        }
    }
    cairo_surface_t* copy = cairo_surface_create_similar(target, cairo_surface_get_content(image), w, h);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Drawn at full opacity, so one copy serves draws of any alpha; DrawKept applies the alpha
    // when it places the copy.
    DrawPart(cr, image, 0, 0, w, h, xs, ys, ws, hs, 1);
    cairo_destroy(cr);
    kept.copies.insert(kept.copies.begin(), ImageCopy{display, xs, ys, ws, hs, w, h, copy});
    size_t bytes = 0;
    for (const ImageCopy& c : kept.copies)
        bytes += size_t{4} * static_cast<size_t>(c.w) * static_cast<size_t>(c.h);
    // The newest copy stands at the front and the last remaining one is never dropped. A copy
    // larger than the whole budget is therefore still usable by the caller.
    while (kept.copies.size() > 1 && (kept.copies.size() > kKeptCopies || bytes > kKeptBytes)) {
        const ImageCopy& oldest = kept.copies.back();
        // The size is taken off and the surface destroyed before pop_back, after which the
        // reference to the entry is no longer valid.
        bytes -= size_t{4} * static_cast<size_t>(oldest.w) * static_cast<size_t>(oldest.h);
        cairo_surface_destroy(oldest.surface);
        kept.copies.pop_back();
    }
    return copy;
}

// Draws through a kept copy when image keeps them and one serves; false when it does not.
bool DrawKept(cairo_t* cr, cairo_surface_t* image, double x, double y, double w, double h,
              double xs, double ys, double ws, double hs, double alpha)
{
    // Present only on pictures passed to HsKeepImageCopies. False makes HsDrawImage draw the
    // picture directly, so each refusal in this function costs speed and not correctness.
    auto* kept = static_cast<ImageCopies*>(cairo_surface_get_user_data(image, &g_copiesKey));
    if (kept == nullptr || !g_useCopies)
        return false;
    cairo_surface_t* target = cairo_get_target(cr);
    const bool server = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_XLIB;
    const bool scaled = w != ws || h != hs;
    // Drawn 1:1 on this side, the picture itself is the fastest.
    if (!server && !scaled)
        return false;
    // Other targets, such as a PDF page, get the picture itself and not a copy scaled to pixels.
    if (!server && cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    // A copy scaled at whole pixels is the plain draw's only when placed at whole pixels.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    // The context may move the drawing by whole pixels but not scale, rotate or skew it, and the
    // target must not scale either. Otherwise one unit is not one pixel and the copy would be
    // resampled a second time.
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !Whole(m.x0) || !Whole(m.y0) ||
        scaleX != 1 || scaleY != 1)
        return false;
    for (double v : {x, y, w, h, xs, ys, ws, hs})
        if (!Whole(v))
            return false;
    // Unscaled, the whole picture's copy serves every part of it.
    const int imageWidth = cairo_image_surface_get_width(image);
    const int imageHeight = cairo_image_surface_get_height(image);
    // A scaled copy has the size drawn, an unscaled one the size of the picture. Sides over 8192
    // are left to the plain draw.
    const int width = static_cast<int>(scaled ? w : imageWidth);
    const int height = static_cast<int>(scaled ? h : imageHeight);
    if (width > 8192 || height > 8192)
        return false;
    // Held to the end of the function, past the drawing, so that another thread cannot evict the
    // copy while it is in use.
    const std::lock_guard<std::mutex> hold(kept->lock);
    cairo_surface_t* copy =
        scaled ? CopyFor(*kept, image, target, static_cast<int>(xs), static_cast<int>(ys),
                         static_cast<int>(ws), static_cast<int>(hs), width, height)
               : CopyFor(*kept, image, target, 0, 0, imageWidth, imageHeight, width, height);
    if (copy == nullptr)
        return false;
    // A scaled copy is already the part at its final size and is drawn from its corner. An
    // unscaled one is the whole picture, so the part is still picked out of it. Either way source
    // and target sizes agree and DrawPart does not scale.
    if (scaled)
        DrawPart(cr, copy, x, y, w, h, 0, 0, w, h, alpha);
    else
        DrawPart(cr, copy, x, y, w, h, xs, ys, ws, hs, alpha);
    return true;
}

}  // namespace

// Marks a picture as unchanging, which is the caller's promise: copies are not refreshed when its
// pixels change later. Marking it twice keeps the first set of copies.
void HsKeepImageCopies(cairo_surface_t* image)
{
    if (IsImage(image) && cairo_surface_get_user_data(image, &g_copiesKey) == nullptr)
        cairo_surface_set_user_data(image, &g_copiesKey, new ImageCopies,
                                    [](void* copies) { delete static_cast<ImageCopies*>(copies); });
}

// Returns the previous setting so that a caller can put it back.
bool HsUseImageCopies(bool on)
{
    const bool was = g_useCopies;
    g_useCopies = on;
    return was;
}

// The common way to the screen for pictures: the part (xs, ys, ws, hs) is drawn into (x, y, w, h)
// with the context's current alpha. With a key, pixels of that colour are left out. False means
// that there was no context or no usable image.
bool HsDrawImage(cairo_t* cr, cairo_surface_t* image, double x, double y, double w, double h,
                 double xs, double ys, double ws, double hs, const COLORREF* key)
{
    if (cr == nullptr || !IsImage(image))
        return false;
    // Nothing to draw counts as done. It also keeps zero sizes away from the division in DrawPart.
    if (w <= 0 || h <= 0 || ws <= 0 || hs <= 0)
        return true;
    // Kept copies hold the picture without a key applied, so a keyed draw does not use them.
    if (key == nullptr && DrawKept(cr, image, x, y, w, h, xs, ys, ws, hs, HsStateOf(cr)->g.alpha))
        return true;
    cairo_surface_t* source = image;
    cairo_surface_t* keyed = nullptr;
    if (key != nullptr) {
        // The copy contains just the part, so its origin replaces the source position afterwards.
        // Fractional sizes are rounded up: a width of 10.5 copies 11 columns.
        keyed = KeyedCopy(image, static_cast<int>(xs), static_cast<int>(ys),
                          static_cast<int>(std::ceil(ws)), static_cast<int>(std::ceil(hs)), *key);
        source = keyed;
        xs = ys = 0;
    }
    DrawPart(cr, source, x, y, w, h, xs, ys, ws, hs, HsStateOf(cr)->g.alpha);
    if (keyed != nullptr)
        cairo_surface_destroy(keyed);
    return true;
}

// Shares the surface by taking a reference of its own; the caller keeps its reference. The new one
// is taken before the old image is released, so setting the image already held does not destroy
// it.
void CImage::SetImage(void* image)
{
    auto* surface = static_cast<cairo_surface_t*>(image);
    if (surface != nullptr)
        cairo_surface_reference(surface);
    Destroy();
    m_image = surface;
}

void CImage::Destroy()
{
    if (m_image != nullptr)
        cairo_surface_destroy(static_cast<cairo_surface_t*>(m_image));
    m_image = nullptr;
}

int CImage::GetWidth() const
{
    auto* image = static_cast<cairo_surface_t*>(m_image);
    return image != nullptr ? cairo_image_surface_get_width(image) : 0;
}

int CImage::GetHeight() const
{
    auto* image = static_cast<cairo_surface_t*>(m_image);
    return image != nullptr ? cairo_image_surface_get_height(image) : 0;
}

// Draws the whole picture at its natural size, without scaling, and returns what HsDrawImage
// reports.
BOOL CImage::BitBlt(void* ctx, int x, int y, UINT)
{
    if (m_image == nullptr)
        return FALSE;
    const int w = GetWidth(), h = GetHeight();
    return HsDrawImage(static_cast<cairo_t*>(ctx), static_cast<cairo_surface_t*>(m_image), x, y,
                       w, h, 0, 0, w, h);
}

BOOL CImage::AlphaBlend(void* ctx, int x, int y, BYTE, BYTE alpha)
{
    if (m_image == nullptr || ctx == nullptr)
        return FALSE;
    // HsDrawImage takes its opacity from the context's state and not from an argument, so it is
    // set around the call: 255 means opaque and 128 about 0.5. It is put back to 1 afterwards, or
    // later pictures would be faded too.
    HsGState& state = HsStateOf(static_cast<cairo_t*>(ctx))->g;
    state.alpha = alpha / 255.0;
    const BOOL drew = BitBlt(ctx, x, y, 0);
    state.alpha = 1;
    return drew;
}

// Source and target have the same size, so this form never scales. It returns TRUE whenever there
// is an image, whatever came of the drawing.
BOOL CImage::BitBlt(void* ctx, int x, int y, int w, int h, int xs, int ys, UINT)
{
    if (m_image == nullptr)
        return FALSE;
    HsDrawImage(static_cast<cairo_t*>(ctx), static_cast<cairo_surface_t*>(m_image), x, y, w, h,
                xs, ys, w, h);
    return TRUE;
}

BOOL CImage::BitBlt(void* ctx, const tagRECT& dst, const tagPOINT& src, UINT rop)
{
    // Right and bottom are exclusive, so a rectangle from 10 to 30 is 20 wide.
    return BitBlt(ctx, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, src.x,
                  src.y, rop);
}

// The form that can scale, as the source part has a size of its own. Without a context there is
// nothing to draw and the call counts as successful.
BOOL CImage::AlphaBlend(void* ctx, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                        BYTE, BYTE alpha)
{
    if (m_image == nullptr)
        return FALSE;
    if (ctx == nullptr)
        return TRUE;
    HsGState& state = HsStateOf(static_cast<cairo_t*>(ctx))->g;
    state.alpha = alpha / 255.0;
    HsDrawImage(static_cast<cairo_t*>(ctx), static_cast<cairo_surface_t*>(m_image), x, y, w, h,
                xs, ys, ws, hs);
    state.alpha = 1;
    return TRUE;
}

BOOL CImage::AlphaBlend(void* ctx, const tagRECT& dst, const tagRECT& src, BYTE unused,
                        BYTE alpha)
{
    return AlphaBlend(ctx, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top,
                      src.left, src.top, src.right - src.left, src.bottom - src.top, unused,
                      alpha);
}

// Gives one pixel as red, green, blue and alpha, with the colours not multiplied by alpha. FALSE
// for a position outside the picture or a pixel format other than the two 32-bit ones, and rgba is
// then left untouched.
BOOL HsGetImagePixel(void* image, int x, int y, BYTE rgba[4])
{
    auto* surface = static_cast<cairo_surface_t*>(image);
    if (!IsImage(surface) || rgba == nullptr)
        return FALSE;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return FALSE;
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return FALSE;
    // Pending drawing has to reach the memory before it is read.
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) +
                               static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    // The top byte of an RGB24 pixel is undefined, so such pixels are reported as opaque.
    Components(reinterpret_cast<const uint32_t*>(row)[x], format == CAIRO_FORMAT_ARGB32, rgba);
    return TRUE;
}

BOOL HsSaveImagePng(void* image, const char* path)
{
    auto* surface = static_cast<cairo_surface_t*>(image);
    if (!IsImage(surface) || path == nullptr)
        return FALSE;
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
}

// ---- image lists -----------------------------------------------------------------------------

HIMAGELIST ImageList_Create(int, int, UINT, int, int) { return new HIMAGELIST__; }

// The pointer is stored as given and no reference to the image is taken here.
int ImageList_Add(HIMAGELIST list, void* image, void*)
{
    if (list != nullptr)
        list->images.push_back(image);
    return 0;
}

// A null list is accepted, as deleting null does nothing; the destructor of CImageList relies on
// that. Detach a list from its CImageList before destroying it here, or it is deleted twice.
BOOL ImageList_Destroy(HIMAGELIST list)
{
    delete list;
    return TRUE;
}

CImageList::~CImageList() { ImageList_Destroy(m_hImageList); }

BOOL CImageList::Attach(HIMAGELIST list)
{
    if (list == nullptr)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

// The caller takes over the list; the destructor then finds null and deletes nothing.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

// ---- stock records ---------------------------------------------------------------------------

bool HsIsStockRecord(const void* record)
{
    // Covers the records handed out by GetStockObject, not the permanent tables that HsStockBrush
    // and HsStockPen point into.
    return record == &g_logBrush || record == &g_logPen || record == &g_logFont;
}

// The result points to a shared record that the next call for the same kind overwrites, so a
// caller that needs two brushes at once has to copy the first. Ids 0 to 5 are brushes and 6 to 8
// pens; then come the two fonts, and another id shows a message and gives null.
void* GetStockObject(int id)
{
    if (tagLOGBRUSH* brush = HsStockBrush(id)) {
        g_logBrush = *brush;
        return &g_logBrush;
    }
    if (tagEXTLOGPEN* pen = HsStockPen(id)) {
        g_logPen = *pen;
        return &g_logPen;
    }
    if (id == ANSI_VAR_FONT || id == SYSTEM_FONT) {
        // Resets the fields that an earlier call or a caller may have changed before the few that
        // matter are set.
        g_logFont = tagLOGFONT{};
        std::strcpy(g_logFont.lfFaceName, "Arial");
        g_logFont.lfHeight = id == ANSI_VAR_FONT ? 12 : 16;
        g_logFont.lfWidth = 8;
        g_logFont.lfWeight = 400;
        // May be null when the substitute family for Arial is not installed; the record is
        // returned all the same.
        g_logFont.lfPlatformFont = HsFindFont("Arial", g_logFont.lfHeight);
        return &g_logFont;
    }
    char text[80];
    std::snprintf(text, sizeof text, "GetStockObject() - info on object %d requested!", id);
    MessageBox(nullptr, text, "KL Core", 1);
    return nullptr;
}
