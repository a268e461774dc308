// The frame windows: CFrameWnd keeps a title and makes its top-level window from a rectangle;
// CMDIFrameWnd may live without a window, holding its timers itself; CMDIChildWnd passes
// commands to its first child.
#pragma once

#include "hostshim/CString.h"
#include "hostshim/Wnd.h"

// CFrameWnd's own Create takes the place of CWnd's for frames, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
class HS_API CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;

    // Appended after CWnd's slots.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_THICKFRAME, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);                   // 17
    virtual void GetMessageString(UINT id, CString& text) const;               // 18
    // Whether the window object got a view; the context is not used.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style,
                        const RECT& rect, CWnd* parent = nullptr,
                        CCreateContext* context = nullptr);                     // 19

    CString GetTitle() const;
    // Only a frame with a window takes a title.
    void SetTitle(const char* text);
    void OnClose();
    BOOL LoadAccelTable(const char* name);
    void ShowControlBar(CWnd* bar, BOOL show, BOOL delay);
    void EnableDocking(DWORD style);
    void DockControlBar(CWnd* bar, UINT id = 0, const RECT* rect = nullptr);

    CString m_strTitle;
};
#pragma GCC diagnostic pop

class HS_API CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // Makes no window: the frame receives 208 with a zero-filled creation record and lives
    // without a view. Returns 1.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_THICKFRAME, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    void OnClose();
    // The window object of the active window, or null; *maximised becomes 0.
    CWnd* MDIGetActive(BOOL* maximised = nullptr) const;
    // Only for a frame without a view; 0 for one that has a view.
    BOOL KillTimer(UINT_PTR id);
};

class HS_API CMDIChildWnd : public CFrameWnd {
public:
    // The frame's first child's answer to the command, 0 without a child.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSetFocus(CWnd* oldWnd);
    void OnGetMinMaxInfo(MINMAXINFO* info);
};

class HS_API CMiniFrameWnd : public CMDIChildWnd {};
