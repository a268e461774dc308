// The FTP classes over libcurl's easy interface: one self-contained transfer per call, the
// account's password read by libcurl from the user's netrc file.
#include "hostshim/Ftp.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/private/Curl.h"
#include "core/private/Ftp.h"
#include "core/private/Log.h"
#include "core/private/PathConv.h"
#include "hostshim/Profile.h"
#include "hostshim/SafeFile.h"

namespace {

// Guards reading and rewriting the netrc file.
std::mutex g_netrcLock;

// A server that sends more than this for one folder's names is not listing names.
constexpr size_t kMaxListing = 16u << 20;
// A netrc file larger than this is not read (and so never rewritten).
constexpr size_t kMaxNetrc = 1u << 20;

// DEL (0x7F) counts as a control character along with everything below 0x20, so tab, CR and LF are
// included. Taking an unsigned char keeps bytes above 0x7F from comparing as negative numbers.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The size check above makes it enough to walk one index over both strings. The cast to
    // unsigned char is required: std::tolower is undefined for negative values, which a plain char
    // may hold.
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// ---- the netrc file ------------------------------------------------------------------------

struct NetrcToken {
    size_t begin;  // where the token's text starts in the file, quotes included
    size_t end;
    // The text with quotes removed and escapes resolved. It can therefore be shorter than end -
    // begin: "a\"b" with its quotes takes 6 characters in the file and gives a value of 3.
    std::string value;
};

// The tokens as libcurl reads them: blanks separate them, a line whose first token starts with
// "#" is a comment, "macdef" starts a macro that runs to the next empty line.
std::vector<NetrcToken> NetrcTokens(std::string_view text)
{
    std::vector<NetrcToken> tokens;
    // Lives across lines, because a macro body spans several of them; nothing in the body becomes
    // a token.
    bool inMacro = false;
    size_t lineBegin = 0;
    while (lineBegin < text.size()) {
        size_t lineEnd = text.find('\n', lineBegin);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineBegin, lineEnd - lineBegin);
        if (inMacro) {
            // A line holding just a CR counts as empty too, so a macro in a file with CRLF line
            // ends also finishes.
            if (line.empty() || line[0] == '\r')
                inMacro = false;
            // When the last line has no line feed, lineEnd is text.size(), so this goes one past
            // the end and the loop condition stops the scan.
            lineBegin = lineEnd + 1;
            continue;
        }
        size_t i = 0;
        bool first = true;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
                ++i;
                continue;
            }
            // Comments are recognised at the first token of a line alone. In "password #x" the
            // "#x" is a value, not a comment.
            if (first && line[i] == '#')
                break;
            first = false;
            NetrcToken token{lineBegin + i, 0, {}};
            if (line[i] == '"') {
                ++i;
                // A quoted token may hold blanks but ends with its line at the latest, so an
                // unclosed quote takes the rest of that line as its value.
                while (i < line.size() && line[i] != '"') {
                    char c = line[i++];
                    if (c == '\\' && i < line.size()) {
                        c = line[i++];
                        c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
                    }
                    token.value += c;
                }
                // Steps over the closing quote if there is one, so that end lies behind it and
                // replacing begin..end takes out the token with both quotes.
                if (i < line.size())
                    ++i;
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    token.value += line[i++];
            }
            token.end = lineBegin + i;
            tokens.push_back(std::move(token));
            // The macdef token itself is kept, but the macro's name on the same line is dropped
            // with the break. The test is made on the value, so a quoted "macdef", or one standing
            // as a password, starts a macro as well.
            if (EqualsIgnoringCase(tokens.back().value, "macdef")) {
                inMacro = true;
                break;
            }
        }
        lineBegin = lineEnd + 1;
    }
    return tokens;
}

// Where the password of host and login lies among the tokens: the login token of the first
// entry of that host and login, and the first password token after such a login. -1 for what
// is not there.
struct NetrcPlace {
    // Both fields are indexes of the value tokens, not of the words "login" and "password" before
    // them.
    int login = -1;
    int password = -1;
};

