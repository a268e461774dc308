// Message boxes with the layer's type and result codes.
#pragma once

#include "hostshim/Types.h"

// Low four bits of the type: buttons.
constexpr UINT MB_OK = 0;
constexpr UINT MB_YESNO = 2;
constexpr UINT MB_OKCANCEL = 3;
constexpr UINT MB_YESCANCELNO = 4;
// Style bits.
constexpr UINT MB_ICONINFORMATION = 0x80;
constexpr UINT MB_ICONWARNING = 0x800;
constexpr UINT MB_ICONCRITICAL = 0x1000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDNO = 3;
constexpr int IDYES = 4;

class CWnd;

// Shows a modal alert and returns the pressed button's code. Off the main thread it shows
// nothing and returns 2 at once.
HS_API int MessageBox(CWnd* window, const char* text, const char* caption, UINT type);
// The box shown later on the main thread, not waited for; from any thread, as a worker tells
// what it could not do.
HS_API void HsPostMessageBox(const char* text, const char* caption, UINT type);
HS_API int DisplayError(const char* text);
HS_API int AfxMessageBox(const char* text, UINT type = 0, UINT helpId = 0);

// What an alert shows, and which of its buttons (0, 1 or 2) was pressed; -1 for any other
// answer.
struct HsAlert {
    const char* caption;  // the main message; may be empty
    const char* text;     // the informative text; may be empty
    const char* buttons[3];
    int buttonCount;
    int style;  // MB_ICONWARNING, MB_ICONINFORMATION or MB_ICONCRITICAL
};
using HsAlertHook = int (*)(const HsAlert& alert, void* context);

// Lets tests answer alerts instead of a person; null restores the real alert.
HS_API void HsSetAlertHook(HsAlertHook hook, void* context);
