// The collection module's entry points, its shared menu and keys, and the placement of frames.
#include "collection/DBaseModule.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "collection/VTDBaseDoc.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Frame.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Geometry.h"
#include "hostshim/Menu.h"
#include "hostshim/Wnd.h"

namespace {

// Opens collections: a document is built, filled from a file or from given entries, and handed to
// an installed maker that wraps it in a window. VTDBase is the longest path: it stores the key
// table, names the document, reads and indexes the file, makes the window and, unless the caller
// is to place it, has FrameWindow get a child frame from the owner and position it. DBASEEDIT and
// OpenDBaseInMFX stop at the made window. The maker, creator, menu and key table are shared
// through the variables here, so SetDBaseWindowMaker must have run before a window can be opened.
DBaseWindowMaker g_maker = nullptr;
// Needed only for framed windows: while it is null, FrameWindow counts the creation as failed and
// deletes the window.
DBaseWindowCreator g_creator = nullptr;
constexpr UINT kFrameTakesChild = 32868;
constexpr uintptr_t kLargeIcon = 53;
constexpr uintptr_t kSmallIcon = 153;

// An accelerator key: the key code over the key's value (a letter in upper case).
constexpr int32_t Key(int code, int character) { return code << 8 | character; }

// The collection windows' keys; the same table serves every program type.
const tagACCEL kDBaseAccel[] = {
    {35782, Key(0x05, 'G'), 1, 0, 0},    // Ctrl+G: receive
    {57634, Key(0x08, 'C'), 1, 0, 0},    // Ctrl+C
    {57635, Key(0x07, 'X'), 1, 0, 0},    // Ctrl+X
    {57637, Key(0x09, 'V'), 1, 0, 0},    // Ctrl+V
    {712, Key(0x00, 'A'), 1, 0, 0},      // Ctrl+A: select all
    {57632, Key(0x33, 0x08), 0, 0, 0},   // Delete (backspace)
    {57632, Key(117, 0xF728), 0, 0, 0},  // forward delete
    {-1, 0, 0, 0, 0},
};
void* g_menu = nullptr;
void* g_accel = nullptr;

// Restores the resource handle the call found, whatever its outcome.
class ModuleResources {
public:
    // The initializer saves the current handle before the body replaces it; the destructor then
    // puts it back on every return path of the function holding the object. With no module handle
    // the current one stays in force.
    ModuleResources() : m_previous(AfxGetResourceHandle())
    {
        if (HMODULE module = VTDBaseInstance())
            AfxSetResourceHandle(module);
    }
    ~ModuleResources() { AfxSetResourceHandle(m_previous); }
    // A copy would restore the handle a second time, possibly after other code had changed it.
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;

private:
    HMODULE m_previous;
};

// Takes over args.doc in both outcomes: a made window keeps it, and otherwise it is deleted here,
// so callers must not touch the document after a null answer. A maker that returns null must
// therefore leave the document undeleted.
CWnd* MakeWindow(const DBaseWindowArgs& args)
{
    CWnd* window = g_maker != nullptr ? g_maker(args) : nullptr;
    if (window == nullptr)
        delete args.doc;
    return window;
}

// The "Collections" folder of the data folder.
void CollectionsFolder(VTBasics* services, char* folder, size_t size)
{
    char data[256] = {};
    services->MainGetDataPath(data, sizeof data);
    std::snprintf(folder, size, "%s/Collections", data);
}

// Asks for the collection to load; false when cancelled. The owner learns the chosen path.
bool AskCollectionPath(CWnd* owner, char* folder, char* name)
{
    // The folder passed in is where the dialog starts; after a choice the same buffer receives the
    // chosen folder.
    CFileDialog panel(true, "KLC", nullptr, 263, "Collection (*.KLC)|*.KLC;*.KLD|All Files (*.*)|*.*|", owner);
    panel.m_ofn.lpstrInitialDir = folder;
    panel.m_ofn.lpstrTitle = "Load Collection...";
    if (panel.DoModal() != IDOK)
        return false;
    char path[512];
    std::snprintf(path, sizeof path, "%s", static_cast<const char*>(panel.GetPathName()));
    GenSplitFileName(path, folder, name);
    if (owner != nullptr) {
        Message opened{};
        opened.m_code = 69;
        // The record points at this function's local buffer, which lasts only until the call
        // returns, so an owner that wants to keep the path has to copy it.
        opened.m_args[0] = path;
        owner->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&opened));
    }
    return true;
}

