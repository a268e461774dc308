// The HTTPS download against a real server on 127.0.0.1: whole files replace the old one; a cut,
// refused, redirected-to-plain, untrusted, oversized or missing download leaves it as it was.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <string>

#include "TempHome.h"
#include "hostshim/Https.h"
#include "net/HttpsServer.h"

namespace {

using tvtest::HttpsServer;

// 5003 bytes in all, so a cap of 5002 is exceeded by a single byte, and a copy cut anywhere
// differs from it.
const std::string kContent = std::string(5000, 'v') + "end";

class HttpsDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The account test leaves a password file here; without this removal it could supply an
        // account to a later test. When there is none, the failed unlink does no harm.
        unlink((tvtest::TempHome() + "/.netrc").c_str());
        m_served = tvtest::MakeTempDir("served");
        tvtest::WriteFileBytes(m_served + "/file.ini", kContent);
        m_local = tvtest::MakeTempDir("local") + "/file.ini";
        // The local file starts with other content than the served one, so a look at it tells a
        // replaced file from an untouched one.
        tvtest::WriteFileBytes(m_local, "old");
        std::string error;
        ASSERT_TRUE(m_server.Start(m_served, &error)) << error;
        // This is set through a free function, not held by the fixture, so it would outlast the
        // test if TearDown did not clear it.
        HsHttpsSetTestAuthority(HttpsServer::AuthorityFile().c_str());
    }
    void TearDown() override { HsHttpsSetTestAuthority(nullptr); }

    std::string m_served, m_local;
    HttpsServer m_server;
};

