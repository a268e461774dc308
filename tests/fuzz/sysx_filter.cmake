# The SysEx filter control's matching and copies over its fields and a message.
tv_add_fuzzer(sysx_filter ${CMAKE_CURRENT_LIST_DIR}/SysXFilterFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/sysx-filter
              LIBS tveditor)
