# Runs the game headless where OpenAL finds no device (a driver list naming
# none that exists), once answering Yes to the sound question and once No.
set(ENV{VANTRELLO_VIDEO} headless)
set(ENV{VANTRELLO_TICKS} 30)
set(ENV{VANTRELLO_SEED} 12345)
set(ENV{ALSOFT_DRIVERS} no-such-driver)
set(ENV{ALSOFT_CONF} /dev/null)

function(run_game answer expected_rc)
  set(work ${WORK}/${answer})
  file(REMOVE_RECURSE ${work})
  file(COPY ${DATA}/ DESTINATION ${work})
  file(MAKE_DIRECTORY ${work}/home)
  set(ENV{VANTRELLO_DOCUMENTS} ${work}/home)
  set(ENV{VANTRELLO_MSGBOX_ANSWER} ${answer})
  execute_process(COMMAND ${EXE}
    WORKING_DIRECTORY ${work}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message(STATUS "${answer}: exit ${rc}\n${out}${err}")
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "${answer}: vantrello ended with ${rc}, not ${expected_rc}")
  endif()
  if(NOT err MATCHES "continue without sound effects")
    message(FATAL_ERROR "${answer}: the sound question was not asked")
  endif()
  # The question gives its reason on the line before it.
  if(NOT err MATCHES "No sound device was found \\(error [0-9-]+\\)\\.\n[^\n]*continue without sound effects")
    message(FATAL_ERROR "${answer}: the sound question came without its reason")
  endif()
  # The question is the only box of the run.
  string(REGEX MATCHALL "Vantrello 2:" boxes "${err}")
  list(LENGTH boxes box_count)
  if(NOT box_count EQUAL 1)
    message(FATAL_ERROR "${answer}: ${box_count} boxes were shown")
  endif()
  set(out_${answer} "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
run_game(yes 1)
if(NOT out_yes MATCHES "ran [0-9]+ ticks, drew [0-9]+ frames")
  message(FATAL_ERROR "yes: the scripted close did not happen")
endif()
run_game(no 253)
