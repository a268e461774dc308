// Passwords in the netrc file: found as libcurl finds them, set without disturbing the rest of
// the file, written with mode 0600, and moved there out of INI files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "TempHome.h"
#include "core/private/Ftp.h"
#include "hostshim/Ftp.h"
#include "hostshim/Profile.h"

namespace {

// Both before and after are the text of a whole file, so a change to any other entry shows up too.
struct SetCase {
    const char* what;
    const char* before;
    const char* host;
    const char* login;
    const char* password;
    const char* after;
};

TEST(Netrc, SetPasswordChangesOnlyTheEntryOfHostAndLogin)
{
    // A matching entry is changed in place and keeps its line breaks, blanks and spelling; without
    // a match a new line is added at the end. The text "machine x login a password b" has no last
    // line feed, so one is put in before the new entry. A macro runs up to an empty line, which is
    // why the machine line inside it does not count as a match.
    const SetCase cases[] = {
        {"a new file", "", "h", "u", "p", "machine h login u password p\n"},
        {"the password is replaced", "machine h login u password old\n", "h", "u", "new",
         "machine h login u password new\n"},
        {"an entry over several lines", "machine h\n  login u\n  password old\n", "h", "u", "p",
         "machine h\n  login u\n  password p\n"},
        {"the host's letter case does not matter", "machine H.Example login u password old\n",
         "h.example", "u", "p", "machine H.Example login u password p\n"},
        {"an entry without a password gets one", "machine h login u\n", "h", "u", "p",
         "machine h login u password p\n"},
        {"other hosts and logins stay",
         "machine other login u password x\nmachine h login v password y\n", "h", "u", "p",
         "machine other login u password x\nmachine h login v password y\n"
         "machine h login u password p\n"},
        {"a new entry goes after everything, a default entry too",
         "machine x login a password b\ndefault login anon password guest\n", "h", "u", "p",
         "machine x login a password b\ndefault login anon password guest\n"
         "machine h login u password p\n"},
        {"a file without a last line feed", "machine x login a password b", "h", "u", "p",
         "machine x login a password b\nmachine h login u password p\n"},
        {"blanks, quotes and backslashes are quoted", "", "h", "me@example.com", "pa ss\"\\",
         "machine h login me@example.com password \"pa ss\\\"\\\\\"\n"},
        {"a password starting like a comment is quoted", "", "h", "u", "#1",
         "machine h login u password \"#1\"\n"},
        {"a commented entry is not ours", "# machine h login u password old\n", "h", "u", "p",
         "# machine h login u password old\nmachine h login u password p\n"},
        {"a macro's lines are not entries", "macdef init\nmachine h login u password old\n\n",
         "h", "u", "p",
         "macdef init\nmachine h login u password old\n\nmachine h login u password p\n"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string after;
        // Works on text alone: the old content goes in and the new one comes out through the last
        // argument, with no file touched.
        ASSERT_TRUE(HsNetrcSetPassword(c.before, c.host, c.login, c.password, &after));
        EXPECT_EQ(after, c.after);
        std::string found;
        // Reading the result back checks that quoting and unquoting agree. A password of a blank,
        // a quote and a backslash is written with escapes and has to come back without them.
        ASSERT_TRUE(HsNetrcFindPassword(after, c.host, c.login, &found));
        EXPECT_EQ(found, c.password);
    }
}

TEST(Netrc, SetPasswordRefusesWhatTheFileCannotHold)
{
    // A marker value: the check at the end proves that none of the refusals wrote to the output.
    std::string after = "unchanged";
    EXPECT_FALSE(HsNetrcSetPassword("", "h", "u", "two\nlines", &after));
    // An empty password, login or host is refused, since the entry would have a keyword without a
    // value.
    EXPECT_FALSE(HsNetrcSetPassword("", "h", "u", "", &after));
    EXPECT_FALSE(HsNetrcSetPassword("", "h", "", "p", &after));
    // The blank would split the host into two words.
    EXPECT_FALSE(HsNetrcSetPassword("", "a host", "u", "p", &after));
    EXPECT_FALSE(HsNetrcSetPassword("", "", "u", "p", &after));
    // Words libcurl reads as keywords wherever they stand.
    EXPECT_FALSE(HsNetrcSetPassword("", "h", "u", "Default", &after));
    EXPECT_FALSE(HsNetrcSetPassword("", "h", "machine", "p", &after));
    // A file ending in a keyword would take the new entry's first word as its value.
    EXPECT_FALSE(HsNetrcSetPassword("machine x login a password", "h", "u", "p", &after));
    // A password that is a keyword to the other entries, where the next entry starts for them:
    // replacing it would change or drop that entry.
    for (const char* keyword : {"machine", "Default", "macdef"}) {
        SCOPED_TRACE(keyword);
        // With "machine" the second line starts the entry of x, but read as a value it is also the
        // password of h. The empty line ends the macro in the "macdef" case, so the entry of y
        // stands behind it as a real one.
        const std::string file = std::string("machine h login u password\n") + keyword +
                                 " x login a password b\n\nmachine y login c password d\n";
        EXPECT_FALSE(HsNetrcSetPassword(file, "h", "u", "p", &after));
    }
    EXPECT_EQ(after, "unchanged");
}

TEST(Netrc, FindPasswordReadsLikeLibcurl)
{
    struct Case {
        const char* what;
        const char* text;
        bool found;
        const char* password;
    };
    // Each text is searched for host h and login u. The password has to follow its login within
    // the entry: "machine h password x login u" finds nothing. The first complete match ends the
    // search, and carriage returns count as blanks between words.
    const Case cases[] = {
        {"quoted with escapes", "machine h login u password \"a\\\"b c\\\\\"\n", true, "a\"b c\\"},
        {"first entry of host and login wins",
         "machine h login u password one\nmachine h login u password two\n", true, "one"},
        {"a password before the login is not ours", "machine h password x login u\n", false, ""},
        {"another login", "machine h login v password x\n", false, ""},
        {"another host", "machine g login u password x\n", false, ""},
        {"default entries are not read", "default login u password x\n", false, ""},
        {"an entry cut short", "machine h login", false, ""},
        {"carriage returns between tokens", "machine h\r\nlogin u\r\npassword p\r\n", true, "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string password;
        EXPECT_EQ(HsNetrcFindPassword(c.text, "h", "u", &password), c.found);
        // The password is compared just for a successful search; after a failed one its content is
        // left open.
        if (c.found) {
            EXPECT_EQ(password, c.password);
        }
    }
}

// These tests work on the real netrc path inside the test's home folder, so the file is removed
// before and after each of them.
class NetrcFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_netrc = tvtest::TempHome() + "/.netrc";
        unlink(m_netrc.c_str());
    }
    void TearDown() override { unlink(m_netrc.c_str()); }
    // Gives the permission bits alone, without the file type, or -1 when the file does not exist.
    // A test can thus expect -1 to show that nothing was created.
    int Mode() const
    {
        struct stat st {};
        return stat(m_netrc.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    }
    std::string m_netrc;
};

TEST_F(NetrcFileTest, StoreCreatesAPrivateFileAndKeepsOtherEntries)
{
    EXPECT_EQ(HsNetrcPath(), m_netrc);
    // Port and path are cut off, so "ftp.example.com:2121/pub" is stored under "ftp.example.com";
    // the blank in the password makes quotes necessary.
    ASSERT_EQ(HsFtpStorePassword("ftp.example.com:2121/pub", "me@example.com", "pa ss"), TRUE);
    EXPECT_EQ(Mode(), 0600);
    EXPECT_EQ(tvtest::ReadFileBytes(m_netrc),
              "machine ftp.example.com login me@example.com password \"pa ss\"\n");

    // A file that others could read becomes private when a password goes into it.
    tvtest::WriteFileBytes(m_netrc, "machine other login x password y\n");
    // Opens the file to group and others on purpose, so that the mode of an existing file has to
    // be corrected, not just that of a new one.
    chmod(m_netrc.c_str(), 0644);
    ASSERT_EQ(HsFtpStorePassword("ftp.example.com", "me", "secret"), TRUE);
    EXPECT_EQ(Mode(), 0600);
    EXPECT_EQ(tvtest::ReadFileBytes(m_netrc),
              "machine other login x password y\nmachine ftp.example.com login me password secret\n");

    // Without a user, a password or a server there is no entry to write, and the call reports
    // failure; a null server is accepted as an argument.
    EXPECT_EQ(HsFtpStorePassword("ftp.example.com", "", "secret"), FALSE);
    EXPECT_EQ(HsFtpStorePassword("ftp.example.com", "me", ""), FALSE);
    EXPECT_EQ(HsFtpStorePassword(nullptr, "me", "secret"), FALSE);
}

TEST_F(NetrcFileTest, PasswordMovesOutOfTheIniFile)
{
    const std::string ini = tvtest::MakeTempDir("ini") + "/Preferences.ini";
    // The key stands twice in the section and once more in another section, to show how far the
    // removal reaches.
    tvtest::WriteFileBytes(ini, "[TonevaultFTP]\r\nDomain=ftp.example.com\r\nUserName=me\r\n"
                                "Password=open sesame\r\nPassword=older copy\r\n"
                                "[Other]\r\nPassword=stays\r\n");
    ASSERT_EQ(HsFtpMoveIniPassword(ini.c_str(), "TonevaultFTP", "Password", "ftp.example.com",
                                   "me"),
              TRUE);
    const std::string left = tvtest::ReadFileBytes(ini);
    EXPECT_EQ(left.find("sesame"), std::string::npos);
    // Removing just the first line would leave the second as the key's new value, with a password
    // still in the file.
    EXPECT_EQ(left.find("older copy"), std::string::npos);
    EXPECT_NE(left.find("Domain=ftp.example.com"), std::string::npos);
    // The same key in another section is not part of the move.
    EXPECT_NE(left.find("Password=stays"), std::string::npos);
    EXPECT_EQ(Mode(), 0600);
    std::string password;
    // The first of the two values is the one that was moved.
    ASSERT_TRUE(HsNetrcFindPassword(tvtest::ReadFileBytes(m_netrc), "ftp.example.com", "me",
                                    &password));
    EXPECT_EQ(password, "open sesame");
    // Nothing is left to move.
    EXPECT_EQ(HsFtpMoveIniPassword(ini.c_str(), "TonevaultFTP", "Password", "ftp.example.com",
                                   "me"),
              FALSE);
}

TEST_F(NetrcFileTest, PasswordStaysInTheIniFileWhenItCannotBeStored)
{
    const std::string ini = tvtest::MakeTempDir("ini") + "/Version.ini";
    // With an empty user name the password cannot be stored, so it must not be taken out of the
    // INI file either, or it would be lost.
    tvtest::WriteFileBytes(ini, "[Version 12]\r\nFtpSite=ftp.example.com\r\nFtpPassword=p\r\n");
    // No user name: there is no account to keep the password for.
    EXPECT_EQ(HsFtpMoveIniPassword(ini.c_str(), "Version 12", "FtpPassword", "ftp.example.com", ""),
              FALSE);
    // Flushes first, so a change to the INI file that is still pending would show in the bytes
    // read next.
    FlushProfile(ini.c_str());
    EXPECT_NE(tvtest::ReadFileBytes(ini).find("FtpPassword=p"), std::string::npos);
    // The failed move did not leave a netrc file behind.
    EXPECT_EQ(Mode(), -1);
}

}  // namespace
