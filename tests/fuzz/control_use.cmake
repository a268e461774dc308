# What every control type does with its record: painting, the pointer and a click, MIDI and
# timer ticks.
tv_add_fuzzer(control_use ${CMAKE_CURRENT_LIST_DIR}/ControlUseFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/controls
              LIBS tveditor)
