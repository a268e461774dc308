# Run by ctest for one test executable before it runs any test (tv_add_test_groups writes the
# variables): lists the executable's GoogleTest tests when it is newer than the list, and adds
# a ctest test for each group of tests of one suite. A group runs in one process, so the start
# of a large sanitizer build is paid once per group rather than once per test. Tests named long
# (TV_GROUP_LONG, patterns of Suite.Test) run one a process instead.
if(NOT EXISTS "${TV_GROUP_EXE}")
  # As GoogleTest's own discovery does: a test that fails names what was not built.
  add_test("${TV_GROUP_TARGET}_NOT_BUILT" "${TV_GROUP_TARGET}_NOT_BUILT")
  return()
endif()

# Listed again when the executable, this script or the settings that include it changed.
if(NOT EXISTS "${TV_GROUP_LIST}" OR "${TV_GROUP_EXE}" IS_NEWER_THAN "${TV_GROUP_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${TV_GROUP_LIST}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${TV_GROUP_LIST}")
  execute_process(COMMAND "${TV_GROUP_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${TV_GROUP_WORKDIR}" TIMEOUT 60
                  RESULT_VARIABLE listed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${TV_GROUP_EXE} --gtest_list_tests failed (${listed}):\n${output}${errors}")
  endif()
  # "Suite." lines, each followed by its "  Test" lines; a parameter's note follows a '#'.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(text "# Written by TestGroups.cmake from ${TV_GROUP_EXE} --gtest_list_tests\n")
  # The properties every test of the executable gets.
  set(properties "WORKING_DIRECTORY [==[${TV_GROUP_WORKDIR}]==]")
  if(TV_GROUP_LABELS)
    string(APPEND properties " LABELS [==[${TV_GROUP_LABELS}]==]")
  endif()
  if(TV_GROUP_LOCK)
    string(APPEND properties " RESOURCE_LOCK [==[${TV_GROUP_LOCK}]==]")
  endif()
  set(suite "")
  set(group "")
  set(count 0)
  set(number 0)
  set(pending "")
  set(split FALSE)
  # Closes the group being filled, named after its suite alone while the suite has one group.
  macro(tv_close_group)
    if(count GREATER 0)
      math(EXPR number "${number} + 1")
      string(JOIN ":" filter ${group})
      list(APPEND pending "${number}|${filter}")
      set(group "")
      set(count 0)
    endif()
  endmacro()
  macro(tv_close_suite)
    tv_close_group()
    list(LENGTH pending groups)
    foreach(entry IN LISTS pending)
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 n)
      list(GET parts 1 filter)
      if(TV_GROUP_SIZE EQUAL 1)
        set(name "${filter}")
      elseif(groups EQUAL 1)
        set(name "${suite}")
        if(NOT split)
          set(filter "${suite}.*")
        endif()
      else()
        set(name "${suite}/${n}")
      endif()
      string(APPEND text "add_test([==[${name}]==] [==[${TV_GROUP_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
                         "set_tests_properties([==[${name}]==] PROPERTIES ${properties})\n")
    endforeach()
    set(pending "")
    set(number 0)
    set(split FALSE)
  endmacro()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([^ ]+)\\.$")
      tv_close_suite()
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
      set(test "${CMAKE_MATCH_1}")
      set(long FALSE)
      foreach(pattern IN LISTS TV_GROUP_LONG)
        if("${suite}.${test}" MATCHES "${pattern}")
          set(long TRUE)
        endif()
      endforeach()
      if(test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
        # Left out, as GoogleTest leaves it out.
      elseif(long)
        # A long test runs alone, started before the others, so that it runs beside them; the
        # group of its suite names the others.
        set(split TRUE)
        string(APPEND text "add_test([==[${suite}.${test}]==] [==[${TV_GROUP_EXE}]==] "
                           "[==[--gtest_filter=${suite}.${test}]==])\n"
                           "set_tests_properties([==[${suite}.${test}]==] PROPERTIES ${properties} COST 1000)\n")
      else()
        if(count EQUAL TV_GROUP_SIZE)
          tv_close_group()
        endif()
        list(APPEND group "${suite}.${test}")
        math(EXPR count "${count} + 1")
      endif()
    endif()
  endforeach()
  tv_close_suite()
  file(WRITE "${TV_GROUP_LIST}" "${text}")
endif()
include("${TV_GROUP_LIST}")