// Walks the tokens once, remembering whether it is inside an entry of the host and whether that
// entry's latest login matched. For machine h login u password p (tokens 0 to 5) it gives login 3
// and password 5. With the password ahead of the login, as in machine h password p login u, it
// gives login 5 and password -1.
NetrcPlace FindNetrcPlace(const std::vector<NetrcToken>& tokens, std::string_view host,
                          std::string_view login)
{
    NetrcPlace place;
    bool ourHost = false;
    bool ourLogin = false;
    const int count = static_cast<int>(tokens.size());
    for (int i = 0; i < count; ++i) {
        const std::string& word = tokens[i].value;
        // A keyword that is the last token has no value; without this test tokens[i + 1] would
        // read past the end.
        const bool hasValue = i + 1 < count;
        if (EqualsIgnoringCase(word, "machine")) {
            // Host names compare without regard to case, while the login below must match exactly.
            ourHost = hasValue && EqualsIgnoringCase(tokens[i + 1].value, host);
            ourLogin = false;
            ++i;
        } else if (EqualsIgnoringCase(word, "default")) {
            ourHost = false;
            ourLogin = false;
        } else if (ourHost && hasValue && EqualsIgnoringCase(word, "login")) {
            ourLogin = tokens[i + 1].value == login;
            // Keeps the first matching login. A later entry for the same host and login can still
            // supply the password if this one has none.
            if (ourLogin && place.login < 0)
                place.login = i + 1;
            ++i;
        } else if (ourHost && hasValue && EqualsIgnoringCase(word, "password")) {
            if (ourLogin) {
                place.password = i + 1;
                return place;
            }
            // The value of a password that belongs to another login is skipped, so that a password
            // spelled "login" is not read as a keyword. Outside the wanted host values are not
            // skipped, which is why IsNetrcKeyword words matter there.
            ++i;
        } else if (ourHost && hasValue && EqualsIgnoringCase(word, "account")) {
            ++i;
        }
    }
    return place;
}

// libcurl takes these for keywords wherever they stand, quoted or not: as a value they would
// change how the entries around them read.
bool IsNetrcKeyword(std::string_view word)
{
    return EqualsIgnoringCase(word, "machine") || EqualsIgnoringCase(word, "default") ||
           EqualsIgnoringCase(word, "macdef");
}

// The token as written to the file: bare when it can be, else quoted. False for what the file
// cannot hold.
bool NetrcWord(std::string_view value, bool mayQuote, std::string* out)
{
    // An empty value would leave no bare token at all, and the keyword after it would be taken as
    // the value. Quoting does not help with the keywords, so they are refused outright.
    if (value.empty() || IsNetrcKeyword(value))
        return false;
    // A "#" needs quotes just at the start, where it could open a comment; "a#b" can stay bare.
    bool quote = value[0] == '#';
    for (unsigned char c : value) {
        // Line feeds and tabs are refused instead of being written as escapes, so each word stays
        // on one line.
        if (IsControl(c))
            return false;
        if (c == ' ' || c == '"' || c == '\\')
            quote = true;
    }
    if (!quote) {
        *out = value;
        return true;
    }
    // The host is written with mayQuote false: a host name that would need quotes is refused.
    if (!mayQuote)
        return false;
    *out = "\"";
    // Escapes what NetrcTokens resolves again: the value a"b is written as "a\"b" and reads back
    // as a"b.
    for (char c : value) {
        if (c == '"' || c == '\\')
            *out += '\\';
        *out += c;
    }
    *out += '"';
    return true;
}

// Reads the whole file into text. On false, text may hold a part of the file, so callers must not
// use it, least of all to write it back.
bool ReadNetrc(const std::string& path, std::string* text)
{
    text->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that does not exist counts as an empty one, so the first password stored can create
    // it. Other errors, such as missing permission, return false, since rewriting then would lose
    // entries that could not be read.
    if (fd < 0)
        return errno == ENOENT;
    char chunk[8192];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal has delivered nothing and is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        text->append(chunk, static_cast<size_t>(got));
        if (text->size() > kMaxNetrc) {
            ok = false;
            break;
        }
    }
    close(fd);
    return ok;
}

// Whether the netrc file holds a password for host and login.
bool NetrcHolds(const std::string& host, const char* login)
{
    // The mutex is not recursive and HsFtpStorePassword takes it too, so code that already holds
    // it must call neither function. An empty path from HsNetrcPath fails to open with ENOENT,
    // reads as an empty file and so gives false.
    std::lock_guard<std::mutex> hold(g_netrcLock);
    std::string text, password;
    return ReadNetrc(HsNetrcPath(), &text) &&
           HsNetrcFindPassword(text, host, login, &password);
}

// ---- transfers -----------------------------------------------------------------------------

// How a transfer logs in: anonymously, as a user whose password libcurl takes from the netrc
// file, or with the password the caller gave, which is kept in the netrc file once a transfer
// with it succeeded (so that a mistyped one never replaces the one that works).
struct FtpAccount {
    // Set when libcurl is to look up the password: the name goes into the URL as "user@" and the
    // netrc entry supplies the rest. AccountOf sets either this or user, not both.
    std::string urlUser;
    std::string user;
    // Not empty just when the caller gave a password, which is how Finished knows there is
    // something to store.
    std::string password;
    std::string server;
    bool anonymous() const { return urlUser.empty() && user.empty(); }
};

