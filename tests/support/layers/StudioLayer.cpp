// Linked into the tests of the studio: the transport, the studio document and the settings
// sheet are in place before any test runs, as the program puts them in place at start-up.
#include "midi/Transport.h"
#include "studio/StudioServices.h"
#include "studio/VTSettingsSheet.h"

namespace {
const bool g_installed =
    (InstallMidiTransport(), InstallStudioServices(), InstallSettingsSheet(), true);
}  // namespace
