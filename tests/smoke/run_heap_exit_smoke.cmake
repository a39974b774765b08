# A headless run through the game's start-up with the heap marker present:
# the run ends normally, "heap_memory.log" is created and left empty, and no
# block of the tracked heap outlives the global objects.
set(ENV{VANTRELLO_VIDEO} headless)
set(ENV{VANTRELLO_TICKS} 120)
set(ENV{VANTRELLO_SEED} 2024)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ALSOFT_CONF} /dev/null)

file(REMOVE_RECURSE ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK}/data)
file(MAKE_DIRECTORY ${WORK}/home)
file(WRITE ${WORK}/data/check_heap_memory.sys "")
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
if(NOT out MATCHES "ran 120 ticks")
  message(FATAL_ERROR "the ticks did not run\n${out}")
endif()
if(NOT EXISTS ${WORK}/data/heap_memory.log)
  message(FATAL_ERROR "heap_memory.log was not created")
endif()
file(SIZE ${WORK}/data/heap_memory.log log_size)
if(NOT log_size EQUAL 0)
  message(FATAL_ERROR "heap_memory.log is not empty")
endif()
if(NOT err MATCHES "tracked heap at exit: 0 blocks")
  message(FATAL_ERROR "blocks of the tracked heap outlived the program\n${err}")
endif()
