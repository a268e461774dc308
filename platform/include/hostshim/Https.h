// One file downloaded over HTTPS with libcurl, beside the FTP classes: only https, redirects
// included; the server's certificate and host name are checked; a connection that does not come
// up or a transfer that stalls ends; a file larger than the cap ends the transfer. The bytes go
// to a temporary file that takes the target's place only when the whole file arrived, so a
// failed download leaves the old file (or none) as it was.
#pragma once

#include <cstdint>
#include <string>

#include "hostshim/CString.h"
#include "hostshim/Types.h"

// The limits of one download; the defaults suit small files fetched while the user waits.
struct HsHttpsLimits {
    uint64_t maxBytes = 64ull << 20;
    long connectSeconds = 20;
    // A transfer that moves fewer than one byte a second for this long has stalled.
    long stallSeconds = 30;
};

// Downloads url to the local program-style path. A user name with a password logs in with
// them (kept in memory only); a user name alone, or none, takes the account for the host from
// the user's netrc file ($HOME/.netrc) when it holds one. Neither is ever written to a log.
// TRUE when the whole file arrived; FALSE otherwise, with a short reason in *reason (no
// account in it) when reason is given.
HS_API BOOL HsHttpsGetFile(const char* url, const char* local, const char* user = nullptr,
                           const char* password = nullptr, const HsHttpsLimits& limits = {},
                           CString* reason = nullptr);

// Whether the text is an https URL with a host, the only kind HsHttpsGetFile fetches.
HS_API BOOL HsIsHttpsUrl(const char* url);

// The https address of a file in a folder of a site: "https://site/folder/name", the folder's
// and name's bytes percent-encoded. The site is a host with an optional port (an "https://" in
// front and slashes after it are dropped); the name is a plain file name (letters, digits,
// blank, "-", "_" and ".", not starting with "."). Empty when either is not, or when the folder
// holds a ".." part.
HS_API std::string HsHttpsFileUrl(const char* site, const char* folder, const char* name);

// Tests: the certificate authorities trusted in place of the system's (a PEM file), or the
// system's again for null.
HS_API void HsHttpsSetTestAuthority(const char* caFile);
