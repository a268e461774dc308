// VTMiniKbdPopup: a small keyboard under a note-valued control; a key gives the control the
// value of that key. Each editor's callback holds one, so an editor shows at most one.
#pragma once

#include "hostshim/Geometry.h"
#include "hostshim/Wnd.h"

class VTCallback;
class VTControl;

constexpr int kMiniKbdId = 24993;
// Posted by the popup to the editor window when it opens; sent when it closes without a key.
constexpr UINT kMsgMiniKbdOpened = 33767;
constexpr UINT kMsgMiniKbdNoChoice = 33120;
constexpr int kMiniKbdKeyWidth = 6;
constexpr int kMiniKbdStrip = 13;

class VTMiniKbdPopup : public CWnd {
public:
    explicit VTMiniKbdPopup(VTCallback* callback) : m_pCallback(callback) {}
    ~VTMiniKbdPopup() override;

    // The popup's rectangle for `keys` keys over control (left, top, width) in an editor of
    // clientWidth scrolled by (scrollX, scrollY); false when the editor is too narrow.
    static bool Placement(int left, int top, int width, int keys, int scrollX, int scrollY,
                          int clientWidth, CRect& out);
    // The key under a point of a client area width x height; -1 for none. A press must be
    // above the bottom edge.
    static int KeyAt(CPoint point, int width, int height, bool press);
    // Whether key k of a keyboard whose key 0 has pitch class s is a black key.
    static bool IsBlackKey(int s, int k);

    // Creates the popup as a child of parent at rect; false when it is open already.
    bool Open(CWnd* parent, VTControl* control, const CRect& rect, int firstPitchClass);
    bool IsOpen() const { return m_hWnd != nullptr; }
    // Forgets the control and closes the popup; whether it was open.
    bool Close();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool m_pressed = false;
    VTControl* m_pControl = nullptr;
    int m_hovered = -1;
    int m_firstPitchClass = 0;

private:
    void Paint();
    void ButtonUp(bool right);
    VTCallback* m_pCallback;
    CWnd* m_pParent = nullptr;
};