// The module's menu, loaded on the first collection framed.
void* ModuleMenu(VTBasics* services)
{
    // A stored menu is returned without looking at the program type again. A failed load stores
    // nothing, so the next framed collection tries once more.
    if (void* menu = VTDBaseMenu(nullptr))
        return menu;
    CMenu menu;
    if (!menu.LoadMenu(VTDBaseGetMenuID(services)))
        return nullptr;
    // Detach takes the handle from the local CMenu, whose destructor would otherwise destroy the
    // menu that is being shared.
    return VTDBaseMenu(menu.Detach());
}

// Steps of a framed window: a child frame from the owner, the window created in it, shown and
// placed. Null (the window deleted) when the owner gives no frame or the window is not created.
CWnd* FrameWindow(CWnd* window, CWnd* owner, VTBasics* services, bool isNew)
{
    Message ask{};
    ask.m_code = 80;
    ask.m_args[0] = ModuleMenu(services);
    ask.m_args[1] = VTDBaseAccel(nullptr);
    auto* frame = reinterpret_cast<CWnd*>(owner->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&ask)));
    if (frame == nullptr) {
        delete window;
        return nullptr;
    }
    DBasePlace stored{};
    if (g_creator == nullptr || !g_creator(window, frame, &stored)) {
        delete window;
        frame->DestroyWindow();
        delete frame;
        return nullptr;
    }
    frame->SendMessage(kFrameTakesChild, 0, reinterpret_cast<LPARAM>(window));
    frame->ShowWindow(SW_SHOW);

    // A new collection beside a normal (not maximised) active child frame goes where the owner
    // has room; any place is pulled back inside the owner's client area.
    const CWinApp* app = AfxGetApp();
    // Stays null when there is no application or its main window is not an MDI frame; the stored
    // place is then used unchanged.
    const auto* main = app != nullptr ? dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd) : nullptr;
    BOOL maximised = FALSE;
    const CWnd* active = main != nullptr ? main->MDIGetActive(&maximised) : nullptr;
    const bool activeNormal = active != nullptr && !maximised;
    RECT free{};
    // The owner is asked only for a new collection beside a normal active child; in the other
    // cases the rectangle stays zero and null is passed to the placement instead.
    const bool gotFree = activeNormal && isNew && DBaseAskFreePlace(owner, &free);
    CRect client;
    owner->GetClientRect(&client);
    const DBasePlace place =
        DBasePlacement(stored, isNew, activeNormal, gotFree ? &free : nullptr, client.Width(), client.Height());
    // SWP_NOZORDER makes the wndTop argument ineffective, so this call moves and sizes the frame
    // without changing its stacking order.
    frame->SetWindowPos(&CWnd::wndTop, place.x, place.y, place.width, place.height, SWP_NOZORDER);
    // The resource number travels in the pointer argument, as LoadIcon expects for icons named by
    // number. TRUE sets the large icon and FALSE, below, the small one.
    frame->SetIcon(LoadIcon(VTDBaseInstance(), reinterpret_cast<const char*>(uintptr_t{kLargeIcon})), TRUE);
    frame->SetIcon(LoadIcon(VTDBaseInstance(), reinterpret_cast<const char*>(uintptr_t{kSmallIcon})), FALSE);
    return window;
}

}  // namespace

