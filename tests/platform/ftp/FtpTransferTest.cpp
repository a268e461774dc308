// The FTP client against a real FTP server on 127.0.0.1: listing by pattern, downloads,
// uploads, failed downloads, odd listings, and how the account's password is kept and used.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/private/Ftp.h"
#include "hostshim/Ftp.h"
#include "tests/platform/ftp/helpers/FtpServer.h"

namespace {

constexpr const char* kUser = "me@example.com";
constexpr const char* kPassword = "open sesame";

// Names starting with a dot are kept, so a hidden temporary file shows up too. A folder that
// cannot be opened gives the same empty list as an empty one.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    // readdir returns names in no fixed order; sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// What the standard error stream receives while it lives.
class StderrCapture {
public:
    // Text already buffered is flushed first, so it still goes to the old stream. A duplicate of
    // descriptor 2 is then kept for the way back, and dup2 makes the file take its place.
    StderrCapture() : m_path(tvtest::TempHome() + "/stderr.txt")
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int file = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        // Descriptor 2 keeps the file open, so this one is no longer needed.
        close(file);
    }
    // Puts the stream back also when a test leaves its scope without having called Text.
    ~StderrCapture() { Text(); }
    std::string Text()
    {
        // The stream is restored once: m_saved turns to -1, and a later call just reads the file
        // again. The flush has to come before dup2, or buffered text would miss the file.
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
        return tvtest::ReadFileBytes(m_path);
    }

private:
    std::string m_path;
    int m_saved = -1;
};

// SetUp fills the folders and m_setup but starts nothing. A test first changes m_setup or adds
// files as it needs, then calls StartServer, then connects.
class FtpTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A password kept by an earlier test would log an account in where a test expects an
        // anonymous transfer, so each test begins without a netrc file.
        unlink((tvtest::TempHome() + "/.netrc").c_str());
        m_setup.userFolder = tvtest::MakeTempDir("ftp-account");
        m_setup.anonymousFolder = tvtest::MakeTempDir("ftp-public");
        m_setup.user = kUser;
        m_setup.password = kPassword;
        m_local = tvtest::MakeTempDir("local");
        mkdir((m_setup.anonymousFolder + "/modules").c_str(), 0755);
        Put(m_setup.anonymousFolder + "/modules/b.klz", "module b");
        Put(m_setup.anonymousFolder + "/modules/a.klz", "module a");
        Put(m_setup.anonymousFolder + "/modules/readme.txt", "not a module");
        // This name exists just in the account's folder, so seeing it in a listing proves that the
        // login worked and the session was not anonymous.
        Put(m_setup.userFolder + "/private.klz", "only for the account");
    }
    void TearDown() override { unlink((tvtest::TempHome() + "/.netrc").c_str()); }

    // Hands m_setup over to the server, so settings such as tls and commandsFile have to be in
    // place before this call.
    void StartServer()
    {
        std::string error;
        ASSERT_TRUE(m_server.Start(m_setup, &error)) << error;
    }
    static void Put(const std::string& path, const std::string& bytes)
    {
        tvtest::WriteFileBytes(path, bytes);
    }
    // The returned pointer takes over the connection, which the caller would otherwise delete. It
    // is a local of the test and so goes before m_session, a member of the fixture.
    std::unique_ptr<CFtpConnection> Connect(const char* user, const char* password)
    {
        return std::unique_ptr<CFtpConnection>(m_session.GetFtpConnection(
            m_server.Address().c_str(), user, password, 0, 1));
    }
    // The names a listing of the connection's folder reports, the way the program reads them:
    // the current name's URL after each call, up to the first false.
    std::vector<std::string> List(CFtpConnection* connection, const char* pattern)
    {
        // When FindFile gives false the loop is not entered and the list stays empty. A failed
        // login and a pattern without matches therefore look the same to the caller.
        CFtpFileFind find(connection);
        std::vector<std::string> urls;
        BOOL more = find.FindFile(pattern);
        while (more) {
            more = find.FindNextFile();
            // The URL is taken also when FindNextFile gave false, because the last match arrives
            // with that result.
            urls.push_back(find.GetFileURL());
        }
        return urls;
    }
    // Builds the URL as GetFileURL spells it, without percent encoding. A name in the start folder
    // needs a leading slash in the argument: "/private.klz" gives a double slash after the
    // address.
    std::string Url(const std::string& folderAndName) const
    {
        return "ftp://" + m_server.Address() + "/" + folderAndName;
    }

    tvtest::FtpServer::Setup m_setup;
    tvtest::FtpServer m_server;
    CInternetSession m_session{"Tonevault tests"};
    std::string m_local;
};

