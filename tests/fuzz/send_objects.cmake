# The send objects' saved settings, as the plug-in's song state carries them.
tv_add_fuzzer(send_objects ${CMAKE_CURRENT_LIST_DIR}/SendObjectsFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/sendobjects
              LIBS tvplugincommon LAYER sets)
