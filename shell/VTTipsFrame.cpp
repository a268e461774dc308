// VTTipsFrame.
#include "shell/VTTipsFrame.h"

#include <cstring>

#include "shell/ShellMessages.h"

namespace {

constexpr DWORD kFrameStyle = WS_THICKFRAME | WS_MAXIMIZEBOX;

}  // namespace

VTTipsFrame* VTTipsFrame::Make(CWnd* over, HACCEL keys)
{
    auto* frame = new VTTipsFrame;
    if (over != nullptr)
        over->ClientToScreen(&frame->m_origin);
    // Made hidden: the tips window places and shows it once it holds the tips. The asking
    // window owns it, so it stays over that window when the user clicks there.
    if (!frame->Create(nullptr, "VT Fast Tips", kFrameStyle, CRect(0, 0, 310, 400), over)) {
        delete frame;
        return nullptr;
    }
    frame->m_hAccelTable = keys;
    return frame;
}

int VTTipsFrame::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HOST_SETCHILD:
        m_hosted = reinterpret_cast<CWnd*>(lParam);
        return 1;
    case WM_HOST_TITLE:
        SetTitle(reinterpret_cast<const char*>(lParam));
        return 1;
    case WM_MOVE:
        // The first place after the tips window is hosted is the asking window's: once on the
        // screen it is the user's.
        if (m_hosted != nullptr && !m_placed) {
            m_placed = true;
            CRect now;
            GetWindowRect(&now);
            MoveWindow(m_origin.x + static_cast<short>(lParam & 0xFFFF),
                       m_origin.y + static_cast<short>((lParam >> 16) & 0xFFFF), now.Width(), now.Height());
        }
        return 0;
    case WM_SIZE:
        if (m_hosted != nullptr && CWndListVerify(m_hosted)) {
            CRect client;
            GetClientRect(&client);
            m_hosted->MoveWindow(0, 0, client.Width(), client.Height());
        }
        return 0;
    case WM_DESTROY:
        m_hosted = nullptr;
        delete this;
        return 1;
    default:
        return CMDIChildWnd::MessageMap(message, wParam, lParam);
    }
}
