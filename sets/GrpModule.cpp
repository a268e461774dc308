// The set module: shared fonts, icons, menu and keys, and the openers of sets.
#include "sets/GrpModule.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/CollectionFiles.h"
#include "core/disk/DiskAccess.h"
#include "core/disk/IffInternal.h"
#include "core/disk/VTDataList.h"
#include "hostshim/App.h"
#include "hostshim/Frame.h"
#include "hostshim/FileDialog.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Wnd.h"
#include "sets/SetInstrument.h"
#include "sets/TVTGrpWindow.h"
#include "sets/VTGroupCustomCtl.h"
#include "sets/VTGrpDoc.h"
#include "studio/VTStudioDoc.h"

namespace {

// Opens sets and holds the resources that set windows share. The main path is VTGrp: it makes sure
// fonts and icons exist, reads a set or names a new one, puts the component chain into a document,
// builds a window over it and asks the parent for a frame to hold that window. The mode and the
// arguments decide at which stage it stops and hands back its result. The fonts, icons, stored
// menu and accelerator table are global state, filled on first need, so later sets reuse what an
// earlier one loaded.
constexpr int kTypeIcons = kSetTypeCount;

bool g_initialised = false;
void* g_menu = nullptr;
void* g_accel = nullptr;
// Means that loading was tried, not that each icon was found: LoadBitmaps sets it before its loop,
// and GrpBitmapManager(false) clears it.
bool g_iconsLoaded = false;

// The key code goes above the low byte and the character into it, so Key(0x78, 16) gives 0x7810. A
// character above 255 would run into the code.
constexpr int32_t Key(int code, int character) { return code << 8 | character; }

// The menu and accelerator resources of each program type.
struct TypeResources {
    UINT menu;
    UINT accel;
};

// Null services count as program type 0 and get 67 for both. A member of 0 means there is no such
// resource for that type.
TypeResources ResourcesFor(VTBasics* services)
{
    switch (services != nullptr ? services->MainProgramType(-1) : 0) {
    case 0: return {67, 67};
    case 1:
    case 2: return {0, 67};
    case 3:
    case 4: return {1006, 1006};
    case 5: return {1005, 1005};
    case 6:
    case 7: return {1007, 1007};
    case 8: return {0, 0};
    default: return {0, 67};
    }
}

// The record of message 0x8000, zeroed, with a code and its first and last argument.
Message Record(BYTE code, void* argA, void* argB = nullptr, void* argC = nullptr)
{
    Message record{};
    record.m_code = code;
    record.m_args[0] = argA;
    record.m_args[1] = argB;
    record.m_args[2] = argC;
    return record;
}

}  // namespace

// F2 to F8 as the platform reports them: the key code and the key value every function key
// carries (16).
constexpr int kFunctionKey = 16;
// The header declares this array without a size, so the closing row of -1 is what tells a reader
// where it ends. New keys go above it.
const tagACCEL SetCustomCtlAccelerators[] = {
    {2001, Key(0x78, kFunctionKey), 0, 0, 0},  // F2
    {2002, Key(0x63, kFunctionKey), 0, 0, 0},  // F3
    {2003, Key(0x76, kFunctionKey), 0, 0, 0},  // F4
    {2004, Key(0x60, kFunctionKey), 0, 0, 0},  // F5
    {2005, Key(0x61, kFunctionKey), 0, 0, 0},  // F6
    {2006, Key(0x62, kFunctionKey), 0, 0, 0},  // F7
    {2007, Key(0x64, kFunctionKey), 0, 0, 0},  // F8
    {-1, -1, -1, -1, -1},
};

KLFileBitmap* BackgroundBitmap = nullptr;

void VTGrpModuleInitialize()
{
    if (g_initialised)
        return;
    g_initialised = true;
    tagLOGFONT font = {};
    const void* stock = GetStockObject(SYSTEM_FONT);
    if (stock != nullptr)
        GetObject(stock, sizeof font, &font);
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Arial");
    font.lfWidth = 0;
    font.lfPlatformFont = nullptr;
    VTGrpArialFont = new CFont;
    VTGrpArialFont->CreateFontIndirect(&font);
    // The product is taken before the division, so a height of -16 gives -12 and -11 gives -8,
    // rounded toward zero. Without a stock font the height stays 0 for both fonts.
    font.lfHeight = font.lfHeight * 3 / 4;
    VTGrpSmallFont = new CFont;
    VTGrpSmallFont->CreateFontIndirect(&font);
}

