// One HTTPS download over libcurl's easy interface (see hostshim/Https.h).
#include "hostshim/Https.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "core/private/Curl.h"
#include "core/private/Ftp.h"
#include "core/private/Log.h"
#include "core/private/PathConv.h"
#include "hostshim/SafeFile.h"

namespace {

// Builds and checks https addresses, and fetches one such address into a local file.
// HsHttpsFileUrl puts an address together from its parts and has HsIsHttpsUrl judge the result;
// HsHttpsGetFile applies the same test before it sets up a transfer. While curl_easy_perform runs,
// libcurl hands each received block to Writer, which fills the file held by the Sink, and Commit
// is called only once the transfer has succeeded. The test authority is the one piece of state
// kept between calls, and this lock guards it.
std::mutex g_authorityLock;
std::string g_testAuthority;

std::string TestAuthority()
{
    // The string is returned as a copy made under the lock, so a transfer keeps its own value even
    // if another thread sets a new one meanwhile.
    std::lock_guard<std::mutex> hold(g_authorityLock);
    return g_testAuthority;
}

// Shared by Writer and HsHttpsGetFile for one transfer. The two failure flags record why Writer
// stopped, because libcurl itself reports just a write error.
struct Sink {
    std::string path;
    HsSafeFile file;
    bool begun = false;
    uint64_t received = 0;
    uint64_t cap = 0;
    bool overCap = false;
    bool notWritten = false;
};

size_t Writer(char* data, size_t size, size_t count, void* context)
{
    auto* sink = static_cast<Sink*>(context);
    const size_t bytes = size * count;
    // Counts what has really arrived, so the cap also holds for a reply that announces no length.
    // With a cap of 1000 and 900 received, a block of 100 is taken and a block of 200 is refused
    // whole. Returning fewer bytes than were offered makes libcurl abort the transfer.
    if (sink->received + bytes > sink->cap) {
        sink->overCap = true;
        return 0;
    }
    // The file is begun with the first block, so a transfer that fails before any data arrives
    // never begins one.
    if (!sink->begun) {
        sink->begun = sink->file.Begin(sink->path.c_str());
        if (!sink->begun) {
            sink->notWritten = true;
            return 0;
        }
    }
    if (!sink->file.Write(data, bytes)) {
        sink->notWritten = true;
        return 0;
    }
    sink->received += bytes;
    return bytes;
}

void SetReason(CString* reason, const std::string& text)
{
    if (reason != nullptr)
        *reason = text.c_str();
}

}  // namespace

BOOL HsIsHttpsUrl(const char* url)
{
    if (url == nullptr || *url == 0)
        return FALSE;
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return FALSE;
    bool https = false;
    // Parsed by libcurl's own parser, so the address is judged by the same reading the transfer
    // will use. With flags 0 no scheme is guessed, and text without one is refused.
    if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            https = std::strcmp(scheme, "https") == 0 && *host != 0;
        // Either pointer may still be null if its lookup failed; curl_free accepts that.
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return https ? TRUE : FALSE;
}

std::string HsHttpsFileUrl(const char* siteText, const char* folderText, const char* nameText)
{
    std::string site = siteText != nullptr ? siteText : "";
    const std::string name = nameText != nullptr ? nameText : "";
    std::string folder = folderText != nullptr ? folderText : "";
    // The prefix is optional but matched in lower case only; in any other spelling its slashes
    // stay and fail the character check below.
    if (site.starts_with("https://"))
        site.erase(0, 8);
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    // Refusing a leading dot covers the names "." and ".." as well as hidden files.
    if (site.empty() || name.empty() || name[0] == '.')
        return std::string();
    // Leaves room for a host, a port and a bracketed IPv6 address. Characters such as '/', '@',
    // '?' and '#' would let the site text reach into other parts of the address.
    for (unsigned char c : site) {
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return std::string();
    }
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != ' ' && c != '-' && c != '_' && c != '.')
            return std::string();
    }
    while (!folder.empty() && folder.front() == '/')
        folder.erase(0, 1);
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    // The added slashes let one search find a ".." step at the start, middle or end: "a/.." is
    // searched as "/a/../". A name like "a..b" is not hit.
    if (("/" + folder + "/").find("/../") != std::string::npos)
        return std::string();
    std::string url = "https://" + site + "/";
    if (!folder.empty())
        url += HsPercentEncoded(folder, true) + "/";
    url += HsPercentEncoded(name, false);
    return HsIsHttpsUrl(url.c_str()) ? url : std::string();
}

