// Small window classes other windows can place: a coloured header text, a spin control that keeps
// its own position record, a raised grey rounded frame and a list window placeholder.
#pragma once

#include "core/KLAttr.h"
#include "hostshim/Controls.h"
#include "hostshim/Gdi.h"
#include "hostshim/ListControls.h"
#include "hostshim/Wnd.h"

class CDC;

// A static text that answers the colour question (237) with the header colours.
class VTEditHeader : public CStatic {
public:
    static constexpr WPARAM kColourQuestion = 237;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A spin control made from a position record over its parent.
class TUpDown : public CSpinButtonCtrl {
public:
    // other and extra are accepted for the callers' sake and not used.
    TUpDown(CWnd* parent, int id, int x, int y, int width, int height, int other = 0,
            int extra = 0);
    using CSpinButtonCtrl::Create;
    // The spin control over (x, y) to (x + width, y + height) under the parent.
    BOOL Create();
    int SetBase(int base) { return CSpinButtonCtrl::SetBase(base); }
    CWnd* SetBuddy(CWnd* buddy) { return CSpinButtonCtrl::SetBuddy(buddy); }
    void SetRange(int low, int high) { CSpinButtonCtrl::SetRange(low, high); }
    int SetPos(int position) { return CSpinButtonCtrl::SetPos(position); }

    CWnd* m_parent;
    KLAttr m_attr;
    int m_id;
};

// The picture and outline of a raised grey rounded frame.
class RaisedGrayFrame {
public:
    RaisedGrayFrame() = default;
    ~RaisedGrayFrame() { OnDestroy(); }
    RaisedGrayFrame(const RaisedGrayFrame&) = delete;
    RaisedGrayFrame& operator=(const RaisedGrayFrame&) = delete;

    // Renders the frame for the rectangle: a lower-right edge, an upper-left edge and the face
    // inside them, one pixel apart.
    void OnSize(CDC* dc, const CRect& rect);
    void OnDestroy();

    CBitmap* m_picture = nullptr;  // owned
    CRgn* m_region = nullptr;      // owned
};

// A window that shows one raised grey frame over its whole area.
class RaisedGrayFrameWin : public CWnd {
public:
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    RaisedGrayFrame m_frame;
};

// A list control not built yet: making one says so.
class VTListWindow : public CListCtrl {
public:
    VTListWindow();
};
