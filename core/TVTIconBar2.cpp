// TVTIconBar2: layout, drawing and the mouse of the button bar.
#include "core/TVTIconBar2.h"

#include <cstdio>

#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/MsgBox.h"

namespace {

// The resource folder joined with a picture path (backslashes as the program writes them).
void ResourcePath(VTBasics* basics, const char* relative, char* out, int size)
{
    char folder[256] = {};
    if (basics != nullptr)
        basics->MainGetResourcePath(folder, sizeof folder);
    // A path that does not fit is cut at size - 1 characters and still ends with a zero.
    std::snprintf(out, size, "%s/%s", folder, relative);
}

}  // namespace

TVTIconBarButton::TVTIconBarButton(int number, const char* path, bool drawTransparent)
    : command(number), transparent(drawTransparent ? 1 : 0)
{
    // A number below 1 marks a separator, which Layout turns into a gap; it needs no picture, and
    // neither it nor an empty path brings up the message box.
    if (path == nullptr || path[0] == 0 || number < 1)
        return;
    if (!TFileName(path).Exists()) {
        MessageBox(nullptr, path, "TVTIconBarButton::TVTIconBarButton - failed to find:", MB_OK);
        return;
    }
    picture = new KLFileBitmap(path);
    // The picture holds four frames side by side, so a file 96 pixels wide gives a 24 pixel
    // button.
    width = picture->GetWidth() / 4;
    height = picture->GetHeight();
}

TVTIconBarButton::~TVTIconBarButton() { delete picture; }

TVTIconBar2::TVTIconBar2(VTBasics* services, HMODULE instance, const char* backgroundPath)
    : basics(services), resources(instance)
{
    // The background is optional: a missing file is passed over without a message, and Paint then
    // skips that step.
    if (backgroundPath != nullptr && backgroundPath[0] != 0) {
        char path[600];
        ResourcePath(basics, backgroundPath, path, sizeof path);
        if (TFileName(path).Exists())
            background = new KLFileBitmap(path);
    }
}

TVTIconBar2::~TVTIconBar2()
{
    for (TVTIconBarButton* button : buttons)
        delete button;
    delete background;
}

void TVTIconBar2::SetFixedButtonSize(int width, int height)
{
    // Only buttons added afterwards take this size, because AddButton applies it once, as it makes
    // each button.
    fixedSize = 1;
    fixedWidth = width;
    fixedHeight = height;
}

