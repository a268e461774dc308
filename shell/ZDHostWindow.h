// ZDHostWindow: the container that holds one pane of the single-instrument client (the set
// window, the MIDI monitor, the collection, the set list), passing the program's messages 32768
// to 32777 and the commands to it; and ZDSetScroll, the scroller of the set host.
#pragma once

#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

class KLFileBitmap;
class VTBasics;

class ZDSetScroll {
public:
    // Content sizes are the host's, each reduced by twice a platform system metric (25 for the
    // width, 19 for the height).
    ZDSetScroll(CWnd* wnd, VTBasics* basics, int contentWidth, int contentHeight);

    // Ranges, pages and positions from the window's client size, scrolling what moved.
    void InitScroll();
    // bar SB_HORZ or SB_VERT, with the platform's scroll code and thumb position.
    void OnScroll(int bar, UINT code, int position);

    BYTE m_inactive = 1;
    CWnd* m_wnd;
    VTBasics* m_basics;
    int m_contentWidth;
    int m_contentHeight;
    int m_hPos = 0;
    int m_vPos = 0;
    int m_hMax = 0;
    int m_vMax = 0;

private:
    // The new position for a scroll code; pos, max and page of one axis.
    static int NewPosition(UINT code, int position, int current, int maximum, int page);
};

class ZDHostWindow : public CWnd {
public:
    static constexpr int kSetMode = 1;
    // A line of the set scroller, in pixels.
    static constexpr int kLine = 16;

    ZDHostWindow();
    ~ZDHostWindow() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Commands go to the hosted window.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;
    CRuntimeClass* GetRuntimeClass() override;

    // Makes the scroller when the content has a size and there is none yet.
    void AttachSetScroll();
    void ClearSetScroll();

    // The hosted window while the host and it exist, else null.
    CWnd* Hosted() const;

    CWnd* m_hosted = nullptr;      // owned
    char m_title[256] = {};
    VTBasics* m_basics = nullptr;  // not owned
    UINT m_contentWidth = 0;
    UINT m_contentHeight = 0;
    ZDSetScroll* m_scroll = nullptr;
    CFont m_font;
    int m_mode = 0;
    KLFileBitmap* m_picture = nullptr;

private:
    void OnPaint();
    bool OnClose();
};
