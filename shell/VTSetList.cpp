// VTSetList: the list of the instrument's set files.
#include "shell/VTSetList.h"

#include <cstdio>
#include <cstring>

#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/Dc.h"
#include "core/KLFileBitmap.h"
#include "shell/ShellMessages.h"
#include "shell/ShellText.h"

namespace {

// Shows the set files of one folder in a list box and passes the chosen file's path to the client,
// the window two levels up. MessageMap drives it: creation makes the list box and has the client
// supply the folder, then BuildSetList scans into m_names and FillSetList moves the names to the
// list box. The timer and the refresh message repeat that scan. m_names is scratch, empty again
// after a refill, so later steps read the list box instead. The header picture arrives later, with
// the services object.
constexpr COLORREF kPaneColour = 0x202020;
constexpr COLORREF kBarLight = 0xD0D0D0;
constexpr COLORREF kBarDark = 0x404040;
constexpr COLORREF kBarFace = 0xC0C0C0;
constexpr UINT kFirstColourMessage = 237;
constexpr UINT kLastColourMessage = 244;
constexpr UINT kListColourMessage = 241;

// The name without its last four characters (the extension and its dot).
CString WithoutExtension(const CString& name)
{
    // "Piano.kls" has 9 characters, so the first 5 are kept: "Piano". The names come from a
    // "*.kls" search, so the four characters are there to cut.
    return LeftText(name, name.GetLength() - 4);
}

void Line(CDC& dc, COLORREF colour, int x1, int y1, int x2, int y2)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* previous = dc.SelectObject(&pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    // The old pen goes back before the local one is destroyed, since a pen must not be deleted
    // while a device context holds it.
    dc.SelectObject(previous);
}

}  // namespace

// The brush is a member because WindowProc hands it out as the answer to the colour messages, so
// it must live as long as the window.
VTSetList::VTSetList() { m_brush.CreateSolidBrush(kPaneColour); }

VTSetList::~VTSetList()
{
    delete m_header;
    m_header = nullptr;
}

CRuntimeClass* VTSetList::GetRuntimeClass()
{
    m_runtimeClass.m_lpszClassName = "VTSetList";
    return &m_runtimeClass;
}

VTSetList* CreateSetFileList(CWnd* parent)
{
    auto* list = new VTSetList;
    // The 10 by 10 size is a placeholder; PlaceList fits the list box when the pane is sized. On
    // success the caller gets the pane, on failure it is deleted here.
    if (!list->Create(nullptr, "", 3, CRect(0, 0, 10, 10), parent, 1) || list->m_hWnd == nullptr) {
        delete list;
        return nullptr;
    }
    return list;
}

int VTSetList::OnCreate(LPCREATESTRUCT)
{
    if (m_list.Create(kListStyle, CRect(0, 0, 100, 100), this, kListId) && m_list.m_hWnd != nullptr) {
        m_list.SetUserEdit(true);
        // The client is the parent's parent. It is handed m_folder itself to fill in, which has to
        // happen before BuildSetList makes its search pattern from it.
        CWnd* host = GetParent();
        CWnd* client = host != nullptr ? host->GetParent() : nullptr;
        if (client != nullptr)
            client->SendMessage(WM_CLIENT_DATAPATH, 0, reinterpret_cast<LPARAM>(m_folder));
        BuildSetList();
        FillSetList();
    }
    SetTimer(kRefreshTimer, kRefreshMs, nullptr);
    return 0;
}

