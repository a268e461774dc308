# The Nautilus module's updater of stored data, built from its source, over the core's host
# object.
tv_add_fuzzer(nautilus_update ${CMAKE_CURRENT_LIST_DIR}/NautilusUpdateFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/nautilus-update LIBS tvcore)
target_sources(fuzz_nautilus_update PRIVATE ${CMAKE_SOURCE_DIR}/panels/updater/NautilusUpdate.cpp)