FtpAccount AccountOf(const CFtpConnection& connection)
{
    FtpAccount account;
    const char* user = connection.m_strUser;
    // Without a user the account is anonymous, even if a password was given.
    if (*user == 0)
        return account;
    if (!connection.m_strPassword.IsEmpty()) {
        account.user = user;
        account.password = connection.m_strPassword;
        account.server = connection.m_strServer;
    } else if (NetrcHolds(HsFtpHostOf(connection.m_strServer.GetBuffer()), user)) {
        account.urlUser = user;
    }
    return account;
}

// After a transfer: a password that worked is kept for the next time.
bool Finished(CURLcode result, const FtpAccount& account)
{
    // The result of storing is ignored on purpose of the return value: a transfer that worked is
    // reported as a success even if its password could not be kept.
    if (result == CURLE_OK && !account.password.empty())
        HsFtpStorePassword(account.server.c_str(), account.user.c_str(), account.password.c_str());
    return result == CURLE_OK;
}

std::string TransferUrl(const CFtpConnection& connection, const char* name,
                        const FtpAccount& account)
{
    return HsFtpTransferUrl(connection.m_strServer.GetBuffer(),
                            connection.m_strFolder.GetBuffer(), name != nullptr ? name : "",
                            account.urlUser);
}

// Sets what the download, upload, delete and listing share; callers add their own options
// afterwards. The account must be the one the URL was built from, since urlUser has to appear in
// both.
void SetCommonOptions(CURL* curl, const std::string& url, const FtpAccount& account,
                      const std::string& netrcPath)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Limits the handle to ftp, so a server string cannot lead libcurl to another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // TLS when the server offers it; plain FTP otherwise.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The callers block the main thread on a transfer: a dead server must not hang it.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // Together with the next option this ends a transfer that averages less than 1 byte per second
    // for 60 seconds. A slow but moving transfer has no overall time limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    if (!account.urlUser.empty()) {
        // Optional lets the user name in the URL stand and takes the missing password from the
        // entry for that login.
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
        curl_easy_setopt(curl, CURLOPT_NETRC_FILE, netrcPath.c_str());
    } else {
        // With the netrc file ignored, an entry in it cannot replace the password the caller gave
        // or turn an anonymous transfer into a login.
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
        if (!account.user.empty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
        }
    }
}

// The download's target, begun when the first bytes arrive.
struct DownloadSink {
    std::string path;
    HsSafeFile file;
    // Still false after a successful transfer means that no data came, and GetFile then has to
    // create the empty file itself.
    bool begun = false;
};

// Returning a count other than the bytes offered makes libcurl stop the transfer with a write
// error, so a target that cannot be created or a full disk ends the download at once.
size_t DownloadWriter(char* data, size_t size, size_t count, void* context)
{
    auto* sink = static_cast<DownloadSink*>(context);
    const size_t bytes = size * count;
    if (!sink->begun) {
        sink->begun = sink->file.Begin(sink->path.c_str());
        if (!sink->begun)
            return 0;
    }
    return sink->file.Write(data, bytes) ? bytes : 0;
}

size_t UploadReader(char* buffer, size_t size, size_t count, void* context)
{
    FILE* file = static_cast<FILE*>(context);
    const size_t got = std::fread(buffer, size, count, file);
    // Returning 0 would mean the end of the file, so a read error has to be told apart and abort
    // the upload; otherwise it would look like a normal end.
    if (got == 0 && std::ferror(file))
        return CURL_READFUNC_ABORT;
    HsTrace("*** We read %d bytes from file", static_cast<int>(got));
    return got;
}

struct ListingSink {
    CFtpFileFind* find;
    // Counts the bytes of one FindFile call, while m_nListingLength covers every listing gathered
    // by the object.
    size_t received = 0;
};

// Keeps the listing a NUL-terminated string: the extra byte is for the terminator, which the
// length does not count.
bool AppendToListing(CFtpFileFind* find, const char* data, size_t bytes)
{
    // The result goes into a separate pointer first. If realloc fails, the old block is still
    // valid and still owned by find, with its names intact.
    char* grown = static_cast<char*>(std::realloc(find->m_pListing, find->m_nListingLength + bytes + 1));
    if (grown == nullptr)
        return false;
    find->m_pListing = grown;
    std::memcpy(grown + find->m_nListingLength, data, bytes);
    find->m_nListingLength += bytes;
    grown[find->m_nListingLength] = 0;
    return true;
}