void HsHttpsSetTestAuthority(const char* caFile)
{
    std::lock_guard<std::mutex> hold(g_authorityLock);
    g_testAuthority = caFile != nullptr ? caFile : "";
}

BOOL HsHttpsGetFile(const char* url, const char* local, const char* user, const char* password,
                    const HsHttpsLimits& limits, CString* reason)
{
    if (local == nullptr || *local == 0) {
        SetReason(reason, "no local file");
        return FALSE;
    }
    if (!HsIsHttpsUrl(url)) {
        SetReason(reason, "not an https address");
        return FALSE;
    }
    Sink sink;
    sink.path = HsMatchCase(HsConvertPath(local, false, true));
    sink.cap = limits.maxBytes;
    const std::string netrc = HsNetrcPath();
    const std::string authority = TestAuthority();
    HsCurlEasy easy;
    CURL* curl = easy.Handle();
    if (curl == nullptr) {
        SetReason(reason, "no transfer could be made");
        return FALSE;
    }
    // A user name without a password goes into the address, so that libcurl looks up that
    // account's password in the netrc file.
    std::string address = url;
    // CURLU_URLENCODE keeps a character such as '@' in the name from being read as the end of the
    // user part. If one of the three calls fails, address stays the plain url.
    if (user != nullptr && *user != 0 && (password == nullptr || *password == 0)) {
        if (CURLU* parsed = curl_url()) {
            char* withUser = nullptr;
            if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
                curl_url_set(parsed, CURLUPART_USER, user, CURLU_URLENCODE) == CURLUE_OK &&
                curl_url_get(parsed, CURLUPART_URL, &withUser, 0) == CURLUE_OK)
                address = withUser;
            curl_free(withUser);
            curl_url_cleanup(parsed);
        }
    }
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    // Redirects are followed, so the limit to https has to be set for them as well as for the
    // first address.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The given file replaces the default authorities; the directory is cleared too, or
    // certificates found there would still count.
    if (!authority.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without this the body of an error reply such as 404 would be saved as if it were the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    // Together these end a transfer that stays below one byte a second for stallSeconds. There is
    // no limit on total time, so a slow download that keeps moving may finish.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    // Stops early when the server announces too large a size; Writer enforces the same cap on the
    // bytes themselves.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    // Credentials go to the first host only, never to a host a redirect names.
    curl_easy_setopt(curl, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // A full name and password are used as given and netrc is ignored. Otherwise netrc may supply
    // the login, by the name placed in the address or, without a name, by host.
    if (user != nullptr && *user != 0 && password != nullptr && *password != 0) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password);
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    } else if (!netrc.empty()) {
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
        curl_easy_setopt(curl, CURLOPT_NETRC_FILE, netrc.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Writer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        // The sink's flags are looked at before libcurl's text, since a refusal by Writer would
        // otherwise read as a general write error.
        std::string why = sink.overCap || result == CURLE_FILESIZE_EXCEEDED
                              ? std::string("the file is larger than allowed")
                          : sink.notWritten ? std::string("the local file could not be written")
                                            : std::string(curl_easy_strerror(result));
        HsLog("HTTPS: %s not fetched: %s", local, why.c_str());
        SetReason(reason, why);
        return FALSE;  // the sink's temporary file goes with it
    }
    // An empty file sends nothing, and still becomes an empty local file.
    if ((!sink.begun && !sink.file.Begin(sink.path.c_str())) || !sink.file.Commit()) {
        HsLog("HTTPS: %s not written (%s)", sink.path.c_str(), std::strerror(errno));
        SetReason(reason, "the local file could not be written");
        return FALSE;
    }
    return TRUE;
}
