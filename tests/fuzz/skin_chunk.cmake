# The SKIN chunk of a template.
tv_add_fuzzer(skin_chunk ${CMAKE_CURRENT_LIST_DIR}/SkinChunkFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/skin_chunk
              LIBS tveditor)
