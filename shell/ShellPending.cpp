// Shell windows and services not built yet, answering neutrally until then (see ShellPending.h).
#include "shell/ShellPending.h"

#include <algorithm>
#include <iterator>

namespace {

// Preferences (502) runs the stand-in below.
constexpr UINT kNotBuilt[] = {502};

}  // namespace

bool CommandNotBuilt(UINT command)
{
    return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), command) != std::end(kNotBuilt);
}

int MainSetProperties(CWnd*, VTBasics*, CWnd*) { return 0; }

