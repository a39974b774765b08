# Starts the game headless on a fresh copy of the sample data: it must load
# its resources with the loading screen's steps in their fixed order (the
# golden list loading_order.txt), build the title game, run its ticks on
# the title screen without a fatal report and end as a normal close.
include(${CMAKE_CURRENT_LIST_DIR}/headless_run.cmake)
run_headless_game(300 4242)

# The steps, one per line, as the loading screen took them.
string(REGEX MATCHALL "loading: [^\n]*\n" lines "${out}")
set(steps "")
foreach(line ${lines})
  string(REGEX REPLACE "^loading: ([^\n]*)\n$" "\\1" step "${line}")
  string(APPEND steps "${step}\n")
endforeach()
file(READ ${GOLDEN} expected)
if(NOT steps STREQUAL expected)
  file(WRITE ${WORK}/loading_order.actual "${steps}")
  message(FATAL_ERROR "the loading steps differ from ${GOLDEN}; the run's list is in ${WORK}/loading_order.actual")
endif()
