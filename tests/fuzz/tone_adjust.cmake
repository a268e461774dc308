# The tone-adjust catalogue asked for numbers and values from patch bytes, built in from its sources.
tv_add_fuzzer(tone_adjust ${CMAKE_CURRENT_LIST_DIR}/ToneAdjustFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/tone-adjust LIBS tveditor)
foreach(file ToneAdjust ToneAdjustHD1 ToneAdjustNames ToneAdjustSetup ToneAdjustValues)
  target_sources(fuzz_tone_adjust PRIVATE ${CMAKE_SOURCE_DIR}/panels/hub/ToneAdjust/${file}.cpp)
endforeach()
set_source_files_properties(${CMAKE_SOURCE_DIR}/panels/hub/ToneAdjust/ToneAdjust.cpp
                            ${CMAKE_SOURCE_DIR}/panels/hub/ToneAdjust/ToneAdjustHD1.cpp
                            ${CMAKE_SOURCE_DIR}/panels/hub/ToneAdjust/ToneAdjustNames.cpp
                            ${CMAKE_SOURCE_DIR}/panels/hub/ToneAdjust/ToneAdjustSetup.cpp
                            ${CMAKE_SOURCE_DIR}/panels/hub/ToneAdjust/ToneAdjustValues.cpp
                            TARGET_DIRECTORY fuzz_tone_adjust PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
