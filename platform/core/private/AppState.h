// What the application start-up shares with the rest of the layer: the main window as the
// layer reads it, and the opening of help anchors.
#pragma once

#include "hostshim/Types.h"

class CWnd;

// The program's name: the application's name and the title of a box or dialog without one.
constexpr const char* kHsProgramName = "Tonevault";

// The application object's main window; before an application object exists (the headless
// tests, a plug-in's early start), the one set on the layer state.
CWnd* HsMainWnd();
// A window object being deleted is no longer the main window.
void HsForgetWindow(CWnd* wnd);
// Opens the help page at the anchor with the desktop's default viewer; logs and does nothing
// when the program ships no help page. Main thread only.
void HsOpenHelpAnchor(const char* anchor);

// The application delegate's decisions, apart from the loop that asks them.
// A document to open: sent to the main window as 218 with a one-path list; false, and
// nothing sent, without an application object or main window.
bool HsAppOpenFile(const char* path);
// A quit request: false (cancel) while a modal dialog runs; true without a main window;
// otherwise whether the main window answers 32873 with 0.
bool HsAppShouldTerminate();
// A menu command no view took (winCmd): the front window's object if it handles it, else the
// main window (202, or WindowProc when its handlers decline). False when nobody got it.
bool HsAppMenuCommand(UINT command);
// The application menu's two fixed items; both are ignored while a modal dialog runs.
constexpr UINT kPreferencesCommand = 502;
constexpr UINT kAboutCommand = 57664;
// Preferences: 202 with 502 sent to the main window.
void HsAppPreferences();
// About: the application object's own MessageMap(202, 57664, 0).
void HsAppAbout();
// The end of the application: 204 to the main window, then ExitInstance. False, and no
// ExitInstance, when the main window is still there after 204 (its close steps were cancelled),
// unless forced (a terminate signal, which nothing may refuse): the exit steps then run all
// the same.
bool HsAppWillTerminate(bool forced = false);
// The start: InitInstance, then the main menu (when the menus are linked in).
void HsAppWillFinishLaunching();
