# The remote-command parser: the fuzz bytes are one UDP datagram.
tv_add_fuzzer(remote_command ${CMAKE_CURRENT_LIST_DIR}/RemoteCommandFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/remote
              LIBS Hostshim)
