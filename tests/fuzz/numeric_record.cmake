# The Numeric control's "NUMB" record and its texts.
tv_add_fuzzer(numeric_record ${CMAKE_CURRENT_LIST_DIR}/NumericRecordFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/numeric
              LIBS tveditor)
