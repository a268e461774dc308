// The studio list: tiles stacked from the top, scrolling, range and drag selection, the switch
// between standard and compact tiles, and the tree mode; and the studio tree.
#include "studio/StudioList.h"

#include <algorithm>
#include <cstdio>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/ResourceImageList.h"
#include "core/VTBasics.h"
#include "core/VTDrvList.h"
#include "hostshim/Controls.h"
#include "hostshim/Dc.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/Messages.h"
#include "hostshim/MsgBox.h"
#include "studio/StudioModule.h"

namespace {

// Pixels for one line of the scroll bar and for one message of the mouse wheel.
constexpr int kLineStep = 16;
constexpr int kTreeImageSize = 20;
constexpr COLORREF kBelowTiles = 0x404040;
constexpr int kScrollBarWidth = 15;  // system metric 9

constexpr UINT kLineUp = SB_LINEUP;
constexpr UINT kLineDown = SB_LINEDOWN;
constexpr UINT kPageUp = SB_PAGEUP;
constexpr UINT kPageDown = SB_PAGEDOWN;
constexpr UINT kThumbPosition = SB_THUMBPOSITION;
constexpr UINT kThumbTrack = SB_THUMBTRACK;

// Without services the type is 0, which gets the ordinary list with a scroll bar.
int ProgramTypeOf(VTBasics* basics) { return basics != nullptr ? basics->MainProgramType(-1) : 0; }

bool NoScrollBarType(int type) { return type == 1 || type == 5; }

}  // namespace

// ---- The studio list ----------------------------------------------------------------------------

VTStudioListWnd::VTStudioListWnd(VTBasics* services) : basics(services) {}

VTStudioListWnd::~VTStudioListWnd()
{
    // Must be set before the content goes: it keeps ResetContent from adjusting the scroll bar of
    // a list that is being taken down.
    destroying = true;
    ResetContent();
}

BOOL VTStudioListWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The style field asks the platform for the vertical bar.
    if (!NoScrolling())
        m_dwStyle |= WS_VSCROLL;
    return CWnd::Create(nullptr, "", style, rect, parent, id);
}

BOOL VTStudioListWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    const int type = ProgramTypeOf(basics);
    if (type == 6 || type == 7)
        cs.style &= ~LONG{0x80};
    return CWnd::PreCreateWindow(cs);
}

int VTStudioListWnd::ClientWidth()
{
    // Callers may ask before the window exists; they then get a size of 0.
    if (m_hWnd == nullptr)
        return 0;
    CRect client;
    GetClientRect(&client);
    return client.Width();
}

int VTStudioListWnd::ClientHeight()
{
    if (m_hWnd == nullptr)
        return 0;
    CRect client;
    GetClientRect(&client);
    return client.Height();
}

int VTStudioListWnd::TotalHeight() const
{
    // A tile is as high as its first picture, and one without a picture counts as 0. CreateInstr
    // and RecalcPos measure in the same way, which keeps the scroll range and the tile positions
    // in agreement.
    int total = 0;
    for (const VTInstr* tile : tiles)
        total += tile->tilePictures[0] != nullptr ? tile->tilePictures[0]->GetHeight() : 0;
    return total;
}

int VTStudioListWnd::TileIndex(const VTInstr* tile) const
{
    // Compares addresses only and does not look into the tile. A tile that is not in the list
    // gives -1.
    const auto found = std::find(tiles.begin(), tiles.end(), tile);
    return found == tiles.end() ? -1 : static_cast<int>(found - tiles.begin());
}

// What an index means depends on the mode: a tile, so a whole instrument, in the ordinary list,
// but a driver's row in the tree. An index kept from one mode must not be used in the other.
int VTStudioListWnd::GetCount() { return treeMode ? tree.GetCount() : static_cast<int>(tiles.size()); }

int VTStudioListWnd::GetSel(int index)
{
    if (treeMode)
        return tree.GetSel(index);
    return index >= 0 && index < static_cast<int>(tiles.size()) ? tiles[static_cast<size_t>(index)]->selected : 0;
}

VTDrvList* VTStudioListWnd::GetItemData(int index)
{
    if (treeMode)
        return tree.GetItemData(index);
    if (index < 0 || index >= static_cast<int>(tiles.size()))
        return nullptr;
    return tiles[static_cast<size_t>(index)]->GetItemData();
}

