// TVTDBase: construction, creation, layout, splitter, painting and closing of the collection
// window, and what the document asks of it.
#include "collection/TVTDBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "collection/DBaseModule.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/TVTIconBar2.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Dc.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Messages.h"

namespace {

constexpr UINT kDBaseListId = 1;
constexpr UINT kDBaseBarId = 2;
// Sent to the parent during creation; the answer kHostedAnswer makes this a hosted window, without
// button bar or editor pane and with two columns.
constexpr UINT kHostKindQuery = 32870;
constexpr int kHostedAnswer = 2;
constexpr UINT kOwnerRefresh = 32880;
constexpr UINT kParentTitle = 32867;
constexpr UINT kParentListChanged = 32871;
constexpr int kSplitterCursor = 3;
constexpr COLORREF kPaneGrey = 0x808080;
constexpr COLORREF kPaneDark = 0x404040;
constexpr COLORREF kPaneLight = 0xC0C0C0;

CRuntimeClass g_dbaseRuntime{"TVTDBase"};

// The first data file of the document: it carries the window's saved place and widths.
DataFile* FirstFile(VTDBaseDoc* doc) { return doc != nullptr ? doc->GetDataFile() : nullptr; }

// The earlier pen is selected again before `pen` goes out of scope, because a pen must not be
// destroyed while a device context still has it selected.
void Line(CDC& dc, COLORREF colour, int x1, int y1, int x2, int y2)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* previous = dc.SelectObject(&pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(previous);
}

}  // namespace

// Makes no platform window yet. It links itself to the document and works out place, widths and
// pane state in its members; Create later builds the window from m_attr.
TVTDBase::TVTDBase(VTDBaseDoc* doc, const char* folder, const char* name, CWnd* owner,
                   void* hostData, bool ownedElsewhere, VTDataList** chainOut)
    : m_doc(doc),
      m_owner(owner),
      m_basics(doc != nullptr ? doc->GetBasics() : nullptr),
      m_list(m_basics, m_columnWidths)
{
    basicsRef = &m_basics;
    if (m_doc != nullptr) {
        m_doc->SetWnd(this);
        m_doc->SetView(this);
    }
    m_list.SetProgramType5();
    m_attr.m_value1 = VTDBaseGetMenuID(m_basics);

    // The first place: computed from the screen, then what the first data file saved.
    DataFile* first = FirstFile(m_doc);
    const Synth* synth = GetSynth(first);
    DBaseRect saved;
    // The saved place lives in the header of the first data file. Without one, null is passed on
    // and the computed place stands.
    if (synth != nullptr)
        saved = {synth->m_winLeft, synth->m_winTop, synth->m_winWidth, synth->m_winHeight};
    const DBaseRect place = DBaseInitialRect(m_doc != nullptr ? m_doc->GetDataFileCount() : 0,
                                             DBaseScreenNow(), synth != nullptr ? &saved : nullptr);
    m_attr.m_x = place.x;
    m_attr.m_y = place.y;
    m_attr.m_width = place.width;
    m_attr.m_height = place.height;

    if (m_doc != nullptr) {
        m_doc->m_ownerLink = Message{};
        m_doc->SetFile(folder != nullptr ? folder : "", name != nullptr ? name : "");
        // Decides who frees the document: the destructor deletes it only when this flag is 0.
        m_doc->m_ownedElsewhere = ownedElsewhere ? 1 : 0;
    }
    // The order matters: defaults first, then the compact list's narrower "Type", then the widths
    // saved in the file, which win over both.
    std::copy(std::begin(kDBaseColumnWidths), std::end(kDBaseColumnWidths), m_columnWidths);
    if (m_list.m_compact)
        m_columnWidths[1] = kDBaseCompactTypeWidth;
    const DFXtra* xtra = GetXtra(first);
    if (xtra != nullptr) {
        // Widths are saved as one byte in units of 8 pixels, and 0 means none was saved: 13 gives
        // 104. GetColumnWidths writes them in the same unit.
        for (int i = 0; i < 18; ++i)
            if (xtra->m_unused64[i] != 0)
                m_columnWidths[i] = static_cast<short>(xtra->m_unused64[i] * 8);
        m_editorPane = xtra->m_createdByReader != 0;
    }
    // Comes after the saved state is read, so a compact or embedded list stays without an editor
    // pane whatever the file says.
    if (m_list.m_compact || hostData != nullptr)
        m_editorPane = false;
    m_chainOut = chainOut;

    // The single-instrument editor's banner, with the program's pictures in its resource folder.
    if (ProgramType() == 5 && m_basics != nullptr) {
        char folderPath[256] = {};
        m_basics->MainGetResourcePath(folderPath, sizeof folderPath);
        char path[600];
        std::snprintf(path, sizeof path, "%s/CollectionHdr.png", folderPath);
        if (TFileName(path).Exists()) {
            m_banner = new KLFileBitmap(path);
            // A picture without height is dropped, so BannerHeight gives 0 and Paint draws nothing
            // in its place.
            if (m_banner->GetHeight() <= 0) {
                delete m_banner;
                m_banner = nullptr;
            }
        }
    }
}

