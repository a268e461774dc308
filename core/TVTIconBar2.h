// TVTIconBar2: the drawn button bar across the top of the bank, collection, studio and set
// windows: picture buttons (four frames side by side: normal, hover, pressed, disabled), gaps,
// a tiled background, per-button enabling. A click posts the button's command to the parent.
#pragma once

#include <string>
#include <vector>

#include "hostshim/Geometry.h"
#include "hostshim/Wnd.h"

class CDC;
class KLFileBitmap;
class VTBasics;

class TVTIconBarButton {
public:
    // A command below 1 is a gap; a missing picture file leaves the button without one.
    TVTIconBarButton(int command, const char* path, bool transparent);
    ~TVTIconBarButton();
    TVTIconBarButton(const TVTIconBarButton&) = delete;
    TVTIconBarButton& operator=(const TVTIconBarButton&) = delete;

    int command;
    KLFileBitmap* picture = nullptr;
    BYTE enabled = 1;
    BYTE transparent = 0;
    int width = 0;
    int height = 0;
    std::string tip;  // shown while the pointer rests on the button, enabled or not
};

class TVTIconBar2 : public CWnd {
public:
    static constexpr int kGap = 8;
    static constexpr int kMargin = 1;

    // The background picture is read under the resource folder when a path is given.
    TVTIconBar2(VTBasics* basics, HMODULE resources, const char* background);
    ~TVTIconBar2() override;

    void SetFixedButtonSize(int width, int height);
    // A picture path under the resource folder; a missing file is reported once.
    void AddButton(int command, const char* picture, bool transparent);
    void EnableButton(int command, bool enabled);
    // The text that names what the button does, or why it is disabled.
    void SetButtonTip(int command, const char* text);
    TVTIconBarButton* GetButton(int command);
    bool GetButtonRect(int command, CRect* out);
    // The enabled button under the point; 0 when none.
    int FindId(int x, int y);
    // The button under the point, enabled or not; null when none.
    TVTIconBarButton* ButtonAt(int x, int y);
    // The frame a button shows now (0 normal, 1 hover, 2 pressed, 3 disabled).
    int FrameOf(const TVTIconBarButton& button) const;

    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<TVTIconBarButton*> buttons;
    KLFileBitmap* background = nullptr;
    VTBasics* basics;
    HMODULE resources;
    int pressed = -1;
    int hover = -1;
    BYTE pressing = 0;
    BYTE fixedSize = 0;
    int fixedWidth = 0;
    int fixedHeight = 0;
    // The point the pointer was last reported at, in client coordinates.
    CPoint pointer{-1, -1};
    // The button whose tip the window shows now; null when none.
    TVTIconBarButton* tipped = nullptr;

private:
    // Walks the buttons with pictures: fn(button, rect) until it returns true.
    template <typename Fn>
    void Layout(Fn fn);
    void Paint();
    void PointerMoved(CPoint point);
    // Shows the tip of the button under the point as the window's one tooltip.
    void FollowTip(CPoint point);
};
