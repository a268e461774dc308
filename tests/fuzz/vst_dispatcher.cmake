# The VST instrument's dispatcher through the test host: state chunks and host event lists.
if(TARGET TonevaultVSTi AND TARGET tvpluginhost)
  tv_add_fuzzer(vst_dispatcher ${CMAKE_CURRENT_LIST_DIR}/VstDispatcherFuzz.cpp
                SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/vstdispatcher
                LIBS tvpluginhost Hostshim)
  target_sources(fuzz_vst_dispatcher PRIVATE ${CMAKE_SOURCE_DIR}/tests/plugins/vst/helpers/VstSetup.cpp)
  add_dependencies(fuzz_vst_dispatcher TonevaultVSTi tvresources)
  tv_test_paths(fuzz_vst_dispatcher TV_VST_PLUGIN "$<TARGET_FILE:TonevaultVSTi>"
                                    TV_PROGRAM_DIR "$<TARGET_FILE_DIR:Tonevault>")
endif()
