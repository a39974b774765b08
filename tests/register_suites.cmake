# Writes the ctest registration of one test binary, run after the binary
# links: one ctest test per GoogleTest suite, named <group>.<Suite>, which
# runs the whole suite in one process. Starting a sanitized test process
# costs more than most tests, so a process per test would spend most of the
# run starting processes.
#
# A test that needs a process of its own gets one, by its suite's name: every
# test of a suite whose name ends in "DeathTest" (GoogleTest's convention for
# death tests) or "Death" (ours), or in "Isolated" (tests of process-wide
# state that cannot be put back: signal dispositions, the crash handler,
# once-per-process flags) is its own ctest test, named <group>.<Suite>.<Test>.
#
# Suites of cheap tests share a process: with BATCH above 0, consecutive
# suites run together until they hold BATCH tests, as one ctest test named
# after all of them (<group>.<Suite>,<Suite>,...), so `ctest -R <Suite>`
# still finds a suite. Starting a sanitized test binary costs about a second
# of processor time, more than most unit suites take to run, and the test
# command started a thousand of them. A suite that is disabled whole, or
# whose tests go alone, is registered as before.
#
# One program may hold the tests of several folders (tests/CMakeLists.txt
# links the small test binaries into a few programs). Each folder keeps its
# own name prefix, label and batching, so the ctest names are those the
# folder had as a binary of its own: the program lists its tests with their
# source files (test_main.cpp's --vantrello_list_tests_by_file), and each
# test goes to the folder whose sources define it. A suite whose tests come
# from two folders, or a test from a file of no folder, stops the
# registration: its filter would run the other folder's tests too.
#
# Inputs (-D): EXE the test binary, WORKDIR the tests' working folder, OUT
# the file to write, and either GROUP the name prefix, LABEL the ctest label
# and BATCH (optional, 0 by default) the tests a shared process gathers, or
# GROUPS a file that sets them per folder: GROUP_NAMES, and for each name
# GROUP_LABEL_<name>, GROUP_BATCH_<name> and GROUP_FILES_<name> (its test
# sources, relative to SOURCE_DIR, which it sets too).
cmake_minimum_required(VERSION 3.25)

if(DEFINED GROUPS)
  include("${GROUPS}")
  set(list_option --vantrello_list_tests_by_file)
else()
  set(list_option --gtest_list_tests)
endif()
execute_process(
  COMMAND "${EXE}" ${list_option}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 60)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${listing_result}):\n${listing}\n${listing_errors}")
endif()

# Sound runs on OpenAL Soft's null output: no sound card needed. The test
# main prints the skip line only when every test of its run was skipped, so
# a suite with one skipped test and others passing counts as passed.
set(common_properties
  "WORKING_DIRECTORY [==[${WORKDIR}]==]"
  "ENVIRONMENT [==[ALSOFT_DRIVERS=null;ALSOFT_CONF=/dev/null]==]"
  "SKIP_REGULAR_EXPRESSION [==[vantrello-test: every test of this run was skipped]==]")

set(script "")

# Adds one ctest test running the binary on `filter`.
macro(register name filter disabled)
  string(APPEND script "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES ${properties}")
  if(${disabled})
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script ")\n")
endmacro()