void VTSetList::BuildSetList()
{
    m_names.RemoveAll();
    char pattern[300];
    std::snprintf(pattern, sizeof pattern, "%s/*.kls", m_folder);
    HANDLE find = FindFirstFile(pattern, &m_find);
    if (find == nullptr)
        return;
    do {
        // A folder whose name ends in ".kls" matches the pattern too, but is not a set.
        if ((m_find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            m_names.Add(m_find.cFileName);
    } while (FindNextFile(find, &m_find));
    FindClose(find);
}

void VTSetList::FillSetList()
{
    m_list.ResetContent();
    for (int i = 0; i < m_names.GetSize(); ++i)
        m_list.AddString(WithoutExtension(m_names[i]));
    // The client is told last, so if it asks back with WM_SETLIST_NAMES it finds the list box
    // already filled.
    m_names.RemoveAll();
    CWnd* host = GetParent();
    if (CWnd* client = host != nullptr ? host->GetParent() : nullptr)
        client->SendMessage(WM_CLIENT_LISTCHANGED, 0, 0);
}

void VTSetList::OnTimer()
{
    BuildSetList();
    // Compares position by position: a different count, a renamed file or a changed order all lead
    // to a refill. With A, B, C listed and A, C found, 2 against 3 settles it without reading a
    // name.
    bool same = m_names.GetSize() == m_list.GetCount();
    for (int i = 0; same && i < m_names.GetSize(); ++i) {
        CString listed;
        m_list.GetText(i, listed);
        same = listed == WithoutExtension(m_names[i]);
    }
    // An unchanged list box is left alone, which keeps the user's selection and sends the client
    // nothing. FillSetList empties the scratch array itself.
    if (same)
        m_names.RemoveAll();
    else
        FillSetList();
}

void VTSetList::TransmitOrEditSet(int)
{
    const int selected = m_list.GetCurSel();
    if (selected < 0)
        return;
    CString name;
    m_list.GetText(selected, name);
    if (name.IsEmpty())
        return;
    char path[300];
    // Puts back the extension that WithoutExtension cut off. The path is on the stack, so the
    // client must copy it if it needs it after SendMessage returns.
    std::snprintf(path, sizeof path, "%s/%s.kls", m_folder, static_cast<const char*>(name));
    CWnd* host = GetParent();
    if (CWnd* client = host != nullptr ? host->GetParent() : nullptr)
        client->SendMessage(WM_CLIENT_OPENFILE, 0, reinterpret_cast<LPARAM>(path));
}

void VTSetList::PlaceList()
{
    // A size message can come before OnCreate has made the list box.
    if (m_list.m_hWnd == nullptr)
        return;
    RECT client{};
    GetClientRect(&client);
    const int top = m_header != nullptr ? m_header->GetHeight() : 0;
    // In a client area of 160 by 400 with a header 30 high, the list starts at y 30 and is 156
    // wide and 370 high.
    m_list.MoveWindow(0, top, client.right - client.left - kBarWidth, client.bottom - client.top - top);
}

void VTSetList::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_header != nullptr) {
        const int width = m_header->GetWidth();
        // Centred: a header 120 wide in a pane of 200 starts at x 40. A wider one starts left of 0
        // and loses the same amount on both sides.
        m_header->BitBlt(&dc, (client.Width() - width) / 2, 0, width, m_header->GetHeight(), 0, 0);
    }
    const int right = client.right;
    const int bottom = client.bottom;
    // The raised bar at the right edge: with right at 200, light lines run at x 196 and along the
    // top, dark ones at x 199 and along the bottom, and the face fills x 197 and 198.
    Line(dc, kBarLight, right - kBarWidth, 0, right - kBarWidth, bottom);
    Line(dc, kBarLight, right - kBarWidth, 0, right, 0);
    Line(dc, kBarDark, right - 1, 1, right - 1, bottom - 1);
    Line(dc, kBarDark, right - 1, bottom - 1, right - kBarWidth, bottom - 1);
    CRect face(right - kBarWidth + 1, 1, right - 1, bottom - 1);
    CBrush brush(kBarFace);
    dc.FillRect(&face, &brush);
}

LRESULT VTSetList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < kFirstColourMessage || message > kLastColourMessage)
        return CWnd::WindowProc(message, wParam, lParam);
    // wParam carries the device context, so the text colours are set on it before the list draws;
    // the brush is returned either way.
    if (message == kListColourMessage && wParam != 0) {
        CDC* dc = CDC::FromHandle(reinterpret_cast<void*>(wParam));
        const bool single = m_basics == nullptr || m_basics->MainProgramType(-1) == 5;
        dc->SetTextColor(single ? 0x000000 : 0xC0C0C0);
        dc->SetBkColor(single ? 0xFFFFFF : kPaneColour);
    }
    return reinterpret_cast<LRESULT>(m_brush.m_pRecord);
}

int VTSetList::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The low word is the control's id, the high word its notification: a double click on the
        // list arrives as 0x00020001.
        if ((wParam & 0xFFFF) == kListId) {
            const UINT code = static_cast<UINT>(wParam >> 16);
            if (code == LBN_DBLCLK || (code == LBN_SELCHANGE && m_singleClick != 0))
                TransmitOrEditSet(1);
            return 1;
        }
        break;
    case WM_CREATE:
        OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        return 0;
    case WM_DESTROY:
        KillTimer(kRefreshTimer);
        return 0;
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_SIZE:
        PlaceList();
        return 1;
    case WM_TIMER:
        if (wParam == kRefreshTimer) {
            OnTimer();
            return 1;
        }
        break;
    case WM_SETLIST_FRAME:
        m_frame = reinterpret_cast<CWnd*>(lParam);
        return 1;
    case WM_SETLIST_REFRESH:
        BuildSetList();
        FillSetList();
        return 1;
    case WM_SETLIST_OPEN:
        // An index at or past the end is ignored: with 5 sets, 4 is the last one opened.
        if (static_cast<int>(wParam) < m_list.GetCount()) {
            m_list.SetCurSel(static_cast<int>(wParam));
            TransmitOrEditSet(1);
        }
        return 1;
    case WM_SETLIST_NAMES:
        // Appends to the caller's array without clearing it, in list order and without extensions.
        if (auto* names = reinterpret_cast<CStringArray*>(lParam)) {
            for (int i = 0; i < m_list.GetCount(); ++i) {
                CString name;
                m_list.GetText(i, name);
                names->Add(name);
            }
        }
        return 1;
    case WM_SETLIST_BASICS:
        m_basics = reinterpret_cast<VTBasics*>(lParam);
        if (m_basics != nullptr) {
            // The header belongs with the program's pictures, in its resource folder here.
            char folder[256];
            m_basics->MainGetResourcePath(folder, sizeof folder);
            CString path;
            path = FormatText("%s/SetListHdr.png", folder);
            // The old picture goes first and the pointer is cleared, so a missing file leaves no
            // header rather than a dangling one.
            delete m_header;
            m_header = nullptr;
            if (TFileName(path).Exists()) {
                m_header = new KLFileBitmap(path);
                // A picture without height did not load; dropping it keeps OnPaint and PlaceList
                // to a plain null test.
                if (m_header->GetHeight() <= 0) {
                    delete m_header;
                    m_header = nullptr;
                }
            }
            // The header's height may have changed, so the list box has to move.
            PlaceList();
        }
        return 1;
    case WM_SETLIST_SINGLECLICK:
        m_singleClick = static_cast<int>(wParam);
        return 1;
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}
