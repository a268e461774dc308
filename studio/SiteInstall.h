// Installing instrument modules from a download site over HTTPS. The site lists its archives in
// "Modules.txt", one "<file name> <SHA-256 hex>" per line; an archive is unpacked only when its
// digest matches the listed one.
#pragma once

#include <functional>
#include <string>
#include <vector>

class VTBasics;
class VTStudioDoc;

namespace site {

// A site: a host with an optional port, a folder and an account (the password in memory only;
// without one the user's netrc file gives it).
struct Site {
    std::string server;
    std::string folder;
    std::string user;
    std::string password;
};

struct Module {
    std::string name;    // the module name: the file name without ".klz"
    std::string file;    // "<name>.klz"
    std::string digest;  // 64 lower-case hexadecimal digits
};

// The product's download site: section "TonevaultFTP" of the preferences INI file.
Site ProductSite(VTBasics* basics);

// The modules of a listing, sorted by name without regard to case: lines that are not a plain
// ".klz" file name and a SHA-256 digest are skipped, and so are names holding "Panel".
std::vector<Module> ParseModuleList(const std::string& text);

// Fetches and reads the site's listing; false with the reason.
bool ListSite(VTBasics* basics, const Site& site, std::vector<Module>* modules,
              std::string* error);

// What the install is doing: a line and its detail.
using Progress = std::function<void(const std::string& what, const std::string& detail)>;

// Downloads one module into the data folder, checks its digest, unpacks it into the instrument
// folder, deletes the download and, when asked, adds the instrument to the studio. 1 when
// unpacked; 0 after telling the user why not (nothing installed).
int InstallSiteModule(VTStudioDoc& doc, VTBasics* basics, const Site& site, const Module& module,
                      bool addToStudio, const Progress& progress);

}  // namespace site
