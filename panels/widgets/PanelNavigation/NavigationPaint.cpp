// PanelNavigation's paint: the lower row of the mode's tabs, stamped from two cached shapes, and
// above it the strip of the selected tab's sub-tabs, shifted right by half a tab.
#include <algorithm>
#include <cstdlib>

#include "hostshim/Dc.h"
#include "hostshim/DrawLayer.h"
#include "hostshim/Gdi.h"
#include "panels/frame/TextFormats.h"
#include "panels/widgets/PanelNavigation/PanelNavigation.h"

namespace {

// Colours, 0x00BBGGRR.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kLowerSelected = 0x242424;
constexpr COLORREF kLowerPlain = 0x1C1C1C;
constexpr COLORREF kLowerSelectedText = 0xE0E0E0;
constexpr COLORREF kLowerPlainText = 0x606060;
constexpr COLORREF kPartActive = 0x343434;
constexpr COLORREF kPartActiveText = 0x65F3C9;
constexpr COLORREF kStrip = 0x242424;
constexpr COLORREF kUpperSelected = 0x343434;
constexpr COLORREF kUpperPlain = 0x2C2C2C;
constexpr COLORREF kUpperSelectedText = 0xFFFFFF;
constexpr COLORREF kUpperPlainText = 0xA0A0A0;
constexpr COLORREF kUpperEdge = 0x909090;

constexpr int kDisabledAlpha = 192;
constexpr int kLowerTopSelected = 33;
constexpr int kLowerTopPlain = 34;
constexpr int kUpperBottom = 32;
constexpr int kStripBottom = 35;
// Shapes start above their rectangle, so that only their bottom corners show round.
constexpr int kTopOverhang = 6;
constexpr int kTabCorner = 10;
constexpr int kSmallCorner = 3;
// Labels are not made smaller than this, however low the bar.
constexpr int kLeastLabelHeight = 8;

// The labels' formats: a first line at the top (bottom alignment applies to single lines
// only), a second line at the bottom, or one line alone at the bottom of the whole tab.
constexpr unsigned kFirstLine = panelframe::kTextNoClip | panelframe::kTextWordBreak |
                                panelframe::kTextBottom | panelframe::kTextCentre;
constexpr unsigned kSecondLine = panelframe::kTextNoClip | panelframe::kTextSingleLine |
                                 panelframe::kTextBottom | panelframe::kTextCentre;
constexpr unsigned kOneLine = panelframe::kTextNoClip | panelframe::kTextTabs | panelframe::kTextBottom |
                              panelframe::kTextCentre;

// A rounded rectangle without an outline.
void Fill(CDC* dc, int left, int top, int right, int bottom, int corner, COLORREF colour)
{
    CBrush brush(colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    void* oldPen = dc->SelectObject(GetStockObject(NULL_PEN));
    dc->RoundRect(left, top, right, bottom, corner, corner);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

}  // namespace

HsDrawLayer* PanelNavigation::TabImage(CDC* dc, bool selected, int width, int height)
{
    HsDrawLayer*& image = m_tabImages[selected ? 1 : 0];
    if (image && image->Width() == width && image->Height() == height)
        return image;
    HsDrawLayerRelease(image);
    image = HsDrawLayerCreate(dc, width, height);
    if (CDC* layer = HsDrawLayerGetDC(image))
        Fill(layer, 0, -kTopOverhang, width, height, kTabCorner, selected ? kLowerSelected : kLowerPlain);
    return image;
}

// Font 4 is the skin's second custom font, 15 pixels bold unless the skin says otherwise: two
// lines of it overrun a row of the bar, so that two-line labels run into each other and cover
// their neighbours. The labels take its face and weight at its height or, where two lines
// would not fit between a label's insets, at the largest height at which they do; the font is
// made again only when font 4's height or the bar's height changes.
CFont* PanelNavigation::LabelFont(CDC* dc, CFont* base, int height)
{
    tagLOGFONT record{};
    if (!base || !base->GetLogFont(&record))
        return base;
    const int from = std::abs(static_cast<int>(record.lfHeight));
    if (m_labelFont && m_labelFontFrom == from && m_labelFontBar == height)
        return m_labelFont;
    // The room of a two-line label: a row less the label's insets (3 at the top, 2 below).
    const int room = std::min(height - kLowerTopPlain, kUpperBottom) - 5;
    CFont* font = nullptr;
    for (int size = std::max(from, kLeastLabelHeight); size >= kLeastLabelHeight; --size) {
        record.lfHeight = -size;
        delete font;
        font = new CFont;
        font->CreateFontIndirect(&record);
        CFont* old = dc->SelectObject(font);
        tagTEXTMETRIC metrics{};
        const bool measured = dc->GetTextMetrics(&metrics) != FALSE;
        if (old)
            dc->SelectObject(old);
        // A line's height is cut to whole pixels, so each may take one more; the first line's
        // baseline stands a pixel below its ascent.
        if (!measured || 2 * (metrics.tmHeight + 1) + 1 <= room)
            break;
    }
    delete m_labelFont;
    m_labelFont = font;
    m_labelFontFrom = from;
    m_labelFontBar = height;
    return m_labelFont;
}

void PanelNavigation::DrawText(CDC* dc, const _Tab* tab, const tagRECT& rect)
{
    CRect box(rect.left, rect.top, rect.right, rect.bottom);
    if (tab->first[0] && tab->second[0]) {
        box.top += 3;
        box.bottom -= 2;
        dc->DrawText(tab->first, -1, &box, panelframe::PlatformTextFormat(kFirstLine));
        dc->DrawText(tab->second, -1, &box, panelframe::PlatformTextFormat(kSecondLine));
        return;
    }
    const char* line = tab->first[0] ? tab->first : tab->second;
    // A label of one line without a break is a single line: its bottom alignment holds.
    if (line[0])
        dc->DrawText(line, -1, &box, panelframe::PlatformTextFormat(kOneLine | panelframe::kTextSingleLine));
}

void PanelNavigation::Paint(CDC* dc, void*, int width, int height)
{
    if (!dc)
        return;
    // At least a pixel: clicks divide by it.
    m_tabWidth = width / kRowTabs > 0 ? width / kRowTabs : 1;
    const int tabWidth = m_tabWidth;
    CRect all(0, 0, width, height);
    CBrush black(kBlack);
    dc->FillRect(&all, &black);
    dc->SetBkMode(1);
    VTCallback* callback = Callback();
    CFont* font = callback ? LabelFont(dc, callback->GetFont(4), height) : nullptr;
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;

    for (int i = 0; i < kRowTabs; ++i) {
        const _Tab* tab = m_current->tabs[i];
        if (!tab)
            continue;
        const bool selected = i == m_current->selected;
        const CRect rect(i * tabWidth, selected ? kLowerTopSelected : kLowerTopPlain, (i + 1) * tabWidth, height);
        if (tab->disabled)
            dc->SetAlphaTransparency(kDisabledAlpha);
        if (tab->keepsSelection) {
            const bool active = m_exiState == tab->identifier - 339;
            Fill(dc, rect.left + 2, rect.top + 3, rect.right - 2, rect.bottom - 2, kSmallCorner,
                 active ? kPartActive : kLowerPlain);
            dc->SetTextColor(active ? kPartActiveText : kLowerPlainText);
        } else {
            if (HsDrawLayer* image = TabImage(dc, selected, rect.Width(), rect.Height()))
                HsDrawLayerDrawInRect(dc, &rect, image);
            dc->SetTextColor(selected ? kLowerSelectedText : kLowerPlainText);
        }
        DrawText(dc, tab, rect);
        if (tab->disabled)
            dc->SetAlphaTransparency(0);
    }

    const _Tab* lower = m_current->tabs[m_current->selected];
    const _Row* sub = lower ? lower->subRow : nullptr;
    if (sub) {
        Fill(dc, 0, -kTopOverhang, width + 1, kStripBottom, kSmallCorner, kStrip);
        for (int j = 0; j < kUpperTabs; ++j) {
            const _Tab* tab = sub->tabs[j];
            if (!tab)
                continue;
            const bool selected = j == sub->selected;
            const CRect rect(j * tabWidth + tabWidth / 2 + 1, 0, (j + 1) * tabWidth + tabWidth / 2 - 1,
                             kUpperBottom);
            if (tab->disabled)
                dc->SetAlphaTransparency(kDisabledAlpha);
            Fill(dc, rect.left, rect.top - kTopOverhang, rect.right, rect.bottom, kSmallCorner,
                 selected ? kUpperSelected : kUpperPlain);
            dc->SetTextColor(selected ? kUpperSelectedText : kUpperPlainText);
            if (!selected && !tab->disabled) {
                CPen edge(0, 1, kUpperEdge);
                CPen* oldPen = dc->SelectObject(&edge);
                dc->MoveTo(rect.left + 4, rect.top + 1);
                dc->LineTo(rect.right - 4, rect.top + 1);
                dc->SelectObject(oldPen);
            }
            DrawText(dc, tab, rect);
            if (tab->disabled)
                dc->SetAlphaTransparency(0);
        }
    }
    if (oldFont)
        dc->SelectObject(oldFont);
}
