// Files, paths and folders: the program's Windows-style paths converted to POSIX paths, Win32-style
// file calls over POSIX descriptors, CFile, file and folder operations, the special folders and
// dynamic libraries.
#pragma once

#include "hostshim/Types.h"

// --- Paths and texts ----------------------------------------------------------------------------

// Converts a program-style path in place into a POSIX path: in a path that begins with "/" every
// backslash and colon becomes "/"; otherwise backslashes become "/" and, in a colon path
// ("a:b:c"), colons too. Last, a name of 5 or more characters ending in ".bmp" (any case) is
// changed to end in ".png". The length never changes. isDirectory is accepted for the callers'
// sake and changes nothing here.
HS_API void Win2PosixPath(char* path, bool isDirectory);
// The same as Win2PosixPath.
HS_API void Win2MacPath(char* path, bool isDirectory);

// Case-insensitive comparisons (bytes upper-cased by the current C locale): -1, 0 or 1. A null
// text sorts before any other; two nulls are equal. strnicmp looks at most at count bytes.
HS_API int macstricmp(const char* a, const char* b);
// The program also compares writable buffers; these only forward.
HS_API int macstricmp(char* a, char* b);
HS_API int macstricmp(char* a, const char* b);
HS_API int macstricmp(const char* a, char* b);
HS_API int strnicmp(const char* a, const char* b, unsigned long count);

// Zero-terminated text to length-prefixed text in place (the length byte is the length modulo
// 256), and back. Both return their argument.
HS_API unsigned char* ctop(char* text);
HS_API char* ptoc(unsigned char* text);

// --- File calls over descriptors ----------------------------------------------------------------
// A handle is the POSIX descriptor itself; a null handle means that no file was opened.
// Every call of this header that uses an existing file or folder falls back, when the exact name
// is missing, to a name that differs only in letter case (names in the program's data and
// modules do not keep to one case); creating a file whose name exists in another letter case
// writes that file.

// Opens path and returns its handle, null on failure (written to the debug trace). Only the
// access and creation codes are used. access: 1 write only, 3 read and write, any other value
// read only. creation with bit 0 set creates the file or empties it, permissions 0644, and
// opens it write-only (read and write when access is 3); otherwise an existing file is opened.
// A bare name is taken in the current folder set by SetCurrentDirectory.
HS_API HANDLE CreateFile(const char* path, DWORD access, DWORD share, void* security,
                         DWORD creation, DWORD flags, HANDLE templateFile);
// Reads or writes up to count bytes; *done gets the count (all ones on error). FALSE on error.
HS_API BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped);
HS_API BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
// Closes the descriptor; TRUE.
HS_API BOOL CloseHandle(HANDLE file);
// The size: low 32 bits returned, high 32 bits in *high when given. The position is kept.
HS_API DWORD GetFileSize(HANDLE file, DWORD* high);
// Seeks by distance from the start (method 0 and any other), the current position (1) or the
// end (2); high is not used. Returns the new position, all ones on error.
HS_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD method);
// An existence test only: for mode 1 or 2, 0 when the path exists and -1 when not; any other
// mode gives -1. The record is not touched.
HS_API int OpenFile(const char* path, void* record, UINT mode);

class CFileException;

// A file over a POSIX descriptor. The virtual operations keep their slot order: the destructor
// pair, Open, Close, Read, Write, GetLength, Seek, GetPosition.
class HS_API CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    // None of the constructors opens anything.
    CFile();
    explicit CFile(int descriptor);
    CFile(const char* path, UINT mode);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual ~CFile();  // 000, 001: closes the file when open
    // FALSE at once when already open. The low four bits of mode choose the access (0 read,
    // 1 write, 2 read and write, others read); modeCreate creates or empties the file (opened
    // write-only, or read and write with modeReadWrite). The exception record is not used.
    virtual BOOL Open(const char* path, UINT mode, CFileException* error = nullptr);  // 002
    virtual void Close();                                                             // 003
    // The number of bytes read; 0 on a read error, all ones when the file is not open.
    virtual UINT Read(void* buffer, UINT count);  // 004
    // Errors are not reported; nothing happens when the file is not open.
    virtual void Write(const void* buffer, UINT count);  // 005
    // The end position, found through Seek; the position is kept.
    virtual long GetLength();  // 006
    // From begin, current or end; the new position, -1 when not open.
    virtual long Seek(long offset, UINT from);  // 007
    virtual long GetPosition();                 // 008: -1 when not open

    // The descriptor; 0 when closed.
    int m_hFile = 0;
};

