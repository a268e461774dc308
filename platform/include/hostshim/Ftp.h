// FTP: the session, connection and finder classes over libcurl. Nothing is kept open: every
// listing and transfer is one self-contained transfer built from the connection's server,
// folder and account. Passwords live in the user's netrc file (~/.netrc, mode 0600), never in
// INI files, the settings block or a log.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

class CFtpConnection;

class HS_API CInternetSession {
public:
    // Keeps the agent name (none for null); no network activity.
    explicit CInternetSession(const char* agent = nullptr);
    virtual ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // A new connection holding these values and an empty folder; the caller deletes it. No
    // network activity, so it never fails. A password given here is kept in the netrc file
    // once a transfer with it succeeded; with a user name and no password, the one kept there
    // is used (anonymous when there is none). Port and passive flag are kept and not used.
    CFtpConnection* GetFtpConnection(const char* server, const char* user = nullptr,
                                     const char* password = nullptr, int port = 0,
                                     signed char passive = 0);

    CString m_strAgent;
    CString m_strUnused1;
    CString m_strUnused2;
};

class HS_API CFtpConnection {
public:
    CFtpConnection(CInternetSession* session, const char* server, const char* user,
                   const char* password, int port, signed char passive);
    virtual ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    // "." keeps the folder, null empties it, any other text is appended after a "/" (or
    // becomes the folder when none is set). Nothing is checked with the server; TRUE.
    BOOL SetCurrentDirectory(const char* folder);
    // Downloads the remote name of the current folder to the local program-style path. The
    // bytes go to a temporary file beside the target, which takes the target's place only
    // when the whole file arrived: a failed download leaves the old file (or none) behind, and
    // an empty remote file gives an empty local file. TRUE on success. The third argument is
    // not used.
    BOOL GetFile(const char* remote, const char* local, int failIfExists = 0);
    // Uploads the local file to the remote name of the current folder, creating missing remote
    // folders. TRUE on success. The last two arguments are not used.
    BOOL PutFile(const char* local, const char* remote, unsigned flags = 0,
                 unsigned long context = 1);
    // Deletes the remote file of the current folder (an FTP DELE). TRUE on success.
    BOOL Remove(const char* name);
    // TRUE; nothing is done.
    BOOL CreateDirectory(const char* folder);
    // Nothing to close: no connection is kept.
    void Close() {}

    CString m_strServer;  // a host name, optionally with ":port" and a path
    CString m_strFolder;  // parts joined by "/"; empty at first
    CString m_strUser;
    CString m_strPassword;
    CInternetSession* m_pSession;
    uint64_t m_dwContext = 0;
    int m_nPort;
    signed char m_bPassive;
};

// Steps through the name-only listing of the connection's current folder.
class HS_API CFtpFileFind {
public:
    explicit CFtpFileFind(CFtpConnection* connection);
    virtual ~CFtpFileFind();
    CFtpFileFind(const CFtpFileFind&) = delete;
    CFtpFileFind& operator=(const CFtpFileFind&) = delete;

    // Keeps the pattern ("*.klz": names ending in ".klz"; empty: every name), appends the
    // folder's name listing to the finder's listing and writes "<n> bytes retrieved" to the
    // standard error stream. TRUE when the listing holds a name FindNextFile will report;
    // FALSE without a connection or when the transfer failed.
    BOOL FindFile(const char* pattern = nullptr);
    // Makes the next listed name that matches the pattern and is a plain name (no "/", "\",
    // ":" or "..") the current name. TRUE when another such name follows, FALSE when it was the
    // last one or when none was found (the current name is then empty). A last line without
    // a line feed counts as a line; names of 255 characters or more are skipped.
    BOOL FindNextFile();
    // The URL of the current name, in a buffer of the finder that the next call overwrites.
    const char* GetFileURL();
    void CloseContext() {}

    CFtpConnection* m_pConnection;
    char* m_pListing = nullptr;   // zero-terminated; grows as the listing arrives
    size_t m_nListingLength = 0;
    size_t m_nPosition = 0;       // where FindNextFile reads on
    char m_szPattern[256] = {};
    char m_szName[256] = {};
    CString m_strURL;
};

// ---- passwords ---------------------------------------------------------------------------------

// Stores the password for the server's host and the user name in the user's netrc file
// ($HOME/.netrc), replacing the one stored before; the file is written through a temporary
// file and left with mode 0600. FALSE (nothing written) for an empty server, user or password,
// for a host or text that the file cannot hold, or when the file cannot be written.
HS_API BOOL HsFtpStorePassword(const char* server, const char* user, const char* password);
// Moves a password kept in the clear under key in section of an INI file (a program-style
// path) into the netrc file for server and user, then removes the key from the INI file and
// writes the file. TRUE when a password was moved; FALSE when the key held none, or when it
// could not be stored (the key then stays).
HS_API BOOL HsFtpMoveIniPassword(const char* iniFile, const char* section, const char* key,
                                 const char* server, const char* user);
