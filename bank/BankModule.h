// The bank module: its resources (fonts, menu, accelerators, pictures), loaded once per
// process, and the entry points that open banks: VTBankEdit makes a bank window and
// CreateVTBankDoc a document without one.
#pragma once

#include "hostshim/App.h"
#include "hostshim/Menu.h"
#include "hostshim/Types.h"

class CFont;
class CWnd;
class KLFileBitmap;
class VTBasics;
class VTBankDoc;
class VTDoc;
struct DataFile;

// ---- Module state --------------------------------------------------------------------------------

void BankModuleInitialize();
// Releases the menu, the accelerators and the font (the pictures stay until
// BankBitmapManager(false)).
void BankModuleCleanup();
// A null argument returns the stored handle; any other value stores it and returns it.
HMENU VTBankMenu(HMENU menu);
HACCEL VTBankAccel(HACCEL table);
HACCEL VTGridViewAccel(HACCEL table);
// Initialises the module when needed; the program's instance.
HMODULE VTBankInstance();
CFont* VTBankArialFont();
// Width 7 and the system character height (three quarters of the stock font's, at least 8).
void VTBankSysCharWH(short& width, short& height);

// The bank menu's resource number: 91.
UINT VTBankGetMenuID(VTBasics* basics);
// Once per process: the background and parent/child pictures, the accelerators.
void BankCreateBitmaps(VTBasics* basics);
// The bank's pictures manager (the studio has its own BitmapManager): false releases the
// pictures so that the next BankCreateBitmaps loads them again.
void BankBitmapManager(bool keep);
KLFileBitmap* BankBackgroundBitmap();
KLFileBitmap* BankParentChildBitmap();
// Counts bank windows made, for their cascade.
BYTE& BankEditScreenPos();

// A file dialog over the bank module's resources: whether a file was chosen, its folder and
// name (256 characters each); on cancel the folder is the start folder and the name empty.
bool BankChooseFile(bool open, const char* extension, const char* fileName, const char* filter,
                    const char* title, const char* folder, DWORD flags, CWnd* owner,
                    char* folderOut, char* nameOut);

// The bank module's resources are current for the life of the object; the instance current
// before it comes back on every return.
class BankResourceScope {
public:
    BankResourceScope() : m_previous(AfxGetResourceHandle()) { AfxSetResourceHandle(VTBankInstance()); }
    ~BankResourceScope() { AfxSetResourceHandle(m_previous); }
    BankResourceScope(const BankResourceScope&) = delete;
    BankResourceScope& operator=(const BankResourceScope&) = delete;

private:
    HMODULE m_previous;
};

// ---- Opening banks ------------------------------------------------------------------------------

// bank: taken over (null asks for a file of typeTemplate's type); parent: the main frame;
// folder: the bank's folder (a sign that it has a file); setWindow, setDataFile: the set the
// bank belongs to; embeddingWindow: the window that embeds it (it creates the window, which
// is returned uncreated); doc: an existing document to show. Null when nothing was made;
// what this call made is then freed.
CWnd* VTBankEdit(DataFile* bank, DataFile* typeTemplate, void* ignored, CWnd* parent,
                 const char* folder, CWnd* setWindow = nullptr, DataFile* setDataFile = nullptr,
                 CWnd* embeddingWindow = nullptr, VTDoc* doc = nullptr);
// A document without a window; its services object duplicates basics when given. Null when
// no services object can be made.
VTBankDoc* CreateVTBankDoc(CWnd* window, DataFile* bank, VTBasics* basics, VTDoc* parent,
                           VTDoc* owner);

// ---- The patch editor a bank opens ----------------------------------------------------------

// Opens a patch editor for file, with VTPatchEdit's arguments: with a host window the editor
// comes back uncreated, for the bank window to embed as its edit pane. Null when no editor
// was made; the editor has then disposed of the file.
using BankPatchEditor = CWnd* (*)(DataFile* file, DataFile* second, void* opaque, CWnd* frame,
                                  const char* path, CWnd* owner, DataFile* windowFile, int value,
                                  CWnd* setQuery, CWnd* host, VTDoc* document);
// The editor layer installs it at start-up; without one a bank opens no editor. Null removes it.
void SetBankPatchEditor(BankPatchEditor editor);
BankPatchEditor GetBankPatchEditor();
