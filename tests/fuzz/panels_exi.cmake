# PanelEXi's handling of the device's messages and short messages, in the built library.
tv_add_fuzzer(panels_exi ${CMAKE_CURRENT_LIST_DIR}/ProgramInputFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panels-exi
              LIBS tveditor)
tv_test_paths(fuzz_panels_exi TV_PANEL_EXI_LIBRARY "$<TARGET_FILE:PanelEXi>")
add_dependencies(fuzz_panels_exi PanelEXi)