TEST_F(FtpTransferTest, ListsByPatternAndDownloadsEveryListedFile)
{
    StartServer();
    auto connection = Connect("", "");
    connection->SetCurrentDirectory("modules");
    // SetUp wrote b.klz before a.klz, yet a.klz is expected first; readme.txt fails the pattern.
    EXPECT_EQ(List(connection.get(), "*.klz"),
              (std::vector<std::string>{Url("modules/a.klz"), Url("modules/b.klz")}));
    for (const char* name : {"a.klz", "b.klz"}) {
        SCOPED_TRACE(name);
        const std::string target = m_local + "/" + name;
        ASSERT_EQ(connection->GetFile(name, target.c_str(), 0), TRUE);
        EXPECT_EQ(tvtest::ReadFileBytes(target),
                  tvtest::ReadFileBytes(m_setup.anonymousFolder + "/modules/" + name));
    }
    // The folder has no such file, so FindFile itself gives false.
    EXPECT_EQ(List(connection.get(), "*.syx"), std::vector<std::string>{});
}

TEST_F(FtpTransferTest, ServerListingsAreReadSafely)
{
    // The listing as the server sends it: CR LF line ends, names no folder on disk can hold,
    // and a last line without a line feed.
    mkdir((m_setup.anonymousFolder + "/odd").c_str(), 0755);
    Put(m_setup.anonymousFolder + "/odd/.names",
        "good.klz\r\n../up.klz\r\nsub/deep.klz\r\n..\r\nC:\\win.klz\r\nlast.klz");
    StartServer();
    auto connection = Connect("", "");
    connection->SetCurrentDirectory("odd");
    // Of the six lines two remain: "../up.klz" and "sub/deep.klz" hold a slash, ".." is no file
    // name, and "C:\win.klz" holds a colon and a backslash.
    EXPECT_EQ(List(connection.get(), "*.klz"),
              (std::vector<std::string>{Url("odd/good.klz"), Url("odd/last.klz")}));
}

TEST_F(FtpTransferTest, NamesWithBlanksAndHashesTravelEncoded)
{
    Put(m_setup.anonymousFolder + "/my patch #1.syx", "F0 F7");
    StartServer();
    // Null for user and password gives an anonymous session, just as empty strings do: the file
    // sits in the anonymous folder.
    auto connection = Connect(nullptr, nullptr);
    EXPECT_EQ(List(connection.get(), "*.syx"), std::vector<std::string>{Url("/my patch #1.syx")});
    const std::string target = m_local + "/patch.syx";
    // The caller passes the name as listed, blank and "#" included, and the encoding happens on
    // the way to the transfer. Left as it is, "#" would start a fragment and cut the name off in
    // the URL.
    ASSERT_EQ(connection->GetFile("my patch #1.syx", target.c_str(), 0), TRUE);
    EXPECT_EQ(tvtest::ReadFileBytes(target), "F0 F7");
}

TEST_F(FtpTransferTest, UploadCreatesMissingFoldersAndDownloadGivesTheSameBytes)
{
    StartServer();
    std::string bytes;
    // The low byte of i * 7 runs through all 256 values, since 7 is odd. Zero bytes, CR and LF are
    // thus among them, and a transfer in text mode or one that stops at a zero would change the
    // file.
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7);
    const std::string source = m_local + "/bank.syx";
    Put(source, bytes);
    auto connection = Connect(kUser, kPassword);
    // Neither folder exists on the server. SetCurrentDirectory builds the path "new/deeper", and
    // the upload has to create both levels.
    connection->SetCurrentDirectory("new");
    connection->SetCurrentDirectory("deeper");
    ASSERT_EQ(connection->PutFile(source.c_str(), "up.syx", 0, 1), TRUE);
    EXPECT_EQ(tvtest::ReadFileBytes(m_setup.userFolder + "/new/deeper/up.syx"), bytes);

    const std::string back = m_local + "/back.syx";
    // The connection still stands in "new/deeper", so the bare name is enough.
    ASSERT_EQ(connection->GetFile("up.syx", back.c_str(), 0), TRUE);
    EXPECT_EQ(tvtest::ReadFileBytes(back), bytes);

    // An empty remote file is an empty local file.
    Put(m_setup.userFolder + "/empty.bin", "");
    // Without going back to the start folder the next download would look for
    // "new/deeper/empty.bin".
    connection->SetCurrentDirectory(nullptr);
    const std::string empty = m_local + "/empty.bin";
    ASSERT_EQ(connection->GetFile("empty.bin", empty.c_str(), 0), TRUE);
    // An empty file brings no bytes that could be compared, so its existence is checked.
    EXPECT_EQ(access(empty.c_str(), F_OK), 0);

    // A source that does not exist and, below, a source that is a folder both make the upload
    // fail.
    EXPECT_EQ(connection->PutFile((m_local + "/absent.syx").c_str(), "x.syx", 0, 1), FALSE);
    EXPECT_EQ(connection->PutFile(m_local.c_str(), "x.syx", 0, 1), FALSE);
}