// Frees the two fonts only; icons go through GrpBitmapManager. Clearing the flag lets a later
// VTGrpModuleInitialize make the fonts again.
void VTGrpModuleCleanup()
{
    if (!g_initialised)
        return;
    delete VTGrpArialFont;
    delete VTGrpSmallFont;
    VTGrpArialFont = nullptr;
    VTGrpSmallFont = nullptr;
    g_initialised = false;
}

void* VTGrpMenu(void* menu) { return menu != nullptr ? (g_menu = menu) : g_menu; }
void* VTGrpAccel(void* table) { return table != nullptr ? (g_accel = table) : g_accel; }

HMODULE VTGrpInstance()
{
    VTGrpModuleInitialize();
    return AfxGetInstanceHandle();
}

UINT VTGrpGetMenuID(VTBasics* services) { return ResourcesFor(services).menu; }
UINT VTGrpGetAccelID(VTBasics* services) { return ResourcesFor(services).accel; }

// The two halves are independent. Null services skip the icons and leave the flag clear, so a
// later call with services can still load them, while the accelerator half runs either way.
void LoadBitmaps(VTBasics* services)
{
    if (!g_iconsLoaded && services != nullptr) {
        g_iconsLoaded = true;
        char resources[256] = {};
        services->MainGetResourcePath(resources, sizeof resources);
        // File numbers start at 1 and have two digits, the table starts at 0: n = 7 reads
        // SEI_f07.png into TypeBitmap[6]. A file that is not found is reported and its slot left
        // untouched.
        for (int n = 1; n <= kTypeIcons; ++n) {
            char path[512];
            std::snprintf(path, sizeof path, "%s/VTBmp/ButtonBars/Set/SEI_f%2.2d.png", resources, n);
            if (!TFileName(path).Exists()) {
                MessageBox(nullptr, path, "Failed to load bitmap", MB_OK);
                continue;
            }
            const KLFileBitmap picture(path);
            TypeBitmap[n - 1] = new CImage;
            TypeBitmap[n - 1]->SetImage(picture.m_image.GetImage());
        }
    }
    // The platform has no accelerator resources: LoadAccelerators gives nothing, and the
    // first set window stores the set-control keys.
    if (VTGrpAccel(nullptr) == nullptr) {
        // The resource number travels in the name argument as a pointer value, the Win32 way of
        // naming a resource by integer. It is not an address and must not be read as text.
        if (const UINT number = VTGrpGetAccelID(services); number != 0)
            if (HACCEL table = LoadAccelerators(VTGrpInstance(), reinterpret_cast<const char*>(
                                                                      static_cast<uintptr_t>(number))))
                VTGrpAccel(table);
    }
}

void GrpBitmapManager(bool keep)
{
    if (keep)
        return;
    // The loop variable is a reference to the table entry, so setting it to null clears the table
    // itself and a second call deletes nothing twice.
    for (CImage*& icon : TypeBitmap) {
        delete icon;
        icon = nullptr;
    }
    g_iconsLoaded = false;
}

void DeleteGlobalComponentResources()
{
    delete BackgroundBitmap;
    BackgroundBitmap = nullptr;
    FreeSetElementPictures();
}

// A duplicate of services is tried first; if there are none or the duplicate fails, new ones are
// allocated for the window. The answer is null only when both ways fail.
VTGrpDoc* CreateVTGrpDoc(CWnd* window, VTBasics* services)
{
    VTBasics* basics = services != nullptr ? services->DupBasics() : nullptr;
    if (basics == nullptr) {
        basics = AllocVTBasics(window);
        if (basics == nullptr)
            return nullptr;
    }
    return new VTGrpDoc(basics);
}

