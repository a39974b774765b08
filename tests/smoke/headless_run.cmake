# What the headless smoke runs share: the game on a fresh copy of the sample
# data in ${WORK}, with a per-user folder beside it, no sound device and a
# fixed seed, for `ticks` ticks; the marker files named after the seed are
# put in the data folder first. The run must end as a normal close, report
# no error and run its ticks; `out` and `err` hold what it printed.
macro(run_headless_game ticks seed)
  set(ENV{VANTRELLO_VIDEO} headless)
  set(ENV{VANTRELLO_TICKS} ${ticks})
  set(ENV{VANTRELLO_SEED} ${seed})
  set(ENV{ALSOFT_DRIVERS} null)
  set(ENV{ALSOFT_CONF} /dev/null)

  file(REMOVE_RECURSE ${WORK})
  file(COPY ${DATA}/ DESTINATION ${WORK}/data)
  file(MAKE_DIRECTORY ${WORK}/home)
  foreach(marker ${ARGN})
    file(WRITE ${WORK}/data/${marker} "")
  endforeach()
  set(ENV{VANTRELLO_DOCUMENTS} ${WORK}/home)
  execute_process(COMMAND ${EXE}
    WORKING_DIRECTORY ${WORK}/data
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "the game ended with ${rc}\n${out}${err}")
  endif()
  if(err MATCHES "Vantrello 2:")
    message(FATAL_ERROR "the game reported an error\n${err}")
  endif()
  if(NOT out MATCHES "ran ${ticks} ticks, drew [0-9]+ frames")
    message(FATAL_ERROR "the ${ticks} ticks did not run\n${out}")
  endif()
endmacro()
