# The control list of a block in a "Block Setup" file.
tv_add_fuzzer(block_setup ${CMAKE_CURRENT_LIST_DIR}/BlockSetupFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/blocksetup
              LIBS tveditor)
