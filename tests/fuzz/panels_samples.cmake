# The sample catalogue: its cache file reader built from its sources, and its handling of the
# device's replies in the built library.
tv_add_fuzzer(panels_sample_cache ${CMAKE_CURRENT_LIST_DIR}/SampleCacheFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panels-sample-cache LIBS tveditor)
target_sources(fuzz_panels_sample_cache PRIVATE
               ${CMAKE_SOURCE_DIR}/panels/widgets/PanelSampleLists/SampleBank.cpp
               ${CMAKE_SOURCE_DIR}/panels/widgets/PanelSampleLists/SampleInfo.cpp
               ${CMAKE_SOURCE_DIR}/panels/widgets/PanelSampleLists/SampleInfoV2.cpp
               ${CMAKE_SOURCE_DIR}/panels/widgets/PanelSampleLists/SampleInfoFile.cpp
               ${CMAKE_SOURCE_DIR}/panels/widgets/PanelSampleLists/SamplePopups.cpp
               ${CMAKE_SOURCE_DIR}/panels/widgets/PanelSampleLists/SampleReferences.cpp
               ${CMAKE_SOURCE_DIR}/panels/widgets/PanelSampleLists/SampleTables.cpp
               ${CMAKE_SOURCE_DIR}/panels/frame/NautilusSysEx.cpp)
tv_add_fuzzer(panels_sample_replies ${CMAKE_CURRENT_LIST_DIR}/SampleListsFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panels-sample-replies LIBS tveditor)
tv_test_paths(fuzz_panels_sample_replies TV_SAMPLE_LISTS_LIBRARY "$<TARGET_FILE:PanelSampleLists>")
add_dependencies(fuzz_panels_sample_replies PanelSampleLists)
# It reads the catalogue the library made, whose classes' type records stay inside the library.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/SampleListsFuzz.cpp PROPERTIES COMPILE_OPTIONS
                            -fno-sanitize=vptr)
# Its sample pop-ups, start offsets and value texts in the built library.
tv_add_fuzzer(panels_sample_popups ${CMAKE_CURRENT_LIST_DIR}/SamplePopupsFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panels-sample-popups LIBS tveditor)
target_sources(fuzz_panels_sample_popups PRIVATE ${CMAKE_SOURCE_DIR}/panels/frame/NautilusSysEx.cpp)
tv_test_paths(fuzz_panels_sample_popups TV_SAMPLE_LISTS_LIBRARY "$<TARGET_FILE:PanelSampleLists>")
add_dependencies(fuzz_panels_sample_popups PanelSampleLists)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/SamplePopupsFuzz.cpp PROPERTIES COMPILE_OPTIONS
                            -fno-sanitize=vptr)
