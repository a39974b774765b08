# Copies the sample data to a fresh folder and runs the game there headless.
file(REMOVE_RECURSE ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{VANTRELLO_DOCUMENTS} ${WORK}/home)
set(ENV{VANTRELLO_VIDEO} headless)
set(ENV{VANTRELLO_TICKS} 30)
execute_process(COMMAND ${EXE}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
message(STATUS "exit ${rc}\n${out}${err}")
# A normal run ends with exit code 1; fatal reports end with 254.
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "vantrello ended with ${rc}")
endif()
if(err MATCHES "Vantrello 2:")
  message(FATAL_ERROR "vantrello reported an error during start-up")
endif()
