# Runs the game headless on a fresh copy of the sample data with the input
# script ${SCRIPT}: fixed seed, no sound device, message boxes answered Yes,
# the per-user folder beside the data in ${WORK}/run1. With EXPECT_FAIL unset
# the script must run to its end and the game close normally (exit 1)
# without an error report; with EXPECT_FAIL set the run must end in the
# fatal report (exit 254) whose text matches it. SAVES names the saved games
# (comma-separated) the script makes: a second run must make them with the
# same bytes. SAME_AS_FIRST names a save made right after loading the first
# of SAVES: it must hold the first's bytes, the world as it was saved.
# SCRIPT_AGAIN, when set, is the second run's script in place of SCRIPT: a
# script that must make the same saves by another way.
set(ENV{VANTRELLO_VIDEO} headless)
# An upper bound only: every wait of the script has its own, smaller limit.
set(ENV{VANTRELLO_TICKS} 200000)
set(ENV{VANTRELLO_SEED} 4242)
set(ENV{VANTRELLO_MSGBOX_ANSWER} yes)
set(ENV{VANTRELLO_INPUT_SCRIPT} ${SCRIPT})
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ALSOFT_CONF} /dev/null)

# One run of the script in ${dir}; `rc`, `out` and `err` say how it ended.
macro(run_script dir)
  file(REMOVE_RECURSE ${dir})
  file(COPY ${DATA}/ DESTINATION ${dir}/data)
  file(MAKE_DIRECTORY ${dir}/home)
  set(ENV{VANTRELLO_DOCUMENTS} ${dir}/home)
  execute_process(COMMAND ${EXE}
    WORKING_DIRECTORY ${dir}/data
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  file(WRITE ${dir}/out.txt "${out}")
  file(WRITE ${dir}/err.txt "${err}")
endmacro()

# A saved game's bytes in hex with the times of the real world blanked: the
# save's date twice in the header, and the real time played that the game
# clock keeps.
function(saved_bytes path out_var)
  file(READ ${path} hex HEX)
  string(SUBSTRING "${hex}" 0 16 head)
  string(SUBSTRING "${hex}" 48 458 middle)
  string(SUBSTRING "${hex}" 522 -1 tail)
  set(${out_var} "${head}................................${middle}................${tail}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
run_script(${WORK}/run1)

if(DEFINED EXPECT_FAIL)
  if(NOT rc EQUAL 254)
    message(FATAL_ERROR "the bad script ended with ${rc}, not in a fatal report\n${err}")
  endif()
  if(NOT err MATCHES "${EXPECT_FAIL}")
    message(FATAL_ERROR "the report does not match \"${EXPECT_FAIL}\"\n${err}")
  endif()
  return()
endif()

if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the game ended with ${rc}\n${err}")
endif()
if(err MATCHES "Vantrello 2:|ERROR: AddressSanitizer|runtime error:")
  message(FATAL_ERROR "the game reported an error\n${err}")
endif()
if(NOT out MATCHES "the input script ran to its end")
  message(FATAL_ERROR "the script did not run to its end\n${out}")
endif()
# Ticks, frames and processor time, for bench/README.md.
string(REGEX MATCH "vantrello: ran [^\n]*" figures "${out}")
message(STATUS "${figures}")

if(NOT DEFINED SAVES)
  return()
endif()
# The saves the script made, and the same road run again: the same bytes.
set(folder "home/My Games/Vantrlelo 2/SAVE")
string(REPLACE "," ";" SAVES "${SAVES}")
foreach(save ${SAVES})
  if(NOT EXISTS "${WORK}/run1/${folder}/${save}")
    message(FATAL_ERROR "the road made no ${save}")
  endif()
endforeach()
if(DEFINED SAME_AS_FIRST)
  list(GET SAVES 0 first_save)
  saved_bytes("${WORK}/run1/${folder}/${first_save}" first)
  saved_bytes("${WORK}/run1/${folder}/${SAME_AS_FIRST}" again)
  if(NOT first STREQUAL again)
    message(FATAL_ERROR "${SAME_AS_FIRST}, saved right after loading ${first_save}, holds other bytes")
  endif()
endif()
if(DEFINED SCRIPT_AGAIN)
  set(ENV{VANTRELLO_INPUT_SCRIPT} ${SCRIPT_AGAIN})
endif()
run_script(${WORK}/run2)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the second run ended with ${rc}\n${err}")
endif()
foreach(save ${SAVES})
  saved_bytes("${WORK}/run1/${folder}/${save}" first)
  saved_bytes("${WORK}/run2/${folder}/${save}" second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "two runs of ${SCRIPT} and ${SCRIPT_AGAIN} saved different bytes in ${save}")
  endif()
endforeach()
