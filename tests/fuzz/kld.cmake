# The editor-definition reader, keeping whole chunks and reading record by record.
tv_add_fuzzer(kld ${CMAKE_CURRENT_LIST_DIR}/KldFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/disk
              LIBS tvcore)
