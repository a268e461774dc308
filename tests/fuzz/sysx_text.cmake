# The typed SysEx text of the raw SysEx entry: the fuzz bytes are read as hexadecimal and as C
# numbers.
tv_add_fuzzer(sysx_text ${CMAKE_CURRENT_LIST_DIR}/SysXTextFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/midi-ui/sysx-text
              LIBS tvmidi LAYER midi)