// Also works when OnClose has already run: CloseEditor skips entries whose editor pointer is null,
// and m_bar is null by then. The document is detached from this view before it may be deleted.
TVTDBase::~TVTDBase()
{
    // The main window's bar keeps no menu of a pane that is gone.
    if (m_barMenuShown)
        ShowMenuInBar(false);
    if (m_doc != nullptr) {
        // The editors go before the documents they show.
        for (VTDataList* entry : m_doc->Entries())
            CloseEditor(entry);
        m_doc->SetView(nullptr);
        // An owner that is being destroyed is told of nothing more while the entries go.
        if (m_basics != nullptr && (m_owner == nullptr || m_owner->m_hWnd == nullptr))
            m_basics->m_ownerWnd = nullptr;
        if (m_doc->m_ownedElsewhere == 0)
            delete m_doc;
    }
    delete m_banner;
    delete m_bar;
}

CRuntimeClass* TVTDBase::GetRuntimeClass() { return &g_dbaseRuntime; }

int TVTDBase::ProgramType() { return m_basics != nullptr ? m_basics->MainProgramType(-1) : 0; }
int TVTDBase::Environment() { return m_basics != nullptr ? m_basics->MainEnvironment(-1) : 0; }

// Gives 0 without a banner, so layout and painting can add it without a test.
int TVTDBase::BannerHeight() const
{
    return m_banner != nullptr ? m_banner->GetHeight() : 0;
}

bool TVTDBase::Create(CWnd* parent)
{
    // The rectangle holds edges, not sizes, so width and height are added to the corner.
    const RECT rect{m_attr.m_x, m_attr.m_y, m_attr.m_x + m_attr.m_width, m_attr.m_y + m_attr.m_height};
    return CWnd::Create(nullptr, "", m_attr.m_style, rect, parent, 0) != FALSE;
}

BOOL TVTDBase::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= 0x50;
    return CWnd::PreCreateWindow(cs);
}

// Builds the window's contents in a fixed order: the hosted question first, since it decides on
// bar and columns, then bar, list, layout, editors and title. The owner is told last, when all of
// these are in place.
int TVTDBase::OnCreate()
{
    CWnd* parent = GetParent();
    if (parent != nullptr && parent->SendMessage(kHostKindQuery, 0, 0) == kHostedAnswer) {
        m_hosted = true;
        m_editorPane = false;
    }
    m_attr.Refresh(this);
    const HMODULE previous = AfxGetResourceHandle();
    // While the bar and the list are created, resources come from this module. The earlier handle
    // is put back below, so a return added in between would leave the wrong one set for the rest
    // of the program.
    AfxSetResourceHandle(VTDBaseInstance());
    if (!m_hosted) {
        m_bar = new TVTIconBar2(m_basics, VTDBaseInstance(), "VTBmp/ButtonBars/Button Background.bmp");
        if (m_bar->Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 200, kDBaseBarHeight), this, kDBaseBarId)) {
            m_bar->AddButton(dbasecmd::kTransmit, "VTBmp/ButtonBars/Bank/Button Bank Editor 1.png", false);
            m_bar->AddButton(dbasecmd::kEditorPane, "VTBmp/ButtonBars/Bank/Button Bank Editor 2.png", false);
            m_bar->AddButton(dbasecmd::kReceive, "VTBmp/ButtonBars/Studio/Studio Button 1.png", false);
            m_bar->AddButton(dbasecmd::kSettings, "VTBmp/ButtonBars/Bank/Button Bank Editor 8.png", false);
        } else {
            // The window goes on without a bar if it cannot be created; the code that uses m_bar
            // tests it for null.
            delete m_bar;
            m_bar = nullptr;
        }
    }
    CreateListBox();
    const int saved = m_basics != nullptr ? m_basics->MainDBaseViewMode(-1) : 0;
    // Mode 0 needs no call, as the style CreateListBox gives the list already holds its bit.
    if (saved > 0 && saved <= 3)
        SetViewMode(saved);
    if (Environment() == 0)
        DragAcceptFiles(TRUE);
    AfxSetResourceHandle(previous);
    CRect client;
    GetClientRect(&client);
    // Lays out the list with the real client size before CreateEditors runs, and leaves that size
    // in m_attr.
    OnSize(client.Width(), client.Height());
    CreateEditors();
    DBaseSetTitle();
    ListBoxSelChange();
    if (m_owner != nullptr)
        m_owner->SendMessage(kOwnerRefresh, 0, 0);
    return 0;
}

