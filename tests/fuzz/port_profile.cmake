# The port profile's reader: the fuzz bytes become the main INI, whose two port sections are read
# into port maps.
tv_add_fuzzer(port_profile ${CMAKE_CURRENT_LIST_DIR}/PortProfileFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/midi-ui/profiles
              LIBS tvmidi LAYER midi)
