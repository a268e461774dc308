// Shell windows and services not built yet, answering neutrally until then (see ShellPending.h).
#include "shell/ShellPending.h"

#include <algorithm>
#include <iterator>

namespace {

// The version check (35804) and About (57664) run the stand-ins below; the tag list (568) needs
// the collection's tag dialog.
constexpr UINT kNotBuilt[] = {568, 35804, 57664};

}  // namespace

bool CommandNotBuilt(UINT command)
{
    return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), command) != std::end(kNotBuilt);
}

AppAutoUpdate::AppAutoUpdate(VTBasics* basics, bool reportAll)
    : m_basics(basics), m_reportAll(reportAll)
{
}
void AppAutoUpdate::Run() {}
int AppAutoUpdate::GetParmValue(int) { return -1; }

DiskStructure::DiskStructure(VTBasics* basics, const char*, UINT firstCommand)
    : m_basics(basics), m_firstCommand(firstCommand)
{
}
int DiskStructure::Create() { return 0; }
void DiskStructure::BuildMenu(CMenu*) {}
int DiskStructure::ProcessFiles(const char*, const char*) { return 0; }

void ShowAboutPicture(const char*) {}
int RunAboutDialog(VTBasics*) { return 0; }
