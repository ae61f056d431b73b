# Records a sim run, plays the replay back headless and compares the dumps byte for byte; then
# checks that a replay with one input changed ends elsewhere, that a replay cut off in the middle
# of a line (a killed run) plays up to the cut, and that a replay from another program version or
# of a changed scene is refused with a message naming the difference.
# Variables: DRIVETOWN (the program), OUT (a scratch folder), SCRIPT, ARGS (the sim arguments,
# ;-separated).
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
string(REGEX REPLACE "\"version\":\"[^\"]*\"" "\"version\":\"0.0.1+old\"" old "${tape}")
file(WRITE ${OUT}/old.replay "${old}")
execute_process(COMMAND ${DRIVETOWN} replay ${OUT}/old.replay --headless RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT code EQUAL 2 OR NOT err MATCHES "recorded by drivetown 0.0.1\\+old, and this is drivetown")
  message(FATAL_ERROR "a replay of another version was not refused by name: ${code} ${err}")
endif()
string(REGEX REPLACE "\"sceneHash\":\"[^\"]*\"" "\"sceneHash\":\"0000000000000000\"" moved "${tape}")
file(WRITE ${OUT}/moved.replay "${moved}")
execute_process(COMMAND ${DRIVETOWN} replay ${OUT}/moved.replay --headless RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT code EQUAL 2 OR NOT err MATCHES "another version of the scene '[A-Za-z]+'")
  message(FATAL_ERROR "a replay of a changed scene was not refused by name: ${code} ${err}")
endif()