size_t ListingWriter(char* data, size_t size, size_t count, void* context)
{
    auto* sink = static_cast<ListingSink*>(context);
    const size_t bytes = size * count;
    // The sum includes what earlier FindFile calls left in the listing, so the limit applies to
    // the object's whole listing.
    if (sink->find->m_nListingLength + bytes > kMaxListing) {
        HsLog("CFtpFileFind::FindFile: the listing is longer than %zu bytes; ended", kMaxListing);
        return 0;
    }
    if (!AppendToListing(sink->find, data, bytes)) {
        std::fprintf(stderr, "not enough memory (realloc returned NULL)\n");
        return 0;
    }
    sink->received += bytes;
    return bytes;
}

}  // namespace

// ---- names, URLs and the netrc file ------------------------------------------------------------

std::string HsPercentEncoded(std::string_view text, bool keepSlashes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps both the isalnum argument and the kHex index from going negative for
    // bytes above 0x7F. With keepSlashes "a b/c" becomes "a%20b/c", without it "a%20b%2Fc".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            (keepSlashes && c == '/')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool HsFtpPlainName(std::string_view name)
{
    // Two dots are refused anywhere, so "a..b" fails as well as "..".
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    for (unsigned char c : name) {
        // Separators would let a name point outside its folder, and a CR or LF would end the FTP
        // command that Remove builds from it and start another.
        if (c == '/' || c == '\\' || c == ':' || IsControl(c))
            return false;
    }
    return true;
}

// Takes the listing line by line from *position and copies the first acceptable name. *position
// moves behind the line used or, if nothing matches, to the end, so names appended later are still
// found by the next call.
bool HsFtpNextListedName(const char* listing, size_t length, size_t* position,
                         const char* pattern, char (&name)[256])
{
    // The pattern's first character is dropped unchecked, as it is taken to be a "*", and the rest
    // must end the name: "*.txt" accepts "a.txt". A null or empty pattern accepts every plain
    // name.
    const std::string_view suffix =
        pattern != nullptr && *pattern != 0 ? std::string_view(pattern + 1) : std::string_view();
    size_t pos = *position;
    while (pos < length && listing[pos] != 0) {
        char line[256];
        size_t count = 0;
        bool tooLong = false;
        // An overlong line is read to its end although the excess is not stored; stopping early
        // would make its tail look like another name. CRs are dropped, so CRLF listings work.
        for (; pos < length && listing[pos] != 0 && listing[pos] != '\n'; ++pos) {
            if (listing[pos] == '\r')
                continue;
            if (count < 255)
                line[count++] = listing[pos];
            else
                tooLong = true;
        }
        if (pos < length && listing[pos] == '\n')
            ++pos;
        const std::string_view text(line, count);
        // Names of 254 characters are the longest that pass. Lines with a path or control
        // characters fail HsFtpPlainName and are skipped, as are empty lines.
        if (tooLong || count >= 255 || !HsFtpPlainName(text) || !text.ends_with(suffix))
            continue;
        std::memcpy(name, line, count);
        name[count] = 0;
        *position = pos;
        return true;
    }
    *position = pos;
    return false;
}

std::string HsFtpTransferUrl(std::string_view server, std::string_view folder,
                             std::string_view name, std::string_view user)
{
    while (!server.empty() && server.back() == '/')
        server.remove_suffix(1);
    std::string url = "ftp://";
    // The name is encoded with its slashes and "@" too, so that it cannot end the user part early:
    // "u@x" becomes "u%40x@".
    if (!user.empty())
        url += HsPercentEncoded(user, false) + "@";
    // The server goes in unencoded, so that a port such as ":2121" in it keeps its meaning.
    url += server;
    url += '/';
    std::string path = HsPercentEncoded(folder, true);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!path.empty()) {
        url += path;
        if (path.back() != '/')
            url += '/';
    }
    url += HsPercentEncoded(name, false);
    return url;
}

