# Runs the window smoke program on a virtual X display.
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