int VTStudioListWnd::GetSelIndexes(int* indexes, int max)
{
    if (treeMode)
        return tree.GetSelIndexes(indexes, max);
    // Fills in rising order and stops at max, so a max of 1 gives the topmost selected tile, which
    // is how Navigate uses it. Entries beyond the returned count are not written.
    int found = 0;
    for (size_t i = 0; i < tiles.size() && found < max; ++i)
        if (tiles[i]->selected != 0)
            indexes[found++] = static_cast<int>(i);
    return found;
}

int VTStudioListWnd::GetSelCount()
{
    if (treeMode)
        return tree.GetSelCount();
    return static_cast<int>(std::count_if(tiles.begin(), tiles.end(), [](const VTInstr* t) { return t->selected != 0; }));
}

VTInstr* VTStudioListWnd::MakeTile(VTDrvList* node)
{
    VTInstr* tile = nullptr;
    // Two choices pick the class: the layout of the list (1 is compact) and the node's own small
    // form. A change of either therefore needs a new tile, as in RedisplayInstr and
    // InstrumentSize.
    const bool small = node->m_compact != 0;
    if (layout == 1)
        tile = small ? static_cast<VTInstr*>(new VTInstrCmpSmall(this, node)) : new VTInstCmp(this, node);
    else
        tile = small ? static_cast<VTInstr*>(new VTInstrStdSmall(this, node)) : new VTInstrStd(this, node);
    tile->services = basics;
    // The selection is taken from the node, so a tile made anew for the same node shows the same
    // state.
    tile->selected = node->m_selected;
    return tile;
}

bool VTStudioListWnd::CreateInstr(VTDrvList* node, int index)
{
    if (node == nullptr || m_hWnd == nullptr)
        return false;
    VTInstr* tile = MakeTile(node);
    // An index at or past the end means append, like a negative one. InstrumentSize relies on this
    // when it replaces the last tile.
    if (index >= static_cast<int>(tiles.size()))
        index = -1;
    const int before = index < 0 ? static_cast<int>(tiles.size()) : index;
    // Tiles are placed in window coordinates, so what has been scrolled away is subtracted. With a
    // scroll position of 100 and two tiles of 80 before it, the new one starts at 60.
    int y = -scrollPos;
    for (int i = 0; i < before; ++i)
        y += tiles[static_cast<size_t>(i)]->tilePictures[0] != nullptr ? tiles[static_cast<size_t>(i)]->tilePictures[0]->GetHeight() : 0;
    // The 50 by 50 is just a starting size. The tile joins the vector after its window exists, so
    // a failure can simply delete it.
    if (!tile->Create(nullptr, "", 3, CRect(0, y, 50, y + 50), this, static_cast<UINT>(-1))) {
        delete tile;
        return false;
    }
    if (index < 0) {
        tiles.push_back(tile);
    } else {
        tiles.insert(tiles.begin() + index, tile);
        // The tiles behind the new one move down; those before it keep their place.
        RecalcPos(index + 1);
    }
    InitScroll();
    return true;
}

// Returns the number of tiles after adding, or -1 when no tile could be made.
int VTStudioListWnd::AddString(VTDrvList* node)
{
    if (treeMode)
        return tree.AddString(node);
    const bool first = tiles.empty();
    if (!CreateInstr(node, -1))
        return -1;
    if (first && m_hWnd != nullptr) {
        // The first tile of an empty list: layout and tile widths are recomputed.
        CRect client;
        GetClientRect(&client);
        OnSize(0, client.Width(), client.Height());
        UpdateWindow();
    }
    return static_cast<int>(tiles.size());
}

int VTStudioListWnd::InsertString(VTDrvList* node, int index)
{
    if (treeMode)
        return tree.InsertString(node, index);
    return CreateInstr(node, index) ? index : -1;
}

int VTStudioListWnd::DeleteString(int index)
{
    if (treeMode)
        return tree.DeleteString(index);
    if (index < 0 || index >= static_cast<int>(tiles.size()))
        return -1;
    VTInstr* tile = tiles[static_cast<size_t>(index)];
    // Taken out of the vector before its window is destroyed, so no message in between can reach
    // it through the list. The instrument node is not deleted; it belongs to the studio.
    tiles.erase(tiles.begin() + index);
    // A range can no longer start from an instrument that has no tile.
    if (anchor == tile->instrument)
        anchor = nullptr;
    tile->DestroyWindow();
    delete tile;
    RecalcPos(index);
    InitScroll();
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
    return index;
}

