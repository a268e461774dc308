# The conversion of older editor definitions.
tv_add_fuzzer(old_template ${CMAKE_CURRENT_LIST_DIR}/OldTemplateFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/oldtemplates
              LIBS tveditor)
