// The GTK mirror of the layer's view tree and top-level windows, as the window code calls it.
// No GTK types here; each call does nothing for a window or view that has no widget.
#pragma once

#include "hostshim/Types.h"

struct tagRECT;
struct tagCREATESTRUCT;

// Whether GTK has been started (HsInitGtk), so that new windows get real widgets.
bool HsNativeActive();

// ---- top-level windows ------------------------------------------------------------------

// Makes the GtkWindow and the content widget of a new top-level window, placed and sized
// from its record, shown, in front and key. False when GTK is not started.
bool HsNativeMakeWindow(HsTopWindow* window);
// Destroys the GtkWindow (and with it every widget of its views).
void HsNativeDestroyWindow(HsTopWindow* window);
// Puts the realised GtkWindow of a window with m_embedIn into that window of another program
// and shows it there; false (nothing shown) when that window does not exist or the display is
// not an X11 one.
bool HsNativeEmbedWindow(HsTopWindow* window);
// Places and sizes the GtkWindow from its record.
void HsNativeWindowFrame(HsTopWindow* window);
// 0 hides, 5 shows in front, 6 minimises, 1 and 4 restore.
void HsNativeShowWindow(HsTopWindow* window, int code);
// Brings the window to the front; makeKey also gives it the keyboard.
void HsNativeWindowToFront(HsTopWindow* window, bool makeKey);
void HsNativeWindowToBack(HsTopWindow* window);
void HsNativeWindowBelow(HsTopWindow* window, HsTopWindow* above);
void HsNativeWindowTitle(HsTopWindow* window);
// The smallest and largest size the user may give the window.
void HsNativeWindowSizeLimits(HsTopWindow* window, int minWidth, int minHeight, int maxWidth,
                              int maxHeight);
void HsNativeWindowAcceptFiles(HsTopWindow* window);
// Draws an image view's picture (HWND__::m_image) into its frame.
void HsPaintImageView(HWND view, void* cairoContext);
// Puts a menu bar widget (HsMakeMenuWidget) above the window's content; the window owns it.
// A window that has a bar already, or no widget, destroys the new one.
void HsNativeWindowMenuBar(HsTopWindow* window, void* bar);
// Puts a new bar in the place of the window's bar (destroyed); without a bar, destroys the new one.
void HsNativeWindowReplaceMenuBar(HsTopWindow* window, void* bar);

// ---- views ------------------------------------------------------------------------------

// Gives the view, and every view inside it, a widget when its parent has one.
void HsNativeViewAttach(HWND view);
// Destroys the widgets of the view and of every view inside it.
void HsNativeViewDetach(HWND view);
// Moves and sizes the view's widget to its frame.
void HsNativeViewFrame(HWND view);
void HsNativeViewVisible(HWND view);
// Puts the children's widgets in the stacking order of the view's children.
void HsNativeRestack(HWND parent);
// Flags the rectangle (the whole view when null) for drawing.
void HsNativeInvalidate(HWND view, const tagRECT* rect);
// Draws the flagged parts of the view's window at once.
void HsNativeUpdate(HWND view);
// Gives the shown scrollers still without a widget theirs: all of them, or those of the view
// given. Done before any drawing.
void HsMakePendingScrollers(HWND owner = nullptr);
// Gives the view's widget the keyboard focus inside its window and makes the window key.
void HsNativeFocus(HWND view);
// Shows the scroller's position and knob size.
void HsNativeScroller(HWND view);
// Shifts what the view shows inside the rectangle by dx, dy.
void HsNativeScrollPixels(HWND view, const tagRECT& area, int dx, int dy);
void HsNativeViewAcceptFiles(HWND view);
void HsNativeTooltips(HWND view);
// Whether the view paints right now and the rectangle meets what it has to draw.
bool HsNativeNeedsToDraw(HWND view, const tagRECT& rect);

// ---- screens ----------------------------------------------------------------------------

// The union of all monitors, y running down; all zero without a display.
void HsVirtualScreen(tagRECT* rect);
