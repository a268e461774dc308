// The small shared windows: header text, spin control, raised grey frame and list placeholder.
#include "shell/SmallControls.h"

#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"

namespace {

constexpr int kMetricSystemLook = 15;
// These are the axes of the corner ellipse as RoundRect takes them, so each corner curves over 6
// pixels across and 4 down.
constexpr int kCornerWidth = 12;
constexpr int kCornerHeight = 8;
constexpr int kNullPen = 8;

}  // namespace

// ---- header text -------------------------------------------------------------------------------

LRESULT VTEditHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wParam != kColourQuestion)
        return CStatic::WindowProc(message, wParam, lParam);
    if (CDC* dc = GetDC()) {
        dc->SetTextColor(GetSysColor(3));
        dc->SetBkColor(GetSysColor(10));
        ReleaseDC(dc);
    }
    // The brush has the same colour index as the text background set above, so the letters stand
    // on an even ground. It belongs to the system, and whoever receives it must not delete it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(10));
}

// ---- spin control --------------------------------------------------------------------------------

TUpDown::TUpDown(CWnd* parent, int id, int x, int y, int width, int height, int, int)
    : m_parent(parent), m_id(id)
{
    // The constructor just fills in the record; there is no window until Create() reads it, so the
    // record can still be changed in between.
    m_attr.m_style = 3;
    m_attr.m_x = x;
    m_attr.m_y = y;
    m_attr.m_width = width;
    m_attr.m_height = height;
}

BOOL TUpDown::Create()
{
    // The record holds a size while the rectangle wants edges: x 10 with width 16 gives a right
    // edge of 26.
    const CRect rect(m_attr.m_x, m_attr.m_y, m_attr.m_x + m_attr.m_width, m_attr.m_y + m_attr.m_height);
    return CSpinButtonCtrl::Create(m_attr.m_style, rect, m_parent, static_cast<UINT>(m_id));
}

// ---- raised grey frame -----------------------------------------------------------------------------

void RaisedGrayFrame::OnSize(CDC* dc, const CRect& rect)
{
    // The platform reports the system look (metric 15) as on, under which the frame would go
    // straight to the window at sizing and be lost at the next paint: the frame is always
    // rendered into its picture, in the look's colours, and painted from there.
    (void)dc;
    const bool systemLook = GetSystemMetrics(kMetricSystemLook) != 0;
    delete m_picture;
    m_picture = new CBitmap;
    // On failure the picture stays null, which WM_PAINT tests for before it draws.
    if (!m_picture->CreateCompatibleBitmap(nullptr, rect.Width(), rect.Height())) {
        delete m_picture;
        m_picture = nullptr;
        return;
    }
    tagBITMAP record{};
    m_picture->GetBitmap(&record);
    CDC picture;
    if (!picture.AttachSurface(record.bmImage))
        return;
    // This ground stays visible in the corners that the rounded shapes below leave open.
    if (!systemLook) {
        CBrush grey(COLORREF(0x808080));
        const CRect all(0, 0, rect.Width(), rect.Height());
        picture.FillRect(&all, &grey);
    }
    // Without a pen the shapes get no outline, so each shows its brush colour right up to its
    // edge.
    void* previousPen = picture.SelectObject(GetStockObject(kNullPen));
    CRect shape = rect;
    // Fills the rounded shape at its current place, so the moves between the calls decide what
    // stays visible. The brush is local, so the earlier one is selected back before it goes out of
    // scope.
    auto draw = [&](int colour) {
        CBrush brush(GetSysColor(colour));
        CBrush* previous = picture.SelectObject(&brush);
        picture.RoundRect(shape.left, shape.top, shape.right, shape.bottom, kCornerWidth, kCornerHeight);
        picture.SelectObject(previous);
    };
    // Each shape covers most of the one before. For a rectangle of 0, 0, 101, 51 the first lies at
    // 1, 1, 101, 51, the second at 0, 0, 100, 50 and the face at 1, 1, 100, 50. What remains of
    // the first is a line at the right and bottom, and of the second a line at the top and left.
    shape.left += 1;
    shape.top += 1;
    draw(10);
    shape.left -= 1;
    shape.top -= 1;
    shape.right -= 1;
    shape.bottom -= 1;
    draw(systemLook ? 2 : 9);
    shape.left += 1;
    shape.top += 1;
    draw(systemLook ? 9 : 2);
    // By now the shape is that of the face, so the region leaves out both edge lines.
    delete m_region;
    m_region = new CRgn;
    if (!m_region->CreateRoundRectRgn(shape.left, shape.top, shape.right, shape.bottom, kCornerWidth,
                                      kCornerHeight)) {
        delete m_region;
        m_region = nullptr;
        ::MessageBox(nullptr, "Failed to create Region", "Errow", MB_OK);
    }
    picture.SelectObject(previousPen);
    // The surface came from the bitmap, so the context lets go of it before it ends.
    picture.Detach();
}

void RaisedGrayFrame::OnDestroy()
{
    // Both pointers are cleared after the delete, so the destructor can run this again after
    // WM_DESTROY without harm.
    delete m_picture;
    m_picture = nullptr;
    delete m_region;
    m_region = nullptr;
}

int RaisedGrayFrameWin::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE: {
        CWnd::MessageMap(message, wParam, lParam);
        // The size comes packed in one value: 0x00320064 is 100 wide (0x64) and 50 high (0x32).
        const int width = static_cast<int>(lParam & 0xFFFF);
        const int height = static_cast<int>((lParam >> 16) & 0xFFFF);
        CDC* dc = GetDC();
        // The picture is made one pixel larger each way: a client area of 100 by 50 gives one of
        // 101 by 51, of which painting copies 100 by 50.
        m_frame.OnSize(dc, CRect(0, 0, width + 1, height + 1));
        if (dc != nullptr)
            ReleaseDC(dc);
        // OnSize() draws into memory, so the new picture reaches the screen with the next
        // WM_PAINT.
        Invalidate();
        return 0;
    }
    case WM_PAINT: {
        // The paint context is made even when there is no picture, since it is what marks the area
        // as painted; without it WM_PAINT would keep coming.
        CPaintDC dc(this);
        if (m_frame.m_picture != nullptr) {
            CRect client;
            GetClientRect(&client);
            CDC memory;
            memory.CreateCompatibleDC(&dc);
            CBitmap* previous = memory.SelectObject(m_frame.m_picture);
            dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, 0);
            // The picture must not stay selected in a context, because the next WM_SIZE deletes
            // it.
            memory.SelectObject(previous);
        }
        return 1;
    }
    case WM_DESTROY:
        CWnd::MessageMap(message, wParam, lParam);
        m_frame.OnDestroy();
        return 1;
    default:
        return CWnd::MessageMap(message, wParam, lParam);
    }
}

// ---- list placeholder ----------------------------------------------------------------------------

VTListWindow::VTListWindow()
{
    ::MessageBox(CWnd::FromHandlePermanent(AfxGetMainWndHandle()),
               "VTBasics VTListWindow::VTListWindow() NOT BUILT!!", "Msg", MB_OK);
}