void SetDBaseWindowMaker(DBaseWindowMaker maker, DBaseWindowCreator creator)
{
    g_maker = maker;
    g_creator = creator;
}

// Null means "read", so a stored menu can be replaced but not cleared through this function.
// VTDBaseAccel works the same way.
void* VTDBaseMenu(void* menu) { return menu != nullptr ? (g_menu = menu) : g_menu; }
void* VTDBaseAccel(void* accel) { return accel != nullptr ? (g_accel = accel) : g_accel; }
HMODULE VTDBaseInstance() { return AfxGetInstanceHandle(); }
CFont* VTDBaseArialFont() { return nullptr; }
void VTDBaseRemoveMenuItems(VTBasics*, void*) {}

UINT VTDBaseGetMenuID(VTBasics* services)
{
    // Missing services count as program type 0, giving 53. A type not listed gives 0 here, while
    // VTDBaseGetAccelID gives 53 for it.
    switch (services != nullptr ? services->MainProgramType(-1) : 0) {
    case 0: return 53;
    case 3:
    case 4: return 14005;
    case 5: return 14004;
    default: return 0;
    }
}

UINT VTDBaseGetAccelID(VTBasics* services)
{
    switch (services != nullptr ? services->MainProgramType(-1) : 0) {
    case 3:
    case 4: return 14005;
    case 5: return 14004;
    default: return 53;
    }
}

void* CreateBitmaps(VTBasics* services)
{
    if (void* stored = VTDBaseAccel(nullptr))
        return stored;
    // No accelerator resources exist: the table of resource VTDBaseGetAccelID is built here.
    (void)services;
    // The table is a constant with static lifetime: holders of the pointer must neither write
    // through it nor free it. The cast only fits it to the untyped store.
    return VTDBaseAccel(const_cast<tagACCEL*>(kDBaseAccel));
}

// The untyped result depends on mode: kDBaseEntries gives a VTDataList chain, the other modes a
// CWnd. Callers must cast it accordingly.
void* VTDBase(int mode, void* data, CWnd* owner, const char* folderIn, const char* nameIn, void* hostData)
{
    const ModuleResources resources;
    VTBasics* services = AllocVTBasics(owner);
    if (services == nullptr)
        return nullptr;
    CreateBitmaps(services);
    auto* doc = new VTDBaseDoc(services);

    char folder[256] = {};
    char name[256] = {};
    // Filled in before the mode is examined because it serves both as the folder of a new
    // collection and as the starting folder of the dialog.
    CollectionsFolder(services, folder, sizeof folder);
    if (mode == kDBaseNew || hostData != nullptr) {
        std::snprintf(name, sizeof name, "New");
    } else if (folderIn != nullptr && folderIn[0] != 0 && nameIn != nullptr && nameIn[0] != 0) {
        std::snprintf(folder, sizeof folder, "%s", folderIn);
        std::snprintf(name, sizeof name, "%s", nameIn);
    } else if (!AskCollectionPath(owner, folder, name)) {
        delete doc;
        return nullptr;
    }
    doc->SetFile(folder, name);

    VTDataList* chain = nullptr;
    if (mode != kDBaseNew && hostData == nullptr) {
        char path[600];
        // Two full 255-character parts, the slash and the terminator need 512 bytes, so the path
        // fits.
        std::snprintf(path, sizeof path, "%s/%s", folder, name);
        const bool missing = !TFileName(path).Exists();
        // With mode 0x4001 and no such file, the read is skipped and the chain stays null, leaving
        // an empty collection that already carries the requested name. Without the bit the read is
        // attempted, and its failure ends the call.
        if (!((mode & kDBaseNewIfMissing) != 0 && missing)) {
            IOSetPointer();
            const bool read = doc->ReadFile(6, doc->m_folder, doc->m_fileName, &chain);
            // Called before the result is tested, so a failed read also clears the pointer.
            ClearPointer();
            HsDebugTrace("collection: file read");
            if (!read) {
                delete doc;
                return nullptr;
            }
        }
    }
    if (mode == kDBaseEntries) {
        // Only the chain is wanted, so the document that read it is dropped before any indexing.
        delete doc;
        return chain;
    }
    doc->Add(chain);
    HsDebugTrace("collection: entries indexed");

    // The bit can accompany a kind: 0x8001 loads a file and returns its window unframed.
    const bool unframed = mode == kDBaseUncreated || (mode & kDBaseUnframed) != 0 || hostData != nullptr;
    if (!unframed && owner == nullptr) {
        delete doc;
        return nullptr;
    }
    CWnd* window = MakeWindow({doc, folder, name, data, owner, hostData, false, nullptr});
    if (window == nullptr || unframed)
        return window;
    return FrameWindow(window, owner, services, mode == kDBaseNew);
}

