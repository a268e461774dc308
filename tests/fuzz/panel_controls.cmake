# The records of the panel's knob and the controls of its kind.
tv_add_fuzzer(panel_controls ${CMAKE_CURRENT_LIST_DIR}/PanelControlFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/panel-controls
              LIBS tveditor)