// --- File and folder operations (TRUE on success) -----------------------------------------------

// Moves or renames a file or folder; an existing destination is refused.
HS_API BOOL MoveFile(const char* from, const char* to);
// Copies a file or folder; an existing destination is refused whatever failIfExists says.
HS_API BOOL CopyFile(const char* from, const char* to, BOOL failIfExists);
// Removes a file, or a folder together with its contents.
HS_API BOOL DeleteFile(const char* path);
// Creates the folder and every missing parent; an existing folder counts as success.
HS_API BOOL CreateDirectory(const char* path, void* security);
// Removes the folder with everything in it.
HS_API BOOL RemoveDirectory(const char* path);
// Copies the file or folder source (converted as a folder) to folder + "/" + name, a folder with
// everything in it; an existing destination is refused. Failure is logged only; the
// callback is never called.
HS_API void DirectoryCopy(const char* source, const char* folder, const char* name, void* callback);
// The four-character type code (first character in the high byte) kept in the extended
// attribute "user.mac.type", or '????' when there is none.
HS_API DWORD MacFileType(const char* path);

// The layer's own current folder, used for bare names by CreateFile; it never changes the
// process's working folder. SetCurrentDirectory stores the path converted as a folder (an empty
// or null path clears it) and returns TRUE. GetCurrentDirectory copies it, or the working folder
// when none is set, into buffer (at most size - 1 bytes and a terminator) and returns the length
// copied; 0 for a null buffer.
HS_API BOOL SetCurrentDirectory(const char* path);
HS_API DWORD GetCurrentDirectory(DWORD size, char* buffer);

// --- Special folders ----------------------------------------------------------------------------
// Each copies the folder's POSIX path into buffer, at most size - 1 bytes and a terminator, and
// returns the length copied. A folder is found on the first call that succeeds and kept for the
// process; when it cannot be found (or made), the copy is empty and the next call tries again.
// The user's folders are created when missing; the machine-wide ones are never created.

HS_API int GetPreferencesPath(char* buffer, int size);               // /etc/xdg/Tonevault
HS_API int GetUserPreferencesPath(char* buffer, int size);           // $XDG_CONFIG_HOME/Tonevault
HS_API int GetDocumentsPath(char* buffer, int size);                 // $HOME/Documents
HS_API int GetFontsPath(char* buffer, int size);                     // $XDG_DATA_HOME/fonts
HS_API int GetApplicationsPath(char* buffer, int size);              // /usr/share/applications
HS_API int GetApplicationSupportPath(char* buffer, int size);        // $XDG_DATA_HOME/Tonevault
HS_API int GetApplicationSupportPathSystem(char* buffer, int size);  // the install's resources

// --- Libraries and modules ----------------------------------------------------------------------

// Loads a library with lazy and local symbol binding; ".dylib" at the end of the path becomes
// ".so" and a folder "MacOSXCocoa" becomes "Linux". Null on failure (logged).
HS_API HMODULE LoadLibrary(const char* path);
// FALSE for a null handle; otherwise unloads and returns TRUE.
HS_API BOOL FreeLibrary(HMODULE module);
// The symbol's address; null for a null handle or a missing symbol, which also shows the
// loader's error text in a message box.
HS_API void* GetProcAddress(HMODULE module, const char* name);
// The folder of the running executable, a slash and the module's registered name (the text the
// handle points to), cut to the buffer on a character boundary; its length. Empty and 0 for a
// null module.
HS_API DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
// Starts "/bin/bash" on the script at path with the user's own rights and does not wait for it.
// 0 when started, 1 when it could not be started.
HS_API int ExecuteScriptFile(const char* path);
// Never to be called: shows an internal-error message box and returns its result.
HS_API int FSSpecToPath(const void* fileSpec, char* path, int size);
