// Linked into the tests of the studio: the transport and the studio document, which runs the
// settings sheet, are in place before any test runs, as the program puts them in place at start-up.
#include "midi/Transport.h"
#include "studio/StudioServices.h"

namespace {
const bool g_installed = (InstallMidiTransport(), InstallStudioServices(), true);
}  // namespace
