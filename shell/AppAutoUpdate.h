// The version check: the installed version record from the preferences INI file against the
// latest one, fetched over HTTPS from the server, folder and file name that the installed record
// gives. Only a record fetched by this run counts: a failed fetch is a failed check.
#pragma once

#include <string>

#include "hostshim/Types.h"

class VTBasics;

// One version record, as its INI file holds it in the sections "Version 12" and "Version
// Current"; missing keys read as empty texts and 0.
struct ZDVersionInfo {
    std::string productName;
    std::string updateUrl;
    std::string productIni;
    std::string ftpSite;
    std::string ftpDirectory;
    std::string ftpUsername;
    int major = 0, minor = 0, sub = 0;
    int year = 0, month = 0, day = 0, hour = 0;
    int packedDate = 0;
    int dateOverRev = 0;
    int isBeta = 0;
    int currentMajor = 0, currentMinor = 0, currentSub = 0;

    // Reads the record from an INI file (a program-style path).
    void Read(const char* iniFile);
    int Number() const { return (major << 16) | (minor << 8) | sub; }
};

class AppAutoUpdate {
public:
    // Reads the installed record and fetches the latest (reporting a failed fetch when
    // reportAll is set or the installed version is a beta).
    AppAutoUpdate(VTBasics* basics, bool reportAll);
    // Compares and reports; nothing more when the fetch failed.
    void Run();
    // 0 up to date, 1 a newer version, 2 the same version with a newer build.
    int CheckForNewVersion() const;
    // The version lines of the report (kind 2 adds the revision letters).
    std::string FormatInfo(int kind) const;
    // A field of the latest record: 0 major, 1 minor, 2 year, 3 month, 4 day, 5 hour, 6 date
    // decides, 7 beta; -1 for another field or when nothing was fetched.
    int GetParmValue(int which) const;
    // The same field of the record the last check of this process fetched.
    static int LastParmValue(int which);
    // The address the latest record is fetched from: https://FtpSite/FtpDirectory/ProductIni;
    // empty when the site or the file name cannot make one.
    static std::string VersionUrl(const ZDVersionInfo& installed);

    bool Fetched() const { return m_fetched; }
    const ZDVersionInfo& Installed() const { return m_installed; }
    const ZDVersionInfo& Latest() const { return m_latest; }

private:
    bool Told() const { return m_reportAll || m_installed.isBeta != 0; }

    VTBasics* m_basics;
    bool m_reportAll;
    bool m_fetched = false;
    ZDVersionInfo m_installed;
    ZDVersionInfo m_latest;
};