# Registers the tests of one name prefix from its listing (`lines`, the
# listing's lines, --gtest_list_tests's form), appending to `script`.
function(register_group GROUP LABEL BATCH lines)
  string(JOIN " " properties "LABELS [==[${LABEL}]==]" ${common_properties})
  # The batch being gathered: its suites' names and filters, and its tests.
  set(batch_names "")
  set(batch_filters "")
  set(batch_tests 0)
  macro(flush_batch)
    if(NOT batch_names STREQUAL "")
      string(REPLACE ";" "," name "${batch_names}")
      string(REPLACE ";" ":" filter "${batch_filters}")
      set(batch_disabled FALSE)
      register("${GROUP}.${name}" "${filter}" batch_disabled)
    endif()
    set(batch_names "")
    set(batch_filters "")
    set(batch_tests 0)
  endmacro()

  # The suite under way: its name, its tests, whether each test goes alone,
  # and whether every test seen so far is disabled.
  set(suite "")
  set(suite_tests 0)
  macro(finish_suite)
    if(NOT suite STREQUAL "" AND NOT alone)
      if(BATCH GREATER 0 AND NOT suite_disabled)
        list(APPEND batch_names "${suite}")
        list(APPEND batch_filters "${suite}.*")
        math(EXPR batch_tests "${batch_tests} + ${suite_tests}")
        if(batch_tests GREATER_EQUAL BATCH)
          flush_batch()
        endif()
      else()
        register("${GROUP}.${suite}" "${suite}.*" suite_disabled)
      endif()
    endif()
  endmacro()

  foreach(line ${lines})
    # Value and type parameters are shown after a " # " comment.
    string(REGEX REPLACE " +#.*$" "" line "${line}")
    if(line MATCHES "^  +([^ ]+)$")
      # A test of the current suite.
      set(test "${CMAKE_MATCH_1}")
      math(EXPR suite_tests "${suite_tests} + 1")
      set(test_disabled FALSE)
      if(suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
        set(test_disabled TRUE)
      else()
        set(suite_disabled FALSE)
      endif()
      if(alone)
        register("${GROUP}.${suite}.${test}" "${suite}.${test}" test_disabled)
      endif()
    elseif(line MATCHES "^([^ ]+)\\.$")
      finish_suite()
      set(suite "${CMAKE_MATCH_1}")
      set(suite_disabled TRUE)
      set(suite_tests 0)
      # Typed suites carry their type's index: "Suite/0".
      if(suite MATCHES "(Death|DeathTest|Isolated)(/[0-9]+)?$")
        set(alone TRUE)
      else()
        set(alone FALSE)
      endif()
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "Unexpected line in the test list of ${EXE}: '${line}'")
    endif()
  endforeach()
  finish_suite()
  flush_batch()
  set(script "${script}" PARENT_SCOPE)
endfunction()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
if(NOT DEFINED GROUPS)
  if(NOT DEFINED BATCH)
    set(BATCH 0)
  endif()
  register_group("${GROUP}" "${LABEL}" "${BATCH}" "${lines}")
else()
  # Each file's folder, then each folder's share of the listing: a suite's
  # line before the first of its tests from that folder.
  foreach(name ${GROUP_NAMES})
    foreach(file ${GROUP_FILES_${name}})
      set("group_of_${file}" ${name})
    endforeach()
    set(lines_${name} "")
  endforeach()
  set(suite "")
  foreach(line ${lines})
    if(line MATCHES "^  +([^ ]+) @ (.+)$")
      set(test "${CMAKE_MATCH_1}")
      set(file "${CMAKE_MATCH_2}")
      if(IS_ABSOLUTE "${file}")
        file(RELATIVE_PATH file "${SOURCE_DIR}" "${file}")
      endif()
      set(name "${group_of_${file}}")
      if(name STREQUAL "")
        message(FATAL_ERROR
          "${EXE}: the test ${suite}.${test} comes from ${file}, which no test folder of the program holds")
      endif()
      if(NOT DEFINED suite_group)
        set(suite_group ${name})
        list(APPEND lines_${name} "${suite}.")
      elseif(NOT suite_group STREQUAL name)
        message(FATAL_ERROR "${EXE}: the suite ${suite} has tests in the folders of ${suite_group} and ${name}")
      endif()
      list(APPEND lines_${name} "  ${test}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      unset(suite_group)
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "Unexpected line in the test list of ${EXE}: '${line}'")
    endif()
  endforeach()
  foreach(name ${GROUP_NAMES})
    register_group("${name}" "${GROUP_LABEL_${name}}" "${GROUP_BATCH_${name}}" "${lines_${name}}")
  endforeach()
endif()

# A binary without tests yet (fixtures only) registers nothing.
file(WRITE "${OUT}" "${script}")
