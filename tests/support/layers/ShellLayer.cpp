// Linked into the tests of the shell: every layer's services are in place before any test
// runs, as the program puts them in place at start-up.
#include "shell/ShellServices.h"

namespace {
const bool g_installed = (InstallLayerServices(), true);
}  // namespace
