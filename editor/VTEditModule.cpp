/*
 * Opens a patch in an editor window and keeps what all editors share: fonts, metrics, the default
 * skin, a reference-counted picture cache, and the menu and accelerator tables. VTPatchEdit calls
 * DoPatchEdit to make document and window, then either leaves the window to a host or has the main
 * frame supply a child frame for it. Each open first passes through VTEditModuleInitialize, and
 * VTEditOnFirstOpen must have run before a document is built. That set-up is guarded by file-level
 * flags, so repeated opens reuse it.
 */
#include "editor/VTEditModule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "controls/ControlInfo.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/Settings.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "editor/TVTEdit.h"
#include "editor/VTEditDoc.h"
#include "hostshim/App.h"
#include "hostshim/Files.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Gdi.h"
#include "hostshim/Menu.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "hostshim/Wnd.h"
#include "templates/VTSkin.h"

// These starting values stay in force when ComputeMetrics cannot read the stock font.
short SysCharH = 8, SysCharHSml = 5, SysCharHLrg = 16, SysCharW = 8, SysCharWMax = 9,
      GridHeight = 11;

BitmapList KLFileBitmaps;
// A pointer filled by LoadShared holds one counted reference in KLFileBitmaps, which Release gives
// back. FreeAllBitmaps nulls them all, so none is left pointing at a deleted picture.
KLFileBitmap *Knob16Bitmap = nullptr, *Knob8Bitmap = nullptr, *EgBitmap = nullptr,
             *AreaBitmap = nullptr, *EnvGridBitmap = nullptr,
             *EmbedGraphicSliderKnobBitmap = nullptr, *ToggleOnBitmap = nullptr,
             *ToggleOffBitmap = nullptr, *VSliderBitmap = nullptr;
bool KnobBitmap = false;

namespace {

// The editor window's menu for every program type.
// The single-instrument program's editor menu, and every other program's.
constexpr UINT kSingleInstrumentMenu = 101;
constexpr UINT kEditMenu = 55;
// The editor frame's icons.
constexpr UINT kLargeIcon = 55;
constexpr UINT kSmallIcon = 155;
// What a set window answers to record 34.
constexpr LRESULT kSetDocType = 17012;
// Synth byte: the instrument is edited only inside a set.
constexpr int kEditOnlyInSetOffset = 350;

// Each flag guards one stage of set-up and has its own lifetime. VTEditModuleCleanup clears
// g_inited and VTEditBitmapManager clears g_skinsLoaded, while g_controlsRegistered and
// g_bitmapLoader stay set once raised.
bool g_inited = false;
bool g_controlsRegistered = false;
bool g_skinsLoaded = false;
bool g_bitmapLoader = false;
char g_basePath[256] = {};
void* g_menu = nullptr;
void* g_accel = nullptr;
void* g_wjAccel = nullptr;

struct SharedFonts {
    CFont normal, text, thin, small, verySmall, large;
};
// Null before initialisation and after cleanup, which is why the font getters test it.
std::unique_ptr<SharedFonts> g_fonts;

// Derives every metric from the stock font's height and width. A height of 16 and width of 7 give
// SysCharHLrg 16, SysCharH 16 * 3 / 4 = 12, SysCharHSml 2 * 12 / 3 = 8, GridHeight 15, SysCharW 8
// and SysCharWMax 9.
void ComputeMetrics()
{
    tagLOGFONT font = {};
    const void* stock = GetStockObject(SYSTEM_FONT);
    if (!stock || GetObject(stock, sizeof font, &font) == 0)
        return;  // the metrics keep their values
    // A LOGFONT height may be negative, which means character height rather than cell height, so
    // only its magnitude is used.
    SysCharHLrg = static_cast<short>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    // The floor of 8 keeps small fonts legible: a height of 10 would give 30 / 4 = 7 and is raised
    // to 8, which makes SysCharHSml 5.
    SysCharH = static_cast<short>(std::max(SysCharHLrg * 3 / 4, 8));
    SysCharHSml = static_cast<short>(2 * SysCharH / 3);
    GridHeight = static_cast<short>(SysCharH + 3);
    SysCharW = static_cast<short>(font.lfWidth + 1);
    SysCharWMax = static_cast<short>(font.lfWidth + 2);
}

void MakeFont(CFont& font, int height, int weight)
{
    // The negated height asks GDI for a character height instead of a cell height that includes
    // internal leading.
    font.CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

// Nulling the pointer lets LoadShared fetch the picture again later, and makes a second Release
// harmless because FreeKLFileBitmap ignores null.
void Release(KLFileBitmap*& bitmap)
{
    KLFileBitmaps.FreeKLFileBitmap(bitmap);
    bitmap = nullptr;
}

// Loads a shared picture of the resource folder when it is not loaded yet.
void LoadShared(KLFileBitmap*& bitmap, const char* resources, const char* name)
{
    // Returning early also keeps the count right: going to the cache again would add a reference
    // that the single Release does not give back.
    if (bitmap)
        return;
    char path[512];
    std::snprintf(path, sizeof path, "%s%s", resources, name);
    bitmap = KLFileBitmaps.LoadKLFileBitmap(path);
}

// Asks the window what it is by sending record 34 and comparing the answer with kSetDocType. A
// null window or any other answer counts as not opened from a set.
bool OpenedFromSet(CWnd* setQuery)
{
    if (!setQuery)
        return false;
    Message record = {};
    record.m_code = 34;
    record.m_args[2] = reinterpret_cast<void*>(intptr_t{-1});
    return setQuery->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)) == kSetDocType;
}

