// The FTP client without a server: stepping through name listings, which names count as plain,
// the folder and the URLs built from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/private/Ftp.h"
#include "hostshim/Ftp.h"

namespace {

// Gives the finder a listing as if it had come from a server.
void SetListing(CFtpFileFind& find, const std::string& bytes, const char* pattern)
{
    // Releases the old buffer with free and takes the new one from malloc, so the pair has to stay
    // matched; free does nothing with a null pointer.
    std::free(find.m_pListing);
    find.m_pListing = static_cast<char*>(std::malloc(bytes.size() + 1));
    // Copying by size carries a zero byte inside the listing along, where a string copy would stop
    // at it.
    std::memcpy(find.m_pListing, bytes.data(), bytes.size());
    find.m_pListing[bytes.size()] = 0;
    // The length leaves out the zero that was added behind the bytes.
    find.m_nListingLength = bytes.size();
    find.m_nPosition = 0;
    std::snprintf(find.m_szPattern, sizeof find.m_szPattern, "%s", pattern ? pattern : "");
}

// The result tells whether another match follows, not whether this call found a name: the last
// match comes with false and its name, and a further call gives false and an empty name.
struct Step {
    bool result;
    const char* name;  // the current name after the call
};

struct ListingCase {
    const char* what;
    std::string listing;
    const char* pattern;
    std::vector<Step> steps;
};

TEST(FtpListing, FindNextFileStepsThroughTheMatchingPlainNames)
{
    // Too long in both rows that use it: 255 characters alone and 259 with ".klz" behind it.
    const std::string longName(255, 'x');
    const std::string longestName = std::string(250, 'y') + ".klz";  // 254 characters
    // In the first row the calls give true with a.klz, true with b.klz, false with c.klz because
    // no match is left, then false with an empty name. The 254-character row keeps a pointer into
    // longestName, so that string must outlive this table.
    const std::vector<ListingCase> cases = {
        {"three matching names ending in a line feed", "a.klz\nb.klz\nc.klz\n", "*.klz",
         {{true, "a.klz"}, {true, "b.klz"}, {false, "c.klz"}, {false, ""}}},
        {"the pattern leaves out other names", "a.txt\nb.klz\n", "*.klz", {{false, "b.klz"}}},
        {"carriage returns are dropped", "a.klz\r\nb.klz\r\n", "*.klz",
         {{true, "a.klz"}, {false, "b.klz"}}},
        {"a last line without a line feed is reported", "a.klz\nb.klz", "*.klz",
         {{true, "a.klz"}, {false, "b.klz"}, {false, ""}}},
        {"names after the last match do not bring it back", "a.klz\nnotes.txt\n", "*.klz",
         {{false, "a.klz"}, {false, ""}}},
        {"nothing matches", "a.txt\nb.txt\n", "*.klz", {{false, ""}}},
        {"names with separators or .. are ignored",
         "../up.klz\nsub/x.klz\nback\\x.klz\nc:x.klz\n..\nx..klz\nok.klz\n", "*.klz",
         {{false, "ok.klz"}}},
        {"a control character makes a name unusable", "bad\x1b.klz\nok.klz\n", "*.klz",
         {{false, "ok.klz"}}},
        {"a zero byte ends the listing", std::string("a.klz\n\0b.klz\n", 13), "*.klz",
         {{false, "a.klz"}, {false, ""}}},
        {"names of 255 characters or more are skipped", longName + ".klz\n" + longName + "\nok.klz\n",
         "", {{false, "ok.klz"}}},
        {"a name of 254 characters is reported", longestName + "\n", "*.klz",
         {{false, longestName.c_str()}}},
        {"empty lines are skipped", "\n\r\nx.klz\n\n", "*.klz", {{false, "x.klz"}}},
        {"an empty pattern takes every name", "a\nb\n", "", {{true, "a"}, {false, "b"}}},
        {"a pattern of one star takes every name", "a\nb\n", "*", {{true, "a"}, {false, "b"}}},
        {"the pattern is compared with letter case", "a.KLZ\nb.klz\n", "*.klz",
         {{false, "b.klz"}}},
        {"an empty listing", "", "*.klz", {{false, ""}}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Stepping works on the buffer alone, so a finder without a connection is enough here.
        CFtpFileFind find(nullptr);
        SetListing(find, c.listing, c.pattern);
        // The steps of a case share one finder, because each call goes on from the position the
        // call before it left.
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(find.FindNextFile(), c.steps[i].result ? TRUE : FALSE);
            EXPECT_STREQ(find.m_szName, c.steps[i].name);
        }
    }
}

TEST(FtpListing, CallersLoopReadsEveryMatchOnce)
{
    // The caller's loop: read the current name after each call, stop after the first false.
    CFtpFileFind find(nullptr);
    // The third call reports b.klz together with false, since c.txt behind it does not match;
    // names that do not match stand at both ends.
    SetListing(find, "readme.txt\na.klz\nPanelX.klz\nb.klz\nc.txt", "*.klz");
    std::vector<std::string> names;
    BOOL more = TRUE;
    // The name is stored before the result is tested again. Testing first would lose b.klz, the
    // last match.
    while (more) {
        more = find.FindNextFile();
        names.push_back(find.m_szName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.klz", "PanelX.klz", "b.klz"}));
}

TEST(FtpListing, FindFileNeedsAConnection)
{
    CFtpFileFind find(nullptr);
    EXPECT_EQ(find.FindFile("*.klz"), FALSE);
}

TEST(FtpConnection, FolderGrowsByPartsAndTheUrlsFollowIt)
{
    CInternetSession session("test agent");
    EXPECT_STREQ(session.m_strAgent, "test agent");
    CFtpConnection* connection =
        session.GetFtpConnection("ftp.example.com", "user", "pass", 0, 1);
    ASSERT_NE(connection, nullptr);
    EXPECT_STREQ(connection->m_strFolder, "");
    EXPECT_EQ(connection->m_pSession, &session);

    // The finder is made while the folder is still empty. Its URLs change with the later
    // SetCurrentDirectory calls, so it reads the folder from the connection each time.
    CFtpFileFind find(connection);
    // Sets the current name by hand, as no listing was fetched.
    std::snprintf(find.m_szName, sizeof find.m_szName, "x.klz");
    // The URL of a listed name has the folder's slash also when there is no folder.
    EXPECT_STREQ(find.GetFileURL(), "ftp://ftp.example.com//x.klz");

    EXPECT_EQ(connection->SetCurrentDirectory("a"), TRUE);
    // A second part is joined to the first with a slash, giving "a/b"; it does not replace it.
    EXPECT_EQ(connection->SetCurrentDirectory("b"), TRUE);
    EXPECT_STREQ(connection->m_strFolder, "a/b");
    EXPECT_EQ(connection->SetCurrentDirectory("."), TRUE);
    EXPECT_STREQ(connection->m_strFolder, "a/b");
    EXPECT_STREQ(find.GetFileURL(), "ftp://ftp.example.com/a/b/x.klz");
    // Null goes back to the start folder, while "." above leaves the folder as it is.
    EXPECT_EQ(connection->SetCurrentDirectory(nullptr), TRUE);
    EXPECT_STREQ(connection->m_strFolder, "");
    EXPECT_EQ(connection->CreateDirectory("anything"), TRUE);
    // The caller owns the connection and deletes it while the session still exists.
    delete connection;
}

TEST(FtpConnection, TransferUrlsEncodeWhatTheServerMustNotReadAsSyntax)
{
    struct Case {
        const char* server;
        const char* folder;
        const char* name;
        const char* user;
        const char* url;
    };
    const Case cases[] = {
        {"h", "", "x.klz", "", "ftp://h/x.klz"},
        {"h", "a/b", "x.klz", "", "ftp://h/a/b/x.klz"},
        {"h", "", "", "", "ftp://h/"},        // the start folder's listing
        {"h", "a", "", "", "ftp://h/a/"},     // a folder's listing
        {"h:2121", "", "my patch #1?.syx", "", "ftp://h:2121/my%20patch%20%231%3F.syx"},
        {"h", "100%;type=a", "x", "", "ftp://h/100%25%3Btype%3Da/x"},
        {"h", "", "x", "me@example.com", "ftp://me%40example.com@h/x"},
        {"h/", "/pub/", "x", "", "ftp://h//pub/x"},  // a folder from the server's root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HsFtpTransferUrl(c.server, c.folder, c.name, c.user), c.url);
    }
}

TEST(FtpConnection, HostOfAServerIsWhatTheNetrcFileNames)
{
    // User, port, path and the brackets of an IPv6 address are all dropped, so one netrc entry
    // serves a host on any port: "user@host:21/x" gives "host".
    const std::pair<const char*, const char*> cases[] = {
        {"ftp.example.com", "ftp.example.com"}, {"127.0.0.1:2121", "127.0.0.1"},
        {"host/pub/modules", "host"},           {"[::1]:21", "::1"},
        {"user@host:21/x", "host"},             {"", ""},
    };
    for (const auto& [server, host] : cases) {
        SCOPED_TRACE(server);
        EXPECT_EQ(HsFtpHostOf(server), host);
    }
}

}  // namespace
