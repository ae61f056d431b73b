# Records a sim run, plays the replay back headless and compares the dumps byte for byte; with
# MORE set it then checks that a replay with one input changed ends elsewhere, that a replay cut off in the middle
# of a line (a killed run) plays up to the cut, and that a replay from another program version or
# of a changed scene is refused with a message naming the difference.
# Variables: DRIVETOWN (the program), OUT (a scratch folder), SCRIPT, ARGS (the sim arguments,
# ;-separated), MORE (on: the checks after the round trip).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run_ok)
  execute_process(COMMAND ${DRIVETOWN} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "drivetown ${ARGN} exited with ${code}: ${out}${err}")
  endif()
endfunction()

function(expect_same a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${what}: ${a} and ${b} differ")
  endif()
endfunction()

run_ok(sim ${ARGS} --script ${SCRIPT} --dump ${OUT}/recorded.json --record ${OUT}/run.replay)
run_ok(replay ${OUT}/run.replay --headless --dump ${OUT}/replayed.json)
expect_same(${OUT}/recorded.json ${OUT}/replayed.json "the replay does not reproduce the recorded run")
if(NOT MORE)
  return()
endif()

# One input changed: full throttle becomes half throttle the first time it is pressed.
file(READ ${OUT}/run.replay tape)
string(FIND "${tape}" "[\"a\",\"throttle\",1.0]" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the recorded run never pressed the throttle: no input to change")
endif()
string(SUBSTRING "${tape}" 0 ${at} before)
math(EXPR rest "${at} + 20")
string(SUBSTRING "${tape}" ${rest} -1 after)
file(WRITE ${OUT}/changed.replay "${before}[\"a\",\"throttle\",0.5]${after}")
run_ok(replay ${OUT}/changed.replay --headless --dump ${OUT}/changed.json)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/recorded.json ${OUT}/changed.json RESULT_VARIABLE differ)
if(NOT differ)
  message(FATAL_ERROR "changing a recorded input did not change the end state")
endif()

# A run killed half-way: the file ends inside a line. The whole frames before it play.
string(LENGTH "${tape}" size)
math(EXPR half "${size} / 2")
string(SUBSTRING "${tape}" 0 ${half} cut)
if(cut MATCHES "\n$")
  string(APPEND cut "[[\"a\",\"st")
else()
  string(APPEND cut "[[\"a\"")
endif()
file(WRITE ${OUT}/killed.replay "${cut}")
execute_process(COMMAND ${DRIVETOWN} replay ${OUT}/killed.replay --headless RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT out MATCHES "ok: replayed [0-9]+ frames" OR NOT err MATCHES "cut off")
  message(FATAL_ERROR "a cut-off replay did not play to the cut: ${code} ${out}${err}")
endif()

# Another version, a changed scene: refused, naming what differs.
function(expect_refused field value pattern)
  string(REGEX REPLACE "\"${field}\":\"[^\"]*\"" "\"${field}\":\"${value}\"" edited "${tape}")
  file(WRITE ${OUT}/refused.replay "${edited}")
  execute_process(COMMAND ${DRIVETOWN} replay ${OUT}/refused.replay --headless RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT code EQUAL 2 OR NOT err MATCHES "${pattern}")
    message(FATAL_ERROR "a replay with another ${field} was not refused by name: ${code} ${err}")
  endif()
endfunction()
expect_refused(version "0.0.1+old" "recorded by drivetown 0.0.1\\+old, and this is drivetown")
expect_refused(sceneHash "0000000000000000" "another version of the scene '[A-Za-z]+'")
