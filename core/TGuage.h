// TGuage: a progress bar described before its window exists. The bank window's long operations
// put one along the bottom of the window while they run.
#pragma once

#include <memory>

#include "hostshim/Controls.h"

class TGuage : public CProgressCtrl {
public:
    // Records the values; no window yet.
    TGuage(CWnd* parent, int id, int x, int y, int width, int height);
    // The bar's window at the recorded place; true when it was made. Range and position are
    // the caller's; deleting the object destroys the bar.
    using CProgressCtrl::Create;
    bool Create();

    int m_x;
    int m_y;
    int m_width;
    int m_height;
    DWORD m_style = 3;  // a visible child
    int m_id;
    CWnd* m_parent;
};

// A made bar 12 pixels high along the bottom of the window, full width, with the range given;
// null when the window has no view to hold it.
std::unique_ptr<TGuage> BottomGuage(CWnd* window, int low, int high);
