# The editor document's MIDI input over the demo program's template.
tv_add_fuzzer(editor_midi ${CMAKE_CURRENT_LIST_DIR}/EditorMidiFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/editor-midi
              LIBS tveditor)
tv_test_paths(fuzz_editor_midi TV_RESOURCE_BUILD_DIR "${TV_RESOURCE_BUILD_DIR}")
add_dependencies(fuzz_editor_midi tvresources)