// Creates the list from the stored split, adds its columns and then one row for each entry of the
// document.
void TVTDBase::CreateListBox()
{
    const int width = m_attr.m_width;
    const int split = m_basics != nullptr ? m_basics->MainDBaseSplit(-1) : 0;
    KLAttr& attr = m_list.GetAttr();
    attr.m_x = 0;
    attr.m_y = m_barHeight;
    attr.m_height = std::max(m_attr.m_height - m_barHeight, 0);
    // A stored split is used only if it leaves more than 8 pixels of the window; otherwise the
    // list takes half and 24 more, such as 524 of 1000.
    attr.m_width = split > 0 && split < width - 8 ? split : width / 2 + 24;
    // Within the view mode mask 0xF0000 this sets only 0x80000, which is view mode 0.
    attr.m_style |= 0x1F80000;
    if (ProgramType() == 5 || Environment() != 0)
        attr.m_style &= ~0x800000u;
    attr.m_style |= WS_VISIBLE;
    attr.m_value3 = kDBaseListId;
    if (m_list.m_hWnd == nullptr && !m_list.Create(this))
        return;
    // A hosted list shows only the first columns, and GetColumnWidths must use the same count when
    // it reads them back.
    const int columns = m_hosted ? kDBaseHostedColumns : 18;
    for (int i = 0; i < columns; ++i)
        m_list.InsertColumn(i, kDBaseColumnTitles[i], 0, m_columnWidths[i]);
    // Placed before the rows go in: a list moved with its rows in it lays every row out again.
    if (m_hWnd != nullptr) {
        CRect client;
        GetClientRect(&client);
        OnSize(client.Width(), client.Height());
    }
    // Drawing is off while the rows go in, so that the list does not repaint for each one. It must
    // be switched on again after the loop.
    m_list.SetRedraw(FALSE);
    if (m_doc != nullptr)
        for (size_t row = 0; row < m_doc->Entries().size(); ++row) {
            VTDataList* entry = m_doc->Entries()[row];
            const DataFile* file = entry->m_pDataFile;
            // An entry without a data file is a set: it shows "Set" and kind 0.
            const Synth* synth = GetSynth(file);
            // The name the document's index built when it took the entry.
            m_list.AddString(entry, file != nullptr ? (file->m_pFile != nullptr ? file->m_pFile : "") : "Set",
                             synth != nullptr ? synth->m_instrumentKind : 0, m_doc->IndexedName(entry, row));
        }
    m_list.SetRedraw(TRUE);
    NotifyDBaseChange();
}

void TVTDBase::SetViewMode(int mode)
{
    m_viewMode = mode;
    KLAttr& attr = m_list.GetAttr();
    // The old mode's bit is cleared with the whole mask first; otherwise two modes would be set at
    // once.
    attr.m_style = (attr.m_style & ~0xF0000u) | DBaseViewStyle(mode);
    if (m_basics != nullptr)
        m_basics->MainDBaseViewMode(mode);
    m_list.Invalidate(TRUE);
}

