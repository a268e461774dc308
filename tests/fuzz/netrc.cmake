# The netrc reader and writer: the fuzz bytes are a netrc file into which a password is set.
tv_add_fuzzer(netrc ${CMAKE_CURRENT_LIST_DIR}/NetrcFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/netrc
              LIBS Hostshim)
