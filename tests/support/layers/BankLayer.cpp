// Linked into the tests of the bank editor: the transport, the studio and the bank editor's
// converters are in place before any test runs, as the program puts them in place at start-up.
#include "bank/BankServices.h"
#include "midi/Transport.h"
#include "studio/StudioServices.h"

namespace {
const bool g_installed = (InstallMidiTransport(), InstallStudioServices(), InstallBankServices(),
                          true);
}  // namespace
