// The studio module: shared fonts, tile pictures, menus and keys, and the studio window's opener.
#include "studio/StudioModule.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/MsgBox.h"
#include "studio/StudioWindow.h"
#include "studio/VTStudioDoc.h"

namespace {

// Holds the handles, fonts and pictures shared by the studio's windows, and opens the studio
// window. Fonts and keys are set up on first use by the functions that hand them out, while the
// tile pictures have a load cycle of their own with a separate flag. The opener depends on both:
// it loads pictures and menu, asks the main frame for a child frame, creates the studio window
// inside it and then places it. If a step on the way fails, it takes down what it has built so
// far.
bool g_initialised = false;
HMENU g_menu = nullptr;
HACCEL g_accel = nullptr;
HACCEL g_studioAccel = nullptr;
CFont* g_arial = nullptr;
CFont* g_boldArial = nullptr;
CFont* g_instrumentName = nullptr;
CFont* g_groupName = nullptr;
// Separate from g_initialised, so pictures can be released and reloaded while the fonts stay.
bool g_picturesLoaded = false;

// Packs a key code above its character: up, with code 0x7E and character 30, becomes 0x7E1E.
constexpr int32_t Key(int code, int character) { return code << 8 | character; }

// Starts from the base font's attributes and replaces size, weight and face. The caller owns the
// returned font.
CFont* MakeFont(const tagLOGFONT& base, LONG height, LONG weight)
{
    tagLOGFONT font = base;
    font.lfHeight = height;
    // Width 0 lets the system choose the width that suits the height.
    font.lfWidth = 0;
    font.lfWeight = weight;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Arial");
    // The base may refer to an existing platform font; clearing this keeps the new font from
    // carrying that reference along with its changed size and weight.
    font.lfPlatformFont = nullptr;
    auto* made = new CFont;
    made->CreateFontIndirect(&font);
    return made;
}

struct Resources {
    UINT menu;
    UINT popup;
};

// Chooses the menu and popup numbers together, so the two stay matched for a program type. Missing
// services count as type 0 and get the default pair.
Resources ResourcesFor(VTBasics* services)
{
    switch (services != nullptr ? services->MainProgramType(-1) : 0) {
    case 3:
    case 4: return {16006, 16008};
    case 5: return {16004, 16005};
    case 6:
    case 7: return {16007, 16009};
    default: return {54, 16001};
    }
}

}  // namespace

// The arrows carry the characters 28 to 31, Home and End their function-key values.
const tagACCEL StudioAccelerators[] = {
    {33371, Key(0x7E, 30), 0, 0, 0},      // up
    {33372, Key(0x7D, 31), 0, 0, 0},      // down
    {33373, Key(0x7B, 28), 0, 0, 0},      // left
    {33374, Key(0x7C, 29), 0, 0, 0},      // right
    {33375, Key(0x77, 0xF72B), 0, 0, 0},  // end
    {33376, Key(0x73, 0xF729), 0, 0, 0},  // home
    {33377, Key(0x24, '\r'), 0, 0, 0},    // enter
    {35782, Key(0x05, 'G'), 1, 0, 0},     // Ctrl+G: Get
    {890, Key(0x0E, 'E'), 0, 1, 0},       // Alt+E: New
    {892, Key(0x0E, 'E'), 0, 1, 1},       // Alt+Shift+E: Open
    {881, Key(0x20, 'U'), 0, 1, 1},       // Alt+Shift+U: make a custom collection
    {880, Key(0x08, 'C'), 0, 1, 1},       // Alt+Shift+C: apply one
    {57603, Key(0x01, 'S'), 1, 0, 0},     // Ctrl+S: save the studio
    {-1, 0, 0, 0, 0},
};

// The arrays own their pictures: doInitBitmap fills them and BitmapManager(false) deletes them.
// Entries may be null, so users must check.
KLFileBitmap* StudioBmp[kStudioPictures] = {};
KLFileBitmap* StudioLumenarBmp[kStudioPictures] = {};
KLFileBitmap* UnselOverlay = nullptr;
const char* const StudioBmpFile[kStudioPictures] = {
    "SI UE.bmp",         "SI SE.bmp",         "SI UC.bmp",         "SI SC.bmp",
    "SI Compact UE.bmp", "SI Compact SE.bmp", "SI Compact UC.bmp", "SI Compact SC.bmp"};
const char* const StudioLumenarBmpFile[kStudioPictures] = {
    "SI UE_LU.bmp",         "SI SE_LU.bmp",         "SI UC_LU.bmp",         "SI SC_LU.bmp",
    "SI Compact UE_LU.bmp", "SI Compact SE_LU.bmp", "SI Compact UC_LU.bmp", "SI Compact SC_LU.bmp"};

