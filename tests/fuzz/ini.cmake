# The INI engine: the fuzz bytes become an INI file that is read, looked up, changed and written.
tv_add_fuzzer(ini ${CMAKE_CURRENT_LIST_DIR}/IniFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/ini
              LIBS Hostshim)
