// The bank module's resources and the entry points that open banks.
#include "bank/BankModule.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bank/TVTBankWindow.h"
#include "bank/VTBankDoc.h"
#include "core/DataFile.h"
#include "core/KLFileBitmap.h"
#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "core/disk/DiskAccess.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/Gdi.h"

namespace {

// Holds the bank module's font, accelerator tables, pictures and patch editor hook in process-wide
// variables, and builds bank documents and windows on top of them. The font is made on first need:
// the getters that depend on it call BankModuleInitialize first. Pictures wait for
// BankCreateBitmaps, because their path comes from a VTBasics object, and they have a release of
// their own. VTBankEdit ties the parts together: it makes the module's resources current, loads
// the pictures, settles the folder, asks for a file when it has neither bank nor document, then
// makes the document and after it the window.
bool g_initialised = false;
short g_charHeight = 8;
CFont* g_font = nullptr;
HMENU g_menu = nullptr;
HACCEL g_accel = nullptr;
HACCEL g_gridAccel = nullptr;
CMenu* g_menuObject = nullptr;
KLFileBitmap* g_background = nullptr;
KLFileBitmap* g_parentChild = nullptr;
bool g_bitmapsLoaded = false;
BYTE g_editScreenPos = 0;

// An accelerator key as the platform matches it: the character (a letter in upper case, the
// key's high byte kept) with the key code over it.
constexpr int32_t Key(int code, int character)
{
    const int low = character & 0xFF;
    const int upper = low >= 'a' && low <= 'z' ? low - 32 : low;
    // The key code is OR-ed into the high byte, so Key(0x06, 'z') folds 'z' (0x7A) to 'Z' (0x5A)
    // and gives 0x065A.
    return ((upper | (character & 0xFF00)) & 0xFFFF) | (code << 8);
}

// Keys carry the values the platform reports: Delete (backspace) 8, the forward delete key its
// function-key value.
const tagACCEL kBankAccel[] = {
    {57632, Key(0x33, 0x08), 0, 0, 0},    // Delete (backspace)
    {57632, Key(117, 0xF728), 0, 0, 0},   // forward delete
    {57643, Key(0x06, 'z'), 1, 0, 0},
    {57634, Key(0x08, 'c'), 1, 0, 0},
    {57637, Key(0x09, 'v'), 1, 0, 0},
    {-1, 0, 0, 0, 0},
};

// The arrows carry the characters 28 to 31.
const tagACCEL kGridAccel[] = {
    {32876, Key(0x7D, 31), 0, 0, 0}, {33494, Key(0x7D, 31), 1, 0, 0},
    {32873, Key(0x7B, 28), 0, 0, 0}, {32877, Key(0x7B, 28), 1, 0, 0},
    {32874, Key(0x7C, 29), 0, 0, 0}, {32878, Key(0x7C, 29), 1, 0, 0},
    {32875, Key(0x7E, 30), 0, 0, 0}, {32879, Key(0x7E, 30), 1, 0, 0},
    {32898, Key(0x24, '\r'), 0, 0, 0},
    {-1, 0, 0, 0, 0},
};

constexpr UINT kBankMenuId = 91;

// The caller owns the returned picture. A missing file and a picture that comes out with zero
// width both give null, so users of the pictures have one case to test.
KLFileBitmap* LoadIfPresent(const char* resources, const char* name)
{
    char path[600];
    std::snprintf(path, sizeof path, "%s/%s", resources, name);
    if (!TFileName(path).Exists())
        return nullptr;
    auto* picture = new KLFileBitmap(path);
    if (picture->GetWidth() == 0) {
        delete picture;
        return nullptr;
    }
    return picture;
}

}  // namespace

// ---- Module state --------------------------------------------------------------------------------

void BankModuleInitialize()
{
    if (g_initialised)
        return;
    g_initialised = true;
    tagLOGFONT font{};
    if (const auto* stock = static_cast<const tagLOGFONT*>(GetStockObject(SYSTEM_FONT)))
        font = *stock;
    // A stock height of -16 gives 12 here and a font height of -10 below; a small or absent stock
    // font ends at 8 and -6. GDI reads a negative lfHeight as character height rather than cell
    // height.
    g_charHeight = static_cast<short>(std::max<LONG>(std::labs(font.lfHeight) * 3 / 4, 8));
    font.lfHeight = 2 - g_charHeight;
    // The structure started as a copy of the stock font, so its width, face and platform font must
    // be replaced or they would carry over into the Arial one.
    font.lfWidth = 0;
    std::strcpy(font.lfFaceName, "Arial");
    font.lfPlatformFont = nullptr;
    g_font = new CFont;
    g_font->CreateFontIndirect(&font);
}

