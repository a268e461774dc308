// Fuzzes the FTP name-listing reader: the bytes after the first (which picks the pattern) are a
// listing as a server would send it, read the way the program reads it. Every reported name
// must be plain, short enough, match the pattern and make the expected URL; the reading ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/private/Ftp.h"
#include "hostshim/Ftp.h"

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "FTP listing fuzzer: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kPatterns[] = {"", "*.klz", "*.syx", "*"};
    if (size == 0)
        return 0;
    const char* pattern = kPatterns[data[0] % 4];
    const std::string_view suffix = *pattern != 0 ? pattern + 1 : "";

    CInternetSession session("fuzz");
    // Made without contacting anything; the finder is only read, never sent to a server.
    std::unique_ptr<CFtpConnection> connection(
        session.GetFtpConnection("ftp.example.com", "", "", 0, 0));
    connection->SetCurrentDirectory("pub");
    CFtpFileFind find(connection.get());
    std::free(find.m_pListing);
    find.m_nListingLength = size - 1;
    find.m_pListing = static_cast<char*>(std::malloc(size));
    std::memcpy(find.m_pListing, data + 1, size - 1);
    find.m_pListing[size - 1] = 0;
    std::snprintf(find.m_szPattern, sizeof find.m_szPattern, "%s", pattern);

    size_t reported = 0;
    BOOL more = TRUE;
    while (more) {
        more = find.FindNextFile();
        const std::string_view name = find.m_szName;
        if (!more && name.empty())
            break;
        Check(name.size() < 255, "a name of 255 characters or more");
        Check(HsFtpPlainName(name), "a name that is not plain");
        Check(name.ends_with(suffix), "a name that does not match the pattern");
        Check(find.GetFileURL() == "ftp://ftp.example.com/pub/" + std::string(name),
              "a URL that is not server, folder and name");
        Check(++reported <= size, "more names than lines");
    }
    Check(find.FindNextFile() == FALSE, "names after the last one");
    return 0;
}