// Reduces a server string to the name libcurl looks up in the netrc file: "u@host:2121/pub"
// becomes "host". Lookup and storing both go through here, so they agree on the name.
std::string HsFtpHostOf(std::string_view server)
{
    server = server.substr(0, server.find('/'));
    // Searches from the right, so that an "@" inside the login part is skipped as well.
    if (const size_t at = server.rfind('@'); at != std::string_view::npos)
        server.remove_prefix(at + 1);
    // Brackets enclose an IPv6 address: "[a:b]:21" gives "a:b". If the closing one is missing, the
    // rest of the string is taken.
    if (!server.empty() && server[0] == '[') {
        const size_t close = server.find(']');
        return std::string(server.substr(1, close == std::string_view::npos ? close : close - 1));
    }
    const size_t colon = server.find(':');
    // One colon separates a port. Two or more without brackets can only be an IPv6 address, which
    // is kept whole.
    if (colon != std::string_view::npos && server.find(':', colon + 1) == std::string_view::npos)
        server = server.substr(0, colon);
    return std::string(server);
}

std::string HsNetrcPath()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != 0)
        return std::string(home) + "/.netrc";
    struct passwd entry {};
    struct passwd* found = nullptr;
    // Holds the strings entry points to, so pw_dir must be copied out before the function returns.
    // If the account's data does not fit, getpwuid_r fails and the path stays empty.
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != 0)
        return std::string(found->pw_dir) + "/.netrc";
    // Empty means that no home folder is known; HsFtpStorePassword then refuses to write.
    return std::string();
}

bool HsNetrcFindPassword(std::string_view text, std::string_view host, std::string_view login,
                         std::string* password)
{
    // Leaves *password alone when nothing is found.
    const std::vector<NetrcToken> tokens = NetrcTokens(text);
    const NetrcPlace place = FindNetrcPlace(tokens, host, login);
    if (place.password < 0)
        return false;
    *password = tokens[place.password].value;
    return true;
}

// Changes text in memory without touching the file. Depending on what is there, it replaces the
// password, adds one behind an existing login or appends a new entry; everything else stays byte
// for byte, comments and macros included. *out is set on success alone.
bool HsNetrcSetPassword(std::string_view text, std::string_view host, std::string_view login,
                        std::string_view password, std::string* out)
{
    std::string hostWord, loginWord, passwordWord;
    if (!NetrcWord(host, false, &hostWord) || !NetrcWord(login, true, &loginWord) ||
        !NetrcWord(password, true, &passwordWord))
        return false;
    const std::vector<NetrcToken> tokens = NetrcTokens(text);
    const NetrcPlace place = FindNetrcPlace(tokens, host, login);
    std::string result;
    if (place.password >= 0) {
        const NetrcToken& old = tokens[place.password];
        // A keyword taken for this entry's password is a keyword to every other entry (libcurl
        // reads it so too): replacing it would change how they read.
        if (IsNetrcKeyword(old.value))
            return false;
        // Token ranges include the quotes, so an old quoted password is replaced whole: in
        // "machine h login u password a" just the "a" changes.
        result = std::string(text.substr(0, old.begin)) + passwordWord +
                 std::string(text.substr(old.end));
    } else if (place.login >= 0) {
        // Placed directly behind the login because FindNetrcPlace takes the first password that
        // follows it: "machine h login u" becomes "machine h login u password p".
        const size_t at = tokens[place.login].end;
        result = std::string(text.substr(0, at)) + " password " + passwordWord +
                 std::string(text.substr(at));
    } else {
        // At the end, where it cannot change how the entries before it read; a file that ends
        // in a keyword still waiting for its value would take the new entry's first word.
        if (!tokens.empty()) {
            const std::string& last = tokens.back().value;
            if (EqualsIgnoringCase(last, "machine") || EqualsIgnoringCase(last, "login") ||
                EqualsIgnoringCase(last, "password") || EqualsIgnoringCase(last, "account"))
                return false;
        }
        // Without the line break the new "machine" would run into the last word of the file or
        // become part of a comment on its last line.
        const bool needsBreak = !text.empty() && text.back() != '\n';
        result = std::string(text) + (needsBreak ? "\n" : "") + "machine " + hostWord +
                 " login " + loginWord + " password " + passwordWord + "\n";
    }
    // A file whose tokens run together unexpectedly (an unclosed quote) must not be changed
    // into one that gives another password than the one just set.
    std::string check;
    // This also catches a file that ends inside a macro: the appended entry would belong to the
    // macro, is not found here, and the file is left as it was.
    if (!HsNetrcFindPassword(result, host, login, &check) || check != password)
        return false;
    *out = std::move(result);
    return true;
}