// Pointers handed out by VTBankArialFont are dead after this. The accelerator handles are only
// cleared, since they may point at the static tables above. Clearing the flag lets the next getter
// build the font again.
void BankModuleCleanup()
{
    if (!g_initialised)
        return;
    g_accel = nullptr;
    g_gridAccel = nullptr;
    delete g_menuObject;
    g_menuObject = nullptr;
    g_menu = nullptr;
    delete g_font;
    g_font = nullptr;
    g_initialised = false;
}

HMENU VTBankMenu(HMENU menu)
{
    if (menu != nullptr)
        g_menu = menu;
    return g_menu;
}

HACCEL VTBankAccel(HACCEL table)
{
    if (table != nullptr)
        g_accel = table;
    return g_accel;
}

HACCEL VTGridViewAccel(HACCEL table)
{
    if (table != nullptr)
        g_gridAccel = table;
    return g_gridAccel;
}

HMODULE VTBankInstance()
{
    BankModuleInitialize();
    return AfxGetInstanceHandle();
}

CFont* VTBankArialFont()
{
    BankModuleInitialize();
    return g_font;
}

void VTBankSysCharWH(short& width, short& height)
{
    // Without this call the height would still be the starting value 8 rather than the one derived
    // from the stock font.
    BankModuleInitialize();
    width = 7;
    height = g_charHeight;
}

UINT VTBankGetMenuID(VTBasics*) { return kBankMenuId; }

void BankCreateBitmaps(VTBasics* basics)
{
    // The flag is set before loading, so a picture that is absent is not looked for again on every
    // call. A null basics leaves the flag clear, and a later call that has one can still load.
    if (!g_bitmapsLoaded && basics != nullptr) {
        g_bitmapsLoaded = true;
        char resources[256];
        basics->MainGetResourcePath(resources, sizeof resources);
        g_background = LoadIfPresent(resources, "VTBmp/ButtonBars/BankBackground.bmp");
        g_parentChild = LoadIfPresent(resources, "VTBmp/ButtonBars/Bank/ParentChild.bmp");
    }
    // This part needs no basics. A table stored earlier through VTBankAccel is kept; the test
    // looks at g_accel alone, so the grid table is then left as it stands too.
    if (g_accel == nullptr) {
        // The handles are the addresses of the constant tables themselves: nothing is allocated,
        // and nothing may be written or freed through them.
        g_accel = reinterpret_cast<HACCEL>(const_cast<tagACCEL*>(kBankAccel));
        g_gridAccel = reinterpret_cast<HACCEL>(const_cast<tagACCEL*>(kGridAccel));
    }
}

void BankBitmapManager(bool keep)
{
    // Releasing makes pointers obtained from the two picture getters invalid, so callers must
    // fetch them again after the next load.
    if (keep)
        return;
    delete g_background;
    g_background = nullptr;
    delete g_parentChild;
    g_parentChild = nullptr;
    g_bitmapsLoaded = false;
}

KLFileBitmap* BankBackgroundBitmap() { return g_background; }
KLFileBitmap* BankParentChildBitmap() { return g_parentChild; }
BYTE& BankEditScreenPos() { return g_editScreenPos; }

bool BankChooseFile(bool open, const char* extension, const char* fileName, const char* filter,
                    const char* title, const char* folder, DWORD flags, CWnd* owner,
                    char* folderOut, char* nameOut)
{
    CFileDialog dialog(open, extension, fileName, flags, filter,
                       owner != nullptr ? owner : AfxGetMainWnd());
    dialog.m_ofn.lpstrInitialDir = folder;
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK) {
        std::snprintf(folderOut, 256, "%s", folder != nullptr ? folder : "");
        nameOut[0] = 0;
        return false;
    }
    GenSplitFileName(dialog.GetPathName(), folderOut, nameOut);
    // An accepted dialog still counts as no choice when the split leaves an empty name.
    return nameOut[0] != 0;
}

// ---- Opening banks ------------------------------------------------------------------------------

VTBankDoc* CreateVTBankDoc(CWnd* window, DataFile* bank, VTBasics* basics, VTDoc* parent,
                           VTDoc* owner)
{
    // A copy of the caller's services is preferred; only a freshly allocated object needs
    // InitVTBasics. When null is returned the bank has not been freed, and that stays with the
    // caller.
    VTBasics* services = basics != nullptr ? basics->DupBasics() : nullptr;
    if (services == nullptr) {
        services = AllocVTBasics(window);
        if (services == nullptr)
            return nullptr;
        InitVTBasics(services, window);
    }
    return new VTBankDoc(services, bank, parent, owner);
}

