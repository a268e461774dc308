# The bank converters in both directions: the fuzz bytes choose ids, patch, header fields and
# lengths, and fill both files.
tv_add_fuzzer(convert ${CMAKE_CURRENT_LIST_DIR}/ConvertFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/bank/convert
              LIBS tvbank)
# The MODX and Montage walker: the fuzz bytes are a bank slot and, optionally, a default part.
tv_add_fuzzer(modx_walk ${CMAKE_CURRENT_LIST_DIR}/ModxWalkFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/bank/modx
              LIBS tvbank)
