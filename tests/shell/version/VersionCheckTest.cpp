// The version check against a real HTTPS server on 127.0.0.1: newer, newer build, same and older
// versions; a failed, cut or untrusted fetch is a failed check, never a stale file's report.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempHome.h"
#include "core/VTBasics.h"
#include "hostshim/Https.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "net/HttpsServer.h"
#include "shell/AppAutoUpdate.h"

namespace {

using tvtest::HttpsServer;

// Hands the checker its two paths from plain strings, so a test decides which preferences file and
// which data folder it sees. SetUp fills both strings before a test body makes an AppAutoUpdate
// with this object.
class FolderBasics : public VTBasics {
public:
    std::string preferences, data;
    int MainGetPreferencesIni(char* buffer, int size) override
    {
        // snprintf returns the length the whole path needs, not counting the final zero. A result
        // of size or more therefore means that the buffer holds a cut path.
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", preferences.c_str());
    }
    int MainGetDataPath(char* buffer, int size) override
    {
        return std::snprintf(buffer, static_cast<size_t>(size), "%s", data.c_str());
    }
};

// Answers every alert with the button named answer (else the first) and records it.
class Alerts {
public:
    explicit Alerts(std::string answer = "No") : m_answer(std::move(answer))
    {
        // The hook keeps the address of this object, so it must not move while the hook is set.
        // The destructor sets null instead of putting back an earlier hook, so two of these must
        // not overlap.
        HsSetAlertHook(&Alerts::Answer, this);
    }
    ~Alerts() { HsSetAlertHook(nullptr, nullptr); }
    struct Shown {
        std::string caption, text;
    };
    std::vector<Shown> shown;

private:
    // Static because the hook is a plain function pointer; the object comes back through self. The
    // return value is the index of the pressed button.
    static int Answer(const HsAlert& alert, void* self)
    {
        auto* me = static_cast<Alerts*>(self);
        me->shown.push_back({alert.caption, alert.text});
        for (int i = 0; i < alert.buttonCount; ++i) {
            // The button text must match exactly. With the buttons Yes and No, the answer "No"
            // gives 1; a box with just OK matches nothing and falls through to button 0.
            if (me->m_answer == alert.buttons[i])
                return i;
        }
        return 0;
    }
    std::string m_answer;
};

// A version INI file; extra lines go into its section "Version 12".
std::string Record(const char* version, int year, int month, int day, int hour, int dateOverRev,
                   int beta, const char* updateUrl = "https://www.orvane.example/get.html",
                   const std::string& extra = "")
{
    // Parts that sscanf cannot read stay 0, so "12.1" would give 12, 1 and 0.
    int major = 0, minor = 0, sub = 0;
    std::sscanf(version, "%d.%d.%d", &major, &minor, &sub);
    char text[1024];
    // The extra lines are put before "[Version Current]", which keeps them in the first section.
    // They must end with a newline, or the next section header would be joined to the last of
    // them.
    std::snprintf(text, sizeof text,
                  "[Version 12]\nProductName=Tonevault\nUpdateURL=%s\nMajor=%d\nMinor=%d\n"
                  "Sub=%d\nYear=%d\nMonth=%d\nDay=%d\nHour=%d\nDateOverRev=%d\nIsBeta=%d\n%s"
                  "[Version Current]\nMajor=%d\nMinor=%d\nSub=%d\n",
                  updateUrl, major, minor, sub, year, month, day, hour, dateOverRev, beta,
                  extra.c_str(), major, minor, sub);
    return text;
}

class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_served = tvtest::MakeTempDir("served");
        std::string error;
        // The server has to run before Install below, because the installed record holds its
        // address.
        ASSERT_TRUE(m_server.Start(m_served, &error)) << error;
        // This setting outlives the fixture object, so TearDown takes it back for the tests that
        // follow.
        HsHttpsSetTestAuthority(HttpsServer::AuthorityFile().c_str());
        m_basics.data = tvtest::MakeTempDir("data");
        m_basics.preferences = tvtest::MakeTempDir("prefs") + "/Preferences.ini";
        Install("12.1.3", 0, m_server.Base().substr(8));
    }
    void TearDown() override { HsHttpsSetTestAuthority(nullptr); }

    void Install(const char* version, int beta, const std::string& site,
                 const std::string& folder = "Versions")
    {
        // The cached copy is dropped first, so that the file written next is the one read. The
        // case loops rewrite the same path and could otherwise see the record of the case before.
        FlushProfile(m_basics.preferences.c_str());
        tvtest::WriteFileBytes(m_basics.preferences,
                               Record(version, 2024, 1, 15, 0, 0, beta,
                                      "https://www.orvane.example/get.html",
                                      "ProductIni=TonevaultVersion.ini\nFtpSite=" + site +
                                          "\nFtpDirectory=" + folder + "\n"));
    }
    void Serve(const std::string& record)
    {
        // Folder and file name must agree with FtpDirectory and ProductIni as Install writes them.
        const std::string folder = m_served + "/Versions";
        std::filesystem::create_directories(folder);
        tvtest::WriteFileBytes(folder + "/TonevaultVersion.ini", record);
    }

    std::string m_served;
    HttpsServer m_server;
    FolderBasics m_basics;
};

