# The Unisyn bank import: the format table's rows over data sets of any shape.
tv_add_fuzzer(unisyn ${CMAKE_CURRENT_LIST_DIR}/UnisynFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/sets/unisyn
              LIBS tvsets LAYER sets)
