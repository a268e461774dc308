// TVTEdit: painting. The background is tiled from the window's corner; the controls draw
// themselves, each under its own clip and origin, only where the paint needs them.
#include <cmath>
#include <vector>

#include "controls/VTControl.h"
#include "core/KLFileBitmap.h"
#include "core/VTBasics.h"
#include "editor/TVTEdit.h"
#include "editor/VTCallback.h"
#include "editor/VTControlArray.h"
#include "editor/VTEditDoc.h"
#include "editor/VTEditModule.h"
#include "hostshim/Dc.h"
#include "hostshim/Gdi.h"

namespace {

// The middle byte of a COLORREF is green, so the value reads the same with red and blue swapped.
constexpr COLORREF kOverlayGreen = 0x00FF00;

// Uses whichever pen is selected in dc. All four edges are drawn at the coordinates given, so
// callers holding exclusive right and bottom edges subtract 1 first.
void DrawClosedPath(CDC* dc, int left, int top, int right, int bottom)
{
    dc->MoveTo(left, top);
    dc->LineTo(right, top);
    dc->LineTo(right, bottom);
    dc->LineTo(left, bottom);
    dc->LineTo(left, top);
}

}  // namespace

void TVTEdit::OnPaint()
{
    if (!IsWindowVisible())
        return;
    CPaintDC dc(this);
    // Until the panel is created, or while its template is changing, the controls are left alone.
    // This path also leaves m_painted unset and a pending reload waiting for a later full paint.
    if ((m_pDoc && m_pDoc->m_templateChanged) || !m_created) {
        CRect client;
        GetClientRect(&client);
        PaintTheBackground(dc, &client);
        return;
    }
    PaintWithClipV2(dc);
    CPen green(0, 2, kOverlayGreen);
    CPen* previous = dc.SelectObject(&green);
    // A control drag takes precedence over the selection frame; both read the same start and end
    // points.
    if (m_dragInProgress) {
        DrawControlDrag(&dc);
    } else if (m_selectFrameActive) {
        CRect frame(m_dragFrameStart.x, m_dragFrameStart.y, m_dragFrameEnd.x, m_dragFrameEnd.y);
        DrawFrame(frame, &dc);
    }
    // The old pen must go back before green is destroyed at the end of the function, or dc would
    // still hold a dead pen.
    dc.SelectObject(previous);
    m_painted = 1;
    // Clearing the flag before posting gives one message per request. Posting rather than sending
    // lets this paint finish before the reload runs.
    if (m_reloadAfterPaint) {
        m_reloadAfterPaint = 0;
        PostMessage(kMsgReloadAfterPaint, 0, 0);
    }
}

void TVTEdit::PaintWithClipV2(CDC& dc)
{
    CRect box;
    dc.GetClipBox(&box);
    CRect area(box.left, box.top, box.left + box.Width(), box.top + box.Height());
    PaintTheBackground(dc, &area);

    const bool customSkin = m_pDoc && m_pDoc->m_hasCustomSkin;
    if (AreaBitmap && !customSkin && m_pWndo)
        AreaBitmap->StretchBlt(&dc, -m_scrollX, -m_scrollY, m_pWndo->m_width, m_pWndo->m_height, 0,
                               0, AreaBitmap->GetWidth(), AreaBitmap->GetHeight());
    if (!m_pDoc)
        return;
    // The lock covers both lists, so it stays held while every visible control runs its doPaint.
    HsCriticalLock hold(&m_paintLock);
    for (const std::vector<VTControl*>* list :
         {&m_pDoc->m_backgroundControls, &m_pDoc->m_foregroundControls}) {
        // Each list is walked backwards: A, B, C paints as C, B, A, leaving A on top where they
        // overlap.
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            VTControl* control = *it;
            if (control->GetHide())
                continue;
            // Panel coordinates become window coordinates: m_left 120, width 40 and scroll 50 give
            // 70 to 110.
            const CRect rect(control->m_left - m_scrollX, control->m_top - m_scrollY,
                             control->m_left - m_scrollX + control->m_width,
                             control->m_top - m_scrollY + control->m_height);
            if (!NeedsToDrawRect(&rect))
                continue;
            dc.GetClip();
            CRect clip = rect;
            // The clip uses window coordinates like rect, so it is set before the origin moves to
            // the control's corner.
            dc.SetClipRect(&clip);
            dc.OffsetOrigin(rect.left, rect.top);
            control->doPaint(dc);
            dc.SetClip();
        }
    }
}

