// The version check over HTTPS.
#include "shell/AppAutoUpdate.h"

#include <cctype>
#include <cstdio>

#include "core/SmallServices.h"
#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/FreeFunctions.h"
#include "hostshim/Https.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "shell/ShellText.h"

namespace {

// The record fetched by the last check of this process (main thread only).
ZDVersionInfo g_lastFetched;
// Set by the first successful fetch and not cleared afterwards, so a later failed check leaves the
// earlier record readable through LastParmValue.
bool g_haveLastFetched = false;

// A version INI file is a few hundred bytes.
constexpr uint64_t kMaxVersionFile = 64 * 1024;

// The empty default makes a missing key read as an empty text, which the constructor relies on
// when it tests the user name. The buffer leaves room for 255 characters and the terminator.
std::string Text(const char* section, const char* key, const char* iniFile)
{
    char buffer[256] = {};
    GetPrivateProfileString(section, key, "", buffer, sizeof buffer, iniFile);
    return buffer;
}

// Maps the field numbers that callers pass to GetParmValue and LastParmValue, so renumbering a
// case changes both. The sub number, the product name and the addresses have no number here.
int FieldOf(const ZDVersionInfo& record, int which)
{
    switch (which) {
    case 0: return record.major;
    case 1: return record.minor;
    case 2: return record.year;
    case 3: return record.month;
    case 4: return record.day;
    case 5: return record.hour;
    case 6: return record.dateOverRev;
    case 7: return record.isBeta;
    default: return -1;
    }
}

CWnd* VersionOwner() { return AfxGetMainWnd(); }

}  // namespace

void ZDVersionInfo::Read(const char* iniFile)
{
    const char* v = "Version 12";
    productName = Text(v, "ProductName", iniFile);
    updateUrl = Text(v, "UpdateURL", iniFile);
    productIni = Text(v, "ProductIni", iniFile);
    ftpSite = Text(v, "FtpSite", iniFile);
    ftpDirectory = Text(v, "FtpDirectory", iniFile);
    ftpUsername = Text(v, "FtpUsername", iniFile);
    major = GetPrivateProfileInt(v, "Major", 0, iniFile);
    minor = GetPrivateProfileInt(v, "Minor", 0, iniFile);
    sub = GetPrivateProfileInt(v, "Sub", 0, iniFile);
    year = GetPrivateProfileInt(v, "Year", 0, iniFile);
    month = GetPrivateProfileInt(v, "Month", 0, iniFile);
    day = GetPrivateProfileInt(v, "Day", 0, iniFile);
    hour = GetPrivateProfileInt(v, "Hour", 0, iniFile);
    // Packs the build time so that a plain integer comparison orders it by year, month, day, then
    // hour. Hour and day get five bits each, month four, and year everything from bit 14 up. Year
    // 5, month 3, day 15, hour 2 gives 81920 + 3072 + 480 + 2 = 85474. The order holds only while
    // each part stays within its bits.
    packedDate = hour | (day << 5) | (month << 10) | (year << 14);
    dateOverRev = GetPrivateProfileInt(v, "DateOverRev", 0, iniFile);
    isBeta = GetPrivateProfileInt(v, "IsBeta", 0, iniFile);
    // The release version comes from its own section and is only shown in the report;
    // CheckForNewVersion compares the numbers of the "Version 12" section.
    currentMajor = GetPrivateProfileInt("Version Current", "Major", 0, iniFile);
    currentMinor = GetPrivateProfileInt("Version Current", "Minor", 0, iniFile);
    currentSub = GetPrivateProfileInt("Version Current", "Sub", 0, iniFile);
}

std::string AppAutoUpdate::VersionUrl(const ZDVersionInfo& installed)
{
    return HsHttpsFileUrl(installed.ftpSite.c_str(), installed.ftpDirectory.c_str(),
                          installed.productIni.c_str());
}

// Does the whole fetch while constructing. Each early return leaves m_fetched false, which makes
// Run do nothing and GetParmValue return -1.
AppAutoUpdate::AppAutoUpdate(VTBasics* basics, bool reportAll)
    : m_basics(basics), m_reportAll(reportAll)
{
    if (basics == nullptr)
        return;
    char preferences[1024] = {};
    basics->MainGetPreferencesIni(preferences, sizeof preferences);
    // Must come before the first Told() call, because the beta flag of the installed record can
    // switch reporting on, and before VersionUrl, which needs its server, folder and file name.
    m_installed.Read(preferences);
    const std::string url = VersionUrl(m_installed);
    if (url.empty()) {
        if (Told())
            MessageBox(VersionOwner(),
                       FormatText("The version check has no valid https address: server \"%s\", "
                                  "file \"%s\".",
                                  m_installed.ftpSite.c_str(), m_installed.productIni.c_str()),
                       "Error downloading version file", MB_OK);
        return;
    }
    char data[1024] = {};
    basics->MainGetDataPath(data, sizeof data);
    const std::string local = std::string(data) + "/" + m_installed.productIni;
    CString reason;
    HsHttpsLimits limits;
    limits.maxBytes = kMaxVersionFile;
    // An empty user name is passed on as null rather than as an empty text.
    const char* user = m_installed.ftpUsername.empty() ? nullptr : m_installed.ftpUsername.c_str();
    if (!HsHttpsGetFile(url.c_str(), local.c_str(), user, nullptr, limits, &reason)) {
        if (Told())
            MessageBox(VersionOwner(),
                       FormatText("%s\n\n%s\n\nThe check for a newer version failed.",
                                  m_installed.productIni.c_str(), reason.GetBuffer()),
                       "Error downloading version file", MB_OK);
        return;
    }
    // Read from disk as fetched, and not kept in the INI cache afterwards.
    FlushProfile(local.c_str());
    m_latest.Read(local.c_str());
    FlushProfile(local.c_str());
    // Set only after the fetch and the read are done, so an older local copy of the file never
    // counts as a result.
    m_fetched = true;
    g_lastFetched = m_latest;
    g_haveLastFetched = true;
}

