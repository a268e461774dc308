# PanelGlobal's handling of the device's messages, in the built library.
tv_add_fuzzer(panels_global ${CMAKE_CURRENT_LIST_DIR}/GlobalRepliesFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panels-global
              LIBS tveditor)
tv_test_paths(fuzz_panels_global TV_PANEL_GLOBAL_LIBRARY "$<TARGET_FILE:PanelGlobal>")
add_dependencies(fuzz_panels_global PanelGlobal)
