// Ends the MIDI system once all tests of the process have run, as the library's shut-down does,
// so that the JACK server is not left with the clients of a finished process.
#include <gtest/gtest.h>

#include "hostshim/Midi.h"

namespace {

class MidiSystemEnvironment : public ::testing::Environment {
public:
    void TearDown() override { destroyCoreMIDI(); }
};

[[maybe_unused]] ::testing::Environment* const g_midiSystem =
    ::testing::AddGlobalTestEnvironment(new MidiSystemEnvironment);

}  // namespace
