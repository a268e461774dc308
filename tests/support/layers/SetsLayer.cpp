// Linked into the tests of the sets: the layers below and the sets' own services are in place
// before any test runs, as the program puts them in place at start-up.
#include "bank/BankServices.h"
#include "midi/Transport.h"
#include "sets/SetServices.h"
#include "studio/StudioServices.h"

namespace {
const bool g_installed = (InstallMidiTransport(), InstallStudioServices(), InstallBankServices(),
                          InstallSetServices(), true);
}  // namespace