TEST_F(VersionCheck, ComparesTheFetchedRecordWithTheInstalledOne)
{
    // Result 1 is a newer version, 2 a newer build of the same version, 0 nothing to offer. A
    // later build counts when DateOverRev is 1: hour 1 against hour 0 gives 2, while a date a
    // whole year later with DateOverRev 0 still gives 0. The version goes before the date, so
    // 12.2.0 is not replaced by a 12.1.9 built later.
    struct Case {
        const char* what;
        const char* installed;
        std::string latest;
        int result;
        const char* shows;
    } cases[] = {
        {"newer", "12.1.3", Record("12.1.4", 2024, 2, 1, 0, 0, 0), 1,
         "Download the latest release now?"},
        {"newer build", "12.1.3", Record("12.1.3", 2024, 1, 15, 1, 1, 0), 2, "(Rev. B)"},
        {"same build date decides", "12.1.3", Record("12.1.3", 2024, 1, 15, 0, 1, 0), 0,
         "Your version is up to date."},
        {"later build, date not deciding", "12.1.3", Record("12.1.3", 2025, 1, 1, 0, 0, 0), 0,
         "Your version is up to date."},
        {"installed newer", "12.2.0", Record("12.1.9", 2025, 1, 1, 0, 0, 0), 0,
         "Your version is up to date."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.installed, 0, m_server.Base().substr(8));
        Serve(c.latest);
        Alerts alerts;
        // Install and Serve must be done by now: the record is expected to be there before
        // CheckForNewVersion or Run is called.
        AppAutoUpdate update(&m_basics, true);
        ASSERT_TRUE(update.Fetched());
        EXPECT_EQ(update.CheckForNewVersion(), c.result);
        update.Run();
        // One box even for result 0, since the checker was made with true. The default answer No
        // declines a download, so no second box follows.
        ASSERT_EQ(alerts.shown.size(), 1u);
        const std::string all = alerts.shown[0].caption + "\n" + alerts.shown[0].text;
        EXPECT_NE(all.find(c.shows), std::string::npos) << all;
        EXPECT_NE(all.find("Installed Version: " + std::string(c.installed)), std::string::npos)
            << all;
        if (c.result != 0) {
            EXPECT_NE(all.find("Tonevault: Update Version Information"), std::string::npos);
        }
    }
}

