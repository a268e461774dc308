# The macro interpreter: the bytes become a run's options and byte code, run against the fake
# host with a bounded step count.
tv_add_fuzzer(macro_interpreter ${CMAKE_CURRENT_LIST_DIR}/MacroInterpreterFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/macro-bytecode
              LIBS tvmacro)
# The fake host is the tests' own; both build it from the same source.
target_sources(fuzz_macro_interpreter PRIVATE ${CMAKE_SOURCE_DIR}/tests/macro/helpers/FakeMacroHost.cpp)
