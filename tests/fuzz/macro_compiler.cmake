# The macro compiler: the fuzz bytes are source text; what compiles is uncompiled and compiled again.
tv_add_fuzzer(macro_compiler ${CMAKE_CURRENT_LIST_DIR}/MacroCompilerFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/macro
              LIBS tvmacro)
