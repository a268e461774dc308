// The About windows: the About picture, kept until clicked, and the About dialog shown when the
// program has no picture.
#pragma once

#include "hostshim/CString.h"
#include "hostshim/Dialog.h"
#include "shell/SplashWindow.h"

class VTBasics;

// A splash window that draws its picture itself when painted.
class VTSplash : public CSplashWindow {
public:
    VTSplash(VTBasics* basics, const char* picture, int milliseconds, int stay);
    int MessageMap(UINT message, WPARAM wParam, LPARAM lParam) override;

    VTBasics* m_basics;
};

// The About picture over owner's window, without time-out: it stays until clicked or closed
// with Escape or Enter. Null when it cannot be made.
VTSplash* ShowAboutPicture(VTBasics* basics, const char* picture, CWnd* owner);

// Dialog 1100: the program's name and version (111) and what it is for (1000).
class VTAboutDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 1100;
    static constexpr int kTitle = 111;
    static constexpr int kText = 1000;

    explicit VTAboutDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    CString m_name = "Tonevault";  // the name the program goes by
    CString m_instrument;          // the single instrument's name, when there is one
};