void TVTDBase::OnSize(int width, int height)
{
    // The size is kept even while there is no list, because the list's creation and the splitter
    // work from m_attr.
    m_attr.m_width = width;
    m_attr.m_height = height;
    // The free area begins after the 2-pixel strip Paint draws beside a compact list and below the
    // banner of program type 5.
    CRect client(0, 0, width, height);
    if (m_list.m_compact)
        client.left = 2;
    if (ProgramType() == 5)
        client.top = BannerHeight();
    if (m_list.m_hWnd == nullptr)
        return;
    KLAttr& attr = m_list.GetAttr();
    if (m_editorPane) {
        // With the editor pane on, a resize changes only the list's height; its width belongs to
        // the splitter. Without the pane the list fills the free area.
        m_list.MoveWindow(0, m_barHeight, attr.m_width, height - m_barHeight, TRUE);
    } else {
        const int top = client.top + (m_bar != nullptr ? m_barHeight : 0);
        m_list.MoveWindow(client.left, top, width - client.left, height - top, TRUE);
    }
    // Must come before the bar and the editors are placed, since both take the list's width from
    // attr.
    attr.Refresh(&m_list);
    m_list.Invalidate(TRUE);
    if (m_bar != nullptr) {
        m_bar->MoveWindow(0, 0, attr.m_width, m_barHeight, TRUE);
        m_bar->Invalidate(TRUE);
    }
    if (m_doc == nullptr)
        return;
    // A list 300 wide in a window of 1000 puts the editors at 304 with a width of 696. Hidden
    // editors are moved too, so they fit when they are shown.
    const int x = attr.m_width + kDBaseSplitter;
    for (VTDataList* entry : m_doc->Entries())
        if (CWnd* editor = entry->m_pEditorWnd) {
            editor->MoveWindow(x, 0, width - x, height, FALSE);
            editor->Invalidate(TRUE);
        }
}

void TVTDBase::SetListWidth(int width, int height)
{
    KLAttr& attr = m_list.GetAttr();
    if (m_list.m_hWnd != nullptr) {
        m_list.MoveWindow(attr.m_x, m_barHeight, width, height, TRUE);
        attr.Refresh(&m_list);
    }
    // Also set without a list window, so that the width is there for later layout.
    attr.m_width = width;
    if (m_bar != nullptr)
        m_bar->MoveWindow(0, 0, width, m_barHeight, TRUE);
}

// Applies a split while dragging and on release: it moves the list and bar, stores the width as
// the preference and fits the visible editor to the rest.
void TVTDBase::SetSplitPos(int x)
{
    x = std::max(x, kDBaseSplitter);
    const int listWidth = DBaseListWidthForSplit(x);
    SetListWidth(listWidth, m_list.GetAttr().m_height);
    // The list's width is stored, not the split itself: x = 300 stores 298, which CreateListBox
    // can use directly as a width.
    if (m_basics != nullptr)
        m_basics->MainDBaseSplit(listWidth);
    if (m_doc != nullptr)
        for (VTDataList* entry : m_doc->Entries()) {
            CWnd* editor = entry->m_pEditorWnd;
            // Only the first visible editor is fitted. The loop returns after it, so the repaint
            // at the end is reached only when no editor is showing.
            if (editor == nullptr || !editor->IsWindowVisible())
                continue;
            // A set entry has no data file of its own, so the first file of its document keeps the
            // width.
            DataFile* file = entry->m_pDataFile != nullptr
                                 ? entry->m_pDataFile
                                 : (entry->m_pChildDoc != nullptr ? entry->m_pChildDoc->GetDataFile() : nullptr);
            // This is the width DBaseEditorListWidth reads when the pane is switched on for this
            // file.
            if (DFXtra* xtra = GetXtra(file))
                xtra->m_bankLayout = static_cast<short>(listWidth);
            RECT now{};
            // The window rectangle comes in screen coordinates and must be converted before its
            // top can be used again; top and height of the editor stay as they were.
            editor->GetWindowRect(&now);
            ScreenToClient(&now);
            editor->MoveWindow(x + 2, now.top, m_attr.m_width - (x + 2), now.bottom - now.top, TRUE);
            return;
        }
    if (m_hWnd != nullptr)
        InvalidateRect(CRect(x, 0, m_attr.m_width, m_attr.m_height), TRUE);
}