int VTStudioListWnd::SetSel(int index, bool select)
{
    if (treeMode)
        return tree.SetSel(index, select);
    // A negative index stands for all the tiles.
    if (index < 0) {
        for (VTInstr* tile : tiles)
            tile->SetSel(select);
        return 0;
    }
    if (index >= static_cast<int>(tiles.size()))
        return -1;
    tiles[static_cast<size_t>(index)]->SetSel(select);
    return index;
}

int VTStudioListWnd::SetSelItemRange(bool select, int first, int last)
{
    if (treeMode)
        return tree.SetSelItemRange(select, first, last);
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(tiles.size()); ++i)
        tiles[static_cast<size_t>(i)]->SetSel(select);
    return 1;
}

void VTStudioListWnd::UnSelectAll()
{
    if (treeMode) {
        tree.UnSelectAll();
        return;
    }
    for (VTInstr* tile : tiles)
        tile->UnSelectAll();
}

void VTStudioListWnd::DestroyTiles()
{
    // Deletes the tiles but not their nodes. Callers that want the same instruments back must
    // gather the nodes first, since each tile holds the list's link to its node.
    for (VTInstr* tile : tiles) {
        if (tile->m_hWnd != nullptr)
            tile->DestroyWindow();
        delete tile;
    }
    tiles.clear();
    anchor = nullptr;
}

void VTStudioListWnd::ResetContent()
{
    if (treeMode) {
        tree.ResetContent();
        return;
    }
    DestroyTiles();
    // With no tiles the total is 0, so this also takes the scroll position back to the top.
    if (!destroying)
        InitScroll();
}

void VTStudioListWnd::SetHorizontalExtent(int extent)
{
    if (treeMode)
        tree.SetHorizontalExtent(extent);
}

void VTStudioListWnd::SelectGroup(int index, int set)
{
    if (!treeMode && index >= 0 && index < static_cast<int>(tiles.size()))
        tiles[static_cast<size_t>(index)]->ExtSelectGroup(set);
}

// Places the tiles from the given one on and gives them the full client width. The tiles before it
// are only measured, so they must already stand right; after a change of width or scroll position
// the start has to be 0.
void VTStudioListWnd::RecalcPos(int from)
{
    int y = -scrollPos;
    for (int i = 0; i < from && i < static_cast<int>(tiles.size()); ++i)
        y += tiles[static_cast<size_t>(i)]->tilePictures[0] != nullptr ? tiles[static_cast<size_t>(i)]->tilePictures[0]->GetHeight() : 0;
    const int width = ClientWidth();
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < tiles.size(); ++i) {
        VTInstr* tile = tiles[i];
        const int height = tile->tilePictures[0] != nullptr ? tile->tilePictures[0]->GetHeight() : 0;
        if (tile->m_hWnd != nullptr) {
            tile->MoveWindow(0, y, width, height, FALSE);
            tile->Invalidate(FALSE);
        }
        y += height;
    }
}

bool VTStudioListWnd::NoScrolling()
{
    // Wider than NoScrollBarType: types 6 and 7 also get no scroll bar style and no scroll range.
    const int type = ProgramTypeOf(basics);
    return type == 1 || type == 5 || type == 6 || type == 7;
}

void VTStudioListWnd::ScrollTo(int position)
{
    // Takes the position as it is: callers keep it between 0 and scrollMax. It does not call
    // InitScroll, which lets InitScroll itself use it to correct the position.
    const int change = position - scrollPos;
    if (change == 0)
        return;
    scrollPos = position;
    RecalcPos(0);
    if (m_hWnd != nullptr) {
        SetScrollPos(SB_VERT, scrollPos, TRUE);
        Invalidate(FALSE);
    }
}

void VTStudioListWnd::InitScroll()
{
    if (NoScrolling() || m_hWnd == nullptr)
        return;
    if (treeMode) {
        // The tree scrolls its own rows, so an empty range takes the list's bar away.
        if (IsWindowVisible())
            SetScrollRange(SB_VERT, 0, 0, TRUE);
        return;
    }
    const int total = TotalHeight();
    const int height = ClientHeight();
    // The limit is renewed first and the position pulled inside it, before either is shown on the
    // bar. With 1000 pixels of tiles, a window of 300 and a position of 800, the limit is 700 and
    // the list moves there.
    scrollMax = std::max(0, total - height);
    if (total > height) {
        if (scrollPos > scrollMax)
            ScrollTo(scrollMax);
    } else if (scrollPos != 0) {
        ScrollTo(0);
    }
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    // The last position a bar can reach is its maximum less the page plus 1. For 1000 pixels and a
    // page of 300 that is 999 - 300 + 1 = 700, the same as scrollMax. When all the tiles fit, the
    // page covers the whole range and the last position is 0.
    info.nMax = total > 0 ? total - 1 : 0;
    info.nPage = static_cast<UINT>(std::min(height, total));
    info.nPos = scrollPos;
    SetScrollInfo(SB_VERT, &info, TRUE);
}