// Loads the editor menu once, with the module's resources current.
void LoadEditMenu(VTBasics* basics)
{
    // The menu is kept for the whole process, so the program type seen by the first successful
    // load decides it for later opens too. A failed load stores nothing, and the next open tries
    // again.
    if (VTEditMenu(nullptr))
        return;
    const HMODULE saved = AfxGetResourceHandle();
    const HMODULE module = VTEditInstance();
    AfxSetResourceHandle(module ? module : AfxGetInstanceHandle());
    CMenu menu;
    if (menu.LoadMenu(VTEditGetMenuID(basics)))
        VTEditMenu(menu.Detach());
    AfxSetResourceHandle(saved);
}

// Tears down what an open made when no window takes the editor.
void Discard(TVTEdit* window, VTEditDoc* document, DataFile* file)
{
    // Ownership has to be read before the window is deleted. A window that owns its document takes
    // the document with it, and deleting it again here would be a double free.
    const bool windowOwnsDocument = window && window->OwnsDocument();
    delete window;
    if (!windowOwnsDocument)
        delete document;
    FreeDataFile(file);
}

// Packs the key code above the character's low eight bits. Down, with code 125 and character 31,
// becomes 125 * 256 + 31 = 32031.
constexpr int32_t EditModuleKey(int code, int character) { return code << 8 | character; }

}  // namespace

// ---- Keys ----------------------------------------------------------------------------------------

// Arrows carry the characters 28 to 31 and the key codes 123 to 126; Home and End 1 and 4.
const tagACCEL VTEditAccelerators[] = {
    {33503, EditModuleKey(125, 31), 0, 0, 0},   // Down
    {33494, EditModuleKey(125, 31), 1, 0, 0},   // Cmd+Down
    {33499, EditModuleKey(125, 31), 0, 1, 0},   // Option+Down
    {33507, EditModuleKey(125, 31), 0, 0, 1},   // Shift+Down
    {33518, EditModuleKey(119, 4), 1, 0, 0},    // Cmd+End
    {33517, EditModuleKey(115, 1), 1, 0, 0},    // Cmd+Home
    {33504, EditModuleKey(123, 28), 0, 0, 0},   // Left
    {33495, EditModuleKey(123, 28), 1, 0, 0},
    {33500, EditModuleKey(123, 28), 0, 1, 0},
    {33508, EditModuleKey(123, 28), 0, 0, 1},
    {33516, EditModuleKey(255, 255), 0, 0, 0},  // no key
    {33515, EditModuleKey(255, 255), 0, 0, 0},  // no key
    {33505, EditModuleKey(124, 29), 0, 0, 0},   // Right
    {33496, EditModuleKey(124, 29), 1, 0, 0},
    {33501, EditModuleKey(124, 29), 0, 1, 0},
    {33509, EditModuleKey(124, 29), 0, 0, 1},
    {33531, EditModuleKey(49, ' '), 0, 1, 0},   // Option+Space
    {33502, EditModuleKey(126, 30), 0, 0, 0},   // Up
    {33493, EditModuleKey(126, 30), 1, 0, 0},
    {33498, EditModuleKey(126, 30), 0, 1, 0},
    {33506, EditModuleKey(126, 30), 0, 0, 1},
    {57643, EditModuleKey(6, 'Z'), 1, 0, 0},    // Cmd+Z
    {-1, 0, 0, 0, 0},
};

