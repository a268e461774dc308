// The uninstall dialog and its walk of the instruments folder.
#include "shell/VTUninstall.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/MsgBox.h"
#include "core/SharedDialogs.h"
#include "shell/ShellText.h"

namespace fs = std::filesystem;

namespace {

// Lists and deletes the files of the instruments folder, two levels deep. OnOK reads the ticked
// boxes, asks once more, fetches the folder's path from VTBasics and hands it to RemoveSubDir.
// That asks UninstallRefusal first and stops with a message when a reason comes back. Otherwise
// RemoveDir empties each direct subfolder and then the folder itself. The path checks work on
// resolved paths, while the walk looks at each entry's own kind, so links are deleted and not
// entered.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// The folder with every link and "." or ".." resolved as far as it exists.
fs::path Resolved(const std::string& folder)
{
    // Both calls report through error instead of throwing. If resolving fails, the path is only
    // tidied as text, with its links left unresolved.
    std::error_code error;
    fs::path path = fs::weakly_canonical(fs::absolute(folder, error), error);
    return error ? fs::path(folder).lexically_normal() : path;
}

// Whether inner is outer or lies below it.
bool Holds(const fs::path& outer, const fs::path& inner)
{
    // Compared part by part and not as text, so /a/b holds /a/b/c but not /a/bc.
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue;  // the empty last part of a path that ends in a separator
        if (i == inner.end() || *o != *i)
            return false;
    }
    return true;
}

// The entries directly inside folder whose own kind (a link counts as itself) is or is not a
// folder; empty when folder cannot be read.
std::vector<fs::path> Entries(const std::string& folder, bool folders)
{
    std::vector<fs::path> found;
    std::error_code error;
    // The error_code forms keep an unreadable folder from throwing; a read error part way ends the
    // walk with what was found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        // symlink_status does not follow links, so a link to a folder is listed among the files
        // and RemoveDir deletes the link alone.
        const bool isFolder = fs::is_directory(it->symlink_status(kindError));
        if (!kindError && isFolder == folders)
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::string UninstallRefusal(const char* folder, const char* dataFolder)
{
    std::string given = folder != nullptr ? folder : "";
    // A trailing slash would make the link test below look at the link's target. A lone "/" is
    // kept for the root test.
    while (given.size() > 1 && given.back() == '/')
        given.pop_back();
    if (given.empty())
        return "no instruments folder is set";
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(given, error)))
        return static_cast<const char*>(
            FormatText("the instruments folder %s is a symbolic link", given.c_str()));
    const fs::path resolved = Resolved(given);
    if (resolved == resolved.root_path())
        return "the instruments folder is the root folder";
    const struct {
        std::string path;
        const char* what;
    } kept[] = {{HomeFolder(), "home"}, {dataFolder != nullptr ? dataFolder : "", "data"}};
    // An unknown home or data path is skipped. With home /home/me, the folders /home and /home/me
    // are refused, and /home/me/Instruments is accepted.
    for (const auto& k : kept) {
        if (!k.path.empty() && Holds(resolved, Resolved(k.path)))
            return static_cast<const char*>(FormatText("the instruments folder %s is or holds your %s folder %s",
                                                       given.c_str(), k.what, k.path.c_str()));
    }
    return "";
}

VTUninstall::VTUninstall(VTBasics* basics, CWnd* parent) : CDialog(kTemplate, parent), m_basics(basics)
{
}

void VTUninstall::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, kRemoveSupport, m_removeSupport);
    DDX_Check(dx, kSecondOption, m_secondOption);
}

BOOL VTUninstall::OnInitDialog()
{
    m_removeSupport = 1;
    m_secondOption = 1;
    return CDialog::OnInitDialog();
}

void VTUninstall::OnOK()
{
    UpdateData(TRUE);
    const char* title = AfxGetAppName();
    if (m_removeSupport != 0 &&
        ::MessageBox(this, "Are you sure you want to remove all Instrument Support files?", title,
                   MB_YESNO) == IDYES) {
        // Stays empty without m_basics, and an empty path is refused by UninstallRefusal.
        char folder[256] = {};
        if (m_basics != nullptr)
            m_basics->MainGetInstrPath(folder, sizeof folder);
        if (RemoveSubDir(folder))
            ::MessageBox(this, "All Instrument Support directories successfully removed!", title, MB_OK);
    }
    // The dialog closes with IDOK even after a "No" or a refusal.
    EndDialog(IDOK);
}

int VTUninstall::MessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control's id; the high word carries the notification code.
    if (message == WM_COMMAND && (wParam & 0xFFFF) == kHelp) {
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(kHelpContext, 0);
        return 1;
    }
    return CDialog::MessageMap(message, wParam, lParam);
}

bool VTUninstall::RemoveSubDir(const char* folder)
{
    char data[256] = {};
    if (m_basics != nullptr)
        m_basics->MainGetDataPath(data, sizeof data);
    const std::string refusal = UninstallRefusal(folder, data);
    if (!refusal.empty()) {
        const std::string text = "Nothing was removed: " + refusal + ".";
        ::MessageBox(this, text.c_str(), AfxGetAppName(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Subfolders go first, because the folder itself can only be removed once they are gone. A
    // folder nested deeper is not entered, so it keeps its parents in place.
    for (const fs::path& sub : Entries(folder, true))
        RemoveDir(sub.string());
    RemoveDir(folder);
    return true;
}

void VTUninstall::RemoveDir(const std::string& folder)
{
    std::error_code error;
    for (const fs::path& file : Entries(folder, false)) {
        SetDlgItemText(kFile, file.c_str());
        // A link goes, what it points to stays.
        fs::remove(file, error);
    }
    // Only an empty folder goes; anything left in it keeps it, silently.
    fs::remove(folder, error);
}

int RunUninstallDialog(CWnd* parent, VTBasics* basics)
{
    // Declared before the dialog so that it is destroyed after it and covers the dialog's whole
    // life.
    DialogResourceScope resources;
    VTUninstall dialog(basics, parent);
    return static_cast<int>(dialog.DoModal());
}
