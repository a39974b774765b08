# Runs the game headless on fresh copies of the sample data with the same
# seed and tick count. Two runs from fresh per-user folders must end
# normally, write the configuration files at their exact sizes and be the
# same run; a third run reuses the files the first one wrote.
set(ENV{VANTRELLO_VIDEO} headless)
set(ENV{VANTRELLO_TICKS} 60)
set(ENV{VANTRELLO_SEED} 12345)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ALSOFT_CONF} /dev/null)

function(run_game tag work home)
  if(NOT EXISTS ${work})
    file(COPY ${DATA}/ DESTINATION ${work})
  endif()
  file(MAKE_DIRECTORY ${home})
  set(ENV{VANTRELLO_DOCUMENTS} ${home})
  execute_process(COMMAND ${EXE}
    WORKING_DIRECTORY ${work}
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message(STATUS "${tag}: exit ${rc}\n${out}${err}")
  # A normal run ends with exit code 1; fatal reports end with 254.
  if(NOT rc EQUAL 1)
    message(FATAL_ERROR "${tag}: vantrello ended with ${rc}")
  endif()
  if(err MATCHES "Vantrello 2:")
    message(FATAL_ERROR "${tag}: vantrello reported an error")
  endif()
  if(NOT out MATCHES "ran [0-9]+ ticks, drew [0-9]+ frames, first frame [0-9]+\\.[0-9]+ s after start \\([0-9]+\\.[0-9]+ s of processor time\\)")
    message(FATAL_ERROR "${tag}: the scripted close did not happen")
  endif()
  # How long start-up took differs from run to run; the rest must not.
  string(REGEX REPLACE "first frame [^\n]*" "first frame" out "${out}")
  set(user "${home}/My Games/Vantrlelo 2")
  foreach(pair "CONFIG.DAT:216" "VCONFIG.DAT:29")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 size)
    file(SIZE "${user}/${name}" actual)
    if(NOT actual EQUAL size)
      message(FATAL_ERROR "${tag}: ${name} is ${actual} bytes, not ${size}")
    endif()
  endforeach()
  file(READ "${user}/CONFIG.DAT" config HEX)
  file(READ "${user}/VCONFIG.DAT" vconfig HEX)
  set(result_${tag} "${out}|${config}|${vconfig}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
run_game(first ${WORK}/a ${WORK}/a-home)
run_game(second ${WORK}/b ${WORK}/b-home)
if(NOT result_first STREQUAL result_second)
  message(FATAL_ERROR "two runs with the same data, seed and ticks differ")
endif()
run_game(again ${WORK}/a ${WORK}/a-home)
