# The tips window's text: the fuzz bytes are a tips file.
tv_add_fuzzer(tips ${CMAKE_CURRENT_LIST_DIR}/TipsFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/tips
              LIBS tvshell LAYER shell)
