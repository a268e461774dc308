# The IFF data-file and library readers: the fuzz bytes become a data file, a member and a library.
tv_add_fuzzer(iff ${CMAKE_CURRENT_LIST_DIR}/IffFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/disk
              LIBS tvcore)
