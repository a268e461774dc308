# The compiled INI beside a template.
tv_add_fuzzer(compiled_ini ${CMAKE_CURRENT_LIST_DIR}/CompiledIniFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/compiled_ini
              LIBS tveditor)
