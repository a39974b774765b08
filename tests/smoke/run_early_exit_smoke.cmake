# A run that ends before any resource is loaded: a command-line tool with
# nothing to work on (no loose scripts in the folder) ends the program at
# once. Every global, panels among them, is then taken down never having
# been opened: the exit code is 0 and the sanitizers (leaks included) say
# nothing.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/empty ${WORK}/home)
set(ENV{VANTRELLO_DOCUMENTS} ${WORK}/home)
set(ENV{VANTRELLO_VIDEO} headless)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ASAN_OPTIONS} detect_leaks=1:abort_on_error=0)
set(ENV{UBSAN_OPTIONS} print_stacktrace=1:halt_on_error=1)
execute_process(COMMAND ${EXE} ${TOOL}
  WORKING_DIRECTORY ${WORK}/empty
  TIMEOUT 60
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run ended with ${rc}, not 0")
endif()
if("${out}${err}" MATCHES "Sanitizer|runtime error")
  message(FATAL_ERROR "a sanitizer reported at the exit")
endif()
file(GLOB loaded ${WORK}/empty/*)
if(loaded)
  message(FATAL_ERROR "the run wrote into its folder: ${loaded}")
endif()