TEST_F(FtpTransferTest, FailedDownloadLeavesNoPartialFile)
{
    // The file is there in full with 3000 bytes, but its download is expected to fail, unlike that
    // of absent.bin, which has no file behind it.
    Put(m_setup.anonymousFolder + "/cut-short.bin", std::string(3000, 'x'));
    StartServer();
    auto connection = Connect("", "");
    const std::string target = m_local + "/module.klz";
    EXPECT_EQ(connection->GetFile("cut-short.bin", target.c_str(), 0), FALSE);
    EXPECT_EQ(connection->GetFile("absent.bin", target.c_str(), 0), FALSE);
    // The whole folder is compared, not just the target, so a temporary file left under another
    // name fails the test too.
    EXPECT_EQ(Entries(m_local), std::vector<std::string>{});

    // A file that was there before stays as it was.
    Put(target, "the old module");
    // The target must not be opened for truncation before the transfer has succeeded, or the old
    // module would be lost here.
    EXPECT_EQ(connection->GetFile("cut-short.bin", target.c_str(), 0), FALSE);
    EXPECT_EQ(tvtest::ReadFileBytes(target), "the old module");
    EXPECT_EQ(Entries(m_local), std::vector<std::string>{"module.klz"});

    // A target folder that does not exist.
    EXPECT_EQ(connection->GetFile("modules/a.klz", (m_local + "/none/a.klz").c_str(), 0), FALSE);
}

TEST_F(FtpTransferTest, UnreachableServerGivesFalse)
{
    // Making the connection object succeeds even though the server cannot be reached; the failure
    // shows up at the first listing or download.
    CFtpConnection* connection = m_session.GetFtpConnection("127.0.0.1:1", "", "", 0, 0);
    CFtpFileFind find(connection);
    EXPECT_EQ(find.FindFile("*.klz"), FALSE);
    // After a failed FindFile, stepping finds nothing and gives false as well.
    EXPECT_EQ(find.FindNextFile(), FALSE);
    EXPECT_EQ(connection->GetFile("a.klz", (m_local + "/a.klz").c_str(), 0), FALSE);
    EXPECT_EQ(Entries(m_local), std::vector<std::string>{});
    delete connection;
}

TEST_F(FtpTransferTest, PasswordMovedFromIniLogsInThroughNetrc)
{
    StartServer();
    const std::string ini = m_local + "/Preferences.ini";
    Put(ini, "[TonevaultFTP]\r\nDomain=" + m_server.Address() + "\r\nUserName=" + kUser +
                 "\r\nPassword=" + kPassword + "\r\n");
    // The server is given with its port, but the entry is kept for the host alone, 127.0.0.1.
    ASSERT_EQ(HsFtpMoveIniPassword(ini.c_str(), "TonevaultFTP", "Password",
                                   m_server.Address().c_str(), kUser),
              TRUE);
    EXPECT_EQ(tvtest::ReadFileBytes(ini).find(kPassword), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat((tvtest::TempHome() + "/.netrc").c_str(), &st), 0);
    // The file holds a password in plain text, so its owner alone may read and write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The program reads an empty password from the INI file now; the account still logs in.
    auto connection = Connect(kUser, "");
    // The empty password is filled in from the netrc file. Without an entry there the same call
    // would list the anonymous folder.
    EXPECT_EQ(List(connection.get(), "*.klz"), std::vector<std::string>{Url("/private.klz")});
    const std::string target = m_local + "/private.klz";
    ASSERT_EQ(connection->GetFile("private.klz", target.c_str(), 0), TRUE);
    EXPECT_EQ(tvtest::ReadFileBytes(target), "only for the account");
}

TEST_F(FtpTransferTest, PasswordThatWorkedIsKeptAndAWrongOneIsNot)
{
    StartServer();
    auto wrong = Connect(kUser, "mistyped");
    EXPECT_EQ(List(wrong.get(), "*.klz"), std::vector<std::string>{});
    // A password is stored after a login that worked, not when the connection is made, so the
    // mistyped one leaves no file behind.
    EXPECT_EQ(access((tvtest::TempHome() + "/.netrc").c_str(), F_OK), -1);

    auto right = Connect(kUser, kPassword);
    EXPECT_EQ(List(right.get(), "*.klz"), std::vector<std::string>{Url("/private.klz")});
    std::string kept;
    // The lookup uses the bare host, without the port that m_server.Address() carries.
    ASSERT_TRUE(HsNetrcFindPassword(tvtest::ReadFileBytes(tvtest::TempHome() + "/.netrc"),
                                    "127.0.0.1", kUser, &kept));
    EXPECT_EQ(kept, kPassword);

    // A later mistake does not replace it.
    EXPECT_EQ(List(wrong.get(), "*.klz"), std::vector<std::string>{});
    ASSERT_TRUE(HsNetrcFindPassword(tvtest::ReadFileBytes(tvtest::TempHome() + "/.netrc"),
                                    "127.0.0.1", kUser, &kept));
    EXPECT_EQ(kept, kPassword);
}

