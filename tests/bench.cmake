# wizbench: what a frame of play costs on the headless page, against the floor
# of one page clear and copy. It reports figures and asserts none, so the only
# test here proves that it runs; tools/perf/bench.sh runs it in earnest.
find_package(benchmark REQUIRED)

add_executable(wizbench ${CMAKE_CURRENT_LIST_DIR}/bench/wizbench.cpp)
target_link_libraries(wizbench PRIVATE wizcore benchmark::benchmark)
add_dependencies(wizbench wizdata)

add_test(NAME wizbench_runs COMMAND wizbench --benchmark_min_time=0.01
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(wizbench_runs PROPERTIES TIMEOUT 120)

# databench: the data files at start-up, the game's and the costliest the
# checks accept: time and memory. Figures only, like wizbench.
add_executable(databench ${CMAKE_CURRENT_LIST_DIR}/bench/databench.cpp)
target_link_libraries(databench PRIVATE wizcore benchmark::benchmark)
add_dependencies(databench wizdata)

add_test(NAME databench_runs COMMAND databench --benchmark_min_time=0.01
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(databench_runs PROPERTIES TIMEOUT 120)

# wizcomputer: thousands of seeded headless games between the computer, itself
# and random walkers, every frame's invariants checked (tests/bench/computer.cpp).
# The test plays a few games of each kind to prove that it runs; tools/perf/bench.sh
# runs it in earnest.
add_executable(wizcomputer ${CMAKE_CURRENT_LIST_DIR}/bench/computer.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/soak/invariants.cpp)
target_link_libraries(wizcomputer PRIVATE wizcore)
add_dependencies(wizcomputer wizdata)

add_test(NAME wizcomputer_runs COMMAND wizcomputer --games 5 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(wizcomputer_runs PROPERTIES TIMEOUT 120)

# wizplayrecord: plays a game of computers without a window and records it,
# for the records under tests/records and the benchmark's long game.
add_executable(wizplayrecord ${CMAKE_CURRENT_LIST_DIR}/bench/playrecord.cpp)
target_link_libraries(wizplayrecord PRIVATE wizcore)
add_dependencies(wizplayrecord wizdata)

# recordbench: --check of the kept records of eight wizards, per turn, with
# the record's size per turn. Figures only, like wizbench.
add_executable(recordbench ${CMAKE_CURRENT_LIST_DIR}/bench/recordbench.cpp)
target_link_libraries(recordbench PRIVATE wizcore benchmark::benchmark)
target_compile_definitions(recordbench PRIVATE WIZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(recordbench wizdata)

add_test(NAME recordbench_runs COMMAND recordbench --benchmark_min_time=0.01
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(recordbench_runs PROPERTIES TIMEOUT 120)
