// CDialog: dialogs whose controls come from a "DLG_<n>" resource, run modally in a nested loop or
// placed modelessly inside a parent; dialog data exchange (DDX/DDV); colour and font dialogs.
#pragma once

#include <cstdint>

#include "hostshim/CString.h"
#include "hostshim/Gdi.h"
#include "hostshim/Wnd.h"

struct HsDialogController;

// The exchange record handed to DoDataExchange. Main thread only.
class HS_API CDataExchange {
public:
    CDataExchange() : m_bSaveAndValidate(0), m_pDlgWnd(nullptr) {}
    CDataExchange(CWnd* dialog, BOOL save) : m_bSaveAndValidate(save ? 1 : 0), m_pDlgWnd(dialog) {}

    // The view of the dialog's control with that number, or null.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);

    BYTE m_bSaveAndValidate;  // 0: members into controls; else controls into members
    CWnd* m_pDlgWnd;
};

// Each does nothing without a record or a dialog, and leaves the member alone when no control
// has the number.
HS_API void DDX_Text(CDataExchange* dx, int id, BYTE& value);  // saved cut to 8 bits
HS_API void DDX_Text(CDataExchange* dx, int id, int16_t& value);
HS_API void DDX_Text(CDataExchange* dx, int id, int& value);
HS_API void DDX_Text(CDataExchange* dx, int id, UINT& value);  // saved as |atoi|
HS_API void DDX_Text(CDataExchange* dx, int id, long& value);
HS_API void DDX_Text(CDataExchange* dx, int id, float& value);
HS_API void DDX_Text(CDataExchange* dx, int id, double& value);
HS_API void DDX_Text(CDataExchange* dx, int id, CString& value);
HS_API void DDX_Check(CDataExchange* dx, int id, int& value);
HS_API void DDX_Check(CDataExchange* dx, int id, int8_t& value);
HS_API void DDX_Slider(CDataExchange* dx, int id, int& value);
// The control's value is the index + 1.
HS_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// -1 without a selection.
HS_API void DDX_LBIndex(CDataExchange* dx, int id, int& index);
HS_API void DDX_LBString(CDataExchange* dx, int id, CString& value);
// On load binds the control object to the dialog's control: messages for its view reach it.
HS_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
HS_API void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum);
// Writes a debug line when the value lies outside [minimum, maximum]; nothing else.
HS_API void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);

// CDialog's own Create takes the place of CWnd's, on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
// Main thread only.
class HS_API CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateNumber, CWnd* parent = nullptr);
    ~CDialog() override;

    void DoDataExchange(CDataExchange* dx) override;
    // 227 runs OnInitDialog; command 1 OnOK and 2 OnCancel; 222 from a control stops here.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Appended after CWnd's slots.
    // Runs the dialog in a nested loop until OnOK, OnCancel or EndDialog; posted messages and
    // timers keep running. The result, or 2 when the dialog cannot be made.
    virtual intptr_t DoModal();   // 17
    virtual void OnOK();         // 18
    virtual void OnCancel();     // 19
    virtual BOOL OnInitDialog(); // 20

    // Places the dialog's controls inside the parent's view at its top-left corner; 1, or 0.
    BOOL Create(UINT templateNumber, CWnd* parent = nullptr);
    BOOL Create(const char* name, CWnd* parent = nullptr);
    void EndDialog(int result);
    // 0 without a view.
    BOOL UpdateData(BOOL save = TRUE);
    void OnPaint() {}

    int m_nIDTemplate;
    DWORD m_bEnded;
    int m_nResult;
    HsDialogController* m_pWindowController;  // of a modal run
    HsDialogController* m_pViewController;    // of a modeless dialog
};
#pragma GCC diagnostic pop

// The number of modal dialogs and property sheets running now (displayDlg).
HS_API int HsRunningModalDialogs();

// The colour-choice record; only the colour is read and written.
struct tagCHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};
using CHOOSECOLOR = tagCHOOSECOLOR;

// Runs the colour chooser modally; the colour shown when it closes is written back, also when
// it was cancelled. 1, or 0 when the chooser cannot be made.
HS_API BOOL ChooseColor(tagCHOOSECOLOR* record);

class HS_API CColorDialog {
public:
    explicit CColorDialog(COLORREF colour = 0, DWORD flags = 0, CWnd* parent = nullptr);
    // 1 when the chooser ran, else 2.
    intptr_t DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    tagCHOOSECOLOR m_cc;
};

// The font-choice record; only the logical font is used.
struct tagCHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    tagLOGFONT* lpLogFont;
    int iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
    HINSTANCE hInstance;
    char* lpszStyle;
    WORD nFontType;
    int nSizeMin;
    int nSizeMax;
};
using CHOOSEFONT = tagCHOOSEFONT;

class CDC;

class HS_API CFontDialog : public CDialog {
public:
    // The flags are ignored; the caller's font gets its platform font now.
    explicit CFontDialog(tagLOGFONT* font = nullptr, DWORD flags = 0, CDC* dc = nullptr,
                         CWnd* parent = nullptr);
    // Runs the font chooser; a changed font is written into the caller's record. 1, or 2
    // without a record or when the chooser cannot be made.
    intptr_t DoModal() override;

    tagCHOOSEFONT m_cf;
};
