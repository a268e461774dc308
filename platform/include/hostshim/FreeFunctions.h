// The Win32-style free functions of the windowing interface: cursors, screens and system
// values, memory blocks, the text clipboard, message-loop calls, key state, directory
// listings, and small text and time helpers. Main thread only unless a declaration says so.
#pragma once

#include "hostshim/Geometry.h"
#include "hostshim/Threads.h"
#include "hostshim/Types.h"
#include "hostshim/Wnd.h"

struct tagLOGBRUSH;

// ---- cursors, mouse and capture ----------------------------------------------------------

// The layer's own cursor ids for LoadCursor.
constexpr UINT_PTR IDC_DISAPPEARING = 1;
constexpr UINT_PTR IDC_DRAGCOPY = 2;
constexpr UINT_PTR IDC_RESIZELEFTRIGHT = 3;
constexpr UINT_PTR IDC_CLOSEDHAND = 4;
constexpr UINT_PTR IDC_RESIZEUPDOWN = 101;
constexpr UINT_PTR IDC_SIZEWE = 102;

// Shown over every window of the application until the next SetCursor; returns cursor.
HS_API HCURSOR SetCursor(HCURSOR cursor);
// A shared cursor record; any id not listed above gives the arrow. Never freed.
HS_API HCURSOR LoadCursor(HINSTANCE module, UINT_PTR id);
// The cursor's id (the arrow's is 0); for checks.
HS_API UINT_PTR HsCursorId(HCURSOR cursor);
// On the virtual screen, y running down; 1 (0, 0 without a display).
HS_API BOOL GetCursorPos(POINT* point);
// 0: the mouse is never moved.
HS_API BOOL SetCursorPos(int x, int y);
HS_API HWND GetCapture();
HS_API BOOL ReleaseCapture();
// drop is the path list of message 218, valid during that message.
HS_API BOOL DragQueryPoint(HANDLE drop, POINT* point);
// index 0xFFFFFFFF: the number of paths. Otherwise the path's length in bytes, the path (UTF-8)
// copied whole into buffer with its zero; 0 without such a path, and 0 with a message box for
// a path longer than size - 1 bytes (a cut path would name another file).
HS_API UINT DragQueryFile(HANDLE drop, UINT index, char* buffer, UINT size);
HS_API void DragFinish(HANDLE drop);

// ---- screens and system values ----------------------------------------------------------

// The largest monitor (the first of equal ones); all zero without a display.
HS_API void GetScreenRect(RECT* rect);
// The union of all monitors; all zero without a display.
HS_API void GetVirtualScreenRect(RECT* rect);
HS_API int GetSystemMetrics(int index);
// The main window's view, or null.
HS_API HWND GetDesktopWindow();