TEST_F(HttpsDownloadTest, OnlyAWholeFileOverTrustedHttpsReplacesTheOld)
{
    // It serves the same folder as the fixture's server, so the plain http case differs from the
    // whole file case in its scheme and port, not in its content.
    HttpsServer plain;
    std::string error;
    ASSERT_TRUE(plain.Start(m_served, &error, HttpsServer::Kind::Plain)) << error;
    const std::string base = m_server.Base();
    struct Case {
        const char* what;
        std::string url;
        // 1 << 20 is 1048576 bytes, far above the 5003 served; the one small cap is a byte too
        // low.
        uint64_t cap;
        bool fetched;
    } cases[] = {
        {"whole file", base + "/file.ini", 1 << 20, true},
        {"redirect to https", base + "/redirect/" + base + "/file.ini", 1 << 20, true},
        {"cut short", base + "/cut/file.ini", 1 << 20, false},
        {"missing", base + "/none.ini", 1 << 20, false},
        {"over the cap", base + "/file.ini", 5002, false},
        {"plain http", plain.Base() + "/file.ini", 1 << 20, false},
        {"redirect to http", base + "/redirect/" + plain.Base() + "/file.ini", 1 << 20, false},
        {"ftp", "ftp://127.0.0.1/file.ini", 1 << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fetched case leaves the served content behind. Without this reset the failing case
        // after it would find that instead of the old text.
        tvtest::WriteFileBytes(m_local, "old");
        HsHttpsLimits limits;
        limits.maxBytes = c.cap;
        limits.stallSeconds = 5;
        CString reason;
        EXPECT_EQ(HsHttpsGetFile(c.url.c_str(), m_local.c_str(), nullptr, nullptr, limits,
                                 &reason) != FALSE,
                  c.fetched)
            << reason.GetBuffer();
        // Compared inside EXPECT_TRUE so that a mismatch does not print 5003 bytes.
        EXPECT_TRUE(tvtest::ReadFileBytes(m_local) == (c.fetched ? kContent : "old"));
        if (!c.fetched) {
            EXPECT_FALSE(reason.IsEmpty());
        }
    }
}

TEST_F(HttpsDownloadTest, AnUntrustedCertificateOrADeadServerFetchesNothing)
{
    // The fixture's test authority is still in force here, so this server is refused although an
    // authority is set.
    HttpsServer untrusted;
    std::string error;
    ASSERT_TRUE(untrusted.Start(m_served, &error, HttpsServer::Kind::Untrusted)) << error;
    // A port that was free a moment ago: nobody listens there.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which makes bind choose a free one; getsockname then reads back which one
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string dead = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // The socket was bound but never listened. Closing it frees the port, so a connection there
    // finds no server.
    close(probe);
    for (const std::string& url : {untrusted.Base() + "/file.ini", dead + "/file.ini"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(HsHttpsGetFile(url.c_str(), m_local.c_str()));
        EXPECT_EQ(tvtest::ReadFileBytes(m_local), "old");
    }
    // Without the test authority the system's do not know the server either.
    HsHttpsSetTestAuthority(nullptr);
    // The same address is fetched in the tests where the authority is set, so the missing
    // authority is what makes the difference here.
    EXPECT_FALSE(HsHttpsGetFile((m_server.Base() + "/file.ini").c_str(), m_local.c_str()));
}

TEST_F(HttpsDownloadTest, AnAccountComesFromTheCallerOrTheNetrcFile)
{
    // Once this file is in the served folder the server wants its name and password: the same
    // address without an account now fails.
    tvtest::WriteFileBytes(m_served + "/.account", "me:open sesame");
    const std::string url = m_server.Base() + "/file.ini";
    EXPECT_FALSE(HsHttpsGetFile(url.c_str(), m_local.c_str()));
    EXPECT_FALSE(HsHttpsGetFile(url.c_str(), m_local.c_str(), "me", "wrong"));
    EXPECT_EQ(tvtest::ReadFileBytes(m_local), "old");
    EXPECT_TRUE(HsHttpsGetFile(url.c_str(), m_local.c_str(), "me", "open sesame"));
    EXPECT_TRUE(tvtest::ReadFileBytes(m_local) == kContent);
    // Back to the old text, or the content fetched just above would pass for the result of the
    // next download.
    tvtest::WriteFileBytes(m_local, "old");
    tvtest::WriteFileBytes(tvtest::TempHome() + "/.netrc",
                           "machine 127.0.0.1 login me password \"open sesame\"\n");
    // A name with a null password: the password has to come from the .netrc entry for this host
    // and login.
    EXPECT_TRUE(HsHttpsGetFile(url.c_str(), m_local.c_str(), "me", nullptr));
    EXPECT_TRUE(tvtest::ReadFileBytes(m_local) == kContent);
}

TEST(HttpsUrl, OnlyHttpsWithAHostCounts)
{
    struct Case {
        const char* url;
        bool https;
    } cases[] = {
        {"https://example.com/a/b.ini", true}, {"https://127.0.0.1:8443/x", true},
        {"http://example.com/a", false},       {"ftp://example.com/a", false},
        {"https://", false},                 {"", false},
        {"example.com/a", false},              {"file:///etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HsIsHttpsUrl(c.url) != FALSE, c.https) << c.url;
    // A null address gives the answer no, like an empty one.
    EXPECT_FALSE(HsIsHttpsUrl(nullptr));
}

TEST(HttpsUrl, FileAddressesAreBuiltOrRefused)
{
    struct Case {
        const char* site;
        const char* folder;
        const char* file;
        // The address expected, or an empty string where the parts are refused. The folder "/a
        // b/c/" loses its outer slashes and has its blank escaped, giving a%20b/c. The folder a..b
        // passes because its dots are inside a name, while ../x and a/../../x contain a step
        // upwards.
        const char* url;
    } cases[] = {
        {"www.orvane.example", "Versions", "TonevaultVersion.ini",
         "https://www.orvane.example/Versions/TonevaultVersion.ini"},
        {"https://127.0.0.1:8443/", "/a b/c/", "v.ini", "https://127.0.0.1:8443/a%20b/c/v.ini"},
        {"www.orvane.example", "", "v.ini", "https://www.orvane.example/v.ini"},
        {"www.orvane.example", "a..b", "v.ini", "https://www.orvane.example/a..b/v.ini"},
        {"", "Versions", "v.ini", ""},
        {"www.orvane.example", "Versions", "../v.ini", ""},
        {"www.orvane.example", "Versions", ".hidden", ""},
        {"www.orvane.example", "../x", "v.ini", ""},
        {"www.orvane.example", "a/../../x", "v.ini", ""},
        {"user@evil.example", "Versions", "v.ini", ""},
        {"http://www.orvane.example", "Versions", "v.ini", ""},
        {"www.orvane.example/x", "Versions", "v.ini", ""},
        {"www.orvane.example", "Versions", "a/b.ini", ""},
        {"www.orvane.example", "Versions", "a?b.ini", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HsHttpsFileUrl(c.site, c.folder, c.file), c.url) << c.site << " " << c.file;
}

}  // namespace
