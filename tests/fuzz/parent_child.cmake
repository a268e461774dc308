# The parent/child library over random objects and short data files, in the built library.
tv_add_fuzzer(parent_child ${CMAKE_CURRENT_LIST_DIR}/ParentChildFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/parent-child LIBS tvsets)
tv_test_paths(fuzz_parent_child TV_PANEL_PARENTCHILD_LIBRARY "$<TARGET_FILE:PanelParentChild>")
add_dependencies(fuzz_parent_child PanelParentChild)