void TVTDBase::OnLButtonDown(CPoint point)
{
    const int right = m_list.GetAttr().m_x + m_list.GetAttr().m_width;
    if (point.x < right || point.x > right + kDBaseSplitter)
        return;
    m_splitterDrag = true;
    m_dragStartX = point.x;
    // This is the width of the whole window, not of the list; it is the right-hand limit for the
    // drag and the release.
    m_widthAtDragStart = m_attr.m_width;
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // window.
    SetCapture();
    SetCursor(LoadCursor(VTDBaseInstance(), kSplitterCursor));
}

CWnd* TVTDBase::DropTarget()
{
    CWnd* target = nullptr;
    CWnd* outer = nullptr;
    bool self = false;
    bool inside = false;
    // Gives null when the search finds nothing, and the callers pass that on to DropCursorFor and
    // Drop.
    if (m_basics == nullptr || m_basics->FindDropWindow(m_owner, this, target, outer, self, inside) == 0)
        return nullptr;
    return target;
}

// Three states in order of rank: an armed drag of rows, a splitter drag, and plain movement that
// only changes the cursor. The first that applies ends the method.
void TVTDBase::OnMouseMove(CPoint point)
{
    if (m_dragArmed && (Environment() == 0 || m_hosted)) {
        m_dropCursor = DropCursorFor(DropTarget());
        SetCursor(LoadCursor(VTDBaseInstance(), m_dropCursor));
        return;
    }
    if (m_splitterDrag) {
        // Only the right-hand limit is set here; SetSplitPos keeps the split at 4 or more.
        SetSplitPos(std::min<int>(point.x, m_widthAtDragStart));
        Invalidate(TRUE);
        SetCursor(LoadCursor(VTDBaseInstance(), kSplitterCursor));
        return;
    }
    const int right = m_list.GetAttr().m_x + m_list.GetAttr().m_width;
    const bool over = point.x >= right && point.x <= right + 3;
    if (over) {
        m_overSplitter = true;
        // m_overSplitter remembers that the cursor was changed, so it is put back once on leaving
        // and not at every move elsewhere.
        SetCursor(LoadCursor(VTDBaseInstance(), kSplitterCursor));
    } else if (m_overSplitter) {
        m_overSplitter = false;
        SetCursor(LoadCursor(nullptr, 0));
    }
}

void TVTDBase::OnLButtonUp(CPoint point)
{
    // The same test as in OnMouseMove: a release that ends a row drag must not be taken for the
    // end of a splitter drag.
    if (m_dragArmed && (Environment() == 0 || m_hosted)) {
        Drop(DropTarget());
        return;
    }
    if (!m_splitterDrag)
        return;
    m_splitterDrag = false;
    ReleaseCapture();
    const int split = DBaseSplitAfterRelease(point.x, m_widthAtDragStart);
    SetSplitPos(split);
    // SetSplitPos may have written the new width into a data file, so the document is marked as
    // changed.
    if (m_doc != nullptr)
        m_doc->SetDirty();
    Invalidate(TRUE);
}

void TVTDBase::Paint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const KLAttr& list = m_list.GetAttr();
    const int right = list.m_x + list.m_width;
    if (m_editorPane) {
        VTDataList* current = m_doc != nullptr ? m_doc->GetDataList() : nullptr;
        CWnd* editor = current != nullptr ? current->m_pEditorWnd : nullptr;
        // The empty part of the pane is filled only when the current entry has no visible editor,
        // which would otherwise cover it.
        if (editor == nullptr || !editor->IsWindowVisible()) {
            CBrush grey(kPaneGrey);
            CRect pane(right, client.top, client.right, client.bottom);
            dc.FillRect(&pane, &grey);
        }
        // The splitter: a light edge left and top, a dark edge right and bottom.
        CRect bar(right, client.top, right + kDBaseSplitter, client.bottom);
        CBrush fill(kPaneLight);
        dc.FillRect(&bar, &fill);
        Line(dc, 0x000000, bar.left, bar.bottom - 1, bar.left, bar.top);
        Line(dc, kPaneGrey, bar.right - 1, bar.top, bar.right - 1, bar.bottom);
    }
    if (ProgramType() == 5 && m_banner != nullptr) {
        // Centres the banner: 600 pixels in a client width of 1000 start at 200. A wider banner
        // starts at a negative x and loses the same amount on both sides.
        const int x = (client.Width() - m_banner->GetWidth()) / 2;
        m_banner->BitBlt(&dc, x, 0, m_banner->GetWidth(), m_banner->GetHeight(), 0, 0);
    }
    if (m_list.m_compact) {
        // Fills the 2 pixels OnSize leaves free at the left of a compact list.
        CRect strip(0, client.top + BannerHeight(), 2, client.bottom);
        CBrush grey(kPaneGrey);
        dc.FillRect(&strip, &grey);
        Line(dc, kPaneLight, strip.left, strip.bottom - 1, strip.left, strip.top);
        Line(dc, kPaneDark, strip.right - 1, strip.top, strip.right - 1, strip.bottom);
    }
}