void VTStudioListWnd::OnVScroll(UINT code, int position)
{
    if (NoScrollBarType(ProgramTypeOf(basics)))
        return;
    const int page = ClientHeight();
    // A code that is not handled leaves the target at the present position, and ScrollTo then does
    // nothing.
    int target = scrollPos;
    switch (code) {
    case kLineDown: target = std::min(scrollPos + kLineStep, scrollMax); break;
    case kLineUp: target = std::max(scrollPos - kLineStep, 0); break;
    case kPageDown: target = std::min(scrollPos + page, scrollMax); break;
    case kPageUp: target = std::max(scrollPos - page, 0); break;
    case kThumbPosition:
    // The clamp needs a limit that is not negative, which InitScroll ensures.
    case kThumbTrack: target = std::clamp(position, 0, scrollMax); break;
    default: break;
    }
    ScrollTo(target);
}

void VTStudioListWnd::MakeVisible(int index)
{
    if (!treeMode && index >= 0 && index < static_cast<int>(tiles.size()))
        MakeVisible(tiles[static_cast<size_t>(index)]);
}

void VTStudioListWnd::MakeVisible(VTInstr* tile)
{
    if (treeMode || tile == nullptr || tile->m_hWnd == nullptr)
        return;
    CRect place;
    tile->GetWindowRect(&place);
    // The place is now relative to the visible area and so already contains the scroll position.
    // In a window of 300 at position 100, a bottom edge at 340 scrolls to 140, and a top edge at
    // -30 scrolls to 70. The top is tested first, so it decides for a tile that sticks out on both
    // sides.
    ScreenToClient(&place);
    const int height = ClientHeight();
    if (place.top < 0)
        ScrollTo(std::max(0, scrollPos + place.top));
    else if (place.bottom > height)
        ScrollTo(std::min(scrollMax, scrollPos + place.bottom - height));
    InitScroll();
}

void VTStudioListWnd::InstrumentSize(VTInstr* tile)
{
    const int index = TileIndex(tile);
    if (index < 0)
        return;
    // The node is saved because the tile is deleted before the new one is made. After this call
    // the caller's tile pointer is dead and the vector has changed.
    VTDrvList* node = tile->instrument;
    tiles.erase(tiles.begin() + index);
    tile->DestroyWindow();
    delete tile;
    // Has to change before CreateInstr, which chooses the tile's class by it.
    node->m_compact = node->m_compact != 0 ? 0 : 1;
    CreateInstr(node, index);
    SetSel(index, true);
    RecalcPos(index);
    Invalidate(FALSE);
    if (CWnd* window = GetParent())
        window->PostMessage(WM_STUDIO_ANCHOR, 0, 0);
}

void VTStudioListWnd::RedisplayInstr()
{
    // DestroyTiles empties the vector, so the nodes are collected first. This is how a change of
    // layout reaches the screen: each node gets a tile of the class that fits the new layout.
    std::vector<VTDrvList*> nodes;
    for (VTInstr* tile : tiles)
        nodes.push_back(tile->instrument);
    DestroyTiles();
    for (VTDrvList* node : nodes)
        CreateInstr(node, -1);
    RecalcPos(0);
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
}

void VTStudioListWnd::CreateTree()
{
    if (treeMode)
        return;
    // The tree is built from the tiles' nodes in their present order.
    std::vector<VTDrvList*> nodes;
    for (VTInstr* tile : tiles)
        nodes.push_back(tile->instrument);
    DestroyTiles();
    // Still in tile mode here, so this InitScroll sees an empty list and resets the bar before the
    // tree is created.
    scrollPos = 0;
    InitScroll();
    CRect client;
    GetClientRect(&client);
    // CreateSet leaves this set, and while it is set the tree ignores selection changes.
    tree.closing = false;
    tree.Create(0xF60083 | TVS_CHECKBOXES, client, this, 2);
    for (VTDrvList* node : nodes)
        tree.AddString(node);
    layout = 2;
    // Set after the tree is filled. From here on the list's methods pass their calls to the tree,
    // and InitScroll removes the bar.
    treeMode = true;
    InitScroll();
    // The tiles' scroll bar is gone: the tree takes its place too.
    GetClientRect(&client);
    tree.MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
}

