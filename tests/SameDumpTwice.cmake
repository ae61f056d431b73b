# Runs `drivetown sim` twice on the main menu with one seed and script (a whole game through the
# menu, the loading screen, the adverts, traffic and physics) and fails unless the two dumps are
# byte-identical. Variables: DRIVETOWN (the program), OUT (a scratch folder), SCRIPT.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(run 1 2)
  execute_process(COMMAND ${DRIVETOWN} sim --scene MainMenu --seed 7 --script ${SCRIPT} --dump ${OUT}/run${run}.json
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "run ${run} of drivetown sim exited with ${code}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/run1.json ${OUT}/run2.json RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the two dumps differ: ${OUT}/run1.json ${OUT}/run2.json")
endif()
