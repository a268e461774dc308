// KLAttr, the attribute record of a window's position and size that the frame and the document
// windows keep.
#pragma once

#include <cstdint>

#include "hostshim/Types.h"

class CWnd;

class KLAttr {
public:
    KLAttr() { Init(); }
    explicit KLAttr(CWnd* wnd) : m_wnd(wnd) { Refresh(); }

    void SethWnd(CWnd* wnd)
    {
        m_wnd = wnd;
        Refresh();
    }
    // With a window: its outer size, and its top-left corner in its parent's client
    // coordinates (screen coordinates without a parent). Without one: position 0, 0 and the
    // virtual screen's size.
    void Refresh();
    void Refresh(CWnd* wnd)
    {
        m_wnd = wnd;
        Refresh();
    }
    // Position and size 0, style 3.
    void Init();

    CWnd* m_wnd = nullptr;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    DWORD m_style = 3;
    DWORD m_value1 = 0;
    DWORD m_exStyle = 0;
    DWORD m_value3 = 0;
};
