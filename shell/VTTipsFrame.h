// The window of its own that a tips window gets where the main frame keeps no child frames (the
// single-instrument editor): a top-level frame that hosts the one window, fills itself with it,
// passes it the commands of its keys, and takes places given in the asking window's client
// area to the same place on the screen.
#pragma once

#include "hostshim/Frame.h"
#include "hostshim/Types.h"

class VTTipsFrame : public CMDIChildWnd {
public:
    // A new frame over `over`'s client area, owned by `over` (it stays above that window), with
    // the tips window's keys; null when it cannot be made. It deletes itself with its window.
    static VTTipsFrame* Make(CWnd* over, HACCEL keys);

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWnd* m_hosted = nullptr;  // not owned: the tips window goes with its own window
    POINT m_origin = {};       // the asking window's client corner on the screen
    bool m_placed = false;
};
