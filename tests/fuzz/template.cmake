# The template loader.
tv_add_fuzzer(template ${CMAKE_CURRENT_LIST_DIR}/TemplateFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/templates
              LIBS tveditor)
