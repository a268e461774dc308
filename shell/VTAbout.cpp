// The About picture and the About dialog.
#include "shell/VTAbout.h"

#include "core/KLFileBitmap.h"
#include "core/Paths.h"
#include "hostshim/Dc.h"
#include "shell/ShellText.h"

VTSplash::VTSplash(VTBasics* basics, const char* picture, int milliseconds, int stay)
    : CSplashWindow(picture, milliseconds, stay), m_basics(basics)
{
}

int VTSplash::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Timer, clicks, keys and closing stay with CSplashWindow, which also deletes the object at
    // WM_DESTROY.
    if (message != WM_PAINT)
        return CSplashWindow::MessageMap(message, wParam, lParam);
    CPaintDC dc(this);
    if (m_picture != nullptr && m_picture->GetWidth() > 0)
        m_picture->BitBlt(&dc, 0, 0, m_picture->GetWidth(), m_picture->GetHeight(), 0, 0);
    return 1;
}

VTSplash* ShowAboutPicture(VTBasics* basics, const char* picture, CWnd* owner)
{
    // A time of 0 starts no timer, and a stay of 1 would make the window ignore one.
    auto* splash = new VTSplash(basics, picture, 0, 1);
    if (!splash->Create(owner)) {
        delete splash;
        return nullptr;
    }
    // From here the window owns itself and goes at WM_DESTROY, so the caller must not delete it.
    return splash;
}

VTAboutDlg::VTAboutDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL VTAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The name and the instrument are read once, here, so the caller has to set them before
    // DoModal().
    SetDlgItemText(kTitle, FormatText("%s %s", static_cast<const char*>(m_name), kVersionKey));
    CString text = "MIDI editor and librarian for hardware synthesizers.";
    // Without an instrument the text ends after its first sentence, with no empty label.
    if (!m_instrument.IsEmpty())
        text += FormatText("\n\nInstrument: %s", static_cast<const char*>(m_instrument));
    SetDlgItemText(kText, text);
    return TRUE;
}