// Rows have the same layout as above: command, packed key, then the Command, Option and Shift
// flags. Three ones, as in the 'P' row, need all three modifiers held. The row with command -1
// ends the table and must stay last.
const tagACCEL WJAccelerators[] = {
    {57632, EditModuleKey(51, 8), 1, 0, 0},     // Cmd+Delete
    {33536, EditModuleKey(51, 8), 1, 1, 0},     // Cmd+Option+Delete
    {33526, EditModuleKey(48, 9), 0, 0, 0},     // Tab
    {33527, EditModuleKey(48, 9), 0, 0, 1},     // Shift+Tab
    {33472, EditModuleKey(11, 'B'), 1, 0, 0},
    {57634, EditModuleKey(8, 'C'), 1, 0, 0},
    {33550, EditModuleKey(8, 'C'), 1, 0, 1},
    {33510, EditModuleKey(2, 'D'), 1, 0, 0},
    {33534, EditModuleKey(2, 'D'), 1, 0, 1},
    {33541, EditModuleKey(3, 'F'), 1, 0, 1},
    {33514, EditModuleKey(5, 'G'), 1, 1, 0},
    {33519, EditModuleKey(40, 'K'), 1, 0, 0},
    {33532, EditModuleKey(37, 'L'), 1, 0, 1},
    {33471, EditModuleKey(46, 'M'), 1, 1, 0},
    {33522, EditModuleKey(45, 'N'), 1, 0, 1},
    {33560, EditModuleKey(35, 'P'), 1, 1, 1},
    {57637, EditModuleKey(9, 'V'), 1, 0, 0},
    {33553, EditModuleKey(9, 'V'), 1, 0, 1},
    {57635, EditModuleKey(7, 'X'), 1, 0, 0},
    {33551, EditModuleKey(7, 'X'), 1, 0, 1},
    {33552, EditModuleKey(6, 'Z'), 1, 0, 1},
    {-1, 0, 0, 0, 0},
};

// Since null means read, a stored value can be replaced but not cleared through this function. The
// two accelerator functions below behave the same way.
void* VTEditMenu(void* menu) { return menu ? (g_menu = menu) : g_menu; }
void* VTEditAccel(void* table) { return table ? (g_accel = table) : g_accel; }
void* WJEditAccel(void* table) { return table ? (g_wjAccel = table) : g_wjAccel; }
// Dialogs of the editor use the program's own resources.
HMODULE VTEditInstance() { return AfxGetInstanceHandle(); }
// Without a services object the program type is unknown and the general menu is used.
UINT VTEditGetMenuID(VTBasics* basics)
{
    return basics && basics->MainProgramType(-1) == VTBasics::kSingleInstrumentProgram
               ? kSingleInstrumentMenu
               : kEditMenu;
}

// ---- The picture cache -------------------------------------------------------------------------------

BitmapList::~BitmapList() { FreeAllBitmaps(); }

// A hit takes a reference, so each non-null result needs its own FreeKLFileBitmap. Use RefCount to
// look without changing the count.
KLFileBitmap* BitmapList::Exists(const char* path)
{
    if (!path || !*path)
        return nullptr;
    for (Entry* entry : m_entries) {
        if (macstricmp(entry->path, path) == 0) {
            ++entry->count;
            return entry->bitmap;
        }
    }
    return nullptr;
}