void TVTEdit::PaintTheBackground(CDC& dc, CRect* area)
{
    KLFileBitmap* picture = m_pCallback ? m_pCallback->GetBackgroundBitmap() : nullptr;
    if (!picture)
        picture = m_pInstrumentPicture;
    if (!picture) {
        const CRect whole(0, 0, m_bitmapWidth, m_bitmapHeight);
        const VTSkin* skin = m_pCallback ? m_pCallback->VTSkin() : nullptr;
        CBrush brush(skin ? skin->backgroundColour : m_bkColor);
        dc.FillRect(area ? area : &whole, &brush);
        return;
    }
    const int w = picture->GetWidth();
    const int h = picture->GetHeight();
    // An empty picture would make the divisions below divide by zero.
    if (w == 0 || h == 0)
        return;
    const int extentX = area ? area->right + 1 : m_createAttr.m_width;
    const int extentY = area ? area->bottom + 1 : m_createAttr.m_height;
    // Rounds up so a partly covered tile still counts: right 200 and width 64 give (201 + 63) / 64
    // = 4 columns.
    const int columns = (extentX + w - 1) / w;
    const int rows = (extentY + h - 1) / h;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            picture->BitBlt(&dc, c * w, r * h, w, h + 1, 0, 0);
}

void TVTEdit::DrawControlDrag(CDC* dc)
{
    if (!m_pControls)
        return;
    // Drag distance and scroll are combined once: start 20, end 50 and scroll 10 move a control at
    // 100 to 120.
    const int dx = m_dragFrameEnd.x - m_dragFrameStart.x - m_scrollX;
    const int dy = m_dragFrameEnd.y - m_dragFrameStart.y - m_scrollY;
    for (int i = 0; i < m_pControls->GetSize(); ++i) {
        VTControl* control = m_pControls->GetAt(i);
        if (!control->GetSelected())
            continue;
        const int x = control->m_left + dx;
        const int y = control->m_top + dy;
        DrawClosedPath(dc, x, y, x + control->m_width - 1, y + control->m_height - 1);
    }
}

void TVTEdit::DrawFrame(CRect& rect, CDC* dc)
{
    DrawClosedPath(dc, rect.left, rect.top, rect.right - 1, rect.bottom - 1);
}

void TVTEdit::SetBitmapSize()
{
    CRect client;
    GetClientRect(&client);
    m_bitmapWidth = static_cast<short>(client.Width());
    m_bitmapHeight = static_cast<short>(client.Height());
}

void TVTEdit::ReleasePictures()
{
    if (m_pInstrumentPicture) {
        // The picture goes back through KLFileBitmaps instead of being deleted here. Nulling the
        // pointer makes a second call harmless and lets PaintTheBackground fall back to a solid
        // fill.
        KLFileBitmaps.FreeKLFileBitmap(m_pInstrumentPicture);
        m_pInstrumentPicture = nullptr;
    }
    m_bitmapWidth = 0;
    m_bitmapHeight = 0;
}

void TVTEdit::CreateBitmaps(CProgressCtrl* progress)
{
    // An ordinary panel builds its bitmaps once; m_wjMode forces the call even when they already
    // exist.
    if (m_pDoc && (m_wjMode || !m_pDoc->m_bitmapsCreated))
        m_pDoc->CreateBitmaps(progress);
}
