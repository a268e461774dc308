// The splash window: placed at its picture's size in the middle of the screen, it takes the
// pointer so that a click anywhere closes it, and closes itself at the end of its time.
#include "shell/SplashWindow.h"

#include "core/KLFileBitmap.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Geometry.h"

namespace {

constexpr UINT_PTR kCloseTimer = 1;
constexpr int kScreenWidthMetric = 12;
constexpr int kScreenHeightMetric = 13;

// The picture as a view of its own: a window's own content takes no clicks, a child does.
class SplashPicture : public CWnd {
public:
    explicit SplashPicture(CSplashWindow& splash) : m_splash(splash) {}
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT: {
            CPaintDC dc(this);
            if (KLFileBitmap* picture = m_splash.m_picture; picture != nullptr && picture->GetWidth() > 0)
                picture->BitBlt(&dc, 0, 0, picture->GetWidth(), picture->GetHeight(), 0, 0);
            return 1;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_CHAR:
            return m_splash.MessageMap(message, wParam, lParam);
        default:
            return CWnd::MessageMap(message, wParam, lParam);
        }
    }

private:
    CSplashWindow& m_splash;
};

}  // namespace

CSplashWindow::CSplashWindow(const char* picture, int milliseconds, int stay)
    : m_picture(picture != nullptr ? new KLFileBitmap(picture) : nullptr),
      m_milliseconds(milliseconds),
      m_stay(stay)
{
}

CSplashWindow::~CSplashWindow()
{
    delete m_pictureView;
    delete m_picture;
}

BOOL CSplashWindow::Create(CWnd* owner)
{
    return CWnd::Create(nullptr, "Orvane", 3, CRect(0, 0, 640, 400), owner, 1);
}

BOOL CSplashWindow::PreCreateWindow(CREATESTRUCT& cs)
{
    if (m_picture != nullptr && m_picture->GetWidth() > 0) {
        cs.cx = m_picture->GetWidth();
        cs.cy = m_picture->GetHeight();
        cs.x = (GetSystemMetrics(kScreenWidthMetric) - cs.cx) / 2;
        cs.y = (GetSystemMetrics(kScreenHeightMetric) - cs.cy) / 2;
    }
    // No frame, and above the other windows while it shows.
    cs.style |= static_cast<LONG>(WS_POPUP);
    cs.dwExStyle |= WS_EX_TOPMOST;
    return TRUE;
}

int CSplashWindow::MessageMap(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CREATE:
        SetWindowText("About...");
        if (m_milliseconds > 0)
            SetTimer(kCloseTimer, static_cast<UINT>(m_milliseconds), nullptr);
        SetCapture();
        if (m_picture != nullptr && m_picture->GetWidth() > 0) {
            auto* view = new SplashPicture(*this);
            if (view->Create(nullptr, "", 3,
                             CRect(0, 0, m_picture->GetWidth(), m_picture->GetHeight()), this, 1))
                m_pictureView = view;
            else
                delete view;
            ShowWindow(SW_SHOW);
            // The keys that close it come to the picture.
            if (m_pictureView != nullptr)
                m_pictureView->SetFocus();
        }
        return 0;
    case WM_TIMER:
        if (wParam == kCloseTimer && m_stay == 0)
            PostMessage(WM_CLOSE);
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        PostMessage(WM_CLOSE);
        return 1;
    case WM_CHAR:
        // Escape, Return and the keypad's Enter close it as a click does.
        if (const WPARAM key = wParam & 0xFF; key == 0x1B || key == '\r' || key == 0x03) {
            PostMessage(WM_CLOSE);
            return 1;
        }
        return 0;
    case WM_CLOSE:
        ReleaseCapture();
        DestroyWindow();
        return 1;
    case WM_PAINT: {
        // The picture is the image view's to draw.
        CPaintDC dc(this);
        return 1;
    }
    case WM_DESTROY:
        SplashWindowGone(this);
        delete this;
        return 1;
    default:
        return 0;
    }
}

CWnd* CreateSplashWindow(const char* picture, int milliseconds)
{
    auto* splash = new CSplashWindow(picture, milliseconds, 0);
    if (!splash->Create()) {
        delete splash;
        return nullptr;
    }
    return splash;
}
