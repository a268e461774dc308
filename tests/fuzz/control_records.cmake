# The control records: "CMMN", "CTRL" and the compact record.
tv_add_fuzzer(control_records ${CMAKE_CURRENT_LIST_DIR}/ControlRecordFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/controls
              LIBS tveditor)