void VTStudioListWnd::CreateSet()
{
    if (!treeMode)
        return;
    // Chosen before any tile is made, because MakeTile goes by it; while the tree is shown the
    // layout is 2. Pictures at least as wide as the client area call for the compact tiles.
    layout = StudioPictureWidth(4) >= ClientWidth() ? 1 : 0;
    std::vector<VTDrvList*> nodes;
    // Taken from the instruments the tree was given, not from its rows, which stand for single
    // drivers.
    for (int i = 0; i < tree.nodes.GetSize(); ++i)
        nodes.push_back(static_cast<VTDrvList*>(tree.nodes.GetAt(i)));
    // Set before the window goes, so selection changes sent while the rows disappear do not alter
    // the drivers' selection.
    tree.closing = true;
    tree.DestroyWindow();
    tree.rows.clear();
    tree.instruments.clear();
    // Must come before the tiles are made: in tree mode CreateInstr's InitScroll would hide the
    // bar instead of setting its range.
    treeMode = false;
    if (!NoScrollBarType(ProgramTypeOf(basics)) && IsWindowVisible())
        SetScrollRange(SB_VERT, 0, 1, TRUE);
    for (VTDrvList* node : nodes)
        CreateInstr(node, -1);
    tree.nodes.RemoveAll();
    Invalidate(FALSE);
}

void VTStudioListWnd::SelectRange(VTDrvList* node)
{
    if (node == nullptr || anchor == nullptr)
        return;
    UnSelectAll();
    // One walk from top to bottom selects everything between the two nodes, both included. The
    // first one met opens the range and the second closes it, so the direction does not matter:
    // with tiles A to E, anchor D and node B, the tiles B, C and D are selected.
    bool inside = false;
    bool closing = false;
    for (VTInstr* tile : tiles) {
        VTDrvList* n = tile->instrument;
        // When both are the same node, a single tile has to open and close the range. Otherwise no
        // second match would come and the selection would run on to the end.
        if (anchor == node && n == node) {
            tile->SelectSingleInstrument(false);
            inside = closing = true;
        } else {
            if (n == anchor || n == node) {
                if (inside)
                    closing = true;
                else
                    inside = true;
            }
            if (inside)
                tile->SelectSingleInstrument(false);
        }
        if (closing)
            inside = closing = false;
    }
}

bool VTStudioListWnd::NavigateEnabled(UINT command)
{
    if (treeMode || tiles.empty())
        return false;
    // Stays -1 when nothing is selected; the count of exactly one is tested before it is used.
    int first = -1;
    GetSelIndexes(&first, 1);
    const int count = static_cast<int>(tiles.size());
    switch (command) {
    // One step up needs a single selected tile that is not the first; one step down, below, a
    // single one that is not the last.
    case 33371:
    case 33373: return GetSelCount() == 1 && first != 0;
    case 33372:
    case 33374: return GetSelCount() == 1 && first != count - 1;
    case 33375:
    case 33376: return true;
    case 33377: return GetSelCount() >= 1;
    default: return false;
    }
}

bool VTStudioListWnd::Navigate(UINT command)
{
    // False means that the command is not one of these. An empty list still returns true: the
    // command is used up, though nothing moves. The tree mode ends there too, as it holds no
    // tiles.
    if (command < 33371 || command > 33377)
        return false;
    if (tiles.empty())
        return true;
    int first = -1;
    // With several tiles selected the steps count from the topmost. With 5 tiles and tile 3
    // selected, a step down goes to 4 and a further one stays there; with none selected both
    // directions start at tile 0.
    const bool any = GetSelIndexes(&first, 1) == 1;
    const int last = static_cast<int>(tiles.size()) - 1;
    int target = -1;
    switch (command) {
    case 33371:
    case 33373: target = any ? std::max(first - 1, 0) : 0; break;
    case 33372:
    case 33374: target = any ? std::min(first + 1, last) : 0; break;
    case 33376: target = 0; break;
    case 33375: target = last; break;
    case 33377:
        if (CWnd* window = GetParent())
            window->PostMessage(WM_COMMAND, 35782, 0);
        return true;
    default: break;
    }
    if (target >= 0) {
        tiles[static_cast<size_t>(target)]->SelectSingleInstrument(true);
        MakeVisible(target);
    }
    return true;
}

