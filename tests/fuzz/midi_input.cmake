# The MIDI input byte parser and an input port's receive rules, fed bytes from outside.
tv_add_fuzzer(midi_input ${CMAKE_CURRENT_LIST_DIR}/MidiInputFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/midi-input
              LIBS tvmidi Hostshim LAYER midi)
