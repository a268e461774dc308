# The studio file: the fuzz bytes are decoded as a studio file and loaded into a studio, which
# is saved and loaded again.
tv_add_fuzzer(studiofile ${CMAKE_CURRENT_LIST_DIR}/StudioFileFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/studio/seeds
              LIBS tvstudio LAYER studio)
tv_test_paths(fuzz_studiofile TV_FIXTURE_DIR "${CMAKE_SOURCE_DIR}/tests/fixtures")
