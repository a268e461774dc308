# The fills of a new data file from a picked MIDIX, standard MIDI or headerless file.
tv_add_fuzzer(studioimport ${CMAKE_CURRENT_LIST_DIR}/StudioImportFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/studio/import
              LIBS tvstudio LAYER studio)
