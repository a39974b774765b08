# Runs a benchmark program with an option no benchmark knows: it must name
# the option, print its usage (the library's flags) and end with 2, as a
# command given a wrong option does.
execute_process(COMMAND ${PROGRAM} --no_such_option RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "${PROGRAM} --no_such_option ended with ${rc}, not 2\n${out}${err}")
endif()
if(NOT err MATCHES "--no_such_option" OR NOT out MATCHES "--benchmark_filter")
  message(FATAL_ERROR "${PROGRAM} did not name the option and print its usage\n${out}${err}")
endif()
