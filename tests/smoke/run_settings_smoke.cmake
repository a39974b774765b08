# Settings that cannot lock the player out, and signals that end a run the
# way a closed window does. Headless runs on a fresh copy of the sample data.
set(ENV{VANTRELLO_VIDEO} headless)
set(ENV{VANTRELLO_SEED} 12345)
# Sound on OpenAL Soft's null output: the machine may have no sound card.
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{ALSOFT_CONF} /dev/null)
# A start the device refuses ends without taking the engine down piece by
# piece; what it holds is not a leak of a running game.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
set(user "${WORK}/home/My Games/Vantrlelo 2")

function(start tag expected)
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY ${WORK}/run
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  message(STATUS "${tag}: exit ${rc}\n${out}${err}")
  if(NOT rc EQUAL expected)
    message(FATAL_ERROR "${tag}: vantrello ended with ${rc}, not ${expected}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_video_defaults tag)
  file(READ "${user}/VCONFIG.DAT" bytes HEX)
  if(NOT bytes STREQUAL "000000000004000000030000200000003c000000000000000000000000")
    message(FATAL_ERROR "${tag}: VCONFIG.DAT holds ${bytes}, not the defaults")
  endif()
endfunction()

# VCONFIG.DAT from printf escapes ("\\xff" per byte).
function(write_bytes escaped)
  execute_process(COMMAND printf "${escaped}" OUTPUT_FILE "${user}/VCONFIG.DAT")
  file(SIZE "${user}/VCONFIG.DAT" size)
  if(NOT size EQUAL 29)
    message(FATAL_ERROR "VCONFIG.DAT was not written whole (${size} bytes)")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK}/run)
file(MAKE_DIRECTORY "${user}")
set(ENV{VANTRELLO_DOCUMENTS} ${WORK}/home)

# 29 bytes of 0xFF: values no device takes count as no file at all.
set(ENV{VANTRELLO_TICKS} 20)
string(REPEAT "\\xff" 29 garbage)
write_bytes("${garbage}")
start(garbage 1 ${EXE})
expect_video_defaults(garbage)

# In range but refused by the device (16 samples at quality 3): the start
# fails naming the file, the defaults are stored, the next start runs.
write_bytes("\\x00\\x00\\x00\\x00\\x00\\x04\\x00\\x00\\x00\\x03\\x00\\x00\\x20\\x00\\x00\\x00\\x3c\\x00\\x00\\x00\\x10\\x00\\x00\\x00\\x03\\x00\\x00\\x00\\x00")
start(refused 0 ${EXE})
if(NOT err MATCHES "display settings in [^\n]*VCONFIG.DAT")
  message(FATAL_ERROR "refused: the message does not name VCONFIG.DAT")
endif()
expect_video_defaults(refused)
start(after-refused 1 ${EXE})

# An endless run ends at SIGTERM or SIGINT as at a closed window: exit 1
# and the settings written. The signal comes once the run is under way (on
# a loaded machine a sanitizer build may still be starting; the request then
# ends the run as soon as its loop begins). A run that ignores the signal is
# killed after a minute, which fails the check; the shell prints how long
# the stop took. (No semicolons in the script: CMake would split it there.)
unset(ENV{VANTRELLO_TICKS})
set(stop [=[
"$1" & pid=$!
sleep 8
kill -"$2" $pid
start=$(date +%s%N)
(sleep 60
 kill -KILL $pid) >/dev/null 2>&1 &
watchdog=$!
wait $pid
rc=$?
kill $watchdog 2>/dev/null
echo "stopped after $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2
exit $rc
]=])
foreach(signal TERM INT)
  file(REMOVE "${user}/CONFIG.DAT" "${user}/VCONFIG.DAT")
  start(${signal} 1 sh -c "${stop}" stop ${EXE} ${signal})
  if(NOT err MATCHES "stopped after ([0-9]+) ms")
    message(FATAL_ERROR "${signal}: the stop was not timed")
  endif()
  foreach(pair "CONFIG.DAT:216" "VCONFIG.DAT:29")
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 name)
    list(GET pair 1 want)
    if(NOT EXISTS "${user}/${name}")
      message(FATAL_ERROR "${signal}: ${name} was not written")
    endif()
    file(SIZE "${user}/${name}" size)
    if(NOT size EQUAL want)
      message(FATAL_ERROR "${signal}: ${name} is ${size} bytes")
    endif()
  endforeach()
endforeach()