CWnd* VTBankEdit(DataFile* bank, DataFile* typeTemplate, void*, CWnd* parent, const char* folder,
                 CWnd* setWindow, DataFile* setDataFile, CWnd* embeddingWindow, VTDoc* doc)
{
    BankResourceScope resources;
    CWnd* owner = embeddingWindow != nullptr ? embeddingWindow : parent;
    VTBasics* basics = owner != nullptr ? GetVTBasics(owner) : nullptr;
    bool hasFile = folder != nullptr && folder[0] != 0;
    BankCreateBitmaps(basics);

    char path[256] = {};
    if (basics != nullptr)
        basics->MainGetDataPath(path, sizeof path);
    // The template's type wins over the bank's own when both are given.
    const Synth* kind = GetSynth(typeTemplate != nullptr ? typeTemplate : bank);
    if (kind != nullptr) {
        // The extra zero byte terminates the folder name even when it fills the whole of m_folder.
        char sub[sizeof kind->m_folder + 1] = {};
        std::memcpy(sub, kind->m_folder, sizeof kind->m_folder);
        FileAppendPath(path, sub);
    }
    // A given folder replaces the path built so far; it is not appended to it.
    if (hasFile)
        std::snprintf(path, sizeof path, "%s", folder);

    DataFile* readFile = nullptr;
    if (bank == nullptr && doc == nullptr) {
        readFile = AllocDataFile();
        if (readFile == nullptr)
            return nullptr;
        const Synth* templ = GetSynth(typeTemplate);
        char extension[8] = "*";
        // Without a usable template the extension stays "*", which makes the first filter entry
        // "*.*". Otherwise at most four characters are taken, since the field need not be
        // terminated.
        if (templ != nullptr && templ->m_romExtension[0] != 0)
            std::snprintf(extension, sizeof extension, "%.4s", templ->m_romExtension);
        char filter[200];
        std::snprintf(filter, sizeof filter, "VT Bank (*.%s)|*.%s|All Files (*.*)|*.*|", extension,
                      extension);
        char chosenFolder[256] = {};
        char chosenName[256] = {};
        if (!BankChooseFile(true, extension, nullptr, filter, "Load Bank File...", path, 263,
                            parent, chosenFolder, chosenName)) {
            FreeDataFile(readFile);
            return nullptr;
        }
        IOSetPointer();
        // No basics means no way to read, so it takes the same exit as a failed read: pointer
        // restored, file freed, null returned.
        if (basics == nullptr ||
            basics->DiskRead(1, chosenName, chosenFolder, const_cast<char*>(""), readFile, 0) == 0) {
            ClearPointer();
            FreeDataFile(readFile);
            return nullptr;
        }
        // The chosen name is kept in the file's own name buffer, cut to m_fileLen with its
        // terminator.
        if (readFile->m_pFile != nullptr && readFile->m_fileLen > 0)
            std::snprintf(readFile->m_pFile, readFile->m_fileLen, "%s", chosenName);
        ClearPointer();
        std::snprintf(path, sizeof path, "%s", chosenFolder);
        hasFile = true;
        // From here a file read from disk is handled exactly like a bank passed in.
        bank = readFile;
    }

    // The cast is unchecked: a caller that passes doc must pass a VTBankDoc.
    auto* bankDoc = static_cast<VTBankDoc*>(doc);
    if (bankDoc == nullptr) {
        bankDoc = CreateVTBankDoc(owner, bank, basics, nullptr, nullptr);
        if (bankDoc == nullptr) {
            // The bank is freed whether it was read here or passed in, because this call took it
            // over. It cannot be null: without a document, a null bank was replaced above.
            FreeDataFile(bank);
            return nullptr;
        }
    }
    auto* window = new TVTBankWindow(bankDoc, path, nullptr, nullptr, nullptr, nullptr, parent,
                                     nullptr, nullptr, setWindow, setDataFile, embeddingWindow);
    // This is the one path that returns a window.
    if (embeddingWindow != nullptr)
        return window;
    // The single-instrument editor grants no child frames: a bank window lives only inside a
    // window that embeds it.
    // The window deletes the document it was not embedded with.
    delete window;
    return nullptr;
}

// ---- The patch editor a bank opens ----------------------------------------------------------

namespace {
BankPatchEditor g_patchEditor = nullptr;
}  // namespace

void SetBankPatchEditor(BankPatchEditor editor) { g_patchEditor = editor; }

BankPatchEditor GetBankPatchEditor() { return g_patchEditor; }
