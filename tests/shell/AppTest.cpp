// The application object's message boxes and the menu states of its own commands.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "TempHome.h"
#include "hostshim/Profile.h"
#include "hostshim/Wnd.h"
#include "shell/VTApp.h"
#include "tests/shell/helpers/ShellTestSupport.h"

// Exercises the message-box helpers, the application object's command handling and the move of a
// server password out of the preferences. The boxes are captured by an alert recorder, so both the
// returned answer and the recorded text, caption and buttons can be compared. Menu states are
// requested by sending update messages through the message map and reading back the variables
// handed to the update object. The password test works on real files, with the shared preferences
// path pointed at a temporary one during the call.
TEST(AutoReq, JoinTheirLinesAndMapTheButtons)
{
    tvtest::ShellAlerts alerts;
    const char* lines[] = {"first", "second", "third"};
    // Each line is joined with a newline after it, the last one included, so a count of 3 gives
    // three newlines and a count of 0 gives an empty text.
    EXPECT_EQ(AutoReq1(3, "ignored", lines), 0);
    EXPECT_EQ(AutoReq1(0, "ignored", lines), 0);
    // Two buttons are answered with the second (Cancel), three with the first (Yes).
    EXPECT_EQ(AutoReq2(2, "ignored", nullptr, lines), 0);
    EXPECT_EQ(AutoReq3(1, "ignored", nullptr, nullptr, lines), 1);
    // Stops the test here if a box is missing, because the lines below index the recorded list
    // directly.
    ASSERT_EQ(alerts.alerts.size(), 4u);
    EXPECT_EQ(alerts.alerts[0].text, "first\nsecond\nthird\n");
    EXPECT_EQ(alerts.alerts[1].text, "");
    EXPECT_EQ(alerts.alerts[2].caption, "KL");
    EXPECT_EQ(alerts.alerts[2].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(alerts.alerts[3].caption, "Tonevault");
    EXPECT_EQ(alerts.alerts[3].buttons.size(), 3u);

    // Longer texts are cut to 255 characters.
    const std::string longLine(300, 'x');
    // With its newline this text would be 301 characters long, so the cut removes the newline too.
    const char* longLines[] = {longLine.c_str()};
    AutoReq1(1, "", longLines);
    EXPECT_EQ(alerts.alerts.back().text.size(), 255u);
}

TEST(VTApp, CommandsOfTheApplicationObject)
{
    tvtest::ConfigureShellPaths();
    CVTApp app;
    // The test owns this object: it is deleted at the end and the pointer cleared, so that app
    // does not hold a dangling pointer when it is destroyed.
    app.m_basics = AllocVTBasics(nullptr);
    app.m_basics->MainProgramType(5);
    struct Case {
        UINT command;
        bool handled;
        const char* text;
    };
    // Only the first command gets its text rewritten; the last row is a command the map does not
    // handle, which must leave the text empty.
    const Case cases[] = {
        {57664, true, "About Tonevault..."},
        {57600, true, ""},
        {57670, true, ""},
        {57669, true, ""},
        {57620, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Declared inside the loop so that no state or text from one command can satisfy the
        // checks of the next.
        BYTE enable = 0, available = 0;
        int16_t check = 0;
        char text[256] = {};
        MacCmdUI ui(c.command, enable, available, check, text);
        app.MessageMap(WM_UPDATE_CMDUI, c.command, reinterpret_cast<LPARAM>(&ui));
        EXPECT_EQ(ui.GetFnDefined() != 0, c.handled);
        EXPECT_STREQ(text, c.text);
    }
    // The recent files are taken and nothing is done; a second copy is never refused.
    EXPECT_EQ(app.MessageMap(WM_COMMAND, 57616, 0), 1);
    EXPECT_EQ(app.AppAlreadyRunning(), 0);
    EXPECT_EQ(GetFrameMenuID(app.m_basics), 131u);
    EXPECT_STREQ(VTStrForProgramType(5), "Omnitone");
    delete app.m_basics;
    app.m_basics = nullptr;
}

TEST(VTApp, DownloadServerPasswordsMoveFromThePreferencesToTheNetrcFile)
{
    tvtest::ConfigureShellPaths();
    // The preferences path is a static buffer shared with other tests, so it is copied here and
    // put back right after the call, before any check can end the test early.
    char saved[256];
    std::snprintf(saved, sizeof saved, "%s", VTBasics::PreferencesIni);
    const std::string ini = tvtest::MakeTempDir("prefs") + "/Preferences.ini";
    tvtest::WriteFileBytes(ini, "[TonevaultFTP]\nDomain=ftp.test.example\nDirectory=Modules\n"
                                "UserName=modules@test.example\nPassword=s3cret-pass1\n"
                                "[Version 12]\nFtpSite=versions.test.example\nFtpUsername=checker\n");
    std::snprintf(VTBasics::PreferencesIni, sizeof VTBasics::PreferencesIni, "%s", ini.c_str());
    MoveServerPasswords();
    std::snprintf(VTBasics::PreferencesIni, sizeof VTBasics::PreferencesIni, "%s", saved);

    // Gone from the INI file, on disk too; the account stays there.
    char password[64] = {};
    // The empty default makes a removed key and an empty one read alike; the search through the
    // raw bytes below is what shows the password text has left the file.
    GetPrivateProfileString("TonevaultFTP", "Password", "", password, sizeof password, ini.c_str());
    EXPECT_STREQ(password, "");
    const std::string prefs = tvtest::ReadFileBytes(ini);
    EXPECT_EQ(prefs.find("s3cret"), std::string::npos);
    EXPECT_NE(prefs.find("UserName=modules@test.example"), std::string::npos);
    // Kept for that host and account in the user's netrc file, readable by the user alone.
    const std::string netrc = tvtest::TempHome() + "/.netrc";
    const std::string stored = tvtest::ReadFileBytes(netrc);
    EXPECT_NE(stored.find("ftp.test.example"), std::string::npos);
    EXPECT_NE(stored.find("modules@test.example"), std::string::npos);
    EXPECT_NE(stored.find("s3cret-pass1"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(netrc.c_str(), &info), 0);
    // The mask drops the file type bits from the mode, leaving the permissions: read and write for
    // the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