TEST_F(FtpTransferTest, WithoutUserOrPasswordTheTransferIsAnonymous)
{
    StartServer();
    auto noUser = Connect("", kPassword);
    // An account without a password is anonymous here because SetUp removed the netrc file; a
    // stored entry for the user would log it in.
    auto noPassword = Connect(kUser, "");
    for (CFtpConnection* connection : {noUser.get(), noPassword.get()}) {
        connection->SetCurrentDirectory("modules");
        // Two matches are a.klz and b.klz of the anonymous folder; the account's folder has no
        // "modules" at all.
        EXPECT_EQ(List(connection, "*.klz").size(), 2u);
    }
}

TEST_F(FtpTransferTest, CredentialsNeverReachTheLog)
{
    // The server notes the commands it receives in this file, which the checks at the end read.
    m_setup.commandsFile = m_local + "/commands.txt";
    StartServer();
    std::string log;
    {
        // The debug trace tells every routine step: still no password.
        setenv("TONEVAULT_DEBUG", "1", 1);
        StderrCapture capture;
        auto connection = Connect(kUser, kPassword);
        List(connection.get(), "*.klz");
        connection->GetFile("private.klz", (m_local + "/p.klz").c_str(), 0);
        // An empty password makes this connection use the one that the listing above stored after
        // its login, so that path is traced as well.
        auto stored = Connect(kUser, "");
        stored->GetFile("private.klz", (m_local + "/q.klz").c_str(), 0);
        // Ends the capture and restores the stream before the checks run.
        log = capture.Text();
        unsetenv("TONEVAULT_DEBUG");
    }
    // Shows that the download with the stored password really took place, so the log covers it.
    EXPECT_EQ(tvtest::ReadFileBytes(m_local + "/q.klz"), "only for the account");
    // Looks for the second word alone, which would also be found if the blank in the password were
    // written in encoded form.
    EXPECT_EQ(log.find("sesame"), std::string::npos) << log;
    EXPECT_EQ(log.find("PASS"), std::string::npos) << log;
    // An empty log would pass both checks above; this line proves that the trace was captured.
    EXPECT_NE(log.find("bytes retrieved"), std::string::npos) << log;

    // TLS was asked for before the account was named.
    const std::string commands = tvtest::ReadFileBytes(m_setup.commandsFile);
    ASSERT_NE(commands.find("AUTH"), std::string::npos) << commands;
    EXPECT_LT(commands.find("AUTH"), commands.find("USER"));
}

TEST_F(FtpTransferTest, ServerWhoseCertificateCannotBeCheckedGetsNoPassword)
{
    m_setup.tls = true;
    m_setup.commandsFile = m_local + "/commands.txt";
    StartServer();
    auto connection = Connect(kUser, kPassword);
    // The listing fails as a whole; there is no fallback to an unencrypted login or to an
    // anonymous one.
    EXPECT_EQ(List(connection.get(), "*.klz"), std::vector<std::string>{});
    const std::string commands = tvtest::ReadFileBytes(m_setup.commandsFile);
    EXPECT_NE(commands.find("AUTH"), std::string::npos) << commands;
    // AUTH was sent and PASS was not, so the client gave up between the two.
    EXPECT_EQ(commands.find("PASS"), std::string::npos) << commands;
}

TEST_F(FtpTransferTest, RemoveDeletesOnePlainName)
{
    mkdir((m_setup.userFolder + "/trash").c_str(), 0755);
    Put(m_setup.userFolder + "/trash/old.klz", "old");
    StartServer();
    auto connection = Connect(kUser, kPassword);
    connection->SetCurrentDirectory("trash");
    EXPECT_EQ(connection->Remove("old.klz"), TRUE);
    EXPECT_EQ(access((m_setup.userFolder + "/trash/old.klz").c_str(), F_OK), -1);
    // The file is gone by now, so a second removal fails.
    EXPECT_EQ(connection->Remove("old.klz"), FALSE);
    EXPECT_EQ(connection->Remove("../private.klz"), FALSE);
    // In FTP a CR LF ends a command, so this name would otherwise send a second DELE of its own.
    EXPECT_EQ(connection->Remove("x\r\nDELE private.klz"), FALSE);
    // The refused names left the file in the account's start folder alone.
    EXPECT_EQ(access((m_setup.userFolder + "/private.klz").c_str(), F_OK), 0);
}

}  // namespace