void* VTDBASEEDIT(int mode, void* data, CWnd* owner, const char* folder, const char* fileName)
{
    return VTDBase(mode, data, owner, folder, fileName, nullptr);
}

int DBASEEDIT(void*, CWnd* owner, void*, void* data, CWnd** out)
{
    const ModuleResources resources;
    VTBasics* services = AllocVTBasics(owner);
    if (services == nullptr)
        return 0;
    CreateBitmaps(services);
    CWnd* window = MakeWindow({new VTDBaseDoc(services), "", "", data, owner, nullptr, false, nullptr});
    // Success is reported even if the maker gave no window, so callers must check *out as well.
    // When the services are missing, *out is left untouched, which is why NewCollectionWindow
    // starts from null.
    if (out != nullptr)
        *out = window;
    return 1;
}

CWnd* NewCollectionWindow(CWnd* owner)
{
    CWnd* window = nullptr;
    return DBASEEDIT(nullptr, owner, nullptr, nullptr, &window) != 0 ? window : nullptr;
}

extern "C" CWnd* OpenDBaseInMFX(CWnd* owner, void* data, VTDataList** entries, const char* path)
{
    VTBasics* services = AllocVTBasics(owner);
    if (services == nullptr)
        return nullptr;
    auto* doc = new VTDBaseDoc(services);
    // The caller's list pointer is used twice: its entries fill the document now, and the pointer
    // itself goes to the window as chainOut for handing entries back.
    if (entries != nullptr && *entries != nullptr)
        doc->Add(*entries);
    char folder[256] = {};
    char name[256] = {};
    if (path != nullptr && path[0] != 0)
        GenSplitFileName(path, folder, name);
    doc->SetFile(folder, name);
    doc->m_ownedElsewhere = 1;
    return MakeWindow({doc, folder, name, data, owner, nullptr, true, entries});
}

DBasePlace DBasePlacement(DBasePlace place, bool isNew, bool activeChildNormal, const tagRECT* free,
                          int clientWidth, int clientHeight)
{
    if (!activeChildNormal)
        return place;
    if (isNew && free != nullptr) {
        place.x = free->left;
        // The width only shrinks. With a free strip from 400 to 700, a stored width of 500 becomes
        // 300 and one of 200 stays; the stored top and height are kept.
        place.width = std::min(place.width, free->right - free->left);
    }
    // Runs after the free place is applied, so that position is corrected too. In a client 800
    // wide, x = 792 becomes 768 while 791 stays.
    if (place.x >= clientWidth - 8)
        place.x = clientWidth - 32;
    if (place.y >= clientHeight - 8)
        place.y = clientHeight - 32;
    return place;
}

bool DBaseAskFreePlace(CWnd* owner, tagRECT* free)
{
    if (owner == nullptr || free == nullptr)
        return false;
    Message ask{};
    ask.m_code = 106;
    // The third argument slot is the output: an owner that answers nonzero is expected to have
    // filled the rectangle.
    ask.m_args[2] = free;
    return owner->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&ask)) != 0;
}
