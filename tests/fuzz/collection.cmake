# The collection and set reader, with and without nested sets.
tv_add_fuzzer(collection ${CMAKE_CURRENT_LIST_DIR}/CollectionFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/disk
              LIBS tvcore)
