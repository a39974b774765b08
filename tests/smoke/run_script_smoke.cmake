# Runs the game headless on a fresh copy of the sample data with the input
# script ${SCRIPT}: fixed seed, no sound device, message boxes answered Yes,
# the per-user folder in ${WORK}/home. With EXPECT_FAIL unset the script must
# run to its end and the game close normally (exit 1) without an error
# report; with EXPECT_FAIL set the run must end in the fatal report (exit 254)
# whose text matches it.
set(ENV{VANTRELLO_VIDEO} headless)
# An upper bound only: every wait of the script has its own, smaller limit.
set(ENV{VANTRELLO_TICKS} 200000)
set(ENV{VANTRELLO_SEED} 4242)
set(ENV{VANTRELLO_MSGBOX_ANSWER} yes)
set(ENV{VANTRELLO_INPUT_SCRIPT} ${SCRIPT})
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
file(WRITE ${WORK}/out.txt "${out}")
file(WRITE ${WORK}/err.txt "${err}")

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
