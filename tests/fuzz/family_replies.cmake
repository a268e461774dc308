# The instrument families' transfers: the fuzz bytes choose the family and header and are the
# instrument's replies.
tv_add_fuzzer(family_replies ${CMAKE_CURRENT_LIST_DIR}/FamilyRepliesFuzz.cpp
              SEEDS ${CMAKE_SOURCE_DIR}/tests/fixtures/family
              LIBS tvmidi LAYER midi)
