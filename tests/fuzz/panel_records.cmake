# The records of every control type the registry makes.
tv_add_fuzzer(panel_records ${CMAKE_CURRENT_LIST_DIR}/PanelRecordFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/controls
              LIBS tveditor)
