# AutoSense's identity reply checks: the fuzz bytes are a mode byte and a SysEx reply.
tv_add_fuzzer(autosense_reply ${CMAKE_CURRENT_LIST_DIR}/AutoSenseReplyFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/autosense
              LIBS tvstudio LAYER studio)