void TVTIconBar2::AddButton(int command, const char* picture, bool transparent)
{
    char path[600] = {};
    if (picture != nullptr && picture[0] != 0)
        ResourcePath(basics, picture, path, sizeof path);
    auto* button = new TVTIconBarButton(command, path, transparent);
    if (fixedSize != 0 && button->picture != nullptr) {
        button->width = fixedWidth;
        button->height = fixedHeight;
    }
    buttons.push_back(button);
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void TVTIconBar2::EnableButton(int command, bool enabled)
{
    bool changed = false;
    for (TVTIconBarButton* button : buttons) {
        // Buttons that share a command all change together, and the bar is repainted only if one
        // of them really changed.
        if (button->command == command && (button->enabled != 0) != enabled) {
            button->enabled = enabled ? 1 : 0;
            changed = true;
        }
    }
    if (changed && m_hWnd != nullptr)
        Invalidate(FALSE);
}

void TVTIconBar2::SetButtonTip(int command, const char* text)
{
    const std::string tip = text != nullptr ? text : "";
    bool changed = false;
    for (TVTIconBarButton* button : buttons) {
        if (button->command == command && button->tip != tip) {
            button->tip = tip;
            changed = true;
        }
    }
    // The tip shown follows a change at once.
    if (changed && tipped != nullptr && tipped->command == command) {
        // Forgetting the button lets FollowTip get past its under == tipped test when the pointer
        // still rests on it and the new tip has text.
        tipped = nullptr;
        FollowTip(pointer);
    }
}

TVTIconBarButton* TVTIconBar2::GetButton(int command)
{
    for (TVTIconBarButton* button : buttons)
        if (button->command == command)
            return button;
    return nullptr;
}

// Walks the buttons from left to right and hands fn each one that has a picture, with its client
// rectangle; fn returns true to stop the walk. Painting, hit testing and tooltips all take their
// positions from here, so they agree.
template <typename Fn>
void TVTIconBar2::Layout(Fn fn)
{
    CRect client;
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    int x = kMargin;
    for (TVTIconBarButton* button : buttons) {
        if (button->command < 1) {
            x += kGap;
            continue;
        }
        // A button without a picture takes no room, so it can be neither painted nor hit.
        if (button->picture == nullptr)
            continue;
        const int top = (client.Height() - button->height) / 2;
        if (fn(*button, CRect(x, top, x + button->width, top + button->height)))
            return;
        // One free pixel parts neighbours: a 24 pixel button at x 4 covers 4 to 27 and the next
        // starts at 29.
        x += button->width + 1;
    }
}

// Leaves *out untouched when it returns false.
bool TVTIconBar2::GetButtonRect(int command, CRect* out)
{
    bool found = false;
    Layout([&](TVTIconBarButton& button, const CRect& rect) {
        if (button.command != command)
            return false;
        *out = rect;
        found = true;
        return true;
    });
    return found;
}

int TVTIconBar2::FindId(int x, int y)
{
    // 0 can mean "no button" because Layout never passes on a command below 1.
    int id = 0;
    Layout([&](TVTIconBarButton& button, const CRect& rect) {
        if (button.enabled == 0 || !rect.PtInRect(CPoint(x, y)))
            return false;
        id = button.command;
        return true;
    });
    return id;
}

// Unlike FindId this also finds disabled buttons, so they show their tips too.
TVTIconBarButton* TVTIconBar2::ButtonAt(int x, int y)
{
    TVTIconBarButton* found = nullptr;
    Layout([&](TVTIconBarButton& button, const CRect& rect) {
        if (!rect.PtInRect(CPoint(x, y)))
            return false;
        found = &button;
        return true;
    });
    return found;
}

void TVTIconBar2::FollowTip(CPoint point)
{
    TVTIconBarButton* under = m_hWnd != nullptr ? ButtonAt(point.x, point.y) : nullptr;
    if (under != nullptr && under->tip.empty())
        under = nullptr;
    // Moves within one button end here and leave its tooltip alone.
    if (under == tipped)
        return;
    tipped = under;
    removeAllTooltips();
    CRect rect;
    if (under == nullptr || !GetButtonRect(under->command, &rect))
        return;
    // A tooltip's rectangle holds its origin and its size.
    const RECT area = {rect.left, rect.top, rect.Width(), rect.Height()};
    addTooltip(&area, under->tip.c_str());
}

// Picks the picture frame: 0 at rest, 1 under the pointer, 2 held down, 3 disabled.
int TVTIconBar2::FrameOf(const TVTIconBarButton& button) const
{
    if (button.enabled == 0)
        return 3;
    if (pressing == 0)
        return button.command == hover ? 1 : 0;
    // While the mouse button is held, only the button it went down on can look pressed. Dragging
    // off it shows frame 0, and dragging back shows frame 2 again.
    return button.command == pressed && button.command == hover ? 2 : 0;
}

void TVTIconBar2::Paint()
{
    // Constructed even if nothing gets drawn, since it validates the window; otherwise WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A width of 0 would keep the tiling loop from ever advancing. A 128 pixel background in a 300
    // pixel bar is drawn at 0, 128 and 256, each stretched to the bar's height.
    if (background != nullptr && background->GetWidth() > 0) {
        const int w = background->GetWidth();
        for (int x = 0; x < client.Width(); x += w)
            background->StretchBlt(&dc, x, 0, w, client.Height(), 0, 0, w,
                                   background->GetHeight());
    }
    Layout([&](TVTIconBarButton& button, const CRect& rect) {
        // The first button to reach the right edge ends the drawing: in a bar 100 wide, a right
        // side of 99 is drawn and 100 is not.
        if (rect.right >= client.Width())
            return true;
        // Taken from the picture, because a fixed button width may differ; a 24 pixel frame in a
        // 32 pixel button is shifted by 4 to centre it.
        const int frameWidth = button.picture->GetWidth() / 4;
        const int x = rect.left + (button.width - frameWidth) / 2;
        const int y = (client.Height() - button.picture->GetHeight()) / 2;
        button.picture->BitBlt(&dc, x, y, frameWidth, button.picture->GetHeight(),
                               FrameOf(button) * frameWidth, 0);
        return false;
    });
}

void TVTIconBar2::PointerMoved(CPoint point)
{
    pointer = point;
    FollowTip(point);
    CRect client;
    GetClientRect(&client);
    const bool inside = client.PtInRect(point);
    // With the capture, moves outside the bar still arrive here, which is how it notices that the
    // pointer has left.
    if (inside && GetCapture() != m_hWnd)
        SetCapture();
    const int id = inside ? FindId(point.x, point.y) : 0;
    const int now = id != 0 ? id : -1;
    if (now != hover) {
        hover = now;
        Invalidate(FALSE);
    }
    // During a press the capture is kept even outside, so that the button release still reaches
    // the bar.
    if (!inside && pressing == 0) {
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        if (pressed != -1 || hover != -1) {
            pressed = -1;
            hover = -1;
            Invalidate(FALSE);
        }
    }
}

int TVTIconBar2::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign: under capture a point left of the bar arrives as 0xFFFF and must
    // become -1, not 65535.
    const CPoint point(static_cast<short>(lParam & 0xFFFF),
                       static_cast<short>((lParam >> 16) & 0xFFFF));
    switch (message) {
    case WM_PAINT:
        Paint();
        return 1;
    case WM_MOUSEMOVE:
        PointerMoved(point);
        return 1;
    case WM_MOUSELEAVE:
        PointerMoved(CPoint(-1, -1));
        return 1;
    case WM_LBUTTONDOWN:
    // The second press of a fast pair arrives as a double click; handled as a plain press, it
    // counts as a click of its own.
    case WM_LBUTTONDBLCLK: {
        pressing = 1;
        pointer = point;
        const int id = FindId(point.x, point.y);
        hover = id != 0 ? id : -1;
        if (id != 0 && id != pressed) {
            pressed = id;
            Invalidate(FALSE);
        }
        SetCapture();
        return 1;
    }
    case WM_LBUTTONUP: {
        pressing = 0;
        const int id = FindId(point.x, point.y);
        // A click counts only when the release falls on the enabled button that was pressed;
        // sliding off first cancels it.
        if (id != 0 && id == pressed) {
            if (GetCapture() == m_hWnd)
                ReleaseCapture();
            if (CWnd* parent = GetParent())
                parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
        }
        pressed = -1;
        hover = -1;
        Invalidate(FALSE);
        return 1;
    }
    case WM_DESTROY:
        // SetButtonTip reads through this pointer, so it must not outlive the buttons deleted
        // next.
        tipped = nullptr;
        for (TVTIconBarButton* button : buttons)
            delete button;
        // Emptied so that the destructor does not delete the same buttons again; the base class
        // still gets the message afterwards.
        buttons.clear();
        break;
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}
