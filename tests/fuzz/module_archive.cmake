# The module archive reader: the fuzz bytes are a ".klz" archive, its entries unpacked in memory.
tv_add_fuzzer(module_archive ${CMAKE_CURRENT_LIST_DIR}/ModuleArchiveFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/klz
              LIBS tvstudio LAYER studio)
