# SysEx recognition: the fuzz bytes become a SysEx stream, a SysEx/MIDIX file and a standard MIDI
# file offered to a studio of descriptors; also the monitor's SysEx lines of the same bytes.
tv_add_fuzzer(recognition ${CMAKE_CURRENT_LIST_DIR}/RecognitionFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/midi
              LIBS tvmidi LAYER midi)
