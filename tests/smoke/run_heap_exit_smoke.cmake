# A headless run through the game's start-up with the heap marker present:
# the run ends normally, "heap_memory.log" is created and left empty, and no
# block of the tracked heap outlives the global objects.
include(${CMAKE_CURRENT_LIST_DIR}/headless_run.cmake)
run_headless_game(120 2024 check_heap_memory.sys)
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
