# The supported-instrument list written from a page template and module INIs.
tv_add_fuzzer(web_list ${CMAKE_CURRENT_LIST_DIR}/WebListFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/studio/web
              LIBS tvstudio LAYER studio)
