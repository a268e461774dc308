// VTAppVars, the main frame's store of (key, value) pairs, and KLAttr, the attribute record of a
// window's position and size that the frame and the document windows keep.
#pragma once

#include "hostshim/Arrays.h"
#include "hostshim/Types.h"

class CWnd;

class VTAppVars {
public:
    // Replaces the value of an existing key, else appends the pair.
    void SetAppVar(DWORD key, DWORD value);
    // The value of the first pair with the key; -1 (all bits set) when there is none.
    DWORD GetAppVar(DWORD key) const;
    // The smallest key from 1 up that no pair uses, appended with the value 0.
    DWORD GetAppVarGUID();

    // Keys and values one after the other.
    CDWordArray m_vars;
};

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
