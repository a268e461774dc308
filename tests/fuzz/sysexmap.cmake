# SysEx descriptors: the fuzz bytes become a descriptor INI and a binary map, both loaded.
tv_add_fuzzer(sysexmap ${CMAKE_CURRENT_LIST_DIR}/SysExMapFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/sysexmap
              LIBS tvcore)