TEST_F(VersionCheck, TheReportLinesAndFields)
{
    Serve(Record("12.1.3", 2024, 2, 3, 1, 1, 0));
    AppAutoUpdate update(&m_basics, true);
    EXPECT_EQ(update.FormatInfo(2),
              "Installed Version: 12.1.3 , built 01/15/2024 (Rev. A)\n"
              "Current Version: 12.1.3 , built 02/03/2024 (Rev. B)\n\n"
              "Latest Release Version: 12.1.3");
    // The served numbers in the order of Record's arguments, but without Sub: 12, 1, then 2024, 2,
    // 3, hour 1, DateOverRev 1, IsBeta 0. Index 8 is past the last field and gives -1.
    const int fields[] = {12, 1, 2024, 2, 3, 1, 1, 0, -1};
    for (int which = 0; which < 9; ++which) {
        EXPECT_EQ(update.GetParmValue(which), fields[which]) << which;
        // The static call needs no object and must agree with the check just made.
        EXPECT_EQ(AppAutoUpdate::LastParmValue(which), fields[which]) << which;
    }
}

// A stale local file that says a newer version exists is never read: the check failed.
TEST_F(VersionCheck, AFailedFetchIsAFailedCheckNeverAStaleFile)
{
    // Same name as the fetched file and a higher version than the served 12.1.4, so reading it by
    // mistake would show up as an offer of 13.0.0.
    tvtest::WriteFileBytes(m_basics.data + "/TonevaultVersion.ini",
                           Record("13.0.0", 2026, 1, 1, 0, 0, 0));
    Serve(Record("12.1.4", 2024, 2, 1, 0, 0, 0));
    // It serves the same folder as the good server, so the file itself cannot be the cause of this
    // failure.
    HttpsServer untrusted;
    std::string error;
    ASSERT_TRUE(untrusted.Start(m_served, &error, HttpsServer::Kind::Untrusted)) << error;
    // A failure is told when the user asked (reportAll) or when the installed version is a beta; a
    // plain version checking at start stays silent.
    struct Case {
        const char* what;
        std::string site;
        std::string folder;
        int beta;
        bool reportAll;
        bool told;
    } cases[] = {
        {"unreachable, asked", "127.0.0.1:1", "Versions", 0, true, true},
        {"unreachable, at start", "127.0.0.1:1", "Versions", 0, false, false},
        {"unreachable, at start, beta", "127.0.0.1:1", "Versions", 1, false, true},
        {"cut short", m_server.Base().substr(8), "cut/Versions", 0, true, true},
        {"untrusted", untrusted.Base().substr(8), "Versions", 0, true, true},
        {"missing file", m_server.Base().substr(8), "Elsewhere", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install("12.1.3", c.beta, c.site, c.folder);
        Alerts alerts;
        AppAutoUpdate update(&m_basics, c.reportAll);
        update.Run();
        EXPECT_FALSE(update.Fetched());
        EXPECT_EQ(update.GetParmValue(0), -1);
        // ASSERT rather than EXPECT, because shown[0] below must not be read from an empty list.
        ASSERT_EQ(alerts.shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(alerts.shown[0].caption, "Error downloading version file");
            EXPECT_NE(alerts.shown[0].text.find("failed"), std::string::npos);
        }
        // The old file must also survive the failed fetch byte for byte, neither overwritten nor
        // removed.
        EXPECT_EQ(tvtest::ReadFileBytes(m_basics.data + "/TonevaultVersion.ini"),
                  Record("13.0.0", 2026, 1, 1, 0, 0, 0));
    }
}

// The update address comes from the server: only an https page is opened.
TEST_F(VersionCheck, APlainUpdateAddressIsNotOpened)
{
    Serve(Record("12.1.4", 2024, 2, 1, 0, 0, 0, "http://www.orvane.example/get.html"));
    Alerts alerts("Yes");
    AppAutoUpdate update(&m_basics, false);
    update.Run();
    // The first box offers 12.1.4, which "Yes" accepts; the second one refuses the http address.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_NE(alerts.shown[1].text.find("not a secure (https) address"), std::string::npos);
}

}  // namespace
