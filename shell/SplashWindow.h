// CSplashWindow: a borderless window showing one picture centred on the screen, closed by a
// click or at the end of its time. The program shows the start-up picture in one.
#pragma once

#include "hostshim/Wnd.h"

class KLFileBitmap;

class CSplashWindow : public CWnd {
public:
    // picture may be null: the window then shows nothing. milliseconds of 0 or less keeps the
    // window until it is clicked; so does stay, whatever the time.
    CSplashWindow(const char* picture, int milliseconds, int stay);
    ~CSplashWindow() override;
    CSplashWindow(const CSplashWindow&) = delete;
    CSplashWindow& operator=(const CSplashWindow&) = delete;

    // Makes the window, visible, standing over owner's window when one is given; false when it
    // cannot be made. The window deletes itself once it is destroyed.
    using CWnd::Create;
    BOOL Create(CWnd* owner = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    KLFileBitmap* m_picture = nullptr;  // owned; null without a path
    CWnd* m_pictureView = nullptr;      // owned: the child that shows the picture and takes clicks
    int m_spare = 0;
    int m_milliseconds = 0;
    int m_stay = 0;
};

// A splash window for the picture, closed after milliseconds; null when it cannot be made.
CWnd* CreateSplashWindow(const char* picture, int milliseconds);
// Called as a splash window goes, so that nothing keeps pointing at it.
void SplashWindowGone(CWnd* splash);
