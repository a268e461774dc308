# The Audio Unit instrument's state entry through the test host: the host's dictionary.
if(TARGET TonevaultAU AND TARGET tvpluginhost)
  tv_add_fuzzer(au_state ${CMAKE_CURRENT_LIST_DIR}/AuStateFuzz.cpp
                SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/austate
                LIBS tvpluginhost Hostshim)
  target_sources(fuzz_au_state PRIVATE ${CMAKE_SOURCE_DIR}/tests/plugins/vst/helpers/VstSetup.cpp)
  add_dependencies(fuzz_au_state TonevaultAU TonevaultAUView TonevaultVSTi tvresources)
  tv_test_paths(fuzz_au_state TV_AU_PLUGIN "$<TARGET_FILE:TonevaultAU>" TV_AU_VIEW "$<TARGET_FILE:TonevaultAUView>"
                              TV_VST_PLUGIN "$<TARGET_FILE:TonevaultVSTi>"
                              TV_PROGRAM_DIR "$<TARGET_FILE_DIR:Tonevault>")
endif()