BOOL HsFtpStorePassword(const char* server, const char* user, const char* password)
{
    if (server == nullptr || user == nullptr || password == nullptr || *user == 0 ||
        *password == 0)
        return FALSE;
    const std::string host = HsFtpHostOf(server);
    // Held from reading to Commit, so that two threads storing passwords cannot each write back a
    // file without the other's entry.
    std::lock_guard<std::mutex> hold(g_netrcLock);
    const std::string path = HsNetrcPath();
    std::string text, stored;
    if (host.empty() || path.empty() || !ReadNetrc(path, &text)) {
        HsLog("FTP: no password kept for %s at %s (netrc file missing or unreadable)", user,
              host.c_str());
        return FALSE;
    }
    // An unchanged password does not cause a rewrite, so the file is left alone after most
    // repeated transfers.
    if (HsNetrcFindPassword(text, host, user, &stored) && stored == password) {
        // Kept already; only make sure nobody else can read it.
        chmod(path.c_str(), 0600);
        return TRUE;
    }
    std::string updated;
    if (!HsNetrcSetPassword(text, host, user, password, &updated)) {
        HsLog("FTP: the password for %s at %s cannot be written to %s", user, host.c_str(),
              path.c_str());
        return FALSE;
    }
    HsSafeFile file;
    // The mode is set before the first byte is written, so the passwords do not lie in a file that
    // others may read, even for a moment. A failure in any step skips the rest, and Commit with
    // them.
    if (!file.Begin(path.c_str()) || fchmod(file.Descriptor(), 0600) != 0 ||
        !file.Write(updated.data(), updated.size()) || !file.Commit()) {
        HsLog("FTP: %s not written (%s)", path.c_str(), std::strerror(errno));
        return FALSE;
    }
    return TRUE;
}

// Moves a password from the ini file to the netrc file. The order matters: the ini entry is
// deleted after the password has been stored, so a failed store leaves the one copy there is.
BOOL HsFtpMoveIniPassword(const char* iniFile, const char* section, const char* key,
                          const char* server, const char* user)
{
    if (section == nullptr || key == nullptr)
        return FALSE;
    char password[256] = {};
    GetPrivateProfileString(section, key, "", password, sizeof password, iniFile);
    if (password[0] == 0)
        return FALSE;
    const BOOL stored = HsFtpStorePassword(server, user, password);
    // Clears the plain password from the stack as soon as it is no longer needed.
    std::memset(password, 0, sizeof password);
    if (!stored)
        return FALSE;
    // Every entry of the key goes, so that no older copy takes its place.
    static const char kMissing[] = "\x01";
    char value[4];
    // Each round asks for the key with a marker as default. Getting the marker back means that the
    // key is gone, whereas an entry with an empty value gives length 0 and is still deleted. The
    // limit of 64 rounds ends the loop when the file cannot be written.
    for (int left = 64; left > 0; --left) {
        if (GetPrivateProfileString(section, key, kMissing, value, sizeof value, iniFile) == 1 &&
            value[0] == kMissing[0])
            break;
        WritePrivateProfileString(section, key, nullptr, iniFile);
    }
    FlushProfile(iniFile);
    return TRUE;
}

// ---- CInternetSession --------------------------------------------------------------------------

CInternetSession::CInternetSession(const char* agent) : m_strAgent(agent) {}

CInternetSession::~CInternetSession() = default;

// Makes no contact with the server; a wrong server or password shows at the first transfer. The
// session keeps no pointer to the new object, so deleting it is up to the caller.
CFtpConnection* CInternetSession::GetFtpConnection(const char* server, const char* user,
                                                   const char* password, int port,
                                                   signed char passive)
{
    return new CFtpConnection(this, server, user, password, port, passive);
}

// ---- CFtpConnection ----------------------------------------------------------------------------

CFtpConnection::CFtpConnection(CInternetSession* session, const char* server, const char* user,
                               const char* password, int port, signed char passive)
    : m_strServer(server),
      m_strUser(user),
      m_strPassword(password),
      m_pSession(session),
      m_nPort(port),
      m_bPassive(passive)
{
}

CFtpConnection::~CFtpConnection() = default;

// Keeps the folder locally and sends nothing, so TRUE does not mean that the folder exists. "a"
// followed by "b" gives "a/b", null goes back to the start folder and "." changes nothing.
BOOL CFtpConnection::SetCurrentDirectory(const char* folder)
{
    if (folder == nullptr) {
        m_strFolder.Empty();
    } else if (std::strcmp(folder, ".") != 0) {
        // No slash is put before the first part, because a leading slash would turn a relative
        // folder into one counted from the root.
        if (!m_strFolder.IsEmpty())
            m_strFolder += "/";
        m_strFolder += folder;
    }
    return TRUE;
}

