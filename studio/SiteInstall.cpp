// Module downloads over HTTPS, checked against the site's listed digests.
#include "studio/SiteInstall.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/Digest.h"
#include "hostshim/Files.h"
#include "hostshim/Https.h"
#include "hostshim/MsgBox.h"
#include "hostshim/Profile.h"
#include "studio/ModuleArchive.h"
#include "studio/VTStudioDoc.h"

namespace site {

namespace {

// Fetches a site's listing, turns it into modules and installs a chosen one. ListSite feeds
// ParseModuleList, and a Module from it is later handed to InstallSiteModule with the digest its
// archive must match before it is unpacked. Both downloads go to a temporary file in the data
// folder, which is unlinked on each way out once it exists. ListSite gives the reason for a
// failure back as text, while InstallSiteModule shows its own to the user.
constexpr const char* kListing = "Modules.txt";
// 1 << 20 is 1,048,576 bytes; the listing is read whole into a string, so this bounds that memory
// too.
constexpr uint64_t kMaxListing = 1u << 20;
constexpr uint64_t kMaxArchiveDownload = 512ull << 20;

std::string Preference(const char* key)
{
    char buffer[256] = {};
    GetPrivateProfileString("TonevaultFTP", key, "", buffer, sizeof buffer,
                            VTBasics::PreferencesIni);
    return buffer;
}

bool IsDigest(const std::string& text)
{
    // The lambda takes unsigned char because isxdigit is undefined for the negative values a plain
    // char can hold.
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A unique file of the data folder for a download (POSIX path); empty when none can be made.
std::string DownloadFile(VTBasics* basics, const std::string& stem)
{
    char data[1024] = {};
    basics->MainGetDataPath(data, sizeof data);
    Win2PosixPath(data, true);
    // For "Bass.klz" the name ends in "/.Bass.klz.XXXXXX"; mkstemp replaces the six X's in place,
    // so the pattern is the real path afterwards.
    std::string pattern = std::string(data) + "/." + stem + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    // mkstemp has already created the file, so closing it keeps the name reserved for the
    // download, which opens it by path.
    close(fd);
    return pattern;
}

void Tell(const std::string& text, const char* caption)
{
    MessageBox(AfxGetMainWnd(), text.c_str(), caption, MB_OK);
}

// The pointer refers to the Site's own string, so it holds only while that Site lives unchanged.
const char* UserOf(const Site& site) { return site.user.empty() ? nullptr : site.user.c_str(); }
const char* PasswordOf(const Site& site)
{
    return site.password.empty() ? nullptr : site.password.c_str();
}

}  // namespace

Site ProductSite(VTBasics*)
{
    // The password stays empty, so PasswordOf passes null for this site.
    Site product;
    product.server = Preference("Domain");
    product.folder = Preference("Directory");
    product.user = Preference("UserName");
    return product;
}

std::vector<Module> ParseModuleList(const std::string& text)
{
    std::vector<Module> modules;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The listing is read in binary, so CRLF lines keep their '\r', which would make a
        // 64-digit digest 65 characters long and lose the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Splitting at the last blank lets file names hold blanks: "Grand Piano.klz <digest>"
        // gives "Grand Piano.klz". A line that ends in a blank gets an empty digest and is skipped
        // below.
        const size_t blank = line.find_last_of(' ');
        if (blank == std::string::npos)
            continue;
        Module module;
        module.file = line.substr(0, blank);
        while (!module.file.empty() && module.file.back() == ' ')
            module.file.pop_back();
        module.digest = Lower(line.substr(blank + 1));
        // More than 4 characters means that something stands before the extension, and it keeps
        // the substr start from going below zero.
        if (module.file.size() <= 4 || Lower(module.file.substr(module.file.size() - 4)) != ".klz" ||
            !IsDigest(module.digest))
            continue;
        module.name = module.file.substr(0, module.file.size() - 4);
        if (!klz::PlainModuleName(module.name) || module.name.find("Panel") != std::string::npos)
            continue;
        modules.push_back(std::move(module));
    }
    // Names that differ only in case keep the order of the listing.
    std::stable_sort(modules.begin(), modules.end(), [](const Module& a, const Module& b) {
        return Lower(a.name) < Lower(b.name);
    });
    return modules;
}

bool ListSite(VTBasics* basics, const Site& site, std::vector<Module>* modules,
              std::string* error)
{
    // Cleared first, so a failure leaves an empty list and not the modules of the site listed
    // before.
    modules->clear();
    const std::string url =
        HsHttpsFileUrl(site.server.c_str(), site.folder.c_str(), kListing);
    if (url.empty()) {
        *error = "\"" + site.server + "\" is not a site name (a host, optionally with a port).";
        return false;
    }
    const std::string local = DownloadFile(basics, "Modules.txt");
    if (local.empty()) {
        *error = "No file could be made in the data folder.";
        return false;
    }
    HsHttpsLimits limits;
    limits.maxBytes = kMaxListing;
    CString reason;
    const bool fetched =
        HsHttpsGetFile(url.c_str(), local.c_str(), UserOf(site), PasswordOf(site), limits, &reason);
    std::string text;
    if (fetched) {
        std::ifstream in(local, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The text is in memory by now, so deleting before the result is checked covers success and
    // failure alike.
    unlink(local.c_str());
    if (!fetched) {
        *error = url + ": " + reason.GetBuffer();
        return false;
    }
    *modules = ParseModuleList(text);
    return true;
}

int InstallSiteModule(VTStudioDoc& doc, VTBasics* basics, const Site& site, const Module& module,
                      bool addToStudio, const Progress& progress)
{
    const char* kCaption = "Error installing instrument module";
    const std::string url = HsHttpsFileUrl(site.server.c_str(), site.folder.c_str(),
                                           module.file.c_str());
    // The Module comes from the caller, so the rules of ParseModuleList are checked again before a
    // file is made or anything is fetched.
    if (url.empty() || !klz::PlainModuleName(module.name) || !IsDigest(module.digest)) {
        Tell(module.file + "\n\nThe module's name or address is not valid.", kCaption);
        return 0;
    }
    const std::string local = DownloadFile(basics, module.file);
    if (local.empty()) {
        Tell(module.file + "\n\nNo file could be made in the data folder.", kCaption);
        return 0;
    }
    progress("Downloading " + module.file, "to " + local + "...");
    HsHttpsLimits limits;
    limits.maxBytes = kMaxArchiveDownload;
    CString reason;
    if (!HsHttpsGetFile(url.c_str(), local.c_str(), UserOf(site), PasswordOf(site), limits,
                        &reason)) {
        unlink(local.c_str());
        Tell(module.file + "\n\nThe download failed: " + reason.GetBuffer() +
                 "\n\nNothing was installed.",
             kCaption);
        return 0;
    }
    // Taken from the finished file before DecompressFile sees it. IsDigest has passed the listed
    // value as 64 digits, so an empty result here cannot match.
    if (HsSha256FileHex(local.c_str()) != Lower(module.digest)) {
        unlink(local.c_str());
        Tell(module.file +
                 "\n\nThe downloaded archive differs from the one the site lists (its SHA-256 "
                 "digest does not match).\n\nNothing was installed.",
             kCaption);
        return 0;
    }
    char folder[1024] = {};
    basics->MainGetInstrPath(folder, sizeof folder);
    progress("Installing " + module.file, std::string("to ") + folder + " folder");
    const int installed = DecompressFile(basics, local.c_str());
    // Only a result of 1 adds the instrument, under its INI name: "Bass.klz" becomes "Bass.ini".
    if (installed == 1 && addToStudio)
        doc.AddDrivers((module.name + ".ini").c_str(), nullptr);
    progress("Deleting " + local, "");
    unlink(local.c_str());
    return installed;
}

}  // namespace site
