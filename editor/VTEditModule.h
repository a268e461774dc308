// The editor module: its process-wide state (the shared fonts and metrics, the control-type
// registry) and the entry points that open a patch in an editor.
#pragma once

#include <vector>

#include "hostshim/Types.h"

class CFont;
class CWnd;
class KLFileBitmap;
class TVTEdit;
class VTBasics;
class VTDoc;
class VTEditDoc;
struct DataFile;
struct tagACCEL;
struct VTSkin;
struct VTSkinData;

// Message record code with which an editor asks its main frame for a child frame.
constexpr BYTE kMsgNewChildFrame = 'P';
// Sent to a new child frame with the editor window in lParam.
constexpr UINT WM_VT_FRAMECHILD = 32868;

// Shared metrics of the editor controls, from the platform's 16-point stock font.
extern short SysCharH, SysCharHSml, SysCharHLrg, SysCharW, SysCharWMax, GridHeight;

// Pictures shared by every editor, by path (letter case ignored), counted by reference.
class BitmapList {
public:
    BitmapList() = default;
    ~BitmapList();
    BitmapList(const BitmapList&) = delete;
    BitmapList& operator=(const BitmapList&) = delete;

    // The cached picture of path, loaded on first use; null for an empty path or, unless
    // noExistTest, a missing file (with a message box outside the program's "VTBmp" folder).
    KLFileBitmap* LoadKLFileBitmap(const char* path, bool noExistTest = false);
    // The cached picture of path with its count raised, or null; loads nothing.
    KLFileBitmap* Exists(const char* path);
    // Lowers the picture's count; the last release deletes it unless pictures are stored.
    void FreeKLFileBitmap(KLFileBitmap* bitmap);
    // Deletes every picture and clears the module's shared picture pointers.
    void FreeAllBitmaps();
    int GetSize() const { return static_cast<int>(m_entries.size()); }
    // The count of path's entry, or -1 when it has none.
    int RefCount(const char* path) const;

private:
    struct Entry {
        char path[256];
        int count;
        KLFileBitmap* bitmap;
    };
    std::vector<Entry*> m_entries;
};

extern BitmapList KLFileBitmaps;
// The shared pictures, null while not loaded.
extern KLFileBitmap *Knob16Bitmap, *Knob8Bitmap, *EgBitmap, *AreaBitmap, *EnvGridBitmap,
    *EmbedGraphicSliderKnobBitmap, *ToggleOnBitmap, *ToggleOffBitmap, *VSliderBitmap;
// Both knob pictures are loaded.
extern bool KnobBitmap;
// Loads and keeps the pictures listed in section "Bitmaps" of ini (keys 0, 1, ... up to the
// first missing or empty one), each relative to the instrument folder; the number loaded.
int LoadBitmapLoaderList(const char* ini, const char* instruments);
// The default skin and its built pictures and fonts.
VTSkin& DefaultVTSkin();
// Whether the default skin has been built (the first open does it).
bool SkinsLoaded();
VTSkinData& DefaultVTSkinData();
// With 0: frees the default skin and every cached picture, so the next first open rebuilds
// and reloads them. Other values do nothing.
extern "C" void VTEditBitmapManager(int action);

// The editor's menu and accelerator tables and the module's resource instance: a null
// argument reads, another stores and returns it.
void* VTEditMenu(void* menu);
void* VTEditAccel(void* table);
void* WJEditAccel(void* table);
HMODULE VTEditInstance();
// The menu resource of the editor window for the program type: 101 for every type here.
UINT VTEditGetMenuID(VTBasics* basics);
// The single-instrument editor's keys and the template designer's, each ended by command -1.
extern const tagACCEL VTEditAccelerators[];
extern const tagACCEL WJAccelerators[];

// Nothing to set up or tear down per program start beyond the module itself.
void VTEditInit();
void VTEditCleanup();
// Idempotent: the program folder, the metrics and the six shared fonts.
void VTEditModuleInitialize(VTBasics* basics);
// Deletes the fonts; the next initialisation makes them again.
void VTEditModuleCleanup();
// Run before any editor document is made: the module and, once, the control-type registry.
void VTEditOnFirstOpen(VTBasics* basics);
const char* VTEditBasePath();
CFont* VTEditArialFont();
CFont* VTEditArialFontThin();

// Whether a data file's instrument may be edited outside a set (Synth byte 350 clear).
bool EditableOutsideSets(const DataFile* file);

// Installs the bank editor's hook for the editor variants of mix, blend, morph and mix all.
void InstallEditorBankMix();

// A windowless editor document over file, with a services object of its own; null on failure.
VTEditDoc* CreateVTEditDoc(CWnd* wnd, DataFile* file, VTBasics* basics, VTDoc* parent,
                           VTDoc* owner);

// Opens an editor for file and returns its window, or null (the file is then freed, unless a
// host window was given). With a host window the editor is embedded there; otherwise the main
// frame is asked for a child frame to hold it.
CWnd* VTPatchEdit(DataFile* file, DataFile* second = nullptr, void* opaque = nullptr,
                  CWnd* frame = nullptr, const char* path = nullptr, CWnd* owner = nullptr,
                  DataFile* windowFile = nullptr, int value = 0, CWnd* setQuery = nullptr,
                  CWnd* host = nullptr, VTDoc* document = nullptr);
// VTPatchEdit without a document.
CWnd* PATCHEDITOR(DataFile* file, DataFile* second = nullptr, void* opaque = nullptr,
                  CWnd* frame = nullptr, const char* path = nullptr, CWnd* owner = nullptr,
                  DataFile* windowFile = nullptr, int value = 0, CWnd* setQuery = nullptr,
                  CWnd* host = nullptr);

// Makes the document (unless one is given) and the editor window for a data file; 1 with the
// window in *out, 0 on failure (the file freed unless a host window was given). The event,
// sequence, track and unused places are kept for the callers that pass them.
int DoPatchEdit(DataFile* file, const char* path, void* event, void* opaque, CWnd* frame,
                void* unused1, void* opaque2, void* sequence, int track, TVTEdit** out,
                void* unused2, CWnd* owner, DataFile* windowFile, int value, CWnd* setQuery,
                CWnd* host, VTEditDoc* document);
