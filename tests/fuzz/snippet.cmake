# A snippet's text as the data INI file holds it: the values of a block.
tv_add_fuzzer(snippet ${CMAKE_CURRENT_LIST_DIR}/SnippetFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/snippets
              LIBS tveditor)
