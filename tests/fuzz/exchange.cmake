# The exchange formats' readers of outside bytes: the other librarian's library files, the
# user's instrument definition file that the name server updates, and a module INI's bank list.
tv_add_fuzzer(sounddiver ${CMAKE_CURRENT_LIST_DIR}/SoundDiverFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/exchange/sounddiver
              LIBS tvcollection LAYER sets)
tv_add_fuzzer(master_ins ${CMAKE_CURRENT_LIST_DIR}/MasterInsFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/exchange/masterins
              LIBS tvcollection LAYER sets)
tv_add_fuzzer(ini_banks ${CMAKE_CURRENT_LIST_DIR}/IniBanksFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/exchange/inibanks
              LIBS tvcollection LAYER sets)
