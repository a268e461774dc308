// VTShowValue: the small window over the editor that names the control under the mouse and
// shows its value, or hands the same text to the editor's help line.
#pragma once

#include "hostshim/Geometry.h"
#include "hostshim/Wnd.h"

class TVTEdit;
class VTControl;

// The value text a control shows for a numeric pop-up level (1 or 2 the tooltip, 3 the help
// line) into out (at least 256 bytes); false when the control shows none at that level.
bool ComposeValueText(VTControl* control, int level, bool helpOn, char* out, size_t size);

// Where a tip of `tip` size goes for a control rectangle already moved by the scroll position,
// inside bounds of the given size; lastMouseY is used by left-hand touch at the right edge.
CPoint PlaceValueTip(const CRect& control, tagSIZE tip, tagSIZE bounds, bool leftHandTouch,
                     int lastMouseY);

class VTShowValue : public CWnd {
public:
    explicit VTShowValue(TVTEdit* edit);

    using CWnd::Create;
    // Creates the tip as a hidden child of parent over rect.
    BOOL Create(CWnd* parent, const CRect& rect);
    // Composes and places the tip for a control; hides it when the control shows none. Shown
    // while the pointer is elsewhere (the control was reached with keys or the wheel, or its
    // value came from outside), it goes again a little later unless the pointer came to it.
    void SetText(VTControl* control, bool show);
    void Hide();
    // Composes the shown tip's text again for its control's value now; nothing when hidden.
    void Refresh();
    // The control whose value the tip shows; null while hidden.
    VTControl* Shown() const { return m_control; }
    // Showing waits while the mini keyboard or the in-place text entry is open.
    BOOL ShowWindow(int code);
    // Sizes the window to its text in the editor's thin font.
    void CalcRect();
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    CRect m_textRect;
    TVTEdit* m_pEdit;

private:
    bool OtherPopupOpen() const;
    // Whether the pointer lies over the control in the editor.
    bool PointerOver(const VTControl* control);
    // The tip's text for the control at the popup level 1 or 2; false when it shows none.
    bool TipText(VTControl* control, char* text, size_t size);
    void Paint();

    VTControl* m_control = nullptr;
};