void VTStudioListWnd::OnSize(UINT type, int, int)
{
    // A minimized window has no useful width and would force the compact layout. In an environment
    // other than 0 the sizes are not adapted at all.
    if (type == 1 || (basics != nullptr && basics->MainEnvironment(-1) != 0))
        return;
    CRect client;
    GetClientRect(&client);
    if (treeMode) {
        if (tree.m_hWnd != nullptr)
            tree.MoveWindow(0, 0, client.Width(), client.Height(), TRUE);
        return;
    }
    CRect window;
    GetWindowRect(&window);
    const int type5 = ProgramTypeOf(basics);
    // The outer width is compared, so room for the bar is added where there is one. Unlike the
    // client width it does not change when the bar appears or goes, so a switch cannot undo
    // itself. For pictures of 400 the limit is 415: at 415 the list is compact, at 416 standard.
    const int m = StudioPictureWidth(4) + (NoScrollBarType(type5) ? 0 : kScrollBarWidth);
    if (layout == 0 && window.Width() <= m) {
        layout = 1;
        RedisplayInstr();
    } else if (layout == 1 && window.Width() > m) {
        layout = 0;
        RedisplayInstr();
    }
    // Before the tiles are placed, because the bar may appear or go and so change the client width
    // that they fill.
    InitScroll();
    RecalcPos(0);
}

void VTStudioListWnd::OnPaint()
{
    // Needed even when nothing is filled: it marks the window as painted, and without that the
    // paint message would keep coming.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The tiles are windows of their own, so just the strip under the last one is left to fill.
    // With 200 pixels of tiles, no scrolling and a client height of 300, that is 200 to 300.
    const int below = TotalHeight() - scrollPos;
    if (below < client.bottom) {
        CRect rest(0, std::max(below, 0), client.right, client.bottom);
        CBrush dark(kBelowTiles);
        dc.FillRect(&rest, &dark);
    }
}

BOOL VTStudioListWnd::PreTranslateMessage(MSG* msg)
{
    if (msg != nullptr && !treeMode && (msg->message == 275 || msg->message == 276)) {
        CWnd* focus = GetFocus();
        if (focus != nullptr && IsChild(focus)) {
            HACCEL table = VTStudioAccel(nullptr);
            if (table == nullptr)
                return TRUE;
            return TranslateAccelerator(m_hWnd, table, msg) != 0 ? TRUE : FALSE;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

LRESULT VTStudioListWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_STUDIO_ANCHOR:
        // A null node clears the anchor, after which SelectRange does nothing.
        anchor = reinterpret_cast<VTDrvList*>(lParam);
        return 1;
    case WM_STUDIO_RANGE:
        SelectRange(reinterpret_cast<VTDrvList*>(lParam));
        return 1;
    case WM_STUDIO_DRAGSELECT:
        SetFocus();
        // With the mouse captured, its moves and the release of the button arrive here even over a
        // tile or outside the window. MessageMap carries the drag on and ends it.
        SetCapture();
        dragSelecting = true;
        return 1;
    case WM_STUDIO_COLLAPSE:
        for (VTInstr* tile : tiles)
            if (tile->instrument == reinterpret_cast<VTDrvList*>(lParam)) {
                // The loop must stop after this, since the tile is deleted and the vector it runs
                // over has changed.
                InstrumentSize(tile);
                break;
            }
        return 1;
    case WM_STUDIO_SELFROMNODES:
        for (VTInstr* tile : tiles) {
            // Here the nodes lead: their selection was changed elsewhere and the tiles follow.
            tile->selected = tile->instrument != nullptr ? tile->instrument->m_selected : 0;
            tile->Refresh();
        }
        return 1;
    case WM_COMMAND:
        // These two commands go to the parent first and then still take the ordinary way below;
        // the focus returns to the list in between.
        if ((wParam & 0xFFFF) == 418 || (wParam & 0xFFFF) == 419) {
            if (CWnd* parent = GetParent())
                parent->SendMessage(message, wParam, lParam);
            SetFocus();
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int VTStudioListWnd::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto command = static_cast<UINT>(wParam & 0xFFFF);
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 1;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), static_cast<short>(lParam & 0xFFFF),
               static_cast<short>((lParam >> 16) & 0xFFFF));
        break;
    case WM_VSCROLL:
        OnVScroll(static_cast<UINT>(wParam & 0xFFFF), static_cast<int>(static_cast<short>((wParam >> 16) & 0xFFFF)));
        break;
    case WM_MOUSEWHEEL:
        // Just the direction of the wheel counts, not how far it was turned.
        OnVScroll(static_cast<short>((wParam >> 16) & 0xFFFF) > 0 ? kLineUp : kLineDown, 0);
        return 1;
    case WM_MOUSEMOVE:
        if (dragSelecting && (wParam & kMouseLeftButton) != 0) {
            // The coordinates are read as signed, because a captured mouse can be left of the
            // window or above it.
            const CPoint point(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF));
            CWnd* child = ChildWindowFromPoint(point);
            // Over the list itself or over nothing the cast gives null, and the range stays as it
            // was. Over a tile the whole range is selected afresh from the anchor, so dragging
            // back makes it smaller again.
            if (auto* tile = dynamic_cast<VTInstr*>(child); tile != nullptr)
                SendMessage(WM_STUDIO_RANGE, 0, reinterpret_cast<LPARAM>(tile->instrument));
        }
        break;
    case WM_LBUTTONUP:
        if (dragSelecting) {
            ReleaseCapture();
            dragSelecting = false;
        }
        break;
    case WM_COMMAND:
        // A nonzero high word marks another kind of command under the same number, which goes on
        // to the base class.
        if (command >= 33371 && command <= 33377 && (wParam >> 16) == 0)
            return Navigate(command) ? 1 : 0;
        break;
    case WM_UPDATE_CMDUI:
        if (command >= 33371 && command <= 33377) {
            if (auto* ui = reinterpret_cast<CCmdUI*>(lParam)) {
                ui->SetFnDefined(TRUE);
                ui->Enable(NavigateEnabled(command) ? TRUE : FALSE);
            }
            return 1;
        }
        break;
    default:
        break;
    }
    return CWnd::MessageMap(message, wParam, lParam);
}

