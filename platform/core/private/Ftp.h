// The parts of the FTP client that need no network: stepping through a name listing, the URLs
// and the netrc file that holds the passwords.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether a name that a server lists may be used as a file name here: not empty, no "/", "\"
// or ":" (all separators once a program path is converted), no "..", no control character.
bool HsFtpPlainName(std::string_view name);

// Reads on from *position (up to length, or to a zero byte) to the next name worth reporting:
// lines end at a line feed and a last line without one counts; carriage returns are dropped.
// A name is reported when it is plain, shorter than 255 characters and ends with the pattern
// without its first character (every name when the pattern is empty). True with the name in
// name and *position after its line; false with *position at the end.
bool HsFtpNextListedName(const char* listing, size_t length, size_t* position,
                         const char* pattern, char (&name)[256]);

// The URL of a transfer: the server, then the folder and the name with their bytes
// percent-encoded ("/" of the folder kept), without empty parts; "ftp://server/" for the start
// folder. A non-empty user name goes before the server as "user@" (encoded), so that libcurl
// looks up that account's password in the netrc file.
std::string HsFtpTransferUrl(std::string_view server, std::string_view folder,
                             std::string_view name, std::string_view user);

// The host that libcurl looks for in the netrc file: the server without a path, a port or the
// brackets around an IPv6 address.
std::string HsFtpHostOf(std::string_view server);

// The netrc file: $HOME/.netrc, or the home folder of the user's account without HOME.
std::string HsNetrcPath();
// The password stored for host (letter case ignored) and login, as libcurl finds it: the first
// "machine" entry of that host whose "login" is the login, its "password" after the login.
// Comments ("#" at the start of a line) and "macdef" blocks are skipped; quoted tokens may hold
// blanks and the escapes \", \\, \n, \r and \t.
bool HsNetrcFindPassword(std::string_view text, std::string_view host, std::string_view login,
                         std::string* password);
// The text with the password of host and login set: the entry's password replaced, a password
// added to the entry, or a new entry at the end. Everything else stays as it was. False when a
// host, login or password cannot be written to the file (empty, a control character, one of
// the words "machine", "default" and "macdef"; a host also with a blank or a quote), or when
// the text ends in a keyword without its value.
bool HsNetrcSetPassword(std::string_view text, std::string_view host, std::string_view login,
                        std::string_view password, std::string* out);