KLFileBitmap* BitmapList::LoadKLFileBitmap(const char* path, bool noExistTest)
{
    if (!path || !*path)
        return nullptr;
    // The cache is asked before the disk, so a picture already loaded is returned even if its file
    // has since gone. Exists has already raised the count for this caller.
    if (KLFileBitmap* cached = Exists(path))
        return cached;
    if (!noExistTest && !TFileName(path).Exists()) {
        // The program's own pictures may be missing without a word.
        if (!std::strstr(path, "VTBmp"))
            MessageBox(AfxGetMainWnd(), path, "Bitmap File Load Error", MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    auto* entry = new Entry{};
    std::snprintf(entry->path, sizeof entry->path, "%s", path);
    // The first caller holds this one reference.
    entry->count = 1;
    entry->bitmap = new KLFileBitmap(path);
    m_entries.push_back(entry);
    return entry->bitmap;
}

// Drops one reference and deletes the entry when the last one goes, unless MainStoreBitmaps
// reports that pictures are kept. From a count of 2 it only falls to 1; from 1 it falls to 0 and
// the entry is deleted or stays cached with no users. A pointer that is not in the list is
// ignored.
void BitmapList::FreeKLFileBitmap(KLFileBitmap* bitmap)
{
    if (!bitmap)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        Entry* entry = *it;
        if (entry->bitmap != bitmap)
            continue;
        const int before = entry->count;
        // A kept entry may already stand at 0, and the count must not go negative, or the next
        // Exists would not bring it back to 1.
        if (entry->count > 0)
            --entry->count;
        if (before <= 1 && MainStoreBitmaps(-1) == 0) {
            delete entry->bitmap;
            delete entry;
            // Erasing invalidates the iterator, so the loop must not continue after this; the
            // return below sees to that.
            m_entries.erase(it);
        }
        return;
    }
}

// Deletes regardless of counts, so every picture pointer a caller still holds becomes invalid.
// Only the module's own shared pointers are reset here.
void BitmapList::FreeAllBitmaps()
{
    for (Entry* entry : m_entries) {
        delete entry->bitmap;
        delete entry;
    }
    m_entries.clear();
    for (KLFileBitmap** shared : {&Knob16Bitmap, &Knob8Bitmap, &EgBitmap, &AreaBitmap,
                                  &EnvGridBitmap, &EmbedGraphicSliderKnobBitmap, &ToggleOnBitmap,
                                  &ToggleOffBitmap, &VSliderBitmap})
        *shared = nullptr;
    KnobBitmap = false;
}

int BitmapList::RefCount(const char* path) const
{
    for (const Entry* entry : m_entries)
        if (path && macstricmp(entry->path, path) == 0)
            return entry->count;
    // Distinct from 0, which means the picture is cached but has no users.
    return -1;
}

// The references taken here are not released, so the pictures stay cached until FreeAllBitmaps. A
// picture that fails to load is left out of the result but does not end the loop, and one listed
// twice is counted twice.
int LoadBitmapLoaderList(const char* ini, const char* instruments)
{
    int loaded = 0;
    for (int i = 0;; ++i) {
        char key[16], value[256] = {};
        std::snprintf(key, sizeof key, "%d", i);
        // A missing key yields the empty default, which ends the list. With keys 0, 1 and 3, the
        // entry for 3 is not reached.
        GetPrivateProfileString("Bitmaps", key, "", value, sizeof value, ini);
        if (value[0] == '\0')
            break;
        char path[512];
        std::snprintf(path, sizeof path, "%s/%s", instruments, value);
        if (KLFileBitmaps.LoadKLFileBitmap(path))
            ++loaded;
    }
    return loaded;
}

bool SkinsLoaded() { return g_skinsLoaded; }

VTSkin& DefaultVTSkin()
{
    // The lambda runs once, on the first call, so SetDefaultSkin fills the skin before anyone sees
    // it. Being on the heap, the skin is not destroyed with the static objects at exit.
    static VTSkin* skin = [] {
        auto* made = new VTSkin{};
        SetDefaultSkin(*made);
        return made;
    }();
    return *skin;
}

VTSkinData& DefaultVTSkinData()
{
    static VTSkinData data;
    return data;
}

extern "C" void VTEditBitmapManager(int action)
{
    if (action != 0)
        return;
    FreeSkin(&DefaultVTSkinData());
    KLFileBitmaps.FreeAllBitmaps();
    // With this flag clear, the next VTEditOnFirstOpen builds the skin again and reloads the
    // shared pictures whose pointers were just nulled.
    g_skinsLoaded = false;
}

// ---- Module --------------------------------------------------------------------------------------

void VTEditInit() {}
void VTEditCleanup() {}

void VTEditModuleInitialize(VTBasics* basics)
{
    if (g_inited)
        return;
    char folder[256] = {};
    if (basics)
        basics->MainGetProgramPath(folder, sizeof folder);
    // The base path always ends in a slash, so file names can be appended directly. Without a
    // services object it is just "/".
    std::snprintf(g_basePath, sizeof g_basePath, "%s/", folder);
    // Must come before the fonts, whose heights are taken from these metrics.
    ComputeMetrics();
    g_fonts = std::make_unique<SharedFonts>();
    MakeFont(g_fonts->normal, SysCharH, 500);
    MakeFont(g_fonts->text, SysCharH, 600);
    MakeFont(g_fonts->thin, SysCharH, 400);
    MakeFont(g_fonts->small, SysCharHSml, 400);
    // This height is fixed at 6 and does not follow the stock font.
    MakeFont(g_fonts->verySmall, 6, 400);
    MakeFont(g_fonts->large, SysCharHLrg, 400);
    g_inited = true;
}

// Pointers handed out by VTEditArialFont and VTEditArialFontThin are invalid after this. The
// pictures are released rather than deleted outright, so one with other users stays in the cache.
void VTEditModuleCleanup()
{
    if (!g_inited)
        return;
    g_fonts.reset();
    for (KLFileBitmap** shared :
         {&EgBitmap, &AreaBitmap, &Knob16Bitmap, &Knob8Bitmap, &EnvGridBitmap,
          &EmbedGraphicSliderKnobBitmap})
        Release(*shared);
    KnobBitmap = false;
    FreeSkin(&DefaultVTSkinData());
    g_inited = false;
}

// Brings up the module, the control types, the skin and the extra pictures, in that order. Every
// stage has its own guard, so calling this for each document is cheap.
void VTEditOnFirstOpen(VTBasics* basics)
{
    VTEditModuleInitialize(basics);
    if (!g_controlsRegistered) {
        FillAppControls();
        g_controlsRegistered = true;
    }
    char resources[512] = {};
    // The limit of 500 in a 512-byte buffer leaves room for the slash appended below.
    if (basics)
        basics->MainGetResourcePath(resources, 500);
    std::strcat(resources, "/");
    // If BuildSkin fails the flag stays clear and the next open enters this block again.
    // LoadShared then skips the pictures already present, so only the missing ones are tried.
    if (!g_skinsLoaded) {
        if (BuildSkin(basics, &DefaultVTSkin(), &DefaultVTSkinData(), true))
            g_skinsLoaded = true;
        LoadShared(Knob16Bitmap, resources, "VTBmp/Knob16.bmp");
        LoadShared(Knob8Bitmap, resources, "VTBmp/Knob8.bmp");
        LoadShared(EgBitmap, resources, "VTBmp/Env-Point.bmp");
        LoadShared(AreaBitmap, resources, "VTBmp/VT11/Panel Backing.png");
        LoadShared(EnvGridBitmap, resources, "VTBmp/VT12/EnvGrid.png");
        LoadShared(EmbedGraphicSliderKnobBitmap, resources, "VTBmp/VT12/EmbedSliderKnob.png");
        LoadShared(ToggleOnBitmap, resources, "VTBmp/VT11/Toggle On.png");
        LoadShared(ToggleOffBitmap, resources, "VTBmp/VT11/Toggle Off.png");
        KnobBitmap = Knob16Bitmap && Knob8Bitmap;
    }
    if (!g_bitmapLoader) {
        // Set before the attempt, so the list is read once per process whether or not it names any
        // pictures.
        g_bitmapLoader = true;
        char ini[600], instruments[256] = {};
        std::snprintf(ini, sizeof ini, "%sVTBitmapLoader.ini", resources);
        if (basics)
            basics->MainGetInstrPath(instruments, 255);
        LoadBitmapLoaderList(ini, instruments);
    }
}

const char* VTEditBasePath() { return g_basePath; }
// Null until VTEditModuleInitialize has run.
CFont* VTEditArialFont() { return g_fonts ? &g_fonts->normal : nullptr; }
CFont* VTEditArialFontThin() { return g_fonts ? &g_fonts->thin : nullptr; }

// ---- Entry points --------------------------------------------------------------------------------

bool EditableOutsideSets(const DataFile* file)
{
    // A file without a synth carries no restriction and counts as editable. The cast is needed
    // only because GetSynth takes a non-const pointer.
    const Synth* synth = GetSynth(const_cast<DataFile*>(file));
    return !synth || reinterpret_cast<const BYTE*>(synth)[kEditOnlyInSetOffset] == 0;
}

VTEditDoc* CreateVTEditDoc(CWnd* wnd, DataFile* file, VTBasics* basics, VTDoc* parent,
                           VTDoc* owner)
{
    // The document gets its own services object: a duplicate of basics, or a newly allocated one
    // when basics is null or cannot be duplicated.
    VTBasics* services = basics ? basics->DupBasics() : nullptr;
    if (!services) {
        // Allocating registers it with the window.
        services = AllocVTBasics(wnd);
        // The file is not freed on this path; that is left to the caller, as DoPatchEdit does.
        if (!services)
            return nullptr;
    }
    // Has to precede the constructor so that the control types and skin exist when the document is
    // built.
    VTEditOnFirstOpen(services);
    return new VTEditDoc(services, file, parent, owner);
}

int DoPatchEdit(DataFile* file, const char* path, void* event, void* opaque, CWnd* frame,
                void*, void*, void* sequence, int track, TVTEdit** out, void*, CWnd* owner,
                DataFile* windowFile, int value, CWnd* setQuery, CWnd* host,
                VTEditDoc* document)
{
    // Cleared first, so every failure return leaves the caller with null.
    if (out)
        *out = nullptr;
    if (!file && document)
        file = document->GetDataFile();
    char definition[256] = {};
    GetDefn(GetSynth(file), definition, sizeof definition);
    VTBasics* basics = GetVTBasics(host ? host : frame);
    VTEditModuleInitialize(basics);
    // The tables are installed only when nothing is stored yet, so a table set earlier by someone
    // else is kept.
    if (!VTEditAccel(nullptr))
        VTEditAccel(const_cast<tagACCEL*>(VTEditAccelerators));
    if (!WJEditAccel(nullptr))
        WJEditAccel(const_cast<tagACCEL*>(WJAccelerators));
    LoadEditMenu(basics);
    const bool fromSet = OpenedFromSet(setQuery);
    // Refuses an instrument with no definition, and one restricted to sets unless setQuery has
    // confirmed that it is a set. An embedded file is then left to its host; otherwise it is freed
    // here.
    if (definition[0] == '\0' || (!EditableOutsideSets(file) && !fromSet)) {
        if (!host)
            FreeDataFile(file);
        return 0;
    }
    VTEditOnFirstOpen(basics);
    ClearPointer();
    if (!document) {
        document = CreateVTEditDoc(frame, file, nullptr, nullptr, nullptr);
        if (!document) {
            FreeDataFile(file);
            return 0;
        }
    }
    // An embedded editor has no later Discard step in VTPatchEdit, so the document is marked as
    // owner of the file.
    if (host)
        document->m_ownsDataFile = 1;
    // The track number travels inside a pointer argument. The set window is passed on only if
    // OpenedFromSet recognised it, and frame stands in for a missing owner.
    auto* window = new TVTEdit(nullptr, document, path, event, opaque, sequence,
                               reinterpret_cast<void*>(intptr_t{track}), owner ? owner : frame,
                               nullptr, nullptr, fromSet ? setQuery : nullptr, windowFile, value,
                               nullptr, host);
    if (out)
        *out = window;
    return 1;
}

CWnd* VTPatchEdit(DataFile* file, DataFile* second, void* opaque, CWnd* frame, const char* path,
                  CWnd* owner, DataFile* windowFile, int value, CWnd* setQuery, CWnd* host,
                  VTDoc* document)
{
    const HMODULE savedResources = AfxGetResourceHandle();
    AfxSetResourceHandle(AfxGetInstanceHandle());
    // The destructor puts the caller's resource module back on every return path below, including
    // the early failures.
    struct Restore {
        HMODULE module;
        ~Restore() { AfxSetResourceHandle(module); }
    } restore{savedResources};
    (void)second;

    VTBasics* basics = GetVTBasics(host ? host : frame);
    VTEditModuleInitialize(basics);
    char folder[512] = {};
    if (path) {
        std::snprintf(folder, sizeof folder, "%s", path);
    } else if (basics) {
        // Without a path, the folder is the data path followed by the synth's own folder. The
        // limit of 256 in a 512-byte buffer leaves space for that second part.
        basics->MainGetDataPath(folder, 256);
        if (const Synth* synth = GetSynth(file))
            FileAppendPath(folder, synth->m_folder);
    }
    TVTEdit* window = nullptr;
    // A document that is not a VTEditDoc turns into null in the cast, and DoPatchEdit then makes a
    // new one.
    if (!DoPatchEdit(file, folder, nullptr, nullptr, frame, nullptr, opaque, nullptr, 0,
                     &window, nullptr, owner, windowFile, value, setQuery, host,
                     dynamic_cast<VTEditDoc*>(document)))
        return nullptr;
    if (host)
        return window;  // the host embeds it
    VTEditDoc* made = window->m_pDoc;
    // Fetched now because Discard may delete the document together with the window, after which
    // the file could no longer be reached through it.
    DataFile* edited = made->GetDataFile();
    if (!frame) {
        Discard(window, made, edited);
        return nullptr;
    }
    Message record = {};
    record.m_code = kMsgNewChildFrame;
    record.m_args[0] = VTEditMenu(nullptr);
    record.m_args[2] = reinterpret_cast<void*>(intptr_t{1});
    // The record lives on the stack, which works because SendMessage returns only after it has
    // been handled. The answer is the new child frame, or null if the main frame made none.
    auto* child = reinterpret_cast<CWnd*>(frame->SendMessage(0x8000, 0, reinterpret_cast<LPARAM>(&record)));
    if (!child) {
        Discard(window, made, edited);
        return nullptr;
    }
    if (!window->Create(child)) {
        // The editor goes first, then the frame that was to hold it, so the window is not left
        // with a deleted parent.
        Discard(window, made, edited);
        child->DestroyWindow();
        delete child;
        return nullptr;
    }
    child->SendMessage(WM_VT_FRAMECHILD, 0, reinterpret_cast<LPARAM>(window));
    // An empty rectangle means no stored placement, and the frame keeps the size it was created
    // with.
    if (!window->m_frameRect.IsRectEmpty())
        child->MoveWindow(&window->m_frameRect, TRUE);
    // LoadIcon takes a resource number in the place of a name pointer, hence the cast. TRUE sets
    // the large icon and FALSE, below, the small one.
    child->SetIcon(LoadIcon(VTEditInstance(), reinterpret_cast<const char*>(uintptr_t{kLargeIcon})),
                   TRUE);
    child->SetIcon(LoadIcon(VTEditInstance(), reinterpret_cast<const char*>(uintptr_t{kSmallIcon})),
                   FALSE);
    child->ShowWindow(5);
    // Drawn now, not at the display's next frame: a frame shown only now has nothing to
    // draw until the display tells it so.
    window->Invalidate();
    window->UpdateWindow();
    return window;
}

CWnd* PATCHEDITOR(DataFile* file, DataFile* second, void* opaque, CWnd* frame, const char* path,
                  CWnd* owner, DataFile* windowFile, int value, CWnd* setQuery, CWnd* host)
{
    // The null document makes DoPatchEdit create one for the file.
    return VTPatchEdit(file, second, opaque, frame, path, owner, windowFile, value, setQuery,
                       host, nullptr);
}
