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
# Inputs (-D): EXE the test binary, GROUP the name prefix, LABEL the ctest
# label, WORKDIR the tests' working folder, OUT the file to write, BATCH
# (optional, 0 by default) the tests a shared process gathers.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${EXE}" --gtest_list_tests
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
set(properties
  "LABELS [==[${LABEL}]==]"
  "WORKING_DIRECTORY [==[${WORKDIR}]==]"
  "ENVIRONMENT [==[ALSOFT_DRIVERS=null;ALSOFT_CONF=/dev/null]==]"
  "SKIP_REGULAR_EXPRESSION [==[vantrello-test: every test of this run was skipped]==]")
string(JOIN " " properties ${properties})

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

if(NOT DEFINED BATCH)
  set(BATCH 0)
endif()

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

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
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

# A binary without tests yet (fixtures only) registers nothing.
file(WRITE "${OUT}" "${script}")
