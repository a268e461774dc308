// Installing instrument modules from archives chosen on disk: each archive is unpacked safely
// into the instrument folder and its instrument added to the studio.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/VTBasics.h"
#include "hostshim/App.h"
#include "hostshim/FileDialog.h"
#include "hostshim/MsgBox.h"
#include "studio/ModuleArchive.h"
#include "studio/StudioWindow.h"
#include "studio/VTStudioDoc.h"

namespace {

// The folder the last file install chose from, for the process.
std::string g_installPath;

constexpr DWORD kOpenFlags = 492;

// Gives "/mods" for "/mods/dx7.klz" and an empty string when there is no separator or just a
// leading one. An empty result makes the next install start from the default folder again.
std::string FolderOf(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

// The instrument's name comes from the archive's file name, not its content: "C:\mods\dx7.klz"
// becomes "dx7", and "dx7.ini" is added to the doc. The name is checked before unpacking, so a bad
// one installs nothing.
int InstallModuleArchive(VTStudioDoc& doc, VTBasics* basics, const char* archive)
{
    if (basics == nullptr || archive == nullptr || basics->MainProgramType(-1) == 5)
        return 0;
    std::string name = archive;
    const size_t cut = name.find_last_of("/\\:");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    // A file name of four characters or fewer becomes empty here, which PlainModuleName then
    // refuses.
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    int added = 0;
    if (!klz::PlainModuleName(name)) {
        MessageBox(AfxGetMainWnd(),
                   (std::string(archive) +
                    "\n\nThe archive's name is not a plain module name (letters, digits, blank, "
                    "-, _ and . only).\n\nNothing was installed.")
                       .c_str(),
                   "Error installing instrument module", MB_OK);
    } else if (DecompressFile(basics, archive) == 1) {
        added = doc.AddDrivers((name + ".ini").c_str(), nullptr) != nullptr ? 1 : 0;
    }
    // Runs after a refused or failed install too; just the early return above skips it.
    doc.DrvSaveSetup(0);
    return added;
}

void TVTDrvLstWnd::InstallInstrumentModule(const char* archive, void*)
{
    InstallModuleArchive(StudioDoc, basics, archive);
}

// Starts in the folder of the last install, else in the install or data path depending on fromCd,
// and installs each chosen archive in turn.
void TVTDrvLstWnd::OnInstallFrom(bool fromCd)
{
    char start[1024] = {};
    if (!g_installPath.empty())
        std::snprintf(start, sizeof start, "%s", g_installPath.c_str());
    else if (basics != nullptr && fromCd)
        basics->MainGetInstallPath(start, sizeof start);
    else if (basics != nullptr)
        basics->MainGetDataPath(start, sizeof start);
    CFileDialog dialog(true, nullptr, nullptr, kOpenFlags, "KLZ Files (*.KLZ)|*.KLZ|",
                       owner != nullptr ? owner : this);
    // Large because a multiple choice returns all names in this one buffer. It is zeroed, so the
    // byte after a single path's terminator is 0, which the test on next relies on.
    std::string names(100000, '\0');
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(names.size());
    dialog.m_ofn.lpstrInitialDir = start;
    dialog.m_ofn.lpstrTitle = "Select Instrument Modules to Install...";
    if (dialog.DoModal() != 1)
        return;
    const char* first = names.c_str();
    // Several files come back as the folder followed by bare names, each ended by a zero: "/mods",
    // "a.klz", "b.klz" installs /mods/a.klz and /mods/b.klz. A single file comes back as one full
    // path.
    const char* next = first + std::strlen(first) + 1;
    if (*next != 0) {
        g_installPath = first;
        for (; *next != 0; next += std::strlen(next) + 1)
            InstallInstrumentModule((g_installPath + "/" + next).c_str(), nullptr);
    } else {
        g_installPath = FolderOf(first);
        InstallInstrumentModule(first, nullptr);
    }
    StudioDoc.DrvSaveSetup(0);
    StudioDoc.CalcOptimalSysExBufferSize();
}
