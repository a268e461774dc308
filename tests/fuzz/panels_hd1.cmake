# PanelHD1's handling of the device's messages and short messages, in the built library.
tv_add_fuzzer(panels_hd1 ${CMAKE_CURRENT_LIST_DIR}/ProgramInputFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panels-hd1
              LIBS tveditor)
tv_test_paths(fuzz_panels_hd1 TV_PANEL_HD1_LIBRARY "$<TARGET_FILE:PanelHD1>")
add_dependencies(fuzz_panels_hd1 PanelHD1)