// ---- what the document asks of its window -------------------------------------------------

void TVTDBase::AddRow(const char* text, int icon, VTDataList* entry)
{
    // Nothing is done before the list exists, as CreateListBox adds a row for each entry the
    // document holds by then.
    if (m_list.m_hWnd != nullptr)
        m_list.AddString(entry, text, icon);
}

void TVTDBase::InvalidateList(bool erase)
{
    if (m_list.m_hWnd != nullptr)
        m_list.Invalidate(erase ? TRUE : FALSE);
}

void TVTDBase::FocusList()
{
    if (m_list.m_hWnd != nullptr)
        m_list.SetFocus();
}

void TVTDBase::NotifyDBaseChange()
{
    if (!m_list.m_compact)
        return;
    // The message goes to the parent's parent, and only a compact list sends it.
    CWnd* parent = GetParent();
    CWnd* grand = parent != nullptr ? parent->GetParent() : nullptr;
    if (grand != nullptr)
        grand->SendMessage(kParentListChanged, 0, 0);
}

void TVTDBase::DBaseSetTitle()
{
    if (Environment() != 0 || ProgramType() == 5 || m_doc == nullptr)
        return;
    const std::string title = DBaseShownName(m_doc->m_fileName) + " - Collection";
    // The pointer is into a local string. SendMessage returns only after the parent has handled
    // it, so this must not become a posted message, and the receiver has to copy the text if it
    // keeps it.
    if (CWnd* parent = GetParent())
        parent->SendMessage(kParentTitle, 0, reinterpret_cast<LPARAM>(title.c_str()));
}

bool TVTDBase::AskSavePath(const char* folder, const char* name, std::string* path)
{
    CFileDialog panel(false, "KLC", name, 6, "Collection (*.KLC)|*.KLC|All Files (*.*)|*.*|", this);
    // Only the pointer is stored, so the caller's folder text must last until the panel closes.
    // When the panel is cancelled, *path keeps its old value.
    panel.m_ofn.lpstrInitialDir = folder;
    if (panel.DoModal() != IDOK)
        return false;
    *path = static_cast<const char*>(panel.GetPathName());
    return true;
}

LRESULT TVTDBase::SendToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a platform window the message goes straight to WindowProc, so the document's
    // requests are still handled. A posted message has no such way and fails instead.
    return m_hWnd != nullptr ? SendMessage(message, wParam, lParam) : WindowProc(message, wParam, lParam);
}

bool TVTDBase::PostToWindow(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_hWnd != nullptr && PostMessage(message, wParam, lParam) != FALSE;
}

int TVTDBase::FirstSelectedRow()
{
    int row = -1;
    // Asks for one index only; -1 means that nothing is selected.
    return m_list.GetSelIndexes(&row, 1) == 1 ? row : -1;
}

void TVTDBase::GetColumnWidths()
{
    if (m_list.m_hWnd == nullptr)
        return;
    const int columns = m_list.m_compact || m_hosted ? kDBaseHostedColumns : 18;
    DFXtra* xtra = GetXtra(FirstFile(m_doc));
    for (int i = 0; i < columns; ++i) {
        const int width = m_list.GetColumnWidth(i);
        if (width < 0)
            continue;
        m_columnWidths[i] = static_cast<short>(width);
        // Rounds up to units of 8: 104 is saved as 13, and 90 as 12, which opens as 96. A width of
        // 0 is saved as 1, because 0 stands for no saved width.
        if (xtra != nullptr)
            xtra->m_unused64[i] = static_cast<BYTE>((width - 1) / 8 + 1);
    }
}