// The getters below call this every time; the flag makes later calls return at once until
// VTDrvLisModuleCleanup resets it.
void VTDrvLisModuleInitialize()
{
    if (g_initialised)
        return;
    g_initialised = true;
    // The platform has no accelerator resources: the built-in table is the studio's keys.
    if (g_studioAccel == nullptr) {
        if (HACCEL loaded = LoadAccelerators(AfxGetInstanceHandle(),
                                             reinterpret_cast<const char*>(uintptr_t{16033})))
            g_studioAccel = loaded;
        g_studioAccel = reinterpret_cast<HACCEL>(const_cast<tagACCEL*>(StudioAccelerators));
    }
    tagLOGFONT base{};
    // Used with a zeroed base when the system font is not available.
    LONG small = -12;
    if (const auto* stock = static_cast<const tagLOGFONT*>(GetStockObject(SYSTEM_FONT))) {
        base = *stock;
        // Three quarters of the system font's height, but at least 8: a height of 16 gives 12,
        // while 8 would give 6 and is raised to 8. The minus sign asks for character height rather
        // than cell height.
        small = -std::max<LONG>(std::labs(stock->lfHeight) * 3 / 4, 8);
    }
    g_boldArial = MakeFont(base, small, 600);
    g_arial = MakeFont(base, small, 400);
    g_instrumentName = MakeFont(base, -17, 500);
    g_groupName = MakeFont(base, -14, 600);
}

// Deletes the four fonts, so pointers obtained from the getters are invalid afterwards; the next
// getter call creates new ones. Menu and key handles are kept.
void VTDrvLisModuleCleanup()
{
    if (!g_initialised)
        return;
    for (CFont** font : {&g_arial, &g_boldArial, &g_instrumentName, &g_groupName}) {
        delete *font;
        *font = nullptr;
    }
    g_initialised = false;
}

// Null means "read", so a stored handle can be replaced but not cleared through these functions.
HMENU VTDrvListMenu(HMENU menu) { return menu != nullptr ? (g_menu = menu) : g_menu; }
HACCEL VTDrvListAccel(HACCEL table) { return table != nullptr ? (g_accel = table) : g_accel; }
HACCEL VTStudioAccel(HACCEL table)
{
    return table != nullptr ? (g_studioAccel = table) : g_studioAccel;
}

HMODULE VTDrvListInstance()
{
    VTDrvLisModuleInitialize();
    return AfxGetInstanceHandle();
}

// The comma operator runs the initialisation first and then yields the font, so a caller gets one
// even before any explicit setup.
CFont* VTDrvListArialFont() { return VTDrvLisModuleInitialize(), g_arial; }
CFont* VTDrvListBoldArialFont() { return VTDrvLisModuleInitialize(), g_boldArial; }
CFont* VTDrvListInstrNameFont() { return VTDrvLisModuleInitialize(), g_instrumentName; }
CFont* VTDrvListGroupNameFont() { return VTDrvLisModuleInitialize(), g_groupName; }
int VTDrvListVista() { return 0; }

// The old handle is saved in the initialiser list, before the body replaces it; the destructor
// puts it back on whichever path the scope is left.
StudioResourceScope::StudioResourceScope() : m_previous(AfxGetResourceHandle())
{
    AfxSetResourceHandle(VTDrvListInstance());
}

StudioResourceScope::~StudioResourceScope() { AfxSetResourceHandle(m_previous); }

void doInitBitmap(VTBasics* services)
{
    // Missing services return before the flag is set, so a later call that has them can still load
    // the pictures.
    if (g_picturesLoaded || services == nullptr)
        return;
    // Set whatever the outcome, so a missing file is reported once and not tried again until
    // BitmapManager(false) clears the flag.
    g_picturesLoaded = true;
    char resources[256] = {};
    services->MainGetResourcePath(resources, sizeof resources);
    // A missing file gives a message and a null entry, and loading goes on with the next picture.
    const auto load = [&](const char* name) -> KLFileBitmap* {
        char path[600];
        std::snprintf(path, sizeof path, "%s/VTBmp/ButtonBars/Studio/%s", resources, name);
        if (!TFileName(path).Exists()) {
            char text[700];
            std::snprintf(text, sizeof text, "Warning! %s not found!\nPlease reinstall application", path);
            MessageBox(nullptr, text, "VU Rozevo", MB_OK);
            return nullptr;
        }
        return new KLFileBitmap(path);
    };
    for (int n = 0; n < kStudioPictures; ++n)
        StudioBmp[n] = load(StudioBmpFile[n]);
    for (int n = 0; n < kStudioPictures; ++n)
        StudioLumenarBmp[n] = load(StudioLumenarBmpFile[n]);
    char overlay[600];
    std::snprintf(overlay, sizeof overlay, "%s/VTBmp/ButtonBars/Studio/Unsel_Overlay.png", resources);
    // The overlay is optional: when its file is absent the pointer stays null and no message
    // appears.
    if (TFileName(overlay).Exists())
        UnselOverlay = new KLFileBitmap(overlay);
}