int AppAutoUpdate::CheckForNewVersion() const
{
    if (!m_fetched)
        return 0;
    const int installed = m_installed.Number();
    const int latest = m_latest.Number();
    // With equal version numbers the build date counts only if the fetched record asks for it; the
    // installed record's own flag is not consulted. With that flag at 0, equal numbers mean up to
    // date whatever the dates.
    if (installed == latest && m_latest.dateOverRev != 0)
        return m_installed.packedDate < m_latest.packedDate ? 2 : 0;
    // An installed version newer than the fetched one also gives 0. For example, 12.1.3 is 786691
    // and 12.2.0 is 786944, so the first is offered the second but not the reverse.
    return installed < latest ? 1 : 0;
}

std::string AppAutoUpdate::FormatInfo(int kind) const
{
    // For kind 2 the hour field serves as the revision: hour 0 shows as "Rev. A" and hour 2 as
    // "Rev. C". The text is copied into a std::string before the temporary from FormatText ends.
    auto suffix = [kind](const ZDVersionInfo& r) {
        return kind == 2 ? std::string(FormatText(" (Rev. %c)", 'A' + r.hour).GetBuffer())
                         : std::string();
    };
    const ZDVersionInfo& i = m_installed;
    const ZDVersionInfo& l = m_latest;
    std::string text = FormatText("Installed Version: %d.%d.%d%s, built %.2d/%.2d/%.2d%s\n",
                                  i.major, i.minor, i.sub, i.isBeta ? " BETA" : " ", i.month,
                                  i.day, i.year, suffix(i).c_str())
                           .GetBuffer();
    text += FormatText("Current Version: %d.%d.%d%s, built %.2d/%.2d/%.2d%s\n\n", l.major,
                       l.minor, l.sub, l.isBeta ? " BETA" : " ", l.month, l.day, l.year,
                       suffix(l).c_str())
                .GetBuffer();
    text += FormatText("Latest Release Version: %d.%d.%d", l.currentMajor, l.currentMinor,
                       l.currentSub)
                .GetBuffer();
    return text;
}

void AppAutoUpdate::Run()
{
    if (!m_fetched)
        return;  // told already, when it is to be told
    const int result = CheckForNewVersion();
    const std::string product = m_installed.productName;
    // An update is offered even when Told() is false; that setting silences only failures and the
    // up-to-date message.
    if (result == 1 || result == 2) {
        const std::string text = FormatInfo(result) + "\n\n" +
                                 "Download the latest release now? You will need to quit\n" +
                                 product + " before running this new installer.";
        const std::string title = product + ": Update Version Information";
        if (MessageBox(VersionOwner(), text.c_str(), title.c_str(), MB_YESNO) != IDYES)
            return;
        // The address comes from the server: only an https page is handed to the browser.
        if (!HsIsHttpsUrl(m_latest.updateUrl.c_str())) {
            MessageBox(VersionOwner(),
                       FormatText("The download address is not a secure (https) address and "
                                  "was not opened:\n%s",
                                  m_latest.updateUrl.c_str()),
                       title.c_str(), MB_OK);
            return;
        }
        // Reached only after the user said yes and the address passed the https test.
        OpenWebAddressTold(VersionOwner(), m_latest.updateUrl.c_str(), title.c_str());
        return;
    }
    if (Told()) {
        const std::string text = FormatInfo(result) + "\n\nYour version is up to date.";
        MessageBox(VersionOwner(), text.c_str(), product.c_str(), MB_OK);
    }
}

int AppAutoUpdate::GetParmValue(int which) const
{
    return m_fetched ? FieldOf(m_latest, which) : -1;
}

// Needs no AppAutoUpdate object, so it can answer after the one that did the check is gone.
int AppAutoUpdate::LastParmValue(int which)
{
    return g_haveLastFetched ? FieldOf(g_lastFetched, which) : -1;
}
