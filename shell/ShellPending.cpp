// Shell windows and services not built yet, answering neutrally until then (see ShellPending.h).
#include "shell/ShellPending.h"

#include <algorithm>
#include <iterator>

namespace {

// Preferences (502) and the version check (35804) run the stand-ins below.
constexpr UINT kNotBuilt[] = {502, 35804};

}  // namespace

bool CommandNotBuilt(UINT command)
{
    return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), command) != std::end(kNotBuilt);
}

int MainSetProperties(CWnd*, VTBasics*, CWnd*) { return 0; }

AppAutoUpdate::AppAutoUpdate(VTBasics* basics, bool reportAll)
    : m_basics(basics), m_reportAll(reportAll)
{
}
void AppAutoUpdate::Run() {}
int AppAutoUpdate::GetParmValue(int) { return -1; }
