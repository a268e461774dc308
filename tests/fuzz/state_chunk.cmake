# The plug-in state chunk as a host hands it back: the VST, Audio Unit and stream paths.
tv_add_fuzzer(state_chunk ${CMAKE_CURRENT_LIST_DIR}/StateChunkFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/statechunk
              LIBS tvplugincommon LAYER sets)
