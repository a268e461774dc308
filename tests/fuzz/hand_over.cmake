# The hand-over message of a later start: the fuzz bytes are what arrives over the socket.
tv_add_fuzzer(hand_over ${CMAKE_CURRENT_LIST_DIR}/HandOverFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/handover
              LIBS Hostshim)
