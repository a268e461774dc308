// PlainButton: a small push-button window drawn by the program (grey face, one-pixel raised or
// sunken edge, centred caption) that tracks the mouse itself and tells its parent about a click
// released inside it. VTButtonCtrl is the one of a Button control: its click runs the control's
// action.
#pragma once

#include "hostshim/Wnd.h"

class CDC;
class VTButtonControl;

constexpr UINT kButtonClicked = 102;  // notification code of a click in message 202

class PlainButton : public CWnd {
public:
    PlainButton() = default;
    ~PlainButton() override = default;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool isInButton(CPoint point);
    // The face, edge and caption over a w by h client area.
    void PaintFace(CDC& dc, int w, int h);

    BYTE m_pressed = 0;
    BYTE m_inside = 0;

private:
    void OnPaint();
};

class VTButtonCtrl : public PlainButton {
public:
    explicit VTButtonCtrl(VTButtonControl& control) : m_pControl(&control) {}
    ~VTButtonCtrl() override = default;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    VTButtonControl* m_pControl;
};
