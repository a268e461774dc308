// File dialogs (open and save panels restricted to the types of a filter string), the folder
// browser, and the shell and COM calls the program makes around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CWnd;

// The option record of a file dialog, 136 bytes. The program may set its fields between the
// constructor and DoModal; fields marked "not used" are never read.
struct tagOFN {
    DWORD lStructSize;            // 136
    HWND hwndOwner;               // the parent's view, or null
    void* hInstance;              // not used
    const char* lpstrFilter;      // the dialog's filter buffer
    char* lpstrCustomFilter;      // not used
    DWORD nMaxCustFilter;         // not used
    DWORD nFilterIndex;           // not used
    char* lpstrFile;              // the file buffer: a proposed name in, the choice out
    DWORD nMaxFile;               // its size in bytes
    char* lpstrFileTitle;         // not used
    DWORD nMaxFileTitle;          // not used
    const char* lpstrInitialDir;  // the start folder (program path form), or null
    const char* lpstrTitle;       // the panel's title, or null
    DWORD Flags;                  // only OFN_ALLOWMULTISELECT is read
    WORD nFileOffset;             // not used
    WORD nFileExtension;          // not used
    const char* lpstrDefExt;      // the save panel's only type, or null for any name
    LPARAM lCustData;             // not used
    void* lpfnHook;               // not used
    const char* lpTemplateName;   // not used
};
using OPENFILENAME = tagOFN;
static_assert(sizeof(tagOFN) == 136, "the option record keeps its size");

// The layer's own bit for several files in one open panel.
constexpr DWORD OFN_ALLOWMULTISELECT = 0x40;

// Not a window: the panel lives only while DoModal runs. Main thread only.
class HS_API CFileDialog {
public:
    // Releases the mouse capture and fills the option record. At most 255 characters of the
    // file name (the save panel's proposed name) and of the filter ("name|pattern|..." with
    // patterns such as "*.syx" or "*.kls;*.klg") are kept; either may be null.
    CFileDialog(bool open, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                DWORD flags = 0, const char* filter = nullptr, CWnd* parent = nullptr);
    ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // Runs the panel. 1 with the chosen path in the file buffer, or with OFN_ALLOWMULTISELECT
    // the chosen files' folder, each file's name and an empty string, each zero-terminated.
    // 2 when cancelled or when the choice cannot be returned: a path that is not ASCII (after a
    // message), a multiple choice from several folders (after a message), a choice longer
    // than the buffer, or no display.
    intptr_t DoModal();
    // One text shared by every file dialog, set to this dialog's file buffer.
    CString& GetPathName();
    // The types the filter allows ("syx" for "*.syx"); empty when it allows every file ("*.*"
    // only, "*.DAT", or no pattern at all).
    std::vector<std::string> GetFilterArray() const;

    tagOFN m_ofn;
    bool m_bOpenFileDialog;
    char m_szFilter[512];   // the filter with each "|" made a zero
    char m_szFileName[256];
};

// What a file panel asks, for a test that answers it instead of a person.
struct HsFilePanel {
    bool open;
    const char* title;          // may be null
    const char* initialFolder;  // may be null
    const char* fileName;       // the proposed name; may be empty
    const char* defaultExtension;  // may be null
};
// The answer: the chosen path, or null for Cancel.
using HsFilePanelHook = const char* (*)(const HsFilePanel& panel, void* context);
// Lets tests answer file panels (one file each) without a display; null restores the panel.
HS_API void HsSetFilePanelHook(HsFilePanelHook hook, void* context);

// ---- the folder browser --------------------------------------------------------------------

// The folder browser's record; nothing in it is read but the prompt, shown as the title.
struct _browseinfo {
    HWND hwndOwner;
    const void* pidlRoot;
    char* pszDisplayName;
    const char* lpszTitle;
    UINT ulFlags;
    void* lpfn;
    LPARAM lParam;
    int iImage;
};
using BROWSEINFO = _browseinfo;

struct _ITEMIDLIST;
using LPITEMIDLIST = _ITEMIDLIST*;

// Shows a panel for one folder. Null when cancelled or when the folder's path is not ASCII (a
// message says so) or too long; otherwise keeps the path for SHGetPathFromIDList and returns
// a non-null handle that needs no freeing. Main thread only.
HS_API LPITEMIDLIST SHBrowseForFolder(_browseinfo* info);
// Copies the folder chosen last (at most 255 characters and a zero) into path; returns 0.
HS_API BOOL SHGetPathFromIDList(const void* handle, char* path);

// The shell allocator: there is nothing to free, so each call does nothing.
class HS_API Imalloc {
public:
    Imalloc() = default;
    ~Imalloc() = default;
    void Release() {}
    void Free(void*) {}
};
// Sets *allocator to the one shared allocator; 0.
HS_API long SHGetMalloc(Imalloc** allocator);
HS_API long CoInitialize(void* reserved);  // 0
HS_API void CoUninitialize();
// 2: nothing to verify here.
HS_API int MacVerifySave(char* path, CWnd* parent);