// The local file is committed after the whole transfer has succeeded, so a download that breaks
// off is not put in place as a complete file.
BOOL CFtpConnection::GetFile(const char* remote, const char* local, int)
{
    if (remote == nullptr || local == nullptr || *local == 0)
        return FALSE;
    const FtpAccount account = AccountOf(*this);
    const std::string url = TransferUrl(*this, remote, account);
    const std::string netrc = HsNetrcPath();
    // Declared ahead of the transfer, so it is destroyed after the curl handle that holds its
    // address.
    DownloadSink sink;
    sink.path = HsMatchCase(HsConvertPath(local, false, true));
    HsCurlEasy transfer;
    CURL* curl = transfer.Handle();
    if (curl == nullptr) {
        std::fprintf(stderr, "Internal Error! Failed to create curl\n");
        return FALSE;
    }
    SetCommonOptions(curl, url, account, netrc);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DownloadWriter);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Transfer logs would show the login: only anonymous transfers are traced.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, account.anonymous() ? 1L : 0L);
    const CURLcode result = curl_easy_perform(curl);
    // A password that worked is stored here, even if creating or committing the local file fails
    // afterwards.
    if (!Finished(result, account)) {
        std::fprintf(stderr, "curl told us %d\n", static_cast<int>(result));
        return FALSE;  // the sink's temporary file goes with it
    }
    // An empty remote file sends nothing, and still becomes an empty local file.
    if (!sink.begun && !sink.file.Begin(sink.path.c_str())) {
        HsLog("CFtpConnection::GetFile: %s not created (%s)", sink.path.c_str(),
              std::strerror(errno));
        return FALSE;
    }
    if (!sink.file.Commit()) {
        HsLog("CFtpConnection::GetFile: %s not written (%s)", sink.path.c_str(),
              std::strerror(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CFtpConnection::PutFile(const char* local, const char* remote, unsigned, unsigned long)
{
    if (local == nullptr || remote == nullptr)
        return FALSE;
    const std::string path = HsMatchCase(HsConvertPath(local, false, true));
    struct stat st {};
    const bool examined = stat(path.c_str(), &st) == 0;
    // Checked before opening because a directory can be opened for reading with fopen, and because
    // the upload needs a size that means something.
    if (!examined || !S_ISREG(st.st_mode)) {
        // errno is set just when stat itself failed; for a path that exists but is no regular file
        // a fitting code is chosen instead.
        const int error = !examined ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        std::fprintf(stderr, "Couldnt open '%s': %s\n", path.c_str(), std::strerror(error));
        return FALSE;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "Internal Error: Failed to open file %s for upload!\n,", local);
        return FALSE;
    }
    const FtpAccount account = AccountOf(*this);
    const std::string url = TransferUrl(*this, remote, account);
    const std::string netrc = HsNetrcPath();
    CURLcode result = CURLE_FAILED_INIT;
    {
        HsCurlEasy transfer;
        CURL* curl = transfer.Handle();
        if (curl == nullptr) {
            std::fprintf(stderr, "Internal error! Failed to create curl\n");
            std::fclose(file);
            return FALSE;
        }
        SetCommonOptions(curl, url, account, netrc);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, UploadReader);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
        // Tells libcurl how many bytes to expect, so a file that turns out shorter is reported as
        // an error and not as a complete upload.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
        // Folders missing on the server are created during the upload, so callers need not make
        // them first.
        curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS,
                         static_cast<long>(CURLFTP_CREATE_DIR));
        result = curl_easy_perform(curl);
        if (result != CURLE_OK)
            std::fprintf(stderr, "curl_easy_perform() failed: %s\n", curl_easy_strerror(result));
    }
    std::fclose(file);
    return Finished(result, account) ? TRUE : FALSE;
}

BOOL CFtpConnection::Remove(const char* name)
{
    // The name ends up in an FTP command line: it must be one plain name.
    if (name == nullptr || !HsFtpPlainName(name))
        return FALSE;
    const FtpAccount account = AccountOf(*this);
    const std::string url = TransferUrl(*this, nullptr, account);
    const std::string netrc = HsNetrcPath();
    // The name goes in as it is, not percent-encoded, since this is a command and not part of the
    // URL. The URL, built without a name, supplies the folder.
    const std::string command = std::string("DELE ") + name;
    HsCurlEasy transfer;
    CURL* curl = transfer.Handle();
    if (curl == nullptr)
        return FALSE;
    curl_slist* commands = curl_slist_append(nullptr, command.c_str());
    if (commands == nullptr)
        return FALSE;
    SetCommonOptions(curl, url, account, netrc);
    // Sent once the folder is the current one on the server, with no listing.
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, commands);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // libcurl keeps the pointer to the list without copying it, so the list may be freed only
    // after the transfer has run.
    curl_slist_free_all(commands);
    if (result != CURLE_OK)
        HsLog("CFtpConnection::Remove: %s not deleted (%s)", name, curl_easy_strerror(result));
    return Finished(result, account) ? TRUE : FALSE;
}

