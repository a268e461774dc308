// VTAppVars and KLAttr.
#include "shell/AppVars.h"

#include "hostshim/FreeFunctions.h"
#include "hostshim/Wnd.h"

void VTAppVars::SetAppVar(DWORD key, DWORD value)
{
    for (int i = 0; i + 1 < m_vars.GetSize(); i += 2) {
        if (m_vars[i] == key) {
            m_vars[i + 1] = value;
            return;
        }
    }
    m_vars.Add(key);
    m_vars.Add(value);
}

DWORD VTAppVars::GetAppVar(DWORD key) const
{
    for (int i = 0; i + 1 < m_vars.GetSize(); i += 2)
        if (m_vars[i] == key)
            return m_vars[i + 1];
    return 0xFFFFFFFFu;
}

DWORD VTAppVars::GetAppVarGUID()
{
    DWORD key = 1;
    for (;;) {
        bool used = false;
        for (int i = 0; i + 1 < m_vars.GetSize() && !used; i += 2)
            used = m_vars[i] == key;
        if (!used)
            break;
        ++key;
    }
    m_vars.Add(key);
    m_vars.Add(0);
    return key;
}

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
    m_x = m_y = m_width = m_height = 0;
    m_style = 3;
}