// ---- closing -------------------------------------------------------------------------------

int TVTDBase::CanClose()
{
    // The result 0 lets the window close and 1 keeps it open. A document whose closing was already
    // settled is not asked about again.
    if (m_doc == nullptr || m_doc->CanCloseVerified())
        return 0;
    if (!m_doc->CanClose())
        return 1;
    if (m_receiving && m_basics != nullptr) {
        // Stop the running transfer; the window closes when it has ended.
        if (CWnd* status = reinterpret_cast<CWnd*>(m_basics->m_midiInStatus))
            status->SendMessage(WM_COMMAND, 3, 0);
        // Refuses this close but leaves a note that the window is to close after the transfer.
        m_basics->m_closeAfterTransfer = true;
        return 1;
    }
    if (!m_doc->GetDirty() || m_closing)
        return 0;
    // A hosted window saves without asking.
    if (m_hosted) {
        m_doc->FileSave();
        return 0;
    }
    const int answer = m_basics != nullptr ? m_basics->VerifySave(this, m_doc->m_fileName) : 3;
    // Answer 3 closes without saving, and is also assumed when there is no one to ask. The dirty
    // mark is cleared so that nothing asks again.
    if (answer == 3) {
        m_doc->SetCloseVerified(true);
        m_doc->ClearDirty();
        return 0;
    }
    if (answer == 4) {
        // FileSaveToSeq is tried first, and the normal save runs only if it returns false. If both
        // fail, or for any other answer, the window stays open.
        if (m_doc->FileSaveToSeq() || m_doc->FileSaveWithResult() != 0) {
            m_doc->SetCloseVerified(true);
            return 0;
        }
    }
    return 1;
}

void TVTDBase::CloseEditor(VTDataList* entry)
{
    CWnd* editor = entry->m_pEditorWnd;
    if (editor == nullptr)
        return;
    // Cleared before the close message, so that code run by it no longer finds this editor through
    // the entry.
    entry->m_pEditorWnd = nullptr;
    if (editor->m_hWnd != nullptr)
        editor->SendMessage(WM_CLOSE, 0, 0);
    // The object is freed here, after its window has closed, so an editor must not delete itself
    // when it handles WM_CLOSE.
    delete editor;
}

void TVTDBase::OnClose()
{
    // The editors close first, while the document, the list and the bar still exist. The document
    // itself is left to the destructor.
    if (m_doc != nullptr)
        for (VTDataList* entry : m_doc->Entries())
            CloseEditor(entry);
    if (m_list.m_hWnd != nullptr) {
        m_list.SetSel(-1, false);
        m_list.ClearList();
    }
    if (m_bar != nullptr) {
        m_bar->DestroyWindow();
        delete m_bar;
        // Set to null because the destructor deletes m_bar as well.
        m_bar = nullptr;
    }
    if (m_doc != nullptr)
        m_doc->SetWnd(nullptr);
    CWnd::OnClose();
}

// Hands over two functions, one that makes the window object and one that creates its platform
// window inside a frame, so callers need not know TVTDBase. This must run before a collection
// window is asked for.
void InstallDBaseWindow()
{
    SetDBaseWindowMaker(
        [](const DBaseWindowArgs& args) -> CWnd* {
            return new TVTDBase(args.doc, args.folder, args.name, args.owner, args.hostData,
                                args.ownedElsewhere, args.chainOut);
        },
        [](CWnd* made, CWnd* frame, DBasePlace* stored) {
            // A window of another class is refused with false, and *stored is left as it was.
            auto* window = dynamic_cast<TVTDBase*>(made);
            if (window == nullptr)
                return false;
            // The place the window computed and saved, before creation takes its frame's.
            *stored = {window->m_attr.m_x, window->m_attr.m_y, window->m_attr.m_width, window->m_attr.m_height};
            return window->Create(frame);
        });
}
