# The standard MIDI file sender: the fuzz bytes become a file that is loaded and its SysEx sent.
tv_add_fuzzer(smf_transmit ${CMAKE_CURRENT_LIST_DIR}/SmfTransmitFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/shell/smf
              LIBS tvshell LAYER shell)