TVTGrp* OpenGrpInMFX(CWnd* frame, void* data, VTGrpDoc* doc, const char* path)
{
    if (doc == nullptr)
        return nullptr;
    LoadBitmaps(doc->GetBasics());
    char folder[256] = {};
    char name[256] = {};
    if (path != nullptr && path[0] != '\0')
        GenSplitFileName(path, folder, name);
    return new TVTGrp(doc, folder, name, data, frame, nullptr, nullptr, nullptr, 0, true, nullptr);
}

namespace {

// Reads the set file (asking for it when folder or name is missing) into *list; false when
// cancelled or unreadable.
bool ReadSetFile(VTBasics* services, CWnd* parent, char* folder, char* name, bool named,
                 VTDataList** list)
{
    if (!named) {
        CFileDialog panel(true, "KLS", nullptr, 263, "Set (*.KLS)|*.KLS;*.KLG|All Files (*.*)|*.*|", parent);
        // folder serves both ways: here it is the directory the dialog starts in, and after a
        // choice GenSplitFileName overwrites it and name, so the caller ends up with the file that
        // was picked.
        panel.m_ofn.lpstrInitialDir = folder;
        panel.m_ofn.lpstrTitle = "Load Set...";
        if (panel.DoModal() != IDOK)
            return false;
        char path[512];
        std::snprintf(path, sizeof path, "%s", static_cast<const char*>(panel.GetPathName()));
        GenSplitFileName(path, folder, name);
        if (parent != nullptr) {
            // The record and the path it points to live on this stack, which works because
            // SendMessage returns after the parent has handled them. A posted message would
            // outlive both.
            Message opened = Record(69, path);
            parent->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&opened));
        }
    }
    const bool read = DiskDataBaseRead(services, 6, folder, name, list);
    if (read)
        StudioDoc.AddMissingComponents(*list);
    return read;
}

}  // namespace

