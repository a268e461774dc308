// Linked into the tests of the MIDI layer: the transport is in place before any test runs, as
// the program puts it in place at start-up.
#include "midi/Transport.h"

namespace {
const bool g_installed = (InstallMidiTransport(), true);
}  // namespace
