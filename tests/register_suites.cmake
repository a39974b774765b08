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
# Inputs (-D): EXE the test binary, GROUP the name prefix, LABEL the ctest
# label, WORKDIR the tests' working folder, OUT the file to write.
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

# The suite under way: its name, whether each test goes alone, and whether
# every test seen so far is disabled.
set(suite "")
macro(finish_suite)
  if(NOT suite STREQUAL "" AND NOT alone)
    register("${GROUP}.${suite}" "${suite}.*" suite_disabled)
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

# A binary without tests yet (fixtures only) registers nothing.
file(WRITE "${OUT}" "${script}")
