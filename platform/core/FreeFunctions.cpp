// The free functions of the windowing interface that need no toolkit: system colours and
// metrics tables, memory blocks, message-loop stubs, views as handles, key-state bits,
// directory listings, and text and time helpers.
#include "hostshim/FreeFunctions.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "core/private/AppState.h"
#include "core/private/DropList.h"
#include "core/private/FileDialog.h"
#include "core/private/FreeFunctionsImpl.h"
#include "core/private/Log.h"
#include "core/private/PathConv.h"
#include "core/private/View.h"
#include "gtk/private/MsgTranslate.h"
#include "hostshim/App.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Utf8.h"

namespace {

// The fixed system colours, 0x00BBGGRR.
constexpr COLORREF kSysColors[14] = {
    0xFFFFFF, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x808080, 0x808080, 0x000000,
    0xFFFFFF, 0x000000, 0xFFFFFF, 0x404040, 0x000000, 0xFFFF00, 0xC0C0C0,
};
// One brush record per system colour index, handed out by GetSysColorBrush.
tagLOGBRUSH g_sysColorBrush[20];

// The system's version, read once.
struct VersionRecord {
    bool set = false;
    int major = 0;
    int minor = 0;
    int third = 0;
};
// Written only inside the call_once of InitVersionInfo, so a reader must call that first, as
// GetVersionEx does.
VersionRecord g_version;
std::once_flag g_versionOnce;

// A directory listing (EnumerateShell).
struct HsFindHandle {
    // The folder's full listing; matching holds the names that pass the extension filter, and
    // index is the next one of those to report.
    std::vector<std::string> entries;
    std::vector<std::string> matching;
    std::string folder;
    // Up to seven characters and a terminating zero. An empty upperExtension means that no filter
    // applies.
    char upperExtension[8] = {};
    char lowerExtension[8] = {};
    size_t index = 0;
};

// The extension after the last dot, or empty.
std::string ExtensionOf(const std::string& name)
{
    // "a.tar.gz" gives "gz" and ".profile" gives "profile"; "name." and "name" both give an empty
    // string.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Splits the pattern into folder and extension filter, reads the whole folder at once and keeps
// the matching names, so later changes to the folder do not alter the list. The caller owns the
// result: FindClose deletes it, or FindFirstFile when it has nothing to report.
HsFindHandle* EnumerateShell(const char* pattern)
{
    auto* handle = new HsFindHandle;
    std::string path = HsConvertPath(pattern, false, true);
    if (!path.empty() && path.back() != '/') {
        const size_t slash = path.rfind('/');
        const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
        if (last.find('*') != std::string::npos) {
            // "*.ext": the extension from the pattern's third character on.
            if (last != "*.*" && last.size() > 2 && last[0] == '*' && last[1] == '.') {
                // The cut at seven characters keeps the last byte of both arrays zero, so they
                // stay terminated. "*.wav" stores "WAV" and "wav".
                const std::string extension = last.substr(2, 7);
                for (size_t i = 0; i < extension.size(); ++i) {
                    const auto c = static_cast<unsigned char>(extension[i]);
                    handle->upperExtension[i] = static_cast<char>(std::toupper(c));
                    handle->lowerExtension[i] = static_cast<char>(std::tolower(c));
                }
            }
            path = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
        }
    }
    handle->folder = path;
    // A folder that cannot be opened leaves the list empty, which FindFirstFile turns into a null
    // handle.
    if (DIR* dir = opendir(HsMatchCase(path).c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                handle->entries.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    for (const std::string& name : handle->entries) {
        const std::string extension = ExtensionOf(name);
        // Mixed case does not match: only the all-upper or all-lower form does.
        if (handle->upperExtension[0] == '\0' || extension == handle->upperExtension ||
            extension == handle->lowerExtension)
            handle->matching.push_back(name);
    }
    return handle;
}

// Reports the next matching name and moves on; 0 means that the list is used up or the item could
// not be examined. The index advances before the stat call, so a name that fails is not tried
// again.
BOOL ReportName(HsFindHandle* handle, WIN32_FIND_DATA* record)
{
    if (handle->index >= handle->matching.size())
        return 0;
    const std::string& name = handle->matching[handle->index++];
    struct stat info;
    // stat follows symbolic links, so a link to a folder is reported as a directory.
    if (stat((HsMatchCase(handle->folder) + "/" + name).c_str(), &info) != 0)
        return 0;
    if (record != nullptr) {
        record->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
        std::snprintf(record->cFileName, 256, "%s", name.c_str());
    }
    return 1;
}

}  // namespace

// ---- capture and drops ----------------------------------------------------------------------

HWND GetCapture() { return HsLayer().captureView; }

BOOL ReleaseCapture()
{
    HsLayer().captureView = nullptr;
    return 1;
}

// The drop handle plays no part: the point is the pointer's position at the time of this call, not
// one stored with the drop.
BOOL DragQueryPoint(HANDLE, POINT* point) { return GetCursorPos(point) != 0; }

UINT DragQueryFile(HANDLE drop, UINT index, char* buffer, UINT size)
{
    const auto* list = static_cast<const HsDropList*>(drop);
    if (list == nullptr)
        return 0;
    // This index asks for the number of dropped paths; it must be tested before the range check
    // below, which would reject it.
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(list->paths.size());
    if (index >= list->paths.size() || buffer == nullptr || size == 0)
        return 0;
    const std::string& path = list->paths[index];
    // A path cut to fit would name another file: one that does not fit is not handed out.
    if (path.size() + 1 > size) {
        // The size must cover the terminating zero: a path of 10 bytes needs a buffer of 11. A
        // refused path leaves an empty string and tells the user.
        buffer[0] = '\0';
        HsTellPathTooLong(path, size);
        return 0;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

void DragFinish(HANDLE) {}

// ---- screens and system values ----------------------------------------------------------

HWND GetDesktopWindow()
{
    // The main window stands in for the desktop, so the result is null while there is no main
    // window.
    CWnd* main = HsMainWnd();
    return main != nullptr ? main->m_hWnd : nullptr;
}

// Works only from its arguments, without asking the system for anything. An index with no case
// gives 0, as do indexes 0 and 1 when there is no main screen.
int HsSystemMetric(int index, const HsScreenInfo& screens)
{
    switch (index) {
    case 0:
        return screens.hasMain ? screens.mainVisibleHeight : 0;
    case 1:
        return screens.hasMain ? screens.mainVisibleWidth : 0;
    case 2:
    case 3:
        return 3;
    case 5:
        // The title bars of this platform's window managers are the taller, modern kind.
        return 28;
    case 9:
    case 11:
    case 24:
        return 15;
    case 10:
    case 16:
    case 17:
        return 16;
    case 12:
        // Sizes are edge differences, so they hold for a screen that does not start at 0: left
        // 1920 and right 4480 give 2560, and index 20 then gives 1920.
        return screens.largest.right - screens.largest.left;
    case 13:
        return screens.largest.bottom - screens.largest.top;
    case 14:
        return screens.menuBarHeight;
    case 15:
    case 18:
        return 1;
    case 20:
        return screens.largest.left;
    case 21:
        return screens.largest.top;
    case 22:
        return screens.all.right - screens.all.left;
    case 23:
        return screens.all.bottom - screens.all.top;
    default:
        return 0;
    }
}

// This list must name each index for which HsSystemMetric reads its screens argument. One left out
// would be computed from a default HsScreenInfo instead of the real screens.
bool HsMetricNeedsScreens(int index)
{
    switch (index) {
    case 0:
    case 1:
    case 12:
    case 13:
    case 14:
    case 20:
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

int GetSystemMetrics(int index)
{
    // Looking at the screens costs round trips to the X server; the fixed sizes need no look.
    return HsSystemMetric(index, HsMetricNeedsScreens(index) ? HsScreens() : HsScreenInfo{});
}

void InitVersionInfo()
{
    // call_once makes concurrent first callers wait until the record is filled. A release such as
    // "6.8.0-45-generic" is read as 6, 8 and 0; parts that cannot be read stay 0.
    std::call_once(g_versionOnce, [] {
        utsname name{};
        if (uname(&name) == 0)
            std::sscanf(name.release, "%d.%d.%d", &g_version.major, &g_version.minor,
                        &g_version.third);
        g_version.set = true;
        HsTrace("Linux version: %d.%d.%d", g_version.major, g_version.minor, g_version.third);
    });
}

// A constant that does not depend on the version GetVersionEx reports.
DWORD GetVersion() { return 0x10000; }

BOOL GetVersionEx(OSVERSIONINFO* info)
{
    if (info == nullptr)
        return 0;
    InitVersionInfo();
    info->dwMajorVersion = static_cast<DWORD>(g_version.major);
    info->dwMinorVersion = static_cast<DWORD>(g_version.minor);
    info->dwBuildNumber = static_cast<DWORD>(g_version.third);
    // The platform id and the text "Mac" are fixed; only the three numbers come from the running
    // kernel.
    info->dwPlatformId = 1;
    std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s", "Mac");
    return 1;
}

COLORREF GetSysColor(int index)
{
    // Must stay in step with the size of kSysColors. An index outside it shows a message and
    // yields 0, which is black.
    if (index >= 0 && index < 14)
        return kSysColors[index];
    char text[64];
    std::snprintf(text, sizeof text, "GetSysColor: undefined color - %d", index);
    MessageBox(nullptr, text, "KL Core Errror", 1);
    return 0;
}

// The caller gets a pointer into a shared static array and must not free it. Each call refills the
// record, and the same index gives the same address every time.
tagLOGBRUSH* GetSysColorBrush(int index)
{
    if (index < 0 || index >= 20)
        return nullptr;
    g_sysColorBrush[index].lbStyle = 0;
    g_sysColorBrush[index].lbColor = GetSysColor(index);
    g_sysColorBrush[index].lbHatch = 0;
    return &g_sysColorBrush[index];
}

// Recognises a shared brush by its address alone, without reading the object, so a pointer of
// another kind can be tested too. Null gives false.
bool HsIsSysColorBrush(const void* object)
{
    const auto* bytes = static_cast<const char*>(object);
    const auto* start = reinterpret_cast<const char*>(g_sysColorBrush);
    return bytes >= start && bytes < start + sizeof g_sysColorBrush;
}

// ---- memory blocks ---------------------------------------------------------------------------

HANDLE GlobalAlloc(UINT, size_t size) { return std::calloc(std::max<size_t>(size, 1), 1); }
// A block's handle is its address, so locking returns it unchanged and keeps no lock count; the
// pointer is good until GlobalFree.
void* GlobalLock(HANDLE block) { return block; }
BOOL GlobalUnlock(HANDLE) { return 1; }

BOOL GlobalFree(HANDLE block)
{
    std::free(block);
    return 1;
}

// ---- messages and the message loop ------------------------------------------------------------

BOOL PostThreadMessage(HsThreadId, UINT, WPARAM, LPARAM) { return 1; }
BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessage(const MSG*)
{
    MessageBox(nullptr, "DispatchMessage should never be called!", "Error", 1);
    return 0;
}

// Claims every message, so a loop that dispatches only what this call declines never reaches
// DispatchMessage.
BOOL IsDialogMessage(HWND, MSG*) { return 1; }
// Reports success without stopping a timer; frames and windows go through their own KillTimer
// method.
BOOL KillTimer(HWND, UINT_PTR) { return 1; }
HWND CreateWindow(const char*, const char*, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE,
                  void*)
{
    return nullptr;
}

BOOL DestroyWindow(HWND)
{
    MessageBox(nullptr, "Warning 'DestroyWindow' is not properly supported. Use 'CWnd::DestroyWindow'",
               "KLCore", 1);
    return 0;
}

UINT CreateUniqueID(HWND, UINT)
{
    MessageBox(nullptr, "CreateUniqueID not required with XCode", "Error", 1);
    return 0xFFFFFFFFu;
}

// ---- views as handles ---------------------------------------------------------------------------

BOOL IsWindow(HWND handle) { return HsViewIsLive(handle) ? 1 : 0; }

HWND GetParent(HWND view)
{
    // The liveness test comes first because the handle is a pointer that may outlive its view. A
    // view that carries a window is the top of its tree and has no parent to give.
    if (!HsViewIsLive(view) || view->m_window != nullptr)
        return nullptr;
    return view->m_parent;
}

BOOL EnableWindow(HWND view, BOOL enable)
{
    if (!HsViewIsLive(view) || view->m_window != nullptr)
        return 1;
    // A control is switched through its own object, a plain CWnd view through its flag, and other
    // views are left as they are. The result is 1 in every case.
    if (view->m_control != nullptr)
        view->m_control->SetEnabled(enable != 0);
    else if (view->m_isCWndView)
        view->m_enabled = enable != 0;
    return 1;
}

int GetWindowText(HWND view, char* buffer, int size)
{
    if (!HsViewIsLive(view) || buffer == nullptr || size <= 0)
        return 0;
    if (view->m_window != nullptr)
        return 0;
    if (view->m_control == nullptr) {
        MessageBox(nullptr, "Add NSView support to fn GetWindowText", "Msg", 1);
        return 0;
    }
    const CString text = view->m_control->GetText();
    HsCopyCut(buffer, static_cast<size_t>(size), static_cast<const char*>(text));
    // This is the length of the whole text, even when the buffer took only part of it: 10
    // characters with a size of 5 still return 10.
    return text.GetLength();
}

int GetWindowTextLength(HWND view)
{
    // The buffer exists because GetWindowText refuses a null one. Its size does not limit the
    // answer, which is the full text length.
    std::vector<char> buffer(100000);
    return GetWindowText(view, buffer.data(), static_cast<int>(buffer.size()));
}

// ---- key state ---------------------------------------------------------------------------------

short HsKeyStateOf(int key, UINT modifiers)
{
    bool down = false;
    switch (key) {
    case VK_CONTROL:
        // The Super key answers for VK_CONTROL here, while BuildKeyState reports GDK's Control as
        // kKeyCommand; a change to one mapping does not carry over to the other.
        down = (modifiers & kGdkSuper) != 0;
        break;
    // GDK reports Shift without its side, so either Shift counts for both.
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = (modifiers & kGdkShift) != 0;
        break;
    case VK_OPTION:
        down = (modifiers & kGdkAlt) != 0;
        break;
    default:
        break;
    }
    // -32768 sets just the top bit, so both a test for a negative value and one with 0x8000 see
    // the key as down. The low toggle bit is never set, and keys without a case read as up.
    return down ? static_cast<short>(-32768) : 0;
}

short GetKeyState(int key) { return HsKeyStateOf(key, HsModifierState()); }
short GetAsyncKeyState(int key) { return GetKeyState(key); }

UINT BuildKeyState(UINT modifiers, UINT buttons)
{
    UINT state = 0;
    if (modifiers & kGdkControl)
        state |= kKeyCommand;
    if (modifiers & kGdkShift)
        state |= kKeyShift;
    // Super turns the first button into the right one: Shift and Super with buttons 1 give
    // kKeyShift and kKeyRightButton, without kKeyLeftButton.
    if (buttons & 1)
        state |= (modifiers & kGdkSuper) ? kKeyRightButton : kKeyLeftButton;
    if (buttons & 2)
        state |= kKeyRightButton;
    if (buttons & 4)
        state |= kKeyOtherButton;
    return state;
}

// ---- resources and drawing stubs ------------------------------------------------------------

HANDLE LoadImage(HINSTANCE module, UINT_PTR id, UINT type, int, int, UINT)
{
    if (type != 0) {
        MessageBox(nullptr, "LoadImage: request to load undefined image type", "KL Core", 1);
        return nullptr;
    }
    HsLayerState& layer = HsLayer();
    // CBitmap::LoadBitmap takes only an id, so the module is passed through the layer's shared
    // resourceModule. The old value is put back below whether or not loading worked; an early
    // return in between would leave later lookups on the wrong module.
    const HMODULE previous = layer.resourceModule;
    layer.resourceModule = module != nullptr ? module : layer.instance;
    CBitmap bitmap;
    HANDLE image = nullptr;
    if (bitmap.LoadBitmap(static_cast<unsigned>(id)))
        image = bitmap.Detach();
    layer.resourceModule = previous;
    return image;
}

HANDLE LoadBitmap(HINSTANCE module, const char* name)
{
    // The name is a resource number carried in a pointer, as MAKEINTRESOURCE makes it; it is never
    // read as text.
    return LoadImage(module, reinterpret_cast<UINT_PTR>(name), 0);
}

HICON LoadIcon(HINSTANCE, const char*) { return nullptr; }

int LoadString(HINSTANCE, UINT, char* buffer, int size)
{
    // The buffer becomes an empty string, so a caller that ignores the result does not read stale
    // text.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    return 0;
}

void FreeResource(HANDLE) {}

int GetObject(const void* object, int size, void* buffer)
{
    // Only a request for exactly 72 bytes is served. The object is copied as raw memory, so it
    // must really have that many readable bytes.
    if (size != 72 || object == nullptr || buffer == nullptr)
        return 0;
    std::memcpy(buffer, object, 72);
    return 72;
}

BOOL DeleteObject(void*) { return 0; }

BOOL MoveToEx(HDC, int, int, POINT*)
{
    MessageBox(nullptr, "MoveToEx() function must be implemented", "MoveToEx", 1);
    return 1;
}

BOOL ChooseFont(void*) { return 0; }
UINT INDEXTOSTATEIMAGEMASK(UINT) { return 0xFFFFFFFFu; }
DWORD GetLastError() { return 0; }

// ---- directory listings ---------------------------------------------------------------------

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* record)
{
    if (pattern == nullptr)
        return nullptr;
    HsFindHandle* handle = EnumerateShell(pattern);
    // The first name is reported at once, so the caller's next FindNextFile gives the second. On
    // success the handle passes to the caller, who must end with FindClose.
    if (!handle->matching.empty() && ReportName(handle, record))
        return handle;
    delete handle;
    return nullptr;
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* record)
{
    if (handle == nullptr)
        return 0;
    return ReportName(static_cast<HsFindHandle*>(handle), record);
}

BOOL FindClose(HANDLE handle)
{
    // Deleting null does nothing, so the null result of a failed FindFirstFile may be passed here.
    delete static_cast<HsFindHandle*>(handle);
    return 1;
}

// ---- text and time -------------------------------------------------------------------------

char* lstrcpy(char* destination, const char* source) { return std::strcpy(destination, source); }

char* macstrupr(char* text)
{
    if (text == nullptr)
        return nullptr;
    // Changes the text in place. The cast to unsigned char is needed because toupper is undefined
    // for negative values, which bytes above 127 would be where char is signed.
    for (char* c = text; *c != '\0'; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return text;
}

int macmemicmp(const void* a, const void* b, size_t count)
{
    // A null argument counts as equal. Otherwise the first differing byte decides by its unsigned
    // value, letter case included: "A" (65) against "a" (97) gives -1.
    if (a == nullptr || b == nullptr)
        return 0;
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

char* macctime(const long* time)
{
    if (time == nullptr)
        return nullptr;
    const std::time_t value = static_cast<std::time_t>(*time);
    // The text ends with a newline and lies in the C library's static buffer, so the next ctime
    // call overwrites it; copy it to keep it.
    return std::ctime(&value);
}

char* itoa(int value, char* buffer, int radix)
{
    // Large enough for any int; the callers' buffers are.
    std::sprintf(buffer, radix == 16 ? "%x" : "%d", value);
    return buffer;
}

const char* _tcschr(const char* text, int character)
{
    // As with strchr, searching for 0 finds the terminator, not null.
    return text != nullptr ? std::strchr(text, character) : nullptr;
}

const char* CharNext(const char* text) { return text != nullptr ? text + 1 : nullptr; }
const char* AnsiNext(const char* text) { return CharNext(text); }

DWORD GetCurrentTime()
{
    using Clock = std::chrono::steady_clock;
    // The count starts at 0 on the first call, not at system start, and ignores changes to the
    // wall clock. It wraps after 2^32 milliseconds, about 49.7 days, so compare times by unsigned
    // difference.
    static const Clock::time_point start = Clock::now();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

DWORD GetTickCount() { return GetCurrentTime(); }

// ---- others ---------------------------------------------------------------------------------------

void SetPluginEnvironment(BOOL plugin) { HsLayer().pluginMode = plugin != 0; }

DWORD CWndFlipLong(DWORD* value)
{
    if (value == nullptr)
        return 0;
    *value = __builtin_bswap32(*value);
    // The swap is made in the caller's variable as well as returned: 0x11223344 becomes
    // 0x44332211, and a second call on it restores the first value.
    return *value;
}

void SetButton(int) {}
