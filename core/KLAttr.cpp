// KLAttr.
#include "core/KLAttr.h"

#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"

// Takes a snapshot of a window's outer rectangle, moved into its parent's client coordinates;
// later moves show only after another Refresh.
void KLAttr::Refresh()
{
    if (m_wnd == nullptr) {
        m_x = 0;
        m_y = 0;
        m_width = GetSystemMetrics(22);
        m_height = GetSystemMetrics(23);
        return;
    }
    RECT rect{};
    m_wnd->GetWindowRect(&rect);
    m_width = rect.right - rect.left;
    m_height = rect.bottom - rect.top;
    POINT corner{rect.left, rect.top};
    if (CWnd* parent = m_wnd->GetParent())
        parent->ScreenToClient(&corner);
    m_x = corner.x;
    m_y = corner.y;
}

void KLAttr::Init()
{
    // The window pointer and the remaining values are left as they are.
    m_x = m_y = m_width = m_height = 0;
    m_style = 3;
}