// Reports success without contacting the server; PutFile lets libcurl create missing folders when
// a file is uploaded.
BOOL CFtpConnection::CreateDirectory(const char*) { return TRUE; }

// ---- CFtpFileFind ------------------------------------------------------------------------------

CFtpFileFind::CFtpFileFind(CFtpConnection* connection)
    : m_pConnection(connection), m_pListing(static_cast<char*>(std::calloc(1, 1)))
{
}

// The buffer comes from calloc and grows by realloc, so it must be released with free and not
// delete.
CFtpFileFind::~CFtpFileFind() { std::free(m_pListing); }

// Fetches the folder's names and appends them to the listing; names from earlier calls stay. TRUE
// means that at least one unread name fits the pattern, which FindNextFile then delivers.
BOOL CFtpFileFind::FindFile(const char* pattern)
{
    if (m_pConnection == nullptr || m_pListing == nullptr)
        return FALSE;
    std::snprintf(m_szPattern, sizeof m_szPattern, "%s", pattern != nullptr ? pattern : "");
    // A listing appended to one whose last line had no line feed starts on a line of its own.
    if (m_nListingLength > 0 && m_pListing[m_nListingLength - 1] != '\n' &&
        !AppendToListing(this, "\n", 1))
        return FALSE;
    // Marks where this call's data begins, so that the trimming below cannot cut into an earlier
    // listing.
    const size_t start = m_nListingLength;
    const FtpAccount account = AccountOf(*m_pConnection);
    const std::string url = TransferUrl(*m_pConnection, nullptr, account);
    const std::string netrc = HsNetrcPath();
    ListingSink sink{this};
    CURLcode result = CURLE_FAILED_INIT;
    {
        HsCurlEasy transfer;
        CURL* curl = transfer.Handle();
        if (curl == nullptr)
            return FALSE;
        SetCommonOptions(curl, url, account, netrc);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ListingWriter);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
        result = curl_easy_perform(curl);
    }
    HsTrace("%lu bytes retrieved", static_cast<unsigned long>(sink.received));
    if (!Finished(result, account)) {
        // A listing cut short may end in part of a name: only whole lines are kept.
        size_t keep = m_nListingLength;
        // If a first listing breaks off at "a.txt\nb.t", keep goes from 9 back to 6 and "a.txt"
        // stays usable. FindFile can therefore return TRUE after a failed transfer.
        while (keep > start && m_pListing[keep - 1] != '\n')
            --keep;
        m_nListingLength = keep;
        m_pListing[keep] = 0;
    }
    // A transfer that brought nothing gives FALSE even if unread names from an earlier call
    // remain.
    if (sink.received == 0)
        return FALSE;
    // Looks ahead with a copy of the position, so the first name is still there for FindNextFile.
    size_t ahead = m_nPosition;
    char name[256];
    return HsFtpNextListedName(m_pListing, m_nListingLength, &ahead, m_szPattern, name) ? TRUE
                                                                                       : FALSE;
}

// Puts the next name in m_szName and returns whether another one follows. With names a and b the
// calls give a with TRUE, b with FALSE, then an empty name with FALSE, so callers must use the
// name before acting on the result.
BOOL CFtpFileFind::FindNextFile()
{
    if (m_pListing == nullptr)
        return FALSE;
    if (!HsFtpNextListedName(m_pListing, m_nListingLength, &m_nPosition, m_szPattern, m_szName)) {
        m_szName[0] = 0;
        return FALSE;
    }
    size_t ahead = m_nPosition;
    char next[256];
    return HsFtpNextListedName(m_pListing, m_nListingLength, &ahead, m_szPattern, next) ? TRUE
                                                                                       : FALSE;
}

// Joins the parts without percent-encoding, unlike HsFtpTransferUrl, so a blank in the name stays
// a blank. The returned pointer refers to m_strURL and is good until the next call or the end of
// the object.
const char* CFtpFileFind::GetFileURL()
{
    std::string url = "ftp://";
    if (m_pConnection != nullptr) {
        url += m_pConnection->m_strServer.GetBuffer();
        url += '/';
        url += m_pConnection->m_strFolder.GetBuffer();
    } else {
        url += '/';
    }
    url += '/';
    url += m_szName;
    m_strURL = url.c_str();
    return m_strURL;
}
