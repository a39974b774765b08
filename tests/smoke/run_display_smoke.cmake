# DISPLAY names a display that does not exist: the game says so on stderr and
# ends as a start that did not happen (0), instead of running headless with
# no window and no tick limit. A timeout turns a hang into a failure.
file(REMOVE_RECURSE ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK}/data)
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{VANTRELLO_DOCUMENTS} ${WORK}/home)
unset(ENV{VANTRELLO_VIDEO})
unset(ENV{VANTRELLO_TICKS})
unset(ENV{WAYLAND_DISPLAY})
set(ENV{DISPLAY} :6399)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ALSOFT_CONF} /dev/null)
execute_process(COMMAND ${EXE}
  WORKING_DIRECTORY ${WORK}/data
  TIMEOUT 60
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game ended with ${rc}, not 0 (did not start)")
endif()
if(NOT err MATCHES "the display \":6399\" cannot be opened")
  message(FATAL_ERROR "the game did not say that the display cannot be opened")
endif()