// ---- The studio tree ----------------------------------------------------------------------------

VTStudioTree::VTStudioTree() = default;
VTStudioTree::~VTStudioTree() = default;

BOOL VTStudioTree::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = static_cast<LONG>(0xF60083 | TVS_CHECKBOXES);
    return CTreeCtrl::PreCreateWindow(cs);
}

BOOL VTStudioTree::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CTreeCtrl::Create(style | TVS_CHECKBOXES, rect, parent, id))
        return FALSE;
    // Static, because the control keeps just a reference to the lists: they must outlast it, and
    // all trees share them.
    static ResourceImageList items(kTreeImageSize, {{50u, 80u}, {100u, 147u}, {150u, 197u}, {200u, 203u}});
    static ResourceImageList states(kTreeImageSize, {{50u, 50u}, {225u, 226u}});
    SetImageList(&items.list, TVSIL_NORMAL);
    SetImageList(&states.list, TVSIL_STATE);
    return TRUE;
}

void VTStudioTree::AddNode(VTDrvList* node)
{
    if (node == nullptr || m_hWnd == nullptr)
        return;
    // An instrument's row has two pictures, both counted from its icon number: icon 3 shows
    // picture 34, and 82 when selected.
    HTREEITEM top = InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, node->m_displayName,
                               31 + node->m_icon, 79 + node->m_icon, 0, 0, reinterpret_cast<LPARAM>(node),
                               nullptr, nullptr);
    instruments.push_back(top);
    for (VTDrvList* driver = node->m_drivers; driver != nullptr; driver = driver->m_next) {
        // A driver without a format header still gets a row, with no text and picture 0, so the
        // rows match the drivers one to one.
        const Synth* format = driver->m_pDataFile != nullptr ? driver->m_pDataFile->m_pShdr : nullptr;
        const int image = format != nullptr ? format->m_instrumentKind : 0;
        HTREEITEM row = InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE,
                                   format != nullptr ? format->m_model : "", image, image, 0, 0,
                                   reinterpret_cast<LPARAM>(driver), top, nullptr);
        // Only driver rows go in here, and the indexes of the list in tree mode are places in this
        // vector. The instruments' rows are kept apart.
        rows.push_back(row);
        SetCheck(row, FALSE);
        // The flag follows the box just cleared: building the tree drops an earlier selection of
        // the drivers.
        driver->m_selected = 0;
    }
    Expand(top, TVE_EXPAND);
    // The instruments hang below the tree's top row, which opens with them.
    Expand(nullptr, TVE_EXPAND);
}

