# Starts the game headless on a fresh copy of the sample data: it must load
# its resources with the loading screen's steps in their fixed order (the
# golden list loading_order.txt), build the title game, run its ticks on
# the title screen without a fatal report and end as a normal close.
set(ENV{VANTRELLO_VIDEO} headless)
set(ENV{VANTRELLO_TICKS} 300)
set(ENV{VANTRELLO_SEED} 4242)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ALSOFT_CONF} /dev/null)

file(REMOVE_RECURSE ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK}/data)
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{VANTRELLO_DOCUMENTS} ${WORK}/home)
execute_process(COMMAND ${EXE}
  WORKING_DIRECTORY ${WORK}/data
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "vantrello ended with ${rc}\n${out}${err}")
endif()
if(err MATCHES "Vantrello 2:")
  message(FATAL_ERROR "vantrello reported an error\n${err}")
endif()
if(NOT out MATCHES "ran 300 ticks, drew [0-9]+ frames")
  message(FATAL_ERROR "the 300 ticks did not run\n${out}")
endif()

# The steps, one per line, as the loading screen took them.
string(REGEX MATCHALL "loading: [^\n]*\n" lines "${out}")
set(steps "")
foreach(line ${lines})
  string(REGEX REPLACE "^loading: ([^\n]*)\n$" "\\1" step "${line}")
  string(APPEND steps "${step}\n")
endforeach()
file(READ ${GOLDEN} expected)
if(NOT steps STREQUAL expected)
  file(WRITE ${WORK}/loading_order.actual "${steps}")
  message(FATAL_ERROR "the loading steps differ from ${GOLDEN}; the run's list is in ${WORK}/loading_order.actual")
endif()
