# Runs the window smoke program on a virtual X display, then the game on a
# fresh copy of the sample data in a window drawn by the GL renderer.
find_program(XVFB_RUN xvfb-run)
if(NOT XVFB_RUN)
  message(STATUS "xvfb-run is not installed: the window smoke test is skipped")
  return()
endif()
set(ENV{VANTRELLO_VIDEO} gl)
# The display libraries keep some allocations until the process ends.
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan_sdl.supp")
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${EXE}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
message(STATUS "exit ${rc}\n${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the window smoke program ended with ${rc}")
endif()

# The game: a scripted run in its window; every drawn frame went through the
# window's renderer.
file(REMOVE_RECURSE ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK}/run)
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{VANTRELLO_DOCUMENTS} ${WORK}/home)
set(ENV{VANTRELLO_TICKS} 60)
# Sound on OpenAL Soft's null output.
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ALSOFT_CONF} /dev/null)
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${GAME}
  WORKING_DIRECTORY ${WORK}/run
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  TIMEOUT 60)
message(STATUS "game: exit ${rc}\n${out}${err}")
# A normal run ends with exit code 1; fatal reports end with 254.
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the game ended with ${rc}")
endif()
if(err MATCHES "Vantrello 2:")
  message(FATAL_ERROR "the game reported an error")
endif()
if(err MATCHES "drawing headless")
  message(FATAL_ERROR "the game did not draw in its window")
endif()
if(NOT out MATCHES "ran [0-9]+ ticks, drew ([0-9]+) frames")
  message(FATAL_ERROR "the scripted close did not happen")
endif()
if(NOT CMAKE_MATCH_1 GREATER 0)
  message(FATAL_ERROR "the game drew no frame")
endif()