int VTStudioTree::AddString(VTDrvList* node)
{
    AddNode(node);
    // Kept apart from the rows so that CreateSet can make the tiles again in this order.
    nodes.Add(node);
    return GetCount();
}

int VTStudioTree::InsertString(VTDrvList* node, int index)
{
    nodes.InsertAt(std::clamp(index, 0, static_cast<int>(nodes.GetSize())), node);
    return index;
}

int VTStudioTree::DeleteString(int index)
{
    ::MessageBox(nullptr, "VTStudioTree::DeleteString", nullptr, MB_OK);
    return index;
}

int VTStudioTree::GetSel(int index) const
{
    return index >= 0 && index < GetCount() ? GetCheck(rows[static_cast<size_t>(index)]) : 0;
}

VTDrvList* VTStudioTree::GetItemData(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // The row carries its driver node, put there by AddNode.
    return reinterpret_cast<VTDrvList*>(CTreeCtrl::GetItemData(rows[static_cast<size_t>(index)]));
}

int VTStudioTree::GetSelIndexes(int* indexes, int max) const
{
    int found = 0;
    for (int i = 0; i < GetCount() && found < max; ++i)
        if (GetSel(i) != 0)
            indexes[found++] = i;
    return found;
}

int VTStudioTree::GetSelCount() const
{
    int count = 0;
    for (int i = 0; i < GetCount(); ++i)
        count += GetSel(i) != 0 ? 1 : 0;
    return count;
}

int VTStudioTree::SetSel(int index, bool check)
{
    if (index < 0 || index >= GetCount())
        return index;
    // The box and the driver's flag change together. Setting a box without going through here
    // would leave the flag behind.
    SetCheck(rows[static_cast<size_t>(index)], check ? TRUE : FALSE);
    if (VTDrvList* driver = GetItemData(index))
        driver->m_selected = check ? 1 : 0;
    return index;
}

int VTStudioTree::SetSelItemRange(bool check, int first, int last)
{
    if (last < first || first >= GetCount())
        return 1;
    for (int i = std::max(first, 0); i <= last && i < GetCount(); ++i)
        SetSel(i, check);
    return 1;
}

void VTStudioTree::UnSelectAll()
{
    for (int i = 0; i < GetCount(); ++i)
        SetSel(i, false);
}

void VTStudioTree::ResetContent()
{
    if (m_hWnd != nullptr)
        DeleteAllItems();
    // The handles are worthless once the items are deleted, so they go at the same time.
    rows.clear();
    instruments.clear();
}

void VTStudioTree::OnSelchanged(HTREEITEM item, bool shift)
{
    // Tearing the tree down also changes its selection; those changes must not reach the drivers.
    if (closing || item == nullptr)
        return;
    // Instrument rows do not take part in the selection, so their boxes are always cleared again.
    for (HTREEITEM top : instruments)
        SetCheck(top, FALSE);
    if (ItemHasChildren(item))
        return;
    // A plain click leaves just the clicked driver checked; with shift held it is added to those
    // already checked.
    if (!shift)
        UnSelectAll();
    const auto found = std::find(rows.begin(), rows.end(), item);
    // Going by the index sets the driver's flag along with the box.
    if (found != rows.end())
        SetSel(static_cast<int>(found - rows.begin()), true);
    else
        SetCheck(item, TRUE);
    // The studio window reads the new selection.
    if (CWnd* list = GetParent())
        if (CWnd* window = list->GetParent())
            window->PostMessage(WM_STUDIO_ANCHOR, 0, 0);
}

int VTStudioTree::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        closing = true;
        break;
    case WM_DESTROY:
        // The rows die with the window, whoever destroys it, so their handles are dropped here as
        // well.
        rows.clear();
        instruments.clear();
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->code == TVN_SELCHANGED) {
            const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
            // A negative key state means that the key is down.
            OnSelchanged(change->itemNew.hItem, GetKeyState(VK_SHIFT) < 0);
            return 1;
        }
        if (header != nullptr && header->code == 129)
            return 1;
        break;
    }
    case WM_LBUTTONDBLCLK:
        // Swallowed, so a double click does not fold or unfold an instrument.
        return 1;
    default:
        break;
    }
    return CTreeCtrl::MessageMap(message, wParam, lParam);
}