// Pointers are cleared after deletion, so the width and height functions return 0 and a repeated
// call deletes nothing twice.
void BitmapManager(bool keep)
{
    if (keep)
        return;
    for (int n = 0; n < kStudioPictures; ++n) {
        delete StudioBmp[n];
        delete StudioLumenarBmp[n];
        StudioBmp[n] = nullptr;
        StudioLumenarBmp[n] = nullptr;
    }
    delete UnselOverlay;
    UnselOverlay = nullptr;
    g_picturesLoaded = false;
}

int StudioPictureWidth(int n)
{
    // The range is tested before the array is read, so a negative or too large number gives 0 like
    // a missing picture.
    return n >= 0 && n < kStudioPictures && StudioBmp[n] != nullptr ? StudioBmp[n]->GetWidth() : 0;
}

int StudioPictureHeight(int n)
{
    return n >= 0 && n < kStudioPictures && StudioBmp[n] != nullptr ? StudioBmp[n]->GetHeight() : 0;
}

UINT VTDrvGetMenuID(VTBasics* services) { return ResourcesFor(services).menu; }
UINT GetPopupMenuID(VTBasics* services) { return ResourcesFor(services).popup; }
void DrvRemoveMenuItems(VTBasics*, CMenu*) {}

// Builds the window in a fixed order: pictures, menu and keys first, because the frame request
// carries the handles, then the child frame, the studio window inside it, and finally size and
// icons. The resource scope covers the whole function, including the early returns.
CWnd* VTInstrumentList(void* data, CWnd* frame)
{
    StudioResourceScope scope;
    if (StudioDoc.m_studioWindow != nullptr || frame == nullptr)
        return nullptr;
    VTBasics* services = GetVTBasics(frame);
    // Falls back on the document's services when the frame supplies none.
    doInitBitmap(services != nullptr ? services : StudioDoc.m_services);
    VTBasics* resourcesOf = services != nullptr ? services : StudioDoc.m_services;
    // The studio's own keys become the stored table only if none was set before.
    if (VTDrvListAccel(nullptr) == nullptr)
        VTDrvListAccel(VTStudioAccel(nullptr));
    if (VTDrvListMenu(nullptr) == nullptr) {
        const UINT number = VTDrvGetMenuID(resourcesOf);
        if (HMENU menu = LoadMenu(VTDrvListInstance(), reinterpret_cast<const char*>(uintptr_t{number})))
            VTDrvListMenu(menu);
    }
    auto* window = new TVTDrvLstWnd(data, frame);
    // The saved place, before creation records the window's own in its attributes.
    int x = window->attr.m_x;
    int y = window->attr.m_y;
    const int width = window->attr.m_width;
    const int height = window->attr.m_height;
    // Asks the main frame for a child frame, offering the menu and keys; the answer is the frame's
    // address or null. The record is a local variable, which is enough because SendMessage waits
    // for the answer.
    Message record{};
    record.m_code = 'P';
    record.m_args[0] = VTDrvListMenu(nullptr);
    record.m_args[1] = VTDrvListAccel(nullptr);
    auto* child = reinterpret_cast<CWnd*>(frame->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)));
    if (child == nullptr) {
        delete window;
        return nullptr;
    }
    // On failure the studio window goes first, then the child frame is destroyed on screen and its
    // object deleted.
    if (!window->Create(child)) {
        delete window;
        child->DestroyWindow();
        delete child;
        return nullptr;
    }
    child->SendMessage(32868, 0, reinterpret_cast<LPARAM>(window));
    child->ShowWindow(5);
    // A saved place far outside the main frame is pulled back inside it.
    CRect client;
    frame->GetClientRect(&client);
    // In a client area 1000 wide, x of 992 or more becomes 968, while 991 is kept. A client area
    // without width says nothing about the place and changes nothing.
    if (client.Width() > 0 && x >= client.Width() - 8)
        x = client.Width() - 32;
    if (client.Height() > 0 && y >= client.Height() - 8)
        y = client.Height() - 32;
    // The saved width and height are those of the inner area; CalcWindowRect enlarges the
    // rectangle by the child's frame before its size is used.
    CRect place(0, 0, width, height);
    child->CalcWindowRect(&place);
    // Flag 4 keeps the stacking order, so the null window in the first argument is ignored.
    child->SetWindowPos(nullptr, x, y, place.Width(), place.Height(), 4);
    // TRUE sets the large icon, FALSE on the next line the small one.
    child->SetIcon(LoadIcon(VTDrvListInstance(), reinterpret_cast<const char*>(uintptr_t{54})), TRUE);
    child->SetIcon(LoadIcon(VTDrvListInstance(), reinterpret_cast<const char*>(uintptr_t{154})), FALSE);
    return window;
}
