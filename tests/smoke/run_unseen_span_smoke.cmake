# Frames a headless script leaves undrawn change nothing the world keeps:
# the main road ${ROAD} to its opening and the fastest speed, then a span of
# ticks that is drawn frame by frame in one run (waits too short to go
# undrawn) and left undrawn in the other (one long wait), each ended by a
# stop and a save. The two saves must hold the same bytes.
file(READ ${ROAD} road)
string(FIND "${road}" "click BSp4\n" at)
if(at LESS 0)
  message(FATAL_ERROR "${ROAD} has no \"click BSp4\" line")
endif()
string(SUBSTRING "${road}" 0 ${at} opening)
set(save_lines "click BPlay\nwait 10\ntype s\nwait_until help SaveNew 100\nclick SaveNew\nwait 10\nclick okD\n"
               "wait_until help PopUpOk 100\nwait 10\ntype Span save\nclick PopUpOk\nwait 20\n")
string(JOIN "" save_lines ${save_lines})
# Consecutive waits share their boundary ticks: four waits of 999 ticks
# span what one of 3996 does.
string(REPEAT "wait 999\n" 4 drawn_waits)
set(scripts ${WORK}-scripts)
file(MAKE_DIRECTORY ${scripts})
file(WRITE ${scripts}/undrawn.txt "${opening}click BSp4\nwait 3996\n${save_lines}")
file(WRITE ${scripts}/drawn.txt "${opening}click BSp4\n${drawn_waits}${save_lines}")
set(SCRIPT ${scripts}/undrawn.txt)
set(SCRIPT_AGAIN ${scripts}/drawn.txt)
set(SAVES KQ0000.SAV)
include(${CMAKE_CURRENT_LIST_DIR}/run_script_smoke.cmake)