struct tagOSVERSIONINFO {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
using OSVERSIONINFO = tagOSVERSIONINFO;
// Reads the system's version once per process.
HS_API void InitVersionInfo();
HS_API DWORD GetVersion();
HS_API BOOL GetVersionEx(OSVERSIONINFO* info);

// Colours 0 to 13 of the fixed table; others 0 after a message box.
HS_API COLORREF GetSysColor(int index);
// A solid brush record of the colour, one per index 0 to 19, never freed; null otherwise.
HS_API tagLOGBRUSH* GetSysColorBrush(int index);
// The stock records and the system-colour brushes: never freed.
HS_API bool isSystemObject(const void* object);

// ---- memory blocks ---------------------------------------------------------------------------

// A zero-filled block (flags ignored); null when it cannot be had. Safe from any thread.
HS_API HANDLE GlobalAlloc(UINT flags, size_t size);
HS_API void* GlobalLock(HANDLE block);
HS_API BOOL GlobalUnlock(HANDLE block);
HS_API BOOL GlobalFree(HANDLE block);

// ---- the text clipboard -------------------------------------------------------------------

HS_API BOOL EmptyClipboard();
// Replaces the clipboard with the text (the format is ignored); returns text.
HS_API HANDLE SetClipboardData(UINT format, HANDLE text);
HS_API BOOL CloseClipboard();

// ---- messages and the message loop ------------------------------------------------------------

HS_API BOOL PostThreadMessage(HsThreadId thread, UINT message, WPARAM wParam, LPARAM lParam);
HS_API BOOL TranslateMessage(const MSG* record);
HS_API LRESULT DispatchMessage(const MSG* record);
HS_API BOOL IsDialogMessage(HWND window, MSG* record);
// Asks the application to quit after the current event: the main window is asked with
// 32873 and, when it agrees, closed with 204.
HS_API void PostQuitMessage(int code);
// Hands an http or https URL to the desktop's URL handler, never to a shell; false when the
// URL is of another kind or no handler took it. Safe from any thread.
HS_API BOOL HsOpenUrl(const char* url);
// Opens an existing file (an absolute POSIX path) with the desktop's default application for
// it; FALSE when the file is missing or nothing could open it.
HS_API BOOL HsOpenFile(const char* path);
// The same, asking the application to show the given page: the file's URI with "#page=N"
// (PDF viewers honour it). page below 1 opens the file plainly.
HS_API BOOL HsOpenFileAtPage(const char* path, int page);
HS_API BOOL KillTimer(HWND window, UINT_PTR id);
HS_API HWND CreateWindow(const char* className, const char* name, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                         void* param);
HS_API BOOL DestroyWindow(HWND view);
HS_API UINT CreateUniqueID(HWND window, UINT base);

// ---- views as handles ---------------------------------------------------------------------------

HS_API BOOL IsWindow(HWND handle);
// The superview; null for a null view or a window's content view.
HS_API HWND GetParent(HWND view);
HS_API BOOL EnableWindow(HWND view, BOOL enable);
// For a control: its text into buffer and the text's whole length. 0 otherwise.
HS_API int GetWindowText(HWND view, char* buffer, int size);
HS_API int GetWindowTextLength(HWND view);
// A new size for a view: flagged for drawing, and its window object's answer to 228 (wParam 2)
// is returned; 0 without one or when the size is unchanged. A top-level window keeps its
// origin and returns 0.
HS_API LRESULT ResizeObject(HWND view, int width, int height);
HS_API LRESULT ResizeObject(HsTopWindow* window, int width, int height);
// A new origin: a view's in its parent, a window's on the virtual screen (y running down).
// A control with a window object then receives 245. flag is ignored.
HS_API void MoveObject(HWND view, int x, int y, int flag);
HS_API void MoveObject(HsTopWindow* window, int x, int y, int flag);

// ---- key state ---------------------------------------------------------------------------------

// The layer's key numbers for GetKeyState.
constexpr int VK_CONTROL = 1;
constexpr int VK_SHIFT = 2;
constexpr int VK_OPTION = 5;
constexpr int VK_LSHIFT = 6;
constexpr int VK_RSHIFT = 7;
// -32768 while the key is down, else 0.
HS_API short GetKeyState(int key);
HS_API short GetAsyncKeyState(int key);
// The key state of a GDK modifier mask and a button mask (1 left, 2 right, 4 other).
HS_API UINT BuildKeyState(UINT modifiers, UINT buttons);
// GetKeyState for a given GDK modifier mask. Safe from any thread.
HS_API short HsKeyStateOf(int key, UINT modifiers);

// ---- resources and drawing stubs ------------------------------------------------------------

// type 0: the bitmap resource id of the module (null: the library's), as an image handle.
HS_API HANDLE LoadImage(HINSTANCE module, UINT_PTR id, UINT type, int width = 0, int height = 0,
                        UINT flags = 0);
HS_API HANDLE LoadBitmap(HINSTANCE module, const char* name);
HS_API HICON LoadIcon(HINSTANCE module, const char* name);
HS_API int LoadString(HINSTANCE module, UINT id, char* buffer, int size);
HS_API void FreeResource(HANDLE handle);
HS_API int GetObject(const void* object, int size, void* buffer);
HS_API BOOL DeleteObject(void* object);
HS_API BOOL MoveToEx(HDC dc, int x, int y, POINT* point);
HS_API BOOL ChooseFont(void* record);
HS_API UINT INDEXTOSTATEIMAGEMASK(UINT index);
HS_API DWORD GetLastError();

// ---- directory listings ---------------------------------------------------------------------

struct HsFileTime {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
// Only the attributes (1 folder, 0 file) and the name are filled.
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    HsFileTime ftCreationTime;
    HsFileTime ftLastAccessTime;
    HsFileTime ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[260];
    char cAlternateFileName[14];
};
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 1;

// pattern: a program-style path, its last part "*.*" for every name or "*.ext" for names
// with that extension in upper or lower case. A handle for FindNextFile and FindClose, or
// null when nothing matches.
HS_API HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* record);
// 0 at the end, for a null handle, and for a name that vanished since the listing.
HS_API BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* record);
HS_API BOOL FindClose(HANDLE handle);

// ---- text and time -------------------------------------------------------------------------

HS_API char* lstrcpy(char* destination, const char* source);
HS_API char* macstrupr(char* text);
// -1 or 1 at the first differing byte (unsigned); 0 when equal, for null or count 0.
HS_API int macmemicmp(const void* a, const void* b, size_t count);
HS_API char* macctime(const long* time);
// "%x" for radix 16, else "%d".
HS_API char* itoa(int value, char* buffer, int radix);
HS_API const char* _tcschr(const char* text, int character);
HS_API const char* CharNext(const char* text);
HS_API const char* AnsiNext(const char* text);
// Milliseconds since the first call of the process. Safe from any thread.
HS_API DWORD GetCurrentTime();
HS_API DWORD GetTickCount();

// ---- others ---------------------------------------------------------------------------------------

HS_API void SetPluginEnvironment(BOOL plugin);
// Reverses the bytes of *value in place; returns the result.
HS_API DWORD CWndFlipLong(DWORD* value);
// At application exit: forgets the shared temporary window object and the record the shared
// temporary font holds.
HS_API void CWndCleanup();
HS_API void SetButton(int button);
