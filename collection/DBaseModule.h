// The collection module: the entry points that open a collection (new, from a file, over given
// entries) and the menu, keys and resources every collection window shares.
#pragma once

#include "hostshim/Types.h"

class CFont;
class CWnd;
class VTBasics;
class VTDBaseDoc;
class VTDataList;
struct tagRECT;

// The kinds of VTDBase's mode.
constexpr int kDBaseNew = 0;
constexpr int kDBaseFile = 1;        // loaded from a file
constexpr int kDBaseEntries = 2;     // the entries read, no window
constexpr int kDBaseUncreated = 3;   // the window is only constructed
// Bits of VTDBase's mode beside the kind.
constexpr int kDBaseNewIfMissing = 0x4000;  // a missing file gives an empty collection of that name
constexpr int kDBaseUnframed = 0x8000;      // the window is only constructed; the caller places it

// What the collection window is made from. The window side installs its maker at start-up;
// without one no window is made.
struct DBaseWindowArgs {
    VTDBaseDoc* doc;            // the window takes it over
    const char* folder;
    const char* name;
    void* data;                 // passed along, not used
    CWnd* owner;
    void* hostData;             // not null: the editor pane is hidden
    bool ownedElsewhere;
    VTDataList** chainOut;      // where the window hands its entries back, or null
};
using DBaseWindowMaker = CWnd* (*)(const DBaseWindowArgs& args);
// Creates a window the maker made in its frame and gives the place and size it keeps; false
// when the window could not be created.
struct DBasePlace;
using DBaseWindowCreator = bool (*)(CWnd* window, CWnd* frame, DBasePlace* stored);
void SetDBaseWindowMaker(DBaseWindowMaker maker, DBaseWindowCreator creator = nullptr);

// A collection window over a new or loaded collection, or null (no services, a cancelled
// dialog, a failed read, no owner, no frame from the owner, a failed creation). Mode 3, bit 15
// and host data answer the window only constructed: the caller places it. Otherwise the owner
// is asked for a child frame (record code 80 with the module's menu and keys), and the window is
// created, shown and placed in it. Mode 2 answers the chain of entries read (the caller's).
void* VTDBase(int mode, void* data, CWnd* owner, const char* folder, const char* fileName,
              void* hostData = nullptr);
void* VTDBASEEDIT(int mode, void* data, CWnd* owner, const char* folder, const char* fileName);
// An empty collection's window for owner in *out; 0 when no services object could be made.
int DBASEEDIT(void* first, CWnd* owner, void* third, void* data, CWnd** out);
// A new, empty collection's window for a caller that places it itself (DBASEEDIT), or null.
CWnd* NewCollectionWindow(CWnd* owner);
// A window over the given entries (added to a new document), owned elsewhere; not created.
extern "C" CWnd* OpenDBaseInMFX(CWnd* owner, void* data, VTDataList** entries, const char* path);

// The collection frames' menu resource for the program type: 53, 0, 14005 or 14004.
UINT VTDBaseGetMenuID(VTBasics* services);
void VTDBaseRemoveMenuItems(VTBasics* services, void* menu);
// With null: the stored menu or table; else stores the argument and returns it.
void* VTDBaseMenu(void* menu);
void* VTDBaseAccel(void* accel);
HMODULE VTDBaseInstance();
// The module has no font of its own: null.
CFont* VTDBaseArialFont();
// The accelerator resource for the program type: 14004, 14005 or 53.
UINT VTDBaseGetAccelID(VTBasics* services);
// Stores the module's accelerator table when none is stored; the stored table.
void* CreateBitmaps(VTBasics* services);

// A collection frame's place and size.
struct DBasePlace {
    int x, y, width, height;
    bool operator==(const DBasePlace&) const = default;
};
// Where a frame goes from its stored place: only beside an active child frame that is not
// maximised, a new collection takes the left edge and at most the width of the owner's free
// rectangle (null when the owner gave none), and a place at or past 8 pixels before the client's
// right or bottom edge is pulled back to 32 pixels inside it.
DBasePlace DBasePlacement(DBasePlace stored, bool isNew, bool activeChildNormal,
                          const tagRECT* free, int clientWidth, int clientHeight);
// Asks the owner for a free rectangle (record code 106); false when it gives none.
bool DBaseAskFreePlace(CWnd* owner, tagRECT* free);
