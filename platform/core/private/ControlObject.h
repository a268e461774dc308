// Runs a control operation on the control's own window object, or on a temporary one bound to
// its view for the one call when the view has none of that class (SendDlgItemMessage's list
// actions, the list-box exchanges).
#pragma once

#include "hostshim/Wnd.h"

// fn(T&) runs on registered when it is a T, else on a temporary T over view; its result.
template <typename T, typename Fn>
auto HsWithControlObject(HWND view, CWnd* registered, Fn&& fn)
{
    T temporary;
    T* object = dynamic_cast<T*>(registered);
    if (object == nullptr) {
        temporary.m_hWnd = view;
        object = &temporary;
    }
    // The temporary object lets go of the view before it is destroyed.
    struct Release {
        T& wnd;
        ~Release() { wnd.m_hWnd = nullptr; }
    } release{temporary};
    return fn(*object);
}