void* VTGrp(int mode, void* data, CWnd* parent, const char* folderIn, const char* nameIn,
            const char* subFolder, RECT* place, VTGrpDoc* doc)
{
    // The low half is the kind and the bits above are flags tested on their own: 0x20001 is kind 1
    // with the document-only flag.
    const int kind = mode & 0xFFFF;
    const HMODULE previous = AfxGetResourceHandle();
    if (HMODULE module = VTGrpInstance())
        AfxSetResourceHandle(module);
    // The destructor puts the previous resource handle back on each of the many returns below, so
    // a new early exit needs no code for it.
    struct Restore {
        HMODULE handle;
        ~Restore() { AfxSetResourceHandle(handle); }
    } restore{previous};

    VTBasics* services = GetVTBasics(parent);
    // Stays null when the parent's own services are used, so the deletes below free just what was
    // allocated here and leave borrowed services alone.
    VTBasics* temporary = nullptr;
    if (services == nullptr)
        services = temporary = AllocVTBasics(parent);
    LoadBitmaps(services);

    char folder[256] = {};
    char name[256] = {};
    if (services != nullptr)
        services->MainGetDataPath(folder, sizeof folder);
    if (subFolder != nullptr && subFolder[0] != '\0')
        FileAppendPath(folder, subFolder);

    VTDataList* list = nullptr;
    bool loaded = false;
    if (kind == kGrpKindNew || place != nullptr) {
        std::snprintf(name, sizeof name, "New");
    } else {
        // Both parts are needed. With just one of them given, neither is used, and the dialog
        // opens in the data folder.
        const bool named = folderIn != nullptr && folderIn[0] != '\0' && nameIn != nullptr && nameIn[0] != '\0';
        if (named) {
            std::snprintf(folder, sizeof folder, "%s", folderIn);
            std::snprintf(name, sizeof name, "%s", nameIn);
        }
        if (services == nullptr || !ReadSetFile(services, parent, folder, name, named, &list)) {
            delete temporary;
            return nullptr;
        }
        loaded = true;
        if (kind == kGrpKindList) {
            delete temporary;
            return list;
        }
    }
    delete temporary;

    if (doc == nullptr) {
        VTBasics* own = AllocVTBasics(parent);
        if (own == nullptr) {
            // No document holds the chain yet, so it is freed here. Once doc->Add has taken it,
            // the failure path below deletes the document alone.
            FreeListAndFiles(list);
            return nullptr;
        }
        doc = new VTGrpDoc(own);
        if (mode & kGrpDocumentOnly)
            doc->SendMessage(33198, 0, 0);
        if (list != nullptr)
            doc->Add(list);
        if (loaded)
            doc->SendMessage(33104, 1, 0);
        if (!doc->CreateChildDocs()) {
            delete doc;
            return nullptr;
        }
        // The document-only flag has its effect inside this branch; when the caller passes a
        // document, the function goes on to make a window.
        if (mode & kGrpDocumentOnly)
            return doc;
    }

    auto* window = new TVTGrp(doc, folder, name, data, parent, nullptr, nullptr, nullptr, 0, false, nullptr);
    // place works as a signal only: its rectangle is never read here. A non-null place means an
    // unnamed new set and an uncreated window.
    if ((mode & kGrpReturnUncreated) != 0 || kind == kGrpKindUncreated || place != nullptr)
        return window;
    if (parent == nullptr) {
        delete window;
        return nullptr;
    }
    if (VTGrpMenu(nullptr) == nullptr) {
        auto* menu = new CMenu;
        // Detach separates the handle from the CMenu, so deleting the wrapper leaves the menu
        // alive for VTGrpMenu to keep for later sets.
        if (menu->LoadMenu(VTGrpGetMenuID(doc->GetBasics())))
            VTGrpMenu(menu->Detach());
        delete menu;
    }
    Message frameAsk = Record(80, VTGrpMenu(nullptr), VTGrpAccel(nullptr));
    auto* frame = reinterpret_cast<CWnd*>(parent->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&frameAsk)));
    if (frame == nullptr) {
        delete window;
        return nullptr;
    }
    const Synth* first = GetSynth(doc->GetDataFile(0));
    if (first != nullptr && first->m_winWidth != 0 && first->m_winHeight != 0)
        frame->SetWindowPos(nullptr, 0, 0, first->m_winWidth, first->m_winHeight, 5);
    frame->ModifyStyle(0x2000, 0);
    if (!window->Create(frame)) {
        // The window goes before the frame it was to live in, since the frame is its parent.
        delete window;
        frame->DestroyWindow();
        delete frame;
        return nullptr;
    }
    frame->SendMessage(32868, 0, reinterpret_cast<LPARAM>(window));
    if (CWinApp* app = AfxGetApp(); app != nullptr && parent != nullptr) {
        CRect client;
        parent->GetClientRect(&client);
        // A new set goes to a free place only beside an active child frame that is not
        // maximised (style bit 0x20).
        const auto* main = dynamic_cast<CMDIFrameWnd*>(app->m_pMainWnd);
        CWnd* active = main != nullptr ? main->MDIGetActive() : nullptr;
        if (!loaded && active != nullptr && (active->GetStyle() & 0x20) == 0) {
            RECT free{};
            Message ask = Record(106, nullptr, nullptr, &free);
            if (parent->SendMessage(WM_USER, 0, reinterpret_cast<LPARAM>(&ask)) != 0) {
                // Only the left edge and the width are taken from the free place, and the width
                // can only shrink: a window 600 wide offered 500 to 900 becomes 400 wide.
                window->attr.m_x = free.left;
                window->attr.m_width = std::min<int32_t>(window->attr.m_width, free.right - free.left);
            }
        }
        // Keeps a strip of the frame in reach. In a client area 1000 wide, x = 995 is moved to
        // 968, leaving 32 units visible, while x = 990 is below the limit of 992 and stays.
        if (window->attr.m_x >= client.Width() - 8)
            window->attr.m_x = client.Width() - 32;
        if (window->attr.m_y >= client.Height() - 8)
            window->attr.m_y = client.Height() - 32;
        frame->SetWindowPos(nullptr, window->attr.m_x, window->attr.m_y, window->attr.m_width,
                            window->attr.m_height, 4);
    }
    frame->SetIcon(LoadIcon(AfxGetInstanceHandle(), reinterpret_cast<const char*>(uintptr_t{67})), TRUE);
    frame->SetIcon(LoadIcon(AfxGetInstanceHandle(), reinterpret_cast<const char*>(uintptr_t{167})), FALSE);
    frame->ShowWindow(5);
    return window;
}
