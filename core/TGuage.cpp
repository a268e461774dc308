/*
 * Builds a progress bar in two steps, first recording the geometry and then making the window, so
 * that BottomGuage can turn a failed creation into null before it sets the range.
 */
#include "core/TGuage.h"

TGuage::TGuage(CWnd* parent, int id, int x, int y, int width, int height)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_id(id), m_parent(parent)
{
}

bool TGuage::Create()
{
    const RECT area{m_x, m_y, m_x + m_width, m_y + m_height};
    return CProgressCtrl::Create(m_style, area, m_parent, static_cast<UINT>(m_id)) != FALSE;
}

std::unique_ptr<TGuage> BottomGuage(CWnd* window, int low, int high)
{
    if (window == nullptr || window->GetSafeHwnd() == nullptr)
        return nullptr;
    constexpr int kHeight = 12;
    RECT client{};
    window->GetClientRect(&client);
    // A client bottom of 300 puts the bar at y 288 to 300.
    auto gauge = std::make_unique<TGuage>(window, -1, 0, client.bottom - kHeight,
                                          client.right - client.left, kHeight);
    if (!gauge->Create())
        return nullptr;
    gauge->SetRange32(low, high);
    return gauge;
}
