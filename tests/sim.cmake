# wizsim: a simulation of thousands of seeded headless games between the
# computer, itself and random walkers, every frame's invariants checked
# (tests/sim/games.cpp). The test plays a few games of each kind to prove that
# it runs; tools/perf/bench.sh runs it in earnest.
add_executable(wizsim ${CMAKE_CURRENT_LIST_DIR}/sim/games.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/soak/invariants.cpp)
target_link_libraries(wizsim PRIVATE wizcore)
add_dependencies(wizsim wizdata)

add_test(NAME wizsim_runs COMMAND wizsim --games 5 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(wizsim_runs PROPERTIES TIMEOUT 120)
